/*
 * Wraps an inner RenderSink so that video() and audio() only queue a reference to the frame and
 * return, while one worker thread per stream pops frames and passes them on. Both lanes share one
 * mutex and one condition variable. waitFor counts the waiters on each side, so a hand-off
 * notifies only when someone waits. Calls go begin(), then frames, then end() or abort(). A
 * failure seen by a worker is returned from the next push or from end().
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
    // A depth of 0 is raised to 1 so a push can ever proceed. The batch is half the depth, at
    // least 1: depth 16 gives batch 8, 64 gives 32, and 1 gives 1.
    lane.depth = std::max<size_t>(1, depth);
    lane.batch = std::max<size_t>(1, lane.depth / 2);
}

// Stops and joins the threads only. The inner sink gets neither end() nor abort() from here.
ThreadedSink::~ThreadedSink()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    join();
}

bool ThreadedSink::begin(const RenderFormat& format, std::string& why)
{
    m_begun = std::chrono::steady_clock::now();
    m_format = format;
    // Without pictures, the sound lane takes the soundsAlone depth (8 by default, so batch 4) in
    // place of 64.
    if (!format.hasVideo)
        setDepth(m_audio, m_soundsAlone);
    // Threads start only after the inner sink has begun, so a refused begin leaves none to join.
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
    for (;;) {
        FramePtr frame;
        bool wake = false;
        {
            std::unique_lock lock(m_mutex);
            const auto waitStart = std::chrono::steady_clock::now();
            waitFor(lock, lane.consumerWaiting, [&] {
                return m_stopping || m_failed || m_closing || !lane.queue.empty();
            });
            const auto waited = std::chrono::steady_clock::now() - waitStart;
            lane.idle += waited;
            if (!lane.started)
                lane.beforeFirst = waited;
            lane.started = true;
            // When only closing is set, the worker leaves once its queue is empty, so end() drains
            // every queued frame. Stopping or failure leaves at once.
            if (m_stopping || m_failed || lane.queue.empty())
                return;
            frame = std::move(lane.queue.front());
            lane.queue.pop_front();
            // A producer held up by a full queue resumes once half of it is free.
            wake = lane.producerWaiting > 0 && lane.queue.size() + lane.batch <= lane.depth;
        }
        if (wake)
            m_changed.notify_all();
        std::string why;
        // The inner call runs outside the lock, so the caller can keep queueing meanwhile.
        const bool ok = lane.isVideo ? m_inner.video(frame.get(), why)
                                     : m_inner.audio(frame.get(), why);
        if (!ok) {
            std::lock_guard lock(m_mutex);
            // Only the first failure's reason is kept. Clearing both queues and waking all waiters
            // lets the other worker and a producer blocked in push see m_failed and leave.
            if (!m_failed) {
                m_failed = true;
                m_why = why;
            }
            m_video.queue.clear();
            m_audio.queue.clear();
            m_changed.notify_all();
            return;
        }
    }
}

bool ThreadedSink::push(Lane& lane, const AVFrame* frame, std::string& why)
{
    // Referencing happens before the lock is taken, so the allocation does not hold up the
    // workers.
    FramePtr ref = refFrame(frame);
    if (!ref) {
        why = "out of memory";
        return false;
    }
    std::unique_lock lock(m_mutex);
    // Blocks while the lane holds depth frames. A failure releases the wait, so the caller gets
    // the reason instead of hanging.
    waitFor(lock, lane.producerWaiting, [&] { return m_failed || lane.queue.size() < lane.depth; });
    if (m_failed) {
        why = m_why;
        return false;
    }
    lane.queue.push_back(std::move(ref));
    // An idle consumer is woken for a batch of frames, not for each one:
    // fewer thread switches. end() and abort() wake it for whatever is left.
    // The first frame goes at once: an encoder's start-up is not delayed.
    const bool wake = lane.consumerWaiting > 0 && (lane.queue.size() >= lane.batch || !lane.started);
    lock.unlock();
    if (wake)
        m_changed.notify_all();
    return true;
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
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    // Both threads are joined before m_failed is read, so no worker can still change it.
    join();
    if (m_failed) {
        why = m_why;
        return false;
    }
    // The inner end() is reached only when every queued frame was passed on without failure.
    const bool ok = m_inner.end(why);
    if (ok && std::getenv("QUILLON_ENGINE_STATS"))
        reportIdle();
    return ok;
}

void ThreadedSink::reportIdle() const
{
    using Seconds = std::chrono::duration<double>;
    // Wall time is measured from begin(), so it includes the inner sink's start-up.
    const double wall = Seconds(std::chrono::steady_clock::now() - m_begun).count();
    if (m_format.hasVideo)
        std::fprintf(stderr, "engine: picture encoder waited %.3f s of %.3f s (%.3f s for its first)\n",
                     Seconds(m_video.idle).count(), wall, Seconds(m_video.beforeFirst).count());
    if (m_format.hasAudio)
        std::fprintf(stderr, "engine: sound encoder waited %.3f s of %.3f s (%.3f s for its first)\n",
                     Seconds(m_audio.idle).count(), wall, Seconds(m_audio.beforeFirst).count());
}

// Queued frames are dropped under the lock, the threads are woken and joined, and only then is the
// inner sink aborted, on the caller's thread.
void ThreadedSink::abort()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_video.queue.clear();
        m_audio.queue.clear();
    }
    m_changed.notify_all();
    join();
    m_inner.abort();
}
