#pragma once
// soundshift's audio format table and the arguments of each export, made
// from the texts of the settings tabs.

#include "convert/SettingsCheck.h"

#include <QString>
#include <array>

class IVideoEdit;

namespace audio {

// The settings tabs of the five formats (the tab is the chosen format).
enum Tab : int { TabMp3 = 11, TabWav = 12, TabWma = 13, TabAmr = 14, TabM4a = 15 };

struct AudioFormat
{
    int tab;
    const char* name;          // as on its button
    const char* extension;     // with its dot
    const char* failureText;   // shown when the export cannot start
};

const std::array<AudioFormat, 5>& formats();
// The row of the table for a tab; nullptr for any other tab.
const AudioFormat* formatForTab(int tab);

// The settings as the tabs hold them: the combo texts and the WMA profile name.
struct SettingsTexts
{
    QString Combo1 = QStringLiteral("44100");   // MP3 sample rate, Hz
    QString Combo2 = QStringLiteral("128");     // MP3 bit rate, kbit/s
    QString Combo3 = QStringLiteral("2");       // WAV channels
    QString Combo4 = QStringLiteral("44100");   // WAV sample rate, Hz
    QString Combo5 = QStringLiteral("2");       // WAV bytes per sample
    QString Combo6 = QStringLiteral("44100");   // M4A sample rate, Hz
    QString Combo7 = QStringLiteral("128000");  // M4A bit rate, bit/s
    QString Combo8 = QStringLiteral("2");       // M4A channels
    QString wmaProfile;                         // the selected entry of Combowma
};

// One export call's arguments.
struct ExportArgs
{
    int tab = TabWma;
    qint32 sampleRate = 0;        // MP3, WAV
    qint16 bitRate = 0;           // MP3, kbit/s
    qint16 channels = 0;          // WAV
    qint16 bytesPerSample = 0;    // WAV
    QString m4aBitRate, m4aSampleRate, m4aChannels;
    QString wmaProfile;
};

// The arguments of the export of `tab`. MP3 texts are whole numbers (a
// decimal rounds, halves to even); WAV texts are read up to the first
// character that is no part of a number; M4A texts go on unchanged but must
// be numbers. False, with a sentence for the user, when a text cannot give a
// usable value: the run reports it at Start instead of failing every row.
bool exportArgs(int tab, const SettingsTexts& texts, ExportArgs& args, QString& why);

// The values typed on the tab, with the export argument each becomes (read
// as exportArgs reads it), for the engine to judge before a run.
QList<TypedSetting> typedSettings(int tab, const SettingsTexts& texts);

// The leading number of a text, 0 when it starts with none ("44100 Hz" is 44100).
double leadingNumber(const QString& text);

// Starts the export of args into out; the engine's answer.
bool startExport(IVideoEdit& engine, const ExportArgs& args, const QString& out);

} // namespace audio
