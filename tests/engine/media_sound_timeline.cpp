// A clip's sound plays where its file's times put it: after a hole in the
// sound packets (a recorder that dropped sound) as before it, and from the
// first sample a file's decoder gives (Opus's pre-skip left out).
#include "engine/core/EngineCore.h"
#include "engine/core/Exports.h"
#include "testkit/CoreJob.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <string>
#include <vector>

namespace {

struct Clip
{
    std::string file;
    double start, stop;
};

class SoundTimeline : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testkit::TempDir;
        std::string why;
        auto clip = [&](const char* name, const testkit::ClipOptions& o) {
            ASSERT_TRUE(testkit::makeClip(s_dir->path(name), o, &why)) << name << ": " << why;
        };
        // A white flash and a 1 kHz beep together at 4.0 s, dark and silent
        // around them; the sound packets from 2.0 to 3.0 s are missing.
        testkit::ClipOptions hole;
        hole.seconds = 5;
        hole.luma = 0;
        hole.flashAt = hole.toneStart = 4.0;
        hole.flashSeconds = hole.toneSeconds = 0.2;
        hole.toneHz = 1000;
        hole.soundHoleFrom = 2.0;
        hole.soundHoleTo = 3.0;
        clip("hole.mp4", hole);   // AAC, timed in samples
        hole.audioEncoder = "pcm_s16le";
        clip("hole.mkv", hole);   // timed in milliseconds

        // Sound alone: a beep at 0.5 s.
        testkit::ClipOptions beep;
        beep.video = false;
        beep.seconds = 2;
        beep.toneHz = 1000;
        beep.toneStart = 0.5;
        beep.toneSeconds = 0.2;
        beep.audioEncoder = "libopus";
        beep.sampleRate = 48000;
        for (const char* name : {"beep.webm", "beep.mka", "beep.ogg"})
            clip(name, beep);
        beep.audioEncoder = "libvorbis";
        clip("vorbis.ogg", beep);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // Renders `clips` with the output format `format` (0: a WAV export at
    // `rate`) into `out`: "" when written. `seconds` is the timeline's length.
    static std::string run(const std::vector<Clip>& clips, int format, const std::string& out,
                           double& seconds, int rate = 48000)
    {
        EngineCore core;
        std::string why;
        for (const Clip& c : clips) {
            const std::string path = s_dir->path(c.file);
            if (format != 0 && !core.timeline().addVideo(path, c.start, c.stop, -1, 0, why))
                return "video clip refused: " + why;
            if (!core.timeline().addAudio(path, c.start, c.stop, 0, why))
                return "audio clip refused: " + why;
        }
        seconds = core.timeline().duration();
        OutputPlan plan;
        const bool planned = format == 0
            ? planWavExport(2, rate, 2, plan, why)
            : applySetting(core.settings(), "OutputFormat", std::to_string(format))
                && resolveOutputPlan(core.settings(), plan, why);
        if (!planned)
            return "not planned: " + why;
        return testkit::renderToEnd(core, plan, out);
    }

    static testkit::TempDir* s_dir;
};

testkit::TempDir* SoundTimeline::s_dir = nullptr;

constexpr int kAvi = 8, kMp4 = 12;
constexpr double kPicture = 0.041;   // a picture at 25 fps, and a little

// Rendered alone, the beep after the hole plays with its flash (it played a
// second early, where the hole began), in AVI and MP4, from a file timed in
// samples and one timed in milliseconds.
TEST_F(SoundTimeline, TheBeepAfterAHoleInTheSoundPlaysWithItsFlash)
{
    for (const char* file : {"hole.mp4", "hole.mkv"}) {
        for (int format : {kAvi, kMp4}) {
            SCOPED_TRACE(testing::Message() << file << " into format " << format);
            const std::string out = s_dir->path(std::string("alone-") + file + std::to_string(format));
            double seconds = 0;
            ASSERT_EQ(run({{file, 0, 5}}, format, out, seconds), "");
            const double flash = testkit::flashTime(out), beep = testkit::soundOnset(out, 0.1);
            EXPECT_NEAR(flash, 4.0, kPicture);
            EXPECT_NEAR(beep, flash, kPicture) << "the beep against its picture";
            EXPECT_NEAR(testkit::inspectMedia(out).videoDuration, seconds, 0.05);
        }
    }
}

// Cut in the hole or after it and joined again, the clip plays its beep
// once, at its place: the first part holds silence where the hole is, not
// the sound after it (which put the beep a second early, then again).
TEST_F(SoundTimeline, ACutNearTheHoleJoinedAgainPlaysTheBeepOnce)
{
    for (const char* file : {"hole.mp4", "hole.mkv"}) {
        for (double cut : {2.5, 3.5}) {
            SCOPED_TRACE(testing::Message() << file << " cut at " << cut);
            const std::string out = s_dir->path("joined.avi");
            double seconds = 0;
            ASSERT_EQ(run({{file, 0, cut}, {file, cut, 5}}, kAvi, out, seconds), "");
            EXPECT_NEAR(seconds, 5.0, 0.01);
            const double flash = testkit::flashTime(out);
            EXPECT_NEAR(flash, 4.0, kPicture);
            EXPECT_NEAR(testkit::soundOnset(out, 0.1), flash, kPicture) << "the first beep";
            EXPECT_LT(testkit::soundLevel(out, 4.3, 5.0), 0.01) << "a beep after it";
            EXPECT_GT(testkit::soundLevel(out, 4.0, 4.2), 0.1) << "no beep at its place";
        }
    }
}

// Exported to WAV, the beep lies at 4.0 s to the millisecond, and the sound
// lasts the timeline's length to the sample: the hole's silence adds nothing.
// AAC at 44.1 kHz goes to the queue as it is decoded; at 48 kHz, and 16-bit
// sound at either rate, through the resampler.
TEST_F(SoundTimeline, AnExportKeepsTheHoleAndItsLength)
{
    struct Case
    {
        Clip clip;
        int rate;
    };
    const Case cases[] = {
        {{"hole.mp4", 0, 5}, 44100},   {{"hole.mp4", 1.5, 4.5}, 48000},
        {{"hole.mkv", 0, 5}, 48000},   {{"hole.mkv", 1.5, 4.5}, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clip.file << " from " << c.clip.start << " to "
                                        << c.clip.stop << " at " << c.rate << " Hz");
        const std::string out = s_dir->path("hole.wav");
        double seconds = 0;
        ASSERT_EQ(run({c.clip}, 0, out, seconds, c.rate), "");
        EXPECT_NEAR(testkit::soundOnset(out, 0.1), 4.0 - c.clip.start, 0.001);
        EXPECT_NEAR(seconds, c.clip.stop - c.clip.start, 0.005);   // a stop at the end is the end
        EXPECT_NEAR(testkit::inspectMedia(out).audioDuration, seconds, 1.0 / c.rate);
    }
}

// Writes ffmpeg's own decode of `in` to a WAV file at `out`: "" when written.
std::string ffmpegWav(const std::string& in, const std::string& out)
{
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-i",
                       QString::fromStdString(in), "-map", "0:a:0", "-c:a", "pcm_s16le", "-f", "wav",
                       QString::fromStdString(out)});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return "ffmpeg did not finish";
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "ffmpeg failed: " + p.readAllStandardError().right(400).toStdString();
    return "";
}

// A sound file exported whole starts where ffmpeg's decode of it starts,
// to a sample or two: an Opus stream's pre-skip is no part of it in WebM
// and Matroska (whose first block is timed 7 ms before its first sample,
// and whose beep came 7 ms late) as in Ogg.
TEST_F(SoundTimeline, AWholeSoundStartsWhereFfmpegsDecodeDoes)
{
    for (const char* file : {"beep.webm", "beep.mka", "beep.ogg", "vorbis.ogg"}) {
        SCOPED_TRACE(file);
        const std::string reference = s_dir->path("ffmpeg.wav");
        ASSERT_EQ(ffmpegWav(s_dir->path(file), reference), "");
        const double want = testkit::soundOnset(reference, 0.1);
        EXPECT_NEAR(want, 0.5, 0.001) << "ffmpeg's decode";
        const std::string out = s_dir->path("whole.wav");
        double seconds = 0;
        ASSERT_EQ(run({{file, 0, EngineCore::mediaDuration(s_dir->path(file))}}, 0, out, seconds), "");
        EXPECT_NEAR(testkit::soundOnset(out, 0.1), want, 2.0 / 48000);
        EXPECT_NEAR(testkit::inspectMedia(out).audioDuration,
                    testkit::inspectMedia(reference).audioDuration, 0.002);
    }
}

} // namespace
