/*
 * Mirrors a ClipList model into a FileListView tree and sends the user's selection back to it. A
 * change signal from the rows runs refresh, which rebuilds every top-level item from the model.
 * The view's selection-changed signal runs takeSelection, which writes the selected positions back
 * with setSelection. The m_refreshing flag is the state the two share: rebuilding and reselecting
 * items fires selection signals of its own, and the flag keeps them from reaching the model. Each
 * item stores its row's id under a private role, so refresh can find the current row again after
 * the rebuild.
 */
#include "merge/ClipListView.h"

#include "controls/OleColor.h"
#include "controls/Twips.h"
#include "convert/FileList.h"
#include "shell/AppState.h"
#include "shell/ListColumnFit.h"
#include "shell/Utilities.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

#include <cmath>

namespace merge {

namespace {

// One column's header text and its design width in twips, which twipsToPixels turns into pixels
// when the columns are created.
struct ColumnDesign {
    const char* title;
    int widthTwips;
};
// Indexed by column number: entry i titles and sizes column i, whose cell text refresh takes from
// cell(i) of each row.
constexpr ColumnDesign Columns[ColumnCount] = {
    {"No", 500},       {"Name", 1300},       {"Size", 900},     {"Duration", 900},
    {"Progress", 400}, {"Start Time", 900},  {"End Time", 900},
};

constexpr quint32 DesktopColor = 0x80000001;
// Each item keeps its row id under this role in the No column, and refresh reads it back to find
// the current row after the rebuild.
constexpr int IdRole = Qt::UserRole + 1;

// Takes the picture for the row kind from the program folder. When that file yields no image
// (availableSizes is empty), a standard style icon is used instead, so rows are still marked.
QIcon smallIcon(const QWidget* view, int icon)
{
    const QString file = icon == ClipIcon ? QStringLiteral("/row.png") : QStringLiteral("/tran.png");
    const QIcon fromFile(ProgramFolder() + file);
    if (!fromFile.availableSizes().isEmpty())
        return fromFile;
    return view->style()->standardIcon(icon == ClipIcon ? QStyle::SP_FileIcon
                                                        : QStyle::SP_MediaSeekForward);
}

} // namespace

ClipListView::ClipListView(FileListView* view, ClipList* rows, QObject* parent)
    : QObject(parent), m_view(view), m_rows(rows)
{
    // Every model change redraws the whole list.
    connect(rows, &ClipList::changed, this, &ClipListView::refresh);
    // A selection made in the list is pushed into the model, except while refresh is rebuilding.
    connect(view, &QTreeWidget::itemSelectionChanged, this, &ClipListView::takeSelection);
}

void ClipListView::CreateListColumns()
{
    // m_view is a QPointer, so it reads null once the list widget is destroyed, and each method
    // checks it first.
    if (!m_view)
        return;
    QStringList titles;
    for (const ColumnDesign& c : Columns)
        titles << QString::fromLatin1(c.title);
    m_view->setColumnCount(ColumnCount);
    m_view->setHeaderLabels(titles);
    // The design widths, or wider where a title would be cut in this font.
    for (int i = 0; i < ColumnCount; ++i)
        m_view->setColumnWidth(i, std::max(twipsToPixels(Columns[i].widthTwips),
                                           m_view->header()->sectionSizeHint(i)));
    // The columns stay inside the list: a long name gives way, the rest stays whole.
    if (!ListColumnFit::of(m_view))
        new ListColumnFit(m_view, ColName);
}

void ClipListView::autoSizeName()
{
    if (m_view)
        AutoSizeColumns(m_view, ColName);
}

int ClipListView::indexOf(const QTreeWidgetItem* item) const
{
    // indexOfTopLevelItem takes a non-const pointer, hence the cast. An item that is not top-level
    // in this list also yields -1.
    return m_view && item ? m_view->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

int ClipListView::selectedIndex() const
{
    if (!m_view)
        return -1;
    QTreeWidgetItem* item = m_view->currentItem();
    // A current item that is not selected counts as no selection.
    return item && item->isSelected() ? indexOf(item) : -1;
}

void ClipListView::refresh()
{
    if (!m_view || !m_rows)
        return;
    // Held for the whole rebuild, so takeSelection ignores the selection signals that clear() and
    // setSelected fire. The model's own selected flags are reapplied below instead.
    m_refreshing = true;
    const int scroll = m_view->verticalScrollBar()->value();
    // The current row follows its identity; a moved row's copy is selected
    // in its place, so fall back to the same position.
    const QTreeWidgetItem* current = m_view->currentItem();
    // 0 stands for no current row here, so a row whose id is 0 is never matched by identity.
    const quint64 currentId = current ? current->data(ColNo, IdRole).toULongLong() : 0;
    const int currentPos = indexOf(current);

    const QIcon clipIcon = smallIcon(m_view, ClipIcon);
    const QIcon tranIcon = smallIcon(m_view, TransitionIcon);
    const QColor tint = oleColor(DesktopColor);

    // clear() deletes the old items, so current must not be used after this point; only its id and
    // position were kept.
    m_view->clear();
    QList<QTreeWidgetItem*> items;
    for (const ClipRow& r : m_rows->rows()) {
        auto* item = new QTreeWidgetItem;
        for (int c = 0; c < ColumnCount; ++c)
            item->setText(c, r.cell(c));
        item->setIcon(ColNo, r.isClip() ? clipIcon : tranIcon);
        item->setData(ColNo, IdRole, r.id);
        FileList::setTagOf(item, r.tag());
        if (r.isTransition() && r.tinted)
            for (int c = 0; c < ColumnCount; ++c)
                item->setForeground(c, tint);
        items << item;
    }
    // Items are added in row order, so items[i] lines up with m_rows->row(i), which the loop below
    // relies on.
    m_view->addTopLevelItems(items);

    int target = -1;
    for (int i = 0; i < m_rows->rowCount(); ++i) {
        if (m_rows->row(i).selected)
            items[i]->setSelected(true);
        if (currentId && m_rows->row(i).id == currentId)
            target = i;
    }
    // Example: the current row was at position 3 with id 42. If a row with id 42 now sits at index
    // 5, that row becomes current; otherwise position 3 is used, as long as at least 4 rows
    // remain.
    if (target < 0 && currentPos >= 0 && currentPos < items.size())
        target = currentPos;
    if (target >= 0)
        m_view->setCurrentItem(items[target], 0, QItemSelectionModel::NoUpdate);
    // Restores the scroll position saved before clear(), so a rebuild does not jump to the top.
    m_view->verticalScrollBar()->setValue(scroll);
    m_refreshing = false;
}

void ClipListView::takeSelection()
{
    if (m_refreshing || !m_view || !m_rows)
        return;
    QList<int> selected;
    // Collects the positions of all selected top-level items in list order and hands the whole set
    // to the model.
    for (int i = 0; i < m_view->topLevelItemCount(); ++i)
        if (m_view->topLevelItem(i)->isSelected())
            selected << i;
    m_rows->setSelection(selected);
}

} // namespace merge
