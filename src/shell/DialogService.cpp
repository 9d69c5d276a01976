#include "DialogService.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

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

QStringList QtDialogService::openFileNames(QWidget* owner, const QString& title,
                                           const QStringList& filters)
{
    // The labels already name their patterns; the dialog shows them as given.
    return QFileDialog::getOpenFileNames(owner, title, QString(), filters.join(QStringLiteral(";;")),
                                         nullptr, QFileDialog::HideNameFilterDetails);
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
