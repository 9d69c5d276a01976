#pragma once
// The render pipeline: open, decode, trim, normalise, compose transitions,
// and hand the frames to a sink (see RenderSink.h), stage after stage:
//
//   planJob()     decides the output's picture size, frame rate, sound rate,
//                 layout and exact length from the timeline and the OutputPlan
//                 (what the encoders accept included);
//   runRender()   feeds the sink, video and audio interleaved by time.
//
// Lengths: the video row is cut into whole output frames, each clip's start
// and end (overlaps too) where its running time on the row falls on the
// frame grid, so the row lasts the timeline's length rounded to frames and
// every clip's pictures keep within half a frame of its sound; a clip
// rendered alone at its own low rate covers its range (see ClipPace.h).
// The sound row keeps its own length, to the sample,
// when both rows hold the same clips; otherwise the sound is cut or padded
// with silence to the pictures' length. With video off (exports) the sound
// row's own length counts. A video row with no clips shows black; an audio
// row with no clips is silence. The frame rate, unless the plan sets one, is
// the highest of the clips' own (a join of slideshows runs faster, see
// joinFrameRate in ClipPace.h).

#include "OutputPlan.h"
#include "RenderSink.h"
#include "Timeline.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// How one row of clips falls onto the output, in frames or samples.
struct RowPlan
{
    std::vector<int64_t> units;      // per clip
    std::vector<int64_t> overlaps;   // per clip, with the next one; last = 0
    std::vector<double> shifts;      // per clip, video: seconds its frame k shows the
                                     // picture due by start + shift + (k + 0.5) / rate
    int64_t total = 0;
};

RowPlan planRow(const std::vector<TimelineClip>& clips, bool video, double unitsPerSecond);

// A transition of the video row as planRow lays it at `framesPerSecond`:
// the clip (from 0) that passes into the next, the seconds asked and the
// seconds it gets (whole frames where the grid puts them; less when a clip
// is too short to hold it, 0 when it becomes a cut or no clip follows).
struct TransitionPlan
{
    size_t clip = 0;
    double asked = 0;
    double given = 0;
    bool shortened = false;   // fewer frames than the asked length makes
};
std::vector<TransitionPlan> planTransitions(const std::vector<TimelineClip>& clips,
                                            double framesPerSecond);

// The frame rate a render of `timeline` with `plan` runs at; false when it
// cannot be planned.
bool plannedFrameRate(const Timeline& timeline, const OutputPlan& plan, double& framesPerSecond,
                      std::string& why);

// Plans a job that plays or writes the timeline (a render, a preview): the
// output's picture size, frame rate, sound rate, layout and exact length.
// Pictures are refused when the rows disagree (see Timeline::rowsAgree), as
// no output could hold them.
bool planJob(const Timeline& timeline, const OutputPlan& plan, RenderFormat& format,
             std::string& why);

struct RenderControl
{
    const std::atomic<bool>* cancel = nullptr;
    // Seconds of output given to the sink so far, and the total.
    std::function<void(double position, double total)> progress;
};

// Runs the whole render into `sink`: begin, frames, end (or abort on failure
// or cancel, with why = "cancelled" for the latter).
bool runRender(const Timeline& timeline, const RenderFormat& format, RenderSink& sink,
               const RenderControl& control, std::string& why);
