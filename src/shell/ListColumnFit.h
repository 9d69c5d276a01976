#pragma once
// Keeps a report list's columns inside the list. Every column is at least as
// wide as its title and its widest cell, so numbers, sizes, times and
// progress texts show whole, and as wide as the width it was given while the
// name does not need that room; one column (the file name) takes the room
// that is left, down to the width it was given. Its longer cells are
// shortened in the middle and show their whole text on hover.
// The columns follow every added row, every changed cell and the list's size.

#include <QModelIndex>
#include <QObject>
#include <QVector>

class QTreeWidget;

class ListColumnFit : public QObject
{
    Q_OBJECT
public:
    // Takes the list's present column widths as the least they get; make
    // the columns first. The fitter belongs to the list.
    ListColumnFit(QTreeWidget* list, int fittedColumn);

    // The fitter of a list, if it has one.
    static ListColumnFit* of(const QTreeWidget* list);

    void fit();
    int fittedColumn() const { return m_fitted; }
    // The width a column's title and cells need.
    int contentWidth(int column) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cellsChanged(const QModelIndex& from, const QModelIndex& to);

    QTreeWidget* m_list;
    int m_fitted;
    QVector<int> m_least;
    bool m_fitting = false;
};
