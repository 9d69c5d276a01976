#pragma once
// Waiting for the real engine's events in tests (header only: needs Qt, the
// rest of the test kit does not).

#include "engine/IVideoEdit.h"

#include <QEventLoop>
#include <QTimer>

namespace testkit {

// Runs the event loop until the engine's next RenderFinished; false when none
// came within `guardMs` (a guard against a hang, not a timing check).
inline bool waitForFinished(IVideoEdit& engine, int guardMs = 120000)
{
    QEventLoop loop;
    bool finished = false;
    auto c = QObject::connect(&engine, &IVideoEdit::RenderFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(guardMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return finished;
}

// Lets queued events arrive for a while.
inline void pumpEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done()` holds; false when the guard ran out.
template <typename F>
bool runUntil(F done, int guardMs = 60000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(guardMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

} // namespace testkit
