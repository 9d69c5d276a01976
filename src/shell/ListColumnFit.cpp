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
    int others = 0;
    for (int c = 0; c < columns; ++c) {
        if (c == m_fitted)
            continue;
        const int width = std::max(m_least[c], contentWidth(c));
        if (m_list->columnWidth(c) != width)
            m_list->setColumnWidth(c, width);
        others += width;
    }
    if (m_fitted >= 0 && m_fitted < columns) {
        const int room = m_list->viewport()->width() - others;
        const int width = std::max(m_least[m_fitted], std::min(contentWidth(m_fitted), room));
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
