/*
 * Wraps another RenderSink so that each frame passed to video() or audio() is referenced and
 * queued in its lane, and a thread per lane hands it on to the inner sink. begin() must run first:
 * it starts only the threads the format needs. A worker's failure fails both queues, so the
 * caller's next push returns false with the reason. end() closes the queues and joins before
 * reading failures or ending the inner sink, while abort() and the destructor cancel instead.
 */
#include "ThreadedSink.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

ThreadedSink::ThreadedSink(RenderSink& inner, size_t pictures, size_t sounds, size_t soundsAlone)
    : m_inner(inner), m_soundsAlone(soundsAlone)
{
    m_video.isVideo = true;
    setDepth(m_video, pictures);
    setDepth(m_audio, sounds);
}

void ThreadedSink::setDepth(Lane& lane, size_t depth)
{
    depth = std::max<size_t>(1, depth);
    // Depth 8 gives a second argument of 4; at depth 1 the outer max keeps it at 1 rather than 0.
    lane.queue.resize(depth, std::max<size_t>(1, depth / 2));
}

ThreadedSink::~ThreadedSink()
{
    m_video.queue.cancel();
    m_audio.queue.cancel();
    join();
}

bool ThreadedSink::begin(const RenderFormat& format, std::string& why)
{
    m_begun = std::chrono::steady_clock::now();
    m_format = format;
    // Sound-only lanes are resized here, before any thread exists to use the queue.
    if (!format.hasVideo)
        setDepth(m_audio, m_soundsAlone);
    // On failure no thread has been started, so a later join() finds nothing joinable.
    if (!m_inner.begin(format, why))
        return false;
    if (format.hasVideo)
        m_video.thread = std::thread([this] { work(m_video); });
    if (format.hasAudio)
        m_audio.thread = std::thread([this] { work(m_audio); });
    return true;
}

void ThreadedSink::work(Lane& lane)
{
    while (std::optional<FramePtr> frame = lane.queue.pop()) {
        std::string why;
        const bool ok = lane.isVideo ? m_inner.video(frame->get(), why)
                                     : m_inner.audio(frame->get(), why);
        if (!ok) {
            // Returning ends only this thread; the other thread stops on the failed queue.
            failBoth(why);
            return;
        }
    }
}

// The first failure stops both lanes; the caller learns it on its next call.
void ThreadedSink::failBoth(const std::string& why)
{
    m_video.queue.fail(why);
    m_audio.queue.fail(why);
}

bool ThreadedSink::push(Lane& lane, const AVFrame* frame, std::string& why)
{
    FramePtr ref = refFrame(frame);
    if (!ref) {
        why = "out of memory";
        return false;
    }
    return lane.queue.push(std::move(ref), &why);
}

bool ThreadedSink::video(const AVFrame* frame, std::string& why) { return push(m_video, frame, why); }
bool ThreadedSink::audio(const AVFrame* frame, std::string& why) { return push(m_audio, frame, why); }

void ThreadedSink::join()
{
    for (Lane* lane : {&m_video, &m_audio})
        if (lane->thread.joinable())
            lane->thread.join();
}

bool ThreadedSink::end(std::string& why)
{
    m_video.queue.close();
    m_audio.queue.close();
    // Joining first makes the failure flags final and keeps inner end() off the worker threads.
    join();
    for (const Lane* lane : {&m_video, &m_audio})
        if (lane->queue.failed()) {
            why = lane->queue.why();
            return false;
        }
    const bool ok = m_inner.end(why);
    if (ok && std::getenv("QUILLON_ENGINE_STATS"))
        reportIdle();
    return ok;
}

void ThreadedSink::reportIdle() const
{
    using Seconds = std::chrono::duration<double>;
    const double wall = Seconds(std::chrono::steady_clock::now() - m_begun).count();
    auto report = [&](const char* what, const Lane& lane) {
        const auto waits = lane.queue.waits();
        std::fprintf(stderr, "engine: %s encoder waited %.3f s of %.3f s (%.3f s for its first)\n",
                     what, Seconds(waits.consumers).count(), wall,
                     Seconds(waits.beforeFirst).count());
    };
    if (m_format.hasVideo)
        report("picture", m_video);
    if (m_format.hasAudio)
        report("sound", m_audio);
}

void ThreadedSink::abort()
{
    m_video.queue.cancel();
    m_audio.queue.cancel();
    join();
    // Runs only after both threads joined, so it never overlaps an inner video() or audio() call.
    m_inner.abort();
}
