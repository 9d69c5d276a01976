// Transport and program streams whose times cannot be taken as they stand:
// damaged in a packet's header (a reception error), jumping far on or back
// where recordings were joined end to end, or many recordings joined. Such
// a file lists, renders and exports as the ffmpeg command decodes it: over
// each break and each damaged time the time line carries on, with no gap
// and no overlap.
//
// Every picture shows its number (testkit::pictureNumbers reads it back), so
// that what a render shows is compared with the numbering the fixtures were
// made with, or with what FFmpeg's decoder gives from a damaged file.
#include "engine/core/EngineCore.h"
#include "engine/core/Exports.h"
#include "engine/core/MediaInput.h"
#include "testkit/CoreJob.h"
#include "testkit/MediaFixtures.h"
#include "testkit/MpegTimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using testkit::PtsField;
using testkit::ptsFields;
using testkit::readPts;
using testkit::writePts;

namespace {

constexpr int kRate = 48000;   // of the renders' and exports' sound
constexpr int kFps = 25;
constexpr int kBits = 14;      // stripes of a picture's number: up to 16383

// How a recording is coded: its sound at the ffmpeg command's default bit
// rates, but for the program stream whose bytes are damaged (its sound a
// smaller target there).
struct Coding
{
    const char* video;
    const char* audio;
    int rate;
    const char* audioOptions;
};
constexpr Coding kMpeg2{"mpeg2video", "mp2", 48000, "b=384000"};
constexpr Coding kMpeg2At44{"mpeg2video", "mp2", 44100, "b=384000"};
constexpr Coding kMpeg2Ps{"mpeg2video", "mp2", 48000, "b=128000"};
constexpr Coding kH264{"libx264", "aac", 48000, "b=128000"};
constexpr Coding kH264At44{"libx264", "aac", 44100, "b=128000"};

// A recording as a camera writes it: 160x120 numbered pictures from `first`,
// 25 a second with a key picture every 12 and two stored out of order, with
// noise of `grain` levels so that each second costs a few hundred KB; a
// tone. Its times start `from` seconds on, as the ffmpeg command's
// -output_ts_offset moves them, and it is muxed with that command's delay.
std::string record(const std::string& path, const Coding& coding, int first, double seconds,
                   double from = 0, int grain = 8)
{
    testkit::ClipOptions o;
    o.seconds = seconds;
    o.width = 160;
    o.height = 120;
    o.fpsNum = kFps;
    o.numberFrom = first;
    o.numberBits = kBits;
    o.grain = grain;
    o.videoBitRate = 1500000;
    o.videoEncoder = coding.video;
    o.keyEvery = 12;
    o.bFrames = 2;
    o.audioEncoder = coding.audio;
    o.audioEncoderOptions = coding.audioOptions;
    o.sampleRate = coding.rate;
    o.channels = 1;
    o.firstTimestamp = from;
    o.muxDelay = 0.7;
    std::string why;
    return testkit::makeClip(path, o, &why) ? "" : path + ": " + why;
}

// The pictures' numbers in the order shown; -1 where none can be read.
std::vector<int> numbersShown(const std::string& path, int threads = 1)
{
    std::vector<int> numbers;
    for (const testkit::NumberedPicture& p : testkit::pictureNumbers(path, kBits, threads))
        numbers.push_back(p.number);
    return numbers;
}

// A file made of recordings: the numbers of all their pictures one after
// another, and where in that list each recording starts.
struct Pictures
{
    std::vector<int> numbers;
    std::vector<size_t> starts;
    void append(int first, int count)
    {
        starts.push_back(numbers.size());
        for (int n = first; n < first + count; ++n)
            numbers.push_back(n);
    }
    double seconds() const { return double(numbers.size()) / kFps; }
};

// "" when a render shows each of `want`'s pictures in order, none left out,
// and at most one frame more where a recording starts (the last picture
// before it or the first of it shown twice: the sound of a recording may
// start a little before its pictures); else the first place it does not.
std::string showsInOrder(const std::vector<int>& shown, const Pictures& want)
{
    std::map<size_t, int> extra;   // by recording start
    size_t next = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (next < want.numbers.size() && shown[i] == want.numbers[next]) {
            ++next;
            continue;
        }
        const std::string at = "frame " + std::to_string(i) + " shows " + std::to_string(shown[i]);
        if (next == 0 || shown[i] != want.numbers[next - 1])
            return at + " where picture "
                + (next < want.numbers.size() ? std::to_string(want.numbers[next]) : "none") + " is due";
        const size_t repeated = next - 1;
        auto isStart = [&](size_t k) {
            return std::find(want.starts.begin(), want.starts.end(), k) != want.starts.end();
        };
        const size_t start = isStart(repeated + 1) ? repeated + 1 : isStart(repeated) ? repeated : SIZE_MAX;
        if (start == SIZE_MAX)
            return at + " again, inside a recording";
        if (++extra[start] > 1)
            return at + " again: more than one frame extra where picture "
                + std::to_string(want.numbers[start]) + " starts a recording";
    }
    if (next < want.numbers.size())
        return "the render ends after " + std::to_string(shown.size()) + " frames, before picture "
            + std::to_string(want.numbers[next]);
    return "";
}

class TsTimes : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testkit::TempDir;
        s_pictures = new std::map<std::string, Pictures>;
        ASSERT_NO_FATAL_FAILURE(makeDamaged());
        ASSERT_NO_FATAL_FAILURE(makeJumps());
        ASSERT_NO_FATAL_FAILURE(makeMany());
    }
    static void TearDownTestSuite()
    {
        delete s_pictures;
        s_pictures = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }

    static std::string path(const std::string& name) { return s_dir->path(name); }

    // 8 s recordings, and copies whose times are damaged.
    static void makeDamaged()
    {
        ASSERT_EQ(record(path("clean-mpeg2.ts"), kMpeg2, 0, 8), "");
        ASSERT_EQ(record(path("clean-h264.ts"), kH264, 0, 8), "");
        // Few bytes a picture, so that the byte damage spoils few of them.
        ASSERT_EQ(record(path("clean.mpg"), kMpeg2Ps, 0, 8, 0, 0), "");
        Pictures eight;
        eight.append(0, 200);
        for (const char* clean : {"clean-mpeg2.ts", "clean-h264.ts", "clean.mpg"})
            ASSERT_EQ(numbersShown(path(clean)), eight.numbers) << clean;

        // Every 4th time of the pictures and the sound replaced by random bytes.
        for (const char* kind : {"mpeg2", "h264"}) {
            std::string ts = testkit::readBytes(path(std::string("clean-") + kind + ".ts"));
            std::mt19937 random(451);
            const std::vector<PtsField> fields = ptsFields(ts);
            ASSERT_GT(fields.size(), 200u);
            for (size_t i = 3; i < fields.size(); i += 4)
                for (size_t k = 0; k < 5; ++k)
                    ts[fields[i].at + k] = char(random() & 0xFF);
            ASSERT_TRUE(testkit::writeBytes(path(std::string("pts-") + kind + ".ts"), ts));
        }
        // The first time of the pictures and of the sound random: nothing
        // before them tells where the file starts.
        for (const char* kind : {"mpeg2", "h264"}) {
            std::string ts = testkit::readBytes(path(std::string("clean-") + kind + ".ts"));
            std::mt19937 random(5);
            std::set<int> done;
            for (const PtsField& f : ptsFields(ts))
                if (done.insert(f.stream).second)
                    for (size_t k = 0; k < 5; ++k)
                        ts[f.at + k] = char(random() & 0xFF);
            ASSERT_EQ(done.size(), 2u);
            ASSERT_TRUE(testkit::writeBytes(path(std::string("first-") + kind + ".ts"), ts));
        }
        // One time an hour on: of a picture, or of a stretch of sound, half way.
        for (const int stream : {0xE0, 0xC0}) {
            std::string ts = testkit::readBytes(path("clean-mpeg2.ts"));
            std::vector<PtsField> fields = ptsFields(ts);
            fields.erase(std::remove_if(fields.begin(), fields.end(),
                                        [&](const PtsField& f) { return f.stream != stream; }),
                         fields.end());
            ASSERT_GT(fields.size(), 20u);
            const size_t at = fields[fields.size() / 2].at;
            writePts(ts, at, readPts(ts, at) + int64_t(3600) * 90000);
            ASSERT_TRUE(testkit::writeBytes(path(stream == 0xE0 ? "hour-picture.ts" : "hour-sound.ts"), ts));
        }
        // A thousandth of the bytes of a program stream random, past its
        // start; with this seed no stretch of sound is lost, so that the
        // file's length is not in doubt.
        std::string ps = testkit::readBytes(path("clean.mpg"));
        std::mt19937 random(22);
        for (size_t n = 0; n < ps.size() / 1000; ++n) {
            const size_t at = 8192 + random() % (ps.size() - 8192);
            ps[at] = char(random() & 0xFF);
        }
        ASSERT_TRUE(testkit::writeBytes(path("bytes.mpg"), ps));
        ASSERT_NEAR(decodedSeconds(path("bytes.mpg")), decodedSeconds(path("clean.mpg")), 0.03);
    }

    // Two 3 s recordings joined, numbered 0-74 and 100-174: the second
    // one's times start an hour on, 11 s after the first one's end, over
    // again (0 s), or 100 s back.
    static void makeJumps()
    {
        struct Part
        {
            const char* name;
            Coding coding;
            int first;
            double from;
        };
        const Part parts[] = {
            {"a.ts", kMpeg2, 0, 0}, {"a-100.ts", kMpeg2, 0, 100},
            {"b.ts", kMpeg2, 100, 0}, {"b-11.ts", kMpeg2, 100, 14}, {"b-3600.ts", kMpeg2, 100, 3600},
            {"a.mpg", kMpeg2, 0, 0}, {"a-100.mpg", kMpeg2, 0, 100},
            {"b.mpg", kMpeg2, 100, 0}, {"b-11.mpg", kMpeg2, 100, 14}, {"b-3600.mpg", kMpeg2, 100, 3600},
            {"a-44.ts", kMpeg2At44, 0, 0}, {"b-44.ts", kMpeg2At44, 100, 0},
            {"a-h264.ts", kH264, 0, 0}, {"b-h264.ts", kH264, 100, 0},
            {"a-h264-44.ts", kH264At44, 0, 0}, {"b-h264-44.ts", kH264At44, 100, 0},
            // Clocks set back by less than a second: the second recording
            // starts that long before the first one ends.
            {"b-back-0.15.ts", kMpeg2, 100, 2.85}, {"b-back-0.3.ts", kMpeg2, 100, 2.7},
            {"b-back-0.5.ts", kMpeg2, 100, 2.5},   {"b-back-1.ts", kMpeg2, 100, 2},
            {"b-back-0.3.mpg", kMpeg2, 100, 2.7},  {"b-back-1.mpg", kMpeg2, 100, 2},
            {"b-h264-back-0.5.ts", kH264, 100, 2.5},
        };
        for (const Part& p : parts)
            ASSERT_EQ(record(path(p.name), p.coding, p.first, 3, p.from), "");
        const std::pair<const char*, std::vector<std::string>> joins[] = {
            {"on-hour.ts", {"a.ts", "b-3600.ts"}},   {"on-11s.ts", {"a.ts", "b-11.ts"}},
            {"back.ts", {"a-100.ts", "b.ts"}},       {"on-hour.mpg", {"a.mpg", "b-3600.mpg"}},
            {"on-11s.mpg", {"a.mpg", "b-11.mpg"}},   {"back.mpg", {"a-100.mpg", "b.mpg"}},
            {"seam-mpeg2-48.ts", {"a.ts", "b.ts"}},  {"seam-mpeg2-44.ts", {"a-44.ts", "b-44.ts"}},
            {"seam-h264-48.ts", {"a-h264.ts", "b-h264.ts"}},
            {"seam-h264-44.ts", {"a-h264-44.ts", "b-h264-44.ts"}},
        };
        for (const auto& [name, from] : joins) {
            ASSERT_NO_FATAL_FAILURE(join(from, name));
            Pictures& p = (*s_pictures)[name];
            p.append(0, 75);
            p.append(100, 75);
        }
        const std::pair<const char*, std::vector<std::string>> setBack[] = {
            {"back-0.15.ts", {"a.ts", "b-back-0.15.ts"}}, {"back-0.3.ts", {"a.ts", "b-back-0.3.ts"}},
            {"back-0.5.ts", {"a.ts", "b-back-0.5.ts"}},   {"back-1.ts", {"a.ts", "b-back-1.ts"}},
            {"back-0.3.mpg", {"a.mpg", "b-back-0.3.mpg"}}, {"back-1.mpg", {"a.mpg", "b-back-1.mpg"}},
            {"back-h264-0.5.ts", {"a-h264.ts", "b-h264-back-0.5.ts"}},
        };
        for (const auto& [name, from] : setBack) {
            ASSERT_NO_FATAL_FAILURE(join(from, name));
            Pictures& p = (*s_pictures)[name];
            p.append(0, 75);
            p.append(100, 75);
        }
        // A recording shorter than a second, and one after it whose clock
        // starts where the first one's did.
        ASSERT_EQ(record(path("short.ts"), kMpeg2, 0, 0.8), "");
        ASSERT_NO_FATAL_FAILURE(join({"short.ts", "b.ts"}, "after-short.ts"));
        (*s_pictures)["after-short.ts"].append(0, 20);
        (*s_pictures)["after-short.ts"].append(100, 75);
        // FFmpeg's decoder reads the numbering back, the parts one after another.
        for (const char* f : {"on-hour.ts", "back.mpg", "seam-h264-44.ts"})
            ASSERT_EQ(numbersShown(path(f)), picturesOf(f).numbers) << f;
    }

    // Copies of one recording, and 60 recordings of 2 to 8 s numbered one
    // after another, each a few hundred KB or more.
    static void makeMany()
    {
        for (const int copies : {2, 48, 50, 60}) {
            const std::string name = "copies-" + std::to_string(copies) + ".ts";
            ASSERT_NO_FATAL_FAILURE(join(std::vector<std::string>(size_t(copies), "a.ts"), name));
            for (int i = 0; i < copies; ++i)
                (*s_pictures)[name].append(0, 75);
        }
        // Lengths of whole 0.12 s steps: 3 pictures and 5 blocks of MP2 sound.
        std::mt19937 random(60);
        std::vector<std::string> parts;
        Pictures& p = (*s_pictures)["random-60.ts"];
        for (int i = 0; i < 60; ++i) {
            const int pictures = 3 * int(17 + random() % 50);
            parts.push_back("r" + std::to_string(i) + ".ts");
            ASSERT_EQ(record(path(parts.back()), kMpeg2, int(p.numbers.size()), pictures / double(kFps)), "");
            p.append(int(p.numbers.size()), pictures);
        }
        ASSERT_NO_FATAL_FAILURE(join(parts, "random-60.ts"));
        for (const std::string& part : parts)
            std::filesystem::remove(path(part));
        ASSERT_EQ(numbersShown(path("random-60.ts")), p.numbers);
    }

    // Joins files end to end, byte for byte.
    static void join(const std::vector<std::string>& parts, const std::string& name)
    {
        std::vector<std::string> paths;
        for (const std::string& part : parts)
            paths.push_back(path(part));
        ASSERT_TRUE(testkit::joinFiles(paths, path(name))) << name;
    }

    // Seconds of sound FFmpeg's decoder takes from a file.
    static double decodedSeconds(const std::string& file)
    {
        const testkit::DecodedSound sound = testkit::decodeSound(file);
        return sound.decoded && sound.rate > 0 ? double(sound.samples) / sound.rate : -1;
    }

    static std::string run(const std::string& file, double start, double stop, bool pictures,
                           const OutputPlan& plan, const std::string& out, double expected)
    {
        return testkit::renderFileWithin(file, start, stop, pictures, plan, out, expected);
    }

    static OutputPlan aviPlan() { return testkit::pcmAviPlan(kRate); }

    static const Pictures& picturesOf(const std::string& name) { return s_pictures->at(name); }

    static testkit::TempDir* s_dir;
    static std::map<std::string, Pictures>* s_pictures;   // of the joined files, by name
};

testkit::TempDir* TsTimes::s_dir = nullptr;
std::map<std::string, Pictures>* TsTimes::s_pictures = nullptr;

const std::vector<std::string> kDamaged = {"pts-mpeg2.ts", "bytes.mpg", "pts-h264.ts", "hour-picture.ts",
                                           "hour-sound.ts", "first-mpeg2.ts", "first-h264.ts"};
const std::vector<std::string> kJumps = {"on-hour.ts", "on-11s.ts", "back.ts",
                                         "on-hour.mpg", "on-11s.mpg", "back.mpg"};
const std::vector<std::string> kSetBack = {"back-0.15.ts", "back-0.3.ts", "back-0.5.ts", "back-1.ts",
                                           "back-0.3.mpg", "back-1.mpg", "back-h264-0.5.ts",
                                           "after-short.ts"};
const std::vector<std::string> kSeams = {"seam-mpeg2-48.ts", "seam-mpeg2-44.ts", "seam-h264-48.ts",
                                         "seam-h264-44.ts"};
const std::vector<std::string> kMany = {"copies-2.ts", "copies-48.ts", "copies-50.ts", "copies-60.ts",
                                        "random-60.ts"};

std::vector<std::string> filesOf(std::initializer_list<std::vector<std::string>> groups)
{
    std::vector<std::string> files;
    for (const std::vector<std::string>& g : groups)
        files.insert(files.end(), g.begin(), g.end());
    return files;
}

// The listed length is that of the sound FFmpeg's decoder takes from the
// file: over damaged times, over jumps on and back, over every recording
// joined.
TEST_F(TsTimes, ListsTheLengthOfTheSoundTheFileHolds)
{
    auto check = [&](const std::string& f) {
        const double decoded = decodedSeconds(path(f));
        ASSERT_GT(decoded, 0);
        if (s_pictures->count(f)) {
            ASSERT_NEAR(decoded, picturesOf(f).seconds(), 0.1) << "the fixture's sound";
        }
        const MediaInfo info = probeMedia(path(f));
        ASSERT_TRUE(info.usable) << info.why;
        EXPECT_NEAR(info.duration, decoded, 0.1);
    };
    for (const std::string& f : filesOf({kDamaged, kJumps, kSetBack, kSeams, kMany})) {
        SCOPED_TRACE(f);
        check(f);
    }
}

// A render of a damaged file lasts as long as its sound and shows the
// pictures FFmpeg's decoder gives from it (two more or fewer, and where the
// damage spoiled pictures, as many more: a neighbour may be shown in a
// spoiled one's place), in their order, skipping on nowhere much further
// than the decoder's own output does.
TEST_F(TsTimes, ARenderOfADamagedFileShowsThePicturesTheDecoderGives)
{
    // The numbers that can be read, and the largest steps on and back
    // between them.
    struct Readable
    {
        std::set<int> numbers;
        int on = 1, back = 0;
        int unread = 0;
    };
    auto readable = [](const std::vector<int>& shown) {
        Readable r;
        int last = -1;
        for (const int n : shown) {
            if (n < 0) {
                ++r.unread;
                continue;
            }
            r.numbers.insert(n);
            if (last >= 0) {
                r.on = std::max(r.on, n - last);
                r.back = std::max(r.back, last - n);
            }
            last = n;
        }
        return r;
    };
    auto countMissing = [](const std::set<int>& from, const std::set<int>& in) {
        return std::count_if(from.begin(), from.end(), [&](int n) { return !in.count(n); });
    };
    auto check = [&](const std::string& f) {
        const double seconds = decodedSeconds(path(f));
        Readable want = readable(numbersShown(path(f)));
        // A picture the damage spoiled is mended one way by a decoder with
        // frame threads and another without: only those read alike count.
        const Readable threaded = readable(numbersShown(path(f), 4));
        std::set<int> given = want.numbers;   // by either
        given.insert(threaded.numbers.begin(), threaded.numbers.end());
        std::erase_if(want.numbers, [&](int n) { return !threaded.numbers.count(n); });
        ASSERT_GT(want.numbers.size(), 150u);
        const std::string out = path("whole-" + f + ".avi");
        ASSERT_EQ(run(path(f), 0, -1, true, aviPlan(), out, seconds), "");
        const std::vector<int> shown = numbersShown(out);
        std::filesystem::remove(out);
        const Readable got = readable(shown);
        EXPECT_NEAR(double(shown.size()) / kFps, seconds, 0.1) << "shown: " << testkit::numberSummary(shown);
        // Two more or fewer, and a neighbour shown in place of a spoiled
        // picture: one the decoder could not mend, or mends differently
        // as its threads go.
        const long spoiled = want.unread + long(given.size() - want.numbers.size());
        const long slack = 2 + spoiled;
        EXPECT_LE(countMissing(want.numbers, got.numbers), slack) << "pictures left out; shown: "
                                                                  << testkit::numberSummary(shown);
        EXPECT_LE(countMissing(got.numbers, given), slack)
            << "pictures the decoder does not give; shown: " << testkit::numberSummary(shown);
        EXPECT_LE(got.on, want.on + 1) << "shown: " << testkit::numberSummary(shown);
        EXPECT_LE(got.back, want.back) << "pictures out of order; shown: " << testkit::numberSummary(shown);
    };
    for (const std::string& f : kDamaged) {
        SCOPED_TRACE(f);
        check(f);
    }
}

// A render of the whole of joined recordings shows every picture of each,
// in order, none left out, and at most one frame more where a recording
// starts: over jumps on and back, at seams of each coding, and over many
// recordings joined.
TEST_F(TsTimes, ARenderOfJoinedRecordingsShowsEveryPictureInOrder)
{
    auto check = [&](const std::string& f) {
        const Pictures& want = picturesOf(f);
        const std::string out = path("whole-" + f + ".avi");
        ASSERT_EQ(run(path(f), 0, -1, true, aviPlan(), out, want.seconds()), "");
        const std::vector<int> shown = numbersShown(out);
        std::filesystem::remove(out);
        EXPECT_EQ(showsInOrder(shown, want), "") << "shown: " << testkit::numberSummary(shown);
    };
    for (const std::string& f : filesOf({kJumps, kSetBack, kSeams, kMany})) {
        SCOPED_TRACE(f);
        check(f);
    }
}

// A WAV export holds as much sound as FFmpeg's decoder takes from the file:
// no silence for a jump or a damaged time.
TEST_F(TsTimes, AWavExportHoldsTheSoundTheFileHolds)
{
    auto check = [&](const std::string& f) {
        const double want = decodedSeconds(path(f));
        ASSERT_GT(want, 0);
        OutputPlan plan;
        std::string why;
        ASSERT_TRUE(planWavExport(1, kRate, 2, plan, why)) << why;
        const std::string out = path("sound-" + f + ".wav");
        ASSERT_EQ(run(path(f), 0, -1, false, plan, out, want), "");
        EXPECT_NEAR(decodedSeconds(out), want, 0.1);
        std::filesystem::remove(out);
    };
    for (const std::string& f : filesOf({kDamaged, kJumps, kSetBack, kSeams, {"copies-60.ts", "random-60.ts"}})) {
        SCOPED_TRACE(f);
        check(f);
    }
}

// Where a recording's clock was set back by less than a second, both its
// streams go on right after the recording before, together: a flash and its
// beep 0.52 s into the second recording come that long after the first one
// ends (a picture later where the sound ran on past the pictures), and as
// far apart as in the recording itself, within half a frame.
TEST_F(TsTimes, AfterAClockSetBackPicturesAndSoundStayTogether)
{
    // Dark and silent, or dark with a white picture and a beep at 0.52 s
    // (a picture's start).
    auto make = [&](const std::string& name, double from, bool flash) {
        testkit::ClipOptions o;
        o.seconds = 3;
        o.luma = 16;
        o.videoEncoder = "mpeg2video";
        o.bFrames = 2;
        o.audioEncoder = "mp2";
        o.sampleRate = 48000;
        o.channels = 1;
        o.toneHz = flash ? 1000 : 0;
        o.muxDelay = 0.7;
        o.firstTimestamp = from;
        if (flash) {
            o.flashAt = o.toneStart = 0.52;
            o.flashSeconds = 0.04;
            o.toneSeconds = 0.1;
        }
        std::string why;
        return testkit::makeClip(path(name), o, &why) ? "" : why;
    };
    const double frame = 1.0 / kFps;
    for (const std::string ext : {".ts", ".mpg"}) {
        ASSERT_EQ(make("quiet" + ext, 0, false), "");
        for (const double back : {0.15, 0.3, 0.5, 0.8, 1.0}) {
            const std::string name = "beep-" + std::to_string(back) + ext;
            SCOPED_TRACE(name);
            ASSERT_EQ(make("flash" + ext, 3 - back, true), "");
            // How far the beep lies from its flash in the recording itself.
            const double apart = testkit::soundOnset(path("flash" + ext), 0.1) - testkit::flashTime(path("flash" + ext));
            ASSERT_NEAR(apart, 0, frame);
            ASSERT_NO_FATAL_FAILURE(join({"quiet" + ext, "flash" + ext}, name));
            const std::string out = path("beep.avi");
            ASSERT_EQ(run(path(name), 0, -1, true, aviPlan(), out, 6), "");
            const double flashAt = testkit::flashTime(out), beepAt = testkit::soundOnset(out, 0.1);
            std::filesystem::remove(out);
            EXPECT_GE(flashAt, 3.52 - 0.002) << "the flash out of its place";
            EXPECT_LE(flashAt, 3.52 + frame + 0.002) << "the flash out of its place";
            EXPECT_NEAR(beepAt - flashAt, apart, frame / 2 + 0.002)
                << "flash " << flashAt << " s, beep " << beepAt << " s";
        }
    }
}

// A cut shows the pictures due in its range of the joined time line, one
// frame off at most: deep inside many recordings joined, across a seam, and
// after a jump.
TEST_F(TsTimes, ACutShowsThePicturesOfItsRange)
{
    const Pictures& random = picturesOf("random-60.ts");
    const double deep = std::floor(random.seconds() * 0.85);
    const double seam = double(random.starts[40]) / kFps;   // where its 41st recording starts
    struct Case
    {
        std::string file;
        double start, stop;
    };
    const Case cases[] = {
        {"copies-2.ts", 4.0, 5.0},
        {"copies-48.ts", 130.0, 131.0},
        {"copies-50.ts", 100.0, 101.0},
        {"copies-60.ts", 170.0, 171.0},
        {"random-60.ts", deep, deep + 1},
        {"random-60.ts", seam - 0.5, seam + 0.5},
        {"on-hour.ts", 4.0, 5.0},
        {"on-11s.mpg", 4.0, 5.0},
        {"back.ts", 2.5, 3.5},
    };
    auto check = [&](const Case& c) {
        const Pictures& want = picturesOf(c.file);
        const std::string out = path("cut.avi");
        ASSERT_EQ(run(path(c.file), c.start, c.stop, true, aviPlan(), out, c.stop - c.start), "");
        const std::vector<int> shown = numbersShown(out);
        ASSERT_EQ(shown.size(), size_t(std::lround((c.stop - c.start) * kFps))) << testkit::numberSummary(shown);
        // Frame i shows the picture due by its middle or a neighbour of it,
        // in order, none left out.
        const long first = std::lround(c.start * kFps);
        long at = -1;
        for (size_t i = 0; i < shown.size(); ++i) {
            const long due = first + long(i);
            long found = -1;
            for (long k = std::max(at, due - 1); k <= due + 1 && found < 0; ++k)
                if (k >= 0 && k < long(want.numbers.size()) && want.numbers[size_t(k)] == shown[i])
                    found = k;
            ASSERT_GE(found, 0) << "frame " << i << " shows " << shown[i] << " where picture "
                                << want.numbers[size_t(due)] << " is due; shown: " << testkit::numberSummary(shown);
            ASSERT_TRUE(at < 0 || found <= at + 1)
                << "pictures left out before frame " << i << "; shown: " << testkit::numberSummary(shown);
            at = found;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " from " + std::to_string(c.start) + " s");
        check(c);
    }
}

} // namespace
