// ThemeButton: property writers and their messages, the stored form, input
// (Space, Enter, right press, press-drag-off-release, double-click,
// disabled), the hover poll behind a pretend pointer, the icon cache.
#include "launcher/ThemeButton.h"
#include "controls/OleColor.h"
#include "RecordingMessageService.h"

#include "GuardedImage.h"
#include "Wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include <gtest/gtest.h>

#include <vector>

// Lets googletest show a QString in a failure message as its text between double quotes;
// googletest looks for a PrintTo overload beside the printed type.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Collects the button's signals as short text lines in arrival order, so that a test can compare a
// whole sequence, such as KeyDown, KeyPress and Click for one key, against one list.
struct Log
{
    QStringList events;
    // Connects without a context object, so each connection lasts as long as the button. Of each
    // signal's arguments only the key code or the mouse button number is recorded.
    void attach(ThemeButton* b)
    {
        QObject::connect(b, &ThemeButton::Click, [this] { events << "Click"; });
        QObject::connect(b, &ThemeButton::DoubleClick, [this] { events << "DoubleClick"; });
        // The code arrives by reference. Handlers a test connects later run after this one, so the
        // log keeps the code as the button first raised it, before any handler rewrites it.
        QObject::connect(b, &ThemeButton::KeyDown, [this](short& k, short&) { events << QString("KeyDown %1").arg(k); });
        QObject::connect(b, &ThemeButton::KeyPress, [this](short& k) { events << QString("KeyPress %1").arg(k); });
        QObject::connect(b, &ThemeButton::KeyUp, [this](short& k, short&) { events << QString("KeyUp %1").arg(k); });
        // The number is the button as the control reports it: the tests expect 1 for the left
        // button and 2 for the right.
        QObject::connect(b, &ThemeButton::MouseDown, [this](short& bt, short&, float&, float&) { events << QString("MouseDown %1").arg(bt); });
        QObject::connect(b, &ThemeButton::MouseUp, [this](short& bt, short&, float&, float&) { events << QString("MouseUp %1").arg(bt); });
        QObject::connect(b, &ThemeButton::MouseMove, [this](short& bt, short&, float&, float&) { events << QString("MouseMove %1").arg(bt); });
        QObject::connect(b, &ThemeButton::MouseEnters, [this](int, int) { events << "MouseEnters"; });
        QObject::connect(b, &ThemeButton::MouseLeaves, [this](int, int) { events << "MouseLeaves"; });
    }
};

// Replaces the current pointer probe for as long as it exists, and clears it on destruction. A
// test moves the hover poll's view of the pointer by setting under, with no real mouse involved.
struct FakePointer : PointerProbe
{
    QPoint pos;
    QWidget* under = nullptr;
    FakePointer() { PointerProbe::setCurrent(this); }
    ~FakePointer() override { PointerProbe::setCurrent(nullptr); }
    QPoint position() override { return pos; }
    // The point asked about is ignored; whatever under holds is reported, including null.
    QWidget* widgetAt(const QPoint&) override { return under; }
};

// The launcher button's stored properties, keyed by property name as ReadProperties takes them.
// Colours are integers in the byte order rgbOle builds, and the caption keeps its trailing spaces.
QVariantMap launchDesign()
{
    return {{"Caption", "Video To Video             "},
            {"ForeColor", 0x602909},
            {"CaptionDisableColor", 0xBAB6B7},
            {"CaptionEffectColor", 0xFFFFFF},
            {"CaptionEffect", 4},
            {"Theme", 4},
            {"Font", QFont("Tahoma", 18, QFont::Bold)},
            {"RoundedValue", 1},
            {"IconAlignment", 2}};
}

// Gives each test a fresh 500 x 200 window holding one 400 x 87 button at (10, 10), loaded from
// launchDesign and logged. The member order matters, because members are built in declaration
// order and destroyed in reverse.
struct ButtonFixture : ::testing::Test
{
    // Declared first, so the probe is in place before the button and its hover poll exist, and is
    // removed only after the window, and with it the button, has been destroyed.
    FakePointer pointer;
    QWidget window;
    ThemeButton* b = nullptr;
    Log log;
    void SetUp() override
    {
        window.resize(500, 200);
        // The window is the parent and deletes the button when it goes, so the fixture never
        // deletes b itself.
        b = new ThemeButton(&window, "ThemeButton1");
        b->setGeometry(10, 10, 400, 87);
        b->ReadProperties(launchDesign());
        // Attached after loading, so the log starts without anything the load may have raised.
        log.attach(b);
        window.show();
    }
    // Sends a mouse event straight to the button and returns once it is handled. at is in button
    // coordinates, and the global position comes from mapToGlobal. button is the one that changed
    // and held is the set down after the event: a press passes the same button in both, a release
    // leaves held empty, and a move passes NoButton with the held button.
    void mouse(QEvent::Type type, Qt::MouseButton button, QPoint at = {20, 20},
               Qt::MouseButtons held = Qt::NoButton)
    {
        QMouseEvent e(type, QPointF(at), QPointF(b->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(b, &e);
    }
    // Sends a key event straight to the button. text carries the character, and the logged codes
    // follow it rather than the Qt key: Space gives 32 and Return 13, while Key_A gives 97 with
    // "a" and 65 with "A". repeat sets Qt's auto-repeat mark.
    void key(QEvent::Type type, int k, const QString& text = QString(), bool repeat = false)
    {
        QKeyEvent e(type, k, Qt::NoModifier, text, repeat);
        QApplication::sendEvent(b, &e);
    }
};

} // namespace

// Checks what loading leaves behind: the theme's disabled colour in place of the stored one,
// offsets of zero, a missing CaptionEffectColor at its stored default, and a hover poll that runs
// unless ReadProperties gets true as its second argument.
TEST_F(ButtonFixture, LoadedButtonTakesItsThemesDisabledColourAndZeroOffsets)
{
    // Enabled is still false while Theme is read: theme 4's disabled colour wins.
    EXPECT_EQ(b->CaptionDisableColor(), rgbOle(183, 182, 186));
    ThemeButton c(&window, "c");
    // The stored map holds offsets of 10 and 4, yet both read back as zero after the load.
    c.ReadProperties({{"CaptionOffsetX", 10}, {"CaptionOffsetY", 4}, {"Theme", 3}});
    EXPECT_EQ(c.CaptionOffsetX(), 0);
    EXPECT_EQ(c.CaptionOffsetY(), 0);
    EXPECT_EQ(c.CaptionDisableColor(), rgbOle(154, 182, 200));
    EXPECT_EQ(c.CaptionEffectColor(), rgbOle(200, 200, 200));   // stored default
    EXPECT_TRUE(c.hoverPollRunning());
    ThemeButton d(&window, "d");
    // An empty map with true as the second argument: the button loads, but its poll is not
    // started.
    d.ReadProperties({}, true);
    EXPECT_FALSE(d.hoverPollRunning());
}

// A new button takes its defaults from InitProperties, with the object name as its caption.
// WriteProperties then stores only values that differ from their stored defaults.
TEST_F(ButtonFixture, NewButtonDefaults)
{
    ThemeButton n(&window, "ThemeButton9");
    n.InitProperties();
    EXPECT_EQ(n.Caption(), "ThemeButton9");
    EXPECT_EQ(n.CaptionDisableColor(), rgbOle(212, 212, 212));
    EXPECT_EQ(n.CaptionEffectColor(), 0xFFFFFFu);
    EXPECT_EQ(n.Theme(), 1);
    EXPECT_EQ(n.RoundedValue(), 5);
    EXPECT_EQ(n.TransparencyICO(), 100);
    EXPECT_EQ(n.CaptionAlignment(), 5);
    EXPECT_EQ(n.IconAlignment(), 1);
    EXPECT_TRUE(n.Enabled());
    EXPECT_TRUE(n.FocusDottedRect());
    // White differs from the stored default, so it is written.
    const QVariantMap stored = n.WriteProperties();
    EXPECT_EQ(stored.value("CaptionEffectColor").toUInt(), 0xFFFFFFu);
    // Theme 1 and the default disabled colour equal their stored defaults, so neither key is
    // written.
    EXPECT_FALSE(stored.contains("Theme"));
    EXPECT_FALSE(stored.contains("CaptionDisableColor"));
    EXPECT_EQ(stored.value("Caption").toString(), "ThemeButton9");
}

// Each writer announces its own name once through PropertyChanged and repaints once, as counted by
// paints(). The theme writer touches the disabled colour only while the button is disabled.
TEST_F(ButtonFixture, WritersAnnounceAndRepaint)
{
    QStringList announced;
    QObject::connect(b, &ThemeButton::PropertyChanged, [&](const QString& n) { announced << n; });
    const int before = b->paints();
    b->setCaptionOffsetX(4);
    b->setCaptionOffsetY(5);
    b->setCaptionAlignment(5);   // even the same value clears the offsets
    EXPECT_EQ(b->CaptionOffsetX(), 0);
    EXPECT_EQ(b->CaptionOffsetY(), 0);
    // One announcement per write, in write order. The offsets that the alignment write clears are
    // not announced again.
    EXPECT_EQ(announced, (QStringList {"CaptionOffsetX", "CaptionOffsetY", "CaptionAlignment"}));
    // Three writes give three repaints; clearing the offsets adds no paint of its own.
    EXPECT_EQ(b->paints(), before + 3);
    // Theme on an enabled button leaves the disabled colour alone.
    b->setCaptionDisableColor(0x010203);
    b->setTheme(3);
    EXPECT_EQ(b->CaptionDisableColor(), 0x010203u);
    // Now that the button is disabled, the next theme write replaces the disabled colour with
    // theme 7's.
    b->setEnabled(false);
    b->setTheme(7);
    EXPECT_EQ(b->CaptionDisableColor(), rgbOle(201, 199, 186));
    // 12 names no theme, so the disabled colour keeps theme 7's value.
    b->setTheme(12);
    EXPECT_EQ(b->CaptionDisableColor(), rgbOle(201, 199, 186));
}

// Bad icon sources and out-of-range opacities are answered with a message box, which
// RecordingMessageService captures for the checks. The box title carries the application's version
// string, so that string is set first.
TEST_F(ButtonFixture, IconAndTransparencyMessages)
{
    RecordingMessageService boxes;
    QCoreApplication::setApplicationVersion("1.1.2");
    const QString tail = "\r\nIcon Image Extention is: \r\n"
                         "*.bmp / *.gif / *.jpg / *.ico / *.png / *.wmf / *.emf / *.cur / *.jpeg\r\n"
                         "\r\nFor Example:\r\nC:\\My Pic.bmp";
    struct Row { QString source; bool accepted; QString text; };
    // An empty source is refused as a null value, and sources of 3 and 7 characters as incorrect.
    // A source of 8 characters, or a path to a file that does not exist, is accepted. A refused
    // source leaves Icon false.
    const Row rows[] = {
        {"", false, "Null Value!\r\n\r\nPlaese Enter Icon Image Source in IconSource." + tail},
        {"abc", false, "Incorrect Source!\r\n\r\nPlaese Enter Correct Source in IconSource." + tail},
        {"1234567", false, "Incorrect Source!\r\n\r\nPlaese Enter Correct Source in IconSource." + tail},
        {"12345678", true, ""},
        {"/nowhere/at/all/j.png", true, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source.toStdString());
        boxes.clear();
        // Each row switches Icon off first, so that turning it on checks that row's source afresh.
        b->setIcon(false);
        b->setIconSource(r.source);
        b->setIcon(true);
        EXPECT_EQ(b->Icon(), r.accepted);
        if (r.accepted) {
            EXPECT_TRUE(boxes.boxes.isEmpty());
        } else {
            ASSERT_EQ(boxes.boxes.size(), 1);
            EXPECT_EQ(boxes.boxes[0].text, r.text);
            EXPECT_EQ(boxes.boxes[0].title, "Theme Button 2007 Ver.1.1.2.");
            EXPECT_EQ(boxes.boxes[0].icon, MessageService::NoIcon);
        }
    }
    // A missing file paints without an icon.
    EXPECT_FALSE(b->icon().isLoaded());
    boxes.clear();
    b->setIcon(false);   // False is always accepted
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // One past each end of 0 to 100 is refused with a critical box, and the value stays at 100;
    // both ends themselves pass without a box.
    for (int v : {101, -1}) {
        boxes.clear();
        b->setTransparencyICO(v);
        EXPECT_EQ(b->TransparencyICO(), 100);
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].text, "Please Enter Between 0 TO 100 Value");
        EXPECT_EQ(boxes.boxes[0].icon, MessageService::Critical);
    }
    boxes.clear();
    b->setTransparencyICO(0);
    b->setTransparencyICO(100);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // A stored button with Icon but no source says so while loading.
    boxes.clear();
    ThemeButton c(&window, "c");
    // Icon true with no IconSource in the stored map: the load raises the same null-value box as
    // an empty source.
    c.ReadProperties({{"Icon", true}});
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith("Null Value!"));
}

// A 48 x 48 PNG in a temporary directory; loads() counts reads of the file, however many paints
// and repaints follow.
TEST_F(ButtonFixture, IconIsReadOncePerSource)
{
    QTemporaryDir dir;
    QImage img(48, 48, QImage::Format_ARGB32);
    img.fill(qRgba(10, 200, 10, 255));
    const QString path = dir.filePath("j.png");
    ASSERT_TRUE(img.save(path, "PNG"));
    b->setIconSource(path);
    b->setIcon(true);
    ASSERT_TRUE(b->icon().isLoaded());
    for (int i = 0; i < 20; ++i)
        b->PaintButton();
    b->setCaption("x");
    // Twenty paints and the caption's repaint read the file once. The pixel check then looks 10
    // pixels into the icon, which lies at 400 - 48 - 5 = 347 across and at 87 / 2 - 48 / 2 = 19.5,
    // rounded to 20, down. The fill 10, 200, 10 is 0x0AC80A.
    EXPECT_EQ(b->icon().loads(), 1);
    // The icon sits at the right edge: (347, 20).
    EXPECT_EQ(b->image().pixel(347 + 10, 20 + 10) & 0xFFFFFF, 0x0AC80Au);
    // Setting the same path again still counts as a new source value, so the next paint reads the
    // file a second time.
    b->setIconSource(path);   // a new source value reads again
    b->PaintButton();
    EXPECT_EQ(b->icon().loads(), 2);
}

// Space only shows the pressed look, while Enter clicks as soon as it is pressed: Click comes
// after KeyPress 13 and before its KeyUp. Releasing Space ends the pressed look without a click.
TEST_F(ButtonFixture, SpaceShowsPressedEnterClicks)
{
    key(QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_TRUE(b->IsPressed());
    key(QEvent::KeyPress, Qt::Key_Return, "\r");
    key(QEvent::KeyRelease, Qt::Key_Return, "\r");
    key(QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(log.events, (QStringList {"KeyDown 32", "KeyPress 32", "KeyDown 13", "KeyPress 13",
                                        "Click", "KeyUp 13", "KeyUp 32"}));
}

// Enter as an X server delivers a hold to a busy client: repeats that Qt
// could not mark (the release read before its press arrived) carry the
// release's time; with detectable repeats only presses come.
TEST_F(ButtonFixture, HeldEnterClicksOnceWhateverMarksTheRepeats)
{
    // One key event: its type, the timestamp it is sent with, and whether Qt's auto-repeat flag is
    // set.
    struct Step { QEvent::Type type; ulong time; bool marked; };
    const auto P = QEvent::KeyPress;
    const auto R = QEvent::KeyRelease;
    struct Case { const char* name; std::vector<Step> steps; int clicks; };
    // Every case but the last holds Enter from time 100 until a release at 900 and expects one
    // click, whether the repeat pairs, whose release and press share a time, are marked or not. In
    // the last case the release at 200 and the press at 300 differ in time, so they count as two
    // presses.
    const Case cases[] = {
        {"unmarked release/press pairs", {{P, 100, false}, {R, 600, false}, {P, 600, false},
                                          {R, 633, false}, {P, 633, false}, {R, 900, false}}, 1},
        {"marked and unmarked mixed", {{P, 100, false}, {R, 600, true}, {P, 600, true},
                                       {R, 633, false}, {P, 633, false}, {R, 900, false}}, 1},
        {"presses only", {{P, 100, false}, {P, 600, false}, {P, 633, false}, {R, 900, false}}, 1},
        {"two real presses", {{P, 100, false}, {R, 200, false}, {P, 300, false},
                              {R, 400, false}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.events.clear();
        for (const Step& s : c.steps) {
            // Built by hand so that each step's timestamp and repeat flag can be set; the last
            // argument is the flag.
            QKeyEvent e(s.type, Qt::Key_Return, Qt::NoModifier, "\r", s.marked);
            e.setTimestamp(s.time);
            QApplication::sendEvent(b, &e);
        }
        EXPECT_EQ(log.events.count("Click"), c.clicks);
    }
    // A hold whose release went to another widget does not swallow the next press.
    log.events.clear();
    key(QEvent::KeyPress, Qt::Key_Return, "\r");
    QFocusEvent out(QEvent::FocusOut);
    // Losing the focus between two presses, with no release between them, ends the hold, so the
    // second press clicks again.
    QApplication::sendEvent(b, &out);
    key(QEvent::KeyPress, Qt::Key_Return, "\r");
    EXPECT_EQ(log.events.count("Click"), 2);
}

// With the repeats marked as Qt marks them, a held Enter clicks once. A held Space keeps its
// pressed look through a marked release and loses it only at the unmarked one.
TEST_F(ButtonFixture, HeldEnterClicksOnce)
{
    key(QEvent::KeyPress, Qt::Key_Return, "\r");
    for (int i = 0; i < 5; ++i) {
        key(QEvent::KeyRelease, Qt::Key_Return, "\r", true);
        key(QEvent::KeyPress, Qt::Key_Return, "\r", true);
    }
    key(QEvent::KeyRelease, Qt::Key_Return, "\r");
    EXPECT_EQ(log.events.count("Click"), 1);
    // A held Space keeps the pressed look through its repeats.
    key(QEvent::KeyPress, Qt::Key_Space, " ");
    key(QEvent::KeyRelease, Qt::Key_Space, " ", true);
    EXPECT_TRUE(b->IsPressed());
    key(QEvent::KeyPress, Qt::Key_Space, " ", true);
    key(QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_FALSE(b->IsPressed());
}

// Handlers change the code through the reference before the button acts on it. Zeroing 32 in
// KeyDown stops Space from pressing, and turning 65 into 13 in KeyPress makes "A" click like
// Enter, while "a" arrives as 97 and passes unchanged.
TEST_F(ButtonFixture, HandlerChangingTheKeyChangesTheOutcome)
{
    QObject::connect(b, &ThemeButton::KeyDown, [](short& k, short&) { if (k == 32) k = 0; });
    QObject::connect(b, &ThemeButton::KeyPress, [](short& k) { if (k == 65) k = 13; });
    key(QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_FALSE(b->IsPressed());
    key(QEvent::KeyPress, Qt::Key_A, "a");
    EXPECT_EQ(log.events.count("Click"), 0);   // 'a' is 97
    key(QEvent::KeyPress, Qt::Key_A, "A");
    EXPECT_EQ(log.events.count("Click"), 1);
}

// A left click gives MouseDown, MouseUp, then Click. A right press neither shows the pressed look
// nor clicks. A left press dragged off and released outside keeps the pressed look until the
// release and raises no Click.
TEST_F(ButtonFixture, MouseClickRightPressAndDragOff)
{
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {20, 20}, Qt::LeftButton);
    EXPECT_TRUE(b->IsPressed());
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(log.events, (QStringList {"MouseDown 1", "MouseUp 1", "Click"}));
    log.events.clear();

    mouse(QEvent::MouseButtonPress, Qt::RightButton, {20, 20}, Qt::RightButton);
    EXPECT_FALSE(b->IsPressed());
    mouse(QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_EQ(log.events, (QStringList {"MouseDown 2", "MouseUp 2"}));
    log.events.clear();

    // Press, drag off (pressed look stays, hover goes), release outside: no click.
    pointer.under = b;
    // Runs one tick of the hover poll by hand. The tick asks the FakePointer which widget is under
    // the pointer and raises MouseEnters on the change.
    b->tmrCheck_Timer();
    EXPECT_TRUE(b->IsMouseOver());
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {20, 20}, Qt::LeftButton);
    // x = 450 lies past the button's right edge at 400; the move is still logged, with the held
    // left button as 1.
    mouse(QEvent::MouseMove, Qt::NoButton, {450, 20}, Qt::LeftButton);
    // The window, not the button, is now under the pointer, so the next tick counts the pointer as
    // gone.
    pointer.under = &window;
    b->tmrCheck_Timer();
    EXPECT_TRUE(b->IsPressed());
    EXPECT_FALSE(b->IsMouseOver());
    // The release outside ends the pressed look, and no Click follows MouseUp.
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {450, 20});
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(log.events, (QStringList {"MouseEnters", "MouseDown 1", "MouseMove 1", "MouseLeaves", "MouseUp 1"}));
}

// Qt delivers a double click as press, release, double-click press, release. The double-click
// press raises DoubleClick instead of a second Click, and the final release leaves the button
// unpressed.
TEST_F(ButtonFixture, DoubleClickClicksOnce)
{
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {20, 20}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, {20, 20}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(log.events.count("Click"), 1);
    EXPECT_EQ(log.events.count("DoubleClick"), 1);
    EXPECT_FALSE(b->IsPressed());
}

// A disabled button raises no signal for mouse, keys, focus or the hover poll, and takes neither
// the pressed nor the hover look, but it keeps the focus flag it had.
TEST_F(ButtonFixture, DisabledButtonRaisesNothingAndKeepsItsFlags)
{
    b->setFocus();
    // FocusIn is sent by hand so that HasFocus does not depend on whether the test window has
    // become active.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(b, &in);
    EXPECT_TRUE(b->HasFocus());
    b->setEnabled(false);
    log.events.clear();
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {20, 20}, Qt::LeftButton);
    mouse(QEvent::MouseMove, Qt::NoButton, {30, 20}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
    key(QEvent::KeyPress, Qt::Key_Return, "\r");
    key(QEvent::KeyPress, Qt::Key_Space, " ");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(b, &out);
    pointer.under = b;
    b->tmrCheck_Timer();
    EXPECT_TRUE(log.events.isEmpty()) << log.events.join(",").toStdString();
    EXPECT_FALSE(b->IsPressed());
    EXPECT_FALSE(b->IsMouseOver());
    EXPECT_TRUE(b->HasFocus());   // stays until enabled and the focus moves again
    // Once the button is enabled again, the next tick sees it under the pointer.
    b->setEnabled(true);
    b->tmrCheck_Timer();
    EXPECT_TRUE(b->IsMouseOver());
}

// Uses the button's own timer instead of calling the tick by hand. runUntil processes events and
// returns whether the condition came true.
TEST_F(ButtonFixture, HoverPollFollowsThePointerAndRepaints)
{
    const int before = b->paints();
    pointer.under = b;
    // The real timer, however late its ticks come.
    ASSERT_TRUE(testkit::runUntil([&] { return b->IsMouseOver(); }, "the hover poll seeing the pointer"));
    EXPECT_GT(b->paints(), before);
    // A pixel of 0 would be fully transparent black, so any painted colour, even opaque black,
    // differs from it.
    const QRgb hovered = b->image().pixel(100, 60);
    EXPECT_NE(hovered, 0u);
    EXPECT_EQ(log.events.count("MouseEnters"), 1);
    // A window lying above the button: not over.
    QWidget above;
    // A separate top-level widget reported under the pointer counts as not over the button,
    // although the pointer's position has not changed.
    pointer.under = &above;
    ASSERT_TRUE(testkit::runUntil([&] { return !b->IsMouseOver(); }, "the hover poll seeing the pointer leave"));
    EXPECT_EQ(log.events.count("MouseLeaves"), 1);
    // Leaving does not stop the poll.
    EXPECT_TRUE(b->hoverPollRunning());
}

// The widget's mask follows RoundedValue and the size: corner 1 gives the whole rectangle, corner
// 5 cuts the corners, and a resize recomputes the mask.
TEST_F(ButtonFixture, RegionFollowsSizeAndCorner)
{
    EXPECT_EQ(b->mask(), QRegion(0, 0, 400, 87));
    b->setRoundedValue(5);
    EXPECT_FALSE(b->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(b->mask().contains(QPoint(200, 40)));
    b->resize(300, 60);
    EXPECT_FALSE(b->mask().contains(QPoint(299, 59)));
    EXPECT_TRUE(b->mask().contains(QPoint(298, 30)));
    b->setRoundedValue(0);
    // Zero is raised to 1 when the button paints, so the mask is the whole rectangle again.
    EXPECT_EQ(b->RoundedValue(), 1);   // raised by the paint
    EXPECT_EQ(b->mask(), QRegion(0, 0, 300, 60));
}

// At each tiny or thin size, pressed and then released, the button's state is painted into an
// image ringed by guard pixels; any write outside the image shows in damage().
TEST_F(ButtonFixture, TinySizesInEveryState)
{
    // The button's own paint again, into an image with guards around it.
    auto paintsInside = [this](const char* when) {
        GuardedImage guarded(b->size());
        ImageSurface s(guarded.view());
        s.setFont(b->Font());
        // fields() gives this paint the button's current state, including the pressed flag that
        // Space set.
        ButtonFields f = b->fields();
        PaintFrame(f, s, &b->icon()).PaintButton();
        // If the surface had allocated an image of its own, the guards would prove nothing; this
        // checks that it still paints into the guarded memory.
        ASSERT_TRUE(guarded.isViewOf(s.image()));
        EXPECT_EQ(guarded.damage(), "") << when << ", rounded " << b->RoundedValue();
    };
    // With the focus, so that a press draws the focus dots, which reach past
    // a thin button's left edge.
    b->setFocus();
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(b, &in);
    ASSERT_TRUE(b->HasFocus());
    // The thin sizes first, then every size from 0 x 0 to 5 x 5.
    std::vector<QSize> sizes = {{1, 30}, {30, 1}, {3, 12}, {12, 3}};
    for (int w = 0; w <= 5; ++w)
        for (int h = 0; h <= 5; ++h)
            sizes.push_back({w, h});
    for (const QSize size : sizes) {
        b->resize(size);
        // The corner grows with the width, so the sizes are painted with corners from 0 up to
        // their full width.
        b->setRoundedValue(size.width());
        key(QEvent::KeyPress, Qt::Key_Space, " ");
        paintsInside("pressed");
        key(QEvent::KeyRelease, Qt::Key_Space, " ");
        paintsInside("released");
        // Also renders the widget itself at this size, through its own paint path.
        b->grab();
    }
}
