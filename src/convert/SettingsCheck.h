#pragma once
// Settings typed by the user, judged by the engine before a run starts: the
// one check the converter's settings tabs, the merge window and soundshift's
// audio tabs share, and the note of values an output only rounds.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class IVideoEdit;

// A value typed for a setting, as the user sees it and as the engine judges it.
struct TypedSetting
{
    QString label;       // the caption of its box
    QString text;        // as typed
    const char* name;    // engine member or export argument
    QVariant value;      // what the engine is asked about; invalid when the text gives no number
};

// The sentence that refuses one typed value.
QString settingRefusalText(const QString& format, const QString& label, const QString& text,
                           const QString& takes);

// The first typed value the engine says the output cannot take, as a
// sentence naming the format, the setting, the text and what it takes;
// empty when every value fits. The engine judges members under the
// settings it holds, so the caller sends them first.
QString settingsRefusal(const IVideoEdit& engine, const QString& format,
                        const QList<TypedSetting>& typed);

// A closing message led by the values an output held only as other values
// (each once); the message alone when there were none.
QString withAdjustmentsNote(const QStringList& adjustments, const QString& message);
// Adds the engine's adjustments of its last job to `into`, each once.
void collectAdjustments(const IVideoEdit& engine, QStringList& into);
