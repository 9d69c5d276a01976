#include "ThreadedSink.h"

ThreadedSink::ThreadedSink(RenderSink& inner, size_t depth) : m_inner(inner), m_depth(depth)
{
    m_video.isVideo = true;
}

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
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] {
                return m_stopping || m_failed || m_closing || !lane.queue.empty();
            });
            if (m_stopping || m_failed || lane.queue.empty())
                return;
            frame = std::move(lane.queue.front());
            lane.queue.pop_front();
        }
        m_changed.notify_all();
        std::string why;
        const bool ok = lane.isVideo ? m_inner.video(frame.get(), why)
                                     : m_inner.audio(frame.get(), why);
        if (!ok) {
            std::lock_guard lock(m_mutex);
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
    FramePtr ref = refFrame(frame);
    if (!ref) {
        why = "out of memory";
        return false;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_failed || lane.queue.size() < m_depth; });
    if (m_failed) {
        why = m_why;
        return false;
    }
    lane.queue.push_back(std::move(ref));
    lock.unlock();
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
    join();
    if (m_failed) {
        why = m_why;
        return false;
    }
    return m_inner.end(why);
}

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
