// Play and Stop through the engine as the windows call them: the picture
// ticks arrive as FrameTick, and Stop or a timeline rebuilt during playback
// ends the old playback (no tick of it follows).

#include "engine/adapter/VideoEdit.h"
#include "testkit/EngineWait.h"
#include "testkit/MediaFixtures.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace testkit;

namespace {

class VideoEditPlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        still = dir.filePath("still.png").toStdString();
        ASSERT_TRUE(makeImage(still, 160, 120, 90));
        area.resize(160, 120);
        engine.setDisplayArea(&area);
        QObject::connect(&engine, &IVideoEdit::FrameTick, [this](double) { ++ticks; });
    }

    void buildTimeline()
    {
        engine.ClearTimeline();
        ASSERT_TRUE(engine.AddVideoClip(QString::fromStdString(still), 0, 5, 0));
        ASSERT_TRUE(engine.AddAudioClip(QString::fromStdString(still), 0, 5));
    }

    QTemporaryDir dir;
    std::string still;
    QWidget area;
    VideoEdit engine;
    int ticks = 0;
};

TEST_F(VideoEditPlay, StopEndsThePlayback)
{
    buildTimeline();
    engine.Play();
    ASSERT_TRUE(runUntil([&] { return ticks > 0; }));
    engine.Stop();
    deliverPosted();
    const int after = ticks;
    pumpEvents(400);   // a playback still running would tick every 10 ms
    EXPECT_EQ(ticks, after);
}

TEST_F(VideoEditPlay, RebuildingTheTimelineStopsTheOldPlayback)
{
    buildTimeline();
    engine.Play();
    ASSERT_TRUE(runUntil([&] { return ticks > 0; }));
    engine.ClearTimeline();
    deliverPosted();
    const int after = ticks;
    pumpEvents(400);   // a playback still running would tick every 10 ms
    EXPECT_EQ(ticks, after);
    EXPECT_EQ(engine.TimelineDuration(), 0.0);
}

TEST_F(VideoEditPlay, PlayWithoutAreaOrTimelineIsHarmless)
{
    engine.setDisplayArea(nullptr);
    engine.Play();          // empty timeline: nothing plays
    engine.Stop();
    buildTimeline();
    engine.Play();          // no area: plays unseen
    ASSERT_TRUE(runUntil([&] { return ticks > 0; }));
    engine.Stop();
}

// A preview that cannot start, or whose file fails while it plays, ends
// with PlayFailed and its reason, after Play() has returned; a refusal
// overtaken by Stop() or a new timeline is not told.
TEST_F(VideoEditPlay, AFailedPreviewIsToldWithItsReason)
{
    QStringList failures;
    QObject::connect(&engine, &IVideoEdit::PlayFailed,
                     [&](const QString& reason) { failures << reason; });
    engine.ClearTimeline();
    engine.Play();   // nothing to play
    EXPECT_TRUE(failures.isEmpty());
    ASSERT_TRUE(runUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QStringList{engine.lastError()});
    EXPECT_FALSE(failures.first().isEmpty());

    failures.clear();
    engine.Play();
    engine.Stop();
    pumpEvents(100);
    EXPECT_TRUE(failures.isEmpty());

    // The file goes after its clips were added.
    const QString clip = dir.filePath("clip.mp4");
    ClipOptions o;
    o.seconds = 1;
    std::string why;
    ASSERT_TRUE(makeClip(clip.toStdString(), o, &why)) << why;
    ASSERT_TRUE(engine.AddVideoClip(clip, 0, 1, 0));
    ASSERT_TRUE(engine.AddAudioClip(clip, 0, 1));
    ASSERT_TRUE(QFile::remove(clip));
    engine.Play();
    ASSERT_TRUE(runUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures.size(), 1);
    EXPECT_FALSE(failures.first().isEmpty());
}

} // namespace
