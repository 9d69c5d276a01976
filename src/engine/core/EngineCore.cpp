#include "EngineCore.h"

#include "EncoderSink.h"
#include "Pipeline.h"
#include "ThreadedSink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <mutex>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr auto kEventGap = std::chrono::milliseconds(100);
constexpr double kShortestListed = 0.01;

bool checkOutputPlace(const std::string& output, std::string& why)
{
    std::error_code ec;
    if (output.empty()) {
        why = "no output file";
        return false;
    }
    fs::path p = fs::absolute(fs::path(output), ec);
    if (ec) {
        why = "the output is a folder";
        return false;
    }
    if (!replaceableOutput(p.string(), why))
        return false;
    if (!fs::is_directory(p.parent_path(), ec)) {
        why = "no such folder: " + p.parent_path().string();
        return false;
    }
    return true;
}

// An export writes the timeline's sound: with none there is nothing to write.
bool checkSound(const Timeline& timeline, std::string& why)
{
    if (timeline.hasSound())
        return true;
    std::set<std::string> files;
    for (const TimelineClip& c : timeline.audioClips())
        files.insert(c.path);
    why = files.empty() ? "the timeline has no sound"
        : files.size() == 1 ? "the file has no sound" : "none of the files has sound";
    return false;
}

// A render's threads (decoders, encoders, scalers) allocate from heaps of
// their own, one per thread up to eight per core, which keep freed memory
// for later. By default each heap may keep twice the largest block freed so
// far unused at its end (about 1.5 MB once a decoder has been opened), so a
// process that renders again and again grew by some 0.3 MB a render until
// every heap held that much. A fixed limit of 512 KB keeps that bounded;
// blocks up to 32 MB (whole pictures) still come from the heaps. Each clip
// of a render decodes on a short-lived thread of its own: two heaps shared
// by all threads keep those from leaving a heap each behind (some 10 MB in
// a long join); pictures come from pools, so the threads seldom meet there.
void limitHeapReserve()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024);
    mallopt(M_ARENA_MAX, 2);
#endif
}

// Gives the free pages inside the heaps back after a render.
void releaseFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void quietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // FFmpeg's own messages only when asked for (QUILLON_AV_LOG=<level>).
        const char* level = std::getenv("QUILLON_AV_LOG");
        av_log_set_level(level ? std::atoi(level) : AV_LOG_QUIET);
        limitHeapReserve();
    });
}

std::mutex g_livingMutex;
std::set<EngineCore*> g_living;

} // namespace

EngineCore::EngineCore()
{
    quietLibraries();
    std::lock_guard lock(g_livingMutex);
    g_living.insert(this);
}

EngineCore::~EngineCore()
{
    {
        std::lock_guard lock(g_livingMutex);
        g_living.erase(this);
    }
    cancel();
}

void EngineCore::cancelAll()
{
    std::lock_guard lock(g_livingMutex);
    for (EngineCore* core : g_living)
        core->cancel();
}

double EngineCore::mediaDuration(const std::string& path)
{
    quietLibraries();
    MediaInfo info = probeMedia(path);
    if (!info.usable)
        return 0.0;
    // Callers keep two decimals, where 0 means unusable: a file shorter than
    // a hundredth lists as one, and a clip up to that stop holds all of it.
    return std::max(info.duration, kShortestListed);
}

bool EngineCore::sameFileAsAny(const std::string& output, const std::vector<std::string>& inputs)
{
    std::error_code ec;
    const fs::path out = fs::weakly_canonical(fs::absolute(output, ec), ec);
    for (const std::string& in : inputs) {
        std::error_code e1, e2;
        if (fs::equivalent(output, in, e1))   // hard links too
            return true;
        const fs::path canonicalIn = fs::weakly_canonical(fs::absolute(in, e2), e2);
        if (!ec && !e2 && out == canonicalIn)
            return true;
    }
    return false;
}

bool EngineCore::busy() const { return m_worker.joinable() && !m_done.load(); }

void EngineCore::joinFinished()
{
    if (m_worker.joinable() && m_done.load())
        m_worker.join();
}

bool EngineCore::render(const std::string& output, RenderEvents events, std::string& why)
{
    OutputPlan plan;
    if (!resolveOutputPlan(m_settings, plan, why))
        return false;
    return render(plan, output, std::move(events), why);
}

bool EngineCore::render(const OutputPlan& plan, const std::string& output, RenderEvents events,
                        std::string& why)
{
    const auto asked = std::chrono::steady_clock::now();
    joinFinished();
    if (busy()) {
        why = "a render is running";
        return false;
    }
    if (!checkOutputPlace(output, why))
        return false;
    if (sameFileAsAny(output, m_timeline.inputPaths())) {
        why = "the output would overwrite an input";
        return false;
    }
    RenderFormat format;
    if (!planJob(m_timeline, plan, format, why))
        return false;
    if (!format.hasVideo && !checkSound(m_timeline, why))
        return false;

    m_cancel = false;
    m_done = false;
    m_undelivered = false;   // a new job: the owner is done with the last one
    m_output = output;
    m_worker = std::thread([this, timeline = m_timeline, plan, output, format, asked,
                            events = std::move(events)]() {
        using Clock = std::chrono::steady_clock;
        Clock::time_point last = Clock::now() - kEventGap;
        bool first = true;
        RenderControl control;
        control.cancel = &m_cancel;
        control.progress = [&](double position, double total) {
            const Clock::time_point now = Clock::now();
            if (now - last < kEventGap)
                return;
            last = now;
            if (first && std::getenv("QUILLON_ENGINE_STATS"))
                std::fprintf(stderr, "engine: first progress %.3f s after the render was asked for\n",
                             std::chrono::duration<double>(now - asked).count());
            first = false;
            if (events.progress)
                events.progress(position, total);
            if (events.tick)
                events.tick(position);
        };
        std::string failure;
        bool ok = false;
        {
            EncoderSink encoder(plan, output);
            ThreadedSink sink(encoder);
            ok = runRender(timeline, format, sink, control, failure);
        }
        releaseFreeMemory();
        if (m_cancel.load()) {   // cancel() is joining us: no events, no output
            if (ok) {
                std::error_code ec;
                fs::remove(output, ec);
            }
            return;
        }
        if (ok) {
            if (events.progress)
                events.progress(format.duration, format.duration);
            if (events.tick)
                events.tick(format.duration);
        }
        m_undelivered = ok && events.deliveredLater;
        m_done = true;
        if (events.finished)
            events.finished(ok, failure);
    });
    return true;
}

void EngineCore::cancel()
{
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
    m_cancel = false;
    m_done = true;
    // The job ended and wrote its file, but its end has not reached the
    // owner: to the owner it is cancelled, so nothing of it stays.
    if (m_undelivered.exchange(false)) {
        std::error_code ec;
        fs::remove(m_output, ec);
    }
}

void EngineCore::finishDelivered() { m_undelivered = false; }
