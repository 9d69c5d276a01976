// The painting frame and theme 4, step by step on a recording surface, and
// the pixels of the image surface's primitives (clipping included).
#include "launcher/PaintFrame.h"
#include "launcher/PaintSurface.h"
#include "RecordingSurface.h"
#include "launcher/Themes.h"
#include "controls/OleColor.h"

#include "GuardedImage.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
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

Step grad(int l, int t, int r, int b, quint32 c1, quint32 c2)
{
    return {K::Gradient, {l, t, r, b, 1, 0}, {c1, c2}, {}};
}
Step quarter(int l, int t, int w, int h, quint32 tl, quint32 tr, quint32 bl, quint32 br)
{
    return {K::FourColour, {l, t, w, h, 0, 0}, {tl, tr, bl, br}, {}};
}
Step outline(int l, int t, int r, int b, int e, quint32 c)
{
    return {K::RoundRect, {l, t, r, b, e, e}, {c}, {}};
}

std::vector<Step> normalLook(int W, int H, int R)
{
    const int T = PaintFrame::nearest(H / 3.0);
    return {grad(1, 1, W - 2, T, rgb(207, 211, 218), rgb(193, 198, 207)),
            grad(1, T, W - 1, H - 2, rgb(180, 187, 197), rgb(231, 240, 241)),
            outline(0, 0, W - 1, H - 1, R, rgb(174, 176, 180)),
            outline(1, 1, W - 2, H - 2, R, rgb(232, 234, 237))};
}

std::vector<Step> hoverLook(int W, int H, int R)
{
    const int T = PaintFrame::nearest(H / 3.0), M = PaintFrame::nearest(W / 2.0),
              N = PaintFrame::nearest(W / 2.0 - 1);
    return {quarter(1, 1, M, T, rgb(255, 253, 228), rgb(254, 253, 232), rgb(255, 231, 145), rgb(255, 233, 169)),
            quarter(M, 1, N, T, rgb(255, 253, 228), rgb(255, 253, 228), rgb(255, 233, 169), rgb(255, 231, 145)),
            quarter(1, T, M, H - T, rgb(255, 213, 69), rgb(255, 213, 94), rgb(255, 230, 148), rgb(255, 241, 199)),
            quarter(M, T, N, H - T, rgb(255, 213, 94), rgb(255, 213, 69), rgb(255, 241, 199), rgb(255, 230, 148)),
            outline(0, 0, W - 1, H - 1, R, rgb(216, 201, 149))};
}

std::vector<Step> focusLook(int W, int H, int R)
{
    const int T = PaintFrame::nearest(H / 3.0);
    return {grad(1, 1, W - 2, T, rgb(207, 211, 218), rgb(193, 198, 207)),
            grad(1, T, W - 1, H - 2, rgb(180, 187, 197), rgb(255, 241, 199)),
            outline(0, 0, W - 1, H - 1, R, rgb(216, 201, 149))};
}

std::vector<Step> pressedLook(int W, int H, int R)
{
    const int T = PaintFrame::nearest(H / 3.0), M = PaintFrame::nearest(W / 2.0),
              N = PaintFrame::nearest(W / 2.0 - 1);
    return {quarter(1, 1, M, T, rgb(243, 175, 105), rgb(254, 192, 107), rgb(247, 161, 101), rgb(255, 181, 102)),
            quarter(M, 1, N, T, rgb(254, 192, 107), rgb(243, 175, 105), rgb(255, 181, 102), rgb(247, 161, 101)),
            quarter(1, T, M, H - T, rgb(253, 151, 62), rgb(255, 169, 78), rgb(254, 196, 114), rgb(255, 209, 137)),
            quarter(M, T, N, H - T, rgb(255, 169, 78), rgb(253, 151, 62), rgb(255, 209, 137), rgb(254, 196, 114)),
            outline(0, 0, W - 1, H - 1, R, rgb(197, 155, 96)),
            outline(1, 1, W - 2, H - 2, R, rgb(232, 183, 114))};
}

std::vector<Step> disabledLook(int W, int H, int R)
{
    const int T = PaintFrame::nearest(H / 3.0);
    return {grad(1, 1, W - 2, T, rgb(240, 240, 240), rgb(230, 230, 230)),
            grad(1, T, W - 1, H - 2, rgb(225, 225, 225), rgb(240, 240, 240)),
            outline(0, 0, W - 1, H - 1, R, rgb(198, 197, 201))};
}

std::vector<Step> dots(int W, int H)
{
    std::vector<Step> out;
    auto px = [&](int x, int y) { out.push_back({K::Pixel, {x, y, 0, 0, 0, 0}, {0}, {}}); };
    for (int x = 3; x <= W - 5; x += 2) px(x, 2);
    for (int y = 4; y <= H - 4; y += 2) px(2, y);
    for (int x = 3; x <= W - 5; x += 2) px(x, H - 4);
    for (int y = 4; y <= H - 4; y += 2) px(W - 4, y);
    return out;
}

// Outline caption at (X, Y): four white copies, then the caption colour.
std::vector<Step> outlineCaption(const QString& text, int X, int Y, quint32 effect, quint32 fore)
{
    return {{K::Text, {X + 1, Y, 0, 0, 0, 0}, {effect}, text},
            {K::Text, {X - 1, Y, 0, 0, 0, 0}, {effect}, text},
            {K::Text, {X, Y - 1, 0, 0, 0, 0}, {effect}, text},
            {K::Text, {X, Y + 1, 0, 0, 0, 0}, {effect}, text},
            {K::Text, {X, Y, 0, 0, 0, 0}, {fore}, text}};
}

std::vector<Step> concat(std::initializer_list<std::vector<Step>> parts)
{
    std::vector<Step> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<Step> paint(ButtonFields& f, int W, int H, int tw = 120, int th = 29,
                        const ButtonIcon* icon = nullptr)
{
    RecordingSurface s(W, H);
    s.setTextSize(tw, th);
    PaintFrame(f, s, icon).PaintButton();
    return s.steps();
}

void expectSteps(const std::vector<Step>& got, const std::vector<Step>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(RecordingSurface::describe(got[i]), RecordingSurface::describe(want[i]))
            << "step " << i;
}

} // namespace

// Every state of theme 4 at the example size (400 x 87, corner 1), with the
// launcher's caption settings: text 120 x 29 is placed at (139, 28).
TEST(Theme4, EveryStateAtTheExampleSize)
{
    const int W = 400, H = 87;
    const QString cap = launchFields().Caption;
    const auto caption = outlineCaption(cap, 139, 28, kEffect, kFore);
    struct Row
    {
        const char* name;
        bool enabled, pressed, over, focus, dotted;
        std::vector<Step> want;
    };
    const std::vector<Row> rows = {
        {"normal", true, false, false, false, true, concat({normalLook(W, H, 1), caption})},
        {"hover", true, false, true, false, true, concat({normalLook(W, H, 1), hoverLook(W, H, 1), caption})},
        {"hover wins over focus, no dots", true, false, true, true, true,
         concat({normalLook(W, H, 1), hoverLook(W, H, 1), caption})},
        {"focus with dots", true, false, false, true, true,
         concat({normalLook(W, H, 1), focusLook(W, H, 1), dots(W, H), caption})},
        {"focus without dots", true, false, false, true, false,
         concat({normalLook(W, H, 1), focusLook(W, H, 1), caption})},
        {"pressed", true, true, false, false, true, concat({normalLook(W, H, 1), pressedLook(W, H, 1), caption})},
        {"pressed and hovered", true, true, true, false, true,
         concat({normalLook(W, H, 1), pressedLook(W, H, 1), caption})},
        {"pressed with focus", true, true, true, true, true,
         concat({normalLook(W, H, 1), pressedLook(W, H, 1), dots(W, H), caption})},
        {"disabled ignores every flag", false, true, true, true, true,
         concat({disabledLook(W, H, 1), {{K::Text, {139, 28, 0, 0, 0, 0}, {kDisabledCaption}, cap}}})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ButtonFields f = launchFields();
        f.Enabled = r.enabled;
        f.IsPressed = r.pressed;
        f.IsMouseOver = r.over;
        f.HasFocus = r.focus;
        f.FocusDottedRect = r.dotted;
        expectSteps(paint(f, W, H), r.want);
    }
}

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

TEST(Frame, ValuesThatNameNoThemeDrawOnlyTheHoverDots)
{
    for (int theme : {0, 10, -1}) {
        SCOPED_TRACE(theme);
        ButtonFields f = launchFields();
        f.Theme = theme;
        EXPECT_TRUE(paint(f, 400, 87).empty());
        f.IsMouseOver = true;
        expectSteps(paint(f, 400, 87), dots(400, 87));
        f.FocusDottedRect = false;
        EXPECT_TRUE(paint(f, 400, 87).empty());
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
    const auto steps = paint(h, 400, 87);
    EXPECT_EQ(steps.size(), normalLook(400, 87, 1).size());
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
        const auto px = dots(r.W, r.H);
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
