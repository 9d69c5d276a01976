// A capture of a broadcast multiplex: two programs in one transport stream,
// each on its own clock, hours apart. Such a file lists, renders and
// exports as one of its programs, pictures and sound of that one alone,
// and one with sound of its own where a program carries pictures alone (a
// test card, a data service).
#include "engine/core/EngineCore.h"
#include "engine/core/Exports.h"
#include "engine/core/MediaInput.h"
#include "testkit/CoreJob.h"
#include "testkit/FfmpegCommand.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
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
// `firstNumber` on (-1: it has none), its sound is a tone of `toneHz` (0: it
// has no sound).
struct Program
{
    int id;   // its service id
    int pmt;   // the PID of its program map
    int firstNumber;
    double toneHz;
};
const Program kPrograms[] = {{1, 0x1000, 0, 440}, {2, 0x1100, 100, 880}, {5, 0x1400, 175, 0},
                             {6, 0x1600, -1, 440}};
const Program& kCard = kPrograms[2];    // pictures alone
const Program& kRadio = kPrograms[3];   // sound alone

using testkit::runFfmpeg;

// The sound of `stream` (an ffmpeg stream specifier) of a file as the
// ffmpeg command decodes it, mono at kRate.
std::vector<int16_t> ffmpegSound(const std::string& path, const QString& stream,
                                 const std::string& scratch)
{
    return testkit::ffmpegSound(path, stream, kRate, scratch);
}

// The pitch of a tone (Hz), by the times it rises through zero, when it
// starts and how long it sounds (from the first such time to the last); 0
// when none.
struct Tone
{
    double hz = 0, start = 0, seconds = 0;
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
        t.start = double(first) / kRate;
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

// A PAT packet listing programs `a` and `b`, with continuity counter
// `counter`.
std::string patPacket(const Program& a, const Program& b, int counter)
{
    std::string section = {
        0x00,                     // table: PAT
        char(0xb0), 0x11,         // section length 17
        0x00, 0x01,               // transport stream id
        char(0xc1), 0x00, 0x00,   // version 0, current; section 0 of 0
    };
    for (const Program* p : {&a, &b})   // service id, then the PID of its map
        section += {char(p->id >> 8), char(p->id & 0xff), char(0xe0 | p->pmt >> 8),
                    char(p->pmt & 0xff)};
    const uint32_t crc = mpegCrc(section);
    for (int shift : {24, 16, 8, 0})
        section.push_back(char(crc >> shift & 0xff));
    std::string packet = {0x47, 0x40, 0x00, char(0x10 | (counter & 0x0f)), 0x00};
    packet += section;
    packet.resize(kPacket, char(0xff));
    return packet;
}

int pidOf(const std::string& packet)
{
    return (uint8_t(packet[1]) & 0x1f) << 8 | uint8_t(packet[2]);
}

// How many packets at the start of `program`'s single-program stream carry
// its tables (service description, program map), none of its streams.
size_t tablesAt(const Packets& packets, const Program& program)
{
    constexpr int kServiceDescription = 0x11;
    size_t n = 0;
    while (n < packets.size()
           && (pidOf(packets[n]) == kServiceDescription || pidOf(packets[n]) == program.pmt))
        ++n;
    return n;
}

// Interleaves the packets of two single-program streams, of programs `a`
// and `b`: `first`'s tables, `second`'s, then the rest in proportion to
// their sizes, `first`'s a packet ahead, with one PAT for both every 40
// packets (so FFmpeg numbers `first`'s streams first).
std::string multiplex(const Packets& first, const Program& a, const Packets& second,
                      const Program& b)
{
    std::string out;
    const size_t firstTables = tablesAt(first, a), secondTables = tablesAt(second, b);
    size_t i = 0, j = 0;
    int pats = 0;
    for (size_t n = 0; i < first.size() || j < second.size(); ++n) {
        if (n % 40 == 0)
            out += patPacket(a, b, pats++);
        const size_t ri = i - std::min(i, firstTables), rj = j - std::min(j, secondTables);
        const size_t restFirst = first.size() - firstTables, restSecond = second.size() - secondTables;
        const bool firstsTurn = j >= second.size() || i < firstTables
            || (i < first.size() && j >= secondTables && ri * restSecond <= (rj + 1) * restFirst);
        out += firstsTurn ? first[i++] : second[j++];
    }
    return out;
}

// A single-program stream: `program`'s pictures, numbered, of `size`, and
// its tone if it has one.
struct Single
{
    const char* name;
    const Program* program;
    const char* size;
    const char* firstPid;   // of its streams
    const char* offset;     // seconds added to its times
};
const Single kSingles[] = {
    {"a.ts", &kPrograms[0], "320x240", "0x100", "0"},
    {"b.ts", &kPrograms[1], "320x240", "0x200", "20000"},
    {"b-wide.ts", &kPrograms[1], "352x288", "0x200", "20000"},   // its pictures are chosen over a's
    {"card.ts", &kCard, "320x240", "0x500", "7000"},
    {"card-wide.ts", &kCard, "352x288", "0x500", "7000"},
    {"radio.ts", &kRadio, "", "0x600", "0"},
};
const Single& single(const std::string& name)
{
    for (const Single& s : kSingles)
        if (name == s.name)
            return s;
    return kSingles[0];
}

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
    {"card-first.ts", "card.ts", "a.ts"},
    {"card-wide-first.ts", "card-wide.ts", "a.ts"},
    {"a-first-card-wide.ts", "a.ts", "card-wide.ts"},
};
// Pictures and sound, each in a program of its own, on clocks 7000 s apart.
const Multiplex kApart = {"card-radio.ts", "card.ts", "radio.ts"};

class TsPrograms : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testkit::TempDir;
        const QString numbers = QString::fromStdString(testkit::numberingFilter());
        for (const Single& single : kSingles) {
            // Pictures numbered from n on are those from n on of a longer run.
            const Program& p = *single.program;
            const int from = p.firstNumber;
            QStringList args;
            if (from >= 0)
                args << "-f" << "lavfi" << "-i"
                     << QString("testsrc2=s=%1:r=25:d=%2,format=yuv420p,%3,trim=start_frame=%4,"
                                "setpts=PTS-STARTPTS")
                            .arg(single.size).arg(kSeconds + from / 25.0).arg(numbers).arg(from)
                     << "-c:v" << "mpeg2video";
            if (p.toneHz > 0)
                args << "-f" << "lavfi" << "-i" << QString("sine=f=%1:r=%2:d=3").arg(p.toneHz).arg(kRate)
                     << "-c:a" << "mp2";
            args << "-mpegts_service_id" << QString::number(p.id)
                 << "-mpegts_pmt_start_pid" << QString::number(p.pmt) << "-mpegts_start_pid"
                 << single.firstPid << "-output_ts_offset" << single.offset << "-f" << "mpegts"
                 << QString::fromStdString(path(single.name));
            ASSERT_EQ(runFfmpeg(args), "") << single.name;
        }
        std::vector<Multiplex> all(std::begin(kMultiplexes), std::end(kMultiplexes));
        all.push_back(kApart);
        for (const Multiplex& m : all) {
            const Packets first = packetsOf(path(m.first)), second = packetsOf(path(m.second));
            ASSERT_TRUE(!first.empty() && !second.empty()) << m.name;
            ASSERT_TRUE(testkit::writeBytes(path(m.name),
                                            multiplex(first, *single(m.first).program, second,
                                                      *single(m.second).program)))
                << m.name;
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
        for (const char* part : {m.first, m.second}) {
            const Program& p = *single(part).program;
            if (p.toneHz == 0)
                continue;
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
// order, with that program's sound (one that has sound, where another has
// pictures alone); a WAV export holds the 3 s of the same program's sound.
TEST_F(TsPrograms, ARenderShowsOneProgramWithItsOwnSound)
{
    // The fixture's programs, as FFmpeg's decoder gives them.
    for (const Single& single : kSingles) {
        if (single.program->firstNumber < 0)
            continue;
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
        ASSERT_NE(program->toneHz, 0) << "the pictures shown are those of the program without sound";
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

// Where no program carries both, the pictures are those of their program,
// and the file's sound is another program's, from that program's start:
// the listing is the pictures' length, a render pairs the two, and a sound
// export is not refused.
TEST_F(TsPrograms, PicturesWithoutSoundTakeAnotherProgramsSound)
{
    const std::string file = path(kApart.name);
    const std::vector<int16_t> want =
        ffmpegSound(file, QString("0:p:%1:a").arg(kRadio.id), path("want.raw"));
    ASSERT_NEAR(double(want.size()) / kRate, kSeconds, 0.03);
    const Tone wanted = toneOf(want);

    const MediaInfo info = probeMedia(file);
    ASSERT_TRUE(info.usable) << info.why;
    EXPECT_TRUE(info.hasVideo && info.hasAudio);
    EXPECT_NEAR(info.duration, kSeconds, 0.05);

    const std::string avi = path("whole-apart.avi");
    ASSERT_EQ(renderWhole(file, true, aviPlan(), avi), "");
    const std::vector<testkit::NumberedPicture> shown = testkit::pictureNumbers(avi);
    ASSERT_EQ(shown.size(), size_t(kPictures));
    for (int n = 0; n < kPictures; ++n)
        ASSERT_EQ(shown[size_t(n)].number, kCard.firstNumber + n) << "frame " << n;
    const Tone withPictures = toneOf(ffmpegSound(avi, "0:a:0", path("got.raw")));
    EXPECT_NEAR(withPictures.hz, kRadio.toneHz, kRadio.toneHz * 0.01);
    EXPECT_NEAR(withPictures.seconds, wanted.seconds, 0.03);

    OutputPlan plan;
    std::string why;
    ASSERT_TRUE(planWavExport(1, kRate, 2, plan, why)) << why;
    const std::string wav = path("sound-apart.wav");
    ASSERT_EQ(renderWhole(file, false, plan, wav), "");
    const std::vector<int16_t> got = ffmpegSound(wav, "0:a:0", path("got.raw"));
    EXPECT_NEAR(double(got.size()) / kRate, info.duration, 0.015);
    const Tone exported = toneOf(got);
    EXPECT_NEAR(exported.hz, kRadio.toneHz, kRadio.toneHz * 0.01);
    EXPECT_NEAR(exported.start, wanted.start, 0.003);
    EXPECT_NEAR(exported.seconds, wanted.seconds, 0.003);
}

} // namespace
