/*
 * Builds the sentences the converter shows about typed settings. settingsRefusal asks the engine
 * about each typed value in list order and stops at the first one it refuses. collectAdjustments
 * gathers the engine's job notes, skipping any already gathered, and withAdjustmentsNote puts them
 * ahead of a closing message.
 */
#include "convert/SettingsCheck.h"

#include "engine/IVideoEdit.h"

QString settingRefusalText(const QString& format, const QString& label, const QString& text,
                           const QString& takes)
{
    // Example: format "MPEG", label "Width " and text "abc" give: The MPEG setting Width cannot be
    // "abc", then ": it takes …" only when the engine named what it takes, then the full stop.
    QString sentence =
        QStringLiteral("The %1 setting %2 cannot be \"%3\"").arg(format, label.trimmed(), text);
    if (!takes.isEmpty())
        sentence += QStringLiteral(": it takes %1").arg(takes);
    return sentence + QLatin1Char('.');
}

QString settingsRefusal(const IVideoEdit& engine, const QString& format,
                        const QList<TypedSetting>& typed)
{
    for (const TypedSetting& t : typed) {
        QString takes;
        if (!engine.SettingFits(t.name, t.value, &takes))
            return settingRefusalText(format, t.label, t.text, takes);
    }
    return QString();
}

QString withAdjustmentsNote(const QStringList& adjustments, const QString& message)
{
    if (adjustments.isEmpty())
        return message;
    return QStringLiteral("The output holds some settings only as other values:\n")
           + adjustments.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + message;
}

void collectAdjustments(const IVideoEdit& engine, QStringList& into)
{
    for (const QString& note : engine.JobAdjustments())
        if (!into.contains(note))
            into << note;
}
