/*
 * Supplies the fixed entries of the settings panel's lists. Most lists are literal. The MPEG types
 * come from the format table, and the iPod and PSP lists are the texts of the engine's own device
 * presets, so a list index and the engine's preset index refer to the same entry.
 */
#include "convert/SettingsLists.h"

#include "convert/FormatTable.h"
#include "engine/Presets.h"

namespace lists {

// Built once on the first call and returned by reference. Each entry pairs the text shown in the
// list with its profile file name, kept character for character, so the two must change together.
const std::array<Wmv9Profile, 9>& wmv9Profiles()
{
    // Entry 3 and its file carry two spaces before the parenthesis.
    static const std::array<Wmv9Profile, 9> table{{
        {"Windows Media Video 9 for Dial-up Modems (28,8 kbps)", "Dial-up Modems (28,8 kbps).prx"},
        {"Windows Media Video 9 for Dial-up Modems (56 kbps)", "Dial-up Modems (56 kbps).prx"},
        {"Windows Media Video 9 for Dial-up Modems or LAN (28,8 to 100 kbps)",
         "Dial-up Modems or LAN (28,8 to 100 kbps).prx"},
        {"Windows Media Video 9 for LAN, Cable Modem, or xDSL  (100 to 768kbps)",
         "LAN, Cable Modem, or xDSL  (100 to 768kbps).prx"},
        {"Windows Media Video 9 for Local Network (100 kbps)", "Local Network (100 kbps).prx"},
        {"Windows Media Video 9 for Local Network (256 kbps)", "Local Network (256 kbps).prx"},
        {"Windows Media Video 9 for Local Network (384 kbps)", "Local Network (384 kbps).prx"},
        {"Windows Media Video 9 for Local Network (768 kbps)", "Local Network (768 kbps).prx"},
        {"Windows Media Video 9 for Pocket PC (225kbps)", "Pocket PC (225kbps).prx"},
    }};
    return table;
}

QStringList mpegTypes()
{
    QStringList out;
    // The format table's names are decoded as Latin-1, one character per byte.
    for (const char* t : fmt::mpegTypes())
        out << QString::fromLatin1(t);
    return out;
}

QStringList mpegFrameRates() { return {"23.976", "24", "25", "29.97", "30", "50", "59.94"}; }
QStringList mpegAudioSampleRates() { return {"32000", "44100", "48000"}; }
QStringList mpegAudioBitRates()
{
    return {"8000", "16000", "22050", "24000", "32000", "44100", "48000", "54000", "96000"};
}

QStringList quickTimeVideoCompressors()
{
    return {"Animation Codec", "BMP Codec",  "ComponentVideo Codec", "H261 Codec",
            "H263 Codec",      "H264 Codec", "JPEG Codec",           "MPEG4 Visual Codec",
            "Sorenson3 Codec", "Sorenson Codec"};
}

QStringList quickTimeAudioCompressors()
{
    return {"24BitFormat",      "32BitFormat",      "ALawCompression", "IMACompression",
            "MACE3Compression", "MACE6Compression", "ULawCompression"};
}

QStringList quickTimeAudioChannels() { return {"Mono", "Stereo"}; }
QStringList threeGpVideoCodecs() { return {"MPEG4", "H.263"}; }
QStringList threeGpAudioCodecs() { return {"AAC", "AMR"}; }

namespace {
// Decodes each preset's text as UTF-8, taking it by its length, and keeps the presets' order so
// that index i is preset i.
QStringList texts(std::span<const DevicePreset> presets)
{
    QStringList out;
    for (const DevicePreset& p : presets)
        out << QString::fromUtf8(p.text.data(), qsizetype(p.text.size()));
    return out;
}
} // namespace

// One table with the engine, which encodes from the same entries.
QStringList ipodPresets() { return texts(::ipodPresets()); }
// Built from the same preset table as the iPod list; the chosen index goes to the engine as is.
QStringList pspPresets() { return texts(::pspPresets()); }

} // namespace lists
