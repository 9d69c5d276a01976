// End to end with the real engine: two generated clips, one trimmed by a
// range tag, converted through the window's run to two formats.
#include "QtPrinters.h"
#include "../support/ConvertedClip.h"

#include "convert/BusyState.h"
#include "convert/ConversionQueue.h"
#include "convert/FileList.h"
#include "convert/FormatButtons.h"
#include "convert/FormatTable.h"
#include "convert/SettingsPanel.h"
#include "convert/WindowQueueHost.h"
#include "engine/adapter/VideoEdit.h"
#include "testkit/EngineWait.h"
#include "testkit/MediaFixtures.h"
#include "RecordingMessageService.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Drives two format runs back to back through one queue, so the state left by the first run must
// not disturb the second.
TEST(ConvertRun, TwoClipsToTwoFormats)
{
    testkit::TempDir in, out;
    ASSERT_TRUE(testkit::makeTwoClips(in));

    QWidget window;
    VideoEdit engine;
    auto* view = new FileListView(&window);
    FileList list(view, &engine, &window);
    list.CreateListColumns();
    const QString inFolder = QString::fromStdString(in.root());
    ASSERT_TRUE(list.AddFileToList(inFolder, "first.avi"));
    ASSERT_TRUE(list.AddFileToList(inFolder, "second clip.mov"));
    ASSERT_EQ(list.rowCount(), 2);
    // The second row trimmed as the range picker writes it.
    list.setRowTag(2, inFolder + "/second clip.mov*/*1*/*2.5");

    auto* panel = new SettingsPanel(&window);
    auto* strip = new QWidget(&window);
    FormatButtons buttons(strip, panel);
    panel->load(&engine, QStringLiteral(QUILLON_BIN_DIR));
    BusyState busy(&window, QStringLiteral(QUILLON_BIN_DIR));
    // A subfolder with a space in its name, under the temporary output root; all four outputs are
    // expected to land in it.
    const QString outFolder = QString::fromStdString(out.root()) + "/made here";
    WindowQueueHost host(&window, panel, &busy, [&] { return outFolder; });
    ConversionQueue queue(&engine, &list, &host);
    RecordingMessageService boxes;
    // Every question is answered No, so each closing question is recorded but no folder is opened.
    boxes.defaultAnswer = MessageService::AnswerNo;

    struct Format { const char* button; const char* ext; int width; };
    const Format formats[] = {{"MP4", ".mp4", 320}, {"FLV", ".flv", 320}};
    for (const Format& f : formats) {
        SCOPED_TRACE(f.button);
        buttons.click(fmt::buttonIndexByCaption(f.button));
        queue.ConvertCurrentItem();
        // Waited for twice because the batch has two rows and the engine finishes once per row;
        // the index reads "0" only after the second.
        ASSERT_TRUE(testkit::waitForFinished(engine));
        ASSERT_TRUE(testkit::waitForFinished(engine));
        EXPECT_EQ(queue.QueueIndex(), "0");
        EXPECT_EQ(list.cell(1, FileList::ColProgress), "Completed");
        EXPECT_EQ(list.cell(2, FileList::ColProgress), "Completed");

        // The untrimmed first clip is expected at 2.0 seconds; the second is cut by its tag from 1
        // to 2.5, so 2.5 − 1 = 1.5 seconds.
        const struct { QString name; double seconds; } expected[] = {
            {"first", 2.0}, {"second clip", 1.5}};
        for (const auto& e : expected)
            EXPECT_GT(expectConvertedClip(outFolder + "/" + e.name + f.ext, e.seconds).videoPackets, 10)
                << e.name.toStdString();
    }
    // One closing question per format run, with no row failed in either: two runs, two questions.
    EXPECT_EQ(boxes.texts().count(
                  "All Conversion Processes Finished! Do you want explorer the output folder?"),
              2);
    // Two clips in two formats give four files, each under its plain name, as the per-name checks
    // above require.
    EXPECT_EQ(QDir(outFolder).entryList(QDir::Files).size(), 4);
}

// A size that one tab sends (3GP's 176x144) must not stay on the engine for
// the next format, whose tab sends none: the AVI keeps the source's size.
TEST(ConvertRun, SizeOfOneFormatDoesNotCarryOverToTheNext)
{
    testkit::TempDir in, out;
    testkit::ClipOptions clip;
    // The source size differs from 3GP's 176x144, so an AVI that kept the 3GP size can be told
    // apart from one at the source size.
    clip.seconds = 1.0;
    clip.width = 320;
    clip.height = 240;
    ASSERT_TRUE(testkit::makeClip(in.path("source.avi"), clip));

    QWidget window;
    VideoEdit engine;
    auto* view = new FileListView(&window);
    FileList list(view, &engine, &window);
    list.CreateListColumns();
    ASSERT_TRUE(list.AddFileToList(QString::fromStdString(in.root()), "source.avi"));
    auto* panel = new SettingsPanel(&window);
    auto* strip = new QWidget(&window);
    FormatButtons buttons(strip, panel);
    panel->load(&engine, QStringLiteral(QUILLON_BIN_DIR));
    BusyState busy(&window, QStringLiteral(QUILLON_BIN_DIR));
    const QString outFolder = QString::fromStdString(out.root());
    WindowQueueHost host(&window, panel, &busy, [&] { return outFolder; });
    ConversionQueue queue(&engine, &list, &host);
    RecordingMessageService boxes;
    boxes.defaultAnswer = MessageService::AnswerNo;

    const struct { const char* button; const char* ext; int width, height; } steps[] = {
        {"3GP", ".3gp", 176, 144}, {"AVI", ".avi", 320, 240}, {"3GP", ".3gp", 176, 144}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button);
        const QString output = outFolder + "/source" + step.ext;
        // Removed first so the inspected file is this step's own output: an existing file of that
        // name would send the new output to a renamed file.
        QFile::remove(output);
        buttons.click(fmt::buttonIndexByCaption(step.button));
        queue.ConvertCurrentItem();
        // One row, so a single finished event ends each batch.
        ASSERT_TRUE(testkit::waitForFinished(engine));
        EXPECT_EQ(queue.QueueIndex(), "0");
        const testkit::MediaFacts facts = testkit::inspectMedia(output.toStdString());
        ASSERT_TRUE(facts.opened);
        EXPECT_EQ(facts.width, step.width);
        EXPECT_EQ(facts.height, step.height);
    }
}
