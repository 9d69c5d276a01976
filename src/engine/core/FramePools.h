#pragma once
// Frames of the render's formats, and pools that hand them out without
// fresh memory for each.

#include "AvHandles.h"

// How far the colour planes of a render picture format are halved: 1 for
// yuv420p, 0 for yuv444p.
inline int chromaShift(int format) { return format == AV_PIX_FMT_YUV444P ? 0 : 1; }

// Shared picture helpers.
// Black; yuv420p or yuv444p.
FramePtr makeVideoFrame(int width, int height, AVPixelFormat format = AV_PIX_FMT_YUV420P);
// fltp; silent unless `silent` is false (then the samples are left as allocated).
FramePtr makeAudioFrame(int channels, int sampleRate, int samples, bool silent = true);

// Hands out fltp frames of one shape whose planes come back to the pool when
// the last reference goes, so a render's steady stream of sound chunks does
// not allocate (and fault in) fresh memory for each. Frames outlive the pool
// safely. The samples are left as they were.
class AudioFramePool
{
public:
    AudioFramePool(int channels, int sampleRate, int samples);
    ~AudioFramePool();
    AudioFramePool(const AudioFramePool&) = delete;
    AudioFramePool& operator=(const AudioFramePool&) = delete;

    // A frame of `samples` (at most the pool's size); null when out of memory.
    FramePtr get(int samples);

private:
    int m_channels, m_sampleRate, m_samples;
    int m_planeSize = 0;
    AVBufferPool* m_pool = nullptr;
};

// Hands out yuv420p (or yuv444p) frames of one size the same way: a render's pictures
// reuse a few buffers instead of faulting in fresh memory for each. The
// pictures are left as they were.
class VideoFramePool
{
public:
    VideoFramePool(int width, int height, AVPixelFormat format = AV_PIX_FMT_YUV420P);
    ~VideoFramePool();
    VideoFramePool(const VideoFramePool&) = delete;
    VideoFramePool& operator=(const VideoFramePool&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    AVPixelFormat format() const { return m_format; }
    // A frame of the pool's size; null when out of memory.
    FramePtr get();

private:
    int m_width, m_height;
    AVPixelFormat m_format;
    int m_linesize[3] = {};
    size_t m_offset[3] = {};
    AVBufferPool* m_pool = nullptr;
};
