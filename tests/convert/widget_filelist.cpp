// The converter window's file list: adding through the Open dialog and by
// dropping, duplicates and refused files with their boxes, removal with
// renumbering, clearing, and the shared pop-up menu.
#include "FakeVideoEdit.h"
#include "QtPrinters.h"

#include "convert/FileList.h"
#include "convert/FrmVMain.h"
#include "shell/AppState.h"
#include "shell/FrmVlvMenu.h"
#include "shell/ListColumnFit.h"
#include "shell/RangeTag.h"
#include "RecordingMessageService.h"
#include "ScriptedDialogService.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

const QString DuplicateText = QStringLiteral("File or more already exists in the list.");
const QString RefusedText =
    QStringLiteral("Some file or more were corrupted or were in appropriate format");

// A stand-in for the merge window, recording what the menu asks of it.
class MergeStandIn : public QWidget, public ListMenuTarget
{
public:
    QStringList calls;
    void btnAddFiles_Click() override { calls << "add"; }
    void btnRemoveSel_Click() override { calls << "remove"; }
    void btnClearList_Click() override { calls << "clear"; }
    void AddTran() override { calls << "tran"; }
};

class FileListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<FrmVMain>(&engine, &menu);
        window->setProgramEnd([this] { ++ends; });
        list = window->list();
    }

    // A file of `bytes` bytes whose length the engine gives as `seconds`
    // (0: the engine cannot use it).
    QString file(const QString& name, qint64 bytes, double seconds)
    {
        const QString path = fakeMediaFile(dir.path(), name, bytes, seconds, {&engine});
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }

    void drop(const QList<QUrl>& urls, const QString& text = QString())
    {
        auto* data = new QMimeData;
        if (!urls.isEmpty())
            data->setUrls(urls);
        if (!text.isEmpty())
            data->setText(text);
        // What the list's drop handler receives from a drop on it.
        window->FilesListLV->handleDrop(data);
        delete data;
    }

    QStringList column(FileList::Column c) const
    {
        QStringList out;
        for (int r = 1; r <= list->rowCount(); ++r)
            out << list->cell(r, c);
        return out;
    }
    QStringList tags() const
    {
        QStringList out;
        for (int r = 1; r <= list->rowCount(); ++r)
            out << list->rowTag(r);
        return out;
    }

    QTemporaryDir dir;
    FakeVideoEdit engine;
    FrmVlvMenu menu;
    RecordingMessageService boxes;
    ScriptedDialogService dialogs;
    std::unique_ptr<FrmVMain> window;
    FileList* list = nullptr;
    int ends = 0;
};

TEST_F(FileListTest, ColumnsOfTheReportView)
{
    QTreeWidget* view = window->FilesListLV;
    ASSERT_EQ(view->columnCount(), 7);
    QStringList titles;
    for (int c = 0; c < 7; ++c)
        titles << view->headerItem()->text(c);
    EXPECT_EQ(titles, (QStringList{"File No", "File Name", "File Size", "File Duration", "Progress",
                                   "Start Time", "End Time"}));
    // The design widths (900, 1000, 1700, 1900 twips), or wider where the
    // title would be cut in this font; no title is cut.
    const int design[] = {60, 67, 113, 127};
    for (int c = 0; c < 4; ++c)
        EXPECT_GE(view->columnWidth(c), design[c]) << c;
    EXPECT_EQ(view->columnWidth(2), 113);
    EXPECT_EQ(view->columnWidth(3), 127);
    for (int c = 0; c < 7; ++c)
        EXPECT_GE(view->columnWidth(c), view->header()->sectionSizeHint(c)) << titles[c].toStdString();
    EXPECT_FALSE(view->rootIsDecorated());
}

TEST_F(FileListTest, EveryProgressTextOfARunShowsWhole)
{
    // What a run writes into the Progress column, measured in the list's
    // font against the column less the item's text margins.
    QTreeWidget* view = window->FilesListLV;
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const int room = view->columnWidth(FileList::ColProgress) - margins;
    for (const QString& text : {ConversionQueue::skippedText(), ConversionQueue::failedText(),
                                QStringLiteral("Completed"), QStringLiteral("99 %")}) {
        EXPECT_LE(view->fontMetrics().horizontalAdvance(text), room) << text.toStdString();
    }
}

TEST_F(FileListTest, TheDesignAreaShowsSixRowsWhole)
{
    QStringList paths;
    for (int i = 1; i <= 10; ++i)
        paths << file(QStringLiteral("c%1.avi").arg(i), 10, 5);
    dialogs.openAnswers = {paths};
    window->btnAddFiles_Click();
    ASSERT_EQ(list->rowCount(), 10);
    window->show();
    QTreeWidget* view = window->FilesListLV;
    int whole = 0;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        if (view->viewport()->rect().contains(view->visualItemRect(view->topLevelItem(i))))
            ++whole;
    EXPECT_GE(whole, 6) << "row height " << view->visualItemRect(view->topLevelItem(0)).height()
                        << ", viewport " << view->viewport()->height();
}

TEST_F(FileListTest, AddFilesThroughTheDialog)
{
    const QString a = file("a.avi", 1536, 12.346);
    const QString b = file("clip.part1.mp4", 1572864, 125.7);
    dialogs.openAnswers = {{a, b}};

    window->btnAddFiles_Click();

    ASSERT_EQ(dialogs.titles, QStringList{"Add Video files"});
    ASSERT_EQ(dialogs.filters.value(0).size(), 15);
    EXPECT_EQ(dialogs.filters[0].first(),
              "All Video Formats (*.mov *.MOV *.mp4 *.MP4 *.flv *.FLV *.3gp *.3GP *.mpg *.MPG "
              "*.avi *.AVI *.wmv *.WMV *.asf *.ASF *.jpg *.JPG *.bmp *.BMP *.gif *.GIF *.rm *.RM "
              "*.rmvb *.RMVB *.vob *.VOB)");
    EXPECT_EQ(dialogs.filters[0].last(), "All File (*.*) (*)");

    EXPECT_EQ(column(FileList::ColNumber), (QStringList{"1", "2"}));
    EXPECT_EQ(column(FileList::ColName), (QStringList{"a.avi", "clip.part1.mp4"}));
    EXPECT_EQ(column(FileList::ColSize), (QStringList{"2 KB", "1.5 MB"}));
    EXPECT_EQ(column(FileList::ColDuration), (QStringList{"- : -", "- : -"}));
    EXPECT_EQ(column(FileList::ColProgress), (QStringList{"0%", "0%"}));
    EXPECT_EQ(column(FileList::ColStart), (QStringList{"0", "0"}));
    EXPECT_EQ(column(FileList::ColEnd), (QStringList{"12.35", "125.7"}));
    EXPECT_EQ(tags(), (QStringList{a, b}));
    EXPECT_EQ(list->ItemCount(), "2");
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(engine.count("MediaDuration("), 2);

    // One file chosen: the full path entry is skipped, the name is added.
    const QString c = file("c.mov", 10, 3);
    dialogs.openAnswers = {{c}};
    window->btnAddFiles_Click();
    EXPECT_EQ(tags(), (QStringList{a, b, c}));

    // Cancelled: nothing added, nothing shown.
    window->btnAddFiles_Click();
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(FileListTest, BatchBoxesDuplicatesOnceThenRefusals)
{
    const QString a = file("a.avi", 100, 5);
    const QString b = file("b.avi", 100, 5);
    const QString zero = file("zero.avi", 100, 0);
    dialogs.openAnswers = {{a, b}, {a, b, zero}, {zero}, {a}};

    window->btnAddFiles_Click();
    ASSERT_EQ(list->rowCount(), 2);

    // Two duplicates and a refused file: one warning, then one information box.
    window->btnAddFiles_Click();
    EXPECT_EQ(list->rowCount(), 2);
    ASSERT_EQ(boxes.texts(), (QStringList{DuplicateText, RefusedText}));
    EXPECT_EQ(boxes.boxes[0].icon, MessageService::Warning);
    EXPECT_EQ(boxes.boxes[0].buttons, MessageService::Ok);
    EXPECT_EQ(boxes.boxes[1].icon, MessageService::Information);
    EXPECT_TRUE(boxes.boxes[1].title.isEmpty());

    // The duplicate flag lasts one batch: a refusal alone shows only its box.
    boxes.clear();
    window->btnAddFiles_Click();
    EXPECT_EQ(boxes.texts(), QStringList{RefusedText});
    boxes.clear();
    window->btnAddFiles_Click();
    EXPECT_EQ(boxes.texts(), QStringList{DuplicateText});
    EXPECT_EQ(list->rowCount(), 2);
}

// Names typed with their full paths may come from several folders: each
// batch lists every good file wherever it lies, and a refused one, in the
// first folder or another, brings the refusal box.
TEST_F(FileListTest, FilesTypedWithFullPathsFromTwoFoldersAreAllAdded)
{
    const QDir top(dir.path());
    ASSERT_TRUE(top.mkpath("a") && top.mkpath("b"));
    const QString a = top.filePath("a"), b = top.filePath("b");
    const QString clip = fakeMediaFile(a, "clip.wmv", 100, 5, {&engine});
    const QString phone = fakeMediaFile(b, "phone.mp4", 2048, 7.5, {&engine});
    const QString more = fakeMediaFile(a, "more.mov", 100, 3, {&engine});
    const QString last = fakeMediaFile(b, "last.avi", 100, 4, {&engine});
    const QString broken = fakeMediaFile(b, "broken.avi", 100, 0, {&engine});
    const QString empty = fakeMediaFile(a, "empty.avi", 100, 0, {&engine});
    ASSERT_FALSE(clip.isEmpty() || phone.isEmpty() || more.isEmpty() || last.isEmpty()
                 || broken.isEmpty() || empty.isEmpty());
    const struct
    {
        const char* what;
        QStringList chosen;
        QStringList listed;   // the list after the batch
        QStringList boxes;
    } batches[] = {
        {"two folders", {clip, phone}, {clip, phone}, {}},
        {"refused in the other folder", {more, broken}, {clip, phone, more}, {RefusedText}},
        {"refused in the first folder", {empty, last}, {clip, phone, more, last}, {RefusedText}},
    };
    for (const auto& batch : batches) {
        SCOPED_TRACE(batch.what);
        boxes.clear();
        dialogs.openAnswers = {batch.chosen};
        window->btnAddFiles_Click();
        EXPECT_EQ(tags(), batch.listed);
        EXPECT_EQ(boxes.texts(), batch.boxes);
    }
    EXPECT_EQ(column(FileList::ColName),
              (QStringList{"clip.wmv", "phone.mp4", "more.mov", "last.avi"}));
    EXPECT_EQ(column(FileList::ColSize), (QStringList{"100 Bytes", "2 KB", "100 Bytes", "100 Bytes"}));
    EXPECT_EQ(column(FileList::ColEnd), (QStringList{"5", "7.5", "3", "4"}));
}

TEST_F(FileListTest, DuplicatesAreExactPathsAndRangeTagsAreNot)
{
    const QString a = file("a.avi", 100, 5);
    const QString upper = file("A.AVI", 100, 5);
    EXPECT_TRUE(list->AddFileToList(dir.path(), "a.avi"));
    EXPECT_TRUE(list->IsInList(a));
    EXPECT_FALSE(list->IsInList(upper));           // this file system tells the two apart
    EXPECT_TRUE(list->AddFileToList(dir.path(), "A.AVI"));
    EXPECT_EQ(list->rowCount(), 2);

    // A row holding a range tag does not count as listing its file.
    list->setRowTag(1, MakeRangeTag(a, "1", "2"));
    EXPECT_FALSE(list->IsInList(a));
    EXPECT_TRUE(list->AddFileToList(dir.path(), "a.avi"));
    EXPECT_EQ(list->rowCount(), 3);
}

TEST_F(FileListTest, AFileThatCannotBeMeasuredShowsItsError)
{
    // The engine answers a length, but the file is gone when its size is read.
    const QString gone = dir.filePath("gone.avi");
    engine.durations.insert(gone, 4);
    dialogs.openAnswers = {{gone}};
    window->btnAddFiles_Click();
    EXPECT_EQ(list->rowCount(), 0);
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith("53\n"));
    EXPECT_EQ(boxes.boxes[0].icon, MessageService::NoIcon);
    EXPECT_EQ(boxes.boxes[1].text, RefusedText);
}

TEST_F(FileListTest, DroppedFiles)
{
    const QString a = file("a.avi", 100, 5);
    const QString zero = file("zero.avi", 100, 0);
    const QString b = file("b b.avi", 100, 7);

    // A refused file is reported even when a good one follows it; web
    // addresses are left out.
    drop({QUrl::fromLocalFile(a), QUrl::fromLocalFile(zero), QUrl::fromLocalFile(b),
          QUrl("https://example.org/x.avi")});
    EXPECT_EQ(tags(), (QStringList{a, b}));
    EXPECT_EQ(column(FileList::ColName), (QStringList{"a.avi", "b b.avi"}));
    EXPECT_EQ(boxes.texts(), QStringList{RefusedText});

    // A duplicate drop: only the warning.
    boxes.clear();
    drop({QUrl::fromLocalFile(b)});
    EXPECT_EQ(boxes.texts(), QStringList{DuplicateText});
    EXPECT_EQ(list->rowCount(), 2);

    // Nothing usable handed over: the refusal box.
    boxes.clear();
    drop({QUrl("https://example.org/x.avi")});
    EXPECT_EQ(boxes.texts(), QStringList{RefusedText});

    // Dragged text is not a file drop: nothing happens.
    boxes.clear();
    drop({}, QStringLiteral("just text"));
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(list->rowCount(), 2);
}

TEST_F(FileListTest, RemoveRenumbersAndClearEmpties)
{
    QStringList paths;
    for (int i = 1; i <= 5; ++i)
        paths << file(QStringLiteral("f%1.avi").arg(i), 100 * i, i);
    dialogs.openAnswers = {paths};
    window->btnAddFiles_Click();
    ASSERT_EQ(list->rowCount(), 5);
    list->setCell(4, FileList::ColProgress, "Completed");

    // Nothing selected: nothing removed, numbers unchanged.
    window->btnRemoveSel_Click();
    EXPECT_EQ(column(FileList::ColNumber), (QStringList{"1", "2", "3", "4", "5"}));

    list->row(2)->setSelected(true);
    list->row(4)->setSelected(true);
    window->btnRemoveSel_Click();
    EXPECT_EQ(column(FileList::ColNumber), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(tags(), (QStringList{paths[0], paths[2], paths[4]}));
    EXPECT_EQ(column(FileList::ColName), (QStringList{"f1.avi", "f3.avi", "f5.avi"}));
    EXPECT_EQ(column(FileList::ColEnd), (QStringList{"1", "3", "5"}));
    EXPECT_EQ(list->ItemCount(), "3");

    window->btnClearList_Click();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(list->ItemCount(), "0");
    // A cleared list takes the same files again without a duplicate warning.
    dialogs.openAnswers = {{paths[0]}};
    window->btnAddFiles_Click();
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(FileListTest, MenuActsOnTheWindowThatWindowModeNames)
{
    MergeStandIn merge;
    menu.setMergeWindow(&merge);
    const QString a = file("a.avi", 100, 5);

    EXPECT_EQ(WindowMode, 1);                    // set by the window's loading
    EXPECT_FALSE(menu.mmiAddTran->isVisible());  // hidden by the converter window
    QStringList captions;
    for (QAction* action : menu.adf->actions())
        captions << action->text();
    EXPECT_EQ(captions, (QStringList{"Add File(s)", "Add Transaction", "Remove Selected File(s)",
                                     "Clear List"}));

    dialogs.openAnswers = {{a}};
    menu.adils->trigger();
    EXPECT_EQ(list->rowCount(), 1);
    list->row(1)->setSelected(true);
    menu.remove->trigger();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_TRUE(merge.calls.isEmpty());

    WindowMode = 2;
    dialogs.openAnswers = {{a}};
    menu.adils->trigger();
    menu.remove->trigger();
    menu.clst->trigger();
    menu.mmiAddTran->trigger();
    EXPECT_EQ(merge.calls, (QStringList{"add", "remove", "clear", "tran"}));
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(dialogs.calls, 1);                 // only the converter's own add asked

    // "Add Transaction" goes to the merge window whatever the mode.
    WindowMode = 1;
    menu.mmiAddTran->trigger();
    EXPECT_EQ(merge.calls.last(), "tran");
    dialogs.openAnswers = {{a}};
    menu.adils->trigger();
    menu.clst->trigger();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(merge.calls.size(), 5);
}

} // namespace

TEST_F(FileListTest, TheConvertingRowIsScrolledIntoSight)
{
    QStringList paths;
    for (int i = 1; i <= 30; ++i)
        paths << file(QStringLiteral("r%1.avi").arg(i, 2, 10, QLatin1Char('0')), 10, 5);
    dialogs.openAnswers = {paths};
    window->btnAddFiles_Click();
    ASSERT_EQ(list->rowCount(), 30);
    window->show();
    QTreeWidget* view = window->FilesListLV;
    const auto inSight = [view](int number) {
        const QRect r = view->visualItemRect(view->topLevelItem(number - 1));
        return r.isValid() && view->viewport()->rect().contains(r);
    };
    ASSERT_FALSE(inSight(25));
    list->setRowProgress(25, "40 %");
    EXPECT_TRUE(inSight(25));
    list->setRowProgress(2, "10 %");
    EXPECT_TRUE(inSight(2));
}

// A 64-character name no longer pushes the other columns off the list: the
// name is shortened in the middle and shows whole on hover, while number,
// size, duration, progress and times stay whole at the window's design size.
TEST_F(FileListTest, ColumnsFitTheListWithALongName)
{
    const QString longName = QString(30, 'a') + "_middle_" + QString(22, 'z') + ".avi";
    ASSERT_EQ(longName.size(), 64);
    dialogs.openAnswers = {{file(longName, 1000, 12.5), file("b.avi", 10, 7)}};
    window->btnAddFiles_Click();
    ASSERT_EQ(list->rowCount(), 2);
    window->show();
    QTreeWidget* view = window->FilesListLV;
    const auto* fit = ListColumnFit::of(view);
    ASSERT_NE(fit, nullptr);

    const struct { int row; const char* progress; } steps[] = {
        {1, "0%"}, {1, "37 %"}, {1, "100 %"}, {1, "Completed"}, {2, "Completed"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.progress);
        list->setRowProgress(s.row, s.progress);
        int sum = 0;
        for (int c = 0; c < 7; ++c) {
            sum += view->columnWidth(c);
            if (c != FileList::ColName) {
                EXPECT_GE(view->columnWidth(c), fit->contentWidth(c)) << "column " << c;
            }
        }
        // Progress stands whole inside the list.
        const int progressRight = view->header()->sectionViewportPosition(FileList::ColProgress)
            + view->columnWidth(FileList::ColProgress);
        EXPECT_LE(progressRight, view->viewport()->width());
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
        EXPECT_LT(view->columnWidth(FileList::ColName), fit->contentWidth(FileList::ColName));
    }
    EXPECT_EQ(view->textElideMode(), Qt::ElideMiddle);

    // Hovering the shortened name shows it whole; a whole name shows nothing.
    const QRect cell = view->visualItemRect(view->topLevelItem(0))
                           .intersected(QRect(view->header()->sectionViewportPosition(FileList::ColName), 0,
                                              view->columnWidth(FileList::ColName), view->viewport()->height()));
    QHelpEvent hover(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(view->viewport(), &hover);
    EXPECT_EQ(QToolTip::text(), longName);
    QToolTip::hideText();
}
