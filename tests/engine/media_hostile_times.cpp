// Files whose times say more than their data: broadcast recordings with a
// few bytes damaged (times hours off), and files whose times leap by hours
// in the middle. Each render runs as engine_render in a process of its own,
// under a ceiling on its memory and a limit on its time, and must end by
// itself: made (no longer than the file lists, a pause in its times played
// out as a held picture and silence) or refused with a reason, the reason
// never a lack of memory. A cancel ends a render within seconds.
#include "testkit/FfmpegCommand.h"
#include "testkit/MediaFixtures.h"
#include "testkit/MpegTimes.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace testkit;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;   // their shadow memory takes more than any ceiling
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// What one render may take: its address space, and its time. The renders
// here take a second or two on an idle machine.
constexpr rlim_t kMemoryCeiling = rlim_t(1536) << 20;
constexpr int kTimeLimitMs = 60000;
// A cancel must return, and the engine be gone, this soon after it: the
// time the cancel itself takes, timed inside engine_render, so that a busy
// machine's slow start of the process counts for nothing.
constexpr double kCancelEndsSeconds = 3;
// The recordings last this long.
constexpr double kSeconds = 8;
// What a damaged recording's render may make at most: the recording, and
// minutes to spare for any pause its damaged times might be taken for.
constexpr double kMostMade = kSeconds + 300;

using testkit::runFfmpeg;

// A copy of `from` with a thousandth of its bytes past the first 4 KB set
// at random, the same for the same seed.
bool damagedCopy(const std::string& from, const std::string& to, unsigned seed)
{
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 8192)
        return false;
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> where(4096, bytes.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (size_t n = bytes.size() / 1000; n > 0; --n)
        bytes[where(random)] = char(value(random));
    return writeBytes(to, bytes);
}

// The peak resident memory (VmHWM) of a process in MB, by its status file;
// 0 when it cannot be read.
double peakResidentMB(const QString& status)
{
    QFile f(status);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

struct Ended
{
    bool ended = false;      // by itself, within the limit
    bool finished = false;   // "finished"
    bool cancelled = false;  // "cancelled"
    std::string error;       // the text after "error: "
    qint64 ms = 0;
    double peakMB = 0;            // the most memory it held, as last seen
    double cancelSeconds = -1;    // after a cancel: until it returned ...
    double cleanupSeconds = -1;   // ... and until the engine was gone
    std::string said;        // the last lines, for messages
};

// Runs engine_render with `args` under the memory ceiling and the time limit.
Ended render(const QStringList& args, int limitMs = kTimeLimitMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setChildProcessModifier([] {
        if (!kSanitized) {
            const rlimit ceiling{kMemoryCeiling, kMemoryCeiling};
            setrlimit(RLIMIT_AS, &ceiling);
        }
    });
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral(QUILLON_BIN_DIR "/engine_render"), args);
    Ended e;
    if (!p.waitForStarted(10000)) {
        e.said = "engine_render did not start";
        return e;
    }
    // Read as it comes, so that its progress lines never fill the pipe.
    QByteArray out;
    const QString status = QString("/proc/%1/status").arg(p.processId());
    while (!p.waitForFinished(200)) {
        out += p.readAll();
        e.peakMB = std::max(e.peakMB, peakResidentMB(status));
        if (clock.elapsed() > limitMs) {
            p.kill();
            p.waitForFinished(10000);
            e.ms = clock.elapsed();
            e.said = "still running after " + std::to_string(limitMs / 1000) + " s";
            return e;
        }
    }
    e.ms = clock.elapsed();
    out += p.readAll();
    QStringList lines;
    for (const QString& line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("time cancel "))
            e.cancelSeconds = line.mid(12).toDouble();
        else if (line.startsWith("time cleanup "))
            e.cleanupSeconds = line.mid(13).toDouble();
        else if (!line.startsWith("progress "))
            lines << line;
    }
    e.said = lines.join(" | ").right(300).toStdString();
    if (p.exitStatus() != QProcess::NormalExit) {
        e.said = "killed by a signal; said: " + e.said;
        return e;
    }
    e.ended = true;
    const QString last = lines.isEmpty() ? QString() : lines.last();
    e.finished = last == "finished" && p.exitCode() == 0;
    e.cancelled = last == "cancelled" && p.exitCode() == 0;
    if (last.startsWith("error: ") && p.exitCode() == 1)
        e.error = last.mid(7).toStdString();
    return e;
}

// The length engine_render lists for a file, or -1.
double listedSeconds(const std::string& path)
{
    QProcess p;
    p.start(QStringLiteral(QUILLON_BIN_DIR "/engine_render"),
            {"--duration", QString::fromStdString(path)});
    if (!p.waitForFinished(kTimeLimitMs) || p.exitCode() != 0)
        return -1;
    bool read = false;
    const double seconds = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble(&read);
    return read ? seconds : -1;
}

// Seconds the longer stream of a made file lasts, by its packets.
double madeSeconds(const std::string& path)
{
    const MediaFacts f = inspectMedia(path);
    return std::max(f.videoDuration, f.audioDuration);
}

class HostileTimes : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        const QString video = QString("testsrc2=s=320x240:r=25:d=%1").arg(kSeconds);
        const QString sound = QString("sine=f=440:r=48000:d=%1").arg(kSeconds);
        const QStringList sources = {"-f", "lavfi", "-i", video, "-f", "lavfi", "-i", sound};
        struct Made
        {
            const char* name;
            QStringList encoding;
        };
        const Made made[] = {
            {"h264.ts", {"-c:v", "libx264", "-g", "50", "-c:a", "aac", "-f", "mpegts"}},
            {"mpeg2.ts", {"-c:v", "mpeg2video", "-g", "12", "-c:a", "mp2", "-f", "mpegts"}},
            {"mpeg2.mpg", {"-c:v", "mpeg2video", "-g", "12", "-c:a", "mp2", "-f", "vob"}},
            {"plain.mkv", {"-c:v", "libx264", "-g", "50", "-c:a", "aac"}},
        };
        for (const Made& m : made) {
            s_why = runFfmpeg(sources + m.encoding + QStringList{q(m.name)});
            if (!s_why.empty())
                return;
        }
        // Both streams' times leap by ten hours at 4 s, in Matroska and MP4:
        // a file that claims to last ten hours and holds 8 s.
        const QString leap = "setts=ts=TS+if(gte(PTS*TB\\,4)\\,36000/TB\\,0)";
        s_why = runFfmpeg({"-i", q("plain.mkv"), "-c", "copy", "-bsf:v", leap, "-bsf:a", leap,
                           q("leap.mkv")});
        if (s_why.empty())
            s_why = runFfmpeg({"-i", q("leap.mkv"), "-c", "copy", q("leap.mp4")});
        if (!s_why.empty())
            return;
        // A picture held for 310 s while the sound goes on: no hole, and
        // the file is made whole.
        s_why = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=4", "-f", "lavfi", "-i",
                           "sine=f=440:r=48000:d=314", "-c:v", "libx264", "-g", "50", "-c:a", "aac",
                           "-bsf:v", "setts=ts=TS+if(gte(PTS*TB\\,2)\\,310/TB\\,0)", q("held.mkv")});
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_why.empty()) << "fixtures: " << s_why;
    }

    static std::string at(const std::string& name) { return s_dir->path(name); }
    static QString q(const std::string& name) { return QString::fromStdString(at(name)); }

    static TempDir* s_dir;
    static std::string s_why;
};
TempDir* HostileTimes::s_dir = nullptr;
std::string HostileTimes::s_why;

// A copy of `from` whose first PES time of the pictures and of the sound
// are random bytes, the same for the same seed.
bool firstTimesDamaged(const std::string& from, const std::string& to, unsigned seed)
{
    std::string bytes = readBytes(from);
    std::mt19937 random(seed);
    bool picture = false, sound = false;
    for (const PtsField& f : ptsFields(bytes)) {
        bool& done = f.stream >= 0xE0 ? picture : sound;
        if (done)
            continue;
        for (size_t k = 0; k < 5; ++k)
            bytes[f.at + k] = char(random() & 0xFF);
        done = true;
    }
    return picture && sound && writeBytes(to, bytes);
}

// Recordings with a thousandth of their bytes damaged, several ways each,
// and with their first times damaged: rendered whole, cut and exported as
// sound, each ends by itself within the limit, and what it makes lasts no
// longer than the file lists, nor than the recording and a few minutes. One
// whose pictures (or, for the export, whose sound) FFmpeg's decoder gives
// is made, not refused.
TEST_F(HostileTimes, DamagedRecordingsEndWithinMemoryAndTime)
{
    const unsigned seeds[] = {3, 11, 17, 29};
    for (const char* kind : {"h264.ts", "mpeg2.ts", "mpeg2.mpg"}) {
        std::vector<std::string> names;
        for (unsigned seed : seeds) {
            names.push_back("damaged" + std::to_string(seed) + "." + kind);
            ASSERT_TRUE(damagedCopy(at(kind), at(names.back()), seed)) << names.back();
        }
        names.push_back(std::string("first-times.") + kind);
        ASSERT_TRUE(firstTimesDamaged(at(kind), at(names.back()), 5)) << names.back();
        for (const std::string& name : names) {
            const double listed = listedSeconds(at(name));
            const bool pictures = !frameLumas(at(name)).empty();
            const bool sound = decodeSound(at(name)).samples > 0;
            struct Way
            {
                const char* what;
                QStringList args;
                std::string out;
                bool decodes;
            };
            const Way ways[] = {
                {"whole", {"--out", q("whole.avi"), q(name)}, "whole.avi", pictures},
                {"cut 2-4 s", {"--out", q("cut.avi"), q(name) + "@2:4"}, "cut.avi", pictures},
                {"sound export", {"--export", "wav", "--out", q("sound.wav"), q(name)}, "sound.wav", sound},
            };
            for (const Way& way : ways) {
                std::remove(at(way.out).c_str());
                const Ended e = render(way.args);
                SCOPED_TRACE(name + ", " + way.what + ": " + e.said);
                ASSERT_TRUE(e.ended);
                EXPECT_TRUE(e.finished || !e.error.empty());
                EXPECT_EQ(e.error.find("memory"), std::string::npos);
                if (way.decodes) {
                    EXPECT_TRUE(e.finished) << "FFmpeg's decoder gives this file's "
                                            << (way.out == "sound.wav" ? "sound" : "pictures");
                }
                if (e.finished) {
                    EXPECT_LE(madeSeconds(at(way.out)), kMostMade);
                    EXPECT_LE(madeSeconds(at(way.out)), listed + 0.1);
                }
            }
        }
    }
}

// Times that leap by ten hours at 4 s, in both streams: the hole plays as
// a pause, in bounded memory, and a cut into it, across either of its edges
// or past it lasts its range. (A render of the whole file would last the ten
// hours it lists.)
TEST_F(HostileTimes, AHoleOfHoursInTheTimesPlaysAsAPause)
{
    struct Row
    {
        const char* what;
        const char* range;
        bool sound;            // a sound export
        double least, most;    // seconds the output lasts
    };
    const Row rows[] = {
        {"cut across the hole's start", "@2:62", false, 59.9, 60.1},
        {"sound across the hole's start", "@2:602", true, 599.9, 600.1},
        {"cut inside the hole", "@4.5:6", false, 1.4, 1.6},
        {"cut across the hole's end", "@36000:36006", false, 5.9, 6.1},
        {"cut past the hole", "@36003:36005", false, 1.9, 2.1},
    };
    for (const char* file : {"leap.mkv", "leap.mp4"}) {
        for (const Row& r : rows) {
            const std::string out = r.sound ? "leap.wav" : "leap.avi";
            std::remove(at(out).c_str());
            QStringList args;
            if (r.sound)
                args << "--export" << "wav";
            args << "--out" << q(out) << q(file) + r.range;
            const Ended e = render(args);
            SCOPED_TRACE(std::string(file) + ", " + r.what + ": " + e.said);
            ASSERT_TRUE(e.ended);
            ASSERT_TRUE(e.finished);
            const double seconds = madeSeconds(at(out));
            EXPECT_GE(seconds, r.least);
            EXPECT_LE(seconds, r.most);
        }
    }
}

// A picture held for longer than any hole the engine plays out, while the
// sound goes on: not a hole, and the render lasts the whole file.
TEST_F(HostileTimes, APictureHeldWhileTheSoundGoesOnIsPlayedWhole)
{
    const Ended e = render({"--out", q("held.avi"), q("held.mkv")});
    SCOPED_TRACE(e.said);
    ASSERT_TRUE(e.ended);
    ASSERT_TRUE(e.finished);
    EXPECT_NEAR(madeSeconds(at("held.avi")), 314, 0.2);
}

// A cancel ends a render within seconds, wherever the render stands: at a
// cut inside a hole of hours, or in a long render.
TEST_F(HostileTimes, ACancelEndsTheRenderWithinSeconds)
{
    const double cancelAfter = 0.5;
    for (const QString& clip : {q("leap.mkv") + "@4.5:6", q("held.mkv")}) {
        const Ended e = render({"--cancel-after", QString::number(cancelAfter), "--out",
                                q("cancelled.avi"), clip});
        SCOPED_TRACE(clip.toStdString() + ": " + e.said);
        ASSERT_TRUE(e.ended);
        EXPECT_TRUE(e.cancelled || e.finished);
        if (e.cancelled) {
            ASSERT_GE(e.cancelSeconds, 0) << "engine_render told no time of its cancel";
            EXPECT_LT(e.cancelSeconds, kCancelEndsSeconds);
            EXPECT_LT(e.cleanupSeconds, kCancelEndsSeconds);
        }
    }
}

// Changes the times of the video packets (not the header) of an FLV file:
// `change` gets each one's number from 0, its decode time and its
// composition offset (milliseconds) and may change both.
bool changeFlvVideoTimes(const std::string& from, const std::string& to,
                         const std::function<void(int, int64_t&, int64_t&)>& change)
{
    std::string d = readBytes(from);
    if (d.size() < 13 || d.compare(0, 3, "FLV") != 0)
        return false;
    auto byte = [&](size_t at) { return int64_t(uint8_t(d[at])); };
    int k = 0;
    for (size_t i = 13; i + 16 <= d.size();) {
        const size_t size = size_t(byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3));
        // An AVC video tag holding pictures (not its sequence header).
        if (byte(i) == 9 && i + 16 + size <= d.size() && byte(i + 12) == 1) {
            int64_t dts = byte(i + 4) << 16 | byte(i + 5) << 8 | byte(i + 6) | byte(i + 7) << 24;
            int64_t cts = byte(i + 13) << 16 | byte(i + 14) << 8 | byte(i + 15);
            if (cts & 0x800000)
                cts -= 0x1000000;
            change(k++, dts, cts);
            d[i + 4] = char(dts >> 16);
            d[i + 5] = char(dts >> 8);
            d[i + 6] = char(dts);
            d[i + 7] = char(dts >> 24);
            d[i + 13] = char(cts >> 16);
            d[i + 14] = char(cts >> 8);
            d[i + 15] = char(cts);
        }
        i += 11 + size + 4;
    }
    return k > 0 && writeBytes(to, d);
}

// A clip followed by one of the same coding hands its decoder on, feeding
// it the next clip's packets until the next clip's first picture comes out.
// When it never does (here the first clip's decode times step back and
// forth, and the next clip's first picture is timed an hour on in decode
// order, so that each of its pictures passes for one of the first clip's),
// what is read ahead stays a small part of the next clip: the render holds
// little more memory than with an undamaged next clip, not the 160 MB of
// all its packets.
TEST_F(HostileTimes, ReadingAheadForASharedDecoderStaysBounded)
{
    // Lossless noise: about 80 KB a picture.
    for (const auto& [name, seconds] : {std::pair{"first.flv", 10}, std::pair{"next.flv", 80}}) {
        const QString video = QString("color=gray:s=224x168:r=25:d=%1,noise=alls=100:allf=t").arg(seconds);
        const QString sound = QString("sine=r=48000:d=%1").arg(seconds);
        ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", video, "-f", "lavfi", "-i", sound, "-c:v", "libx264",
                             "-preset", "ultrafast", "-qp", "0", "-g", "100000", "-bf", "0", "-pix_fmt",
                             "yuv420p", "-c:a", "aac", q(name)}),
                  "");
    }
    ASSERT_TRUE(changeFlvVideoTimes(at("first.flv"), at("first-stepping.flv"), [](int k, int64_t& dts, int64_t& cts) {
        if (k > 2 && k % 2 == 0) {
            dts -= 80;
            cts += 80;
        }
    }));
    ASSERT_TRUE(changeFlvVideoTimes(at("next.flv"), at("next-far.flv"), [](int k, int64_t& dts, int64_t& cts) {
        if (k == 0) {
            dts += 3600000;
            cts -= 3600000;
        }
    }));
    const Ended plain = render({"--out", q("shared.avi"), q("first-stepping.flv"), q("next.flv")});
    ASSERT_TRUE(plain.finished) << plain.said;
    ASSERT_GT(plain.peakMB, 0) << "no memory figure";
    const Ended far = render({"--out", q("shared.avi"), q("first-stepping.flv"), q("next-far.flv")});
    SCOPED_TRACE(far.said);
    ASSERT_TRUE(far.ended);
    EXPECT_LT(far.peakMB, plain.peakMB + 64) << "with an undamaged next clip: " << plain.peakMB << " MB";
}

} // namespace
