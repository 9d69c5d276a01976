/*
 * Turns the texts of the settings tabs into the arguments of one engine export, then starts that
 * export. The format table links each tab number to a button name, an output extension and a
 * failure text. exportArgs reads the texts for each format. MP3 texts must be whole numbers, WAV
 * texts use their leading number, and M4A texts are checked but passed on as text. ExportArgs is
 * filled only on success. typedSettings reports the same texts with the value each becomes, and
 * startExport sends ExportArgs to the engine's Save2 method for its tab.
 */
#include "AudioFormats.h"

#include "engine/IVideoEdit.h"

#include <cmath>
#include <limits>

namespace audio {

const std::array<AudioFormat, 5>& formats()
{
    // A function-local static is built once, on the first call, so the pointers that formatForTab
    // returns into it stay valid for the rest of the program.
    static const std::array<AudioFormat, 5> table = {{
        {TabMp3, "MP3", ".mp3", "failure to export wave file"},
        {TabWav, "WAV", ".wav", "failure to export wave file"},
        {TabWma, "WMA", ".wma", "failure to export WMA file"},
        {TabAmr, "AMR", ".amr", "failure to export arm file"},
        {TabM4a, "M4A", ".m4a", "failure to export arm file"},
    }};
    return table;
}

const AudioFormat* formatForTab(int tab)
{
    // A linear search that returns the first row whose tab matches.
    for (const AudioFormat& f : formats())
        if (f.tab == tab)
            return &f;
    return nullptr;
}

namespace {

// A whole number of the range [1, max] from a number; nullopt-like false otherwise.
template <class T>
bool positiveWhole(double value, T& out)
{
    if (!std::isfinite(value))
        return false;
    // Under the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 44100.5
    // gives 44100.
    const double rounded = std::nearbyint(value);
    // The range is checked before the cast, so the conversion always fits T. For a qint16 bit
    // rate, 40000 is refused because it exceeds 32767, and 0.4 is refused because it rounds to 0.
    if (rounded < 1 || rounded > double(std::numeric_limits<T>::max()))
        return false;
    out = T(rounded);
    return true;
}

bool number(const QString& text, double& value)
{
    bool ok = false;
    // Surrounding spaces are dropped, so " 128 " is read as 128, but the whole rest must be a
    // number: "128 kbps" fails.
    value = text.trimmed().toDouble(&ok);   // the C locale: "." is the decimal point
    return ok && std::isfinite(value);
}

QString refusal(const char* format, const char* setting, const QString& text)
{
    return settingRefusalText(QLatin1String(format), QLatin1String(setting), text, QString());
}

// A number rounded to a whole one; invalid when the text gives none.
QVariant wholeValue(const QString& text)
{
    double value = 0;
    if (!number(text, value))
        return {};
    // No range check is made here, so 0 or a negative number still gives a valid variant.
    return QVariant(qint64(std::nearbyint(value)));
}

} // namespace

// Scans the longest prefix that holds an optional sign, ASCII digits, an optional fraction and an
// exponent, then parses only that slice. For example, "44100 Hz" gives 44100, "-.5x" gives -0.5,
// "1e" gives 1 and "abc" gives 0.
double leadingNumber(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text.at(i).isSpace())
        ++i;
    const int begin = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    // Digits before and after the point both count here, so "+" or "." alone returns 0 without
    // parsing.
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        int expDigits = 0;
        while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) {
            ++j;
            ++expDigits;
        }
        if (expDigits)
            i = j;
    }
    bool ok = false;
    // The slice starts after the leading spaces and keeps the sign. An overflowing value such as
    // "1e999" parses to infinity and returns 0.
    const double value = text.mid(begin, i - begin).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

QList<TypedSetting> typedSettings(int tab, const SettingsTexts& t)
{
    // Text with no leading number becomes 0, a valid variant, not an invalid one.
    auto leading = [](const QString& text) { return QVariant(qint64(std::nearbyint(leadingNumber(text)))); };
    // Keeps the trimmed text itself, because the M4A export takes text, not numbers.
    auto asText = [](const QString& text) {
        double value = 0;
        return number(text, value) ? QVariant(text.trimmed()) : QVariant();
    };
    switch (tab) {
    case TabMp3:
        return {{QStringLiteral("Sampling Rate"), t.Combo1, "Mp3SampleRate", wholeValue(t.Combo1)},
                {QStringLiteral("BitRate"), t.Combo2, "Mp3BitRate", wholeValue(t.Combo2)}};
    case TabWav:
        return {{QStringLiteral("Channels"), t.Combo3, "WavChannels", leading(t.Combo3)},
                {QStringLiteral("SamplePerSec"), t.Combo4, "WavSampleRate", leading(t.Combo4)},
                {QStringLiteral("BitPersSample"), t.Combo5, "WavBytesPerSample", leading(t.Combo5)}};
    case TabM4a:
        return {{QStringLiteral("M4aSampleRate"), t.Combo6, "M4aSampleRate", asText(t.Combo6)},
                {QStringLiteral("M4aBitRate"), t.Combo7, "M4aBitRate", asText(t.Combo7)},
                {QStringLiteral("M4aAudioChannels"), t.Combo8, "M4aChannels", asText(t.Combo8)}};
    // WMA and AMR have no typed settings.
    default:
        return {};
    }
}

bool exportArgs(int tab, const SettingsTexts& texts, ExportArgs& args, QString& why)
{
    // The result is built in a local copy, so `args` stays unchanged on every refusal and is set
    // only at the end.
    ExportArgs a;
    a.tab = tab;
    double value = 0;
    switch (tab) {
    case TabMp3:
        // The whole text must be a number here, so "44100 Hz" is refused, although the WAV tab
        // would accept it.
        if (!number(texts.Combo1, value) || !positiveWhole(value, a.sampleRate)) {
            why = refusal("MP3", "Sampling Rate", texts.Combo1);
            return false;
        }
        if (!number(texts.Combo2, value) || !positiveWhole(value, a.bitRate)) {
            why = refusal("MP3", "BitRate", texts.Combo2);
            return false;
        }
        break;
    case TabWav:
        // Only the leading number counts: "16 bit" gives 16, and "abc" gives 0, which
        // positiveWhole refuses.
        if (!positiveWhole(leadingNumber(texts.Combo3), a.channels)) {
            why = refusal("WAV", "Channels", texts.Combo3);
            return false;
        }
        if (!positiveWhole(leadingNumber(texts.Combo4), a.sampleRate)) {
            why = refusal("WAV", "SamplePerSec", texts.Combo4);
            return false;
        }
        if (!positiveWhole(leadingNumber(texts.Combo5), a.bytesPerSample)) {
            why = refusal("WAV", "BitPersSample", texts.Combo5);
            return false;
        }
        break;
    case TabWma:
        // The profile name is copied without a check; an empty name passes, and startRow looks the
        // name up.
        a.wmaProfile = texts.wmaProfile;
        break;
    case TabAmr:
        break;
    case TabM4a: {
        // The entries refer to members of `texts`, which outlives the loop.
        const struct { const QString& text; const char* label; } m4a[] = {
            {texts.Combo6, "M4aSampleRate"}, {texts.Combo7, "M4aBitRate"},
            {texts.Combo8, "M4aAudioChannels"}};
        for (const auto& m : m4a) {
            // Fractions pass, because only a number greater than 0 is needed. The untrimmed text
            // is what goes on to the engine.
            if (!number(m.text, value) || value <= 0) {
                why = refusal("M4A", m.label, m.text);
                return false;
            }
        }
        a.m4aSampleRate = texts.Combo6;
        a.m4aBitRate = texts.Combo7;
        a.m4aChannels = texts.Combo8;
        break;
    }
    default:
        why = QStringLiteral("No audio format is chosen.");
        return false;
    }
    args = a;
    return true;
}

bool startExport(IVideoEdit& engine, const ExportArgs& args, const QString& out)
{
    switch (args.tab) {
    case TabMp3: return engine.Save2MP3(out, args.sampleRate, args.bitRate);
    case TabWav: return engine.Save2WAV(out, args.channels, args.sampleRate, args.bytesPerSample);
    case TabWma: return engine.Save2WMA(out);
    case TabAmr: return engine.Save2AMR(out);
    // The bit rate comes before the sample rate here, unlike the order of the fields.
    case TabM4a: return engine.Save2M4a(out, args.m4aBitRate, args.m4aSampleRate, args.m4aChannels);
    // A tab outside the table returns false without calling the engine.
    default: return false;
    }
}

} // namespace audio
