// The merge job's timeline over plain rows, against the recording engine;
// the transition length rules; AddTran's checks in order.
#include "FakeVideoEdit.h"

#include "merge/AddTran.h"
#include "merge/MergeTimeline.h"
#include "RecordingMessageService.h"

#include <gtest/gtest.h>
#include <ostream>

static void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
static void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(" | ").toStdString(); }

namespace {

MergeRow A() { return MergeRow::clip("/m/a.mp4", "0", "10"); }
MergeRow B() { return MergeRow::clip("/m/b.mp4", "5", "12.5"); }
MergeRow C() { return MergeRow::clip("/m/c.mp4", "0", "7"); }
MergeRow T(int number, const QString& seconds = "2") { return MergeRow::tran(number, seconds); }

const QString plainA = "AddVideoClip(/m/a.mp4,0,10,0)";
const QString plainAudioA = "AddAudioClip(/m/a.mp4,0,10)";
const QString plainB = "AddVideoClip(/m/b.mp4,5,12.5,0)";
const QString plainAudioB = "AddAudioClip(/m/b.mp4,5,12.5)";
const QString plainC = "AddVideoClip(/m/c.mp4,0,7,0)";
const QString plainAudioC = "AddAudioClip(/m/c.mp4,0,7)";

struct Case
{
    const char* name;
    QList<MergeRow> rows;
    QStringList calls;
    AssemblyResult::Outcome outcome;
    int clipCount;
};

TEST(MergeTimeline, RowsBecomeTheseEngineCalls)
{
    const std::vector<Case> cases = {
        {"three clips, no transitions", {A(), B(), C()},
         {plainA, plainAudioA, plainB, plainAudioB, plainC, plainAudioC},
         AssemblyResult::Ready, 3},
        {"A, T, B", {A(), T(3, "2"), B()},
         {"AddVideoClipWithTransition(/m/a.mp4,0,10,0,3,2)",
          "AddAudioClipWithTransition(/m/a.mp4,0,10,2)",
          "AddVideoClipWithTransition(/m/b.mp4,5,12.5,0,-1,2)",
          "AddAudioClipWithTransition(/m/b.mp4,5,12.5,0)"},
         AssemblyResult::Ready, 2},
        {"A, B, T, C", {A(), B(), T(7, "3"), C()},
         {plainA, plainAudioA,
          "AddVideoClipWithTransition(/m/b.mp4,5,12.5,0,7,3)",
          "AddAudioClipWithTransition(/m/b.mp4,5,12.5,3)",
          "AddVideoClipWithTransition(/m/c.mp4,0,7,0,-1,3)",
          "AddAudioClipWithTransition(/m/c.mp4,0,7,0)"},
         AssemblyResult::Ready, 3},
        {"A, T, B, T, C: B goes into the second", {A(), T(1, "1"), B(), T(2, "4"), C()},
         {"AddVideoClipWithTransition(/m/a.mp4,0,10,0,1,1)",
          "AddAudioClipWithTransition(/m/a.mp4,0,10,1)",
          "AddVideoClipWithTransition(/m/b.mp4,5,12.5,0,2,4)",
          "AddAudioClipWithTransition(/m/b.mp4,5,12.5,4)",
          "AddVideoClipWithTransition(/m/c.mp4,0,7,0,-1,4)",
          "AddAudioClipWithTransition(/m/c.mp4,0,7,0)"},
         AssemblyResult::Ready, 3},
        {"a transition row first", {T(5, "2"), A(), B()},
         {"AddVideoClipWithTransition(/m/a.mp4,0,10,0,-1,2)",
          "AddAudioClipWithTransition(/m/a.mp4,0,10,0)", plainB, plainAudioB},
         AssemblyResult::Ready, 2},
        {"a transition row last", {A(), B(), T(5, "2")},
         {plainA, plainAudioA, "AddVideoClipWithTransition(/m/b.mp4,5,12.5,0,5,2)",
          "AddAudioClipWithTransition(/m/b.mp4,5,12.5,2)"},
         AssemblyResult::Ready, 2},
        // No effect chosen: a cut in picture and in sound, so both keep one length.
        {"-1 between two clips", {A(), T(-1, "2"), B()},
         {plainA, plainAudioA, plainB, plainAudioB}, AssemblyResult::Ready, 2},
        {"-1 first", {T(-1, "2"), A(), B()},
         {plainA, plainAudioA, plainB, plainAudioB}, AssemblyResult::Ready, 2},
        {"one clip", {A()}, {plainA, plainAudioA}, AssemblyResult::TooFewClips, 1},
        {"one clip and a transition", {A(), T(2)},
         {"AddVideoClipWithTransition(/m/a.mp4,0,10,0,2,2)",
          "AddAudioClipWithTransition(/m/a.mp4,0,10,2)"},
         AssemblyResult::TooFewClips, 1},
        {"only transitions", {T(1), T(2)}, {}, AssemblyResult::TooFewClips, 0},
        {"no rows", {}, {}, AssemblyResult::TooFewClips, 0},
    };
    for (const Case& c : cases) {
        FakeVideoEdit engine;
        const AssemblyResult r = AssembleTimeline(engine, c.rows);
        EXPECT_EQ(engine.calls, c.calls) << c.name;
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.clipCount, c.clipCount) << c.name;
    }
}

TEST(MergeTimeline, ARefusedAddStopsWithItsBox)
{
    {
        FakeVideoEdit engine;
        engine.addVideoResult = false;
        const AssemblyResult r = AssembleTimeline(engine, {A(), T(3), B()});
        // The sound of a refused picture is never added.
        EXPECT_EQ(engine.calls, QStringList{"AddVideoClipWithTransition(/m/a.mp4,0,10,0,3,2)"});
        EXPECT_EQ(r.outcome, AssemblyResult::VideoRefused);
        EXPECT_EQ(r.message(), "Wrong Video File Format!");
        EXPECT_EQ(r.icon(), int(MessageService::NoIcon));
        EXPECT_EQ(r.row, 1);
    }
    {
        FakeVideoEdit engine;
        engine.addAudioResult = false;
        const AssemblyResult r = AssembleTimeline(engine, {A(), B()});
        EXPECT_EQ(engine.calls, (QStringList{plainA, plainAudioA}));
        EXPECT_EQ(r.outcome, AssemblyResult::AudioRefused);
        EXPECT_EQ(r.message(), "Wrong Audio File Format!");
    }
    {
        FakeVideoEdit engine;
        const AssemblyResult r = AssembleTimeline(engine, {A()});
        EXPECT_EQ(r.message(), "Please select at least two items.");
        EXPECT_EQ(r.icon(), int(MessageService::Information));
    }
}

TEST(MergeTimeline, ARangeThatIsNoNumberIsReportedWithItsRow)
{
    // Earlier, such a clip silently took the range of the clip before it.
    for (const auto& [start, end] : {std::pair<QString, QString>{"abc", "10"}, {"0", ""},
                                     {"1,5", "9"}, {"0", "nan"}}) {
        FakeVideoEdit engine;
        const AssemblyResult r =
            AssembleTimeline(engine, {A(), T(2), MergeRow::clip("/m/x.mp4", start, end), C()});
        EXPECT_EQ(r.outcome, AssemblyResult::BadRange) << start.toStdString();
        EXPECT_EQ(r.row, 3);
        EXPECT_EQ(r.message(), "The start or end time in row 3 is not a number.");
        EXPECT_EQ(engine.count("AddVideoClip(/m/x.mp4"), 0);
        EXPECT_EQ(engine.count("AddVideoClipWithTransition(/m/x.mp4"), 0);
    }
    FakeVideoEdit engine;
    const AssemblyResult r = AssembleTimeline(engine, {A(), T(2, "x"), B()});
    EXPECT_EQ(r.outcome, AssemblyResult::BadTransition);
    EXPECT_EQ(r.row, 2);
    EXPECT_TRUE(engine.calls.isEmpty());
}

// Every transition the render will not draw as asked is named before it
// starts: one too long for its clips, one with no clip after it, and one
// with no clip right above it (at the top, or below another transition),
// which was once passed over without a word.
TEST(MergeTimeline, TransitionsLeftOutOrShortenedAreNamedInListOrder)
{
    const QStringList names = {"Fade", "Wipe", "Circle", "Heart"};
    const QString head =
        "These transitions cannot have their length, as a clip beside them is too short or "
        "missing:\n";
    const QString tail = "\n\nDo you want to go on with these lengths? Choose No to go back to the list.";
    struct TextCase
    {
        const char* name;
        QList<MergeRow> rows;
        QList<TimelineTransition> planned;   // the engine's answer for those rows
        QStringList lines;                    // empty: no question at all
    };
    const TextCase cases[] = {
        {"every transition fits", {A(), T(2), B()}, {{0, 2, 2, false}}, {}},
        {"too long", {A(), T(2, "9"), B()}, {{0, 9, 7.5, true}},
         {"Row 2 \"Circle\" between a.mp4 and b.mp4: 9 s asked, it gets 7.5 s"}},
        {"at the end", {A(), B(), T(3)}, {{1, 2, 0, true}},
         {"Row 3 \"Heart\" after b.mp4: no clip follows, so it is left out"}},
        {"at the top", {T(1), A(), B()}, {},
         {"Row 1 \"Wipe\" before a.mp4: no clip comes before it, so it is left out"}},
        {"below another transition", {A(), T(0), T(3), B()}, {{0, 2, 2, false}},
         {"Row 3 \"Heart\" before b.mp4: no clip comes before it, so it is left out"}},
        {"top and end, told in list order", {T(1), T(2), A(), B(), T(3)}, {{1, 2, 0, true}},
         {"Row 1 \"Wipe\" before a.mp4: no clip comes before it, so it is left out",
          "Row 2 \"Circle\" before a.mp4: no clip comes before it, so it is left out",
          "Row 5 \"Heart\" after b.mp4: no clip follows, so it is left out"}},
        {"a row of no effect is a plain cut anywhere", {T(-1), A(), B()}, {}, {}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = ShortenedTransitionsText(c.rows, c.planned, names);
        EXPECT_EQ(text, c.lines.isEmpty() ? QString() : head + c.lines.join('\n') + tail);
    }
}

// The job that adds the clips tells what it did with each transition row,
// and the question tells that: a row is named as left out exactly when the
// engine got no transition from it, with the effect the engine would have
// got. Tags are read by the job's own reading ("-1.0" is none chosen, "2.0"
// is effect 2), which the question once read differently.
TEST(MergeTimeline, TheJobReportsEachTransitionRowAndTheQuestionTellsIt)
{
    using F = TransitionRowReport;
    const auto tag = [](const char* number) { return MergeRow{true, number, {}, {}, "2"}; };
    const QList<MergeRow> rows = {T(1), A(), T(2), B(), tag("-1.0"), T(3), C(), tag("0.0")};
    FakeVideoEdit engine;
    const AssemblyResult built = AssembleTimeline(engine, rows);
    ASSERT_EQ(built.outcome, AssemblyResult::Ready);
    // The engine got effect 2 out of a.mp4, a cut after b.mp4 and effect 0
    // out of c.mp4, the last clip.
    EXPECT_EQ(engine.calls,
              (QStringList{"AddVideoClipWithTransition(/m/a.mp4,0,10,0,2,2)",
                           "AddAudioClipWithTransition(/m/a.mp4,0,10,2)", plainB, plainAudioB,
                           "AddVideoClipWithTransition(/m/c.mp4,0,7,0,0,2)",
                           "AddAudioClipWithTransition(/m/c.mp4,0,7,2)"}));
    struct Want { int row; F::Fate fate; int number, clip; QString before, after; };
    const std::vector<Want> want = {
        {1, F::NoClipBefore, 1, -1, "", "/m/a.mp4"},
        {3, F::Joins, 2, 0, "/m/a.mp4", "/m/b.mp4"},
        {5, F::PlainCut, -1, -1, "", "/m/c.mp4"},
        {6, F::NoClipBefore, 3, -1, "", "/m/c.mp4"},
        {8, F::NoClipAfter, 0, 2, "/m/c.mp4", ""},
    };
    ASSERT_EQ(built.transitionRows.size(), qsizetype(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        const TransitionRowReport& r = built.transitionRows.at(qsizetype(i));
        SCOPED_TRACE(want[i].row);
        EXPECT_EQ(r.row, want[i].row);
        EXPECT_EQ(r.fate, want[i].fate);
        EXPECT_EQ(r.number, want[i].number);
        EXPECT_EQ(r.clip, want[i].clip);
        EXPECT_EQ(r.before, want[i].before);
        EXPECT_EQ(r.after, want[i].after);
    }

    // The engine shortens the one it draws; the question names it and the
    // three left out, and passes over the plain cut.
    const QList<TimelineTransition> planned = {{0, 2, 1.5, true}, {2, 2, 0, true}};
    const QString expected =
        "These transitions cannot have their length, as a clip beside them is too short or "
        "missing:\n"
        "Row 1 \"Wipe\" before a.mp4: no clip comes before it, so it is left out\n"
        "Row 3 \"Circle\" between a.mp4 and b.mp4: 2 s asked, it gets 1.5 s\n"
        "Row 6 \"Heart\" before c.mp4: no clip comes before it, so it is left out\n"
        "Row 8 \"Fade\" after c.mp4: no clip follows, so it is left out\n\n"
        "Do you want to go on with these lengths? Choose No to go back to the list.";
    const QStringList names = {"Fade", "Wipe", "Circle", "Heart"};
    EXPECT_EQ(ShortenedTransitionsText(built, planned, names), expected);
    EXPECT_EQ(ShortenedTransitionsText(rows, planned, names), expected);
}

TEST(TransitionLength, RoundsToWholeSecondsOf1To32767AndRefusesTheRestNamingTheRange)
{
    // Halves go to the even second; a whole number past the row's 16-bit
    // limit is refused by a box that names the range (32768 was once told
    // it was no whole number).
    const std::vector<std::pair<QString, int>> good = {
        {"2", 2}, {" 3 ", 3}, {"1", 1}, {"2.0", 2}, {"2.5", 2}, {"3.5", 4}, {"0.6", 1},
        {"32767", 32767}, {"32767.4", 32767}};
    for (const auto& [text, want] : good) {
        qint16 s = -5;
        EXPECT_TRUE(TransitionLength(text, s)) << text.toStdString();
        EXPECT_EQ(s, want) << text.toStdString();
    }
    for (const QString text : {"", "abc", "0", "0.5", "-1", "-3", "32768", "40000", "99999",
                               "32767.5", "1e9", "inf", "2 s"}) {
        qint16 s = 7;
        EXPECT_FALSE(TransitionLength(text, s)) << text.toStdString();
        EXPECT_EQ(s, 7) << text.toStdString();
    }
    EXPECT_EQ(transitionLengthRefusal(),
              "The duration must be a whole number of seconds from 1 to 32767.");
}

// The merge list as AddTran sees it: 'c' a clip row, 't' a transition row.
struct Rows : TransitionRows
{
    QString kinds;
    QStringList inserted;
    int rowCount() const override { return int(kinds.size()); }
    bool isTransitionRow(int row) const override { return kinds.at(row - 1) == 't'; }
    void insertTransitionRow(int row, int number, const QString& name, int seconds) override
    {
        kinds.insert(row - 1, 't');
        inserted << QStringLiteral("%1:%2:%3:%4").arg(row).arg(number).arg(name).arg(seconds);
    }
};

struct Chooser : TransitionChooser
{
    bool add = true;
    int number = 2;
    QString name = "Wide Narrow Down";
    QString length = "3";
    int calls = 0;
    QStringList names;
    bool choose(const QStringList& n, int& num, QString& nm, QString& len) override
    {
        ++calls;
        names = n;
        if (!add)
            return false;
        num = number;
        nm = name;
        len = length;
        return true;
    }
};

TEST(AddTran, ChecksRunInOrderEachWithItsBox)
{
    const QString select = "Please select the video file that you want to add a transaction for.";
    const QString empty = "You must add at least one item to add transaction";
    const QString between = "You can only add transaction between the video files.";
    const QString one = "You can't add more than one transaction for the same file.";
    struct Check
    {
        int selected;
        QString kinds;
        QString text;
        MessageService::Icon icon;
    };
    const std::vector<Check> checks = {
        {0, "", select, MessageService::Information},     // never clicked, even when empty
        {0, "ccc", select, MessageService::Information},
        {4, "", empty, MessageService::Information},      // clicked, then cleared
        {3, "ccc", between, MessageService::Information}, // the last row
        {3, "ctc", between, MessageService::Information},
        {2, "ctc", one, MessageService::NoIcon},          // a transition row
        {1, "ctc", one, MessageService::NoIcon},          // a clip that has one already
        {5, "ccc", select, MessageService::Information},  // a row removed since the click
    };
    for (const Check& c : checks) {
        RecordingMessageService boxes;
        Rows rows;
        rows.kinds = c.kinds;
        Chooser chooser;
        EXPECT_FALSE(AddTran(c.selected, rows, {"X"}, chooser));
        ASSERT_EQ(boxes.boxes.size(), 1) << c.selected << c.kinds.toStdString();
        EXPECT_EQ(boxes.boxes[0].text, c.text);
        EXPECT_EQ(boxes.boxes[0].icon, c.icon);
        EXPECT_EQ(boxes.boxes[0].buttons, MessageService::Ok);
        EXPECT_EQ(chooser.calls, 0);
        EXPECT_EQ(rows.kinds, c.kinds);
    }
}

TEST(AddTran, InsertsTheChosenRowBelowTheClip)
{
    RecordingMessageService boxes;
    Rows rows;
    rows.kinds = "ccc";
    Chooser chooser;
    const QStringList names = {"Wide Down", "Wide Normal Down", "Wide Narrow Down"};
    EXPECT_TRUE(AddTran(2, rows, names, chooser));
    EXPECT_EQ(chooser.names, names);
    EXPECT_EQ(rows.kinds, "cctc");
    EXPECT_EQ(rows.inserted, QStringList{"3:2:Wide Narrow Down:3"});
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // Nothing chosen (number -1, no name): no row, which would be a plain cut.
    chooser.number = -1;
    chooser.name.clear();
    chooser.length = "2.5";
    EXPECT_FALSE(AddTran(1, rows, names, chooser));
    EXPECT_EQ(rows.kinds, "cctc");
    EXPECT_EQ(rows.inserted.size(), 1);

    // Closed with its close box: no row.
    rows.kinds = "ccc";
    rows.inserted.clear();
    chooser.add = false;
    EXPECT_FALSE(AddTran(1, rows, names, chooser));
    EXPECT_TRUE(rows.inserted.isEmpty());
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // A length that is no whole number of at least 1: a box, no row, no crash.
    chooser.add = true;
    chooser.number = 2;
    chooser.name = "Wide Narrow Down";
    chooser.length = "zero";
    EXPECT_FALSE(AddTran(1, rows, names, chooser));
    EXPECT_TRUE(rows.inserted.isEmpty());
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, transitionLengthRefusal());
}

} // namespace
