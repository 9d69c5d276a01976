/*
 * Turns the merge rows into engine calls. planTimeline reads each row once, checks each clip's
 * start and end and each neighbouring transition row, and decides whether a clip is added plain,
 * leading into the transition below it, or leading out of the one above it. AssembleTimeline then
 * adds the video and the audio of each clip in order and stops at the first refusal. The per-row
 * transition reports feed ShortenedTransitionsText, and TransitionLength reads a typed transition
 * length.
 */
#include "merge/MergeTimeline.h"

#include "engine/IVideoEdit.h"
#include "shell/MessageService.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// A locale that reads numbers only, without thousands separators.
QLocale strict(QLocale locale)
{
    // With group separators rejected, "1,000" fails instead of reading as 1000.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}

bool toNumber(const QString& text, double& out)
{
    bool ok = false;
    // Always uses the C locale, so "2.5" reads and "2,5" fails; infinities and NaN are refused
    // even if they parse.
    out = strict(QLocale::c()).toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(out);
}

// What the job reads of a transition row: number -1 means none.
struct Join
{
    bool valid = false;
    int number = -1;
    double seconds = 0;
    bool effect() const { return number != -1; }
};

// The number must be a whole value in the qint16 range: "3" gives 3, while "3.5" or "40000" leaves
// the row invalid with number -1. A number that reads but comes with an unreadable length keeps
// that number and stays invalid; "-1" with a readable length is valid and has no effect.
Join readJoin(const MergeRow& row)
{
    Join j;
    double number = 0;
    if (!toNumber(row.tag, number) || number != std::trunc(number) || number < -32768
        || number > 32767)
        return j;
    j.number = int(number);
    if (!toNumber(row.seconds, j.seconds))
        return j;
    j.valid = true;
    return j;
}

} // namespace

QString AssemblyResult::message() const
{
    switch (outcome) {
    case Ready:
        return QString();
    case VideoRefused:
        return QStringLiteral("Wrong Video File Format!");
    case AudioRefused:
        return QStringLiteral("Wrong Audio File Format!");
    case BadRange:
        return QStringLiteral("The start or end time in row %1 is not a number.").arg(row);
    case BadTransition:
        return QStringLiteral("The transition in row %1 has no usable number or length.").arg(row);
    case TooFewClips:
        return QStringLiteral("Please select at least two items.");
    }
    return QString();
}

// Clip refusals get no icon here; StartMergeJob maps only Information and Critical.
int AssemblyResult::icon() const
{
    switch (outcome) {
    case TooFewClips:
        return MessageService::Information;
    case BadRange:
    case BadTransition:
        return MessageService::Critical;
    default:
        return MessageService::NoIcon;
    }
}

namespace {

// A clip row as the job adds it: plain, leading into the transition row
// below it, or leading out of the one above it.
struct ClipCall
{
    enum Kind { Plain, Into, OutOf };
    int row = 0;   // from 1
    QString path;
    double start = 0, stop = 0;
    Kind kind = Plain;
    int number = -1;
    double seconds = 0;
};

// The one reading of the rows: the clips as they are added, the fate of
// every transition row, and the first row that cannot be read.
struct Plan
{
    AssemblyResult result;
    QList<ClipCall> clips;
};

Plan planTimeline(const QList<MergeRow>& rows)
{
    Plan plan;
    AssemblyResult& result = plan.result;
    const int n = int(rows.size());
    // Each transition row is read once, when a clip beside it or the row
    // itself first needs it.
    std::vector<std::optional<Join>> joins(size_t(std::max(n, 0)));
    // The cache lets a transition row be read once, even though both the clips beside it and the
    // row itself ask for it.
    const auto joinAt = [&](int i) -> const Join& {
        std::optional<Join>& j = joins[size_t(i)];
        if (!j)
            j = readJoin(rows.at(i));
        return *j;
    };
    const auto nextClip = [&](int from) {
        for (int k = from; k < n; ++k)
            if (!rows.at(k).transition)
                return rows.at(k).tag;
        return QString();
    };
    // Returns the plan as it stands, with the clips planned so far and the outcome and row that
    // stopped it; the two-clip check is then never reached.
    const auto stop = [&](AssemblyResult::Outcome outcome, int row) {
        result.outcome = outcome;
        result.row = row;
        return plan;
    };

    for (int i = 0; i < n; ++i) {
        const MergeRow& row = rows.at(i);
        if (row.transition) {
            const Join& j = joinAt(i);
            TransitionRowReport report;
            report.row = i + 1;
            report.number = j.number;
            report.after = nextClip(i + 1);
            // A row with no effect is a plain cut; an effect row directly below a clip joins it,
            // unless no clip follows anywhere below; an effect row with no clip directly above has
            // nothing to start from.
            if (!j.effect())
                report.fate = TransitionRowReport::PlainCut;
            else if (i > 0 && !rows.at(i - 1).transition) {
                // The index from 0 of the clip just above: after two clips, clipCount is 2 and the
                // index is 1, matching TimelineTransition::clip.
                report.clip = result.clipCount - 1;
                report.before = rows.at(i - 1).tag;
                report.fate = report.after.isEmpty() ? TransitionRowReport::NoClipAfter
                                                     : TransitionRowReport::Joins;
            } else {
                report.fate = TransitionRowReport::NoClipBefore;
            }
            result.transitionRows << report;
            continue;
        }
        ++result.clipCount;

        ClipCall clip;
        clip.row = i + 1;
        clip.path = row.tag;
        if (!toNumber(row.start, clip.start) || !toNumber(row.end, clip.stop))
            return stop(AssemblyResult::BadRange, i + 1);
        // The transition rows on either side, when there are any.
        const bool intoRow = i + 1 < n && rows.at(i + 1).transition;
        const bool outOfRow = i > 0 && rows.at(i - 1).transition;
        // An unreadable transition row is reported at its own row number: the row below clip i is
        // row i+2, the row above it is row i.
        if (intoRow && !joinAt(i + 1).valid)
            return stop(AssemblyResult::BadTransition, i + 2);
        if (outOfRow && !joinAt(i - 1).valid)
            return stop(AssemblyResult::BadTransition, i);
        // The row below wins. For clip A, transition 5 of 3 s, clip B: A goes Into with number 5
        // and 3 s, and B goes OutOf with 3 s. If B also has an effect row below it, B goes Into
        // that row instead. If the row below B has no effect, B is Plain even after an effect row.
        if (intoRow && joinAt(i + 1).effect()) {
            clip.kind = ClipCall::Into;
            clip.number = joinAt(i + 1).number;
            clip.seconds = joinAt(i + 1).seconds;
        } else if (!intoRow && outOfRow && joinAt(i - 1).effect()) {
            clip.kind = ClipCall::OutOf;
            clip.seconds = joinAt(i - 1).seconds;
        }
        // Otherwise, between clips and either side of a row with no effect:
        // a plain cut, so picture and sound keep the same length.
        plan.clips << clip;
    }
    // This is the only outcome set without stopping; zero or one clip row, with any number of
    // transition rows, gives TooFewClips.
    if (result.clipCount < 2)
        result.outcome = AssemblyResult::TooFewClips;
    return plan;
}

} // namespace

AssemblyResult AssembleTimeline(IVideoEdit& engine, const QList<MergeRow>& rows)
{
    const Plan plan = planTimeline(rows);
    AssemblyResult result = plan.result;
    // TooFewClips does not stop the engine calls: any single clip is still added, and the outcome
    // is returned afterwards unless a refusal replaces it.
    if (result.outcome == AssemblyResult::BadRange
        || result.outcome == AssemblyResult::BadTransition)
        return result;
    for (const ClipCall& c : plan.clips) {
        bool videoOk = false, audioOk = false;
        switch (c.kind) {
        // Video is added first; audio is tried only when the video is accepted, so a refused video
        // never leaves its audio added.
        case ClipCall::Into:
            videoOk = engine.AddVideoClipWithTransition(c.path, c.start, c.stop, 0, c.number,
                                                        c.seconds);
            if (videoOk)
                audioOk = engine.AddAudioClipWithTransition(c.path, c.start, c.stop, c.seconds);
            break;
        case ClipCall::OutOf:
            videoOk = engine.AddVideoClipWithTransition(c.path, c.start, c.stop, 0, -1, c.seconds);
            if (videoOk)
                audioOk = engine.AddAudioClipWithTransition(c.path, c.start, c.stop, 0.0);
            break;
        case ClipCall::Plain:
            videoOk = engine.AddVideoClip(c.path, c.start, c.stop, 0);
            if (videoOk)
                audioOk = engine.AddAudioClip(c.path, c.start, c.stop);
            break;
        }
        if (!videoOk || !audioOk) {
            // A refused video gives VideoRefused; an accepted video with refused audio gives
            // AudioRefused.
            result.outcome = videoOk ? AssemblyResult::AudioRefused : AssemblyResult::VideoRefused;
            result.row = c.row;
            return result;
        }
    }
    return result;
}

namespace {

// Seconds as the note shows them: at most two decimals, no trailing zeros.
QString secondsText(double seconds)
{
    QString t = QString::number(std::nearbyint(seconds * 100.0) / 100.0, 'f', 2);
    // Zeros go only after the dot: 2.5 gives "2.50", then "2.5 s"; 10 gives "10.00", then "10.",
    // then "10 s".
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t + QStringLiteral(" s");
}

} // namespace

QString ShortenedTransitionsText(const AssemblyResult& built,
                                 const QList<TimelineTransition>& planned,
                                 const QStringList& transitionNames)
{
    const auto fileName = [](const QString& path) { return QFileInfo(path).fileName(); };
    QStringList lines;
    for (const TransitionRowReport& t : built.transitionRows) {
        // QStringList::value gives an empty string for -1 or any number past the list, so the name
        // part is then left out.
        const QString effect = transitionNames.value(t.number);
        const QString name = effect.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(effect);
        switch (t.fate) {
        case TransitionRowReport::PlainCut:
            break;
        case TransitionRowReport::NoClipBefore: {
            const QString before = t.after.isEmpty()
                ? QString()
                : QStringLiteral(" before %1").arg(fileName(t.after));
            lines << QStringLiteral("Row %1%2%3: no clip comes before it, so it is left out")
                         .arg(t.row)
                         .arg(name, before);
            break;
        }
        case TransitionRowReport::NoClipAfter:
            lines << QStringLiteral("Row %1%2 after %3: no clip follows, so it is left out")
                         .arg(t.row)
                         .arg(name, fileName(t.before));
            break;
        case TransitionRowReport::Joins:
            // Only the first shortened transition planned at this row's clip is named; a row whose
            // transition kept its length adds no line.
            for (const TimelineTransition& p : planned) {
                if (p.clip != t.clip || !p.shortened)
                    continue;
                const QString given =
                    p.given > 0 ? secondsText(p.given) : QStringLiteral("a plain cut");
                lines << QStringLiteral("Row %1%2 between %3 and %4: %5 asked, it gets %6")
                             .arg(t.row)
                             .arg(name, fileName(t.before), fileName(t.after),
                                  secondsText(p.asked), given);
                break;
            }
            break;
        }
    }
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("These transitions cannot have their length, as a clip beside them is "
                          "too short or missing:\n")
           + lines.join(QLatin1Char('\n'))
           + QStringLiteral("\n\nDo you want to go on with these lengths? "
                            "Choose No to go back to the list.");
}

QString ShortenedTransitionsText(const QList<MergeRow>& rows,
                                 const QList<TimelineTransition>& planned,
                                 const QStringList& transitionNames)
{
    // Plans the rows again for their reports only; the planned clip calls are discarded.
    return ShortenedTransitionsText(planTimeline(rows).result, planned, transitionNames);
}

bool TransitionLength(const QString& text, qint16& seconds)
{
    const QString t = text.trimmed();
    bool ok = false;
    // The user's locale is tried first, then the C locale, so in a locale that writes "2,5" both
    // "2,5" and "2.5" are read.
    double value = strict(QLocale()).toDouble(t, &ok);
    if (!ok)
        value = strict(QLocale::c()).toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return false;
    // Whole seconds, halves to the even one (2.5 gives 2, 3.5 gives 4).
    const double rounded = std::nearbyint(value);
    // 0.4 rounds to 0 and is refused, while 0.6 rounds to 1 and is accepted; the range fits
    // qint16.
    if (rounded < 1 || rounded > 32767)
        return false;
    seconds = qint16(rounded);
    return true;
}

QString transitionLengthRefusal()
{
    return QStringLiteral("The duration must be a whole number of seconds from 1 to 32767.");
}
