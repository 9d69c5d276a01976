// The painting frame on a recording surface (caption places and effects,
// icon, dots), the pixels of the image surface's primitives (clipping
// included), and every theme painted in pixels in every state.
#include "launcher/PaintFrame.h"
#include "launcher/PaintSurface.h"
#include "RecordingSurface.h"
#include "launcher/Themes.h"
#include "controls/OleColor.h"

#include "GuardedImage.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <set>
#include <vector>

using Step = RecordingSurface::Step;
using K = RecordingSurface;

namespace {

// Shorthand for rgbOle; being constexpr, it can build the constants below.
constexpr quint32 rgb(int r, int g, int b) { return rgbOle(r, g, b); }

constexpr quint32 kFore = 0x602909;          // RGB(9,41,96)
// Theme 4's disabled caption colour, the one the loaded launcher button ends up with.
constexpr quint32 kDisabledCaption = rgb(183, 182, 186);
constexpr quint32 kEffect = 0xFFFFFF;

// The launcher button's state as PaintFrame reads it: launchDesign's values plus the defaults a
// loaded button keeps, so that a paint can be checked without a widget.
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

// Paints once onto a recording surface and returns its steps. The text size is fixed at tw x th,
// so caption places do not depend on any font. f is taken by reference because the paint can write
// back into it, as the corner test shows.
std::vector<Step> paint(ButtonFields& f, int W, int H, int tw = 120, int th = 29,
                        const ButtonIcon* icon = nullptr)
{
    RecordingSurface s(W, H);
    s.setTextSize(tw, th);
    PaintFrame(f, s, icon).PaintButton();
    return s.steps();
}

} // namespace

// Theme 4's hover look draws four blocks. The upper pair is T rows high from row 1 and the lower
// pair runs from row T to the bottom; the left pair is M wide from column 1 and the right pair N
// wide from column M. T is H / 3 and M is W / 2, with halves going to the even neighbour: 400 x 87
// gives 29 and 200, 103 x 31 gives 10 and 51.5 -> 52, and 3 x 2 gives 1 and 2.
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
        // N takes what is left. The blocks start at column 1, so M + N = W - 1, and 3 x 2 leaves N
        // = 0.
        EXPECT_EQ(r.M + r.N, r.W - 1);
    }
}

// The corner value reaches every RoundRect step as its last two figures. A corner of 0 or below is
// raised to 1 in the fields themselves.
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

// Alignments 1 to 3 sit at the left (x = 1), 4 to 6 are centred (400 / 2 - 120 / 2 - 1 = 139), and
// 7 to 9 sit at the right (x = 277). Within each group they run top (0), middle (87 / 2 - 29 / 2 -
// 1 = 28) and bottom (57). Offsets from 0 to 255 are added. Other alignments print at (0, 0)
// without the offsets, and an offset outside 0 to 255 prints nothing, whatever the alignment.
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
        // Seeded with -99, so that a place left unwritten shows up in a failure.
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

// Each effect draws copies of the caption first and the caption in ForeColor last. Effect 2 puts
// the effect colour up-left and grey down-right; 3 puts the effect colour down-right and grey to
// the left; 4 puts effect-colour copies one pixel off on all four sides; 5 puts one copy at the
// shadow offsets (2, 2). On an enabled button, 6 and 0 draw no text.
TEST(Frame, CaptionEffects)
{
    const quint32 grey = rgb(128, 128, 128);
    struct Row
    {
        int effect;
        std::vector<std::tuple<int, int, quint32>> texts;   // at (139, 28)
    };
    // The centred place of a 120 x 29 caption on a 400 x 87 button, as in the place test.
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
    // Only one text step, in the disabled colour and not ForeColor.
    ASSERT_EQ(s.stepsOf(K::Text).size(), 1u);
    EXPECT_EQ(s.stepsOf(K::Text)[0].colours[0], kDisabledCaption);
    // A bad shadow offset ends the caption with the effect colour left on the surface.
    ButtonFields g = launchFields();
    g.CaptionEffect = 5;
    // With this shadow offset no text step is recorded at all, not even the caption in ForeColor.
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
    // The face's two outlines are still recorded; only the caption is dropped.
    EXPECT_EQ(u.stepsOf(K::RoundRect).size(), 2u);
}

// Dots fall on every second pixel. Rows 2 and H - 4 carry them at x = 3, 5, ... up to W - 4, and
// columns 2 and W - 4 at y = 4, 6, ... up to H - 4. At 400 x 87 that is (395 - 3) / 2 + 1 = 197
// per row and (82 - 4) / 2 + 1 = 40 per column; at 8 x 8 it is one each, at x = 3 and y = 4.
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
            // Every dot is drawn in colour 0.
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

// Alignment 1 puts the icon 5 pixels from the left and 2 puts it 5 from the right (400 - 48 - 5 =
// 347). Both centre it down the height: 87 / 2 - 48 / 2 = 19.5 -> 20. Any other alignment returns
// the fifth and sixth arguments as the place.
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
// Writes an opaque square PNG of the given size into dir, named after the size, and returns its
// path. The save's result is not returned; callers check the load instead.
QString writeIcon(const QTemporaryDir& dir, int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(qRgba(200, 40, 40, 255));
    const QString path = dir.filePath(QStringLiteral("i%1.png").arg(size));
    img.save(path, "PNG");
    return path;
}
} // namespace

// TransparencyICO is a percentage that becomes an alpha from 0 to 255: 100 gives 255, 50 gives
// 127.5 -> 128, and 1 gives 2.55 -> 3, while 0 leaves the icon out. An Image step records the
// place, the size and the alpha.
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
    // The face takes the first four steps, the icon is fifth and the caption sixth, so the caption
    // lies over the icon.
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

// SafeDivide gives 0 for a zero divisor. ToVertexChannel reads values above 32767 as signed
// 16-bit, so 65280 becomes 65280 - 65536 = -256. The channel getters take a colour's low, middle
// and third byte.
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
    // A ramp of n steps holds n + 1 entries, from the first colour to the second. Red comes from
    // the third value in the braces and climbs 255 / 3 = 85 per step.
    std::vector<ColourTriple> ramp;
    BuildColourRamp(ramp, 3, {0, 0, 0}, {0, 0, 255});
    ASSERT_EQ(ramp.size(), 4u);
    EXPECT_EQ(ramp[1].red, 85);
    EXPECT_EQ(ramp[3].red, 255);
    BuildColourRamp(ramp, 2, {0, 0, 0}, {0, 0, 255});
    EXPECT_EQ(ramp[1].red, 128);   // 127.5 -> 128
    // With zero steps, the ramp holds only the first colour.
    BuildColourRamp(ramp, 0, {1, 2, 3}, {9, 9, 9});
    ASSERT_EQ(ramp.size(), 1u);
    EXPECT_EQ(ramp[0], (ColourTriple {1, 2, 3}));
}

// --- pixels of the image surface -------------------------------------------

namespace {
// Drops alpha, so that the colour compares with a plain 0xRRGGBB value.
QRgb px(const ImageSurface& s, int x, int y) { return s.image().pixel(x, y) & 0xFFFFFF; }
// The surfaces' background as a QRgb. surfaceOf sets the same colour through rgbOle, which takes
// the channels as red, green, blue.
constexpr QRgb kBack = 0x123456;
// The back colour is set before the resize, so the new image is filled with it, and any pixel that
// no primitive touches reads as kBack.
ImageSurface surfaceOf(int w, int h)
{
    ImageSurface s;
    s.setBackColor(rgbOle(0x12, 0x34, 0x56));
    s.resize(QSize(w, h));
    return s;
}
} // namespace

// gradientRect takes two corners and fills up to, but not including, the second, so column 400 and
// row 87 keep the background. Mode 1 shades down the rows and mode 0 along the columns, each step
// moving by its share of the span.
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
    // Column 50 of 100 lies halfway to red 100, which is 50, or 0x32.
    EXPECT_EQ(px(s, 50, 0), 0x320000u);
}

// The block covers w x h pixels from its corner, here columns 1 to 4 and rows 1 to 3; with four
// equal corner colours it is a flat fill.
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
    // A ramp of 4 entries from red 0 to 255 runs 0, 85, 170, 255; 85 and 170 are 0x55 and 0xAA.
    EXPECT_EQ(px(s, 1, 5), 0x550000u);
    EXPECT_EQ(px(s, 2, 5), 0xAA0000u);
    EXPECT_EQ(px(s, 3, 5), kBack);
    // Height 0 draws nothing.
    ImageSurface t = surfaceOf(4, 4);
    t.fourColourBlock(0, 0, 4, 0, 0, 0, 0, 0);
    t.fourColourBlock(0, 0, 0, 4, 0, 0, 0, 0);
    EXPECT_EQ(px(t, 0, 0), kBack);
}

// Each primitive gets empty, inverted, negative, far-off and near-INT_MAX rectangles. The pixel
// checks show that the clipped parts land inside and nothing else changes, and reaching SUCCEED is
// itself part of the check.
TEST(ImageSurface, EveryPrimitiveClipsAndIgnoresInvertedRectangles)
{
    ImageSurface s = surfaceOf(6, 5);
    // Corners given bottom-right first: nothing is drawn.
    s.gradientRect(5, 4, 1, 1, 1, 0, 0);             // inverted
    // The end column equals the start, so the width is zero.
    s.gradientRect(3, 3, 3, 9, 1, 0, 0);             // empty
    s.roundRect(5, 5, 0, 0, 3, 3);
    s.fourColourBlock(2, 2, -3, 4, 0, 0, 0, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(px(s, x, y), kBack);
    // Far outside, partly outside, huge.
    s.gradientRect(-100000, -100000, 100000, 100000, 1, rgb(1, 1, 1), rgb(1, 1, 1));
    EXPECT_EQ(px(s, 5, 4), 0x010101u);
    // x + w comes to 0 here, so the block ends before column 0, while the huge height runs far
    // past the bottom.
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
    // At (-40, -44), the 48 x 48 icon overlaps only columns 0 to 7 and rows 0 to 3, so (0, 0)
    // takes its red.
    s.image(-40, -44, icon, 255);
    EXPECT_EQ(px(s, 0, 0), 0xFF0000u);
    s.image(2147483600, 3, icon, 255);
    s.text(-1000, -1000, QStringLiteral("x"));
    SUCCEED();
}

// The outline from (0, 0) to (19, 11) covers columns 0 to 18 and rows 0 to 10; it leaves the
// second corner out and does not fill the inside. A corner of 6 cuts the corner pixel, while the
// middles of all four sides are still drawn.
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

// A constant alpha of 128 mixes each icon pixel with the face: red = (255 * 128 + 0x12 * 127) /
// 255, within 1 for rounding.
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

// A corner of 1 or below gives the plain rectangle, and larger corners cut pixels from all four
// corners.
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
    // Zero width gives an empty region, while a corner far larger than a 1 x 1 button still leaves
    // its pixel.
    EXPECT_TRUE(PaintFrame::buttonRegion(0, 10, 5).isEmpty());
    EXPECT_FALSE(PaintFrame::buttonRegion(1, 1, 100).isEmpty());
}

// Theme 4 painted for real at tiny and thin sizes (the focus dots reach
// past a thin image's left edge): nothing may write outside the image.
TEST(ImageSurface, TinySizesPaintSafely)
{
    // The thin sizes, then every size up to 6 x 6, each painted in six states.
    std::vector<QSize> sizes = {{1, 30}, {30, 1}, {3, 12}, {12, 3}, {2, 9}};
    for (int w = 0; w <= 6; ++w)
        for (int h = 0; h <= 6; ++h)
            sizes.push_back({w, h});
    for (const QSize size : sizes)
        for (int state = 0; state < 6; ++state) {
            // States: 0 normal, 1 hover, 2 focus, 3 pressed, 4 pressed with focus, 5 disabled
            // though pressed. The corner takes the state's number, so corners 0 to 5 are tried as
            // well.
            ButtonFields f = launchFields();
            f.Enabled = state != 5;
            f.IsMouseOver = state == 1;
            f.HasFocus = state == 2 || state == 4;
            f.IsPressed = state >= 3;
            f.RoundedValue = state;
            GuardedImage guarded(size);
            ImageSurface s(guarded.view());
            PaintFrame(f, s).PaintButton();
            // The surface must still paint into the guarded memory, or the damage check means
            // nothing.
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

// A colour as three plain ints, for the expected-colour arithmetic and for readable failures.
struct Rgb
{
    int r, g, b;
};

// A linear mix from a (f = 0) to b (f = 1), with each channel rounded by lround, halves away from
// zero: 0 and 255 at 0.5 give 128.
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
    // The block's corner and size, as given to the four-colour primitive, with its corner colours.
    int l, t, w, h;
    Rgb tl, tr, bl, br;
    // Shades down the left and right edges first, then across between them; at (l, t) the result
    // is exactly tl.
    Rgb at(int x, int y) const
    {
        const double down = double(y - t) / h;
        return mix(mix(tl, bl, down), mix(tr, br, down), double(x - l) / w);
    }
};

constexpr Rgb kBlack {0, 0, 0};
// The background surfaceOf sets, as an Rgb.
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

// True when every channel lies within the tolerance.
bool near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance
        && std::abs(a.b - b.b) <= tolerance;
}

std::string str(Rgb c)
{
    return "RGB(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Each probe may be one off in each channel, for steps that round.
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
    // A copy, so the caller's fields stay as they were.
    ButtonFields f = fields;
    // A named family, so that the caption's size and shape do not hang on the platform's default
    // font.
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
        // nearest rounds halves to even, as the caption place does, so the box matches alignment 5
        // with zero offsets.
        const int X = PaintFrame::nearest(400 / 2.0 - tw / 2.0 - 1);
        const int Y = PaintFrame::nearest(87 / 2.0 - th / 2.0 - 1);
        *captionBox = QRect(X - 2, Y - 2, tw + 4, th + 4);
    }
    return s.image();
}

// The four sides of the outline drawn from (l, t) to (r, b): mid-points.
std::vector<Probe> ring(const char* what, int l, int t, int r, int b, Rgb c)
{
    // Column 100 and row 70 keep the side probes clear of the centred caption. Each outline covers
    // up to r - 1 and b - 1, as the outline test showed.
    const int midX = 100, midY = 70;   // away from the caption
    return {{what, midX, t, c}, {what, l, midY, c}, {what, r - 1, midY, c}, {what, midX, b - 1, c}};
}

// Joins two probe lists; the left one is taken by value and returned.
std::vector<Probe> operator+(std::vector<Probe> a, const std::vector<Probe>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The dots of the focus rectangle at 400 x 87, or, without them, the face
// there; and the gaps between the dots.
std::vector<Probe> focusDots(bool drawn, const std::function<Rgb(int, int)>& face)
{
    // The first and last dot of each side at 400 x 87, as the dot test counted them.
    const std::vector<QPoint> dots = {{3, 2}, {395, 2}, {2, 4}, {2, 82}, {3, 83}, {395, 83}, {396, 4}, {396, 82}};
    std::vector<Probe> out;
    // Without dots, the face must show through at those places, in the colour face() gives there.
    for (const QPoint& d : dots)
        out.push_back({drawn ? "dot" : "no dot", d.x(), d.y(), drawn ? kBlack : face(d.x(), d.y())});
    // Places beside dots, which the dotted rectangle never covers.
    for (const QPoint& gap : {QPoint(4, 2), QPoint(2, 5), QPoint(394, 83), QPoint(396, 81)})
        out.push_back({"gap between dots", gap.x(), gap.y(), face(gap.x(), gap.y())});
    return out;
}

} // namespace

// Every state of theme 4 at the launcher's size (400 x 87, corner 1): T = 29,
// M = 200, N = 199.
TEST(Theme4, EveryStateInPixels)
{
    // The values derived in the split test for this size.
    const int W = 400, H = 87, T = 29, M = 200, N = 199;
    // Normal look: two bands inside a grey and a near-white outline.
    const Rgb up1 {207, 211, 218}, up2 {193, 198, 207}, low1 {180, 187, 197}, low2 {231, 240, 241};
    // The upper band runs from row 1 towards T and leaves row T to the lower band.
    auto upper = [&](int y) { return band(up1, up2, 1, T, y); };
    // The lower band runs from row T towards H - 2 and ends in the colour given: low2 in the
    // normal look, cream with focus.
    auto lower = [&](Rgb to, int y) { return band(low1, to, T, H - 2, y); };
    const std::vector<Probe> normalBands = {
        {"upper band", 20, 2, upper(2)},        {"upper band", 380, 15, upper(15)},
        {"upper band", 20, 28, upper(28)},      {"lower band, first row", 20, T, low1},
        {"lower band", 380, 60, lower(low2, 60)}, {"lower band", 20, 83, lower(low2, 83)},
    };
    // The outer outline stops at W - 2 and H - 2, so theme 4 leaves the last column and row as the
    // surface had them.
    const std::vector<Probe> untouched = {{"column W - 1 unpainted", W - 1, 43, kUnpainted},
                                          {"row H - 1 unpainted", 200, H - 1, kUnpainted}};
    const std::vector<Probe> normal = normalBands + ring("outer outline", 0, 0, W - 1, H - 1, {174, 176, 180})
        + ring("inner outline", 1, 1, W - 2, H - 2, {232, 234, 237}) + untouched;

    // Focus: the bands again, the lower one into cream, over the inner outline.
    const Rgb cream {255, 241, 199};
    // No inner outline here. The bands reach row 1 and column 1, and the lower band also covers W
    // - 3 and H - 3, where the normal look draws its inner outline.
    const std::vector<Probe> focus = ring("tan outline", 0, 0, W - 1, H - 1, {216, 201, 149})
        + std::vector<Probe> {{"upper band over the inner outline", 100, 1, up1},
                              {"lower band over the inner outline", 1, 70, lower(cream, 70)},
                              {"lower band over the inner outline", W - 3, 70, lower(cream, 70)},
                              {"lower band over the inner outline", 100, H - 3, lower(cream, H - 3)},
                              {"lower band", 380, 60, lower(cream, 60)}, {"upper band", 380, 15, upper(15)}}
        + untouched;

    // Hover: four quarters to the last row, one tan outline.
    const Quarter h1 {1, 1, M, T, {255, 253, 228}, {254, 253, 232}, {255, 231, 145}, {255, 233, 169}};
    // Each quarter is a four-colour block with corners in tl, tr, bl, br order. The lower pair
    // runs H - T rows, down to the last row, and over the inner outline's place.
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
    // The same geometry as hover, here inside two outlines; the upper probes keep off row 1, which
    // the inner outline covers.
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
    // A single outline, so the bands show at row 1 and column 1.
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
        // The face where no outline covers it, for focusDots. to is copied into the returned
        // function, which is called after normalFace has returned.
        return [&, to](int, int y) { return y < T ? upper(y) : lower(to, y); };
    };
    auto quarters = [&](const Quarter& q1, const Quarter& q2, const Quarter& q3, const Quarter& q4) {
        // Rows above T take the upper pair and columns left of M the left pair, so the later-drawn
        // quarters own row T and column M.
        return [=](int x, int y) {
            return (y < T ? (x < M ? q1 : q2) : (x < M ? q3 : q4)).at(x, y);
        };
    };
    const auto disabledFace = [&](int, int y) {
        return y < T ? band(dUp1, dUp2, 1, T, y) : band(dLow1, dLow2, T, H - 2, y);
    };

    // kFore and kDisabledCaption, written as red, green, blue.
    const Rgb fore {9, 41, 96}, disabledCaption {183, 182, 186};
    struct Row
    {
        const char* name;
        bool enabled, pressed, over, focus, dotted;
        std::vector<Probe> probes;
        Rgb caption;
    };
    const auto hoverFace = quarters(h1, h2, h3, h4), pressedFace = quarters(p1, p2, p3, p4);
    // Hover hides the focus look and its dots. The pressed look shows dots only with focus. A
    // disabled button shows the disabled look with no dots and no effect, though every flag is
    // set.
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
        // Strokes are counted loosely, within 6 of the caption colour and 8 of white, because
        // anti-aliased edges blend. More than 20 inside the box show the caption was drawn, and
        // none may fall outside it.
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
    // 0 and 10 lie just outside themes 1 to 9, and -1 lies below them.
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
                // 2 * 197 + 2 * 40 = 474, the dot count from the dot test; any other
                // non-background pixel would be face, icon or caption.
                EXPECT_EQ(dots, over && dotted ? 2 * 197 + 2 * 40 : 0) << over << dotted;
                if (over && dotted)
                    expectProbes(img, focusDots(true, [](int, int) { return kUnpainted; }));
            }
    }
}

// --- every other theme in pixels --------------------------------------------
//
// Themes 1 to 3 and 5 to 9 at 400 x 87 (corner 1, no caption), each look
// probed where its colours show: the bands and quarters of its face, its
// strips and lines, and its outlines. The colours are the looks' own figures,
// shaded by the same rules as theme 4's.

namespace {

// A horizontal band from `left` (c1) towards `right` (c2, not painted).
Rgb hband(Rgb c1, Rgb c2, int left, int right, int x)
{
    return mix(c1, c2, double(x - left) / (right - left));
}

// The five looks probed for each theme.
enum class State { Normal, Hover, Focus, Pressed, Disabled };

struct LookProbes
{
    State state;
    std::vector<Probe> probes;
};

// The outline drawn from (l, t) to (r, b) in colour c, at the middle of each
// side (the corners are the platform's; row 41 and column 100 fall between
// the focus dots).
std::vector<Probe> outline(const char* what, int l, int t, int r, int b, Rgb c)
{
    // Probes at column 100 and row 41, near the middle of each side.
    const int midX = 100, midY = 41;
    return {{what, midX, t, c}, {what, l, midY, c}, {what, r - 1, midY, c}, {what, midX, b - 1, c}};
}

// paintTheme4 paints whatever theme the fields name. The caption is cleared so that no probe lands
// on text.
QImage paintLook(int theme, State state)
{
    ButtonFields f = launchFields();
    f.Theme = theme;
    f.Caption.clear();
    f.Enabled = state != State::Disabled;
    // A disabled button ignores every flag; the others set one flag each.
    f.IsMouseOver = state == State::Hover || state == State::Disabled;
    f.HasFocus = state == State::Focus || state == State::Disabled;
    f.IsPressed = state == State::Pressed || state == State::Disabled;
    return paintTheme4(f);
}

// The size at which every look below is painted.
constexpr int W = 400, H = 87;

// S is the row where the normal lower band starts and P the row where the pressed one starts. The
// lit looks keep the normal face and change strips, lines and outline.
std::vector<LookProbes> theme1()
{
    const int S = 44, P = 42;
    const Rgb navy {45, 80, 130};
    // The normal bands at one column: the upper band from row 3 towards S, the lower from S
    // towards H - 3.
    const auto normalBands = [&](int x) {
        return std::vector<Probe> {
            {"upper band", x, 20, band({253, 254, 254}, {227, 235, 243}, 3, S, 20)},
            {"lower band, first row", x, S, {208, 220, 235}},
            {"lower band", x, 70, band({208, 220, 235}, {166, 184, 207}, S, H - 3, 70)}};
    };
    // The normal look also has three lines across the top, strips at columns 1 and 2 mirrored at W
    // - 3 and W - 4, a line at H - 3, and an unpainted last row.
    const auto normal = normalBands(100) + normalBands(300) + std::vector<Probe> {
        {"top line 1", 100, 1, {213, 222, 236}}, {"top line 2", 100, 2, {249, 253, 255}},
        {"top line 3", 100, 3, {243, 248, 255}},
        {"outer strip", 1, 41, band({223, 232, 245}, {152, 173, 209}, 1, H - 2, 41)},
        {"outer strip", W - 3, 41, band({223, 232, 245}, {152, 173, 209}, 1, H - 2, 41)},
        {"inner strip", 2, 41, band({249, 252, 255}, {205, 215, 228}, 2, H - 2, 41)},
        {"inner strip", W - 4, 41, band({249, 252, 255}, {205, 215, 228}, 2, H - 2, 41)},
        {"bottom line", 100, H - 3, {144, 168, 205}},
        {"row H - 1 unpainted", 100, H - 1, kUnpainted}}
        + outline("navy outline", 0, 0, W - 1, H - 1, navy);
    // The lit looks' strip colours, their lines at rows 1, 2, H - 4 and H - 3, and the outline.
    struct Lines { Rgb outerTop, outerBottom, innerTop, innerBottom, l1, l2, l3, l4, ring; };
    // The lit strips span other rows than the normal ones: the outer strip from row 2 and the
    // inner strip from row 1 to H - 1.
    const auto lit = [&](const Lines& c) {
        return normalBands(100) + std::vector<Probe> {
            {"outer strip", 1, 41, band(c.outerTop, c.outerBottom, 2, H - 2, 41)},
            {"outer strip", W - 3, 41, band(c.outerTop, c.outerBottom, 2, H - 2, 41)},
            {"inner strip", 2, 41, band(c.innerTop, c.innerBottom, 1, H - 1, 41)},
            {"inner strip", W - 4, 41, band(c.innerTop, c.innerBottom, 1, H - 1, 41)},
            {"line at row 1", 100, 1, c.l1}, {"line at row 2", 100, 2, c.l2},
            {"line at row H - 4", 100, H - 4, c.l3}, {"line at row H - 3", 100, H - 3, c.l4}}
            + outline("outline", 0, 0, W - 1, H - 1, c.ring);
    };
    const Lines hover {{245, 232, 161}, {218, 121, 38}, {245, 232, 161}, {230, 170, 69},
                       {245, 232, 161}, {239, 207, 134}, {241, 184, 96}, {218, 121, 38}, navy};
    const Lines focus {{113, 161, 217}, {85, 138, 202}, {163, 185, 224}, {128, 161, 210},
                       {139, 192, 234}, {163, 185, 224}, {94, 129, 188}, {63, 109, 177}, {45, 86, 176}};
    const Rgb blueGrey {119, 146, 186};
    // The pressed face swaps the bands: the normal lower colours run above row P and the upper
    // colours below it. The upper band also covers the inner strip's column.
    const auto pressed = std::vector<Probe> {
        {"upper band, reversed", 100, 20, band({166, 184, 207}, {208, 220, 235}, 3, P, 20)},
        {"upper band over the inner strip", 2, 20, band({166, 184, 207}, {208, 220, 235}, 3, P, 20)},
        {"lower band, first row", 100, P, {227, 235, 243}},
        {"lower band", 300, 70, band({227, 235, 243}, {253, 254, 254}, P, H - 2, 70)},
        {"line at row 1", 100, 1, {213, 222, 236}}, {"line at row 2", 100, 2, blueGrey},
        {"line at column 1", 1, 41, blueGrey}, {"line at column W - 3", W - 3, 41, blueGrey},
        {"line at row H - 3", 100, H - 3, {217, 233, 255}}}
        + outline("navy outline", 0, 0, W - 1, H - 1, navy);
    // A flat face. The white inner outline is drawn only to W - 3 and H - 3, so its side probes
    // sit at W - 4 and H - 4.
    const auto disabled = std::vector<Probe> {{"flat face", 100, 41, {240, 240, 240}},
                                              {"flat face", W - 3, 41, {240, 240, 240}}}
        + outline("grey outline", 0, 0, W - 1, H - 1, {198, 197, 201})
        + outline("white inner outline", 1, 1, W - 3, H - 3, {255, 255, 255});
    return {{State::Normal, normal}, {State::Hover, lit(hover)}, {State::Focus, lit(focus)},
            {State::Pressed, pressed}, {State::Disabled, disabled}};
}

// U ends the upper band and B starts a row of four glow tiles. S is the tiles' height (B + S = H,
// so they reach the last row) and Q their width; the third and fourth tiles start at 199 and 299.
std::vector<LookProbes> theme2()
{
    const int U = 44, B = 58, S = 29, Q = 100, third = 199, fourth = 299;
    struct Colours { Rgb upperTop, upperBottom, middleTop, glowTop, outerGlow, innerGlow; };
    // The two outer tiles shade towards outerGlow at their outer bottom corners, and the inner two
    // shade evenly down to innerGlow.
    const auto face = [&](const Colours& c) {
        const Quarter t1 {0, B, Q, S, c.glowTop, c.glowTop, c.outerGlow, c.innerGlow};
        const Quarter t2 {Q, B, Q, S, c.glowTop, c.glowTop, c.innerGlow, c.innerGlow};
        const Quarter t3 {third, B, Q, S, c.glowTop, c.glowTop, c.innerGlow, c.innerGlow};
        const Quarter t4 {fourth, B, Q, S, c.glowTop, c.glowTop, c.innerGlow, c.outerGlow};
        return std::vector<Probe> {
            {"upper band", 100, 20, band(c.upperTop, c.upperBottom, 0, U, 20)},
            {"upper band, first row", 300, 0, c.upperTop},
            {"middle band", 100, 50, band(c.middleTop, c.glowTop, U, B, 50)},
            {"middle band, first row", 300, U, c.middleTop},
            {"tile 1", 20, 80, t1.at(20, 80)}, {"tile 1, last row", 5, H - 1, t1.at(5, H - 1)},
            {"tile 2", 150, 75, t2.at(150, 75)}, {"tile 3", 250, 80, t3.at(250, 80)},
            {"tile 4", 380, 80, t4.at(380, 80)}, {"tile 4, last row", W - 2, H - 1, t4.at(W - 2, H - 1)}};
    };
    // The upper band's colours, shared by three looks; the pressed look starts from another top
    // colour.
    const Rgb top {196, 204, 204}, bottom {85, 100, 119};
    // The upper band again from another top, then one lower band from black over rows U to H.
    const auto disabled = std::vector<Probe> {
        {"upper band", 100, 20, band({182, 193, 195}, bottom, 0, U, 20)},
        {"lower band", 100, 70, band({0, 0, 0}, {50, 50, 54}, U, H, 70)},
        {"lower band", 380, H - 1, band({0, 0, 0}, {50, 50, 54}, U, H, H - 1)}};
    return {
        {State::Normal, face({top, bottom, {0, 0, 0}, {13, 29, 51}, {9, 20, 35}, {25, 79, 111}})},
        {State::Hover, face({top, bottom, {10, 39, 52}, {16, 64, 84}, {10, 39, 52}, {84, 172, 188}})},
        {State::Focus, face({top, bottom, {10, 39, 52}, {16, 64, 84}, {10, 39, 52}, {52, 128, 160}})},
        {State::Pressed,
         face({{182, 193, 195}, bottom, {0, 0, 0}, {17, 39, 70}, {9, 20, 35}, {44, 141, 196}})},
        {State::Disabled, disabled}};
}

// M splits the bands. Every look shares the border, two white rings, white points at (3, 3) and (W
// - 5, H - 5), and a last column and row painted white; the looks differ only in their four band
// colours.
std::vector<LookProbes> theme3()
{
    const int M = 42;
    const Rgb white {255, 255, 255};
    const auto face = [&](Rgb A, Rgb Bc, Rgb C, Rgb D) {
        return std::vector<Probe> {
            {"upper band, first row", 100, 3, A},
            {"upper band", 100, 20, band(A, Bc, 3, M, 20)},
            {"upper band", W - 5, 30, band(A, Bc, 3, M, 30)},
            {"lower band, first row", 100, M, C},
            {"lower band", 3, 60, band(C, D, M, H - 4, 60)},
            {"lower band", 300, H - 5, band(C, D, M, H - 4, H - 5)},
            {"white point", 3, 3, white}, {"white point", W - 5, H - 5, white},
            {"column W - 1 erased white", W - 1, 41, white},
            {"row H - 1 erased white", 100, H - 1, white}}
            + outline("border", 0, 0, W - 1, H - 1, {161, 189, 207})
            + outline("white ring", 1, 1, W - 2, H - 2, white)
            + outline("white ring", 2, 2, W - 3, H - 3, white);
    };
    return {
        {State::Normal, face({246, 249, 251}, {168, 208, 229}, {146, 193, 217}, {213, 236, 247})},
        {State::Hover, face({245, 249, 252}, {122, 183, 222}, {78, 153, 200}, {162, 217, 252})},
        {State::Focus, face({245, 249, 252}, {148, 197, 222}, {123, 179, 209}, {162, 217, 252})},
        {State::Pressed, face({239, 245, 251}, {97, 162, 214}, {78, 149, 205}, {162, 202, 235})},
        {State::Disabled, face({246, 249, 251}, {168, 208, 229}, {163, 203, 223}, {213, 236, 247})}};
}

// Four quarters, M wide and N high, with the right pair mirroring the left pair's outer and inner
// colours. Strips run down the sides, and a top line and bottom band shade from the edges to the
// centre and back.
std::vector<LookProbes> theme5()
{
    const int M = 200, N = 42;
    struct Colours
    {
        Rgb uot, uit, uob, uib, lot, lit, lob, lib;   // upper / lower, outer / inner, top / bottom
        Rgb stripUpperTop, stripUpperBottom, stripLowerTop, stripLowerBottom;
        Rgb edgeOuter, edgeCentre, outline;
    };
    const auto face = [&](const Colours& c) {
        const Quarter ul {1, 1, M, N, c.uot, c.uit, c.uob, c.uib};
        const Quarter ll {1, N, M, N, c.lot, c.lit, c.lob, c.lib};
        // ur swaps the outer and inner colours, so the face mirrors about column M.
        const Quarter ur {M, 1, M, N, c.uit, c.uot, c.uib, c.uob};
        const Quarter lr {M, N, M, N, c.lit, c.lot, c.lib, c.lob};
        return std::vector<Probe> {
            {"upper left quarter", 60, 20, ul.at(60, 20)},
            {"upper right quarter wins column M", M, 30, ur.at(M, 30)},
            {"upper right quarter", 350, 10, ur.at(350, 10)},
            {"lower left quarter wins row N", 60, N, ll.at(60, N)},
            {"lower left quarter", 150, 70, ll.at(150, 70)},
            {"lower right quarter", 300, 60, lr.at(300, 60)},
            {"left strip, upper", 1, 20, band(c.stripUpperTop, c.stripUpperBottom, 0, N, 20)},
            {"left strip, lower", 1, 60, band(c.stripLowerTop, c.stripLowerBottom, N, H, 60)},
            {"right strip, upper", W - 3, 20, band(c.stripUpperTop, c.stripUpperBottom, 0, N, 20)},
            {"right strip, lower", W - 1, 60, band(c.stripLowerTop, c.stripLowerBottom, N, H, 60)},
            {"top line, left half", 100, 1, hband(c.edgeOuter, c.edgeCentre, 0, M, 100)},
            {"top line, right half", 300, 1, hband(c.edgeCentre, c.edgeOuter, M, W, 300)},
            {"bottom band, left half", 60, H - 1, hband(c.edgeOuter, c.edgeCentre, 0, M, 60)},
            {"bottom band, right half", 250, H - 3, hband(c.edgeCentre, c.edgeOuter, M, W, 250)}}
            + outline("outline", 0, 0, W - 1, H - 1, c.outline);
    };
    const Colours normal {{213, 213, 214}, {239, 239, 239}, {193, 194, 195}, {234, 234, 234},
                          {178, 177, 180}, {228, 229, 228}, {195, 195, 198}, {236, 236, 236},
                          {251, 251, 251}, {226, 226, 226}, {219, 220, 220}, {221, 242, 248},
                          {200, 200, 202}, {255, 255, 255}, {99, 99, 99}};
    const Colours hover {{183, 226, 249}, {220, 244, 248}, {153, 216, 250}, {228, 253, 254},
                         {128, 207, 250}, {220, 253, 254}, {161, 221, 254}, {224, 255, 252},
                         {254, 254, 254}, {196, 231, 250}, {170, 217, 246}, {170, 228, 252},
                         {181, 232, 253}, {231, 255, 251}, {32, 87, 170}};
    const Colours focus {{168, 198, 223}, {227, 244, 248}, {152, 189, 217}, {236, 253, 254},
                         {126, 173, 207}, {234, 254, 254}, {161, 195, 222}, {237, 255, 255},
                         {254, 254, 254}, {195, 217, 234}, {169, 201, 227}, {168, 206, 227},
                         {180, 213, 230}, {249, 252, 253}, {32, 87, 170}};
    const Colours pressed {{142, 179, 209}, {218, 239, 248}, {120, 165, 200}, {224, 245, 253},
                           {85, 142, 186}, {217, 244, 253}, {129, 170, 205}, {225, 246, 254},
                           {245, 248, 251}, {179, 205, 226}, {138, 181, 212}, {143, 188, 213},
                           {158, 197, 219}, {249, 252, 253}, {32, 87, 170}};
    // A flat face under a grey and a white outline.
    const auto disabled = std::vector<Probe> {{"flat face", 100, 41, {238, 238, 238}},
                                              {"flat face", W - 1, 60, {238, 238, 238}}}
        + outline("grey outline", 0, 0, W - 1, H - 1, {178, 178, 178})
        + outline("white outline", 1, 1, W - 2, H - 2, {255, 255, 255});
    return {{State::Normal, face(normal)}, {State::Hover, face(hover)}, {State::Focus, face(focus)},
            {State::Pressed, face(pressed)}, {State::Disabled, disabled}};
}

// M splits the halves. The pressed look uses three columns of tiles: Q wide from column 1, 200
// wide from Q, and Q wide from L, in two rows ending at M + lowerH = 84.
std::vector<LookProbes> theme6()
{
    const int M = 42, Q = 100, L = 299, lowerH = 42;
    const Rgb silverUp1 {247, 249, 250}, silverUp2 {236, 238, 240};
    const Rgb silverLow1 {220, 226, 232}, silverLow2 {237, 240, 242};
    const Rgb normalLow1 {184, 191, 200}, normalLow2 {231, 234, 236};
    struct Strips { Rgb up1, up2, low1, low2; };
    // Strip probes at column 1 and W - 3 for the upper halves, and at 1 and W - 1 for the lower.
    const auto strips = [&](const Strips& left, const Strips& right) {
        return std::vector<Probe> {
            {"left strip, upper", 1, 20, band(left.up1, left.up2, 0, M, 20)},
            {"left strip, lower", 1, 60, band(left.low1, left.low2, M, H, 60)},
            {"right strip, upper", W - 3, 20, band(right.up1, right.up2, 0, M, 20)},
            {"right strip, lower", W - 1, 60, band(right.low1, right.low2, M, H, 60)}};
    };
    const Strips silver {silverUp1, silverUp2, silverLow1, silverLow2};
    const auto normal = std::vector<Probe> {
        {"upper half", 100, 20, band({250, 250, 250}, {224, 225, 225}, 0, M, 20)},
        {"lower half, first row", 300, M, normalLow1},
        {"lower half", 100, 70, band(normalLow1, normalLow2, M, H, 70)}}
        + strips(silver, silver) + outline("slate outline", 0, 0, W - 1, H - 1, {75, 86, 93});
    // Hover and focus: new half colours, a line at H - 3 and a blue outline; focus has its own
    // left strips beside the silver right ones.
    const auto lit = [&](Rgb up1, Rgb up2, Rgb low1, Rgb low2, const Strips& left,
                         const Strips& right, Rgb line) {
        return std::vector<Probe> {
            {"upper half", 100, 20, band(up1, up2, 0, M, 20)},
            {"lower half", 100, 60, band(low1, low2, M, H, 60)},
            {"lower half", 300, 80, band(low1, low2, M, H, 80)},
            {"line at row H - 3", 100, H - 3, line}}
            + strips(left, right) + outline("blue outline", 0, 0, W - 1, H - 1, {31, 87, 168});
    };
    const Strips hoverStrips {{255, 255, 255}, {239, 255, 255}, {216, 251, 255}, {235, 255, 255}};
    const Strips focusLeft {{239, 247, 252}, {226, 240, 248}, {206, 230, 246}, {221, 242, 248}};
    const Quarter ul {1, 1, Q, M, {222, 245, 255}, {243, 255, 255}, {138, 204, 237}, {155, 226, 255}};
    const Quarter um {Q, 1, 200, M, {243, 255, 255}, {243, 255, 255}, {155, 226, 255}, {155, 226, 255}};
    const Quarter ur {L, 1, Q, M, {243, 255, 255}, {222, 245, 255}, {155, 226, 255}, {138, 204, 237}};
    const Quarter ll {1, M, Q, lowerH, {79, 161, 210}, {93, 181, 226}, {160, 214, 245}, {177, 233, 255}};
    const Quarter lm {Q, M, 200, lowerH, {93, 181, 226}, {93, 181, 226}, {177, 233, 255}, {177, 233, 255}};
    const Quarter lr {L, M, Q, lowerH, {93, 181, 226}, {79, 161, 210}, {177, 233, 255}, {160, 214, 245}};
    const Strips pressedStrips {{199, 223, 242}, {127, 190, 226}, {67, 148, 200}, {138, 193, 227}};
    // Below row 84 the tiles end, and the normal lower half shows through.
    const auto pressed = std::vector<Probe> {
        {"upper left tile", 50, 20, ul.at(50, 20)}, {"upper middle tile", 200, 30, um.at(200, 30)},
        {"upper right tile", 350, 20, ur.at(350, 20)},
        {"lower left tile wins row M", 50, M, ll.at(50, M)},
        {"lower middle tile", 200, 60, lm.at(200, 60)}, {"lower right tile", 350, 70, lr.at(350, 70)},
        {"line at row 1", 100, 1, {145, 192, 223}}, {"line at row H - 3", 100, H - 3, {145, 192, 223}},
        {"the normal lower half below the tiles", 100, H - 1, band(normalLow1, normalLow2, M, H, H - 1)}}
        + strips(pressedStrips, pressedStrips)
        + outline("blue outline", 0, 0, W - 1, H - 1, {31, 87, 168});
    const auto disabled = std::vector<Probe> {{"flat face", 100, 41, {238, 238, 238}},
                                              {"flat face", W - 1, 60, {238, 238, 238}}}
        + outline("grey outline", 0, 0, W - 1, H - 1, {178, 178, 178})
        + outline("near-white outline", 1, 1, W - 2, H - 2, {250, 250, 250});
    return {
        {State::Normal, normal},
        {State::Hover, lit({252, 255, 255}, {207, 247, 255}, {138, 215, 255}, {220, 255, 255},
                           hoverStrips, hoverStrips, {191, 255, 255})},
        {State::Focus, lit({254, 255, 255}, {207, 231, 245}, {144, 197, 241}, {206, 244, 246},
                           focusLeft, silver, {185, 253, 247})},
        {State::Pressed, pressed},
        {State::Disabled, disabled}};
}

// Themes 9, 8 and 7: a face of one band, and rings of eight lines inside the
// border.
struct RingTheme
{
    Rgb normalTop, normalBottom, pressedTop, pressedBottom, border;
    std::array<Rgb, 8> hover, focus, pressed;
};

// Normal is the face alone, visible at row 1 and column 2, where the other looks put rings. Hover,
// focus and pressed add eight lines: the outer ring at rows 1 and H - 3 and columns 1 and W - 3,
// and the inner ring one step further in.
std::vector<LookProbes> ringTheme(const RingTheme& t)
{
    const auto face = [&](Rgb top, Rgb bottom) {
        return std::vector<Probe> {{"face", 100, 20, band(top, bottom, 0, H, 20)},
                                   {"face", 300, 60, band(top, bottom, 0, H, 60)},
                                   {"face, last row", 200, H - 1, band(top, bottom, 0, H, H - 1)}}
            + outline("border", 0, 0, W - 1, H - 1, t.border);
    };
    // lines chooses how many of the eight probes to keep, outer ring first.
    const auto rings = [&](const std::array<Rgb, 8>& c, int lines) {
        const std::vector<Probe> all = {
            {"outer top line", 100, 1, c[0]},      {"outer left line", 1, 41, c[1]},
            {"outer bottom line", 100, H - 3, c[2]}, {"outer right line", W - 3, 41, c[3]},
            {"inner top line", 100, 2, c[4]},      {"inner left line", 2, 41, c[5]},
            {"inner bottom line", 100, H - 4, c[6]}, {"inner right line", W - 4, 41, c[7]}};
        return std::vector<Probe>(all.begin(), all.begin() + lines);
    };
    const Rgb flat {245, 244, 234};
    const auto disabled = std::vector<Probe> {{"flat face", 100, 41, flat}, {"flat face", 1, 41, flat},
                                              {"flat face", 100, 2, flat}}
        + outline("border", 0, 0, W - 1, H - 1, {201, 199, 186});
    auto pressed = face(t.pressedTop, t.pressedBottom) + rings(t.pressed, 8);
    return {{State::Normal,
             face(t.normalTop, t.normalBottom)
                 + std::vector<Probe> {{"no ring", 100, 1, band(t.normalTop, t.normalBottom, 0, H, 1)},
                                       {"no ring", 2, 41, band(t.normalTop, t.normalBottom, 0, H, 41)}}},
            {State::Hover, face(t.normalTop, t.normalBottom) + rings(t.hover, 8)},
            {State::Focus, face(t.normalTop, t.normalBottom) + rings(t.focus, 8)},
            {State::Pressed, pressed},
            {State::Disabled, disabled}};
}

// Theme 9's pressed look differs from the shared one: only the outer ring, all white, with the
// face showing where the inner ring would be.
std::vector<LookProbes> theme9()
{
    const Rgb white {255, 255, 255};
    // The pressed array stays empty, because its probes are replaced below.
    RingTheme t {{255, 255, 255}, {198, 197, 215}, {172, 171, 189}, {255, 255, 255}, {0, 60, 116}, {}, {}, {}};
    t.hover = {Rgb {255, 240, 207}, {250, 195, 88}, {229, 151, 0}, {252, 202, 105},
               {253, 216, 137}, {251, 200, 96}, {248, 179, 48}, {250, 199, 97}};
    t.focus = {Rgb {206, 231, 255}, {160, 190, 236}, {105, 130, 238}, {156, 187, 235},
               {188, 212, 246}, {255, 255, 255}, {137, 173, 228}, {255, 255, 255}};
    std::vector<LookProbes> looks = ringTheme(t);
    // Pressed: the outer ring only, in white; the inner one is the face's.
    const auto face = [&](int y) { return band({172, 171, 189}, white, 0, H, y); };
    // Index 3 is the pressed look, in the order ringTheme returns the states.
    looks[3].probes = std::vector<Probe> {{"face", 100, 20, face(20)},
                                          {"face", 300, 60, face(60)},
                                          {"outer top line", 100, 1, white},
                                          {"outer left line", 1, 41, white},
                                          {"outer bottom line", 100, H - 3, white},
                                          {"outer right line", W - 3, 41, white},
                                          {"no inner ring", 100, 2, face(2)},
                                          {"no inner ring", 2, 41, face(41)},
                                          {"no inner ring", W - 4, 41, face(41)}}
        + outline("border", 0, 0, W - 1, H - 1, t.border);
    return looks;
}

std::vector<LookProbes> theme8()
{
    // All five looks follow the shared ring rules.
    RingTheme t {{254, 255, 242}, {243, 238, 219}, {238, 230, 210}, {236, 228, 206}, {55, 98, 6}, {}, {}, {}};
    t.hover = {Rgb {252, 197, 149}, {232, 170, 118}, {207, 114, 37}, {231, 166, 111},
               {237, 190, 150}, {231, 166, 111}, {227, 145, 79}, {231, 171, 119}};
    t.focus = {Rgb {194, 209, 143}, {160, 199, 103}, {168, 167, 102}, {161, 198, 104},
               {177, 203, 128}, {155, 196, 95}, {144, 193, 84}, {152, 195, 93}};
    t.pressed = {Rgb {223, 205, 180}, {227, 212, 191}, {248, 244, 228}, {238, 229, 207},
                 {231, 217, 195}, {232, 220, 198}, {242, 236, 216}, {237, 228, 207}};
    return ringTheme(t);
}

std::vector<LookProbes> theme7()
{
    RingTheme t {{252, 252, 251}, {240, 240, 234}, {229, 228, 221}, {226, 226, 218}, {0, 60, 116}, {}, {}, {}};
    t.hover = {Rgb {255, 240, 207}, {250, 195, 88}, {229, 151, 0}, {252, 202, 105},
               {253, 216, 137}, {251, 200, 96}, {248, 179, 48}, {250, 199, 97}};
    t.focus = {Rgb {206, 231, 255}, {156, 187, 234}, {105, 130, 238}, {156, 187, 235},
               {188, 212, 246}, {157, 188, 235}, {137, 173, 228}, {157, 187, 235}};
    t.pressed = {Rgb {209, 204, 193}, {215, 212, 203}, {242, 241, 238}, {228, 227, 219},
                 {220, 216, 207}, {221, 219, 211}, {234, 233, 227}, {227, 226, 219}};
    return ringTheme(t);
}

// Names a state for the trace messages.
const char* stateName(State s)
{
    switch (s) {
    case State::Normal: return "normal";
    case State::Hover: return "hover";
    case State::Focus: return "focus";
    case State::Pressed: return "pressed";
    case State::Disabled: return "disabled";
    }
    return "";
}

} // namespace

// Each theme must supply all five looks; each look is painted on its own and checked at its
// probes.
TEST(Themes, EveryStateOfEveryOtherThemeInPixels)
{
    const std::vector<std::pair<int, std::vector<LookProbes>>> themes = {
        {1, theme1()}, {2, theme2()}, {3, theme3()}, {5, theme5()},
        {6, theme6()}, {7, theme7()}, {8, theme8()}, {9, theme9()}};
    for (const auto& [theme, looks] : themes) {
        ASSERT_EQ(looks.size(), 5u) << "theme " << theme;
        for (const LookProbes& look : looks) {
            SCOPED_TRACE(testing::Message() << "theme " << theme << ", " << stateName(look.state));
            expectProbes(paintLook(theme, look.state), look.probes);
        }
    }
}
