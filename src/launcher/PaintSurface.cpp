/*
 * Implements ImageSurface by writing 32-bit pixels straight into the scan lines of its QImage, and
 * clips every primitive to the image before any write. &HBBGGRR colours become pixels through
 * olePixel or through the gradient channel helpers on each call. The pen and text colour are the
 * PaintSurface state set before the call. Both gradient fills compute only the rows and columns
 * that land on the image. fourColourBlock keeps its per-channel row buffers as members, which grow
 * and are reused between calls. Text drawing and font metrics go through QPainter and QFontMetrics
 * on the same image.
 */
#include "PaintSurface.h"

#include "GradientMath.h"
#include "controls/OleColor.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {


quint32 pixelOf(gradient::ColourTriple c)
{
    // Alpha is always 255, so the pixel is opaque.
    return 0xFF000000u | (quint32(c.red) << 16) | (quint32(c.green) << 8) | c.blue;
}

// Entries first .. first + n - 1 of a row ramp: rounded(step * j + from),
// halves to even (adding and taking away 1.5 * 2^52 rounds in the default
// mode), for a step taken in single precision.
void rampChannel(qint32* out, int n, int first, float step, int from)
{
    // A zero step fills with from and skips the loop. For step 0.5, from 10 and first 0, the
    // entries are 10, 10.5 → 10, 11, 11.5 → 12.
    constexpr double magic = 6755399441055744.0;
    const double s = step, f = from;
    if (s == 0) {
        std::fill(out, out + n, from);
        return;
    }
    for (int k = 0; k < n; ++k)
        out[k] = qint32((s * double(first + k) + f + magic) - magic);
}

} // namespace

// --- ImageSurface -----------------------------------------------------------

void ImageSurface::resize(const QSize& size)
{
    // Negative sides count as 0. An unchanged size keeps the image and its pixels. Any other size
    // makes a new image, null when either side is 0, and fills it with the back colour.
    const QSize s(std::max(0, size.width()), std::max(0, size.height()));
    if (s == m_image.size() && !m_image.isNull())
        return;
    m_image = s.isEmpty() ? QImage() : QImage(s, QImage::Format_RGB32);
    clear();
}

void ImageSurface::clear()
{
    if (!m_image.isNull())
        m_image.fill(olePixel(backColor()));
}

void ImageSurface::span(int y, int x0, int x1, quint32 pixel)
{
    // Rows outside the image, and ranges that are empty after the cut to [0, width), write
    // nothing.
    if (y < 0 || y >= m_image.height())
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, m_image.width());
    if (x0 >= x1)
        return;
    auto* row = reinterpret_cast<quint32*>(m_image.scanLine(y));
    std::fill(row + x0, row + x1, pixel);
}

void ImageSurface::plot(int x, int y, quint32 pixel)
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return;
    reinterpret_cast<quint32*>(m_image.scanLine(y))[x] = pixel;
}

void ImageSurface::gradientRect(int left, int top, int right, int bottom, int mode,
                                quint32 colour1, quint32 colour2)
{
    // Each colour is split into channels once. Each pixel channel is c1 + (c2 - c1) * i / n in
    // 64-bit integers, truncated. From 0 to 255 over n 4 the steps are 0, 63, 127 and 191. The
    // last row or column is i = 3, so colour2 itself is never reached.
    if (right <= left || bottom <= top || m_image.isNull())
        return;
    const int c1[3] = {gradient::RedOf(colour1), gradient::GreenOf(colour1), gradient::BlueOf(colour1)};
    const int c2[3] = {gradient::RedOf(colour2), gradient::GreenOf(colour2), gradient::BlueOf(colour2)};
    // Colour at step i of n: c1 + (c2 - c1) * i / n, truncated.
    auto at = [&](qint64 i, qint64 n) {
        quint32 p = 0xFF000000u;
        for (int k = 0; k < 3; ++k) {
            const int v = int(c1[k] + (qint64(c2[k]) - c1[k]) * i / n);
            p |= quint32(v) << (16 - 8 * k);
        }
        return p;
    };
    const int y0 = std::max(top, 0);
    const int y1 = std::min(bottom, m_image.height());
    // Only mode 1 is vertical; every other mode draws horizontally. i counts from the rectangle's
    // own top, so a rectangle partly off the image keeps its colours.
    if (mode == 1) {
        const qint64 n = qint64(bottom) - top;
        for (int y = y0; y < y1; ++y)
            span(y, left, right, at(y - top, n));
        return;
    }
    // Horizontal: one row computed, then copied down.
    const int x0 = std::max(left, 0);
    const int x1 = std::min(right, m_image.width());
    if (x0 >= x1 || y0 >= y1)
        return;
    const qint64 n = qint64(right) - left;
    // The first visible row is computed once and copied into each later row, over [x0, x1) only.
    auto* first = reinterpret_cast<quint32*>(m_image.scanLine(y0));
    for (int x = x0; x < x1; ++x)
        first[x] = at(x - left, n);
    for (int y = y0 + 1; y < y1; ++y)
        std::copy(first + x0, first + x1, reinterpret_cast<quint32*>(m_image.scanLine(y)) + x0);
}

void ImageSurface::fourColourBlock(int left, int top, int width, int height, quint32 topLeft,
                                   quint32 topRight, quint32 bottomLeft, quint32 bottomRight)
{
    using namespace gradient;
    // The edge colours for row i step by (bottom - top) / height per channel. The row then ramps
    // from the left colour to the right colour with step (to - from) / width. For a red edge from
    // 0 to 200 over height 4, rows 0..3 get 0, 50, 100 and 150.
    if (width < 1 || height < 1 || m_image.isNull())
        return;
    // Only the rows and columns that land on the surface are computed; the
    // edge ramps' entries are worked out per row, as BuildColourRamp would.
    const qint64 firstRow = std::max<qint64>(0, -qint64(top));
    const qint64 lastRow = std::min<qint64>(height, qint64(m_image.height()) - top);
    const qint64 firstCol = std::max<qint64>(0, -qint64(left));
    const qint64 lastCol = std::min<qint64>(width, qint64(m_image.width()) - left);
    if (firstRow >= lastRow || firstCol >= lastCol)
        return;
    const ColourTriple tl = tripleOf(topLeft), tr = tripleOf(topRight);
    const ColourTriple bl = tripleOf(bottomLeft), br = tripleOf(bottomRight);
    auto steps = [height](ColourTriple from, ColourTriple to) {
        return std::array<double, 3> {SafeDivide(double(to.blue) - from.blue, height),
                                      SafeDivide(double(to.green) - from.green, height),
                                      SafeDivide(double(to.red) - from.red, height)};
    };
    const auto ls = steps(tl, bl), rs = steps(tr, br);
    auto entry = [](const std::array<double, 3>& st, ColourTriple from, double i) {
        return ColourTriple {toByte(st[0] * i + from.blue), toByte(st[1] * i + from.green),
                             toByte(st[2] * i + from.red)};
    };
    for (qint64 i = firstRow; i < lastRow; ++i) {
        const ColourTriple from = entry(ls, tl, double(i));
        const ColourTriple to = entry(rs, tr, double(i));
        auto* row = reinterpret_cast<quint32*>(m_image.scanLine(int(top + i)));
        const qint64 x0 = left + firstCol, x1 = left + lastCol;
        // A row whose two ends match is a single colour, filled without building a ramp.
        if (from == to) {
            std::fill(row + x0, row + x1, pixelOf(from));
            continue;
        }
        // The row ramp, one channel at a time (the loops vectorise); its
        // values lie between the two ends, so no clamping.
        const int n = int(lastCol - firstCol);
        // The buffers only grow, so a later and smaller block reuses them. Each row overwrites the
        // entries it then reads.
        if (m_rowR.size() < size_t(n)) {
            m_rowR.resize(size_t(n));
            m_rowG.resize(size_t(n));
            m_rowB.resize(size_t(n));
        }
        // The ramp starts at entry firstCol, so a block cut at the left still gives its visible
        // columns their own colours.
        rampChannel(m_rowR.data(), n, int(firstCol), SafeDivide(double(to.red) - from.red, width), from.red);
        rampChannel(m_rowG.data(), n, int(firstCol), SafeDivide(double(to.green) - from.green, width), from.green);
        rampChannel(m_rowB.data(), n, int(firstCol), SafeDivide(double(to.blue) - from.blue, width), from.blue);
        quint32* out = row + x0;
        const qint32* r = m_rowR.data();
        const qint32* g = m_rowG.data();
        const qint32* b = m_rowB.data();
        for (int k = 0; k < n; ++k)
            out[k] = 0xFF000000u | (quint32(r[k]) << 16) | (quint32(g[k]) << 8) | quint32(b[k]);
    }
}

void ImageSurface::roundRect(int left, int top, int right, int bottom, int ellipseWidth,
                             int ellipseHeight)
{
    if (right <= left || bottom <= top || m_image.isNull())
        return;
    const quint32 pen = olePixel(foreColor());
    const qint64 x0 = left, x1 = qint64(right) - 1, y0 = top, y1 = qint64(bottom) - 1;
    // The ellipse is capped at the rectangle's size, and below 3 on either side the outline is a
    // plain rectangle. a and b are its half axes, measured between pixel centres.
    const qint64 ew = std::min<qint64>(std::max(ellipseWidth, 0), x1 - x0 + 1);
    const qint64 eh = std::min<qint64>(std::max(ellipseHeight, 0), y1 - y0 + 1);
    const bool square = ew < 3 || eh < 3;
    const double a = (ew - 1) / 2.0, b = (eh - 1) / 2.0;
    // Offset of the outline from the rectangle's edge at a distance u from
    // the nearest end of that edge (0 along the straight parts).
    auto offset = [square](double u, double along, double across) -> qint64 {
        // At u 0 the offset is across and at u = along it is 0. For a = b = 2, u 1 gives t -0.5
        // and lround(2 - 2 * 0.866) = 0.
        if (square || u > along)
            return 0;
        const double t = (u - along) / along;
        return qint64(std::lround(across - across * std::sqrt(std::max(0.0, 1 - t * t))));
    };
    auto put = [&](qint64 x, qint64 y) {
        // The bounds are checked in 64 bits, so offsets pushed off the image write nothing.
        if (x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height())
            reinterpret_cast<quint32*>(m_image.scanLine(int(y)))[x] = pen;
    };
    // Every visible column gives the top and bottom outline, every visible
    // row the left and right one: together the arcs have no gaps.
    const qint64 cx0 = std::max<qint64>(x0, 0), cx1 = std::min<qint64>(x1, m_image.width() - 1);
    for (qint64 x = cx0; x <= cx1; ++x) {
        const qint64 off = offset(double(std::min(x - x0, x1 - x)), a, b);
        put(x, y0 + off);
        put(x, y1 - off);
    }
    const qint64 cy0 = std::max<qint64>(y0, 0), cy1 = std::min<qint64>(y1, m_image.height() - 1);
    for (qint64 y = cy0; y <= cy1; ++y) {
        const qint64 off = offset(double(std::min(y - y0, y1 - y)), b, a);
        put(x0 + off, y);
        put(x1 - off, y);
    }
}

void ImageSurface::setPixel(int x, int y, quint32 colour)
{
    plot(x, y, olePixel(colour));
}

void ImageSurface::line(int x1, int y1, int x2, int y2, quint32 colour)
{
    // Equal end points draw nothing. Liang–Barsky clipping first cuts the segment to the image
    // plus a one-pixel margin. Integer Bresenham steps then run between the rounded cut ends.
    if (m_image.isNull() || (x1 == x2 && y1 == y2))
        return;
    const quint32 pen = olePixel(colour);
    // Cut the segment to the surface (one pixel of margin) first, so that a
    // far-away line costs no more than a short one.
    double ax = x1, ay = y1, bx = x2, by = y2;
    double t0 = 0, t1 = 1;
    const double dxf = bx - ax, dyf = by - ay;
    auto clip = [&](double p, double q) {
        // p is the change along one axis and q the room left to that boundary. When p is 0 and q
        // is negative, the line is parallel to that edge and outside it. Entering edges raise t0
        // and leaving edges lower t1. The segment is rejected once t0 would pass t1.
        if (p == 0)
            return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    const double minX = -1, minY = -1, maxX = m_image.width(), maxY = m_image.height();
    if (!clip(-dxf, ax - minX) || !clip(dxf, maxX - ax) || !clip(-dyf, ay - minY)
        || !clip(dyf, maxY - ay))
        return;
    // When the end was cut away, the cut end lies in the margin. The bounds check skips it there,
    // so the loop may plot it.
    const bool endKept = t1 >= 1;   // the true end point is left out
    qint64 px0 = std::llround(ax + t0 * dxf), py0 = std::llround(ay + t0 * dyf);
    const qint64 px1 = std::llround(ax + t1 * dxf), py1 = std::llround(ay + t1 * dyf);
    qint64 dx = std::llabs(px1 - px0), dy = -std::llabs(py1 - py0);
    const int sx = px0 < px1 ? 1 : -1, sy = py0 < py1 ? 1 : -1;
    qint64 err = dx + dy;
    for (;;) {
        const bool last = px0 == px1 && py0 == py1;
        if (last && endKept)
            break;
        if (px0 >= 0 && py0 >= 0 && px0 < m_image.width() && py0 < m_image.height())
            reinterpret_cast<quint32*>(m_image.scanLine(int(py0)))[px0] = pen;
        if (last)
            break;
        // Comparing e2 with dy and with dx decides whether this step moves in x, in y or in both.
        const qint64 e2 = 2 * err;
        if (e2 >= dy) { err += dy; px0 += sx; }
        if (e2 <= dx) { err += dx; py0 += sy; }
    }
}

void ImageSurface::text(int x, int y, const QString& text)
{
    if (m_image.isNull() || text.isEmpty())
        return;
    // The caller gives the top, while drawText takes a baseline, so the font's ascent is added to
    // y.
    QPainter p(&m_image);
    p.setFont(font());
    p.setPen(oleColor(foreColor()));
    const QFontMetrics fm(font(), &m_image);
    p.drawText(x, y + fm.ascent(), text);
}

int ImageSurface::textWidth(const QString& text) const
{
    // With no image the metrics use the default paint device instead of the image.
    if (m_image.isNull())
        return QFontMetrics(font()).horizontalAdvance(text);
    return QFontMetrics(font(), &m_image).horizontalAdvance(text);
}

// Only the font's line height matters; the text does not change it.
int ImageSurface::textHeight(const QString&) const
{
    if (m_image.isNull())
        return QFontMetrics(font()).height();
    return QFontMetrics(font(), &m_image).height();
}

void ImageSurface::image(int x, int y, const QImage& source, int constantAlpha)
{
    if (source.isNull() || m_image.isNull() || constantAlpha <= 0)
        return;
    // Blends source over destination in premultiplied form. Each source channel and its alpha are
    // scaled by ca / 255, and the destination keeps (255 - sa) / 255 of itself; the result is
    // always opaque. With source alpha 255 and ca 128, sa is 128, and a destination channel of 200
    // keeps 200 * 127 / 255 = 99.
    const QImage src = source.format() == QImage::Format_ARGB32_Premultiplied
        ? source
        : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int ca = std::min(constantAlpha, 255);
    // These are the source pixels that land on the image, held in 64 bits so that x or y plus the
    // source size cannot overflow.
    const qint64 sx0 = std::max<qint64>(0, -qint64(x)), sy0 = std::max<qint64>(0, -qint64(y));
    const qint64 sx1 = std::min<qint64>(src.width(), qint64(m_image.width()) - x);
    const qint64 sy1 = std::min<qint64>(src.height(), qint64(m_image.height()) - y);
    if (sx0 >= sx1 || sy0 >= sy1)
        return;
    for (qint64 sy = sy0; sy < sy1; ++sy) {
        const auto* s = reinterpret_cast<const quint32*>(src.constScanLine(int(sy)));
        auto* row = reinterpret_cast<quint32*>(m_image.scanLine(int(y + sy)));
        for (qint64 sx = sx0; sx < sx1; ++sx) {
            quint32* d = row + (x + sx);
            const quint32 sp = s[sx];
            const int sa = int(sp >> 24) * ca / 255;
            // Only source pixels with zero alpha and zero colour are skipped; any other pixel is
            // blended.
            if (sa == 0 && (sp & 0xFFFFFF) == 0)
                continue;
            const quint32 dp = *d;
            quint32 out = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int sc = int((sp >> shift) & 0xFF) * ca / 255;
                const int dc = int((dp >> shift) & 0xFF);
                out |= quint32(std::min(255, sc + dc * (255 - sa) / 255)) << shift;
            }
            *d = out;
        }
    }
}
