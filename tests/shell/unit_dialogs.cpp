// The dialog results as the windows read them, with a scripted dialog.
#include "shell/DialogService.h"
#include "ScriptedDialogService.h"
#include "QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The scripted service answers each ShowOpenDialog call with the next entry of openAnswers, so
// four calls against three answers give three results and one cancellation.
TEST(ShowOpenDialog, ResultShapes)
{
    ScriptedDialogService dialogs;
    // OpenDialogSettings() returns shared settings, so the title and filters set here are what the
    // first call later records in dialogs.titles and dialogs.filters.
    OpenDialogSettings().title = "Add Video files";
    OpenDialogSettings().filters = {{"All Video Formats", "*.mov; *.mp4"}, {"All File (*.*)", "*.*"}};

    dialogs.openAnswers = {{"/dir/clip.avi"}, {"/clip.avi"}, {"/dir/a.avi", "/dir/b.mp4", "/dir/c.mov"}};

    FileDialogResult one = ShowOpenDialog(nullptr, -1);
    EXPECT_FALSE(one.Cancelled);
    EXPECT_EQ(one.Count, 1);
    EXPECT_EQ(one.Folder, "/dir");
    // One chosen file gives FileNames as the full path followed by the bare name, and the settings
    // keep the full path in file.
    EXPECT_EQ(one.FileNames, (QStringList{"/dir/clip.avi", "clip.avi"}));
    EXPECT_EQ(OpenDialogSettings().file, "/dir/clip.avi");

    FileDialogResult root = ShowOpenDialog(nullptr, -1);
    // For "/clip.avi" the folder is the empty string, not "/": it is everything before the last
    // separator.
    EXPECT_EQ(root.Folder, "");
    EXPECT_EQ(root.FileNames, (QStringList{"/clip.avi", "clip.avi"}));

    FileDialogResult three = ShowOpenDialog(nullptr, -1);
    EXPECT_EQ(three.Count, 3);
    EXPECT_EQ(three.Folder, "/dir");
    // With several files FileNames starts with the folder and then lists each name relative to it,
    // so Count (3) is one less than the list size (4).
    EXPECT_EQ(three.FileNames, (QStringList{"/dir", "a.avi", "b.mp4", "c.mov"}));

    // openAnswers is used up, so this call comes back cancelled, with a zero count, an empty list
    // and an empty folder.
    FileDialogResult cancelled = ShowOpenDialog(nullptr, -1);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_EQ(cancelled.Count, 0);
    EXPECT_TRUE(cancelled.FileNames.isEmpty());
    EXPECT_EQ(cancelled.Folder, "");

    // calls counts every dialog opening, the cancelled one included.
    ASSERT_EQ(dialogs.calls, 4);
    EXPECT_EQ(dialogs.titles[0], "Add Video files");
    // "*.mov; *.mp4" becomes a space-separated list with both cases of each pattern, and "*.*"
    // becomes "*", the same way qtFilterText does below.
    EXPECT_EQ(dialogs.filters[0],
              (QStringList{"All Video Formats (*.mov *.MOV *.mp4 *.MP4)", "All File (*.*) (*)"}));
}

// Names typed with their full paths may lie in other folders than the
// first one's: those keep their full path, the rest are names in Folder.
TEST(ShowOpenDialog, FilesElsewhereKeepTheirFullPath)
{
    ScriptedDialogService dialogs;
    dialogs.openAnswers = {{"/a/clip.wmv", "/b/phone.mp4", "/a/x.mp4", "/y.avi"},
                           {"/z.avi", "/b/phone.mp4", "/w.avi"}};
    // Folder comes from the first file, "/a": "/a/x.mp4" shrinks to "x.mp4", while "/b/phone.mp4"
    // and "/y.avi" lie elsewhere and keep their full paths.
    FileDialogResult two = ShowOpenDialog(nullptr, -1);
    EXPECT_EQ(two.Count, 4);
    EXPECT_EQ(two.Folder, "/a");
    EXPECT_EQ(two.FileNames, (QStringList{"/a", "clip.wmv", "/b/phone.mp4", "x.mp4", "/y.avi"}));

    FileDialogResult fromRoot = ShowOpenDialog(nullptr, -1);
    EXPECT_EQ(fromRoot.Folder, "");
    // When the first file lies in the root, Folder and the list's first entry are both empty;
    // "/w.avi" is in that same root folder, so it is shortened to "w.avi".
    EXPECT_EQ(fromRoot.FileNames, (QStringList{"", "z.avi", "/b/phone.mp4", "w.avi"}));
}

TEST(ShowSaveDialog, FolderKeepsItsSeparator)
{
    ScriptedDialogService dialogs;
    dialogs.saveAnswers = {"/out/a.avi"};
    FileDialogResult saved = ShowSaveDialog(nullptr, QString(), -1);
    EXPECT_FALSE(saved.Cancelled);
    EXPECT_EQ(saved.Count, 1);
    // Unlike the open dialog, the save result's Folder keeps its trailing separator: "/out/" for
    // "/out/a.avi".
    EXPECT_EQ(saved.Folder, "/out/");
    EXPECT_EQ(saved.FileNames.value(1), "a.avi");
    EXPECT_EQ(SaveDialogSettings().file, "/out/a.avi");

    // saveAnswers held one entry, so this call is cancelled, and a cancelled save empties the
    // remembered file.
    FileDialogResult cancelled = ShowSaveDialog(nullptr, QString(), -1);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_EQ(SaveDialogSettings().file, "");
}

TEST(BrowseForFolder, OnlyExistingFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedDialogService dialogs;
    // Answers in order: an existing temporary folder, the root, a path inside it that does not
    // exist, and an empty answer.
    dialogs.folderAnswers = {dir.path(), "/", dir.filePath("missing"), ""};
    // The chosen folder comes back in the form QDir::cleanPath gives it.
    EXPECT_EQ(BrowseForFolder(nullptr), QDir::cleanPath(dir.path()));
    EXPECT_EQ(BrowseForFolder(nullptr), "/");
    // A folder that does not exist yields the empty string, the same as an empty answer.
    EXPECT_EQ(BrowseForFolder(nullptr), "");
    EXPECT_EQ(BrowseForFolder(nullptr), "");
    EXPECT_EQ(dialogs.titles.value(0), "Select Directory");
}

TEST(QtFilterText, BothCasesAndEveryFile)
{
    // A pattern given as "*.VOB" yields both cases, lower case first; the label is kept as given,
    // even when it already holds a bracketed pattern.
    EXPECT_EQ(qtFilterText({"VOB Files (*.vob)", "*.VOB"}), "VOB Files (*.vob) (*.vob *.VOB)");
    // ";" splits patterns whether or not a blank follows it.
    EXPECT_EQ(qtFilterText({"All", "*.rm; *.rmvb;*.vob"}),
              "All (*.rm *.RM *.rmvb *.RMVB *.vob *.VOB)");
    EXPECT_EQ(qtFilterText({"All File (*.*)", "*.*"}), "All File (*.*) (*)");
}

// Names typed into the Open dialog's name box, as paths.
TEST(TypedFileNames, QuotedNamesOrTheWholeText)
{
    // Each double-quoted name counts as one name, even without a blank between quotes, and
    // unquoted text is one name. Relative names join the folder "/m", absolute ones stay as they
    // are, repeats and empty quotes drop out, and blank text gives no paths.
    const struct { const char* text; QStringList paths; } cases[] = {
        {"\"vbr9.mp3\" \"sine4.ogg\"", {"/m/vbr9.mp3", "/m/sine4.ogg"}},
        {"\"a b.mp3\"\"c.wav\"", {"/m/a b.mp3", "/m/c.wav"}},
        {"one name.mp3", {"/m/one name.mp3"}},
        {"\"/x/y.mp3\" \"z.mp3\"", {"/x/y.mp3", "/m/z.mp3"}},
        {"\"a.mp3\" \"a.mp3\" \"\"", {"/m/a.mp3"}},
        {"  ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(typedFileNames(QString::fromUtf8(c.text), "/m"), c.paths);
    }
}

// The dialog's choice keeps its order; typed names it lacks follow.
TEST(TypedFileNames, TypedNamesTheChoiceLacksFollowIt)
{
    // Only the typed names missing from the choice are added, and they come after it.
    EXPECT_EQ(withTypedFileNames({"/m/vbr9.mp3"}, {"/m/vbr9.mp3", "/m/sine4.ogg"}),
              (QStringList{"/m/vbr9.mp3", "/m/sine4.ogg"}));
    EXPECT_EQ(withTypedFileNames({"/m/a.mp3", "/m/b.mp3"}, {}),
              (QStringList{"/m/a.mp3", "/m/b.mp3"}));
    // An empty choice takes the typed names whole.
    EXPECT_EQ(withTypedFileNames({}, {"/m/c.ogg"}), QStringList{"/m/c.ogg"});
}

} // namespace
