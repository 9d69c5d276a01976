// GlossButton: properties and their announcements, the stored design, event
// order for mouse, keys, focus and hover, the window region, the hover
// engine's error reports, and painting at every size, style and state.
#include "controls/ControlReporter.h"
#include "controls/GlossButton.h"
#include "controls/GlossPaint.h"
#include "controls/OleColor.h"
#include "RecordingReporter.h"
#include "controls/SubclassHook.h"

#include "GuardedImage.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Lets gtest print a QString as quoted text in failure messages instead of its default output.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Records the button's signals as strings in the order they arrive. MouseDown and MouseUp also
// record lastPaintedState() at the moment the signal fires, so a test can check which look was
// already painted before the handler ran. PropertyChanged adds the bare property name.
struct Log
{
    QStringList events;
    void attach(GlossButton* b)
    {
        QObject::connect(b, &GlossButton::Click, [this] { events << "Click"; });
        QObject::connect(b, &GlossButton::DblClick, [this] { events << "DblClick"; });
        QObject::connect(b, &GlossButton::MouseEnter, [this] { events << "MouseEnter"; });
        QObject::connect(b, &GlossButton::MouseLeave, [this] { events << "MouseLeave"; });
        // Only the button argument is kept, so logged moves read "MouseMove 0" or "MouseMove 1".
        QObject::connect(b, &GlossButton::MouseMove, [this](short bt, short, float, float) {
            events << QString("MouseMove %1").arg(bt);
        });
        QObject::connect(b, &GlossButton::MouseDown, [this, b](short bt, short sh, float x, float y) {
            events << QString("MouseDown %1 %2 %3 %4 state%5").arg(bt).arg(sh).arg(x).arg(y).arg(b->lastPaintedState());
        });
        QObject::connect(b, &GlossButton::MouseUp, [this, b](short bt, short sh, float x, float y) {
            events << QString("MouseUp %1 %2 %3 %4 state%5").arg(bt).arg(sh).arg(x).arg(y).arg(b->lastPaintedState());
        });
        QObject::connect(b, &GlossButton::PropertyChanged, [this](const QString& n) { events << n; });
    }
};

// Sends a move synchronously, with the event's own button set to NoButton as a move requires;
// `buttons` is the set held during the move.
void move(QWidget* w, QPointF p, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The button is always the left one. For a release the held set is empty because that button has
// just gone up; for a press or double click it is LeftButton.
void press(QWidget* w, QPointF p, QEvent::Type type = QEvent::MouseButtonPress)
{
    QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A bare Leave event with no position, as the hover logic sees when the pointer leaves the widget.
void leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

class GlossButtonTest : public ::testing::Test
{
protected:
    // The reporter is installed before any control exists, so load errors raised inside fromDesign
    // land in reporter.entries. `reporter` is declared before `host`, so it outlives the buttons
    // that host owns.
    void SetUp() override
    {
        setControlReporter(&reporter);
        host.resize(300, 200);
        host.show();
    }
    void TearDown() override { setControlReporter(nullptr); }

    // Builds a button named "cmdTest" from a design map and places it at (10,10) in the host, 100
    // by 30 unless a size is given. The log is attached after construction, so nothing the design
    // load raises is recorded.
    GlossButton* make(const QVariantMap& design = {}, QSize size = {100, 30})
    {
        auto* b = GlossButton::fromDesign(&host, "cmdTest", design);
        b->setGeometry(QRect(QPoint(10, 10), size));
        b->show();
        log.attach(b);
        return b;
    }

    RecordingReporter reporter;
    QWidget host;
    Log log;
};

} // namespace

TEST_F(GlossButtonTest, ColorSchemeSetsFourColoursAndAColourResetsIt)
{
    // Style 7 is given in the design before the scheme is set.
    GlossButton* b = make({{"Style", 7}});
    b->setColorScheme(3);
    EXPECT_EQ(b->ColorButtonUp(), 0x800000u);
    EXPECT_EQ(b->ColorButtonHover(), 0xA00000u);
    EXPECT_EQ(b->ColorButtonDown(), 0xF00000u);
    EXPECT_EQ(b->ColorBright(), 0xFF0000u);
    EXPECT_EQ(b->ColorScheme(), 3);
    log.events.clear();
    b->setColorButtonUp(0x123456);
    EXPECT_EQ(b->ColorButtonUp(), 0x123456u);
    // Writing one colour drops the scheme back to 0, and the scheme change is announced before the
    // colour itself.
    EXPECT_EQ(b->ColorScheme(), 0);
    EXPECT_EQ(log.events, QStringList({"m_ColorScheme", "m_ColorButtonUp"}));

    // Schemes 7, 0 and -1 are stored as given, but none of them overwrites the custom up colour.
    for (int scheme : {7, 0, -1}) {
        b->setColorScheme(scheme);
        EXPECT_EQ(b->ColorScheme(), scheme);
        EXPECT_EQ(b->ColorButtonUp(), 0x123456u);
    }
}

TEST_F(GlossButtonTest, StoredDesignIsTakenAsItStands)
{
    // Design keys match without regard to case, as "bordERbrightness" shows. The value 250 and the
    // scheme number are kept exactly as read.
    GlossButton* b = make({{"bordERbrightness", 250}, {"ColorScheme", 3}, {"Style", 42}});
    EXPECT_EQ(b->BorderBrightness(), 250);
    EXPECT_EQ(b->ColorScheme(), 3);
    // Caption is absent from the design, so it falls back to the control's name.
    EXPECT_EQ(b->ColorButtonUp(), 0xE99950u); // no preset applied
    EXPECT_EQ(b->Style(), 42);
    EXPECT_EQ(b->Caption(), "cmdTest");
    EXPECT_EQ(b->IconHighLiteColor(), 65280u);
    EXPECT_TRUE(b->hoverArmed());
    // The setter clamps to the range -100..100, unlike the design load, which kept 250.
    b->setBorderBrightness(250);
    EXPECT_EQ(b->BorderBrightness(), 100);
    b->setBorderBrightness(-250);
    EXPECT_EQ(b->BorderBrightness(), -100);

    // Caption is left out of the written map while ColorBright is written. Reading the map back
    // and writing it again must give an identical map.
    const QVariantMap stored = b->WriteProperties();
    EXPECT_FALSE(stored.contains("Caption"));
    EXPECT_TRUE(stored.contains("ColorBright"));
    EXPECT_EQ(stored.value("Style").toInt(), 42);
    auto* copy = GlossButton::fromDesign(&host, "cmdTest", stored);
    EXPECT_EQ(copy->WriteProperties(), stored);
}

TEST_F(GlossButtonTest, NewControlDefaults)
{
    GlossButton run(&host, "GlossButton1");
    run.InitProperties();
    EXPECT_EQ(run.Caption(), "GlossButton1");
    EXPECT_FALSE(run.Enabled());
    EXPECT_EQ(run.ColorButtonUp(), 0u);
    EXPECT_EQ(run.IconHighLiteColor(), 0u);
    EXPECT_EQ(run.CaptionHighLiteColor(), 0u);
    EXPECT_FALSE(run.hoverArmed());
    GlossButton design(&host, "GlossButton2");
    design.InitProperties(true);
    EXPECT_TRUE(design.Enabled());
    EXPECT_EQ(design.ColorButtonUp(), 0xE99950u);
    EXPECT_EQ(design.ColorButtonHover(), 0xFFC090u);
}

TEST_F(GlossButtonTest, UnchangedStyleAndAlignmentDoNothing)
{
    // Setters given the value the button already holds announce nothing.
    GlossButton* b = make({{"Style", 7}, {"PictureAlignment", 2}});
    log.events.clear();
    b->setStyle(7);
    b->setPictureAlignment(2);
    EXPECT_TRUE(log.events.isEmpty());
    b->setStyle(0);
    EXPECT_EQ(log.events, QStringList({"Style"}));
    EXPECT_TRUE(b->mask().isEmpty());   // rectangular again
    // Style 0 drops the mask, but the radius computed for style 7 is kept.
    EXPECT_EQ(b->cornerRadius(), 8);    // kept from style 7 (30 \ 4 + 1)
}

TEST_F(GlossButtonTest, MouseClickOrderAndStates)
{
    GlossButton* b = make({{"Style", 7}});
    // The first move raises MouseMove before MouseEnter. MouseDown then finds state 1 (pressed)
    // already painted. MouseUp finds state 3 (hover) because the pointer is still inside, and
    // Click comes last.
    move(b, {50, 15});
    press(b, {50, 15});
    press(b, {50, 15}, QEvent::MouseButtonRelease);
    EXPECT_EQ(log.events, QStringList({"MouseMove 0", "MouseEnter", "MouseDown 1 0 50 15 state1",
                                       "MouseUp 1 0 50 15 state3", "Click"}));
    // Double click: pressed look and DblClick, then MouseUp without a second Click.
    log.events.clear();
    // The double-click event stands in for the second press.
    press(b, {50, 15}, QEvent::MouseButtonDblClick);
    press(b, {50, 15}, QEvent::MouseButtonRelease);
    EXPECT_EQ(log.events, QStringList({"DblClick", "MouseUp 1 0 50 15 state3"}));
}

TEST_F(GlossButtonTest, DraggingOffWithTheLeftButtonEndsHoverAndShowsFocus)
{
    // Moving to x=150, outside the 100-wide button, with the left button held clears hover and
    // repaints state 0 at once. The release out there reports state 2 and raises no Click.
    GlossButton* b = make({{"Style", 7}});
    move(b, {50, 15});
    press(b, {50, 15});
    move(b, {150, 15}, Qt::LeftButton);
    EXPECT_FALSE(b->isHovering());
    EXPECT_EQ(b->lastPaintedState(), 0);
    log.events.clear();
    press(b, {150, 15}, QEvent::MouseButtonRelease);
    EXPECT_EQ(log.events, QStringList({"MouseUp 1 0 150 15 state2"}));
}

TEST_F(GlossButtonTest, HoverRules)
{
    // Each of the first three moves is logged as MouseMove, but only the interior move at (50,15)
    // raises MouseEnter. The move to (51,15) adds a MouseMove only.
    GlossButton* b = make({{"Style", 7}});
    // Only the left button held: no hover. Edge row/column 0: no hover.
    move(b, {50, 15}, Qt::LeftButton);
    move(b, {0, 15});
    move(b, {50, 0});
    EXPECT_FALSE(b->isHovering());
    move(b, {50, 15});
    move(b, {51, 15});
    EXPECT_EQ(log.events, QStringList({"MouseMove 1", "MouseMove 0", "MouseMove 0", "MouseMove 0",
                                       "MouseEnter", "MouseMove 0"}));
    // State 3 is the hover look painted on enter.
    EXPECT_EQ(b->lastPaintedState(), 3);
    // A colour write repaints the up look although hover stays set.
    b->setColorButtonHover(0x00FF00);
    EXPECT_TRUE(b->isHovering());
    EXPECT_EQ(b->lastPaintedState(), 0);
    log.events.clear();
    leave(b);
    EXPECT_EQ(log.events, QStringList({"MouseLeave"}));
    EXPECT_EQ(b->lastPaintedState(), 0);
    // Without leave tracking asked for, a leave is not reported again.
    leave(b);
    EXPECT_EQ(log.events.size(), 1);
}

TEST_F(GlossButtonTest, LeaveWithFocusShowsFocusAndCheckedStaysChecked)
{
    // Focus in paints state 2, and a leave while focused keeps that look rather than returning to
    // state 0.
    GlossButton* b = make({{"Style", 4}});
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(b, &in);
    EXPECT_EQ(b->lastPaintedState(), 2);
    move(b, {50, 15});
    leave(b);
    EXPECT_EQ(b->lastPaintedState(), 2);

    // Checked paints state 4. Pressing, leaving and losing focus all leave state 4 in place.
    b->setChecked(true);
    EXPECT_EQ(b->lastPaintedState(), 4);
    move(b, {50, 15});
    press(b, {50, 15});
    EXPECT_EQ(b->lastPaintedState(), 4);
    leave(b);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(b, &out);
    EXPECT_EQ(b->lastPaintedState(), 4);
}

TEST_F(GlossButtonTest, DisabledButtonStillHoversButRaisesNoMouseEvents)
{
    // The design's Enabled=false is the button's own flag; the QWidget stays enabled and still
    // receives events. Enter and leave are still raised, but MouseMove, MouseDown, MouseUp and
    // Click are not.
    GlossButton* b = make({{"Style", 7}, {"Enabled", false}});
    EXPECT_TRUE(b->isEnabled()); // the widget itself stays enabled
    move(b, {50, 15});
    press(b, {50, 15});
    press(b, {50, 15}, QEvent::MouseButtonRelease);
    leave(b);
    EXPECT_EQ(log.events, QStringList({"MouseEnter", "MouseLeave"}));
}

TEST_F(GlossButtonTest, EnablingThroughTheWidgetOrTheButtonEndsTheSame)
{
    // Each path: (through QWidget*, value); the last call decides Enabled()
    // and the painted look, whichever path it took.
    struct Step { bool widget; bool value; };
    // Each inner list is a sequence of enable calls made on a fresh style 7 button. The two-step
    // paths switch from one route to the other or repeat the same route.
    const std::vector<std::vector<Step>> paths = {
        {{true, false}},
        {{false, false}},
        {{true, false}, {false, true}},
        {{true, false}, {true, true}},
        {{false, false}, {false, true}},
    };
    for (const auto& path : paths) {
        GlossButton* b = make({{"Style", 7}});
        for (const Step& step : path) {
            if (step.widget)
                static_cast<QWidget*>(b)->setEnabled(step.value);
            else
                b->setEnabled(step.value);
        }
        // Only the last step's value is checked against Enabled(); the order of routes must not
        // matter.
        const bool expected = path.back().value;
        EXPECT_EQ(b->Enabled(), expected) << path.size() << " steps, last through "
                                          << (path.back().widget ? "QWidget" : "GlossButton");
        // Enabled again, the widget takes mouse events either way.
        if (expected) {
            EXPECT_TRUE(b->isEnabled());
        }
    }
    // Disabling the parent leaves the button's own flag alone.
    GlossButton* b = make({{"Style", 7}});
    b->setEnabled(false);
    b->parentWidget()->setEnabled(false);
    b->parentWidget()->setEnabled(true);
    EXPECT_FALSE(b->Enabled());
}

// A button inside a disabled frame takes no input, so it shows the disabled
// face as one whose own flag is off, and its live face comes back with the frame.
TEST_F(GlossButtonTest, ButtonInADisabledFrameLooksDisabled)
{
    // Both buttons share this design and the same 100 by 30 size, so their images can be compared
    // pixel for pixel.
    const QVariantMap design {{"Style", 0}, {"Caption", "Browse ..."}, {"ForeColor", 0x000000}};
    QWidget frame(&host);
    frame.setGeometry(0, 0, 200, 100);
    frame.show();
    GlossButton* inFrame = GlossButton::fromDesign(&frame, "GlossButton2", design);
    inFrame->setGeometry(10, 10, 100, 30);
    inFrame->show();
    QWidget otherFrame(&host);
    otherFrame.setGeometry(0, 100, 200, 100);
    otherFrame.show();
    GlossButton* flagOff = GlossButton::fromDesign(&otherFrame, "flagOff", design);
    flagOff->setGeometry(10, 10, 100, 30);
    flagOff->show();
    flagOff->setEnabled(false);
    // The up state is painted explicitly so that `live` holds the enabled face before the frame
    // changes.
    inFrame->PaintButtonState(GlossButton::StateUp);
    const QImage live = inFrame->image();

    frame.setEnabled(false);
    EXPECT_TRUE(inFrame->Enabled());   // its own flag is untouched
    EXPECT_FALSE(inFrame->looksEnabled());
    // Disabling only the frame must repaint the face, and the result must equal the face of an
    // identically designed button whose own flag is off.
    EXPECT_NE(inFrame->image(), live);
    flagOff->PaintButtonState(GlossButton::StateUp);
    EXPECT_EQ(inFrame->image(), flagOff->image());

    frame.setEnabled(true);
    EXPECT_TRUE(inFrame->looksEnabled());
    EXPECT_EQ(inFrame->image(), live);
}

TEST_F(GlossButtonTest, EnterKeyPressesAndReleasesWithoutClick)
{
    GlossButton* b = make({{"Style", 7}});
    // Return, Space and A are each pressed and released in turn. The log expects exactly one
    // MouseDown/MouseUp pair, reported at position 0,0, with state 1 during the press, state 2
    // after it, and no Click.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Space), int(Qt::Key_A)}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(b, &down);
        QApplication::sendEvent(b, &up);
    }
    EXPECT_EQ(log.events, QStringList({"MouseDown 1 0 0 0 state1", "MouseUp 1 0 0 0 state2"}));
}

TEST_F(GlossButtonTest, WindowRegionOfAStyleSevenButton)
{
    GlossButton* b = make({{"Style", 7}}, {40, 21});
    EXPECT_EQ(b->cornerRadius(), 6);
    const QRegion mask = b->mask();
    // The corner pixel (1,1) falls outside the rounded top-left, while (4,1) and (20,1) are on the
    // top edge inside the region. (39,1) is cut off at the top-right corner, but (39,10) on the
    // right edge is inside.
    EXPECT_FALSE(mask.contains(QPoint(1, 1)));
    EXPECT_TRUE(mask.contains(QPoint(4, 1)));
    EXPECT_TRUE(mask.contains(QPoint(20, 1)));
    EXPECT_FALSE(mask.contains(QPoint(39, 1)));
    EXPECT_TRUE(mask.contains(QPoint(39, 10)));
    b->resize(60, 30);
    EXPECT_EQ(b->cornerRadius(), 8);
    EXPECT_EQ(b->mask().boundingRect(), QRect(1, 1, 59, 29));
}

TEST_F(GlossButtonTest, CaptionAndPicturePlaces)
{
    QImage icon(10, 10, QImage::Format_ARGB32);
    icon.fill(QColor(255, 0, 0));
    // Picture left of a style 0 button after style 7: r (8) from the edge, not 8 + something.
    GlossButton* b = make({{"Style", 7}, {"Caption", ""}, {"Picture", icon}, {"PictureAlignment", 2}});
    b->setStyle(0);
    auto red = [](const QImage& img, int x, int y) { return img.pixelColor(x, y) == QColor(255, 0, 0); };
    // Vertical place of the 10-pixel icon in a 30-high button: (30 - 10) / 2 + 1 = 11.
    const int py = (30 - 10) / 2 + 1;
    EXPECT_TRUE(red(b->image(), 8, py));
    EXPECT_FALSE(red(b->image(), 7, py));
    // Pressed: one pixel right and down.
    b->PaintButtonState(1);
    EXPECT_TRUE(red(b->image(), 9, py + 1));
    EXPECT_FALSE(red(b->image(), 8, py));
    // Hover with IconHighLite: a silhouette in IconHighLiteColor.
    b->setIconHighLite(true);
    b->setIconHighLiteColor(0x00FF00);
    b->PaintButtonState(3);
    EXPECT_EQ(b->image().pixelColor(8, py), QColor(0, 255, 0));
}

TEST_F(GlossButtonTest, PictureFileThatFailsToLoadIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file sits in a fresh temporary directory and is never created, so loading it must fail.
    const QString missing = dir.filePath("nothing.png");
    GlossButton* b = make({{"Picture", missing}});
    EXPECT_TRUE(b->Picture().isNull());
    // Exactly one log entry, naming the full path, and no message box.
    EXPECT_EQ(reporter.entries, QStringList{"File not found: " + missing});
    EXPECT_TRUE(reporter.boxes.isEmpty());

    reporter.entries.clear();
    QImage icon(10, 10, QImage::Format_ARGB32);
    icon.fill(QColor(255, 0, 0));
    const QString present = dir.filePath("icon.png");
    ASSERT_TRUE(icon.save(present, "PNG"));
    b = make({{"Picture", present}});
    EXPECT_FALSE(b->Picture().isNull());
    // No picture named at all is no failure.
    make({{"Picture", QString()}});
    EXPECT_TRUE(reporter.entries.isEmpty());
}

TEST_F(GlossButtonTest, HoverEngineReportsItsFailures)
{
    // Every report carries "GlossButton" as its source prefix.
    SubclassHook hook("GlossButton");
    QWidget w(&host);
    auto cb = [](bool, bool&, qintptr&, QWidget*, quint32, QEvent*, qintptr&) {};
    // Adding messages and unsubclassing before any subclass has been made each report an error.
    hook.AddHookMessages(&w, WindowMessage::MouseMove, SubclassHook::After);
    hook.sc_UnSubclass(&w);
    // A null widget is rejected, and subclassing the same widget twice is rejected.
    EXPECT_FALSE(hook.sc_Subclass(nullptr, 0, cb));
    ASSERT_TRUE(hook.sc_Subclass(&w, 0, cb));
    EXPECT_FALSE(hook.sc_Subclass(&w, 0, cb));
    // Adding the same message twice leaves a single table entry and reports nothing.
    hook.AddHookMessages(&w, WindowMessage::MouseMove, SubclassHook::After);
    hook.AddHookMessages(&w, WindowMessage::MouseMove, SubclassHook::After);
    EXPECT_EQ(hook.tableCount(&w, SubclassHook::After), 1);
    // 33 distinct Before messages overflow the table, and the overflow is reported once.
    for (int m = 1; m <= 33; ++m)
        hook.AddHookMessages(&w, 0x400 + m, SubclassHook::Before);
    // MouseMove was only added to the After table, so removing it from Before reports it as not
    // found.
    hook.RemoveHookMessages(&w, WindowMessage::MouseMove, SubclassHook::Before);
    QWidget other(&host);
    // `other` was never subclassed.
    hook.AddHookMessages(&other, WindowMessage::MouseMove, SubclassHook::After);

    const QStringList want = {
        "GlossButton.zMap_hWnd: Subclassing hasn't been started",
        "GlossButton.sc_UnSubclass: Window handle isn't subclassed",
        "GlossButton.sc_Subclass: Invalid window handle",
        "GlossButton.sc_Subclass: Window handle is already subclassed",
        "GlossButton.zAddMsg: Message table overflow. Either increase the value of Const MSG_ENTRIES or "
        "use ALL_MESSAGES instead of specific message values",
        "GlossButton.zDelMsg: Message &H200 not found in table",
        "GlossButton.zMap_hWnd: Window handle isn't subclassed",
    };
    EXPECT_EQ(reporter.entries, want);
    // Each log entry also produces a message box, in the form "Error in <source>|<description>."
    // as entry 2 shows.
    ASSERT_EQ(reporter.boxes.size(), want.size());
    EXPECT_EQ(reporter.boxes[2], "Error in GlossButton.sc_Subclass|Invalid window handle.");
}

TEST_F(GlossButtonTest, HookCallsBeforeAndAfterTheWidgetsOwnHandling)
{
    SubclassHook hook("GlossButton");
    QStringList order;
    QWidget probe(&host);
    probe.setMouseTracking(true);
    // The user value 7 given here is handed back to every callback. Marking ButtonDown as handled
    // in the before call still lets the after call run, as the expected order shows.
    ASSERT_TRUE(hook.sc_Subclass(&probe, 7, [&](bool before, bool& handled, qintptr&, QWidget*, quint32 msg,
                                                QEvent*, qintptr& user) {
        order << QString("%1 %2 %3").arg(before ? "before" : "after").arg(msg, 0, 16).arg(user);
        handled = before && msg == WindowMessage::ButtonDown;
    }));
    hook.AddHookMessages(&probe, WindowMessage::MouseMove, SubclassHook::Before | SubclassHook::After);
    hook.AddHookMessages(&probe, WindowMessage::ButtonDown, SubclassHook::Before | SubclassHook::After);
    move(&probe, {5, 5});
    press(&probe, {5, 5});
    EXPECT_EQ(order, QStringList({"before 200 7", "after 200 7", "before 201 7", "after 201 7"}));
    // After unsubclassing, no callback runs for further events.
    hook.sc_UnSubclass(&probe);
    order.clear();
    move(&probe, {6, 6});
    EXPECT_TRUE(order.isEmpty());
    EXPECT_FALSE(hook.isSubclassed(&probe));
}

TEST_F(GlossButtonTest, WithoutLeaveTrackingTheButtonNeverHovers)
{
    // The flag is restored before any mouse event, yet the button still never hovers, so it is
    // read when the button is built. No error is reported for its absence.
    GlossButton::setLeaveTrackingAvailable(false);
    GlossButton* b = make({{"Style", 7}});
    GlossButton::setLeaveTrackingAvailable(true);
    move(b, {50, 15});
    leave(b);
    EXPECT_FALSE(b->hoverArmed());
    EXPECT_EQ(log.events, QStringList({"MouseMove 0"}));
    EXPECT_TRUE(reporter.entries.isEmpty());
}

TEST_F(GlossButtonTest, DisabledEmbossAndNoHighlightColours)
{
    // 0x0000FF as an OLE colour is red in Qt's RGB terms, hence the check for QColor(255,0,0).
    GlossButton* b = make({{"Style", 1}, {"Caption", "WWWW"}, {"CaptionHighLite", true},
                           {"CaptionHighLiteColor", 0x0000FF}, {"Enabled", false}},
                          {100, 40});
    // State 3 would show the caption highlight, but a disabled button must not use the highlight
    // colour anywhere.
    b->PaintButtonState(3);
    bool anyRed = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            anyRed = anyRed || b->image().pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_FALSE(anyRed);
    b->setEnabled(true);
    b->PaintButtonState(3);
    // Once enabled, some pixel must be near red; antialiased text edges rule out an exact match.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            anyRed = anyRed || (b->image().pixelColor(x, y).red() > 200 && b->image().pixelColor(x, y).green() < 60);
    EXPECT_TRUE(anyRed);
}

TEST_F(GlossButtonTest, EverySizeStyleAndStatePaintsWithoutFault)
{
    QImage icon(12, 12, QImage::Format_ARGB32);
    icon.fill(QColor(0, 0, 200, 255));
    // The sizes include zero, one pixel, one-pixel-thin strips, tiny squares and a tall narrow
    // button.
    const QSize sizes[] = {{0, 0}, {1, 1}, {2, 2}, {1, 21}, {40, 1}, {7, 7}, {8, 8}, {40, 21}, {3, 200}};
    for (const QSize s : sizes) {
        // Styles -1 and 8 lie outside the normal range. style % 5 gives alignment -1 for style -1,
        // and "&Go && run" exercises mnemonic and literal ampersands.
        for (int style = -1; style <= 8; ++style) {
            auto* b = GlossButton::fromDesign(&host, "b", {{"Style", style}, {"Caption", "&Go && run"},
                                                           {"Picture", icon}, {"PictureAlignment", style % 5}});
            b->setGeometry(QRect(QPoint(0, 0), s));
            b->show();
            for (bool enabled : {true, false}) {
                b->setEnabled(enabled);
                for (int state = 0; state <= 4; ++state) {
                    b->PaintButtonState(state);
                    // The same face again, into an image with guards around it.
                    GuardedImage guarded(b->size());
                    QImage img = guarded.view();
                    b->paintFace(img, state);
                    ASSERT_TRUE(guarded.isViewOf(img));
                    EXPECT_EQ(guarded.damage(), "")
                        << "style " << style << ", state " << state << ", enabled " << enabled;
                }
            }
            // Checked is set just before deletion, so destruction also runs with a checked button.
            b->setChecked(true);
            delete b;
        }
    }
}
