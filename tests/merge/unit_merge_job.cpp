// The merge job as a state machine against the recording engine: the Save
// dialog first, the list check, the busy look, one render, the closing
// question, and the ways a job ends without a file.
#include "FakeVideoEdit.h"
#include "RecordingQueue.h"

#include "merge/MergeJob.h"
#include "RecordingDesktopService.h"
#include "ScriptedDialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// gtest looks up a PrintTo overload when it prints a failed expectation; without these a QString
// or QStringList would show as a byte dump instead of readable text.
static void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
static void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(" | ").toStdString(); }

namespace {

// Each setRowDuration call is kept as "row=text", so a test can check which row the job wrote and
// what it wrote, e.g. "1=0 : 10" after the two-clip join.
struct Rows : MergeJobRows
{
    QList<MergeRow> rows;
    QStringList durations;
    QList<MergeRow> mergeRows() const override { return rows; }
    void setRowDuration(int row, const QString& text) override
    {
        durations << QStringLiteral("%1=%2").arg(row).arg(text);
    }
};

// Fixes the output format at 12 with ".mp4", and adds the folder and dismiss calls to the shared
// event list with a prefix, so one list shows the order of every host call.
struct Host : RecordingQueueHost
{
    QString applySettings(IVideoEdit& e) override
    {
        e.setOutputFormat(12);
        return ".mp4";
    }
    void openFolder(const QString& path) override { events << "openFolder:" + path; }
    void dismissQuestion(const QString& text) override { events << "dismiss:" + text; }
};

// Both keep the "ask:" prefix the host records; mid(4) strips those four characters where the bare
// question text is needed.
const QString Play = "ask:All Conversion Processes Finished! Do you want play output file?";
const QString Cancel = "ask:Are you sure that you want to Cancel conversion process?";

class MergeJobTest : public ::testing::Test
{
public:
    // Only a.mp4 and b.mp4 have fake lengths, so any other path reads as having none, which the
    // refused-clip cases rely on.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        engine.durations["/m/a.mp4"] = 10;
        engine.durations["/m/b.mp4"] = 75.5;
        job.CurrExt = "mp4";
    }
    // One transition, number 3 lasting 2 s, between clip a (0 to 10) and clip b (5 to 12.5).
    void twoClips()
    {
        rows.rows = {MergeRow::clip("/m/a.mp4", "0", "10"), MergeRow::tran(3, "2"),
                     MergeRow::clip("/m/b.mp4", "5", "12.5")};
    }
    QString out(const QString& name) const { return dir.path() + "/" + name; }

    QTemporaryDir dir;
    ScriptedDialogService dialogs;
    RecordingDesktopService desktop;
    FakeVideoEdit engine;
    Rows rows;
    Host host;
    // The job takes pointers to the members above; because they are declared first, they are built
    // before the job and destroyed after it.
    MergeJob job{&engine, &rows, &host, nullptr};
};

// No save answer is queued, so the dialog is cancelled; the list is never checked, which shows
// that the dialog comes first.
TEST_F(MergeJobTest, CancelledSaveDialogDoesNothingEvenWithAnEmptyList)
{
    job.StartMergeJob();
    EXPECT_EQ(dialogs.titles, QStringList{"Destination File:"});
    EXPECT_TRUE(host.events.isEmpty());
    EXPECT_TRUE(engine.calls.isEmpty());
    EXPECT_EQ(job.savepath, "");
}

TEST_F(MergeJobTest, AnEmptyListIsReportedAfterTheSaveDialog)
{
    dialogs.saveAnswers << out("joined");
    job.StartMergeJob();
    EXPECT_EQ(host.events, QStringList{"message:Please Add Files First"});
    EXPECT_FALSE(job.isBusy());
    EXPECT_TRUE(engine.calls.isEmpty());
}

// The transition row does not get a call of its own: its number 3 and length 2 go into clip a's
// video call and its length into clip a's audio call, while clip b, with nothing after it, gets -1
// and 0.
TEST_F(MergeJobTest, OneRenderOfEveryClipThenThePlayQuestion)
{
    twoClips();
    dialogs.saveAnswers << out("joined");
    job.StartMergeJob();
    EXPECT_EQ(job.savepath, out("joined.mp4"));
    EXPECT_EQ(engine.calls,
              (QStringList{"MediaDuration(/m/a.mp4)", "set OutputFormat=12", "set ColorDepth=24",
                           "ClearTimeline()", "AddVideoClipWithTransition(/m/a.mp4,0,10,0,3,2)",
                           "AddAudioClipWithTransition(/m/a.mp4,0,10,2)",
                           "AddVideoClipWithTransition(/m/b.mp4,5,12.5,0,-1,2)",
                           "AddAudioClipWithTransition(/m/b.mp4,5,12.5,0)",
                           "RenderToFile(" + out("joined.mp4") + ")"}));
    EXPECT_EQ(rows.durations, QStringList{"1=0 : 10"});
    EXPECT_EQ(host.events, (QStringList{"busyOnFirst", "busyOnSecond"}));
    EXPECT_EQ(job.QueueIndex(), "1");
    EXPECT_TRUE(job.isRendering());

    engine.emitProgress(30, 60);
    EXPECT_DOUBLE_EQ(job.progressValue(), 30);
    host.events.clear();
    // The output is made by hand before the finish event is sent, so the play question has a real
    // file to open.
    QFile written(out("joined.mp4"));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();
    engine.emitFinished();
    EXPECT_EQ(host.events, (QStringList{"stopPreview", "busyOffFirst", Play, "busyOffSecond"}));
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0].toLocalFile(), out("joined.mp4"));
    EXPECT_EQ(job.QueueIndex(), "0");
    EXPECT_FALSE(job.isBusy());
    EXPECT_EQ(job.savepath, out("joined.mp4")); // kept until the next Start

    // A late event of the same job changes nothing.
    host.events.clear();
    // The job already ended, so this second finish must neither ask again nor change the busy
    // look.
    job.onRenderFinished(true, QString());
    EXPECT_TRUE(host.events.isEmpty());
}

// The only answer is No to the play question, so nothing is opened, yet the busy look still ends.
TEST_F(MergeJobTest, AnsweringNoStillEndsTheJob)
{
    twoClips();
    dialogs.saveAnswers << out("joined");
    host.answers = {false};
    job.StartMergeJob();
    job.onRenderFinished(true, QString());
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_FALSE(job.isBusy());
    EXPECT_EQ(host.events.last(), "busyOffSecond");
}

// A non-empty refusal from the host stops the job before any dialog or engine call.
TEST_F(MergeJobTest, SettingsTheFormatCannotTakeAreRefusedBeforeTheSaveDialog)
{
    twoClips();
    host.refusal = "The FLV setting Width cannot be \"abc\": it takes 0 or 16 to 4096.";
    job.StartMergeJob();
    EXPECT_EQ(host.events, QStringList{"message:" + host.refusal});
    EXPECT_TRUE(dialogs.titles.isEmpty());
    EXPECT_TRUE(engine.calls.isEmpty());
    EXPECT_FALSE(job.isBusy());
}

TEST_F(MergeJobTest, TransitionsAClipCannotHoldAreNamedBeforeAnythingRenders)
{
    // A (4 s), a 3 s transition, B (3.03 s), a 2 s "Circle", D: B has 0.03 s
    // left after the first overlap, so the second one cannot last 2 s.
    const QString question =
        "ask:These transitions cannot have their length, as a clip beside them is too short or "
        "missing:\n"
        "Row 4 \"Circle\" between b.mp4 and d.mp4: 2 s asked, it gets 0.04 s\n\n"
        "Do you want to go on with these lengths? Choose No to go back to the list.";
    // Each case sets the transitions the fake engine reports as planned, the answer to the length
    // question, and whether the question and a render should follow.
    struct Case
    {
        const char* name;
        QList<TimelineTransition> planned;
        bool answer;
        bool asked;
        bool rendered;
    };
    const QList<TimelineTransition> fit{{0, 3, 3, false}, {1, 2, 2, false}};
    // Only the second entry differs from fit (2, 0.04, true instead of 2, 2, false), and it is the
    // one the question names as row 4.
    const QList<TimelineTransition> shortened{{0, 3, 3, false}, {1, 2, 0.04, true}};
    const Case cases[] = {
        {"EveryOneFits", fit, true, false, true},
        {"GoBack", shortened, false, true, false},
        {"GoOn", shortened, true, true, true},
    };
    // With these names, transition number 2 in the rows is shown as "Circle".
    engine.transitions = EngineCollection({"Fade", "Wipe", "Circle"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.events.clear();
        engine.clearCalls();
        engine.timelineTransitions = c.planned;
        host.answers = {c.answer};
        rows.rows = {MergeRow::clip("/m/a.mp4", "0", "4"), MergeRow::tran(0, "3"),
                     MergeRow::clip("/m/b.mp4", "0", "3.03"), MergeRow::tran(2, "2"),
                     MergeRow::clip("/m/d.mp4", "0", "5")};
        dialogs.saveAnswers << out(c.name);
        job.StartMergeJob();
        EXPECT_EQ(host.events.contains(question), c.asked);
        EXPECT_EQ(engine.count("RenderToFile("), c.rendered ? 1 : 0);
        EXPECT_EQ(job.isBusy(), c.rendered);
        if (!c.rendered) {
            EXPECT_EQ(host.events.last(), "busyOffSecond");
            EXPECT_EQ(job.QueueIndex(), "0");
        } else {
            // A job left busy would swallow the next Start, so a rendering case is cancelled
            // before the next case runs.
            job.CancelConversion();
        }
    }
}

// The engine's adjustments come before the play question, after a heading line and a blank line.
TEST_F(MergeJobTest, ValuesTheOutputOnlyRoundsAreToldInThePlayQuestion)
{
    twoClips();
    engine.adjustments = {"Sound at 320 kbit/s is written at 160 kbit/s: MP3 at 22050 Hz holds 8 "
                          "to 160 kbit/s."};
    dialogs.saveAnswers << out("joined");
    host.answers = {false};
    job.StartMergeJob();
    job.onRenderFinished(true, QString());
    EXPECT_TRUE(host.events.contains("ask:The output holds some settings only as other values:\n"
                                     + engine.adjustments[0] + "\n\n" + Play.mid(4)));
}

// The first Start uses the one queued answer, No, on the overwrite question; the second Start has
// none left, the job goes on, and the file is replaced.
TEST_F(MergeJobTest, TheExtensionComesFirstThenTheOverwriteQuestion)
{
    // The file really written exists: it is asked about, and No leaves it alone.
    QFile existing(out("joined.mp4"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    twoClips();
    dialogs.saveAnswers << out("joined");
    host.answers = {false};
    job.StartMergeJob();
    EXPECT_EQ(host.events,
              QStringList{"ask:" + out("joined.mp4") + " already exists.\nDo you want to replace it?"});
    EXPECT_EQ(job.savepath, "");
    EXPECT_TRUE(engine.calls.isEmpty());
    EXPECT_FALSE(job.isBusy());

    // Yes goes on.
    host.events.clear();
    dialogs.saveAnswers << out("joined");
    job.StartMergeJob();
    EXPECT_EQ(engine.count("RenderToFile(" + out("joined.mp4") + ")"), 1);

    // The extension is added whatever was typed.
    EXPECT_EQ(job.savepath, out("joined.mp4"));
}

// A name that is a folder once its extension is on is refused with a word
// and the Save dialog comes again: Cancel stops, another name goes on.
TEST_F(MergeJobTest, AFolderOfTheChosenNameIsToldAndTheDialogComesAgain)
{
    // A folder takes the name the output gets once ".mp4" is added, so the typed name "joined"
    // clashes only after the extension is on.
    ASSERT_TRUE(QDir(dir.path()).mkdir("joined.mp4"));
    const QString told = "message:" + QDir::toNativeSeparators(out("joined.mp4"))
        + " is a folder, so no file can be written there.\nPlease choose another name.";
    twoClips();

    dialogs.saveAnswers << out("joined");
    // The second dialog has no answer queued and counts as Cancel, so two dialog calls and nothing
    // else.
    job.StartMergeJob();
    EXPECT_EQ(host.events, QStringList{told});
    EXPECT_EQ(dialogs.calls, 2);
    EXPECT_TRUE(engine.calls.isEmpty());
    EXPECT_FALSE(job.isBusy());

    host.events.clear();
    dialogs.saveAnswers << out("joined") << out("other");
    // "joined" is refused again, and then "other" is taken: two more dialog calls, four in all,
    // and the folder is left as it was.
    job.StartMergeJob();
    ASSERT_FALSE(host.events.isEmpty());
    EXPECT_EQ(host.events[0], told);
    EXPECT_EQ(dialogs.calls, 4);
    EXPECT_EQ(job.savepath, out("other.mp4"));
    EXPECT_EQ(engine.count("RenderToFile(" + out("other.mp4") + ")"), 1);
    EXPECT_TRUE(QFileInfo(out("joined.mp4")).isDir());
}

// The chosen name plus ".mp4" is the first clip's path, so the job refuses before it asks the
// engine anything.
TEST_F(MergeJobTest, TheOutputIsNeverOneOfTheClips)
{
    const QString clip = out("clip.mp4");
    QFile f(clip);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    rows.rows = {MergeRow::clip(clip, "0", "3"), MergeRow::clip("/m/a.mp4", "0", "10")};
    dialogs.saveAnswers << out("clip");
    job.StartMergeJob();
    ASSERT_EQ(host.events.size(), 1);
    EXPECT_TRUE(host.events[0].startsWith("message:The output file cannot be one of the clips"));
    EXPECT_TRUE(engine.calls.isEmpty());
    EXPECT_FALSE(job.isBusy());
}

// The refusal reason comes from the function set here and is shown after the busy look has
// started, before the preview stops and the look ends.
TEST_F(MergeJobTest, ARefusedRenderIsReportedWithItsReasonAndTheWindowGoesIdle)
{
    twoClips();
    engine.renderResult = false;
    job.setRefusalReason([] { return QStringLiteral("no room on the disk"); });
    dialogs.saveAnswers << out("joined");
    job.StartMergeJob();
    EXPECT_EQ(host.events,
              (QStringList{"busyOnFirst", "busyOnSecond",
                           "message:The output file could not be made:\nno room on the disk",
                           "stopPreview", "busyOffFirst", "busyOffSecond"}));
    EXPECT_FALSE(job.isBusy());
    EXPECT_EQ(job.QueueIndex(), "0");
}

// Only odd.mp4 has a length in the refusing engine, so only it reaches the engine's own error; the
// gone and junk files get the job's own reasons, and whether the picture or the sound add failed
// picks the heading.
TEST_F(MergeJobTest, ARefusedClipIsNamedWithItsReason)
{
    // The box named no clip, so a list with one gone file among many gave
    // the user nothing to go on.
    QFile junk(out("junk.mp4"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no media here");
    junk.close();
    struct Case
    {
        QString path;
        bool pictureRefused;
        QString expected;
    };
    const QList<Case> cases = {
        {out("gone.mp4"), true,
         "message:Wrong Video File Format!\ngone.mp4: the file is gone or cannot be read"},
        {out("junk.mp4"), true,
         "message:Wrong Video File Format!\njunk.mp4: no length could be read (not a media file?)"},
        {out("junk.mp4"), false,
         "message:Wrong Audio File Format!\njunk.mp4: no length could be read (not a media file?)"},
        // A file with a length that the engine still refuses: its own reason.
        {out("odd.mp4"), true, "message:Wrong Video File Format!\nodd.mp4: no sound stream"},
    };
    QFile odd(out("odd.mp4"));
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    odd.write("media of a kind");
    odd.close();
    for (const Case& c : cases) {
        FakeVideoEdit refusing;
        refusing.error = "no sound stream";
        refusing.durations[out("odd.mp4")] = 5;
        (c.pictureRefused ? refusing.addVideoResult : refusing.addAudioResult) = false;
        // A fresh engine and host for each case, so the events of one case cannot leak into the
        // next.
        Host told;
        MergeJob merge{&refusing, &rows, &told, nullptr};
        merge.CurrExt = "mp4";
        rows.rows = {MergeRow::clip(c.path, "0", "5"), MergeRow::tran(3, "2"),
                     MergeRow::clip("/m/a.mp4", "0", "10")};
        dialogs.saveAnswers << out("joined");
        merge.StartMergeJob();
        EXPECT_EQ(told.events, (QStringList{"busyOnFirst", "busyOnSecond", c.expected}));
    }
}

// Unlike a refused render, the failure message here comes between the two halves of the busy-off
// steps, after the preview has stopped.
TEST_F(MergeJobTest, AFailedRenderIsReportedNotCelebrated)
{
    twoClips();
    dialogs.saveAnswers << out("joined");
    job.StartMergeJob();
    host.events.clear();
    engine.emitFailed("the encoder stopped");
    EXPECT_EQ(host.events,
              (QStringList{"stopPreview", "busyOffFirst",
                           "message:The output file could not be made:\nthe encoder stopped",
                           "busyOffSecond"}));
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_FALSE(job.isBusy());
}

// With one clip the check fails after the busy look is on, and the job stays busy with queue index
// 1 until it is cancelled.
TEST_F(MergeJobTest, AStopWithABoxKeepsTheBusyLookUntilCancelled)
{
    rows.rows = {MergeRow::clip("/m/a.mp4", "0", "10")};
    dialogs.saveAnswers << out("joined");
    job.StartMergeJob();
    EXPECT_EQ(host.events, (QStringList{"busyOnFirst", "busyOnSecond",
                                        "message:Please select at least two items."}));
    EXPECT_EQ(engine.count("RenderToFile"), 0);
    EXPECT_TRUE(job.isBusy());
    EXPECT_EQ(job.QueueIndex(), "1");

    // Start is covered while busy.
    const int calls = dialogs.calls;
    job.StartMergeJob();
    EXPECT_EQ(dialogs.calls, calls);

    host.events.clear();
    host.answers = {false};
    // The one queued answer is No, so the first cancel only asks; the second has no answer left,
    // goes on, and unlocks the window.
    job.CancelConversion();
    EXPECT_EQ(host.events, QStringList{Cancel});
    EXPECT_TRUE(job.isBusy());
    host.events.clear();
    job.CancelConversion();
    EXPECT_EQ(host.events, (QStringList{Cancel, "unlock", "hideIndicators", "hideProgress"}));
    EXPECT_FALSE(job.isBusy());
    EXPECT_EQ(job.QueueIndex(), "0");
}

// The cancel reaches the engine once, and a finish that comes after it is ignored.
TEST_F(MergeJobTest, CancellingARunningRenderStopsIt)
{
    twoClips();
    dialogs.saveAnswers << out("joined");
    job.StartMergeJob();
    job.CancelConversion();
    EXPECT_EQ(engine.count("CancelRender()"), 1);
    EXPECT_FALSE(job.isRendering());
    host.events.clear();
    engine.emitFinished();   // a late event of the cancelled render
    EXPECT_TRUE(host.events.isEmpty());
}

TEST_F(MergeJobTest, TheCancelQuestionClosesWhenTheJobEndsUnderIt)
{
    twoClips();
    dialogs.saveAnswers << out("joined");
    job.StartMergeJob();
    host.events.clear();
    // The render ends while the cancel question is open; its late Yes then
    // cancels nothing.
    host.duringAsk = [this] { job.onRenderFinished(true, QString()); };
    host.answers = {false, true}; // No to play, then Yes to cancel
    job.CancelConversion();
    EXPECT_EQ(host.events.mid(0, 4),
              (QStringList{Cancel, "stopPreview", "busyOffFirst", "dismiss:" + Cancel.mid(4)}));
    EXPECT_TRUE(host.events.contains(Play));
    EXPECT_EQ(engine.count("CancelRender()"), 0);
    EXPECT_FALSE(job.isBusy());
}

} // namespace
