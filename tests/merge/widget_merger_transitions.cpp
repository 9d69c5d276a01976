// The merge window's Transaction button and Start over its own list: the
// picker inserts the row below the clicked clip, and Start joins the list
// in one render.
#include "FakeVideoEdit.h"

#include "controls/GlossButton.h"
#include "convert/BusyState.h"
#include "merge/ClipList.h"
#include "merge/FrmTrans.h"
#include "merge/FrmVMerger.h"
#include "merge/MergeJob.h"
#include "convert/FileList.h"
#include "shell/AppState.h"
#include "shell/ControlPack.h"
#include "shell/FrmVlvMenu.h"
#include "RecordingDesktopService.h"
#include "RecordingMessageService.h"
#include "ScriptedDialogService.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <ostream>

// Google Test finds PrintTo by argument-dependent lookup; QString is in the global namespace, so
// these overloads make failures print text.
static void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
// Lists print as one line with " | " between entries.
static void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(" | ").toStdString(); }

namespace {

// Like the other merge window tests, but the engine also has a transition table, and transition
// pickers get an engine of their own.
class MergerTransitions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setProgramFolder(QStringLiteral(QUILLON_BIN_DIR));
        // Set before the window is made, from the transition name table; the picker later lists 70
        // entries.
        engine.transitions = EngineCollection(TransitionNameTable());
        window = std::make_unique<FrmVMerger>(&engine, &menu);
        window->setProgramEnd([] {});
        window->pickerEngines = [this](QObject*) -> IVideoEdit* { return &pickerEngine; };
        // Every transition picker the window opens gets transitionEngine, just as range pickers
        // get pickerEngine.
        window->transitionEngines = [this](QObject*) -> IVideoEdit* { return &transitionEngine; };
    }
    void TearDown() override
    {
        window.reset();
        setProgramFolder(QString());
    }

    QString file(const QString& name, double seconds)
    {
        // Files here are registered only with the window's engine.
        const QString path = fakeMediaFile(dir.path(), name, 4, seconds, {&engine});
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }
    void addThree()
    {
        a = file("a.avi", 12.5);
        b = file("b.mp4", 7);
        c = file("c.mov", 4);
        dialogs.openAnswers = {{a, b, c}};
        window->btnAddFiles_Click();
        // Cleared so each test sees only the boxes its own steps raise.
        boxes.clear();
    }
    void click(int index)
    {
        QTreeWidget* view = window->FilesListLV;
        view->clearSelection();
        view->setCurrentItem(view->topLevelItem(index), 0, QItemSelectionModel::ClearAndSelect);
        window->FilesListLV_MouseUp(1, QPoint());
    }
    // Runs the Transaction button with the picker answered by `answer`.
    void addTransition(std::function<void(FrmTrans*)> answer)
    {
        // Queued with a zero timer so the answer runs once the event loop turns after the click
        // has opened the picker, when transitionChooser() has one to return.
        QTimer::singleShot(0, [this, answer] { answer(window->transitionChooser()->picker()); });
        window->btnAddTran->click();
    }
    QStringList column(int c) const
    {
        QStringList out;
        for (int i = 0; i < window->FilesListLV->topLevelItemCount(); ++i)
            out << window->FilesListLV->topLevelItem(i)->text(c);
        return out;
    }

    QTemporaryDir dir;
    FakeVideoEdit engine;
    FakeVideoEdit pickerEngine;
    FakeVideoEdit transitionEngine;
    FrmVlvMenu menu;
    RecordingMessageService boxes;
    ScriptedDialogService dialogs;
    RecordingDesktopService desktop;
    std::unique_ptr<FrmVMerger> window;
    QString a, b, c;
};

TEST_F(MergerTransitions, TheButtonRefusesBeforeAnyClick)
{
    // Refused before any clip was clicked.
    window->btnAddTran->click();
    EXPECT_EQ(boxes.texts(),
              QStringList{"Please select the video file that you want to add a transaction for."});
    addThree();
    // The last clip has no clip after it, so it is refused and no row is added.
    click(2);
    window->btnAddTran->click();
    EXPECT_EQ(boxes.texts(), QStringList{"You can only add transaction between the video files."});
    EXPECT_EQ(window->clips()->rowCount(), 3);
}

TEST_F(MergerTransitions, ThePickedTransitionGoesBelowTheClickedClip)
{
    addThree();
    click(0);
    addTransition([](FrmTrans* p) {
        EXPECT_EQ(p->ListNormal->count(), 70);
        // Entry 2 of the list is named "Wide Narrow Down" in the row added below.
        p->ListNormal->setCurrentRow(2);
        p->txtDur->setText("3");
        p->cmdAdd->click();
    });
    EXPECT_TRUE(boxes.boxes.isEmpty());
    ASSERT_EQ(window->clips()->rowCount(), 4);
    const merge::ClipRow& row = window->clips()->row(1);
    EXPECT_TRUE(row.isTransition());
    EXPECT_EQ(row.transition, 2);
    // The row shows the name after "Transaction - ", the typed duration in column 3, and no clip
    // number.
    EXPECT_EQ(column(1).at(1), "Transaction - Wide Narrow Down");
    EXPECT_EQ(column(3).at(1), "3");
    EXPECT_EQ(column(0).at(1), "");
    // Clicking row index 0 stored 1.
    EXPECT_EQ(window->SelectedRow, 1);

    // The same clip again: refused.
    window->btnAddTran->click();
    EXPECT_EQ(boxes.texts(),
              QStringList{"You can't add more than one transaction for the same file."});

    // Closing the picker adds nothing.
    boxes.clear();
    click(2);
    addTransition([](FrmTrans* p) {
        p->ListNormal->setCurrentRow(5);
        // Closing the picker after choosing an entry adds no row and raises no box.
        p->close();
    });
    EXPECT_EQ(window->clips()->rowCount(), 4);
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(MergerTransitions, StartJoinsTheListInOneRender)
{
    addThree();
    click(1);
    addTransition([](FrmTrans* p) {
        // Entry 43 with 1 second is inserted after b.
        p->ListNormal->setCurrentRow(43);
        p->txtDur->setText("1");
        p->cmdAdd->click();
    });
    engine.clearCalls();
    // The answer has no extension; the window appends "wmv", the default marked format.
    dialogs.saveAnswers << dir.filePath("joined");
    emit window->busy->cmdStart->Click();
    const QString out = dir.filePath("joined.wmv");
    EXPECT_EQ(window->savepath->text(), out);
    const QStringList adds = engine.calls.filter("Add");
    // a is added with the plain calls; b and c use the transition forms, b carrying the picked 43
    // and duration 1 from the inserted row.
    EXPECT_EQ(adds, (QStringList{
                        "AddVideoClip(" + a + ",0,12.5,0)", "AddAudioClip(" + a + ",0,12.5)",
                        "AddVideoClipWithTransition(" + b + ",0,7,0,43,1)",
                        "AddAudioClipWithTransition(" + b + ",0,7,1)",
                        "AddVideoClipWithTransition(" + c + ",0,4,0,-1,1)",
                        "AddAudioClipWithTransition(" + c + ",0,4,0)"}));
    EXPECT_EQ(engine.calls.last(), "RenderToFile(" + out + ")");
    // A run fills the duration column: 12.5 seconds shows as "0 : 12".
    EXPECT_EQ(column(3).at(0), "0 : 12");
    EXPECT_FALSE(window->busy->GlossButton3->isHidden());

    QFile written(out);
    // Creates the output file that the fake render did not write.
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();
    // The Yes answer to the play question opens the output through the desktop service.
    boxes.script = {MessageService::AnswerYes};
    engine.emitFinished();
    EXPECT_EQ(boxes.texts(),
              QStringList{"All Conversion Processes Finished! Do you want play output file?"});
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0].toLocalFile(), out);
    EXPECT_TRUE(window->busy->GlossButton3->isHidden());
}

} // namespace
