// Recordings joined end to end (`cat a.ts b.ts`, as a camera's .mts files
// often are): the second one's times start over, or wrap round at 2^33.
// Such a file lists, renders, exports and cuts as the whole of both, in
// transport and program streams, while an ordinary stream stays as it was.
#include "engine/core/ClipDecoding.h"
#include "engine/core/EngineCore.h"
#include "engine/core/Exports.h"
#include "engine/core/MediaInput.h"
#include "testkit/CoreJob.h"
#include "testkit/FfmpegCommand.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr double kFps = 25;

using testkit::runFfmpeg;

// The sound of a file as the ffmpeg command decodes it, mono at kRate:
// every sample its decoder gives, one after another.
std::vector<int16_t> ffmpegSound(const std::string& path, const std::string& scratch)
{
    return testkit::ffmpegSound(path, "0:a:0", kRate, scratch);
}

// Seconds at which each beep starts: a loud sample after a fifth of a
// second of quiet.
std::vector<double> beeps(const std::vector<int16_t>& s)
{
    std::vector<double> at;
    int64_t quiet = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::abs(int(s[i])) > 8000) {
            if (quiet >= kRate / 5)
                at.push_back(double(i) / kRate);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return at;
}

// One recording: 3 s of pictures whose upper half's grey level rises (or
// falls) by a step each and whose lower half's tells the recording and
// changes from one picture to the next, and a beep of 880 Hz starting at
// `beepAt` seconds.
struct Recording
{
    const char* name;
    const char* level;   // of the upper half: geq's expression in the picture number N
    int mark;            // the lower half's level for even pictures, 60 more for odd ones
    double beepAt;
    const char* video;
    const char* audio;
    const char* muxer;
    double timeOffset;   // the muxer's times start this much later
};

// The grey levels of the two halves of each picture of a file.
struct Halves
{
    std::vector<double> upper, lower;
    size_t size() const { return upper.size() == lower.size() ? upper.size() : 0; }
    void append(const Halves& more)
    {
        upper.insert(upper.end(), more.upper.begin(), more.upper.end());
        lower.insert(lower.end(), more.lower.begin(), more.lower.end());
    }
};

Halves halvesOf(const std::string& path)
{
    return {testkit::frameLumas(path, 0, 0, 1, 0.5), testkit::frameLumas(path, 0, 0.5, 1, 1)};
}

// What a person sees in a render: the number of each picture shown among
// `pictures` (those of the sources in the joined order), by its levels; -1
// where none matches.
std::vector<int> pictureNumbers(const Halves& shown, const Halves& pictures)
{
    std::vector<int> numbers;
    for (size_t i = 0; i < shown.size(); ++i) {
        int found = -1;
        for (size_t j = 0; j < pictures.size() && found < 0; ++j)
            if (std::fabs(pictures.upper[j] - shown.upper[i]) < 3
                && std::fabs(pictures.lower[j] - shown.lower[i]) < 20)
                found = int(j);
        numbers.push_back(found);
    }
    return numbers;
}

class TsRuns : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testkit::TempDir;
        const Recording recordings[] = {
            {"a.ts", "20+2.9*N", 40, 1.0, "libx264", "aac", "mpegts", 0},
            {"b.ts", "235-2.9*N", 150, 0.5, "libx264", "aac", "mpegts", 0},
            // Its times pass 2^33 (26.5 hours) 1.3 s in and wrap round to 0.
            {"wrap.ts", "20+2.9*N", 40, 1.0, "libx264", "aac", "mpegts", 95441},
            {"a.mpg", "20+2.9*N", 40, 1.0, "mpeg2video", "mp2", "mpeg", 0},
            {"b.mpg", "235-2.9*N", 150, 0.5, "mpeg2video", "mp2", "mpeg", 0},
        };
        for (const Recording& r : recordings) {
            const QString pictures =
                QString("color=black:s=160x120:r=25:d=3,geq=lum='if(lt(Y,H/2),%1,%2+60*mod(N,2))':cb=128:cr=128")
                    .arg(r.level).arg(r.mark);
            const QString sound =
                QString("aevalsrc='0.5*sin(2*PI*880*t)*between(t,%1,%2)':s=%3:d=3")
                    .arg(r.beepAt).arg(r.beepAt + 0.2).arg(kRate);
            const std::string failed = runFfmpeg(
                {"-f", "lavfi", "-i", pictures, "-f", "lavfi", "-i", sound, "-c:v", r.video, "-g",
                 "12", "-bf", "2", "-c:a", r.audio, "-output_ts_offset", QString::number(r.timeOffset),
                 "-f", r.muxer, QString::fromStdString(s_dir->path(r.name))});
            ASSERT_EQ(failed, "") << r.name;
        }
        join({"a.ts", "b.ts"}, "ab.ts");
        join({"b.ts", "wrap.ts"}, "b-wrap.ts");
        join({"a.mpg", "b.mpg"}, "ab.mpg");
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // Joins files end to end, byte for byte.
    static void join(const std::vector<const char*>& parts, const char* name)
    {
        std::ofstream out(s_dir->path(name), std::ios::binary);
        for (const char* part : parts) {
            std::ifstream in(s_dir->path(part), std::ios::binary);
            out << in.rdbuf();
        }
        ASSERT_TRUE(out.good()) << name;
    }

    static std::string path(const char* name) { return s_dir->path(name); }

    // The pictures of `parts`, one after another, as FFmpeg's decoder gives them.
    static Halves picturesOf(const std::vector<const char*>& parts)
    {
        Halves pictures;
        for (const char* part : parts)
            pictures.append(halvesOf(path(part)));
        return pictures;
    }

    // Renders (video and sound) or exports (sound alone) `file` from
    // `start` to `stop` (-1: its listed end) into `out` with `plan`.
    static std::string run(const std::string& file, double start, double stop, bool pictures,
                           const OutputPlan& plan, const std::string& out)
    {
        EngineCore core;
        if (const std::string refused = testkit::addFileClip(core, file, start, stop, pictures); !refused.empty())
            return refused;
        return testkit::renderToEnd(core, plan, out);
    }

    static OutputPlan aviPlan() { return testkit::pcmAviPlan(kRate); }

    static testkit::TempDir* s_dir;
};

testkit::TempDir* TsRuns::s_dir = nullptr;

// The listed length is both recordings', as long as the sound FFmpeg's
// decoder takes from the joined file; an ordinary stream lists what it did.
// Where the data of a stream end, which a preview asks when one stream of a
// clip runs out, lies past the seam too.
TEST_F(TsRuns, ListsTheLengthOfEveryRecordingJoined)
{
    const char* files[] = {"ab.ts", "b-wrap.ts", "ab.mpg", "a.ts", "wrap.ts"};
    for (const char* f : files) {
        SCOPED_TRACE(f);
        const testkit::DecodedSound sound = testkit::decodeSound(path(f));
        ASSERT_TRUE(sound.decoded) << sound.why;
        const double decoded = double(sound.samples) / sound.rate;
        const MediaInfo info = probeMedia(path(f));
        ASSERT_TRUE(info.usable) << info.why;
        EXPECT_NEAR(info.duration, decoded, 0.05);
        const double end = streamDataEnd(path(f), info, true, info.duration / 2, 1000, nullptr);
        EXPECT_NEAR(end, info.duration, 0.1);
    }
    // An ordinary stream keeps the length its container gives.
    EXPECT_NEAR(probeMedia(path("a.ts")).duration, testkit::inspectMedia(path("a.ts")).duration, 0.005);
}

// A render of the whole shows every picture of both recordings in order,
// none left out; one may stay a frame longer at the seam, where the second
// recording follows the first one's sound.
TEST_F(TsRuns, ARenderShowsEveryPictureOfBothRecordingsInOrder)
{
    struct Case
    {
        const char* file;
        std::vector<const char*> parts;
    };
    const Case cases[] = {
        {"ab.ts", {"a.ts", "b.ts"}},
        {"b-wrap.ts", {"b.ts", "wrap.ts"}},
        {"ab.mpg", {"a.mpg", "b.mpg"}},
        {"a.ts", {"a.ts"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Halves pictures = picturesOf(c.parts);
        ASSERT_EQ(pictures.size(), 75 * c.parts.size());
        const std::string out = s_dir->path(std::string("whole-") + c.file + ".avi");
        ASSERT_EQ(run(path(c.file), 0, -1, true, aviPlan(), out), "");
        const std::vector<int> shown = pictureNumbers(halvesOf(out), pictures);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), 0);
        EXPECT_EQ(shown.back(), int(pictures.size()) - 1);
        int repeats = 0;
        for (size_t i = 1; i < shown.size(); ++i) {
            ASSERT_GE(shown[i], 0) << "frame " << i << " shows no picture of the sources";
            ASSERT_LE(shown[i] - shown[i - 1], 1) << "pictures left out before frame " << i;
            repeats += shown[i] == shown[i - 1] ? 1 : 0;
        }
        EXPECT_LE(repeats, 2);
    }
}

// A WAV or MP3 export holds all the sound, as many samples as the ffmpeg
// command decodes from the joined file, each beep where it plays them. (The
// export lasts the listed length: where the last pictures end a little
// after the sound, as in these program streams, silence fills the rest.)
TEST_F(TsRuns, AnExportHoldsAllTheSound)
{
    struct Case
    {
        const char* file;
        bool mp3;
        double length, beep;   // seconds off allowed: MP3's frames and its encoder's delay
    };
    const Case cases[] = {
        {"ab.ts", false, 0.003, 0.003},
        {"ab.ts", true, 0.03, 0.01},
        {"b-wrap.ts", false, 0.003, 0.003},
        {"ab.mpg", false, 0.015, 0.003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.mp3 ? " to MP3" : " to WAV"));
        const std::vector<int16_t> want = ffmpegSound(path(c.file), s_dir->path("want.raw"));
        ASSERT_FALSE(want.empty());
        OutputPlan plan;
        std::string why;
        ASSERT_TRUE(c.mp3 ? planMp3Export(kRate, 128, plan, why) : planWavExport(1, kRate, 2, plan, why))
            << why;
        const std::string out = s_dir->path(std::string("sound-") + c.file + (c.mp3 ? ".mp3" : ".wav"));
        ASSERT_EQ(run(path(c.file), 0, -1, false, plan, out), "");
        const std::vector<int16_t> got = ffmpegSound(out, s_dir->path("got.raw"));
        EXPECT_NEAR(double(got.size()) / kRate, double(want.size()) / kRate, c.length);
        const std::vector<double> wantBeeps = beeps(want), gotBeeps = beeps(got);
        ASSERT_EQ(wantBeeps.size(), 2u);
        ASSERT_EQ(gotBeeps.size(), wantBeeps.size());
        for (size_t i = 0; i < wantBeeps.size(); ++i)
            EXPECT_NEAR(gotBeeps[i], wantBeeps[i], c.beep) << "beep " << i;
    }
}

// A cut shows the pictures due in its range of the joined recordings, each
// 3 s of 25 pictures a second: inside the second recording, across the
// seam and across the place where the times wrap round.
TEST_F(TsRuns, ACutShowsThePicturesOfItsRange)
{
    struct Case
    {
        const char* file;
        std::vector<const char*> parts;
        double start, stop;
    };
    const Case cases[] = {
        {"ab.ts", {"a.ts", "b.ts"}, 4.0, 5.0},
        {"ab.ts", {"a.ts", "b.ts"}, 2.5, 3.5},
        {"ab.ts", {"a.ts", "b.ts"}, 0.5, 1.5},
        {"b-wrap.ts", {"b.ts", "wrap.ts"}, 3.8, 4.8},
        {"ab.mpg", {"a.mpg", "b.mpg"}, 4.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " from " + std::to_string(c.start));
        const Halves pictures = picturesOf(c.parts);
        const std::string out = s_dir->path("cut.avi");
        ASSERT_EQ(run(path(c.file), c.start, c.stop, true, aviPlan(), out), "");
        const std::vector<int> shown = pictureNumbers(halvesOf(out), pictures);
        ASSERT_EQ(shown.size(), size_t(std::lround((c.stop - c.start) * kFps)));
        // A frame shows the picture due by its middle (within one: the
        // second recording follows the first one's sound, a little later).
        const int first = int(std::floor(c.start * kFps + 0.5));
        EXPECT_NEAR(shown.front(), first, 1);
        for (size_t i = 1; i < shown.size(); ++i) {
            ASSERT_GE(shown[i], 0) << "frame " << i << " shows no picture of the sources";
            ASSERT_LE(shown[i] - shown[i - 1], 1) << "pictures left out before frame " << i;
            ASSERT_GE(shown[i] - shown[i - 1], 0) << "pictures out of order at frame " << i;
        }
        EXPECT_NEAR(shown.back(), first + int(shown.size()) - 1, 2);
    }
}

} // namespace
