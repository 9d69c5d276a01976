// Renders and exports whose output must match the timeline or be refused:
// exports of files without sound, downmixes that keep the level, sound-only
// stretches in a GIF, tiny clips in a join, and outputs that are no file.
#include "engine/core/EngineCore.h"
#include "engine/core/Exports.h"
#include "testkit/CoreJob.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// 16-bit WAV of the same 440 Hz sine at `peak` (0..1) in every channel: a
// downmix adds the channels up, so this is where it would clip.
std::string sineWav(int channels, double peak, double seconds)
{
    constexpr int rate = 44100;
    const uint32_t frames = uint32_t(rate * seconds);
    const uint32_t bytes = frames * uint32_t(channels) * 2;
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const uint16_t block = uint16_t(channels * 2);
    std::string fmt = u16(uint16_t(channels)) + u32(rate) + u32(rate * block) + u16(block) + u16(16);
    if (channels > 2)   // extensible, so that the layout (5.1 for six) is said
        fmt = u16(0xFFFE) + fmt + u16(22) + u16(16) + u32((1u << channels) - 1)
              + u32(1) + std::string("\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);
    else
        fmt = u16(1) + fmt;
    std::string data;
    data.reserve(bytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto v = int16_t(std::lround(32767 * peak * std::sin(2 * M_PI * 440 * i / rate)));
        for (int c = 0; c < channels; ++c)
            data += u16(uint16_t(v));
    }
    return "RIFF" + u32(uint32_t(4 + 8 + fmt.size() + 8 + bytes)) + "WAVE" + "fmt "
           + u32(uint32_t(fmt.size())) + fmt + "data" + u32(bytes) + data;
}

double fromDb(double db) { return std::pow(10.0, db / 20.0); }

struct Clip
{
    const char* file;
    double seconds;
};

enum class Job { Render, Mp3, Wav, Wma, Amr, M4a };

struct Case
{
    const char* name = "";
    std::vector<Clip> clips;
    Job job = Job::Render;
    const char* setting = "";         // "Name=Value" for renders
    std::vector<int> wavArgs;         // channels, rate, bytes per sample
    const char* refusal = nullptr;    // expected reason, or null when it writes
    double seconds = 0;               // output length
    int width = 0, height = 0;        // picture size; 0 = not checked
    double peakDb = 0;                // a sine's peak as its RMS shows it; 0 = not checked
    int channels = 0;                 // 0 = not checked
};

class OutputChecks : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testkit::TempDir;
        std::string why;
        auto clip = [&](const char* name, testkit::ClipOptions o) {
            ASSERT_TRUE(testkit::makeClip(s_dir->path(name), o, &why)) << name << ": " << why;
        };
        testkit::ClipOptions moving;
        moving.seconds = 1;
        clip("moving.avi", moving);
        testkit::ClipOptions silent = moving;
        silent.audio = false;
        clip("silent.mp4", silent);
        testkit::ClipOptions tinyVideo = moving;
        tinyVideo.width = tinyVideo.height = 2;
        tinyVideo.videoEncoder = "ffv1";
        clip("tiny.mkv", tinyVideo);
        testkit::ClipOptions sound;
        sound.video = false;
        sound.seconds = 1;
        clip("sound.wav", sound);
        ASSERT_TRUE(testkit::makeImage(s_dir->path("still.png"), 64, 48, -1, &why)) << why;
        ASSERT_TRUE(testkit::makeImage(s_dir->path("picture.gif"), 64, 48, -1, &why)) << why;
        ASSERT_TRUE(testkit::makeImage(s_dir->path("one.png"), 1, 1, 200, &why)) << why;
        ASSERT_TRUE(testkit::makeImage(s_dir->path("two.png"), 2, 2, 200, &why)) << why;
        ASSERT_TRUE(testkit::writeBytes(s_dir->path("stereo-0.9.wav"), sineWav(2, fromDb(-0.9), 1)));
        ASSERT_TRUE(testkit::writeBytes(s_dir->path("5.1-6.wav"), sineWav(6, fromDb(-6), 1)));
        ASSERT_TRUE(testkit::writeBytes(s_dir->path("5.1-18.wav"), sineWav(6, fromDb(-18), 1)));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // Starts the case's job into `out`: "" and the job's end in `done`, or
    // "refused: why".
    static std::string run(const Case& c, const std::string& out)
    {
        EngineCore core;
        std::string why;
        const bool exporting = c.job != Job::Render;
        for (const Clip& clip : c.clips) {
            const std::string path = s_dir->path(clip.file);
            if (!exporting) {
                EXPECT_TRUE(core.timeline().addVideo(path, 0, clip.seconds, -1, 0, why)) << why;
            }
            EXPECT_TRUE(core.timeline().addAudio(path, 0, clip.seconds, 0, why)) << why;
        }
        OutputPlan plan;
        bool planned = true;
        switch (c.job) {
        case Job::Render: {
            const std::string s = c.setting;
            if (!s.empty()) {
                EXPECT_TRUE(applySetting(core.settings(), s.substr(0, s.find('=')),
                                         s.substr(s.find('=') + 1)));
            }
            planned = resolveOutputPlan(core.settings(), plan, why);
            break;
        }
        case Job::Mp3: planned = planMp3Export(44100, 128, plan, why); break;
        case Job::Wav:
            planned = planWavExport(c.wavArgs.at(0), c.wavArgs.at(1), c.wavArgs.at(2), plan, why);
            break;
        case Job::Wma: planned = planWmaExport(core.settings(), plan, why); break;
        case Job::Amr: planned = planAmrExport(plan, why); break;
        case Job::M4a: planned = planM4aExport("128", "44100", "2", plan, why); break;
        }
        EXPECT_TRUE(planned) << why;
        return testkit::renderToEnd(core, plan, out);
    }

    static testkit::TempDir* s_dir;
};

testkit::TempDir* OutputChecks::s_dir = nullptr;

TEST_F(OutputChecks, LengthsSizesLevelsAndRefusals)
{
    const std::vector<Case> cases = {
        // A file without sound has nothing to export; in a video output it
        // still gets silence for its length.
        {"silent video to MP3", {{"silent.mp4", 1}}, Job::Mp3, "", {}, "the file has no sound"},
        {"silent video to WAV", {{"silent.mp4", 1}}, Job::Wav, "", {2, 44100, 2}, "the file has no sound"},
        {"silent video to WMA", {{"silent.mp4", 1}}, Job::Wma, "", {}, "the file has no sound"},
        {"silent video to AMR", {{"silent.mp4", 1}}, Job::Amr, "", {}, "the file has no sound"},
        {"silent video to M4A", {{"silent.mp4", 1}}, Job::M4a, "", {}, "the file has no sound"},
        {"still picture to WAV", {{"still.png", 2}}, Job::Wav, "", {2, 44100, 2}, "the file has no sound"},
        {"GIF picture to MP3", {{"picture.gif", 2}}, Job::Mp3, "", {}, "the file has no sound"},
        {"silent video in MP4", {{"silent.mp4", 1}}, Job::Render, "OutputFormat=12", {}, nullptr, 1.0, 320, 240, 0, 2},
        {"silence between sounds", {{"sound.wav", 1}, {"silent.mp4", 1}, {"sound.wav", 1}}, Job::Wav, "", {2, 44100, 2},
         nullptr, 3.0},
        // Downmixes keep the level of sound alike in every channel.
        {"stereo -0.9 dB to mono WAV", {{"stereo-0.9.wav", 1}}, Job::Wav, "", {1, 44100, 2}, nullptr, 1.0, 0, 0, -0.9, 1},
        {"5.1 -6 dB to stereo WAV", {{"5.1-6.wav", 1}}, Job::Wav, "", {2, 44100, 2}, nullptr, 1.0, 0, 0, -6, 2},
        {"5.1 -18 dB to mono WAV", {{"5.1-18.wav", 1}}, Job::Wav, "", {1, 44100, 3}, nullptr, 1.0, 0, 0, -18, 1},
        {"5.1 -6 dB in MP4", {{"5.1-6.wav", 1}}, Job::Render, "OutputFormat=12", {}, nullptr, 1.0, 0, 0, -6, 2},
        {"5.1 -6 dB to MP3", {{"5.1-6.wav", 1}}, Job::Mp3, "", {}, nullptr, 1.0, 0, 0, -6, 2},
        // A sound-only clip keeps its stretch in a GIF as in any other output.
        {"GIF join with sound between", {{"moving.avi", 1}, {"sound.wav", 1}, {"moving.avi", 1}}, Job::Render,
         "OutputFormat=17", {}, nullptr, 3.0, 320, 240},
        {"AVI join with sound between", {{"moving.avi", 1}, {"sound.wav", 1}, {"moving.avi", 1}}, Job::Render,
         "OutputFormat=8", {}, nullptr, 3.0},
        // A clip too small to watch never sets the size; the first usable one does.
        {"2x2 picture first in MOV", {{"two.png", 1}, {"moving.avi", 1}}, Job::Render, "OutputFormat=10", {}, nullptr, 2.0, 160, 120},
        {"1x1 picture first in FLV", {{"one.png", 1}, {"moving.avi", 1}}, Job::Render, "OutputFormat=14", {}, nullptr, 2.0, 160, 120},
        {"2x2 picture first in 3GP", {{"two.png", 1}, {"moving.avi", 1}}, Job::Render, "OutputFormat=15", {}, nullptr, 2.0, 160, 120},
        {"2x2 video first in SWF", {{"tiny.mkv", 1}, {"moving.avi", 1}}, Job::Render, "OutputFormat=16", {}, nullptr, 2.0, 160, 120},
        {"usable first clip still decides", {{"still.png", 1}, {"moving.avi", 1}}, Job::Render, "OutputFormat=10", {}, nullptr, 2.0, 64, 48},
        {"all tiny: the largest", {{"one.png", 1}, {"two.png", 1}}, Job::Render, "OutputFormat=10", {}, nullptr, 2.0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = s_dir->path(std::string("out-") + c.name);
        const std::string result = run(c, out);
        if (c.refusal) {
            EXPECT_EQ(result, std::string("refused: ") + c.refusal);
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        ASSERT_EQ(result, "");
        const testkit::MediaFacts f = testkit::inspectMedia(out);
        ASSERT_TRUE(f.opened);
        // SWF keeps no length of its own: its streams' then.
        const double length = f.duration > 0 ? f.duration : std::max(f.videoDuration, f.audioDuration);
        EXPECT_NEAR(length, c.seconds, 0.1);
        EXPECT_EQ(f.hasVideo, c.job == Job::Render);
        if (c.width > 0) {
            EXPECT_EQ(f.width, c.width);
            EXPECT_EQ(f.height, c.height);
        }
        if (c.channels > 0) {
            EXPECT_TRUE(f.hasAudio);
            EXPECT_EQ(f.channels, c.channels);
        }
        if (c.peakDb != 0) {
            // A sine's RMS is its peak less 3.01 dB; a clipped or doubled
            // downmix lies dBs above.
            const double rms = testkit::soundLevel(out, 0.2, 0.8);
            ASSERT_GT(rms, 0);
            EXPECT_NEAR(20 * std::log10(rms) + 3.01, c.peakDb, 0.5);
        }
    }
}

// An output that names a folder, a device or a FIFO is refused before
// anything runs, renders and exports alike; a regular file is replaced.
TEST_F(OutputChecks, OnlyARegularFileIsReplaced)
{
    const testkit::TempDir places;
    const std::string fifo = places.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = places.path("device");
    ASSERT_EQ(symlink("/dev/null", device.c_str()), 0);   // the link is what would be replaced
    const std::string folder = places.path("folder");
    std::filesystem::create_directory(folder);
    const std::string existing = places.path("existing");
    ASSERT_TRUE(testkit::writeBytes(existing, "old"));

    const struct
    {
        std::string path;
        const char* reason;
    } outputs[] = {
        {fifo, "the output is a FIFO"},
        {device, "the output is a device"},
        {folder, "the output is a folder"},
        {existing, nullptr},
    };
    const Case jobs[] = {
        {"render", {{"moving.avi", 1}}, Job::Render, "OutputFormat=8", {}},
        {"export", {{"moving.avi", 1}}, Job::Wav, "", {2, 44100, 2}},
    };
    for (const Case& job : jobs)
        for (const auto& o : outputs) {
            SCOPED_TRACE(job.name + (" into " + o.path));
            const std::string result = run(job, o.path);
            if (o.reason) {
                EXPECT_EQ(result, std::string("refused: ") + o.reason);
            } else {
                EXPECT_EQ(result, "");
                EXPECT_GT(testkit::fileSize(o.path), 1000);
            }
        }
    struct stat st{};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    int entries = 0;   // no temporary file left behind
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(places.root()))
        ++entries;
    EXPECT_EQ(entries, 4);
}

} // namespace
