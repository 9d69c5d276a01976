// Moving-picture effects: slides, reveals, pushes, rolls, turns in
// perspective (cube, card, door), shrinking and spinning. Each works in the
// plane's own pixel units, so the chroma planes follow the same geometry.

#include "TransitionKit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace transitionkit {
namespace {

constexpr double kPi = 3.14159265358979323846;

void copyRow(uint8_t* dst, const uint8_t* src, int n)
{
    if (n > 0)
        std::memcpy(dst, src, size_t(n));
}

int scaled(double progress, int length)
{
    return clampInt(int(std::lround(progress * length)), 0, length);
}

// --- Whole-picture shifts -------------------------------------------------

enum class Dir { Up, Down, Left, Right };

// Picture `front` moves in from the side opposite `dir` and covers the other,
// which stays (slide); or the other moves out with it (push).
void shiftPlane(const Plane& p, Dir dir, double progress, bool push, bool reveal)
{
    const bool vertical = dir == Dir::Up || dir == Dir::Down;
    const int len = vertical ? p.h : p.w;
    const int o = scaled(progress, len);   // how far the move has come
    for (int y = 0; y < p.h; ++y) {
        uint8_t* ro = p.rowOut(y);
        if (vertical) {
            // Source row for output row y, and which picture.
            const uint8_t* src = nullptr;
            if (reveal) {   // A moves down by o, B stays below it
                src = y < o ? p.rowB(y) : p.rowA(y - o);
            } else if (dir == Dir::Up) {
                if (y < len - o)
                    src = push ? p.rowA(y + o) : p.rowA(y);
                else
                    src = p.rowB(y - (len - o));
            } else {
                if (y < o)
                    src = p.rowB(y + len - o);
                else
                    src = push ? p.rowA(y - o) : p.rowA(y);
            }
            copyRow(ro, src, p.w);
            continue;
        }
        const uint8_t* ra = p.rowA(y);
        const uint8_t* rb = p.rowB(y);
        if (reveal) {   // A moves right by o
            copyRow(ro, rb, o);
            copyRow(ro + o, ra, len - o);
        } else if (dir == Dir::Left) {
            copyRow(ro, push ? ra + o : ra, len - o);
            copyRow(ro + len - o, rb, o);
        } else {
            copyRow(ro, rb + len - o, o);
            copyRow(ro + o, push ? ra : ra + o, len - o);
        }
    }
}

// --- Column and row tables ------------------------------------------------

// What one output column (or row) shows: a column of a picture, stretched
// about the centre across the other axis by `k` (source = centre + offset * k),
// and shaded.
struct Line
{
    int pic = 0;          // 0 blank, 1 A, 2 B
    int src = 0;          // source column (row)
    double k = 1.0;
    int shade = 256;
};

// A table mapping each sample value to its shaded value.
struct ShadeTable
{
    uint8_t v[256];
    ShadeTable(int shade, uint8_t base)
    {
        for (int i = 0; i < 256; ++i)
            v[i] = shadeSample(i, shade, base);
    }
};

// Columns of the pictures, each stretched about the centre row. All columns
// of one call share one shade.
template<bool Shaded>
void renderColumnsWith(const Plane& p, const std::vector<Line>& cols, const ShadeTable& lut)
{
    const double cy = p.h / 2.0;
    const uint32_t limit = uint32_t(p.h) << 16;
    std::vector<const uint8_t*> rowsA(size_t(p.h)), rowsB(size_t(p.h));
    for (int y = 0; y < p.h; ++y) {
        rowsA[size_t(y)] = p.rowA(y);
        rowsB[size_t(y)] = p.rowB(y);
    }
    // Per column: its picture's rows, its source column and the 16.16 source
    // row, stepped once per output row. A blank column never becomes valid.
    std::vector<const uint8_t* const*> colRows(size_t(p.w));
    std::vector<int> src(size_t(p.w));
    std::vector<int32_t> pos(size_t(p.w)), step(size_t(p.w));
    for (int x = 0; x < p.w; ++x) {
        const Line& c = cols[size_t(x)];
        colRows[size_t(x)] = c.pic == 2 ? rowsB.data() : rowsA.data();
        src[size_t(x)] = c.src;
        const double k = c.pic ? c.k : 0.0;
        pos[size_t(x)] = c.pic ? int32_t(std::clamp(std::llround((cy + (0.5 - cy) * k) * 65536.0),
                                                    -(1LL << 30), 1LL << 30))
                               : -1;
        step[size_t(x)] = int32_t(std::clamp(std::llround(k * 65536.0), -(1LL << 24), 1LL << 24));
    }
    for (int y = 0; y < p.h; ++y) {
        uint8_t* ro = p.rowOut(y);
        for (int x = 0; x < p.w; ++x) {
            const int32_t sy = pos[size_t(x)];
            pos[size_t(x)] = sy + step[size_t(x)];
            if (uint32_t(sy) >= limit) {
                ro[x] = p.blank;
                continue;
            }
            const uint8_t v = colRows[size_t(x)][sy >> 16][src[size_t(x)]];
            ro[x] = Shaded ? lut.v[v] : v;
        }
    }
}

void renderColumns(const Plane& p, const std::vector<Line>& cols, int shade)
{
    const ShadeTable lut(shade, p.blank);
    if (shade == 256)
        renderColumnsWith<false>(p, cols, lut);
    else
        renderColumnsWith<true>(p, cols, lut);
}

// Rows of A, each stretched about the centre column, over B. All rows of one
// call share one shade.
void renderRows(const Plane& p, const std::vector<Line>& rows, int shade)
{
    const ShadeTable lut(shade, p.blank);
    const double cx = p.w / 2.0;
    for (int y = 0; y < p.h; ++y) {
        const Line& r = rows[size_t(y)];
        uint8_t* ro = p.rowOut(y);
        const uint8_t* rb = p.rowB(y);
        if (r.pic == 0) {
            copyRow(ro, rb, p.w);
            continue;
        }
        const uint8_t* src = p.rowA(r.src);
        // Source position (16.16) at output x is start + x * step; only the
        // stretch of x whose source lies in the row is drawn from A.
        const int64_t step = std::max<int64_t>(1, std::llround(r.k * 65536.0));
        const int64_t start = std::llround((cx + (0.5 - cx) * r.k) * 65536.0);
        const int64_t end = int64_t(p.w) << 16;
        int x0 = start >= 0 ? 0 : int(std::min<int64_t>(p.w, (-start + step - 1) / step));
        int x1 = start >= end ? 0 : int(std::min<int64_t>(p.w, (end - start + step - 1) / step));
        x1 = std::max(x0, x1);
        copyRow(ro, rb, x0);
        copyRow(ro + x1, rb + x1, p.w - x1);
        int64_t pos = start + x0 * step;
        for (int x = x0; x < x1; ++x, pos += step)
            ro[x] = lut.v[src[clampInt(int(pos >> 16), 0, p.w - 1)]];
    }
}

// A rolls up like a blind from one edge, leaving B behind it. Works on a
// line of `len` samples: returns for each position what it shows.
std::vector<Line> rollLines(int len, double progress, bool luma)
{
    std::vector<Line> out(static_cast<size_t>(len));
    const double R = std::max(0.75, len / 14.0);
    const double left = -2 * R + progress * (len + 2 * R);   // roll's near side
    const double contact = left + R;
    for (int i = 0; i < len; ++i) {
        const double x = i + 0.5;
        Line& l = out[size_t(i)];
        if (x < left) {
            l.pic = 2;
            l.src = i;
        } else if (x < left + 2 * R) {
            // The outer layer of the roll: material that lay left of the contact.
            const double c = std::clamp((x - left - R) / R, -1.0, 1.0);
            const double beta = std::acos(c);
            const double u = contact - R * (kPi / 2 + beta);
            if (u < 0) {
                l.pic = 2;
                l.src = i;
            } else {
                l.pic = 1;
                l.src = clampInt(int(u), 0, len - 1);
                const double light = 0.45 + 0.55 * std::sin(beta);
                l.shade = luma ? int(std::lround(light * 256)) : int(std::lround((0.5 + 0.5 * light) * 256));
            }
        } else {
            l.pic = 1;
            l.src = i;
        }
    }
    return out;
}

template<typename T>
void mirror(std::vector<T>& lines, int len)
{
    std::reverse(lines.begin(), lines.end());
    for (auto& l : lines)
        l.src = len - 1 - l.src;
}

void rollPlane(const Plane& p, int variant, double progress)
{
    if (variant == 2) {   // up: the roll climbs from the bottom edge
        auto rows = rollLines(p.h, progress, p.luma());
        mirror(rows, p.h);
        for (int y = 0; y < p.h; ++y) {
            const Line& r = rows[size_t(y)];
            const uint8_t* src = r.pic == 1 ? p.rowA(r.src) : p.rowB(r.src);
            uint8_t* ro = p.rowOut(y);
            if (r.shade == 256)
                copyRow(ro, src, p.w);
            else
                for (int x = 0; x < p.w; ++x)
                    ro[x] = shadeSample(src[x], r.shade, p.blank);
        }
        return;
    }
    auto cols = rollLines(p.w, progress, p.luma());
    if (variant == 1)
        mirror(cols, p.w);
    // Columns showing a picture in place are copied in runs; only the roll
    // itself is drawn sample by sample.
    struct Run { int start, end, kind; };   // kind 1 A, 2 B, 0 the roll
    std::vector<Run> runs;
    for (int x = 0; x < p.w; ++x) {
        const Line& c = cols[size_t(x)];
        const int kind = c.src == x && c.shade == 256 ? c.pic : 0;
        if (!runs.empty() && runs.back().kind == kind && kind != 0)
            runs.back().end = x + 1;
        else
            runs.push_back({x, x + 1, kind});
    }
    for (int y = 0; y < p.h; ++y) {
        const uint8_t* ra = p.rowA(y);
        const uint8_t* rb = p.rowB(y);
        uint8_t* ro = p.rowOut(y);
        for (const Run& r : runs) {
            if (r.kind) {
                copyRow(ro + r.start, (r.kind == 1 ? ra : rb) + r.start, r.end - r.start);
                continue;
            }
            const Line& c = cols[size_t(r.start)];
            ro[r.start] = shadeSample((c.pic == 1 ? ra : rb)[c.src], c.shade, p.blank);
        }
    }
}

// A plane face seen in perspective: the face passes through (x0, z0) along
// (dx, dz) in the horizontal plane, screen at z = 0, eye at z = -D. Gives the
// face parameter s seen at screen column X (centre-relative), or false.
bool faceAt(double X, double x0, double z0, double dx, double dz, double D, double& s, double& z)
{
    const double den = dx * D - X * dz;
    if (std::fabs(den) < 1e-9)
        return false;
    s = (X * (D + z0) - x0 * D) / den;
    z = z0 + s * dz;
    return D + z > 1e-6;
}

// Cube turning about the vertical axis: A on the front face leaves to the
// left, B on the right face comes to the front.
void cubePlane(const Plane& p, bool toRight, double progress)
{
    const double W = p.w, half = W / 2, D = 2.0 * W;
    const double phi = progress * kPi / 2;
    const double c = std::cos(phi), s = std::sin(phi);
    // Pushed back so that the nearest edge never comes through the screen.
    const double zc = half + (std::sqrt(2.0) - 1) * half * std::sin(2 * phi);
    // Rotation (x, z) -> (x c + z s, -x s + z c) about (0, zc).
    auto rot = [&](double x, double z, double& ox, double& oz) {
        ox = x * c + z * s;
        oz = zc - x * s + z * c;
    };
    double ax0, az0, adx, adz, bx0, bz0, bdx, bdz;
    rot(0, -half, ax0, az0);     // centre of A's face
    rot(1, 0, adx, adz);         // A's face direction
    adz -= zc;
    rot(half, 0, bx0, bz0);      // centre of B's face
    rot(0, 1, bdx, bdz);
    bdz -= zc;
    // Facing the eye: normal . (point - eye) < 0.
    double nax, naz, nbx, nbz;
    rot(0, -1, nax, naz);
    naz -= zc;
    rot(1, 0, nbx, nbz);
    nbz -= zc;
    const bool aSeen = nax * ax0 + naz * (az0 + D) < 0;
    const bool bSeen = nbx * bx0 + nbz * (bz0 + D) < 0;

    std::vector<Line> cols(size_t(p.w));
    for (int x = 0; x < p.w; ++x) {
        const int sx = toRight ? p.w - 1 - x : x;
        const double X = x + 0.5 - half;
        Line& l = cols[size_t(sx)];
        double t, z;
        if (aSeen && faceAt(X, ax0, az0, adx, adz, D, t, z) && std::fabs(t) <= half) {
            l.pic = 1;
            l.src = clampInt(int(std::floor(t + half)), 0, p.w - 1);
            l.k = (D + z) / D;
        } else if (bSeen && faceAt(X, bx0, bz0, bdx, bdz, D, t, z) && std::fabs(t) <= half) {
            l.pic = 2;
            l.src = clampInt(int(std::floor(t + half)), 0, p.w - 1);
            l.k = (D + z) / D;
        }
        if (toRight && l.pic)
            l.src = p.w - 1 - l.src;
    }
    renderColumns(p, cols, 256);
}

// A card turning over about its vertical centre line: A on the front, B on
// the back.
void flipPlane(const Plane& p, double progress)
{
    const double half = p.w / 2.0, D = 2.0 * p.w;
    const double th = progress * kPi;
    const double c = std::cos(th), s = std::sin(th);
    std::vector<Line> cols(size_t(p.w));
    for (int x = 0; x < p.w; ++x) {
        const double X = x + 0.5 - half;
        double t, z;
        Line& l = cols[size_t(x)];
        if (!faceAt(X, 0, 0, c, s, D, t, z) || std::fabs(t) > half)
            continue;
        const bool front = c > 0;
        l.pic = front ? 1 : 2;
        const double u = front ? t : -t;
        l.src = clampInt(int(std::floor(u + half)), 0, p.w - 1);
        l.k = (D + z) / D;
    }
    // A little darker as the card turns away from the light.
    renderColumns(p, cols, p.luma() ? int(std::lround((0.7 + 0.3 * std::fabs(c)) * 256)) : 256);
}

// A, hinged at its bottom edge, falls back away from the eye, showing B.
void doorPlane(const Plane& p, double progress)
{
    const double H = p.h, cy = H / 2, D = 2.0 * std::max(p.w, p.h);
    const double phi = progress * kPi / 2;
    const double c = std::cos(phi), s = std::sin(phi);
    std::vector<Line> rows(size_t(p.h));
    for (int y = 0; y < p.h; ++y) {
        const double Y = y + 0.5;
        const double den = (Y - cy) * s + c * D;
        Line& l = rows[size_t(y)];
        if (den <= 1e-9)
            continue;
        const double t = D * (H - Y) / den;   // distance from the hinge on the door
        if (t < 0 || t > H)
            continue;
        const double z = t * s;
        l.pic = 1;
        l.src = clampInt(int(std::floor(H - t)), 0, p.h - 1);
        l.k = (D + z) / D;
    }
    renderRows(p, rows, p.luma() ? int(std::lround((0.6 + 0.4 * c) * 256)) : 256);
}

// A shrinks to a strip (height first), then the strip to nothing.
void shrinkPlane(const Plane& p, double progress)
{
    double sy, sx;
    if (progress < 0.5) {
        sy = 1.0 - progress / 0.5 * 0.7;
        sx = 1.0;
    } else {
        const double t = (progress - 0.5) / 0.5;
        sy = 0.3 * (1.0 - t);
        sx = 1.0 - t;
    }
    const double cy = p.h / 2.0;
    std::vector<Line> rows(size_t(p.h));
    for (int y = 0; y < p.h; ++y) {
        if (sx <= 1e-6 || sy <= 1e-6)
            break;
        const double src = cy + (y + 0.5 - cy) / sy;
        if (src < 0 || src >= p.h)
            continue;
        Line& l = rows[size_t(y)];
        l.pic = 1;
        l.src = clampInt(int(src), 0, p.h - 1);
        l.k = 1.0 / sx;
    }
    renderRows(p, rows, 256);
}

// A turns and shrinks away while drifting toward one side, over B.
void spinPlane(const Plane& p, bool right, double progress)
{
    const double scale = 1.0 - progress;
    const double angle = (right ? 1 : -1) * progress * 2 * kPi;   // screen y points down
    const double cx = p.w / 2.0, cy = p.h / 2.0;
    const double mx = cx + (right ? 1 : -1) * progress * p.w * 0.35;   // moving centre
    if (scale <= 1e-6) {
        for (int y = 0; y < p.h; ++y)
            copyRow(p.rowOut(y), p.rowB(y), p.w);
        return;
    }
    // Inverse map: source = centre + R(-angle) (out - moving centre) / scale,
    // stepped along each row in 16.16 fixed point.
    const double c = std::cos(angle) / scale, sn = std::sin(angle) / scale;
    const int64_t du = std::llround(c * 65536.0), dv = std::llround(-sn * 65536.0);
    const int64_t wLimit = int64_t(p.w) << 16, hLimit = int64_t(p.h) << 16;
    for (int y = 0; y < p.h; ++y) {
        uint8_t* ro = p.rowOut(y);
        const uint8_t* rb = p.rowB(y);
        const double dy = y + 0.5 - cy, dx = 0.5 - mx;
        const int64_t u0 = std::llround((cx + c * dx + sn * dy) * 65536.0);
        const int64_t v0 = std::llround((cy - sn * dx + c * dy) * 65536.0);
        // Output columns whose source lies within [0, limit) along one axis.
        int lo = 0, hi = p.w;
        auto within = [&](int64_t start, int64_t d, int64_t limit) {
            if (d == 0) {
                if (start < 0 || start >= limit)
                    hi = lo;
                return;
            }
            // start + x d in [0, limit): solve for x on the real line.
            double a = double(-start) / double(d), b = double(limit - start) / double(d);
            if (a > b)
                std::swap(a, b);
            lo = std::max(lo, int(std::clamp(std::ceil(a), -1.0, double(p.w) + 1)));
            hi = std::min(hi, int(std::clamp(std::ceil(b), -1.0, double(p.w) + 1)));
        };
        within(u0, du, wLimit);
        within(v0, dv, hLimit);
        lo = clampInt(lo, 0, p.w);
        hi = clampInt(hi, lo, p.w);
        copyRow(ro, rb, lo);
        copyRow(ro + hi, rb + hi, p.w - hi);
        int64_t u = u0 + lo * du, v = v0 + lo * dv;
        for (int x = lo; x < hi; ++x, u += du, v += dv)
            ro[x] = p.rowA(clampInt(int(v >> 16), 0, p.h - 1))[clampInt(int(u >> 16), 0, p.w - 1)];
    }
}

} // namespace

bool composeMotionEffect(int number, const Frames& f, double progress)
{
    for (int i = 0; i < 3; ++i) {
        const Plane p = f.plane(i);
        switch (number) {
        case 6: {   // Reveal Right: A moves right
            shiftPlane(p, Dir::Right, progress, false, true);
            break;
        }
        case 7: shiftPlane(p, Dir::Down, progress, false, true); break;
        case 37: doorPlane(p, progress); break;
        case 41: shiftPlane(p, Dir::Up, progress, false, false); break;
        case 42: shiftPlane(p, Dir::Down, progress, false, false); break;
        case 43: shiftPlane(p, Dir::Left, progress, false, false); break;
        case 44: shiftPlane(p, Dir::Right, progress, false, false); break;
        case 45: shiftPlane(p, Dir::Up, progress, true, false); break;
        case 46: shiftPlane(p, Dir::Down, progress, true, false); break;
        case 47: shiftPlane(p, Dir::Left, progress, true, false); break;
        case 48: shiftPlane(p, Dir::Right, progress, true, false); break;
        case 49: rollPlane(p, 0, progress); break;
        case 50: rollPlane(p, 1, progress); break;
        case 51: rollPlane(p, 2, progress); break;
        case 52: cubePlane(p, false, progress); break;
        case 53: cubePlane(p, true, progress); break;
        case 54: spinPlane(p, false, progress); break;
        case 55: spinPlane(p, true, progress); break;
        case 68: shrinkPlane(p, progress); break;
        case 69: flipPlane(p, progress); break;
        default: return false;
        }
    }
    return true;
}

} // namespace transitionkit
