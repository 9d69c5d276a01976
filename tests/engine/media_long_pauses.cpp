// Files whose pictures and sound both stop for a while part way and then go
// on: a recorder paused for six minutes, or times that leap on by more than
// a day. Whatever length such a file lists, its renders, cuts and exports
// count alike: the pause plays as the last picture before it, held, and
// silence, and what follows it is all there, in bounded memory.
//
// Every picture shows its number (testkit::pictureNumbers reads it back) and
// the sound is a tone, so that a render is checked against the fixture's own
// numbering and signal; the listed length against the container's own.
#include "engine/core/EngineCore.h"
#include "engine/core/Exports.h"
#include "engine/core/MediaInput.h"
#include "testkit/CoreJob.h"
#include "testkit/FfmpegCommand.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFps = 25;           // of the fixtures' pictures, and so of the renders
constexpr int kRate = 44100;       // of the fixtures' sound and the renders'
constexpr int kPerPart = 75;       // pictures before the pause, and as many after it
constexpr double kPart = double(kPerPart) / kFps;
constexpr double kSixMinutes = 360;
constexpr double kLeap = 100000;   // more than a day
// The tone's level (the sine source's, an eighth of full scale) and what
// counts as silence.
constexpr double kToneAtLeast = 0.05;
constexpr double kSilenceBelow = 0.001;

// The pictures a render of `start` to `stop` shows, frame by frame: of the
// file's `pictures` (as FFmpeg's decoder gives them), the last one due by
// each frame's middle, or the first one before it is due.
std::vector<int> picturesDue(const std::vector<testkit::NumberedPicture>& pictures, double start,
                             double stop)
{
    std::vector<int> due;
    const long frames = std::lround((stop - start) * kFps);
    size_t on = 0;
    for (long k = 0; k < frames; ++k) {
        const double middle = start + (double(k) + 0.5) / kFps;
        while (on + 1 < pictures.size() && pictures[on + 1].time <= middle + 1e-6)
            ++on;
        due.push_back(pictures.empty() ? -1 : pictures[on].number);
    }
    return due;
}

std::vector<int> numbersShown(const std::string& path)
{
    std::vector<int> numbers;
    for (const testkit::NumberedPicture& p : testkit::pictureNumbers(path))
        numbers.push_back(p.number);
    return numbers;
}

// Numbers as a person would sum them up: "0-28, 29 x3601, 30-59".
std::string summary(const std::vector<int>& numbers)
{
    std::string text;
    for (size_t i = 0; i < numbers.size() && text.size() < 300;) {
        size_t j = i + 1;
        while (j < numbers.size() && numbers[j] == numbers[i])
            ++j;
        if (j - i > 1) {
            text += std::to_string(numbers[i]) + " x" + std::to_string(j - i) + ", ";
            i = j;
            continue;
        }
        while (j < numbers.size() && numbers[j] == numbers[j - 1] + 1
               && (j + 1 >= numbers.size() || numbers[j + 1] != numbers[j]))
            ++j;
        text += std::to_string(numbers[i]) + (j - i > 1 ? "-" + std::to_string(numbers[j - 1]) : "")
            + ", ";
        i = j;
    }
    return text;
}

class LongPauses : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testkit::TempDir;
        s_pictures = new std::map<std::string, std::vector<testkit::NumberedPicture>>;
        struct Made
        {
            const char* name;
            double pause;
            const char* audioEncoder;
            const char* bFrames;   // pictures stored after a later one, at most
        };
        // MP4 times its sound in samples, 32 bits a step: no leap of a day.
        // FLV keeps a picture's offset from its decoding time in 24 bits,
        // too few for the offset of a picture stored before the leap and
        // shown after it: its pictures are stored in the order shown.
        const Made made[] = {
            {"pause.mkv", kSixMinutes, "libvorbis", "3"}, {"pause.mp4", kSixMinutes, "aac", "3"},
            {"pause.flv", kSixMinutes, "aac", "0"},       {"leap.mkv", kLeap, "libvorbis", "3"},
            {"leap.flv", kLeap, "aac", "0"},
        };
        for (const Made& m : made) {
            // Both streams' times from the first part's end on come `pause` later.
            const QString later = QString("if(gte(T\\,%1)\\,%2/TB\\,0)").arg(kPart).arg(m.pause);
            const QString pictures = QString("color=black:s=320x240:r=%1:d=%2,format=yuv420p,%3,"
                                             "setpts='PTS+%4'")
                                         .arg(kFps).arg(2 * kPart)
                                         .arg(QString::fromStdString(testkit::numberingFilter()))
                                         .arg(later);
            const QString sound = QString("sine=f=1000:r=%1:d=%2,asetpts='PTS+%3'")
                                      .arg(kRate).arg(2 * kPart).arg(later);
            s_why = testkit::runFfmpeg({"-f", "lavfi", "-i", pictures, "-f", "lavfi", "-i", sound,
                                        "-fps_mode", "passthrough", "-c:v", "libx264", "-g", "10",
                                        "-bf", m.bFrames, "-c:a", m.audioEncoder, path(m.name)});
            if (!s_why.empty())
                return;
            (*s_pictures)[m.name] = testkit::pictureNumbers(file(m.name));
            if ((*s_pictures)[m.name].size() != size_t(2 * kPerPart)) {
                s_why = std::string(m.name) + ": the numbered pictures do not read back";
                return;
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete s_pictures;
        s_pictures = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_why.empty()) << "fixtures: " << s_why; }

    static QString path(const char* name) { return QString::fromStdString(file(name)); }
    static std::string file(const std::string& name) { return s_dir->path(name); }

    // Renders (pictures and sound) or exports (sound alone) `from` from
    // `start` to `stop` (-1: its listed end) into `out`, as a window does.
    // The job is cancelled, and the case fails, when it writes much more than
    // `expected` seconds, outlasts a generous time for them, or its memory
    // grows by more than a few pictures held per frame would take.
    static std::string run(const std::string& from, double start, double stop, bool pictures,
                           const OutputPlan& plan, const std::string& out, double expected)
    {
        EngineCore core;
        if (const std::string refused = testkit::addFileClip(core, from, start, stop, pictures);
            !refused.empty())
            return refused;
        testkit::JobLimits limits;
        limits.seconds = 60 + expected;
        limits.memoryMB = testkit::residentMB() + 400;
        limits.outputSeconds = expected * 1.02 + 1;
        return testkit::finishJobWithin(core, limits, [&](RenderEvents e, std::string& w) {
            return core.render(plan, out, std::move(e), w);
        });
    }

    static OutputPlan aviPlan() { return testkit::pcmAviPlan(kRate); }

    // What a render of `name` from `start` to `stop` shows (see picturesDue).
    static std::vector<int> due(const std::string& name, double start, double stop)
    {
        return picturesDue(s_pictures->at(name), start, stop);
    }

    static testkit::TempDir* s_dir;
    static std::map<std::string, std::vector<testkit::NumberedPicture>>* s_pictures;
    static std::string s_why;
};

testkit::TempDir* LongPauses::s_dir = nullptr;
std::map<std::string, std::vector<testkit::NumberedPicture>>* LongPauses::s_pictures = nullptr;
std::string LongPauses::s_why;

const char* const kPaused[] = {"pause.mkv", "pause.mp4", "pause.flv"};
const char* const kLeaps[] = {"leap.mkv", "leap.flv"};

// The listed length is the container's own: the pause or the leap counted.
TEST_F(LongPauses, ListsTheLengthTheContainerGives)
{
    for (const char* name : {"pause.mkv", "pause.mp4", "pause.flv", "leap.mkv", "leap.flv"}) {
        SCOPED_TRACE(name);
        const testkit::MediaFacts facts = testkit::inspectMedia(file(name));
        ASSERT_TRUE(facts.opened);
        const MediaInfo info = probeMedia(file(name));
        ASSERT_TRUE(info.usable) << info.why;
        EXPECT_NEAR(info.duration, facts.duration, 0.05);
    }
}

// A render of the whole file lasts its listed length and shows every picture
// once, in order, the last one before the pause held through it; its sound
// is the tone on both sides of the pause and silence between.
TEST_F(LongPauses, ARenderPlaysThePauseAndEverythingAfterIt)
{
    for (const char* name : kPaused) {
        SCOPED_TRACE(name);
        const double listed = probeMedia(file(name)).duration;
        ASSERT_GT(listed, 2 * kPart + kSixMinutes - 0.1);
        const std::string out = file("whole.avi");
        ASSERT_EQ(run(file(name), 0, -1, true, aviPlan(), out, listed), "");
        const testkit::MediaFacts made = testkit::inspectMedia(out);
        EXPECT_NEAR(made.videoDuration, listed, 0.15);
        EXPECT_NEAR(made.audioDuration, listed, 0.15);

        const std::vector<int> shown = numbersShown(out);
        const std::vector<int> want = due(name, 0, 2 * kPart + kSixMinutes);
        ASSERT_GE(shown.size(), want.size()) << summary(shown);
        EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + long(want.size())), want)
            << "shown: " << summary(shown);

        EXPECT_GT(testkit::soundLevel(out, 0.5, kPart - 0.5), kToneAtLeast);
        EXPECT_LT(testkit::soundLevel(out, kPart + 1, kPart + kSixMinutes - 1), kSilenceBelow);
        EXPECT_GT(testkit::soundLevel(out, kPart + kSixMinutes + 0.5, kPart + kSixMinutes + 2.5),
                  kToneAtLeast);
        std::filesystem::remove(out);
    }
}

// A WAV export lasts the listed length, the tone on both sides of the pause.
TEST_F(LongPauses, AWavExportHoldsTheSoundOnBothSides)
{
    OutputPlan plan;
    std::string why;
    ASSERT_TRUE(planWavExport(1, kRate, 2, plan, why)) << why;
    for (const char* name : kPaused) {
        SCOPED_TRACE(name);
        const double listed = probeMedia(file(name)).duration;
        const std::string out = file("sound.wav");
        ASSERT_EQ(run(file(name), 0, -1, false, plan, out, listed), "");
        const testkit::DecodedSound sound = testkit::decodeSound(out);
        ASSERT_TRUE(sound.decoded) << sound.why;
        EXPECT_NEAR(double(sound.samples) / kRate, listed, 0.1);
        EXPECT_GT(testkit::soundLevel(out, 0.5, kPart - 0.5), kToneAtLeast);
        EXPECT_LT(testkit::soundLevel(out, kPart + 1, kPart + kSixMinutes - 1), kSilenceBelow);
        EXPECT_GT(testkit::soundLevel(out, kPart + kSixMinutes + 0.5, kPart + kSixMinutes + 2.5),
                  kToneAtLeast);
        std::filesystem::remove(out);
    }
}

// A cut lasts its range and shows the pictures due in it: into the pause,
// across its end, after it; inside a leap of a day and after it.
TEST_F(LongPauses, ACutShowsThePicturesOfItsRange)
{
    struct Case
    {
        const char* name;
        double start, stop;
        double pause;
    };
    std::vector<Case> cases;
    for (const char* name : kPaused) {
        cases.push_back({name, 2, 5, kSixMinutes});
        cases.push_back({name, kPart + kSixMinutes - 1, kPart + kSixMinutes + 1, kSixMinutes});
        cases.push_back({name, kPart + kSixMinutes + 1, kPart + kSixMinutes + 3, kSixMinutes});
    }
    for (const char* name : kLeaps) {
        cases.push_back({name, kLeap / 2, kLeap / 2 + 2, kLeap});
        cases.push_back({name, kPart + kLeap - 1, kPart + kLeap + 1, kLeap});
        cases.push_back({name, kPart + kLeap + 1, kPart + kLeap + 3, kLeap});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " @" + std::to_string(c.start) + ":"
                     + std::to_string(c.stop));
        const std::string out = file("cut.avi");
        ASSERT_EQ(run(file(c.name), c.start, c.stop, true, aviPlan(), out, c.stop - c.start), "");
        const testkit::MediaFacts made = testkit::inspectMedia(out);
        EXPECT_NEAR(made.videoDuration, c.stop - c.start, 0.05);
        EXPECT_NEAR(made.audioDuration, c.stop - c.start, 0.05);
        const std::vector<int> shown = numbersShown(out);
        EXPECT_EQ(shown, due(c.name, c.start, c.stop)) << "shown: " << summary(shown);
        // The tone where the range holds it, before the pause and after it,
        // and silence where the range lies in the pause (seconds of the cut).
        const double length = c.stop - c.start;
        const double toneUntil = kPart - 0.1 - c.start;
        const double quietFrom = std::max(0.0, kPart + 0.1 - c.start);
        const double quietUntil = std::min(length, kPart + c.pause - 0.1 - c.start);
        const double toneFrom = std::max(0.0, kPart + c.pause + 0.1 - c.start);
        if (toneUntil > 0.5) {
            EXPECT_GT(testkit::soundLevel(out, 0, toneUntil), kToneAtLeast);
        }
        if (quietUntil - quietFrom > 0.5) {
            EXPECT_LT(testkit::soundLevel(out, quietFrom, quietUntil), kSilenceBelow);
        }
        if (length - toneFrom > 0.5) {
            EXPECT_GT(testkit::soundLevel(out, toneFrom, length), kToneAtLeast);
        }
        std::filesystem::remove(out);
    }
}

// A render of the whole of a file that leaps on by a day plays on past the
// leap's start, its progress counting the listed length and its memory not
// growing with the picture held; cancelled there.
TEST_F(LongPauses, ARenderOfALeapPlaysOnPastItsStart)
{
    constexpr double kPlayedPast = kPart + 20;
    for (const char* name : kLeaps) {
        SCOPED_TRACE(name);
        const double listed = probeMedia(file(name)).duration;
        ASSERT_GT(listed, kLeap);
        std::promise<std::string> done;
        std::future<std::string> ended = done.get_future();
        auto position = std::make_shared<std::atomic<double>>(0.0);
        auto total = std::make_shared<std::atomic<double>>(0.0);
        EngineCore core;
        ASSERT_EQ(testkit::addFileClip(core, file(name), 0, -1, true), "");
        RenderEvents events;
        events.progress = [position, total](double p, double t) {
            position->store(p);
            total->store(t);
        };
        events.finished = [&](bool ok, const std::string& why) {
            done.set_value(ok ? "finished" : why);
        };
        const double memory = testkit::residentMB();
        std::string why;
        ASSERT_TRUE(core.render(aviPlan(), file("leap.avi"), std::move(events), why)) << why;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool past = false;
        while (!past && std::chrono::steady_clock::now() < limit
               && ended.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            past = position->load() > kPlayedPast;
        const double grew = testkit::residentMB() - memory;
        core.cancel();
        EXPECT_LT(grew, 400);
        EXPECT_TRUE(past) << "at " << position->load() << " of " << total->load() << " s";
        EXPECT_NEAR(total->load(), listed, 1);
    }
}

} // namespace
