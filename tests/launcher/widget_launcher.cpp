// launchpad's window: the launch table against a pretend process starter,
// failures reported, hover descriptions and previews, the small buttons.
#include "launcher/Form1.h"
#include "launcher/LaunchTable.h"
#include "launcher/ThemeButton.h"
#include "RecordingReporter.h"
#include "controls/GlossButton.h"
#include "shell/AppState.h"
#include "shell/ControlPack.h"
#include "shell/Form2.h"
#include "RecordingDesktopService.h"
#include "RecordingMessageService.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Lets gtest print QString values quoted in failure messages instead of as raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Registers itself as the current process starter while it lives and clears the registration on
// destruction. Each call is recorded. With succeed false it fills in the error text and reports
// failure.
struct FakeStarter : ProcessStarter
{
    struct Call { QString program; QStringList arguments; };
    QList<Call> calls;
    bool succeed = true;
    FakeStarter() { ProcessStarter::setCurrent(this); }
    ~FakeStarter() override { ProcessStarter::setCurrent(nullptr); }
    bool startDetached(const QString& program, const QStringList& arguments, QString& error) override
    {
        calls.append({program, arguments});
        if (!succeed)
            error = QStringLiteral("execve: Permission denied");
        return succeed;
    }
};

// Every query returns a default point and no widget, so anything that polls the pointer finds
// nothing under it.
struct FakePointer : PointerProbe
{
    FakePointer() { PointerProbe::setCurrent(this); }
    ~FakePointer() override { PointerProbe::setCurrent(nullptr); }
    QPoint position() override { return {}; }
    QWidget* widgetAt(const QPoint&) override { return nullptr; }
};

// Writes a one-line shell script with owner read, write and execute permissions, so the program
// file exists and is executable.
void writeProgram(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The fakes and recorders are members built before form, so they are in place when SetUp creates
// the window.
struct LauncherFixture : ::testing::Test
{
    QTemporaryDir dir;
    FakePointer pointer;
    FakeStarter starter;
    RecordingMessageService boxes;
    RecordingDesktopService desktop;
    std::unique_ptr<launchpad::Form1> form;

    void SetUp() override
    {
        // The folder is set and the three program files are written before the form is created. No
        // file is written for the fifth row, which has no program.
        setProgramFolder(dir.path());
        for (const char* name : {"frameshift", "soundshift", "splicer"})
            writeProgram(dir.filePath(QString::fromLatin1(name)));
        form = std::make_unique<launchpad::Form1>();
        form->Form_Load();
    }
    void TearDown() override
    {
        // The form is destroyed before the folder setting is cleared.
        form.reset();
        setProgramFolder(QString());
    }
    void moveOver(QWidget* w, QPoint at = {10, 10})
    {
        // A button-less move is sent straight to the widget, with the global position derived from
        // the local one.
        QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Sends a press, or a double-click event when one is given instead, followed by a release, all
    // at (20, 20) in the widget.
    void click(QWidget* w, QEvent::Type second = QEvent::MouseButtonPress)
    {
        const QPointF at(20, 20);
        QMouseEvent press(second, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
    // Scans Images[1..5]. Returns 0 when none is visible and the index when exactly one is. A
    // second visible image sets the result to -1, and it stays -1 after that.
    int visibleImage() const
    {
        int shown = 0;
        for (int i = 1; i <= 5; ++i)
            if (form->Images[size_t(i)]->isVisibleTo(form.get()))
                shown = shown ? -1 : i;
        return shown;
    }
};

} // namespace

TEST(LaunchTable, Rows)
{
    struct Row { int button; const char* caption; int spaces; const char* program; const char* word; const char* icon; int preview; };
    const Row rows[] = {
        {1, "Video To Video", 13, "frameshift", "Conv", "j.png", 2},
        {2, "Video To Audio", 14, "soundshift", "Video", "a.png", 4},
        {3, "Audio To Audio", 14, "soundshift", "Audio", "aa.png", 5},
        {4, "Video Merge", 18, "splicer", "MRG", "m.png", 3},
        {5, "Audio Merge", 16, "", "", "ss.png", 1},
    };
    for (const Row& r : rows) {
        const LaunchRow& row = launchRow(r.button);
        // Captions carry trailing spaces, e.g. "Video Merge" is followed by 18.
        EXPECT_EQ(row.caption, QString::fromLatin1(r.caption) + QString(r.spaces, ' '));
        EXPECT_EQ(row.program, QString::fromLatin1(r.program));
        EXPECT_EQ(row.startWord, QString::fromLatin1(r.word));
        EXPECT_EQ(row.icon, QString::fromLatin1(r.icon));
        EXPECT_EQ(row.preview, r.preview);
    }
    EXPECT_EQ(launchRow(4).description,
              "Quillon video Merge is a very easy tool to  merge the added video files into one file. ");
    // The description for button 2 opens with the same words as button 4's but goes on
    // differently.
    EXPECT_TRUE(launchRow(2).description.startsWith("Quillon video Merge is a very easy tool to Extract"));
}

TEST_F(LauncherFixture, EachButtonStartsItsProgramWithItsWord)
{
    struct Row { int button; const char* program; const char* word; };
    for (const Row& r : {Row {1, "frameshift", "Conv"}, Row {2, "soundshift", "Video"},
                         Row {3, "soundshift", "Audio"}, Row {4, "splicer", "MRG"}}) {
        SCOPED_TRACE(r.button);
        starter.calls.clear();
        click(form->ThemeButtons[size_t(r.button)]);
        ASSERT_EQ(starter.calls.size(), 1);
        // The program path is its name inside the program folder, and the row's word is the only
        // argument.
        EXPECT_EQ(starter.calls[0].program, dir.filePath(QString::fromLatin1(r.program)));
        EXPECT_EQ(starter.calls[0].arguments, QStringList {QString::fromLatin1(r.word)});
    }
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // Two clicks, two processes.
    starter.calls.clear();
    click(form->ThemeButtons[2]);
    click(form->ThemeButtons[3]);
    ASSERT_EQ(starter.calls.size(), 2);
    EXPECT_EQ(starter.calls[0].arguments, QStringList {"Video"});
    EXPECT_EQ(starter.calls[1].arguments, QStringList {"Audio"});
    // The hidden fifth button starts nothing.
    starter.calls.clear();
    // The fifth row has no program, so its click must start nothing.
    click(form->ThemeButtons[5]);
    EXPECT_TRUE(starter.calls.isEmpty());
}

TEST_F(LauncherFixture, EnterStartsOnceDoubleClickStartsOnce)
{
    ThemeButton* b = form->ThemeButtons[1];
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(b, &down);
    for (int i = 0; i < 4; ++i) {
        // The final true marks these presses as auto-repeats, and none of them starts another
        // process.
        QKeyEvent rep(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
        QApplication::sendEvent(b, &rep);
    }
    EXPECT_EQ(starter.calls.size(), 1);
    // Space shows the pressed look and starts nothing.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(b, &space);
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(b, &spaceUp);
    EXPECT_EQ(starter.calls.size(), 1);
    starter.calls.clear();
    click(b);
    // Between the single click and the double click, only one process starts.
    click(b, QEvent::MouseButtonDblClick);
    EXPECT_EQ(starter.calls.size(), 1);
}

TEST_F(LauncherFixture, MissingOrUnstartableProgramIsReported)
{
    // A missing file is caught before the starter is called, so no call is recorded, only a
    // warning box.
    QFile::remove(dir.filePath("frameshift"));
    click(form->ThemeButtons[1]);
    EXPECT_TRUE(starter.calls.isEmpty());
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, startFailureText(dir.filePath("frameshift"), "The file is missing."));
    EXPECT_EQ(boxes.boxes[0].icon, MessageService::Warning);
    boxes.clear();
    // The starter now fails, and its error text must reach the box.
    starter.succeed = false;
    click(form->ThemeButtons[4]);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.contains("execve: Permission denied"));
    EXPECT_TRUE(form->isEnabled());   // the window stays usable
}

TEST_F(LauncherFixture, IconsLoadFromTheProgramFolder)
{
    // No icon files here: each button accepts its path and paints without an icon.
    const char* icons[] = {nullptr, "j.png", "a.png", "aa.png", "m.png", "ss.png"};
    for (int i = 1; i <= 5; ++i) {
        ThemeButton* b = form->ThemeButtons[size_t(i)];
        // Each icon path is the program folder plus the row's icon name.
        EXPECT_EQ(b->IconSource(), dir.path() + "/" + icons[i]);
        EXPECT_TRUE(b->Icon());
        EXPECT_FALSE(b->icon().isLoaded());
    }
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // With a file present the icon is read once and drawn at the right edge.
    QImage img(48, 48, QImage::Format_ARGB32);
    img.fill(qRgba(0, 0, 250, 255));
    ASSERT_TRUE(img.save(dir.filePath("j.png"), "PNG"));
    // Form_Load is run again so the buttons pick up the new file.
    form->Form_Load();
    ThemeButton* b = form->ThemeButtons[1];
    ASSERT_TRUE(b->icon().isLoaded());
    // The icon is 48 px square and is checked at its centre, offset 24 from (347, 20). The blue
    // value 250 is 0xFA.
    EXPECT_EQ(b->image().pixel(347 + 24, 20 + 24) & 0xFFFFFF, 0x0000FAu);
}

TEST_F(LauncherFixture, ArtworkThatFailsToLoadIsReported)
{
    RecordingReporter reporter;
    // The form is rebuilt after the reporter exists, so its load failures are recorded.
    form = std::make_unique<launchpad::Form1>();
    form->Form_Load();
    for (ThemeButton* b : {form->ThemeButtons[1], form->ThemeButtons[5]})
        b->PaintButton();
    // Background, window icon, previews, and the icons of the buttons painted.
    for (const char* file : {"launcher.png", "j.png", "preview1.png", "preview5.png", "ss.png"})
        EXPECT_EQ(reporter.entries.count("File not found: " + dir.filePath(QString::fromLatin1(file))),
                  file == std::string("j.png") ? 2 : 1)
            << file;
    // The window still paints.
    EXPECT_FALSE(form->grab().toImage().isNull());
}

TEST_F(LauncherFixture, DescriptionAndPreviewFollowThePointer)
{
    EXPECT_EQ(form->Label1->text(), "");
    EXPECT_EQ(visibleImage(), 0);
    moveOver(form->ThemeButtons[1]);
    // Button 1's row points at preview 2.
    EXPECT_EQ(visibleImage(), 2);
    EXPECT_EQ(form->Label1->text(), launchRow(1).description);
    // Onto the label or the picture: nothing changes.
    moveOver(form->Label1);
    moveOver(form->Images[2]);
    EXPECT_EQ(visibleImage(), 2);
    EXPECT_EQ(form->Label1->text(), launchRow(1).description);
    moveOver(form->ThemeButtons[4]);
    EXPECT_EQ(visibleImage(), 3);
    EXPECT_EQ(form->Label1->text(), launchRow(4).description);
    // The strip of background between two buttons.
    moveOver(form.get(), QPoint(500, 199));
    EXPECT_EQ(visibleImage(), 0);
    EXPECT_EQ(form->Label1->text(), "");
    // A disabled button raises no move.
    form->ThemeButtons[2]->setEnabled(false);
    moveOver(form->ThemeButtons[2]);
    // The disabled button receives no move, so the cleared state stays.
    EXPECT_EQ(visibleImage(), 0);
}

TEST_F(LauncherFixture, DesignPlaces)
{
    EXPECT_EQ(form->size(), QSize(774, 601));
    EXPECT_EQ(form->windowTitle(), "Velmora launchpad - Studio Tarn Version");
    // Buttons are stacked in the order 1, 4, 2, 3, each 87 px tall and 88 px below the one before.
    EXPECT_EQ(form->ThemeButtons[1]->geometry(), QRect(368, 112, 400, 87));
    EXPECT_EQ(form->ThemeButtons[4]->geometry(), QRect(368, 200, 400, 87));
    EXPECT_EQ(form->ThemeButtons[2]->geometry(), QRect(368, 288, 400, 87));
    EXPECT_EQ(form->ThemeButtons[3]->geometry(), QRect(368, 376, 400, 87));
    EXPECT_FALSE(form->ThemeButtons[5]->isVisibleTo(form.get()));
    EXPECT_EQ(form->Label1->geometry(), QRect(16, 336, 337, 145));
    EXPECT_EQ(form->Images[4]->geometry(), QRect(32, 128, 300, 200));
    EXPECT_EQ(form->vkCommand1->text(), "About");
    EXPECT_EQ(form->vkCommand2->text(), "Home Page");
    EXPECT_EQ(form->GlossButton1->Caption(), "-");
    EXPECT_EQ(form->GlossButton2->Caption(), "X");
    for (int i = 1; i <= 5; ++i) {
        const ThemeButton* b = form->ThemeButtons[size_t(i)];
        EXPECT_EQ(b->Caption(), launchRow(i).caption);
        EXPECT_EQ(b->Theme(), 4);
        EXPECT_EQ(b->CaptionEffect(), 4);
        EXPECT_EQ(b->IconAlignment(), 2);
        EXPECT_EQ(b->RoundedValue(), 1);
        EXPECT_EQ(b->ForeColor(), 0x602909u);
        EXPECT_TRUE(b->hoverPollRunning());
    }
}

TEST_F(LauncherFixture, SmallButtons)
{
    int abouts = 0;
    form->showAbout = [&] { ++abouts; };
    form->vkCommand1->click();
    EXPECT_EQ(abouts, 1);
    form->vkCommand2->click();
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl(Form2::siteUrl()));
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // Without a desktop opener a box says so and gives the address.
    desktop.answer = false;
    form->vkCommand2->click();
    ASSERT_EQ(desktop.opened.size(), 2);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.endsWith("\n" + Form2::siteUrl()));
    int ended = 0;
    QObject::connect(form.get(), &launchpad::Form1::ended, [&] { ++ended; });
    form->GlossButton2_Click();
    EXPECT_EQ(ended, 1);
    // The window is shown first so that minimising has a window to act on.
    form->show();
    form->GlossButton1_Click();
    EXPECT_TRUE(form->windowState() & Qt::WindowMinimized);
}
