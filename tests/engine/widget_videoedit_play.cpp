// Play and Stop through the engine as the windows call them: the picture
// ticks arrive as FrameTick, and Stop or a timeline rebuilt during playback
// ends the old playback (no tick of it follows).

#include "engine/adapter/VideoEdit.h"
#include "testkit/EngineWait.h"
#include "testkit/MediaFixtures.h"

#include <QEventLoop>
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

} // namespace
