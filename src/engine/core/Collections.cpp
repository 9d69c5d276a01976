/*
 * Gathers the encoder and profile lists offered for export. The compressor lists keep only the
 * entries whose encoder the linked libavcodec can find, in the order written here. The WMV/WMA and
 * RealMedia profile tables are fixed, but RealMedia profiles are first read from the .rmp files of
 * a folder, with the built-in table used when none of them gives a video profile. Each name list
 * mirrors its entry list in order and count, so an index into one selects the same entry in the
 * other.
 */
#include "Collections.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Looks up each candidate's encoder by name and keeps the ones found, in their given order; the
// result is empty when libavcodec has none of them.
std::vector<CompressorInfo> present(std::initializer_list<CompressorInfo> candidates)
{
    std::vector<CompressorInfo> out;
    for (const CompressorInfo& c : candidates)
        if (avcodec_find_encoder_by_name(c.encoder.c_str()))
            out.push_back(c);
    return out;
}

// Only the frame rate's numerator is set here; every other ProfileEntry field keeps its default.
ProfileEntry video(const char* name, int w, int h, int fps, int64_t videoBitRate,
                   int64_t audioBitRate, int sampleRate, int channels)
{
    ProfileEntry p;
    p.name = name;
    p.width = w;
    p.height = h;
    p.frameRateNum = fps;
    p.videoBitRate = videoBitRate;
    p.audioBitRate = audioBitRate;
    p.sampleRate = sampleRate;
    p.channels = channels;
    return p;
}

// Marks the entry audio only and leaves every picture field at its default, so
// loadRealMediaProfileEntries drops such entries.
ProfileEntry audio(const char* name, int64_t bitRate, int sampleRate, int channels)
{
    ProfileEntry p;
    p.name = name;
    p.audioOnly = true;
    p.audioBitRate = bitRate;
    p.sampleRate = sampleRate;
    p.channels = channels;
    return p;
}

} // namespace

const std::vector<CompressorInfo>& videoCompressors()
{
    // A function-local static, so the encoder lookup runs once, on the first call, and its result
    // is reused for the rest of the run.
    static const std::vector<CompressorInfo> list = present({
        {"MPEG-4 Video", "mpeg4", "", 2000000},
        {"Xvid MPEG-4 Video", "libxvid", "", 2000000},
        {"H.264 Video", "libx264", "yuv420p", 2000000},
        {"Motion JPEG", "mjpeg", "yuvj420p", 8000000},
        {"MS MPEG-4 Video V2", "msmpeg4v2", "", 2000000},
        {"MS MPEG-4 Video V3", "msmpeg4", "", 2000000},
        {"Windows Media Video 7", "wmv1", "", 2000000},
        {"Windows Media Video 8", "wmv2", "", 2000000},
        {"MPEG-1 Video", "mpeg1video", "", 2000000},
        {"MPEG-2 Video", "mpeg2video", "", 4000000},
        {"Flash Video (Sorenson Spark)", "flv", "", 2000000},
        {"Cinepak", "cinepak", "rgb24", 0},
        {"Huffyuv Lossless", "huffyuv", "yuv422p", 0},
        {"FFV1 Lossless", "ffv1", "yuv420p", 0},
        {"Uncompressed RGB", "rawvideo", "bgr24", 0},
    });
    return list;
}

const std::vector<CompressorInfo>& audioCompressors()
{
    static const std::vector<CompressorInfo> list = present({
        {"MPEG Layer-3", "libmp3lame", "", 128000},
        {"PCM 16-bit", "pcm_s16le", "", 0},
        {"PCM 8-bit", "pcm_u8", "", 0},
        {"CCITT A-Law", "pcm_alaw", "", 0},
        {"CCITT u-Law", "pcm_mulaw", "", 0},
        {"IMA ADPCM", "adpcm_ima_wav", "", 0},
        {"Microsoft ADPCM", "adpcm_ms", "", 0},
        {"MPEG Layer-2", "mp2", "", 192000},
        {"AC-3", "ac3", "", 192000},
        {"AAC", "aac", "", 128000},
        {"Windows Media Audio 2", "wmav2", "", 128000},
    });
    return list;
}

// Same order and count as videoCompressors(), so a chosen name's index selects its CompressorInfo.
std::vector<std::string> videoCompressorNames()
{
    std::vector<std::string> names;
    for (const CompressorInfo& c : videoCompressors())
        names.push_back(c.name);
    return names;
}

std::vector<std::string> audioCompressorNames()
{
    std::vector<std::string> names;
    for (const CompressorInfo& c : audioCompressors())
        names.push_back(c.name);
    return names;
}

// Unlike the compressor lists, these entries are not checked against the encoders libavcodec
// provides.
const std::vector<ProfileEntry>& systemProfiles()
{
    // WMV (wmv2 + wmav2) and WMA (wmav2) profiles. The audio encoder needs at
    // least 24 kbit/s, so the smallest profiles spend most of their rate there.
    static const std::vector<ProfileEntry> list = {
        video("Video for Dial-up Modems (56 kbps)", 176, 144, 15, 32000, 24000, 22050, 1),
        video("Video for ISDN (128 kbps)", 240, 180, 15, 96000, 32000, 22050, 1),
        video("Video for Broadband (256 kbps)", 320, 240, 25, 224000, 32000, 32000, 2),
        video("Video for Broadband (512 kbps)", 320, 240, 25, 448000, 64000, 44100, 2),
        video("Video for LAN (768 kbps)", 640, 480, 25, 672000, 96000, 44100, 2),
        video("Video for LAN (1.5 Mbps)", 640, 480, 25, 1372000, 128000, 44100, 2),
        video("Video at Source Size (2 Mbps)", 0, 0, 0, 1872000, 128000, 44100, 2),
        audio("Audio for Dial-up Modems (32 kbps, mono)", 32000, 22050, 1),
        audio("Audio CD Quality (128 kbps, stereo)", 128000, 44100, 2),
        audio("Audio FM Radio Quality (64 kbps, stereo)", 64000, 44100, 2),
        audio("Audio High Quality (192 kbps, stereo)", 192000, 44100, 2),
        audio("Audio Studio Quality (320 kbps, stereo, 48 kHz)", 320000, 48000, 2),
    };
    return list;
}

const std::vector<ProfileEntry>& builtInRealMediaProfiles()
{
    // rv20 video with ac3 sound; ac3 takes 32 kbit/s at least.
    static const std::vector<ProfileEntry> list = {
        video("Video for Dial-up Modems (56 kbps)", 176, 144, 10, 24000, 32000, 32000, 1),
        video("Video for ISDN (128 kbps)", 240, 180, 15, 96000, 32000, 32000, 1),
        video("Video for Broadband (256 kbps)", 320, 240, 15, 192000, 64000, 44100, 2),
        video("Video for Broadband (512 kbps)", 320, 240, 25, 416000, 96000, 44100, 2),
        video("Video for LAN (768 kbps)", 480, 360, 25, 640000, 128000, 44100, 2),
        video("Video High Quality (1.5 Mbps)", 640, 480, 25, 1372000, 128000, 48000, 2),
    };
    return list;
}

std::vector<ProfileEntry> loadRealMediaProfileEntries(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    fs::path dir(folder);
    // The error_code overloads report a missing or unreadable path as false instead of throwing;
    // backslashes are swapped only when the folder as given is not a directory.
    if (!fs::is_directory(dir, ec) && folder.find('\\') != std::string::npos) {
        // A folder written with Windows separators.
        std::string slashed = folder;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        dir = slashed;
    }
    // An empty folder string skips the scan, which leads to the built-in table.
    if (!folder.empty() && fs::is_directory(dir, ec)) {
        // A listing error stops the scan but keeps the files found before it.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code fec;
            // The extension match is case-sensitive, so ".RMP" is skipped; so is an entry whose
            // type cannot be read.
            if (it->path().extension() == ".rmp" && it->is_regular_file(fec))
                files.push_back(it->path());
        }
    }
    // Sorting by path makes the profile order independent of the order the directory lists its
    // files in.
    std::sort(files.begin(), files.end());
    std::vector<ProfileEntry> profiles;
    for (const fs::path& f : files) {
        ProfileEntry p;
        std::string why;
        // Files that fail to parse, or that hold an audio-only profile, are dropped, and their
        // error text is discarded.
        if (readProfileFile(f.string(), p, why) && !p.audioOnly)
            profiles.push_back(std::move(p));
    }
    // The built-in table is used only when no file gave a profile; a single valid file replaces
    // all six built-in entries.
    if (profiles.empty())
        profiles = builtInRealMediaProfiles();
    return profiles;
}

// The names come out in the same order as loadRealMediaProfileEntries gives its entries.
std::vector<std::string> loadRealMediaProfiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (const ProfileEntry& p : loadRealMediaProfileEntries(folder))
        names.push_back(p.name);
    return names;
}
