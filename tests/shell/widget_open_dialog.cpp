// The Open dialog itself: names typed into its name box come back even
// when the filter hides them; its detail columns show their texts whole.
#include "shell/DialogService.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QSettings>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "Wait.h"

namespace {

// The file dialog the service has opened, if any.
QFileDialog* openDialog()
{
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w))
            dialog = d;
    return dialog;
}

// Writes a one-byte file at each of `paths`.
::testing::AssertionResult writeFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("x") != 1)
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    }
    return ::testing::AssertionSuccess();
}

// Return in the name box accepts the dialog; it is closed all the same, so
// that a failed step never leaves the test waiting.
void acceptWithReturn(QFileDialog* dialog, QLineEdit* edit, std::string& failed)
{
    QTest::keyClick(edit, Qt::Key_Return);
    if (dialog->isVisible()) {
        failed = "Return did not accept the dialog";
        dialog->reject();
    }
}

TEST(QtOpenDialog, TypedNamesTheFilterHidesComeBackToo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFiles({dir.filePath("vbr9.mp3"), dir.filePath("sine4.ogg"), dir.filePath("other.mp3")}));
    bool typed = false;
    std::string failed;
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = openDialog();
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
        acceptWithReturn(dialog, edit, failed);
    });
    QtDialogService service;
    const QStringList chosen =
        service.openFileNames(nullptr, QStringLiteral("Open"),
                              {QStringLiteral("MP3 Files (*.mp3)"), QStringLiteral("All (*)")});
    ASSERT_TRUE(typed) << failed;
    EXPECT_EQ(chosen, (QStringList{dir.filePath("vbr9.mp3"), dir.filePath("sine4.ogg")}));
}

// Names typed with their full paths from two folders are both chosen, and
// what the windows read keeps the one outside the first folder whole.
TEST(QtOpenDialog, NamesTypedWithFullPathsFromTwoFolders)
{
    QTemporaryDir first, second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    const QString clip = first.filePath("clip.wmv"), phone = second.filePath("phone.mp4");
    ASSERT_TRUE(writeFiles({clip, phone}));
    bool typed = false;
    std::string failed;
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = openDialog();
        if (!dialog)
            return;
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            failed = "the dialog has no name box";
            dialog->reject();
            return;
        }
        // Typed as a person types them, into the focused name box.
        dialog->activateWindow();
        edit->setFocus();
        const auto focused = testkit::runUntil([&] { return edit->hasFocus(); }, "the name box focused");
        if (!focused) {
            failed = focused.message();
            dialog->reject();
            return;
        }
        QTest::keyClicks(edit, QStringLiteral("\"%1\" \"%2\"").arg(clip, phone));
        typed = true;
        acceptWithReturn(dialog, edit, failed);
    });
    OpenDialogSettings().title = QStringLiteral("Add Video files");
    OpenDialogSettings().filters = {{QStringLiteral("All Video Formats"), QStringLiteral("*.wmv; *.mp4")}};
    const FileDialogResult result = ShowOpenDialog(nullptr, -1);
    ASSERT_TRUE(typed) << failed;
    EXPECT_TRUE(failed.empty()) << failed;
    EXPECT_EQ(result.Count, 2);
    EXPECT_EQ(result.Folder, QDir::cleanPath(first.path()));
    EXPECT_EQ(result.FileNames, (QStringList{QDir::cleanPath(first.path()), "clip.wmv", phone}));
}

// The Add Files dialog opens wide enough for the Size, Type and Date of
// each file; only a long name may shorten, in its middle.
TEST(QtOpenDialog, SizeTypeAndDateShowWhole)
{
    QTemporaryDir dir, settings;
    ASSERT_TRUE(dir.isValid() && settings.isValid());
    // The dialog restores its columns from the user's settings: none here.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const QString longName = QString(90, QLatin1Char('n')) + QStringLiteral(".mp4");
    for (const QString& name : {QStringLiteral("t2.mp4"), QStringLiteral("t2.mkv"), longName}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(156083, 'v'));   // "152.42 KiB"
    }
    QStringList problems;
    bool looked = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = openDialog();
        if (!dialog)
            return;
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!tree) {
            dialog->reject();
            return;
        }
        dialog->setViewMode(QFileDialog::Detail);
        dialog->setDirectory(dir.path());
        // Once the folder is read and its files described, every cell fits.
        auto cut = [&] {
            QStringList out;
            if (tree->model()->rowCount(tree->rootIndex()) != 3)
                return QStringList{QStringLiteral("the folder is not read yet")};
            for (int row = 0; row < 3; ++row)
                for (int column = 1; column <= 3; ++column) {
                    const QModelIndex cell = tree->model()->index(row, column, tree->rootIndex());
                    const QString text = cell.data().toString();
                    const int need = tree->fontMetrics().horizontalAdvance(text);
                    if (text.isEmpty() || need > tree->header()->sectionSize(column) - 8)
                        out << QStringLiteral("column %1 \"%2\": %3 px of text in %4 px")
                                   .arg(column)
                                   .arg(text)
                                   .arg(need)
                                   .arg(tree->header()->sectionSize(column));
                }
            return out;
        };
        testkit::runUntil([&] { return cut().isEmpty(); }, "every cell whole");
        problems = cut();
        // The columns lie within the dialog, and the dialog within the screen.
        const int columns = tree->header()->sectionSize(1) + tree->header()->sectionSize(2)
                            + tree->header()->sectionSize(3);
        if (columns >= tree->viewport()->width())
            problems << QStringLiteral("the columns (%1 px) leave no room for the name in %2 px")
                            .arg(columns)
                            .arg(tree->viewport()->width());
        if (!dialog->screen()->availableGeometry().contains(dialog->frameGeometry()))
            problems << QStringLiteral("the dialog reaches beyond the screen");
        looked = true;
        dialog->reject();
    });
    QtDialogService service;
    service.openFileNames(nullptr, QStringLiteral("Add Video files"),
                          {QStringLiteral("All Video Formats (*.mp4 *.MP4 *.mkv *.MKV)")});
    ASSERT_TRUE(looked);
    EXPECT_EQ(problems, QStringList());
}

} // namespace
