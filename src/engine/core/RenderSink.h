#pragma once
// The end of the render pipeline. The pipeline decodes the timeline, trims,
// normalises and composes it, and hands the result to a sink:
//  - EncoderSink encodes and muxes into a file (renders and exports);
//  - FrameCallbackSink passes every frame to callbacks (preview playback);
//  - ThreadedSink runs another sink on a thread of its own so decoding and
//    encoding overlap.
//
// Call order: begin() once, then video()/audio() in presentation order
// (interleaved: each frame is given once the other stream has reached its
// time), then end() after the last frame, or abort() instead of end() when
// the render fails or is cancelled. After a false answer only abort() follows.

#include "AvHandles.h"

#include <functional>
#include <string>

// What the pipeline produces.
struct RenderFormat
{
    bool hasVideo = false;
    int width = 0, height = 0;          // even, but any for full-colour pictures
    AVRational frameRate{25, 1};        // constant
    AVRational sampleAspect{1, 1};
    int64_t videoFrames = 0;
    bool fullChroma = false;            // pictures are yuv444p, not yuv420p

    bool hasAudio = false;
    int sampleRate = 44100;
    int channels = 2;                   // default layout for the count
    int64_t audioSamples = 0;

    double duration = 0;                // seconds of output

    AVPixelFormat pictureFormat() const { return fullChroma ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P; }
};

class RenderSink
{
public:
    virtual ~RenderSink() = default;

    virtual bool begin(const RenderFormat& format, std::string& why) = 0;
    // A picture: the format's pictureFormat() at its size, pts counted in
    // frames (time base 1/frameRate). The frame is shared: a sink that keeps
    // it takes a reference and never writes into it.
    virtual bool video(const AVFrame* frame, std::string& why) = 0;
    // Sound: AV_SAMPLE_FMT_FLTP at the format's rate and layout, pts counted
    // in samples (time base 1/sampleRate). Shared the same way.
    virtual bool audio(const AVFrame* frame, std::string& why) = 0;
    // Everything was given: flush and close.
    virtual bool end(std::string& why) = 0;
    // Give up: release everything, leave nothing behind.
    virtual void abort() = 0;
};

// Hands every frame to callbacks; a callback answering false stops the render.
class FrameCallbackSink : public RenderSink
{
public:
    std::function<bool(const RenderFormat&)> onBegin;
    std::function<bool(const AVFrame*)> onVideo;
    std::function<bool(const AVFrame*)> onAudio;
    std::function<void(bool completed)> onEnd;

    bool begin(const RenderFormat& format, std::string& why) override
    {
        return call(onBegin, format, why);
    }
    bool video(const AVFrame* frame, std::string& why) override { return call(onVideo, frame, why); }
    bool audio(const AVFrame* frame, std::string& why) override { return call(onAudio, frame, why); }
    bool end(std::string&) override
    {
        if (onEnd)
            onEnd(true);
        return true;
    }
    void abort() override
    {
        if (onEnd)
            onEnd(false);
    }

private:
    template <typename F, typename A>
    static bool call(const F& f, const A& arg, std::string& why)
    {
        if (!f || f(arg))
            return true;
        why = "stopped by the receiver";
        return false;
    }
};
