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
        // 1536 samples at 44.1 kHz last 3134.69 units of 90 kHz. A packet
        // holding six frames has a time for its first; the demuxer times the
        // others by adding 3134 each (frame 5: 15670, sample 7678.3), and
        // the next packet's own time is right again (18808: sample 9216.0).
        {"frames a packet holds beyond its first, 90 kHz at 44.1 kHz", {1, 90000}, 0, 0,
         {{0, 1536, 44100, 0}, {3134, 1536, 44100, 1536}, {6268, 1536, 44100, 3072},
          {9402, 1536, 44100, 4608}, {12536, 1536, 44100, 6144}, {15670, 1536, 44100, 7680},
          {18808, 1536, 44100, 9216}, {21942, 1536, 44100, 10752}}},
        // Ten frames timed 3134 apart, then one a second (90000) later: at
        // 121340 units, sample 59456.6; the one after follows it.
        {"90 kHz times added up: a second's gap is still one", {1, 90000}, 0, 0,
         {{0, 1536, 44100, 0}, {3134, 1536, 44100, 1536}, {6268, 1536, 44100, 3072},
          {9402, 1536, 44100, 4608}, {12536, 1536, 44100, 6144}, {15670, 1536, 44100, 7680},
          {18804, 1536, 44100, 9216}, {21938, 1536, 44100, 10752}, {25072, 1536, 44100, 12288},
          {28206, 1536, 44100, 13824}, {121340, 1536, 44100, 59457},
          {124474, 1536, 44100, 60993}}},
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

// A raw stream's demuxer times each frame by adding its length in whole
// units of its time base, cut short: AC-3 at 44.1 kHz in 90 kHz units
// lasts 3134.69 units and is timed 3134 apart, a third of a sample early
// per frame, nine and a half samples a second. An hour of it stays one
// frame after another: frame k at sample k * 1536.
TEST(SoundClock, TimesAddedUpFromCutLengthsDoNotLoseSamples)
{
    struct Stream
    {
        const char* name;
        int samples;
        int rate;
        int64_t units;   // a frame's length in 90 kHz units, cut to a whole one
    };
    const std::vector<Stream> streams = {
        {"AC-3 at 44.1 kHz", 1536, 44100, 3134},        // 3134.69
        {"AC-3 at 32 kHz", 1536, 32000, 4320},          // exact
        {"MP2 at 44.1 kHz", 1152, 44100, 2351},         // 2351.02
        {"AAC at 44.1 kHz", 1024, 44100, 2089},         // 2089.80
        {"AC-3 at 48 kHz", 1536, 48000, 2880},          // exact
        {"AAC at 22.05 kHz", 1024, 22050, 4179},        // 4179.59
    };
    for (const Stream& s : streams) {
        SCOPED_TRACE(s.name);
        SoundClock clock({1, 90000}, 0);
        const int64_t frames = int64_t(3600) * s.rate / s.samples;
        int64_t wrong = 0, firstWrong = -1;
        for (int64_t k = 0; k < frames; ++k) {
            if (clock.place(k * s.units, s.samples, s.rate, 0) != k * s.samples) {
                ++wrong;
                if (firstWrong < 0)
                    firstWrong = k;
            }
        }
        EXPECT_EQ(wrong, 0) << "first misplaced frame " << firstWrong << " of " << frames;
    }
}
