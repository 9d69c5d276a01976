// Theme 9: a white to lavender-grey face inside a navy outline; a warm
// two-line ring on hover, a blue one with white sides on focus, the gradient
// reversed with a white ring when pressed, a flat cream face when disabled.
#include "Themes.h"

#include "controls/OleColor.h"

namespace {

constexpr quint32 rgb(int r, int g, int b) { return rgbOle(r, g, b); }

constexpr quint32 kOutline = rgb(0, 60, 116);

void disabled(PaintFrame& f)
{
    const int W = f.W(), H = f.H();
    f.band(0, 0, W, H, rgb(245, 244, 234), rgb(245, 244, 234));
    f.setForeColor(rgb(201, 199, 186));
    f.RoundRect(0, 0, W - 1, H - 1);
}

void normal(PaintFrame& f)
{
    const int W = f.W(), H = f.H();
    f.band(0, 0, W, H, rgb(255, 255, 255), rgb(198, 197, 215));
    f.setForeColor(kOutline);
    f.RoundRect(0, 0, W - 1, H - 1);
}

// The two rings of hover and focus: outer top, left, bottom, right, then the
// inner ones in the same order.
using Ring = quint32[8];
constexpr Ring kHover {rgb(255, 240, 207), rgb(250, 195, 88), rgb(229, 151, 0), rgb(252, 202, 105),
                       rgb(253, 216, 137), rgb(251, 200, 96), rgb(248, 179, 48), rgb(250, 199, 97)};
constexpr Ring kFocus {rgb(206, 231, 255), rgb(160, 190, 236), rgb(105, 130, 238), rgb(156, 187, 235),
                       rgb(188, 212, 246), rgb(255, 255, 255), rgb(137, 173, 228), rgb(255, 255, 255)};

void hover(PaintFrame& f) { drawRingLines(f, kHover, 8); }
void focus(PaintFrame& f) { drawRingLines(f, kFocus, 8); }

void pressed(PaintFrame& f)
{
    const int W = f.W(), H = f.H();
    f.band(0, 0, W, H, rgb(172, 171, 189), rgb(255, 255, 255));
    f.setForeColor(kOutline);
    f.RoundRect(0, 0, W - 1, H - 1);
    // The outer ring alone, all white.
    const quint32 white[4] = {rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255)};
    drawRingLines(f, white, 4);
}

} // namespace

const ThemeLooks& theme9Looks()
{
    static const ThemeLooks looks {&normal, &hover, &focus, &pressed, &disabled};
    return looks;
}
