// What the engine accepts as input: lengths, clip ranges, damaged and
// foreign files, stills, files without sound, unusual names.
#include "engine/adapter/VideoEdit.h"
#include "testkit/EngineWait.h"
#include "testkit/MediaFixtures.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>

using namespace testkit;

namespace {

// The length ffmpeg's own remux of a file claims in its header: its
// packets copied into a file written to disk; -1 when that failed. Counted
// from 0 on the file's clock: ffmpeg counts a WebM from its first Opus
// block, timed the pre-skip its decoder drops (7 ms) before 0, where the
// first sample played and the first picture are.
double remuxedLength(const std::string& from, const std::string& to)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-i", QString::fromStdString(from), "-c", "copy",
                            QString::fromStdString(to)});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0)
        return -1;
    double before = 0;
    const InputPtr in = openInput(to);
    if (in && in->start_time != AV_NOPTS_VALUE)
        before = std::max(0.0, -double(in->start_time) / AV_TIME_BASE);
    return inspectMedia(to).duration - before;
}

class EngineInputs : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        ClipOptions o;
        o.seconds = 2.0;
        ASSERT_TRUE(makeClip(s_dir->path("clip.mp4"), o));
        ClipOptions audioOnly;
        audioOnly.video = false;
        ASSERT_TRUE(makeClip(s_dir->path("sound.wav"), audioOnly));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString path(const std::string& name) { return QString::fromStdString(s_dir->path(name)); }

    VideoEdit engine;
    static TempDir* s_dir;
};
TempDir* EngineInputs::s_dir = nullptr;

} // namespace

TEST_F(EngineInputs, LengthOfMediaFiles)
{
    EXPECT_NEAR(engine.MediaDuration(path("clip.mp4")), 2.0, 0.05);
    EXPECT_NEAR(engine.MediaDuration(path("sound.wav")), 2.0, 0.05);
}

TEST_F(EngineInputs, UnusableFilesGiveZeroAndRefuseClips)
{
    const std::string clip = s_dir->path("clip.mp4");
    ASSERT_TRUE(writeBytes(s_dir->path("empty.mp4"), ""));
    ASSERT_TRUE(writeBytes(s_dir->path("text.mp4"), std::string(4000, 'q') + " not media at all\n"));
    ASSERT_TRUE(truncateCopy(clip, s_dir->path("truncated.mp4"), fileSize(clip) / 2));
    ASSERT_TRUE(truncateCopy(clip, s_dir->path("header-only.mp4"), 200));
    // Lists that would make the reader open other files.
    ASSERT_TRUE(writeBytes(s_dir->path("list.m3u8"),
                           "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nclip.mp4\n#EXT-X-ENDLIST\n"));
    ASSERT_TRUE(writeBytes(s_dir->path("list.ffconcat"), "ffconcat version 1.0\nfile 'clip.mp4'\n"));

    for (const char* name : {"missing.mp4", "empty.mp4", "text.mp4", "truncated.mp4",
                             "header-only.mp4", "list.m3u8", "list.ffconcat", ""}) {
        SCOPED_TRACE(name);
        const QString p = *name ? path(name) : QString();
        EXPECT_EQ(engine.MediaDuration(p), 0.0);
        EXPECT_FALSE(engine.AddVideoClip(p, 0, 1, 0));
        EXPECT_FALSE(engine.AddAudioClip(p, 0, 1));
    }
    EXPECT_EQ(engine.MediaDuration(QString::fromStdString(s_dir->root())), 0.0);   // a folder
    EXPECT_EQ(engine.TimelineDuration(), 0.0);
}

TEST_F(EngineInputs, ClipRangesAreChecked)
{
    struct Case
    {
        double start, stop;
        bool accepted;
    };
    const Case cases[] = {
        {0, 2.0, true},  {0.5, 1.5, true}, {0, 2.004, true},   // a length rounded to 2 decimals
        {1, 1, false},   {1.5, 1, false},  {-0.5, 1, false},  {0, 2.5, false}, {3, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.stop);
        engine.ClearTimeline();
        EXPECT_EQ(engine.AddVideoClip(path("clip.mp4"), c.start, c.stop), c.accepted);
        EXPECT_EQ(engine.AddAudioClip(path("clip.mp4"), c.start, c.stop), c.accepted);
    }
}

TEST_F(EngineInputs, SoundFileGivesBlackAndSilentVideoHasSilence)
{
    // Both rows keep the clip, so later clips stay in step.
    EXPECT_TRUE(engine.AddVideoClip(path("sound.wav"), 0, 1));
    EXPECT_TRUE(engine.AddAudioClip(path("sound.wav"), 0, 1));
    EXPECT_NEAR(engine.TimelineDuration(), 1.0, 1e-9);

    ClipOptions silent;
    silent.audio = false;
    ASSERT_TRUE(makeClip(s_dir->path("silent.avi"), silent));
    engine.ClearTimeline();
    EXPECT_TRUE(engine.AddVideoClip(path("silent.avi"), 0, 1.5));
    EXPECT_TRUE(engine.AddAudioClip(path("silent.avi"), 0, 1.5));
    EXPECT_NEAR(engine.TimelineDuration(), 1.5, 1e-9);
}

TEST_F(EngineInputs, StillsLastFiveSecondsAndTakeAnyRangeWithin)
{
    for (const char* name : {"still.jpg", "still.png", "still.bmp", "still.gif"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(makeImage(s_dir->path(name), 96, 64));
        EXPECT_DOUBLE_EQ(engine.MediaDuration(path(name)), 5.0);
        engine.ClearTimeline();
        EXPECT_TRUE(engine.AddVideoClip(path(name), 1.0, 4.5));
        EXPECT_TRUE(engine.AddAudioClip(path(name), 1.0, 4.5));
        EXPECT_FALSE(engine.AddVideoClip(path(name), 0, 6));
        EXPECT_NEAR(engine.TimelineDuration(), 3.5, 1e-9);
    }
}

TEST_F(EngineInputs, NamesWithSpacesAndNonAsciiLetters)
{
    const std::string odd = s_dir->path("my clip ä ö é 日本 %d+1@2.mp4");
    ClipOptions o;
    o.seconds = 1.0;
    ASSERT_TRUE(makeClip(s_dir->path("plain.mp4"), o));
    ASSERT_TRUE(QFile::rename(path("plain.mp4"), QString::fromStdString(odd)));
    const QString p = QString::fromStdString(odd);
    EXPECT_NEAR(engine.MediaDuration(p), 1.0, 0.05);
    EXPECT_TRUE(engine.AddVideoClip(p, 0, 1));
    EXPECT_TRUE(engine.AddAudioClip(p, 0, 1));

    // A picture whose name looks like a numbered sequence is still one file.
    ASSERT_TRUE(makeImage(s_dir->path("tmp.png"), 32, 32));
    ASSERT_TRUE(QFile::rename(path("tmp.png"), path("frame %03d.png")));
    EXPECT_DOUBLE_EQ(engine.MediaDuration(path("frame %03d.png")), 5.0);
}

TEST_F(EngineInputs, TransitionNumbersOutsideTheListAreRefused)
{
    const int count = int(engine.Transitions().Count());
    EXPECT_FALSE(engine.AddVideoClipWithTransition(path("clip.mp4"), 0, 1, 0, count, 1));
    EXPECT_FALSE(engine.AddVideoClipWithTransition(path("clip.mp4"), 0, 1, 0, -2, 1));
    EXPECT_TRUE(engine.AddVideoClipWithTransition(path("clip.mp4"), 0, 1, 0, -1, 1));
    EXPECT_NEAR(engine.TimelineDuration(), 1.0, 1e-9);
}

TEST_F(EngineInputs, TimelineLengthTakesOverlapsOff)
{
    if (engine.Transitions().Count() == 0)
        GTEST_SKIP() << "no transitions in this build";
    // 2 + 2 + 2 with a 0.5 s transition between the first two; the last
    // clip's transition leads nowhere and is ignored.
    engine.AddVideoClipWithTransition(path("clip.mp4"), 0, 2, 0, 0, 0.5);
    engine.AddVideoClipWithTransition(path("clip.mp4"), 0, 2, 0, -1, 0);
    engine.AddVideoClipWithTransition(path("clip.mp4"), 0, 2, 0, 3, 1.0);
    EXPECT_NEAR(engine.TimelineDuration(), 5.5, 1e-9);
    // A transition longer than the clips is held to the shorter clip.
    engine.ClearTimeline();
    engine.AddVideoClipWithTransition(path("clip.mp4"), 0, 2, 0, 1, 10);
    engine.AddVideoClipWithTransition(path("clip.mp4"), 0, 1, 0, -1, 0);
    EXPECT_NEAR(engine.TimelineDuration(), 2.0, 1e-9);
}

// Matroska and WebM written into a pipe or as a live stream, as recorders
// write them, carry no length in their header. They list as long as
// ffmpeg's remux of them to disk says, and their ranges render.
TEST_F(EngineInputs, StreamedMatroskaAndWebmAreMeasuredAndRender)
{
    ClipOptions mkv;   // MPEG-4 pictures, AAC sound
    mkv.seconds = 3.0;
    mkv.audioEncoder = "aac";
    ClipOptions webm = mkv;
    webm.videoEncoder = "libvpx";
    webm.audioEncoder = "libopus";
    webm.sampleRate = 48000;
    ClipOptions mka = mkv;
    mka.video = false;
    mka.audioEncoder = "libvorbis";
    ClipOptions longMkv = mkv;   // 2.6 MB: measured from its last stretch, not read whole
    longMkv.seconds = 48.0;
    longMkv.audioEncoder = "libvorbis";
    struct Case
    {
        const char* name;
        ClipOptions options;
        double from, to;   // a range rendered
    };
    const Case cases[] = {
        {"piped.mkv", mkv, 1.0, 2.5},
        {"live.webm", webm, 1.0, 2.5},
        {"piped.mka", mka, 1.0, 2.5},
        {"long piped.mkv", longMkv, 44.0, 46.0},
    };
    ASSERT_TRUE(engine.setOutputFormat(12));   // MP4
    engine.setColorDepth(24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        ClipOptions o = c.options;
        o.streamed = true;
        const std::string streamed = s_dir->path(c.name);
        ASSERT_TRUE(makeClip(streamed, o, &why)) << why;
        ASSERT_FALSE(inspectMedia(streamed).duration > 0) << "the header claims a length";
        // Matroska times are whole milliseconds, and a remux of WebM moves
        // its pictures by one where Opus starts before them: a hundredth.
        const double remuxed = remuxedLength(streamed, s_dir->path(std::string("remuxed ") + c.name));
        ASSERT_NEAR(remuxed, o.seconds, 0.05);
        const QString p = QString::fromStdString(streamed);
        const double listed = engine.MediaDuration(p);
        EXPECT_NEAR(listed, remuxed, 0.01);

        // A range, and the whole file as the window lists it, render to their length.
        const struct
        {
            double from, to;
        } ranges[] = {{c.from, c.to}, {0, std::round(listed * 100) / 100}};
        for (const auto& r : ranges) {
            SCOPED_TRACE(testing::Message() << r.from << ".." << r.to);
            engine.ClearTimeline();
            ASSERT_TRUE(engine.AddVideoClip(p, r.from, r.to, 0));
            ASSERT_TRUE(engine.AddAudioClip(p, r.from, r.to));
            const std::string out = s_dir->path(std::string("out ") + c.name + std::to_string(r.from) + ".mp4");
            ASSERT_TRUE(engine.RenderToFile(QString::fromStdString(out)));
            ASSERT_TRUE(waitForFinished(engine));
            ASSERT_TRUE(engine.lastJobSucceeded()) << engine.lastError().toStdString();
            const MediaFacts f = inspectMedia(out);
            EXPECT_NEAR(f.videoDuration, r.to - r.from, 0.041);   // one output picture
            EXPECT_NEAR(f.audioDuration, r.to - r.from, 0.03);
            const double middle = (r.to - r.from) / 2;
            EXPECT_GT(soundLevel(out, middle - 0.2, middle + 0.2), 0.1);
        }
    }
}
