#pragma once
// The media engine without Qt: settings, the timeline, and one render job at
// a time on a worker thread. The Qt adapter (VideoEdit) wraps it.
//
// A job: render() checks everything it can at once (timeline not empty,
// output format known, encoders present, output folder there, output not one
// of the inputs nor a folder, device or FIFO, sound in an export's timeline,
// rows that agree in a render with pictures) and answers false without starting anything when a check fails. Otherwise
// the worker renders a copy of the timeline, reports progress at most about
// ten times a second (and once at the end), and calls `finished` exactly
// once, last, unless the job was cancelled.
//
// cancel() stops and joins the worker; the partial output is removed and no
// callback of that job runs after cancel() returns. The destructor cancels.
// The core is the only place that removes an output: an owner that passes
// `finished` on later (queued to another thread) says so in the events and
// calls finishDelivered() when it has; a job cancelled in between counts as
// cancelled, and its written output is removed too.

#include "EngineSettings.h"
#include "OutputPlan.h"
#include "Timeline.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

struct RenderEvents
{
    std::function<void(double position, double total)> progress;   // seconds of output
    std::function<void(double time)> tick;                          // output time reached
    std::function<void(bool ok, const std::string& why)> finished;
    // `finished` only hands the end on; the owner calls finishDelivered()
    // once the end has arrived where it goes.
    bool deliveredLater = false;
};

class EngineCore
{
public:
    EngineCore();
    ~EngineCore();
    EngineCore(const EngineCore&) = delete;
    EngineCore& operator=(const EngineCore&) = delete;

    EngineSettings& settings() { return m_settings; }
    const EngineSettings& settings() const { return m_settings; }
    Timeline& timeline() { return m_timeline; }
    const Timeline& timeline() const { return m_timeline; }

    // Length of a media file in seconds; 0 when it cannot be used, and at
    // least a hundredth when it can.
    static double mediaDuration(const std::string& path);

    // Renders the timeline with the output the settings describe.
    bool render(const std::string& output, RenderEvents events, std::string& why);
    // Renders the timeline as `plan` says (exports pass audio-only plans).
    bool render(const OutputPlan& plan, const std::string& output, RenderEvents events,
                std::string& why);

    void cancel();
    // Cancels the running job of every engine that exists (the program is
    // being ended); from the thread that owns the engines.
    static void cancelAll();
    // The end of the last job (its `finished`) has arrived at the owner: a
    // cancel() from now on leaves that job's output alone.
    void finishDelivered();
    // A job is running (its `finished` has not been called yet).
    bool busy() const;
    // Waits for the thread of a job whose `finished` was called to end, so
    // its memory is given back now rather than at the next job.
    void joinFinished();

    // True when `output` names the same file as one of `inputs` (links resolved).
    static bool sameFileAsAny(const std::string& output, const std::vector<std::string>& inputs);

private:
    EngineSettings m_settings;
    Timeline m_timeline;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{true};
    std::string m_output;                     // the current job's output file
    std::atomic<bool> m_undelivered{false};   // it was written, its end not delivered yet
};
