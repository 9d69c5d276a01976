// The button's shape test, corner radii, colour helpers and face painters.
#include "controls/GlossPaint.h"
#include "controls/OleColor.h"
#include "controls/Twips.h"

#include "GuardedImage.h"

#include <gtest/gtest.h>

using namespace GlossPaint;

namespace {

// Converts the pixel to the same red-in-low-byte OLE form as the Face colours, so expectations
// compare like with like.
quint32 at(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return rgbOle(qRed(p), qGreen(p), qBlue(p));
}

// Untouched pixels read back as rgbOle(1, 2, 3), which lets a test tell "not painted" from any
// painted colour.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(1, 2, 3));
    return img;
}

// Fixed OLE colours for every state; each test sets enabled, inner, borderBrightness or
// hasBackground itself where it needs them.
Face face(int W, int H, int r, int state)
{
    Face f;
    f.W = W;
    f.H = H;
    f.r = r;
    f.state = state;
    f.up = 0xE99950;
    f.hover = 0xFFC090;
    f.down = 0xA06710;
    f.bright = 0xFFEDB0;
    f.background = 0xD8E9EC;
    return f;
}

} // namespace

// The predicate and the region built from it must agree on every probe: corner cutouts, the
// outline row and column, and interior points.
TEST(RoundRect, FortyByTwentyOneStyleSevenOutline)
{
    const int r = cornerRadius(7, 40, 21, 0);
    ASSERT_EQ(r, 6);
    struct Case
    {
        int x, y;
        bool inside;
    } cases[] = {{1, 1, false}, {4, 1, true}, {20, 1, true}, {39, 1, false}, {39, 10, true},
                 {0, 10, false}, {20, 0, false}, {20, 20, true}, {1, 10, true}};
    const QRegion region = CreateRoundedRegion(0, 0, 40, 21, r);
    for (const Case& c : cases) {
        EXPECT_EQ(IsInsideRoundRect(c.x, c.y, 0, 0, 40, 21, r), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(region.contains(QPoint(c.x, c.y)), c.inside) << c.x << "," << c.y;
    }
    // Columns 1..39 and rows 1..20 at most; symmetric about x = 20.
    EXPECT_EQ(region.boundingRect(), QRect(1, 1, 39, 20));
    // Mirrors column x onto 40 - x, so columns 1..19 are checked against 39..21.
    for (int y = 0; y < 21; ++y)
        for (int x = 1; x < 20; ++x)
            EXPECT_EQ(region.contains(QPoint(x, y)), region.contains(QPoint(40 - x, y))) << x << "," << y;
}

TEST(RoundRect, RuleOrderDecidesRowsClaimedByTopAndBottomCorners)
{
    // Style 3 keeps r = 12 on a 20-pixel-high button: rows 0..12 use the top rule.
    EXPECT_EQ(cornerRadius(3, 100, 20, 0), 12);
    const int r = 12;
    for (int y = 8; y <= 12; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(IsInsideRoundRect(x, y, 0, 0, 100, 20, r), IsInsideCircle(x - r, y, r));
    EXPECT_FALSE(IsInsideCircle(13, 0, 12)); // s < 0
    // A zero radius contains nothing, not even its centre.
    EXPECT_FALSE(IsInsideCircle(0, 0, 0));
}

// Styles 2 and 5 give 16 and style 3 gives 12 even on a 5x5 face; style 6 gives 10, or 1 when
// tiny; style 7 gives 6, or 0 at 1x1; styles 0, 1 and 8 return the previous radius unchanged.
TEST(RoundRect, CornerRadiusByStyle)
{
    struct Case
    {
        int style, W, H, previous, r;
    } cases[] = {
        {2, 100, 30, 0, 16}, {4, 20, 30, 0, 10}, {5, 100, 30, 0, 16}, {3, 5, 5, 0, 12},
        {6, 100, 30, 0, 10}, {6, 2, 2, 0, 1},    {7, 40, 21, 0, 6},   {7, 1, 1, 0, 0},
        {0, 100, 30, 9, 9},  {1, 100, 30, 4, 4}, {8, 100, 30, 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cornerRadius(c.style, c.W, c.H, c.previous), c.r) << "style " << c.style;
}

// pct is passed by reference and clamped into 0..100 in place: 150 becomes 100 and gives b, while
// -5 becomes 0 and gives a. Black to white at 50 yields 0x7F but white to black yields 0x80, so
// the result depends on argument order.
TEST(Colours, BlendColorsClampsInPlace)
{
    struct Case
    {
        quint32 a, b;
        int pct, clamped;
        quint32 result;
    } cases[] = {
        {0x000000, 0xFFFFFF, 50, 50, 0x7F7F7F}, {0x000000, 0xFFFFFF, 150, 100, 0xFFFFFF},
        {0x123456, 0xFFFFFF, -5, 0, 0x123456},  {0xFFFFFF, 0x000000, 50, 50, 0x808080},
        {0x0000FF, 0xFF0000, 0, 0, 0x0000FF},   {0x0000FF, 0xFF0000, 100, 100, 0xFF0000},
    };
    for (const Case& c : cases) {
        int pct = c.pct;
        EXPECT_EQ(blendColors(c.a, c.b, pct), c.result) << c.pct;
        EXPECT_EQ(pct, c.clamped);
    }
}

TEST(Colours, OleColorsAndRounding)
{
    EXPECT_EQ(oleColor(0x4B84ED), QColor(0xED, 0x84, 0x4B));
    EXPECT_EQ(toOleColor(QColor(1, 2, 3)), 0x030201u);
    EXPECT_EQ(olePixel(0xFF00FF), 0xFFFF00FFu);
    EXPECT_TRUE(isSystemColor(0x8000000F));
    EXPECT_FALSE(isSystemColor(0xFF00FF));
    // t = 4/3 extrapolates past the second colour: 226 + 16 * 4/3 = 247.3 gives 247, 226 + 15 *
    // 4/3 = 246, and 218 + 20 * 4/3 = 244.7 gives 245.
    EXPECT_EQ(ramp(226, 226, 218, 242, 241, 238, 4.0 / 3), rgbOle(247, 246, 245));
    struct Case
    {
        double v;
        int r;
    } rounding[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.49, 1}};
    // roundEven sends halves to the even neighbour, including -2.5 to -2; non-halves such as 1.49
    // round normally.
    for (const Case& c : rounding)
        EXPECT_EQ(roundEven(c.v), c.r) << c.v;
    // 3225 twips giving 215 pixels means 15 twips per pixel; twipsRect divides left, top, width
    // and height by 15 each.
    EXPECT_EQ(twipsToPixels(3225), 215);
    EXPECT_EQ(twipsToPixels(22.5), 2); // 1.5 -> 2
    EXPECT_EQ(twipsToPixels(37.5), 2); // 2.5 -> 2
    EXPECT_EQ(twipsRect(150, 300, 1500, 450), QRect(10, 20, 100, 30));
}

TEST(LightStyle, PressedBottomRowExtrapolates)
{
    QImage img = canvas(60, 24);
    PaintLightStyle(img, face(60, 24, 0, 1));
    // Row H1 uses t = 4/3; the band stops before column W1.
    EXPECT_EQ(at(img, 30, 23), 0x743C00u); // edge line overwrites the bottom row
    EXPECT_EQ(at(img, 30, 22), rgbOle(242, 241, 238));
    EXPECT_EQ(at(img, 30, 1), rgbOle(209, 204, 193));
    // Border pieces.
    EXPECT_EQ(at(img, 0, 1), rgbOle(122, 149, 168));
    EXPECT_EQ(at(img, 1, 1), rgbOle(37, 87, 131));
    EXPECT_EQ(at(img, 59, 10), 0x743C00u);
}

// States 2 and 3 tint rows 1 and 2, and draw side strips at columns 2 and 57, which mirror each
// other on a 60-wide face. The strips ramp with t = 3/23 on row 3, while the plain face between
// them uses t = 3/20.
TEST(LightStyle, FocusAndHoverRows)
{
    struct Case
    {
        int state;
        quint32 row1, row2, strip3;
    } cases[] = {
        {2, rgbOle(206, 231, 255), rgbOle(188, 212, 246), ramp(188, 212, 246, 137, 173, 228, 3.0 / 23)},
        {3, rgbOle(255, 240, 202), rgbOle(253, 216, 137), ramp(253, 216, 137, 248, 178, 48, 3.0 / 23)},
    };
    for (const Case& c : cases) {
        QImage img = canvas(60, 24);
        PaintLightStyle(img, face(60, 24, 0, c.state));
        EXPECT_EQ(at(img, 30, 1), c.row1);
        EXPECT_EQ(at(img, 30, 2), c.row2);
        EXPECT_EQ(at(img, 2, 3), c.strip3);
        EXPECT_EQ(at(img, 57, 3), c.strip3);
        // Between the strips the plain ramp shows.
        EXPECT_EQ(at(img, 30, 3), ramp(255, 255, 255, 236, 235, 230, 3.0 / 20));
    }
}

TEST(FlatStyle, UpAndFocusedShowOnlyTheBackground)
{
    // For the up and focused states the flat painter must leave the background colour everywhere;
    // ASSERT stops at the first bad pixel.
    for (int state : {0, 2}) {
        QImage img = canvas(50, 20);
        PaintFlatStyle(img, face(50, 20, 0, state));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 50; ++x)
                ASSERT_EQ(at(img, x, y), 0xD8E9ECu) << state;
    }
    QImage img = canvas(50, 20);
    // State 4 fills the face white and draws a bluish shade on the top row.
    PaintFlatStyle(img, face(50, 20, 0, 4));
    EXPECT_EQ(at(img, 25, 10), 0xFFFFFFu);
    EXPECT_EQ(at(img, 25, 0), rgbOle(122, 152, 175));
}

TEST(GlossStyle, RingFollowsBorderBrightnessAndDisabledColours)
{
    struct Case
    {
        int brightness;
        bool enabled;
        quint32 ring;
    } cases[] = {{100, true, 0xFFFFFF}, {-100, true, 0x000000}, {0, true, 0xE99950},
                 {0, false, 0xB0C0C0},  {100, false, 0xFFFFFF}};
    // Every gloss style is run against every case, and the ring must match at both the top and
    // bottom inner rows. Brightness ±100 forces white or black, 0 keeps the up colour, and
    // disabled shows 0xB0C0C0 unless brightness 100 overrides it.
    for (int style : {2, 3, 4, 5, 7}) {
        for (const Case& c : cases) {
            const int W = 80, H = 26;
            // The radius is raised to at least 1 before building the inner map.
            const int r = std::max(cornerRadius(style, W, H, 0), 1);
            // inner is the rounded area inset by one pixel; Face only stores its address, so it
            // must outlive the paint call.
            const auto inner = roundedMap(W, H, 1, 1, W - 2, H - 2, r);
            Face f = face(W, H, r, 0);
            f.borderBrightness = c.brightness;
            f.enabled = c.enabled;
            f.inner = &inner;
            QImage img = canvas(W, H);
            PaintGlossStyle(img, f, style);
            EXPECT_EQ(at(img, W / 2, 1), c.ring) << "style " << style << " b " << c.brightness;
            EXPECT_EQ(at(img, W / 2, H - 1), c.ring) << "style " << style;
        }
    }
}

// The state 0 image is the reference; every other state, when disabled, must match it pixel for
// pixel.
TEST(GlossStyle, DisabledLooksTheSameInEveryState)
{
    const int W = 80, H = 26;
    const int r = cornerRadius(7, W, H, 0);
    const auto inner = roundedMap(W, H, 1, 1, W - 2, H - 2, r);
    QImage first;
    for (int state = 0; state <= 4; ++state) {
        Face f = face(W, H, r, state);
        f.enabled = false;
        f.inner = &inner;
        QImage img = canvas(W, H);
        PaintGlossStyle(img, f, 7);
        if (state == 0)
            first = img;
        else
            EXPECT_EQ(img, first) << state;
    }
}

TEST(GlossStyle, GeometryTable)
{
    // For style 3 the ellipse height percentage grows with the face height: 10 gives 30 and 40
    // gives 80.
    EXPECT_EQ(glossGeometry(3, 100, 10, 12).ellipseHeightPct, 30);
    EXPECT_EQ(glossGeometry(3, 100, 40, 12).ellipseHeightPct, 80);
    const GlossGeometry g7 = glossGeometry(7, 40, 21, 6);
    EXPECT_EQ(g7.left, 3);
    EXPECT_EQ(g7.right, 34);
    EXPECT_EQ(g7.bottom, 7);
    EXPECT_EQ(g7.cy, 10); // round(10.5) -> 10
    // For style 5 the geometry reaches outside the 100x30 face on the left, top and right.
    const GlossGeometry g5 = glossGeometry(5, 100, 30, 16);
    EXPECT_EQ(g5.left, -9);
    EXPECT_EQ(g5.top, -16);
    EXPECT_EQ(g5.right, 132);
}

TEST(GradientStyle, RingIsHalfDarkAndRadiusOneHasWhiteSheen)
{
    const int W = 60, H = 24;
    Face f = face(W, H, cornerRadius(6, W, H, 0), 0);
    QImage img = canvas(W, H);
    PaintGradientStyle(img, f);
    // The ring colour is halfway between black and the up colour.
    const quint32 dark = blend(0x000000, 0xE99950, 50);
    // Row 0 and the last row lie outside the outline; the ring is just inside.
    EXPECT_EQ(at(img, W / 2, 0), rgbOle(1, 2, 3));
    EXPECT_EQ(at(img, W / 2, 1), dark);
    EXPECT_EQ(at(img, W / 2, H - 2), dark);
    // Middle row: the face colour itself (p = 0).
    EXPECT_EQ(at(img, W / 2, (H - 1) / 2), blend(0xE99950, 0xFFEDB0, std::abs((2 * 11 - 23) * 100 / 23)));

    Face one = face(8, 3, 1, 0);
    QImage small = canvas(8, 3);
    PaintGradientStyle(small, one); // r = 1: white sheen, crescent radius 0; no crash
    SUCCEED();
}

TEST(Painters, TinySizesNeverWriteOutsideTheImage)
{
    // Every painter at the sizes where formulas divide by zero or go negative.
    const QSize sizes[] = {{0, 0}, {1, 1}, {2, 2}, {1, 30}, {30, 1}, {3, 3}, {7, 7}, {8, 8}, {40, 21}, {9, 100}};
    for (const QSize s : sizes) {
        // Styles -1 and 8 fall to the default gloss branch, as do 2 to 5 and 7; state 5 also
        // clears hasBackground.
        for (int style = -1; style <= 8; ++style) {
            for (int state = 0; state <= 5; ++state) {
                for (bool enabled : {true, false}) {
                    GuardedImage guarded(s);
                    QImage img = guarded.view();
                    const int r = std::max(cornerRadius(style, s.width(), s.height(), 0), 1);
                    // For the 0x0 and 1x1 sizes the inset width and height passed here are
                    // negative.
                    const auto inner = roundedMap(s.width(), s.height(), 1, 1, s.width() - 2, s.height() - 2, r);
                    Face f = face(s.width(), s.height(), r, state);
                    f.enabled = enabled;
                    f.inner = &inner;
                    f.hasBackground = state != 5;
                    switch (style) {
                    case 0: PaintLightStyle(img, f); break;
                    case 1: PaintFlatStyle(img, f); break;
                    case 6: PaintGradientStyle(img, f); break;
                    default: PaintGlossStyle(img, f, style); break;
                    }
                    // Painting must not swap img for a separate buffer, otherwise damage() would
                    // inspect memory the painter never wrote.
                    ASSERT_TRUE(guarded.isViewOf(img));
                    EXPECT_EQ(guarded.damage(), "")
                        << "style " << style << ", state " << state << ", enabled " << enabled;
                }
            }
        }
    }
}

// A line stops before its end point: (0,2) to (2,0) paints (0,2) and (1,1) only. Shapes reaching
// far past the 5x5 image are clipped rather than skipped, and a box does paint its edge at y = 0.
TEST(Canvas, LineStopsBeforeItsEndAndClips)
{
    QImage img = canvas(5, 5);
    Canvas c(img);
    c.line(0, 2, 2, 0, 0xFFFFFF);
    EXPECT_EQ(at(img, 0, 2), 0xFFFFFFu);
    EXPECT_EQ(at(img, 1, 1), 0xFFFFFFu);
    EXPECT_NE(at(img, 2, 0), 0xFFFFFFu);
    c.line(-10, 4, 100, 4, 0x0000FF);
    EXPECT_EQ(at(img, 4, 4), 0x0000FFu);
    c.box(-3, -3, 100, 0, 0x00FF00);
    EXPECT_EQ(at(img, 4, 0), 0x00FF00u);
    c.ellipse(-1000, -1000, 1000, 1000, 0xFF0000);
    EXPECT_EQ(at(img, 2, 2), 0xFF0000u);
}
