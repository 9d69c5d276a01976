// Theme 5: a soft glass face of four mirrored four-corner quarters framed by
// gradient side strips, a bottom band and a top line; the same face in grey,
// sky blue (hover), pale blue-grey (focus) or deeper blue (pressed); a flat
// grey face when disabled.
#include "Themes.h"

#include "controls/OleColor.h"

namespace {

constexpr quint32 rgb(int r, int g, int b) { return rgbOle(r, g, b); }

// The colour roles of the enabled face, one set per look.
struct Face
{
    // Each quarter is a four-corner gradient with outer colours at the button's sides and inner
    // ones at its centre column.
    quint32 upperOuterTop, upperInnerTop, upperOuterBottom, upperInnerBottom;
    quint32 lowerOuterTop, lowerInnerTop, lowerOuterBottom, lowerInnerBottom;
    quint32 stripUpperTop, stripUpperBottom, stripLowerTop, stripLowerBottom;
    // edgeOuter and edgeCentre colour the bottom band and the top line, fading from the sides to
    // the middle; outline is the outer rounded rectangle.
    quint32 edgeOuter, edgeCentre, outline;
};

constexpr Face kNormal {
    rgb(213, 213, 214), rgb(239, 239, 239), rgb(193, 194, 195), rgb(234, 234, 234),
    rgb(178, 177, 180), rgb(228, 229, 228), rgb(195, 195, 198), rgb(236, 236, 236),
    rgb(251, 251, 251), rgb(226, 226, 226), rgb(219, 220, 220), rgb(221, 242, 248),
    rgb(200, 200, 202), rgb(255, 255, 255), rgb(99, 99, 99)};
// Hover, focus and pressed share the blue outline; normal's is grey.
constexpr Face kHover {
    rgb(183, 226, 249), rgb(220, 244, 248), rgb(153, 216, 250), rgb(228, 253, 254),
    rgb(128, 207, 250), rgb(220, 253, 254), rgb(161, 221, 254), rgb(224, 255, 252),
    rgb(254, 254, 254), rgb(196, 231, 250), rgb(170, 217, 246), rgb(170, 228, 252),
    rgb(181, 232, 253), rgb(231, 255, 251), rgb(32, 87, 170)};
constexpr Face kFocus {
    rgb(168, 198, 223), rgb(227, 244, 248), rgb(152, 189, 217), rgb(236, 253, 254),
    rgb(126, 173, 207), rgb(234, 254, 254), rgb(161, 195, 222), rgb(237, 255, 255),
    rgb(254, 254, 254), rgb(195, 217, 234), rgb(169, 201, 227), rgb(168, 206, 227),
    rgb(180, 213, 230), rgb(249, 252, 253), rgb(32, 87, 170)};
constexpr Face kPressed {
    rgb(142, 179, 209), rgb(218, 239, 248), rgb(120, 165, 200), rgb(224, 245, 253),
    rgb(85, 142, 186), rgb(217, 244, 253), rgb(129, 170, 205), rgb(225, 246, 254),
    rgb(245, 248, 251), rgb(179, 205, 226), rgb(138, 181, 212), rgb(143, 188, 213),
    rgb(158, 197, 219), rgb(249, 252, 253), rgb(32, 87, 170)};

void face(PaintFrame& f, const Face& c)
{
    const int W = f.W(), H = f.H();
    // M is half the width and N one row less than half the height; at 200 x 120 the quarters are
    // 100 x 59, the upper ones from row 1 and the lower ones from row 59, ending before row 118.
    const int M = PaintFrame::nearest(W / 2.0);
    const int N = PaintFrame::nearest(H / 2.0 - 1);
    f.DrawGradientFourColour(1, 1, M, N, c.upperOuterTop, c.upperInnerTop, c.upperOuterBottom, c.upperInnerBottom);
    f.DrawGradientFourColour(1, N, M, N, c.lowerOuterTop, c.lowerInnerTop, c.lowerOuterBottom, c.lowerInnerBottom);
    // The right quarters swap inner and outer colours, so the face mirrors about column M.
    f.DrawGradientFourColour(M, 1, M, N, c.upperInnerTop, c.upperOuterTop, c.upperInnerBottom, c.upperOuterBottom);
    f.DrawGradientFourColour(M, N, M, N, c.lowerInnerTop, c.lowerOuterTop, c.lowerInnerBottom, c.lowerOuterBottom);
    // Strips at each side edge, split at row N, are drawn over the quarters' outer columns.
    f.band(0, 0, 2, N, c.stripUpperTop, c.stripUpperBottom);
    f.band(0, N, 2, H, c.stripLowerTop, c.stripLowerBottom);
    f.band(W - 3, 0, W, N, c.stripUpperTop, c.stripUpperBottom);
    f.band(W - 3, N, W, H, c.stripLowerTop, c.stripLowerBottom);
    // SetPaintRect picks the area the following FillRectGradient fills: the bottom three rows,
    // then row 1, each in two halves fading from edgeOuter at the sides to edgeCentre at column M.
    f.SetPaintRect(0, H - 3, M, H);
    f.FillRectGradient(0, c.edgeOuter, c.edgeCentre);
    f.SetPaintRect(M, H - 3, W, H);
    f.FillRectGradient(0, c.edgeCentre, c.edgeOuter);
    f.SetPaintRect(0, 1, M, 2);
    f.FillRectGradient(0, c.edgeOuter, c.edgeCentre);
    f.SetPaintRect(M, 1, W, 2);
    f.FillRectGradient(0, c.edgeCentre, c.edgeOuter);
    // Outline last so the fills and strips above never cover it.
    f.setForeColor(c.outline);
    f.RoundRect(0, 0, W - 1, H - 1);
}

void normal(PaintFrame& f) { face(f, kNormal); }
void hover(PaintFrame& f) { face(f, kHover); }
void focus(PaintFrame& f) { face(f, kFocus); }
void pressed(PaintFrame& f) { face(f, kPressed); }

// A flat face with a grey outline and a white ring inside it; no Face roles are used.
void disabled(PaintFrame& f)
{
    const int W = f.W(), H = f.H();
    f.band(0, 0, W, H, rgb(238, 238, 238), rgb(238, 238, 238));
    f.setForeColor(rgb(178, 178, 178));
    f.RoundRect(0, 0, W - 1, H - 1);
    f.setForeColor(rgb(255, 255, 255));
    f.RoundRect(1, 1, W - 2, H - 2);
}

} // namespace

const ThemeLooks& theme5Looks()
{
    static const ThemeLooks looks {&normal, &hover, &focus, &pressed, &disabled};
    return looks;
}
