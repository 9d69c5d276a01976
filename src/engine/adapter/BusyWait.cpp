#include "BusyWait.h"

#include "QueuedCall.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Work that ends sooner than a person notices runs no event at all.
constexpr auto kUnnoticed = std::chrono::milliseconds(100);

struct Handover
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
};

std::mutex g_delayMutex;
std::function<void()> g_delay;

// The waits that are running events on this thread, and the calls held for their end.
thread_local int t_looping = 0;
thread_local std::vector<std::pair<QPointer<QObject>, std::function<void()>>> t_held;

// Input that still reaches a window during a wait (input the platform does
// not keep queued, or sent by code) is dropped rather than let a click
// re-enter the window.
class InputGate : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override { return event->isInputEvent(); }
};

// The waiting thread serves events: paint, timers, queued calls.
class EventsWhileWaiting
{
public:
    EventsWhileWaiting()
    {
        if (t_looping++ == 0) {
            QCoreApplication::instance()->installEventFilter(&m_gate);
            m_cursor = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
            if (m_cursor)
                QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
    }
    ~EventsWhileWaiting()
    {
        if (m_cursor)
            QGuiApplication::restoreOverrideCursor();
        if (--t_looping > 0)
            return;
        QCoreApplication::instance()->removeEventFilter(&m_gate);
        // Queued behind whatever is queued already, as they would have been
        // had this thread been blocked.
        auto held = std::move(t_held);
        t_held.clear();
        for (auto& [receiver, call] : held)
            if (receiver)
                queueCall(receiver.data(), std::move(call));
    }
    EventsWhileWaiting(const EventsWhileWaiting&) = delete;
    EventsWhileWaiting& operator=(const EventsWhileWaiting&) = delete;

private:
    InputGate m_gate;
    bool m_cursor = false;
};

// The thread has an event loop that can be run while waiting.
QAbstractEventDispatcher* servedDispatcher()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    return QAbstractEventDispatcher::instance();
}

} // namespace

void runOnWorkerWhileBusy(std::function<void()> work)
{
    auto handover = std::make_shared<Handover>();
    QAbstractEventDispatcher* const dispatcher = servedDispatcher();
    std::thread worker([handover, dispatcher, work = std::move(work)] {
        std::function<void()> delay;
        {
            std::lock_guard lock(g_delayMutex);
            delay = g_delay;
        }
        std::exception_ptr failure;
        try {
            if (delay)
                delay();
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(handover->mutex);
        handover->failure = failure;
        handover->done = true;
        handover->ended.notify_all();
        // Under the lock: the waiting thread cannot have moved on.
        if (dispatcher)
            dispatcher->wakeUp();
    });

    std::unique_lock lock(handover->mutex);
    if (!handover->ended.wait_for(lock, kUnnoticed, [&] { return handover->done; })) {
        if (dispatcher) {
            EventsWhileWaiting serving;
            while (!handover->done) {
                lock.unlock();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                                                | QEventLoop::WaitForMoreEvents);
                lock.lock();
            }
        } else {
            handover->ended.wait(lock, [&] { return handover->done; });
        }
    }
    const std::exception_ptr failure = handover->failure;
    lock.unlock();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

bool busyWaitRunning() { return t_looping > 0; }

void afterBusyWaits(QObject* receiver, std::function<void()> call)
{
    if (t_looping == 0) {
        call();
        return;
    }
    t_held.emplace_back(receiver, std::move(call));
}

void setBusyWorkDelay(std::function<void()> delay)
{
    std::lock_guard lock(g_delayMutex);
    g_delay = std::move(delay);
}

int heldUntilBusyWaitsEnd() { return int(t_held.size()); }
