// The shared start-up splash: its design per program and the one hand-over
// to the main window it loaded hidden.
#include "QtPrinters.h"

#include "shell/AppState.h"
#include "shell/Frmin.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include "Wait.h"
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(Frmin, DesignPerProgram)
{
    // One case per program design: timer interval in ms, Label1's text and position ("" for none),
    // Label2's position and the picture file.
    struct Case {
        const char* program;
        SplashDesign design;
        int interval;
        const char* label1;          // "" = no Label1
        QPoint label1At;
        QPoint label2At;
        const char* picture;
    } const cases[] = {
        {"frameshift", frameshiftSplash(), 11000, "Video Converter", {208, 238}, {303, 213},
         "frameshift-splash.png"},
        {"soundshift", soundshiftSplash(), 11000,
         "Audio 2 Audio Converter /  Video  2 Audio Converter", {111, 235}, {303, 213},
         "soundshift-splash.png"},
        {"launchpad", launchpadSplash(), 7000, "", {}, {303, 213}, "launchpad-splash.png"},
    };
    // Points the program folder at the build's binary folder for the pictures; it is cleared after
    // the loop so that later tests start without it.
    setProgramFolder(QStringLiteral(QUILLON_BIN_DIR));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Frmin splash(c.design, {});
        EXPECT_EQ(splash.objectName(), "frmin");
        EXPECT_EQ(splash.size(), QSize(515, 308));
        EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
        // A splash-screen window is kept out of the taskbar.
        EXPECT_EQ(splash.windowType(), Qt::SplashScreen);
        EXPECT_EQ(splash.Timer1->interval(), c.interval);
        EXPECT_TRUE(splash.Timer1->isSingleShot());
        // *c.label1 is false for "", so the launchpad design must have no Label1, neither as a
        // member nor as a named child.
        if (*c.label1) {
            ASSERT_NE(splash.Label1, nullptr);
            EXPECT_EQ(splash.Label1->text(), c.label1);
            EXPECT_EQ(splash.Label1->pos(), c.label1At);
            EXPECT_EQ(splash.Label1->palette().color(QPalette::WindowText), QColor(0x15, 0x4F, 0x95));
        } else {
            EXPECT_EQ(splash.Label1, nullptr);
            EXPECT_EQ(splash.findChild<QLabel*>("Label1"), nullptr);
        }
        EXPECT_EQ(splash.Label2->text(), "Tarn ");
        EXPECT_EQ(splash.Label2->pos(), c.label2At);
        EXPECT_EQ(splash.Label2->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_FALSE(splash.Label2->autoFillBackground());

        if (splash.picture().isNull())
            continue;                                   // artwork not built
        // Calls FrmSplash's own Form_Load, bypassing Frmin's override, so that no main window is
        // built; the picture and mask are checked after it.
        splash.FrmSplash::Form_Load();
        const QImage& pic = splash.picture();
        EXPECT_EQ(pic.size(), QSize(515, 308));
        const QRegion mask = splash.mask();
        EXPECT_FALSE(mask.isEmpty());
        // The mask must hold the window's centre, (257, 154) of 515x308.
        EXPECT_TRUE(mask.contains(QPoint(257, 154)));
        // Every third pixel from (1, 1) is sampled; pure magenta pixels of the picture must lie
        // outside the window mask.
        for (int y = 1; y < pic.height(); y += 3)
            for (int x = 1; x < pic.width(); x += 3)
                if ((pic.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) {
                    ASSERT_FALSE(mask.contains(QPoint(x, y))) << x << "," << y;
                }
    }
    setProgramFolder(QString());
}

TEST(Frmin, HandsOverOnceWhenTheTimerFires)
{
    int made = 0;
    QPointer<QWidget> window;
    // The factory counts its calls and keeps the window in a QPointer, which becomes null once the
    // window is deleted; the interval is 60 ms.
    Frmin splash(frameshiftSplash(), [&]() -> QWidget* { ++made; return window = new QWidget; }, 60);
    QSignalSpy handOver(&splash, &Frmin::handOver);
    EXPECT_EQ(made, 0);                                 // nothing before the load

    // Form_Load shows the splash, builds the main window once, leaves it hidden and starts the
    // single-shot timer.
    splash.Form_Load();
    EXPECT_TRUE(splash.isVisible());
    ASSERT_EQ(made, 1);
    ASSERT_EQ(splash.Form1(), window.data());
    EXPECT_FALSE(window->isVisible());                  // loaded hidden behind the splash
    EXPECT_TRUE(splash.Timer1->isActive());

    // runUntil processes events until handOver has fired once; at that tick the splash hides and
    // the window shows.
    ASSERT_TRUE(testkit::runUntil([&] { return handOver.count() == 1; }, "the hand-over"));
    EXPECT_FALSE(splash.isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(splash.Timer1->isActive());
    EXPECT_TRUE(splash.handedOver());

    // After the hand-over the splash leaves the window alone: a window the
    // user hides stays hidden, the splash stays hidden and loaded.
    window->hide();
    testkit::pumpEvents(300);   // well past the 60 ms interval
    EXPECT_EQ(handOver.count(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(splash.isVisible());
    // The factory is not called again.
    EXPECT_EQ(made, 1);
}

TEST(Frmin, SlowLoadShowsTheWindowRightAfterIt)
{
    // The load takes longer than the interval: the tick is served after it.
    QPointer<QWidget> window;
    Frmin splash(launchpadSplash(), [&]() -> QWidget* {
        // The factory sleeps 150 ms against a 20 ms interval. The timer's tick is served by the
        // event loop, so it can only come after Form_Load returns.
        QThread::msleep(150);
        return window = new QWidget;
    }, 20);
    QSignalSpy handOver(&splash, &Frmin::handOver);
    splash.Form_Load();
    // Right after the load nothing has been handed over, although the interval has passed.
    EXPECT_EQ(handOver.count(), 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(splash.isVisible());
    ASSERT_TRUE(testkit::runUntil([&] { return handOver.count() == 1; }, "the hand-over"));
    EXPECT_TRUE(window->isVisible());
}

TEST(Frmin, UnloadBeforeTheTickShowsNothingAndAFailedLoadKeepsTheSplashHarmless)
{
    {
        QPointer<QWidget> window;
        Frmin splash(soundshiftSplash(), [&]() -> QWidget* { return window = new QWidget; }, 30);
        QSignalSpy handOver(&splash, &Frmin::handOver);
        splash.Form_Load();
        // Unload comes before the pending tick, and that tick hands nothing over later.
        splash.Unload();
        testkit::pumpEvents(150);   // well past the 30 ms interval
        EXPECT_EQ(handOver.count(), 0);
        EXPECT_FALSE(splash.isVisible());
        EXPECT_FALSE(window->isVisible());
    }
    {
        // A main window that fails to load: the tick hides the splash and
        // shows nothing.
        Frmin splash(frameshiftSplash(), []() -> QWidget* { throw std::runtime_error("load"); }, 20);
        QSignalSpy handOver(&splash, &Frmin::handOver);
        splash.Form_Load();
        // A factory that throws leaves Form1 null, and Form_Load returns normally, since the test
        // goes on.
        EXPECT_EQ(splash.Form1(), nullptr);
        // The tick still fires handOver once and hides the splash.
        ASSERT_TRUE(testkit::runUntil([&] { return handOver.count() == 1; }, "the hand-over"));
        EXPECT_FALSE(splash.isVisible());
    }
}

TEST(Frmin, TheWindowGoesWithTheSplash)
{
    QPointer<QWidget> window;
    {
        Frmin splash(frameshiftSplash(), [&]() -> QWidget* { return window = new QWidget; }, 20);
        splash.Form_Load();
        ASSERT_TRUE(window);
    }
    // Leaving the scope destroyed the splash, and the main window went with it, so the QPointer is
    // null.
    EXPECT_FALSE(window);
}

} // namespace
