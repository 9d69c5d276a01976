/*
 * Wraps Qt's file dialogs behind a replaceable DialogService and shapes their answers into
 * FileDialogResult records. ShowOpenDialog and ShowSaveDialog take their title and filters from
 * the shared open or save DialogSettings, build Qt filter texts with qtFilterText, ask the current
 * service, and then store the chosen file back in those settings. The Qt open dialog also gathers
 * names typed into its name box, and DetailColumnsFit sizes its detail columns. BrowseForFolder
 * returns the cleaned path of an existing folder.
 */
#include "DialogService.h"

#include <QDir>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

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
    // /v/a.mp4 gives /v. /a.mp4 gives "" (cut 0), and a text without a slash also gives "" (cut
    // -1).
    const int cut = path.lastIndexOf(QLatin1Char('/'));
    return cut <= 0 ? QString() : path.left(cut);
}
// The widest texts the detail view's Size, Type and Date columns can show
// for the dialog's filters: sizes below 1024 of each unit, every month's
// date, the type of each extension the filters name.
int sampleWidth(const QFontMetrics& fm, int column, const QStringList& nameFilters)
{
    const QLocale locale = QLocale::system();
    QStringList samples;
    if (column == 1) {
        // Each unit's sample is 1023 and 99/100 of that unit, e.g. 1,048,565 bytes for the second
        // unit: the longest figure before the next unit takes over.
        qint64 unit = 1;
        for (int i = 0; i < 5; ++i, unit *= 1024)
            samples << locale.formattedDataSize(unit * 1023 + unit * 99 / 100);
    } else if (column == 2) {
        // A filter such as "*.mp4 *.MP4" yields mp4 and MP4, and each is looked up by extension
        // for its type description.
        static const QRegularExpression extension(QStringLiteral("\\*\\.(\\w+)"));
        const QMimeDatabase mimes;
        samples << QStringLiteral("Folder");
        for (const QString& filter : nameFilters)
            for (auto it = extension.globalMatch(filter); it.hasNext();)
                samples << mimes.mimeTypeForFile(QStringLiteral("x.") + it.next().captured(1),
                                                 QMimeDatabase::MatchExtension)
                               .comment();
    } else {
        // A fixed late day and time in every month, in the short locale format, so the longest
        // month name and two-digit fields are measured.
        for (int month = 1; month <= 12; ++month)
            samples << locale.toString(QDateTime(QDate(2028, month, 28), QTime(20, 48, 58)),
                                       QLocale::ShortFormat);
    }
    int width = 0;
    for (const QString& text : samples)
        width = std::max(width, fm.horizontalAdvance(text));
    return width;
}

// Keeps the widget dialog's Size, Type and Date columns wide enough for what
// they show; the name column takes the rest and shortens long names in the
// middle. The dialog opens wide enough for all of them, within the screen.
class DetailColumnsFit : public QObject
{
public:
    // Parented to the dialog, so it is deleted with it. The QPointers guard against the tree or
    // the dialog going first.
    DetailColumnsFit(QFileDialog* dialog, QTreeView* tree) : QObject(dialog), m_dialog(dialog), m_tree(tree)
    {
        tree->setTextElideMode(Qt::ElideMiddle);
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        // The name column stretches, so the other three keep fixed widths and it gives way to
        // them.
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        const QFontMetrics fm(tree->font());
        // Room for the cell's margins and the sort arrow beside the title.
        const int padding = 2 * tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 16;
        for (int column = 1; column <= 3; ++column)
            widen(column, sampleWidth(fm, column, dialog->nameFilters()) + padding);
        // Later directory loads and changed rows may bring wider texts, so the columns are checked
        // again each time.
        if (auto* files = qobject_cast<QFileSystemModel*>(tree->model())) {
            connect(files, &QFileSystemModel::directoryLoaded, this, &DetailColumnsFit::fitContents);
            connect(files, &QAbstractItemModel::dataChanged, this, &DetailColumnsFit::fitContents);
        }
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show && m_tree) {
            // Removed at the first Show, so the dialog is widened only once.
            m_dialog->removeEventFilter(this);
            openWideEnough();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void widen(int column, int width)
    {
        QHeaderView* header = m_tree->header();
        // The header's own hint sets the minimum so the column title fits. Columns only grow here
        // and never shrink.
        width = std::max(width, header->sectionSizeHint(column));
        if (header->sectionSize(column) < width)
            header->resizeSection(column, width);
    }

    void fitContents()
    {
        if (!m_tree)
            return;
        const QAbstractItemView* view = m_tree;   // the tree hides its public hint
        for (int column = 1; column <= 3; ++column)
            widen(column, view->sizeHintForColumn(column));
    }

    void openWideEnough()
    {
        const QHeaderView* header = m_tree->header();
        // Room for 24 'x' characters is kept for names.
        const int nameRoom = QFontMetrics(m_tree->font()).horizontalAdvance(QString(24, QLatin1Char('x')));
        const int wanted = nameRoom + header->sectionSize(1) + header->sectionSize(2)
                           + header->sectionSize(3);
        // extra is how much the viewport lacks: 240 for names plus 360 for the columns against a
        // 500-pixel viewport gives 100.
        const int extra = wanted - m_tree->viewport()->width();
        if (extra <= 0)
            return;
        const QRect screen = m_dialog->screen()->availableGeometry();
        const int frame = m_dialog->frameGeometry().width() - m_dialog->width();
        // Grown by extra, but never wider than the screen minus the window frame.
        const int width = std::min(m_dialog->width() + extra, screen.width() - frame);
        QRect place = m_dialog->geometry();
        // Half the growth goes to each side: 600 wide growing to 700 moves the left edge by 50.
        place.setLeft(place.left() - (width - place.width()) / 2);
        place.setWidth(width);
        // Then shifted back so the window, frame included, stays within the screen's left and
        // right edges.
        place.moveLeft(std::clamp(place.left(), screen.left(), screen.right() + 1 - width - frame));
        m_dialog->setGeometry(place);
    }

    QPointer<QFileDialog> m_dialog;
    QPointer<QTreeView> m_tree;
};

} // namespace

DialogSettings& OpenDialogSettings()
{
    // Function-local statics: one set for opening and one for saving, each shared by every caller
    // for the whole run.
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
    // As in DesktopService::current: a service that is set is not owned, and nullptr falls back to
    // this one.
    return g_current ? *g_current : fallback;
}

void DialogService::setCurrent(DialogService* service)
{
    g_current = service;
}

QString qtFilterText(const FileFilter& filter)
{
    QStringList patterns;
    // Patterns are split at ';' and trimmed. The label Video with "*.mp4; *.*" gives "Video (*.mp4
    // *.MP4 *)".
    for (const QString& raw : filter.patterns.split(QLatin1Char(';'))) {
        const QString p = raw.trimmed();
        if (p.isEmpty())
            continue;
        // Either wildcard collapses to a single "*", listed once.
        if (p == QLatin1String("*.*") || p == QLatin1String("*")) {
            if (!patterns.contains(QLatin1String("*")))
                patterns << QStringLiteral("*");
            continue;
        }
        // Each pattern is listed in lower and upper case, skipping duplicates, so names ending in
        // mp4 or MP4 both show.
        for (const QString& v : {p.toLower(), p.toUpper()})
            if (!patterns.contains(v))
                patterns << v;
    }
    return QStringLiteral("%1 (%2)").arg(filter.label, patterns.join(QLatin1Char(' ')));
}

QStringList typedFileNames(const QString& text, const QString& folder)
{
    QStringList names;
    // With quotes, only the quoted parts count: "a.mp4" "b.mp4" gives two names. Without quotes,
    // the whole text is one name.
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
        // Relative names join the dialog's folder, while absolute ones keep their own path.
        // cleanPath makes "./a.mp4" and "a.mp4" count as one.
        const QString path = QDir::cleanPath(dir.absoluteFilePath(name));
        if (!paths.contains(path))
            paths << path;
    }
    return paths;
}

QStringList withTypedFileNames(const QStringList& chosen, const QStringList& typed)
{
    // The dialog's order is kept, and typed paths not already chosen follow it.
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
    // Done only when the dialog has a child tree view named treeView; from then on the fitter
    // belongs to the dialog.
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        new DetailColumnsFit(&dialog, tree);
    // A cancel returns an empty list, which ShowOpenDialog reads as cancelled.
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
    // An empty answer means the user cancelled.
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
    // Only centreMode -1 makes the owner the dialog's parent; any other value leaves it without
    // one.
    const QStringList chosen =
        DialogService::current().openFileNames(parent, settings.title, filterTexts(settings.filters));

    FileDialogResult result;
    // On a cancel the remembered file is cleared and the default result is returned.
    if (chosen.isEmpty()) {
        settings.file.clear();
        return result;
    }
    settings.file = chosen.first();
    result.Cancelled = false;
    // The folder is taken from the first chosen file only.
    result.Folder = folderOf(chosen.first());
    // For one file, FileNames holds its full path and then its bare name.
    if (chosen.size() == 1) {
        result.FileNames = {chosen.first(), QFileInfo(chosen.first()).fileName()};
        result.Count = 1;
        return result;
    }
    // For several files, FileNames starts with the folder and then lists the names: /v, a.mp4,
    // b.mp4 for two files in /v.
    result.FileNames << result.Folder;
    for (const QString& path : chosen) {
        // A name typed with its full path may lie in another folder: it
        // keeps that path, which the callers take as it is.
        if (folderOf(path) == result.Folder)
            result.FileNames << QFileInfo(path).fileName();
        else
            result.FileNames << path;
    }
    // Count is capped to fit a qint16, so 40000 files give 32767 while FileNames keeps all of
    // them.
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
    // Stored even when empty, so a cancel clears the remembered file.
    settings.file = chosen;
    if (chosen.isEmpty())
        return result;
    const int cut = chosen.lastIndexOf(QLatin1Char('/'));
    result.Cancelled = false;
    result.Count = 1;
    // Here Folder keeps its closing separator: /v/out.mp4 gives "/v/" and the name "out.mp4", with
    // FileNames[0] left empty.
    result.Folder = chosen.left(cut + 1);
    result.FileNames = {QString(), chosen.mid(cut + 1)};
    return result;
}

QString BrowseForFolder(QWidget* owner)
{
    const QString chosen =
        DialogService::current().existingDirectory(owner, QStringLiteral("Select Directory"));
    // An empty answer, or a path that is not a folder, gives "".
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir())
        return QString();
    // Keep the root's separator, drop any other closing one.
    QString path = QDir::cleanPath(chosen);
    // "/v/sub/" gives "/v/sub", while "/" stays "/".
    return path;
}
