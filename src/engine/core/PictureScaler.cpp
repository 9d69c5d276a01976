/*
 * Scales pictures into a window of a larger yuv frame and paints the area around that window
 * black. `blackOutside` fills the border in limited-range black, with luma 16 and chroma 128.
 * `PictureScaler::prepare` builds a bicubic swscale context for one source and destination shape,
 * reusing it while the shape is unchanged, and picks slice threads for large pictures. `scale`
 * uses that context, so `prepare` must have succeeded first. It scales on the calling thread, or
 * it scales whole reference-counted frames so that swscale can slice the work.
 */
#include "PictureScaler.h"

#include "FramePools.h"
#include "ThreadCounts.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

void blackOutside(AVFrame* frame, int x, int y, int w, int h)
{
    const int chroma = chromaShift(frame->format);
    for (int p = 0; p < 3; ++p) {
        const int s = p == 0 ? 0 : chroma;
        const uint8_t value = p == 0 ? 16 : 128;
        // Plane sides round up: with s = 1 a 1921-pixel-wide frame has 961 chroma columns.
        const int W = (frame->width + s) >> s, H = (frame->height + s) >> s;
        const int x0 = x >> s, y0 = y >> s;
        // The window's chroma size rounds up too, clamped to the plane: x = 3, w = 5, s = 1 gives
        // x0 = 1 and x1 = 4.
        const int x1 = std::min(W, x0 + ((w + s) >> s)), y1 = std::min(H, y0 + ((h + s) >> s));
        for (int row = 0; row < H; ++row) {
            uint8_t* line = frame->data[p] + ptrdiff_t(row) * frame->linesize[p];
            // Rows above or below the window are painted across their whole width.
            if (row < y0 || row >= y1) {
                std::memset(line, value, size_t(W));
                continue;
            }
            if (x0 > 0)
                std::memset(line, value, size_t(x0));
            if (x1 < W)
                std::memset(line + x1, value, size_t(W - x1));
        }
    }
}

bool PictureScaler::prepare(int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH,
                            AVPixelFormat dstFormat)
{
    const Shape shape{srcW, srcH, srcFormat, dstW, dstH, dstFormat};
    // A failed `prepare` leaves `m_sws` null, so the next call rebuilds even for the same shape.
    if (m_sws && shape == m_shape)
        return true;
    // Dropping the old context first means any failure below leaves no stale context and a thread
    // count of 1.
    m_sws.reset();
    m_shape = shape;
    m_threads = 1;
    SwsPtr sws(sws_alloc_context());
    if (!sws)
        return false;
    // Big pictures are scaled in slices on threads of their own (two on 8
    // cores): one thread cannot keep the encoders of a large output fed, and
    // more slices only take time from the decoder's threads (measured on
    // 720p and 1080p).
    const int64_t area = std::max(int64_t(srcW) * srcH, int64_t(dstW) * dstH);
    const int threads = m_sliced && area >= kSlicedArea ? threadCounts().scalerSlices : 1;
    SwsContext* c = sws.get();
    if (av_opt_set_int(c, "srcw", srcW, 0) < 0 || av_opt_set_int(c, "srch", srcH, 0) < 0
        || av_opt_set_int(c, "src_format", srcFormat, 0) < 0
        || av_opt_set_int(c, "dstw", dstW, 0) < 0 || av_opt_set_int(c, "dsth", dstH, 0) < 0
        || av_opt_set_int(c, "dst_format", dstFormat, 0) < 0
        || av_opt_set_int(c, "sws_flags", SWS_BICUBIC, 0) < 0
        || av_opt_set_int(c, "threads", threads, 0) < 0)
        return false;
    if (sws_init_context(c, nullptr, nullptr) < 0)
        return false;
    m_threads = threads;
    m_sws = std::move(sws);
    return true;
}

bool PictureScaler::scale(const AVFrame* src, AVPixelFormat srcFormat, AVFrame* out, int x, int y,
                          int w, int h, std::string& why)
{
    const int s = chromaShift(out->format);
    // Chroma offsets take x and y shifted: with x = 101, y = 51 and s = 1 the window starts at
    // chroma column 50, row 25.
    uint8_t* dst[4] = {out->data[0] + ptrdiff_t(y) * out->linesize[0] + x,
                       out->data[1] + ptrdiff_t(y >> s) * out->linesize[1] + (x >> s),
                       out->data[2] + ptrdiff_t(y >> s) * out->linesize[2] + (x >> s), nullptr};
    // Frames without a buffer reference cannot be referenced into whole frames, so they take this
    // path too.
    if (m_threads == 1 || !src->buf[0] || !out->buf[0]) {
        const int ret = sws_scale(m_sws.get(), src->data, src->linesize, 0, src->height, dst,
                                  out->linesize);
        if (ret < 0)
            why = avErrorText(ret);
        return ret >= 0;
    }
    // The sliced path takes whole frames: references to the source and to the
    // window of the output the picture goes into.
    FramePtr in = refFrame(src);
    FramePtr window = makeFrame();
    if (!in || !window) {
        why = "out of memory";
        return false;
    }
    // The reference is relabelled so that swscale reads it as `srcFormat`, not as the frame's own
    // format.
    in->format = srcFormat;
    window->format = out->format;
    window->width = w;
    window->height = h;
    for (int p = 0; p < 3; ++p) {
        window->data[p] = dst[p];
        window->linesize[p] = out->linesize[p];
    }
    // The window holds its own references to `out`'s buffers, which keeps that memory alive while
    // the window exists.
    for (int b = 0; b < AV_NUM_DATA_POINTERS && out->buf[b]; ++b) {
        window->buf[b] = av_buffer_ref(out->buf[b]);
        if (!window->buf[b]) {
            why = "out of memory";
            return false;
        }
    }
    const int ret = sws_scale_frame(m_sws.get(), window.get(), in.get());
    if (ret < 0)
        why = avErrorText(ret);
    return ret >= 0;
}
