#pragma once
// A YUV 4:2:0 (or 4:4:4) frame in buffers of its own, as the transition effects take
// it: rows may be padded at their end, and guard bytes follow each plane;
// every byte starts as the guard value, which no effect may write outside
// the picture.

#include "engine/transitions/Transitions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testkit {

struct YuvTestFrame
{
    int w = 0, h = 0;
    int pad = 0;
    int chromaShift = 1;   // 0: 4:4:4
    std::vector<uint8_t> planes[3];
    static constexpr int kGuard = 64;
    static constexpr uint8_t kGuardByte = 0xA5;

    YuvTestFrame(int width, int height, int rowPad = 0, int shift = 1)
        : w(width), h(height), pad(rowPad), chromaShift(shift)
    {
        for (int i = 0; i < 3; ++i)
            planes[i].assign(size_t(stride(i)) * size_t(ph(i)) + kGuard, kGuardByte);
    }
    int pw(int i) const { return i == 0 ? w : (w + chromaShift) >> chromaShift; }
    int ph(int i) const { return i == 0 ? h : (h + chromaShift) >> chromaShift; }
    int stride(int i) const { return pw(i) + pad; }
    uint8_t& at(int i, int x, int y) { return planes[i][size_t(y) * size_t(stride(i)) + size_t(x)]; }
    uint8_t at(int i, int x, int y) const { return planes[i][size_t(y) * size_t(stride(i)) + size_t(x)]; }

    YuvFrameRef ref()
    {
        YuvFrameRef r;
        r.width = w;
        r.height = h;
        r.chromaShift = chromaShift;
        for (int i = 0; i < 3; ++i) {
            r.data[i] = planes[i].data();
            r.linesize[i] = stride(i);
        }
        return r;
    }
    // Padding bytes and guards still hold the guard value.
    bool marginsIntact() const
    {
        for (int i = 0; i < 3; ++i) {
            for (int y = 0; y < ph(i); ++y)
                for (int x = pw(i); x < stride(i); ++x)
                    if (at(i, x, y) != kGuardByte)
                        return false;
            for (size_t k = planes[i].size() - kGuard; k < planes[i].size(); ++k)
                if (planes[i][k] != kGuardByte)
                    return false;
        }
        return true;
    }
    bool samePictureAs(const YuvTestFrame& o) const
    {
        for (int i = 0; i < 3; ++i)
            for (int y = 0; y < ph(i); ++y)
                for (int x = 0; x < pw(i); ++x)
                    if (at(i, x, y) != o.at(i, x, y))
                        return false;
        return true;
    }
};

} // namespace testkit
