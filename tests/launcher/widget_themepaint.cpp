// The painting frame on a recording surface (caption places and effects,
// icon, dots), the pixels of the image surface's primitives (clipping
// included), and theme 4 painted in pixels in every state.
#include "launcher/PaintFrame.h"
#include "launcher/PaintSurface.h"
#include "RecordingSurface.h"
#include "launcher/Themes.h"
#include "controls/OleColor.h"

#include "GuardedImage.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <set>
#include <vector>

using Step = RecordingSurface::Step;
using K = RecordingSurface;

namespace {

constexpr quint32 rgb(int r, int g, int b) { return rgbOle(r, g, b); }

constexpr quint32 kFore = 0x602909;          // RGB(9,41,96)
constexpr quint32 kDisabledCaption = rgb(183, 182, 186);
constexpr quint32 kEffect = 0xFFFFFF;

ButtonFields launchFields()
{
    ButtonFields f;
    f.Caption = QStringLiteral("Video To Video             ");
    f.ForeColor = kFore;
    f.CaptionDisableColor = kDisabledCaption;
    f.CaptionEffectColor = kEffect;
    f.CaptionEffect = 4;
    f.CaptionAlignment = 5;
    f.ShadowOffsetX = 2;
    f.ShadowOffsetY = 2;
    f.Theme = 4;
    f.RoundedValue = 1;
    f.IconAlignment = 2;
    f.TransparencyICO = 100;
    f.Enabled = true;
    f.FocusDottedRect = true;
    return f;
}

std::vector<Step> paint(ButtonFields& f, int W, int H, int tw = 120, int th = 29,
                        const ButtonIcon* icon = nullptr)
{
    RecordingSurface s(W, H);
    s.setTextSize(tw, th);
    PaintFrame(f, s, icon).PaintButton();
    return s.steps();
}

} // namespace

TEST(Theme4, SplitsAndQuartersFollowTheSize)
{
    struct Row { int W, H, T, M, N; };
    for (const Row& r : {Row {400, 87, 29, 200, 199}, Row {101, 30, 10, 50, 50},
                         Row {103, 31, 10, 52, 50}, Row {4, 4, 1, 2, 1}, Row {3, 2, 1, 2, 0}}) {
        SCOPED_TRACE(r.W);
        ButtonFields f = launchFields();
        f.IsMouseOver = true;
        RecordingSurface s(r.W, r.H);
        PaintFrame(f, s).PaintButton();
        const auto q = s.stepsOf(K::FourColour);
        ASSERT_EQ(q.size(), 4u);
        EXPECT_EQ(q[0].g, (std::array<int, 6> {1, 1, r.M, r.T, 0, 0}));
        EXPECT_EQ(q[1].g, (std::array<int, 6> {r.M, 1, r.N, r.T, 0, 0}));
        EXPECT_EQ(q[2].g, (std::array<int, 6> {1, r.T, r.M, r.H - r.T, 0, 0}));
        EXPECT_EQ(q[3].g, (std::array<int, 6> {r.M, r.T, r.N, r.H - r.T, 0, 0}));
        EXPECT_EQ(r.M + r.N, r.W - 1);
    }
}

TEST(Theme4, CornerValueReachesTheOutlines)
{
    ButtonFields f = launchFields();
    f.RoundedValue = 5;
    const auto steps = paint(f, 400, 87);
    for (const Step& s : steps)
        if (s.kind == K::RoundRect) {
            EXPECT_EQ(s.g[4], 5);
            EXPECT_EQ(s.g[5], 5);
        }
    for (int r : {0, -3}) {
        ButtonFields g = launchFields();
        g.RoundedValue = r;
        paint(g, 400, 87);
        EXPECT_EQ(g.RoundedValue, 1);
    }
}

TEST(Frame, CaptionPlaces)
{
    struct Row { int alignment, ox, oy; bool printed; int x, y; };
    // 400 x 87 button, text 120 x 29.
    const Row rows[] = {
        {1, 0, 0, true, 1, 0},     {2, 0, 0, true, 1, 28},    {3, 0, 0, true, 1, 57},
        {4, 0, 0, true, 139, 0},   {5, 0, 0, true, 139, 28},  {6, 0, 0, true, 139, 57},
        {7, 0, 0, true, 277, 0},   {8, 0, 0, true, 277, 28},  {9, 0, 0, true, 277, 57},
        {5, 10, 3, true, 149, 31}, {1, 255, 255, true, 256, 255},
        {0, 0, 0, true, 0, 0},     {10, 7, 7, true, 0, 0},    {-2, 0, 0, true, 0, 0},
        {5, -1, 0, false, 0, 0},   {5, 0, 256, false, 0, 0},  {0, 256, 0, false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.alignment << " " << r.ox << " " << r.oy);
        int x = -99, y = -99;
        ASSERT_EQ(PaintFrame::captionPlace(400, 87, 120, 29, r.alignment, r.ox, r.oy, x, y), r.printed);
        if (r.printed) {
            EXPECT_EQ(x, r.x);
            EXPECT_EQ(y, r.y);
        }
    }
    // Halves go to the even neighbour: 401 / 2 - 60 - 1 = 139.5 -> 140; 88/2 - 14.5 - 1 = 28.5 -> 28.
    int x = 0, y = 0;
    PaintFrame::captionPlace(401, 88, 120, 29, 5, 0, 0, x, y);
    EXPECT_EQ(x, 140);
    EXPECT_EQ(y, 28);
}

TEST(Frame, CaptionEffects)
{
    const quint32 grey = rgb(128, 128, 128);
    struct Row
    {
        int effect;
        std::vector<std::tuple<int, int, quint32>> texts;   // at (139, 28)
    };
    const int X = 139, Y = 28;
    const std::vector<Row> rows = {
        {1, {{X, Y, kFore}}},
        {2, {{X - 1, Y - 1, kEffect}, {X + 1, Y + 1, grey}, {X, Y, kFore}}},
        {3, {{X + 1, Y + 1, kEffect}, {X - 1, Y, grey}, {X, Y, kFore}}},
        {4, {{X + 1, Y, kEffect}, {X - 1, Y, kEffect}, {X, Y - 1, kEffect}, {X, Y + 1, kEffect}, {X, Y, kFore}}},
        {5, {{X + 2, Y + 2, kEffect}, {X, Y, kFore}}},
        {6, {}},
        {0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.effect);
        ButtonFields f = launchFields();
        f.CaptionEffect = r.effect;
        RecordingSurface s(400, 87);
        s.setTextSize(120, 29);
        PaintFrame(f, s).PaintButton();
        const auto texts = s.stepsOf(K::Text);
        ASSERT_EQ(texts.size(), r.texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].g[0], std::get<0>(r.texts[i]));
            EXPECT_EQ(texts[i].g[1], std::get<1>(r.texts[i]));
            EXPECT_EQ(texts[i].colours[0], std::get<2>(r.texts[i]));
        }
    }
    // Effect 6 on a disabled button: the plain caption in the disabled colour.
    ButtonFields f = launchFields();
    f.CaptionEffect = 6;
    f.Enabled = false;
    RecordingSurface s(400, 87);
    s.setTextSize(120, 29);
    PaintFrame(f, s).PaintButton();
    ASSERT_EQ(s.stepsOf(K::Text).size(), 1u);
    EXPECT_EQ(s.stepsOf(K::Text)[0].colours[0], kDisabledCaption);
    // A bad shadow offset ends the caption with the effect colour left on the surface.
    ButtonFields g = launchFields();
    g.CaptionEffect = 5;
    g.ShadowOffsetX = 300;
    RecordingSurface t(400, 87);
    PaintFrame(g, t).PaintButton();
    EXPECT_TRUE(t.stepsOf(K::Text).empty());
    EXPECT_EQ(t.foreColor(), kEffect);
    // A bad caption offset: face drawn, no caption.
    ButtonFields h = launchFields();
    h.CaptionOffsetX = -1;
    RecordingSurface u(400, 87);
    PaintFrame(h, u).PaintButton();
    EXPECT_TRUE(u.stepsOf(K::Text).empty());
    EXPECT_EQ(u.stepsOf(K::RoundRect).size(), 2u);
}

TEST(Frame, DottedFocus)
{
    struct Row { int W, H; size_t top, side; int bottomY, rightX, lastX, lastY; };
    const Row rows[] = {
        {400, 87, 197, 40, 83, 396, 395, 82},
        {10, 10, 2, 2, 6, 6, 5, 6},
        {8, 8, 1, 1, 4, 4, 3, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.W);
        ButtonFields f = launchFields();
        f.Theme = 0;
        f.IsMouseOver = true;
        RecordingSurface s(r.W, r.H);
        PaintFrame(f, s).PaintDottedFocus();
        const auto got = s.stepsOf(K::Pixel);
        ASSERT_EQ(got.size(), 2 * r.top + 2 * r.side);
        std::set<std::pair<int, int>> at;
        for (const Step& p : got) {
            EXPECT_EQ(p.colours[0], 0u);
            at.insert({p.g[0], p.g[1]});
        }
        EXPECT_TRUE(at.count({3, 2}));
        EXPECT_TRUE(at.count({r.lastX, r.bottomY}));
        EXPECT_TRUE(at.count({2, 4}));
        EXPECT_TRUE(at.count({r.rightX, r.lastY}));
    }
    // Too small for any dot.
    RecordingSurface tiny(3, 3);
    ButtonFields f = launchFields();
    PaintFrame(f, tiny).PaintDottedFocus();
    EXPECT_TRUE(tiny.steps().empty());
}

TEST(Frame, IconPlaces)
{
    struct Row { int alignment, x, y; };
    for (const Row& r : {Row {1, 5, 20}, Row {2, 347, 20}, Row {0, 48, 48}, Row {3, 48, 48}}) {
        SCOPED_TRACE(r.alignment);
        EXPECT_EQ(PaintFrame::iconPlace(400, 87, 48, 48, 48, 48, r.alignment), QPoint(r.x, r.y));
    }
    // Odd halves: 88 / 2 - 49 / 2 = 19.5 -> 20; 86 / 2 - 47 / 2 = 19.5 -> 20.
    EXPECT_EQ(PaintFrame::iconPlace(400, 88, 48, 49, 0, 0, 1).y(), 20);
    EXPECT_EQ(PaintFrame::iconPlace(400, 86, 48, 47, 0, 0, 1).y(), 20);
}

namespace {
QString writeIcon(const QTemporaryDir& dir, int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(qRgba(200, 40, 40, 255));
    const QString path = dir.filePath(QStringLiteral("i%1.png").arg(size));
    img.save(path, "PNG");
    return path;
}
} // namespace

TEST(Frame, IconIsDrawnFromTheCacheWithItsOpacity)
{
    QTemporaryDir dir;
    ButtonIcon icon;
    const QString path = writeIcon(dir, 48);
    icon.ensureLoaded(path);
    ASSERT_TRUE(icon.isLoaded());
    struct Row { int opacity; bool drawn; int alpha; };
    for (const Row& r : {Row {100, true, 255}, Row {50, true, 128}, Row {1, true, 3}, Row {0, false, 0}}) {
        SCOPED_TRACE(r.opacity);
        ButtonFields f = launchFields();
        f.Icon = true;
        f.TransparencyICO = quint8(r.opacity);
        RecordingSurface s(400, 87);
        PaintFrame(f, s, &icon).PaintButton();
        const auto img = s.stepsOf(K::Image);
        ASSERT_EQ(img.size(), r.drawn ? 1u : 0u);
        if (r.drawn) {
            EXPECT_EQ(img[0].g, (std::array<int, 6> {347, 20, 48, 48, r.alpha, 0}));
        }
    }
    // The icon comes before the caption, after the face.
    ButtonFields f = launchFields();
    f.Icon = true;
    RecordingSurface s(400, 87);
    PaintFrame(f, s, &icon).PaintButton();
    ASSERT_GE(s.steps().size(), 6u);
    EXPECT_EQ(s.steps()[4].kind, K::Image);
    EXPECT_EQ(s.steps()[5].kind, K::Text);
    // Many paints, one read; the same path again is not read again.
    for (int i = 0; i < 100; ++i)
        icon.ensureLoaded(path);
    EXPECT_EQ(icon.loads(), 1);
    // A missing file: no icon, tried once.
    ButtonIcon missing;
    missing.ensureLoaded(dir.filePath("none.png"));
    missing.ensureLoaded(dir.filePath("none.png"));
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_EQ(missing.loads(), 1);
    f.Icon = true;
    RecordingSurface t(400, 87);
    PaintFrame(f, t, &missing).PaintButton();
    EXPECT_TRUE(t.stepsOf(K::Image).empty());
}

TEST(Gradient, Helpers)
{
    using namespace gradient;
    EXPECT_EQ(SafeDivide(0, 7), 0.0f);
    EXPECT_EQ(SafeDivide(7, 0), 0.0f);
    EXPECT_EQ(SafeDivide(255, 2), 127.5f);
    EXPECT_EQ(ToVertexChannel(65280), -256);
    EXPECT_EQ(ToVertexChannel(32767), 32767);
    EXPECT_EQ(RedOf(0x123456), 0x56);
    EXPECT_EQ(GreenOf(0x123456), 0x34);
    EXPECT_EQ(BlueOf(0x123456), 0x12);
    EXPECT_EQ(BlueOf(0x8000000F), 0);   // a system colour's bytes as they are
    std::vector<ColourTriple> ramp;
    BuildColourRamp(ramp, 3, {0, 0, 0}, {0, 0, 255});
    ASSERT_EQ(ramp.size(), 4u);
    EXPECT_EQ(ramp[1].red, 85);
    EXPECT_EQ(ramp[3].red, 255);
    BuildColourRamp(ramp, 2, {0, 0, 0}, {0, 0, 255});
    EXPECT_EQ(ramp[1].red, 128);   // 127.5 -> 128
    BuildColourRamp(ramp, 0, {1, 2, 3}, {9, 9, 9});
    ASSERT_EQ(ramp.size(), 1u);
    EXPECT_EQ(ramp[0], (ColourTriple {1, 2, 3}));
}

// --- pixels of the image surface -------------------------------------------

namespace {
QRgb px(const ImageSurface& s, int x, int y) { return s.image().pixel(x, y) & 0xFFFFFF; }
constexpr QRgb kBack = 0x123456;
ImageSurface surfaceOf(int w, int h)
{
    ImageSurface s;
    s.setBackColor(rgbOle(0x12, 0x34, 0x56));
    s.resize(QSize(w, h));
    return s;
}
} // namespace

TEST(ImageSurface, GradientFillLeavesRightAndBottomEdges)
{
    ImageSurface s = surfaceOf(402, 89);
    s.gradientRect(0, 0, 400, 87, 1, rgb(0, 0, 0), rgb(0, 0, 87));
    EXPECT_EQ(px(s, 0, 0), 0x000000u);
    EXPECT_EQ(px(s, 399, 86), 0x000056u);   // row 86 of 87: 86
    EXPECT_EQ(px(s, 400, 0), kBack);
    EXPECT_EQ(px(s, 0, 87), kBack);
    // Horizontal mode runs along the columns.
    s.gradientRect(0, 0, 100, 1, 0, rgb(0, 0, 0), rgb(100, 0, 0));
    EXPECT_EQ(px(s, 50, 0), 0x320000u);
}

TEST(ImageSurface, FourColourBlock)
{
    ImageSurface s = surfaceOf(10, 10);
    s.fourColourBlock(1, 1, 4, 3, rgb(9, 8, 7), rgb(9, 8, 7), rgb(9, 8, 7), rgb(9, 8, 7));
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 4; ++x)
            EXPECT_EQ(px(s, x, y), 0x090807u);
    EXPECT_EQ(px(s, 5, 1), kBack);
    EXPECT_EQ(px(s, 1, 4), kBack);
    // Width 3: ramps of 4 entries, entries 0 to 2 drawn.
    s.fourColourBlock(0, 5, 3, 1, rgb(0, 0, 0), rgb(255, 0, 0), rgb(0, 0, 0), rgb(255, 0, 0));
    EXPECT_EQ(px(s, 0, 5), 0x000000u);
    EXPECT_EQ(px(s, 1, 5), 0x550000u);
    EXPECT_EQ(px(s, 2, 5), 0xAA0000u);
    EXPECT_EQ(px(s, 3, 5), kBack);
    // Height 0 draws nothing.
    ImageSurface t = surfaceOf(4, 4);
    t.fourColourBlock(0, 0, 4, 0, 0, 0, 0, 0);
    t.fourColourBlock(0, 0, 0, 4, 0, 0, 0, 0);
    EXPECT_EQ(px(t, 0, 0), kBack);
}

TEST(ImageSurface, EveryPrimitiveClipsAndIgnoresInvertedRectangles)
{
    ImageSurface s = surfaceOf(6, 5);
    s.gradientRect(5, 4, 1, 1, 1, 0, 0);             // inverted
    s.gradientRect(3, 3, 3, 9, 1, 0, 0);             // empty
    s.roundRect(5, 5, 0, 0, 3, 3);
    s.fourColourBlock(2, 2, -3, 4, 0, 0, 0, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(px(s, x, y), kBack);
    // Far outside, partly outside, huge.
    s.gradientRect(-100000, -100000, 100000, 100000, 1, rgb(1, 1, 1), rgb(1, 1, 1));
    EXPECT_EQ(px(s, 5, 4), 0x010101u);
    s.fourColourBlock(-2147483647, -5, 2147483647, 2147483647, 0, 0, 0, 0);
    s.fourColourBlock(4, 3, 100, 100, rgb(2, 2, 2), rgb(2, 2, 2), rgb(2, 2, 2), rgb(2, 2, 2));
    EXPECT_EQ(px(s, 5, 4), 0x020202u);
    s.setForeColor(rgb(3, 3, 3));
    s.roundRect(-50, -50, 60, 60, 30, 30);
    s.roundRect(-2147483647, -2147483647, 2147483647, 2147483647, 2147483647, 2147483647);
    s.setPixel(-1, 0, 0);
    s.setPixel(6, 0, 0);
    s.line(-10, 2, 100, 2, rgb(4, 4, 4));
    EXPECT_EQ(px(s, 0, 2), 0x040404u);
    EXPECT_EQ(px(s, 5, 2), 0x040404u);
    s.line(-2147483647, -2147483647, 2147483647, 2147483647, 0);
    QImage icon(48, 48, QImage::Format_ARGB32_Premultiplied);
    icon.fill(qRgba(255, 0, 0, 255));
    s.image(-40, -44, icon, 255);
    EXPECT_EQ(px(s, 0, 0), 0xFF0000u);
    s.image(2147483600, 3, icon, 255);
    s.text(-1000, -1000, QStringLiteral("x"));
    SUCCEED();
}

TEST(ImageSurface, RoundRectOutlineStaysInsideItsRectangle)
{
    ImageSurface s = surfaceOf(20, 12);
    s.setForeColor(0);
    s.roundRect(0, 0, 19, 11, 1, 1);
    EXPECT_EQ(px(s, 0, 0), 0u);
    EXPECT_EQ(px(s, 18, 10), 0u);
    EXPECT_EQ(px(s, 19, 11), kBack);
    EXPECT_EQ(px(s, 5, 5), kBack);
    ImageSurface r = surfaceOf(20, 12);
    r.setForeColor(0);
    r.roundRect(0, 0, 20, 12, 6, 6);
    EXPECT_EQ(px(r, 0, 0), kBack);      // the corner is cut
    EXPECT_EQ(px(r, 10, 0), 0u);
    EXPECT_EQ(px(r, 0, 6), 0u);
    EXPECT_EQ(px(r, 19, 6), 0u);
    EXPECT_EQ(px(r, 10, 11), 0u);
}

TEST(ImageSurface, IconBlendsWithConstantAlpha)
{
    ImageSurface s = surfaceOf(4, 4);
    QImage icon(2, 2, QImage::Format_ARGB32_Premultiplied);
    icon.fill(qRgba(255, 255, 255, 255));
    icon.setPixel(1, 1, qRgba(0, 0, 0, 0));
    s.image(0, 0, icon, 128);
    const QRgb p = s.image().pixel(0, 0);
    EXPECT_NEAR(qRed(p), (255 * 128 + 0x12 * 127) / 255, 1);
    EXPECT_EQ(px(s, 1, 1), kBack);   // transparent pixel keeps the face
}

TEST(Region, CornersAndRectangle)
{
    const QRegion plain = PaintFrame::buttonRegion(400, 87, 1);
    EXPECT_EQ(plain, QRegion(0, 0, 400, 87));
    EXPECT_EQ(PaintFrame::buttonRegion(400, 87, -3), plain);
    const QRegion round = PaintFrame::buttonRegion(400, 87, 5);   // 4 x 4 corners
    EXPECT_FALSE(round.contains(QPoint(0, 0)));
    EXPECT_FALSE(round.contains(QPoint(399, 86)));
    EXPECT_FALSE(round.contains(QPoint(399, 0)));
    EXPECT_TRUE(round.contains(QPoint(2, 0)));
    EXPECT_TRUE(round.contains(QPoint(0, 2)));
    EXPECT_TRUE(round.contains(QPoint(200, 43)));
    EXPECT_TRUE(PaintFrame::buttonRegion(0, 10, 5).isEmpty());
    EXPECT_FALSE(PaintFrame::buttonRegion(1, 1, 100).isEmpty());
}

// Theme 4 painted for real at tiny and thin sizes (the focus dots reach
// past a thin image's left edge): nothing may write outside the image.
TEST(ImageSurface, TinySizesPaintSafely)
{
    std::vector<QSize> sizes = {{1, 30}, {30, 1}, {3, 12}, {12, 3}, {2, 9}};
    for (int w = 0; w <= 6; ++w)
        for (int h = 0; h <= 6; ++h)
            sizes.push_back({w, h});
    for (const QSize size : sizes)
        for (int state = 0; state < 6; ++state) {
            ButtonFields f = launchFields();
            f.Enabled = state != 5;
            f.IsMouseOver = state == 1;
            f.HasFocus = state == 2 || state == 4;
            f.IsPressed = state >= 3;
            f.RoundedValue = state;
            GuardedImage guarded(size);
            ImageSurface s(guarded.view());
            PaintFrame(f, s).PaintButton();
            ASSERT_TRUE(guarded.isViewOf(s.image()));
            EXPECT_EQ(guarded.damage(), "") << "state " << state;
        }
}

// --- theme 4 in pixels ------------------------------------------------------
//
// The button painted into an image, checked at places where the looks differ:
// outlines, band and quarter colours at given rows and columns, the rows and
// columns a look leaves alone, the focus dots and the caption's colours.
// Expected colours come from the corner and band colours with the shading
// rules of the primitives (a channel may be one off where a step rounds).

namespace {

struct Rgb
{
    int r, g, b;
};

Rgb mix(Rgb a, Rgb b, double f)
{
    return {int(std::lround(a.r + (b.r - a.r) * f)), int(std::lround(a.g + (b.g - a.g) * f)),
            int(std::lround(a.b + (b.b - a.b) * f))};
}

// A vertical band from `top` (c1) towards `bottom` (c2, not painted).
Rgb band(Rgb c1, Rgb c2, int top, int bottom, int y) { return mix(c1, c2, double(y - top) / (bottom - top)); }

// A four-colour block of w x h at (l, t): its pixel at (x, y).
struct Quarter
{
    int l, t, w, h;
    Rgb tl, tr, bl, br;
    Rgb at(int x, int y) const
    {
        const double down = double(y - t) / h;
        return mix(mix(tl, bl, down), mix(tr, br, down), double(x - l) / w);
    }
};

constexpr Rgb kBlack {0, 0, 0};
constexpr Rgb kUnpainted {0x12, 0x34, 0x56};

struct Probe
{
    const char* what;
    int x, y;
    Rgb want;
};

Rgb rgbAt(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p)};
}

bool near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance
        && std::abs(a.b - b.b) <= tolerance;
}

std::string str(Rgb c)
{
    return "RGB(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

void expectProbes(const QImage& img, const std::vector<Probe>& probes)
{
    for (const Probe& p : probes) {
        const Rgb got = rgbAt(img, p.x, p.y);
        EXPECT_TRUE(near(got, p.want, 1))
            << p.what << " at (" << p.x << ", " << p.y << "): " << str(got) << ", not " << str(p.want);
    }
}

// The launch button's fields with a large bold font, so that the caption has
// solid strokes to find; painted at 400 x 87.
QImage paintTheme4(const ButtonFields& fields, QRect* captionBox = nullptr)
{
    ButtonFields f = fields;
    f.Font = QFont(QStringLiteral("DejaVu Sans"));
    f.Font.setPixelSize(16);
    f.Font.setBold(true);
    f.FontSet = true;
    ImageSurface s = surfaceOf(400, 87);
    PaintFrame(f, s).PaintButton();
    if (captionBox) {
        // Where the centred caption goes (alignment 5), with a margin for the
        // outline's copies a pixel to each side.
        const int tw = s.textWidth(f.Caption), th = s.textHeight(f.Caption);
        const int X = PaintFrame::nearest(400 / 2.0 - tw / 2.0 - 1);
        const int Y = PaintFrame::nearest(87 / 2.0 - th / 2.0 - 1);
        *captionBox = QRect(X - 2, Y - 2, tw + 4, th + 4);
    }
    return s.image();
}

// The four sides of the outline drawn from (l, t) to (r, b): mid-points.
std::vector<Probe> ring(const char* what, int l, int t, int r, int b, Rgb c)
{
    const int midX = 100, midY = 70;   // away from the caption
    return {{what, midX, t, c}, {what, l, midY, c}, {what, r - 1, midY, c}, {what, midX, b - 1, c}};
}

std::vector<Probe> operator+(std::vector<Probe> a, const std::vector<Probe>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The dots of the focus rectangle at 400 x 87, or, without them, the face
// there; and the gaps between the dots.
std::vector<Probe> focusDots(bool drawn, const std::function<Rgb(int, int)>& face)
{
    const std::vector<QPoint> dots = {{3, 2}, {395, 2}, {2, 4}, {2, 82}, {3, 83}, {395, 83}, {396, 4}, {396, 82}};
    std::vector<Probe> out;
    for (const QPoint& d : dots)
        out.push_back({drawn ? "dot" : "no dot", d.x(), d.y(), drawn ? kBlack : face(d.x(), d.y())});
    for (const QPoint& gap : {QPoint(4, 2), QPoint(2, 5), QPoint(394, 83), QPoint(396, 81)})
        out.push_back({"gap between dots", gap.x(), gap.y(), face(gap.x(), gap.y())});
    return out;
}

} // namespace

// Every state of theme 4 at the launcher's size (400 x 87, corner 1): T = 29,
// M = 200, N = 199.
TEST(Theme4, EveryStateInPixels)
{
    const int W = 400, H = 87, T = 29, M = 200, N = 199;
    // Normal look: two bands inside a grey and a near-white outline.
    const Rgb up1 {207, 211, 218}, up2 {193, 198, 207}, low1 {180, 187, 197}, low2 {231, 240, 241};
    auto upper = [&](int y) { return band(up1, up2, 1, T, y); };
    auto lower = [&](Rgb to, int y) { return band(low1, to, T, H - 2, y); };
    const std::vector<Probe> normalBands = {
        {"upper band", 20, 2, upper(2)},        {"upper band", 380, 15, upper(15)},
        {"upper band", 20, 28, upper(28)},      {"lower band, first row", 20, T, low1},
        {"lower band", 380, 60, lower(low2, 60)}, {"lower band", 20, 83, lower(low2, 83)},
    };
    const std::vector<Probe> untouched = {{"column W - 1 unpainted", W - 1, 43, kUnpainted},
                                          {"row H - 1 unpainted", 200, H - 1, kUnpainted}};
    const std::vector<Probe> normal = normalBands + ring("outer outline", 0, 0, W - 1, H - 1, {174, 176, 180})
        + ring("inner outline", 1, 1, W - 2, H - 2, {232, 234, 237}) + untouched;

    // Focus: the bands again, the lower one into cream, over the inner outline.
    const Rgb cream {255, 241, 199};
    const std::vector<Probe> focus = ring("tan outline", 0, 0, W - 1, H - 1, {216, 201, 149})
        + std::vector<Probe> {{"upper band over the inner outline", 100, 1, up1},
                              {"lower band over the inner outline", 1, 70, lower(cream, 70)},
                              {"lower band over the inner outline", W - 3, 70, lower(cream, 70)},
                              {"lower band over the inner outline", 100, H - 3, lower(cream, H - 3)},
                              {"lower band", 380, 60, lower(cream, 60)}, {"upper band", 380, 15, upper(15)}}
        + untouched;

    // Hover: four quarters to the last row, one tan outline.
    const Quarter h1 {1, 1, M, T, {255, 253, 228}, {254, 253, 232}, {255, 231, 145}, {255, 233, 169}};
    const Quarter h2 {M, 1, N, T, {255, 253, 228}, {255, 253, 228}, {255, 233, 169}, {255, 231, 145}};
    const Quarter h3 {1, T, M, H - T, {255, 213, 69}, {255, 213, 94}, {255, 230, 148}, {255, 241, 199}};
    const Quarter h4 {M, T, N, H - T, {255, 213, 94}, {255, 213, 69}, {255, 241, 199}, {255, 230, 148}};
    const std::vector<Probe> hover = ring("tan outline", 0, 0, W - 1, H - 1, {216, 201, 149})
        + std::vector<Probe> {
            {"quarter 1 top-left", 1, 1, h1.tl},
            {"quarter 1", 60, 15, h1.at(60, 15)},
            {"quarter 1 before column M", M - 1, 1, h1.at(M - 1, 1)},
            {"quarter 2 wins column M", M, 1, h2.tl},
            {"quarter 2", 380, 20, h2.at(380, 20)},
            {"quarter 3 wins row T", 20, T, h3.at(20, T)},
            {"quarter 3 over the inner outline", 1, 70, h3.at(1, 70)},
            {"quarter 3, last row", 60, H - 1, h3.at(60, H - 1)},
            {"quarter 4 wins column M", M, 70, h4.at(M, 70)},
            {"quarter 4, next to the outline", W - 3, 75, h4.at(W - 3, 75)},
            {"quarter 4, last row", 380, H - 1, h4.at(380, H - 1)},
            {"column W - 1 unpainted", W - 1, 43, kUnpainted}};

    // Pressed: orange quarters inside a brown and a light-orange outline.
    const Quarter p1 {1, 1, M, T, {243, 175, 105}, {254, 192, 107}, {247, 161, 101}, {255, 181, 102}};
    const Quarter p2 {M, 1, N, T, {254, 192, 107}, {243, 175, 105}, {255, 181, 102}, {247, 161, 101}};
    const Quarter p3 {1, T, M, H - T, {253, 151, 62}, {255, 169, 78}, {254, 196, 114}, {255, 209, 137}};
    const Quarter p4 {M, T, N, H - T, {255, 169, 78}, {253, 151, 62}, {255, 209, 137}, {254, 196, 114}};
    const std::vector<Probe> pressed = ring("brown outline", 0, 0, W - 1, H - 1, {197, 155, 96})
        + ring("light-orange outline", 1, 1, W - 2, H - 2, {232, 183, 114})
        + std::vector<Probe> {
            {"quarter 1", 60, 15, p1.at(60, 15)},
            {"quarter 2 wins column M", M, 2, p2.at(M, 2)},
            {"quarter 2", 380, 20, p2.at(380, 20)},
            {"quarter 3 wins row T", 20, T, p3.at(20, T)},
            {"quarter 3, last row", 60, H - 1, p3.at(60, H - 1)},
            {"quarter 4", 380, 60, p4.at(380, 60)},
            {"quarter 4, last row", 380, H - 1, p4.at(380, H - 1)},
            {"column W - 1 unpainted", W - 1, 43, kUnpainted}};

    // Disabled: light-grey bands inside one grey outline.
    const Rgb dUp1 {240, 240, 240}, dUp2 {230, 230, 230}, dLow1 {225, 225, 225}, dLow2 {240, 240, 240};
    const std::vector<Probe> disabled = ring("grey outline", 0, 0, W - 1, H - 1, {198, 197, 201})
        + std::vector<Probe> {{"upper band, no inner outline", 100, 1, dUp1},
                              {"upper band", 380, 15, band(dUp1, dUp2, 1, T, 15)},
                              {"lower band, first row", 20, T, dLow1},
                              {"lower band, no inner outline", 1, 70, band(dLow1, dLow2, T, H - 2, 70)},
                              {"lower band", 380, 60, band(dLow1, dLow2, T, H - 2, 60)}}
        + untouched;

    // Each look's face, where no outline lies over it: the later quarter wins
    // column M and row T.
    auto normalFace = [&](Rgb to) {
        return [&, to](int, int y) { return y < T ? upper(y) : lower(to, y); };
    };
    auto quarters = [&](const Quarter& q1, const Quarter& q2, const Quarter& q3, const Quarter& q4) {
        return [=](int x, int y) {
            return (y < T ? (x < M ? q1 : q2) : (x < M ? q3 : q4)).at(x, y);
        };
    };
    const auto disabledFace = [&](int, int y) {
        return y < T ? band(dUp1, dUp2, 1, T, y) : band(dLow1, dLow2, T, H - 2, y);
    };

    const Rgb fore {9, 41, 96}, disabledCaption {183, 182, 186};
    struct Row
    {
        const char* name;
        bool enabled, pressed, over, focus, dotted;
        std::vector<Probe> probes;
        Rgb caption;
    };
    const auto hoverFace = quarters(h1, h2, h3, h4), pressedFace = quarters(p1, p2, p3, p4);
    const std::vector<Row> rows = {
        {"normal", true, false, false, false, true, normal + focusDots(false, normalFace(low2)), fore},
        {"hover", true, false, true, false, true, hover + focusDots(false, hoverFace), fore},
        {"hover wins over focus, no dots", true, false, true, true, true, hover + focusDots(false, hoverFace),
         fore},
        {"focus with dots", true, false, false, true, true, focus + focusDots(true, normalFace(cream)), fore},
        {"focus without dots", true, false, false, true, false, focus + focusDots(false, normalFace(cream)),
         fore},
        {"pressed", true, true, false, false, true, pressed + focusDots(false, pressedFace), fore},
        {"pressed and hovered", true, true, true, false, true, pressed + focusDots(false, pressedFace), fore},
        {"pressed with focus", true, true, true, true, true, pressed + focusDots(true, pressedFace), fore},
        {"disabled ignores every flag", false, true, true, true, true, disabled + focusDots(false, disabledFace),
         disabledCaption},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ButtonFields f = launchFields();
        f.Enabled = r.enabled;
        f.IsPressed = r.pressed;
        f.IsMouseOver = r.over;
        f.HasFocus = r.focus;
        f.FocusDottedRect = r.dotted;
        QRect box;
        const QImage img = paintTheme4(f, &box);
        expectProbes(img, r.probes);

        // The caption: solid strokes in its colour, and (enabled, effect 4)
        // white copies around them, inside the centred caption's box only.
        const Rgb white {255, 255, 255};
        int strokes = 0, copies = 0, strayStrokes = 0, strayCopies = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Rgb c = rgbAt(img, x, y);
                const bool inside = box.contains(x, y);
                if (near(c, r.caption, 6))
                    ++(inside ? strokes : strayStrokes);
                if (near(c, white, 8))
                    ++(inside ? copies : strayCopies);
            }
        EXPECT_GT(strokes, 20) << "caption strokes in " << str(r.caption);
        EXPECT_EQ(strayStrokes, 0) << "caption-coloured pixels outside the caption";
        EXPECT_EQ(strayCopies, 0) << "white pixels outside the caption";
        if (r.enabled)
            EXPECT_GT(copies, 20) << "white outline copies";
        else
            EXPECT_EQ(copies, 0) << "a disabled caption has no effect";
    }
}

// Values that name no theme draw no face, no icon, no caption: only the
// focus dots while the pointer is over the button.
TEST(Frame, ValuesThatNameNoThemeDrawOnlyTheHoverDots)
{
    for (int theme : {0, 10, -1}) {
        SCOPED_TRACE(theme);
        for (const bool over : {false, true})
            for (const bool dotted : {false, true}) {
                ButtonFields f = launchFields();
                f.Theme = theme;
                f.IsMouseOver = over;
                f.FocusDottedRect = dotted;
                const QImage img = paintTheme4(f);
                int dots = 0, other = 0;
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x) {
                        const Rgb c = rgbAt(img, x, y);
                        if (near(c, kBlack, 0))
                            ++dots;
                        else if (!near(c, kUnpainted, 0))
                            ++other;
                    }
                EXPECT_EQ(other, 0);
                EXPECT_EQ(dots, over && dotted ? 2 * 197 + 2 * 40 : 0) << over << dotted;
                if (over && dotted)
                    expectProbes(img, focusDots(true, [](int, int) { return kUnpainted; }));
            }
    }
}
