// The shared window frame of the converter and merge windows: a background
// picture that is missing or unreadable is reported through the control
// reporter, and the window still opens, painted plain.
#include "FakeVideoEdit.h"

#include "RecordingReporter.h"
#include "convert/FrmVMain.h"
#include "merge/FrmVMerger.h"
#include "shell/AppState.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Prints QString values in quotes in failure messages, so empty or space-padded paths stand out.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Each test gets a fresh temporary directory as the program folder, so each window looks for its
// background at dir.filePath(name) and finds only what the test put there.
class FramePictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setProgramFolder(dir.path());
    }
    // Clears the program folder so later tests do not look inside a directory that is removed when
    // the fixture ends.
    void TearDown() override { setProgramFolder(QString()); }
    // The entries that name this picture file.
    QStringList entriesFor(const QString& file) const
    {
        // Matches on the full path inside the directory, so reporter entries about other files do
        // not count.
        return reporter.entries.filter(dir.filePath(file));
    }

    QTemporaryDir dir;
    RecordingReporter reporter;
    FakeVideoEdit engine;
};

struct WindowCase
{
    const char* background;
    std::function<std::unique_ptr<FramedWindow>(IVideoEdit*)> make;
};

// Both frame windows run through the same checks, each paired with the background file it loads
// when it is built.
const WindowCase Windows[] = {
    {"merger.png", [](IVideoEdit* e) { return std::unique_ptr<FramedWindow>(new FrmVMerger(e)); }},
    {"converter.png", [](IVideoEdit* e) { return std::unique_ptr<FramedWindow>(new FrmVMain(e)); }},
};

} // namespace

TEST_F(FramePictures, MissingBackgroundIsReportedAndTheWindowPaintsPlain)
{
    for (const WindowCase& c : Windows) {
        SCOPED_TRACE(c.background);
        // Cleared for each window, so an entry from the window made before cannot satisfy this
        // window's check.
        reporter.entries.clear();
        auto window = c.make(&engine);
        window->setProgramEnd([] {});
        EXPECT_EQ(entriesFor(QString::fromLatin1(c.background)),
                  QStringList{"File not found: " + dir.filePath(QString::fromLatin1(c.background))});
        EXPECT_TRUE(reporter.boxes.isEmpty());
        EXPECT_TRUE(window->picture().isNull());
        // Still usable: a plain dark face, no shaping.
        const QImage shot = window->grab().toImage();
        // Sampled just inside the lower-left edge, where the plain dark face shows when there is
        // no picture.
        EXPECT_EQ(shot.pixelColor(2, shot.height() - 3), QColor(38, 42, 52));
        EXPECT_TRUE(window->mask().isEmpty());
    }
}

TEST_F(FramePictures, UnreadableBackgroundIsReportedAsSuch)
{
    for (const WindowCase& c : Windows) {
        SCOPED_TRACE(c.background);
        QFile f(dir.filePath(QString::fromLatin1(c.background)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The real PNG signature followed by junk: the file exists and looks like a PNG, but
        // cannot be decoded.
        f.write("\x89PNG\r\n\x1a\n not really a picture");
        f.close();
        reporter.entries.clear();
        auto window = c.make(&engine);
        window->setProgramEnd([] {});
        EXPECT_EQ(entriesFor(QString::fromLatin1(c.background)),
                  QStringList{"Picture could not be read: " + f.fileName()});
        EXPECT_TRUE(window->picture().isNull());
    }
}

TEST_F(FramePictures, ReadableBackgroundIsNotReported)
{
    QImage picture(800, 620, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 200));
    for (const WindowCase& c : Windows) {
        SCOPED_TRACE(c.background);
        // The same valid picture is saved under each window's file name before that window is
        // made.
        ASSERT_TRUE(picture.save(dir.filePath(QString::fromLatin1(c.background)), "PNG"));
        reporter.entries.clear();
        auto window = c.make(&engine);
        window->setProgramEnd([] {});
        EXPECT_TRUE(entriesFor(QString::fromLatin1(c.background)).isEmpty());
        EXPECT_FALSE(window->picture().isNull());
    }
}
