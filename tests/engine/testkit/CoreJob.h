#pragma once
// Running a job of the engine core to its end in tests (header only).

#include "engine/core/EngineCore.h"

#include <functional>
#include <future>
#include <string>
#include <utility>

namespace testkit {

// Starts a job with `start` and waits for its end: "" when it wrote its
// output, else "refused: ..." or "failed: ...".
inline std::string finishJob(const std::function<bool(RenderEvents, std::string&)>& start)
{
    std::promise<std::pair<bool, std::string>> done;
    RenderEvents events;
    events.finished = [&](bool ok, const std::string& why) { done.set_value({ok, why}); };
    std::string why;
    if (!start(std::move(events), why))
        return "refused: " + why;
    auto [ok, reason] = done.get_future().get();
    return ok ? "" : "failed: " + reason;
}

// Renders the core's timeline with `plan` into `out`, to its end.
inline std::string renderToEnd(EngineCore& core, const OutputPlan& plan, const std::string& out)
{
    return finishJob([&](RenderEvents e, std::string& why) { return core.render(plan, out, std::move(e), why); });
}

} // namespace testkit
