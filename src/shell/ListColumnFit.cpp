#include "ListColumnFit.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>

ListColumnFit::ListColumnFit(QTreeWidget* list, int fittedColumn)
    : QObject(list), m_list(list), m_fitted(fittedColumn)
{
    setObjectName(QStringLiteral("ListColumnFit"));
    for (int c = 0; c < list->columnCount(); ++c)
        m_least << list->columnWidth(c);
    list->setTextElideMode(Qt::ElideMiddle);
    list->viewport()->installEventFilter(this);
    // The header is the connections' context: a list being destroyed loses
    // its header before its model's last signals, which then reach nobody.
    QAbstractItemModel* model = list->model();
    QHeaderView* header = list->header();
    const auto refit = [this] { fit(); };
    connect(model, &QAbstractItemModel::rowsInserted, header, refit);
    connect(model, &QAbstractItemModel::rowsRemoved, header, refit);
    connect(model, &QAbstractItemModel::modelReset, header, refit);
    connect(model, &QAbstractItemModel::dataChanged, header,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole)
                    || roles.contains(Qt::DecorationRole) || roles.contains(Qt::FontRole))
                    cellsChanged(from, to);
            });
    fit();
}

ListColumnFit* ListColumnFit::of(const QTreeWidget* list)
{
    return list ? list->findChild<ListColumnFit*>(QStringLiteral("ListColumnFit"),
                                                  Qt::FindDirectChildrenOnly)
                : nullptr;
}

int ListColumnFit::contentWidth(int column) const
{
    int width = m_list->header()->sectionSizeHint(column);
    QAbstractItemModel* model = m_list->model();
    for (int row = 0; row < model->rowCount(); ++row)
        width = std::max(width, m_list->sizeHintForIndex(model->index(row, column)).width());
    return width;
}

void ListColumnFit::cellsChanged(const QModelIndex& from, const QModelIndex& to)
{
    // A run writes its progress several times a second: only a cell that no
    // longer fits its column (or a changed name) measures the whole list again.
    for (int row = from.row(); row <= to.row(); ++row)
        for (int c = from.column(); c <= to.column(); ++c) {
            const QModelIndex index = m_list->model()->index(row, c, from.parent());
            if (c == m_fitted || m_list->sizeHintForIndex(index).width() > m_list->columnWidth(c)) {
                fit();
                return;
            }
        }
}

void ListColumnFit::fit()
{
    if (m_fitting)
        return;
    m_fitting = true;
    const int columns = std::min<int>(m_list->columnCount(), int(m_least.size()));
    const bool hasFitted = m_fitted >= 0 && m_fitted < columns;
    // Every other column wants its given width and needs its content's; what
    // lies between is room the name may take when it needs it.
    QVector<int> want(columns, 0), need(columns, 0);
    int wanted = 0;
    int slack = 0;
    for (int c = 0; c < columns; ++c) {
        if (c == m_fitted)
            continue;
        need[c] = contentWidth(c);
        want[c] = std::max(m_least[c], need[c]);
        wanted += want[c];
        slack += want[c] - need[c];
    }
    const int view = m_list->viewport()->width();
    const int nameContent = hasFitted ? contentWidth(m_fitted) : 0;
    // Only a name longer than its given width asks the others for room.
    const bool nameNeedsRoom = hasFitted && nameContent > m_least[m_fitted];
    const int shortBy = nameNeedsRoom ? std::clamp(nameContent + wanted - view, 0, slack) : 0;
    // The others give up their spare room in proportion to it.
    int given = 0;
    int others = 0;
    int seen = 0;
    for (int c = 0; c < columns; ++c) {
        if (c == m_fitted)
            continue;
        const int spare = want[c] - need[c];
        seen += spare;
        const int cut = slack ? int(qint64(shortBy) * seen / slack) - given : 0;
        given += cut;
        const int width = want[c] - cut;
        if (m_list->columnWidth(c) != width)
            m_list->setColumnWidth(c, width);
        others += width;
    }
    if (hasFitted) {
        const int room = view - others;
        const int width = std::max(m_least[m_fitted], std::min(nameContent, room));
        if (m_list->columnWidth(m_fitted) != width)
            m_list->setColumnWidth(m_fitted, width);
    }
    m_fitting = false;
}

bool ListColumnFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_list->viewport())
        return false;
    if (event->type() == QEvent::Resize) {
        fit();
    } else if (event->type() == QEvent::ToolTip) {
        // A shortened cell shows its whole text on hover.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_list->indexAt(help->pos());
        if (index.isValid() && index.column() == m_fitted
            && m_list->sizeHintForIndex(index).width() > m_list->columnWidth(m_fitted)) {
            QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(),
                               m_list->viewport(), m_list->visualRect(index));
            return true;
        }
    }
    return false;
}
