// Themes 1 to 3 and 5 to 9: the outlines, dots and captions of every look in
// pixels; each theme's geometry on a recording surface at the sizes its
// looks are described for; and every theme in every look at tiny sizes on the
// image surface (run under the sanitizers).
#include "launcher/PaintFrame.h"
#include "launcher/PaintSurface.h"
#include "RecordingSurface.h"
#include "launcher/Themes.h"
#include "controls/OleColor.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>

using Step = RecordingSurface::Step;
using K = RecordingSurface;
using G = std::array<int, 6>;

namespace {

constexpr quint32 rgb(int r, int g, int b) { return rgbOle(r, g, b); }

enum class Look { Normal, Hover, Focus, Pressed, Disabled };

ButtonFields fields(int theme, Look look, bool dotted = true)
{
    ButtonFields f;
    f.Caption = QStringLiteral("Go");
    f.ForeColor = rgb(1, 2, 3);
    f.CaptionDisableColor = rgb(4, 5, 6);
    f.CaptionEffect = 1;
    f.CaptionAlignment = 5;
    f.Theme = theme;
    f.RoundedValue = 3;
    f.FocusDottedRect = dotted;
    f.Enabled = look != Look::Disabled;
    f.IsMouseOver = look == Look::Hover;
    f.HasFocus = look == Look::Focus;
    f.IsPressed = look == Look::Pressed;
    return f;
}

std::vector<Step> paint(ButtonFields f, int W, int H)
{
    RecordingSurface s(W, H);
    s.setTextSize(10, 10);
    PaintFrame(f, s).PaintButton();
    return s.steps();
}

std::vector<Step> only(const std::vector<Step>& steps, K::Kind kind)
{
    std::vector<Step> out;
    for (const Step& s : steps)
        if (s.kind == kind)
            out.push_back(s);
    return out;
}

// The button painted into an image: a large bold font gives the caption
// solid strokes, and the surface starts in a colour no theme uses.
QImage paintImage(ButtonFields f, int W, int H)
{
    f.Font = QFont(QStringLiteral("DejaVu Sans"));
    f.Font.setPixelSize(16);
    f.Font.setBold(true);
    f.FontSet = true;
    ImageSurface s;
    s.setBackColor(rgb(0x12, 0x34, 0x56));
    s.resize(QSize(W, H));
    PaintFrame(f, s).PaintButton();
    return s.image();
}

// The colour of a pixel as RGB(r, g, b), to compare with the looks' colours.
quint32 colourAt(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return rgb(qRed(p), qGreen(p), qBlue(p));
}

bool dotAt(const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0; }

// Pixels within `tolerance` of `colour` in each channel.
int pixelsNear(const QImage& img, quint32 colour, int tolerance)
{
    const QColor want = oleColor(colour);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance
                && std::abs(c.blue() - want.blue()) <= tolerance;
        }
    return n;
}

} // namespace

// The outlines that tell the looks apart, as they show at the middle of the
// top and left sides (150 x 25, corner 3; between the dots): the outer ring,
// and the inner rings where a look has them. The focus dots show with the
// focus look only; the caption shows in the colour of the state.
TEST(Themes, OutlinesDotsAndCaptionInPixels)
{
    const quint32 navy = rgb(45, 80, 130), navyFocus = rgb(45, 86, 176);
    const quint32 grey5 = rgb(99, 99, 99), blue5 = rgb(32, 87, 170);
    const quint32 slate6 = rgb(75, 86, 93), blue6 = rgb(31, 87, 168);
    const quint32 navy9 = rgb(0, 60, 116);
    const quint32 pale3 = rgb(161, 189, 207), white = rgb(255, 255, 255);
    const quint32 green8 = rgb(55, 98, 6), cream = rgb(201, 199, 186);
    const quint32 fore = rgb(200, 0, 200), disabledCaption = rgb(0, 160, 0);
    struct Row
    {
        int theme;
        Look look;
        std::vector<quint32> rings;   // from the edge inwards: rows 0, 1, ...
    };
    const std::vector<Row> rows = {
        {1, Look::Normal, {navy}},
        {1, Look::Hover, {navy}},
        {1, Look::Focus, {navyFocus}},
        {1, Look::Pressed, {navy}},
        {1, Look::Disabled, {rgb(198, 197, 201), white}},
        {5, Look::Normal, {grey5}},
        {5, Look::Hover, {blue5}},
        {5, Look::Focus, {blue5}},
        {5, Look::Pressed, {blue5}},
        {5, Look::Disabled, {rgb(178, 178, 178), white}},
        {6, Look::Normal, {slate6}},
        {6, Look::Hover, {blue6}},
        {6, Look::Focus, {blue6}},
        {6, Look::Pressed, {blue6}},
        {6, Look::Disabled, {rgb(178, 178, 178), rgb(250, 250, 250)}},
        {9, Look::Normal, {navy9}},
        {9, Look::Hover, {navy9}},
        {9, Look::Focus, {navy9}},
        {9, Look::Pressed, {navy9}},
        {9, Look::Disabled, {cream}},
        {2, Look::Normal, {}},
        {2, Look::Pressed, {}},
        {2, Look::Disabled, {}},
        {3, Look::Normal, {pale3, white, white}},
        {3, Look::Hover, {pale3, white, white}},
        {3, Look::Focus, {pale3, white, white}},
        {3, Look::Pressed, {pale3, white, white}},
        {3, Look::Disabled, {pale3, white, white}},
        {7, Look::Normal, {navy9}},
        {7, Look::Hover, {navy9}},
        {7, Look::Focus, {navy9}},
        {7, Look::Pressed, {navy9}},
        {7, Look::Disabled, {cream}},
        {8, Look::Normal, {green8}},
        {8, Look::Hover, {green8}},
        {8, Look::Focus, {green8}},
        {8, Look::Pressed, {green8}},
        {8, Look::Disabled, {cream}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "theme " << r.theme << " look " << int(r.look));
        ButtonFields f = fields(r.theme, r.look);
        f.ForeColor = fore;
        f.CaptionDisableColor = disabledCaption;
        const QImage img = paintImage(f, 150, 25);
        for (size_t i = 0; i < r.rings.size(); ++i) {
            const int at = int(i);
            EXPECT_EQ(colourAt(img, 40, at), r.rings[i]) << "top side, row " << at;
            EXPECT_EQ(colourAt(img, at, 13), r.rings[i]) << "left side, column " << at;
        }
        EXPECT_EQ(dotAt(img, 3, 2) && dotAt(img, 2, 4), r.look == Look::Focus);
        const bool enabled = r.look != Look::Disabled;
        EXPECT_GT(pixelsNear(img, enabled ? fore : disabledCaption, 6), 10) << "caption strokes";
        EXPECT_EQ(pixelsNear(img, enabled ? disabledCaption : fore, 30), 0) << "the other state's caption";
    }
}

// The flags choose one look: whatever else is set, the same pixels.
TEST(Themes, FlagsChooseOneLook)
{
    for (int theme = 1; theme <= 9; ++theme) {
        SCOPED_TRACE(theme);
        auto image = [](const ButtonFields& f) { return paintImage(f, 150, 25); };
        // Disabled ignores every flag.
        ButtonFields all = fields(theme, Look::Disabled);
        all.IsPressed = all.IsMouseOver = all.HasFocus = true;
        EXPECT_EQ(image(all), image(fields(theme, Look::Disabled)));
        // Hover wins over focus and draws no dots.
        ButtonFields hf = fields(theme, Look::Hover);
        hf.HasFocus = true;
        EXPECT_EQ(image(hf), image(fields(theme, Look::Hover)));
        // Pressed wins over hover; dots only with the focus.
        ButtonFields ph = fields(theme, Look::Pressed);
        ph.IsMouseOver = true;
        EXPECT_EQ(image(ph), image(fields(theme, Look::Pressed)));
        EXPECT_FALSE(dotAt(image(ph), 3, 2));
        ph.HasFocus = true;
        EXPECT_TRUE(dotAt(image(ph), 3, 2));
        ph.FocusDottedRect = false;
        EXPECT_EQ(image(ph), image(fields(theme, Look::Pressed)));
        EXPECT_FALSE(dotAt(image(fields(theme, Look::Focus, false)), 3, 2));
    }
}

TEST(Theme1, SplitRowsAndStrips)
{
    struct Row { int H, S, P; };
    for (const Row& r : {Row {87, 44, 42}, Row {86, 43, 42}, Row {30, 15, 14}}) {
        SCOPED_TRACE(r.H);
        const int W = 400;
        auto g = only(paint(fields(1, Look::Normal), W, r.H), K::Gradient);
        ASSERT_GE(g.size(), 6u);
        EXPECT_EQ(g[0].g, (G {0, 3, W, r.S, 1, 0}));
        EXPECT_EQ(g[1].g, (G {0, r.S, W, r.H - 3, 1, 0}));
        EXPECT_EQ(g[2].g, (G {1, 1, 2, r.H - 2, 1, 0}));
        EXPECT_EQ(g[5].g, (G {W - 4, 2, W - 3, r.H - 2, 1, 0}));
        auto p = only(paint(fields(1, Look::Pressed), W, r.H), K::Gradient);
        // The normal look's six bands, then the pressed pair split at P.
        ASSERT_EQ(p.size(), 8u);
        EXPECT_EQ(p[6].g, (G {0, 3, W, r.P, 1, 0}));
        EXPECT_EQ(p[7].g, (G {0, r.P, W, r.H - 2, 1, 0}));
        EXPECT_EQ(p[6].colours, (std::vector<quint32> {rgb(166, 184, 207), rgb(208, 220, 235)}));
    }
    // Hover strips: the outer ones from row 2 to H - 2, the inner ones from 1 to H - 1.
    auto h = only(paint(fields(1, Look::Hover), 400, 87), K::Gradient);
    ASSERT_EQ(h.size(), 12u);
    EXPECT_EQ(h[8].g, (G {1, 2, 2, 85, 1, 0}));
    EXPECT_EQ(h[10].g, (G {2, 1, 3, 86, 1, 0}));
    EXPECT_EQ(h[8].colours, (std::vector<quint32> {rgb(245, 232, 161), rgb(218, 121, 38)}));
    // Disabled inner outline ends at W - 3, H - 3.
    auto d = only(paint(fields(1, Look::Disabled), 400, 87), K::RoundRect);
    EXPECT_EQ(d.at(1).g, (G {1, 1, 397, 84, 3, 3}));
}

TEST(Theme5, QuartersStripsAndEdges)
{
    struct Row { int W, H, M, N; };
    for (const Row& r : {Row {150, 25, 75, 12}, Row {101, 35, 50, 16}, Row {103, 37, 52, 18}}) {
        SCOPED_TRACE(r.W);
        const auto steps = paint(fields(5, Look::Normal), r.W, r.H);
        const auto q = only(steps, K::FourColour);
        ASSERT_EQ(q.size(), 4u);
        EXPECT_EQ(q[0].g, (G {1, 1, r.M, r.N, 0, 0}));
        EXPECT_EQ(q[1].g, (G {1, r.N, r.M, r.N, 0, 0}));
        EXPECT_EQ(q[2].g, (G {r.M, 1, r.M, r.N, 0, 0}));
        EXPECT_EQ(q[3].g, (G {r.M, r.N, r.M, r.N, 0, 0}));
        // The right quarters mirror the left ones.
        EXPECT_EQ(q[2].colours, (std::vector<quint32> {q[0].colours[1], q[0].colours[0], q[0].colours[3], q[0].colours[2]}));
        const auto g = only(steps, K::Gradient);
        ASSERT_EQ(g.size(), 8u);
        EXPECT_EQ(g[0].g, (G {0, 0, 2, r.N, 1, 0}));
        EXPECT_EQ(g[3].g, (G {r.W - 3, r.N, r.W, r.H, 1, 0}));
        EXPECT_EQ(g[4].g, (G {0, r.H - 3, r.M, r.H, 0, 0}));   // horizontal
        EXPECT_EQ(g[7].g, (G {r.M, 1, r.W, 2, 0, 0}));
        EXPECT_EQ(g[4].colours, (std::vector<quint32> {rgb(200, 200, 202), rgb(255, 255, 255)}));
        EXPECT_EQ(g[1].colours.at(1), rgb(221, 242, 248));     // the pale blue strip end
        EXPECT_EQ(only(steps, K::RoundRect).at(0).g, (G {0, 0, r.W - 1, r.H - 1, 3, 3}));
    }
    // Hover draws the same face again in sky blue.
    const auto hover = only(paint(fields(5, Look::Hover), 150, 25), K::FourColour);
    ASSERT_EQ(hover.size(), 8u);
    EXPECT_EQ(hover[4].colours.at(0), rgb(183, 226, 249));
}

TEST(Theme6, HalvesAndPressedTiles)
{
    struct Tile { int l, t, w, h; };
    struct Row { int W, H, M; std::vector<Tile> tiles; int lowLine; };
    const std::vector<Row> rows = {
        {150, 25, 12, {{1, 1, 38, 12}, {38, 1, 75, 12}, {112, 1, 38, 12},
                        {1, 12, 38, 10}, {38, 12, 75, 10}, {112, 12, 38, 10}}, 22},
        {100, 30, 14, {{1, 1, 25, 14}, {25, 1, 50, 14}, {74, 1, 25, 14},
                        {1, 14, 25, 13}, {25, 14, 50, 13}, {74, 14, 25, 13}}, 27},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.W);
        const auto normal = only(paint(fields(6, Look::Normal), r.W, r.H), K::Gradient);
        ASSERT_EQ(normal.size(), 6u);
        EXPECT_EQ(normal[0].g, (G {0, 0, r.W, r.M, 1, 0}));
        EXPECT_EQ(normal[1].g, (G {0, r.M, r.W, r.H, 1, 0}));
        EXPECT_EQ(normal[4].g, (G {r.W - 3, 0, r.W, r.M, 1, 0}));
        const auto pressed = paint(fields(6, Look::Pressed), r.W, r.H);
        const auto tiles = only(pressed, K::FourColour);
        ASSERT_EQ(tiles.size(), r.tiles.size());
        for (size_t i = 0; i < tiles.size(); ++i)
            EXPECT_EQ(tiles[i].g, (G {r.tiles[i].l, r.tiles[i].t, r.tiles[i].w, r.tiles[i].h, 0, 0})) << i;
        const auto lines = only(pressed, K::Line);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].g, (G {0, 1, r.W, 1, 0, 0}));
        EXPECT_EQ(lines[1].g, (G {0, r.lowLine, r.W, r.lowLine, 0, 0}));
    }
    // Hover and focus: the lower band stops at W - 1; focus keeps silver right strips.
    const auto focus = only(paint(fields(6, Look::Focus), 150, 25), K::Gradient);
    ASSERT_EQ(focus.size(), 12u);
    EXPECT_EQ(focus[7].g, (G {0, 12, 149, 25, 1, 0}));
    EXPECT_EQ(focus[8].colours.at(0), rgb(239, 247, 252));
    EXPECT_EQ(focus[10].colours.at(0), rgb(247, 249, 250));
}

TEST(Theme9, RingsAtTheExampleSize)
{
    const auto hover = only(paint(fields(9, Look::Hover), 150, 25), K::Line);
    const std::vector<G> ring = {{2, 1, 147, 1, 0, 0},  {1, 2, 1, 22, 0, 0},   {2, 22, 147, 22, 0, 0},
                                 {147, 2, 147, 22, 0, 0}, {2, 2, 147, 2, 0, 0}, {2, 2, 2, 22, 0, 0},
                                 {2, 21, 147, 21, 0, 0}, {146, 2, 146, 22, 0, 0}};
    ASSERT_EQ(hover.size(), ring.size());
    for (size_t i = 0; i < ring.size(); ++i)
        EXPECT_EQ(hover[i].g, ring[i]) << i;
    // Focus: white inner sides, blue inner top and bottom.
    const auto focus = only(paint(fields(9, Look::Focus), 150, 25), K::Line);
    ASSERT_EQ(focus.size(), 8u);
    EXPECT_EQ(focus[5].colours.at(0), rgb(255, 255, 255));
    EXPECT_EQ(focus[7].colours.at(0), rgb(255, 255, 255));
    EXPECT_EQ(focus[4].colours.at(0), rgb(188, 212, 246));
    // Pressed: the outer ring only, in white, after the outline.
    const auto pressed = paint(fields(9, Look::Pressed), 150, 25);
    const auto lines = only(pressed, K::Line);
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].g, ring[i]);
        EXPECT_EQ(lines[i].colours.at(0), rgb(255, 255, 255));
    }
}

TEST(Theme2, BandsAndGlowTiles)
{
    struct Row { int W, H, U, B, S, Q, third, fourth; };
    for (const Row& r : {Row {100, 30, 15, 20, 10, 25, 49, 74}, Row {150, 25, 12, 17, 8, 38, 74, 112},
                         Row {98, 25, 12, 17, 8, 24, 48, 72}}) {
        SCOPED_TRACE(r.W);
        EXPECT_EQ(r.B + r.S, r.H);
        const auto steps = paint(fields(2, Look::Hover), r.W, r.H);
        const auto bands = only(steps, K::Gradient);
        const auto tiles = only(steps, K::FourColour);
        ASSERT_EQ(bands.size(), 4u);   // normal, then hover over it
        ASSERT_EQ(tiles.size(), 8u);
        EXPECT_EQ(bands[2].g, (G {0, 0, r.W, r.U, 1, 0}));
        EXPECT_EQ(bands[3].g, (G {0, r.U, r.W, r.B, 1, 0}));
        EXPECT_EQ(tiles[4].g, (G {0, r.B, r.Q, r.S, 0, 0}));
        EXPECT_EQ(tiles[5].g, (G {r.Q, r.B, r.Q, r.S, 0, 0}));
        EXPECT_EQ(tiles[6].g, (G {r.third, r.B, r.Q, r.S, 0, 0}));
        EXPECT_EQ(tiles[7].g, (G {r.fourth, r.B, r.Q, r.S, 0, 0}));
        // Tile 4 mirrors tile 1: outer glow bottom-left, then bottom-right.
        EXPECT_EQ(tiles[4].colours, (std::vector<quint32> {rgb(16, 64, 84), rgb(16, 64, 84), rgb(10, 39, 52), rgb(84, 172, 188)}));
        EXPECT_EQ(tiles[7].colours, (std::vector<quint32> {rgb(16, 64, 84), rgb(16, 64, 84), rgb(84, 172, 188), rgb(10, 39, 52)}));
    }
}

TEST(Theme3, EachLookErasesAndDrawsItsFace)
{
    struct Row { int H, M; };
    for (const Row& r : {Row {33, 16}, Row {34, 16}, Row {35, 16}, Row {36, 17}}) {
        SCOPED_TRACE(r.H);
        const int W = 100;
        const auto steps = paint(fields(3, Look::Pressed), W, r.H);
        EXPECT_EQ(only(steps, K::Clear).size(), 2u);
        const auto bands = only(steps, K::Gradient);
        ASSERT_EQ(bands.size(), 4u);
        EXPECT_EQ(bands[2].g, (G {3, 3, W - 4, r.M, 1, 0}));
        EXPECT_EQ(bands[3].g, (G {3, r.M, W - 4, r.H - 4, 1, 0}));
        EXPECT_EQ(bands[2].colours, (std::vector<quint32> {rgb(239, 245, 251), rgb(97, 162, 214)}));
        const auto rings = only(steps, K::RoundRect);
        EXPECT_EQ(rings.at(4).g, (G {1, 1, W - 2, r.H - 2, 3, 3}));
        EXPECT_EQ(rings.at(5).g, (G {2, 2, W - 3, r.H - 3, 3, 3}));
        // The four white corner points of the band area, after each face.
        const auto points = only(steps, K::Pixel);
        ASSERT_EQ(points.size(), 8u);
        EXPECT_EQ(points[4].g, (G {3, r.H - 5, 0, 0, 0, 0}));
        EXPECT_EQ(points[7].g, (G {W - 5, 3, 0, 0, 0, 0}));
    }
    // The disabled face differs from the normal one in the lower band's top only.
    const auto d = only(paint(fields(3, Look::Disabled), 100, 30), K::Gradient);
    EXPECT_EQ(d.at(1).colours.at(0), rgb(163, 203, 223));
}

TEST(RingThemes, RingColoursAndOrder)
{
    const std::vector<G> ring = {{2, 1, 147, 1, 0, 0},  {1, 2, 1, 22, 0, 0},   {2, 22, 147, 22, 0, 0},
                                 {147, 2, 147, 22, 0, 0}, {2, 2, 147, 2, 0, 0}, {2, 2, 2, 22, 0, 0},
                                 {2, 21, 147, 21, 0, 0}, {146, 2, 146, 22, 0, 0}};
    struct Row { int theme; Look look; quint32 first, fourth; };
    const Row rows[] = {
        {7, Look::Hover, rgb(255, 240, 207), rgb(252, 202, 105)},
        {7, Look::Focus, rgb(206, 231, 255), rgb(156, 187, 235)},
        {7, Look::Pressed, rgb(209, 204, 193), rgb(228, 227, 219)},
        {8, Look::Hover, rgb(252, 197, 149), rgb(231, 166, 111)},
        {8, Look::Focus, rgb(194, 209, 143), rgb(161, 198, 104)},
        {8, Look::Pressed, rgb(223, 205, 180), rgb(238, 229, 207)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "theme " << r.theme << " look " << int(r.look));
        const auto steps = paint(fields(r.theme, r.look), 150, 25);
        const auto lines = only(steps, K::Line);
        ASSERT_EQ(lines.size(), 8u);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(lines[i].g, ring[i]) << i;
        EXPECT_EQ(lines[0].colours.at(0), r.first);
        EXPECT_EQ(lines[3].colours.at(0), r.fourth);
    }
    // The normal and disabled looks draw no rings.
    for (int theme : {7, 8})
        for (Look look : {Look::Normal, Look::Disabled})
            EXPECT_TRUE(only(paint(fields(theme, look), 150, 25), K::Line).empty());
}

// Every theme and look at sizes where rectangles come out empty or inverted:
// the image surface clips every step (the sanitizer build checks the writes).
TEST(Themes, TinySizesPaintSafely)
{
    const QSize sizes[] = {{0, 0}, {1, 1}, {2, 3}, {3, 5}, {5, 2}};
    for (int theme = 0; theme <= 10; ++theme)
        for (Look look : {Look::Normal, Look::Hover, Look::Focus, Look::Pressed, Look::Disabled})
            for (QSize size : sizes) {
                ImageSurface s(size);
                ButtonFields f = fields(theme, look);
                PaintFrame(f, s).PaintButton();
                EXPECT_EQ(s.image().size(), size);
            }
}
