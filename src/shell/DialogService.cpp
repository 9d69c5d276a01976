#include "DialogService.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

namespace {
DialogService* g_current = nullptr;

QStringList filterTexts(const QList<FileFilter>& filters)
{
    QStringList out;
    for (const FileFilter& f : filters)
        out << qtFilterText(f);
    return out;
}

// Folder of an absolute path without its closing separator; the root is "".
QString folderOf(const QString& path)
{
    const int cut = path.lastIndexOf(QLatin1Char('/'));
    return cut <= 0 ? QString() : path.left(cut);
}
} // namespace

DialogSettings& OpenDialogSettings()
{
    static DialogSettings settings;
    return settings;
}

DialogSettings& SaveDialogSettings()
{
    static DialogSettings settings;
    return settings;
}

DialogService& DialogService::current()
{
    static QtDialogService fallback;
    return g_current ? *g_current : fallback;
}

void DialogService::setCurrent(DialogService* service)
{
    g_current = service;
}

QString qtFilterText(const FileFilter& filter)
{
    QStringList patterns;
    for (const QString& raw : filter.patterns.split(QLatin1Char(';'))) {
        const QString p = raw.trimmed();
        if (p.isEmpty())
            continue;
        if (p == QLatin1String("*.*") || p == QLatin1String("*")) {
            if (!patterns.contains(QLatin1String("*")))
                patterns << QStringLiteral("*");
            continue;
        }
        for (const QString& v : {p.toLower(), p.toUpper()})
            if (!patterns.contains(v))
                patterns << v;
    }
    return QStringLiteral("%1 (%2)").arg(filter.label, patterns.join(QLatin1Char(' ')));
}

QStringList typedFileNames(const QString& text, const QString& folder)
{
    QStringList names;
    if (text.contains(QLatin1Char('"'))) {
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
        for (auto it = quoted.globalMatch(text); it.hasNext();)
            names << it.next().captured(1);
    } else {
        names << text;
    }
    QStringList paths;
    const QDir dir(folder);
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        if (name.isEmpty())
            continue;
        const QString path = QDir::cleanPath(dir.absoluteFilePath(name));
        if (!paths.contains(path))
            paths << path;
    }
    return paths;
}

QStringList withTypedFileNames(const QStringList& chosen, const QStringList& typed)
{
    QStringList out = chosen;
    for (const QString& path : typed)
        if (!out.contains(path))
            out << path;
    return out;
}

QStringList QtDialogService::openFileNames(QWidget* owner, const QString& title,
                                           const QStringList& filters)
{
    // The labels already name their patterns; the dialog shows them as given.
    QFileDialog dialog(owner, title, QString(), filters.join(QStringLiteral(";;")));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList chosen = dialog.selectedFiles();
    // Names typed while the filter hides them are wanted too; the list's
    // rules (readable, not listed yet, the mode's formats) still apply.
    if (const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        chosen = withTypedFileNames(
            chosen, typedFileNames(edit->text(), dialog.directory().absolutePath()));
    return chosen;
}

QString QtDialogService::saveFileName(QWidget* owner, const QString& title,
                                      const QStringList& filters, const QString& initialName)
{
    return QFileDialog::getSaveFileName(owner, title, initialName,
                                        filters.join(QStringLiteral(";;")), nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString QtDialogService::existingDirectory(QWidget* owner, const QString& title)
{
    return QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
}

FileDialogResult ShowOpenDialog(QWidget* owner, qint16 centreMode)
{
    DialogSettings& settings = OpenDialogSettings();
    // A dialog without a parent is centred on the screen by the toolkit.
    QWidget* parent = centreMode == -1 ? owner : nullptr;
    const QStringList chosen =
        DialogService::current().openFileNames(parent, settings.title, filterTexts(settings.filters));

    FileDialogResult result;
    if (chosen.isEmpty()) {
        settings.file.clear();
        return result;
    }
    settings.file = chosen.first();
    result.Cancelled = false;
    result.Folder = folderOf(chosen.first());
    if (chosen.size() == 1) {
        result.FileNames = {chosen.first(), QFileInfo(chosen.first()).fileName()};
        result.Count = 1;
        return result;
    }
    result.FileNames << result.Folder;
    for (const QString& path : chosen) {
        // The dialog lists one folder; anything elsewhere keeps its full path
        // and so is skipped by the callers' absolute-path test.
        if (folderOf(path) == result.Folder)
            result.FileNames << QFileInfo(path).fileName();
        else
            result.FileNames << path;
    }
    result.Count = qint16(qMin<qsizetype>(chosen.size(), 32767));
    return result;
}

FileDialogResult ShowSaveDialog(QWidget* owner, const QString& initialName, qint16 centreMode)
{
    DialogSettings& settings = SaveDialogSettings();
    QWidget* parent = centreMode == -1 ? owner : nullptr;
    const QString chosen = DialogService::current().saveFileName(
        parent, settings.title, filterTexts(settings.filters), initialName);

    FileDialogResult result;
    settings.file = chosen;
    if (chosen.isEmpty())
        return result;
    const int cut = chosen.lastIndexOf(QLatin1Char('/'));
    result.Cancelled = false;
    result.Count = 1;
    result.Folder = chosen.left(cut + 1);
    result.FileNames = {QString(), chosen.mid(cut + 1)};
    return result;
}

QString BrowseForFolder(QWidget* owner)
{
    const QString chosen =
        DialogService::current().existingDirectory(owner, QStringLiteral("Select Directory"));
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir())
        return QString();
    // Keep the root's separator, drop any other closing one.
    QString path = QDir::cleanPath(chosen);
    return path;
}
