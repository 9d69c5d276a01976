// SoundClock: where each decoded sound frame lands on its file's time line.
#include "engine/core/MediaInput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int64_t kNone = AV_NOPTS_VALUE;

struct Frame
{
    int64_t ts;     // in the stream's time base
    int samples;
    int rate;
    int64_t first;  // the sample it should start at, worked out by hand
};

struct Case
{
    const char* name;
    AVRational timeBase;
    int64_t origin;
    int64_t otherwise;   // where an untimed first frame starts
    std::vector<Frame> frames;
};

} // namespace

// Times as fine as a sample place every frame where they say; coarser times
// (milliseconds) leave each frame right after the one before while they
// agree within their own precision (a millisecond and a sample: 49 samples
// at 48 kHz, 45 at 44.1 kHz), and only a jump beyond it moves a frame.
TEST(SoundClock, PlacesFramesOnTheFilesTimeLine)
{
    const std::vector<Case> cases = {
        {"times in samples", {1, 48000}, 0, 0,
         {{0, 1024, 48000, 0}, {1024, 1024, 48000, 1024}, {2048, 1024, 48000, 2048}}},
        {"counted from the origin", {1, 48000}, 480, 0,
         {{480, 1024, 48000, 0}, {1504, 1024, 48000, 1024}}},
        {"a second's gap: after it, where its time says", {1, 48000}, 0, 0,
         {{0, 1024, 48000, 0}, {1024, 1024, 48000, 1024}, {50048, 1024, 48000, 50048},
          {51072, 1024, 48000, 51072}}},
        {"a frame timed again: it overlaps the one before", {1, 44100}, 0, 0,
         {{0, 1152, 44100, 0}, {1152, 1152, 44100, 1152}, {1152, 1152, 44100, 1152},
          {2304, 1152, 44100, 2304}}},
        {"half a frame back", {1, 44100}, 0, 0, {{0, 1000, 44100, 0}, {500, 1000, 44100, 500}}},
        // 1024 samples at 48 kHz last 21.33 ms: times 21, 43, 64 ms are 1008,
        // 2064, 3072 samples, within 49 of 1024, 2048, 3072.
        {"milliseconds at 48 kHz: no jitter", {1, 1000}, 0, 0,
         {{0, 1024, 48000, 0}, {21, 1024, 48000, 1024}, {43, 1024, 48000, 2048},
          {64, 1024, 48000, 3072}}},
        // 23, 46, 70 ms are 1014, 2029, 3087 samples: within 45 of 1024, 2048, 3072.
        {"milliseconds at 44.1 kHz: no jitter", {1, 1000}, 0, 0,
         {{0, 1024, 44100, 0}, {23, 1024, 44100, 1024}, {46, 1024, 44100, 2048},
          {70, 1024, 44100, 3072}}},
        // 1043 ms is sample 50064; the frame after it, at 1064 ms (51072),
        // follows on at 50064 + 1024.
        {"milliseconds: a second's gap", {1, 1000}, 0, 0,
         {{0, 1024, 48000, 0}, {21, 1024, 48000, 1024}, {1043, 1024, 48000, 50064},
          {1064, 1024, 48000, 51088}}},
        // 22 ms is sample 1056, 96 past the 960 the first frame ends at.
        {"milliseconds: two off is a gap", {1, 1000}, 0, 0,
         {{0, 960, 48000, 0}, {22, 960, 48000, 1056}}},
        // 3 ms at 44.1 kHz is sample 132 (132.3).
        {"milliseconds: a first frame after the start", {1, 1000}, 0, 0, {{3, 576, 44100, 132}}},
        // The origin 7 ms before the first time: 336 samples at 48 kHz.
        {"milliseconds: an origin before the first time", {1, 1000}, -7, 0,
         {{0, 648, 48000, 336}, {14, 960, 48000, 984}}},
        {"untimed frames follow on, the first from where it is told", {1, 44100}, 0, 300,
         {{kNone, 1000, 44100, 300}, {kNone, 1000, 44100, 1300}, {2300, 1000, 44100, 2300},
          {kNone, 500, 44100, 3300}}},
        {"an untimed frame after a jump follows the jump", {1, 44100}, 0, 0,
         {{0, 1000, 44100, 0}, {44100, 1000, 44100, 44100}, {kNone, 1000, 44100, 45100}}},
        // A time centuries away is a damaged one: the frame follows on.
        {"a time past any length is none", {1, 1000}, 0, 0,
         {{0, 1000, 48000, 0}, {int64_t(1) << 61, 1000, 48000, 1000},
          {-(int64_t(1) << 61), 1000, 48000, 2000}, {INT64_MAX - 1, 1000, 48000, 3000}}},
        // 1152 samples at 44.1 kHz end where 1253.9 at 48 kHz would.
        {"a new rate counts on in it", {1, 90000}, 0, 0,
         {{0, 1152, 44100, 0}, {kNone, 1152, 48000, 1254}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundClock clock(c.timeBase, c.origin);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& f = c.frames[i];
            EXPECT_EQ(clock.place(f.ts, f.samples, f.rate, c.otherwise), f.first) << "frame " << i;
        }
    }
}
