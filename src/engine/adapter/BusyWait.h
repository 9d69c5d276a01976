#pragma once
// Work that may take long (reading a whole recording to measure it) runs on a
// thread of its own while the calling thread waits for its answer, so the
// caller still gets the answer on return, as from a plain call.
//
// Work that ends within a moment (the usual case) costs nothing more: no
// event is handled meanwhile. Longer work keeps the windows alive: they
// paint, their timers tick and queued calls arrive, under the wait cursor.
// User input is not delivered until the answer is there (it stays queued, as
// it would while the thread were blocked), so nothing clicked re-enters a
// window in the middle of its handler.
//
// The ends of jobs (a render's end, a refused preview) start new work in
// their handlers, so they are held while any wait runs and queued once the
// outermost one has ended, in the order they came: a handler that starts the
// next job never runs inside a call that is still waiting for its answer.
//
// The work must not touch anything the waiting thread may change or destroy
// meanwhile: it gets copies of what it needs. The thread is always joined
// before the call returns.

#include <QObject>

#include <functional>
#include <optional>
#include <utility>

// Runs `work` on a thread of its own and returns when it has ended; an
// exception of the work is thrown here.
void runOnWorkerWhileBusy(std::function<void()> work);

template <typename F>
auto runWhileBusy(F work) -> decltype(work())
{
    std::optional<decltype(work())> answer;
    // The thread is joined before the answer is read.
    runOnWorkerWhileBusy([&answer, &work] { answer.emplace(work()); });
    return std::move(*answer);
}

// A wait is running on this thread.
bool busyWaitRunning();

// Runs `call` now, or, while a wait runs, queues it to `receiver` once the
// outermost wait has ended; dropped when `receiver` is gone by then.
void afterBusyWaits(QObject* receiver, std::function<void()> call);

// For tests: `delay` runs on the worker before each piece of work, to make
// work slow on purpose; empty for none.
void setBusyWorkDelay(std::function<void()> delay);
// For tests: how many calls afterBusyWaits() is holding.
int heldUntilBusyWaitsEnd();
