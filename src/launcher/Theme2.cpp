// Theme 2: a dark glass face (grey-blue upper half over black) with a glow
// of four tiles along the bottom; the glow brightens on hover and focus and
// deepens when pressed. No outline of its own.
#include "Themes.h"

#include "controls/OleColor.h"

namespace {

constexpr quint32 rgb(int r, int g, int b) { return rgbOle(r, g, b); }

struct Face
{
    quint32 upperTop, upperBottom, middleTop, glowTop, outerGlow, innerGlow;
};

constexpr Face kNormal {rgb(196, 204, 204), rgb(85, 100, 119), rgb(0, 0, 0),
                        rgb(13, 29, 51), rgb(9, 20, 35), rgb(25, 79, 111)};
// Hover and focus differ only in innerGlow.
constexpr Face kHover {rgb(196, 204, 204), rgb(85, 100, 119), rgb(10, 39, 52),
                       rgb(16, 64, 84), rgb(10, 39, 52), rgb(84, 172, 188)};
constexpr Face kFocus {rgb(196, 204, 204), rgb(85, 100, 119), rgb(10, 39, 52),
                       rgb(16, 64, 84), rgb(10, 39, 52), rgb(52, 128, 160)};
constexpr Face kPressed {rgb(182, 193, 195), rgb(85, 100, 119), rgb(0, 0, 0),
                         rgb(17, 39, 70), rgb(9, 20, 35), rgb(44, 141, 196)};

void face(PaintFrame& f, const Face& c)
{
    const int W = f.W(), H = f.H();
    // U is the half row, B the row two thirds down where the glow starts, S the glow's height and
    // Q a quarter of the width; for 200 x 120 they are 60, 80, 40 and 50.
    const int U = PaintFrame::nearest(H / 2.0);
    const int B = PaintFrame::nearest(H - H / 3.0);
    const int S = PaintFrame::nearest(H / 3.0);
    const int Q = PaintFrame::nearest(W / 4.0);
    f.band(0, 0, W, U, c.upperTop, c.upperBottom);
    f.band(0, U, W, B, c.middleTop, c.glowTop);
    // Four tiles of width Q start at 0, Q, W - W/2 - 1 and W - W/4 - 1 (0, 50, 99, 149 at width
    // 200); each fades down from glowTop, with outerGlow only at the two outer bottom corners and
    // innerGlow elsewhere.
    f.DrawGradientFourColour(0, B, Q, S, c.glowTop, c.glowTop, c.outerGlow, c.innerGlow);
    f.DrawGradientFourColour(Q, B, Q, S, c.glowTop, c.glowTop, c.innerGlow, c.innerGlow);
    f.DrawGradientFourColour(PaintFrame::nearest(W - W / 2.0 - 1), B, Q, S, c.glowTop, c.glowTop,
                             c.innerGlow, c.innerGlow);
    f.DrawGradientFourColour(PaintFrame::nearest(W - W / 4.0 - 1), B, Q, S, c.glowTop, c.glowTop,
                             c.innerGlow, c.outerGlow);
}

void normal(PaintFrame& f) { face(f, kNormal); }
void hover(PaintFrame& f) { face(f, kHover); }
void focus(PaintFrame& f) { face(f, kFocus); }
void pressed(PaintFrame& f) { face(f, kPressed); }

// Only the two upper bands, no glow tiles; like every look here, no outline is drawn.
void disabled(PaintFrame& f)
{
    const int W = f.W(), H = f.H(), U = PaintFrame::nearest(H / 2.0);
    f.band(0, 0, W, U, rgb(182, 193, 195), rgb(85, 100, 119));
    f.band(0, U, W, H, rgb(0, 0, 0), rgb(50, 50, 54));
}

} // namespace

const ThemeLooks& theme2Looks()
{
    static const ThemeLooks looks {&normal, &hover, &focus, &pressed, &disabled};
    return looks;
}
