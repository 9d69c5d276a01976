// Mask effects: each is a threshold map over the frame. A pixel turns from A
// to B when the progress passes its threshold, through a short ramp that
// softens the edge. Maps are built once per effect and frame size and kept
// in a small cache; a frame then costs one table read per edge pixel, and
// runs of pixels wholly on one side are copied row piece by row piece.

#include "TransitionKit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace transitionkit {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Rows are classified in blocks of this many pixels: a block whose every threshold lies wholly
// before or wholly past the ramp is copied with memcpy instead of being blended pixel by pixel.
constexpr int kBlock = 32;    // pixels per run-length block of a row

// Quantised thresholds for one plane grid, row-major with index y * w + x; blockMin and blockMax
// hold each block's extremes at y * blocksPerRow + x / kBlock, so applyMap can settle a whole
// block from two reads.
struct PlaneMap
{
    int w = 0, h = 0;
    std::vector<uint16_t> t;                  // threshold per pixel
    std::vector<uint16_t> blockMin, blockMax; // per row block of kBlock pixels
    int blocksPerRow = 0;
};

// planes[0] is the full-size grid; planes[1] is a half-size grid, rounded up, which is used only
// for subsampled chroma. Maps are looked up in the cache by number, w and h.
struct MaskMap
{
    int number = -1, w = 0, h = 0;
    PlaneMap planes[2];           // luma, chroma
    // Thresholds are shifted so the smallest is 0; this is span * scale, so it never exceeds
    // 60000.
    int maxT = 0;                 // largest threshold
    int edge = 1;                 // ramp length in threshold units
    // ramp[d] = round(256 * d / edge) for d in 0..edge-1; with edge 96, ramp[48] = 128, an even
    // mix.
    std::vector<uint16_t> ramp;   // weight of B (0..256) at each step into the ramp
};

using ShapeFn = std::function<double(double, double)>;

struct Shape
{
    // Called with luma-plane coordinates of pixel centres; values may be negative or in any units,
    // since buildMap shifts and rescales them.
    ShapeFn fn;          // threshold in about-pixel units at a point (luma coordinates)
    double edgePx = 1.5; // width of the soft edge
};

// Triangle wave 0..1..0 with period 1.
double tri(double t)
{
    // f lies in [0, 1): f = 0 gives 1, f = 0.25 gives 0.5, and f = 0.5 gives 0.
    const double f = t - std::floor(t);
    return std::fabs(f - 0.5) * 2.0;
}

// Radius of a shape (star-shaped about the origin) in every direction, found
// by bisection along rays; gauge(u, v) = distance / boundary radius.
class PolarGauge
{
public:
    // The inside test must hold near the origin and fail by `reach` along every ray; each angle
    // gets 40 halvings of [0, reach], leaving lo as the last radius found inside.
    explicit PolarGauge(const std::function<bool(double, double)>& inside, double reach = 4.0)
        : m_radius(kSteps + 1)
    {
        // kSteps + 1 samples: the last repeats angle 0 at 2 pi, so interpolation from index kSteps
        // - 1 can read index kSteps.
        for (int i = 0; i <= kSteps; ++i) {
            const double th = 2.0 * kPi * i / kSteps;
            const double c = std::cos(th), s = std::sin(th);
            double lo = 0.0, hi = reach;
            for (int k = 0; k < 40; ++k) {
                const double mid = 0.5 * (lo + hi);
                (inside(mid * c, mid * s) ? lo : hi) = mid;
            }
            // The 1e-3 floor keeps the division in operator() finite where a ray finds no inside
            // point.
            m_radius[size_t(i)] = std::max(lo, 1e-3);
        }
    }

    // Gives 1 on the boundary, below 1 inside and above 1 outside, interpolating linearly between
    // the two nearest sampled radii.
    double operator()(double u, double v) const
    {
        const double r = std::hypot(u, v);
        if (r == 0.0)
            return 0.0;
        double th = std::atan2(v, u);
        if (th < 0)
            th += 2.0 * kPi;
        const double pos = th / (2.0 * kPi) * kSteps;
        // The clamp covers pos rounding up to exactly kSteps when th is close to 2 pi.
        const int i = std::clamp(int(pos), 0, kSteps - 1);
        const double f = pos - i;
        const double rad = m_radius[size_t(i)] * (1.0 - f) + m_radius[size_t(i) + 1] * f;
        return r / rad;
    }

private:
    static constexpr int kSteps = 2048;
    std::vector<double> m_radius;
};

// Even-odd crossing test: a horizontal ray from (x, y) toggles `in` at each edge it crosses to the
// right. The strict > on y counts a vertex shared by two edges only once.
bool insidePolygon(const std::vector<std::pair<double, double>>& poly, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const auto [xi, yi] = poly[i];
        const auto [xj, yj] = poly[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

std::shared_ptr<PolarGauge> starGauge()
{
    // Ten vertices, 36 degrees apart, alternate between outer radius 1 and inner radius 0.382; the
    // static is built once on first call.
    static const std::shared_ptr<PolarGauge> gauge = [] {
        std::vector<std::pair<double, double>> poly;
        for (int k = 0; k < 10; ++k) {
            const double r = (k % 2 == 0) ? 1.0 : 0.382;
            const double th = -kPi / 2 + k * kPi / 5;   // first point straight up
            poly.emplace_back(r * std::cos(th), r * std::sin(th) + 0.1);
        }
        return std::make_shared<PolarGauge>(
            [poly](double u, double v) { return insidePolygon(poly, u, v); });
    }();
    return gauge;
}

std::shared_ptr<PolarGauge> heartGauge()
{
    // v is negated so that screen y, which grows downward, points up in the curve; the 1.15 factor
    // shrinks the shape within the gauge's reach.
    static const std::shared_ptr<PolarGauge> gauge = std::make_shared<PolarGauge>(
        [](double u, double v) {
            // The classic heart curve, y pointing up, shifted to sit centred.
            const double x = u * 1.15, y = -v * 1.15 + 0.15;
            const double q = x * x + y * y - 1.0;
            return q * q * q - x * x * y * y * y <= 0.0;
        });
    return gauge;
}

std::shared_ptr<PolarGauge> keyHoleGauge()
{
    static const std::shared_ptr<PolarGauge> gauge = std::make_shared<PolarGauge>(
        [](double u, double v) {
            // The keyhole is a circle of radius 0.4 centred above the middle, with v down, plus a
            // tapering slot. At v = 0.7 the slot's half width is 0.15 + 1.0 * 0.2 = 0.35.
            const double cy = -0.3;
            if (u * u + (v - cy) * (v - cy) <= 0.4 * 0.4)
                return true;
            if (v < cy || v > 0.7)
                return false;
            const double half = 0.15 + (v - cy) * 0.2;   // widens downward
            return std::fabs(u) <= half;
        });
    return gauge;
}

// The shape of mask effect `number` on a w x h frame; fn is empty for a
// number that is not a mask effect.
Shape shapeFor(int number, int w, int h)
{
    const double W = w, H = h, cx = W / 2, cy = H / 2, hw = W / 2, hh = H / 2;
    const double S = (W + H) / 2, K = std::min(hw, hh);
    const double narrowEdge = std::max(1.5, H / 40);
    Shape s;
    // Threshold order decides the sweep: the pixel with the lowest threshold turns first. Numbers
    // with no case keep fn empty.
    switch (number) {
    case 0: s = {[](double, double y) { return y; }, H / 4}; break;
    case 1: s = {[](double, double y) { return y; }, H / 12}; break;
    case 2: s = {[](double, double y) { return y; }, narrowEdge}; break;
    case 3: s = {[](double x, double) { return x; }, W / 4}; break;
    case 4: s = {[](double x, double) { return x; }, W / 12}; break;
    case 5: s = {[](double x, double) { return x; }, std::max(1.5, W / 40)}; break;
    // The max of the normalised coordinates makes the front a rectangle growing from one corner;
    // cases 8 to 11 differ only in which corner.
    case 8: s.fn = [=](double x, double y) { return std::max(x / W, y / H) * S; }; break;
    case 9: s.fn = [=](double x, double y) { return std::max((W - x) / W, y / H) * S; }; break;
    case 10:
        s.fn = [=](double x, double y) { return std::max((W - x) / W, (H - y) / H) * S; };
        break;
    case 11: s.fn = [=](double x, double y) { return std::max(x / W, (H - y) / H) * S; }; break;
    case 12: s.fn = [=](double x, double) { return std::fabs(x - cx); }; break;
    case 13: s.fn = [=](double, double y) { return std::fabs(y - cy); }; break;
    case 14: {
        // k = WH / hypot(W, H) makes the value the true perpendicular distance from the top-left
        // corner to the line x/W + y/H = const.
        const double k = W * H / std::hypot(W, H);
        s.fn = [=](double x, double y) { return (x / W + y / H) * k; };
        break;
    }
    case 15:
        // This can go negative; buildMap's shift by the minimum absorbs that.
        s.fn = [=](double x, double y) { return (std::fabs(x - cx) / hw - std::fabs(y - cy) / hh) * K; };
        break;
    case 16:
        s.fn = [=](double x, double y) { return (std::fabs(y - cy) / hh - std::fabs(x - cx) / hw) * K; };
        break;
    case 17:
        s.fn = [=](double x, double y) {
            const double u = (x - cx) / hw, v = (y - cy) / hh;
            return std::min(std::fabs(u - v), std::fabs(u + v)) * K;
        };
        break;
    case 18: s.fn = [=](double x, double y) { return std::fabs(x - cx) + std::fabs(y - cy); }; break;
    case 19: {
        const double depth = std::min(W, H) / 2;
        // Cases 19 to 22 add depth times the normalised distance from the centre line, so the
        // middle of the front leads the edges by depth pixels.
        s.fn = [=](double x, double y) { return y + std::fabs(x - cx) / hw * depth; };
        break;
    }
    case 20: {
        const double depth = std::min(W, H) / 2;
        s.fn = [=](double x, double y) { return (W - x) + std::fabs(y - cy) / hh * depth; };
        break;
    }
    case 21: {
        const double depth = std::min(W, H) / 2;
        s.fn = [=](double x, double y) { return (H - y) + std::fabs(x - cx) / hw * depth; };
        break;
    }
    case 22: {
        const double depth = std::min(W, H) / 2;
        s.fn = [=](double x, double y) { return x + std::fabs(y - cy) / hh * depth; };
        break;
    }
    case 23: {
        const double period = std::max(2.0, H / 5);
        // The zigzag period is H / 5 and the amplitude is 0.6 of the period; tri bends the
        // straight front into teeth.
        s.fn = [=](double x, double y) { return x + tri(y / period) * period * 0.6; };
        break;
    }
    case 24: {
        const double period = std::max(2.0, H / 5);
        s.fn = [=](double x, double y) { return y + tri(x / period) * period * 0.6; };
        break;
    }
    case 25:
        s.fn = [=](double x, double y) { return std::max(std::fabs(x - cx) / hw, std::fabs(y - cy) / hh) * hh; };
        break;
    case 26:
        s.fn = [=](double x, double y) { return (std::fabs(x - cx) / hw + std::fabs(y - cy) / hh) * hh * 0.7; };
        break;
    case 27: s.fn = [=](double x, double y) { return std::hypot(x - cx, y - cy); }; break;
    case 28: {
        const double cell = std::max(2.0, H / 3);
        s.fn = [=](double x, double y) {
            // Cells of side `cell` are centred on the frame centre; kx and ky pick the nearest
            // cell centre.
            const double kx = std::round((x - cx) / cell), ky = std::round((y - cy) / cell);
            return std::hypot(x - cx - kx * cell, y - cy - ky * cell);
        };
        break;
    }
    case 29: {
        auto g = starGauge();
        s.fn = [=](double x, double y) { return (*g)((x - cx) / hh, (y - cy) / hh) * hh; };
        break;
    }
    case 30: {
        auto g = starGauge();
        const double cell = std::max(2.0, H / 2);
        s.fn = [=](double x, double y) {
            const double kx = std::round((x - cx) / cell), ky = std::round((y - cy) / cell);
            double best = 1e30;
            // The 3 x 3 neighbouring cells are all checked, because a star reaching past its own
            // cell border can still be the nearest one.
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    const double ox = cx + (kx + i) * cell, oy = cy + (ky + j) * cell;
                    best = std::min(best, (*g)((x - ox) / (cell / 2), (y - oy) / (cell / 2)));
                }
            return best * cell / 2;
        };
        break;
    }
    case 31: {
        auto g = heartGauge();
        s.fn = [=](double x, double y) { return (*g)((x - cx) / hh, (y - cy) / hh) * hh; };
        break;
    }
    case 32: {
        auto g = keyHoleGauge();
        s.fn = [=](double x, double y) { return (*g)((x - cx) / hh, (y - cy) / hh) * hh; };
        break;
    }
    case 33: {
        const double r = std::hypot(W, H) / 2;
        // The angle about the top-left corner runs from 0 to pi/2 inside the frame; r turns it
        // into roughly pixels of travel at the far corner.
        s.fn = [=](double x, double y) { return std::atan2(y, x) * r; };
        break;
    }
    case 34:
        // The angle about the left-edge midpoint spans -pi/2..pi/2; adding pi/2 shifts the range
        // to 0..pi.
        s.fn = [=](double x, double y) { return (std::atan2(y - cy, x) + kPi / 2) * hw; };
        break;
    case 35:
        s.fn = [=](double x, double y) {
            const double dx = std::fabs(x - cx);
            return (y < cy ? std::atan2(y, dx) : std::atan2(H - y, dx)) * hw;
        };
        break;
    case 36: {
        // With ax = 1.3 * hw, t stays within 1/1.3 across the frame, so 1 - t*t stays at or above
        // about 0.41.
        const double ax = 1.3 * hw;
        s.fn = [=](double x, double y) {
            const double t = (x - cx) / ax;
            return std::fabs(y - cy) / std::max(1e-3, 1.0 - t * t);
        };
        break;
    }
    case 38: {
        const double p1 = W / 4, p2 = 3 * W / 4;
        s.fn = [=](double x, double y) {
            const double t1 = std::atan2(H - y, -(x - p1));
            const double t2 = std::atan2(H - y, -(x - p2));
            return std::min(t1, t2) * hh;
        };
        break;
    }
    case 39:
        s.fn = [=](double x, double y) {
            const double top = std::atan2(y, x - cx);
            const double bottom = std::atan2(H - y, -(x - cx));
            return std::min(top, bottom) * hh;
        };
        break;
    case 40:
        s.fn = [=](double x, double y) {
            // fmod folds the full turn into four quarters, so all four quadrants sweep at once.
            double th = std::atan2(y - cy, x - cx) + kPi;   // 0..2pi
            th = std::fmod(th, kPi / 2);
            return th * hh;
        };
        break;
    default: break;
    }
    return s;
}

// Samples fn at pixel centres scaled by sub; with sub 2, chroma pixel (0, 0) samples luma point
// (1, 1). raw is the caller's scratch buffer, which it later reads for the range.
void fillPlaneMap(PlaneMap& pm, int w, int h, int sub, const ShapeFn& fn, std::vector<double>& raw)
{
    pm.w = w;
    pm.h = h;
    raw.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            raw[size_t(y) * size_t(w) + size_t(x)] = fn((x + 0.5) * sub, (y + 0.5) * sub);
}

void quantise(PlaneMap& pm, const std::vector<double>& raw, double lo, double scale)
{
    pm.t.resize(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        pm.t[i] = uint16_t(std::clamp(std::lround((raw[i] - lo) * scale), 0L, 65535L));
    // The last block of a row may be short: w = 100 gives 4 blocks, the last covering 96..99.
    pm.blocksPerRow = (pm.w + kBlock - 1) / kBlock;
    pm.blockMin.assign(size_t(pm.blocksPerRow) * size_t(pm.h), 65535);
    pm.blockMax.assign(size_t(pm.blocksPerRow) * size_t(pm.h), 0);
    for (int y = 0; y < pm.h; ++y)
        for (int x = 0; x < pm.w; ++x) {
            const uint16_t v = pm.t[size_t(y) * size_t(pm.w) + size_t(x)];
            const size_t blk = size_t(y) * size_t(pm.blocksPerRow) + size_t(x / kBlock);
            pm.blockMin[blk] = std::min(pm.blockMin[blk], v);
            pm.blockMax[blk] = std::max(pm.blockMax[blk], v);
        }
}

std::shared_ptr<const MaskMap> buildMap(int number, int w, int h)
{
    const Shape shape = shapeFor(number, w, h);
    if (!shape.fn)
        return nullptr;
    auto map = std::make_shared<MaskMap>();
    map->number = number;
    map->w = w;
    map->h = h;
    std::vector<double> raw[2];
    fillPlaneMap(map->planes[0], w, h, 1, shape.fn, raw[0]);
    fillPlaneMap(map->planes[1], (w + 1) / 2, (h + 1) / 2, 2, shape.fn, raw[1]);
    // The range is taken over both planes, so luma and chroma share one threshold scale and their
    // edges stay aligned.
    double lo = 1e300, hi = -1e300;
    for (const auto& r : raw)
        for (double v : r) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    const double span = std::max(hi - lo, 1e-6);
    // Units per pixel of travel: fine enough for a smooth edge, within 16 bits.
    const double scale = std::min(64.0, 60000.0 / span);
    quantise(map->planes[0], raw[0], lo, scale);
    quantise(map->planes[1], raw[1], lo, scale);
    map->maxT = int(std::lround(span * scale));
    // edgePx 1.5 at scale 64 gives edge 96; the floor of 1 keeps the ramp non-empty.
    map->edge = std::max(1, int(std::lround(shape.edgePx * scale)));
    map->ramp.resize(size_t(map->edge));
    for (int d = 0; d < map->edge; ++d)
        map->ramp[size_t(d)] = uint16_t(std::lround(256.0 * d / map->edge));
    return map;
}

// The few maps in use stay built: a join uses one or two effects at one size.
std::shared_ptr<const MaskMap> mapFor(int number, int w, int h)
{
    // A most-recently-used list: a hit moves to the front, and inserts beyond kKeep drop the back.
    // Callers hold shared_ptrs, so a map evicted while in use stays alive.
    static std::mutex lock;
    static std::list<std::shared_ptr<const MaskMap>> cache;
    constexpr size_t kKeep = 8;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if ((*it)->number == number && (*it)->w == w && (*it)->h == h) {
                auto found = *it;
                cache.erase(it);
                cache.push_front(found);
                return found;
            }
    }
    // Another thread may build and insert the same key meanwhile; lookups return the first match.
    auto built = buildMap(number, w, h);   // outside the lock: may take a while
    if (!built)
        return nullptr;
    std::lock_guard<std::mutex> guard(lock);
    cache.push_front(built);
    while (cache.size() > kKeep)
        cache.pop_back();
    return built;
}

// Each pixel's weight comes from d = q - t: d <= 0 shows A, d >= edge shows B, and anything
// between blends with ramp[d].
void applyMap(const MaskMap& map, const PlaneMap& pm, const Plane& p, int q)
{
    const int edge = map.edge;
    const uint16_t* ramp = map.ramp.data();
    for (int y = 0; y < p.h; ++y) {
        const uint8_t* ra = p.rowA(y);
        const uint8_t* rb = p.rowB(y);
        uint8_t* ro = p.rowOut(y);
        const uint16_t* t = pm.t.data() + size_t(y) * size_t(pm.w);
        const uint16_t* bmin = pm.blockMin.data() + size_t(y) * size_t(pm.blocksPerRow);
        const uint16_t* bmax = pm.blockMax.data() + size_t(y) * size_t(pm.blocksPerRow);
        // A pending run of whole-A or whole-B blocks is written in one memcpy when the kind
        // changes or the row ends.
        int runStart = 0, runKind = -1;   // 0 = A, 1 = B
        auto flush = [&](int end) {
            if (runKind >= 0 && end > runStart)
                std::memcpy(ro + runStart, (runKind ? rb : ra) + runStart, size_t(end - runStart));
            runKind = -1;
        };
        for (int blk = 0; blk < pm.blocksPerRow; ++blk) {
            const int x0 = blk * kBlock, x1 = std::min(pm.w, x0 + kBlock);
            int kind = 2;
            // If q <= bmin, no pixel in the block has started its ramp; if q - bmax >= edge, every
            // pixel has finished its ramp.
            if (q - int(bmin[blk]) <= 0)
                kind = 0;
            else if (q - int(bmax[blk]) >= edge)
                kind = 1;
            // A mixed block (kind 2) never matches runKind, which is only -1, 0 or 1, so it always
            // ends the pending run.
            if (kind == runKind)
                continue;
            // This writes the pending run up to this block's first pixel before starting a new run
            // or blending.
            flush(x0);
            if (kind < 2) {
                runKind = kind;
                runStart = x0;
                continue;
            }
            for (int x = x0; x < x1; ++x) {
                const int d = q - int(t[x]);
                if (d <= 0)
                    ro[x] = ra[x];
                else if (d >= edge)
                    ro[x] = rb[x];
                else
                    ro[x] = mix(ra[x], rb[x], ramp[d]);
            }
        }
        // This writes the run still open at the row's end, if any.
        flush(pm.w);
    }
}

} // namespace

bool composeMaskEffect(int number, const Frames& f, double progress)
{
    const auto map = mapFor(number, f.a->width, f.a->height);
    if (!map)
        return false;
    // Progress 0 gives q = 0, so every d <= 0 and the output is all A. Progress 1 gives q = maxT +
    // edge, so every d >= edge and the output is all B. With maxT 60000, edge 96 and progress 0.5,
    // q = 30048.
    const int q = int(std::lround(progress * (map->maxT + map->edge)));
    for (int i = 0; i < 3; ++i)
        applyMap(*map, map->planes[i == 0 || f.a->chromaShift == 0 ? 0 : 1], f.plane(i), q);
    return true;
}

} // namespace transitionkit
