/*
 * Makes frames in the render's picture and sound formats, either freshly allocated or from
 * AVBufferPool-backed pools. makeVideoFrame gives black yuv420p or yuv444p pictures, and
 * makeAudioFrame gives planar float sound. Each pool's get falls back to these makers when its
 * pool could not be made, and AudioFramePool::get also does so for a sample count outside its
 * size. A pooled frame's data point into pool buffers, which return to the pool when the frame's
 * references are released.
 */
#include "FramePools.h"

#include "PictureMemory.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

#include <cstring>

FramePtr makeVideoFrame(int width, int height, AVPixelFormat format)
{
    FramePtr f = makeFrame();
    if (!f)
        return nullptr;
    // s is 1 for yuv420p and 0 for yuv444p; (n + s) >> s rounds a halved size up, so a width of 33
    // gives colour planes 17 wide.
    const int s = chromaShift(format);
    f->format = format;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return nullptr;
    // Filled row by row because linesize may exceed the width; luma 16 with colour 128 is
    // limited-range black.
    for (int y = 0; y < height; ++y)
        std::memset(f->data[0] + ptrdiff_t(y) * f->linesize[0], 16, size_t(width));
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < (height + s) >> s; ++y)
            std::memset(f->data[p] + ptrdiff_t(y) * f->linesize[p], 128, size_t((width + s) >> s));
    return f;
}

FramePtr makeAudioFrame(int channels, int sampleRate, int samples, bool silent)
{
    FramePtr f = makeFrame();
    if (!f)
        return nullptr;
    f->format = AV_SAMPLE_FMT_FLTP;
    f->sample_rate = sampleRate;
    f->nb_samples = samples;
    av_channel_layout_default(&f->ch_layout, channels);
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return nullptr;
    if (silent)
        av_samples_set_silence(f->extended_data, 0, samples, channels, AV_SAMPLE_FMT_FLTP);
    return f;
}

AudioFramePool::AudioFramePool(int channels, int sampleRate, int samples)
    : m_channels(channels), m_sampleRate(sampleRate), m_samples(samples)
{
    int linesize = 0;
    // The size of a single channel's plane: the pool hands out one such buffer per channel.
    const int size = av_samples_get_buffer_size(&linesize, 1, samples, AV_SAMPLE_FMT_FLTP, 0);
    // The buf array holds at most AV_NUM_DATA_POINTERS channels; otherwise the pool stays null and
    // get falls back to makeAudioFrame.
    if (size > 0 && channels > 0 && channels <= AV_NUM_DATA_POINTERS) {
        m_planeSize = size;
        m_pool = av_buffer_pool_init(size_t(size), nullptr);
    }
}

AudioFramePool::~AudioFramePool() { av_buffer_pool_uninit(&m_pool); }

FramePtr AudioFramePool::get(int samples)
{
    // A count larger than the pool's planes cannot use them; the fallback frame's samples are not
    // silenced either.
    if (!m_pool || samples <= 0 || samples > m_samples)
        return makeAudioFrame(m_channels, m_sampleRate, samples, false);
    FramePtr f = makeFrame();
    if (!f)
        return nullptr;
    f->format = AV_SAMPLE_FMT_FLTP;
    f->sample_rate = m_sampleRate;
    f->nb_samples = samples;
    av_channel_layout_default(&f->ch_layout, m_channels);
    for (int c = 0; c < m_channels; ++c) {
        f->buf[c] = av_buffer_pool_get(m_pool);
        if (!f->buf[c])
            return nullptr;
        f->data[c] = f->buf[c]->data;
    }
    f->extended_data = f->data;
    // For planar sound only linesize[0] is set, and it is the size of every plane.
    f->linesize[0] = m_planeSize;
    return f;
}

VideoFramePool::VideoFramePool(int width, int height, AVPixelFormat format)
    : m_width(width), m_height(height), m_format(format)
{
    // Lines and planes aligned for the SIMD code of scalers and encoders,
    // padded below and after as av_frame_get_buffer() pads them.
    constexpr int kAlign = 64;
    const int s = chromaShift(format);
    const int chromaW = (width + s) >> s;
    // Rows are rounded up to 32, so 1080 gives 1088, and the colour planes get 544 rows at s = 1.
    const int rows = (height + 31) & ~31;
    // Example: width 1920 in yuv420p gives a luma line of 1920 and a colour line of 960, both
    // already multiples of 64.
    m_linesize[0] = (width + kAlign - 1) / kAlign * kAlign;
    m_linesize[1] = m_linesize[2] = (chromaW + kAlign - 1) / kAlign * kAlign;
    const size_t planes[3] = {size_t(m_linesize[0]) * size_t(rows),
                              size_t(m_linesize[1]) * size_t(rows >> s),
                              size_t(m_linesize[2]) * size_t(rows >> s)};
    size_t at = 0;
    for (int p = 0; p < 3; ++p) {
        m_offset[p] = at;
        // Each plane is followed by kAlign spare bytes, so the next plane's offset stays a
        // multiple of 64.
        at += planes[p] + kAlign;
    }
    // A zero size leaves the pool null, and get then makes an unpooled frame.
    if (width > 0 && height > 0)
        m_pool = makePicturePool(at);
}

VideoFramePool::~VideoFramePool() { av_buffer_pool_uninit(&m_pool); }

FramePtr VideoFramePool::get()
{
    if (!m_pool)
        return makeVideoFrame(m_width, m_height, m_format);
    FramePtr f = makeFrame();
    if (!f)
        return nullptr;
    f->format = m_format;
    f->width = m_width;
    f->height = m_height;
    // A single buffer holds all three planes at the offsets worked out by the constructor, so one
    // reference keeps the whole picture alive.
    f->buf[0] = av_buffer_pool_get(m_pool);
    if (!f->buf[0])
        return nullptr;
    for (int p = 0; p < 3; ++p) {
        f->data[p] = f->buf[0]->data + m_offset[p];
        f->linesize[p] = m_linesize[p];
    }
    f->extended_data = f->data;
    return f;
}
