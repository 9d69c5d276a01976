#pragma once
// A PaintSurface that notes every step with its geometry and colours, so the
// themes can be checked without looking at pixels.

#include "launcher/PaintSurface.h"

#include <QString>

#include <array>
#include <vector>

// Notes every drawing step instead of drawing it. Text sizes come from a
// fixed answer so that caption places can be checked exactly.
class RecordingSurface : public PaintSurface
{
public:
    enum Kind { Clear, Gradient, FourColour, RoundRect, Pixel, Line, Text, Image };
    struct Step
    {
        Kind kind;
        std::array<int, 6> g {};          // geometry, in the order of the call
        std::vector<quint32> colours;     // colours in the order of the call; pen/text: ForeColor
        QString text;
        bool operator==(const Step&) const = default;
    };

    RecordingSurface(int width, int height) : m_width(width), m_height(height) {}

    // What textWidth and textHeight answer.
    void setTextSize(int width, int height) { m_textW = width; m_textH = height; }

    const std::vector<Step>& steps() const { return m_steps; }
    void reset() { m_steps.clear(); }
    // The steps of one kind, in order.
    std::vector<Step> stepsOf(Kind kind) const;
    static QString describe(const Step& step);

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    void clear() override;
    void gradientRect(int left, int top, int right, int bottom, int mode, quint32 colour1,
                      quint32 colour2) override;
    void fourColourBlock(int left, int top, int width, int height, quint32 topLeft,
                         quint32 topRight, quint32 bottomLeft, quint32 bottomRight) override;
    void roundRect(int left, int top, int right, int bottom, int ellipseWidth,
                   int ellipseHeight) override;
    void setPixel(int x, int y, quint32 colour) override;
    void line(int x1, int y1, int x2, int y2, quint32 colour) override;
    void text(int x, int y, const QString& text) override;
    int textWidth(const QString&) const override { return m_textW; }
    int textHeight(const QString&) const override { return m_textH; }
    void image(int x, int y, const QImage& image, int constantAlpha) override;

private:
    int m_width;
    int m_height;
    int m_textW = 0;
    int m_textH = 0;
    std::vector<Step> m_steps;
};
