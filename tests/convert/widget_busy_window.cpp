// The converter window with its panel, buttons, run and picker wired in.
#include "FakeVideoEdit.h"
#include "QtPrinters.h"

#include "controls/GlossButton.h"
#include "convert/BusyState.h"
#include "convert/ConversionQueue.h"
#include "convert/FileList.h"
#include "convert/FormatButtons.h"
#include "convert/FormatTable.h"
#include "convert/FrmVMain.h"
#include "convert/RangePicker.h"
#include "convert/SettingsPanel.h"
#include "shell/ControlPack.h"
#include "RecordingMessageService.h"
#include "ScriptedDialogService.h"

#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

// The window opens on the WMV tab with GlossButton13 marked, fills cboWMV from the engine's one
// system profile, and asks the engine to load RealMedia profiles while it is built.
TEST(ConverterWindow, LoadsWithWmvAndRunsLockingTheRightControls)
{
    QTemporaryDir in, out;
    FakeVideoEdit engine;
    engine.systemProfiles = EngineCollection({"Video A"}, {false});
    FrmVMain w(&engine);
    w.setProgramEnd([] {});
    // Output folder for the run; the first render is expected at out/a.wmv.
    w.savepath->setText(out.path());

    EXPECT_EQ(w.panel->currentTab(), fmt::TabWmv);
    EXPECT_EQ(w.formatButtons->markedIndex(), fmt::buttonIndexByName("GlossButton13"));
    EXPECT_EQ(w.panel->cboWMV->currentText(), "Video A");
    EXPECT_TRUE(engine.calls.contains("LoadRealMediaProfiles()"));
    EXPECT_EQ(w.busy->cmdStart->Caption(), "Start");
    EXPECT_FALSE(w.busy->GlossButton3->isVisibleTo(&w));

    // Start with an empty list shows one "Please Add Files First" box and does not lock the
    // window.
    RecordingMessageService boxes;
    emit w.busy->cmdStart->Click();
    EXPECT_EQ(boxes.texts(), QStringList({"Please Add Files First"}));
    EXPECT_FALSE(w.busy->locked());

    // Each input is written as a real one-byte file with a duration of 6 before it is added;
    // AddFileToList must accept it.
    for (const char* name : {"a.avi", "b.avi"}) {
        const QString path = in.path() + "/" + name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        engine.durations[path] = 6;
        ASSERT_TRUE(w.list()->AddFileToList(in.path(), name));
    }
    // Clears the log so the checks below see only the run's calls, such as OutputFormat=9 from the
    // default WMV tab.
    engine.clearCalls();
    emit w.busy->cmdStart->Click();
    EXPECT_TRUE(w.busy->locked());
    EXPECT_FALSE(w.vkFrame12->isEnabled());
    EXPECT_FALSE(w.fraOutputFolder->isEnabled());
    EXPECT_FALSE(w.btnAddFiles->Enabled());
    EXPECT_FALSE(w.frmVlvMenu->adils->isEnabled());
    EXPECT_TRUE(w.panel->frame(0)->isEnabled());
    EXPECT_TRUE(engine.calls.contains("set OutputFormat=9"));
    EXPECT_TRUE(engine.calls.contains("RenderToFile(" + out.path() + "/a.wmv)"));

    // Progress 3 of 6 shows as "50 %" in the first row's progress column.
    engine.emitProgress(3, 6);
    EXPECT_EQ(w.list()->cell(1, FileList::ColProgress), "50 %");

    // GlossButton3 is the cancel button; answering Ok unlocks the window and sets the queue index
    // back to "0".
    boxes.script = {MessageService::AnswerOk};
    emit w.busy->GlossButton3->Click();
    EXPECT_FALSE(w.busy->locked());
    EXPECT_EQ(w.queue->QueueIndex(), "0");
    EXPECT_TRUE(w.btnAddFiles->Enabled());
}

TEST(ConverterWindow, DoubleClickOpensThePickerOnTheRow)
{
    QTemporaryDir in;
    FakeVideoEdit engine;
    FrmVMain w(&engine);
    w.setProgramEnd([] {});
    // The picker makes its own engine through the factory the window was given.
    QList<FakeVideoEdit*> made;
    // The picker takes its engine from this factory; the test checks it is a new fake owned by the
    // picker, not the window's engine.
    w.pickerEngines = [&made](QObject* parent) -> IVideoEdit* {
        made << new FakeVideoEdit(parent);
        return made.last();
    };
    const QString path = in.path() + "/clip.avi";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    engine.durations[path] = 9;
    ASSERT_TRUE(w.list()->AddFileToList(in.path(), "clip.avi"));

    // With no row selected, a double-click leaves frmVSplitter null.
    w.FilesListLV_DblClick(); // nothing selected: nothing opens
    EXPECT_EQ(w.frmVSplitter, nullptr);

    QTreeWidgetItem* item = w.list()->row(1);
    w.FilesListLV->setCurrentItem(item);
    item->setSelected(true);
    w.FilesListLV_DblClick();
    ASSERT_NE(w.frmVSplitter, nullptr);
    EXPECT_TRUE(w.frmVSplitter->isVisible());
    EXPECT_EQ(w.frmVSplitter->Label1, path);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(w.frmVSplitter->VideoEdit1(), made[0]);
    EXPECT_EQ(made[0]->parent(), w.frmVSplitter.data());
    EXPECT_NE(made[0], &engine);
    w.frmVSplitter->Stime->setText("2");
    w.frmVSplitter->Etime->setText("4.5");
    w.frmVSplitter->SaveSelection();
    EXPECT_EQ(w.list()->rowTag(1), path + "*/*2*/*4.5");
    EXPECT_EQ(w.list()->cell(1, FileList::ColStart), "2");
    EXPECT_EQ(w.list()->cell(1, FileList::ColEnd), "4.5");
}

// During a run a button looks live exactly when a click on it does something:
// both "Add Files" buttons lock together, and "Browse ..." greys with the
// folder box it sits beside.
TEST(ConverterWindow, ARunsLockedButtonsLookLockedAndTheOthersLive)
{
    QTemporaryDir in, out;
    FakeVideoEdit engine;
    FrmVMain w(&engine);
    w.setProgramEnd([] {});
    w.savepath->setText(out.path());
    const QString path = in.path() + "/a.avi";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    engine.durations[path] = 6;
    ASSERT_TRUE(w.list()->AddFileToList(in.path(), "a.avi"));

    // During the run only Help and About should look live; the add, remove, clear and browse
    // buttons should look locked.
    struct Row { const char* name; GlossButton* button; bool liveWhileBusy; };
    const Row rows[] = {
        {"btnAddFiles", w.btnAddFiles, false},   {"GlossButton7 Add Files", w.GlossButton7, false},
        {"btnRemoveSel", w.btnRemoveSel, false}, {"btnClearList", w.btnClearList, false},
        {"GlossButton2 Browse", w.GlossButton2, false}, {"GlossButton9 Help", w.GlossButton9, true},
        {"GlossButton10 About", w.GlossButton10, true},
    };
    for (const Row& r : rows) {
        ASSERT_NE(r.button, nullptr) << r.name;
        EXPECT_TRUE(r.button->looksEnabled()) << r.name << " before the run";
    }

    emit w.busy->cmdStart->Click();
    ASSERT_TRUE(w.busy->locked());
    for (const Row& r : rows)
        EXPECT_EQ(r.button->looksEnabled(), r.liveWhileBusy) << r.name << " during the run";
    // The lower "Add Files" adds nothing while locked: no Open dialog.
    ScriptedDialogService dialogs;
    // Press and release go straight to the lower Add Files button; while locked no Open dialog may
    // be requested.
    const QPointF at = w.GlossButton7->rect().center();
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, w.GlossButton7->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w.GlossButton7, &e);
    }
    EXPECT_EQ(dialogs.calls, 0);

    // Cancelling with Ok unlocks the window, and every button in the table should look live again.
    RecordingMessageService boxes;
    boxes.script = {MessageService::AnswerOk};
    emit w.busy->GlossButton3->Click();
    ASSERT_FALSE(w.busy->locked());
    for (const Row& r : rows)
        EXPECT_TRUE(r.button->looksEnabled()) << r.name << " after the run";
}
