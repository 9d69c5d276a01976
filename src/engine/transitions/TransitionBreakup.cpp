// Effects that break the picture up: the page curl (a cylinder of paper
// lifting from one corner), the shatter (triangular shards flying off) and
// the whirlwind fade (a twist that winds up and unwinds during a fade).

#include "TransitionKit.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace transitionkit {
namespace {

constexpr double kPi = 3.14159265358979323846;

void copyPlane(const Plane& p, bool fromB)
{
    for (int y = 0; y < p.h; ++y)
        std::memcpy(p.rowOut(y), fromB ? p.rowB(y) : p.rowA(y), size_t(p.w));
}

// --- Page curl ------------------------------------------------------------

void pageCurlPlane(const Plane& p, int corner, double progress)
{
    const double W = p.w, H = p.h;
    // Corner: 0 lower left, 1 lower right, 2 upper left, 3 upper right.
    const double kx = (corner == 1 || corner == 3) ? W : 0.0;
    const double ky = (corner == 0 || corner == 1) ? H : 0.0;
    // The fold runs parallel to the diagonal that misses the corner, so the
    // lifted part is a triangle at the corner whatever the frame's shape.
    double nx = (kx > 0 ? 1.0 : -1.0) * H, ny = (ky > 0 ? 1.0 : -1.0) * W;
    const double len = std::hypot(nx, ny);
    nx /= len;
    ny /= len;
    const double sMax = kx * nx + ky * ny;
    const double sMin = (W - kx) * nx + (H - ky) * ny;
    const double R = std::max(1.0, std::hypot(W, H) * 0.07);
    const double axis = sMax - progress * (sMax - sMin + R + 1.0);
    const double flapReach = sMax - axis - kPi * R;   // how far the turned-over part lies back

    // The back of the page: A showing faintly through pale paper.
    const uint8_t paper = p.luma() ? 235 : 128;
    uint8_t paperBack[256];
    for (int v = 0; v < 256; ++v)
        paperBack[v] = mix(v, paper, int(0.6 * 256));
    auto inside = [&](double x, double y) { return x >= 0 && y >= 0 && x < W && y < H; };
    auto sampleA = [&](double x, double y) { return p.rowA(int(y))[int(x)]; };

    // asin over [0, 1], for the cylinder.
    constexpr int kSteps = 1024;
    double asinTable[kSteps + 1];
    for (int i = 0; i <= kSteps; ++i)
        asinTable[i] = std::asin(double(i) / kSteps);
    const double sFlat = std::min(-R, -flapReach);   // below this A lies flat and bare

    for (int y = 0; y < p.h; ++y) {
        const uint8_t* ra = p.rowA(y);
        const uint8_t* rb = p.rowB(y);
        uint8_t* ro = p.rowOut(y);
        const double Y = y + 0.5;
        const double s0 = 0.5 * nx + Y * ny - axis;   // s at x = 0; s grows by nx per pixel
        // Columns where s lies within [sFlat, R]; A left of/right of it, B on the other side.
        double xa = (sFlat - s0) / nx, xb = (R - s0) / nx;
        if (xa > xb)
            std::swap(xa, xb);
        const int lo = std::clamp(int(std::floor(xa)), 0, p.w);
        const int hi = std::clamp(int(std::ceil(xb)) + 1, lo, p.w);
        const bool aOnLeft = nx > 0;
        std::memcpy(ro, aOnLeft ? ra : rb, size_t(lo));
        std::memcpy(ro + hi, (aOnLeft ? rb : ra) + hi, size_t(p.w - hi));
        for (int x = lo; x < hi; ++x) {
            const double X = x + 0.5;
            const double s = s0 + x * nx;
            if (s > R) {
                ro[x] = rb[x];
                continue;
            }
            if (s < 0) {
                if (-s <= flapReach) {
                    const double d = kPi * R - 2 * s;
                    const double qx = X + d * nx, qy = Y + d * ny;
                    if (inside(qx, qy)) {
                        ro[x] = paperBack[sampleA(qx, qy)];
                        continue;
                    }
                }
                // A lies flat here, a little shadowed near the roll.
                if (p.luma() && s > -R)
                    ro[x] = shadeSample(ra[x], int(256 * (0.75 - 0.25 * s / R)), 16);
                else
                    ro[x] = ra[x];
                continue;
            }
            const double asn = asinTable[std::clamp(int(s / R * kSteps + 0.5), 0, kSteps)];
            const double up = R * (kPi - asn) - s;      // the upper, turned-over layer
            double qx = X + up * nx, qy = Y + up * ny;
            if (inside(qx, qy)) {
                ro[x] = paperBack[sampleA(qx, qy)];
                continue;
            }
            const double low = R * asn - s;             // the rising underside
            qx = X + low * nx;
            qy = Y + low * ny;
            if (inside(qx, qy)) {
                const double t = s / R, light = 0.55 + 0.45 * std::sqrt(std::max(0.0, 1.0 - t * t));
                ro[x] = p.luma() ? shadeSample(sampleA(qx, qy), int(light * 256), 16) : sampleA(qx, qy);
            } else {
                ro[x] = rb[x];
            }
        }
    }
}

// --- Shatter --------------------------------------------------------------

constexpr int kShardCols = 8;
constexpr int kShardRows = 6;

// A repeatable pseudo-random number in [0, 1) for a shard.
double shardRandom(int index, int salt)
{
    uint32_t v = uint32_t(index) * 2654435761u ^ uint32_t(salt) * 40503u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return (v & 0xffffff) / double(0x1000000);
}

struct Shard
{
    int col, row, half;   // tile and which triangle of it
    double tau;           // 0 in place .. 1 gone
    double cx, cy;        // centroid, normalised
    double dirX, dirY;    // flight direction, normalised units
};

// dirX/dirY: flight direction; (0, 0) means outward from the centre.
std::vector<Shard> shards(double dirX, double dirY, double progress)
{
    std::vector<Shard> list;
    const double dl = std::hypot(dirX, dirY);
    for (int r = 0; r < kShardRows; ++r)
        for (int c = 0; c < kShardCols; ++c)
            for (int half = 0; half < 2; ++half) {
                Shard s{c, r, half, 0, 0, 0, 0, 0};
                const int index = (r * kShardCols + c) * 2 + half;
                // Centroid of the triangle within its tile. Each tile splits along a
                // diagonal that alternates from tile to tile (see shatterPlane).
                const bool alt = (c + r) % 2 == 1;
                const double u = alt ? (half ? 2.0 / 3 : 1.0 / 3) : (half ? 1.0 / 3 : 2.0 / 3);
                const double v = alt ? u : 1.0 - u;
                s.cx = (c + u) / kShardCols;
                s.cy = (r + v) / kShardRows;
                double order;   // 1 for the shards that go first
                if (dl > 0) {
                    s.dirX = dirX / dl;
                    s.dirY = dirY / dl;
                    const double proj = (s.cx - 0.5) * s.dirX + (s.cy - 0.5) * s.dirY;
                    order = std::clamp(proj / (0.5 * (std::fabs(s.dirX) + std::fabs(s.dirY))) * 0.5 + 0.5, 0.0, 1.0);
                } else {
                    const double ox = s.cx - 0.5, oy = s.cy - 0.5;
                    const double ol = std::max(1e-6, std::hypot(ox, oy));
                    s.dirX = ox / ol;
                    s.dirY = oy / ol;
                    order = std::clamp(ol / 0.7071, 0.0, 1.0);
                }
                const double delay = 0.4 * (1 - order) + 0.15 * shardRandom(index, 1);
                s.tau = std::clamp((progress - delay) / 0.45, 0.0, 1.0);
                list.push_back(s);
            }
    return list;
}

// Draws the pieces of `front` (true: A) over a copy of the other picture.
void shatterPlane(const Plane& p, double dirX, double dirY, double progress, bool frontIsA)
{
    std::vector<Shard> list = shards(dirX, dirY, progress);
    copyPlane(p, frontIsA);   // the picture behind
    const double W = p.w, H = p.h;
    auto tileX = [&](int c) { return int(std::floor(double(c) * W / kShardCols)); };
    auto tileY = [&](int r) { return int(std::floor(double(r) * H / kShardRows)); };
    auto front = [&](int y) { return frontIsA ? p.rowA(y) : p.rowB(y); };

    // Tiles whose two shards are still in place are copied whole.
    for (int r = 0; r < kShardRows; ++r)
        for (int c = 0; c < kShardCols; ++c) {
            const Shard& s0 = list[size_t((r * kShardCols + c) * 2)];
            const Shard& s1 = list[size_t((r * kShardCols + c) * 2 + 1)];
            if (s0.tau > 0 || s1.tau > 0)
                continue;
            const int x0 = tileX(c), x1 = tileX(c + 1), y0 = tileY(r), y1 = tileY(r + 1);
            for (int y = y0; y < y1; ++y)
                std::memcpy(p.rowOut(y) + x0, front(y) + x0, size_t(x1 - x0));
        }

    std::vector<const Shard*> moving;
    for (const Shard& s : list) {
        const Shard& other = list[size_t((s.row * kShardCols + s.col) * 2 + (1 - s.half))];
        if (s.tau < 1 && (s.tau > 0 || other.tau > 0))
            moving.push_back(&s);
    }
    std::stable_sort(moving.begin(), moving.end(),
                     [](const Shard* l, const Shard* r) { return l->tau < r->tau; });

    const double travel = 1.3 * std::max(W, H);   // enough to leave the frame
    for (const Shard* s : moving) {
        const int index = (s->row * kShardCols + s->col) * 2 + s->half;
        const double t = s->tau;
        const double scale = 1.0 - 0.6 * t;
        const double angle = (shardRandom(index, 2) - 0.5) * 4.0 * t;
        const int tx0 = tileX(s->col), tx1 = tileX(s->col + 1);
        const int ty0 = tileY(s->row), ty1 = tileY(s->row + 1);
        if (tx1 <= tx0 || ty1 <= ty0)
            continue;
        // The triangle's corners in the source.
        const bool alt = (s->col + s->row) % 2 == 1;
        double vx[3], vy[3];
        const double X0 = tx0, X1 = tx1, Y0 = ty0, Y1 = ty1;
        if (alt) {   // split along (1,0)-(0,1)
            const double h0[6] = {X0, Y0, X1, Y0, X0, Y1}, h1[6] = {X1, Y0, X1, Y1, X0, Y1};
            const double* v = s->half ? h1 : h0;
            for (int k = 0; k < 3; ++k) { vx[k] = v[2 * k]; vy[k] = v[2 * k + 1]; }
        } else {     // split along (0,0)-(1,1)
            const double h0[6] = {X0, Y0, X1, Y0, X1, Y1}, h1[6] = {X0, Y0, X1, Y1, X0, Y1};
            const double* v = s->half ? h1 : h0;
            for (int k = 0; k < 3; ++k) { vx[k] = v[2 * k]; vy[k] = v[2 * k + 1]; }
        }
        const double ccx = (vx[0] + vx[1] + vx[2]) / 3, ccy = (vy[0] + vy[1] + vy[2]) / 3;
        const double mx = ccx + s->dirX * t * t * travel, my = ccy + s->dirY * t * t * travel;
        const double fc = std::cos(angle) * scale, fs = std::sin(angle) * scale;
        // Forward: out = m + scale R(angle) (src - centroid).
        double ox[3], oy[3];
        for (int k = 0; k < 3; ++k) {
            const double dx = vx[k] - ccx, dy = vy[k] - ccy;
            ox[k] = mx + fc * dx - fs * dy;
            oy[k] = my + fs * dx + fc * dy;
        }
        // Inverse, stepped along rows.
        const double ic = std::cos(angle) / scale, is = std::sin(angle) / scale;
        const int yTop = clampInt(int(std::floor(std::min({oy[0], oy[1], oy[2]}))), 0, p.h);
        const int yBottom = clampInt(int(std::ceil(std::max({oy[0], oy[1], oy[2]}))), 0, p.h);
        for (int y = yTop; y < yBottom; ++y) {
            const double Y = y + 0.5;
            // The row's span inside the triangle, from its three edges.
            double left = 1e30, right = -1e30;
            for (int k = 0; k < 3; ++k) {
                const int j = (k + 1) % 3;
                const double ya = oy[k], yb = oy[j];
                if ((Y < std::min(ya, yb)) || (Y >= std::max(ya, yb)) || ya == yb)
                    continue;
                const double xi = ox[k] + (Y - ya) * (ox[j] - ox[k]) / (yb - ya);
                left = std::min(left, xi);
                right = std::max(right, xi);
            }
            if (left > right)
                continue;
            // Pixel centres within [left, right).
            const int xl = clampInt(int(std::ceil(left - 0.5)), 0, p.w);
            const int xr = clampInt(int(std::ceil(right - 0.5)), xl, p.w);
            uint8_t* ro = p.rowOut(y);
            const double dy = Y - my, dx = xl + 0.5 - mx;
            double sx = ccx + ic * dx + is * dy, sy = ccy - is * dx + ic * dy;
            for (int x = xl; x < xr; ++x, sx += ic, sy -= is)
                ro[x] = front(clampInt(int(sy), ty0, ty1 - 1))[clampInt(int(sx), tx0, tx1 - 1)];
        }
    }
}

// --- Whirlwind fade ---------------------------------------------------------

// Distance of every sample from the plane's centre in half samples, kept for
// the last few plane sizes.
std::shared_ptr<const std::vector<uint16_t>> radiusTable(int w, int h)
{
    struct Entry
    {
        int w, h;
        std::shared_ptr<const std::vector<uint16_t>> table;
    };
    static std::mutex lock;
    static std::list<Entry> cache;
    std::lock_guard<std::mutex> guard(lock);
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->w == w && it->h == h) {
            cache.splice(cache.begin(), cache, it);
            return it->table;
        }
    auto table = std::make_shared<std::vector<uint16_t>>(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
            (*table)[size_t(y) * size_t(w) + size_t(x)] =
                uint16_t(std::min(65535L, std::lround(std::hypot(dx, dy) * 2)));
        }
    cache.push_front({w, h, table});
    if (cache.size() > 6)
        cache.pop_back();
    return table;
}

// One sample of the twist: offsets doubled (dx2 = 2x + 1 - w), `turn` packs
// the cosine (low half) and sine (high half) as 2.14 fixed point. Gives the
// source index of the sample and of its mirror half a turn about the centre
// (offsets negated), which has the same radius and so the same turn.
inline void whirlSample(int32_t turn, int64_t dx2, int64_t dy2, int w, int h, int32_t& index,
                        int32_t& mirror)
{
    const int64_t c = int16_t(turn & 0xffff), s = int16_t(uint32_t(turn) >> 16);
    const int64_t vx = c * dx2 - s * dy2, vy = s * dx2 + c * dy2;
    const int64_t cxFix = int64_t(w) << 14, cyFix = int64_t(h) << 14;
    auto clampTo = [](int64_t v, int hi) { return int32_t(v < 0 ? 0 : (v > hi ? hi : v)); };
    index = clampTo((cyFix + vy) >> 15, h - 1) * w + clampTo((cxFix + vx) >> 15, w - 1);
    mirror = clampTo((cyFix - vy) >> 15, h - 1) * w + clampTo((cxFix - vx) >> 15, w - 1);
}

// Source indices of one row; mirror[x] belongs to sample w - 1 - x of row h - 1 - y.
void whirlRow(const uint16_t* radii, const int32_t* turn, int w, int h, int y, int32_t* index,
              int32_t* mirror)
{
    const int dy2 = 2 * y + 1 - h;
    int x = 0;
#if defined(__SSE2__)
    // Four samples at a time; every product and sum fits the 16/32-bit lanes
    // for sides up to 16384.
    if (w <= 16384 && h <= 16384) {
        const __m128i cxFix = _mm_set1_epi32(w << 14), cyFix = _mm_set1_epi32(h << 14);
        const __m128i zero = _mm_setzero_si128();
        const __m128i maxX = _mm_set1_epi16(int16_t(w - 1)), maxY = _mm_set1_epi16(int16_t(h - 1));
        const __m128i rowStep = _mm_set1_epi32(int32_t(uint32_t(w) << 16) | 1);   // (1, w) pairs
        const int16_t ndy = int16_t(-dy2), pdy = int16_t(dy2);
        const int dx0 = 1 - w;
        // (dx2, -dy2) and (dy2, dx2) pairs: madd with (cos, sin) gives the turned offset.
        __m128i forX = _mm_set_epi16(ndy, int16_t(dx0 + 6), ndy, int16_t(dx0 + 4), ndy,
                                     int16_t(dx0 + 2), ndy, int16_t(dx0));
        __m128i forY = _mm_set_epi16(int16_t(dx0 + 6), pdy, int16_t(dx0 + 4), pdy,
                                     int16_t(dx0 + 2), pdy, int16_t(dx0), pdy);
        const __m128i stepX = _mm_set1_epi32(8), stepY = _mm_set1_epi32(8 << 16);
        for (; x + 4 <= w; x += 4) {
            const __m128i t = _mm_set_epi32(turn[radii[x + 3]], turn[radii[x + 2]],
                                            turn[radii[x + 1]], turn[radii[x]]);
            const __m128i vx = _mm_madd_epi16(t, forX), vy = _mm_madd_epi16(t, forY);
            forX = _mm_add_epi16(forX, stepX);
            forY = _mm_add_epi16(forY, stepY);
            // Low four lanes: this row; high four: the mirror.
            __m128i sx = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(cxFix, vx), 15),
                                         _mm_srai_epi32(_mm_sub_epi32(cxFix, vx), 15));
            __m128i sy = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(cyFix, vy), 15),
                                         _mm_srai_epi32(_mm_sub_epi32(cyFix, vy), 15));
            sx = _mm_min_epi16(_mm_max_epi16(sx, zero), maxX);
            sy = _mm_min_epi16(_mm_max_epi16(sy, zero), maxY);
            const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(sx, sy), rowStep);
            const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(sx, sy), rowStep);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(index + x), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(mirror + x), hi);
        }
    }
#endif
    for (; x < w; ++x)
        whirlSample(turn[radii[x]], 2 * x + 1 - w, dy2, w, h, index[x], mirror[x]);
}

void whirlPlane(const Plane& p, double progress)
{
    const double cx = p.w / 2.0, cy = p.h / 2.0;
    const double rMax = std::max(1.0, std::hypot(cx, cy));
    const double strength = 2.5 * kPi * std::sin(kPi * progress);
    const double e = progress * progress * (3 - 2 * progress);
    const int m = clampInt(int(std::lround(e * 256)), 0, 256);
    const auto radii = radiusTable(p.w, p.h);
    // Twist per radius (half samples), packed for whirlSample. No radius of
    // the table reaches `steps`, so no sample needs a bound check.
    const int steps = int(rMax * 2) + 2;
    thread_local std::vector<int32_t> turn;
    turn.resize(size_t(steps));
    auto fixed = [](double v) { return uint16_t(int16_t(std::lround(v * 16384))); };
    for (int i = 0; i < steps; ++i) {
        const double f = std::max(0.0, 1.0 - i / 2.0 / rMax);
        const double a = strength * f * f;
        turn[size_t(i)] = int32_t(uint32_t(fixed(std::cos(a))) | (uint32_t(fixed(std::sin(a))) << 16));
    }
    // The fade first, in order, into a scratch plane; the twist then reads
    // one picture instead of two.
    thread_local std::vector<uint8_t> faded;
    faded.resize(size_t(p.w) * size_t(p.h));
    for (int y = 0; y < p.h; ++y) {
        const uint8_t* ra = p.rowA(y);
        const uint8_t* rb = p.rowB(y);
        uint8_t* rf = faded.data() + size_t(y) * size_t(p.w);
        for (int x = 0; x < p.w; ++x)
            rf[x] = mix(ra[x], rb[x], m);
    }
    // The upper half's rows, each with its mirror in the lower half (for an
    // odd height the middle row is its own mirror: both give the same values).
    thread_local std::vector<int32_t> index, mirror;
    index.resize(size_t(p.w));
    mirror.resize(size_t(p.w));
    const uint8_t* src = faded.data();
    for (int y = 0; y < (p.h + 1) / 2; ++y) {
        whirlRow(radii->data() + size_t(y) * size_t(p.w), turn.data(), p.w, p.h, y, index.data(),
                 mirror.data());
        uint8_t* ro = p.rowOut(y);
        for (int x = 0; x < p.w; ++x)
            ro[x] = src[index[size_t(x)]];
        uint8_t* rm = p.rowOut(p.h - 1 - y) + (p.w - 1);
        for (int x = 0; x < p.w; ++x)
            rm[-x] = src[mirror[size_t(x)]];
    }
}

} // namespace

bool composeBreakupEffect(int number, const Frames& f, double progress)
{
    if (number < 56 || number > 67)
        return false;
    for (int i = 0; i < 3; ++i) {
        const Plane p = f.plane(i);
        switch (number) {
        case 56: pageCurlPlane(p, 0, progress); break;
        case 57: pageCurlPlane(p, 1, progress); break;
        case 58: pageCurlPlane(p, 2, progress); break;
        case 59: pageCurlPlane(p, 3, progress); break;
        case 60: shatterPlane(p, 1, 0, progress, true); break;
        case 61: shatterPlane(p, -1, 0, progress, true); break;
        case 62: shatterPlane(p, 1, -1, progress, true); break;
        case 63: shatterPlane(p, -1, -1, progress, true); break;
        case 64: shatterPlane(p, 1, 1, progress, true); break;
        case 65: shatterPlane(p, -1, 1, progress, true); break;
        case 66: shatterPlane(p, 0, 0, 1.0 - progress, false); break;
        case 67: whirlPlane(p, progress); break;
        default: return false;
        }
    }
    return true;
}

} // namespace transitionkit
