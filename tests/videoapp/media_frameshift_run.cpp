// End to end with the real engine: frameshift's window lists two generated
// clips and two bad entries, one clip is trimmed in the range picker, and
// the list converts into a folder. Bad entries are marked in their rows,
// inputs stay as they were, and no partial output is left.
#include "controls/RangeTool.h"
#include "convert/ConversionQueue.h"
#include "convert/FileList.h"
#include "convert/FormatButtons.h"
#include "convert/FormatTable.h"
#include "convert/FrmVMain.h"
#include "convert/RangePicker.h"
#include "engine/adapter/VideoEdit.h"
#include "testkit/MediaFixtures.h"
#include "../support/ConvertedClip.h"
#include "shell/AppState.h"
#include "shell/ControlPack.h"
#include "RecordingMessageService.h"
#include "Wait.h"
#include "videoapp/Frameshift.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST(FrameshiftRun, TwoClipsOneTrimmedInThePickerBadEntriesMarked)
{
    setProgramFolder(QStringLiteral(QUILLON_BIN_DIR));
    testkit::TempDir in, out;
    ASSERT_TRUE(testkit::makeTwoClips(in));
    const QString inFolder = QString::fromStdString(in.root());
    const QString first = inFolder + "/first.avi", second = inFolder + "/second clip.mov";
    // A file that is no media, a truncated clip, and two removed after they
    // were listed (one of them trimmed).
    const QString notMedia = inFolder + "/notes.mp4", truncated = inFolder + "/cut.avi",
                  removed = inFolder + "/removed.avi", removedTrimmed = inFolder + "/removed trimmed.avi";
    {
        QFile f(notMedia);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no media file\n");
        QFile whole(first), part(truncated), gone(removed), goneTrimmed(removedTrimmed);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && part.open(QIODevice::WriteOnly)
                    && gone.open(QIODevice::WriteOnly) && goneTrimmed.open(QIODevice::WriteOnly));
        const QByteArray bytes = whole.readAll();
        part.write(bytes.left(600));
        gone.write(bytes);
        goneTrimmed.write(bytes);
    }
    const QStringList inputs{first, notMedia, second, truncated};
    QList<QByteArray> before;
    for (const QString& p : inputs)
        before << digest(p);

    auto* engine = new VideoEdit;
    FrmVMain w(engine, frameshiftConverter());
    engine->setParent(&w);
    w.pickerEngines = VideoEdit::factory();
    w.setProgramEnd([] {});
    RecordingMessageService boxes;
    boxes.defaultAnswer = MessageService::AnswerNo;   // don't open the folder at the end

    w.FilesListLV_OLEDragDrop({first, notMedia, second, truncated, removed, removedTrimmed});
    ASSERT_EQ(w.list()->rowCount(), 6);
    w.list()->setRowTag(6, removedTrimmed + "*/*0.5*/*1.5");   // as the picker saves a range
    ASSERT_TRUE(QFile::remove(removed));
    ASSERT_TRUE(QFile::remove(removedTrimmed));
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // Trim the second clip in the picker: 1 to 2.5 seconds on its slider.
    QTreeWidgetItem* row3 = w.FilesListLV->topLevelItem(2);
    w.FilesListLV->setCurrentItem(row3);
    row3->setSelected(true);
    w.FilesListLV_DblClick();
    RangePicker* picker = w.frmVSplitter.data();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->Etime->text(), "3");             // the clip's length
    picker->sld->setLowerValue(1.0f);
    picker->sld->setUpperValue(2.5f);
    EXPECT_EQ(picker->Stime->text(), "1");
    EXPECT_EQ(picker->Etime->text(), "2.5");
    picker->SaveSelection();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.frmVSplitter.isNull());
    EXPECT_EQ(w.list()->cell(3, FileList::ColStart), "1");
    EXPECT_EQ(w.list()->cell(3, FileList::ColEnd), "2.5");

    // Reopening the row shows the saved range back.
    w.FilesListLV_DblClick();
    ASSERT_FALSE(w.frmVSplitter.isNull());
    EXPECT_EQ(w.frmVSplitter->Stime->text(), "1");
    EXPECT_EQ(w.frmVSplitter->Etime->text(), "2.5");
    w.frmVSplitter->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QString outFolder = QString::fromStdString(out.root()) + "/made here";
    w.savepath->setText(outFolder);
    struct Format { const char* button; const char* ext; };
    const Format formats[] = {{"MP4", ".mp4"}, {"AVI", ".avi"}};
    for (const Format& f : formats) {
        SCOPED_TRACE(f.button);
        w.formatButtons->click(fmt::buttonIndexByCaption(f.button));
        boxes.clear();
        w.cmdStart_Click();
        ASSERT_TRUE(testkit::runUntil([&] { return w.queue->QueueIndex() == "0" && !w.queue->isRendering(); },
                                      "the batch's end", 240000));
        // The bad rows say so; the good ones are done.
        EXPECT_EQ(w.list()->cell(1, FileList::ColProgress), "Completed");
        EXPECT_EQ(w.list()->cell(3, FileList::ColProgress), "Completed");
        // The rows whose files are gone fail with their reason; the batch
        // never stops on them.
        EXPECT_EQ(w.list()->cell(5, FileList::ColProgress), ConversionQueue::failedText());
        EXPECT_EQ(w.list()->cell(6, FileList::ColProgress), ConversionQueue::failedText());
        EXPECT_FALSE(boxes.texts().contains("Audio format fail"));
        EXPECT_TRUE(boxes.texts().join('\n').contains("removed trimmed.avi: the file is gone or cannot be read"));
        for (int r : {2, 4, 5, 6}) {
            const QString text = w.list()->cell(r, FileList::ColProgress);
            EXPECT_TRUE(text == ConversionQueue::skippedText() || text == ConversionQueue::failedText())
                << r << ": " << text.toStdString();
        }
        const struct { QString name; double seconds; } expected[] = {{"first", 2.0}, {"second clip", 1.5}};
        for (const auto& e : expected)
            expectConvertedClip(outFolder + "/" + e.name + f.ext, e.seconds);
    }
    // Only whole outputs of the good rows: nothing of the bad ones, no temporary files.
    QStringList made = QDir(outFolder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(made, (QStringList{"first.avi", "first.mp4", "second clip.avi", "second clip.mp4"}));
    for (int i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(digest(inputs[i]), before[i]) << inputs[i].toStdString();
    setProgramFolder(QString());
}

} // namespace
