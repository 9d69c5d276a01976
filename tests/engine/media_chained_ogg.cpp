// A chained Ogg file: whole Ogg streams joined end to end (`cat a.opus
// a.opus`), each part with its own headers and times starting over. It
// lists, and its sound exports, as the ffmpeg command decodes it: as long,
// and each part's sound starting on the same sample.
#include "engine/core/EngineCore.h"
#include "engine/core/Exports.h"
#include "engine/core/MediaInput.h"
#include "testkit/CoreJob.h"
#include "testkit/FfmpegCommand.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Each part: a tone of 4.5 s, then half a second of silence, so that the
// sample where each part's sound starts can be told.
constexpr double kPartSeconds = 5.0;
constexpr int kParts = 2;
constexpr double kDeadlineSeconds = 90;

struct Chain
{
    const char* name;
    const char* codec;
    int rate;   // the codec's own, so that no resampling moves a sample
};
const Chain kChains[] = {
    {"chained.opus", "libopus", 48000},
    {"chained.ogg", "libvorbis", 44100},
};

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where the sound starts after each stretch of silence longer than a tenth
// of a second (and at the very start), in samples.
std::vector<size_t> soundStarts(const std::vector<int16_t>& s, int rate)
{
    constexpr int kAbove = 2000;   // the tone's peaks are at half of full scale
    const size_t quiet = size_t(rate / 10);
    std::vector<size_t> starts;
    size_t last = 0;
    bool any = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) <= kAbove)
            continue;
        if (!any || i - last > quiet)
            starts.push_back(i);
        any = true;
        last = i;
    }
    return starts;
}

class ChainedOgg : public ::testing::TestWithParam<Chain>
{
protected:
    static void SetUpTestSuite() { s_dir = new testkit::TempDir; }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::string path(const std::string& name) { return s_dir->path(name); }

    static testkit::TempDir* s_dir;
};

testkit::TempDir* ChainedOgg::s_dir = nullptr;

TEST_P(ChainedOgg, ListsAndExportsAsFfmpegDecodesIt)
{
    const Chain& chain = GetParam();
    const std::string part = path(std::string("part-") + chain.name);
    const std::string file = path(chain.name);
    ASSERT_EQ(testkit::runFfmpeg({"-f", "lavfi", "-i",
                                  QString("aevalsrc=0.5*sin(2*PI*440*t)*lt(t\\,4.5):s=%1:d=%2")
                                      .arg(chain.rate).arg(kPartSeconds),
                                  "-c:a", chain.codec, "-f", "ogg", QString::fromStdString(part)}),
              "");
    std::string bytes;
    for (int i = 0; i < kParts; ++i)
        bytes += readAll(part);
    ASSERT_TRUE(testkit::writeBytes(file, bytes));

    const std::vector<int16_t> want =
        testkit::ffmpegSound(file, "0:a:0", chain.rate, path("want.raw"));
    ASSERT_NEAR(double(want.size()) / chain.rate, kParts * kPartSeconds, 0.02);
    const std::vector<size_t> wantStarts = soundStarts(want, chain.rate);
    ASSERT_EQ(wantStarts.size(), size_t(kParts));

    const MediaInfo info = probeMedia(file);
    ASSERT_TRUE(info.usable) << info.why;
    ASSERT_TRUE(info.hasAudio);
    // The listing is read in hundredths of a second.
    EXPECT_NEAR(info.duration, double(want.size()) / chain.rate, 0.005);

    EngineCore core;
    std::string why;
    ASSERT_TRUE(core.timeline().addAudio(file, 0, info.duration, 0, why)) << why;
    OutputPlan plan;
    ASSERT_TRUE(planWavExport(1, chain.rate, 2, plan, why)) << why;
    const std::string wav = path(std::string(chain.name) + ".wav");
    testkit::JobLimits limits;
    limits.seconds = kDeadlineSeconds;
    ASSERT_EQ(testkit::finishJobWithin(core, limits,
                                       [&](RenderEvents e, std::string& w) {
                                           return core.render(plan, wav, std::move(e), w);
                                       }),
              "");
    const std::vector<int16_t> got = testkit::ffmpegSound(wav, "0:a:0", chain.rate, path("got.raw"));
    // Same rate, no resampling: every sample where ffmpeg's decode has it.
    EXPECT_EQ(got.size(), want.size());
    EXPECT_EQ(soundStarts(got, chain.rate), wantStarts);
}

INSTANTIATE_TEST_SUITE_P(Codecs, ChainedOgg, ::testing::ValuesIn(kChains),
                         [](const ::testing::TestParamInfo<Chain>& info) {
                             return std::string(info.param.codec);
                         });

} // namespace
