// The clip list's rows as tables: numbering after adds and removes, moves of
// single and multiple selections, the top and bottom limits, transition rows
// kept where the moves and removes leave them, row identity for the picker.
#include "merge/ClipList.h"

#include <gtest/gtest.h>

using merge::ClipList;
using merge::ClipRow;

namespace {

void addClip(ClipList& list, const QString& letter)
{
    list.appendClip(QStringLiteral("/media/") + letter + QStringLiteral(".avi"),
                    letter + QStringLiteral(".avi"), QStringLiteral("1 KB"),
                    QStringLiteral("12.5"));
}

// A list written as a compact text: clips by letter, transitions as "T"
// followed by their number; a '*' marks a selected row. "a* T3 b c*".
// A leading transition is made the way a user gets one: moved to the top.
void build(ClipList& list, const QString& rows)
{
    const QStringList words = rows.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<int> selected;
    bool leading = false;
    for (const QString& word : words) {
        const bool sel = word.endsWith(QLatin1Char('*'));
        const QString w = sel ? word.chopped(1) : word;
        if (w.startsWith(QLatin1Char('T'))) {
            if (list.isEmpty()) {
                leading = true;
                addClip(list, QStringLiteral("~"));
            }
            ASSERT_TRUE(list.insertTransitionBelow(list.rowCount() - 1, qint16(w.mid(1).toInt()),
                                                   QStringLiteral("Wheel"), 2));
        } else {
            addClip(list, w);
        }
        if (sel)
            selected << list.rowCount() - 1;
    }
    if (leading) {
        // "~ T b ..." -> "T ~ b ..." -> drop the scratch clip "~".
        list.setSelection({1});
        list.moveSelectedUp();
        list.setSelection({1});
        list.removeSelected();
        for (int& i : selected)
            --i;
    }
    list.setSelection(selected);
}

// The list back in the same compact text, selection marks included.
QString order(const ClipList& list)
{
    QStringList words;
    for (const ClipRow& r : list.rows()) {
        QString w = r.isClip() ? r.name.chopped(4) : QStringLiteral("T") + QString::number(r.transition);
        if (r.selected)
            w += QLatin1Char('*');
        words << w;
    }
    return words.join(QLatin1Char(' '));
}

// Column 0 of every row, "-" for an empty text.
QString numbers(const ClipList& list)
{
    QStringList out;
    for (const ClipRow& r : list.rows())
        out << (r.number.isEmpty() ? QStringLiteral("-") : r.number);
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(ClipList, NewClipRowsHoldTheirColumnsAndTag)
{
    ClipList list;
    list.appendClip(QStringLiteral("/v/Holiday.MP4"), QStringLiteral("Holiday.MP4"),
                    QStringLiteral("2.5 MB"), QStringLiteral("7"));
    const ClipRow& r = list.row(0);
    EXPECT_TRUE(r.isClip());
    EXPECT_EQ(r.icon(), merge::ClipIcon);
    EXPECT_EQ(r.tag(), QStringLiteral("/v/Holiday.MP4"));
    const QStringList cells{"1", "Holiday.MP4", "2.5 MB", "- : -", "0%", "0", "7"};
    for (int c = 0; c < merge::ColumnCount; ++c)
        EXPECT_EQ(r.cell(c), cells[c]) << "column " << c;
    EXPECT_FALSE(r.tinted);
    EXPECT_EQ(list.ItemCount(), QStringLiteral("1"));
}

TEST(ClipList, TransitionRowsHoldTheirColumnsAndNumber)
{
    ClipList list;
    build(list, "a b");
    ASSERT_TRUE(list.insertTransitionBelow(0, 2, QStringLiteral("Wide Narrow Down"), 3));
    ASSERT_EQ(order(list), QStringLiteral("a T2 b"));
    const ClipRow& t = list.row(1);
    EXPECT_TRUE(t.isTransition());
    EXPECT_EQ(t.icon(), merge::TransitionIcon);
    EXPECT_EQ(t.tag(), QStringLiteral("2"));
    EXPECT_EQ(t.cell(merge::ColNo), QString());
    EXPECT_EQ(t.cell(merge::ColName), QStringLiteral("Transaction - Wide Narrow Down"));
    EXPECT_EQ(t.cell(merge::ColDuration), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(t.seconds(), 3.0);
    for (int c : {merge::ColSize, merge::ColProgress, merge::ColStart, merge::ColEnd})
        EXPECT_TRUE(t.cell(c).isEmpty()) << "column " << c;
    EXPECT_TRUE(t.tinted);

    // "Add" with nothing chosen: number -1 and an empty name.
    ASSERT_TRUE(list.insertTransitionBelow(2, -1, QString(), 2));
    EXPECT_EQ(list.row(3).tag(), QStringLiteral("-1"));
    EXPECT_EQ(list.row(3).name, QStringLiteral("Transaction - "));
}

TEST(ClipList, TransitionBelowNoRowChangesNothing)
{
    ClipList list;
    build(list, "a b");
    for (int index : {-1, 2, 7})
        EXPECT_FALSE(list.insertTransitionBelow(index, 1, QStringLiteral("Eye"), 2)) << index;
    EXPECT_EQ(order(list), QStringLiteral("a b"));
}

// Numbering: a clip added after the current rows, after removes and moves.
TEST(ClipList, Numbering)
{
    struct Case {
        const char* start;   // the list before
        const char* action;  // "up", "down", "remove" or "" before the add
        const char* numbers; // column 0 after the action and one more clip "z"
    };
    const Case cases[] = {
        {"", "", "1"},
        {"a b", "", "1 2 3"},
        {"a b T1", "", "1 2 - 3"},                 // after a transition: the clip above + 1
        {"a T1* b", "down", "1 2 - 3"},            // transition moved to the bottom
        {"T4", "", "- 1"},                         // no clip above the transition
        {"a b c*", "up", "1 3 2 3"},               // moves renumber nothing: numbers repeat
        {"a T1 b* c", "remove", "1 - 2 3"},        // only clip rows are counted
        {"a* T1 b*", "remove", "- 1"},
        {"a* b* c*", "remove", "1"},
        {"a b* T1 c d*", "remove", "1 - 2 3"},
    };
    for (const Case& c : cases) {
        ClipList list;
        build(list, QString::fromLatin1(c.start));
        const QString action = QString::fromLatin1(c.action);
        if (action == "up")
            list.moveSelectedUp();
        else if (action == "down")
            list.moveSelectedDown();
        else if (action == "remove")
            list.removeSelected();
        addClip(list, QStringLiteral("z"));
        EXPECT_EQ(numbers(list), QString::fromLatin1(c.numbers)) << c.start << " / " << c.action;
        EXPECT_EQ(list.ItemCount(), QString::number(list.rowCount()));
    }
}

TEST(ClipList, RemoveRenumbersClipRowsOnly)
{
    ClipList list;
    build(list, "a T1 b* c");
    list.removeSelected();
    EXPECT_EQ(order(list), QStringLiteral("a T1 c"));
    EXPECT_EQ(numbers(list), QStringLiteral("1 - 2"));
    // Nothing selected: nothing goes, the numbers are written afresh.
    ClipList moved;
    build(moved, "a b c*");
    moved.moveSelectedUp();
    moved.setSelection({});
    moved.removeSelected();
    EXPECT_EQ(numbers(moved), QStringLiteral("1 2 3"));
}

// Moves: the selected block at the edge stays, every other selected row
// trades places with its neighbour; transitions move like any row.
TEST(ClipList, Moves)
{
    struct Case {
        const char* start;
        bool up;
        const char* after;
    };
    const Case cases[] = {
        {"a* b c*", true, "a* c* b"},          // row 1 stays, row 3 moves to place 2
        {"a b c*", true, "a c* b"},
        {"a* b c", true, "a* b c"},            // top limit
        {"a* b* c", true, "a* b* c"},          // a block at the top stays whole
        {"a b* c*", true, "b* c* a"},          // a block moves together
        {"a* b* c d*", true, "a* b* d* c"},
        {"a b c*", false, "a b c*"},           // bottom limit
        {"a b* c*", false, "a b* c*"},
        {"a* b c", false, "b a* c"},
        {"a* b* c d", false, "c a* b* d"},
        {"a* b c*", false, "b a* c*"},
        {"a*", true, "a*"},
        {"a*", false, "a*"},
        {"", true, ""},
        {"a b c", true, "a b c"},              // nothing selected
        {"a T1* b", true, "T1* a b"},          // a transition can reach the top
        {"a T1* b", false, "a b T1*"},         // ... or the bottom
        {"a* T1 b*", false, "T1 a* b*"},
        {"a T1 b c*", true, "a T1 c* b"},      // a transition not passed stays put
        {"a T3 b T4 c*", true, "a T3 b c* T4"},
        {"a* T3 b* c", false, "T3 a* c b*"},
    };
    for (const Case& c : cases) {
        ClipList list;
        build(list, QString::fromLatin1(c.start));
        int changed = 0;
        QObject::connect(&list, &ClipList::changed, [&changed] { ++changed; });
        c.up ? list.moveSelectedUp() : list.moveSelectedDown();
        EXPECT_EQ(order(list), QString::fromLatin1(c.after)) << c.start << (c.up ? " up" : " down");
        EXPECT_EQ(changed, 1);
    }
}

TEST(ClipList, RepeatedMovesStopAtTheEdges)
{
    ClipList list;
    build(list, "a b c d*");
    for (int i = 0; i < 5; ++i)
        list.moveSelectedUp();
    EXPECT_EQ(order(list), QStringLiteral("d* a b c"));
    for (int i = 0; i < 5; ++i)
        list.moveSelectedDown();
    EXPECT_EQ(order(list), QStringLiteral("a b c d*"));
    EXPECT_EQ(numbers(list), QStringLiteral("1 2 3 4"));
}

TEST(ClipList, AMovedRowCarriesItsCellsButNotItsColour)
{
    ClipList list;
    build(list, "a b");
    list.insertTransitionBelow(0, 40, QStringLiteral("Wheel"), 3);
    list.setCell(0, merge::ColStart, QStringLiteral("5"));
    list.setSelection({1});
    const ClipRow before = list.row(1);
    list.moveSelectedUp();
    const ClipRow& after = list.row(0);
    for (int c = 0; c < merge::ColumnCount; ++c)
        EXPECT_EQ(after.cell(c), before.cell(c)) << "column " << c;
    EXPECT_EQ(after.tag(), QStringLiteral("40"));
    EXPECT_EQ(after.icon(), merge::TransitionIcon);
    EXPECT_FALSE(after.tinted);
    EXPECT_EQ(list.row(1).start, QStringLiteral("5"));   // clip a, pushed down, kept its range
}

// The picker's write reaches its own row while it is there, wherever other
// rows have moved it, and nowhere once it was removed or moved itself.
TEST(ClipList, RangeWritesFollowTheRowIdentity)
{
    ClipList list;
    build(list, "a b c");
    const quint64 idA = list.row(0).id, idB = list.row(1).id, idC = list.row(2).id;

    list.setSelection({2});
    list.moveSelectedUp();          // c moved: a new row; b shifted to place 3
    EXPECT_EQ(list.indexOfId(idC), -1);
    EXPECT_FALSE(list.setRange(idC, "1", "2"));
    EXPECT_EQ(list.indexOfId(idB), 2);
    EXPECT_TRUE(list.setRange(idB, "1", "2"));
    EXPECT_EQ(list.row(2).name, QStringLiteral("b.avi"));
    EXPECT_EQ(list.row(2).start, QStringLiteral("1"));
    EXPECT_EQ(list.row(2).end, QStringLiteral("2"));

    list.setSelection({0});
    list.removeSelected();
    EXPECT_FALSE(list.setRange(idA, "3", "4"));
    EXPECT_EQ(order(list), QStringLiteral("c b"));
    for (const ClipRow& r : list.rows())
        EXPECT_NE(r.start, QStringLiteral("3"));
}

TEST(ClipList, RowNumbersPastTheEndNameNoRow)
{
    ClipList list;
    build(list, "a b c");
    EXPECT_EQ(list.indexOfRowNumber(0), -1);
    EXPECT_EQ(list.indexOfRowNumber(1), 0);
    EXPECT_EQ(list.indexOfRowNumber(3), 2);
    list.setSelection({1, 2});
    list.removeSelected();
    EXPECT_EQ(list.indexOfRowNumber(3), -1);   // remembered row 3 after the remove
    EXPECT_EQ(list.indexOfRowNumber(-2), -1);
}

TEST(ClipList, IsInListIgnoresBlanksButNotLetterCase)
{
    ClipList list;
    list.appendClip(QStringLiteral("/Media/Clip.AVI"), QStringLiteral("Clip.AVI"), {}, "1");
    list.insertTransitionBelow(0, 7, QStringLiteral("Wheel"), 2);
    EXPECT_TRUE(list.IsInList(QStringLiteral("  /Media/Clip.AVI ")));
    // Two names that differ in case are two files here.
    EXPECT_FALSE(list.IsInList(QStringLiteral("/media/clip.avi")));
    EXPECT_FALSE(list.IsInList(QStringLiteral("/Media/Clip2.AVI")));
    EXPECT_TRUE(list.IsInList(QStringLiteral("7")));     // transition rows compare their number
    list.clear();
    EXPECT_FALSE(list.IsInList(QStringLiteral("/Media/Clip.AVI")));
    EXPECT_EQ(list.ItemCount(), QStringLiteral("0"));
}
