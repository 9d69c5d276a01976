/*
 * Keeps the converter's file list. FileListView is the widget: it turns drops of files into
 * OLEDragDrop and button releases into MouseUp. FileList fills and reads its rows for the window
 * and for the conversion queue, numbering them from 1. Both ways in, the Open dialog and a drop,
 * clear the batch flags, push each file through AddFileToList (addOne wrapped in error reporting)
 * and end in reportBatch, which shows each kind of problem at most once. A row's path lives in the
 * Number column's UserRole data, and IsInList compares against it to spot duplicates.
 */
#include "FileList.h"

#include "controls/Twips.h"
#include "engine/IVideoEdit.h"
#include "shell/AppState.h"
#include "shell/DialogService.h"
#include "shell/Errors.h"
#include "shell/ListColumnFit.h"
#include "shell/MessageService.h"
#include "shell/RangeTag.h"
#include "shell/Utilities.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>

#include <cmath>

namespace {

// Column titles, widths (twips, 0 = the list's default) and alignments.
struct ColumnDesign {
    const char* title;
    int widthTwips;
    Qt::Alignment align;
};
// Indexed by the Column enum, so the order here must match ColNumber through ColEnd; a width of 0
// takes the header's default section size.
constexpr ColumnDesign Columns[] = {
    {"File No", 900, Qt::AlignLeft},
    {"File Name", 1000, Qt::AlignHCenter},
    {"File Size", 1700, Qt::AlignHCenter},
    {"File Duration", 1900, Qt::AlignHCenter},
    {"Progress", 0, Qt::AlignLeft},
    {"Start Time", 0, Qt::AlignLeft},
    {"End Time", 0, Qt::AlignLeft},
};

// Loads row.png beside the program on every call; an icon with no available sizes (no such file,
// or an unreadable one) falls back to the style's file icon.
QIcon rowIcon(const QWidget* view)
{
    const QIcon icon(ProgramFolder() + QStringLiteral("/row.png"));
    if (!icon.availableSizes().isEmpty())
        return icon;
    return view->style()->standardIcon(QStyle::SP_FileIcon);
}

// A plain file we may open for reading (not a folder, not gone).
bool readableFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // Opening is the real test: a file that exists but cannot be read fails here. The QFile closes
    // when it goes out of scope.
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

// Non-local URLs such as web addresses are left out; null mime data or data without URLs gives an
// empty list.
QStringList localPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

FileListView::FileListView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("FilesListLV"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAcceptDrops(true);
    // Item views receive drops on their viewport, so it must accept them too; DropOnly keeps rows
    // from being dragged out or moved.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setIconSize(QSize(16, 16));
    setAlternatingRowColors(true);
    QFont compact = font();
    compact.setPointSizeF(8.25);
    setFont(compact);
    // Dark rows that sit in the window's recessed list panel.
    setStyleSheet(QStringLiteral(
        "QTreeWidget { background: #0f1218; alternate-background-color: #151a24;"
        " color: #dfe6f0; border: 1px solid #2c3344; selection-background-color: #e07010;"
        " selection-color: #ffffff; }"
        "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #465069, stop:1 #262c3a); color: #eef3fa; border: 0;"
        " border-right: 1px solid #161a22; padding: 1px 5px; font-weight: bold; }"
        // Compact rows, so that the design's list area shows as many as it can.
        "QTreeWidget::item { padding: 0px; height: 16px; }"));
}

void FileListView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drops that carry addresses are taken; dragged text is not.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

// Each move must be accepted as well, or the drop is refused after the drag has entered.
void FileListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileListView::dropEvent(QDropEvent* event)
{
    if (handleDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// A drop whose URLs are all non-local is still taken and emits an empty list; addDroppedFiles
// answers true (refused) for such a list.
bool FileListView::handleDrop(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    emit OLEDragDrop(localPaths(data));
    return true;
}

void FileListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class runs first, so the selection is already updated when MouseUp handlers read
    // it; buttons other than these three emit nothing.
    QTreeWidget::mouseReleaseEvent(event);
    int button = 0;
    switch (event->button()) {
    case Qt::LeftButton: button = 1; break;
    case Qt::RightButton: button = 2; break;
    case Qt::MiddleButton: button = 4; break;
    default: break;
    }
    if (button)
        emit MouseUp(button, event->globalPosition().toPoint());
}

FileList::FileList(FileListView* view, IVideoEdit* engine, QWidget* owner)
    : m_view(view), m_engine(engine), m_owner(owner)
{
}

void FileList::CreateListColumns()
{
    if (!m_view)
        return;
    QStringList titles;
    for (const ColumnDesign& c : Columns)
        titles << QString::fromLatin1(c.title);
    m_view->setColumnCount(int(titles.size()));
    m_view->setHeaderLabels(titles);
    QTreeWidgetItem* header = m_view->headerItem();
    for (int i = 0; i < int(titles.size()); ++i) {
        header->setTextAlignment(i, Columns[i].align | Qt::AlignVCenter);
        // A width given in twips is converted to pixels; the header's size hint wins when the
        // title needs more room in the current font.
        const int width = Columns[i].widthTwips ? twipsToPixels(Columns[i].widthTwips)
                                                : m_view->header()->defaultSectionSize();
        // Wider where the title would be cut in this font.
        m_view->setColumnWidth(i, std::max(width, m_view->header()->sectionSizeHint(i)));
    }
    // The columns stay inside the list: a long name gives way, the rest stays whole.
    if (!ListColumnFit::of(m_view))
        new ListColumnFit(m_view, ColName);
}

bool FileList::IsInList(const QString& path) const
{
    if (!m_view)
        return false;
    // Both sides are trimmed, so a path with trailing spaces matches its listed twin; case still
    // counts. A row whose tag was replaced by a range tag no longer matches its file.
    const QString wanted = path.trimmed();
    for (int i = 0; i < m_view->topLevelItemCount(); ++i)
        if (tagOf(m_view->topLevelItem(i)).trimmed() == wanted)
            return true;
    return false;
}

bool FileList::AddFileToList(const QString& folder, const QString& name)
{
    return addReporting(m_owner, [&] { return addOne(folder, name); });
}

// Errors numbered 91 or 6 get the fixed corrupted-file box; any other RuntimeError shows its
// number and description, and a std::exception shows 0 and its text. Every caught error ends as
// false, so the batch counts the file as refused.
bool FileList::addReporting(QWidget* owner, const std::function<bool()>& add)
{
    try {
        return add();
    } catch (const RuntimeError& e) {
        if (e.number() == 91 || e.number() == 6)
            MsgBox(QStringLiteral("File corrupted or wrong file format."), MessageService::Ok,
                   MessageService::Critical, QString(), owner);
        else
            MsgBox(QString::number(e.number()) + QLatin1Char('\n') + e.description(),
                   MessageService::Ok, MessageService::NoIcon, QString(), owner);
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("0\n") + QString::fromLocal8Bit(e.what()), MessageService::Ok,
               MessageService::NoIcon, QString(), owner);
    }
    return false;
}

bool FileList::addOne(const QString& folder, const QString& name)
{
    if (!m_view)
        throw RuntimeError::noObject();
    const QString path = JoinFolderAndName(folder, name);
    // A duplicate answers true, so it does not raise the refused report; DuplicateSeen brings the
    // single "already exists" box instead.
    if (IsInList(path)) {
        DuplicateSeen = true;
        return true;
    }

    if (m_rules.skipUnreadable && !readableFile(path)) {
        // A folder, a vanished or unreadable entry: no row, one report after the batch.
        m_unreadableSeen = true;
        return false;
    }

    QString start = QStringLiteral("0");
    QString end;
    // The readability check runs before this, so with skipUnreadable on an unreadable file never
    // reaches MediaDuration.
    if (m_rules.probeLength) {
        if (!m_engine)
            throw RuntimeError::noObject();
        // The rounded value, not the raw one, is tested against 0 and shown in the End Time
        // column.
        double length = RoundHalfEven(m_engine->MediaDuration(path), 2);
        // Unusable answers count as 0: no row, no message of its own.
        if (!std::isfinite(length) || length <= 0)
            return false;
        end = ShortNumber(length);
    } else {
        start = NotSelected;
        end = NotSelected;
    }
    const QString size = FormatFileSize(path, 2, SizeAuto, true);

    auto* item = new QTreeWidgetItem;
    // Count plus one taken before insertion is the new row's position; removeSelected renumbers
    // after deletions. The duration placeholder waits for setRowDuration.
    item->setText(ColNumber, QString::number(m_view->topLevelItemCount() + 1));
    item->setIcon(ColNumber, rowIcon(m_view));
    item->setText(ColName, name);
    item->setText(ColSize, size);
    item->setText(ColDuration, QStringLiteral("- : -"));
    item->setText(ColProgress, QStringLiteral("0%"));
    item->setText(ColStart, start);
    item->setText(ColEnd, end);
    for (int i = 0; i < int(std::size(Columns)); ++i)
        item->setTextAlignment(i, Columns[i].align | Qt::AlignVCenter);
    // The full path becomes the row's tag, which IsInList, rowTag and the queue read back.
    setTagOf(item, path);
    m_view->addTopLevelItem(item);

    AutoSizeColumns(m_view, ColName);
    return true;
}

void FileList::addFromDialog()
{
    // Flags are cleared at the start of each batch so reportBatch speaks only of this one.
    DuplicateSeen = false;
    m_unreadableSeen = false;
    // OpenDialogSettings is shared: the title is set on every call, the filter only when the rules
    // carry one.
    DialogSettings& settings = OpenDialogSettings();
    settings.title = m_rules.dialogTitle;
    if (!m_rules.filters.isEmpty())
        settings.filters = m_rules.filters;

    const bool allAdded = addChosenFiles(m_owner, [this](const QString& folder, const QString& name) {
        return AddFileToList(folder, name);
    });
    reportBatch(!allAdded);
}

bool FileList::addChosenFiles(QWidget* owner, const AddOne& add)
{
    bool allAdded = true;
    tryStep([&] {
        const FileDialogResult result = ShowOpenDialog(owner, -1);
        // A cancelled dialog leaves allAdded true, so no refusal is reported.
        if (result.Cancelled)
            return;
        // The first entry is the folder (or a single choice's whole path);
        // the others name files in Folder, or whole paths of files elsewhere.
        for (qsizetype i = 1; i < result.FileNames.size(); ++i) {
            const QString entry = TrimNull(result.FileNames.at(i).trimmed()).trimmed();
            if (entry.isEmpty())
                continue;
            // Example: Folder /v with entries a.mp4 and /x/b.avi adds (/v, a.mp4) and (/x, b.avi).
            const bool added = QFileInfo(entry).isAbsolute()
                                   ? add(FolderFromPath(entry), FileNameFromPath(entry, true))
                                   : add(result.Folder, entry);
            // One refusal makes the whole batch count as refused, and the loop still goes on
            // through the rest.
            if (!added)
                allAdded = false;
        }
    });
    return allAdded;
}

bool FileList::addDroppedFiles(const QStringList& paths, const AddOne& add)
{
    bool handedOver = false;
    bool refused = false;
    for (const QString& path : paths) {
        // Relative paths are skipped without counting as handed over; if none remains, the batch
        // counts as refused.
        if (!QFileInfo(path).isAbsolute())
            continue;
        tryStep([&] {
            handedOver = true;
            if (!add(FolderFromPath(path), FileNameFromPath(path, true)))
                refused = true;
        });
    }
    // Any refused file is reported, not only a refused last one.
    return refused || !handedOver;
}

void FileList::addDropped(const QStringList& paths)
{
    DuplicateSeen = false;
    m_unreadableSeen = false;
    reportBatch(addDroppedFiles(paths, [this](const QString& folder, const QString& name) {
        return AddFileToList(folder, name);
    }));
}

// Each message shows at most once per batch. DuplicateSeen is not cleared here; the start of the
// next batch clears it. The refused box also depends on reportRefused, which oneWindowConverter
// turns off.
void FileList::reportBatch(bool refused)
{
    if (DuplicateSeen)
        MsgBox(QStringLiteral("File or more already exists in the list."), MessageService::Ok,
               MessageService::Warning, QString(), m_owner);
    if (m_unreadableSeen) {
        m_unreadableSeen = false;
        MsgBox(QStringLiteral("Some entries could not be read (a folder, or a file that is gone "
                              "or not readable) and were not added."),
               MessageService::Ok, MessageService::Warning, QString(), m_owner);
    }
    if (refused && m_rules.reportRefused)
        MsgBox(QStringLiteral("Some file or more were corrupted or were in appropriate format"),
               MessageService::Ok, MessageService::Information, QString(), m_owner);
}

void FileList::removeSelected()
{
    if (!m_view)
        return;
    // Walks backwards so that taking an item does not shift the indexes still to be visited.
    for (int i = m_view->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = m_view->topLevelItem(i);
        if (item->isSelected())
            delete m_view->takeTopLevelItem(i);
    }
    // Renumbers from 1 so the Number column stays contiguous after gaps.
    for (int i = 0; i < m_view->topLevelItemCount(); ++i)
        m_view->topLevelItem(i)->setText(ColNumber, QString::number(i + 1));
}

void FileList::clear()
{
    // QTreeWidget::clear removes the items only; the header and columns stay.
    if (m_view)
        m_view->clear();
}

QTreeWidgetItem* FileList::row(int number) const
{
    // Numbers run from 1 to rowCount; anything outside, or a view already destroyed, gives null,
    // so cell answers empty text and setCell and setRowTag do nothing.
    if (!m_view || number < 1 || number > m_view->topLevelItemCount())
        return nullptr;
    return m_view->topLevelItem(number - 1);
}

QString FileList::cell(int number, Column column) const
{
    const QTreeWidgetItem* item = row(number);
    return item ? item->text(column) : QString();
}

void FileList::setCell(int number, Column column, const QString& text)
{
    if (QTreeWidgetItem* item = row(number))
        item->setText(column, text);
}

void FileList::setRowTag(int number, const QString& tag)
{
    if (QTreeWidgetItem* item = row(number))
        setTagOf(item, tag);
}

QString FileList::tagOf(const QTreeWidgetItem* item)
{
    // The tag is kept in the Number column's UserRole data, not in visible text.
    return item ? item->data(ColNumber, Qt::UserRole).toString() : QString();
}

void FileList::setTagOf(QTreeWidgetItem* item, const QString& tag)
{
    if (item)
        item->setData(ColNumber, Qt::UserRole, tag);
}

int FileList::rowCount() const
{
    return m_view ? m_view->topLevelItemCount() : 0;
}

QString FileList::rowTag(int number) const
{
    return tagOf(row(number));
}

QString FileList::rowFileName(int number) const
{
    return cell(number, ColName);
}

void FileList::setRowDuration(int number, const QString& text)
{
    setCell(number, ColDuration, text);
}

void FileList::setRowProgress(int number, const QString& text)
{
    setCell(number, ColProgress, text);
    // The row being converted stays in sight; scrolled to once per row, so
    // the user may still scroll away while it renders.
    if (number != m_followedRow) {
        // m_followedRow changes only when the row exists, so a call for an unknown row scrolls
        // nowhere and the next call tries again.
        if (QTreeWidgetItem* item = row(number)) {
            m_view->scrollToItem(item);
            m_followedRow = number;
        }
    }
}
