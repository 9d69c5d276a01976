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

struct Host : QuietQueueHost
{
    QString applySettings(IVideoEdit& e) override
    {
        e.setOutputFormat(12);
        return ".mp4";
    }
};

QString q(const std::string& s) { return QString::fromStdString(s); }

struct Joined
{
    testkit::MediaFacts facts;
    QStringList messages;
};

Joined join(const testkit::TempDir& dir, const QList<MergeRow>& rows, const std::string& name)
{
    ScriptedDialogService dialogs;
    RecordingDesktopService desktop;
    VideoEdit engine;
    Rows list;
    list.rows = rows;
    Host host;
    MergeJob job(&engine, &list, &host, nullptr);
    job.CurrExt = "mp4";
    dialogs.saveAnswers << q(dir.path(name));
    job.StartMergeJob();
    EXPECT_TRUE(job.isRendering()) << host.messages.join("; ").toStdString()
                                   << engine.lastError().toStdString();
    if (job.isRendering()) {
        EXPECT_TRUE(testkit::runUntil([&] { return !job.isBusy(); }, "the merge's end"));
    }
    return {testkit::inspectMedia(dir.path(name + ".mp4")), host.messages};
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
