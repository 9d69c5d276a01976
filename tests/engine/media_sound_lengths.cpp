// Lengths of sound files whose headers do not say it right: the length the
// window lists and what a whole-file export holds are the samples ffmpeg's
// decoder takes from the file, no more and no fewer.
#include "engine/adapter/VideoEdit.h"
#include "testkit/EngineWait.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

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
