// soundshift's start: no word ends at once; the word chooses the input mode
// before the window is made; the splash hands over to the window.
#include "audioapp/InputMode.h"
#include "audioapp/SoundshiftStart.h"
#include "shell/AppState.h"
#include "shell/Frmin.h"

#include "Wait.h"

#include <QPointer>
#include <gtest/gtest.h>

// An empty word must make Main return false without calling the factory, so the counter stays at
// zero and no splash is created.
TEST(SoundshiftStartTest, NoWordEndsAtOnceWithoutAWindow)
{
    int made = 0;
    SoundshiftStart start([&]() -> QWidget* { ++made; return new QWidget; });
    EXPECT_FALSE(start.Main(QString()));
    EXPECT_EQ(start.splash(), nullptr);
    EXPECT_EQ(made, 0);
}

TEST(SoundshiftStartTest, TheWordSetsTheModeBeforeTheWindowIsMade)
{
    setProgramFolder(QStringLiteral(QUILLON_BIN_DIR));
    // Only the exact word "Video" is expected to select video; lower-case "video" and an unrelated
    // word both fall back to audio.
    const struct { const char* word; qint32 mode; } words[] = {
        {"Video", InputModeVideo}, {"Audio", InputModeAudio}, {"video", InputModeAudio},
        {"MRG", InputModeAudio}};
    for (const auto& w : words) {
        SCOPED_TRACE(w.word);
        qint32 seen = 0;
        QPointer<QWidget> window;
        // The factory samples InputMode at the moment it runs, which is how the test proves the
        // mode is set before the window exists; QPointer goes null if the window is deleted.
        SoundshiftStart start([&]() -> QWidget* {
            seen = InputMode;
            window = new QWidget;
            return window;
        });
        // A 50 ms splash keeps the wait short; the shared soundshiftSplash interval is expected to
        // stay 11000, and the folder and InputMode are reset afterwards so later tests start
        // clean.
        start.setSplashInterval(50);
        ASSERT_TRUE(start.Main(QString::fromLatin1(w.word)));
        EXPECT_EQ(StartWord, w.word);
        EXPECT_EQ(seen, w.mode);
        ASSERT_NE(start.splash(), nullptr);
        EXPECT_TRUE(start.splash()->isVisible());
        ASSERT_TRUE(window);
        EXPECT_FALSE(window->isVisible());
        ASSERT_TRUE(testkit::runUntil([&] { return window && window->isVisible(); }, "the window shown"));
        EXPECT_FALSE(start.splash()->isVisible());
    }
    EXPECT_EQ(soundshiftSplash().interval, 11000);
    setProgramFolder(QString());
    InputMode = InputModeAudio;
}
