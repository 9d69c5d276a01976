/*
 * Draws the slider's bevelled frame and its thumb bitmaps through GlossPaint::Canvas, using system
 * OLE colours so the result follows the palette. DrawEdge builds an edge from two one-pixel rings:
 * an outer ring on the rectangle and an inner ring one pixel further in. Each of the four edge
 * kinds pairs a raised or sunken outer ring with a raised or sunken inner ring. paintThumb fills
 * the background, fills the triangle in the button face colour, then draws the outline lines of
 * the chosen look in list order. Lines that cross overwrite the earlier ones.
 */
#include "RangePaint.h"

#include "GlossPaint.h"
#include "OleColor.h"
#include "Twips.h"

namespace RangePaint {

namespace {

// The colour for the top and left sides, and the colour for the bottom and right sides.
struct Ring
{
    quint32 topLeft;
    quint32 bottomRight;
};

constexpr Ring RaisedOuter{SysColor::Light, SysColor::DarkShadow};
constexpr Ring RaisedInner{SysColor::ButtonHighlight, SysColor::ButtonShadow};
constexpr Ring SunkenOuter{SysColor::ButtonShadow, SysColor::ButtonHighlight};
constexpr Ring SunkenInner{SysColor::DarkShadow, SysColor::Light};

void drawRing(GlossPaint::Canvas& c, int l, int t, int r, int b, Ring ring)
{
    // A rectangle less than one pixel wide or high draws nothing.
    if (r - l < 1 || b - t < 1)
        return;
    // Bottom and right first; top and left stop short of the far corners.
    c.line(l, b - 1, r, b - 1, ring.bottomRight);
    c.line(r - 1, t, r - 1, b, ring.bottomRight);
    c.line(l, t, r - 1, t, ring.topLeft);
    c.line(l, t, l, b - 1, ring.topLeft);
}

} // namespace

void DrawEdge(QImage& image, int left, int top, int right, int bottom, int kind)
{
    Ring outer, inner;
    switch (kind) {
    case EdgeRaised: outer = RaisedOuter; inner = RaisedInner; break;
    case EdgeSunken: outer = SunkenOuter; inner = SunkenInner; break;
    case EdgeBump: outer = RaisedOuter; inner = SunkenInner; break;
    case EdgeEtched: outer = SunkenOuter; inner = RaisedInner; break;
    default: return;
    }
    GlossPaint::Canvas c(image);
    drawRing(c, left, top, right, bottom, outer);
    // The inner ring shrinks by one pixel on every side. A rectangle two pixels across therefore
    // gets only the outer ring.
    drawRing(c, left + 1, top + 1, right - 1, bottom - 1, inner);
}

void paintThumb(QImage& image, bool upper, Look look, quint32 background)
{
    GlossPaint::Canvas c(image);
    // Lines end before their end point, so each thumb row spans its start x up to, but not
    // including, its end x.
    c.box(0, 0, 14, 14, background);
    for (int y = 0; y <= 14; ++y) {
        // The upper thumb narrows downward from the full width at row 0. The lower thumb widens
        // from the centre column 7 to the full width at row 14.
        if (upper)
            c.line(roundEven(y / 2.0), y, roundEven(14 - y / 2.0), y, SysColor::ButtonFace);
        else
            c.line(roundEven(7 - y / 2.0), y, roundEven(7 + y / 2.0), y, SysColor::ButtonFace);
    }
    const quint32 sh = SysColor::ButtonShadow;
    const quint32 hi = SysColor::ButtonHighlight;
    const quint32 dk = SysColor::DarkShadow;
    struct L
    {
        int x1, y1, x2, y2;
        quint32 c;
    };
    auto draw = [&](std::initializer_list<L> lines) {
        for (const L& l : lines)
            c.line(l.x1, l.y1, l.x2, l.y2, l.c);
    };
    if (!upper) {
        switch (look) {
        case Disabled:
            draw({{1, 13, 13, 13, sh}, {8, 1, 2, 13, hi}, {7, 1, 0, 14, sh}, {7, 1, 13, 13, sh},
                  {8, 1, 14, 14, hi}, {1, 14, 14, 14, hi}});
            break;
        case Pressed:
            // Pressed puts the dark line on the left slope and highlight on the right slope and
            // base. Normal draws these the other way round, so the bevel reads as sunken.
            draw({{1, 13, 8, 0, sh}, {7, 1, 14, 14, hi}, {0, 14, 7, 0, dk}, {0, 14, 14, 14, hi}});
            break;
        case Normal:
            draw({{0, 14, 14, 14, dk}, {1, 13, 13, 13, sh}, {7, 0, 13, 13, sh}, {7, 1, 14, 14, dk},
                  {0, 13, 7, 0, hi}});
            break;
        }
    } else {
        switch (look) {
        case Disabled:
            draw({{1, 1, 13, 1, hi}, {1, 0, 7, 12, hi}, {14, 1, 7, 14, hi}, {13, 0, 7, 13, sh},
                  {0, 0, 14, 0, sh}, {0, 0, 7, 14, sh}});
            break;
        case Pressed:
            draw({{14, 0, 7, 14, hi}, {1, 1, 13, 1, sh}, {1, 1, 7, 13, sh}, {0, 0, 14, 0, dk},
                  {0, 0, 7, 14, dk}});
            break;
        case Normal:
            draw({{14, 0, 7, 14, dk}, {13, 0, 7, 13, sh}, {0, 0, 14, 0, hi}, {0, 0, 7, 14, hi}});
            break;
        }
    }
}

} // namespace RangePaint
