// The conversion run as a state machine against the recording engine.
#include "RunFixture.h"
#include "QtPrinters.h"

#include "convert/ConversionQueue.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <utility>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// A host each test can steer: the output extension, whether an output counts as written, which
// inputs have vanished and whether folder creation is allowed. Every question and error it is
// handed is recorded for the expectations.
struct Host : RecordingQueueHost
{
    QString extension = ".avi";
    bool written = true;
    bool canMakeFolder = true;

    // Its call shows up as "set OutputFormat=8" right after the length probe in the recorded
    // calls; the returned extension names each output, as in outPath("clip.one.avi").
    QString applySettings(IVideoEdit& e) override
    {
        e.setOutputFormat(8);
        return extension;
    }
    // A test sets this false so that a finished render counts as failed with "no output file was
    // written".
    bool outputWritten(const QString&) const override { return written; }
    // Holds paths as rows list them, e.g. /media/in/gone.avi; a path in here fails its row as
    // gone, even when its probed length is 0.
    QSet<QString> gone;   // inputs removed from disk since they were listed
    bool inputReadable(const QString& path) const override { return !gone.contains(path); }
    bool makeFolder(const QString& path) override
    {
        // When refused, the base is not called at all, so nothing is made on disk and the queue
        // reports that the folder cannot be created.
        return canMakeFolder && QueueHost::makeFolder(path);
    }
    // Recorded so a test can see that an open question was closed, and in which order against the
    // closing question.
    void dismissQuestion(const QString& text) override { events << "dismiss:" + text; }
    QStringList log;
    // Collects one entry per failed render; tests count them and look for "failed: " in each.
    void logError(const QString& entry) override { log << entry; }
};

// Written with the "ask:" prefix the host records; tests that build longer boxes take mid(4) to
// drop it.
const QString ClosingQuestion =
    "ask:All Conversion Processes Finished! Do you want explorer the output folder?";

class QueueTest : public RunFixture<Host>
{
public:
    // Only the RenderToFile calls, in order, so their count is the number of rows that reached the
    // render.
    QStringList renders() const { return callsStartingWith(engine.calls, "RenderToFile("); }

    // Points at the fixture's engine, rows and host; tests that need a fresh queue per case build
    // their own and leave this one idle.
    ConversionQueue queue{&engine, &rows, &host};
};

} // namespace

TEST_F(QueueTest, OneRowRunsToTheClosingQuestion)
{
    addRow("clip.one.avi", 125.7);
    queue.ConvertCurrentItem();

    // The whole call order for one untrimmed row: length probe, settings, a cleared timeline,
    // video and audio clips from 0 to the length, then the render into the output folder with the
    // host's extension.
    EXPECT_EQ(engine.calls,
              QStringList({"MediaDuration(/media/in/clip.one.avi)", "set OutputFormat=8",
                           "set ColorDepth=24", "ClearTimeline()",
                           "AddVideoClip(/media/in/clip.one.avi,0,125.7,0)",
                           "AddAudioClip(/media/in/clip.one.avi,0,125.7)",
                           "RenderToFile(" + outPath("clip.one.avi") + ")"}));
    // "com" marks that the last row has started, and LastIndex names that row, 1-based.
    // CurrentName drops only the final extension, so "clip.one.avi" keeps its inner dot.
    EXPECT_EQ(queue.QueueIndex(), "com");
    EXPECT_EQ(queue.LastIndex(), "1");
    EXPECT_EQ(queue.CurrentName(), "clip.one");
    // 125.7 seconds gives 2 whole minutes, and the 5.7 left over is cut to 5, not rounded.
    EXPECT_EQ(rows.rows[0].duration, "2 : 5");
    EXPECT_EQ(host.events, QStringList({"busyOnFirst", "busyOnSecond"}));

    // Progress goes into row LastIndex once the last row has started.
    engine.emitProgress(50, 100);
    EXPECT_EQ(rows.rows[0].progress, "50 %");
    // 99.9 of 100 is cut to 99, never rounded up to 100.
    engine.emitProgress(99.9, 100);
    EXPECT_EQ(rows.rows[0].progress, "99 %");

    host.events.clear();
    engine.emitFinished();
    EXPECT_EQ(rows.rows[0].progress, "Completed");
    // The folder is opened, so the host answered yes to the closing question; busy is switched off
    // in two steps around it.
    EXPECT_EQ(host.events, QStringList({"stopPreview", "busyOffFirst", ClosingQuestion,
                                        "open:" + host.folder, "busyOffSecond"}));
    EXPECT_EQ(queue.QueueIndex(), "0");
    EXPECT_TRUE(queue.VideoFile().isEmpty());
    EXPECT_TRUE(queue.AudioFile().isEmpty());
    EXPECT_FALSE(queue.isBusy());
}

TEST_F(QueueTest, TwelveRowsConvertInListOrder)
{
    for (int i = 1; i <= 12; ++i)
        addRow(QStringLiteral("f%1.mpg").arg(i, 2, 10, QLatin1Char('0')), 10 + i);
    // No to the closing question, so no folder is opened.
    host.answer = false;
    queue.ConvertCurrentItem();
    // A row renders only after the previous finished event, so after i events exactly i renders
    // exist; each progress event writes into the row rendering now, and 1 of 4 shows "25 %".
    for (int i = 1; i <= 12; ++i) {
        ASSERT_EQ(renders().size(), i);
        EXPECT_EQ(renders().last(),
                  "RenderToFile(" + outPath(QStringLiteral("f%1.avi").arg(i, 2, 10, QLatin1Char('0'))) + ")");
        engine.emitProgress(1, 4);
        EXPECT_EQ(rows.rows[size_t(i - 1)].progress, "25 %");
        engine.emitFinished();
        EXPECT_EQ(rows.rows[size_t(i - 1)].progress, "Completed");
    }
    EXPECT_EQ(renders().size(), 12);
    EXPECT_EQ(host.events.count(ClosingQuestion), 1);
    EXPECT_EQ(host.events.filter("open:").size(), 0); // answered No: still idle
    EXPECT_EQ(queue.QueueIndex(), "0");
    EXPECT_FALSE(host.busy);
    // The colour depth is set again for every row, not once per batch.
    EXPECT_EQ(engine.count("set ColorDepth=24"), 12);
}

TEST_F(QueueTest, StoppingFailuresKeepTheBatchOnTheFailedRow)
{
    struct Failure
    {
        const char* name;
        QString row2Tag; // read when row 2 becomes the next row
        std::function<void(QueueTest&)> setUp;
        QString message; // empty: no message
        QString rowText;
        bool renderCalled;
    };
    // In each case row 1 finishes and row 2 fails. Only a refused render reaches RenderToFile, so
    // only that case expects one more render and one log entry.
    const Failure failures[] = {
        {"AudioRefused", "", [](QueueTest& t) { t.engine.addAudioResult = false; }, "Audio format fail",
         "0%", false},
        {"TimelineEmpty", "/media/in/b.avi*/*4*/*4", [](QueueTest&) {},
         "Timeline empty,cannot process", "0%", false},
        // A refused render says why (the engine's reason) and logs it.
        {"RenderRefused", "",
         [](QueueTest& t) {
             t.engine.renderResult = false;
             t.engine.error = "bad settings";
         },
         "b.avi could not be converted:\nbad settings", ConversionQueue::failedText(), true},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        engine.calls.clear();
        rows.rows.clear();
        host.events.clear();
        // Reset for each case, since the previous case's setUp turned one of them off.
        engine.addAudioResult = engine.renderResult = true;
        ConversionQueue q(&engine, &rows, &host);
        addRow("a.avi", 10);
        addRow("b.avi", 10);
        addRow("c.avi", 10);
        if (!f.row2Tag.isEmpty())
            rows.rows[1].tag = f.row2Tag;
        q.ConvertCurrentItem();
        // Applied after the start, so row 1 converts normally and only row 2 meets the failure.
        f.setUp(*this);
        host.events.clear();
        const int before = renders().size();
        engine.emitFinished(); // row 1 done; row 2 fails
        if (f.message.isEmpty())
            EXPECT_TRUE(host.events.filter("message:").isEmpty());
        else
            EXPECT_TRUE(host.events.contains("message:" + f.message));
        // The index stays on the failed row, and the batch stays busy but not rendering until the
        // user cancels.
        EXPECT_EQ(q.QueueIndex(), "2");
        EXPECT_EQ(rows.rows[1].progress, f.rowText);
        EXPECT_TRUE(q.isBusy());
        EXPECT_FALSE(q.isRendering());
        EXPECT_EQ(renders().size(), before + (f.renderCalled ? 1 : 0));
        EXPECT_EQ(host.log.size(), f.renderCalled ? 1 : 0);
        host.log.clear();
        // No render runs, so a stray finished event changes nothing.
        const QStringList calls = engine.calls;
        engine.emitFinished();
        EXPECT_EQ(engine.calls, calls);
        // Cancel is the way back; no render runs, so the finished row 1
        // keeps "Completed" and the failed row its own text.
        q.CancelConversion();
        // Row 3 never started, so it keeps its listed "0%" with no space, unlike the "0 %" that
        // progress writes.
        EXPECT_EQ(rows.progress(), QStringList({"Completed", f.rowText, "0%"}));
        EXPECT_EQ(q.QueueIndex(), "0");
        EXPECT_FALSE(q.isBusy());
        EXPECT_EQ(engine.calls.last(), "CancelRender()");
    }
}

TEST_F(QueueTest, FirstStepFailureStopsWithTheMessage)
{
    addRow("a.avi", 10);
    engine.addAudioResult = false;
    queue.ConvertCurrentItem();
    // This failure happens inside ConvertCurrentItem itself: busy goes on, the message shows and
    // the preview stops, but busy is never switched off.
    EXPECT_EQ(host.events, QStringList({"busyOnFirst", "busyOnSecond", "message:Audio format fail",
                                        "stopPreview"}));
    // The index points at the failed row, 1.
    EXPECT_EQ(queue.QueueIndex(), "1");
    EXPECT_TRUE(renders().isEmpty());
}

TEST_F(QueueTest, CancelAndALateFinishedEventNeverRestartTheBatch)
{
    addRow("a.avi", 10);
    addRow("b.avi", 10);
    addRow("c.avi", 10);
    queue.ConvertCurrentItem();
    engine.emitFinished();
    engine.emitProgress(30, 100);
    // After row 1 finished, progress goes to row 2; row 3 still shows its listed "0%".
    EXPECT_EQ(rows.progress(), QStringList({"Completed", "30 %", "0%"}));

    host.answer = false; // "Cancel" to the question: nothing changes
    queue.CancelConversion();
    // With three rows and row 2 rendering, the index names row 3, the next row to start, not the
    // running one.
    EXPECT_EQ(queue.QueueIndex(), "3");
    EXPECT_TRUE(queue.isRendering());
    EXPECT_EQ(engine.count("CancelRender()"), 0);

    host.answer = true;
    host.events.clear();
    queue.CancelConversion();
    // A confirmed cancel unlocks the window and hides the indicators and the progress; no closing
    // question is asked.
    EXPECT_EQ(host.events,
              QStringList({"ask:Are you sure to Cancel conversion process?", "unlock",
                           "hideIndicators", "hideProgress"}));
    EXPECT_EQ(engine.count("CancelRender()"), 1);
    // The interrupted row is reset to "0 %", written the way progress writes it.
    EXPECT_EQ(rows.progress(), QStringList({"Completed", "0 %", "0%"}));
    EXPECT_EQ(queue.QueueIndex(), "0");
    EXPECT_TRUE(queue.VideoFile().isEmpty());

    // After a cancel, late progress and finished events cause no engine calls and no row changes.
    const QStringList calls = engine.calls;
    engine.emitProgress(80, 100);
    engine.emitFinished();
    EXPECT_EQ(engine.calls, calls);
    EXPECT_EQ(rows.progress(), QStringList({"Completed", "0 %", "0%"}));

    // A new Start begins again at row 1.
    queue.ConvertCurrentItem();
    EXPECT_EQ(renders().last(), "RenderToFile(" + outPath("a.avi") + ")");
    // Row 1 renders again, and the index moves on to the next row, 2.
    EXPECT_EQ(queue.QueueIndex(), "2");
}

TEST_F(QueueTest, BatchEndingWhileTheCancelQuestionIsOpen)
{
    addRow("a.avi", 10);
    queue.ConvertCurrentItem();
    host.answer = false; // "No" to the closing question
    // Runs while the cancel question is open: the only row's finished event arrives then, so the
    // batch ends inside the question.
    host.duringAsk = [this] {
        host.answer = true; // then "OK" to the cancel question
        engine.emitFinished();
    };
    host.events.clear();
    queue.CancelConversion();
    // The cancel question is closed before the closing question shows.
    const QString cancel = "Are you sure to Cancel conversion process?";
    // The folder opens, so the closing question got the yes that duringAsk set.
    EXPECT_EQ(host.events, QStringList({"ask:" + cancel, "stopPreview", "busyOffFirst",
                                        "dismiss:" + cancel, ClosingQuestion,
                                        "open:" + host.folder, "busyOffSecond"}));
    // The cancel question returns OK, yet the batch has already ended, so no render is cancelled
    // and the window is not unlocked.
    EXPECT_EQ(engine.count("CancelRender()"), 0);
    EXPECT_FALSE(host.events.contains("unlock"));
    EXPECT_EQ(rows.progress(), QStringList({"Completed"}));
    EXPECT_EQ(queue.QueueIndex(), "0");
}

TEST_F(QueueTest, StaleFinishedEventWhileIdleDoesNothing)
{
    addRow("a.avi", 10);
    // No batch was started, so these events find no row to update and call nothing.
    engine.emitFinished();
    engine.emitProgress(5, 10);
    EXPECT_TRUE(engine.calls.isEmpty());
    EXPECT_TRUE(host.events.isEmpty());
    EXPECT_EQ(rows.progress(), QStringList({"0%"}));
}

TEST_F(QueueTest, EmptyListAsksForFiles)
{
    queue.ConvertCurrentItem();
    // With no rows, nothing reaches the engine, not even a length probe.
    EXPECT_EQ(host.events, QStringList({"message:Please Add Files First"}));
    EXPECT_TRUE(engine.calls.isEmpty());
}

TEST_F(QueueTest, ZeroLengthRowIsReportedAndTheRunGoesOn)
{
    addRow("a.avi", 10);
    // A probed length of 0 makes the row skipped, with no clips added for it.
    addRow("broken.avi", 0);
    addRow("c.avi", 7);
    queue.ConvertCurrentItem();
    engine.emitFinished();
    // Row 2 is skipped; row 3 renders with its own sound, not row 1's.
    EXPECT_EQ(rows.progress(), QStringList({"Completed", ConversionQueue::skippedText(), "0%"}));
    EXPECT_EQ(renders().last(), "RenderToFile(" + outPath("c.avi") + ")");
    // Row 3's audio clip uses its own path and its length of 7.
    EXPECT_EQ(engine.calls.filter("AddAudioClip").last(), "AddAudioClip(/media/in/c.avi,0,7)");
    EXPECT_EQ(engine.count("AddAudioClip(/media/in/broken.avi"), 0);
    // A skipped row shows "- : -" rather than "0 : 0".
    EXPECT_EQ(rows.rows[1].duration, "- : -");
    // Only two renders run, so this second finished event ends the batch.
    engine.emitFinished();
    // The skipped row is counted and named with its reason at the end.
    EXPECT_EQ(host.events.count(ClosingQuestion), 0);
    EXPECT_TRUE(host.events.contains("ask:1 of 3 files could not be converted:\n"
                                     "broken.avi: " + ConversionQueue::noLengthReason() + "\n\n"
                                     "Do you want to open the output folder?"));
    EXPECT_EQ(queue.QueueIndex(), "0");
}

TEST_F(QueueTest, ZeroLengthLastRowEndsTheBatch)
{
    addRow("a.avi", 10);
    addRow("broken.avi", 0);
    queue.ConvertCurrentItem();
    engine.emitFinished();
    // Row 2 is skipped when row 1 finishes, and as it is the last row the batch ends at once after
    // a single render.
    EXPECT_EQ(renders().size(), 1);
    // Only the failure question appears; the plain closing question is not asked as well.
    EXPECT_EQ(host.events.filter(QRegularExpression("^(ask|message):")),
              QStringList{"ask:1 of 2 files could not be converted:\nbroken.avi: "
                          + ConversionQueue::noLengthReason()
                          + "\n\nDo you want to open the output folder?"});
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(queue.QueueIndex(), "0");
}

TEST_F(QueueTest, AFileGoneSinceAddingFailsItsRowAndTheBatchGoesOn)
{
    const struct Case {
        const char* name;
        QString goneTag;        // the gone row's tag: trimmed or plain
        int goneRow;            // 1-based
    } cases[] = {
        {"TrimmedMiddle", "/media/in/gone.avi*/*1*/*5", 2},
        {"PlainMiddle", "", 2},
        {"TrimmedLast", "/media/in/gone.avi*/*Not selected*/*5", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.rows.clear();
        host.events.clear();
        engine.clearCalls();
        ConversionQueue q(&engine, &rows, &host);
        QStringList names{"a.avi", "b.avi"};
        // Puts gone.avi at the case's 1-based position among a.avi and b.avi.
        names.insert(c.goneRow - 1, "gone.avi");
        for (const QString& n : names)
            addRow(n, n == "gone.avi" ? 0 : 10, n == "gone.avi" ? c.goneTag : QString());
        host.gone = {"/media/in/gone.avi"};

        q.ConvertCurrentItem();
        // Two renders, two finished events; the gone row is passed over between them.
        engine.emitFinished();
        engine.emitFinished();
        EXPECT_FALSE(q.isBusy());
        EXPECT_EQ(q.QueueIndex(), "0");
        QStringList expected{"Completed", "Completed"};
        expected.insert(c.goneRow - 1, ConversionQueue::failedText());
        EXPECT_EQ(rows.progress(), expected);
        // The engine never sees it; no output is started for it.
        EXPECT_EQ(engine.calls.filter("gone.avi").filter("Clip("), QStringList());
        EXPECT_EQ(renders(), QStringList({"RenderToFile(" + outPath("a.avi") + ")",
                                          "RenderToFile(" + outPath("b.avi") + ")"}));
        // One box at the end names it; no stop on "Audio format fail".
        EXPECT_EQ(host.events.filter(QRegularExpression("^(ask|message):")),
                  QStringList{"ask:1 of 3 files could not be converted:\n"
                              "gone.avi: the file is gone or cannot be read\n\n"
                              "Do you want to open the output folder?"});
    }
    host.gone.clear();
}

TEST_F(QueueTest, EveryRowThatDidNotConvertIsCountedAndNamedOnce)
{
    // A clip, a text file named .mp4, a file deleted after adding, random
    // bytes named .avi and a clip without sound: three rows do not convert.
    addRow("clip.mp4", 10);
    addRow("notes.mp4", 0);
    addRow("gone.mp4", 10);
    addRow("noise.avi", 0);
    addRow("silent.mp4", 8);
    // gone.mp4 has a real length of 10 yet fails as gone, so a good length does not save a row
    // that can no longer be read.
    host.gone = {"/media/in/gone.mp4"};
    queue.ConvertCurrentItem();
    engine.emitFinished();
    // Only clip.mp4 and silent.mp4 render, so two finished events end the batch.
    engine.emitFinished();
    host.gone.clear();
    EXPECT_EQ(rows.progress(),
              QStringList({"Completed", ConversionQueue::skippedText(), ConversionQueue::failedText(),
                           ConversionQueue::skippedText(), "Completed"}));
    // Rows failing for one reason share one line, their names joined by ", " in list order; each
    // reason gets its own line, under a count of 3 of 5.
    EXPECT_EQ(host.events.filter(QRegularExpression("^(ask|message):")),
              QStringList{"ask:3 of 5 files could not be converted:\n"
                          "notes.mp4, noise.avi: " + ConversionQueue::noLengthReason() + "\n"
                          "gone.mp4: the file is gone or cannot be read\n\n"
                          "Do you want to open the output folder?"});
    EXPECT_FALSE(queue.isBusy());
}

TEST_F(QueueTest, SettingsTheFormatCannotTakeAreRefusedAtStart)
{
    addRow("a.avi", 10);
    // A non-empty refusal makes the start show it as the only event: no busy state, no probe and
    // no render.
    host.refusal = "The FLV setting Audio Channels cannot be \"9\": it takes 1 or 2.";
    queue.ConvertCurrentItem();
    EXPECT_EQ(host.events, QStringList{"message:" + host.refusal});
    EXPECT_TRUE(renders().isEmpty());
    EXPECT_FALSE(queue.isBusy());
    EXPECT_EQ(queue.QueueIndex(), "0");

    // Mended, the next Start runs.
    host.refusal.clear();
    // Clearing the refusal is enough for the next start to run.
    queue.ConvertCurrentItem();
    EXPECT_EQ(renders().size(), 1);
}

TEST_F(QueueTest, ValuesTheOutputOnlyRoundsAreToldOnceInTheClosingBox)
{
    const QString note = "Picture size 320x240 is written as 352x288: H.263 holds 128x96, 176x144, "
                         "352x288, 704x576 or 1408x1152.";
    struct Case
    {
        const char* name;
        // Each row reports the same note, and the closing box is expected to list it once, not
        // once per row.
        QStringList adjustments;   // per row, the same each time
        QString closing;
    };
    const Case cases[] = {
        {"NoneRounded", {}, ClosingQuestion},
        {"Rounded", {note},
         "ask:The output holds some settings only as other values:\n" + note + "\n\n"
             + ClosingQuestion.mid(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.rows.clear();
        host.events.clear();
        engine.adjustments = c.adjustments;
        ConversionQueue q(&engine, &rows, &host);
        addRow("a.avi", 10);
        addRow("b.avi", 10);
        q.ConvertCurrentItem();
        engine.emitFinished();
        engine.emitFinished();
        EXPECT_EQ(host.events.filter(QRegularExpression("^(ask|message):")),
                  QStringList{c.closing});
    }
    engine.adjustments.clear();
}

TEST_F(QueueTest, FailedRenderShowsInItsRow)
{
    addRow("a.avi", 10);
    addRow("b.avi", 10);
    queue.ConvertCurrentItem();
    // Only row 1's finished event sees written as false; it is set back before row 2 so that row
    // counts as completed.
    host.written = false;
    engine.emitFinished();
    host.written = true;
    engine.emitFinished();
    EXPECT_EQ(rows.progress(), QStringList({ConversionQueue::failedText(), "Completed"}));
    EXPECT_EQ(host.events.count(ClosingQuestion), 0);
    // The failure question replaces the plain closing one.
    EXPECT_TRUE(host.events.contains("ask:1 of 2 files could not be converted:\n"
                                     "a.avi: no output file was written\n\n"
                                     "Do you want to open the output folder?"));
}

TEST_F(QueueTest, FailedRendersAreToldOnceWithTheirReasons)
{
    struct Case
    {
        const char* name;
        QStringList reasons;    // per row; empty = success
        QString closing;        // the one box at the end
        bool asks;              // a Yes/No question (else a plain message)
    };
    // When every row fails the box is a plain message with no question; a single row uses the
    // singular wording with no count.
    const Case cases[] = {
        {"AllFailAlike", {"Permission denied", "Permission denied", "Permission denied"},
         "None of the 3 files could be converted:\nr1.avi, r2.avi, r3.avi: Permission denied", false},
        {"OneOfOne", {"disk full"}, "The file could not be converted:\ndisk full", false},
        {"SomeFail", {"", "codec failed", "", "disk full"},
         "2 of 4 files could not be converted:\nr2.avi: codec failed\nr4.avi: disk full\n\n"
         "Do you want to open the output folder?", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.rows.clear();
        host.events.clear();
        host.log.clear();
        ConversionQueue q(&engine, &rows, &host);
        for (int i = 0; i < c.reasons.size(); ++i)
            addRow(QStringLiteral("r%1.avi").arg(i + 1), 10);
        q.ConvertCurrentItem();
        // Each row ends with either a finished event or a failed event carrying the engine's
        // reason.
        for (const QString& why : c.reasons) {
            if (why.isEmpty())
                engine.emitFinished();
            else
                engine.emitFailed(why);
        }
        QStringList expected;
        for (const QString& why : c.reasons)
            expected << (why.isEmpty() ? QString("Completed") : ConversionQueue::failedText());
        EXPECT_EQ(rows.progress(), expected);
        const QString box = (c.asks ? "ask:" : "message:") + c.closing;
        EXPECT_EQ(host.events.filter(QRegularExpression("^(ask|message):")), QStringList{box});
        // Every failed render is logged with its reason.
        EXPECT_EQ(host.log.size(), c.reasons.size() - c.reasons.count(QString()));
        for (const QString& entry : host.log)
            EXPECT_TRUE(entry.contains("failed: ")) << entry.toStdString();
        EXPECT_FALSE(q.isBusy());
    }
}

TEST_F(QueueTest, RowAddedWhileTheLastRowRendersIsConverted)
{
    addRow("a.avi", 10);
    addRow("b.avi", 10);
    queue.ConvertCurrentItem();
    engine.emitFinished();
    // "com" says the last row is rendering; a row added now is still picked up when that render
    // finishes.
    ASSERT_EQ(queue.QueueIndex(), "com"); // the last row renders
    addRow("late.avi", 5);
    engine.emitFinished();
    EXPECT_EQ(renders().last(), "RenderToFile(" + outPath("late.avi") + ")");
    // The closing question waits for the late row.
    EXPECT_EQ(host.events.count(ClosingQuestion), 0);
    engine.emitProgress(1, 2);
    // Progress now lands in the late row 3: 1 of 2 shows "50 %".
    EXPECT_EQ(rows.progress(), QStringList({"Completed", "Completed", "50 %"}));
    engine.emitFinished();
    EXPECT_EQ(rows.progress(), QStringList({"Completed", "Completed", "Completed"}));
    EXPECT_EQ(host.events.count(ClosingQuestion), 1);
    EXPECT_EQ(queue.QueueIndex(), "0");
    EXPECT_EQ(renders().size(), 3);
}

TEST_F(QueueTest, OutputFolderMustBeAFullPath)
{
    addRow("a.avi", 10);
    // Relative, dot-relative, tilde and empty paths are all refused; the tilde is not expanded.
    for (const QString& folder : {QString("relout"), QString("./out"), QString("~/out"), QString()}) {
        SCOPED_TRACE(folder.toStdString());
        host.events.clear();
        host.folder = folder;
        queue.ConvertCurrentItem();
        ASSERT_EQ(host.events.size(), 1);
        EXPECT_TRUE(host.events[0].startsWith("message:Please give the output folder as a full path"));
        // The message ends by quoting the folder as given, an empty one included.
        EXPECT_TRUE(host.events[0].endsWith("It now reads: " + folder));
        EXPECT_TRUE(renders().isEmpty());
        EXPECT_FALSE(queue.isBusy());
    }
    // Refusing the relative folder did not create it in the working directory.
    EXPECT_FALSE(QDir("relout").exists());
}

TEST_F(QueueTest, RangeTagsChooseStartAndEnd)
{
    struct Case { const char* tag; const char* video; const char* duration; };
    const Case cases[] = {
        {"/media/in/r.avi*/*Not selected*/*12.5", "AddVideoClip(/media/in/r.avi,0,12.5,0)", "0 : 12"},
        {"/media/in/r.avi*/*3.25*/*Not selected", "AddVideoClip(/media/in/r.avi,3.25,61,0)", "1 : 1"},
        {"/media/in/r.avi*/*2*/*5", "AddVideoClip(/media/in/r.avi,2,5,0)", "0 : 5"},
        {"/media/in/r.avi", "AddVideoClip(/media/in/r.avi,0,61,0)", "1 : 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        rows.rows.clear();
        engine.calls.clear();
        ConversionQueue q(&engine, &rows, &host);
        addRow("r.avi", 61, c.tag);
        q.ConvertCurrentItem();
        EXPECT_EQ(engine.calls.filter("AddVideoClip").value(0), c.video);
        EXPECT_EQ(rows.rows[0].duration, c.duration);
        // Cancelled so the next case's fresh queue starts with no render running.
        q.CancelConversion();
    }
}

TEST_F(QueueTest, OutputNamesNeverOverwrite)
{
    // An existing file, an input lying in the output folder, and two inputs
    // with one name from different folders.
    QFile(outPath("a.avi")).open(QIODevice::WriteOnly);
    QFile(outPath("b.avi")).open(QIODevice::WriteOnly);
    // Files a.avi and b.avi now exist in the output folder; each QFile temporary above creates its
    // file empty.
    addRow("a.mpg", 10);
    // Added directly because its path lies in the output folder rather than under /media/in, so
    // its length is also set by hand.
    rows.rows.push_back({outPath("b.avi"), "b.avi"});
    engine.durations[outPath("b.avi")] = 5;
    addRow("b.mov", 10, "/media/other/b.mov");
    engine.durations["/media/other/b.mov"] = 10;
    queue.ConvertCurrentItem();
    engine.emitFinished();
    engine.emitFinished();
    // a.mpg becomes a (2).avi, and the input b.avi itself becomes b (2).avi. b.mov, from another
    // folder, finds b.avi on disk and b (2).avi taken by the batch, so it gets b (3).avi.
    EXPECT_EQ(queue.outputs(),
              QStringList({outPath("a (2).avi"), outPath("b (2).avi"), outPath("b (3).avi")}));
}

TEST_F(QueueTest, MissingOutputFolderIsCreatedOrReported)
{
    addRow("a.avi", 10);
    // Two levels that do not exist yet are made in one go before the render.
    host.folder = out.path() + "/new/deeper";
    queue.ConvertCurrentItem();
    EXPECT_TRUE(QDir(host.folder).exists());
    EXPECT_EQ(renders().size(), 1);
    // Cancelled so the next start begins from idle.
    queue.CancelConversion();

    host.events.clear();
    host.folder = out.path() + "/cannot";
    // The host now refuses to make the folder, so the start stops with a single message and no new
    // render.
    host.canMakeFolder = false;
    queue.ConvertCurrentItem();
    ASSERT_EQ(host.events.size(), 1);
    EXPECT_TRUE(host.events[0].startsWith("message:The output folder cannot be created"));
    EXPECT_EQ(renders().size(), 1);
}

TEST_F(QueueTest, ProgressTextRules)
{
    addRow("a.avi", 10);
    addRow("b.avi", 10);
    queue.ConvertCurrentItem();
    struct Step { double pos, total; const char* text; };
    // pos / total as a percentage, cut down: 199.8 of 200 is 99.9 and shows 99. Even 200 of 200
    // shows 99, so "100 %" never appears before "Completed".
    const Step steps[] = {{0, 200, "0 %"}, {100, 200, "50 %"}, {199.8, 200, "99 %"},
                          {200, 200, "99 %"} /* position at total is not shown */};
    for (const Step& s : steps) {
        engine.emitProgress(s.pos, s.total);
        EXPECT_EQ(rows.rows[0].progress, s.text) << s.pos;
    }
    // The total of the progress events, 200 here, is kept as the maximum.
    EXPECT_EQ(queue.progressMaximum(), 200);
    EXPECT_EQ(ConversionQueue::durationText(125.7), "2 : 5");
    EXPECT_EQ(ConversionQueue::durationText(59.99), "0 : 59");
    // Minutes are not folded into hours: 3600 seconds shows as 60 minutes.
    EXPECT_EQ(ConversionQueue::durationText(3600), "60 : 0");
}

// A range saved on a row while an earlier row converts is the range its
// render takes: the row is read when its turn comes, not when the row
// before it started.
TEST_F(QueueTest, ARowConvertsTheRangeItShowsWhenItsTurnComes)
{
    struct Case { const char* name; QString atStart, savedLater; const char* video, *audio; };
    const QString b = "/media/in/b.avi";
    const Case cases[] = {
        {"RangeSaved", b, b + "*/*2*/*4", "AddVideoClip(/media/in/b.avi,2,4,0)",
         "AddAudioClip(/media/in/b.avi,2,4)"},
        {"RangeChanged", b + "*/*1*/*3", b + "*/*5*/*8", "AddVideoClip(/media/in/b.avi,5,8,0)",
         "AddAudioClip(/media/in/b.avi,5,8)"},
        {"OnlyTheEnd", b + "*/*1*/*3", b + "*/*Not selected*/*6",
         "AddVideoClip(/media/in/b.avi,0,6,0)", "AddAudioClip(/media/in/b.avi,0,6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.rows.clear();
        ConversionQueue q(&engine, &rows, &host);
        addRow("a.avi", 10);
        addRow("b.avi", 10, c.atStart);
        q.ConvertCurrentItem();
        ASSERT_EQ(renders().size(), 1);       // row 1 renders
        rows.rows[1].tag = c.savedLater;      // the picker saves row 2's range
        // Cleared so the calls recorded next belong to row 2 only.
        engine.clearCalls();
        engine.emitFinished();
        EXPECT_EQ(engine.calls.filter("AddVideoClip").value(0), c.video);
        EXPECT_EQ(engine.calls.filter("AddAudioClip").value(0), c.audio);
        // Ends the batch before the next case builds a new queue.
        engine.emitFinished();
        engine.clearCalls();
    }
}

// An output whose name was taken is written as "name (2).ext"; the closing
// box names the input that went there, after the rounded values and before
// its question. Inputs of one name (t2.mp4, t2.mkv) are told apart. A row
// that failed wrote nothing under its new name.
TEST_F(QueueTest, OutputsWrittenUnderANewNameAreNamedInTheClosingBox)
{
    const QString note = "Picture size 320x241 is written as 320x240: MPEG-4 holds sides of 16 "
                         "to 4096 in steps of 2.";
    const QString question = ClosingQuestion.mid(4);
    struct Case
    {
        const char* name;
        QStringList existing;      // files already in the output folder
        QStringList failing;       // rows whose render fails
        QStringList adjustments;
        QString closing;
        // The default inputs; the last two cases swap in two inputs sharing the stem t2.
        QStringList inputs = {"a.mpg", "b.mpg", "c.mpg"};
    };
    // New names count up past every taken one, so with c.avi and c (2).avi taken, c.mpg gets c
    // (3).avi. In OneNameTakenByTheBatch nothing is on disk, yet t2.mkv gets t2 (2).avi because
    // t2.mp4 wrote t2.avi first. A failed row is named only among the failures, not among the
    // renamed.
    const Case cases[] = {
        {"NoneTaken", {}, {}, {}, "ask:" + question},
        {"OneTaken", {"b.avi"}, {}, {},
         "ask:Its name was taken, so this file was written under a new name:\nb.mpg as b (2).avi\n\n"
             + question},
        {"TwoTakenAfterTheRoundedValues", {"a.avi", "c.avi", "c (2).avi"}, {}, {note},
         "ask:The output holds some settings only as other values:\n" + note + "\n\n"
             "Their names were taken, so these files were written under new names:\n"
             "a.mpg as a (2).avi\nc.mpg as c (3).avi\n\n" + question},
        {"TakenButFailed", {"a.avi"}, {"a.mpg"}, {},
         "ask:1 of 3 files could not be converted:\na.mpg: codec failed\n\n"
         "Do you want to open the output folder?"},
        {"InputsOfOneName", {"t2.avi", "t2 (2).avi"}, {}, {},
         "ask:Their names were taken, so these files were written under new names:\n"
         "t2.mp4 as t2 (3).avi\nt2.mkv as t2 (4).avi\n\n" + question,
         {"t2.mp4", "t2.mkv"}},
        {"OneNameTakenByTheBatch", {}, {}, {},
         "ask:Its name was taken, so this file was written under a new name:\n"
         "t2.mkv as t2 (2).avi\n\n" + question,
         {"t2.mp4", "t2.mkv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so one case's outputs cannot take names in the next.
        QTemporaryDir folder;
        host.folder = folder.path();
        for (const QString& name : c.existing)
            ASSERT_TRUE(QFile(folder.filePath(name)).open(QIODevice::WriteOnly));
        rows.rows.clear();
        host.events.clear();
        engine.adjustments = c.adjustments;
        ConversionQueue q(&engine, &rows, &host);
        for (const QString& name : c.inputs)
            addRow(name, 10);
        q.ConvertCurrentItem();
        // One event per row in list order; failing rows end with the engine's reason "codec
        // failed".
        for (const QString& name : c.inputs) {
            if (c.failing.contains(name))
                engine.emitFailed("codec failed");
            else
                engine.emitFinished();
        }
        EXPECT_EQ(host.events.filter(QRegularExpression("^(ask|message):")), QStringList{c.closing});
    }
    engine.adjustments.clear();
}
