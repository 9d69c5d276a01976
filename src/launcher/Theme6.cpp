// Theme 6: a silver face in two bands with gradient side strips and a slate
// outline; sky blue on hover, pale blue on focus (silver right strips), and
// six blue tiles when pressed; flat grey when disabled.
#include "Themes.h"

#include "controls/OleColor.h"

namespace {

constexpr quint32 rgb(int r, int g, int b) { return rgbOle(r, g, b); }

// Split row of every look: one less than half the height, 59 for a 120-pixel-high button.
int M(const PaintFrame& f) { return PaintFrame::nearest(f.H() / 2.0 - 1); }

void disabled(PaintFrame& f)
{
    const int W = f.W(), H = f.H();
    f.band(0, 0, W, H, rgb(238, 238, 238), rgb(238, 238, 238));
    f.setForeColor(rgb(178, 178, 178));
    f.RoundRect(0, 0, W - 1, H - 1);
    f.setForeColor(rgb(250, 250, 250));
    f.RoundRect(1, 1, W - 2, H - 2);
}

// Upper and lower bands, each with its top and bottom colour; the left and
// right strips likewise.
struct Bands
{
    quint32 upperTop, upperBottom, lowerTop, lowerBottom;
    quint32 leftUpperTop, leftUpperBottom, leftLowerTop, leftLowerBottom;
    quint32 rightUpperTop, rightUpperBottom, rightLowerTop, rightLowerBottom;
};

// Silver strip colours shared by both sides of the normal look and the right side of the focus
// look.
constexpr quint32 kSilverUpperTop = rgb(247, 249, 250), kSilverUpperBottom = rgb(236, 238, 240);
constexpr quint32 kSilverLowerTop = rgb(220, 226, 232), kSilverLowerBottom = rgb(237, 240, 242);

constexpr Bands kNormal {rgb(250, 250, 250), rgb(224, 225, 225), rgb(184, 191, 200), rgb(231, 234, 236),
                         kSilverUpperTop, kSilverUpperBottom, kSilverLowerTop, kSilverLowerBottom,
                         kSilverUpperTop, kSilverUpperBottom, kSilverLowerTop, kSilverLowerBottom};
constexpr Bands kHover {rgb(252, 255, 255), rgb(207, 247, 255), rgb(138, 215, 255), rgb(220, 255, 255),
                        rgb(255, 255, 255), rgb(239, 255, 255), rgb(216, 251, 255), rgb(235, 255, 255),
                        rgb(255, 255, 255), rgb(239, 255, 255), rgb(216, 251, 255), rgb(235, 255, 255)};
constexpr Bands kFocus {rgb(254, 255, 255), rgb(207, 231, 245), rgb(144, 197, 241), rgb(206, 244, 246),
                        rgb(239, 247, 252), rgb(226, 240, 248), rgb(206, 230, 246), rgb(221, 242, 248),
                        kSilverUpperTop, kSilverUpperBottom, kSilverLowerTop, kSilverLowerBottom};

// Reads only the eight strip fields, so the pressed look's Bands with zeroed band colours works
// here; the strips sit at the left and right edges, split at row m.
void strips(PaintFrame& f, const Bands& b)
{
    const int W = f.W(), H = f.H(), m = M(f);
    f.band(0, 0, 2, m, b.leftUpperTop, b.leftUpperBottom);
    f.band(0, m, 2, H, b.leftLowerTop, b.leftLowerBottom);
    f.band(W - 3, 0, W, m, b.rightUpperTop, b.rightUpperBottom);
    f.band(W - 3, m, W, H, b.rightLowerTop, b.rightLowerBottom);
}

// Full-width bands, then the strips over their edges, and a slate outline last.
void normal(PaintFrame& f)
{
    const int W = f.W(), H = f.H(), m = M(f);
    f.band(0, 0, W, m, kNormal.upperTop, kNormal.upperBottom);
    f.band(0, m, W, H, kNormal.lowerTop, kNormal.lowerBottom);
    strips(f, kNormal);
    f.setForeColor(rgb(75, 86, 93));
    f.RoundRect(0, 0, W - 1, H - 1);
}

// Hover and focus: the lower band stops at W - 1 and a line lies on row H - 3.
void lit(PaintFrame& f, const Bands& b, quint32 lowLine)
{
    const int W = f.W(), H = f.H(), m = M(f);
    f.band(0, 0, W, m, b.upperTop, b.upperBottom);
    f.band(0, m, W - 1, H, b.lowerTop, b.lowerBottom);
    strips(f, b);
    // A line on row H - 3 in the look's own colour, then the blue outline shared by hover, focus
    // and pressed.
    f.Line(0, H - 3, W, H - 3, lowLine);
    f.setForeColor(rgb(31, 87, 168));
    f.RoundRect(0, 0, W - 1, H - 1);
}

void hover(PaintFrame& f) { lit(f, kHover, rgb(191, 255, 255)); }
void focus(PaintFrame& f) { lit(f, kFocus, rgb(185, 253, 247)); }

void pressed(PaintFrame& f)
{
    const int W = f.W(), H = f.H(), m = M(f);
    // Six tiles: at width 200, q is 50, l 149 and half 100, so each row of tiles starts at columns
    // 1, 50 and 149 with widths 50, 100 and 50; outer tiles fade from edge to middle colours, the
    // middle one is flat across.
    const int q = PaintFrame::nearest(W / 4.0);
    const int l = PaintFrame::nearest(W - W / 4.0 - 1);
    const int half = PaintFrame::nearest(W / 2.0);
    // Upper tiles start at row 1 with height m, lower ones at row m with height lowH, one less
    // than m: 59 and 58 at height 120.
    const int lowH = PaintFrame::nearest(H / 2.0 - 2);
    const quint32 edgeTop = rgb(222, 245, 255), midTop = rgb(243, 255, 255);
    const quint32 edgeBottom = rgb(138, 204, 237), midBottom = rgb(155, 226, 255);
    const quint32 lowEdgeTop = rgb(79, 161, 210), lowMidTop = rgb(93, 181, 226);
    const quint32 lowEdgeBottom = rgb(160, 214, 245), lowMidBottom = rgb(177, 233, 255);
    f.DrawGradientFourColour(1, 1, q, m, edgeTop, midTop, edgeBottom, midBottom);
    f.DrawGradientFourColour(q, 1, half, m, midTop, midTop, midBottom, midBottom);
    f.DrawGradientFourColour(l, 1, q, m, midTop, edgeTop, midBottom, edgeBottom);
    f.DrawGradientFourColour(1, m, q, lowH, lowEdgeTop, lowMidTop, lowEdgeBottom, lowMidBottom);
    f.DrawGradientFourColour(q, m, half, lowH, lowMidTop, lowMidTop, lowMidBottom, lowMidBottom);
    f.DrawGradientFourColour(l, m, q, lowH, lowMidTop, lowEdgeTop, lowMidBottom, lowEdgeBottom);
    // The four band colours stay zero because strips never reads them.
    const Bands blue {0, 0, 0, 0,
                      rgb(199, 223, 242), rgb(127, 190, 226), rgb(67, 148, 200), rgb(138, 193, 227),
                      rgb(199, 223, 242), rgb(127, 190, 226), rgb(67, 148, 200), rgb(138, 193, 227)};
    strips(f, blue);
    // Lines on rows 1 and H - 3, then the blue outline over everything.
    f.Line(0, 1, W, 1, rgb(145, 192, 223));
    f.Line(0, H - 3, W, H - 3, rgb(145, 192, 223));
    f.setForeColor(rgb(31, 87, 168));
    f.RoundRect(0, 0, W - 1, H - 1);
}

} // namespace

const ThemeLooks& theme6Looks()
{
    // Shared order: normal, hover, focus, pressed, disabled.
    static const ThemeLooks looks {&normal, &hover, &focus, &pressed, &disabled};
    return looks;
}
