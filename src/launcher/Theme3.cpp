// Theme 3: a sky-blue face in two bands inside a pale blue outline and two
// white rings, on a white surface; each look erases the surface and draws the
// face again in its own blues.
#include "Themes.h"

#include "controls/OleColor.h"

namespace {

constexpr quint32 rgb(int r, int g, int b) { return rgbOle(r, g, b); }

// Top and bottom colours of the upper band (a, b) and of the lower band (c, d).
struct Face
{
    quint32 a, b, c, d;
};

constexpr Face kDisabled {rgb(246, 249, 251), rgb(168, 208, 229), rgb(163, 203, 223), rgb(213, 236, 247)};
constexpr Face kNormal {rgb(246, 249, 251), rgb(168, 208, 229), rgb(146, 193, 217), rgb(213, 236, 247)};
constexpr Face kHover {rgb(245, 249, 252), rgb(122, 183, 222), rgb(78, 153, 200), rgb(162, 217, 252)};
constexpr Face kFocus {rgb(245, 249, 252), rgb(148, 197, 222), rgb(123, 179, 209), rgb(162, 217, 252)};
constexpr Face kPressed {rgb(239, 245, 251), rgb(97, 162, 214), rgb(78, 149, 205), rgb(162, 202, 235)};

void face(PaintFrame& f, const Face& c)
{
    const quint32 white = rgb(255, 255, 255);
    f.setBackColor(white);
    f.surface().clear();
    const int W = f.W(), H = f.H();
    const int M = PaintFrame::nearest(H / 2.0 - 1);
    f.band(3, 3, W - 4, M, c.a, c.b);
    f.band(3, M, W - 4, H - 4, c.c, c.d);
    f.setForeColor(rgb(161, 189, 207));
    f.RoundRect(0, 0, W - 1, H - 1);
    f.setForeColor(white);
    f.RoundRect(1, 1, W - 2, H - 2);
    f.RoundRect(2, 2, W - 3, H - 3);
    f.PSet(3, H - 5, white);
    f.PSet(3, 3, white);
    f.PSet(W - 5, H - 5, white);
    f.PSet(W - 5, 3, white);
}

void normal(PaintFrame& f) { face(f, kNormal); }
void hover(PaintFrame& f) { face(f, kHover); }
void focus(PaintFrame& f) { face(f, kFocus); }
void pressed(PaintFrame& f) { face(f, kPressed); }
void disabled(PaintFrame& f) { face(f, kDisabled); }

} // namespace

const ThemeLooks& theme3Looks()
{
    static const ThemeLooks looks {&normal, &hover, &focus, &pressed, &disabled};
    return looks;
}
