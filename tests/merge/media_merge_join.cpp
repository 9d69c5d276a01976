// The merge job end to end with the real engine: three generated clips,
// one trimmed, joined with two transitions into MP4; and the picker's
// preview on the program's own stills.
#include "testkit/EngineWait.h"
#include "testkit/MediaFixtures.h"
#include "../support/RecordingQueue.h"

#include "engine/adapter/VideoEdit.h"
#include "merge/FrmTrans.h"
#include "merge/MergeJob.h"
#include "RecordingDesktopService.h"
#include "ScriptedDialogService.h"

#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

struct Rows : MergeJobRows
{
    QList<MergeRow> rows;
    QList<MergeRow> mergeRows() const override { return rows; }
    void setRowDuration(int, const QString&) override {}
};

// The closing question; every other one is the question about transitions
// that cannot have their length.
const QString kClosing = QStringLiteral("All Conversion Processes Finished! Do you want play output file?");

struct Host : QuietQueueHost
{
    int format = 12;
    bool goOn = false;   // answers Yes to the question about shortened transitions
    QString applySettings(IVideoEdit& e) override
    {
        e.setOutputFormat(format);
        return format == 8 ? ".avi" : ".mp4";
    }
    bool ask(const QString& text, Icon icon, bool cancel) override
    {
        QuietQueueHost::ask(text, icon, cancel);
        return goOn && text != kClosing;
    }
};

QString q(const std::string& s) { return QString::fromStdString(s); }

struct Joined
{
    testkit::MediaFacts facts;
    QStringList messages;
    double timelineDuration = 0;   // the engine's TimelineDuration at the render
};

struct JoinAs
{
    int format = 12;
    const char* extension = "mp4";
    bool goOn = false;
};

Joined join(const testkit::TempDir& dir, const QList<MergeRow>& rows, const std::string& name,
            const JoinAs& as = {})
{
    ScriptedDialogService dialogs;
    RecordingDesktopService desktop;
    VideoEdit engine;
    Rows list;
    list.rows = rows;
    Host host;
    host.format = as.format;
    host.goOn = as.goOn;
    MergeJob job(&engine, &list, &host, nullptr);
    job.CurrExt = QString::fromLatin1(as.extension);
    dialogs.saveAnswers << q(dir.path(name));
    job.StartMergeJob();
    EXPECT_TRUE(job.isRendering()) << host.messages.join("; ").toStdString()
                                   << engine.lastError().toStdString();
    const double timeline = engine.TimelineDuration();
    if (job.isRendering()) {
        EXPECT_TRUE(testkit::runUntil([&] { return !job.isBusy(); }, "the merge's end"));
    }
    return {testkit::inspectMedia(dir.path(name + "." + as.extension)), host.messages, timeline};
}

class MergeJoin : public ::testing::Test
{
public:
    void SetUp() override
    {
        testkit::ClipOptions o;
        o.seconds = 3;
        o.width = 320;
        o.height = 240;
        for (const char* n : {"a.mp4", "b.mp4", "c.mp4"}) {
            o.toneHz += 110;
            ASSERT_TRUE(testkit::makeClip(dir.path(n), o));
        }
    }
    testkit::TempDir dir;
};

TEST_F(MergeJoin, ThreeClipsTwoTransitionsOneFileOfTheRightLength)
{
    // 3 + (3 - 0.5) + 3 seconds, less two overlaps of one second.
    const Joined j = join(dir,
                          {MergeRow::clip(q(dir.path("a.mp4")), "0", "3"), MergeRow::tran(43, "1"),
                           MergeRow::clip(q(dir.path("b.mp4")), "0.5", "3"), MergeRow::tran(27, "1"),
                           MergeRow::clip(q(dir.path("c.mp4")), "0", "3")},
                          "joined");
    ASSERT_TRUE(j.facts.opened);
    EXPECT_EQ(j.messages,
              QStringList{"All Conversion Processes Finished! Do you want play output file?"});
    EXPECT_TRUE(j.facts.hasVideo && j.facts.hasAudio);
    EXPECT_NEAR(j.facts.duration, 6.5, 0.1);
    EXPECT_NEAR(j.facts.videoDuration, 6.5, 0.1);
    EXPECT_NEAR(j.facts.videoDuration, j.facts.audioDuration, 0.1);
}

TEST_F(MergeJoin, ANoTransitionRowIsACutInPictureAndSound)
{
    const Joined j = join(dir,
                          {MergeRow::clip(q(dir.path("a.mp4")), "0", "3"), MergeRow::tran(-1, "2"),
                           MergeRow::clip(q(dir.path("b.mp4")), "0", "3")},
                          "cut");
    ASSERT_TRUE(j.facts.opened);
    EXPECT_NEAR(j.facts.videoDuration, 6, 0.1);
    EXPECT_NEAR(j.facts.videoDuration, j.facts.audioDuration, 0.1);
}

// A transition that meets a clip as long as it or shorter: the overlap
// takes that clip whole (or what the overlap before it left of it). The
// question names each transition that cannot have its length and the
// length it gets; answered Yes, the join renders and lasts the sum of its
// clips less what the transitions get, in pictures and sound.
TEST(MergeJoinShortClips, EveryPromisedLengthRendersAndLastsWhatWasPromised)
{
    testkit::TempDir dir;
    const std::pair<const char*, double> files[] = {
        {"a6.mp4", 6}, {"b2.mp4", 2}, {"c5.mp4", 5}, {"d1.mp4", 1}};
    for (const auto& [name, seconds] : files) {
        testkit::ClipOptions o;
        o.seconds = seconds;
        o.fpsNum = 30;   // AVI keeps 30 fps, MP4 makes 25
        ASSERT_TRUE(testkit::makeClip(dir.path(name), o));
    }
    const auto clip = [&](const char* name, const char* end) {
        return MergeRow::clip(q(dir.path(name)), "0", end);
    };
    const MergeRow a6 = clip("a6.mp4", "6"), b2 = clip("b2.mp4", "2"), c5 = clip("c5.mp4", "5"),
                   d1 = clip("d1.mp4", "1");
    const auto tran = [](int seconds) { return MergeRow::tran(43, QString::number(seconds)); };
    struct Case
    {
        const char* name;
        QList<MergeRow> rows;
        QStringList gets;   // what the question says each shortened transition gets
        double seconds;     // the join's length
    };
    const std::vector<Case> cases = {
        {"as long as the clip, a clip after it", {a6, tran(2), b2, c5}, {}, 11},
        {"longer than the clip, a clip after it", {a6, tran(3), b2, c5}, {"2 s"}, 11},
        {"twice the clip, a clip after it", {a6, tran(2), d1, c5}, {"1 s"}, 11},
        {"two overlaps meet in the clip", {a6, tran(1), b2, tran(1), c5}, {}, 11},
        {"the overlap after finds nothing left", {a6, tran(2), b2, tran(2), c5}, {"a plain cut"}, 11},
        {"the overlap after gets what is left", {a6, tran(1), b2, tran(2), c5}, {"1 s"}, 11},
        {"a clip taken whole, then a transition further on",
         {a6, tran(2), b2, tran(1), c5, tran(1), d1}, {"a plain cut"}, 11},
        {"into the last clip, as long as it", {a6, tran(2), b2}, {}, 6},
        {"into the last clip, longer", {a6, tran(3), b2}, {"2 s"}, 6},
    };
    static const QRegularExpression gets(QStringLiteral("it gets ([^\\n]+)"));
    for (const JoinAs as : {JoinAs{12, "mp4", true}, JoinAs{8, "avi", true}}) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::string(c.name) + " in " + as.extension);
            const Joined j = join(dir, c.rows, "short" + std::to_string(i), as);
            QStringList promised;
            for (const QString& m : j.messages)
                for (auto it = gets.globalMatch(m); it.hasNext();)
                    promised << it.next().captured(1);
            EXPECT_EQ(promised, c.gets) << j.messages.join(" | ").toStdString();
            EXPECT_NEAR(j.timelineDuration, c.seconds, 1e-9);
            if (!j.messages.endsWith(kClosing) || !j.facts.opened) {
                ADD_FAILURE() << "no file: " << j.messages.join(" | ").toStdString();
                continue;
            }
            // Within one picture; the sound as long as the pictures.
            EXPECT_NEAR(j.facts.duration, c.seconds, 0.05);
            EXPECT_NEAR(j.facts.videoDuration, c.seconds, 0.041);
            EXPECT_NEAR(j.facts.audioDuration, c.seconds, 0.05);
        }
    }
}

TEST(TransitionPicker, EachSelectionStartsAPreviewOnTheStills)
{
    FrmTrans picker(VideoEdit::factory(), QStringLiteral(QUILLON_BIN_DIR));
    picker.fillNormal(picker.VideoEdit1()->Transitions().names());
    EXPECT_EQ(picker.ListNormal->count(), 70);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    // How soon the first picture of each preview shows (printed, not asserted).
    for (int number : {0, 27, 43, 67, 69}) {
        picker.ListNormal->setCurrentRow(number);
        EXPECT_EQ(picker.lastPreviewed(), number);
        ASSERT_TRUE(testkit::runUntil([&] { return picker.previewStartMs() >= 0; }, "the first picture"))
            << number;
        std::printf("preview of transition %d: first picture after %lld ms\n", number,
                    static_cast<long long>(picker.previewStartMs()));
    }
}

} // namespace
