// The transition picker against the recording engine: its load and
// preview, the lists, "Add", the close box, and the length check.
#include "FakeVideoEdit.h"

#include "merge/FrmTrans.h"
#include "merge/MergeTimeline.h"
#include "RecordingMessageService.h"
#include "Wait.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <ostream>

static void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
static void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(" | ").toStdString(); }

namespace {

const QString Folder = "/prog";

struct Engines
{
    QList<FakeVideoEdit*> made;
    FrmTrans::EngineFactory factory()
    {
        return [this](QObject* parent) -> IVideoEdit* {
            auto* e = new FakeVideoEdit(parent);
            made << e;
            return e;
        };
    }
};

QStringList previewCalls(int number)
{
    return {"set ColorDepth=24", "ClearTimeline()",
            QStringLiteral("AddVideoClipWithTransition(/prog/a.jpg,0,2,0,%1,2)").arg(number),
            "AddVideoClipWithTransition(/prog/b.jpg,0,2,0,-1,2)", "Play()"};
}

const QStringList Names = {"Wide Down", "Wide Normal Down", "Wide Narrow Down", "Wide Right"};

TEST(FrmTrans, LoadFillsTheAdvancedListAndPreviewsTransitionZeroBeforeShowing)
{
    Engines engines;
    FrmTrans picker(engines.factory(), Folder);
    ASSERT_EQ(engines.made.size(), 1);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(engines.made[0]->calls, previewCalls(0));
    EXPECT_EQ(picker.windowTitle(), "Transitions List");
    EXPECT_EQ(picker.size(), QSize(310, 470));
    EXPECT_EQ(picker.ListTrans->count(), 70);
    EXPECT_EQ(TransitionNameTable().size(), 70);
    EXPECT_EQ(TransitionNameTable().at(26), "Diamond, Out");
    EXPECT_EQ(TransitionNameTable().at(69), "Flip");
    EXPECT_FALSE(picker.ListTrans->isEnabled());
    EXPECT_TRUE(picker.chkadvtran->isHidden());
    EXPECT_EQ(picker.txtDur->text(), "2");
    EXPECT_EQ(picker.cmdAdd->text(), "Add");
}

TEST(FrmTrans, EverySelectionPreviewsItsEffect)
{
    Engines engines;
    FrmTrans picker(engines.factory(), Folder);
    FakeVideoEdit& e = *engines.made[0];
    picker.fillNormal(Names);
    EXPECT_EQ(picker.ListNormal->count(), 4);
    EXPECT_EQ(picker.chosenNumber(), -1);
    EXPECT_EQ(picker.chosenName(), "");

    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    e.clearCalls();
    // A click previews the entry; a second click on it previews it again.
    const QRect third = picker.ListNormal->visualItemRect(picker.ListNormal->item(2));
    QTest::mouseClick(picker.ListNormal->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(e.calls, previewCalls(2));
    testkit::deliverPosted();   // the end of the click's event
    e.clearCalls();
    QTest::mouseClick(picker.ListNormal->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(e.calls, previewCalls(2));
    EXPECT_EQ(picker.chosenNumber(), 2);
    EXPECT_EQ(picker.chosenName(), "Wide Narrow Down");
    // The keyboard too.
    testkit::deliverPosted();
    e.clearCalls();
    QTest::keyClick(picker.ListNormal, Qt::Key_Down);
    EXPECT_EQ(e.calls, previewCalls(3));

    // The advanced list decides once its box is ticked.
    e.clearCalls();
    picker.chkadvtran->setChecked(true);
    picker.chkadvtran_Click();
    EXPECT_FALSE(picker.ListNormal->isEnabled());
    EXPECT_TRUE(picker.ListTrans->isEnabled());
    EXPECT_EQ(e.calls, previewCalls(0)); // its index 0 again, previewed again
    EXPECT_EQ(picker.chosenName(), "Wide Down");
    picker.chkadvtran->setChecked(false);
    picker.chkadvtran_Click();
    EXPECT_EQ(picker.chosenNumber(), 0);
    EXPECT_TRUE(picker.ListNormal->isEnabled());
    picker.hide();
    EXPECT_EQ(e.calls.last(), "Stop()"); // hidden: its preview stops
}

// The first opening: the list takes the focus, but no entry is made current
// (its focus frame looks like a choice) and no preview starts.
TEST(FrmTransChooser, TheFirstOpeningShowsNothingChosen)
{
    Engines engines;
    RecordingMessageService boxes;
    FrmTransChooser chooser(engines.factory(), Folder, nullptr);
    int number = 99;
    QString name, length;
    bool focused = false;
    QTimer::singleShot(0, [&] {
        FrmTrans* p = chooser.picker();
        p->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(p));
        engines.made[0]->clearCalls();
        p->ListNormal->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        focused = p->ListNormal->hasFocus();
        EXPECT_FALSE(p->ListNormal->currentIndex().isValid());
        EXPECT_TRUE(p->ListNormal->selectedItems().isEmpty());
        EXPECT_EQ(engines.made[0]->calls, QStringList{});
        p->close();
    });
    EXPECT_FALSE(chooser.choose(Names, number, name, length));
    EXPECT_TRUE(focused);
}

TEST(FrmTransChooser, AddHidesAndHandsOverTheChoiceCloseAddsNothing)
{
    Engines engines;
    RecordingMessageService boxes;
    FrmTransChooser chooser(engines.factory(), Folder, nullptr);
    int number = 99;
    QString name, length;

    // Choose the third entry, 3 seconds, "Add".
    QTimer::singleShot(0, [&] {
        FrmTrans* p = chooser.picker();
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->chosenNumber(), -1); // nothing selected on opening
        p->ListNormal->setCurrentRow(2);
        p->txtDur->setText("3");
        QTest::mouseClick(p->cmdAdd, Qt::LeftButton);
    });
    ASSERT_TRUE(chooser.choose(Names, number, name, length));
    EXPECT_EQ(number, 2);
    EXPECT_EQ(name, "Wide Narrow Down");
    EXPECT_EQ(length, "3");
    EXPECT_FALSE(chooser.picker()->isVisible());

    // Opened again: the length last typed, nothing selected, the same engine.
    // "Add" with nothing chosen says so and keeps the picker open.
    QTimer::singleShot(0, [&] {
        FrmTrans* p = chooser.picker();
        EXPECT_EQ(p->txtDur->text(), "3");
        EXPECT_EQ(p->ListNormal->currentRow(), -1);
        EXPECT_EQ(p->ListNormal->count(), 4);
        p->cmdAdd->click();
        EXPECT_TRUE(p->isVisible());
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].text, noTransitionChosenText());
        boxes.clear();
        p->ListNormal->setCurrentRow(0);
        p->cmdAdd->click();
    });
    ASSERT_TRUE(chooser.choose(Names, number, name, length));
    EXPECT_EQ(number, 0);
    EXPECT_EQ(name, "Wide Down");
    EXPECT_EQ(engines.made.size(), 1);

    // A long list chosen from near its end reopens at its top, nothing selected.
    QStringList many;
    for (int i = 0; i < 70; ++i)
        many << QStringLiteral("Effect %1").arg(i);
    QTimer::singleShot(0, [&] {
        FrmTrans* p = chooser.picker();
        p->ListNormal->setCurrentRow(65);
        p->ListNormal->scrollToItem(p->ListNormal->item(65));
        p->cmdAdd->click();
    });
    ASSERT_TRUE(chooser.choose(many, number, name, length));
    EXPECT_EQ(number, 65);
    QTimer::singleShot(0, [&] {
        FrmTrans* p = chooser.picker();
        EXPECT_EQ(p->ListNormal->currentRow(), -1);
        EXPECT_TRUE(p->ListNormal->selectedItems().isEmpty());
        EXPECT_TRUE(p->ListNormal->visualItemRect(p->ListNormal->item(0))
                        .intersects(p->ListNormal->viewport()->rect()));
        p->ListNormal->setCurrentRow(0);
        p->cmdAdd->click();
    });
    ASSERT_TRUE(chooser.choose(many, number, name, length));
    EXPECT_EQ(number, 0);

    // A length that is no whole number of 1 to 32767 keeps the picker open
    // with a box; a good one then adds.
    QTimer::singleShot(0, [&] {
        FrmTrans* p = chooser.picker();
        p->ListNormal->setCurrentRow(1);
        for (const char* refused : {"0", "0.4", "32768"}) {
            p->txtDur->setText(refused);
            p->cmdAdd->click();
            EXPECT_TRUE(p->isVisible()) << refused;
        }
        ASSERT_EQ(boxes.boxes.size(), 3);
        for (const auto& box : boxes.boxes)
            EXPECT_EQ(box.text, transitionLengthRefusal());
        p->txtDur->setText("3");
        p->cmdAdd->click();
    });
    ASSERT_TRUE(chooser.choose(Names, number, name, length));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(length, "3");

    // The close box: no choice, and the next use loads the picker afresh.
    QTimer::singleShot(0, [&] {
        FrmTrans* p = chooser.picker();
        p->ListNormal->setCurrentRow(3);
        p->txtDur->setText("5");
        p->close();
    });
    EXPECT_FALSE(chooser.choose(Names, number, name, length));
    EXPECT_FALSE(chooser.loaded());
    QTimer::singleShot(0, [&] {
        FrmTrans* p = chooser.picker();
        EXPECT_EQ(p->txtDur->text(), "2");
        p->ListNormal->setCurrentRow(0);
        p->cmdAdd->click();
    });
    ASSERT_TRUE(chooser.choose(Names, number, name, length));
    EXPECT_EQ(engines.made.size(), 2);
    EXPECT_EQ(engines.made[1]->calls.mid(0, 5), previewCalls(0));
}

} // namespace
