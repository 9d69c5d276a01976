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
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w))
                dialog = d;
        if (!dialog)
            return;   // no dialog was made: nothing waits for it
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (list && edit) {
            dialog->setDirectory(dir.path());
            // The MP3 filter shows the two MP3s only, once the folder is read.
            for (int i = 0; i < 200 && list->model()->rowCount(list->rootIndex()) != 2; ++i)
                QTest::qWait(50);
            // The typed name selects its entry once the model knows the file.
            auto* files = qobject_cast<QFileSystemModel*>(list->model());
            for (int i = 0; i < 100 && files && !files->index(dir.filePath("vbr9.mp3")).isValid(); ++i)
                QTest::qWait(50);
            QTest::qWait(100);
            if (list->model()->rowCount(list->rootIndex()) == 2) {
                QTest::keyClicks(edit, QStringLiteral("\"vbr9.mp3\" \"sine4.ogg\""));
                typed = true;
            }
        }
        // Always closed, so a failed step never leaves the test waiting.
        QTimer::singleShot(5000, dialog, [dialog] { dialog->reject(); });
        if (typed)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            dialog->reject();
    });
    QtDialogService service;
    const QStringList chosen =
        service.openFileNames(nullptr, QStringLiteral("Open"),
                              {QStringLiteral("MP3 Files (*.mp3)"), QStringLiteral("All (*)")});
    ASSERT_TRUE(typed);
    EXPECT_EQ(chosen, (QStringList{dir.filePath("vbr9.mp3"), dir.filePath("sine4.ogg")}));
}

} // namespace
