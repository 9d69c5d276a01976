#pragma once
// Named output profiles and our small text format for them.
//
// A profile file is UTF-8 text, one "key = value" per line; blank lines and
// lines starting with "#" are ignored, and so are keys we do not know. Numbers
// are in the C locale. Keys:
//
//   name               the profile's name (required)
//   audio_only         1 for a profile without video, else 0 (default 0)
//   width, height      frame size in pixels, 16..4096; 0 or absent = the source size
//   frame_rate         frames per second, e.g. 15, 25 or 29.97 (NTSC rates are
//                      taken as 24000/1001, 30000/1001, 60000/1001); 0 = the source rate
//   video_bit_rate     bit/s, 8000..50000000 (required unless audio_only)
//   audio_bit_rate     bit/s, 8000..640000 (default 64000)
//   audio_sample_rate  Hz, 8000..96000 (default 44100)
//   audio_channels     1 or 2 (default 2)
//
// The WMV 9 profile files under Profiles/ and the RealMedia profiles under
// rmdll/ use this format; which encoders they drive is the output format's
// choice, not the file's.

#include <cstdint>
#include <string>
#include <string_view>

struct ProfileEntry
{
    std::string name;
    bool audioOnly = false;
    int width = 0;                 // 0 = the source size
    int height = 0;
    int frameRateNum = 0;          // 0 = the source rate
    int frameRateDen = 1;
    int64_t videoBitRate = 0;      // bit/s
    int64_t audioBitRate = 64000;  // bit/s
    int sampleRate = 44100;
    int channels = 2;
};

// Reads a profile from text; answers false with a reason (and leaves `out`
// untouched) for a text that is not a valid profile.
bool parseProfileText(std::string_view text, ProfileEntry& out, std::string& why);

// Reads a profile file (at most 64 KiB).
bool readProfileFile(const std::string& path, ProfileEntry& out, std::string& why);

// The text of a profile in the format above.
std::string profileText(const ProfileEntry& profile);

// A frame rate as a fraction: the NTSC rates 23.976, 29.97 and 59.94 (to two
// decimals) become n*1000/1001; others the nearest fraction with a small
// denominator. {0, 1} for rates not above 0.
void frameRateFraction(double fps, int& num, int& den);
