// Preview playback under the offscreen platform: it plays the built timeline
// to its end inside the display area, stops when told, and neither a missing
// area nor a missing sound device is an error.

#include "engine/adapter/PreviewPlayer.h"
#include "testkit/EngineWait.h"
#include "testkit/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace testkit;

namespace {

struct Recorder
{
    std::vector<double> ticks;
    int finished = 0;
    int failed = 0;
    QString reason;
    explicit Recorder(PreviewPlayer& player)
    {
        QObject::connect(&player, &PreviewPlayer::tick, [this](double t) { ticks.push_back(t); });
        QObject::connect(&player, &PreviewPlayer::finished, [this](bool ok, const QString& why) {
            ++finished;
            failed += ok ? 0 : 1;
            reason = why;
        });
    }
};

// A player showing its pictures in an area of the given size, recorded.
struct ShownPreview
{
    QWidget area;
    PreviewPlayer player;
    Recorder rec{player};
    ShownPreview(int width, int height)
    {
        area.resize(width, height);
        area.show();
        player.setArea(&area);
    }
};

class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(testkit::makeImage(path("a.png"), 160, 90, 40));
        ASSERT_TRUE(testkit::makeImage(path("b.png"), 160, 90, 200));
    }
    std::string path(const char* name) const { return QDir(m_dir.path()).filePath(name).toStdString(); }

    // Two stills of 1 s joined by effect 27 lasting 0.5 s: 1.5 s of preview.
    Timeline stills()
    {
        Timeline t;
        std::string why;
        EXPECT_TRUE(t.addVideo(path("a.png"), 0, 1, 27, 0.5, why)) << why;
        EXPECT_TRUE(t.addVideo(path("b.png"), 0, 1, -1, 0.5, why)) << why;
        return t;
    }
    // A 3 s clip with moving bars and a tone.
    Timeline clipWithSound()
    {
        Timeline t;
        std::string why;
        testkit::ClipOptions clip;
        clip.seconds = 3.0;
        EXPECT_TRUE(testkit::makeClip(path("clip.mp4"), clip, &why)) << why;
        EXPECT_TRUE(t.addVideo(path("clip.mp4"), 0, 3, -1, 0, why)) << why;
        EXPECT_TRUE(t.addAudio(path("clip.mp4"), 0, 3, 0, why)) << why;
        return t;
    }

    QTemporaryDir m_dir;
};

TEST_F(PreviewTest, PlaysStillsWithATransitionToTheEndInsideTheArea)
{
    ShownPreview preview(320, 180);
    QWidget& area = preview.area;
    PreviewPlayer& player = preview.player;
    Recorder& rec = preview.rec;
    std::string why;
    const Timeline timeline = stills();
    ASSERT_TRUE(player.start(timeline, why)) << why;
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(runUntil([&] { return rec.finished > 0; }));

    EXPECT_EQ(rec.finished, 1);
    EXPECT_FALSE(player.isPlaying());
    ASSERT_GE(rec.ticks.size(), size_t(2));
    EXPECT_TRUE(std::is_sorted(rec.ticks.begin(), rec.ticks.end()));
    EXPECT_NEAR(rec.ticks.back(), 1.5, 0.05);   // the stills lasted their clips' lengths
    ASSERT_NE(player.display(), nullptr);
    EXPECT_EQ(player.display()->parentWidget(), &area);
    EXPECT_EQ(player.display()->geometry(), area.rect());
    // The last picture shown stays: the second still, grey 200, fills the middle.
    const QImage shown = player.display()->grab().toImage();
    const QRgb middle = shown.pixel(shown.width() / 2, shown.height() / 2);
    EXPECT_NEAR(qGray(middle), 200, 6);
    area.resize(400, 300);
    EXPECT_EQ(player.display()->geometry(), area.rect());

    // A preview of nothing (a row that is no clip: nothing could be added)
    // shows black, not that picture.
    player.start(Timeline(), why);
    player.stop();
    const QImage blank = player.display()->grab().toImage();
    EXPECT_EQ(qGray(blank.pixel(blank.width() / 2, blank.height() / 2)), 0);
}

TEST_F(PreviewTest, StopEndsPlaybackAndNothingFollows)
{
    QWidget area;
    area.resize(320, 240);
    PreviewPlayer player;
    player.setArea(&area);
    Recorder rec(player);
    std::string why;
    ASSERT_TRUE(player.start(clipWithSound(), why)) << why;
    ASSERT_TRUE(runUntil([&] { return !rec.ticks.empty(); }));
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    const size_t ticks = rec.ticks.size();
    pumpEvents(300);   // a playback still running would tick every 10 ms
    EXPECT_EQ(rec.ticks.size(), ticks);
    EXPECT_EQ(rec.finished, 0);
    player.stop();   // a second stop is harmless
}

TEST_F(PreviewTest, WithoutAnAreaThePreviewPlaysUnseen)
{
    PreviewPlayer player;
    Recorder rec(player);
    std::string why;
    ASSERT_TRUE(player.start(clipWithSound(), why)) << why;
    ASSERT_TRUE(runUntil([&] { return rec.finished > 0; }));
    EXPECT_EQ(player.display(), nullptr);
    EXPECT_NEAR(rec.ticks.back(), 3.0, 0.05);
}

TEST_F(PreviewTest, StartingAgainStopsTheRunningPlaybackFirst)
{
    QWidget area;
    area.resize(160, 120);
    PreviewPlayer player;
    player.setArea(&area);
    Recorder rec(player);
    std::string why;
    ASSERT_TRUE(player.start(clipWithSound(), why)) << why;
    ASSERT_TRUE(runUntil([&] { return !rec.ticks.empty(); }));
    ASSERT_TRUE(player.start(stills(), why)) << why;
    ASSERT_TRUE(runUntil([&] { return rec.finished > 0; }));
    pumpEvents(200);   // a second end would come from the 10 ms timer
    EXPECT_EQ(rec.finished, 1);
    EXPECT_NEAR(rec.ticks.back(), 1.5, 0.05);   // the second timeline's length
}

// A clip whose data ends before the length it was added with (the file was
// cut after it was listed) plays to where its data ends, as a render does.
TEST_F(PreviewTest, AClipCutShortEndsWhereItsDataEnds)
{
    testkit::ClipOptions clip;
    clip.seconds = 4.0;
    std::string why;
    ASSERT_TRUE(testkit::makeClip(path("long.mkv"), clip, &why)) << why;
    Timeline timeline;
    ASSERT_TRUE(timeline.addVideo(path("long.mkv"), 0, 4, -1, 0, why)) << why;
    ASSERT_TRUE(timeline.addAudio(path("long.mkv"), 0, 4, 0, why)) << why;
    ASSERT_TRUE(testkit::truncateCopy(path("long.mkv"), path("cut.mkv"),
                                      testkit::fileSize(path("long.mkv")) / 3));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path("long.mkv"))));
    ASSERT_TRUE(QFile::rename(QString::fromStdString(path("cut.mkv")),
                              QString::fromStdString(path("long.mkv"))));
    const testkit::MediaFacts held = testkit::inspectMedia(path("long.mkv"));
    const double data = std::max(held.videoDuration, held.audioDuration);
    ASSERT_GT(data, 0.5);
    ASSERT_LT(data, 2.5);

    PreviewPlayer player;
    Recorder rec(player);
    ASSERT_TRUE(player.start(timeline, why)) << why;
    ASSERT_TRUE(runUntil([&] { return rec.finished > 0; }));
    // The last tick is the length the player played to before it ended:
    // where the data ends, not the planned 4 s.
    EXPECT_NEAR(rec.ticks.back(), data, 0.15);
}

// Phone clips stored on their side play upright, to their end, in areas
// whose preview width leaves part of a 16-pixel block (122, 94 and 72 wide
// pictures; 152 upright): the image conversion writes such blocks whole.
TEST_F(PreviewTest, QuarterTurnedClipsPlayUprightAtOddPreviewSizes)
{
    struct Case { int rotation; bool sound; int areaW, areaH; int quarter; };
    const Case cases[] = {
        {90, true, 305, 217, 1},    // the range picker's area; stored top left shows top right
        {270, true, 305, 217, 2},   // ... bottom left
        {90, false, 211, 131, 1},
        {270, false, 97, 169, 2},
        {0, true, 153, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rotation << (c.sound ? " with" : " without")
                                          << " sound in " << c.areaW << "x" << c.areaH);
        testkit::ClipOptions o;
        o.seconds = 1.0;
        o.width = 320;
        o.height = 180;
        o.corner = true;
        o.rotation = c.rotation;
        o.audio = c.sound;
        const std::string file = path("phone.mp4");
        std::string why;
        ASSERT_TRUE(testkit::makeClip(file, o, &why)) << why;
        Timeline timeline;
        ASSERT_TRUE(timeline.addVideo(file, 0, 1, -1, 0, why)) << why;
        if (c.sound) {
            ASSERT_TRUE(timeline.addAudio(file, 0, 1, 0, why)) << why;
        }

        QWidget area;
        area.resize(c.areaW, c.areaH);
        area.show();
        PreviewPlayer player;
        player.setArea(&area);
        Recorder rec(player);
        ASSERT_TRUE(player.start(timeline, why)) << why;
        ASSERT_TRUE(runUntil([&] { return rec.finished > 0; }));
        EXPECT_NEAR(rec.ticks.back(), 1.0, 0.05);

        // The picture, fitted into the area, is bright in one quarter only.
        const QImage shown = player.display()->grab().toImage();
        const QSize shape = c.rotation % 180 ? QSize(180, 320) : QSize(320, 180);
        const QSize fitted = shape.scaled(shown.size(), Qt::KeepAspectRatio);
        const QPoint origin((shown.width() - fitted.width()) / 2, (shown.height() - fitted.height()) / 2);
        int bright = -1;
        for (int q = 0; q < 4; ++q) {
            const QPoint at = origin + QPoint(fitted.width() * (1 + 2 * (q % 2)) / 4,
                                              fitted.height() * (1 + 2 * (q / 2)) / 4);
            if (qGray(shown.pixel(at)) > 128)
                bright = bright < 0 ? q : 9;
        }
        EXPECT_EQ(bright, c.quarter);
    }
}

// Slideshows and a song over a still: few pictures a second with sound. The
// render hands a picture over once the sound has reached its time, so the
// sound runs a second ahead of the pictures: the preview must start (the
// first picture shows, the time moves) and, at a picture a second or more,
// go on to the next pictures. Each case plays for a few seconds at most.
TEST_F(PreviewTest, ClipsOfFewPicturesASecondWithSoundPlay)
{
    struct Case
    {
        const char* name;
        int fpsNum, fpsDen;
        double seconds;
        double playTo;   // the time the preview is followed to
    };
    const Case cases[] = {
        {"a picture a second", 1, 1, 6, 2.0},
        {"three in two seconds", 3, 2, 6, 2.0},
        {"a picture in ten seconds", 1, 10, 30, 1.0},
        {"one still under a minute of sound", 1, 60, 60, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::ClipOptions o;
        o.seconds = c.seconds;
        o.fpsNum = c.fpsNum;
        o.fpsDen = c.fpsDen;
        o.keyEvery = 1;
        o.timedPictures = true;   // a single picture lasts its minute
        o.luma = 40;
        o.lumaStep = 80;   // each picture brighter than the one before
        const std::string file = path("slides.mp4");
        std::string why;
        ASSERT_TRUE(testkit::makeClip(file, o, &why)) << why;
        Timeline timeline;
        ASSERT_TRUE(timeline.addVideo(file, 0, c.seconds, -1, 0, why)) << why;
        ASSERT_TRUE(timeline.addAudio(file, 0, c.seconds, 0, why)) << why;

        QWidget area;
        area.resize(160, 120);
        area.show();
        PreviewPlayer player;
        player.setArea(&area);
        Recorder rec(player);
        auto shownGrey = [&] {
            const QImage shown = player.display()->grab().toImage();
            return qGray(shown.pixel(shown.width() / 2, shown.height() / 2));
        };
        ASSERT_TRUE(player.start(timeline, why)) << why;
        if (!runUntil([&] { return !rec.ticks.empty(); }, "the first tick")) {
            ADD_FAILURE() << "the preview never started";
            continue;
        }
        EXPECT_NEAR(shownGrey(), 40, 8);   // the first picture
        if (!runUntil([&] { return rec.ticks.back() >= c.playTo || !player.isPlaying(); }, "the tick at the end")
            || rec.ticks.back() < c.playTo) {
            ADD_FAILURE() << "the preview stopped at " << rec.ticks.back();
            continue;
        }
        EXPECT_TRUE(player.isPlaying());
        const int grey = shownGrey();
        const int shown = int(std::floor(rec.ticks.back() * c.fpsNum / c.fpsDen + 1e-6));
        EXPECT_NEAR(grey, std::min(255, 40 + 80 * shown), 8) << "at " << rec.ticks.back();
        player.stop();
    }
}

// A file gone after its clip was added: the preview ends unsucceeded with
// the render's reason, and the next preview plays as usual.
TEST_F(PreviewTest, AFileGoneSinceItWasAddedFailsWithItsReason)
{
    Timeline gone = clipWithSound();
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path("clip.mp4"))));
    PreviewPlayer player;
    Recorder rec(player);
    std::string why;
    ASSERT_TRUE(player.start(gone, why)) << why;
    ASSERT_TRUE(runUntil([&] { return rec.finished > 0; }));
    EXPECT_EQ(rec.failed, 1);
    EXPECT_FALSE(rec.reason.isEmpty());
    EXPECT_FALSE(player.isPlaying());

    ASSERT_TRUE(player.start(stills(), why)) << why;
    ASSERT_TRUE(runUntil([&] { return rec.finished > 1; }));
    EXPECT_EQ(rec.failed, 1);
    EXPECT_NEAR(rec.ticks.back(), 1.5, 0.05);
}

// Rows that disagree (a picture the sound row lacks) are refused as a
// render refuses them, before anything plays.
TEST_F(PreviewTest, RowsThatDisagreeAreRefused)
{
    Timeline timeline = clipWithSound();
    std::string why;
    ASSERT_TRUE(timeline.addVideo(path("a.png"), 0, 1, -1, 0, why)) << why;
    PreviewPlayer player;
    EXPECT_FALSE(player.start(timeline, why));
    EXPECT_NE(why.find("rows disagree"), std::string::npos) << why;
    EXPECT_FALSE(player.isPlaying());
}

// A clip of a picture a second, range 4.03 to 6.40: picture 6 holds the
// range's last 0.40 s, less than half of it. A file at the usual rates
// (each frame the picture due by its middle) ends on it, and lasts 2.37 s;
// so does the preview.
TEST_F(PreviewTest, TheRangesLastPictureShowsThoughLessThanHalfOfItLiesInside)
{
    testkit::ClipOptions o;
    o.seconds = 8;
    o.fpsNum = 1;
    o.keyEvery = 1;
    o.timedPictures = true;
    o.luma = 30;
    o.lumaStep = 25;   // picture k is grey 30 + 25 k
    std::string why;
    ASSERT_TRUE(testkit::makeClip(path("slides.mp4"), o, &why)) << why;
    Timeline timeline;
    ASSERT_TRUE(timeline.addVideo(path("slides.mp4"), 4.03, 6.40, -1, 0, why)) << why;
    ASSERT_TRUE(timeline.addAudio(path("slides.mp4"), 4.03, 6.40, 0, why)) << why;

    ShownPreview shown(160, 120);
    ASSERT_TRUE(shown.player.start(timeline, why)) << why;
    ASSERT_TRUE(runUntil([&] { return shown.rec.finished > 0; }));
    EXPECT_EQ(shown.rec.failed, 0) << shown.rec.reason.toStdString();
    EXPECT_NEAR(shown.rec.ticks.back(), 2.37, 0.05);
    const QImage last = shown.player.display()->grab().toImage();
    EXPECT_NEAR(qGray(last.pixel(last.width() / 2, last.height() / 2)), 30 + 25 * 6, 8);
}

TEST_F(PreviewTest, AnEmptyTimelineIsRefused)
{
    PreviewPlayer player;
    std::string why;
    EXPECT_FALSE(player.start(Timeline(), why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(player.isPlaying());
}

} // namespace
