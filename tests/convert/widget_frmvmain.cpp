// The converter window's frame: shape, drag, minimise and close, the output
// folder with Browse and its opening, and the window's start state.
#include "FakeVideoEdit.h"
#include "QtPrinters.h"

#include "controls/GlossButton.h"
#include "convert/BusyState.h"
#include "convert/FileList.h"
#include "convert/FormatButtons.h"
#include "convert/FrmVMain.h"
#include "convert/SettingsPanel.h"
#include "shell/AppState.h"
#include "shell/ControlPack.h"
#include "RecordingDesktopService.h"
#include "RecordingMessageService.h"
#include "ScriptedDialogService.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program folder is set before the window is constructed so the window sees it from
        // the start; the Help case further down also expects its guide page in this same folder.
        setProgramFolder(QStringLiteral(QUILLON_BIN_DIR));
        window = std::make_unique<FrmVMain>(&engine);
        // Each program-end request bumps `ends`, so a test can check both that closing ends the
        // program and that it does so only once.
        window->setProgramEnd([this] { ++ends; });
    }
    // Resetting the program folder keeps the build directory from leaking into later tests that
    // expect none.
    void TearDown() override { setProgramFolder(QString()); }

    // The event goes straight to the window rather than through a child: `button` is the button
    // that changed and `held` the buttons down after the event, as Qt expects for press, move and
    // release.
    void mouse(QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held)
    {
        // The global point is derived from the local one through the window's current position, so
        // it stays consistent after the window has been moved.
        const QPointF global = window->mapToGlobal(QPointF(local));
        QMouseEvent e(type, QPointF(local), global, button, held, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &e);
    }

    FakeVideoEdit engine;
    std::unique_ptr<FrmVMain> window;
    int ends = 0;
};

TEST_F(FrameTest, BorderlessShapedWindowOfTheDesignSize)
{
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->size(), QSize(777, 603));           // 11655 x 9045 twips
    EXPECT_EQ(window->windowTitle(), "Velmora launchpad");
    EXPECT_EQ(window->GlossButton4->Caption(), "-");
    EXPECT_EQ(window->GlossButton5->Caption(), "X");
    EXPECT_EQ(window->GlossButton5->geometry(), QRect(736, 2, 23, 23));
    EXPECT_EQ(window->GlossButton5->ColorButtonHover(), 0x0000C0u);
    EXPECT_EQ(window->GlossButton4->ColorButtonHover(), 0xFF0000u);
    EXPECT_EQ(window->savepath->Text(), DefaultOutputFolder());
    EXPECT_TRUE(DefaultOutputFolder().endsWith("/Quillon Converted Files"));
    EXPECT_EQ(WindowMode, 1);

    // The mask is cut from the artwork, so without the picture there is nothing to check beyond
    // the plain properties above.
    if (window->picture().isNull())
        GTEST_SKIP() << "artwork not built";
    // The magenta outside the outline is cut away; the face stays.
    const QRegion mask = window->mask();
    EXPECT_FALSE(mask.isEmpty());
    EXPECT_FALSE(mask.contains(QPoint(1, 1)));            // the rounded corner
    EXPECT_FALSE(mask.contains(QPoint(0, 300)));          // column 0 is never part of it
    EXPECT_TRUE(mask.contains(QPoint(388, 300)));
    EXPECT_TRUE(mask.contains(window->GlossButton5->geometry().center()));
}

TEST_F(FrameTest, DraggedByTheLeftButtonAlone)
{
    window->move(100, 100);
    const QPoint surface(400, 20);                        // the title band: no control there
    // Only a point with no control under it counts as the window's own surface, so the drag cases
    // below test the frame and not a button.
    ASSERT_EQ(window->childAt(surface), nullptr);

    // Only the left button alone drags; left together with right is expected to leave the window
    // where it is.
    struct Case {
        Qt::MouseButtons held;
        bool moves;
    } const cases[] = {
        {Qt::RightButton, false},
        {Qt::LeftButton | Qt::RightButton, false},
        {Qt::MiddleButton, false},
        {Qt::LeftButton, true},
    };
    for (const Case& c : cases) {
        window->move(100, 100);
        // The pressed button is left if held, else right, else middle; for Left|Right the press is
        // left, yet that case still must not move.
        const Qt::MouseButton first = (c.held & Qt::LeftButton) ? Qt::LeftButton
                                      : (c.held & Qt::RightButton) ? Qt::RightButton
                                                                   : Qt::MiddleButton;
        mouse(QEvent::MouseButtonPress, surface, first, c.held);
        // A move at the press point precedes the real move, then the pointer shifts by (30, 20)
        // before release.
        mouse(QEvent::MouseMove, surface, Qt::NoButton, c.held);
        mouse(QEvent::MouseMove, surface + QPoint(30, 20), Qt::NoButton, c.held);
        mouse(QEvent::MouseButtonRelease, surface + QPoint(30, 20), first, Qt::NoButton);
        EXPECT_EQ(window->pos() != QPoint(100, 100), c.moves) << int(c.held);
        if (c.moves) {
            // The window follows the pointer's offset: 100+30 and 100+20 give (130, 120).
            EXPECT_EQ(window->pos(), QPoint(130, 120));
        }
    }
}

TEST_F(FrameTest, ControlsStandWhereTheDesignPutsThem)
{
    // Places in twips, relative to the window; 15 twips to a pixel.
    auto twips = [](int l, int t, int w, int h) {
        // Twips are rounded to the nearest pixel, e.g. GlossButton4's twips(10680, 30, 350, 350)
        // gives 712, 2, 23.33→23, 23.33→23.
        auto px = [](int v) { return int(std::nearbyint(v / 15.0)); };
        return QRect(px(l), px(t), px(w), px(h));
    };
    // Every widget is compared in window coordinates, so controls nested in frames or tabs line up
    // with the design places.
    auto onWindow = [this](const QWidget* w) {
        return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size());
    };
    auto* shape = window->findChild<QWidget*>("Shape1");
    ASSERT_NE(shape, nullptr);
    const struct { const char* name; const QWidget* widget; QRect place; } cases[] = {
        {"FilesListLV", window->FilesListLV, twips(360, 1740, 11055, 1755)},
        {"Shape1", shape, twips(240, 1680, 11235, 2055)},
        {"vkFrame12", window->vkFrame12, twips(240, 3800, 11235, 975)},
        {"SSTab1", window->panel, twips(4080, 4450, 7500, 3000)},
        {"GlossButton4", window->GlossButton4, twips(10680, 30, 350, 350)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(onWindow(c.widget), c.place);
    }
    // The format buttons are placed inside vkFrame12.
    EXPECT_EQ(window->formatButtons->button(0)->parentWidget(), window->vkFrame12);
    // Format buttons are placed relative to vkFrame12, not the window: twips(1560, 80, 600, 350)
    // gives (104, 5, 40, 23).
    EXPECT_EQ(window->formatButtons->button(0)->geometry(), twips(1560, 80, 600, 350));
    EXPECT_EQ(window->formatButtons->button(15)->geometry(), twips(10560, 80, 600, 350));

    // The output folder row has a band of its own under the settings tabs,
    // between the busy animation's place and Start, clear of every other
    // control; a typical home folder's path shows whole in it.
    const QRect strip = onWindow(window->vkFrame12);
    const QRect tabs = onWindow(window->panel);
    const QRect row = onWindow(window->fraOutputFolder);
    EXPECT_TRUE(window->rect().contains(row));
    for (const QWidget* w : {static_cast<QWidget*>(window->Label71),
                             static_cast<QWidget*>(window->savepath),
                             static_cast<QWidget*>(window->GlossButton2)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        const QRect r = onWindow(w);
        EXPECT_TRUE(row.contains(r));
        EXPECT_GT(r.top(), tabs.bottom());
        EXPECT_FALSE(r.intersects(window->busy->Image1));
        EXPECT_FALSE(r.intersects(onWindow(window->busy->Label72)));
        // An 8-pixel gap is kept to the left of Start.
        EXPECT_LT(r.right(), onWindow(window->busy->cmdStart).left() - 8);   // Start's seat
        EXPECT_FALSE(r.intersects(onWindow(window->GlossButton7)));
        EXPECT_FALSE(r.intersects(onWindow(window->VideoEdit1Display)));
    }
    for (const QString& path : {QStringLiteral("/home/username/Videos/Converted"),
                               QStringLiteral("/home/username/Quillon Converted Files")}) {
        SCOPED_TRACE(path.toStdString());
        // The path's advance plus a 12-pixel allowance must fit the field's width.
        EXPECT_LE(window->savepath->fontMetrics().horizontalAdvance(path) + 12,
                  window->savepath->width());
    }
    EXPECT_EQ(window->GlossButton2->Caption(), "Browse ...");
    EXPECT_EQ(window->GlossButton2->Style(), 0);
    EXPECT_EQ(window->formatButtons->Label67->text(), "Output file Type:");
    EXPECT_EQ(window->Label71->text(), "Output Folder :");

    // Where the tabs overlap vkFrame12, the tab headers are on top; the list
    // is on top of its frame line, which lets the mouse through.
    const QPoint overlap(tabs.left() + 10, tabs.top() + 5);
    ASSERT_TRUE(strip.contains(overlap));
    QWidget* hit = window->childAt(overlap);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(window->panel->isAncestorOf(hit));
    const QPoint onList = onWindow(window->FilesListLV).center();
    EXPECT_TRUE(window->childAt(onList) == window->FilesListLV
                || window->FilesListLV->isAncestorOf(window->childAt(onList)));
    // Shape1's edge returns no child, so the frame line does not take mouse clicks.
    EXPECT_EQ(window->childAt(onWindow(shape).topLeft() + QPoint(2, 2)), nullptr);
}

TEST_F(FrameTest, MinimiseAndCloseEndTheProgram)
{
    window->show();
    window->GlossButton4_Click();
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
    // Minimising must not end the program.
    EXPECT_EQ(ends, 0);

    // Closing cancels the engine's render and ends the program, once.
    engine.clearCalls();
    // The button's Click signal is emitted rather than the handler being called, so the signal's
    // connection is exercised too.
    emit window->GlossButton5->Click();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(engine.calls, QStringList{"CancelRender()"});
    EXPECT_FALSE(window->isVisible());
    // A later close of the already closed window must not end the program a second time.
    window->close();
    EXPECT_EQ(ends, 1);
}

TEST_F(FrameTest, BrowsePutsTheFolderOrTheDefaultBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedDialogService dialogs;
    // Answers are consumed one per Browse, in order: a real folder, the root, a cancel (empty
    // string) and a folder that does not exist.
    dialogs.folderAnswers = {dir.path(), "/", QString(), dir.filePath("missing")};

    window->GlossButton2_Click();
    // The field shows the chosen folder in cleaned form.
    EXPECT_EQ(window->savepath->Text(), QDir::cleanPath(dir.path()));
    EXPECT_EQ(dialogs.titles.value(0), "Select Directory");
    window->GlossButton2_Click();
    EXPECT_EQ(window->savepath->Text(), "/");
    // Text typed by hand does not survive a cancelled or missing choice; the default folder
    // replaces it.
    window->savepath->setText("/typed/by/hand");
    window->GlossButton2_Click();                         // cancelled
    EXPECT_EQ(window->savepath->Text(), DefaultOutputFolder());
    window->savepath->setText("/typed/by/hand");
    window->GlossButton2_Click();                         // no folder any more
    EXPECT_EQ(window->savepath->Text(), DefaultOutputFolder());
}

TEST_F(FrameTest, OutputFolderLabelOpensOnlyAnExistingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecordingDesktopService desktop;
    const QString missing = dir.filePath("not yet");
    const QString file = dir.filePath("a file");
    QFile(file).open(QIODevice::WriteOnly);

    // A missing folder, a plain file, empty text and text with shell characters must each open
    // nothing.
    for (const QString& text : {missing, file, QString(), QStringLiteral("x; rm -rf /")}) {
        window->savepath->setText(text);
        window->Label71_Click();
    }
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing));             // nothing is created

    window->savepath->setText(dir.path());
    window->Label71_Click();
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(dir.path()));
    // Opening leaves the field's text as it was.
    EXPECT_EQ(window->savepath->Text(), dir.path());
}

// Where the desktop has nothing to open a folder or a file with, Help and
// the output folder label say so in a box with the path; where it opens
// them, no box comes.
TEST_F(FrameTest, WithoutADesktopOpenerHelpAndTheFolderSaySoWithThePath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    window->savepath->setText(dir.path());
    // The Help button is expected to open this guide page from the program folder set in SetUp.
    const QString guide = QStringLiteral(QUILLON_BIN_DIR) + "/splicer-guide.html";
    ASSERT_TRUE(QFileInfo(guide).isFile());
    struct Case { const char* name; std::function<void()> click; QString path; bool folder; };
    const Case cases[] = {
        {"Help", [this] { window->GlossButton9_Click(); }, guide, false},
        {"Output Folder :", [this] { window->Label71_Click(); }, dir.path(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each click is tried once with an opener that succeeds and once with one that fails, and
        // fresh recorders per round keep the counts at zero to start.
        for (const bool opens : {true, false}) {
            RecordingDesktopService desktop;
            RecordingMessageService boxes;
            desktop.answer = opens;
            c.click();
            ASSERT_EQ(desktop.opened.size(), 1);
            // The opened address is built from the absolute path, both for the guide file and for
            // the folder.
            EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QFileInfo(c.path).absoluteFilePath()));
            if (opens) {
                EXPECT_TRUE(boxes.boxes.isEmpty());
                continue;
            }
            ASSERT_EQ(boxes.boxes.size(), 1);
            EXPECT_EQ(boxes.boxes[0].text, noOpenerText(QFileInfo(c.path).absoluteFilePath(), c.folder));
            // The box shows the path with the platform's native separators.
            EXPECT_TRUE(boxes.boxes[0].text.contains(QDir::toNativeSeparators(c.path)));
        }
    }
}

} // namespace
