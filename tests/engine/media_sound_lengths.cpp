// Lengths of sound files whose headers do not say it right: the length the
// window lists and what a whole-file export holds are the samples ffmpeg's
// decoder takes from the file, no more and no fewer.
#include "engine/adapter/VideoEdit.h"
#include "testkit/EngineWait.h"
#include "testkit/FfmpegCommand.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace testkit;

namespace {

struct Decoded
{
    long samples = -1;   // per channel; -1 when the file could not be decoded
    int rate = 0;
    int channels = 0;
};

// Every sample FFmpeg's decoder takes from the file's first sound stream.
Decoded decodeAll(const std::string& path)
{
    const DecodedSound sound = decodeSound(path);
    Decoded d;
    if (sound.decoded) {
        d.samples = long(sound.samples);
        d.rate = sound.rate;
        d.channels = sound.channels;
    }
    return d;
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A copy of a WAV whose data chunk claims `size` bytes, as a recorder that
// stopped short or wrote into a pipe leaves it.
bool withDataSize(const std::string& from, const std::string& to, uint32_t size)
{
    std::string bytes = readBytes(from);
    const size_t at = bytes.find("data", 12);
    if (at == std::string::npos || at + 8 > bytes.size())
        return false;
    for (int i = 0; i < 4; ++i)
        bytes[at + 4 + size_t(i)] = char((size >> (8 * i)) & 0xff);
    return writeBytes(to, bytes);
}

} // namespace

TEST(SoundLengths, ListedAndExportedAsFfmpegDecodesThem)
{
    TempDir dir;
    std::string why;
    ClipOptions tone;   // a steady tone to the very end
    tone.video = false;
    tone.seconds = 3.0;
    tone.channels = 1;

    // ALAC in CAF: its last packet holds fewer samples than the others,
    // which the packet table does not say.
    ClipOptions alac = tone;
    alac.audioEncoder = "alac";
    ASSERT_TRUE(makeClip(dir.path("alac.caf"), alac, &why)) << why;
    ClipOptions alacStereo = alac;
    alacStereo.channels = 2;
    alacStereo.seconds = 2.5;
    ASSERT_TRUE(makeClip(dir.path("alac stereo.caf"), alacStereo, &why)) << why;

    // WAVs whose header holds 78 bytes before the sound; a data size of 0 or
    // past the end, and files cut short, mid-sample and mid-block.
    ClipOptions stereo = tone;
    stereo.channels = 2;
    ClipOptions adpcm = stereo;
    adpcm.audioEncoder = "adpcm_ms";
    ASSERT_TRUE(makeClip(dir.path("mono.wav"), tone, &why)) << why;
    ASSERT_TRUE(makeClip(dir.path("stereo.wav"), stereo, &why)) << why;
    ASSERT_TRUE(makeClip(dir.path("adpcm.wav"), adpcm, &why)) << why;
    const std::string mono = dir.path("mono.wav");
    ASSERT_TRUE(withDataSize(mono, dir.path("mono size 0.wav"), 0));
    ASSERT_TRUE(withDataSize(mono, dir.path("mono size past the end.wav"), 0x7ffff000));
    ASSERT_TRUE(withDataSize(dir.path("stereo.wav"), dir.path("stereo size 0.wav"), 0));
    ASSERT_TRUE(truncateCopy(dir.path("stereo.wav"), dir.path("stereo cut short.wav"),
                             fileSize(dir.path("stereo.wav")) - 1001));
    ASSERT_TRUE(withDataSize(dir.path("adpcm.wav"), dir.path("adpcm size past the end.wav"), 0x7ffff000));
    ASSERT_TRUE(truncateCopy(dir.path("adpcm.wav"), dir.path("adpcm cut short.wav"),
                             fileSize(dir.path("adpcm.wav")) - 1001));

    VideoEdit engine;
    for (const char* name : {"alac.caf", "alac stereo.caf", "mono size 0.wav", "mono size past the end.wav",
                             "stereo size 0.wav", "stereo cut short.wav", "adpcm size past the end.wav",
                             "adpcm cut short.wav", "mono.wav", "adpcm.wav"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.path(name);
        const Decoded ffmpeg = decodeAll(path);
        ASSERT_GT(ffmpeg.samples, 0);
        const double seconds = double(ffmpeg.samples) / ffmpeg.rate;
        const QString p = QString::fromStdString(path);
        const double listed = engine.MediaDuration(p);
        EXPECT_EQ(QString::number(listed, 'f', 2).toStdString(), QString::number(seconds, 'f', 2).toStdString());
        EXPECT_NEAR(listed, seconds, 0.5 / ffmpeg.rate) << "ffmpeg decodes " << ffmpeg.samples << " samples";

        // The whole file as the window lists it, exported at its own rate.
        engine.ClearTimeline();
        ASSERT_TRUE(engine.AddAudioClip(p, 0, std::round(listed * 100) / 100));
        const std::string out = dir.path(std::string("out ") + name + ".wav");
        ASSERT_TRUE(engine.Save2WAV(QString::fromStdString(out), qint16(ffmpeg.channels), ffmpeg.rate, 2))
            << engine.lastError().toStdString();
        ASSERT_TRUE(waitForFinished(engine));
        ASSERT_TRUE(engine.lastJobSucceeded()) << engine.lastError().toStdString();
        const Decoded exported = decodeAll(out);
        EXPECT_EQ(exported.samples, ffmpeg.samples);
        // The last hundredth is the tone, not silence made up to fill a length.
        EXPECT_GT(soundLevel(out, seconds - 0.01, seconds), 0.1);
    }
}

namespace {

// Where the loudest sample between `from` and `to` seconds lies, in samples
// from the first; -1 when the sound ends before `to`.
long loudestSample(const std::vector<int16_t>& sound, int rate, double from, double to)
{
    const size_t begin = size_t(from * rate), end = size_t(to * rate);
    if (end > sound.size())
        return -1;
    const auto loudest = std::max_element(sound.begin() + long(begin), sound.begin() + long(end),
                                          [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
    return long(loudest - sound.begin());
}

} // namespace

// Sound whose frames last no whole number of units of its container's
// times (1536 samples at 44.1 kHz are 3134.69 units of 90 kHz) keeps every
// sample: a whole-file export holds what ffmpeg's decoder gives, and a
// click late in the file lies where ffmpeg has it, in the export and in a
// cut just before it. At 48 kHz the frames last whole units.
TEST(SoundLengths, FramesOfNoWholeNumberOfTimeUnitsKeepEverySample)
{
    struct Case
    {
        const char* codec;
        const char* file;     // its extension names the container
        int rate;
        int lengthSlack;      // samples the listed length may be off by (see below);
                              // -1: not checked here
    };
    // Matroska and MP4 give their lengths in milliseconds (a stream's end
    // in Matroska, the movie's in MP4): the listing, and so the export, may
    // be up to a millisecond off. Elsewhere the times are finer than a
    // sample, and a listed length is within one. A transport stream lists
    // the demuxer's own length, which ends with the last packet's time and
    // leaves out the frames after it in that packet: only its clicks are
    // checked here.
    constexpr int kMillisecond = 45;
    constexpr int kNotChecked = -1;
    const std::vector<Case> cases = {
        {"ac3", "ac3 44100.ac3", 44100, 1},
        {"eac3", "eac3 44100.eac3", 44100, 1},
        {"ac3", "ac3 48000.ac3", 48000, 1},
        {"ac3", "ac3 44100.mkv", 44100, kMillisecond},
        {"ac3", "ac3 44100.mp4", 44100, kMillisecond},
        {"ac3", "ac3 44100.ts", 44100, kNotChecked},
        {"mp2", "mp2 44100.ts", 44100, kNotChecked},
        {"mp2", "mp2 44100.mp2", 44100, 1},
        {"aac", "aac 44100.aac", 44100, 1},
    };
    constexpr double kSeconds = 20;
    constexpr double kClick = 18;   // a single loud sample over a quiet tone
    constexpr double kCutFrom = 14;
    TempDir dir;
    VideoEdit engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.path(c.file);
        const QString source = QString("aevalsrc=exprs='0.05*sin(2*PI*300*t)+if(between(t\\,%1\\,%2)\\,0.9\\,0)'"
                                       ":s=%3:d=%4")
                                   .arg(kClick).arg(kClick + 0.5 / c.rate).arg(c.rate).arg(kSeconds);
        ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", source, "-ac", "2", "-c:a", c.codec,
                             QString::fromStdString(path)}),
                  "");
        const std::vector<int16_t> ffmpeg = ffmpegSound(path, "0:a", c.rate, dir.path("ffmpeg.raw"));
        const long click = loudestSample(ffmpeg, c.rate, kClick - 0.5, kClick + 0.5);
        ASSERT_GT(click, 0);

        const QString p = QString::fromStdString(path);
        const double listed = engine.MediaDuration(p);
        if (c.lengthSlack != kNotChecked) {
            EXPECT_NEAR(listed * c.rate, double(ffmpeg.size()), c.lengthSlack + 0.5);
        }

        struct Export
        {
            double start, stop;
            const char* name;
        };
        for (const Export& e : {Export{0, listed, "whole"}, Export{kCutFrom, kSeconds - 1, "cut"}}) {
            SCOPED_TRACE(e.name);
            engine.ClearTimeline();
            ASSERT_TRUE(engine.AddAudioClip(p, e.start, e.stop));
            const std::string out = dir.path(std::string(e.name) + " " + c.file + ".wav");
            ASSERT_TRUE(engine.Save2WAV(QString::fromStdString(out), 2, c.rate, 2))
                << engine.lastError().toStdString();
            ASSERT_TRUE(waitForFinished(engine));
            ASSERT_TRUE(engine.lastJobSucceeded()) << engine.lastError().toStdString();
            const std::vector<int16_t> exported = ffmpegSound(out, "0:a", c.rate, dir.path("export.raw"));
            if (e.start == 0 && c.lengthSlack != kNotChecked) {
                EXPECT_NEAR(double(exported.size()), double(ffmpeg.size()), c.lengthSlack);
            } else if (e.start > 0) {
                EXPECT_NEAR(double(exported.size()), (e.stop - e.start) * c.rate, 1);
            }
            const long at = loudestSample(exported, c.rate, kClick - e.start - 0.5, kClick - e.start + 0.5);
            EXPECT_NEAR(double(at), double(click) - e.start * c.rate, 1) << "ffmpeg's click at sample " << click;
        }
    }
}
