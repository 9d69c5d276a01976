// The range picker: open, save, clear, and rows that change while it is open.
#include "FakeVideoEdit.h"
#include "QtPrinters.h"

#include "controls/RangeTool.h"
#include "convert/RangePicker.h"
#include "shell/ControlPack.h"
#include "RecordingMessageService.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QString tagOf(QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toString(); }
void setTagOf(QTreeWidgetItem* item, const QString& tag) { item->setData(0, Qt::UserRole, tag); }

struct Fixture
{
    QWidget window;
    QTreeWidget list{&window};
    FakeVideoEdit* engine = nullptr;
    RangePicker picker{[this](QObject* parent) {
                           engine = new FakeVideoEdit(parent);
                           engine->durations["/clips/a.avi"] = 20.456;
                           engine->durations["/clips/b.avi"] = 8;
                           engine->durations["/clips/c.flv"] = 12;
                           return engine;
                       },
                       &window};

    Fixture()
    {
        list.setColumnCount(7);
        for (const char* path : {"/clips/a.avi", "/clips/b.avi", "/clips/c.flv"}) {
            auto* item = new QTreeWidgetItem(&list);
            item->setText(5, "0");
            item->setText(6, "?");
            setTagOf(item, path);
        }
    }

    QTreeWidgetItem* item(int row) { return list.topLevelItem(row - 1); }
    void open(int row, bool writeTag = true)
    {
        picker.open(std::make_unique<TreeRangeRow>(&list, item(row), tagOf, setTagOf), writeTag);
    }
};

// The failure line at the foot of the preview as drawn: its lines, each
// measured in the label's font, and where it lies.
struct ShownFailure
{
    QStringList lines;
    QString whole;     // the lines joined by a blank, the name's colon kept
    QString problem;   // empty: every line inside the label, the label inside the picker
    int width = 0;     // room for a line
};

ShownFailure shownFailure(const RangePicker& picker)
{
    ShownFailure seen;
    const QLabel* label = picker.previewFailure;
    if (!label->isVisible()) {
        seen.problem = "not shown";
        return seen;
    }
    const QFontMetrics fm(label->font());
    seen.width = label->contentsRect().width();
    seen.lines = label->text().split('\n');
    seen.whole = seen.lines.join(' ');
    for (const QString& line : seen.lines)
        if (fm.horizontalAdvance(line) > seen.width)
            seen.problem = QString("\"%1\" is %2 px in %3 px").arg(line).arg(fm.horizontalAdvance(line)).arg(seen.width);
    if (label->contentsRect().height() < seen.lines.size() * fm.height())
        seen.problem = QString("%1 lines in %2 px").arg(seen.lines.size()).arg(label->contentsRect().height());
    const QRect inPicker(label->mapTo(&picker, QPoint(0, 0)), label->size());
    if (!picker.rect().contains(inPicker))
        seen.problem = "the line reaches past the picker";
    return seen;
}

} // namespace

TEST(RangePicker, OpeningAPlainRowLoadsTheWholeClip)
{
    Fixture f;
    f.open(1);
    EXPECT_TRUE(f.picker.isVisible());
    EXPECT_EQ(f.picker.windowTitle(), "Video Splitter");
    EXPECT_EQ(f.picker.Text1, "1");
    EXPECT_EQ(f.picker.Label1, "/clips/a.avi");
    EXPECT_FLOAT_EQ(f.picker.sld->MaxValue(), 20.46f);
    EXPECT_FLOAT_EQ(f.picker.sld->UpperValue(), 20.46f);
    EXPECT_FLOAT_EQ(f.picker.sld->LowerValue(), 0.f);
    EXPECT_EQ(f.picker.Stime->text(), "0");
    EXPECT_EQ(f.picker.Etime->text(), "20.46");
    // The thumb moved, so the stretch plays.
    EXPECT_EQ(f.engine->calls.mid(f.engine->calls.indexOf("ClearTimeline()")),
              QStringList({"ClearTimeline()", "AddVideoClip(/clips/a.avi,0,20.46,0)",
                           "AddAudioClip(/clips/a.avi,0,20.46)", "Play()"}));
}

TEST(RangePicker, SaveWritesColumnsAndRangeTag)
{
    Fixture f;
    f.open(2);
    f.picker.sld->setLowerValue(1.5f);
    f.picker.sld->setUpperValue(6.25f);
    EXPECT_EQ(f.picker.Stime->text(), "1.5");
    EXPECT_EQ(f.engine->calls.filter("AddVideoClip").last(), "AddVideoClip(/clips/b.avi,1.5,6.25,0)");
    f.engine->clearCalls();
    f.picker.SaveSelection();
    EXPECT_EQ(f.item(2)->text(5), "1.5");
    EXPECT_EQ(f.item(2)->text(6), "6.25");
    EXPECT_EQ(tagOf(f.item(2)), "/clips/b.avi*/*1.5*/*6.25");
    EXPECT_FALSE(f.picker.isVisible());
    EXPECT_EQ(f.engine->calls, QStringList({"Stop()", "CancelRender()"}));
    EXPECT_EQ(f.picker.Stime->text(), "0");
    EXPECT_FLOAT_EQ(f.picker.sld->MaxValue(), 100.f);

    // Reopening restores the range from the tag, and reloads the clip.
    f.engine->clearCalls();
    f.open(2);
    EXPECT_EQ(f.engine->count("MediaDuration(/clips/b.avi)"), 1);
    EXPECT_EQ(f.picker.Label1, "/clips/b.avi");
    EXPECT_FLOAT_EQ(f.picker.sld->LowerValue(), 1.5f);
    EXPECT_FLOAT_EQ(f.picker.sld->UpperValue(), 6.25f);
    EXPECT_EQ(f.picker.Stime->text(), "1.5");
    EXPECT_EQ(f.picker.Etime->text(), "6.25");

    // Typed text is written as typed.
    f.picker.Etime->setText("7");
    f.picker.SaveSelection();
    EXPECT_EQ(tagOf(f.item(2)), "/clips/b.avi*/*1.5*/*7");
}

TEST(RangePicker, NotSelectedPartsShowAndLeaveTheThumbs)
{
    Fixture f;
    setTagOf(f.item(1), "/clips/a.avi*/*Not selected*/*Not selected");
    f.open(1);
    EXPECT_EQ(f.picker.Stime->text(), "Not selected");
    EXPECT_EQ(f.picker.Etime->text(), "Not selected");
    EXPECT_FLOAT_EQ(f.picker.sld->LowerValue(), 0.f);
    EXPECT_FLOAT_EQ(f.picker.sld->UpperValue(), 20.46f);
}

TEST(RangePicker, ClearGivesTheRowTheWholeClip)
{
    Fixture f;
    setTagOf(f.item(3), "/clips/c.flv*/*2*/*5");
    f.open(3);
    f.picker.ClearSelection();
    EXPECT_EQ(f.item(3)->text(5), "0");
    EXPECT_EQ(f.item(3)->text(6), "12");
    EXPECT_EQ(tagOf(f.item(3)), "/clips/c.flv*/*0*/*12");
    EXPECT_FALSE(f.picker.isVisible());
}

TEST(RangePicker, WithoutTagOnlyTheColumnsAreWritten)
{
    Fixture f;
    f.open(1, false);
    f.picker.sld->setLowerValue(3);
    f.picker.SaveSelection();
    EXPECT_EQ(f.item(1)->text(5), "3");
    EXPECT_EQ(tagOf(f.item(1)), "/clips/a.avi");
}

TEST(RangePicker, RowsRemovedOrMovedWhileOpen)
{
    // Removed: nothing is written anywhere, and nothing fails.
    {
        Fixture f;
        f.open(2);
        f.picker.sld->setLowerValue(1);
        delete f.list.takeTopLevelItem(1);
        f.picker.SaveSelection();
        for (int r = 1; r <= 2; ++r) {
            EXPECT_EQ(f.item(r)->text(5), "0");
            EXPECT_FALSE(tagOf(f.item(r)).contains("*/*"));
        }
    }
    // Removed and a new row made in its place: still not written.
    {
        Fixture f;
        f.open(2);
        delete f.list.takeTopLevelItem(1);
        auto* fresh = new QTreeWidgetItem;
        setTagOf(fresh, "/clips/new.avi");
        f.list.insertTopLevelItem(1, fresh);
        f.picker.ClearSelection();
        EXPECT_EQ(tagOf(fresh), "/clips/new.avi");
        EXPECT_TRUE(fresh->text(5).isEmpty());
    }
    // Moved: the row itself is written, wherever it now stands.
    {
        Fixture f;
        f.open(1);
        f.picker.sld->setUpperValue(10);
        QTreeWidgetItem* moved = f.list.takeTopLevelItem(0);
        f.list.addTopLevelItem(moved);
        f.picker.SaveSelection();
        EXPECT_EQ(tagOf(f.item(3)), "/clips/a.avi*/*0*/*10");
        EXPECT_EQ(tagOf(f.item(1)), "/clips/b.avi");
    }
}

TEST(RangePicker, SavingALongClipLeavesNoPreviewPlaying)
{
    // Over 100 s: the slider's reset to 0..100 pulls the upper thumb in.
    Fixture f;
    f.engine->durations["/clips/long.avi"] = 150;
    setTagOf(f.item(1), "/clips/long.avi");
    f.open(1);
    EXPECT_FLOAT_EQ(f.picker.sld->UpperValue(), 150.f);
    f.engine->clearCalls();
    f.picker.SaveSelection();
    EXPECT_EQ(f.engine->calls, QStringList({"Stop()", "CancelRender()"}));
    EXPECT_EQ(f.picker.Stime->text(), "0");
    EXPECT_EQ(f.picker.Etime->text(), "0");
    EXPECT_EQ(tagOf(f.item(1)), "/clips/long.avi*/*0*/*150");
}

TEST(RangePicker, SeekBarAndMarkButtonsHideForFlv)
{
    struct Case { const char* path; bool shown; };
    const Case cases[] = {{"/clips/a.avi", true}, {"/clips/c.flv", false},
                          {"/clips/Up.FLV", false}, {"/clips/x.flv.avi", false}};
    Fixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        f.engine->durations[c.path] = 12;
        setTagOf(f.item(1), c.path);
        f.open(1);
        EXPECT_EQ(f.picker.Slider1->isVisibleTo(&f.picker), c.shown);
        EXPECT_EQ(f.picker.Command4->isVisibleTo(&f.picker), c.shown);
        EXPECT_EQ(f.picker.Command6->isVisibleTo(&f.picker), c.shown);
        EXPECT_FALSE(f.picker.Command6->isEnabled());
        EXPECT_DOUBLE_EQ(f.picker.Slider1->Max(), 12);
        // Nothing of them lies inside the window.
        EXPECT_FALSE(f.picker.rect().intersects(f.picker.Slider1->geometry()));
        f.picker.close();
    }
}

TEST(RangePicker, MarkButtonsCopyTheSeekBar)
{
    Fixture f;
    f.open(1);
    f.picker.Slider1->setValue(4.25);
    f.picker.Command4_Click();
    EXPECT_EQ(f.picker.Stime->text(), "4.25");
    EXPECT_DOUBLE_EQ(f.picker.Slider1->Min(), 4.25);
    EXPECT_TRUE(f.picker.Command6->isEnabled());
    f.picker.Slider1->setValue(9.5);
    f.picker.Command6_Click();
    EXPECT_EQ(f.picker.Etime->text(), "9.5");
    EXPECT_DOUBLE_EQ(f.picker.Slider1->Max(), 9.5);
    EXPECT_DOUBLE_EQ(f.picker.Slider1->Value(), 9.5);
}

TEST(RangePicker, ReturnAndEscapeInATimeBoxDoNothing)
{
    Fixture f;
    f.window.show();
    f.open(2);
    f.picker.Etime->setText("6");
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(f.picker.Etime, &press);
        EXPECT_TRUE(f.picker.isVisible());
        EXPECT_EQ(tagOf(f.item(2)), "/clips/b.avi");
    }
    EXPECT_FALSE(f.picker.vkCommand1->autoDefault());
    EXPECT_FALSE(f.picker.btnSaveSel->autoDefault());
}

TEST(RangePicker, TypedRangesAreCheckedBeforeSaving)
{
    struct Case { const char* start; const char* end; const char* problem; };
    const Case cases[] = {
        {"2", "7.5", ""},
        {"0", "20.46", ""},                     // the whole clip as shown
        {"Not selected", "Not selected", ""},
        {"3", "Not selected", ""},
        {"-1", "5", "Start Time cannot be negative."},
        {"abc", "5", "Start Time must be a number of seconds."},
        {"", "5", "Start Time must be a number of seconds."},
        {"nan", "5", "Start Time must be a number of seconds."},
        {"25", "30", "Start Time lies past the end of the clip (20.46 seconds)."},
        {"5", "5", "Start Time must be below End Time."},
        {"6", "5", "Start Time must be below End Time."},
        {"21", "Not selected", "Start Time lies past the end of the clip (20.46 seconds)."},
        {"1", "x", "End Time must be a number of seconds."},
        {"1", "20.5", "End Time lies past the end of the clip (20.46 seconds)."},
        {"0", "-3", "Start Time must be below End Time."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.end);
        EXPECT_EQ(RangePicker::selectionProblem(c.start, c.end, 20.456), QString(c.problem));
    }
    // With no known length only the order and the numbers count.
    EXPECT_EQ(RangePicker::selectionProblem("100", "200", 0), QString());
    EXPECT_EQ(RangePicker::selectionProblem("3", "Not selected", 0), QString());
}

TEST(RangePicker, SavingABadRangeNamesTheBoxAndWritesNothing)
{
    Fixture f;
    RecordingMessageService boxes;
    f.open(2);
    f.picker.Stime->setText("9");
    f.picker.SaveSelection();
    ASSERT_EQ(boxes.texts(), QStringList({"Start Time lies past the end of the clip (8 seconds)."}));
    EXPECT_EQ(boxes.boxes[0].icon, MessageService::Warning);
    EXPECT_TRUE(f.picker.isVisible());
    EXPECT_EQ(tagOf(f.item(2)), "/clips/b.avi");
    EXPECT_EQ(f.item(2)->text(5), "0");
    // Mended, it saves as before.
    f.picker.Stime->setText("2");
    f.picker.SaveSelection();
    EXPECT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(tagOf(f.item(2)), "/clips/b.avi*/*2*/*8");
    EXPECT_FALSE(f.picker.isVisible());
}

// Start and End show a thumb's value to the slider's resolution (one pixel
// of track), never more than two decimals; a thumb at an end reads the end.
TEST(RangePicker, ThumbValuesAreRoundedToTheSlidersResolution)
{
    const struct { double value, resolution, min, max; const char* text; } cases[] = {
        {0.5068966, 0.0706, 0, 20.46, "0.51"},     // a 20 s clip: two decimals
        {0.5068966, 0.2, 0, 58, "0.5"},            // one decimal
        {123.456789, 2.07, 0, 600.25, "123"},      // a long clip: whole seconds
        {600.2, 2.07, 0, 600.25, "600"},
        {599.9, 3.0, 0, 599.93, "599.93"},         // rounding never passes the end
        {20.46f, 0.0706, 0, 20.46f, "20.46"},      // at the end: the end itself
        {0, 0.0706, 0, 20.46, "0"},
        {3.14159, 0, 0, 100, "3.14"},              // no track: two decimals
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RangePicker::thumbText(c.value, c.resolution, c.min, c.max), c.text);
    }

    // Dragging a thumb on the picker writes such texts.
    Fixture f;
    f.open(1);
    QWidget* thumb = f.picker.sld->picLower();
    const QPointF grab(7, 7);
    QMouseEvent press(QEvent::MouseButtonPress, grab, thumb->mapToGlobal(grab), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(thumb, &press);
    const QPointF to(7 + 37, 7);
    QMouseEvent move(QEvent::MouseMove, to, thumb->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(thumb, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, thumb->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(thumb, &release);
    ASSERT_GT(f.picker.sld->LowerValue(), 0.f);
    const QString start = f.picker.Stime->text();
    EXPECT_LE(start.size() - start.indexOf('.') - 1, 2) << start.toStdString();
    EXPECT_NEAR(start.toDouble(), f.picker.sld->LowerValue(), f.picker.sld->Resolution());
    EXPECT_EQ(f.picker.Etime->text(), "20.46");
}

// A preview that fails says why across the foot of the preview, in the
// converter's words: a file gone since it was listed says so, else the
// engine's reason. The picker stays usable, and the next preview clears it.
TEST(RangePicker, AFailedPreviewSaysWhyAndThePickerGoesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString present = dir.filePath("here.avi");
    {
        QFile f(present);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not really a clip");
    }
    struct Case
    {
        QString path;
        QString engineReason;
        QString line;
    };
    const Case cases[] = {
        {"/clips/b.avi", "cannot open input: No such file or directory",
         "b.avi: the file is gone or cannot be read"},
        {present, "decoding failed: Invalid data found when processing input",
         "here.avi: decoding failed: Invalid data found when processing input"},
        {present, "", "here.avi: the engine gave no reason"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        Fixture f;
        f.engine->durations[c.path] = 8;
        setTagOf(f.item(2), c.path);
        f.open(2);
        EXPECT_TRUE(f.picker.previewFailure->isHidden());
        f.engine->emitPlayFailed(c.engineReason);
        EXPECT_FALSE(f.picker.previewFailure->isHidden());
        EXPECT_EQ(f.picker.previewFailure->toolTip(), c.line);
        EXPECT_EQ(shownFailure(f.picker).whole, c.line);
        EXPECT_TRUE(f.picker.isVisible());

        // Still usable: a thumb moved plays again, and the line goes.
        f.engine->clearCalls();
        f.picker.sld->setLowerValue(1.5f);
        EXPECT_EQ(f.engine->calls.filter("Play()").size(), 1);
        EXPECT_TRUE(f.picker.previewFailure->isHidden());
        f.picker.SaveSelection();
        EXPECT_EQ(f.item(2)->text(5), "1.5");
    }
}

// A failed preview always shows its whole reason, in a run's words: the
// file's name first, shortened in its middle only when it is wider than the
// preview by itself.
TEST(RangePicker, AFailedPreviewShowsItsWholeReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString longName = "a_very_long_recording_name_from_the_camera_without_any_blank_in_it_taken_at_"
                             "somewhere_faraway_somewhere_END.avi";
    ASSERT_EQ(longName.size(), 111);
    // A listed clip whose bytes were replaced by some that are no media.
    const QString noMedia = dir.filePath("clip.mp4");
    {
        QFile f(noMedia);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QString gone = "the file is gone or cannot be read";
    struct Case
    {
        QString path;
        double length;         // what the engine reads
        QString engineReason;  // why the preview failed
        QString name;
        QString reason;        // as the issue quotes a run's wording
        bool nameWhole;
    };
    const Case cases[] = {
        {"/clips/VID_20240612_183045.mp4", 8, "cannot open input: No such file or directory",
         "VID_20240612_183045.mp4", gone, true},
        {"/clips/" + longName, 8, "cannot open input: No such file or directory", longName, gone, false},
        {noMedia, 0, "the timeline is empty", "clip.mp4", "no length could be read (not a media file?)",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Fixture f;
        f.engine->durations[c.path] = c.length;
        setTagOf(f.item(2), c.path);
        f.open(2);
        f.engine->emitPlayFailed(c.engineReason);

        const ShownFailure seen = shownFailure(f.picker);
        EXPECT_EQ(seen.problem, QString());
        EXPECT_TRUE(seen.whole.endsWith(": " + c.reason)) << seen.lines.join(" | ").toStdString();
        const QString name = seen.whole.left(seen.whole.indexOf(": " + c.reason));
        if (c.nameWhole) {
            EXPECT_EQ(name, c.name);
            continue;
        }
        // Shortened in the middle, keeping as much of the name as fits a line.
        const QFontMetrics fm(f.picker.previewFailure->font());
        ASSERT_TRUE(name.contains(QChar(0x2026))) << name.toStdString();
        EXPECT_TRUE(c.name.startsWith(name.section(QChar(0x2026), 0, 0))) << name.toStdString();
        EXPECT_TRUE(c.name.endsWith(name.section(QChar(0x2026), 1))) << name.toStdString();
        EXPECT_TRUE(name.endsWith(".avi")) << name.toStdString();
        EXPECT_GT(fm.horizontalAdvance(name + ":") + 2 * fm.maxWidth(), seen.width) << name.toStdString();
        EXPECT_GT(fm.horizontalAdvance(c.name + ":"), seen.width);
    }
}
