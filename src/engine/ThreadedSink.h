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

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class ThreadedSink : public RenderSink
{
public:
    // Queue depths in frames. Sound frames beside pictures are small: a long
    // sound queue lets the pictures run on while the sound encoder catches
    // up, and the reverse. Sound alone comes in frames sixteen times as long.
    explicit ThreadedSink(RenderSink& inner, size_t pictures = 16, size_t sounds = 64,
                          size_t soundsAlone = 8);
    ~ThreadedSink() override;

    bool begin(const RenderFormat& format, std::string& why) override;
    bool video(const AVFrame* frame, std::string& why) override;
    bool audio(const AVFrame* frame, std::string& why) override;
    bool end(std::string& why) override;
    void abort() override;

private:
    struct Lane
    {
        bool isVideo = false;
        size_t depth = 1;          // frames queued at the most
        size_t batch = 1;          // frames handed over per wake-up
        std::deque<FramePtr> queue;
        std::thread thread;
        int consumerWaiting = 0;   // the lane's thread waits for frames
        int producerWaiting = 0;   // the caller waits for room
        std::chrono::steady_clock::duration idle{};   // the thread waited for frames
        std::chrono::steady_clock::duration beforeFirst{};   // of which for the first
        bool started = false;
    };
    void setDepth(Lane& lane, size_t depth);
    bool push(Lane& lane, const AVFrame* frame, std::string& why);
    void work(Lane& lane);
    void join();
    // Waits on m_changed, counted in `waiting`: hand-offs signal only a side
    // that waits.
    template <typename Ready>
    void waitFor(std::unique_lock<std::mutex>& lock, int& waiting, Ready ready)
    {
        while (!ready()) {
            ++waiting;
            m_changed.wait(lock);
            --waiting;
        }
    }

    void reportIdle() const;

    RenderSink& m_inner;
    const size_t m_soundsAlone;
    std::chrono::steady_clock::time_point m_begun;
    RenderFormat m_format;
    Lane m_video, m_audio;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closing = false;    // no more frames will come
    bool m_stopping = false;   // drop what is queued and quit
    bool m_failed = false;
    std::string m_why;
};
