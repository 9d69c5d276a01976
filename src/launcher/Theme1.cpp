// Theme 1: a pale blue face in two bands split at half height with light top
// lines, bluish side strips and a navy outline; orange-gold strips on hover,
// mid-blue ones on focus, reversed bands when pressed, flat grey when disabled.
#include "Themes.h"

#include "controls/OleColor.h"

namespace {

constexpr quint32 rgb(int r, int g, int b) { return rgbOle(r, g, b); }

// Split row of the normal bands: half the height, so a 134-pixel-high button splits at row 67; P
// is one row higher (66) and splits the reversed bands of the pressed look.
int S(const PaintFrame& f) { return PaintFrame::nearest(f.H() / 2.0); }
int P(const PaintFrame& f) { return PaintFrame::nearest(f.H() / 2.0 - 1); }

// Flat grey face with a grey outline and a white ring one pixel inside it, both drawn after the
// fill so they lie on top.
void disabled(PaintFrame& f)
{
    const int W = f.W(), H = f.H();
    f.band(0, 0, W, H, rgb(240, 240, 240), rgb(240, 240, 240));
    f.setForeColor(rgb(198, 197, 201));
    f.RoundRect(0, 0, W - 1, H - 1);
    f.setForeColor(rgb(255, 255, 255));
    f.RoundRect(1, 1, W - 3, H - 3);
}

// The two bands of the normal, hover and focus looks.
void bands(PaintFrame& f)
{
    // The upper band runs from row 3 to the split and the lower one from the split to H - 3,
    // leaving the top and bottom rows to the lines and outline each look draws next.
    const int W = f.W(), H = f.H(), s = S(f);
    f.band(0, 3, W, s, rgb(253, 254, 254), rgb(227, 235, 243));
    f.band(0, s, W, H - 3, rgb(208, 220, 235), rgb(166, 184, 207));
}

// Side strips fill columns 1 to 2 and W - 4 to W - 3; the outline is drawn last so none of the
// fills cover it.
void normal(PaintFrame& f)
{
    const int W = f.W(), H = f.H();
    bands(f);
    f.Line(1, 1, W, 1, rgb(213, 222, 236));
    f.Line(1, 2, W, 2, rgb(249, 253, 255));
    f.Line(1, 3, W, 3, rgb(243, 248, 255));
    f.band(1, 1, 2, H - 2, rgb(223, 232, 245), rgb(152, 173, 209));
    f.band(W - 3, 1, W - 2, H - 2, rgb(223, 232, 245), rgb(152, 173, 209));
    f.band(2, 2, 3, H - 2, rgb(249, 252, 255), rgb(205, 215, 228));
    f.band(W - 4, 2, W - 3, H - 2, rgb(249, 252, 255), rgb(205, 215, 228));
    f.Line(1, H - 3, W, H - 3, rgb(144, 168, 205));
    f.setForeColor(rgb(45, 80, 130));
    f.RoundRect(0, 0, W - 1, H - 1);
}

// Hover and focus share their geometry; only the colours differ.
struct Accent
{
    quint32 outerTop, outerBottom, innerTop, innerBottom;
    quint32 topLine, secondLine, lowLine, bottomLine, outline;
};

// Hover keeps the normal navy outline; focus has its own blue one.
constexpr Accent kHover {rgb(245, 232, 161), rgb(218, 121, 38), rgb(245, 232, 161), rgb(230, 170, 69),
                         rgb(245, 232, 161), rgb(239, 207, 134), rgb(241, 184, 96), rgb(218, 121, 38),
                         rgb(45, 80, 130)};
constexpr Accent kFocus {rgb(113, 161, 217), rgb(85, 138, 202), rgb(163, 185, 224), rgb(128, 161, 210),
                         rgb(139, 192, 234), rgb(163, 185, 224), rgb(94, 129, 188), rgb(63, 109, 177),
                         rgb(45, 86, 176)};

// Redraws the normal bands, then puts outer strips on columns 1 and W - 3 and inner ones on 2 and
// W - 4, the inner ones a row longer at each end.
void accented(PaintFrame& f, const Accent& a)
{
    const int W = f.W(), H = f.H();
    bands(f);
    f.band(1, 2, 2, H - 2, a.outerTop, a.outerBottom);
    f.band(W - 3, 2, W - 2, H - 2, a.outerTop, a.outerBottom);
    f.band(2, 1, 3, H - 1, a.innerTop, a.innerBottom);
    f.band(W - 4, 1, W - 3, H - 1, a.innerTop, a.innerBottom);
    f.Line(1, 1, W, 1, a.topLine);
    f.Line(3, 2, W - 4, 2, a.secondLine);
    f.Line(2, H - 4, W - 3, H - 4, a.lowLine);
    f.Line(1, H - 3, W, H - 3, a.bottomLine);
    f.setForeColor(a.outline);
    f.RoundRect(0, 0, W - 1, H - 1);
}

void hover(PaintFrame& f) { accented(f, kHover); }
void focus(PaintFrame& f) { accented(f, kFocus); }

void pressed(PaintFrame& f)
{
    // Reversed bands, pale at the bottom, split one row higher, the lower band ending at H - 2;
    // dark lines on row 2 and on columns 1 and W - 3 frame the face.
    const int W = f.W(), H = f.H(), p = P(f);
    f.band(0, 3, W, p, rgb(166, 184, 207), rgb(208, 220, 235));
    f.band(0, p, W, H - 2, rgb(227, 235, 243), rgb(253, 254, 254));
    f.Line(1, 1, W, 1, rgb(213, 222, 236));
    f.Line(1, 2, W, 2, rgb(119, 146, 186));
    f.Line(1, 1, 1, H, rgb(119, 146, 186));
    f.Line(W - 3, 1, W - 3, H, rgb(119, 146, 186));
    f.Line(1, H - 3, W, H - 3, rgb(217, 233, 255));
    f.setForeColor(rgb(45, 80, 130));
    f.RoundRect(0, 0, W - 1, H - 1);
}

} // namespace

const ThemeLooks& theme1Looks()
{
    // Built once on first call, in the order every theme uses: normal, hover, focus, pressed,
    // disabled.
    static const ThemeLooks looks {&normal, &hover, &focus, &pressed, &disabled};
    return looks;
}
