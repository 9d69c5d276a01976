// Rendering through the Qt adapter as a window does: lengths, joins,
// normalisation, stills, silence, events, cancelling and failures.
#include "engine/adapter/VideoEdit.h"
#include "testkit/EngineWait.h"
#include "testkit/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

using namespace testkit;
namespace fs = std::filesystem;

namespace {

class EngineRender : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        ClipOptions a;   // 160x120, 25 fps, 44.1 kHz stereo
        a.seconds = 3.0;
        ASSERT_TRUE(makeClip(s_dir->path("a.mp4"), a));
        ClipOptions b;   // another size, rate, sample rate and channel count
        b.seconds = 2.0;
        b.width = 176;
        b.height = 144;
        b.fpsNum = 30;
        b.sampleRate = 22050;
        b.channels = 1;
        b.luma = 200;
        ASSERT_TRUE(makeClip(s_dir->path("b.avi"), b));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        // Each test writes into a folder of its own, so leftovers show.
        m_out = std::make_unique<TempDir>();
        ASSERT_TRUE(engine.setOutputFormat(8));
        engine.setColorDepth(24);
    }
    static QString in(const std::string& name) { return QString::fromStdString(s_dir->path(name)); }
    QString out(const std::string& name) const { return QString::fromStdString(m_out->path(name)); }
    QStringList outputFolder() const
    {
        return QDir(QString::fromStdString(m_out->root()))
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void addClip(const QString& path, double start, double stop)
    {
        ASSERT_TRUE(engine.AddVideoClip(path, start, stop, 0));
        ASSERT_TRUE(engine.AddAudioClip(path, start, stop));
    }
    // Renders and checks the job succeeded; the output's facts.
    MediaFacts render(const std::string& name)
    {
        EXPECT_TRUE(engine.RenderToFile(out(name))) << engine.lastError().toStdString();
        EXPECT_TRUE(waitForFinished(engine));
        EXPECT_TRUE(engine.lastJobSucceeded()) << engine.lastError().toStdString();
        EXPECT_EQ(outputFolder(), QStringList{QString::fromStdString(name)});
        return inspectMedia(m_out->path(name));
    }
    static void expectInStep(const MediaFacts& f, double fps)
    {
        EXPECT_TRUE(f.hasVideo);
        EXPECT_TRUE(f.hasAudio);
        EXPECT_NEAR(f.audioDuration, f.videoDuration, 1.0 / fps)
            << "audio " << f.audioDuration << " video " << f.videoDuration;
    }

    VideoEdit engine;
    std::unique_ptr<TempDir> m_out;
    static TempDir* s_dir;
};
TempDir* EngineRender::s_dir = nullptr;

} // namespace

TEST_F(EngineRender, TrimmedClipInBothFormats)
{
    for (int code : {8, 12}) {
        SCOPED_TRACE(code);
        m_out = std::make_unique<TempDir>();
        ASSERT_TRUE(engine.setOutputFormat(code));
        engine.ClearTimeline();
        addClip(in("a.mp4"), 0.6, 2.4);
        EXPECT_NEAR(engine.TimelineDuration(), 1.8, 1e-9);
        MediaFacts f = render(code == 8 ? "out.avi" : "out.mp4");
        EXPECT_NEAR(f.videoDuration, 1.8, 0.1);
        expectInStep(f, f.fps);
        EXPECT_EQ(f.container.find(code == 8 ? "avi" : "mp4") != std::string::npos, true) << f.container;
    }
}

TEST_F(EngineRender, SoundIsTrimmedInStepWithThePicture)
{
    // Silence until 1.5 s, then a tone: cut at 1.0 s, the tone starts at 0.5 s.
    ClipOptions o;
    o.seconds = 3.0;
    o.toneStart = 1.5;
    ASSERT_TRUE(makeClip(s_dir->path("late-tone.mp4"), o));
    addClip(in("late-tone.mp4"), 1.0, 3.0);
    MediaFacts f = render("trimmed.avi");
    expectInStep(f, 25);
    const std::string file = m_out->path("trimmed.avi");
    EXPECT_LT(soundLevel(file, 0.05, 0.42), 0.01);
    EXPECT_GT(soundLevel(file, 0.6, 1.9), 0.15);
}

TEST_F(EngineRender, ClipsOfDifferentShapesJoinToTheSumOfTheirRanges)
{
    addClip(in("a.mp4"), 0.5, 2.0);
    addClip(in("b.avi"), 0.0, 1.5);
    MediaFacts f = render("joined.avi");
    // The first clip sets the size, the faster (30 fps) the rate; the
    // second is fitted into it.
    EXPECT_EQ(f.width, 160);
    EXPECT_EQ(f.height, 120);
    EXPECT_NEAR(f.fps, 30, 0.01);
    EXPECT_EQ(f.channels, 2);
    EXPECT_NEAR(f.videoDuration, 3.0, 0.1);
    expectInStep(f, 25);
    // The second clip's flat grey picture shows in the second half.
    EXPECT_NEAR(meanLuma(m_out->path("joined.avi"), 2.5), 200, 20);
}

TEST_F(EngineRender, ClipsOfOneKindJoinInOrderWithTheirRanges)
{
    // Clips of one codec and shape, told apart by their grey level; the
    // decoder may go on from one to the next, the pictures must not mix.
    struct Part { const char* name; int luma; double start, stop; };
    const Part parts[] = {{"g60.mp4", 60, 0.5, 1.5}, {"g200.mp4", 200, 0.0, 1.0},
                          {"g120.mp4", 120, 1.0, 2.0}, {"g60.mp4", 60, 0.2, 1.2},
                          {"g200.mp4", 200, 1.4, 2.4}};
    for (int luma : {60, 200, 120}) {
        ClipOptions o;
        o.seconds = 2.5;
        o.luma = luma;
        ASSERT_TRUE(makeClip(s_dir->path("g" + std::to_string(luma) + ".mp4"), o));
    }
    for (const Part& p : parts)
        addClip(in(p.name), p.start, p.stop);
    MediaFacts f = render("grey.avi");
    EXPECT_NEAR(f.videoDuration, 5.0, 0.1);
    expectInStep(f, 25);
    for (size_t i = 0; i < std::size(parts); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(meanLuma(m_out->path("grey.avi"), double(i) + 0.5), parts[i].luma, 12);
    }
}

TEST_F(EngineRender, WholeClipsOfOneKindJoinInOrderAndHoldTheirLength)
{
    // Whole files: each clip decodes to its end while it is still on show,
    // and the next goes on with its decoder. A transition in the middle
    // makes two clips decode at once.
    struct Part { const char* name; int luma; int transition; };
    const Part parts[] = {{"w40.mp4", 40, -1}, {"w220.mp4", 220, -1}, {"w40.mp4", 40, 0},
                          {"w130.mp4", 130, -1}, {"w220.mp4", 220, -1}};
    for (int luma : {40, 220, 130}) {
        ClipOptions o;
        o.seconds = 1.2;
        o.luma = luma;
        o.videoEncoder = "libx264";   // frame-threaded decoding with delay
        ASSERT_TRUE(makeClip(s_dir->path("w" + std::to_string(luma) + ".mp4"), o));
    }
    const bool transitions = engine.Transitions().Count() > 0;
    double starts[std::size(parts)];
    double at = 0;
    for (size_t i = 0; i < std::size(parts); ++i) {
        const Part& p = parts[i];
        const int transition = transitions ? p.transition : -1;
        const double overlap = transition >= 0 ? 0.4 : 0;
        starts[i] = at;
        ASSERT_TRUE(engine.AddVideoClipWithTransition(in(p.name), 0, 1.2, 0, transition, overlap));
        ASSERT_TRUE(engine.AddAudioClipWithTransition(in(p.name), 0, 1.2, overlap));
        at += 1.2 - overlap;
    }
    EXPECT_NEAR(engine.TimelineDuration(), at, 1e-9);
    MediaFacts f = render("whole.avi");
    EXPECT_NEAR(f.videoDuration, at, 0.1);
    expectInStep(f, 25);
    for (size_t i = 0; i < std::size(parts); ++i) {
        SCOPED_TRACE(i);
        const double from = starts[i] + (i > 0 && parts[i - 1].transition >= 0 && transitions ? 0.45 : 0.05);
        for (double t : {from, starts[i] + 0.7})
            EXPECT_NEAR(meanLuma(m_out->path("whole.avi"), t), parts[i].luma, 12) << t;
    }
}

TEST_F(EngineRender, LikeClipsWithTrimsKeepEveryPictureInOrder)
{
    // Every picture of these clips has a grey level of its own (one clip
    // rising, the other falling), so each picture of the join tells which
    // clip and which of its pictures it came from. Whole clips and trimmed
    // ends, trimmed starts after whole clips: one decoder goes from clip to
    // clip, with or without being drained.
    struct Source { const char* name; int luma, step; std::vector<double> shown; };
    Source up{"up.mp4", 30, 6, {}}, down{"down.mp4", 225, -6, {}};
    for (Source* src : {&up, &down}) {
        ClipOptions o;
        o.seconds = 1.0;
        o.luma = src->luma;
        o.lumaStep = src->step;
        o.videoEncoder = "libx264";   // frame-threaded decoding with delay
        ASSERT_TRUE(makeClip(s_dir->path(src->name), o));
        src->shown = frameLumas(s_dir->path(src->name));
        ASSERT_GE(src->shown.size(), 20u);
    }
    struct Part { const Source& src; double start, stop; };
    const Part parts[] = {{up, 0.2, 0.8},  {down, 0.0, 1.0}, {up, 0.0, 1.0},
                          {down, 0.12, 0.6}, {up, 0.4, 1.0}, {down, 0.0, 1.0}};
    std::vector<double> expected;
    for (const Part& p : parts) {
        addClip(in(p.src.name), p.start, p.stop);
        // Past the file's last picture (its header may claim a little
        // more) the last one holds.
        const int first = int(std::lround(p.start * 25)), last = int(std::lround(p.stop * 25));
        for (int i = first; i < last; ++i)
            expected.push_back(p.src.shown[std::min<size_t>(size_t(i), p.src.shown.size() - 1)]);
    }
    render("order.avi");
    const std::vector<double> got = frameLumas(m_out->path("order.avi"));
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], expected[k], 2.5) << "picture " << k;
}

TEST_F(EngineRender, BarsStayBlackWhereAnEarlierClipFilledTheFrame)
{
    // Pictures reuse the buffers of earlier ones: a narrower clip after one
    // that filled the frame still gets black bars.
    ClipOptions wide;
    wide.width = 320;
    wide.height = 120;
    wide.luma = 230;
    ASSERT_TRUE(makeClip(s_dir->path("wide230.mp4"), wide));
    ASSERT_TRUE(engine.setOutputWidth(640));
    ASSERT_TRUE(engine.setOutputHeight(240));
    addClip(in("wide230.mp4"), 0, 1.0);
    addClip(in("b.avi"), 0, 1.0);
    MediaFacts f = render("bars.avi");
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 240);
    const std::string file = m_out->path("bars.avi");
    EXPECT_GT(regionLuma(file, 0.5, 0.0, 0.0, 0.1, 1.0), 200);
    for (double t : {1.1, 1.5, 1.9}) {
        SCOPED_TRACE(t);
        EXPECT_LT(regionLuma(file, t, 0.0, 0.0, 0.1, 1.0), 30);   // left bar
        EXPECT_LT(regionLuma(file, t, 0.9, 0.0, 1.0, 1.0), 30);   // right bar
        EXPECT_NEAR(regionLuma(file, t, 0.4, 0.2, 0.6, 0.8), 200, 20);
    }
}

TEST_F(EngineRender, ALaterClipGoneBadFailsTheJoinAndLeavesNoFile)
{
    // Clips open ahead of their turn: the failure still ends the render.
    const std::string victim = m_out->path("late-victim.mp4");
    fs::copy_file(s_dir->path("a.mp4"), victim);
    addClip(in("a.mp4"), 0, 1);
    addClip(in("a.mp4"), 1, 2);
    addClip(QString::fromStdString(victim), 0, 1);
    ASSERT_TRUE(writeBytes(victim, "gone"));
    ASSERT_TRUE(engine.RenderToFile(out("failed.avi")));
    ASSERT_TRUE(waitForFinished(engine));
    EXPECT_FALSE(engine.lastJobSucceeded());
    EXPECT_FALSE(engine.lastError().isEmpty());
    EXPECT_EQ(outputFolder(), QStringList{"late-victim.mp4"});
}

TEST_F(EngineRender, OutputSizeSettingFitsThePictureKeepingItsShape)
{
    ASSERT_TRUE(engine.setOutputWidth(320));
    ASSERT_TRUE(engine.setOutputHeight(120));
    addClip(in("b.avi"), 0, 1);
    MediaFacts f = render("wide.avi");
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.height, 120);
    expectInStep(f, 30);
}

TEST_F(EngineRender, StillPictureHoldsForItsRange)
{
    ASSERT_TRUE(makeImage(s_dir->path("grey.png"), 120, 90, 60));
    addClip(in("grey.png"), 0.5, 2.5);
    MediaFacts f = render("still.avi");
    EXPECT_NEAR(f.videoDuration, 2.0, 0.1);
    expectInStep(f, f.fps);
    const double expected = meanLuma(s_dir->path("grey.png"), 0);
    for (double t : {0.1, 1.0, 1.9})
        EXPECT_NEAR(meanLuma(m_out->path("still.avi"), t), expected, 8) << t;
}

TEST_F(EngineRender, VideoWithoutSoundGetsSilenceOfItsLength)
{
    ClipOptions o;
    o.audio = false;
    o.seconds = 2.0;
    ASSERT_TRUE(makeClip(s_dir->path("mute.mp4"), o));
    addClip(in("mute.mp4"), 0, 2.0);
    MediaFacts f = render("mute.avi");
    EXPECT_NEAR(f.videoDuration, 2.0, 0.1);
    expectInStep(f, 25);
}

TEST_F(EngineRender, TransitionOverlapsTheClips)
{
    if (engine.Transitions().Count() == 0)
        GTEST_SKIP() << "no transitions in this build";
    ASSERT_TRUE(engine.AddVideoClipWithTransition(in("a.mp4"), 0, 2, 0, 0, 1.0));
    ASSERT_TRUE(engine.AddAudioClipWithTransition(in("a.mp4"), 0, 2, 1.0));
    ASSERT_TRUE(engine.AddVideoClipWithTransition(in("b.avi"), 0, 2, 0, -1, 0));
    ASSERT_TRUE(engine.AddAudioClipWithTransition(in("b.avi"), 0, 2, 0));
    EXPECT_NEAR(engine.TimelineDuration(), 3.0, 1e-9);
    MediaFacts f = render("overlap.avi");
    EXPECT_NEAR(f.videoDuration, 3.0, 0.1);
    expectInStep(f, 25);
}

TEST_F(EngineRender, AcrossATransitionTheFirstClipTurnsIntoTheSecond)
{
    // A dark clip into a light one: over the overlap each picture shows
    // less of the first and more of the second, so its mean grey rises
    // from the dark clip's to the light one's and never falls back.
    if (engine.Transitions().Count() == 0)
        GTEST_SKIP() << "no transitions in this build";
    constexpr int kDark = 30, kLight = 220;
    for (int luma : {kDark, kLight}) {
        ClipOptions o;
        o.seconds = 2.0;
        o.luma = luma;
        ASSERT_TRUE(makeClip(s_dir->path("flat" + std::to_string(luma) + ".mp4"), o));
    }
    const QString dark = in("flat30.mp4"), light = in("flat220.mp4");
    // Wipes of several shapes, a slide and a fade.
    for (int number : {3, 13, 27, 43, 67}) {
        SCOPED_TRACE(engine.Transitions().Name(number).toStdString());
        engine.ClearTimeline();
        ASSERT_TRUE(engine.AddVideoClipWithTransition(dark, 0, 2, 0, number, 1.0));
        ASSERT_TRUE(engine.AddAudioClipWithTransition(dark, 0, 2, 1.0));
        ASSERT_TRUE(engine.AddVideoClipWithTransition(light, 0, 2, 0, -1, 1.0));
        ASSERT_TRUE(engine.AddAudioClipWithTransition(light, 0, 2, 0));
        const std::string name = "turn" + std::to_string(number) + ".avi";
        m_out = std::make_unique<TempDir>();
        render(name);
        const std::vector<double> got = frameLumas(m_out->path(name));
        // 25 fps: the dark clip alone for pictures 0-24, the overlap 25-49,
        // the light clip alone for 50-74.
        ASSERT_EQ(got.size(), 75u);
        std::vector<double> share;   // of the light clip in each picture, 0..1
        for (double l : got)
            share.push_back((l - kDark) / (kLight - kDark));
        std::string shares;
        for (size_t k = 24; k <= 50; ++k)
            shares += " " + std::to_string(int(std::lround(share[k] * 100)));
        SCOPED_TRACE("light share in % of pictures 24-50:" + shares);
        EXPECT_NEAR(share[24], 0, 0.02);
        EXPECT_NEAR(share[50], 1, 0.02);
        EXPECT_LT(share[25], 0.2) << "the overlap starts on the first clip";
        EXPECT_GT(share[49], 0.8) << "the overlap ends on the second clip";
        for (size_t k = 25; k < 50; ++k)
            EXPECT_GE(share[k], share[k - 1] - 0.02) << "picture " << k;
    }
}

TEST_F(EngineRender, EventsComeAfterTheCallAndANewRenderMayStartInTheHandler)
{
    addClip(in("a.mp4"), 0, 1);
    bool returned = false;
    int finished = 0, early = 0, progress = 0;
    bool secondStarted = false;
    QObject::connect(&engine, &IVideoEdit::RenderProgress, [&](double pos, double total) {
        early += returned ? 0 : 1;
        ++progress;
        EXPECT_GT(total, 0);
        EXPECT_LE(pos, total + 1e-9);
    });
    QObject::connect(&engine, &IVideoEdit::RenderFinished, [&] {
        early += returned ? 0 : 1;
        if (++finished == 1)
            secondStarted = engine.RenderToFile(out("second.avi"));
    });
    ASSERT_TRUE(engine.RenderToFile(out("first.avi")));
    returned = true;
    ASSERT_TRUE(waitForFinished(engine));   // the first
    ASSERT_TRUE(secondStarted) << engine.lastError().toStdString();
    ASSERT_TRUE(waitForFinished(engine));   // the second
    deliverPosted();
    EXPECT_EQ(early, 0);
    EXPECT_EQ(finished, 2);
    EXPECT_GE(progress, 2);
    EXPECT_TRUE(engine.lastJobSucceeded());
    QStringList files = outputFolder();
    files.sort();
    EXPECT_EQ(files, (QStringList{"first.avi", "second.avi"}));
}

TEST_F(EngineRender, CancelLeavesNoFileAndNoEvent)
{
    ClipOptions o;
    o.seconds = 20;
    o.width = 320;
    o.height = 240;
    ASSERT_TRUE(makeClip(s_dir->path("long.mp4"), o));
    addClip(in("long.mp4"), 0, 20);
    int finished = 0, progressAfterCancel = 0;
    bool cancelled = false;
    auto progress = QObject::connect(&engine, &IVideoEdit::RenderProgress, [&](double, double) {
        if (cancelled) {
            ++progressAfterCancel;
            return;
        }
        engine.CancelRender();   // at the first sign of work
        cancelled = true;
    });
    auto ends = QObject::connect(&engine, &IVideoEdit::RenderFinished, [&] { ++finished; });
    ASSERT_TRUE(engine.RenderToFile(out("cancelled.avi")));
    ASSERT_TRUE(runUntil([&] { return cancelled || finished > 0; }, "the first RenderProgress"));
    deliverPosted();   // the cancel joined the worker: all it sent is here now
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(progressAfterCancel, 0);
    EXPECT_TRUE(outputFolder().isEmpty()) << outputFolder().join(", ").toStdString();
    EXPECT_FALSE(engine.isRendering());

    // The engine renders again afterwards.
    QObject::disconnect(progress);
    QObject::disconnect(ends);
    engine.ClearTimeline();
    addClip(in("a.mp4"), 0, 0.5);
    render("after.avi");
}

TEST_F(EngineRender, CancelAfterTheEndBeforeItsEventLeavesNoFile)
{
    // The job writes its file while this thread is busy elsewhere, so its
    // RenderFinished is still queued when CancelRender comes: to the window
    // the render was cancelled, so no file and no event. (Should the cancel
    // come between the file and the end, the worker removes the file itself:
    // the same outcome.)
    addClip(in("a.mp4"), 0, 0.5);
    int finished = 0;
    QObject::connect(&engine, &IVideoEdit::RenderFinished, [&] { ++finished; });
    ASSERT_TRUE(engine.RenderToFile(out("late.avi")));
    const QString written = out("late.avi");
    ASSERT_TRUE(pollUntil([&] { return QFile::exists(written); }, "the rendered file"));
    engine.CancelRender();
    deliverPosted();
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(outputFolder().isEmpty()) << outputFolder().join(", ").toStdString();

    // A cancel after the end was announced (a window closing) keeps the file.
    render("kept.avi");
    engine.CancelRender();
    EXPECT_EQ(outputFolder(), QStringList{"kept.avi"});
}

TEST_F(EngineRender, DestroyingTheEngineMidRenderLeavesNoFile)
{
    auto doomed = std::make_unique<VideoEdit>();
    ASSERT_TRUE(doomed->setOutputFormat(8));
    ASSERT_TRUE(doomed->AddVideoClip(in("a.mp4"), 0, 3));
    ASSERT_TRUE(doomed->AddAudioClip(in("a.mp4"), 0, 3));
    ASSERT_TRUE(doomed->RenderToFile(out("gone.avi")));
    doomed.reset();
    deliverPosted();
    EXPECT_TRUE(outputFolder().isEmpty());
}

TEST_F(EngineRender, OutputOverAnInputIsRefused)
{
    const std::string copy = m_out->path("input.mp4");
    fs::copy_file(s_dir->path("a.mp4"), copy);
    fs::create_symlink(copy, m_out->path("link.avi"));
    const long size = fileSize(copy);
    addClip(QString::fromStdString(copy), 0, 1);
    int finished = 0;
    QObject::connect(&engine, &IVideoEdit::RenderFinished, [&] { ++finished; });
    for (const std::string& target : {copy, m_out->path("link.avi"), m_out->path("../" +
             fs::path(m_out->root()).filename().string() + "/input.mp4")}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(engine.RenderToFile(QString::fromStdString(target)));
        EXPECT_FALSE(engine.Save2WAV(QString::fromStdString(target), 2, 44100, 2));
    }
    deliverPosted();
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(fileSize(copy), size);
    EXPECT_NEAR(meanLuma(copy, 0.5), meanLuma(s_dir->path("a.mp4"), 0.5), 1e-9);
}

TEST_F(EngineRender, RefusedRendersStartNothing)
{
    int finished = 0;
    QObject::connect(&engine, &IVideoEdit::RenderFinished, [&] { ++finished; });
    EXPECT_FALSE(engine.RenderToFile(out("empty.avi")));   // empty timeline
    addClip(in("a.mp4"), 0, 1);
    EXPECT_FALSE(engine.RenderToFile(out("no/such/folder/x.avi")));
    EXPECT_FALSE(engine.RenderToFile(QString::fromStdString(m_out->root())));   // a folder
    EXPECT_FALSE(engine.RenderToFile(QString()));
    deliverPosted();
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(outputFolder().isEmpty());
}

// A transition number outside the list is refused, while the same clip's
// sound is taken: rows that disagree are refused at once with a reason, never
// rendered into a file that does not hold the timeline.
TEST_F(EngineRender, ARefusedTransitionLeavesRowsThatAreRefused)
{
    struct Case
    {
        const char* name;
        int refusedAt;     // which clip carries the bad number
        int clips;
        int transition;
    };
    const Case cases[] = {
        {"one clip, 70", 0, 1, 70},        {"one clip, -5", 0, 1, -5},
        {"first of two, 1000", 0, 2, 1000}, {"second of three, 70", 1, 3, 70},
        {"last of two, -2", 1, 2, -2},
    };
    int finished = 0;
    QObject::connect(&engine, &IVideoEdit::RenderFinished, [&] { ++finished; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.ClearTimeline();
        for (int i = 0; i < c.clips; ++i) {
            const bool bad = i == c.refusedAt;
            EXPECT_EQ(engine.AddVideoClipWithTransition(in("a.mp4"), 0, 1, 0, bad ? c.transition : -1,
                                                        bad ? 0.5 : 0),
                      !bad);
            EXPECT_TRUE(engine.AddAudioClipWithTransition(in("a.mp4"), 0, 1, bad ? 0.5 : 0));
        }
        EXPECT_FALSE(engine.RenderToFile(out("rows.avi")));
        EXPECT_TRUE(engine.lastError().contains("rows disagree")) << engine.lastError().toStdString();
        deliverPosted();
        EXPECT_EQ(finished, 0);
        EXPECT_TRUE(outputFolder().isEmpty());
    }
    // The same timeline without the bad number renders.
    engine.ClearTimeline();
    addClip(in("a.mp4"), 0, 1);
    addClip(in("a.mp4"), 0, 1);
    EXPECT_NEAR(render("rows.avi").videoDuration, 2.0, 0.05);
}

TEST_F(EngineRender, FailureIsReportedOnceAndLeavesNoFile)
{
    // The input turns bad between building the timeline and rendering it.
    const std::string victim = m_out->path("victim.mp4");
    fs::copy_file(s_dir->path("a.mp4"), victim);
    addClip(QString::fromStdString(victim), 0, 1);
    ASSERT_TRUE(writeBytes(victim, "gone"));
    int finished = 0;
    bool succeeded = true;
    QString reason;
    QObject::connect(&engine, &IVideoEdit::RenderFinished, [&](bool ok, const QString& why) {
        ++finished;
        succeeded = ok;
        reason = why;
    });
    ASSERT_TRUE(engine.RenderToFile(out("failed.avi")));
    ASSERT_TRUE(waitForFinished(engine));
    deliverPosted();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(reason, engine.lastError());
    EXPECT_FALSE(engine.lastJobSucceeded());
    EXPECT_EQ(outputFolder(), QStringList{"victim.mp4"});
}

TEST_F(EngineRender, ExportWritesSoundOnly)
{
    addClip(in("b.avi"), 0.5, 1.5);
    ASSERT_TRUE(engine.Save2WAV(out("sound.wav"), 2, 44100, 2)) << engine.lastError().toStdString();
    ASSERT_TRUE(waitForFinished(engine));
    ASSERT_TRUE(engine.lastJobSucceeded()) << engine.lastError().toStdString();
    MediaFacts f = inspectMedia(m_out->path("sound.wav"));
    EXPECT_FALSE(f.hasVideo);
    EXPECT_TRUE(f.hasAudio);
    EXPECT_EQ(f.sampleRate, 44100);
    EXPECT_EQ(f.channels, 2);
    EXPECT_NEAR(f.audioDuration, 1.0, 0.02);
}
