#pragma once
// The engine's named lists: compressors that exist in this build, our own
// system profiles, and the RealMedia profiles found in a folder.

#include "ProfileFiles.h"

#include <string>
#include <vector>

// One compressor offered for AVI: a readable name and the FFmpeg encoder.
struct CompressorInfo
{
    std::string name;
    std::string encoder;
    std::string format;      // pixel or sample format to encode in; "" = the encoder's first
    int64_t bitRate = 0;     // bit/s used with it; 0 = the encoder's own (lossless, PCM)
};

// The compressors of our candidate lists whose encoder this build of FFmpeg
// has, in a fixed order; a position here is VideoCompressorIndex /
// AudioCompressorIndex.
const std::vector<CompressorInfo>& videoCompressors();
const std::vector<CompressorInfo>& audioCompressors();
std::vector<std::string> videoCompressorNames();
std::vector<std::string> audioCompressorNames();

// Our named profiles for WMV output (video) and WMA export (audio-only), in a
// fixed order; a position here is ProfileIndex.
const std::vector<ProfileEntry>& systemProfiles();

// The RealMedia profiles: every "*.rmp" profile file of `folder` (our profile
// text format, sorted by file name; unreadable files are skipped). A folder
// that is missing or holds none gives the built-in list, which is what we
// ship in rmdll/.
std::vector<ProfileEntry> loadRealMediaProfileEntries(const std::string& folder);
std::vector<std::string> loadRealMediaProfiles(const std::string& folder);
const std::vector<ProfileEntry>& builtInRealMediaProfiles();
