#include "merge/MergeTimeline.h"

#include "engine/IVideoEdit.h"
#include "shell/MessageService.h"

#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <cmath>

namespace {

// A locale that reads numbers only, without thousands separators.
QLocale strict(QLocale locale)
{
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}

bool toNumber(const QString& text, double& out)
{
    bool ok = false;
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

AssemblyResult AssembleTimeline(IVideoEdit& engine, const QList<MergeRow>& rows)
{
    AssemblyResult result;
    const int n = int(rows.size());
    for (int i = 0; i < n; ++i) {
        const MergeRow& row = rows.at(i);
        if (row.transition)
            continue;
        ++result.clipCount;

        double start = 0, stop = 0;
        if (!toNumber(row.start, start) || !toNumber(row.end, stop)) {
            result.outcome = AssemblyResult::BadRange;
            result.row = i + 1;
            return result;
        }
        // The transition rows on either side, when there are any.
        const bool intoRow = i + 1 < n && rows.at(i + 1).transition;
        const bool outOfRow = i > 0 && rows.at(i - 1).transition;
        Join into, outOf;
        if (intoRow) {
            into = readJoin(rows.at(i + 1));
            if (!into.valid) {
                result.outcome = AssemblyResult::BadTransition;
                result.row = i + 2;
                return result;
            }
        }
        if (outOfRow) {
            outOf = readJoin(rows.at(i - 1));
            if (!outOf.valid) {
                result.outcome = AssemblyResult::BadTransition;
                result.row = i;
                return result;
            }
        }

        bool videoOk = false, audioOk = false;
        if (intoRow && into.effect()) {
            videoOk = engine.AddVideoClipWithTransition(row.tag, start, stop, 0, into.number,
                                                        into.seconds);
            if (videoOk)
                audioOk = engine.AddAudioClipWithTransition(row.tag, start, stop, into.seconds);
        } else if (!intoRow && outOfRow && outOf.effect()) {
            videoOk = engine.AddVideoClipWithTransition(row.tag, start, stop, 0, -1, outOf.seconds);
            if (videoOk)
                audioOk = engine.AddAudioClipWithTransition(row.tag, start, stop, 0.0);
        } else {
            // Between clips, and either side of a row with no effect: a plain
            // cut, so picture and sound keep the same length.
            videoOk = engine.AddVideoClip(row.tag, start, stop, 0);
            if (videoOk)
                audioOk = engine.AddAudioClip(row.tag, start, stop);
        }
        if (!videoOk || !audioOk) {
            result.outcome = videoOk ? AssemblyResult::AudioRefused : AssemblyResult::VideoRefused;
            result.row = i + 1;
            return result;
        }
    }
    if (result.clipCount < 2)
        result.outcome = AssemblyResult::TooFewClips;
    return result;
}

namespace {

// Seconds as the note shows them: at most two decimals, no trailing zeros.
QString secondsText(double seconds)
{
    QString t = QString::number(std::nearbyint(seconds * 100.0) / 100.0, 'f', 2);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t + QStringLiteral(" s");
}

} // namespace

QString ShortenedTransitionsText(const QList<MergeRow>& rows,
                                 const QList<TimelineTransition>& planned,
                                 const QStringList& transitionNames)
{
    const auto fileName = [&](int row) { return QFileInfo(rows.at(row).tag).fileName(); };
    // " \"Name\"" of a transition row's effect, "" when it names none.
    const auto effectOf = [&](int row) {
        bool ok = false;
        const int number = rows.at(row).tag.toInt(&ok);
        const QString effect = ok ? transitionNames.value(number) : QString();
        return effect.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(effect);
    };
    // The list rows of the clips, in timeline order.
    QList<int> clipRows;
    for (int i = 0; i < rows.size(); ++i)
        if (!rows.at(i).transition)
            clipRows << i;
    // One line per list row, told in list order.
    QMap<int, QString> lines;
    for (const TimelineTransition& t : planned) {
        if (!t.shortened || t.clip < 0 || t.clip >= clipRows.size())
            continue;
        const int clipRow = clipRows.at(t.clip);
        const int tranRow = clipRow + 1;
        const QString name =
            tranRow < rows.size() && rows.at(tranRow).transition ? effectOf(tranRow) : QString();
        if (t.clip + 1 >= clipRows.size()) {
            lines[tranRow] = QStringLiteral("Row %1%2 after %3: no clip follows, so it is left out")
                                 .arg(tranRow + 1)
                                 .arg(name, fileName(clipRow));
            continue;
        }
        const QString to = fileName(clipRows.at(t.clip + 1));
        const QString given = t.given > 0 ? secondsText(t.given) : QStringLiteral("a plain cut");
        lines[tranRow] = QStringLiteral("Row %1%2 between %3 and %4: %5 asked, it gets %6")
                             .arg(tranRow + 1)
                             .arg(name, fileName(clipRow), to, secondsText(t.asked), given);
    }
    // A transition with no clip right above it (at the top, or below another
    // transition) leads out of nothing: the job passes over it.
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).transition || rows.at(i).tag == QLatin1String("-1")
            || (i > 0 && !rows.at(i - 1).transition))
            continue;
        int next = i + 1;
        while (next < rows.size() && rows.at(next).transition)
            ++next;
        const QString before =
            next < rows.size() ? QStringLiteral(" before %1").arg(fileName(next)) : QString();
        lines[i] = QStringLiteral("Row %1%2%3: no clip comes before it, so it is left out")
                       .arg(i + 1)
                       .arg(effectOf(i), before);
    }
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("These transitions cannot have their length, as a clip beside them is "
                          "too short or missing:\n")
           + QStringList(lines.values()).join(QLatin1Char('\n'))
           + QStringLiteral("\n\nDo you want to go on with these lengths? "
                            "Choose No to go back to the list.");
}

bool TransitionLength(const QString& text, qint16& seconds)
{
    const QString t = text.trimmed();
    bool ok = false;
    double value = strict(QLocale()).toDouble(t, &ok);
    if (!ok)
        value = strict(QLocale::c()).toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return false;
    // Whole seconds, halves to the even one (2.5 gives 2, 3.5 gives 4).
    const double rounded = std::nearbyint(value);
    if (rounded < 1 || rounded > 32767)
        return false;
    seconds = qint16(rounded);
    return true;
}

QString transitionLengthRefusal()
{
    return QStringLiteral("The duration must be a whole number of seconds from 1 to 32767.");
}
