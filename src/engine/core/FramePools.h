#pragma once
// Frames of the render's formats, and pools that hand them out without
// fresh memory for each.

#include "AvHandles.h"

// Shared picture helpers.
FramePtr makeVideoFrame(int width, int height);   // yuv420p, black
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

// Hands out yuv420p frames of one size the same way: a render's pictures
// reuse a few buffers instead of faulting in fresh memory for each. The
// pictures are left as they were.
class VideoFramePool
{
public:
    VideoFramePool(int width, int height);
    ~VideoFramePool();
    VideoFramePool(const VideoFramePool&) = delete;
    VideoFramePool& operator=(const VideoFramePool&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // A frame of the pool's size; null when out of memory.
    FramePtr get();

private:
    int m_width, m_height;
    int m_linesize[3] = {};
    size_t m_offset[3] = {};
    AVBufferPool* m_pool = nullptr;
};
