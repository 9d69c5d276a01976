#pragma once
// Draws the clip list's rows in the window's report-view list and reports
// the user's selection back to the rows. Clip rows carry small icon 1 and
// transition rows small icon 5; a transition row not yet moved is drawn in
// the desktop colour.

#include "convert/FileList.h"
#include "merge/ClipList.h"

#include <QObject>
#include <QPointer>


namespace merge {

class ClipListView : public QObject
{
    Q_OBJECT
public:
    ClipListView(FileListView* view, ClipList* rows, QObject* parent = nullptr);

    FileListView* view() const { return m_view; }
    ClipList* rows() const { return m_rows; }

    // Report view and the seven columns.
    void CreateListColumns();
    // Sizes the "Name" column to its widest entry.
    void autoSizeName();

    // The row of a list item, -1 for none.
    int indexOf(const QTreeWidgetItem* item) const;
    // The row the list names as its selected one: the current item when it
    // is selected, else -1.
    int selectedIndex() const;

    // Redraws every row from the model, keeping selection, current row and scroll.
    void refresh();

private:
    void takeSelection();

    QPointer<FileListView> m_view;
    QPointer<ClipList> m_rows;
    bool m_refreshing = false;
};

} // namespace merge
