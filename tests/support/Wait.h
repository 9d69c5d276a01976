#pragma once
// Waiting in tests. A test waits for the condition it needs, under a limit
// that only guards against a hang: on a loaded machine everything may run
// many times slower, so a limit is never a measure of speed, and running out
// of it fails with what was awaited.

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace testkit {

constexpr int kWaitLimitMs = 120000;

// Runs the event loop until `done()` holds.
template <typename F>
::testing::AssertionResult runUntil(F done, const std::string& what = "the awaited condition",
                                    int limitMs = kWaitLimitMs)
{
    if (!done()) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        poll.start(5);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(limitMs);
        loop.exec();
    }
    if (done())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": not within " << limitMs / 1000 << " s";
}

// Waits for `done()` without running the event loop, for tests that keep
// events queued on purpose (a worker's state, a file another thread writes).
template <typename F>
::testing::AssertionResult pollUntil(F done, const std::string& what = "the awaited condition",
                                     int limitMs = kWaitLimitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return ::testing::AssertionFailure() << what << ": not within " << limitMs / 1000 << " s";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ::testing::AssertionSuccess();
}

// Delivers every event posted to this thread before the call: the queue is
// served in order, so once a marker posted now arrives, all of them have. A
// worker that was joined has nothing more on its way, so after this its
// events have all arrived, however slow the machine.
inline void deliverPosted()
{
    QEventLoop loop;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec();
}

// Runs the event loop until a timer of `ms` started now fires. Timers fire in
// the order they fall due and posted events come first, so by then every
// event posted before and every timer due before has been served, however
// slow the machine. For checks that a timer does NOT do something: give
// `ms` well past that timer's interval.
inline void pumpEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace testkit
