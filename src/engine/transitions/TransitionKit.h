#pragma once
// Shared pieces of the transition effects: plane access and the families'
// entry points. Internal to the engine.

#include "Transitions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace transitionkit {

// One plane of the three frames. Luma has sub 1; chroma planes sub 2 (4:2:0)
// or 1 (4:4:4).
struct Plane
{
    const uint8_t* a = nullptr;
    const uint8_t* b = nullptr;
    uint8_t* out = nullptr;
    int strideA = 0, strideB = 0, strideOut = 0;
    int w = 0, h = 0;
    int sub = 1;
    bool isLuma = true;
    uint8_t blank = 16;    // what shows where neither picture lies

    const uint8_t* rowA(int y) const { return a + std::ptrdiff_t(y) * strideA; }
    const uint8_t* rowB(int y) const { return b + std::ptrdiff_t(y) * strideB; }
    uint8_t* rowOut(int y) const { return out + std::ptrdiff_t(y) * strideOut; }
    bool luma() const { return isLuma; }
};

struct Frames
{
    const YuvFrameRef* a;
    const YuvFrameRef* b;
    YuvFrameRef* out;

    Plane plane(int index) const
    {
        Plane p;
        p.a = a->data[index];
        p.b = b->data[index];
        p.out = out->data[index];
        p.strideA = a->linesize[index];
        p.strideB = b->linesize[index];
        p.strideOut = out->linesize[index];
        const int s = index == 0 ? 0 : a->chromaShift;
        p.sub = 1 << s;
        p.isLuma = index == 0;
        p.w = (a->width + s) >> s;
        p.h = (a->height + s) >> s;
        p.blank = index == 0 ? 16 : 128;
        return p;
    }
};

// a + (b - a) * m / 256 for m in 0..256; exact at both ends.
inline uint8_t mix(int a, int b, int m)
{
    return uint8_t(a + (((b - a) * m + 128) >> 8));
}

// Scales a sample toward black (luma) or grey (chroma); shade 256 = unchanged.
inline uint8_t shadeSample(int v, int shade, uint8_t base)
{
    return uint8_t(base + (((v - base) * shade) >> 8));
}

inline int clampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Family entry points; each answers false for a number it does not draw.
bool composeMaskEffect(int number, const Frames& f, double progress);
bool composeMotionEffect(int number, const Frames& f, double progress);
bool composeBreakupEffect(int number, const Frames& f, double progress);

} // namespace transitionkit
