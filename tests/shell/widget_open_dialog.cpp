// The Open dialog itself: names typed into its name box come back even
// when the filter hides them.
#include "shell/DialogService.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "Wait.h"

namespace {

TEST(QtOpenDialog, TypedNamesTheFilterHidesComeBackToo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"vbr9.mp3", "sine4.ogg", "other.mp3"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    bool typed = false;
    std::string failed;
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w))
                dialog = d;
        if (!dialog)
            return;   // no dialog was made: nothing waits for it
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* files = list ? qobject_cast<QFileSystemModel*>(list->model()) : nullptr;
        if (!list || !edit || !files) {
            failed = "the dialog has no list, name box or file model";
            dialog->reject();
            return;
        }
        dialog->setDirectory(dir.path());
        // The MP3 filter shows the two MP3s only, once the folder is read.
        auto shown = testkit::runUntil([&] { return list->model()->rowCount(list->rootIndex()) == 2; },
                                       "the two MP3s listed");
        // The typed name selects its visible entry: the dialog's own answer
        // would then be that entry alone.
        if (shown) {
            QTest::keyClicks(edit, QStringLiteral("\"vbr9.mp3\" \"sine4.ogg\""));
            shown = testkit::runUntil([&] {
                return list->selectionModel()->isSelected(files->index(dir.filePath("vbr9.mp3")));
            }, "the typed MP3 selected");
        }
        if (!shown) {
            failed = shown.message();
            dialog->reject();
            return;
        }
        typed = true;
        QTest::keyClick(edit, Qt::Key_Return);
        if (dialog->isVisible()) {   // always closed, so a failed step never leaves the test waiting
            failed = "Return did not accept the dialog";
            dialog->reject();
        }
    });
    QtDialogService service;
    const QStringList chosen =
        service.openFileNames(nullptr, QStringLiteral("Open"),
                              {QStringLiteral("MP3 Files (*.mp3)"), QStringLiteral("All (*)")});
    ASSERT_TRUE(typed) << failed;
    EXPECT_EQ(chosen, (QStringList{dir.filePath("vbr9.mp3"), dir.filePath("sine4.ogg")}));
}

} // namespace
