#pragma once
// Running a job of the engine core to its end in tests (header only).

#include "engine/core/EngineCore.h"
#include "engine/core/MediaInput.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include <unistd.h>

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

// Puts `file` from `start` to `stop` (-1: its listed end) on the core's
// timeline, its pictures too when `pictures`; "" when both were taken.
inline std::string addFileClip(EngineCore& core, const std::string& file, double start, double stop,
                               bool pictures)
{
    std::string why;
    if (stop < 0)
        stop = probeMedia(file).duration;
    if (pictures && !core.timeline().addVideo(file, start, stop, -1, 0, why))
        return "video clip refused: " + why;
    if (!core.timeline().addAudio(file, start, stop, 0, why))
        return "audio clip refused: " + why;
    return "";
}

// Renders the core's timeline with `plan` into `out`, to its end.
inline std::string renderToEnd(EngineCore& core, const OutputPlan& plan, const std::string& out)
{
    return finishJob([&](RenderEvents e, std::string& why) { return core.render(plan, out, std::move(e), why); });
}

// Bounds on a job run by finishJobWithin; 0 = none.
struct JobLimits
{
    double seconds = 0;         // of waiting for its end
    double memoryMB = 0;        // the process's resident memory
    double outputSeconds = 0;   // the length it says it writes
};

// Resident memory of this process in MB; 0 where it cannot be read.
inline double residentMB()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    const bool read = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
    std::fclose(f);
    return read ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// As finishJob, on `core`; a job that goes past a limit is cancelled and
// answered "cancelled: ...", so that a case fails instead of hanging.
inline std::string finishJobWithin(EngineCore& core, const JobLimits& limits,
                                   const std::function<bool(RenderEvents, std::string&)>& start)
{
    std::promise<std::pair<bool, std::string>> done;
    std::future<std::pair<bool, std::string>> end = done.get_future();
    auto total = std::make_shared<std::atomic<double>>(0.0);
    RenderEvents events;
    events.progress = [total](double, double t) { total->store(t); };
    events.finished = [&](bool ok, const std::string& why) { done.set_value({ok, why}); };
    std::string why;
    if (!start(std::move(events), why))
        return "refused: " + why;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    for (;;) {
        if (end.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready) {
            auto [ok, reason] = end.get();
            return ok ? "" : "failed: " + reason;
        }
        std::string over;
        const double waited = std::chrono::duration<double>(Clock::now() - began).count();
        const double memory = limits.memoryMB > 0 ? residentMB() : 0;
        if (limits.seconds > 0 && waited > limits.seconds)
            over = "still running after " + std::to_string(waited) + " s";
        else if (limits.memoryMB > 0 && memory > limits.memoryMB)
            over = "the process holds " + std::to_string(memory) + " MB";
        else if (limits.outputSeconds > 0 && total->load() > limits.outputSeconds)
            over = "it writes " + std::to_string(total->load()) + " s";
        if (!over.empty()) {
            core.cancel();
            return "cancelled: " + over;
        }
    }
}

// Renders (pictures and sound) or exports (sound alone) `file` from `start`
// to `stop` (-1: its listed end) into `out`, as a window does. The job is
// cancelled, and answered "cancelled: ...", when it says it writes much more
// than the `expected` seconds, outlasts a generous time for them, or its
// memory runs away.
inline std::string renderFileWithin(const std::string& file, double start, double stop, bool pictures,
                                    const OutputPlan& plan, const std::string& out, double expected)
{
    EngineCore core;
    if (const std::string refused = addFileClip(core, file, start, stop, pictures); !refused.empty())
        return refused;
    JobLimits limits;
    limits.seconds = 60 + expected;
    limits.memoryMB = residentMB() + 2000;
    limits.outputSeconds = expected * 1.02 + 1;
    return finishJobWithin(core, limits, [&](RenderEvents e, std::string& why) {
        return core.render(plan, out, std::move(e), why);
    });
}

// An AVI of MPEG-4 pictures at 2 Mbit/s and mono 16-bit PCM sound at
// `sampleRate`: pictures read back clearly, sound sample for sample.
inline OutputPlan pcmAviPlan(int sampleRate)
{
    OutputPlan plan;
    plan.muxer = "avi";
    plan.video.encoder = "mpeg4";
    plan.video.bitRate = 2000000;
    plan.audio.encoder = "pcm_s16le";
    plan.audio.sampleRate = sampleRate;
    plan.audio.channels = 1;
    plan.audio.bitRate = 0;
    return plan;
}

} // namespace testkit
