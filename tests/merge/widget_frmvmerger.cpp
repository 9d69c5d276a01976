// The merge window: its start state, the format buttons' extension and Save
// filter, the window buttons, and the clip list as the user edits it (add
// by dialog and by drop, remove, moves, the remembered row, the pop-up
// menu, the busy look and the range picker).
#include "FakeVideoEdit.h"
#include "MarkLook.h"

#include "controls/GlossButton.h"
#include "controls/RangeTool.h"
#include "convert/BusyState.h"
#include "convert/FileList.h"
#include "convert/FormatButtons.h"
#include "convert/FormatTable.h"
#include "convert/RangePicker.h"
#include "convert/SettingsPanel.h"
#include "merge/ClipListView.h"
#include "merge/FrmVMerger.h"
#include "merge/MergeJob.h"
#include "shell/AppState.h"
#include "shell/ControlPack.h"
#include "shell/DialogService.h"
#include "shell/ListColumnFit.h"
#include "RecordingDesktopService.h"
#include "RecordingMessageService.h"
#include "ScriptedDialogService.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Compared verbatim by boxes.texts(), so any change to the wording of the duplicate box fails
// every test that adds a path already in the list.
const QString DuplicateText = QStringLiteral("File or more already exists in the list.");
// Expected whenever a file the engines give 0 seconds is offered, by the Add dialog or by a drop.
const QString RefusedText =
    QStringLiteral("Some file or more were corrupted or were in appropriate format");

// Each test gets a fresh temporary folder, two fake engines, a menu, the recording and scripted
// services and a new window. Members are built in declaration order, so everything the window is
// given exists before SetUp makes it, and window, declared last, is the first member destroyed.
class MergerTest : public ::testing::Test
{
protected:
    // The ASSERT aborts the test here if the temporary folder could not be made, before any file
    // is written into it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Set before the window is made and cleared in TearDown, so every test starts and ends
        // with the same global folder.
        setProgramFolder(QStringLiteral(QUILLON_BIN_DIR));
        // The window keeps pointers to engine and menu; tests read engine.calls and trigger menu
        // actions to reach it.
        window = std::make_unique<FrmVMerger>(&engine, &menu);
        // Counts each call of the program-end callback; WindowButtons expects exactly one after
        // the X button.
        window->setProgramEnd([this] { ++ends; });
        // Any range picker the window opens gets pickerEngine instead of an engine of its own; the
        // QObject argument is ignored.
        window->pickerEngines = [this](QObject*) -> IVideoEdit* { return &pickerEngine; };
    }
    void TearDown() override
    {
        // Reset explicitly so the window is gone before the program folder is cleared on the next
        // line.
        window.reset();
        setProgramFolder(QString());
    }

    // A file of `bytes` bytes whose length both engines give as `seconds`
    // (0: the engines cannot use it).
    QString file(const QString& name, qint64 bytes, double seconds)
    {
        // Registering the file with both engines makes the list and the picker agree on its
        // length, e.g. b.mp4 gives 7 in the End Time column and in the picker's Etime.
        const QString path = fakeMediaFile(dir.path(), name, bytes, seconds, {&engine, &pickerEngine});
        // EXPECT rather than ASSERT because the helper returns a value; the failure is recorded
        // and the test goes on with an empty path.
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }

    // Builds the same file URLs a drag would carry and hands them straight to handleDrop, with no
    // drag events involved.
    void drop(const QStringList& paths)
    {
        // Lives on the stack, so it only has to outlast the handleDrop call.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        window->FilesListLV->handleDrop(&data);
    }

    // Column `c` of every row as the list widget shows it.
    QStringList column(int c) const
    {
        QStringList out;
        QTreeWidget* view = window->FilesListLV;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            out << view->topLevelItem(i)->text(c);
        return out;
    }

    // A click on row `index` (from 0) with the left button, as the user makes it.
    void click(int index, bool extend = false)
    {
        QTreeWidget* view = window->FilesListLV;
        QTreeWidgetItem* item = view->topLevelItem(index);
        ASSERT_NE(item, nullptr);
        // Without extend the old selection is cleared first, so the clicked row ends up the only
        // one selected; with extend it is added to the selection.
        if (!extend)
            view->clearSelection();
        view->setCurrentItem(item, 0, extend ? QItemSelectionModel::Select
                                             : QItemSelectionModel::ClearAndSelect);
        // The handler is called right after the selection change because, as
        // SelectedRowOnlyByAClick shows, a selection made by code alone never updates SelectedRow.
        window->FilesListLV_MouseUp(1, QPoint());
    }

    // Selects rows by code only, with no mouse-up, so SelectedRow stays as it was; every index
    // must name an existing row, since topLevelItem returns null past the end.
    void select(const QList<int>& indexes)
    {
        QTreeWidget* view = window->FilesListLV;
        view->clearSelection();
        for (int i : indexes)
            view->topLevelItem(i)->setSelected(true);
    }

    // The sizes and lengths are chosen to show the formatting: 100 gives "100 Bytes", 2048 gives
    // "2 KB", and 3.456 seconds shows as "3.46".
    void addThree()
    {
        a = file("a.avi", 100, 12.5);
        b = file("b.mp4", 2048, 7);
        c = file("c.mov", 3000, 3.456);
        // One inner list per Open dialog call; the single call below takes all three paths at
        // once.
        dialogs.openAnswers = {{a, b, c}};
        window->btnAddFiles_Click();
    }

    // Holds every fake media file of the test and is removed with the fixture.
    QTemporaryDir dir;
    // The window's own engine, whose recorded calls the Start tests inspect.
    FakeVideoEdit engine;
    FakeVideoEdit pickerEngine;
    FrmVlvMenu menu;
    RecordingMessageService boxes;
    ScriptedDialogService dialogs;
    std::unique_ptr<FrmVMerger> window;
    // Paths of the three clips, filled only by addThree().
    QString a, b, c;
    int ends = 0;
};

} // namespace

// The window's state right after construction, with no file added and no click made.
TEST_F(MergerTest, StartState)
{
    EXPECT_EQ(window->objectName(), "frmVMerger");
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->size(), QSize(777, 603));
    // WindowMode and SaveDialogSettings() are global state that the constructor sets.
    EXPECT_EQ(WindowMode, 2);
    EXPECT_EQ(window->panel->SSTab1->currentIndex(), 2);
    EXPECT_EQ(window->formatButtons->markedIndex(),
              fmt::buttonIndexByName(QStringLiteral("GlossButton13")));
    EXPECT_EQ(window->CurrExt, "wmv");
    ASSERT_EQ(SaveDialogSettings().filters.size(), 1);
    EXPECT_EQ(SaveDialogSettings().filters[0].label, "WMV Files (*.WMV)");
    EXPECT_EQ(SaveDialogSettings().filters[0].patterns, "*.wmv");
    EXPECT_TRUE(menu.mmiAddTran->isVisible());
    EXPECT_EQ(window->Label73->text(), "Video Merge\n");
    // 0 means no row has been clicked yet; the list itself is empty, as ItemCount() returns "0" as
    // text.
    EXPECT_EQ(window->SelectedRow, 0);
    EXPECT_EQ(window->ItemCount(), "0");

    // Nothing shows or browses for an output folder.
    EXPECT_FALSE(window->savepath->isVisible());
    // The output path is never shown or filled in before Start asks for it.
    EXPECT_TRUE(window->savepath->Text().isEmpty());
    EXPECT_EQ(window->findChild<QWidget*>("GlossButton2"), nullptr);
    EXPECT_EQ(window->findChild<QWidget*>("GlossButton7"), nullptr);
    EXPECT_EQ(window->findChild<QLabel*>("Label71"), nullptr);

    // The list's columns and the buttons beside it.
    QStringList titles;
    for (int i = 0; i < 7; ++i)
        titles << window->FilesListLV->headerItem()->text(i);
    EXPECT_EQ(titles, (QStringList{"No", "Name", "Size", "Duration", "Progress", "Start Time",
                                   "End Time"}));
    EXPECT_GE(window->FilesListLV->columnWidth(0), 33);   // 500 twips, or the title's width
    EXPECT_GE(window->FilesListLV->columnWidth(1), 87);   // 1300 twips
    EXPECT_EQ(window->FilesListLV->geometry(), QRect(24, 116, 645, 133));
    EXPECT_EQ(window->vkCommand1->text(), "    UP");
    EXPECT_EQ(window->vkCommand2->text(), "Down");
    EXPECT_EQ(window->btnAddTran->text(), "Transaction");
    EXPECT_EQ(window->btnAddTran->toolTip(), "Add Transaction");
    EXPECT_EQ(window->vkCommand3->text(), "Split");
    EXPECT_EQ(window->busy->ProgressBar1->geometry(), QRect(24, 256, 737, 13));

    // The mask checks need the window picture, so a build without the artwork skips them rather
    // than failing.
    if (window->picture().isNull())
        GTEST_SKIP() << "artwork not built";
    const QRegion mask = window->mask();
    // A corner point lies outside the mask and a point near the middle inside it.
    EXPECT_FALSE(mask.contains(QPoint(1, 1)));
    EXPECT_TRUE(mask.contains(QPoint(388, 300)));
}

// Every format button: its extension and its Save filter pair.
TEST(MergerWithoutEngine, Loads)
{
    // A window whose engine could not be made still opens, on WMV.
    setProgramFolder(QStringLiteral(QUILLON_BIN_DIR));
    {
        // A null engine stands for one that could not be made; the menu is not passed here.
        FrmVMerger w(nullptr);
        // A no-op end callback, since this test never closes the window.
        w.setProgramEnd([] {});
        // The braces destroy the window before the program folder is cleared below.
        EXPECT_EQ(WindowMode, 2);
        EXPECT_EQ(w.CurrExt, "wmv");
    }
    setProgramFolder(QString());
}

TEST_F(MergerTest, FormatButtonsSetExtensionAndSaveFilter)
{
    // One expected outcome per format button: extension, Save filter label and pattern, and the
    // settings tab it shows.
    struct Row {
        const char* caption;
        const char* ext;
        const char* label;
        const char* pattern;
        int tab;
    };
    // Several buttons share an outcome: MPG1, MPG2, VCD, SVCD and DVD all give "mpg" on tab 1, and
    // iPod gives "mp4" on tab 5 while PSP gives it on tab 6. Pattern case differs by row and is
    // compared exactly.
    const Row rows[] = {
        {"AVI", "avi", "AVI Files (*.AVI)", "*.avi", 0},
        {"WMV", "wmv", "WMV Files (*.WMV)", "*.wmv", 2},
        {"MP4", "mp4", "MP4 Files (*.MP4)", "*.MP4", 5},
        {"MPG1", "mpg", "MPEG Files (*.MPG)", "*.MPG", 1},
        {"MPG2", "mpg", "MPEG Files (*.MPG)", "*.MPG", 1},
        {"MOV", "mov", "MOV Files (*.MOV)", "*.MOV", 3},
        {"3GP", "3gp", "3GP Files (*.3GP)", "*.3GP", 8},
        {"FLV", "flv", "FLV Files (*.FLV)", "*.FLV", 7},
        {"RMVB", "rmvb", "RMVB Files (*.RMVB)", "*.RMVB", 4},
        {"iPod", "mp4", "MP4 Files (*.MP4)", "*.MP4", 5},
        {"PSP", "mp4", "MP4 Files (*.MP4)", "*.MP4", 6},
        {"SWF", "swf", "SWF Files (*.SWF)", "*.SWF", 9},
        {"VCD", "mpg", "MPEG Files (*.MPG)", "*.MPG", 1},
        {"SVCD", "mpg", "MPEG Files (*.MPG)", "*.MPG", 1},
        {"DVD", "mpg", "MPEG Files (*.MPG)", "*.MPG", 1},
        {"GIF", "gif", "GIF Files (*.GIF)", "*.gif", 10},
    };
    // Fails as soon as a format button is added or removed without its row here.
    ASSERT_EQ(std::size(rows), size_t(fmt::ButtonCount));
    for (const Row& r : rows) {
        const int index = fmt::buttonIndexByCaption(QString::fromLatin1(r.caption));
        // Stops before click() is handed -1 for a caption the table does not know.
        ASSERT_GE(index, 0) << r.caption;
        window->formatButtons->click(index);
        EXPECT_EQ(window->CurrExt, r.ext) << r.caption;
        ASSERT_EQ(SaveDialogSettings().filters.size(), 1) << r.caption;
        EXPECT_EQ(SaveDialogSettings().filters[0].label, r.label) << r.caption;
        EXPECT_EQ(SaveDialogSettings().filters[0].patterns, r.pattern) << r.caption;
        EXPECT_EQ(window->panel->SSTab1->currentIndex(), r.tab) << r.caption;
        // The mark moves to the clicked button; earlier clicks leave no second mark.
        EXPECT_EQ(window->formatButtons->markedIndex(), index) << r.caption;
        // Every extension is the output extension of the shared table without its dot.
        EXPECT_EQ(QStringLiteral(".") + window->CurrExt,
                  QString::fromLatin1(fmt::buttons()[size_t(index)].extension)) << r.caption;
    }
}

TEST_F(MergerTest, DvdLeavesTheFrameRateListEnabled)
{
    // After DVD, the MPEG type and frame-rate lists are enabled while the audio sample rate and
    // width boxes are not.
    SettingsPanel* p = window->panel;
    window->formatButtons->click(fmt::buttonIndexByCaption("DVD"));
    EXPECT_TRUE(p->cboMpegType->isEnabled());
    EXPECT_TRUE(p->cboMpegFrameRate->isEnabled());
    EXPECT_FALSE(p->cboaudiosamplerate->isEnabled());
    EXPECT_FALSE(p->txtmpegwidth->isEnabled());
    // DVD selects entry 4 of the MPEG type list.
    EXPECT_EQ(p->cboMpegType->currentIndex(), 4);

    // Choosing DVD NTSC in the list keeps the extension.
    p->setMpegTypeIndex(5);
    // Changing the MPEG type from the list leaves the "mpg" extension set by the button.
    EXPECT_EQ(window->CurrExt, "mpg");

    // Unlike DVD, the VCD and SVCD buttons leave the frame-rate list disabled.
    for (const char* caption : {"VCD", "SVCD"}) {
        window->formatButtons->click(fmt::buttonIndexByCaption(caption));
        EXPECT_FALSE(p->cboMpegFrameRate->isEnabled()) << caption;
    }
}

TEST_F(MergerTest, TabHeaderChangesNeitherExtensionNorFilter)
{
    // Changing the tab by code leaves the WMV extension and its "*.wmv" filter from the start
    // state.
    window->panel->SSTab1->setCurrentIndex(0);
    EXPECT_EQ(window->CurrExt, "wmv");
    EXPECT_EQ(SaveDialogSettings().filters[0].patterns, "*.wmv");
}

// With WMV marked, a click on the "To AVI" header only shows that tab:
// Start writes WMV into the .wmv file the Save dialog named.
TEST_F(MergerTest, AHeaderClickOnlyShowsItsTabAndStartWritesTheMarkedFormat)
{
    addThree();
    // Shown so the tab bar has a geometry; tabRect() and the mouse click need it.
    window->show();
    QTabBar* bar = window->panel->SSTab1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(fmt::TabAvi).center());
    ASSERT_EQ(window->panel->SSTab1->currentIndex(), fmt::TabAvi);
    // Cleared so that only the calls made by Start are counted below.
    engine.clearCalls();
    // The answer has no extension; the window appends the marked format's, giving out.wmv.
    dialogs.saveAnswers = {dir.filePath("out")};
    window->busy->cmdStart->Click();
    EXPECT_EQ(window->job()->savepath, dir.filePath("out.wmv"));
    // The run shows what it writes: the WMV tab, and the mark on the locked strip.
    EXPECT_EQ(window->panel->SSTab1->currentIndex(), fmt::TabWmv);
    QList<GlossButton*> strip;
    for (int i = 0; i < fmt::ButtonCount; ++i)
        strip << window->formatButtons->button(i);
    // The format strip is locked during the run, yet WMV still looks marked on it.
    EXPECT_FALSE(window->vkFrame12->isEnabled());
    EXPECT_EQ(captionsLookingMarked(strip), QStringList{"WMV"});
    EXPECT_GT(engine.count("set OutputFormat=9"), 0);
    EXPECT_EQ(engine.count("set OutputFormat=8"), 0);
    // Exactly one render, into the .wmv file the Save dialog named.
    EXPECT_EQ(engine.calls.filter("RenderToFile("),
              QStringList{"RenderToFile(" + dir.filePath("out.wmv") + ")"});
    // Finishing the fake render ends the run before TearDown destroys the window.
    engine.emitFinished();
}

TEST_F(MergerTest, WindowButtons)
{
    // Made before the Help click, which is expected to reach it as the one recorded open.
    RecordingDesktopService desktop;
    window->GlossButton9_Click();
    ASSERT_EQ(desktop.opened.size(), 1);
    // Only the end of the path is checked, since the folder before it is the build's.
    EXPECT_TRUE(desktop.opened[0].toLocalFile().endsWith("/splicer-guide.html"));
    EXPECT_EQ(window->GlossButton9->Caption(), "Help");
    EXPECT_EQ(window->GlossButton10->Caption(), "About");
    EXPECT_EQ(window->GlossButton4->Caption(), "-");
    EXPECT_EQ(window->GlossButton5->Caption(), "X");

    // X ends the program through the callback from SetUp, exactly once.
    window->GlossButton5_Click();
    EXPECT_EQ(ends, 1);
}

TEST_F(MergerTest, AddFilesNumbersAndFillsRows)
{
    addThree();
    // One Open dialog was shown, with this title and 15 filters; index 12 is the JPEG pair.
    ASSERT_EQ(dialogs.titles, QStringList{"Add Video files"});
    ASSERT_EQ(dialogs.filters.value(0).size(), 15);
    EXPECT_TRUE(dialogs.filters[0].first().startsWith("All Video Formats (*.mov *.MOV *.mp4 *.MP4 *.dat *.DAT *.m4v"));
    EXPECT_EQ(dialogs.filters[0][12], "JPEG Files (*.JPG) (*.jpg *.JPG)");

    EXPECT_EQ(column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(1), (QStringList{"a.avi", "b.mp4", "c.mov"}));
    // Sizes under 1 KB keep bytes; 3000 bytes is 2.93 KB and shows rounded as "3 KB".
    EXPECT_EQ(column(2), (QStringList{"100 Bytes", "2 KB", "3 KB"}));
    // Durations show a placeholder until a run fills them in.
    EXPECT_EQ(column(3), (QStringList{"- : -", "- : -", "- : -"}));
    EXPECT_EQ(column(4), (QStringList{"0%", "0%", "0%"}));
    EXPECT_EQ(column(5), (QStringList{"0", "0", "0"}));
    // New rows start at 0 and end at the clip's length, rounded to two decimals: 3.456 gives
    // "3.46".
    EXPECT_EQ(column(6), (QStringList{"12.5", "7", "3.46"}));
    EXPECT_EQ(window->ItemCount(), "3");
    // The row's tag holds the full path, while column 1 holds only the name.
    EXPECT_EQ(FileList::tagOf(window->FilesListLV->topLevelItem(0)), a);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // The Save filter is the format buttons' alone.
    EXPECT_EQ(SaveDialogSettings().filters[0].patterns, "*.wmv");
}

TEST_F(MergerTest, BatchBoxes)
{
    addThree();
    // Zero seconds makes the engines refuse this file.
    const QString zero = file("zero.avi", 10, 0);
    const QString d = file("d.avi", 10, 4);
    // A refused file and a duplicate before a good one.
    dialogs.openAnswers = {{zero, a, d}};
    window->btnAddFiles_Click();
    // The boxes come after the whole batch, one per kind, the duplicate box before the refused one
    // even though the refused file was offered first; d is still added and numbered 4.
    EXPECT_EQ(boxes.texts(), (QStringList{DuplicateText, RefusedText}));
    EXPECT_EQ(boxes.boxes[0].icon, MessageService::Warning);
    EXPECT_EQ(boxes.boxes[1].icon, MessageService::Information);
    EXPECT_EQ(column(1), (QStringList{"a.avi", "b.mp4", "c.mov", "d.avi"}));
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3", "4"}));

    // Cancelled: nothing.
    boxes.clear();
    // The answer list was used up by the previous call, so this dialog returns nothing and nothing
    // is added or reported.
    window->btnAddFiles_Click();
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(window->ItemCount(), "4");
}

// Names typed with their full paths from two folders are all listed; a
// refused one in the second folder brings the box and the others are added.
TEST_F(MergerTest, FilesTypedWithFullPathsFromTwoFoldersAreAllAdded)
{
    addThree();
    // A subfolder, so one batch mixes paths from two folders.
    ASSERT_TRUE(QDir(dir.path()).mkpath("b"));
    const QString phone = fakeMediaFile(dir.filePath("b"), "phone.mp4", 100, 6, {&engine, &pickerEngine});
    const QString broken = fakeMediaFile(dir.filePath("b"), "broken.avi", 100, 0, {&engine, &pickerEngine});
    const QString d = file("d.avi", 10, 4);
    // Stops here if either file in the subfolder could not be made.
    ASSERT_FALSE(phone.isEmpty() || broken.isEmpty());
    dialogs.openAnswers = {{d, phone}};
    window->btnAddFiles_Click();
    EXPECT_EQ(column(1), (QStringList{"a.avi", "b.mp4", "c.mov", "d.avi", "phone.mp4"}));
    // The added file from the subfolder keeps its own length, 6, and its full path as tag.
    EXPECT_EQ(column(6).last(), "6");
    EXPECT_EQ(FileList::tagOf(window->FilesListLV->topLevelItem(4)), phone);
    EXPECT_TRUE(boxes.boxes.isEmpty());

    const QString e = fakeMediaFile(dir.filePath("b"), "e.mov", 100, 2, {&engine, &pickerEngine});
    // A refused file, a new one and a duplicate in one batch: e is still added and both boxes
    // appear.
    dialogs.openAnswers = {{broken, e, c}};
    window->btnAddFiles_Click();
    EXPECT_EQ(column(1), (QStringList{"a.avi", "b.mp4", "c.mov", "d.avi", "phone.mp4", "e.mov"}));
    EXPECT_EQ(boxes.texts(), (QStringList{DuplicateText, RefusedText}));
}

TEST_F(MergerTest, DroppedFiles)
{
    const QString x = file("x.avi", 10, 2);
    const QString y = file("y.avi", 10, 0);
    const QString z = file("z.avi", 10, 3);
    // y gives 0 seconds; x and z are added in the order dropped.
    drop({x, y, z});
    EXPECT_EQ(column(1), (QStringList{"x.avi", "z.avi"}));
    // Any refused file of the drop is reported.
    EXPECT_EQ(boxes.texts(), QStringList{RefusedText});
    boxes.clear();
    // Dropping a listed path again gives the duplicate box and leaves 2 rows.
    drop({x});
    EXPECT_EQ(boxes.texts(), QStringList{DuplicateText});
    EXPECT_EQ(window->ItemCount(), "2");
}

TEST_F(MergerTest, RemoveRenumbersClipRowsAndMovesKeepNumbers)
{
    addThree();
    // A transition row after the first row, so the list reads a, transition, b, c.
    window->clips()->insertTransitionBelow(0, 3, "Circle", 2);
    select({2});                                 // clip 2
    window->btnRemoveSel_Click();
    // Clip numbers follow position among clips only; transition rows stay blank, so removing b
    // renumbers c to 2.
    EXPECT_EQ(column(0), (QStringList{"1", "", "2"}));
    EXPECT_EQ(column(1), (QStringList{"a.avi", "Transaction - Circle", "c.mov"}));
    EXPECT_EQ(window->ItemCount(), "3");

    select({2});
    // c rises above the transition and takes number 2 from its new place.
    window->vkCommand1->click();                // "    UP"
    EXPECT_EQ(column(1), (QStringList{"a.avi", "c.mov", "Transaction - Circle"}));
    EXPECT_EQ(column(0), (QStringList{"1", "2", ""}));
    // The moved row stays selected in the list.
    EXPECT_TRUE(window->FilesListLV->topLevelItem(1)->isSelected());
    window->vkCommand2->click();                // "Down"
    EXPECT_EQ(column(1), (QStringList{"a.avi", "Transaction - Circle", "c.mov"}));

    // Multiple selection: rows 1 and 3 up gives 1, 3, 2.
    select({0, 2});
    window->MoveSelectedUp();
    EXPECT_EQ(column(1), (QStringList{"a.avi", "c.mov", "Transaction - Circle"}));
    EXPECT_TRUE(window->FilesListLV->topLevelItem(0)->isSelected());
    EXPECT_TRUE(window->FilesListLV->topLevelItem(1)->isSelected());
    EXPECT_FALSE(window->FilesListLV->topLevelItem(2)->isSelected());

    // Clear empties the list, transition rows included.
    window->btnClearList_Click();
    EXPECT_EQ(window->ItemCount(), "0");
}

TEST_F(MergerTest, RowsToldApartByTheirIcon)
{
    addThree();
    window->clips()->insertTransitionBelow(0, 3, "Circle", 2);
    QTreeWidget* view = window->FilesListLV;
    const QIcon clipIcon = view->topLevelItem(0)->icon(0);
    const QIcon tranIcon = view->topLevelItem(1)->icon(0);
    EXPECT_FALSE(clipIcon.isNull());
    EXPECT_FALSE(tranIcon.isNull());
    EXPECT_NE(clipIcon.pixmap(16).toImage(), tranIcon.pixmap(16).toImage());
    // The transition row's tag is the second argument given to insertTransitionBelow.
    EXPECT_EQ(FileList::tagOf(view->topLevelItem(1)), "3");
    // Drawn in the desktop colour until moved.
    EXPECT_NE(view->topLevelItem(1)->foreground(1), view->topLevelItem(0)->foreground(1));
    select({1});
    window->MoveSelectedDown();
    // After a move the row is drawn in the clip rows' colour, yet the model still gives it the
    // transition icon.
    EXPECT_EQ(view->topLevelItem(2)->foreground(1), view->topLevelItem(0)->foreground(1));
    EXPECT_EQ(window->clips()->row(2).icon(), merge::TransitionIcon);
}

TEST_F(MergerTest, SelectedRowOnlyByAClick)
{
    addThree();
    // SelectedRow counts from 1, with 0 for no click; selectedRowIndex() counts from 0, with -1
    // for none.
    EXPECT_EQ(window->SelectedRow, 0);
    EXPECT_EQ(window->selectedRowIndex(), -1);
    click(2);
    // A click on row index 2 stores 3.
    EXPECT_EQ(window->SelectedRow, 3);
    EXPECT_EQ(window->selectedRowIndex(), 2);

    // Moves, adds and removes leave it; selecting by code does not set it.
    select({0});
    // SelectedRow is a stored number, not a link to the row, so moving rows by code leaves 3.
    window->MoveSelectedDown();
    EXPECT_EQ(window->SelectedRow, 3);
    // A click with nothing selected keeps it.
    window->FilesListLV->clearSelection();
    window->FilesListLV_MouseUp(1, QPoint());
    EXPECT_EQ(window->SelectedRow, 3);

    // Past the end of the list after a remove: it names no row.
    select({1, 2});
    window->btnRemoveSel_Click();
    EXPECT_EQ(window->SelectedRow, 3);
    EXPECT_EQ(window->selectedRowIndex(), -1);
}

TEST_F(MergerTest, PopUpMenuActsOnThisWindow)
{
    addThree();
    select({0});
    // The menu given to the window acts on it: remove takes the selected row, clst clears, adils
    // runs the Add dialog.
    menu.remove->trigger();
    EXPECT_EQ(column(0), (QStringList{"1", "2"}));
    menu.clst->trigger();
    EXPECT_EQ(window->ItemCount(), "0");
    const QString d = file("d.avi", 10, 4);
    dialogs.openAnswers = {{d}};
    menu.adils->trigger();
    EXPECT_EQ(column(1), QStringList{"d.avi"});
}

TEST_F(MergerTest, BusyLeavesTheListButtonsBesideTheListLive)
{
    // Busy disables adding, removing, clearing, the format strip, panel frame 1 and the menu's
    // three list actions.
    window->busy->basy();
    EXPECT_FALSE(window->btnAddFiles->Enabled());
    EXPECT_FALSE(window->btnRemoveSel->Enabled());
    EXPECT_FALSE(window->btnClearList->Enabled());
    EXPECT_FALSE(window->vkFrame12->isEnabled());
    EXPECT_FALSE(window->panel->frame(1)->isEnabled());
    EXPECT_TRUE(window->panel->frame(0)->isEnabled());
    EXPECT_FALSE(menu.adils->isEnabled());
    EXPECT_FALSE(menu.remove->isEnabled());
    EXPECT_FALSE(menu.clst->isEnabled());
    EXPECT_TRUE(menu.mmiAddTran->isEnabled());
    // The moving, transition and split buttons and the list itself stay enabled while busy.
    for (QWidget* w : {static_cast<QWidget*>(window->vkCommand1), static_cast<QWidget*>(window->vkCommand2),
                       static_cast<QWidget*>(window->btnAddTran), static_cast<QWidget*>(window->vkCommand3),
                       static_cast<QWidget*>(window->FilesListLV)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // Leaving the busy state enables the add button again.
    window->busy->unbasy();
    EXPECT_TRUE(window->btnAddFiles->Enabled());
}

TEST_F(MergerTest, PickerWritesStartAndEndColumnsOnly)
{
    addThree();
    // The picker opens on the clicked row, here b.
    click(1);
    window->vkCommand3->click();                // "Split"
    RangePicker* picker = window->frmVSplitter;
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(WindowMode, 2);
    // Text1 holds the 1-based row number, Label1 the path, and Etime the clip's length.
    EXPECT_EQ(picker->Text1, "2");
    EXPECT_EQ(picker->Label1, b);
    EXPECT_EQ(picker->Etime->text(), "7");
    picker->sld->setLowerValue(1.5f);
    picker->sld->setUpperValue(5.25f);
    // Only the Start and End Time columns of b's row change; the other rows and the tag keep their
    // values.
    picker->SaveSelection();
    EXPECT_EQ(column(5), (QStringList{"0", "1.5", "0"}));
    EXPECT_EQ(column(6), (QStringList{"12.5", "5.25", "3.46"}));
    // The Tag keeps the plain path.
    EXPECT_EQ(FileList::tagOf(window->FilesListLV->topLevelItem(1)), b);

    // Reopened: the range comes back from the two columns.
    window->FilesListLV_DblClick();
    EXPECT_EQ(picker->Stime->text(), "1.5");
    EXPECT_EQ(picker->Etime->text(), "5.25");
    EXPECT_FLOAT_EQ(picker->sld->LowerValue(), 1.5f);
    EXPECT_FLOAT_EQ(picker->sld->UpperValue(), 5.25f);
    picker->close();
}

TEST_F(MergerTest, PickerWritesNowhereAfterItsRowWasRemovedOrMoved)
{
    addThree();
    click(1);
    window->OpenRangePicker();
    RangePicker* picker = window->frmVSplitter;
    ASSERT_NE(picker, nullptr);
    select({1});
    // b now sits at index 0, no longer where the picker was opened, so the save below changes no
    // row.
    window->MoveSelectedUp();                   // b moved to the top
    picker->Stime->setText("2");
    picker->Etime->setText("3");
    picker->SaveSelection();
    EXPECT_EQ(column(5), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(column(6), (QStringList{"7", "12.5", "3.46"}));

    // Opened on c, then c removed: the row now at its place stays as it was.
    click(2);
    window->OpenRangePicker();
    select({2});
    // c is removed; d is added to the end and lands at the index c had.
    window->btnRemoveSel_Click();
    const QString d = file("d.avi", 10, 9);
    ASSERT_TRUE(window->AddClip(dir.path(), "d.avi"));
    picker->Stime->setText("1");
    picker->Etime->setText("2");
    // ClearSelection also writes nothing, since the row at the picker's index is no longer the one
    // it opened on.
    picker->ClearSelection();
    EXPECT_EQ(column(5), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(column(6), (QStringList{"7", "12.5", "9"}));

    // A row merely shifted by another's move is still the picker's row.
    click(2);
    window->OpenRangePicker();
    select({1});
    // d keeps its index while a and b swap, so the picker still writes to d: start 1.
    window->MoveSelectedUp();                   // a moves above b; d stays third
    picker->Stime->setText("1");
    picker->Etime->setText("4");
    picker->SaveSelection();
    EXPECT_EQ(column(1), (QStringList{"a.avi", "b.mp4", "d.avi"}));
    EXPECT_EQ(column(5), (QStringList{"0", "0", "1"}));
}

TEST_F(MergerTest, TransitionRowOpensThePickerWithEmptyBoxes)
{
    addThree();
    // The transition row's tag, 12, is what the picker shows as Label1.
    window->clips()->insertTransitionBelow(0, 12, "Split Vertical", 2);
    click(1);
    window->OpenRangePicker();
    RangePicker* picker = window->frmVSplitter;
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->Label1, "12");
    EXPECT_EQ(picker->Stime->text(), "");
    EXPECT_EQ(picker->Etime->text(), "");
    picker->close();
}

TEST_F(MergerTest, SplitWithNoRowShowsThePicker)
{
    // Split with no row clicked still opens and shows the picker.
    window->vkCommand3->click();
    EXPECT_EQ(WindowMode, 2);
    ASSERT_NE(window->frmVSplitter, nullptr);
    EXPECT_TRUE(window->frmVSplitter->isVisible());
    window->frmVSplitter->close();
}

// Transaction and Start reach the transition picker's checks and the merge job.
TEST_F(MergerTest, TransactionAndStartReachTheirHandlers)
{
    // Before any click, Transaction refuses with a box.
    window->btnAddTran->click();
    EXPECT_EQ(boxes.texts(),
              QStringList{"Please select the video file that you want to add a transaction for."});
    boxes.clear();
    addThree();
    // A transition needs a clip after it, so the last row is refused.
    click(2);                                   // the last row
    menu.mmiAddTran->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{"You can only add transaction between the video files."});

    // Start asks for the output file with the format's filter and extension.
    boxes.clear();
    window->formatButtons->click(fmt::buttonIndexByCaption("AVI"));
    // Empty list: Start still asks for the output file first, then reports that there is nothing
    // to join.
    window->clips()->clear();
    dialogs.saveAnswers = {dir.filePath("out")};
    window->busy->cmdStart->Click();
    ASSERT_EQ(dialogs.titles.last(), "Destination File:");
    // The single filter joins the label with the lower- and upper-case patterns.
    EXPECT_EQ(dialogs.filters.last(), QStringList{"AVI Files (*.AVI) (*.avi *.AVI)"});
    // "out" gets the marked format's extension and is also shown in the savepath box.
    EXPECT_EQ(window->job()->savepath, dir.filePath("out.avi"));
    EXPECT_EQ(window->savepath->Text(), dir.filePath("out.avi"));
    EXPECT_EQ(boxes.texts(), QStringList{"Please Add Files First"});
}

// The clip list's columns stay inside the list: a 64-character name gives
// way (shortened in the middle), and a size such as "108.15 MB", the
// progress texts and the times show whole at the window's design size.
TEST_F(MergerTest, ColumnsFitTheListWithALongNameAndALargeSize)
{
    // 30 + 8 + 22 + 4 characters gives 64.
    const QString longName = QString(30, 'a') + "_middle_" + QString(22, 'z') + ".avi";
    ASSERT_EQ(longName.size(), 64);
    const QString large = file("large.mp4", 10, 125.25);
    {
        QFile f(large);
        // 108.15 × 1024 × 1024 is 113403494.4; the fraction is cut, and the Size column still
        // shows "108.15 MB".
        ASSERT_TRUE(f.resize(qint64(108.15 * 1024 * 1024)));   // sparse: no data written
    }
    dialogs.openAnswers = {{file(longName, 100, 12.5), large}};
    window->btnAddFiles_Click();
    // The transition goes after the long name, so the large file ends up at index 2.
    window->clips()->insertTransitionBelow(0, 12, "Split Vertical", 2);
    // Shown so the column widths are laid out before being measured.
    window->show();
    EXPECT_EQ(column(2).value(2), "108.15 MB");
    QTreeWidget* view = window->FilesListLV;
    const auto* fit = ListColumnFit::of(view);
    ASSERT_NE(fit, nullptr);
    // The widest progress texts are tried on both clip rows in turn.
    for (const char* progress : {"0%", "100 %", "Completed"}) {
        SCOPED_TRACE(progress);
        window->clips()->setCell(0, merge::ColProgress, progress);
        window->clips()->setCell(2, merge::ColProgress, progress);
        for (int c = 0; c < merge::ColumnCount; ++c) {
            if (c != merge::ColName) {
                // Every column but the name is at least as wide as its content.
                EXPECT_GE(view->columnWidth(c), fit->contentWidth(c)) << "column " << c;
            }
        }
        // No horizontal scroll: the name column gives way instead, narrower than its content.
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
        EXPECT_LT(view->columnWidth(merge::ColName), fit->contentWidth(merge::ColName));
    }
}
