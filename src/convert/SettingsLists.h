#pragma once
// The fixed entries of the settings panel's lists, in the order they are
// added: a list's index is what goes to the engine, so the order is fixed.

#include <QStringList>
#include <array>

namespace lists {

struct Wmv9Profile
{
    const char* entry;    // text shown in the WMV 9 list
    const char* fileName; // profile file in the "Profiles" folder beside the program
};

const std::array<Wmv9Profile, 9>& wmv9Profiles();

QStringList mpegTypes();
QStringList mpegFrameRates();
QStringList mpegAudioSampleRates();
QStringList mpegAudioBitRates();
QStringList quickTimeVideoCompressors();
QStringList quickTimeAudioCompressors();
QStringList quickTimeAudioChannels();
QStringList threeGpVideoCodecs();
QStringList threeGpAudioCodecs();
// The iPod/MP4 presets (44) and the PSP presets (11); their index is the
// engine's Mp4Profile / PspProfile.
QStringList ipodPresets();
QStringList pspPresets();

} // namespace lists
