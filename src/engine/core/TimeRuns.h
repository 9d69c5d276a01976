#pragma once
// Files whose times jump part way. In formats that say their times may jump
// (MPEG transport and program streams: TV recordings, a camera's .mts files
// put together byte for byte), the packets' times are read, and the file is
// then played on one time line, as the ffmpeg command plays it:
// - where a stream's time jumps forward by more than kBreakAhead, or back
//   by more than kBreakBack, and the packets after it go on from there, the
//   time line breaks: what follows is moved to go on after what came
//   before, with no gap and no overlap in any stream;
// - a time that disagrees with the packets around it (reception damage) is
//   dropped, and its packet is timed by those around it;
// - times that wrap round (at 2^33 in MPEG) go on past the wrap.
// A break that both streams make at once moves them by the same amount, so
// that each recording keeps its pictures and sound in step.
// A small file is read whole. A large transport or program stream is read
// at spaced places (its head, its tail, small windows between); a stretch
// between two of them is taken to run on when its times step by about what
// its bytes last at the file's rate, and is read further where they do not,
// or where recordings found joined are shorter than it. A file whose times
// show damage where read is read whole: damage seldom comes alone.

#include "AvHandles.h"

#include <cstdint>
#include <memory>
#include <vector>

struct OpenedInput;

// From the byte `pos` on, `add` is added to a stream's times.
struct TimeShift
{
    int64_t pos = 0;
    int64_t add = 0;
};

// A stored packet's place and times.
struct TimedPlace
{
    int64_t pos = 0;
    int64_t pts = AV_NOPTS_VALUE;
    int64_t dts = AV_NOPTS_VALUE;
};

// What is known of one stream's times, by the stream's id (its PID, or its
// code in a program stream), which every reader of the file gives it.
struct StreamTimes
{
    int id = 0;
    std::vector<TimeShift> shifts;    // by byte; the first at 0
    std::vector<int64_t> damaged;     // bytes of the packets whose times are damage, in order
    std::vector<TimedPlace> guessed;  // of those, the ones before its first good time, by
                                      // byte, timed back from that (unwrapped, not moved)
};

// Where the reference stream (the pictures, else the sound) lies in the
// file, on the joined time line, about every kSeekGrain seconds.
struct SeekPoint
{
    int64_t time = 0;
    int64_t pos = 0;
};

// A stretch of a large file that listing did not read, its times found to
// run on from `before` to `after` (per used stream, as stored): a time read
// there far outside them is damage.
struct UnreadStretch
{
    int64_t from = 0, to = 0;   // bytes
    int64_t before[2] = {INT64_MIN, INT64_MIN};
    int64_t after[2] = {INT64_MIN, INT64_MIN};
};

struct TimeRuns
{
    AVRational timeBase{1, 90000};   // of every time here
    std::vector<StreamTimes> streams;   // the streams the engine uses
    std::vector<SeekPoint> seekPoints;  // by byte, their times never falling
    int64_t start = 0;   // the joined time line's first time
    std::vector<UnreadStretch> unread;  // by byte
    // The times run on wherever they were read: they stand as stored, and
    // only `unread` is of use (no shifts, seek points or start).
    bool plain = false;

    double startSeconds() const { return double(start) * av_q2d(timeBase); }
};

// Where a reader of the file stands among the shifts: per used stream, the
// place of its last packet that told it (the packets split from one block
// tell none) and whether that packet's times were damage.
struct RunCursor
{
    int64_t lastPos[2] = {0, 0};
    bool damaged[2] = {false, false};
};

// A time going back by more than this, or on by more than kBreakAhead,
// breaks the time line (the ffmpeg command's thresholds).
constexpr double kBreakBack = 0.1;
constexpr double kBreakAhead = 10.0;

// Whether `input`'s times are read by findTimeRuns: its format says they
// may jump, and it can be read again from its start.
bool readsTimeRuns(const OpenedInput& input);

// Reads the packet times of the streams `input` uses, without decoding,
// and learns where they break, wrap or are damaged; null when its format
// keeps its times, or when they run on without any of that.
std::shared_ptr<const TimeRuns> findTimeRuns(const OpenedInput& input);

// Moves a packet just read from `input` onto the joined time line, or takes
// its times away where they are damage (with plain runs, only the latter).
void placeInRun(const OpenedInput& input, AVPacket* pkt);

// Sets the reader of `input` down a little before `seconds` of the joined
// time line (from its start). False when it could not.
bool seekInRuns(const OpenedInput& input, double seconds);

// After the reader of `input` was set down at the file's start.
void restartRuns(const OpenedInput& input);
