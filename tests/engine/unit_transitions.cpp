// The transition effects: every effect over every frame shape it may meet.

#include "engine/transitions/Transitions.h"
#include "testkit/YuvTestFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kCount = 70;

using TestFrame = testkit::YuvTestFrame;

// Two pictures that differ everywhere and carry structure in both axes, so
// that a wrong offset, mirror or plane shows up. A's luma stays below 145,
// B's above.
TestFrame pictureA(int w, int h, int pad = 0, int chromaShift = 1)
{
    TestFrame f(w, h, pad, chromaShift);
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < f.ph(i); ++y)
            for (int x = 0; x < f.pw(i); ++x) {
                const int v = i == 0 ? 30 + x * 60 / f.pw(0) + y * 30 / f.ph(0) + ((y / 3) % 2) * 12
                                     : (i == 1 ? 170 + (y * 13) % 20 : 90 + (x * 7) % 15);
                f.at(i, x, y) = uint8_t(v);
            }
    return f;
}

TestFrame pictureB(int w, int h, int pad = 0, int chromaShift = 1)
{
    TestFrame f(w, h, pad, chromaShift);
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < f.ph(i); ++y)
            for (int x = 0; x < f.pw(i); ++x) {
                const int v = i == 0 ? 150 + x * 50 / f.pw(0) + y * 30 / f.ph(0) + ((x / 4 + y / 4) % 2) * 15
                                     : (i == 1 ? 60 + (x * 11) % 25 : 190 - (y * 5) % 20);
                f.at(i, x, y) = uint8_t(v);
            }
    return f;
}

// Mean absolute difference over all three planes.
double distance(const TestFrame& x, const TestFrame& y)
{
    double sum = 0;
    size_t n = 0;
    for (int i = 0; i < 3; ++i)
        for (int yy = 0; yy < x.ph(i); ++yy)
            for (int xx = 0; xx < x.pw(i); ++xx, ++n)
                sum += std::abs(int(x.at(i, xx, yy)) - int(y.at(i, xx, yy)));
    return sum / double(n);
}

// Share of luma samples that differ by more than a rounding step.
double changedShare(const TestFrame& x, const TestFrame& y)
{
    size_t changed = 0;
    for (int yy = 0; yy < x.h; ++yy)
        for (int xx = 0; xx < x.w; ++xx)
            changed += std::abs(int(x.at(0, xx, yy)) - int(y.at(0, xx, yy))) > 4;
    return double(changed) / double(x.w * x.h);
}

TestFrame compose(int number, TestFrame& a, TestFrame& b, double progress, int pad = 0)
{
    TestFrame out(a.w, a.h, pad, a.chromaShift);
    auto ra = a.ref(), rb = b.ref();
    auto ro = out.ref();
    EXPECT_TRUE(composeTransition(number, ra, rb, progress, ro)) << "effect " << number;
    return out;
}

constexpr int kW = 160, kH = 90;

// Midpoint frames of all effects, made once for the distinctness check.
const std::vector<TestFrame>& midpoints()
{
    static const std::vector<TestFrame> frames = [] {
        TestFrame a = pictureA(kW, kH), b = pictureB(kW, kH);
        std::vector<TestFrame> v;
        for (int n = 0; n < kCount; ++n)
            v.push_back(compose(n, a, b, 0.5));
        return v;
    }();
    return frames;
}

TEST(TransitionNames, SeventyDistinctNamesInTableOrder)
{
    const auto& names = transitionNames();
    ASSERT_EQ(names.size(), size_t(kCount));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), size_t(kCount));
    const std::map<int, std::string> spots = {
        {0, "Wide Down"}, {6, "Reveal Right"}, {26, "Diamond, Out"}, {33, "Sweep Diagonale"},
        {45, "Slide up Center"}, {52, "3D Rotate Left"}, {56, "Page Curl lower left"},
        {66, "Shatter In"}, {68, "Shrink vertical then horizontal"}, {69, "Flip"}};
    for (const auto& [n, name] : spots)
        EXPECT_EQ(names[size_t(n)], name) << n;
}

class EveryTransition : public ::testing::TestWithParam<int> {};

TEST_P(EveryTransition, RunsFromAToBThroughAPictureOfItsOwn)
{
    const int n = GetParam();
    TestFrame a = pictureA(kW, kH), b = pictureB(kW, kH);

    // The ends are the pictures themselves; out-of-range progress is clamped.
    for (double p : {0.0, -0.5})
        EXPECT_TRUE(compose(n, a, b, p).samePictureAs(a)) << "progress " << p;
    for (double p : {1.0, 1.5})
        EXPECT_TRUE(compose(n, a, b, p).samePictureAs(b)) << "progress " << p;

    // Close to the ends it is close to the pictures: no jump at either end.
    const TestFrame early = compose(n, a, b, 0.1), late = compose(n, a, b, 0.9);
    EXPECT_LT(distance(early, a), distance(early, b));
    EXPECT_LT(distance(late, b), distance(late, a));

    // Halfway it is neither picture.
    const TestFrame& mid = midpoints()[size_t(n)];
    EXPECT_GT(changedShare(mid, a), 0.05);
    EXPECT_GT(changedShare(mid, b), 0.05);

    // ...and looks like few other effects.
    std::vector<int> twins;
    for (int other = 0; other < kCount; ++other)
        if (other != n && distance(mid, midpoints()[size_t(other)]) < 2.0)
            twins.push_back(other);
    EXPECT_LE(twins.size(), size_t(3)) << "effect " << n << " looks like " << ::testing::PrintToString(twins);
}

TEST_P(EveryTransition, HoldsAnyFrameShapeAndRowLayout)
{
    const int n = GetParam();
    const std::pair<int, int> sizes[] = {{2, 2}, {3, 3}, {2, 7}, {7, 2}, {5, 3}, {17, 9}, {33, 31}, {64, 36}};
    for (const auto& [w, h] : sizes)
        for (double p : {0.01, 0.37, 0.5, 0.83, 0.999}) {
            // Tight rows and padded rows (different in each frame) give the same picture.
            TestFrame a = pictureA(w, h), b = pictureB(w, h);
            TestFrame ap = pictureA(w, h, 3), bp = pictureB(w, h, 11);
            const TestFrame tight = compose(n, a, b, p);
            const TestFrame padded = compose(n, ap, bp, p, 5);
            SCOPED_TRACE(::testing::Message() << w << "x" << h << " at " << p);
            EXPECT_TRUE(tight.marginsIntact());
            EXPECT_TRUE(padded.marginsIntact());
            EXPECT_TRUE(tight.samePictureAs(padded));
        }
}

// Full-colour frames (a GIF's pictures): the same luma as 4:2:0 frames give,
// colour planes at full size written whole and nowhere past them.
TEST_P(EveryTransition, DrawsFullColourFramesWhole)
{
    const int n = GetParam();
    const std::pair<int, int> sizes[] = {{3, 3}, {7, 2}, {17, 9}, {64, 36}};
    for (const auto& [w, h] : sizes) {
        TestFrame a = pictureA(w, h), b = pictureB(w, h);
        TestFrame a4 = pictureA(w, h, 3, 0), b4 = pictureB(w, h, 11, 0);
        for (double p : {0.0, 0.01, 0.37, 0.83, 1.0}) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h << " at " << p);
            const TestFrame half = compose(n, a, b, p);
            const TestFrame full = compose(n, a4, b4, p, 5);
            EXPECT_TRUE(full.marginsIntact());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(full.at(0, x, y), half.at(0, x, y)) << x << "," << y;
            // Every sample is drawn: an output that held other bytes before ends the same.
            TestFrame other(w, h, 5, 0);
            for (int i = 0; i < 3; ++i)
                for (int y = 0; y < other.ph(i); ++y)
                    for (int x = 0; x < other.pw(i); ++x)
                        other.at(i, x, y) = 0x5A;
            auto ra = a4.ref(), rb = b4.ref();
            auto ro = other.ref();
            ASSERT_TRUE(composeTransition(n, ra, rb, p, ro));
            EXPECT_TRUE(other.samePictureAs(full));
        }
        EXPECT_TRUE(compose(n, a4, b4, 0.0).samePictureAs(a4));
        EXPECT_TRUE(compose(n, a4, b4, 1.0).samePictureAs(b4));
    }
}

INSTANTIATE_TEST_SUITE_P(AllSeventy, EveryTransition, ::testing::Range(0, kCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = transitionNames()[size_t(info.param)];
                             std::string id = std::to_string(info.param) + "_";
                             for (char c : name)
                                 id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return id;
                         });

// Where the effects put each picture: the direction words of the names.
TEST(TransitionGeometry, PicturesGoWhereTheNameSays)
{
    struct Case
    {
        int number;
        double progress;
        double ox, oy;   // output point, as shares of the frame
        char pic;        // 'A' or 'B'
        double sx, sy;   // the source point it must show
    };
    const Case cases[] = {
        {0, 0.5, 0.5, 0.1, 'B', 0.5, 0.1},     // Wide Down: B from the top
        {0, 0.5, 0.5, 0.9, 'A', 0.5, 0.9},
        {3, 0.5, 0.1, 0.5, 'B', 0.1, 0.5},     // Wide Right: B from the left
        {3, 0.5, 0.9, 0.5, 'A', 0.9, 0.5},
        {8, 0.5, 0.05, 0.05, 'B', 0.05, 0.05}, // Inset Down Right: from the top left
        {8, 0.5, 0.95, 0.95, 'A', 0.95, 0.95},
        {9, 0.5, 0.95, 0.05, 'B', 0.95, 0.05},
        {10, 0.5, 0.95, 0.95, 'B', 0.95, 0.95},
        {11, 0.5, 0.05, 0.95, 'B', 0.05, 0.95},
        {12, 0.5, 0.5, 0.1, 'B', 0.5, 0.1},    // Split Vertical: opens from the middle
        {12, 0.5, 0.02, 0.5, 'A', 0.02, 0.5},
        {13, 0.5, 0.1, 0.5, 'B', 0.1, 0.5},
        {13, 0.5, 0.5, 0.02, 'A', 0.5, 0.02},
        {25, 0.3, 0.5, 0.5, 'B', 0.5, 0.5},    // Rectangle Out, Circle: from the centre
        {25, 0.3, 0.02, 0.02, 'A', 0.02, 0.02},
        {27, 0.3, 0.5, 0.5, 'B', 0.5, 0.5},
        {27, 0.3, 0.02, 0.02, 'A', 0.02, 0.02},
        {6, 0.5, 0.25, 0.5, 'B', 0.25, 0.5},   // Reveal Right: A moves off to the right
        {6, 0.5, 0.75, 0.5, 'A', 0.25, 0.5},
        {7, 0.5, 0.5, 0.75, 'A', 0.5, 0.25},
        {41, 0.5, 0.5, 0.75, 'B', 0.5, 0.25},  // Slide Up: B comes up from below, A stays
        {41, 0.5, 0.5, 0.25, 'A', 0.5, 0.25},
        {42, 0.5, 0.5, 0.25, 'B', 0.5, 0.75},
        {43, 0.5, 0.75, 0.5, 'B', 0.25, 0.5},
        {44, 0.5, 0.25, 0.5, 'B', 0.75, 0.5},
        {44, 0.5, 0.75, 0.5, 'A', 0.75, 0.5},
        {45, 0.5, 0.5, 0.25, 'A', 0.5, 0.75},  // the Center slides push A out
        {46, 0.5, 0.5, 0.75, 'A', 0.5, 0.25},
        {47, 0.5, 0.25, 0.5, 'A', 0.75, 0.5},
        {48, 0.5, 0.75, 0.5, 'A', 0.25, 0.5},
        {56, 0.3, 0.01, 0.99, 'B', 0.01, 0.99}, // Page Curl: the named corner lifts first
        {56, 0.3, 0.99, 0.01, 'A', 0.99, 0.01},
        {57, 0.3, 0.99, 0.99, 'B', 0.99, 0.99},
        {58, 0.3, 0.01, 0.01, 'B', 0.01, 0.01},
        {59, 0.3, 0.99, 0.01, 'B', 0.99, 0.01},
        // 'b': some part of B (B's luma lies above all of A's).
        // 'a': some part of A.
        {52, 0.3, 0.9, 0.5, 'b', 0, 0},        // 3D Rotate Left: B turns in from the right
        {52, 0.3, 0.3, 0.5, 'a', 0, 0},
        {53, 0.3, 0.1, 0.5, 'b', 0, 0},
        {53, 0.3, 0.7, 0.5, 'a', 0, 0},
        {54, 0.5, 0.05, 0.5, 'b', 0, 0},       // Spin out Left: A goes off to the left
        {55, 0.5, 0.95, 0.5, 'b', 0, 0},
        {68, 0.25, 0.5, 0.05, 'b', 0, 0},      // Shrink: height first
        {68, 0.25, 0.02, 0.5, 'A', 0.02, 0.5},
    };
    const int w = 160, h = 90;
    TestFrame a = pictureA(w, h), b = pictureB(w, h);
    for (const Case& c : cases) {
        const TestFrame out = compose(c.number, a, b, c.progress);
        const int ox = int(c.ox * w), oy = int(c.oy * h), sx = int(c.sx * w), sy = int(c.sy * h);
        const int v = out.at(0, ox, oy);
        if (c.pic == 'a' || c.pic == 'b') {
            EXPECT_TRUE(c.pic == 'b' ? v >= 145 : (v > 16 && v < 145))
                << transitionNames()[size_t(c.number)] << " at (" << c.ox << ", " << c.oy << "): " << v;
            continue;
        }
        const TestFrame& src = c.pic == 'A' ? a : b;
        EXPECT_NEAR(out.at(0, ox, oy), src.at(0, sx, sy), 2)
            << transitionNames()[size_t(c.number)] << " at (" << c.ox << ", " << c.oy << ")";
    }
}

TEST(TransitionRefusals, BadNumbersAndFramesLeaveTheOutputAlone)
{
    TestFrame a = pictureA(16, 8), b = pictureB(16, 8), out(16, 8), small = pictureB(8, 8);
    auto ra = a.ref(), rb = b.ref(), ro = out.ref(), rs = small.ref();
    YuvFrameRef noPlane = b.ref();
    noPlane.data[2] = nullptr;
    YuvFrameRef shortRows = b.ref();
    shortRows.linesize[0] = 15;
    struct Case
    {
        const char* what;
        int number;
        const YuvFrameRef* b;
        YuvFrameRef* out;
    };
    YuvFrameRef aliased = a.ref();
    const Case cases[] = {
        {"number -1", -1, &rb, &ro},
        {"number 70", 70, &rb, &ro},
        {"sizes differ", 3, &rs, &ro},
        {"missing plane", 3, &noPlane, &ro},
        {"rows shorter than the picture", 3, &shortRows, &ro},
        {"output is an input", 3, &rb, &aliased},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(composeTransition(c.number, ra, *c.b, 0.5, *c.out)) << c.what;
        EXPECT_TRUE(out.marginsIntact()) << c.what;
        EXPECT_EQ(out.at(0, 0, 0), TestFrame::kGuardByte) << c.what;
    }
}

} // namespace

// The whirlwind against the plain geometry of the twist, worked out in
// doubles: each sample shows the fade of A and B at the point turned about
// the centre by an angle that falls off with the radius. Sizes cover whole
// groups of four samples, a tail of odd samples, an odd middle row and a
// frame too wide for the packed arithmetic.
TEST(WhirlwindFade, FollowsTheTwistAtEverySize)
{
    constexpr int kWhirl = 67;
    constexpr double kPi = 3.14159265358979323846;
    const std::pair<int, int> sizes[] = {{1280, 720}, {321, 241}, {37, 5}, {16390, 3}};
    for (const auto& [w, h] : sizes)
        for (double p : {0.2, 0.5, 0.8}) {
            TestFrame a = pictureA(w, h), b = pictureB(w, h);
            const TestFrame out = compose(kWhirl, a, b, p);
            const double strength = 2.5 * kPi * std::sin(kPi * p);
            const int m = int(std::lround(p * p * (3 - 2 * p) * 256));
            size_t same = 0, total = 0;
            for (int i = 0; i < 3; ++i) {
                const int pw = out.pw(i), ph = out.ph(i);
                const double rMax = std::max(1.0, std::hypot(pw / 2.0, ph / 2.0));
                for (int y = 0; y < ph; ++y)
                    for (int x = 0; x < pw; ++x) {
                        const double dx = x + 0.5 - pw / 2.0, dy = y + 0.5 - ph / 2.0;
                        // The turn steps with the radius in half samples.
                        const double r = double(std::lround(std::hypot(dx, dy) * 2)) / 2;
                        const double f = std::max(0.0, 1.0 - r / rMax);
                        const double turn = strength * f * f;
                        const int sx = std::clamp(int(std::floor(pw / 2.0 + std::cos(turn) * dx - std::sin(turn) * dy)), 0, pw - 1);
                        const int sy = std::clamp(int(std::floor(ph / 2.0 + std::sin(turn) * dx + std::cos(turn) * dy)), 0, ph - 1);
                        const int va = a.at(i, sx, sy), vb = b.at(i, sx, sy);
                        const int want = va + (((vb - va) * m + 128) >> 8);
                        same += out.at(i, x, y) == want;
                        ++total;
                    }
            }
            // Rounding of the turn may move a sample on a boundary by one step.
            EXPECT_GT(double(same) / double(total), 0.97) << w << "x" << h << " at " << p;
        }
}
