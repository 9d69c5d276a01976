#pragma once
// The button's pixel work: its clipped drawing primitives, the rounded
// outline and shape test, and the face painters of its eight styles. Pure
// functions on a QImage (Format_RGB32), so unit tests can check pixels.

#include <QImage>
#include <QRegion>

#include <cstdint>
#include <vector>

namespace GlossPaint {

// Clipped primitives; colours are OLE colours (&HBBGGRR).
class Canvas
{
public:
    explicit Canvas(QImage& image) : m_image(image) {}
    void pixel(int x, int y, quint32 color);
    // From (x1, y1) up to but not including (x2, y2).
    void line(int x1, int y1, int x2, int y2, quint32 color);
    // Every pixel with x1 <= x <= x2 and y1 <= y <= y2.
    void box(int x1, int y1, int x2, int y2, quint32 color);
    // Filled ellipse bounded by the rectangle [l, r) x [t, b).
    void ellipse(int l, int t, int r, int b, quint32 color);
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

private:
    void span(int x1, int x2, int y, quint32 pixel); // x1..x2 inclusive
    QImage& m_image;
};

bool IsInsideCircle(int p, int q, int R);
bool IsInsideRoundRect(int x, int y, int L, int T, int w, int h, int R);
// The region of all pixels of (0, 0)-(L + w - 1, T + h - 1) that pass the shape test.
QRegion CreateRoundedRegion(int L, int T, int w, int h, int R);
// The same as a W x H membership map (1 = inside), for fast painter tests.
std::vector<std::uint8_t> roundedMap(int W, int H, int L, int T, int w, int h, int R);
// Whether a pixel lies in the round-rectangle region [l, r) x [t, b) with
// corner ellipses cw wide and ch high.
bool inRoundRectRegion(int x, int y, int l, int t, int r, int b, int cw, int ch);

// The corner radius for a style and size; `previous` for the rectangular
// styles (0, 1, other), which keep the last radius. Not yet raised to 1.
int cornerRadius(int style, int W, int H, int previous);

// Blends color1 towards color2 by percentage (clamped in place to 0..100),
// channel by channel with truncating division; system colours translated.
quint32 blendColors(quint32 color1, quint32 color2, int& percentage);
inline quint32 blend(quint32 color1, quint32 color2, int percentage)
{
    return blendColors(color1, color2, percentage);
}

// OLE colour ramp at fraction t (may extrapolate), channels clamped to a byte.
quint32 ramp(int r1, int g1, int b1, int r2, int g2, int b2, double t);

struct Face
{
    int W = 0;
    int H = 0;
    int r = 0;
    int state = 0;
    quint32 up = 0, hover = 0, down = 0, bright = 0;
    int borderBrightness = 0;
    bool enabled = true;
    bool disabledKeepsBright = false; // disabled glossy faces glow in `bright`, not white
    bool hasBackground = true;   // the container has a background colour
    quint32 background = 0xFFFFFF;
    const std::vector<std::uint8_t>* inner = nullptr; // W x H inner shape
};

// The face colour of a drawing state; false for a state that paints no face.
bool faceColor(const Face& face, quint32& color);

void PaintLightStyle(QImage& image, const Face& face);
void PaintFlatStyle(QImage& image, const Face& face);
void PaintGlossStyle(QImage& image, const Face& face, int style);
void PaintGradientStyle(QImage& image, const Face& face);

// Glossy geometry of a style (2, 3, 4, 5, 7).
struct GlossGeometry
{
    int step = 0;
    int left = 0, top = 0, right = 0, bottom = 0, corner = 0;
    int ellipseWidthPct = 0, ellipseHeightPct = 0;
    int cx = 0, cy = 0;
    int brightening = 0;
};
GlossGeometry glossGeometry(int style, int W, int H, int r);

} // namespace GlossPaint
