#pragma once
// Waiting for the real engine's events in tests (header only: needs Qt, the
// rest of the test kit does not).

#include "Wait.h"
#include "engine/IVideoEdit.h"

namespace testkit {

// Runs the event loop until the engine's next RenderFinished.
inline ::testing::AssertionResult waitForFinished(IVideoEdit& engine, int limitMs = kWaitLimitMs)
{
    bool finished = false;
    auto c = QObject::connect(&engine, &IVideoEdit::RenderFinished, [&] { finished = true; });
    auto result = runUntil([&] { return finished; }, "RenderFinished", limitMs);
    QObject::disconnect(c);
    return result;
}

} // namespace testkit
