/*
 * Keeps the merge rows in one QList and emits changed() after every edit except selection. Each
 * new or moved row gets a fresh id from a counter, so a caller holding an id learns through
 * indexOfId() or setRange() that the row is gone. Moves and removals read the rows' selected
 * flags, so the selection must be set before calling them.
 */
#include "merge/ClipList.h"

namespace merge {

namespace {

// Maps a column to the ClipRow text it shows. Any column outside the seven gives nullptr, so
// cell() returns "" and setCell() changes nothing.
QString* field(ClipRow& row, int column)
{
    switch (column) {
    case ColNo: return &row.number;
    case ColName: return &row.name;
    case ColSize: return &row.size;
    case ColDuration: return &row.duration;
    case ColProgress: return &row.progress;
    case ColStart: return &row.start;
    case ColEnd: return &row.end;
    default: return nullptr;
    }
}

} // namespace

QString ClipRow::tag() const
{
    return isClip() ? path : QString::number(transition);
}

QString ClipRow::cell(int column) const
{
    // The const_cast only lets the one lookup serve both readers and writers; this pointer is only
    // read.
    const QString* f = field(const_cast<ClipRow&>(*this), column);
    return f ? *f : QString();
}

double ClipRow::seconds() const
{
    // Text that is not a number, such as a clip's "- : -", reads as 0.
    return duration.trimmed().toDouble();
}

ClipList::ClipList(QObject* parent) : QObject(parent) {}

int ClipList::indexOfRowNumber(int number) const
{
    // With 3 rows, number 1 gives index 0 and number 3 gives index 2; 0 or 4 gives -1.
    return number >= 1 && number <= rowCount() ? number - 1 : -1;
}

int ClipList::indexOfId(quint64 id) const
{
    for (int i = 0; i < rowCount(); ++i)
        if (m_rows[i].id == id)
            return i;
    return -1;
}

bool ClipList::IsInList(const QString& path) const
{
    // Letter case counts: on this system two such paths are two files.
    const QString wanted = path.trimmed();
    for (const ClipRow& r : m_rows)
        if (r.tag().trimmed() == wanted)
            return true;
    return false;
}

// Walks up from the bottom past transition rows. Rows [clip "2", transition] give 3; a list of
// only transitions gives 1.
int ClipList::nextClipNumber() const
{
    for (int i = rowCount() - 1; i >= 0; --i)
        if (m_rows[i].isClip())
            return m_rows[i].number.toInt() + 1;
    return 1;
}

int ClipList::appendClip(const QString& path, const QString& name, const QString& size,
                         const QString& lengthText)
{
    ClipRow r;
    r.kind = RowKind::Clip;
    r.number = QString::number(nextClipNumber());
    r.path = path;
    r.name = name;
    r.size = size;
    r.duration = QStringLiteral("- : -");
    r.progress = QStringLiteral("0%");
    r.start = QStringLiteral("0");
    r.end = lengthText;
    r.tinted = false;
    r.id = newId();
    m_rows.append(r);
    emit changed();
    return rowCount() - 1;
}

bool ClipList::insertTransitionBelow(int index, qint16 number, const QString& name,
                                     int lengthSeconds)
{
    if (!validIndex(index))
        return false;
    ClipRow r;
    r.kind = RowKind::Transition;
    r.name = QStringLiteral("Transaction - ") + name;
    r.duration = QString::number(lengthSeconds);
    r.transition = number;
    r.tinted = true;
    r.id = newId();
    // For the last row, index + 1 equals the size, so the transition is appended at the end.
    m_rows.insert(index + 1, r);
    emit changed();
    return true;
}

void ClipList::removeSelected()
{
    // Goes from the bottom so that each removeAt leaves the indexes still to be visited unchanged.
    for (int i = rowCount() - 1; i >= 0; --i)
        if (m_rows[i].selected)
            m_rows.removeAt(i);
    int counter = 0;
    for (ClipRow& r : m_rows)
        if (r.isClip())
            r.number = QString::number(++counter);
    emit changed();
}

void ClipList::clear()
{
    m_rows.clear();
    emit changed();
}

void ClipList::moveRow(int from, int to)
{
    // The row is copied before it is removed. The copy gets a new id, so a range write aimed at
    // the old id is refused. It stays selected, so the caller's loop still treats it as selected.
    ClipRow copy = m_rows[from];
    copy.id = newId();
    copy.tinted = false;     // the copy takes the list's default colour
    copy.selected = true;
    m_rows.removeAt(from);
    m_rows.insert(to, copy);
}

void ClipList::moveSelectedUp()
{
    bool passedUnselected = false;
    const int n = rowCount();
    // Example flags [T,F,T,T]: row 0 is the top block and stays; row 2 moves to 1, giving
    // [T,T,F,T]; row 3 moves to 2, giving [T,T,T,F].
    for (int i = 0; i < n; ++i) {
        if (!m_rows[i].selected) {
            passedUnselected = true;
            continue;
        }
        if (!passedUnselected)
            continue;       // part of the selected block at the top
        moveRow(i, i - 1);
    }
    emit changed();
}

void ClipList::moveSelectedDown()
{
    bool passedUnselected = false;
    // The mirror of moveSelectedUp, walking from the bottom.
    for (int i = rowCount() - 1; i >= 0; --i) {
        if (!m_rows[i].selected) {
            passedUnselected = true;
            continue;
        }
        if (!passedUnselected)
            continue;       // part of the selected block at the bottom
        moveRow(i, i + 1);
    }
    emit changed();
}

void ClipList::setSelected(int index, bool selected)
{
    if (validIndex(index))
        m_rows[index].selected = selected;
}

void ClipList::setSelection(const QList<int>& indexes)
{
    // Clears every flag first. Invalid indexes are skipped by setSelected, and no changed() is
    // emitted.
    for (ClipRow& r : m_rows)
        r.selected = false;
    for (int i : indexes)
        setSelected(i, true);
}

bool ClipList::setRange(quint64 id, const QString& start, const QString& end)
{
    const int i = indexOfId(id);
    if (i < 0)
        return false;
    m_rows[i].start = start;
    m_rows[i].end = end;
    emit changed();
    return true;
}

void ClipList::setCell(int index, int column, const QString& text)
{
    if (!validIndex(index))
        return;
    if (QString* f = field(m_rows[index], column)) {
        *f = text;
        emit changed();
    }
}

} // namespace merge
