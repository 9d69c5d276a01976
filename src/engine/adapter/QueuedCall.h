#pragma once
// Queues a call to run later on the thread of `receiver`, from any thread:
// the one way the adapter hands work from the engine's threads to the UI
// thread.
//
// Qt carries the call over in its event queue, under a lock of its own that
// the thread sanitizer cannot see (Qt is not built with it). The call's
// captures are written into Qt's slot object on the sending thread, read on
// the receiving one, and freed on whichever drops the last reference (the
// sender, when the call ran before invokeMethod returned). So the call keeps
// an atomic of its own: each thread that touches it loads it (acquire) first
// and stores it (release) when done, which makes every hand-over visible.
// That costs nothing worth counting, and a race on what the call itself
// reaches stays reported.

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <type_traits>
#include <utility>

namespace queued_call_detail {

template <typename F>
class HandedCall
{
public:
    explicit HandedCall(F f) : m_f(std::move(f)) { handOver(); }
    // Qt moves the call into its slot object: the last move is the one that runs.
    HandedCall(HandedCall&& other) : m_f(std::move(other.m_f)) { handOver(); }
    HandedCall(const HandedCall&) = delete;
    HandedCall& operator=(const HandedCall&) = delete;
    HandedCall& operator=(HandedCall&&) = delete;
    ~HandedCall() { takeOver(); }

    void operator()()
    {
        takeOver();
        m_f();
        handOver();   // to the thread that frees it
    }

private:
    void handOver() { m_handed.store(true, std::memory_order_release); }
    void takeOver() const { (void)m_handed.load(std::memory_order_acquire); }

    F m_f;
    std::atomic<bool> m_handed{false};
};

} // namespace queued_call_detail

template <typename F>
void queueCall(QObject* receiver, F&& call)
{
    QMetaObject::invokeMethod(
        receiver, queued_call_detail::HandedCall<std::decay_t<F>>(std::forward<F>(call)),
        Qt::QueuedConnection);
}
