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

void outerRing(PaintFrame& f, quint32 top, quint32 left, quint32 bottom, quint32 right)
{
    const int W = f.W(), H = f.H();
    f.Line(2, 1, W - 3, 1, top);
    f.Line(1, 2, 1, H - 3, left);
    f.Line(2, H - 3, W - 3, H - 3, bottom);
    f.Line(W - 3, 2, W - 3, H - 3, right);
}

void rings(PaintFrame& f, const Ring& c)
{
    const int W = f.W(), H = f.H();
    outerRing(f, c[0], c[1], c[2], c[3]);
    f.Line(2, 2, W - 3, 2, c[4]);
    f.Line(2, 2, 2, H - 3, c[5]);
    f.Line(2, H - 4, W - 3, H - 4, c[6]);
    f.Line(W - 4, 2, W - 4, H - 3, c[7]);
}

void hover(PaintFrame& f) { rings(f, kHover); }
void focus(PaintFrame& f) { rings(f, kFocus); }

void pressed(PaintFrame& f)
{
    const int W = f.W(), H = f.H();
    f.band(0, 0, W, H, rgb(172, 171, 189), rgb(255, 255, 255));
    f.setForeColor(kOutline);
    f.RoundRect(0, 0, W - 1, H - 1);
    const quint32 white = rgb(255, 255, 255);
    outerRing(f, white, white, white, white);
}

} // namespace

const ThemeLooks& theme9Looks()
{
    static const ThemeLooks looks {&normal, &hover, &focus, &pressed, &disabled};
    return looks;
}
