#pragma once
// Runs another sink on threads of its own, behind short queues, so that the
// pipeline decodes the next frames while the encoders work on these.
//
// Pictures and sound each get a thread: the inner sink's video() and audio()
// may then run at the same time (EncoderSink allows that); each stream's
// frames still arrive in order. begin() and end() reach the inner sink on the
// caller's thread, end() after both threads finished. A failure of the inner
// sink is answered on the next call.
//
// With QUILLON_ENGINE_STATS set in the environment, end() reports on stderr
// how long each encoder thread waited for frames, and of that how long for
// its first (benchmarks read it).

#include "RenderSink.h"
#include "Stage.h"
#include "ThreadCounts.h"

#include <chrono>
#include <thread>

class ThreadedSink : public RenderSink
{
public:
    // Queue depths in frames. Sound frames beside pictures are small: a long
    // sound queue lets the pictures run on while the sound encoder catches
    // up, and the reverse. Sound alone comes in frames sixteen times as long.
    explicit ThreadedSink(RenderSink& inner, size_t pictures = QueueDepths::kPictures,
                          size_t sounds = QueueDepths::kSounds,
                          size_t soundsAlone = QueueDepths::kSoundsAlone);
    ~ThreadedSink() override;

    bool begin(const RenderFormat& format, std::string& why) override;
    bool video(const AVFrame* frame, std::string& why) override;
    bool audio(const AVFrame* frame, std::string& why) override;
    bool end(std::string& why) override;
    void abort() override;

private:
    // Frames for one encoder thread; its consumer is woken for half a queue
    // at a time (the first frame at once), the caller once half is free.
    struct Lane
    {
        bool isVideo = false;
        Stage<FramePtr> queue;
        std::thread thread;
    };
    static void setDepth(Lane& lane, size_t depth);
    bool push(Lane& lane, const AVFrame* frame, std::string& why);
    void work(Lane& lane);
    void failBoth(const std::string& why);
    void join();
    void reportIdle() const;

    RenderSink& m_inner;
    const size_t m_soundsAlone;
    std::chrono::steady_clock::time_point m_begun;
    RenderFormat m_format;
    Lane m_video, m_audio;
};
