// Timeline arithmetic (overlaps, frame and sample plans) and the output-path guard.
#include "engine/core/EngineCore.h"
#include "engine/core/Pipeline.h"
#include "engine/core/Timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TimelineClip clip(double length, int transition = -1, double seconds = 0)
{
    TimelineClip c;
    c.path = "x";
    c.start = 1;
    c.stop = 1 + length;
    c.transition = transition;
    c.overlapSeconds = seconds;
    return c;
}

} // namespace

TEST(TimelineOverlaps, FollowTheClampingRules)
{
    struct Case
    {
        const char* name;
        std::vector<TimelineClip> clips;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"cut", {clip(3), clip(3)}, {0, 0}},
        {"plain transition", {clip(3, 0, 1), clip(3)}, {1, 0}},
        {"number -1 is a cut whatever the seconds", {clip(3, -1, 2), clip(3)}, {0, 0}},
        {"last clip's transition is ignored", {clip(3), clip(3, 5, 1)}, {0, 0}},
        {"single clip", {clip(3, 2, 1)}, {0}},
        {"clamped to the next clip", {clip(5, 0, 4), clip(2)}, {2, 0}},
        {"clamped to this clip", {clip(1.5, 0, 4), clip(6)}, {1.5, 0}},
        {"no clip in two overlaps", {clip(4, 0, 2), clip(3, 0, 2), clip(4)}, {2, 1, 0}},
        {"negative seconds are a cut", {clip(3, 0, -1), clip(3)}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> got = effectiveOverlaps(c.clips, true);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << "clip " << i;
    }
}

TEST(TimelineOverlaps, AudioOverlapNeedsNoTransitionNumber)
{
    std::vector<TimelineClip> clips = {clip(3, -1, 1), clip(3)};
    EXPECT_DOUBLE_EQ(effectiveOverlaps(clips, false)[0], 1);
    EXPECT_DOUBLE_EQ(effectiveOverlaps(clips, true)[0], 0);
    EXPECT_DOUBLE_EQ(rowDuration(clips, false), 5);
    EXPECT_DOUBLE_EQ(rowDuration(clips, true), 6);
}

TEST(RowPlan, WholeUnitsAndConsistentTotals)
{
    struct Case
    {
        const char* name;
        std::vector<TimelineClip> clips;
        double rate;
        std::vector<int64_t> units, overlaps;
        int64_t total;
    };
    const std::vector<Case> cases = {
        {"frames", {clip(2), clip(1.5)}, 25, {50, 38}, {0, 0}, 88},   // 37.5 -> 38 (halves to even)
        // Clip 2 from 1.5 s (frame 37.5 -> 38) to 2.5 s (62.5 -> 62): halves to even.
        {"overlap in frames", {clip(2, 0, 0.5), clip(1)}, 25, {50, 24}, {12, 0}, 62},
        {"tiny clip still one frame", {clip(0.001)}, 25, {1}, {0}, 1},
        {"samples", {clip(1, -1, 0.5), clip(1)}, 44100, {44100, 44100}, {0, 0}, 88200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowPlan plan = planRow(c.clips, true, c.rate);
        EXPECT_EQ(plan.units, c.units);
        EXPECT_EQ(plan.overlaps, c.overlaps);
        EXPECT_EQ(plan.total, c.total);
    }
    RowPlan audio = planRow({clip(1, -1, 0.5), clip(1)}, false, 44100);
    EXPECT_EQ(audio.overlaps[0], 22050);
    EXPECT_EQ(audio.total, 66150);
}

// Each clip of a join starts and ends on the output frame nearest to where
// its running time on the row (the lengths before it less their overlaps)
// falls, so its frames show its pictures within half a frame of its sound
// however many clips come before it, and the row lasts the timeline's
// length in whole frames. Frames and seconds below are worked out by hand.
TEST(RowPlan, PutsEachClipOnTheFrameGridByItsRunningTime)
{
    struct Case
    {
        const char* name;
        std::vector<TimelineClip> clips;
        double rate;
        std::vector<double> begins;    // seconds: each clip's running start
        std::vector<int64_t> starts;   // the frame it starts at
        std::vector<int64_t> ends;     // the frame after its last
    };
    const double ntsc = 30000.0 / 1001;
    const std::vector<Case> cases = {
        // 0, 1.5, 3, 4.5, 6, 7.5 s; to 9.9 s: 247.5 frames. Each clip rounded
        // on its own (38 frames) put the last one at 190, 80 ms late.
        {"five 1.5 s clips at 25", {clip(1.5), clip(1.5), clip(1.5), clip(1.5), clip(1.5), clip(2.4)}, 25,
         {0, 1.5, 3, 4.5, 6, 7.5}, {0, 38, 75, 112, 150, 188}, {38, 75, 112, 150, 188, 248}},
        // 0, 1.37 (34.25), 3.40 (85), 4.77 (119.25), 6.80 (170), to 7.80 s.
        {"1.37 s and 2.03 s at 25", {clip(1.37), clip(2.03), clip(1.37), clip(2.03), clip(1)}, 25,
         {0, 1.37, 3.4, 4.77, 6.8}, {0, 34, 85, 119, 170}, {34, 85, 119, 170, 195}},
        // 1.52 s is 45.55 frames: 0, 1.52 (45.55), 3.04 (91.11), 4.56
        // (136.66), to 5.56 s (166.63). On its own each made 46, 30 ms a clip.
        {"1.52 s at 29.97", {clip(1.52), clip(1.52), clip(1.52), clip(1)}, ntsc,
         {0, 1.52, 3.04, 4.56}, {0, 46, 91, 137}, {46, 91, 137, 167}},
        // 1.46 s is 43.8 frames: 0, 1.46, 2.92 (87.6), 4.38 (131.4), to 5.84 s (175.2).
        {"1.46 s at 30", {clip(1.46), clip(1.46), clip(1.46), clip(1.46)}, 30,
         {0, 1.46, 2.92, 4.38}, {0, 44, 88, 131}, {44, 88, 131, 175}},
        // A transition of 0.62 s: the fourth clip from 3.88 s (97) to 5.25 s
        // (131.25), the third to 4.5 s (112.5, to even): 15 frames together.
        {"a transition at 25", {clip(1.5), clip(1.5), clip(1.5, 0, 0.62), clip(1.37)}, 25,
         {0, 1.5, 3, 3.88}, {0, 38, 75, 97}, {38, 75, 112, 131}},
        // 0-2 s, 1.5-2.87 s, 2.47-4.47 s: frames 0-59.94, 44.96-86.01, 74.03-133.97.
        {"two transitions at 29.97", {clip(2, 3, 0.5), clip(1.37, 3, 0.4), clip(2)}, ntsc,
         {0, 1.5, 2.47}, {0, 45, 74}, {60, 86, 134}},
        // A clip shorter than a frame still shows one; the next one takes it back.
        {"a clip under a frame at 25", {clip(2), clip(0.01), clip(2)}, 25,
         {0, 2, 2.01}, {0, 50, 51}, {50, 51, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowPlan plan = planRow(c.clips, true, c.rate);
        ASSERT_EQ(plan.units.size(), c.clips.size());
        ASSERT_EQ(plan.overlaps.size(), c.clips.size());
        ASSERT_EQ(plan.shifts.size(), c.clips.size());
        std::vector<int64_t> starts, ends;
        int64_t at = 0;
        for (size_t i = 0; i < c.clips.size(); ++i) {
            starts.push_back(at);
            ends.push_back(at + plan.units[i]);
            at += plan.units[i] - plan.overlaps[i];
            // Frame k of the clip shows its picture due at its own time
            // (start + k + 0.5) / rate - begin.
            EXPECT_NEAR(plan.shifts[i], double(c.starts[i]) / c.rate - c.begins[i], 1e-9) << "clip " << i;
        }
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(plan.total, c.ends.back());
        EXPECT_EQ(plan.total, int64_t(std::nearbyint(rowDuration(c.clips, true) * c.rate)))
            << "not the timeline's length";
    }
}

TEST(TransitionPlan, NamesTheTransitionsAClipIsTooShortToHold)
{
    // A (4 s), 3 s into B (3.03 s), 2 s into D: B keeps 0.03 s after the
    // first overlap, so the second one shrinks to one frame at 25 fps.
    const std::vector<TimelineClip> clips = {clip(4, 0, 3), clip(3.03, 5, 2), clip(5)};
    const std::vector<TransitionPlan> plans = planTransitions(clips, 25);
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0].clip, 0u);
    EXPECT_DOUBLE_EQ(plans[0].given, 3);
    EXPECT_FALSE(plans[0].shortened);
    EXPECT_EQ(plans[1].clip, 1u);
    EXPECT_DOUBLE_EQ(plans[1].asked, 2);
    EXPECT_DOUBLE_EQ(plans[1].given, 0.04);
    EXPECT_TRUE(plans[1].shortened);
    // The same frames as the render's own plan.
    const RowPlan row = planRow(clips, true, 25);
    EXPECT_EQ(row.overlaps[1], 1);

    // Every transition fits: none is shortened; one on the last clip has nothing to join.
    for (const TransitionPlan& p : planTransitions({clip(4, 0, 1), clip(4, 1, 1), clip(4)}, 25))
        EXPECT_FALSE(p.shortened);
    // Where the grid rounds a transition down a frame, no clip shortens it:
    // 0.62 s from 3.88 s to 4.5 s is 15 frames (97 to 112).
    const auto grid = planTransitions({clip(1.5), clip(1.5), clip(1.5, 0, 0.62), clip(1.37)}, 25);
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_DOUBLE_EQ(grid[0].given, 0.6);
    EXPECT_FALSE(grid[0].shortened);
    const auto last = planTransitions({clip(4), clip(4, 0, 1)}, 25);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_TRUE(last[0].shortened);
    EXPECT_EQ(last[0].given, 0);
}

TEST(OutputGuard, RecognisesAnInputUnderAnyName)
{
    const fs::path dir = fs::temp_directory_path() / ("quillon-guard-" + std::to_string(::getpid()));
    fs::create_directories(dir / "sub");
    const fs::path input = dir / "in put.mp4";
    std::ofstream(input) << "x";
    fs::create_symlink(input, dir / "link.mp4");
    fs::create_hard_link(input, dir / "hard.mp4");
    const std::vector<std::string> inputs = {"/nowhere/else.mp4", input.string()};

    struct Case
    {
        std::string output;
        bool same;
    };
    const std::vector<Case> cases = {
        {input.string(), true},
        {(dir / "sub" / ".." / "in put.mp4").string(), true},
        {(dir / "link.mp4").string(), true},
        {(dir / "hard.mp4").string(), true},
        {(dir / "other.mp4").string(), false},
        {(dir / "sub" / "in put.mp4").string(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EngineCore::sameFileAsAny(c.output, inputs), c.same) << c.output;
    fs::remove_all(dir);
}
