#pragma once
// The drawing surface of a ThemeButton: the few primitives its painting
// uses, every one clipped to the surface. Rectangles run from left/top
// inclusive to right/bottom exclusive; an empty or inverted rectangle draws
// nothing. Colours are &HBBGGRR values.
//
// ImageSurface paints into a persistent QImage (the button blits it).

#include <QFont>
#include <QImage>
#include <QString>

#include <utility>
#include <vector>

class PaintSurface
{
public:
    virtual ~PaintSurface() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;

    // The surface's own state, kept from one paint to the next: the pen and
    // text colour (the surface ForeColor), the back colour a clear paints,
    // and the text font.
    quint32 foreColor() const { return m_foreColor; }
    void setForeColor(quint32 colour) { m_foreColor = colour; }
    quint32 backColor() const { return m_backColor; }
    void setBackColor(quint32 colour) { m_backColor = colour; }
    const QFont& font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }

    // Fills the surface with the back colour.
    virtual void clear() = 0;
    // Two-colour gradient over [left, right) x [top, bottom): mode 1 vertical
    // (colour1 at the top), mode 0 horizontal (colour1 at the left).
    virtual void gradientRect(int left, int top, int right, int bottom, int mode,
                              quint32 colour1, quint32 colour2) = 0;
    // A width x height block shaded from four corner colours; row i, column j
    // takes the ramps' entries i and j (the last row and column stop one step
    // short of the bottom and right colours).
    virtual void fourColourBlock(int left, int top, int width, int height, quint32 topLeft,
                                 quint32 topRight, quint32 bottomLeft, quint32 bottomRight) = 0;
    // Outline of [left, right) x [top, bottom) with corners cut by an
    // ellipseWidth x ellipseHeight ellipse, in the ForeColor; not filled.
    virtual void roundRect(int left, int top, int right, int bottom, int ellipseWidth,
                           int ellipseHeight) = 0;
    virtual void setPixel(int x, int y, quint32 colour) = 0;
    // A line from (x1, y1) up to, not including, (x2, y2).
    virtual void line(int x1, int y1, int x2, int y2, quint32 colour) = 0;
    // Text with its top-left corner at (x, y), in the font and ForeColor,
    // transparent background.
    virtual void text(int x, int y, const QString& text) = 0;
    virtual int textWidth(const QString& text) const = 0;
    virtual int textHeight(const QString& text) const = 0;
    // A premultiplied image at its own size, blended with a constant alpha
    // 0..255.
    virtual void image(int x, int y, const QImage& image, int constantAlpha) = 0;

private:
    quint32 m_foreColor = 0;
    quint32 m_backColor = 0x8000000F;   // button face
    QFont m_font;
};

// The persistent image of one button.
class ImageSurface : public PaintSurface
{
public:
    ImageSurface() = default;
    explicit ImageSurface(const QSize& size) { resize(size); }
    // Paints into the given RGB32 image as it is, such as a view of a larger
    // buffer; a copy kept elsewhere would make the first write detach.
    explicit ImageSurface(QImage image) : m_image(std::move(image)) {}

    // A new size starts a new image, filled with the back colour.
    void resize(const QSize& size);
    const QImage& image() const { return m_image; }

    int width() const override { return m_image.width(); }
    int height() const override { return m_image.height(); }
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
    int textWidth(const QString& text) const override;
    int textHeight(const QString& text) const override;
    void image(int x, int y, const QImage& image, int constantAlpha) override;

private:
    void span(int y, int x0, int x1, quint32 pixel);   // clipped, x1 exclusive
    void plot(int x, int y, quint32 pixel);

    QImage m_image;
    std::vector<qint32> m_rowR, m_rowG, m_rowB;   // one row ramp, per channel
};
