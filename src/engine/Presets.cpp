/*
 * Holds the fixed device presets for the MP4 and PSP outputs as two constant tables with static
 * storage, and hands each out as a read-only span. The iPod table has four blocks of eleven
 * entries. In each block, seven entries are 320x240 and four are 640x480, ordered by video and
 * then audio bitrate. The PSP table has six MPEG-4 and five H.264 entries, all at 320x240. Frame
 * rates are either 25/1 or 30000/1001, about 29.97 a second, whatever the label says. Because a
 * preset's index is a stored profile value, inserting, removing or reordering an entry changes
 * which preset an existing setting selects.
 */
#include "Presets.h"

#include <array>

namespace {

// Four blocks of eleven: MPEG-4 at 25 and at NTSC rate, then H.264 the same.
constexpr std::array<DevicePreset, 44> kIpod = {{
    {"MPEG-4/320x240/25FPS/256Kbit/AAC/48Kbit", "mpeg4", 320, 240, 25, 1, 256, 48},
    {"MPEG-4/320x240/25FPS/256Kbit/AAC/96Kbit", "mpeg4", 320, 240, 25, 1, 256, 96},
    {"MPEG-4/320x240/25FPS/384Kbit/AAC/96Kbit", "mpeg4", 320, 240, 25, 1, 384, 96},
    {"MPEG-4/320x240/25FPS/512Kbit/AAC/96Kbit", "mpeg4", 320, 240, 25, 1, 512, 96},
    {"MPEG-4/320x240/25FPS/512Kbit/AAC/128Kbit", "mpeg4", 320, 240, 25, 1, 512, 128},
    {"MPEG-4/320x240/25FPS/768Kbit/AAC/128Kbit", "mpeg4", 320, 240, 25, 1, 768, 128},
    {"MPEG-4/320x240/25FPS/768Kbit/AAC/256Kbit", "mpeg4", 320, 240, 25, 1, 768, 256},
    {"MPEG-4/640x480/25FPS/512Kbit/AAC/96Kbit", "mpeg4", 640, 480, 25, 1, 512, 96},
    {"MPEG-4/640x480/25FPS/512Kbit/AAC/128Kbit", "mpeg4", 640, 480, 25, 1, 512, 128},
    {"MPEG-4/640x480/25FPS/768Kbit/AAC/128Kbit", "mpeg4", 640, 480, 25, 1, 768, 128},
    {"MPEG-4/640x480/25FPS/768Kbit/AAC/256Kbit", "mpeg4", 640, 480, 25, 1, 768, 256},
    {"MPEG-4/320x240/29.7FPS/256Kbit/AAC/48Kbit", "mpeg4", 320, 240, 30000, 1001, 256, 48},
    {"MPEG-4/320x240/29.7FPS/256Kbit/AAC/96Kbit", "mpeg4", 320, 240, 30000, 1001, 256, 96},
    {"MPEG-4/320x240/29.7FPS/384Kbit/AAC/96Kbit", "mpeg4", 320, 240, 30000, 1001, 384, 96},
    {"MPEG-4/320x240/29.7FPS/512Kbit/AAC/96Kbit", "mpeg4", 320, 240, 30000, 1001, 512, 96},
    {"MPEG-4/320x240/29.7FPS/512Kbit/AAC/128Kbit", "mpeg4", 320, 240, 30000, 1001, 512, 128},
    {"MPEG-4/320x240/29.7FPS/768Kbit/AAC/128Kbit", "mpeg4", 320, 240, 30000, 1001, 768, 128},
    {"MPEG-4/320x240/29.7FPS/768Kbit/AAC/256Kbit", "mpeg4", 320, 240, 30000, 1001, 768, 256},
    {"MPEG-4/640x480/29.7FPS/512Kbit/AAC/96Kbit", "mpeg4", 640, 480, 30000, 1001, 512, 96},
    {"MPEG-4/640x480/29.7FPS/512Kbit/AAC/128Kbit", "mpeg4", 640, 480, 30000, 1001, 512, 128},
    {"MPEG-4/640x480/29.7FPS/768Kbit/AAC/128Kbit", "mpeg4", 640, 480, 30000, 1001, 768, 128},
    {"MPEG-4/640x480/29.7FPS/768Kbit/AAC/256Kbit", "mpeg4", 640, 480, 30000, 1001, 768, 256},
    {"H.264/320x240/25FPS/256Kbit/AAC/48Kbit", "libx264", 320, 240, 25, 1, 256, 48},
    {"H.264/320x240/25FPS/256Kbit/AAC/96Kbit", "libx264", 320, 240, 25, 1, 256, 96},
    {"H.264/320x240/25FPS/384Kbit/AAC/96Kbit", "libx264", 320, 240, 25, 1, 384, 96},
    {"H.264/320x240/25FPS/512Kbit/AAC/96Kbit", "libx264", 320, 240, 25, 1, 512, 96},
    {"H.264/320x240/25FPS/512Kbit/AAC/128Kbit", "libx264", 320, 240, 25, 1, 512, 128},
    {"H.264/320x240/25FPS/768Kbit/AAC/128Kbit", "libx264", 320, 240, 25, 1, 768, 128},
    {"H.264/320x240/25FPS/768Kbit/AAC/256Kbit", "libx264", 320, 240, 25, 1, 768, 256},
    {"H.264/640x480/25FPS/512Kbit/AAC/96Kbit", "libx264", 640, 480, 25, 1, 512, 96},
    {"H.264/640x480/25FPS/512Kbit/AAC/128Kbit", "libx264", 640, 480, 25, 1, 512, 128},
    {"H.264/640x480/25FPS/768Kbit/AAC/128Kbit", "libx264", 640, 480, 25, 1, 768, 128},
    {"H.264/640x480/25FPS/768Kbit/AAC/256Kbit", "libx264", 640, 480, 25, 1, 768, 256},
    {"H.264/320x240/29.7FPS/256Kbit/AAC/48Kbit", "libx264", 320, 240, 30000, 1001, 256, 48},
    {"H.264/320x240/29.7FPS/256Kbit/AAC/96Kbit", "libx264", 320, 240, 30000, 1001, 256, 96},
    {"H.264/320x240/29.7FPS/384Kbit/AAC/96Kbit", "libx264", 320, 240, 30000, 1001, 384, 96},
    {"H.264/320x240/29.7FPS/512Kbit/AAC/96Kbit", "libx264", 320, 240, 30000, 1001, 512, 96},
    {"H.264/320x240/29.7FPS/512Kbit/AAC/128Kbit", "libx264", 320, 240, 30000, 1001, 512, 128},
    {"H.264/320x240/29.7FPS/768Kbit/AAC/128Kbit", "libx264", 320, 240, 30000, 1001, 768, 128},
    {"H.264/320x240/29.7FPS/768Kbit/AAC/256Kbit", "libx264", 320, 240, 30000, 1001, 768, 256},
    {"H.264/640x480/29.7FPS/512Kbit/AAC/96Kbit", "libx264", 640, 480, 30000, 1001, 512, 96},
    {"H.264/640x480/29.7FPS/512Kbit/AAC/128Kbit", "libx264", 640, 480, 30000, 1001, 512, 128},
    {"H.264/640x480/29.7FPS/768Kbit/AAC/128Kbit", "libx264", 640, 480, 30000, 1001, 768, 128},
    {"H.264/640x480/29.7FPS/768Kbit/AAC/256Kbit", "libx264", 640, 480, 30000, 1001, 768, 256},
}};

// All 320x240 at NTSC rate; no 768/256 entries, and no H.264 384/96 entry.
constexpr std::array<DevicePreset, 11> kPsp = {{
    {"MPEG-4/320x240/29.97FPS/256Kbit/AAC/48Kbit", "mpeg4", 320, 240, 30000, 1001, 256, 48},
    {"MPEG-4/320x240/29.97FPS/256Kbit/AAC/96Kbit", "mpeg4", 320, 240, 30000, 1001, 256, 96},
    {"MPEG-4/320x240/29.97FPS/384Kbit/AAC/96Kbit", "mpeg4", 320, 240, 30000, 1001, 384, 96},
    {"MPEG-4/320x240/29.97FPS/512Kbit/AAC/96Kbit", "mpeg4", 320, 240, 30000, 1001, 512, 96},
    {"MPEG-4/320x240/29.97FPS/512Kbit/AAC/128Kbit", "mpeg4", 320, 240, 30000, 1001, 512, 128},
    {"MPEG-4/320x240/29.97FPS/768Kbit/AAC/128Kbit", "mpeg4", 320, 240, 30000, 1001, 768, 128},
    {"H.264/320x240/29.97FPS/256Kbit/AAC/48Kbit", "libx264", 320, 240, 30000, 1001, 256, 48},
    {"H.264/320x240/29.97FPS/256Kbit/AAC/96Kbit", "libx264", 320, 240, 30000, 1001, 256, 96},
    {"H.264/320x240/29.97FPS/512Kbit/AAC/96Kbit", "libx264", 320, 240, 30000, 1001, 512, 96},
    {"H.264/320x240/29.97FPS/512Kbit/AAC/128Kbit", "libx264", 320, 240, 30000, 1001, 512, 128},
    {"H.264/320x240/29.97FPS/768Kbit/AAC/128Kbit", "libx264", 320, 240, 30000, 1001, 768, 128},
}};

} // namespace

// The fixed-size array converts to a dynamic span of 44 entries over storage that lives for the
// whole program, so the span never dangles. Span indexing is unchecked, so a caller turning a
// stored profile value into an entry must test it against size() first. For example, value 22
// picks the first H.264 entry (320x240, 25/1, 256 and 48 Kbit), and value 44 is out of range.
std::span<const DevicePreset> ipodPresets() { return kIpod; }
// Same as the iPod list, with 11 entries: values 0 to 5 are MPEG-4 and 6 to 10 are H.264. Because
// the PSP list lacks entries that the iPod list has, equal values do not mean equal settings
// across the two lists. Value 8 here is H.264 at 512/96, not 384/96.
std::span<const DevicePreset> pspPresets() { return kPsp; }
