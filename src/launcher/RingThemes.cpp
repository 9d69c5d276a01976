// Themes 7 and 8: a light face filled top to bottom inside a dark outline;
// hover and focus add two rings of lines inside the outline, pressed a
// darker face with its own rings, disabled a flat cream face.
//   7: white to pale grey with a navy outline; warm, blue or grey rings.
//   8: cream with a green outline; warm, green or beige rings.
#include "Themes.h"

#include "controls/OleColor.h"

namespace {

constexpr quint32 rgb(int r, int g, int b) { return rgbOle(r, g, b); }

struct Face
{
    quint32 top, bottom, border;
};

struct RingTheme
{
    Face disabled, normal, pressed;
    quint32 hover[8], focus[8], pressedRings[8];
};

constexpr Face kCream {rgb(245, 244, 234), rgb(245, 244, 234), rgb(201, 199, 186)};

constexpr RingTheme kTheme7 {
    kCream,
    {rgb(252, 252, 251), rgb(240, 240, 234), rgb(0, 60, 116)},
    {rgb(229, 228, 221), rgb(226, 226, 218), rgb(0, 60, 116)},
    {rgb(255, 240, 207), rgb(250, 195, 88), rgb(229, 151, 0), rgb(252, 202, 105),
     rgb(253, 216, 137), rgb(251, 200, 96), rgb(248, 179, 48), rgb(250, 199, 97)},
    {rgb(206, 231, 255), rgb(156, 187, 234), rgb(105, 130, 238), rgb(156, 187, 235),
     rgb(188, 212, 246), rgb(157, 188, 235), rgb(137, 173, 228), rgb(157, 187, 235)},
    {rgb(209, 204, 193), rgb(215, 212, 203), rgb(242, 241, 238), rgb(228, 227, 219),
     rgb(220, 216, 207), rgb(221, 219, 211), rgb(234, 233, 227), rgb(227, 226, 219)},
};

constexpr RingTheme kTheme8 {
    kCream,
    {rgb(254, 255, 242), rgb(243, 238, 219), rgb(55, 98, 6)},
    {rgb(238, 230, 210), rgb(236, 228, 206), rgb(55, 98, 6)},
    {rgb(252, 197, 149), rgb(232, 170, 118), rgb(207, 114, 37), rgb(231, 166, 111),
     rgb(237, 190, 150), rgb(231, 166, 111), rgb(227, 145, 79), rgb(231, 171, 119)},
    {rgb(194, 209, 143), rgb(160, 199, 103), rgb(168, 167, 102), rgb(161, 198, 104),
     rgb(177, 203, 128), rgb(155, 196, 95), rgb(144, 193, 84), rgb(152, 195, 93)},
    {rgb(223, 205, 180), rgb(227, 212, 191), rgb(248, 244, 228), rgb(238, 229, 207),
     rgb(231, 217, 195), rgb(232, 220, 198), rgb(242, 236, 216), rgb(237, 228, 207)},
};

void face(PaintFrame& f, const Face& c)
{
    const int W = f.W(), H = f.H();
    f.band(0, 0, W, H, c.top, c.bottom);
    f.setForeColor(c.border);
    f.RoundRect(0, 0, W - 1, H - 1);
}

template <const RingTheme& T>
struct Looks
{
    static void disabled(PaintFrame& f) { face(f, T.disabled); }
    static void normal(PaintFrame& f) { face(f, T.normal); }
    static void hover(PaintFrame& f) { drawRingLines(f, T.hover, 8); }
    static void focus(PaintFrame& f) { drawRingLines(f, T.focus, 8); }
    static void pressed(PaintFrame& f)
    {
        face(f, T.pressed);
        drawRingLines(f, T.pressedRings, 8);
    }
    static const ThemeLooks& looks()
    {
        static const ThemeLooks looks {&normal, &hover, &focus, &pressed, &disabled};
        return looks;
    }
};

} // namespace

const ThemeLooks& theme7Looks() { return Looks<kTheme7>::looks(); }
const ThemeLooks& theme8Looks() { return Looks<kTheme8>::looks(); }
