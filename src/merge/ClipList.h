#pragma once
// The merge window's clip list as plain rows, read top to bottom as the
// whole input of the merge job: clip rows (a media file with a start and an
// end second) and transition rows (the effect that joins the clip above to
// the clip below). The list widget draws these rows and reports the user's
// selection back; every editing rule lives here.
//
// Indexes are 0-based throughout; the window's remembered row (SelectedRow)
// is 1-based and is turned into an index with indexOfRowNumber().

#include <QList>
#include <QObject>
#include <QString>

namespace merge {

enum class RowKind { Clip, Transition };

// Small icons of the two kinds; the kind is told by the icon alone.
constexpr int ClipIcon = 1;
constexpr int TransitionIcon = 5;

// The seven columns of the list.
enum Column { ColNo, ColName, ColSize, ColDuration, ColProgress, ColStart, ColEnd };
constexpr int ColumnCount = 7;

struct ClipRow {
    RowKind kind = RowKind::Clip;
    QString number;         // column 0: the clip number as digits; "" on a transition row
    QString path;           // clip: the file's full path (the row's Tag)
    QString name;           // column 1: clip: file name with extension;
                            //   transition: "Transaction - " & the transition's name
    QString size;           // column 2: clip: size text
    QString duration;       // column 3: clip "- : -" (later minutes " : " seconds);
                            //   transition: its length in whole seconds, as text
    QString progress;       // column 4: clip "0%"
    QString start;          // column 5: clip start second, as text
    QString end;            // column 6: clip end second, as text
    qint16 transition = -1; // transition: its number in the engine's Transitions (the Tag)
    bool selected = false;  // selected in the list
    bool tinted = true;     // transition rows are drawn in the desktop colour until moved
    quint64 id = 0;         // this row's identity; a moved row is a new row

    bool isClip() const { return kind == RowKind::Clip; }
    bool isTransition() const { return kind == RowKind::Transition; }
    int icon() const { return isClip() ? ClipIcon : TransitionIcon; }
    // The Tag: the clip's path, or the transition number as text.
    QString tag() const;
    // The text of one column.
    QString cell(int column) const;
    // A transition's length in seconds as the merge job reads it (column 3).
    double seconds() const;
};

class ClipList : public QObject
{
    Q_OBJECT
public:
    explicit ClipList(QObject* parent = nullptr);

    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const ClipRow& row(int index) const { return m_rows.at(index); }
    const QList<ClipRow>& rows() const { return m_rows; }
    bool validIndex(int index) const { return index >= 0 && index < rowCount(); }
    // A 1-based row number (SelectedRow, the picker's row) as an index; -1
    // when it names no row (0, negative, or past the end of the list).
    int indexOfRowNumber(int number) const;
    // The row with this identity; -1 once it was removed or moved.
    int indexOfId(quint64 id) const;
    // ItemCount: the number of rows, clip and transition rows together.
    QString ItemCount() const { return QString::number(rowCount()); }

    // Whether some row's Tag equals the path, both trimmed (transition rows
    // compare their number). Letter case counts, as it does for file names here.
    bool IsInList(const QString& path) const;
    // The number a clip appended now would get: 1 on an empty list; after a
    // clip row its number + 1; after a transition row the number of the
    // nearest clip row above + 1, or 1 when none.
    int nextClipNumber() const;
    // Appends a clip row numbered by nextClipNumber(): start "0", end the
    // length text, duration "- : -", progress "0%". Returns its index.
    int appendClip(const QString& path, const QString& name, const QString& size,
                   const QString& lengthText);
    // Inserts a transition row directly below the row at `index` (text "",
    // name "Transaction - " & name, duration the length as text, Tag the
    // number). False, with nothing changed, when `index` names no row.
    bool insertTransitionBelow(int index, qint16 number, const QString& name, int lengthSeconds);

    // Removes every selected row, then numbers the clip rows 1..n in list
    // order; transition rows keep their empty text.
    void removeSelected();
    void clear();

    // Move the selected rows one place up / down. A selected block at the
    // top (bottom) stays; every other selected row trades places with the
    // row above (below) it. Nothing is renumbered.
    void moveSelectedUp();
    void moveSelectedDown();

    // Selection (kept in sync with the list widget).
    void setSelected(int index, bool selected);
    void setSelection(const QList<int>& indexes);

    // The range picker's write: columns 5 and 6 of the row with this
    // identity. False when that row is gone (removed or moved).
    bool setRange(quint64 id, const QString& start, const QString& end);
    // Any one column of a row (the merge job writes the duration column).
    void setCell(int index, int column, const QString& text);

signals:
    // Rows were added, removed, moved or rewritten; selection changes made
    // through setSelected/setSelection are not reported.
    void changed();

private:
    // Moves row `from` to `to` as the list widget does it: a copy of the
    // row's texts, Tag and icon takes the new place and the old row goes.
    void moveRow(int from, int to);
    quint64 newId() { return ++m_lastId; }

    QList<ClipRow> m_rows;
    quint64 m_lastId = 0;
};

} // namespace merge
