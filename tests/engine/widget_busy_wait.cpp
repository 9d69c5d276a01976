// A file that takes long to read (a recording read whole) is read while the
// windows keep painting: the call still answers on return, timers tick and
// windows repaint meanwhile under the wait cursor, no input reaches a window,
// and a job's end waits until the call has answered. A file read before
// answers at once, with no event served in between.
//
// The read is made slow on purpose: the worker waits until the UI thread has
// shown what it does meanwhile, so the test needs no large file and no timing.

#include "engine/adapter/BusyWait.h"
#include "engine/adapter/VideoEdit.h"
#include "testkit/EngineWait.h"
#include "testkit/MediaFixtures.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace testkit;

namespace {

constexpr double kClipSeconds = 3.0;
// How long a slowed read waits to be let go: only a guard against a hang.
constexpr auto kReleaseLimit = std::chrono::seconds(30);

class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

void typeKey(QWidget* target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

class BusyWait : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClipOptions o;
        o.seconds = kClipSeconds;
        std::string why;
        // A file of its own per test: none is known from an earlier read.
        ASSERT_TRUE(makeClip(dir.path("clip.avi"), o, &why)) << why;
        clip = QString::fromStdString(dir.path("clip.avi"));
        // Every read waits until the UI thread lets it go.
        setBusyWorkDelay([this] {
            ++reads;
            const auto limit = std::chrono::steady_clock::now() + kReleaseLimit;
            while (!release.load()) {
                if (std::chrono::steady_clock::now() > limit)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            released = true;
        });
    }
    void TearDown() override { setBusyWorkDelay({}); }

    TempDir dir;
    QString clip;
    std::atomic<bool> release{false};
    std::atomic<bool> released{false};   // let go by the UI thread, not by the guard
    std::atomic<int> reads{0};
};

TEST_F(BusyWait, ASlowReadKeepsTheWindowsPaintingAndAnswersOnReturn)
{
    PaintCounter window;
    window.resize(200, 100);
    QLineEdit edit(&window);
    window.show();
    ASSERT_TRUE(runUntil([&] { return window.paints > 0; }, "the first paint"));
    const int paintsBefore = window.paints;

    VideoEdit engine;
    int ticks = 0;
    bool waitCursor = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        window.update();
        const QCursor* cursor = QGuiApplication::overrideCursor();
        waitCursor = waitCursor || (cursor && cursor->shape() == Qt::WaitCursor);
        typeKey(&edit);
        if (ticks >= 5 && window.paints >= paintsBefore + 3)
            release = true;
    });
    timer.start(10);

    const double length = engine.MediaDuration(clip);
    timer.stop();

    EXPECT_TRUE(released) << "the UI thread stood still: " << ticks << " ticks, "
                          << window.paints - paintsBefore << " paints during the read";
    EXPECT_NEAR(length, kClipSeconds, 0.05);
    EXPECT_TRUE(waitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(edit.text(), QString()) << "input reached the window during the read";
    typeKey(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("a")) << "the same input after the read";
}

TEST_F(BusyWait, AJobsEndWaitsUntilTheSlowReadHasAnswered)
{
    VideoEdit engine;
    ASSERT_TRUE(engine.setOutputFormat(8));
    const QString first = QString::fromStdString(dir.path("first.avi"));
    ClipOptions o;
    o.seconds = 1.0;
    ASSERT_TRUE(makeClip(dir.path("first.avi"), o));
    release = true;   // the clip of the render is read at once
    ASSERT_TRUE(engine.AddVideoClip(first, 0, 1, 0));
    ASSERT_TRUE(engine.AddAudioClip(first, 0, 1));
    release = false;
    released = false;

    bool finished = false;
    QObject::connect(&engine, &IVideoEdit::RenderFinished, [&] { finished = true; });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The render's end has come in: held, or (wrongly) delivered.
        if (heldUntilBusyWaitsEnd() > 0 || finished)
            release = true;
    });
    timer.start(10);
    ASSERT_TRUE(engine.RenderToFile(QString::fromStdString(dir.path("out.avi"))));
    const double length = engine.MediaDuration(clip);

    EXPECT_TRUE(released);
    EXPECT_NEAR(length, kClipSeconds, 0.05);
    EXPECT_FALSE(finished) << "RenderFinished came inside MediaDuration";
    EXPECT_TRUE(engine.isRendering());
    EXPECT_TRUE(runUntil([&] { return finished; }, "RenderFinished after the read"));
    EXPECT_TRUE(engine.lastJobSucceeded()) << engine.lastError().toStdString();
    EXPECT_GT(fileSize(dir.path("out.avi")), 0);
}

TEST_F(BusyWait, AnEngineDestroyedDuringTheReadIsLeftAlone)
{
    auto* engine = new VideoEdit;
    QPointer<VideoEdit> alive(engine);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (busyWaitRunning() && alive) {
            delete alive.data();
            release = true;
        }
    });
    timer.start(10);
    // The call finds its engine gone when the answer comes: it refuses and
    // touches nothing of it (the sanitizers' stage would see it).
    EXPECT_FALSE(engine->AddVideoClip(clip, 0, 1, 0));
    EXPECT_TRUE(released);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(BusyWait, AFileReadBeforeAnswersWithoutServingEvents)
{
    VideoEdit engine;
    release = true;
    ASSERT_NEAR(engine.MediaDuration(clip), kClipSeconds, 0.05);
    ASSERT_EQ(reads.load(), 1);

    bool served = false;
    QTimer::singleShot(0, [&] { served = true; });
    EXPECT_NEAR(engine.MediaDuration(clip), kClipSeconds, 0.05);
    EXPECT_TRUE(engine.AddVideoClip(clip, 0, kClipSeconds, 0));
    EXPECT_TRUE(engine.AddAudioClip(clip, 0, kClipSeconds));
    EXPECT_EQ(reads.load(), 1) << "a file read before was read again";
    EXPECT_FALSE(served) << "an event was served during a call that answered at once";
    EXPECT_TRUE(runUntil([&] { return served; }));
}

} // namespace
