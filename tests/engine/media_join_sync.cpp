// A join keeps its pictures with their sound: clips whose lengths are not
// whole frames, cut or passing into each other, leave the last clip's flash
// within half an output frame of its beep, whatever the output's rate; and
// film-rate clips join at their own rate, each picture shown once.
#include "engine/core/Collections.h"
#include "engine/core/EngineCore.h"
#include "testkit/CoreJob.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kNtsc = 30000.0 / 1001;

struct Piece
{
    std::string path;
    double start, stop;
    int transition = -1;   // into the next piece
    double seconds = 0;
};

class JoinSync : public ::testing::Test
{
protected:
    // Per source rate (25, 29.97, 30): black silent padding, and a clip
    // black and silent but for a white flash and a beep together at a
    // picture's start near 2 s.
    static void SetUpTestSuite()
    {
        s_dir = new testkit::TempDir;
        for (const Source& s : kSources) {
            testkit::ClipOptions pad;
            pad.seconds = 3;
            pad.width = 96;
            pad.height = 64;
            pad.fpsNum = s.num;
            pad.fpsDen = s.den;
            pad.luma = 0;
            pad.toneHz = 0;
            std::string why;
            ASSERT_TRUE(testkit::makeClip(s_dir->path(std::string("pad") + s.name + ".mkv"), pad, &why)) << why;
            testkit::ClipOptions flash = pad;
            flash.seconds = 4;
            flash.flashAt = flash.toneStart = s.flashAt;
            flash.flashSeconds = flash.toneSeconds = 0.2;
            flash.toneHz = 1000;
            ASSERT_TRUE(testkit::makeClip(s_dir->path(std::string("flash") + s.name + ".mkv"), flash, &why)) << why;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    struct Source
    {
        const char* name;
        int num, den;
        double flashAt;   // on a picture's start
    };
    static constexpr Source kSources[] = {{"25", 25, 1, 2.0}, {"2997", 30000, 1001, 2.002}, {"30", 30, 1, 2.0}};

    static std::string pad(const Source& s) { return s_dir->path(std::string("pad") + s.name + ".mkv"); }
    static std::string flash(const Source& s) { return s_dir->path(std::string("flash") + s.name + ".mkv"); }

    static std::string render(const std::vector<std::pair<const char*, std::string>>& settings,
                              const std::vector<Piece>& pieces, const std::string& out)
    {
        EngineCore core;
        for (const auto& [key, value] : settings)
            if (!applySetting(core.settings(), key, value))
                return std::string("setting refused: ") + key;
        std::string why;
        for (const Piece& p : pieces)
            if (!core.timeline().addVideo(p.path, p.start, p.stop, p.transition, p.seconds, why)
                || !core.timeline().addAudio(p.path, p.start, p.stop, p.seconds, why))
                return why;
        return testkit::finishJob(
            [&](RenderEvents e, std::string& w) { return core.render(out, std::move(e), w); });
    }

    static testkit::TempDir* s_dir;
};

testkit::TempDir* JoinSync::s_dir = nullptr;

// Clips off the frame grid, then the flash clip (from 0.37 s, its flash
// 1.63 s in): each clip rounded to whole frames on its own put the flash up
// to 100 ms after its beep. Here it lies within half an output frame of
// it, the pictures' start where the sound's is, in MP4, AVI, FLV and
// MPEG-1 (at its own rate, from 25 fps clips) at 25, 29.97 and 30 fps.
TEST_F(JoinSync, AFlashAfterClipsOffTheFrameGridStaysWithItsBeep)
{
    struct Join
    {
        const char* name;
        std::vector<double> lengths;   // of the clips before the flash clip
        double transition = 0;         // seconds the last one passes into it
    };
    // Rounded on their own, 1.5 s at 25 fps gains half a frame a clip,
    // 1.52 s at 29.97 0.45, 1.48 s at 30 loses 0.4.
    const Join at25{"five 1.5 s", {1.5, 1.5, 1.5, 1.5, 1.5}};
    const Join mixed25{"1.5, 1.37, 2.03, 1.5, 1.5 s", {1.5, 1.37, 2.03, 1.5, 1.5}};
    const Join faded25{"four 1.5 s, 0.62 s into the flash clip", {1.5, 1.5, 1.5, 1.5}, 0.62};
    const Join at2997{"four 1.52 s", {1.52, 1.52, 1.52, 1.52}};
    const Join faded2997{"four 1.52 s, 0.5 s into the flash clip", {1.52, 1.52, 1.52, 1.52}, 0.5};
    const Join at30{"four 1.48 s", {1.48, 1.48, 1.48, 1.48}};
    const Join faded30{"1.48, 1.37, 2.03 s, 0.45 s into the flash clip", {1.48, 1.37, 2.03}, 0.45};

    struct Case
    {
        const char* format;
        std::vector<std::pair<const char*, std::string>> settings;
        const Source& source;
        double fps;   // the output's
        std::vector<Join> joins;
    };
    const Source& s25 = kSources[0];
    const Source& s2997 = kSources[1];
    const Source& s30 = kSources[2];
    const std::vector<Case> cases = {
        {"MP4", {{"OutputFormat", "12"}, {"Mp4Profile", "0"}}, s25, 25, {at25, mixed25, faded25}},
        {"MP4", {{"OutputFormat", "12"}, {"Mp4Profile", "11"}}, s2997, kNtsc, {at2997, faded2997}},
        {"AVI", {{"OutputFormat", "8"}}, s25, 25, {at25, mixed25, faded25}},
        {"AVI", {{"OutputFormat", "8"}}, s2997, kNtsc, {at2997, faded2997}},
        {"AVI", {{"OutputFormat", "8"}}, s30, 30, {at30, faded30}},
        {"FLV", {{"OutputFormat", "14"}}, s25, 25, {at25, faded25}},
        {"FLV", {{"OutputFormat", "14"}}, s2997, kNtsc, {at2997}},
        {"FLV", {{"OutputFormat", "14"}}, s30, 30, {at30, faded30}},
        {"MPEG-1", {{"OutputFormat", "6"}, {"MpegFrameRate", "25"}}, s25, 25, {at25, faded25}},
        {"MPEG-1", {{"OutputFormat", "6"}, {"MpegFrameRate", "29.97"}}, s25, kNtsc, {at2997}},
        {"MPEG-1", {{"OutputFormat", "6"}, {"MpegFrameRate", "30"}}, s25, 30, {at30, faded30}},
    };
    const double flashStart = 0.37, flashStop = 3.4;
    int n = 0;
    for (const Case& c : cases) {
        for (const Join& j : c.joins) {
            const std::string name = std::string(c.format) + " at " + std::to_string(c.fps) + ": " + j.name;
            SCOPED_TRACE(name);
            std::vector<Piece> pieces;
            double before = 0;   // where the flash clip starts
            for (size_t i = 0; i < j.lengths.size(); ++i) {
                const double from = 0.11 * double(i % 4);   // off the clip's own grid too
                pieces.push_back({pad(c.source), from, from + j.lengths[i]});
                before += j.lengths[i];
            }
            if (j.transition > 0) {
                pieces.back().transition = 0;
                pieces.back().seconds = j.transition;
                before -= j.transition;
            }
            pieces.push_back({flash(c.source), flashStart, flashStop});
            const std::string out = s_dir->path("join" + std::to_string(n++));
            ASSERT_EQ(render(c.settings, pieces, out), "");

            const testkit::MediaFacts facts = testkit::inspectMedia(out);
            ASSERT_TRUE(facts.hasVideo && facts.hasAudio);
            EXPECT_NEAR(facts.fps, c.fps, 0.01);
            const double frame = 1 / c.fps;
            const double flashAt = testkit::flashTime(out), beepAt = testkit::soundOnset(out, 0.1);
            ASSERT_GE(flashAt, 0) << "no flash";
            ASSERT_GE(beepAt, 0) << "no beep";
            // The beep's first sample reads a few samples after the tone
            // starts; a sound encoder spreads its start by a millisecond or two.
            EXPECT_NEAR(flashAt, beepAt, frame / 2 + 0.002)
                << "flash " << flashAt << " s, beep " << beepAt << " s";
            // Both where the timeline puts them, from the file's first picture.
            const auto pictures = testkit::storedPackets(out, true);
            ASSERT_FALSE(pictures.empty());
            double first = pictures[0].start;
            for (const auto& p : pictures)
                first = std::min(first, p.start);
            const double due = before + c.source.flashAt - flashStart;
            EXPECT_NEAR(flashAt - first, due, frame / 2 + 0.002) << "the flash out of its place";
            std::printf("[ sync     ] %-58s flash - beep %+6.1f ms\n", name.c_str(), (flashAt - beepAt) * 1000);
        }
    }
}

// Clips at 24 and 23.976 fps join at their own rate, not twice it: every
// output frame shows the next picture of its clip (a grey a step brighter
// than the one before), none twice, and the join lasts its clips' length.
TEST_F(JoinSync, FilmRateClipsJoinAtTheirOwnRate)
{
    struct Rate { const char* name; int num, den; };
    for (const Rate& r : {Rate{"24", 24, 1}, Rate{"23.976", 24000, 1001}}) {
        testkit::ClipOptions o;
        o.seconds = 3;
        o.width = 96;
        o.height = 64;
        o.fpsNum = r.num;
        o.fpsDen = r.den;
        o.luma = 20;
        o.lumaStep = 4;
        o.keyEvery = 1;
        const std::string clip = s_dir->path(std::string("film") + r.name + ".mkv");
        std::string why;
        ASSERT_TRUE(testkit::makeClip(clip, o, &why)) << why;
        const double fps = double(r.num) / r.den;
        for (const auto& [format, code] : {std::pair{"AVI", "8"}, std::pair{"MOV", "10"}}) {
            SCOPED_TRACE(std::string(r.name) + " fps to " + format);
            // 1.0 to 2.0 s (24 pictures from picture 24), then 0 to 1.25 s (30).
            const std::string out = s_dir->path(std::string("film") + r.name + format);
            ASSERT_EQ(render({{"OutputFormat", code}}, {{clip, 24 / fps, 48 / fps}, {clip, 0, 30 / fps}}, out), "");
            const testkit::MediaFacts facts = testkit::inspectMedia(out);
            EXPECT_NEAR(facts.fps, fps, 1e-3);
            const std::vector<double> lumas = testkit::frameLumas(out);
            ASSERT_EQ(lumas.size(), 54u) << "not each picture once";
            for (size_t k = 0; k < lumas.size(); ++k) {
                const int picture = k < 24 ? int(k) + 24 : int(k) - 24;
                EXPECT_NEAR(lumas[k], 20 + 4 * picture, 1.5) << "frame " << k;
            }
        }
    }
}

} // namespace
