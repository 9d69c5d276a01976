#pragma once
// Scaling pictures into the render's frames.

#include "AvHandles.h"

#include <cstdint>
#include <string>

// Paints the part of a yuv420p or yuv444p frame outside the w x h window at x, y black.
void blackOutside(AVFrame* frame, int x, int y, int w, int h);

// Scales pictures into part of a yuv420p (or yuv444p) frame; large pictures in slices on
// several threads. The conversion context is kept while the shapes stay.
class PictureScaler
{
public:
    PictureScaler() = default;
    // `sliced` false: every picture on the calling thread.
    explicit PictureScaler(bool sliced) : m_sliced(sliced) {}

    // Pictures of at least this many pixels (source or result) are sliced.
    static constexpr int64_t kSlicedArea = 1280 * 720;

    bool prepare(int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH,
                 AVPixelFormat dstFormat = AV_PIX_FMT_YUV420P);
    SwsContext* get() const { return m_sws.get(); }
    // Scales `src` (read as `srcFormat`) into the w x h window of `out` at x, y
    // (`out` of the format prepared).
    bool scale(const AVFrame* src, AVPixelFormat srcFormat, AVFrame* out, int x, int y, int w,
               int h, std::string& why);

private:
    struct Shape
    {
        int srcW = 0, srcH = 0;
        AVPixelFormat srcFormat = AV_PIX_FMT_NONE;
        int dstW = 0, dstH = 0;
        AVPixelFormat dstFormat = AV_PIX_FMT_NONE;
        bool operator==(const Shape&) const = default;
    };
    SwsPtr m_sws;
    Shape m_shape;
    bool m_sliced = true;
    int m_threads = 1;
};
