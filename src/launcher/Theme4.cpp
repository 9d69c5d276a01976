// Theme 4: a blue-grey face in two vertical bands inside a double outline;
// pale yellow to gold quarters on hover, cream lower band on focus, orange
// quarters when pressed, light grey when disabled.
#include "Themes.h"

#include "controls/OleColor.h"

namespace {

constexpr quint32 rgb(int r, int g, int b) { return rgbOle(r, g, b); }

// The split row between the upper third and the lower part.
int T(const PaintFrame& f) { return PaintFrame::nearest(f.H() / 2.0 - f.H() / 6.0); }
// Width of the left quarters (and left edge of the right ones), width of the right ones.
int M(const PaintFrame& f) { return PaintFrame::nearest(f.W() / 2.0); }
// For width 200, M is 100 and N 99, so the right quarters cover columns 100 to 198; with height
// 120, T is 60 - 20 = 40.
int N(const PaintFrame& f) { return PaintFrame::nearest(f.W() / 2.0 - 1); }

// Only a single grey outline, no inner ring.
void disabled(PaintFrame& f)
{
    const int W = f.W(), H = f.H(), t = T(f);
    f.band(1, 1, W - 2, t, rgb(240, 240, 240), rgb(230, 230, 230));
    f.band(1, t, W - 1, H - 2, rgb(225, 225, 225), rgb(240, 240, 240));
    f.setForeColor(rgb(198, 197, 201));
    f.RoundRect(0, 0, W - 1, H - 1);
}

// The disabled look's two bands in blue-grey, then a grey outline and a lighter ring one pixel
// inside it.
void normal(PaintFrame& f)
{
    const int W = f.W(), H = f.H(), t = T(f);
    f.band(1, 1, W - 2, t, rgb(207, 211, 218), rgb(193, 198, 207));
    f.band(1, t, W - 1, H - 2, rgb(180, 187, 197), rgb(231, 240, 241));
    f.setForeColor(rgb(174, 176, 180));
    f.RoundRect(0, 0, W - 1, H - 1);
    f.setForeColor(rgb(232, 234, 237));
    f.RoundRect(1, 1, W - 2, H - 2);
}

// The right quarters largely mirror the left ones' corner colours; the lower quarters start at row
// t with height H - t, reaching the bottom edge, and the outline drawn last covers their border.
void hover(PaintFrame& f)
{
    const int W = f.W(), H = f.H(), t = T(f), m = M(f), n = N(f);
    f.DrawGradientFourColour(1, 1, m, t, rgb(255, 253, 228), rgb(254, 253, 232),
                             rgb(255, 231, 145), rgb(255, 233, 169));
    f.DrawGradientFourColour(m, 1, n, t, rgb(255, 253, 228), rgb(255, 253, 228),
                             rgb(255, 233, 169), rgb(255, 231, 145));
    f.DrawGradientFourColour(1, t, m, H - t, rgb(255, 213, 69), rgb(255, 213, 94),
                             rgb(255, 230, 148), rgb(255, 241, 199));
    f.DrawGradientFourColour(m, t, n, H - t, rgb(255, 213, 94), rgb(255, 213, 69),
                             rgb(255, 241, 199), rgb(255, 230, 148));
    f.setForeColor(rgb(216, 201, 149));
    f.RoundRect(0, 0, W - 1, H - 1);
}

// The normal bands with the lower one ending in cream instead of pale blue, under hover's gold
// outline and without an inner ring.
void focus(PaintFrame& f)
{
    const int W = f.W(), H = f.H(), t = T(f);
    f.band(1, 1, W - 2, t, rgb(207, 211, 218), rgb(193, 198, 207));
    f.band(1, t, W - 1, H - 2, rgb(180, 187, 197), rgb(255, 241, 199));
    f.setForeColor(rgb(216, 201, 149));
    f.RoundRect(0, 0, W - 1, H - 1);
}

// The hover quarters in orange, exactly mirrored, inside two outlines like the normal look.
void pressed(PaintFrame& f)
{
    const int W = f.W(), H = f.H(), t = T(f), m = M(f), n = N(f);
    f.DrawGradientFourColour(1, 1, m, t, rgb(243, 175, 105), rgb(254, 192, 107),
                             rgb(247, 161, 101), rgb(255, 181, 102));
    f.DrawGradientFourColour(m, 1, n, t, rgb(254, 192, 107), rgb(243, 175, 105),
                             rgb(255, 181, 102), rgb(247, 161, 101));
    f.DrawGradientFourColour(1, t, m, H - t, rgb(253, 151, 62), rgb(255, 169, 78),
                             rgb(254, 196, 114), rgb(255, 209, 137));
    f.DrawGradientFourColour(m, t, n, H - t, rgb(255, 169, 78), rgb(253, 151, 62),
                             rgb(255, 209, 137), rgb(254, 196, 114));
    f.setForeColor(rgb(197, 155, 96));
    f.RoundRect(0, 0, W - 1, H - 1);
    f.setForeColor(rgb(232, 183, 114));
    f.RoundRect(1, 1, W - 2, H - 2);
}

} // namespace

const ThemeLooks& theme4Looks()
{
    // Entries in the shared order: normal, hover, focus, pressed, disabled.
    static const ThemeLooks looks {&normal, &hover, &focus, &pressed, &disabled};
    return looks;
}
