// Timeline arithmetic (overlaps, frame and sample plans) and the output-path guard.
#include "engine/core/EngineCore.h"
#include "engine/core/Pipeline.h"
#include "engine/core/Timeline.h"

#include <gtest/gtest.h>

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
        {"overlap in frames", {clip(2, 0, 0.5), clip(1)}, 25, {50, 25}, {12, 0}, 63},   // 12.5 -> 12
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
