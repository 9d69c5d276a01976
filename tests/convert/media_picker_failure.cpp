// The range picker on the real engine: a listed clip that is no longer
// media, or no longer there, says so at the foot of the preview in the words
// a conversion run uses.
#include "QtPrinters.h"

#include "convert/RangePicker.h"
#include "engine/adapter/VideoEdit.h"
#include "testkit/EngineWait.h"
#include "testkit/MediaFixtures.h"

#include <QFile>
#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QString tagOf(QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toString(); }
void setTagOf(QTreeWidgetItem* item, const QString& tag) { item->setData(0, Qt::UserRole, tag); }

} // namespace

TEST(RangePickerMedia, AListedClipThatIsNoLongerMediaSaysWhyAsARunDoes)
{
    struct Case
    {
        const char* name;
        bool replaced;   // else removed
        QString line;
    } const cases[] = {
        {"replaced by bytes that are no media", true,
         "clip.mp4: no length could be read (not a media file?)"},
        {"removed", false, "clip.mp4: the file is gone or cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempDir dir;
        const std::string clip = dir.path("clip.mp4");
        ASSERT_TRUE(testkit::makeClip(clip, testkit::ClipOptions{}));

        QWidget window;
        QTreeWidget list(&window);
        list.setColumnCount(7);
        auto* item = new QTreeWidgetItem(&list);
        setTagOf(item, QString::fromStdString(clip));
        RangePicker picker(VideoEdit::factory(), &window);

        // Listed while it was a clip; changed before the picker opens.
        if (c.replaced)
            ASSERT_TRUE(testkit::writeBytes(clip, std::string(4096, 'x')));
        else
            ASSERT_TRUE(QFile::remove(QString::fromStdString(clip)));
        picker.open(std::make_unique<TreeRangeRow>(&list, item, tagOf, setTagOf), true);

        ASSERT_TRUE(testkit::runUntil([&] { return picker.previewFailure->isVisible(); },
                                      "the failure line"));
        EXPECT_EQ(picker.previewFailure->text().split('\n').join(' '), c.line);
        EXPECT_EQ(picker.previewFailure->toolTip(), c.line);
    }
}
