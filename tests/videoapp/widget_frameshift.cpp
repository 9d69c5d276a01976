// frameshift's converter window beside splicer's: one window class, two
// descriptions. The table says what frameshift's window does differently.
#include "FakeVideoEdit.h"
#include "MarkLook.h"
#include "TextContrast.h"

#include "controls/GlossButton.h"
#include "convert/BusyState.h"
#include "convert/FileList.h"
#include "convert/FrmVMain.h"
#include "convert/FormatButtons.h"
#include "convert/FormatTable.h"
#include "convert/RangePicker.h"
#include "convert/SettingsPanel.h"
#include "shell/AppState.h"
#include "shell/ListColumnFit.h"
#include "shell/DialogService.h"
#include "shell/ControlPack.h"
#include "shell/Form2.h"
#include "shell/FrmVlvMenu.h"
#include "shell/Frmin.h"
#include "RecordingDesktopService.h"
#include "RecordingMessageService.h"
#include "ScriptedDialogService.h"
#include "videoapp/Frameshift.h"

#include <QAction>
#include <QComboBox>
#include <QSet>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>

#include <memory>
#include <QMenu>
#include <QLineEdit>
#include <QSignalSpy>
#include "Wait.h"
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Creates or overwrites the file and returns its full path. The default content is the four bytes
// "data", which is why listed rows show "4 Bytes".
QString writeFile(const QDir& dir, const QString& name, const QByteArray& bytes = "data")
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// Reads the cells from ColName through ColEnd in column order, giving the six values the tests
// compare: name, size, duration, progress, start and end. Row numbers are 1-based.
QStringList rowTexts(const FileList& list, int row)
{
    QStringList out;
    for (int c = FileList::ColName; c <= FileList::ColEnd; ++c)
        out << list.cell(row, FileList::Column(c));
    return out;
}

// Opens the picker on row `row` as a double-click does.
RangePicker* openPicker(FrmVMain& w, int row)
{
    // Rows are counted from 1 as in FileList, while topLevelItem counts from 0, hence row - 1.
    QTreeWidgetItem* item = w.FilesListLV->topLevelItem(row - 1);
    // Clearing the selection first leaves only this row selected for the double-click handler.
    w.FilesListLV->clearSelection();
    w.FilesListLV->setCurrentItem(item);
    item->setSelected(true);
    w.FilesListLV_DblClick();
    // frmVSplitter is a guarded pointer, so this is null when no picker is open or the picker has
    // been deleted.
    return w.frmVSplitter.data();
}

class Windows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program folder points at the build's binary folder for each test; TearDown clears it
        // again.
        setProgramFolder(QStringLiteral(QUILLON_BIN_DIR));
        ASSERT_TRUE(dir.isValid());
        good = writeFile(QDir(dir.path()), "good.mp4");
        // notes.avi holds plain text and gets no entry in engine.durations. No file is created for
        // gone, and folder.mp4 is a directory with a media extension.
        noMedia = writeFile(QDir(dir.path()), "notes.avi", "no media at all");
        QDir(dir.path()).mkdir("folder.mp4");
        folder = dir.filePath("folder.mp4");
        gone = dir.filePath("gone.mp4");
        // With a length of 4 seconds, splicer's row shows an end of "4".
        engine.durations[good] = 4.0;                   // noMedia: length 0
    }
    void TearDown() override { setProgramFolder(QString()); }

    // A shown window of the variant writing into `out`, with a.mp4, b.mp4
    // and c.mp4 listed and `marked` chosen.
    std::unique_ptr<FrmVMain> threeRows(const ConverterVariant& variant, const QString& out,
                                        const QString& marked)
    {
        // The message recorder is shared by every window the fixture makes, so it is cleared for
        // each new one.
        boxes.clear();
        auto w = std::make_unique<FrmVMain>(&engine, variant);
        w->setProgramEnd([] {});
        w->show();
        w->savepath->setText(out);
        for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
            const QString path = writeFile(QDir(dir.path()), name);
            // Each of the three clips is six seconds long in the fake engine.
            engine.durations[path] = 6;
            w->FilesListLV_OLEDragDrop({path});
        }
        EXPECT_EQ(w->list()->rowCount(), 3);
        // The format is marked before returning, so the caller's Start writes in that format.
        w->formatButtons->click(fmt::buttonIndexByCaption(marked));
        return w;
    }

    // The folder and everything in it are removed with the fixture. The fakes record message
    // boxes, answer open dialogs from openAnswers one list per call, and record URLs opened on the
    // desktop.
    QTemporaryDir dir;
    QString good, noMedia, folder, gone;
    FakeVideoEdit engine;
    RecordingMessageService boxes;
    ScriptedDialogService dialogs;
    RecordingDesktopService desktop;
};

TEST_F(Windows, WhatFrameshiftDoesDifferently)
{
    // There is one entry per program and both run the same steps, so every field holds something
    // the splicer and frameshift windows do differently.
    struct Expect {
        const char* program;
        ConverterVariant variant;
        const char* objectName;
        int width;
        const char* title;               // "" = no title label
        bool secondAddButton;
        QRect display;
        const char* firstFilter;
        int filterCount;
        // A file of length 0 (no media): added or refused, and the boxes after the batch.
        int rowsAfterAdd;
        QStringList goodRow;             // name, size, duration, progress, start, end
        QStringList messages;
        const char* pickerName;
        const char* saveButton;
        bool pickerStaysAfterSave;
        const char* help;
        const char* menuName;
        QStringList menuItems;
    } const cases[] = {
        {"splicer", splicerConverter(), "frmVMain", 777, "", true, QRect(16, 320, 249, 177),
         "*.mov; *.mp4; *.flv; *.3gp; *.mpg; *.avi; *.wmv; *.asf; *.jpg; *.bmp; *.gif; *.rm; *.rmvb;*.vob",
         15, 1, {"good.mp4", "4 Bytes", "- : -", "0%", "0", "4"},
         {"Some file or more were corrupted or were in appropriate format"}, "frmVSplitter",
         "btnSaveSel", true, "splicer-guide.html", "frmVlvMenu",
         {"Add File(s)", "Add Transaction", "Remove Selected File(s)", "Clear List"}},
        {"frameshift", frameshiftConverter(), "Form1", 778, "Vozuv Ezivavavu", false,
         QRect(16, 323, 249, 169),
         "*.mov; *.mp4; *.vob; *.dat; *.m4v; *.flv; *.3gp; *.mpg; *.avi; *.wmv; *.asf; *.jpg; *.bmp; *.gif; *.rm; *.rmvb",
         15, 2, {"good.mp4", "4 Bytes", "- : -", "0%", "Not selected", "Not selected"}, {},
         "Form4", "Command2", false, "frameshift-guide.html", "Form3",
         {"Add File(s)", "Remove Selected File(s)", "Clear List"}},
    };
    // Each case builds a new window on the shared fake engine and clears the boxes first, so the
    // expected messages are that window's own.
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.program);
        boxes.clear();
        FrmVMain w(&engine, e.variant);
        w.setProgramEnd([] {});
        EXPECT_EQ(w.objectName(), e.objectName);
        EXPECT_EQ(w.width(), e.width);
        // An empty title means no label is expected; testing the first character is enough to
        // tell.
        if (*e.title) {
            ASSERT_NE(w.titleLabel, nullptr);
            EXPECT_EQ(w.titleLabel->text(), e.title);
            EXPECT_EQ(w.titleLabel->pos(), QPoint(232, 8));
            // It reads clearly on the dark title band of the picture.
            if (!w.picture().isNull()) {
                // 4.5 is the WCAG minimum contrast ratio for normal text.
                EXPECT_GE(testkit::contrastOnPicture(w.picture(), *w.titleLabel), 4.5);
            }
        } else {
            EXPECT_EQ(w.titleLabel, nullptr);
        }
        // Only splicer's window has a second add button.
        EXPECT_EQ(w.GlossButton7 != nullptr, e.secondAddButton);
        EXPECT_EQ(w.VideoEdit1Display->geometry(), e.display);

        // Menu: its name and items, in order.
        EXPECT_EQ(w.frmVlvMenu->objectName(), e.menuName);
        QStringList items;
        // The menu's action texts are collected in menu order; splicer's menu has an extra "Add
        // Transaction" item.
        for (QAction* a : w.frmVlvMenu->adf->actions())
            items << a->text();
        EXPECT_EQ(items, e.menuItems);

        // Add rules: a good file and a file that is no media, by the dialog.
        dialogs.openAnswers = {{good, noMedia}};
        // The dialog answers with the good file and the text file. Splicer refuses the zero-length
        // file with its corruption message, while frameshift lists it silently.
        w.btnAddFiles_Click();
        ASSERT_FALSE(dialogs.filters.isEmpty());
        EXPECT_EQ(dialogs.titles.last(), "Add Video files");
        EXPECT_EQ(dialogs.filters.last().size(), e.filterCount);
        // The first filter's label and patterns are read through OpenDialogSettings after the
        // click.
        EXPECT_EQ(OpenDialogSettings().filters.first().label, "All Video Formats");
        EXPECT_EQ(OpenDialogSettings().filters.first().patterns, e.firstFilter);
        EXPECT_EQ(w.list()->rowCount(), e.rowsAfterAdd);
        // Where splicer shows 0 and the length 4 as start and end, frameshift shows "Not
        // selected".
        EXPECT_EQ(rowTexts(*w.list(), 1), e.goodRow);
        EXPECT_EQ(boxes.texts(), e.messages);

        // The picker: its names and what "Save selection" leaves behind.
        RangePicker* picker = openPicker(w, 1);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->objectName(), e.pickerName);
        EXPECT_EQ(picker->btnSaveSel->objectName(), e.saveButton);
        // The times are typed straight into the fields, without using the slider.
        picker->Stime->setText("1.5");
        picker->Etime->setText("3");
        picker->SaveSelection();
        // This flushes deferred deletes, so a picker that deleted itself on save is already null
        // below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.list()->cell(1, FileList::ColStart), "1.5");
        EXPECT_EQ(w.list()->cell(1, FileList::ColEnd), "3");
        EXPECT_EQ(w.list()->rowTag(1), good + "*/*1.5*/*3");
        // Splicer keeps its picker alive but hidden after a save, while frameshift's picker is
        // deleted.
        EXPECT_EQ(!w.frmVSplitter.isNull(), e.pickerStaysAfterSave);
        if (w.frmVSplitter) {
            EXPECT_FALSE(w.frmVSplitter->isVisible());
        }

        // Reopening finds the row's file again (the range shown back is
        // checked with real media in the end-to-end run).
        picker = openPicker(w, 1);
        ASSERT_NE(picker, nullptr);
        // Label1 holds the path of the file in the chosen row.
        EXPECT_EQ(picker->Label1, good);
        picker->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Help opens the program's own guide beside it.
        desktop.opened.clear();
        w.GlossButton9_Click();
        ASSERT_EQ(desktop.opened.size(), 1);
        // Only the guide's file name is checked, so the folder it lives in may differ.
        EXPECT_TRUE(desktop.opened.first().toLocalFile().endsWith(QString("/") + e.help));
    }
}

TEST_F(Windows, FrameshiftSkipsFoldersAndVanishedFilesAndSaysSoOnce)
{
    FrmVMain w(&engine, frameshiftConverter());
    w.setProgramEnd([] {});
    // By the dialog: a folder, a vanished name, the good file and a duplicate of it.
    dialogs.openAnswers = {{folder, gone, good}};
    // Only the good file is listed; the folder and the vanished name are dropped with one warning
    // box.
    w.btnAddFiles_Click();
    EXPECT_EQ(w.list()->rowCount(), 1);
    EXPECT_EQ(w.list()->rowTag(1), good);
    EXPECT_EQ(boxes.boxes.size(), 1);
    ASSERT_FALSE(boxes.boxes.isEmpty());
    EXPECT_TRUE(boxes.boxes.first().text.contains("could not be read"));
    EXPECT_EQ(boxes.boxes.first().icon, MessageService::Warning);

    // By a drop: the same again plus the listed file; no half row is left.
    boxes.clear();
    // The drop holds the folder, the already listed good file, the vanished name and the text
    // file, in that order.
    w.FilesListLV_OLEDragDrop({folder, good, gone, noMedia});
    EXPECT_EQ(w.list()->rowCount(), 2);
    EXPECT_EQ(w.list()->rowTag(2), noMedia);
    // The duplicate message comes first and the unreadable warning second. The second expected
    // text is taken from the box itself, so only its order is checked here and its wording on the
    // next line.
    EXPECT_EQ(boxes.texts(), (QStringList{"File or more already exists in the list.",
                                          boxes.boxes.value(1).text}));
    EXPECT_TRUE(boxes.boxes.value(1).text.contains("could not be read"));
    // Every row that is left is whole and still at "0%".
    for (int r = 1; r <= w.list()->rowCount(); ++r)
        EXPECT_EQ(w.list()->cell(r, FileList::ColProgress), "0%");
}

// Names typed with their full paths from a second folder are listed with
// the first folder's; a vanished one there is left out with the one warning.
TEST_F(Windows, FrameshiftAddsFilesTypedWithFullPathsFromTwoFolders)
{
    FrmVMain w(&engine, frameshiftConverter());
    w.setProgramEnd([] {});
    // This creates the second folder, b.
    ASSERT_TRUE(QDir(dir.path()).mkpath("b"));
    const QString phone = writeFile(QDir(dir.filePath("b")), "phone.mp4");
    const QString goneThere = dir.filePath("b/gone.mp4");
    // Two answer lists are given, one for each of the two Add clicks below.
    dialogs.openAnswers = {{good, phone}, {goneThere, noMedia}};
    w.btnAddFiles_Click();
    EXPECT_EQ(w.list()->rowCount(), 2);
    EXPECT_EQ(w.list()->rowTag(2), phone);
    // The file from the second folder gets the same row form as one from the first folder.
    EXPECT_EQ(rowTexts(*w.list(), 2),
              (QStringList{"phone.mp4", "4 Bytes", "- : -", "0%", "Not selected", "Not selected"}));
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // On the second click, the vanished file in b is left out with a warning and the zero-length
    // file is added.
    w.btnAddFiles_Click();
    ASSERT_EQ(w.list()->rowCount(), 3);
    EXPECT_EQ(w.list()->rowTag(3), noMedia);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes.first().text.contains("could not be read"));
}

TEST_F(Windows, PickerWritesNoRowThatWasRemovedOrTakenByAnother)
{
    FrmVMain w(&engine, frameshiftConverter());
    w.setProgramEnd([] {});
    const QString second = writeFile(QDir(dir.path()), "second.mp4");
    engine.durations[second] = 6.0;
    // Both files are given six seconds in one way or another: second explicitly, good from SetUp
    // as 4.
    w.FilesListLV_OLEDragDrop({good, second});
    ASSERT_EQ(w.list()->rowCount(), 2);

    // Opened on row 1, which is removed: row 2 becomes row 1 and keeps its values.
    RangePicker* picker = openPicker(w, 1);
    // Row 1 is removed while the picker is still open on it.
    w.FilesListLV->clearSelection();
    w.FilesListLV->topLevelItem(0)->setSelected(true);
    w.btnRemoveSel_Click();
    ASSERT_EQ(w.list()->rowCount(), 1);
    picker->Stime->setText("1");
    picker->Etime->setText("2");
    // The save must not land on second, which has now moved up to row 1.
    picker->SaveSelection();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.list()->rowTag(1), second);
    // "Not selected" shows that second's row was left untouched.
    EXPECT_EQ(w.list()->cell(1, FileList::ColStart), "Not selected");

    // Opened on row 2 of two, then row 1 goes: the range lands in its own row, now row 1.
    w.FilesListLV_OLEDragDrop({good});
    // good is listed again and becomes row 2.
    ASSERT_EQ(w.list()->rowTag(2), good);
    picker = openPicker(w, 2);
    w.FilesListLV->clearSelection();
    w.FilesListLV->topLevelItem(0)->setSelected(true);
    // Removing row 1 moves good up to row 1. The picker follows its file, not its row number.
    w.btnRemoveSel_Click();
    picker->Stime->setText("0.5");
    picker->Etime->setText("2.5");
    picker->SaveSelection();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(w.list()->rowCount(), 1);
    // The range lands in good's row under its new number.
    EXPECT_EQ(w.list()->rowTag(1), good + "*/*0.5*/*2.5");

    // Cleared list: nothing is written and nothing breaks.
    picker = openPicker(w, 1);
    // The list is cleared while the picker is open, so the save below has no row to write.
    w.btnClearList_Click();
    picker->SaveSelection();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.list()->rowCount(), 0);
    // The picker is deleted even when it had nothing to write.
    EXPECT_TRUE(w.frmVSplitter.isNull());
}

TEST_F(Windows, MenuItemsFollowBusyAndActOnTheOneWindow)
{
    // The program is built with an engine factory that returns null and an end callback that does
    // nothing.
    FrameshiftProgram program([this](QObject*) -> IVideoEdit* { return nullptr; }, [] {}, 10);
    program.start();
    FrmVMain* w = program.Form1();
    ASSERT_NE(w, nullptr);
    FrmVlvMenu* menu = program.Form3();
    // These are the three items frameshift's menu has; it has no transition item.
    const QList<QAction*> items{menu->adils, menu->remove, menu->clst};
    EXPECT_EQ(menu->mmiAddTran, nullptr);

    // Each step calls a BusyState method through a member pointer and then checks every item.
    // Repeating the pair of steps shows the toggling works more than once.
    struct Step {
        const char* what;
        void (BusyState::*call)();
        bool enabled;
    } const steps[] = {
        {"basy", &BusyState::basy, false},
        {"unbasy", &BusyState::unbasy, true},
        {"basy again", &BusyState::basy, false},
        {"unbasy again", &BusyState::unbasy, true},
    };
    for (const Step& s : steps) {
        (w->busy->*s.call)();
        for (QAction* a : items)
            EXPECT_EQ(a->isEnabled(), s.enabled) << s.what << " " << a->text().toStdString();
    }

    // The items act on Form1 whatever the window mode says.
    WindowMode = 2;
    // WindowMode has been set to 2 here; it is put back to 0 at the end so later tests see the
    // default.
    dialogs.openAnswers = {{good}};
    menu->adils->trigger();
    EXPECT_EQ(w->list()->rowCount(), 1);
    w->FilesListLV->topLevelItem(0)->setSelected(true);
    menu->remove->trigger();
    EXPECT_EQ(w->list()->rowCount(), 0);
    // Two files are added and then Clear List empties the window.
    dialogs.openAnswers = {{good, noMedia}};
    menu->adils->trigger();
    menu->clst->trigger();
    EXPECT_EQ(w->list()->rowCount(), 0);
    // Restores the window mode the other tests expect.
    WindowMode = 0;
}

TEST_F(Windows, CloseButtonHidesTheSplashAndEndsTheProgram)
{
    int ends = 0;
    // The end callback counts its calls; the close button must make exactly one.
    FrameshiftProgram program([](QObject*) -> IVideoEdit* { return nullptr; }, [&] { ++ends; }, 10);
    program.start();
    // Waits for the splash screen to hand over to Form1 before the window is checked.
    ASSERT_TRUE(testkit::runUntil([&] { return program.frmin()->handedOver(); }, "the hand-over"));
    FrmVMain* w = program.Form1();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowIcon().isNull(), false);
    // Closing must also hide the splash screen and stop its timer.
    w->GlossButton5_Click();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(program.frmin()->isVisible());
    EXPECT_FALSE(program.frmin()->Timer1->isActive());
}

TEST_F(Windows, AnAboutBoxOpenWhenAnItemFinishesCloses)
{
    // The same steps run for both programs.
    for (bool frameshift : {false, true}) {
        SCOPED_TRACE(frameshift ? "frameshift" : "splicer");
        FrmVMain w(&engine, frameshift ? frameshiftConverter() : splicerConverter());
        w.setProgramEnd([] {});
        w.savepath->setText(dir.filePath("out"));
        w.FilesListLV_OLEDragDrop({good});
        // With one row listed, Start makes the fake engine begin rendering.
        w.cmdStart_Click();
        ASSERT_TRUE(engine.rendering);
        bool stillOpen = false;
        // A zero-delay timer fires inside the modal about box's own event loop, started on the
        // call below, so the lambda sees the box open. It finishes the item, notes whether the box
        // survived, and closes it so the modal call returns.
        QTimer::singleShot(0, &w, [&] {
            ASSERT_NE(w.aboutBox(), nullptr);
            engine.emitFinished();
            QCoreApplication::processEvents();
            stillOpen = w.aboutBox() && w.aboutBox()->isVisible();
            if (w.aboutBox())
                w.aboutBox()->done(0);
        });
        // Every question after the batch is answered No.
        boxes.defaultAnswer = MessageService::AnswerNo;
        w.GlossButton10_Click();                        // modal until closed
        // Only splicer's about box stays open when the item finishes.
        EXPECT_EQ(stillOpen, !frameshift);
    }
}

// A long name takes the room the other columns hold beyond their titles and
// cells, in both windows; a short name leaves them their design widths.
TEST_F(Windows, ALongNameTakesTheRoomTheOtherColumnsSpare)
{
    // The name is 22 + 50 + 8 = 80 characters long.
    const QString longName = "a_very_long_clip_name_" + QString(50, 'x') + "_end.mp4";
    ASSERT_EQ(longName.size(), 80);
    const QString longPath = writeFile(QDir(dir.path()), longName);
    engine.durations[longPath] = 4.0;
    for (bool frameshift : {false, true}) {
        SCOPED_TRACE(frameshift ? "frameshift" : "splicer");
        FrmVMain w(&engine, frameshift ? frameshiftConverter() : splicerConverter());
        w.setProgramEnd([] {});
        w.show();
        QTreeWidget* view = w.FilesListLV;
        const auto* fit = ListColumnFit::of(view);
        ASSERT_NE(fit, nullptr);
        const int name = FileList::ColName;
        QVector<int> design;
        // Design widths are recorded before any row is listed.
        for (int c = 0; c < view->columnCount(); ++c)
            design << view->columnWidth(c);

        w.FilesListLV_OLEDragDrop({good});
        for (int c = 0; c < view->columnCount(); ++c) {
            if (c != name) {
                // With a short name, every other column is its design width, or wider only when
                // its content needs more room.
                EXPECT_EQ(view->columnWidth(c), std::max(design[c], fit->contentWidth(c))) << c;
            }
        }

        w.FilesListLV_OLEDragDrop({longPath});
        ASSERT_EQ(w.list()->rowCount(), 2);
        // The room available is the viewport's width.
        const int room = view->viewport()->width();
        int others = 0;
        int needed = 0;
        for (int c = 0; c < view->columnCount(); ++c) {
            if (c == name)
                continue;
            EXPECT_GE(view->columnWidth(c), fit->contentWidth(c)) << c;
            others += view->columnWidth(c);
            needed += fit->contentWidth(c);
        }
        // The long name is still shortened: its content is wider than the room left for it.
        EXPECT_GT(fit->contentWidth(name), room - needed);      // still shortened here,
        // The other columns give up everything beyond their content, so their total equals what
        // they need and the name column takes exactly the rest.
        EXPECT_EQ(view->columnWidth(name), room - needed);      // but the others keep no spare room
        EXPECT_EQ(others + view->columnWidth(name), room);
        // No horizontal scroll range is left.
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    }
}

} // namespace

// A header click, during a run or before it, only shows its tab: every row
// is written in the marked format, with the settings that passed the check
// at Start, under that format's extension.
TEST_F(Windows, AHeaderClickOnlyShowsItsTabAndTheRunKeepsItsSettings)
{
    // beforeStart and duringRun may be empty; they are only called when set.
    struct Case
    {
        const char* name;
        const char* marked;                     // the format button clicked
        std::function<void(SettingsPanel&)> beforeStart, duringRun;
        QString formatCall, extension;
        QStringList sentEachRow;                // settings every row sends
        QStringList neverSent;
    };
    // Clicks the middle of a tab's title with the mouse, which only changes the tab shown.
    const auto header = [](SettingsPanel& p, int tab) {
        QTabBar* bar = p.SSTab1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    };
    // In the first case, AVI is marked while the FLV tab is shown with a bad width. In the last
    // case, FLV values typed after Start must not reach rows 2 and 3, which keep 320×240.
    const Case cases[] = {
        {"AviMarkedFlvHeaderWithABadWidth", "AVI",
         [&](SettingsPanel& p) {
             header(p, fmt::TabFlv);
             p.txtflvwidth->setText("abc");
         },
         [&](SettingsPanel& p) { header(p, fmt::TabFlv); }, "set OutputFormat=8", ".avi", {},
         {"set OutputFormat=14", "set OutputWidth=abc"}},
        {"WmvMarkedAviHeaderBeforeStart", "WMV", [&](SettingsPanel& p) { header(p, fmt::TabAvi); },
         {}, "set OutputFormat=9", ".wmv", {}, {"set OutputFormat=8"}},
        {"FlvValuesTypedDuringTheRun", "FLV", {},
         [&](SettingsPanel& p) {
             p.txtflvheight->setText("abc");
             p.txtflvwidth->setText("640");
         },
         "set OutputFormat=14", ".flv", {"set OutputWidth=320", "set OutputHeight=240"},
         {"set OutputHeight=abc", "set OutputWidth=640"}},
    };
    // Every case runs in both programs.
    for (const auto& [program, variant] :
         {std::pair{"splicer", splicerConverter()}, std::pair{"frameshift", frameshiftConverter()}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(program) + " " + c.name);
            QTemporaryDir out;
            const std::unique_ptr<FrmVMain> window = threeRows(variant, out.path(), c.marked);
            FrmVMain& w = *window;
            if (c.beforeStart)
                c.beforeStart(*w.panel);
            engine.clearCalls();
            // The scripted answer No is given to the one question the run asks.
            boxes.script = {MessageService::AnswerNo};
            // Emitting Click directly stands in for pressing the Start button.
            emit w.busy->cmdStart->Click();
            // At Start only row a is rendered; any box texts are printed if that fails.
            EXPECT_EQ(engine.calls.filter("RenderToFile("),
                      QStringList{"RenderToFile(" + out.filePath("a" + c.extension) + ")"})
                << boxes.texts().join("|").toStdString();
            // The run shows what it writes: the marked format's tab, and the
            // mark on its locked button.
            const int marked = fmt::buttonIndexByCaption(c.marked);
            // During the run the marked format's tab is shown, whatever header was clicked before.
            EXPECT_EQ(w.panel->SSTab1->currentIndex(), fmt::buttons()[size_t(marked)].tab);
            QList<GlossButton*> strip;
            // While the run is going, every format button looks disabled and only the marked one
            // looks marked.
            for (int i = 0; i < fmt::ButtonCount; ++i) {
                strip << w.formatButtons->button(i);
                EXPECT_FALSE(strip.last()->looksEnabled()) << strip.last()->Caption().toStdString();
            }
            EXPECT_EQ(captionsLookingMarked(strip), QStringList{c.marked});
            for (const QString& call : c.neverSent)
                EXPECT_EQ(engine.count(call), 0) << call.toStdString();
            // Rows 2 and 3, after the run has started.
            engine.clearCalls();
            if (c.duringRun)
                c.duringRun(*w.panel);
            // The first finish starts row 2, the second starts row 3, and the third ends the
            // batch, which unlocks the window below.
            engine.emitFinished();
            engine.emitFinished();
            engine.emitFinished();
            // The format call is sent once for each of rows 2 and 3.
            EXPECT_EQ(engine.count(c.formatCall), 2);
            for (const QString& call : c.sentEachRow)
                EXPECT_EQ(engine.count(call), 2) << call.toStdString();
            for (const QString& call : c.neverSent)
                EXPECT_EQ(engine.count(call), 0) << call.toStdString();
            EXPECT_EQ(engine.calls.filter("RenderToFile("),
                      QStringList({"RenderToFile(" + out.filePath("b" + c.extension) + ")",
                                   "RenderToFile(" + out.filePath("c" + c.extension) + ")"}));
            EXPECT_FALSE(w.busy->locked());
            // The mark is what the window names; the header shown is a look.
            EXPECT_EQ(w.formatButtons->markedIndex(), fmt::buttonIndexByCaption(c.marked));
        }
    }
}

// The settings a run sends are those of Start: every control of every
// settings tab that a run reads is set at Start, changed once the run has
// begun, and rows 2 and 3 still send what it held at Start. The controls and
// what each sends are the settings tabs' own list; a control found on a tab
// that the list does not name fails the test until it is listed.
TEST_F(Windows, EveryControlARunReadsKeepsItsValueFromStart)
{
    // start and later hold the value set before Start and the value set once the run has begun,
    // and sent and sentLater the engine calls each value produces.
    struct Control
    {
        const char* name;
        QString start, later;       // an index for a list, 0/1 for a check box, else the text
        QString sent, sentLater;    // the engine call each value makes
    };
    struct Case
    {
        const char* name;
        const char* marked;         // the format button clicked
        std::vector<Control> controls;
    };
    // The WMV profile files are read from the build's Profiles folder.
    const QString profiles = QStringLiteral(QUILLON_BIN_DIR "/Profiles/");
    const Case cases[] = {
        {"AVI", "AVI",
         {{"cboVideoCompressor", "1", "0", "set VideoCompressorIndex=1", "set VideoCompressorIndex=0"},
          {"cboAudioCompressor", "2", "0", "set AudioCompressorIndex=2", "set AudioCompressorIndex=0"}}},
        {"MPEG1", "MPG1",
         {{"chkmpeg169", "1", "0", "set MpegScale16x9=1", "set MpegScale16x9=0"},
          {"cboMpegType", "6", "7", "set OutputFormat=6", "set OutputFormat=7"},
          {"cboMpegFrameRate", "2", "4", "set MpegFrameRate=25", "set MpegFrameRate=30"},
          {"cboaudiosamplerate", "2", "0", "set MpegAudioSampleRate=48000", "set MpegAudioSampleRate=32000"},
          {"txtAudioBitRate", "192000", "64000", "set MpegAudioBitRate=192000", "set MpegAudioBitRate=64000"},
          {"txtMPEGAudioChannel", "1", "6", "set MpegAudioChannels=1", "set MpegAudioChannels=6"},
          {"txtVideoBitRate", "3000000", "900000", "set MpegVideoBitRate=3000000", "set MpegVideoBitRate=900000"},
          {"txtmpegwidth", "352", "720", "set OutputWidth=352", "set OutputWidth=720"},
          {"txtmpegheight", "288", "576", "set OutputHeight=288", "set OutputHeight=576"}}},
        {"WMV 9 ticked", "WMV",
         {{"chkusewmv9", "1", "0",
           "set ProfileFile=" + profiles + "LAN, Cable Modem, or xDSL  (100 to 768kbps).prx",
           "set ProfileIndex="},
          {"cbowmv9", "3", "8",
           "set ProfileFile=" + profiles + "LAN, Cable Modem, or xDSL  (100 to 768kbps).prx",
           "set ProfileFile=" + profiles + "Pocket PC (225kbps).prx"}}},
        {"WMV 9 not ticked", "WMV",
         {{"chkusewmv9", "0", "1", "set ProfileIndex=2", "set ProfileFile="},
          {"cboWMV", "1", "0", "set ProfileIndex=2", "set ProfileIndex=0"}}},
        {"MOV", "MOV",
         {{"cboqtvideocomp", "5", "1", "set QuickTimeVideoCompressor=5", "set QuickTimeVideoCompressor=1"},
          {"cboqtaudiocomp", "3", "6", "set QuickTimeAudioCompressor=3", "set QuickTimeAudioCompressor=6"},
          {"cboqtaudiochannel", "0", "1", "set QuickTimeAudioChannels=0", "set QuickTimeAudioChannels=1"},
          {"txtqtaudiosamplerate", "22050", "8000", "set QuickTimeAudioSampleRate=22050",
           "set QuickTimeAudioSampleRate=8000"}}},
        {"RMVB", "RMVB", {{"cborm", "1", "0", "set RealMediaProfile=1", "set RealMediaProfile=0"}}},
        {"MP4", "MP4", {{"cboipodprofile", "2", "0", "set Mp4Profile=2", "set Mp4Profile=0"}}},
        {"PSP", "PSP", {{"cbopspprofile", "1", "0", "set PspProfile=1", "set PspProfile=0"}}},
        {"FLV", "FLV",
         {{"txtflvaudiobitrate", "96000", "32000", "set FlvAudioBitRate=96000", "set FlvAudioBitRate=32000"},
          {"txtflvaudiochannel", "1", "6", "set FlvAudioChannels=1", "set FlvAudioChannels=6"},
          {"txtflvaudiosamplerate", "22050", "8000", "set FlvAudioSampleRate=22050", "set FlvAudioSampleRate=8000"},
          {"txtflvvideobitrate", "256000", "64000", "set FlvVideoBitRate=256000", "set FlvVideoBitRate=64000"},
          {"txtflvheight", "180", "480", "set OutputHeight=180", "set OutputHeight=480"},
          {"txtflvwidth", "320", "640", "set OutputWidth=320", "set OutputWidth=640"}}},
        {"3GP", "3GP",
         {{"cbo3gpvideocodec", "1", "0", "set ThreeGpVideoCodec=1", "set ThreeGpVideoCodec=0"},
          {"cbo3gpaudiocodec", "1", "0", "set ThreeGpAudioCodec=1", "set ThreeGpAudioCodec=0"},
          {"txt3gpvideobitrate", "128000", "64000", "set ThreeGpVideoBitRate=128000", "set ThreeGpVideoBitRate=64000"},
          {"txt3gpaudiosamplerate", "8000", "16000", "set ThreeGpAudioSampleRate=8000",
           "set ThreeGpAudioSampleRate=16000"},
          {"txt3gpheight", "96", "288", "set OutputHeight=96", "set OutputHeight=288"},
          {"txt3gpwidth", "128", "352", "set OutputWidth=128", "set OutputWidth=352"}}},
        {"SWF", "SWF",
         {{"txtswfaudiobitrate", "96000", "32000", "set SwfAudioBitRate=96000", "set SwfAudioBitRate=32000"},
          {"txtswfaudiochannel", "1", "6", "set SwfAudioChannels=1", "set SwfAudioChannels=6"},
          {"txtswfaudiosamplerate", "22050", "8000", "set SwfAudioSampleRate=22050", "set SwfAudioSampleRate=8000"},
          {"txtswfvideobitrate", "256000", "64000", "set SwfVideoBitRate=256000", "set SwfVideoBitRate=64000"},
          {"txtswfheight", "180", "480", "set OutputHeight=180", "set OutputHeight=480"},
          {"txtswfwidth", "320", "640", "set OutputWidth=320", "set OutputWidth=640"}}},
        {"GIF", "GIF",
         {{"txtgifwidth", "160", "640", "set GifWidth=160", "set GifWidth=640"},
          {"txtgifheight", "120", "480", "set GifHeight=120", "set GifHeight=480"},
          {"txtgifmaxcolor", "64", "16", "set GifMaxColors=64", "set GifMaxColors=16"},
          {"txtGIFQuantizer", "2", "0", "set GifQuantizer=2", "set GifQuantizer=0"},
          {"txtgifloop", "3", "9", "set GifLoop=3", "set GifLoop=9"},
          {"chkimprove", "1", "0", "set GifQuality=1", "set GifQuality=0"}}},
    };
    // On the settings tabs but never read by a run: the AVI check boxes send
    // their own setting when clicked.
    const QStringList notRead = {"chkUseVideoComp", "ChkUseAudioComp"};

    // The value is applied according to the control's type: a number for a check box, text for a
    // line edit or editable list, and an index otherwise. Any other type fails the test rather
    // than being skipped.
    const auto set = [](QWidget* control, const QString& value) {
        if (auto* check = qobject_cast<VkCheck*>(control))
            check->setValue(value.toInt());
        else if (auto* box = qobject_cast<QLineEdit*>(control))
            box->setText(value);
        else if (auto* list = qobject_cast<QComboBox*>(control); list && list->isEditable())
            list->setEditText(value);
        else if (list)
            list->setCurrentIndex(value.toInt());
        else
            ADD_FAILURE() << "no way to set " << control->objectName().toStdString();
    };

    // The fake engine gets short lists, so the compressor and profile lists have entries for the
    // indexes used above.
    engine.videoCompressors = EngineCollection({"Motion JPEG", "MPEG-4 Visual", "Cinepak"});
    engine.audioCompressors = EngineCollection({"PCM", "MP3", "AC-3"});
    engine.systemProfiles =
        EngineCollection({"Video A", "Audio B", "Video C"}, {false, true, false});
    engine.realMediaProfiles = {"RM Modem", "RM Broadband"};

    for (const auto& [program, variant] :
         {std::pair{"splicer", splicerConverter()}, std::pair{"frameshift", frameshiftConverter()}}) {
        // The names collected from the cases and the names found on the tabs are gathered per
        // program across every case.
        QSet<QString> listed, onTabs;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(program) + " " + c.name);
            QTemporaryDir out;
            const std::unique_ptr<FrmVMain> window = threeRows(variant, out.path(), c.marked);
            FrmVMain& w = *window;
            // After marking, the shown tab is the marked format's tab, and every listed control
            // must lie on it.
            const int tab = w.panel->SSTab1->currentIndex();
            std::vector<QWidget*> controls;
            for (const Control& k : c.controls) {
                auto* control = w.panel->findChild<QWidget*>(QString::fromLatin1(k.name));
                ASSERT_NE(control, nullptr) << k.name;
                EXPECT_TRUE(w.panel->SSTab1->widget(tab)->isAncestorOf(control)) << k.name;
                controls.push_back(control);
                set(control, k.start);
                listed << QString::fromLatin1(k.name);
            }
            // Every list, line edit and check box on that tab counts as a value control.
            for (QWidget* found : w.panel->SSTab1->widget(tab)->findChildren<QWidget*>()) {
                if (!qobject_cast<QComboBox*>(found) && !qobject_cast<QLineEdit*>(found)
                    && !qobject_cast<VkCheck*>(found))
                    continue;
                // An editable list's own line edit is skipped, because its parent is the list
                // itself.
                if (!qobject_cast<QComboBox*>(found->parentWidget()))   // not a list's own box
                    onTabs << found->objectName();
            }

            engine.clearCalls();
            boxes.script = {MessageService::AnswerNo};
            emit w.busy->cmdStart->Click();
            // Start renders only row 1.
            ASSERT_EQ(engine.count("RenderToFile("), 1) << boxes.texts().join("|").toStdString();
            for (const Control& k : c.controls)
                EXPECT_GE(engine.count(k.sent), 1) << k.name << " at Start: " << k.sent.toStdString();

            // Rows 2 and 3 start after every control has changed.
            engine.clearCalls();
            // Every control is changed before the three finishes: two rows started and the batch's
            // end.
            for (size_t i = 0; i < controls.size(); ++i)
                set(controls[i], c.controls[i].later);
            engine.emitFinished();
            engine.emitFinished();
            engine.emitFinished();
            EXPECT_EQ(engine.count("RenderToFile("), 2);
            for (const Control& k : c.controls) {
                EXPECT_EQ(engine.count(k.sent), 2) << k.name << " kept: " << k.sent.toStdString();
                // No value set after Start may ever be sent.
                EXPECT_EQ(engine.count(k.sentLater), 0)
                    << k.name << " changed after Start: " << k.sentLater.toStdString();
            }
            EXPECT_FALSE(w.busy->locked());
        }
        // Every value control on the tabs of these formats is listed, or
        // known not to be read.
        for (const QString& name : onTabs)
            EXPECT_TRUE(listed.contains(name) || notRead.contains(name))
                << program << ": a control no case names: " << name.toStdString();
        // The loop above proves every found name is listed or in notRead; equal sizes also rule
        // out listed names that no tab holds.
        EXPECT_EQ(onTabs.size(), listed.size() + notRead.size()) << program;
    }
}

// A range saved on row 2 while row 1 converts is the range row 2 converts,
// in both programs.
TEST_F(Windows, ARangeSavedDuringARunIsTheRangeItsRowConverts)
{
    for (const auto& [program, variant] :
         {std::pair{"splicer", splicerConverter()}, std::pair{"frameshift", frameshiftConverter()}}) {
        SCOPED_TRACE(program);
        QTemporaryDir out;
        FrmVMain w(&engine, variant);
        w.setProgramEnd([] {});
        w.savepath->setText(out.path());
        const QString a = writeFile(QDir(dir.path()), "a.mp4");
        const QString b = writeFile(QDir(dir.path()), "b.mp4");
        // Both clips are six seconds long, so the range 2 to 4 fits inside them.
        engine.durations[a] = engine.durations[b] = 6;
        w.FilesListLV_OLEDragDrop({a, b});
        ASSERT_EQ(w.list()->rowCount(), 2);
        engine.clearCalls();
        boxes.script = {MessageService::AnswerNo};
        // Start renders row 1 and leaves row 2 waiting.
        emit w.busy->cmdStart->Click();
        ASSERT_EQ(engine.count("RenderToFile("), 1);

        RangePicker* picker = openPicker(w, 2);
        ASSERT_NE(picker, nullptr);
        picker->Stime->setText("2");
        picker->Etime->setText("4");
        picker->SaveSelection();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The saved range is stored in row 2's tag while row 1 is still converting.
        ASSERT_EQ(w.list()->rowTag(2), b + "*/*2*/*4");

        engine.clearCalls();
        // Finishing row 1 starts row 2, and its clips are added with the range saved during the
        // run.
        engine.emitFinished();
        EXPECT_EQ(engine.calls.filter("AddVideoClip("), QStringList{"AddVideoClip(" + b + ",2,4,0)"});
        EXPECT_EQ(engine.calls.filter("AddAudioClip("), QStringList{"AddAudioClip(" + b + ",2,4)"});
        // The second finish ends the batch, which unlocks the window.
        engine.emitFinished();
        EXPECT_FALSE(w.busy->locked());
    }
}
