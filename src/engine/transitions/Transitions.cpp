/*
 * Lists the transition effects by name and draws one frame of a chosen effect. composeTransition
 * first checks the number against transitionNames and the three frames against each other. At the
 * ends of the progress range it copies A or B unchanged. Otherwise it passes the three frames to
 * the kit's mask, motion and breakup composers in that order, stopping at the first that answers
 * true.
 */
#include "Transitions.h"

#include "TransitionKit.h"

#include <cstddef>
#include <cstring>

const std::vector<std::string>& transitionNames()
{
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid. A name's position is the number composeTransition takes, so inserting
    // or reordering an entry renumbers every effect after it.
    static const std::vector<std::string> names = {
        "Wide Down", "Wide Normal Down", "Wide Narrow Down", "Wide Right", "Wide Normal Right",
        "Wide Narrow Right", "Reveal Right", "Reveal Down", "Inset Down Right", "Inset Down Left",
        "Inset Up Left", "Inset Up Right", "Split Vertical", "Split Horizontal",
        "Diagonal Down Right", "Bow Tie Vertical", "Bow Tie Horizontal", "Diagonal Cross Out",
        "Diagonal Box Out", "Filled V Down", "Filled V Left", "Filled V Up", "Filled V Right",
        "Zig Zag Vertical", "Zig Zag Horizontal", "Rectangle Out", "Diamond, Out", "Circle",
        "Circles", "Star 5 Points", "Stars", "Heart", "Key Hole", "Sweep Diagonale",
        "Sweep Horizontal", "Fan In Vertical", "Eye", "Swinging Door Bottom", "Windshield Up",
        "Windshield Vertical", "Wheel", "Slide Up", "Slide Down", "Slide Left", "Slide Right",
        "Slide up Center", "Slide down Center", "Slide left Center", "Slide right Center",
        "Roll Right", "Roll Left", "Roll Up", "3D Rotate Left", "3D Rotate Right",
        "Spin out Left", "Spin out Right", "Page Curl lower left", "Page Curl lower right",
        "Page Curl upper left", "Page Curl upper right", "Shatter Right", "Shatter Left",
        "Shatter up Right", "Shatter up Left", "Shatter Down Right", "Shatter Down Left",
        "Shatter In", "Whirlwind Fade", "Shrink vertical then horizontal", "Flip"};
    return names;
}

namespace {

bool framesUsable(const YuvFrameRef& a, const YuvFrameRef& b, const YuvFrameRef& out)
{
    // Rejects empty frames, any width, height or chroma mismatch among the three, and chroma
    // shifts other than 0 (4:4:4) or 1 (4:2:0).
    if (a.width < 1 || a.height < 1 || a.width != b.width || a.height != b.height
        || a.width != out.width || a.height != out.height || a.chromaShift != b.chromaShift
        || a.chromaShift != out.chromaShift || a.chromaShift < 0 || a.chromaShift > 1)
        return false;
    for (int i = 0; i < 3; ++i) {
        const int s = i == 0 ? 0 : a.chromaShift;
        // Chroma plane widths round up: width 5 with shift 1 gives 3 bytes, while the luma plane
        // (s 0) keeps 5. Each plane of every frame needs a pointer and a linesize at least that
        // wide.
        const int w = (a.width + s) >> s;
        for (const YuvFrameRef* f : {&a, &b, &out})
            if (!f->data[i] || f->linesize[i] < w)
                return false;
        // The output's planes must not start at the same address as either input's planes.
        if (out.data[i] == a.data[i] || out.data[i] == b.data[i])
            return false;
    }
    return true;
}

void copyFrame(const YuvFrameRef& from, YuvFrameRef& out)
{
    for (int i = 0; i < 3; ++i) {
        const int s = i == 0 ? 0 : from.chromaShift;
        const int w = (from.width + s) >> s;
        // Copies w bytes per row over h rows, stepping by each frame's own linesize, so row
        // padding beyond w is left untouched.
        const int h = (from.height + s) >> s;
        for (int y = 0; y < h; ++y)
            std::memcpy(out.data[i] + std::ptrdiff_t(y) * out.linesize[i],
                        from.data[i] + std::ptrdiff_t(y) * from.linesize[i], size_t(w));
    }
}

} // namespace

bool composeTransition(int number, const YuvFrameRef& a, const YuvFrameRef& b, double progress,
                       YuvFrameRef& out)
{
    // All checks happen before anything is written, so a false answer leaves out as it was.
    if (number < 0 || number >= int(transitionNames().size()) || !framesUsable(a, b, out))
        return false;
    // The ends are the pictures themselves, whatever the effect.
    if (!(progress > 0.0)) {
        copyFrame(a, out);
        return true;
    }
    if (progress >= 1.0) {
        copyFrame(b, out);
        return true;
    }
    const transitionkit::Frames frames{&a, &b, &out};
    // The composers are tried in turn and the first one that answers true decides the result. If
    // none of them does, the call answers false.
    return transitionkit::composeMaskEffect(number, frames, progress)
        || transitionkit::composeMotionEffect(number, frames, progress)
        || transitionkit::composeBreakupEffect(number, frames, progress);
}
