#pragma once
// Files whose times start over part way: recordings joined end to end (a
// camera's .mts files put together byte for byte). In formats that say
// their times may jump (MPEG transport and program streams), each stretch
// of times, a run, is moved to follow the one before it, as players do,
// so that such a file lists, plays and cuts as one recording.

#include "AvHandles.h"

#include <cstdint>
#include <memory>
#include <vector>

struct OpenedInput;

struct TimeRun
{
    int64_t pos = 0;      // the byte where the run's first packet starts
    int64_t first = 0;    // its earliest time as stored, in TimeRuns::timeBase
    int64_t last = 0;     // where its last packet ends, likewise
    int64_t offset = 0;   // added to its times so that it follows the run before
};

struct TimeRuns
{
    AVRational timeBase{1, 90000};
    std::vector<TimeRun> runs;   // by byte; the first starts the file, offset 0

    // The run holding the byte `pos`.
    size_t runAt(int64_t pos) const;
    // The run of a packet at byte `pos` timed `ts` (in timeBase): the one
    // its bytes lie in, or the one before where its time belongs there and
    // not in its own. Streams whose times wrap round (at 2^33 in MPEG) do
    // it at different bytes, each after its own last packet before.
    size_t runOf(int64_t pos, int64_t ts) const;
};

// A time going back by more than this, or on by more than kRunJumpAhead,
// starts a new run (the ffmpeg command's default thresholds).
constexpr double kRunJumpBack = 0.1;
constexpr double kRunJumpAhead = 10.0;

// The runs of an opened file, read from `input` (whose reader is then left
// anywhere); null when its format keeps its times or they run on without a
// jump. Times are read at a few dozen places spread over the file; only
// where they go back, or on far beyond what the bytes between hold, are
// the packets there read through to find each jump.
std::shared_ptr<const TimeRuns> findTimeRuns(const OpenedInput& input);

// Moves a packet just read from `input` onto the joined time line.
void placeInRun(const OpenedInput& input, AVPacket* pkt);

// Sets the reader of `input` down at the last key packet of stream `index`
// at or before `seconds` of the joined time line (from its start), inside
// the run that time falls in. False when it could not.
bool seekInRuns(const OpenedInput& input, int index, double seconds);
