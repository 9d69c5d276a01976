#pragma once
// The device presets of the MP4 (iPod) and PSP outputs: one table that the
// settings panel shows and the engine encodes from. A preset's position in
// its list is the value of Mp4Profile / PspProfile, so the order is fixed.

#include <span>
#include <string_view>

struct DevicePreset
{
    std::string_view text;     // the entry as the settings panel lists it
    std::string_view encoder;  // FFmpeg video encoder: "mpeg4" or "libx264"
    int width;
    int height;
    int frameRateNum;          // "29.7FPS" and "29.97FPS" entries are NTSC rate 30000/1001
    int frameRateDen;
    int videoKbps;
    int audioKbps;             // AAC
};

// The 44 iPod / MP4 presets.
std::span<const DevicePreset> ipodPresets();
// The 11 PSP presets.
std::span<const DevicePreset> pspPresets();
