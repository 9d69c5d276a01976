#pragma once
// Open, Save and folder dialogs. The windows call ShowOpenDialog,
// ShowSaveDialog and BrowseForFolder; these read the module-wide dialog
// settings (title and filter, kept between calls like the windows expect)
// and ask the current DialogService, which tests replace.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// One filter pair: the label shown and the pattern list as the windows write
// it ("*.mov; *.mp4"). Patterns are matched in both letter cases.
struct FileFilter {
    QString label;
    QString patterns;
};

// What a caller sets before a dialog, and what the dialog leaves behind:
// file is the full path chosen by the last call ("" when cancelled).
struct DialogSettings {
    QString title;
    QList<FileFilter> filters;
    QString file;
};

DialogSettings& OpenDialogSettings();
DialogSettings& SaveDialogSettings();

// What a dialog hands back.
//  Open, one file:      Folder = its folder, FileNames = {full path, bare name}, Count 1.
//  Open, several files: Folder = the first one's folder, FileNames = {folder, name1,
//                       name2, ...}; a file in another folder is named by its full path.
//  Save:                Folder = the folder with its closing separator,
//                       FileNames = {"", bare name}, Count 1.
//  Cancelled:           Count 0, FileNames empty, Folder "", Cancelled true.
// Folder has no closing separator except for the root folder itself, which is "".
struct FileDialogResult {
    qint16 Count = 0;
    QStringList FileNames;
    QString Folder;
    bool Cancelled = true;
};

class DialogService
{
public:
    virtual ~DialogService() = default;
    // Chosen absolute paths; empty when cancelled. filters are Qt filter texts.
    virtual QStringList openFileNames(QWidget* owner, const QString& title,
                                      const QStringList& filters) = 0;
    virtual QString saveFileName(QWidget* owner, const QString& title, const QStringList& filters,
                                 const QString& initialName) = 0;
    virtual QString existingDirectory(QWidget* owner, const QString& title) = 0;

    static DialogService& current();
    static void setCurrent(DialogService* service);   // nullptr: the QFileDialog one
};

class QtDialogService : public DialogService
{
public:
    QStringList openFileNames(QWidget* owner, const QString& title,
                              const QStringList& filters) override;
    QString saveFileName(QWidget* owner, const QString& title, const QStringList& filters,
                         const QString& initialName) override;
    QString existingDirectory(QWidget* owner, const QString& title) override;
};

// The names typed into an Open dialog's file name box, as full paths: each
// name in double quotes, or the whole text when it has none; a name that is
// not a full path lies in folder.
QStringList typedFileNames(const QString& text, const QString& folder);
// The files an Open dialog hands back: the chosen ones, then every typed
// name not among them. The dialog's list only holds what its filter shows,
// so a typed name the filter hides is missing from its choice.
QStringList withTypedFileNames(const QStringList& chosen, const QStringList& typed);

// The Qt filter text of one pair: label, then the patterns in both cases;
// "*.*" means every file.
QString qtFilterText(const FileFilter& filter);

// centreMode -1 centres on the owner (every caller), anything else on the screen.
FileDialogResult ShowOpenDialog(QWidget* owner, qint16 centreMode = -1);
FileDialogResult ShowSaveDialog(QWidget* owner, const QString& initialName = QString(),
                                qint16 centreMode = -1);
// The chosen folder, or "" when nothing usable was chosen.
QString BrowseForFolder(QWidget* owner);
