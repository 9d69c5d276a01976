// The rates a render runs at and how a clip rendered alone paces its
// pictures, in pictures and seconds.
#include "engine/core/ClipPace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TimelineClip moving(AVRational rate, double start = 0, double stop = 2)
{
    TimelineClip c;
    c.path = "x";
    c.start = start;
    c.stop = stop;
    c.media.usable = c.media.hasVideo = c.media.hasAudio = true;
    c.media.frameRate = rate;
    return c;
}

TimelineClip stillPicture()
{
    TimelineClip c = moving({0, 1});
    c.media.still = true;
    return c;
}

::testing::AssertionResult sameRate(AVRational got, AVRational want)
{
    if (got.num == 0 && want.num == 0)
        return ::testing::AssertionSuccess();
    if (got.den > 0 && want.den > 0 && av_cmp_q(got, want) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got.num << "/" << got.den << " where " << want.num
                                         << "/" << want.den << " was wanted";
}

} // namespace

// The preview shows every picture the same number of frames, at least 25 a second.
TEST(PreviewFrameRate, IsAWholeMultipleOfAtLeast25)
{
    struct Case { AVRational rate, want; };
    const std::vector<Case> cases = {
        {{1, 1}, {25, 1}},        {{2, 1}, {26, 1}},      {{10, 1}, {30, 1}},
        {{25, 2}, {25, 1}},       {{15, 1}, {30, 1}},     {{24, 1}, {48, 1}},
        {{24000, 1001}, {48000, 1001}},                   {{25, 1}, {25, 1}},
        {{30000, 1001}, {30000, 1001}},                   {{60, 1}, {60, 1}},
        {{0, 1}, {0, 1}},   // unknown: left as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate.num << "/" << c.rate.den);
        EXPECT_TRUE(sameRate(previewFrameRate(c.rate), c.want));
    }
}

// A join runs at its fastest clip's own rate: film stays at 24 or 23.976
// (each picture once). Only slideshows, where half a picture (up to half a
// second at a picture a second) would put the pictures audibly off their
// sound, run faster. A clip alone keeps its own rate.
TEST(JoinFrameRate, KeepsTheFastestClipsRateUnlessItIsASlideshow)
{
    struct Case
    {
        const char* name;
        std::vector<TimelineClip> clips;
        AVRational fastest, join;
    };
    const AVRational film{24, 1}, ntscFilm{24000, 1001}, ntsc{30000, 1001};
    const std::vector<Case> cases = {
        {"two film clips", {moving(film), moving(film)}, film, film},
        {"two NTSC film clips", {moving(ntscFilm), moving(ntscFilm)}, ntscFilm, ntscFilm},
        {"film and NTSC video", {moving(film), moving(ntsc)}, ntsc, ntsc},
        {"a slideshow and film", {moving({1, 1}), moving(film)}, film, film},
        {"15 a second", {moving({15, 1}), moving({15, 1})}, {15, 1}, {15, 1}},
        {"12.5 a second: half a picture is 40 ms", {moving({25, 2}), moving({1, 1})}, {25, 2}, {25, 2}},
        {"12 a second: 36", {moving({12, 1}), moving({12, 1})}, {12, 1}, {36, 1}},
        {"slideshows: 25", {moving({1, 1}), moving({1, 1}), moving({1, 1})}, {1, 1}, {25, 1}},
        {"10 and 5 a second: 30", {moving({5, 1}), moving({10, 1})}, {10, 1}, {30, 1}},
        {"a slideshow alone keeps its rate", {moving({1, 1})}, {1, 1}, {1, 1}},
        {"film alone", {moving(film)}, film, film},
        {"stills have no rate", {stillPicture(), moving({2, 1})}, {2, 1}, {26, 1}},
        {"only stills", {stillPicture(), stillPicture()}, {0, 1}, {0, 1}},
        {"rates past 240 are not a clip's own", {moving({1000, 1}), moving({25, 1})}, {25, 1}, {25, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameRate(clipsFrameRate(c.clips), c.fastest)) << "fastest clip";
        EXPECT_TRUE(sameRate(joinFrameRate(c.clips), c.join)) << "join";
    }
}

// A clip alone at its own rate: a film clip or one at the output's usual
// rates has its range in whole frames, each frame showing the picture on
// show at its middle; a slideshow's range gets a frame for each picture on
// show in it (the preview's pictures), its last one included.
TEST(ClipPace, AClipAloneShowsThePicturesOfItsRange)
{
    struct Case
    {
        const char* name;
        TimelineClip clip;
        double fps;
        std::vector<int> pictures;   // the source picture each frame shows (from the file's start)
    };
    const std::vector<Case> cases = {
        // Pictures 4 (4.03-5), 5 and 6 (6-6.40) are on show in the range.
        {"a picture a second, 4.03 to 6.40", moving({1, 1}, 4.03, 6.40), 1, {4, 5, 6}},
        {"a picture a second, 4.5 to 7.9", moving({1, 1}, 4.5, 7.9), 1, {4, 5, 6, 7}},
        {"a picture a second, whole seconds", moving({1, 1}, 1, 4), 1, {1, 2, 3}},
        // 5 a second, 1.05 to 3.07: pictures 5 (1.0-1.2) to 15 (3.0-3.2).
        {"five a second", moving({5, 1}, 1.05, 3.07), 5, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        // 24 a second, 0 to 0.25: 6 frames, pictures 0 to 5.
        {"film", moving({24, 1}, 0, 0.25), 24, {0, 1, 2, 3, 4, 5}},
        // 25 a second, 0.5 to 0.7: 5 frames, their middles 0.52 to 0.68
        // showing pictures 13 (0.52-0.56) to 17.
        {"25 a second", moving({25, 1}, 0.5, 0.7), 25, {13, 14, 15, 16, 17}},
        // At 25 frames a second a slideshow is not paced: 0.2 s is 5 frames of picture 1.
        {"a slideshow at 25 frames a second", moving({1, 1}, 1.3, 1.5), 25, {1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipPace pace = clipPace(c.clip, c.fps);
        ASSERT_EQ(pace.frames, int64_t(c.pictures.size()));
        const double step = 1 / av_q2d(c.clip.media.frameRate);
        for (int64_t k = 0; k < pace.frames; ++k) {
            const double due = c.clip.start + pace.shift + (double(k) + 0.5) / c.fps;
            EXPECT_EQ(int(std::floor(due / step + 1e-9)), c.pictures[size_t(k)]) << "frame " << k;
        }
    }
}

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

struct BlockTimesCase
{
    const char* what;
    std::vector<double> own;    // each picture's own time, in the order shown (kNone: none)
    std::vector<double> shown;  // the times the pictures truly lie at
};

// Feeds the pictures one by one as a decoder hands them over, taking each
// time as soon as it is known, and the rest once no more come.
std::vector<double> blockTimes(const std::vector<double>& own)
{
    constexpr double kLasts = 0.04;
    BlockPictureClock clock;
    std::vector<double> got;
    double last = -kLasts;
    for (double t : own) {
        // The decoder's time of an untimed picture is a later packet's.
        const double guess = std::isfinite(t) ? t : last + 3 * kLasts;
        last = std::isfinite(t) ? t : last + kLasts;
        clock.add(t, kLasts, guess);
        while (clock.ready())
            got.push_back(clock.take());
    }
    clock.settle();
    while (clock.ready())
        got.push_back(clock.take());
    return got;
}

} // namespace

TEST(BlockPictureClock, TimesEachPictureWhereItLies)
{
    const std::vector<BlockTimesCase> cases = {
        {"every picture timed", {0, 0.04, 0.08, 0.12, 0.16}, {0, 0.04, 0.08, 0.12, 0.16}},
        {"one picture given the time of one shown before it",
         {0, 0.04, kNone, 0.12, 0.16, 0.08, 0.24, 0.28},
         {0, 0.04, 0.08, 0.12, 0.16, 0.20, 0.24, 0.28}},
        // An anchor picture given the time of the one two before it, the two
        // after it each the time of the one before, then an untimed one.
        {"a run of agreeing times two pictures early",
         {0, 0.04, kNone, 0.12, 0.16, 0.12, 0.16, 0.20, kNone, 0.36, 0.40, 0.44},
         {0, 0.04, 0.08, 0.12, 0.16, 0.20, 0.24, 0.28, 0.32, 0.36, 0.40, 0.44}},
        {"a gap in the recording",
         {0, 0.04, kNone, 0.12, 1.0, 1.04, kNone, 1.12, 1.16, 1.20},
         {0, 0.04, 0.08, 0.12, 1.0, 1.04, 1.08, 1.12, 1.16, 1.20}},
        {"a gap just before the end", {0, 0.04, kNone, 0.12, 1.0, 1.04},
         {0, 0.04, 0.08, 0.12, 1.0, 1.04}},
    };
    for (const BlockTimesCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> got = blockTimes(c.own);
        ASSERT_EQ(got.size(), c.shown.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.shown[i], 1e-9) << "picture " << i;
    }
}
