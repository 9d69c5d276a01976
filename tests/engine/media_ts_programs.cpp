// A capture of a broadcast multiplex: two programs in one transport stream,
// each on its own clock, hours apart. Such a file lists, renders and
// exports as one of its programs, pictures and sound of that one alone.
#include "engine/core/EngineCore.h"
#include "engine/core/Exports.h"
#include "engine/core/MediaInput.h"
#include "testkit/CoreJob.h"
#include "testkit/FfmpegCommand.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kPictures = 75;   // 3 s at 25 a second
constexpr double kSeconds = 3.0;
// A render of these 3 s takes a second or two; one still going after this
// is cancelled, and fails.
constexpr double kDeadlineSeconds = 90;

// One program of the multiplex: its pictures show the numbers from
// `firstNumber` on, its sound is a tone of `toneHz`.
struct Program
{
    int id;   // its service id
    int firstNumber;
    double toneHz;
};
const Program kPrograms[] = {{1, 0, 440}, {2, 100, 880}};

using testkit::runFfmpeg;

// The sound of `stream` (an ffmpeg stream specifier) of a file as the
// ffmpeg command decodes it, mono at kRate.
std::vector<int16_t> ffmpegSound(const std::string& path, const QString& stream,
                                 const std::string& scratch)
{
    return testkit::ffmpegSound(path, stream, kRate, scratch);
}

// The pitch of a tone (Hz), by the times it rises through zero, and how
// long it sounds (from the first such time to the last); 0 when none.
struct Tone
{
    double hz = 0, seconds = 0;
};
Tone toneOf(const std::vector<int16_t>& s)
{
    constexpr int kAbove = 1000;   // the tone's peaks are at 4096: clear of noise round zero
    bool high = false;
    int rises = 0;
    size_t first = 0, last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (!high && s[i] > kAbove) {
            high = true;
            first = rises++ == 0 ? i : first;
            last = i;
        } else if (high && s[i] < -kAbove) {
            high = false;
        }
    }
    Tone t;
    if (rises > 1 && last > first) {
        t.seconds = double(last - first) / kRate;
        t.hz = (rises - 1) / t.seconds;
    }
    return t;
}

// A transport stream's packets.
constexpr size_t kPacket = 188;
using Packets = std::vector<std::string>;

// The packets of a transport stream file, but for those of its own PAT.
Packets packetsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Packets packets;
    for (size_t at = 0; at + kPacket <= bytes.size(); at += kPacket) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        const int pid = (p[1] & 0x1f) << 8 | p[2];
        if (pid != 0)
            packets.push_back(bytes.substr(at, kPacket));
    }
    return packets;
}

// CRC-32/MPEG-2, as the sections of a transport stream carry it.
uint32_t mpegCrc(const std::string& bytes)
{
    uint32_t crc = 0xffffffff;
    for (unsigned char c : bytes) {
        crc ^= uint32_t(c) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000 ? crc << 1 ^ 0x04c11db7 : crc << 1;
    }
    return crc;
}

// A PAT packet listing service 1 (its PMT at PID 0x1000) and service 2
// (at 0x1100), with continuity counter `counter`.
std::string patPacket(int counter)
{
    std::string section = {
        0x00,                           // table: PAT
        char(0xb0), 0x11,               // section length 17
        0x00, 0x01,                     // transport stream id
        char(0xc1), 0x00, 0x00,         // version 0, current; section 0 of 0
        0x00, 0x01, char(0xf0), 0x00,   // service 1: PMT at 0x1000
        0x00, 0x02, char(0xf1), 0x00,   // service 2: PMT at 0x1100
    };
    const uint32_t crc = mpegCrc(section);
    for (int shift : {24, 16, 8, 0})
        section.push_back(char(crc >> shift & 0xff));
    std::string packet = {0x47, 0x40, 0x00, char(0x10 | (counter & 0x0f)), 0x00};
    packet += section;
    packet.resize(kPacket, char(0xff));
    return packet;
}

// Interleaves the packets of two single-program streams in proportion to
// their sizes, `first`'s a packet ahead (its tables come first), with one
// PAT for both every 40 packets.
std::string multiplex(const Packets& first, const Packets& second)
{
    std::string out;
    size_t i = 0, j = 0;
    int pats = 0;
    for (size_t n = 0; i < first.size() || j < second.size(); ++n) {
        if (n % 40 == 0)
            out += patPacket(pats++);
        const bool firstsTurn = j >= second.size()
            || (i < first.size() && i * second.size() <= (j + 1) * first.size());
        out += firstsTurn ? first[i++] : second[j++];
    }
    return out;
}

// A single-program stream: `program`'s pictures, numbered, of `size`, and
// its tone.
struct Single
{
    const char* name;
    const Program* program;
    const char* size;
    bool ownClock;   // service 2 with its own PIDs, its times 20000 s later
};
const Single kSingles[] = {
    {"a.ts", &kPrograms[0], "320x240", false},
    {"b.ts", &kPrograms[1], "320x240", true},
    {"b-wide.ts", &kPrograms[1], "352x288", true},   // its pictures are chosen over a's
};

// A multiplex of two singles, the first's tables first (FFmpeg numbers its
// streams first).
struct Multiplex
{
    const char* name;
    const char* first;
    const char* second;
};
const Multiplex kMultiplexes[] = {
    {"b-first.ts", "b.ts", "a.ts"},
    {"a-first.ts", "a.ts", "b.ts"},
    {"a-first-b-wide.ts", "a.ts", "b-wide.ts"},
};

class TsPrograms : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testkit::TempDir;
        const QString numbers = QString::fromStdString(testkit::numberingFilter());
        for (const Single& single : kSingles) {
            // Pictures numbered from n on are those from n on of a longer run.
            const int from = single.program->firstNumber;
            const QString pictures =
                QString("testsrc2=s=%1:r=25:d=%2,format=yuv420p,%3,trim=start_frame=%4,setpts=PTS-STARTPTS")
                    .arg(single.size).arg(kSeconds + from / 25.0).arg(numbers).arg(from);
            QStringList args = {"-f", "lavfi", "-i", pictures, "-f", "lavfi", "-i",
                                QString("sine=f=%1:r=%2:d=3").arg(single.program->toneHz).arg(kRate),
                                "-c:v", "mpeg2video", "-c:a", "mp2"};
            if (single.ownClock)
                args << "-mpegts_service_id" << "2" << "-mpegts_pmt_start_pid" << "0x1100"
                     << "-mpegts_start_pid" << "0x200" << "-output_ts_offset" << "20000";
            args << "-f" << "mpegts" << QString::fromStdString(path(single.name));
            ASSERT_EQ(runFfmpeg(args), "") << single.name;
        }
        for (const Multiplex& m : kMultiplexes) {
            const Packets first = packetsOf(path(m.first)), second = packetsOf(path(m.second));
            ASSERT_TRUE(!first.empty() && !second.empty()) << m.name;
            ASSERT_TRUE(testkit::writeBytes(path(m.name), multiplex(first, second))) << m.name;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    static std::string path(const std::string& name) { return s_dir->path(name); }

    // Renders `file` whole, pictures and sound or sound alone, into `out`
    // with `plan`, within kDeadlineSeconds.
    static std::string renderWhole(const std::string& file, bool pictures, const OutputPlan& plan,
                                   const std::string& out)
    {
        EngineCore core;
        std::string why;
        const double stop = probeMedia(file).duration;
        if (pictures && !core.timeline().addVideo(file, 0, stop, -1, 0, why))
            return "video clip refused: " + why;
        if (!core.timeline().addAudio(file, 0, stop, 0, why))
            return "audio clip refused: " + why;
        testkit::JobLimits limits;
        limits.seconds = kDeadlineSeconds;
        return testkit::finishJobWithin(core, limits, [&](RenderEvents e, std::string& w) {
            return core.render(plan, out, std::move(e), w);
        });
    }

    static OutputPlan aviPlan() { return testkit::pcmAviPlan(kRate); }

    static testkit::TempDir* s_dir;
};

testkit::TempDir* TsPrograms::s_dir = nullptr;

// The multiplex lists the length of one program, as long as the sound the
// ffmpeg command decodes of either, and a reader of it reads the packets
// of the streams it uses alone.
TEST_F(TsPrograms, ListsOneProgramsLengthAndReadsItsStreamsAlone)
{
    for (const Multiplex& m : kMultiplexes) {
        SCOPED_TRACE(m.name);
        const std::string file = path(m.name);
        for (const Program& p : kPrograms) {
            const std::vector<int16_t> sound =
                ffmpegSound(file, QString("0:p:%1:a").arg(p.id), path("want.raw"));
            EXPECT_NEAR(double(sound.size()) / kRate, kSeconds, 0.03) << "program " << p.id;
        }
        const MediaInfo info = probeMedia(file);
        ASSERT_TRUE(info.usable) << info.why;
        EXPECT_TRUE(info.hasVideo && info.hasAudio);
        EXPECT_NEAR(info.duration, kSeconds, 0.05);

        OpenedInput input;
        std::string why;
        ASSERT_TRUE(openMediaInput(file, input, why, nullptr, &info)) << why;
        PacketPtr pkt = makePacket();
        int used = 0, others = 0;
        while (readPacket(input, pkt.get()) >= 0) {
            const int s = pkt->stream_index;
            (s == input.videoStream || s == input.audioStream ? used : others) += 1;
            av_packet_unref(pkt.get());
        }
        EXPECT_GT(used, kPictures);
        EXPECT_EQ(others, 0) << "packets of streams that play no part were read";
    }
}

// A whole render shows the 75 pictures of one program, each once and in
// order, with that program's sound; a WAV export holds the 3 s of the same
// program's sound.
TEST_F(TsPrograms, ARenderShowsOneProgramWithItsOwnSound)
{
    // The fixture's programs, as FFmpeg's decoder gives them.
    for (const Single& single : kSingles) {
        const std::vector<testkit::NumberedPicture> own = testkit::pictureNumbers(path(single.name));
        ASSERT_EQ(own.size(), size_t(kPictures)) << single.name;
        for (int n = 0; n < kPictures; ++n)
            ASSERT_EQ(own[size_t(n)].number, single.program->firstNumber + n) << single.name;
    }
    for (const Multiplex& m : kMultiplexes) {
        SCOPED_TRACE(m.name);
        const std::string file = path(m.name);
        const std::string avi = path(std::string("whole-") + m.name + ".avi");
        ASSERT_EQ(renderWhole(file, true, aviPlan(), avi), "");
        const std::vector<testkit::NumberedPicture> shown = testkit::pictureNumbers(avi);
        ASSERT_EQ(shown.size(), size_t(kPictures));
        const Program* program = nullptr;
        for (const Program& p : kPrograms)
            program = shown.front().number == p.firstNumber ? &p : program;
        ASSERT_NE(program, nullptr) << "the first picture shown is " << shown.front().number;
        for (int n = 0; n < kPictures; ++n)
            ASSERT_EQ(shown[size_t(n)].number, program->firstNumber + n) << "frame " << n;
        const Tone withPictures = toneOf(ffmpegSound(avi, "0:a:0", path("got.raw")));
        EXPECT_NEAR(withPictures.hz, program->toneHz, program->toneHz * 0.01);
        EXPECT_NEAR(withPictures.seconds, kSeconds, 0.03);

        const std::vector<int16_t> want =
            ffmpegSound(file, QString("0:p:%1:a").arg(program->id), path("want.raw"));
        ASSERT_FALSE(want.empty());
        OutputPlan plan;
        std::string why;
        ASSERT_TRUE(planWavExport(1, kRate, 2, plan, why)) << why;
        const std::string wav = path(std::string("sound-") + m.name + ".wav");
        ASSERT_EQ(renderWhole(file, false, plan, wav), "");
        const std::vector<int16_t> got = ffmpegSound(wav, "0:a:0", path("got.raw"));
        EXPECT_NEAR(double(got.size()) / kRate, double(want.size()) / kRate, 0.015);
        const Tone exported = toneOf(got), wanted = toneOf(want);
        EXPECT_NEAR(exported.hz, program->toneHz, program->toneHz * 0.01);
        EXPECT_NEAR(exported.seconds, wanted.seconds, 0.003);
    }
}

} // namespace
