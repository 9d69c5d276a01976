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

    // The box that reports a stop, with its icon as a MessageService::Icon.
    QString message() const;
    int icon() const;
};

// Adds every clip row's picture and sound to the engine (the caller has
// cleared its timeline) and stops at the first refusal. The render is the
// caller's. A transition row numbered -1 (none chosen) joins its clips
// with a plain cut in picture and sound.
AssemblyResult AssembleTimeline(IVideoEdit& engine, const QList<MergeRow>& rows);

// The question asked before a render whose timeline cannot give some
// transitions their length: each such transition row named (its effect from
// `transitionNames`, the clips it joins) with the length asked and the
// length it gets, and each one left out as no clip follows it or none stands
// right above it; empty when every transition fits. `planned` is the
// engine's answer for the timeline built from `rows`.
QString ShortenedTransitionsText(const QList<MergeRow>& rows,
                                 const QList<TimelineTransition>& planned,
                                 const QStringList& transitionNames);

// The transition length typed in the picker, read in the user's number
// format or with a "." point. False when the text is no whole number of 1 to
// 32767 seconds (the row keeps its length in a 16-bit number).
bool TransitionLength(const QString& text, qint16& seconds);

// The box that refuses such a length.
QString transitionLengthRefusal();
