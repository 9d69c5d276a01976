#pragma once
// The merge job's timeline: every clip row of the list, in order, each
// passing into the next through the transition of a transition row between
// them. Kept apart from the window so a test drives it over plain rows.

#include <QList>
#include <QString>

class IVideoEdit;
struct TimelineTransition;

// One row of the merge list as the job reads it.
struct MergeRow
{
    bool transition = false;  // small icon 5; otherwise a clip row
    QString tag;              // clip: the file's path; transition: its number
    QString start;            // clip: "Start Time"
    QString end;              // clip: "End Time"
    QString seconds;          // transition: "Duration"

    static MergeRow clip(const QString& path, const QString& start, const QString& end)
    {
        return {false, path, start, end, QString()};
    }
    static MergeRow tran(int number, const QString& seconds)
    {
        return {true, QString::number(number), QString(), QString(), seconds};
    }
};

// What the job does with one transition row.
struct TransitionRowReport
{
    enum Fate {
        PlainCut,      // no effect chosen (-1): a cut wherever it stands
        Joins,         // passes the clip right above into the next clip
        NoClipAfter,   // below the last clip: left out
        NoClipBefore,  // at the top or below another transition: left out
    };
    Fate fate = PlainCut;
    int row = 0;       // the list row, from 1
    int number = -1;   // the effect; -1 when none is chosen or the tag is no number
    int clip = -1;     // Joins, NoClipAfter: the clip right above, from 0 in timeline order
    QString before;    // the path of the clip right above, "" when none
    QString after;     // the path of the next clip below, "" when none
};

struct AssemblyResult
{
    enum Outcome {
        Ready,          // at least two clips are on the timeline
        VideoRefused,   // the engine refused a clip's picture
        AudioRefused,   // the engine refused a clip's sound
        BadRange,       // a clip's start or end is no number
        BadTransition,  // a transition row's number or length is no number
        TooFewClips,    // fewer than two clip rows
    };
    Outcome outcome = Ready;
    int clipCount = 0;
    int row = 0;        // the row (from 1) that stopped the job, 0 when none
    // Every transition row read before the job ended, in list order.
    QList<TransitionRowReport> transitionRows;

    // The box that reports a stop, with its icon as a MessageService::Icon.
    QString message() const;
    int icon() const;
};

// Reads the rows once, then adds every clip row's picture and sound to the
// engine (the caller has cleared its timeline), stopping at the first
// refusal; a row that cannot be read stops the job before any clip is
// added. The render is the caller's. A transition row numbered -1 (none
// chosen) joins its clips with a plain cut in picture and sound. The result
// tells what became of each transition row.
AssemblyResult AssembleTimeline(IVideoEdit& engine, const QList<MergeRow>& rows);

// The question asked before a render whose timeline cannot give some
// transitions their length: each transition row the job left out (no clip
// right above it, or none after it) and each one the timeline shortens
// (`planned`, the engine's answer for the assembled timeline), named with its
// effect from `transitionNames` and the clips beside it, in list order;
// empty when every transition fits.
QString ShortenedTransitionsText(const AssemblyResult& built,
                                 const QList<TimelineTransition>& planned,
                                 const QStringList& transitionNames);
// The same for rows as the job would read them.
QString ShortenedTransitionsText(const QList<MergeRow>& rows,
                                 const QList<TimelineTransition>& planned,
                                 const QStringList& transitionNames);

// The transition length typed in the picker, read in the user's number
// format or with a "." point, and rounded to whole seconds (halves to the
// even second: 2.5 gives 2, 3.5 gives 4). False when the text is no number
// or rounds to less than 1 or more than 32767 seconds (the row keeps its
// length in a 16-bit number).
bool TransitionLength(const QString& text, qint16& seconds);

// The box that refuses such a length.
QString transitionLengthRefusal();
