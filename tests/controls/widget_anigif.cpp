// Cutting animated GIFs into frames, and playing them: timing, disposal,
// stop modes. GIFs are written by the test.
#include "GifFixture.h"

#include "controls/AniGif.h"
#include "controls/GifSplitter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Covers the fixture's default 8x8 logical screen.
QRect screen8() { return QRect(0, 0, 8, 8); }

// Write errors are not checked; the returned path is what LoadFile receives.
QString writeGif(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

// The fixture's hundredths become milliseconds times ten, so 50 becomes 500. Without a loop block,
// the first frame becomes a 10 ms preamble with disposal 0. Delay 0 becomes 1 and 7000 becomes
// 65535, while later frames keep disposal 2.
TEST(GifSplitter, TimingDisposalAndPreamble)
{
    struct Case
    {
        const char* what;
        bool loop;
        bool globalTable;
        std::vector<int> delays;
        std::vector<int> wantDelays;
    } cases[] = {
        // Without a loop extension the first frame is the preamble: 10 ms, disposal 0.
        {"first frame after header", false, true, {50, 20}, {10, 200}},
        {"loop extension first", true, true, {50, 20, 30}, {500, 200, 300}},
        {"delay 0 and 7000", true, true, {0, 7000}, {1, 65535}},
        {"local colour tables", true, false, {5, 6}, {50, 60}},
        {"single frame after loop", true, true, {40}, {400}},
    };
    for (const Case& c : cases) {
        GifFixture gif;
        gif.loopExtension = c.loop;
        gif.globalTable = c.globalTable;
        for (size_t i = 0; i < c.delays.size(); ++i)
            gif.frames.push_back(solidFrame(screen8(), int(i % 4) + 1, c.delays[i], 2));
        const GifSplit split = SplitGifFrames(gif.bytes());
        ASSERT_EQ(split.frames.size(), c.wantDelays.size()) << c.what;
        EXPECT_EQ(split.screenWidth, 8);
        for (size_t i = 0; i < c.wantDelays.size(); ++i) {
            EXPECT_EQ(split.frames[i].delayMs, c.wantDelays[i]) << c.what << " frame " << i;
            EXPECT_FALSE(split.frames[i].image.isNull()) << c.what << " frame " << i;
        }
        EXPECT_EQ(split.frames[0].disposal, c.loop ? 2 : 0) << c.what;
        EXPECT_EQ(split.frames.back().disposal, 2) << c.what;
    }
}

// The middle frame is all index 4 and also marks 4 transparent, so its alpha is 0; positions and
// sizes come from each frame's rectangle.
TEST(GifSplitter, FramesKeepTheirColoursTransparencyAndPlaces)
{
    GifFixture gif;
    gif.loopExtension = true;
    gif.frames.push_back(solidFrame(screen8(), 2));                     // red
    gif.frames.push_back(solidFrame(QRect(3, 4, 2, 2), 4, 10, 0, 4));   // all transparent
    gif.frames.push_back(solidFrame(QRect(5, 1, 3, 2), 3));             // green
    const GifSplit split = SplitGifFrames(gif.bytes());
    ASSERT_EQ(split.frames.size(), 3u);
    EXPECT_EQ(split.frames[0].image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(split.frames[1].pos, QPoint(3, 4));
    EXPECT_EQ(split.frames[1].image.size(), QSize(2, 2));
    EXPECT_EQ(split.frames[1].image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(split.frames[2].pos, QPoint(5, 1));
    EXPECT_EQ(split.frames[2].image.pixelColor(2, 1), QColor(0, 255, 0));
}

// Empty, short or misspelled headers must give no frames; every prefix of a good file is fed in,
// and only the absence of a fault is checked.
TEST(GifSplitter, BadInputsGiveNoFramesAndNoFaults)
{
    GifFixture gif;
    gif.loopExtension = true;
    gif.frames.push_back(solidFrame(screen8(), 1, 10));
    gif.frames.push_back(solidFrame(screen8(), 2, 10));
    const QByteArray good = gif.bytes();

    EXPECT_TRUE(SplitGifFrames(QByteArray()).frames.empty());
    EXPECT_TRUE(SplitGifFrames("GIF89").frames.empty());
    EXPECT_TRUE(SplitGifFrames(QByteArray("GIX89a") + good.mid(6)).frames.empty());
    // Every truncation of a good file: never a read past the end.
    for (int n = 0; n < good.size(); ++n)
        SplitGifFrames(good.left(n));
    // A huge logical screen is capped.
    QByteArray huge = good;
    // Bytes 6 to 9 are the little-endian screen width and height; 0xFFFF each must be capped to
    // MaxScreenSide.
    huge[6] = huge[7] = huge[8] = huge[9] = char(0xFF);
    const GifSplit capped = SplitGifFrames(huge);
    EXPECT_EQ(capped.screenWidth, MaxScreenSide);
    EXPECT_EQ(capped.screenHeight, MaxScreenSide);
    // Without any graphic control extension: one frame with default timing.
    GifFixture plain;
    GifFixtureFrame f = solidFrame(screen8(), 3);
    f.gce = false;
    plain.frames.push_back(f);
    const GifSplit one = SplitGifFrames(plain.bytes());
    ASSERT_EQ(one.frames.size(), 1u);
    EXPECT_EQ(one.frames[0].delayMs, 10);
    EXPECT_EQ(one.frames[0].disposal, 0);
}

class AniGifTest : public ::testing::Test
{
protected:
    // Red covers the whole screen, green the top-left quarter and blue the bottom-right, with
    // delays of 30, 40 and 50 hundredths; each disposal gets its own file.
    QString threeFrames(int disposal)
    {
        GifFixture gif;
        gif.loopExtension = true;
        gif.frames.push_back(solidFrame(screen8(), 2, 30, disposal));      // red, whole screen
        gif.frames.push_back(solidFrame(QRect(0, 0, 4, 4), 3, 40, disposal)); // green corner
        gif.frames.push_back(solidFrame(QRect(4, 4, 4, 4), 4, 50, disposal)); // blue corner
        return writeGif(dir, QString("three%1.gif").arg(disposal), gif.bytes());
    }

    QTemporaryDir dir;
    AniGif g;
};

TEST_F(AniGifTest, LoadSizesToTheScreenAndShowsFrameOne)
{
    // Surrounding spaces in the path are expected to be ignored; with doNotStart, frame 1 is
    // shown, Picture reports 3 frames and the interval is 300 ms.
    g.LoadFile("  " + threeFrames(0) + " ", true);
    EXPECT_EQ(g.Picture(), 3);
    EXPECT_EQ(g.size(), QSize(8, 8));
    EXPECT_FALSE(g.TimerStatus());
    EXPECT_EQ(g.CurrentFrame(), 1);
    EXPECT_EQ(g.display().pixelColor(7, 7), QColor(255, 0, 0));
    EXPECT_EQ(g.timerInterval(), 300); // frame 1 stays for its own delay

    // When started, the current frame is 0 until the first tick, and each tick advances one frame;
    // frame 2 waits 400 ms.
    g.LoadFile(threeFrames(0), false);
    EXPECT_TRUE(g.TimerStatus());
    EXPECT_EQ(g.CurrentFrame(), 0);
    g.tick();
    g.tick();
    EXPECT_EQ(g.CurrentFrame(), 2);
    EXPECT_EQ(g.timerInterval(), 400);
    EXPECT_EQ(g.display().pixelColor(0, 0), QColor(0, 255, 0));
    EXPECT_EQ(g.display().pixelColor(7, 7), QColor(255, 0, 0)); // disposal 0 keeps the rest

    // Empty, blank and missing names leave zero frames, and neither NextFrame nor RestartAnimate
    // may start the timer then.
    for (const QString& name : {QString(), QString("   "), dir.filePath("missing.gif")}) {
        g.LoadFile(name, false);
        EXPECT_EQ(g.Picture(), 0);
        EXPECT_FALSE(g.TimerStatus());
        g.NextFrame();
        g.RestartAnimate();
        EXPECT_FALSE(g.TimerStatus());
    }
}

// With back colour black, disposal 2 clears the previous frame's rectangle before the next frame
// is drawn over it.
TEST_F(AniGifTest, DisposalTwoClearsThePreviousFrame)
{
    g.LoadFile(threeFrames(2), false);
    g.setBackColor(0x000000);
    g.tick(); // red everywhere
    g.tick(); // red's rectangle cleared, then green corner
    EXPECT_EQ(g.display().pixelColor(0, 0), QColor(0, 255, 0));
    EXPECT_EQ(g.display().pixelColor(7, 7), QColor(0, 0, 0));
    g.tick(); // green corner cleared, then blue corner
    EXPECT_EQ(g.display().pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(g.display().pixelColor(7, 7), QColor(0, 0, 255));
}

TEST_F(AniGifTest, StopModes)
{
    g.LoadFile(threeFrames(0), false);
    g.tick();
    g.tick();
    // (False, any): freeze now.
    g.StopAnimate(false, true);
    EXPECT_FALSE(g.TimerStatus());
    EXPECT_EQ(g.CurrentFrame(), 2);
    g.FinishCycleFast(); // stopped: nothing
    EXPECT_FALSE(g.stopPending());

    // (True, False): run on until frame 1 has been shown.
    g.RestartAnimate();
    // Asking to stop on frame 1 keeps the timer running; two more ticks come round to frame 1 and
    // stop there.
    g.StopAnimate(true, false);
    EXPECT_TRUE(g.TimerStatus());
    g.tick();
    EXPECT_TRUE(g.TimerStatus());
    g.tick();
    EXPECT_EQ(g.CurrentFrame(), 1);
    EXPECT_FALSE(g.TimerStatus());

    // FinishCycleFast: 1 ms steps until frame 1.
    g.RestartAnimate();
    // A fast finish shortens the interval to 1 ms until frame 1 is reached.
    g.FinishCycleFast();
    g.tick();
    EXPECT_EQ(g.timerInterval(), 1);
    g.tick();
    g.tick();
    EXPECT_EQ(g.CurrentFrame(), 1);
    EXPECT_FALSE(g.TimerStatus());

    // (True, True): at once on frame 1 over a cleared display.
    g.RestartAnimate();
    g.tick();
    // Stopping at once on frame 1 shows red at (0,0), because frame 1 covers the whole screen.
    g.StopAnimate(true, true);
    EXPECT_FALSE(g.TimerStatus());
    EXPECT_EQ(g.CurrentFrame(), 1);
    EXPECT_EQ(g.display().pixelColor(0, 0), QColor(255, 0, 0));
}

TEST_F(AniGifTest, SingleFrameNeverStartsTheTimer)
{
    GifFixture gif;
    gif.loopExtension = true;
    gif.frames.push_back(solidFrame(screen8(), 3, 40));
    const QString path = writeGif(dir, "one.gif", gif.bytes());
    // Whether or not the load asks to start, a single frame never runs the timer, and index 3
    // shows green.
    for (bool doNotStart : {false, true}) {
        g.LoadFile(path, doNotStart);
        EXPECT_EQ(g.Picture(), 1);
        EXPECT_FALSE(g.TimerStatus());
        EXPECT_EQ(g.timerInterval(), 1);
        EXPECT_EQ(g.display().pixelColor(3, 3), QColor(0, 255, 0));
    }
}
