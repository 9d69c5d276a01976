#pragma once
// The painting frame of a ThemeButton: PaintButton with its common steps
// (corner value, font, theme choice, the order of the looks, icon, caption)
// and the helpers the themes draw with. It works on any PaintSurface, so a
// test can run it over a surface that records the steps, without a widget.

#include "GradientMath.h"
#include "PaintSurface.h"

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>

#include <memory>

class AlphaBitmap;

// The fields of one button that a paint reads.
struct ButtonFields
{
    QString Caption;
    quint32 CaptionDisableColor = 0;
    quint32 ForeColor = 0;
    qint32 CaptionAlignment = 0;
    QFont Font;
    bool FontSet = false;               // false: the surface font stays as it is
    quint32 CaptionEffectColor = 0;
    qint32 CaptionEffect = 0;
    qint16 CaptionOffsetX = 0;
    qint16 CaptionOffsetY = 0;
    qint16 ShadowOffsetX = 0;
    qint16 ShadowOffsetY = 0;
    qint32 IconAlignment = 0;
    bool Icon = false;
    QString IconSource;
    quint8 TransparencyICO = 0;
    qint32 Theme = 0;
    bool IsPressed = false;
    bool IsMouseOver = false;
    bool HasFocus = false;
    bool Enabled = false;
    bool FocusDottedRect = false;
    qint32 RoundedValue = 0;
    struct { qint32 left = 0, top = 0, right = 0, bottom = 0; } PaintRect;
};

// The icon of a button, read and decoded once per source: a paint only
// draws what is held here. A failed load holds no image.
class ButtonIcon
{
public:
    ButtonIcon();
    ~ButtonIcon();

    // Loads the file when it is not the one already held (or tried).
    void ensureLoaded(const QString& path);
    // Forgets the image: the next ensureLoaded reads the file again.
    void invalidate();

    bool isLoaded() const { return !m_image.isNull(); }
    int Width() const;
    int Height() const;
    // The fitted size of the image in a box, not enlarging (ScaleImage mode 1).
    void ScaleImage(int boxWidth, int boxHeight, int& fittedWidth, int& fittedHeight) const;
    const QImage& image() const { return m_image; }   // premultiplied
    int loads() const { return m_loads; }              // file reads so far

private:
    std::unique_ptr<AlphaBitmap> m_bitmap;
    QImage m_image;
    QString m_path;
    bool m_tried = false;
    int m_loads = 0;
};

class PaintFrame;

// One theme: its five looks. The frame draws them in its fixed order and adds
// the dotted focus, the icon and the caption itself.
struct ThemeLooks
{
    void (*normal)(PaintFrame&) = nullptr;
    void (*hover)(PaintFrame&) = nullptr;
    void (*focus)(PaintFrame&) = nullptr;
    void (*pressed)(PaintFrame&) = nullptr;
    void (*disabled)(PaintFrame&) = nullptr;
};

class PaintFrame
{
public:
    PaintFrame(ButtonFields& fields, PaintSurface& surface, const ButtonIcon* icon = nullptr);

    // The whole redraw.
    void PaintButton();

    // --- what the themes draw with ---------------------------------------
    ButtonFields& fields() { return m_f; }
    PaintSurface& surface() { return m_s; }
    int W() const { return m_s.width(); }
    int H() const { return m_s.height(); }
    int R() const { return m_f.RoundedValue; }
    // Nearest whole number, halves to even.
    static int nearest(double v);

    void setForeColor(quint32 colour) { m_s.setForeColor(colour); }
    void setBackColor(quint32 colour) { m_s.setBackColor(colour); }
    void SetPaintRect(int left, int top, int right, int bottom);
    void FillRectGradient(int mode, quint32 colour1, quint32 colour2);
    // SetPaintRect followed by FillRectGradient in mode 1 (vertical).
    void band(int left, int top, int right, int bottom, quint32 colour1, quint32 colour2);
    void DrawGradientFourColour(int left, int top, int width, int height, quint32 topLeft,
                                quint32 topRight, quint32 bottomLeft, quint32 bottomRight);
    // Rounded outline with the corner value R x R in the surface ForeColor.
    void RoundRect(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    void PSet(int x, int y, quint32 colour) { m_s.setPixel(x, y, colour); }
    void Line(int x1, int y1, int x2, int y2, quint32 colour) { m_s.line(x1, y1, x2, y2, colour); }

    void PaintIcon();
    void PaintCaption(const QString& text, qint32 alignment);
    void PaintDottedFocus();

    // The caption's top-left corner for a text of tw x th; false when an
    // offset is outside 0..255 (no caption).
    static bool captionPlace(int W, int H, int tw, int th, qint32 alignment, int offsetX,
                             int offsetY, int& x, int& y);
    // The icon's top-left corner for an image of iw x ih fitted to fw x fh.
    static QPoint iconPlace(int W, int H, int iw, int ih, int fw, int fh, qint32 alignment);

    // The window region for a size and corner value: a rounded rectangle
    // with a (corner - 1) x (corner - 1) ellipse; a plain rectangle for 1.
    static QRegion buttonRegion(int width, int height, int roundedValue);

    // The fixed frame of every theme: normal look, then at most one of hover,
    // focus (+ dots), pressed (+ dots when focused); or the disabled look;
    // then icon and caption.
    void runTheme(const ThemeLooks& looks);

private:
    ButtonFields& m_f;
    PaintSurface& m_s;
    const ButtonIcon* m_icon;
};

// The four-corner gradient into any surface.
void DrawGradientFourColour(PaintSurface& target, int left, int top, int width, int height,
                            quint32 topLeft, quint32 topRight, quint32 bottomLeft,
                            quint32 bottomRight);
