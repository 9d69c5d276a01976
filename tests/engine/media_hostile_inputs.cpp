// Media shaped the way real-world files are, and the output each must give:
// turned phone video, headers that claim more than the data, sound-only
// files joined with video, non-square pixels, frames larger than encoders take.
#include "engine/adapter/VideoEdit.h"
#include "testkit/EngineWait.h"
#include "testkit/MediaFixtures.h"

#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace testkit;

namespace {

class HostileInputs : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_dir = new TempDir; }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        engine.setColorDepth(24);
        engine.setSetting("ThreeGpVideoCodec", 0);   // MPEG-4: any size, not H.263's five
    }

    static std::string at(const std::string& name) { return s_dir->path(name); }
    static QString q(const std::string& name) { return QString::fromStdString(at(name)); }

    // A clip as the windows add it (picture and sound), its whole length.
    void addWhole(const std::string& name)
    {
        const double length = engine.MediaDuration(q(name));
        ASSERT_GT(length, 0) << name;
        ASSERT_TRUE(engine.AddVideoClip(q(name), 0, length, 0)) << engine.lastError().toStdString();
        ASSERT_TRUE(engine.AddAudioClip(q(name), 0, length)) << engine.lastError().toStdString();
    }
    // Renders the timeline with output code `code` and answers the output's facts.
    MediaFacts render(int code, const std::string& name)
    {
        TempDir out;
        const std::string path = out.path(name);
        EXPECT_TRUE(engine.setOutputFormat(code));
        EXPECT_TRUE(engine.RenderToFile(QString::fromStdString(path))) << engine.lastError().toStdString();
        EXPECT_TRUE(waitForFinished(engine));
        EXPECT_TRUE(engine.lastJobSucceeded()) << engine.lastError().toStdString();
        MediaFacts facts = inspectMedia(path);
        m_lastLuma.clear();
        for (auto [x, y] : {std::pair{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}})
            m_lastLuma.push_back(regionLuma(path, 0.5, x - 0.15, y - 0.15, x + 0.15, y + 0.15));
        m_lastSound = {soundLevel(path, 0.2, 0.8), soundLevel(path, 1.2, 1.8),
                       soundLevel(path, 2.2, 2.8), soundLevel(path, 3.2, 3.8)};
        return facts;
    }
    // The quarter (0 top left, 1 top right, 2 bottom left, 3 bottom right) that is bright.
    int brightQuarter() const
    {
        int bright = -1;
        for (int i = 0; i < 4; ++i)
            if (m_lastLuma[size_t(i)] > 128)
                bright = bright < 0 ? i : 9;
        return bright;
    }

    VideoEdit engine;
    std::vector<double> m_lastLuma;
    std::vector<double> m_lastSound;
    static TempDir* s_dir;
};
TempDir* HostileInputs::s_dir = nullptr;

} // namespace

// A phone filming upright stores its pictures on their side with a display
// matrix; every output shows them upright, the source's length unchanged.
TEST_F(HostileInputs, TurnedVideoComesOutUpright)
{
    struct Case { const char* name; int rotation; bool mirrored; int quarter; };
    const Case cases[] = {
        {"turned90.mp4", 90, false, 1},    // the stored top left shows at the top right
        {"turned270.mp4", 270, false, 2},  // ... at the bottom left
        {"turned180.mp4", 180, false, 3},
        {"mirrored.mp4", 0, true, 1},
        {"turned90mirrored.mp4", 90, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipOptions o;
        o.seconds = 1.0;
        o.width = 160;
        o.height = 96;
        o.corner = true;
        o.rotation = c.rotation;
        o.mirrored = c.mirrored;
        ASSERT_TRUE(makeClip(at(c.name), o));
        EXPECT_NEAR(engine.MediaDuration(q(c.name)), 1.0, 0.05);
        const bool sideways = c.rotation % 180 != 0;
        for (int code : {8, 14, 6, 10}) {
            SCOPED_TRACE(code);
            engine.ClearTimeline();
            addWhole(c.name);
            MediaFacts f = render(code, "out.bin");
            EXPECT_FALSE(f.turned);
            if (code != 6) {   // MPEG program streams time only some packets
                EXPECT_NEAR(f.videoDuration, 1.0, 0.1);
            }
            EXPECT_NEAR(f.displayAspect, sideways ? 96.0 / 160 : 160.0 / 96, 0.02);
            EXPECT_EQ(brightQuarter(), c.quarter);
        }
    }
}

// When a file's data ends the clip ends, whatever its header says, and the
// clips after it move up; the listed length is what the data holds.
TEST_F(HostileInputs, HeaderClaimingTenTimesItsData)
{
    ClipOptions sound;
    sound.video = false;
    sound.seconds = 10;
    ASSERT_TRUE(makeClip(at("long.wav"), sound));
    ASSERT_TRUE(truncateCopy(at("long.wav"), at("claims10.wav"), fileSize(at("long.wav")) / 10));
    ClipOptions movie;
    movie.seconds = 10;
    for (const char* name : {"long.mkv", "long.avi"})
        ASSERT_TRUE(makeClip(at(name), movie));
    ASSERT_TRUE(truncateCopy(at("long.mkv"), at("claims10.mkv"), fileSize(at("long.mkv")) / 10));
    ASSERT_TRUE(truncateCopy(at("long.avi"), at("claims10.avi"), fileSize(at("long.avi")) / 10));
    ClipOptions next;
    next.seconds = 2;
    ASSERT_TRUE(makeClip(at("next.mp4"), next));

    for (const char* name : {"claims10.wav", "claims10.mkv", "claims10.avi"}) {
        SCOPED_TRACE(name);
        const MediaFacts held = inspectMedia(at(name));
        const double data = std::max(held.videoDuration, held.audioDuration);
        ASSERT_GT(data, 0.3);
        ASSERT_LT(data, 2.0);
        const double listed = engine.MediaDuration(q(name));
        EXPECT_NEAR(listed, data, 0.15);   // the AVI lost its index: its packets tell

        // The sound alone, exported.
        engine.ClearTimeline();
        ASSERT_TRUE(engine.AddAudioClip(q(name), 0, listed));
        TempDir out;
        ASSERT_TRUE(engine.Save2WAV(QString::fromStdString(out.path("x.wav")), 2, 44100, 2));
        ASSERT_TRUE(waitForFinished(engine));
        ASSERT_TRUE(engine.lastJobSucceeded());
        EXPECT_NEAR(inspectMedia(out.path("x.wav")).audioDuration, data, 0.15);

        // Joined with a clip after it: that clip moves up, both rows in step.
        engine.ClearTimeline();
        addWhole(name);
        addWhole("next.mp4");
        MediaFacts f = render(9, "join.wmv");
        EXPECT_NEAR(f.videoDuration, data + 2, 0.2);
        EXPECT_NEAR(f.audioDuration, f.videoDuration, 0.1);
    }
}

namespace {

// Multiplies the length a file's header claims (Matroska's segment
// duration, MP4's movie header), leaving its data as they are.
bool claimLonger(const std::string& path, double factor)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto read = [&](size_t at, int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | uint8_t(bytes[at + size_t(i)]);
        return v;
    };
    const auto write = [&](size_t at, int n, uint64_t v) {
        for (int i = n - 1; i >= 0; --i, v >>= 8)
            bytes[at + size_t(i)] = char(v & 0xff);
    };
    if (path.ends_with(".mkv")) {
        const size_t at = bytes.find(std::string_view("\x44\x89\x88", 3));   // Duration, 8-byte float
        if (at == std::string::npos)
            return false;
        const uint64_t raw = read(at + 3, 8);
        double seconds;
        std::memcpy(&seconds, &raw, 8);
        seconds *= factor;
        uint64_t scaled;
        std::memcpy(&scaled, &seconds, 8);
        write(at + 3, 8, scaled);
    } else {
        const size_t at = bytes.find("mvhd");
        if (at == std::string::npos)
            return false;
        const bool wide = bytes[at + 4] == 1;   // version 1: 64-bit times
        const size_t field = at + 8 + (wide ? 20 : 12);
        const int n = wide ? 8 : 4;
        write(field, n, uint64_t(double(read(field, n)) * factor));
    }
    return writeBytes(path, bytes);
}

} // namespace

// The listed length runs from a file's first timestamp to where its data
// end, whatever its header claims or a bit rate suggests, and a render or
// export of the whole clip (its length kept to two decimals, as the windows
// keep it) is that long.
TEST_F(HostileInputs, ListedLengthIsWhatTheDataHold)
{
    ClipOptions movie;
    movie.seconds = 3;
    movie.keyEvery = 250;   // one key picture: Matroska keeps it all in one cluster
    ClipOptions late = movie;
    late.firstTimestamp = 10;
    ClipOptions vorbis;
    vorbis.video = false;
    vorbis.seconds = 4;
    vorbis.audioEncoder = "libvorbis";
    vorbis.audioQuality = 5;   // a pure tone needs far less than the header's rate
    ClipOptions tone;
    tone.video = false;
    tone.seconds = 4;
    ASSERT_TRUE(makeClip(at("vbr.ogg"), vorbis));
    ASSERT_TRUE(makeClip(at("padded.mp3"), tone));
    tone.seconds = 2.013;
    ASSERT_TRUE(makeClip(at("odd.wav"), tone));
    ASSERT_TRUE(makeClip(at("late.mkv"), late));
    ASSERT_TRUE(makeClip(at("late.mp4"), late));
    for (const char* name : {"movie.mkv", "movie.mp4"}) {
        ASSERT_TRUE(makeClip(at(name), movie));
        const std::string ext = std::string(name).substr(5);
        for (int factor : {10, 1000}) {
            const std::string copy = "claims" + std::to_string(factor) + ext;
            ASSERT_TRUE(truncateCopy(at(name), at(copy), fileSize(at(name))));
            ASSERT_TRUE(claimLonger(at(copy), factor));
        }
    }
    ASSERT_TRUE(truncateCopy(at("movie.mkv"), at("half.mkv"), fileSize(at("movie.mkv")) / 2));

    struct Case { const char* name; double listed; bool sound; };   // listed 0: what the packets hold
    const Case cases[] = {
        {"vbr.ogg", 4, true},      {"padded.mp3", 4, true},   // no encoder delay or padding
        {"odd.wav", 2.013, true},  // its last 3 ms too
        {"late.mkv", 3, false},    {"late.mp4", 3, false},    // first timestamp at 10 s
        {"claims10.mkv", 3, false}, {"claims1000.mkv", 3, false},
        {"claims10.mp4", 3, false}, {"claims1000.mp4", 3, false},
        {"half.mkv", 0, false},    // cut inside its only cluster
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double expected = c.listed;
        if (expected == 0) {
            const MediaFacts held = inspectMedia(at(c.name));
            expected = std::max(held.videoDuration, held.audioDuration);
            ASSERT_GT(expected, 0.5);
            ASSERT_LT(expected, 2.5);
        }
        const double listed = engine.MediaDuration(q(c.name));
        EXPECT_NEAR(listed, expected, 0.03);
        const double stop = std::round(listed * 100) / 100;
        engine.ClearTimeline();
        if (c.sound) {
            ASSERT_TRUE(engine.AddAudioClip(q(c.name), 0, stop));
            TempDir out;
            ASSERT_TRUE(engine.Save2WAV(QString::fromStdString(out.path("x.wav")), 2, 44100, 2));
            ASSERT_TRUE(waitForFinished(engine));
            ASSERT_TRUE(engine.lastJobSucceeded());
            EXPECT_NEAR(inspectMedia(out.path("x.wav")).audioDuration, expected, 0.002);
        } else {
            ASSERT_TRUE(engine.AddVideoClip(q(c.name), 0, stop, 0));
            ASSERT_TRUE(engine.AddAudioClip(q(c.name), 0, stop));
            const MediaFacts f = render(12, "out.mp4");
            EXPECT_NEAR(f.videoDuration, listed, 0.03);
            EXPECT_NEAR(f.audioDuration, listed, 0.03);
        }
    }
}

// An MP4 with its sample tables first, cut short: its pictures are stored
// in another order than shown, and it lists and renders every picture and
// sound wholly in the file, to the frame.
TEST_F(HostileInputs, CutShortMp4WithItsIndexFirstHoldsEveryWholePicture)
{
    ClipOptions o;
    o.seconds = 4;
    o.bFrames = 2;
    o.indexFirst = true;
    ASSERT_TRUE(makeClip(at("whole.mp4"), o));
    std::vector<StoredPacket> packets = storedPackets(at("whole.mp4"), true);
    ASSERT_EQ(packets.size(), 100u);
    for (const StoredPacket& p : storedPackets(at("whole.mp4"), false))
        packets.push_back(p);
    const long size = fileSize(at("whole.mp4"));
    for (int percent : {30, 60, 90}) {
        SCOPED_TRACE(percent);
        const long cut = size * percent / 100;
        const std::string name = "cut" + std::to_string(percent) + ".mp4";
        ASSERT_TRUE(truncateCopy(at("whole.mp4"), at(name), cut));
        double held = 0;
        for (const StoredPacket& p : packets)
            if (p.pos + p.size <= cut)
                held = std::max(held, p.end);
        EXPECT_NEAR(engine.MediaDuration(q(name)), held, 0.005);
        engine.ClearTimeline();
        addWhole(name);
        const MediaFacts f = render(12, "out.mp4");
        EXPECT_NEAR(f.videoDuration, held, 0.02);
    }
}

// A sound file of a few thousandths of a second is a media file: it lists
// with the shortest length the windows keep (a hundredth), and a clip up to
// that stop converts every sample of it.
TEST_F(HostileInputs, SoundOfAFewThousandthsListsAndConvertsWhole)
{
    struct Case
    {
        const char* name;
        int rate;
        int samples;
    };
    const Case cases[] = {{"tiny132.wav", 44100, 132}, {"tiny1.wav", 8000, 1},
                          {"tiny200.wav", 48000, 200}, {"tiny441.wav", 44100, 441}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipOptions o;
        o.video = false;
        o.sampleRate = c.rate;
        o.seconds = double(c.samples) / c.rate;
        ASSERT_TRUE(makeClip(at(c.name), o));
        const double listed = engine.MediaDuration(q(c.name));
        const double kept = std::round(listed * 100) / 100;
        EXPECT_GE(kept, 0.01);
        engine.ClearTimeline();
        ASSERT_TRUE(engine.AddAudioClip(q(c.name), 0, kept)) << engine.lastError().toStdString();
        TempDir out;
        ASSERT_TRUE(engine.Save2WAV(QString::fromStdString(out.path("x.wav")), 2, c.rate, 2));
        ASSERT_TRUE(waitForFinished(engine));
        ASSERT_TRUE(engine.lastJobSucceeded()) << engine.lastError().toStdString();
        EXPECT_NEAR(inspectMedia(out.path("x.wav")).audioDuration * c.rate, c.samples, 0.5);
    }
}

TEST_F(HostileInputs, SampleRatesNoPlayerCouldMeanAreRefused)
{
    ClipOptions sound;
    sound.video = false;
    sound.sampleRate = 8000;
    ASSERT_TRUE(makeClip(at("tone8k.wav"), sound));
    std::string bytes;
    {
        std::ifstream in(at("tone8k.wav"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t fmt = bytes.find("fmt ");
    ASSERT_NE(fmt, std::string::npos);
    bytes[fmt + 12] = 1;   // 1 Hz, and a byte rate to match
    bytes[fmt + 13] = bytes[fmt + 14] = bytes[fmt + 15] = 0;
    bytes[fmt + 16] = 4;
    bytes[fmt + 17] = bytes[fmt + 18] = bytes[fmt + 19] = 0;
    ASSERT_TRUE(writeBytes(at("1hz.wav"), bytes));
    EXPECT_EQ(engine.MediaDuration(q("1hz.wav")), 0.0);
    EXPECT_FALSE(engine.AddAudioClip(q("1hz.wav"), 0, 1));
    EXPECT_NE(engine.lastError().indexOf("Hz"), -1) << engine.lastError().toStdString();
}

// A sound-only file gives black for its sound's length, so a join's length
// is the sum of its clips and each clip's sound plays under its own picture.
TEST_F(HostileInputs, SoundOnlyFileJoinedWithVideo)
{
    ClipOptions tone;
    tone.video = false;
    tone.seconds = 2;
    ClipOptions movie;
    movie.seconds = 2;
    movie.toneStart = 1;   // silent for its first second
    ASSERT_TRUE(makeClip(at("movie.mp4"), movie));
    for (const char* name : {"tone.wav", "tone.mp3", "tone.flac"}) {
        SCOPED_TRACE(name);
        tone.audioEncoder = std::string(name).ends_with(".flac") ? "flac" : "";
        ASSERT_TRUE(makeClip(at(name), tone));
        for (int code : {9, 12}) {
            SCOPED_TRACE(code);
            engine.ClearTimeline();
            addWhole(name);
            addWhole("movie.mp4");
            EXPECT_NEAR(engine.TimelineDuration(), 4.0, 0.06);
            MediaFacts f = render(code, "join.bin");
            EXPECT_NEAR(f.videoDuration, 4.0, 0.1);
            EXPECT_NEAR(f.audioDuration, 4.0, 0.1);
            EXPECT_GT(m_lastSound[0], 0.1);   // the tone under black
            EXPECT_GT(m_lastSound[1], 0.1);
            EXPECT_LT(m_lastSound[2], 0.02);  // the movie's silent second
            EXPECT_GT(m_lastSound[3], 0.1);   // and its tone
            EXPECT_LT(m_lastLuma[0], 40);     // black while the tone plays
        }
    }
}

// Containers that store no pixel shape get square pixels showing the same shape.
TEST_F(HostileInputs, NonSquarePixelsKeepTheirShape)
{
    ClipOptions o;
    o.seconds = 1;
    o.width = 360;
    o.height = 288;
    o.sarNum = 16;
    o.sarDen = 11;
    o.videoEncoder = "libx264";
    ASSERT_TRUE(makeClip(at("pal.mkv"), o));
    const double shape = 360.0 * 16 / 11 / 288;   // 1.82
    for (int code : {14, 16, 6, 7, 8, 10, 15}) {
        SCOPED_TRACE(code);
        engine.ClearTimeline();
        addWhole("pal.mkv");
        MediaFacts f = render(code, "out.bin");
        EXPECT_NEAR(f.displayAspect / shape, 1.0, 0.02) << f.width << "x" << f.height;
    }
}

// Frames larger than an encoder takes are fitted within its limits, shape kept.
TEST_F(HostileInputs, LargeFramesAreFittedToTheEncoder)
{
    // Thin frames past the limits keep the test quick.
    ASSERT_TRUE(makeImage(at("cinema.png"), 4096, 2160));
    ASSERT_TRUE(makeImage(at("wide4k.png"), 4200, 600));
    ASSERT_TRUE(makeImage(at("wide9k.png"), 9000, 600));
    struct Case { const char* name; int code; int movCompressor; double shape; };
    const Case cases[] = {{"cinema.png", 6, 0, 4096.0 / 2160}, {"wide4k.png", 7, 0, 7.0},
                          {"wide4k.png", 10, 9, 7.0},   // svq1
                          {"wide9k.png", 6, 0, 15.0}, {"wide9k.png", 8, 0, 15.0},
                          {"wide9k.png", 15, 0, 15.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.code);
        engine.setSetting("QuickTimeVideoCompressor", c.movCompressor);
        engine.ClearTimeline();
        ASSERT_TRUE(engine.AddVideoClip(q(c.name), 0, 0.08, 0));
        ASSERT_TRUE(engine.AddAudioClip(q(c.name), 0, 0.08));
        MediaFacts f = render(c.code, "out.bin");
        EXPECT_TRUE(f.hasVideo);
        EXPECT_NEAR(f.displayAspect / c.shape, 1.0, 0.02) << f.width << "x" << f.height;
    }
}
