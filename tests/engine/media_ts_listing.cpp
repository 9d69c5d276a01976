// Listing a large transport stream reads a bounded part of it: an ordinary
// recording is not read through, while one whose times start over, leap on
// or are damaged half way lists, renders and cuts as the ffmpeg command
// decodes it, the part between the places read included.
//
// Every picture shows its number (testkit::pictureNumbers reads it back), so
// that a render is checked against the numbering the fixtures were made with.
#include "engine/core/EngineCore.h"
#include "engine/core/MediaInput.h"
#include "testkit/CoreJob.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;   // of the renders' sound
constexpr int kFps = 25;
constexpr int kBits = 14;      // stripes of a picture's number
constexpr double kSeconds = 40;   // of each recording: 1000 pictures, about 17 MB

// A recording as a TV card writes it: 160x120 numbered pictures from
// `first` with heavy noise, so that each second costs about 400 KB, 25 a
// second, a key picture every 12 and two stored out of order; MP2 sound.
// Its times start `from` seconds on.
std::string record(const std::string& path, int first, double seconds, double from)
{
    testkit::ClipOptions o;
    o.seconds = seconds;
    o.width = 160;
    o.height = 120;
    o.fpsNum = kFps;
    o.numberFrom = first;
    o.numberBits = kBits;
    o.grain = 48;
    o.videoBitRate = 3000000;
    o.videoEncoder = "mpeg2video";
    o.keyEvery = 12;
    o.bFrames = 2;
    o.audioEncoder = "mp2";
    o.audioEncoderOptions = "b=384000";
    o.sampleRate = kRate;
    o.channels = 1;
    o.firstTimestamp = from;
    o.muxDelay = 0.7;
    std::string why;
    return testkit::makeClip(path, o, &why) ? "" : path + ": " + why;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Bytes this process has read from files so far (the kernel's count);
// -1 where it cannot be known.
int64_t bytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

// Places of the 5 PTS bytes of each PES header that starts a transport
// packet's payload and carries a time, in file order.
std::vector<size_t> ptsFields(const std::string& ts)
{
    std::vector<size_t> fields;
    for (size_t p = 0; p + 188 <= ts.size(); p += 188) {
        const auto* b = reinterpret_cast<const uint8_t*>(ts.data() + p);
        if (b[0] != 0x47 || !(b[1] & 0x40) || !(b[3] & 0x10))
            continue;
        size_t o = 4;
        if (b[3] & 0x20)
            o += 1 + size_t(b[4]);
        if (o + 14 > 188 || b[o] != 0 || b[o + 1] != 0 || b[o + 2] != 1 || b[o + 3] < 0xC0
            || !(b[o + 7] & 0x80))
            continue;
        fields.push_back(p + o + 9);
    }
    return fields;
}

std::vector<int> numbersShown(const std::string& path)
{
    std::vector<int> numbers;
    for (const testkit::NumberedPicture& p : testkit::pictureNumbers(path, kBits))
        numbers.push_back(p.number);
    return numbers;
}

// "" when `shown` holds 0, 1, ... `count` - 1 in order, each once, but for
// one frame more where a recording starts (its sound may start a little
// before its pictures) at `starts`; else the first place it does not.
std::string inOrder(const std::vector<int>& shown, int count, const std::vector<int>& starts)
{
    int next = 0, extra = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == next) {
            ++next;
            continue;
        }
        const bool atStart = std::find(starts.begin(), starts.end(), next) != starts.end()
            || std::find(starts.begin(), starts.end(), next - 1) != starts.end();
        if (shown[i] != next - 1 || !atStart || ++extra > 1)
            return "frame " + std::to_string(i) + " shows " + std::to_string(shown[i]) + " where "
                + std::to_string(next) + " is due";
    }
    return next == count ? "" : "the render ends before picture " + std::to_string(next);
}

class TsListing : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testkit::TempDir;
        // Two recordings of 1000 pictures each: the second's times start
        // over (as a camera's next file does), or an hour on.
        ASSERT_EQ(record(path("a.ts"), 0, kSeconds, 0), "");
        ASSERT_EQ(record(path("b.ts"), 1000, kSeconds, 0), "");
        ASSERT_EQ(record(path("b-hour.ts"), 1000, kSeconds, 3600), "");
        // One recording of the same length, its times running on.
        ASSERT_EQ(record(path("long.ts"), 0, 2 * kSeconds, 0), "");
        const std::string a = readAll(path("a.ts"));
        ASSERT_TRUE(testkit::writeBytes(path("over.ts"), a + readAll(path("b.ts"))));
        ASSERT_TRUE(testkit::writeBytes(path("hour.ts"), a + readAll(path("b-hour.ts"))));
        // A burst of 20 damaged times half way: random bytes in the PTS of
        // 20 PES headers one after another, of the pictures and the sound.
        std::string burst = readAll(path("long.ts"));
        const std::vector<size_t> fields = ptsFields(burst);
        ASSERT_GT(fields.size(), 1000u);
        std::mt19937 random(54);
        for (size_t i = fields.size() / 2; i < fields.size() / 2 + 20; ++i)
            for (size_t k = 0; k < 5; ++k)
                burst[fields[i] + k] = char(random() & 0xFF);
        ASSERT_TRUE(testkit::writeBytes(path("burst.ts"), burst));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    static std::string path(const std::string& name) { return s_dir->path(name); }

    // Seconds of sound FFmpeg's decoder takes from a file.
    static double decodedSeconds(const std::string& file)
    {
        const testkit::DecodedSound sound = testkit::decodeSound(file);
        return sound.decoded && sound.rate > 0 ? double(sound.samples) / sound.rate : -1;
    }

    // The pictures a render of `file` from `start` to `stop` (-1: its
    // listed end) shows; the job is cancelled when it runs away.
    static std::vector<int> rendered(const std::string& file, double start, double stop, std::string& why)
    {
        EngineCore core;
        why = testkit::addFileClip(core, file, start, stop, true);
        if (!why.empty())
            return {};
        const double expected = (stop < 0 ? probeMedia(file).duration : stop) - start;
        testkit::JobLimits limits;
        limits.seconds = 60 + expected;
        limits.memoryMB = testkit::residentMB() + 2000;
        limits.outputSeconds = expected * 1.02 + 1;
        const std::string out = path("render.avi");
        why = testkit::finishJobWithin(core, limits, [&](RenderEvents e, std::string& w) {
            return core.render(testkit::pcmAviPlan(kRate), out, std::move(e), w);
        });
        return why.empty() ? numbersShown(out) : std::vector<int>{};
    }

    static testkit::TempDir* s_dir;
};

testkit::TempDir* TsListing::s_dir = nullptr;

// An ordinary recording lists its length from a few MB of its 35: a window
// that lists it does not wait for the whole file to be read.
TEST_F(TsListing, AnOrdinaryRecordingIsListedFromABoundedPart)
{
    const int64_t size = testkit::fileSize(path("long.ts"));
    ASSERT_GT(size, int64_t(30) << 20) << "the fixture is to be larger";
    const int64_t before = bytesRead();
    if (before < 0)
        GTEST_SKIP() << "this system does not count the bytes a process reads";
    const MediaInfo info = probeMedia(path("long.ts"));
    const int64_t read = bytesRead() - before;
    ASSERT_TRUE(info.usable) << info.why;
    EXPECT_NEAR(info.duration, 2 * kSeconds, 0.05);
    EXPECT_NEAR(info.duration, decodedSeconds(path("long.ts")), 0.05);
    EXPECT_LT(read, size / 4) << "bytes read to list it, of " << size;
}

// Recordings joined, the second's times starting over or an hour on: the
// listing counts both, and a render shows all 2000 pictures in order.
TEST_F(TsListing, JoinedRecordingsListAndRenderWhole)
{
    for (const char* f : {"over.ts", "hour.ts"}) {
        SCOPED_TRACE(f);
        const MediaInfo info = probeMedia(path(f));
        ASSERT_TRUE(info.usable) << info.why;
        EXPECT_NEAR(info.duration, 2 * kSeconds, 0.1);
        EXPECT_NEAR(info.duration, decodedSeconds(path(f)), 0.1);
        std::string why;
        const std::vector<int> shown = rendered(path(f), 0, -1, why);
        ASSERT_EQ(why, "");
        EXPECT_EQ(inOrder(shown, 2000, {1000}), "");
    }
}

// A cut deep in the second recording, where listing read nothing, shows
// the pictures of its range: frame i the picture due by its middle or a
// neighbour, in order, none left out.
TEST_F(TsListing, ACutBetweenThePlacesReadShowsItsRange)
{
    for (const char* f : {"over.ts", "hour.ts"}) {
        for (const double start : {47.0, 61.0, 73.0}) {
            SCOPED_TRACE(std::string(f) + " from " + std::to_string(start) + " s");
            std::string why;
            const std::vector<int> shown = rendered(path(f), start, start + 1, why);
            ASSERT_EQ(why, "");
            ASSERT_EQ(shown.size(), size_t(kFps));
            int at = -1;
            for (size_t i = 0; i < shown.size(); ++i) {
                const int due = int(std::lround(start * kFps)) + int(i);
                EXPECT_LE(std::abs(shown[i] - due), 1) << "frame " << i;
                EXPECT_TRUE(at < 0 || (shown[i] >= at && shown[i] <= at + 1)) << "frame " << i;
                at = shown[i];
            }
        }
    }
}

// A burst of damaged times half way, between the places read or not: the
// file lists as long as the sound FFmpeg's decoder takes from it, and a
// render shows the pictures that decoder gives, in order.
TEST_F(TsListing, ADamagedBurstHalfWayListsAndRendersAsDecoded)
{
    const double seconds = decodedSeconds(path("burst.ts"));
    ASSERT_NEAR(seconds, 2 * kSeconds, 0.1) << "the fixture's sound";
    const std::vector<int> decoded = numbersShown(path("burst.ts"));
    ASSERT_EQ(decoded.size(), size_t(2 * kSeconds * kFps)) << "the fixture's pictures";
    const MediaInfo info = probeMedia(path("burst.ts"));
    ASSERT_TRUE(info.usable) << info.why;
    EXPECT_NEAR(info.duration, seconds, 0.1);
    std::string why;
    const std::vector<int> shown = rendered(path("burst.ts"), 0, -1, why);
    ASSERT_EQ(why, "");
    EXPECT_NEAR(double(shown.size()) / kFps, seconds, 0.1);
    // The decoder gives every picture: the render too, at most one held
    // or left out where its times were damage.
    int lost = 0, held = 0;
    for (size_t i = 1; i < shown.size(); ++i) {
        ASSERT_GE(shown[i], shown[i - 1]) << "frame " << i << " goes back";
        held += shown[i] == shown[i - 1] ? 1 : 0;
        lost += std::max(0, shown[i] - shown[i - 1] - 1);
    }
    EXPECT_LE(lost, 1);
    EXPECT_LE(held, 1);
}

} // namespace
