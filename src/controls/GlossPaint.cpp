/*
 * Rasterises owner-drawn button faces into a QImage. Canvas clips each primitive (pixel, span,
 * line, box, ellipse) to the image and converts colours through olePixel before writing 32-bit
 * pixels. The round-rectangle tests build the button's shape: roundedMap gives a byte map of it,
 * CreateRoundedRegion a region of one-pixel rows, and cornerRadius picks the radius for a style.
 * The light, flat, gloss and gradient painters each take a Face, choose colours from its state,
 * and draw on top of whatever the image already holds.
 */
#include "GlossPaint.h"

#include "OleColor.h"
#include "Twips.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace GlossPaint {

namespace {

// The one place Canvas turns a colour into a stored pixel value; span instead takes a value
// already converted, so line and box convert once per call.
quint32 pixelOf(quint32 color)
{
    return olePixel(color);
}

} // namespace

void Canvas::pixel(int x, int y, quint32 color)
{
    // Points off the image are dropped silently, so callers may pass coordinates past the edges.
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return;
    reinterpret_cast<quint32*>(m_image.scanLine(y))[x] = pixelOf(color);
}

// Fills x1..x2 inclusive, clipped to the row; a span lying wholly outside the image draws nothing.
void Canvas::span(int x1, int x2, int y, quint32 pixel)
{
    if (y < 0 || y >= m_image.height())
        return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, m_image.width() - 1);
    if (x1 > x2)
        return;
    quint32* row = reinterpret_cast<quint32*>(m_image.scanLine(y));
    std::fill(row + x1, row + x2 + 1, pixel);
}

void Canvas::line(int x1, int y1, int x2, int y2, quint32 color)
{
    const quint32 p = pixelOf(color);
    // Lines include their first point and exclude their last: line(0, 1, W1, 1) fills columns
    // 0..W1-1 and leaves column W1 to the border.
    if (y1 == y2) {
        // A zero-length line draws nothing.
        if (x1 == x2)
            return;
        if (x1 < x2)
            span(x1, x2 - 1, y1, p);
        else
            span(x2 + 1, x1, y1, p);
        return;
    }
    // Bresenham from the first point, stopping before the second.
    const long long dx = std::llabs(static_cast<long long>(x2) - x1);
    const long long dy = -std::llabs(static_cast<long long>(y2) - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    long long err = dx + dy;
    int x = x1, y = y1;
    // The loop ends on reaching the second point, so that point is never drawn; each plotted point
    // is clipped on its own.
    while (!(x == x2 && y == y2)) {
        if (x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height())
            reinterpret_cast<quint32*>(m_image.scanLine(y))[x] = p;
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Fills the inclusive rectangle whatever the corner order; rows are clipped here, columns by span.
void Canvas::box(int x1, int y1, int x2, int y2, quint32 color)
{
    const quint32 p = pixelOf(color);
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    y1 = std::max(y1, 0);
    y2 = std::min(y2, m_image.height() - 1);
    for (int y = y1; y <= y2; ++y)
        span(x1, x2, y, p);
}

// Fills pixels whose centres lie in the ellipse inscribed in [l, r) x [t, b). For (0, 0, 4, 4),
// row 0 has v = -0.75 and half = 1.32, so xa = 1 and xb = 2: two pixels.
void Canvas::ellipse(int l, int t, int r, int b, quint32 color)
{
    // An empty or inverted box draws nothing.
    if (r <= l || b <= t)
        return;
    const quint32 p = pixelOf(color);
    const double a = (double(r) - l) / 2.0;
    const double bb = (double(b) - t) / 2.0;
    const double cx = (double(l) + r) / 2.0;
    const double cy = (double(t) + b) / 2.0;
    const int y1 = std::max(t, 0);
    const int y2 = std::min(b, m_image.height());
    for (int y = y1; y < y2; ++y) {
        const double v = (y + 0.5 - cy) / bb;
        const double rest = 1.0 - v * v;
        if (rest < 0)
            continue;
        const double half = a * std::sqrt(rest);
        // Pixel centres x + 0.5 within [cx - half, cx + half].
        const int xa = int(std::ceil(cx - half - 0.5));
        const int xb = int(std::floor(cx + half - 0.5));
        span(std::max(xa, l), std::min(xb, r - 1), y, p);
    }
}

// p is the horizontal offset from the circle's centre and q the row counted from the circle's top,
// so the centre sits at q = R. With R = 3 and p = -2, the half-chord sqrt(5) rounds to 2, so only
// q = 2..4 count as inside; the comparison is strict.
bool IsInsideCircle(int p, int q, int R)
{
    const long long s = static_cast<long long>(R) * R - static_cast<long long>(p) * p;
    if (s < 0)
        return false;
    return std::llabs(static_cast<long long>(q) - R) < roundEven(std::sqrt(double(s)));
}

// Coordinates are taken relative to (L, T); the outer edges themselves (dx = 0, dx = w, dy = 0, dy
// = h) are outside. Points in a corner square are tested against that corner's circle. For the
// bottom corners the row is shifted so that dy = h - R maps to the circle's centre.
bool IsInsideRoundRect(int x, int y, int L, int T, int w, int h, int R)
{
    const int dx = x - L;
    const int dy = y - T;
    if (dx > R && dx + R < w && dy > R && dy + R < h)
        return true;
    if (dy <= R && dx < R)
        return IsInsideCircle(dx - R, dy, R);
    if (dy <= R && dx + R > w)
        return IsInsideCircle(dx - w + R, dy, R);
    if (dy + R >= h && dx < R)
        return IsInsideCircle(dx - R, dy - h + 2 * R, R);
    if (dy + R >= h && dx + R > w)
        return IsInsideCircle(dx - w + R, dy - h + 2 * R, R);
    return dx > 0 && dx < w && dy > 0 && dy < h;
}

// Row-major W x H map, 1 for inside. Cells right of or below the rectangle stay 0, and negative
// sizes give an empty map.
std::vector<std::uint8_t> roundedMap(int W, int H, int L, int T, int w, int h, int R)
{
    W = std::max(W, 0);
    H = std::max(H, 0);
    std::vector<std::uint8_t> map(size_t(W) * size_t(H), 0);
    const int xMax = std::min(W - 1, L + w - 1);
    const int yMax = std::min(H - 1, T + h - 1);
    for (int y = 0; y <= yMax; ++y)
        for (int x = 0; x <= xMax; ++x)
            map[size_t(y) * W + x] = IsInsideRoundRect(x, y, L, T, w, h, R) ? 1 : 0;
    return map;
}

// Builds the region from runs of inside pixels, one row high, covering rows 0..T+h-1 and columns
// 0..L+w-1. The rectangles come out row by row, left to right, without overlap.
QRegion CreateRoundedRegion(int L, int T, int w, int h, int R)
{
    const int xMax = L + w - 1;
    const int yMax = T + h - 1;
    QRegion region;
    if (xMax < 0 || yMax < 0)
        return region;
    QList<QRect> rects;
    for (int y = 0; y <= yMax; ++y) {
        int runStart = -1;
        // Running x one past xMax closes a run that reaches the last column.
        for (int x = 0; x <= xMax + 1; ++x) {
            const bool in = x <= xMax && IsInsideRoundRect(x, y, L, T, w, h, R);
            if (in && runStart < 0)
                runStart = x;
            else if (!in && runStart >= 0) {
                rects.append(QRect(runStart, y, x - runStart, 1));
                runStart = -1;
            }
        }
    }
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

// The rectangle is half-open, [l, r) x [t, b). The corner ellipse has radii cw/2 and ch/2, each
// capped at half the size. A pixel centre is tested against it only when it lies in both a corner
// column band and a corner row band. A zero radius gives a plain rectangle.
bool inRoundRectRegion(int x, int y, int l, int t, int r, int b, int cw, int ch)
{
    if (x < l || x >= r || y < t || y >= b)
        return false;
    const double a = std::min(cw / 2.0, (double(r) - l) / 2.0);
    const double e = std::min(ch / 2.0, (double(b) - t) / 2.0);
    if (a <= 0 || e <= 0)
        return true;
    const double px = x + 0.5;
    const double py = y + 0.5;
    double ccx, ccy;
    if (px < l + a)
        ccx = l + a;
    else if (px > r - a)
        ccx = r - a;
    else
        return true;
    if (py < t + e)
        ccy = t + e;
    else if (py > b - e)
        ccy = b - e;
    else
        return true;
    const double u = (px - ccx) / a;
    const double v = (py - ccy) / e;
    return u * u + v * v <= 1.0;
}

// Styles 2, 4, 5, 6 and 7 derive the radius from the height, bounded by the width, and style 3
// uses a fixed 12. With W = 100 and H = 30: styles 2, 4 and 5 give 16, style 6 gives 10, style 7
// gives 8. Any other style keeps previous.
int cornerRadius(int style, int W, int H, int previous)
{
    auto clampValue = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
    switch (style) {
    case 2:
    case 4:
    case 5: return clampValue(H / 2 + 1, 1, W / 2);
    case 3: return 12;
    case 6: return clampValue(H / 3, 1, W / 3);
    case 7: return clampValue(H / 4 + 1, 1, W / 4);
    default: return previous;
    }
}

// percentage is clamped in place, so the caller sees the value actually used. Each of the three
// low bytes moves by a truncated share of the difference: 80 towards 255 at 50 gives 80 +
// 175*50/100 = 167. The top byte of the result is 0.
quint32 blendColors(quint32 color1, quint32 color2, int& percentage)
{
    percentage = std::clamp(percentage, 0, 100);
    const quint32 a = translateOleColor(color1);
    const quint32 b = translateOleColor(color2);
    quint32 out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int c1 = int((a >> shift) & 0xFF);
        const int c2 = int((b >> shift) & 0xFF);
        const int c = c1 + (c2 - c1) * percentage / 100;
        out |= quint32(c & 0xFF) << shift;
    }
    return out;
}

// Interpolates each channel by t, rounds it with roundEven and clamps it to 0..255, so a t outside
// 0..1 cannot push a channel out of range. With g running from 255 to 235, t = 0.5 gives 245.
quint32 ramp(int r1, int g1, int b1, int r2, int g2, int b2, double t)
{
    auto ch = [t](int c1, int c2) {
        return std::clamp(roundEven(c1 + (c2 - c1) * t), 0, 255);
    };
    return rgbOle(ch(r1, r2), ch(g1, g2), ch(b1, b2));
}

// States 0 and 2 use the up colour, 3 hover, and 1 and 4 down. Any other state returns false, and
// the gloss and gradient painters then draw nothing.
bool faceColor(const Face& face, quint32& color)
{
    switch (face.state) {
    case 0:
    case 2: color = face.up; return true;
    case 3: color = face.hover; return true;
    case 1:
    case 4: color = face.down; return true;
    default: return false;
    }
}

namespace {

struct Rgb
{
    int r, g, b;
};

quint32 rampOf(Rgb a, Rgb b, double t)
{
    return ramp(a.r, a.g, a.b, b.r, b.g, b.b, t);
}

// The light and flat styles' border: corner pixels, diagonals, edges.
void paintBorder(Canvas& c, int W1, int H1, quint32 corner, quint32 diagonal, quint32 edge)
{
    // The eight corner pixels sit one step in from each corner of the last column W1 and last row
    // H1.
    c.pixel(0, 1, corner);
    c.pixel(1, 0, corner);
    c.pixel(W1 - 1, 0, corner);
    c.pixel(W1, 1, corner);
    c.pixel(W1, H1 - 1, corner);
    c.pixel(W1 - 1, H1, corner);
    c.pixel(1, H1, corner);
    c.pixel(0, H1 - 1, corner);
    c.line(0, 2, 2, 0, diagonal);
    c.line(W1 - 2, 0, W1, 2, diagonal);
    c.line(W1, H1 - 2, W1 - 2, H1, diagonal);
    c.line(2, H1, 0, H1 - 2, diagonal);
    // Since line excludes its end point, each edge stops where the next diagonal begins, and that
    // diagonal paints the joining pixel itself.
    c.line(2, 0, W1 - 2, 0, edge);
    c.line(W1, 2, W1, H1 - 2, edge);
    c.line(W1 - 2, H1, 2, H1, edge);
    c.line(0, H1 - 2, 0, 2, edge);
}

// Below this height the row ramps of the light and flat styles divide by
// zero or less: such buttons get a plain fill.
constexpr int MinRampHeight = 8;

} // namespace

// Paints the background, then the row ramps, then any focus or hover tint, and the border last, so
// the border overwrites the outer ring.
void PaintLightStyle(QImage& image, const Face& face)
{
    Canvas c(image);
    const int W1 = face.W - 1;
    const int H1 = face.H - 1;
    // The unpressed ramp spans rows 0..n. With H = 20, row 8 gets t = 0.5, so green goes halfway
    // from 255 to 235: 245.
    const int n = H1 - 3;
    if (face.hasBackground)
        c.box(0, 0, W1, H1, face.background);
    if (face.H < MinRampHeight || face.W < 1)
        return;

    // A pressed face uses three bands: rows 1..4 darken downwards, the middle rows ramp with j /
    // (H1 - 6), and the rows from H1 - 4 lighten towards the bottom.
    if (face.state == 1) {
        for (int k = 0; k <= 3; ++k)
            c.line(0, k + 1, W1, k + 1, rampOf({209, 204, 193}, {229, 228, 221}, k / 3.0));
        for (int j = 4; j <= H1 - 4; ++j)
            c.line(0, j, W1, j, rampOf({229, 228, 221}, {226, 226, 218}, double(j) / (H1 - 6)));
        for (int k = 0; k <= 4; ++k)
            c.line(0, H1 - 4 + k, W1, H1 - 4 + k, rampOf({226, 226, 218}, {242, 241, 238}, k / 3.0));
    } else {
        for (int i = 0; i <= n; ++i)
            c.line(1, i, W1, i, rampOf({255, 255, 255}, {236, 235, 230}, double(i) / n));
        for (int k = 0; k <= 3; ++k)
            c.line(0, H1 - 4 + k, W1, H1 - 4 + k, rampOf({236, 235, 230}, {214, 208, 197}, k / 3.0));
    }

    // Focus (2) draws in blues and hover (3) in ambers. The tint covers the top two rows, side
    // strips in columns 0..2 and W1-2..W1-1, and the two rows above the bottom.
    if (face.state == 2 || face.state == 3) {
        const bool focus = face.state == 2;
        const Rgb row1 = focus ? Rgb{206, 231, 255} : Rgb{255, 240, 202};
        const Rgb row2 = focus ? Rgb{188, 212, 246} : Rgb{253, 216, 137};
        const Rgb low = focus ? Rgb{137, 173, 228} : Rgb{248, 178, 48};
        const Rgb last = focus ? Rgb{105, 130, 238} : Rgb{229, 151, 0};
        c.line(0, 1, W1, 1, rgbOle(row1.r, row1.g, row1.b));
        c.line(0, 2, W1, 2, rgbOle(row2.r, row2.g, row2.b));
        for (int i = 3; i <= n; ++i) {
            const quint32 col = rampOf(row2, low, double(i) / H1);
            c.line(0, i, 3, i, col);
            c.line(W1 - 2, i, W1, i, col);
        }
        c.line(0, H1 - 2, W1, H1 - 2, rgbOle(low.r, low.g, low.b));
        c.line(0, H1 - 1, W1, H1 - 1, rgbOle(last.r, last.g, last.b));
    }

    paintBorder(c, W1, H1, rgbOle(122, 149, 168), rgbOle(37, 87, 131), 0x743C00);
}

// Only pressed (1), hover (3) and checked (4) get a face; up and focused leave just the optional
// background.
void PaintFlatStyle(QImage& image, const Face& face)
{
    Canvas c(image);
    const int W1 = face.W - 1;
    const int H1 = face.H - 1;
    if (face.hasBackground)
        c.box(0, 0, W1, H1, face.background);
    if (face.state != 1 && face.state != 3 && face.state != 4)
        return;
    if (face.H < MinRampHeight || face.W < 1)
        return;

    // Checked is a white interior with its own border and no ramp.
    if (face.state == 4) {
        c.box(1, 1, W1 - 1, H1 - 1, rgbOle(255, 255, 255));
        paintBorder(c, W1, H1, rgbOle(203, 213, 214), rgbOle(152, 175, 190), rgbOle(122, 152, 175));
        return;
    }
    const bool pressed = face.state == 1;
    const Rgb b1a = pressed ? Rgb{220, 218, 209} : Rgb{254, 254, 253};
    const Rgb b1b = pressed ? Rgb{231, 230, 224} : Rgb{252, 252, 249};
    const Rgb b2b = pressed ? Rgb{225, 224, 216} : Rgb{238, 237, 229};
    const Rgb b3b = pressed ? Rgb{235, 234, 229} : Rgb{215, 210, 198};
    for (int k = 0; k <= 3; ++k)
        c.line(0, k + 1, W1, k + 1, rampOf(b1a, b1b, k / 3.0));
    for (int j = 4; j <= H1 - 4; ++j)
        c.line(0, j, W1, j, rampOf(b1b, b2b, double(j) / (H1 - 6)));
    for (int k = 0; k <= 3; ++k)
        c.line(0, H1 - 4 + k, W1, H1 - 4 + k, rampOf(b2b, b3b, k / 3.0));
    if (pressed)
        paintBorder(c, W1, H1, rgbOle(215, 215, 204), rgbOle(179, 179, 168), rgbOle(157, 157, 146));
    else
        paintBorder(c, W1, H1, rgbOle(232, 232, 221), rgbOle(216, 216, 205), rgbOle(206, 206, 195));
}

// Fills the whole GlossGeometry for styles 2, 3, 4, 5 and 7, all placing the centre at half the
// width. Style 7 also lifts cy to half the height. Any other style sets only cx and cy, leaving
// the other fields at GlossGeometry's defaults.
GlossGeometry glossGeometry(int style, int W, int H, int r)
{
    GlossGeometry g;
    g.cx = roundEven(W / 2.0);
    g.cy = H;
    const int wide = roundEven(W + 2.0 * r);
    switch (style) {
    case 2:
        g = {50, r / 2, 1, wide, roundEven(1.1 * r), r / 2, 300, 60, g.cx, H, 120};
        break;
    case 3:
        // Style 3's value falls as the button gets shorter and is capped at 80: H = 20 gives 100 -
        // 35 = 65, and H = 50 gives 86, capped to 80. H = 0 skips the division.
        g = {70, r / 3, 0, wide, 12, 10, 200, std::min(100 - (H > 0 ? 700 / H : 0), 80), g.cx, H, 130};
        break;
    case 4:
        g = {70, r / 3 - 1, 0, wide, r, r / 2, 200, 70, g.cx, H, 130};
        break;
    case 5:
        g = {40, -1 - r / 2, -r, wide, r + 1, r, 60, 60, g.cx, H, 130};
        break;
    case 7:
        g = {50, roundEven(r / 2.0), 2, roundEven(double(W) - r), r + 1, roundEven(r / 2.0), 60, 60,
             g.cx, roundEven(H / 2.0), 100};
        break;
    default:
        break;
    }
    return g;
}

// Fills the face colour, grows the bright core as nested ellipses, then scans rows to place the
// outline and gloss band, mirroring the left half onto the right.
void PaintGlossStyle(QImage& image, const Face& face, int style)
{
    const int W = face.W;
    const int H = face.H;
    if (W < 1 || H < 1)
        return;
    Canvas c(image);
    quint32 colour = 0;
    if (!faceColor(face, colour))
        return;
    const int r = std::max(face.r, 1);
    quint32 bright = face.bright;
    // A disabled face uses a fixed grey, and its glow turns white unless disabledKeepsBright is
    // set.
    if (!face.enabled) {
        colour = 0xB0C0C0;
        if (!face.disabledKeepsBright)
            bright = 0xFFFFFF;
    }
    // A positive borderBrightness pulls the outline towards white and a negative one towards
    // black, by its magnitude.
    const quint32 border = face.borderBrightness >= 0
        ? blend(colour, 0xFFFFFF, face.borderBrightness)
        : blend(colour, 0x000000, -face.borderBrightness);
    const GlossGeometry g = glossGeometry(style, W, H, r);

    c.box(0, 0, W - 1, H - 1, colour);

    // Ellipses growing from the face colour towards bright.
    const int rx = roundEven(W * g.ellipseWidthPct / 100.0);
    const int ry = roundEven(H * g.ellipseHeightPct / 100.0);
    if (rx > 0 && ry > 0) {
        // The shrink steps keep the ellipses' aspect ratio. With rx = 60 and ry = 20, each step
        // moves the sides in by 3 and the top and bottom by 1. The first ellipse uses the plain
        // face colour, and later ones step towards bright by brightening*k/ry.
        double sx = 1, sy = 1;
        if (rx > ry)
            sx = double(rx) / ry;
        else
            sy = double(ry) / rx;
        const int shrinkX = std::max(roundEven(sx), 1);
        const int shrinkY = std::max(roundEven(sy), 1);
        int l = g.cx - rx, t = g.cy - ry, rr = g.cx + rx, b = g.cy + ry;
        quint32 fill = colour;
        int k = 1;
        while (rr > l && b > t) {
            c.ellipse(l, t, rr, b, fill);
            l += shrinkX;
            rr -= shrinkX;
            t += shrinkY;
            b -= shrinkY;
            ++k;
            fill = blend(colour, bright, roundEven(double(g.brightening) * k / ry));
        }
    }

    // Outline ring and gloss band, row by row over the left half.
    const std::vector<std::uint8_t>* inner = face.inner;
    // A precomputed inner shape is used only when its size matches W x H; otherwise the shape is
    // recomputed as a round rectangle inset by one pixel.
    const bool haveInner = inner && inner->size() == size_t(W) * size_t(H);
    auto inInner = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= W || y >= H)
            return false;
        if (haveInner)
            return (*inner)[size_t(y) * W + x] != 0;
        return x <= W - 2 && y <= H - 2 && IsInsideRoundRect(x, y, 1, 1, W - 2, H - 2, r);
    };
    int jStart = 0;
    // In each row, pixels outside the inner shape become border. The first inner pixel that falls
    // in the gloss region draws the band across to the mirrored column and ends the row. The band
    // fades from white towards the face colour as i grows. After a row that got a band, the next
    // row's scan starts at column 1.
    for (int i = 0; i <= H; ++i) {
        const int from = jStart;
        jStart = 0;
        for (int j = from; j <= W / 2; ++j) {
            if (!inInner(j, i)) {
                c.pixel(j, i, border);
                c.pixel(W - j, i, border);
            } else if (inRoundRectRegion(j, i, g.left, g.top, g.right, g.bottom, 2 * g.corner,
                                         2 * g.corner)) {
                const quint32 gloss = blend(0xFFFFFF, colour, (g.step * i) / r);
                c.line(j, i, W - j + 1, i, gloss);
                jStart = 1;
                break;
            }
        }
    }
}

// Each body row blends the face colour towards bright by |2j - H1|*100/H1. With H1 = 20 that is
// 100 at rows 0 and 20, 0 at row 10 and 50 at row 15.
void PaintGradientStyle(QImage& image, const Face& face)
{
    const int W1 = face.W - 1;
    const int H1 = face.H - 1;
    if (W1 < 0 || H1 < 0)
        return;
    Canvas c(image);
    quint32 colour = 0;
    if (!faceColor(face, colour))
        return;
    // A one-row face would divide by H1 = 0 below.
    if (H1 < 1) {
        // One row: the formulas divide by H1; a plain fill.
        c.box(0, 0, W1, H1, colour);
        return;
    }
    const int r = std::max(face.r, 1);
    const quint32 dark = blend(0x000000, colour, 50);
    quint32 sheen = 0xFFFFFF;
    const int crescentR = (2 * r) / 3;
    for (int j = 0; j <= H1; ++j) {
        // Rows above r blend the sheen from white towards the colour by up to 30%; below r the
        // sheen keeps its last value.
        if (j < r)
            sheen = blend(0xFFFFFF, colour, j * 30 / r);
        const int p = std::abs((2 * j - H1) * 100 / H1);
        const quint32 body = blend(colour, face.bright, p);
        for (int i = 0; i <= W1 / 2; ++i) {
            if (IsInsideRoundRect(i, j, 1, 1, W1 - 2, H1 - 2, r)) {
                // The crescent is the part of a round rectangle starting at row 2 that lies above
                // the same shape starting at row r/2: a thin sheen band near the top.
                const bool crescent = IsInsideRoundRect(i, j, 4, 2, W1 - r, 2 * r - 1, crescentR)
                    && !IsInsideRoundRect(i, j, 4, r / 2, W1 - r, 2 * r - 1, crescentR);
                const quint32 col = crescent ? sheen : body;
                c.pixel(i, j, col);
                c.pixel(W1 - i, j, col);
            } else if (IsInsideRoundRect(i, j, 0, 0, W1, H1, r)) {
                c.pixel(i, j, dark);
                c.pixel(W1 - i, j, dark);
            }
        }
    }
}

} // namespace GlossPaint
