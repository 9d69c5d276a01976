// The busy look: what locks, what blinks, what comes back; and a run driven
// through the window host with the real busy controls.
#include "FakeVideoEdit.h"
#include "../controls/GifFixture.h"
#include "QtPrinters.h"

#include "controls/AniGif.h"
#include "controls/GlossButton.h"
#include "convert/BusyState.h"
#include "convert/ConversionQueue.h"
#include "convert/SettingsPanel.h"
#include "convert/WindowQueueHost.h"
#include "shell/ControlPack.h"
#include "RecordingDesktopService.h"
#include "RecordingMessageService.h"

#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QLabel>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Rows : QueueRows
{
    QStringList tags, progress;
    int rowCount() const override { return int(tags.size()); }
    QString rowTag(int r) const override { return tags.value(r - 1); }
    QString rowFileName(int r) const override { return tags.value(r - 1).section('/', -1); }
    void setRowDuration(int, const QString&) override {}
    void setRowProgress(int r, const QString& t) override { progress[r - 1] = t; }
};

struct Window
{
    QWidget window;
    SettingsPanel* panel = new SettingsPanel(&window);
    VkFrame* strip = new VkFrame(QString(), &window);     // the format buttons' frame
    GlossButton* btnAddFiles = GlossButton::fromDesign(&window, "btnAddFiles", {{"Caption", "Add Files"}});
    QAction adils{"Add File(s)"};
    BusyState busy{&window, QStringLiteral(QUILLON_TEST_DATA)};

    Window()
    {
        QList<QWidget*> locks;
        for (int t = 1; t < 11; ++t)
            locks << panel->frame(t);
        locks << strip << btnAddFiles;
        busy.setLockables(locks, {&adils});
        window.resize(800, 700);
        window.show();
    }
    bool visible(QWidget* w) const { return w->isVisibleTo(&window); }
};

} // namespace

TEST(BusyState, OnLocksBlinksAndOffRestores)
{
    Window w;
    BusyState& b = w.busy;
    EXPECT_FALSE(w.visible(b.GlossButton3));
    EXPECT_FALSE(w.visible(b.Label72));
    EXPECT_FALSE(w.visible(b.ProgressBar1));
    EXPECT_EQ(b.cmdStart->Caption(), "Start");

    b.busyOnFirst();
    b.busyOnSecond();
    EXPECT_TRUE(b.Timer1->isActive());
    EXPECT_EQ(b.Timer1->interval(), 300);
    EXPECT_TRUE(w.visible(b.g));
    EXPECT_EQ(b.g->geometry(), b.Image1);
    EXPECT_TRUE(w.visible(b.Label72));
    EXPECT_EQ(b.Label72->text(), "Working........");
    EXPECT_TRUE(w.visible(b.ProgressBar1));
    EXPECT_TRUE(w.visible(b.GlossButton3));
    EXPECT_EQ(b.GlossButton3->Caption(), "Busy");
    EXPECT_EQ(b.GlossButton3->ColorBright(), 0xFFu);
    EXPECT_EQ(b.GlossButton3->toolTip(), "Click me to cancel all conversion processes");

    // Locked: the frames of tabs 1 to 10, the buttons strip, the list button and menu item.
    for (int t = 1; t < 11; ++t)
        EXPECT_FALSE(w.panel->frame(t)->isEnabled()) << t;
    EXPECT_FALSE(w.strip->isEnabled());
    EXPECT_FALSE(w.btnAddFiles->Enabled());
    EXPECT_FALSE(w.adils.isEnabled());
    // Not locked: the AVI tab with its controls, and the tab headers.
    EXPECT_TRUE(w.panel->frame(0)->isEnabled());
    EXPECT_TRUE(w.panel->chkUseVideoComp->isEnabled());
    EXPECT_TRUE(w.panel->Command1->isEnabled());
    EXPECT_TRUE(w.panel->SSTab1->isEnabled());

    // The blink: from the design red, then between the two reds.
    EXPECT_EQ(b.GlossButton3->ColorButtonUp(), 0x4080u);
    const quint32 blink[] = {0xFF, 0xC0, 0xFF, 0xC0};
    for (quint32 c : blink) {
        b.Timer1_Timer();
        EXPECT_EQ(b.GlossButton3->ColorButtonUp(), c);
    }

    b.busyOffFirst();
    EXPECT_FALSE(w.visible(b.g));
    EXPECT_FALSE(w.visible(b.Label72));
    b.busyOffSecond();
    EXPECT_FALSE(b.Timer1->isActive());
    EXPECT_FALSE(w.visible(b.ProgressBar1));
    EXPECT_FALSE(w.visible(b.GlossButton3));
    EXPECT_EQ(b.cmdStart->ColorButtonUp(), 0x4080u);
    EXPECT_EQ(b.cmdStart->ColorBright(), 0x80FFu);
    for (int t = 1; t < 11; ++t)
        EXPECT_TRUE(w.panel->frame(t)->isEnabled()) << t;
    EXPECT_TRUE(w.btnAddFiles->Enabled());
    EXPECT_TRUE(w.adils.isEnabled());
}

TEST(BusyState, LockingKeepsEachControlsOwnState)
{
    Window w;
    FakeVideoEdit engine;
    w.panel->load(&engine, "/opt/prog");
    // A control disabled by its own rule stays disabled after the frame comes back.
    ASSERT_FALSE(w.panel->cboMpegFrameRate->isEnabled());
    w.busy.basy();
    w.busy.unbasy();
    EXPECT_FALSE(w.panel->cboMpegFrameRate->isEnabled());
    EXPECT_TRUE(w.panel->cboMpegType->isEnabled());
}

TEST(BusyState, RunThroughTheWindowHost)
{
    Window w;
    FakeVideoEdit engine;
    w.panel->load(&engine, "/opt/prog");
    QTemporaryDir out;
    Rows rows;
    rows.tags = {"/in/a.avi", "/in/b.avi"};
    rows.progress = {"0%", "0%"};
    engine.durations["/in/a.avi"] = 4;
    engine.durations["/in/b.avi"] = 4;
    // The fake engine writes no files and reads none: count every finished
    // render as written and every made-up input as there.
    struct Host : WindowQueueHost
    {
        using WindowQueueHost::WindowQueueHost;
        bool outputWritten(const QString&) const override { return true; }
        bool inputReadable(const QString&) const override { return true; }
    } host(&w.window, w.panel, &w.busy, [&] { return out.path(); });
    ConversionQueue queue(&engine, &rows, &host);
    RecordingMessageService boxes;
    RecordingDesktopService desktop;

    queue.ConvertCurrentItem();
    EXPECT_TRUE(w.busy.locked());
    EXPECT_TRUE(w.visible(w.busy.GlossButton3));
    engine.emitProgress(3, 4);
    EXPECT_EQ(w.busy.ProgressBar1->Max(), 4);
    EXPECT_EQ(w.busy.ProgressBar1->Value(), 3);
    EXPECT_EQ(rows.progress[0], "75 %");

    // Cancel answered Cancel, then OK.
    boxes.script = {MessageService::AnswerCancel, MessageService::AnswerOk};
    queue.CancelConversion();
    EXPECT_TRUE(w.busy.locked());
    queue.CancelConversion();
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[1].text, "Are you sure to Cancel conversion process?");
    EXPECT_EQ(boxes.boxes[1].buttons, MessageService::OkCancel);
    EXPECT_EQ(boxes.boxes[1].icon, MessageService::Critical);
    EXPECT_FALSE(w.busy.locked());
    EXPECT_FALSE(w.visible(w.busy.GlossButton3));
    EXPECT_FALSE(w.visible(w.busy.ProgressBar1));
    EXPECT_EQ(rows.progress[0], "0 %");

    // A full run: the closing question opens the folder on Yes.
    boxes.clear();
    boxes.script = {MessageService::AnswerYes};
    queue.ConvertCurrentItem();
    engine.emitFinished();
    engine.emitFinished();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text,
              "All Conversion Processes Finished! Do you want explorer the output folder?");
    EXPECT_EQ(boxes.boxes[0].buttons, MessageService::YesNo);
    EXPECT_EQ(boxes.boxes[0].icon, MessageService::Information);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0].toLocalFile(), out.path());
    EXPECT_FALSE(w.busy.locked());
    EXPECT_EQ(w.busy.cmdStart->Caption(), "Start");
}

TEST(BusyState, AnimationReloadsWithoutABlankFrame)
{
    // A two-frame animation beside the program: red, then green.
    QTemporaryDir folder;
    GifFixture gif;
    for (int colour : {2, 3})
        gif.frames.push_back({QRect(0, 0, 8, 8), std::vector<int>(64, colour), true, 50, 0, -1});
    QFile file(folder.path() + "/l.gif");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gif.bytes());
    file.close();

    QWidget window;
    window.resize(800, 700);
    BusyState busy(&window, folder.path());
    window.show();
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        busy.busyOnFirst();
        // Before any event runs, the display already holds the first frame.
        EXPECT_EQ(busy.g->CurrentFrame(), 1);
        EXPECT_EQ(busy.g->display().pixelColor(0, 0), QColor(Qt::red));
        EXPECT_TRUE(busy.g->TimerStatus());
        busy.g->NextFrame(); // as if the animation had moved on
        EXPECT_EQ(busy.g->display().pixelColor(0, 0), QColor(Qt::green));
    }
}
