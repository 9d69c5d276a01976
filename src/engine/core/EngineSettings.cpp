/*
 * Keeps a table of named settings members, each pairing a parser that checks text and stores it
 * with a getter that writes the value back as text; applySetting, settingFits and settingText all
 * find a member by its name in that table. resolveOutputPlan turns the settings into an OutputPlan
 * by sending OutputFormat to one planner per family of formats, each filling the muxer, video and
 * audio encoders, sizes, rates and options, and then hands the plan to adaptToEncoders.
 * settingFits tries a value on a copy of the settings, plans the output that copy would give, and
 * narrows the member's own range by what the planned encoder or muxer holds. Some members depend
 * on others: setRealMediaProfile counts the entries in RealMediaFolder as it stands, and of
 * ProfileFile and ProfileIndex the one set last decides the WMV profile.
 */
#include "EngineSettings.h"

#include "Collections.h"
#include "EncoderRules.h"
#include "engine/Presets.h"
#include "SettingsText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numeric>
#include <type_traits>

using namespace settingstext;

namespace {

// ---- members -------------------------------------------------------------

template <auto Field, int64_t Min, int64_t Max>
bool setWhole(EngineSettings& s, std::string_view text)
{
    auto v = whole(text, Min, Max);
    if (!v)
        return false;
    // Runs only after whole accepted the text within [Min, Max], so a rejected text leaves the
    // field as it was; the cast fits the int64_t result to the field's own type.
    s.*Field = static_cast<std::remove_reference_t<decltype(s.*Field)>>(*v);
    return true;
}

// A picture side: stored whole, and as given for the plan's note.
template <auto Field, auto Given, int64_t Min, int64_t Max>
bool setSide(EngineSettings& s, std::string_view text)
{
    auto v = whole(text, Min, Max);
    if (!v)
        return false;
    s.*Field = int(*v);
    // Given keeps the number as written, next to the whole value in Field, so a plan can report
    // the size that was asked for beside what the encoder rules make of it.
    s.*Given = *number(text);
    return true;
}

template <auto Field>
std::string getWhole(const EngineSettings& s)
{
    // settingFits reads this text back through number() to test the stored value against the range
    // it holds.
    return std::to_string(s.*Field);
}

template <auto Field>
bool setFlag(EngineSettings& s, std::string_view text)
{
    // The text goes through flag(), and getFlag writes "1" or "0" back, so reading back what was
    // written gives the same flag.
    auto v = flag(text);
    if (!v)
        return false;
    s.*Field = *v;
    return true;
}

template <auto Field>
std::string getFlag(const EngineSettings& s)
{
    return s.*Field ? "1" : "0";
}

template <auto Field>
std::string getText(const EngineSettings& s)
{
    return s.*Field;
}

bool setMpegFrameRate(EngineSettings& s, std::string_view text)
{
    auto v = number(text);
    // The rate may have a fraction, as 29.97 does; planMpeg turns it into a numerator and
    // denominator with frameRateFraction.
    if (!v || *v < 1 || *v > 120)
        return false;
    s.MpegFrameRate = *v;
    return true;
}

std::string getMpegFrameRate(const EngineSettings& s)
{
    char buf[32];
    // to_chars writes the shortest text that reads back as the same double, so 25 gives "25" and
    // 29.97 gives "29.97"; if the buffer were too small the result is an empty string.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, s.MpegFrameRate);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

bool setVideoCompressorIndex(EngineSettings& s, std::string_view text)
{
    // The upper bound is read from the list on each call, so it follows whatever
    // videoCompressors() holds then; the kMembers entry gives no range, so settingFits treats this
    // member as unranged.
    auto v = whole(text, 0, int64_t(videoCompressors().size()) - 1);
    if (!v)
        return false;
    s.VideoCompressorIndex = int(*v);
    return true;
}

bool setAudioCompressorIndex(EngineSettings& s, std::string_view text)
{
    auto v = whole(text, 0, int64_t(audioCompressors().size()) - 1);
    if (!v)
        return false;
    s.AudioCompressorIndex = int(*v);
    return true;
}

bool setProfileIndex(EngineSettings& s, std::string_view text)
{
    auto v = whole(text, 0, int64_t(systemProfiles().size()) - 1);
    if (!v)
        return false;
    s.ProfileIndex = int(*v);
    // Picking a system profile stops the file profile from being used: currentWmvProfile reads
    // profileFromFile only while this flag is true, and setProfileFile sets it again.
    s.profileFileIsCurrent = false;
    return true;
}

bool setProfileFile(EngineSettings& s, std::string_view text)
{
    ProfileEntry p;
    std::string why;
    std::string path(trimmed(text));
    // An empty or all-blank path is refused before any file is read.
    if (path.empty())
        return false;
    if (!readProfileFile(path, p, why)) {
        // A path written with Windows separators.
        if (path.find('\\') == std::string::npos)
            return false;
        // Tried only when the first read failed and the path has a backslash, as in "C:\p\a.prx"
        // becoming "C:/p/a.prx"; the converted path is the one stored.
        std::replace(path.begin(), path.end(), '\\', '/');
        if (!readProfileFile(path, p, why))
            return false;
    }
    // A profile from a file must have pictures: an audio-only one is refused and none of the three
    // profile fields change.
    if (p.audioOnly)
        return false;
    s.ProfileFile = path;
    s.profileFromFile = std::move(p);
    s.profileFileIsCurrent = true;
    return true;
}

bool setQuickTimeAudioSampleRate(EngineSettings& s, std::string_view text)
{
    // The box is labelled in kHz but starts as "44100": take both.
    auto v = number(text);
    if (!v)
        return false;
    // Values from 8 to 96 are read as kHz and anything else as Hz, then rounded: "44.1" and
    // "44100" both give 44100 and "22.05" gives 22050, while "100" stays 100 and fails the check
    // below.
    double hz = std::nearbyint(*v >= 8 && *v <= 96 ? *v * 1000 : *v);
    if (hz < 8000 || hz > 96000)
        return false;
    s.QuickTimeAudioSampleRate = int(hz);
    return true;
}

bool setRealMediaFolder(EngineSettings& s, std::string_view text)
{
    // Any text is taken; setRealMediaProfile counts the entries of this folder, so when several
    // settings are applied together the folder has to come before the profile.
    s.RealMediaFolder = std::string(text);
    return true;
}

bool setRealMediaProfile(EngineSettings& s, std::string_view text)
{
    // The range is the number of profile entries in the current folder, so the same index can be
    // accepted under one folder and refused under another.
    auto count = int64_t(loadRealMediaProfileEntries(s.RealMediaFolder).size());
    auto v = whole(text, 0, count - 1);
    if (!v)
        return false;
    s.RealMediaProfile = int(*v);
    return true;
}

struct Member
{
    std::string_view name;
    bool (*set)(EngineSettings&, std::string_view);
    std::string (*get)(const EngineSettings&);
    // The defaults 1 and 0 make every brace-built entry without numbers, such as the flags, the
    // compressor indexes and the text members, count as unranged in settingFits.
    double min = 1, max = 0;   // the numbers it takes; none known when max < min
};

template <auto Field, int64_t Min, int64_t Max>
constexpr Member wholeMember(std::string_view name)
{
    // The same Min and Max bound the parser and become the range settingFits starts from.
    return {name, setWhole<Field, Min, Max>, getWhole<Field>, double(Min), double(Max)};
}

using S = EngineSettings;
// Both picture sides of OutputWidth/OutputHeight and GifWidth/GifHeight are capped at this many
// pixels.
constexpr int64_t kMaxSize = 4096;

template <auto Field, auto Given, int64_t Min>
constexpr Member sideMember(std::string_view name)
{
    return {name, setSide<Field, Given, Min, kMaxSize>, getWhole<Field>, double(Min), double(kMaxSize)};
}

// The names here are the keys applySetting, settingFits and settingText accept; the numbers are
// the widest ranges, which settingFits narrows further by what the planned encoders hold.
const Member kMembers[] = {
    wholeMember<&S::OutputFormat, 0, 17>("OutputFormat"),
    sideMember<&S::OutputWidth, &S::OutputWidthGiven, 0>("OutputWidth"),
    sideMember<&S::OutputHeight, &S::OutputHeightGiven, 0>("OutputHeight"),
    wholeMember<&S::ColorDepth, 1, 32>("ColorDepth"),
    {"MpegScale16x9", setFlag<&S::MpegScale16x9>, getFlag<&S::MpegScale16x9>},
    {"MpegFrameRate", setMpegFrameRate, getMpegFrameRate, 1, 120},
    wholeMember<&S::MpegAudioSampleRate, 8000, 96000>("MpegAudioSampleRate"),
    wholeMember<&S::MpegAudioBitRate, 8000, 640000>("MpegAudioBitRate"),
    wholeMember<&S::MpegAudioChannels, 1, 2>("MpegAudioChannels"),
    wholeMember<&S::MpegVideoBitRate, 16000, 50000000>("MpegVideoBitRate"),
    {"UseVideoCompressor", setFlag<&S::UseVideoCompressor>, getFlag<&S::UseVideoCompressor>},
    {"UseAudioCompressor", setFlag<&S::UseAudioCompressor>, getFlag<&S::UseAudioCompressor>},
    {"VideoCompressorIndex", setVideoCompressorIndex, getWhole<&S::VideoCompressorIndex>},
    {"AudioCompressorIndex", setAudioCompressorIndex, getWhole<&S::AudioCompressorIndex>},
    {"ProfileFile", setProfileFile, getText<&S::ProfileFile>},
    {"ProfileIndex", setProfileIndex, getWhole<&S::ProfileIndex>},
    wholeMember<&S::QuickTimeVideoCompressor, 0, 9>("QuickTimeVideoCompressor"),
    wholeMember<&S::QuickTimeAudioCompressor, 0, 6>("QuickTimeAudioCompressor"),
    wholeMember<&S::QuickTimeAudioChannels, 0, 1>("QuickTimeAudioChannels"),
    {"QuickTimeAudioSampleRate", setQuickTimeAudioSampleRate, getWhole<&S::QuickTimeAudioSampleRate>, 8000, 96000},
    {"RealMediaFolder", setRealMediaFolder, getText<&S::RealMediaFolder>},
    {"RealMediaProfile", setRealMediaProfile, getWhole<&S::RealMediaProfile>},
    wholeMember<&S::Mp4Profile, 0, 43>("Mp4Profile"),
    wholeMember<&S::PspProfile, 0, 10>("PspProfile"),
    wholeMember<&S::FlvAudioBitRate, 8000, 320000>("FlvAudioBitRate"),
    wholeMember<&S::FlvAudioChannels, 1, 2>("FlvAudioChannels"),
    wholeMember<&S::FlvAudioSampleRate, 8000, 48000>("FlvAudioSampleRate"),
    wholeMember<&S::FlvVideoBitRate, 16000, 50000000>("FlvVideoBitRate"),
    wholeMember<&S::ThreeGpVideoCodec, 0, 1>("ThreeGpVideoCodec"),
    wholeMember<&S::ThreeGpAudioCodec, 0, 1>("ThreeGpAudioCodec"),
    wholeMember<&S::ThreeGpVideoBitRate, 16000, 10000000>("ThreeGpVideoBitRate"),
    wholeMember<&S::ThreeGpAudioSampleRate, 8000, 48000>("ThreeGpAudioSampleRate"),
    wholeMember<&S::SwfAudioBitRate, 8000, 320000>("SwfAudioBitRate"),
    wholeMember<&S::SwfAudioChannels, 1, 2>("SwfAudioChannels"),
    wholeMember<&S::SwfAudioSampleRate, 8000, 48000>("SwfAudioSampleRate"),
    wholeMember<&S::SwfVideoBitRate, 16000, 50000000>("SwfVideoBitRate"),
    sideMember<&S::GifWidth, &S::GifWidthGiven, 16>("GifWidth"),
    sideMember<&S::GifHeight, &S::GifHeightGiven, 16>("GifHeight"),
    wholeMember<&S::GifMaxColors, 4, 256>("GifMaxColors"),
    wholeMember<&S::GifQuantizer, 0, 2>("GifQuantizer"),
    wholeMember<&S::GifLoop, -1, 65535>("GifLoop"),
    wholeMember<&S::GifQuality, 0, 1>("GifQuality"),
    wholeMember<&S::MobileInputMode, -32768, 32767>("MobileInputMode"),
    wholeMember<&S::MobileInputOption, -32768, 32767>("MobileInputOption"),
};

const Member* findMember(std::string_view name)
{
    // A linear scan; an unknown name gives nullptr, which applySetting and settingFits answer with
    // false and settingText with nullopt.
    for (const Member& m : kMembers)
        if (m.name == name)
            return &m;
    return nullptr;
}

// ---- output plans --------------------------------------------------------

// The size the settings give, as given: the encoder rules round it and tell.
void setGivenSize(VideoOutPlan& v, int width, int height, double givenWidth, double givenHeight)
{
    v.width = width;
    v.height = height;
    v.givenWidth = givenWidth;
    v.givenHeight = givenHeight;
}

void setGivenSize(VideoOutPlan& v, const EngineSettings& s)
{
    setGivenSize(v, s.OutputWidth, s.OutputHeight, s.OutputWidthGiven, s.OutputHeightGiven);
}

// Sample aspect ratio that shows a w x h frame at dw:dh.
void setDisplayAspect(VideoOutPlan& v, int dw, int dh)
{
    // With either side zero or negative the sample aspect is left as planned. For 720x576 shown at
    // 4:3, num = 4*576 = 2304 and den = 3*720 = 2160; their gcd of 144 gives 16:15.
    if (v.width <= 0 || v.height <= 0)
        return;
    int64_t num = int64_t(dw) * v.height, den = int64_t(dh) * v.width;
    int64_t g = std::gcd(num, den);
    v.sarNum = int(num / g);
    v.sarDen = int(den / g);
}

struct DiscStandard
{
    const char* muxer;
    const char* videoEncoder;
    int width, height, rateNum, rateDen, gop;
    int64_t videoBitRate, maxRate, minRate, bufSize;
    const char* audioEncoder;
    int sampleRate;
    int64_t audioBitRate;
    const char* packetSize;
    const char* muxRate;     // nullptr = the muxer's own
};

// resolveOutputPlan indexes this array with OutputFormat itself, so the order of the rows is the
// numbering of formats 0 to 5.
constexpr std::array<DiscStandard, 6> kDiscs = {{
    {"vcd", "mpeg1video", 352, 288, 25, 1, 15, 1150000, 1150000, 1150000, 327680, "mp2", 44100, 224000, "2324", "1411200"},
    {"vcd", "mpeg1video", 352, 240, 30000, 1001, 18, 1150000, 1150000, 1150000, 327680, "mp2", 44100, 224000, "2324", "1411200"},
    {"svcd", "mpeg2video", 480, 576, 25, 1, 15, 2040000, 2516000, 0, 1835008, "mp2", 44100, 224000, "2324", nullptr},
    {"svcd", "mpeg2video", 480, 480, 30000, 1001, 18, 2040000, 2516000, 0, 1835008, "mp2", 44100, 224000, "2324", nullptr},
    {"dvd", "mpeg2video", 720, 576, 25, 1, 15, 6000000, 9000000, 0, 1835008, "ac3", 48000, 448000, "2048", "10080000"},
    {"dvd", "mpeg2video", 720, 480, 30000, 1001, 18, 6000000, 9000000, 0, 1835008, "ac3", 48000, 448000, "2048", "10080000"},
}};

void planDisc(const EngineSettings& s, const DiscStandard& d, OutputPlan& plan)
{
    // Everything in a disc plan comes from its row except the shown aspect, which MpegScale16x9
    // picks.
    plan.muxer = d.muxer;
    plan.muxerOptions = {{"packetsize", d.packetSize}};
    if (d.muxRate)
        plan.muxerOptions.push_back({"muxrate", d.muxRate});
    // Only the vcd rows get a preload option, and only svcd ones the scan_offset option below.
    if (std::string_view(d.muxer) == "vcd")
        plan.muxerOptions.push_back({"preload", "440000"});
    VideoOutPlan& v = plan.video;
    v.encoder = d.videoEncoder;
    v.width = d.width;
    v.height = d.height;
    v.frameRateNum = d.rateNum;
    v.frameRateDen = d.rateDen;
    v.bitRate = d.videoBitRate;
    v.pixelFormat = "yuv420p";
    v.gopSize = d.gop;
    v.options = {{"maxrate", std::to_string(d.maxRate)},
                 {"minrate", std::to_string(d.minRate)},
                 {"bufsize", std::to_string(d.bufSize)}};
    if (std::string_view(d.muxer) == "svcd")
        v.options.push_back({"scan_offset", "1"});
    // Disc pictures are shown at 4:3, or 16:9 when asked; their pixels are not square.
    setDisplayAspect(v, s.MpegScale16x9 ? 16 : 4, s.MpegScale16x9 ? 9 : 3);
    plan.audio.encoder = d.audioEncoder;
    plan.audio.sampleRate = d.sampleRate;
    plan.audio.channels = 2;
    plan.audio.bitRate = d.audioBitRate;
}

void planMpeg(const EngineSettings& s, bool mpeg2, OutputPlan& plan)
{
    // The mpeg2 flag picks both the muxer and the encoder; the size, rate and bit rates come from
    // the Mpeg settings.
    plan.muxer = mpeg2 ? "vob" : "mpeg";
    VideoOutPlan& v = plan.video;
    v.encoder = mpeg2 ? "mpeg2video" : "mpeg1video";
    setGivenSize(v, s);
    frameRateFraction(s.MpegFrameRate, v.frameRateNum, v.frameRateDen);
    v.bitRate = s.MpegVideoBitRate;
    v.pixelFormat = "yuv420p";
    // Without 16:9 the sample aspect keeps its default.
    if (s.MpegScale16x9)
        setDisplayAspect(v, 16, 9);
    plan.audio.encoder = "mp2";
    plan.audio.sampleRate = s.MpegAudioSampleRate;
    plan.audio.bitRate = s.MpegAudioBitRate;
    plan.audio.channels = s.MpegAudioChannels;
}

void planAvi(const EngineSettings& s, OutputPlan& plan)
{
    plan.muxer = "avi";
    VideoOutPlan& v = plan.video;
    setGivenSize(v, s);
    v.encoder = "mpeg4";
    v.bitRate = 2000000;
    const auto& vc = videoCompressors();
    // The compressor replaces the mpeg4 default only when its use flag is set and the index lies
    // inside the list; otherwise the defaults stand.
    if (s.UseVideoCompressor && s.VideoCompressorIndex >= 0 && size_t(s.VideoCompressorIndex) < vc.size()) {
        const CompressorInfo& c = vc[size_t(s.VideoCompressorIndex)];
        v.encoder = c.encoder;
        v.pixelFormat = c.format;
        v.bitRate = c.bitRate;
    }
    // Checked after the compressor choice, so the preset is added whichever way libx264 was
    // picked.
    if (v.encoder == "libx264")
        v.options = {{"preset", "veryfast"}};
    AudioOutPlan& a = plan.audio;
    a.encoder = "libmp3lame";
    a.bitRate = 128000;
    const auto& ac = audioCompressors();
    if (s.UseAudioCompressor && s.AudioCompressorIndex >= 0 && size_t(s.AudioCompressorIndex) < ac.size()) {
        const CompressorInfo& c = ac[size_t(s.AudioCompressorIndex)];
        a.encoder = c.encoder;
        a.sampleFormat = c.format;
        a.bitRate = c.bitRate;
    }
}

void applyProfile(const ProfileEntry& p, const char* videoEncoder, const char* audioEncoder,
                  OutputPlan& plan)
{
    VideoOutPlan& v = plan.video;
    v.encoder = videoEncoder;
    // An audio-only profile gets zero sides and a frame rate of 0/1, so the plan has no picture
    // size from the profile.
    v.width = p.audioOnly ? 0 : p.width;
    v.height = p.audioOnly ? 0 : p.height;
    v.frameRateNum = p.audioOnly ? 0 : p.frameRateNum;
    v.frameRateDen = p.audioOnly ? 1 : p.frameRateDen;
    v.bitRate = p.audioOnly ? 1000000 : p.videoBitRate;
    AudioOutPlan& a = plan.audio;
    a.encoder = audioEncoder;
    a.bitRate = p.audioBitRate;
    a.sampleRate = p.sampleRate;
    a.channels = p.channels;
}

void planMov(const EngineSettings& s, OutputPlan& plan)
{
    struct Choice { const char* encoder; const char* format; int64_t bitRate; };
    static constexpr std::array<Choice, 10> kVideo = {{
        {"qtrle", "rgb24", 0},            // Animation
        {"rawvideo", "rgb24", 0},          // BMP: uncompressed RGB
        {"rawvideo", "uyvy422", 0},        // Component Video ('2vuy')
        {"h261", "yuv420p", 1000000},
        {"h263", "yuv420p", 1000000},
        {"libx264", "yuv420p", 1500000},
        {"mjpeg", "yuvj420p", 6000000},
        {"mpeg4", "yuv420p", 1500000},
        {"libx264", "yuv420p", 1500000},   // Sorenson 3
        {"svq1", "yuv410p", 1500000},      // Sorenson
    }};
    static constexpr std::array<const char*, 7> kAudio = {
        "pcm_s24be", "pcm_s32be", "pcm_alaw", "adpcm_ima_qt", "adpcm_ima_qt", "adpcm_ima_qt", "pcm_mulaw"};
    plan.muxer = "mov";
    // Both indexes are clamped to their tables, so a stored value out of range picks the nearest
    // end rather than reading past it; a bit rate of 0 gives no rate for that encoder.
    const Choice& c = kVideo[size_t(std::clamp(s.QuickTimeVideoCompressor, 0, 9))];
    VideoOutPlan& v = plan.video;
    v.encoder = c.encoder;
    v.pixelFormat = c.format;
    v.bitRate = c.bitRate;
    setGivenSize(v, s);
    if (v.encoder == "libx264")
        v.options = {{"preset", "veryfast"}};
    AudioOutPlan& a = plan.audio;
    a.encoder = kAudio[size_t(std::clamp(s.QuickTimeAudioCompressor, 0, 6))];
    a.bitRate = 0;
    // 0 gives mono and any other value stereo.
    a.channels = s.QuickTimeAudioChannels == 0 ? 1 : 2;
    a.sampleRate = s.QuickTimeAudioSampleRate;
}

void planDevice(const DevicePreset& p, bool psp, OutputPlan& plan)
{
    plan.muxer = psp ? "psp" : "mp4";
    plan.muxerOptions = {{"movflags", "+faststart"}};
    VideoOutPlan& v = plan.video;
    v.encoder = std::string(p.encoder);
    v.width = p.width;
    v.height = p.height;
    v.frameRateNum = p.frameRateNum;
    v.frameRateDen = p.frameRateDen;
    // Presets give rates in kbit/s; the plan takes bit/s, so 768 becomes 768000.
    v.bitRate = int64_t(p.videoKbps) * 1000;
    v.pixelFormat = "yuv420p";
    if (v.encoder == "libx264")
        v.options = {{"preset", "veryfast"}, {"profile", "baseline"}, {"level", "3.0"}};
    AudioOutPlan& a = plan.audio;
    a.encoder = "aac";
    a.bitRate = int64_t(p.audioKbps) * 1000;
    // The psp muxer gets 48 kHz sound and mp4 gets 44.1 kHz.
    a.sampleRate = psp ? 48000 : 44100;
    a.channels = 2;
}

void planFlash(const EngineSettings& s, bool swf, OutputPlan& plan)
{
    // The swf flag picks the muxer and which group of settings, Swf or Flv, supplies the rates;
    // both use the flv video encoder.
    plan.muxer = swf ? "swf" : "flv";
    VideoOutPlan& v = plan.video;
    v.encoder = "flv";
    setGivenSize(v, s);
    v.bitRate = swf ? s.SwfVideoBitRate : s.FlvVideoBitRate;
    v.pixelFormat = "yuv420p";
    AudioOutPlan& a = plan.audio;
    a.encoder = "libmp3lame";
    a.bitRate = swf ? s.SwfAudioBitRate : s.FlvAudioBitRate;
    a.channels = swf ? s.SwfAudioChannels : s.FlvAudioChannels;
    a.sampleRate = swf ? s.SwfAudioSampleRate : s.FlvAudioSampleRate;
}

void planThreeGp(const EngineSettings& s, OutputPlan& plan)
{
    plan.muxer = "3gp";
    VideoOutPlan& v = plan.video;
    v.encoder = s.ThreeGpVideoCodec == 1 ? "h263" : "mpeg4";
    setGivenSize(v, s);
    v.bitRate = s.ThreeGpVideoBitRate;
    v.pixelFormat = "yuv420p";
    AudioOutPlan& a = plan.audio;
    // Codec 1 fixes AMR-NB at 8 kHz mono and 12200 bit/s, so ThreeGpAudioSampleRate is used only
    // with codec 0, as feeds() also assumes.
    if (s.ThreeGpAudioCodec == 1) {
        a.encoder = "libopencore_amrnb";
        a.sampleRate = 8000;
        a.channels = 1;
        a.bitRate = 12200;
    } else {
        a.encoder = "aac";
        a.sampleRate = s.ThreeGpAudioSampleRate;
        a.channels = 2;
        a.bitRate = 64000;
    }
}

void planGif(const EngineSettings& s, OutputPlan& plan)
{
    plan.muxer = "gif";
    // The loop setting goes to the gif muxer; the planned sides come from GifWidth and GifHeight,
    // not OutputWidth and OutputHeight.
    plan.muxerOptions = {{"loop", std::to_string(s.GifLoop)}};
    VideoOutPlan& v = plan.video;
    v.encoder = "gif";
    setGivenSize(v, s.GifWidth, s.GifHeight, s.GifWidthGiven, s.GifHeightGiven);
    v.frameRateNum = 10;
    v.frameRateDen = 1;
    v.bitRate = 0;
    v.pixelFormat = "pal8";
    // The palette is made from RGB: pictures keep their colour at every
    // pixel on the way, as a scale straight to RGB would.
    v.fullChroma = true;
    std::string graph;
    // bitand with 224 keeps the top three bits of red and green and with 192 the top two of blue,
    // so at most 8*8*4 = 256 colours reach palettegen.
    if (s.GifQuantizer == 0)
        graph = "lutrgb=r='bitand(val,224)':g='bitand(val,224)':b='bitand(val,192)',";
    // One branch makes a palette for every single frame (stats_mode=single) and paletteuse takes
    // each new one (new=1); GifQuality chooses between sierra2_4a dithering and none.
    graph += "split[a][b];[a]palettegen=max_colors=" + std::to_string(s.GifMaxColors) +
             ":reserve_transparent=0:stats_mode=single[p];[b][p]paletteuse=new=1:dither=" +
             (s.GifQuality ? "sierra2_4a" : "none");
    v.postFilter = graph;
    // A GIF has no sound, so audio is switched off in the plan.
    plan.audio.enabled = false;
}

} // namespace

bool applySetting(EngineSettings& settings, std::string_view name, std::string_view text)
{
    const Member* m = findMember(name);
    // False for an unknown name or a refused text; every setter writes only after its checks pass,
    // so a refusal leaves the settings unchanged.
    return m && m->set(settings, text);
}

namespace {

// The part of a planned output a member gives its value to, under the
// settings' output format; Nothing where the format takes it as it is (or
// does not use it).
enum class Feeds { Nothing, Side, FrameRate, SampleRate, BitRate, Channels };

Feeds feeds(const EngineSettings& s, std::string_view name)
{
    const int f = s.OutputFormat;
    if (name == "OutputWidth" || name == "OutputHeight")
        return (f >= 6 && f <= 8) || f == 10 || (f >= 14 && f <= 16) ? Feeds::Side : Feeds::Nothing;
    std::string_view rest;
    // The prefix must belong to the current format's group: under format 14 "FlvAudioSampleRate"
    // leaves "AudioSampleRate" and feeds the sample rate, while "SwfAudioSampleRate" leaves rest
    // empty and feeds nothing.
    if ((f == 6 || f == 7) && name.substr(0, 4) == "Mpeg")
        rest = name.substr(4);
    else if (f == 14 && name.substr(0, 3) == "Flv")
        rest = name.substr(3);
    else if (f == 16 && name.substr(0, 3) == "Swf")
        rest = name.substr(3);
    else if (f == 10 && name == "QuickTimeAudioSampleRate")
        return Feeds::SampleRate;
    else if (f == 15 && s.ThreeGpAudioCodec == 0 && name == "ThreeGpAudioSampleRate")
        return Feeds::SampleRate;
    // Suffixes with no matching case, such as "Scale16x9" or "VideoBitRate", fall through to
    // Nothing.
    if (rest == "FrameRate")
        return Feeds::FrameRate;
    if (rest == "AudioSampleRate")
        return Feeds::SampleRate;
    if (rest == "AudioBitRate")
        return Feeds::BitRate;
    if (rest == "AudioChannels")
        return Feeds::Channels;
    return Feeds::Nothing;
}

} // namespace

bool settingFits(const EngineSettings& settings, std::string_view name, std::string_view text,
                 std::string& takes)
{
    takes.clear();
    const Member* m = findMember(name);
    if (!m)
        return false;
    // The value is tried on a copy, so the caller's settings never change here.
    EngineSettings trial = settings;
    const bool applied = m->set(trial, text);
    // A refused text is judged against the current settings, so takes still shows the range the
    // member holds.
    const EngineSettings& judged = applied ? trial : settings;

    HeldValues held;
    const bool ranged = m->max >= m->min;
    if (ranged) {
        held.min = m->min;
        held.max = m->max;
    }
    OutputPlan plan;
    std::string why;
    // If the judged settings give no plan, the member's own range from kMembers is kept
    // unnarrowed.
    if (ranged && resolveOutputPlan(judged, plan, why)) {
        switch (feeds(judged, name)) {
        case Feeds::Side: held = heldWithin(held, heldSides(plan.video.encoder)); break;
        case Feeds::FrameRate: held = heldWithin(held, heldFrameRates(plan.video.encoder)); break;
        case Feeds::SampleRate:
            held = heldWithin(held, heldSampleRates(plan.audio.encoder, plan.muxer));
            break;
        case Feeds::BitRate: held = heldWithin(held, heldAudioBitRates(plan.audio.encoder)); break;
        case Feeds::Channels: held = heldWithin(held, heldChannels(plan.audio.encoder)); break;
        case Feeds::Nothing: break;
        }
    }
    // takes is filled even when the answer is false, so a caller can show what is accepted next to
    // a refusal.
    if (ranged)
        takes = held.text();
    if (!applied)
        return false;
    if (!ranged)
        return true;
    // The value is read back from the trial through its getter, so what is tested is what was
    // stored: a QuickTime sample rate given as "44.1" is tested as 44100.
    const std::optional<double> stored = number(m->get(trial));
    return stored && held.holds(*stored);
}

std::optional<std::string> settingText(const EngineSettings& settings, std::string_view name)
{
    const Member* m = findMember(name);
    if (!m)
        return std::nullopt;
    return m->get(settings);
}

ProfileEntry currentWmvProfile(const EngineSettings& s)
{
    // The file profile wins while it is current; otherwise ProfileIndex picks a system profile,
    // falling back to the first when it is out of range.
    if (s.profileFileIsCurrent)
        return s.profileFromFile;
    const auto& list = systemProfiles();
    size_t i = s.ProfileIndex >= 0 && size_t(s.ProfileIndex) < list.size() ? size_t(s.ProfileIndex) : 0;
    return list[i];
}

bool resolveOutputPlan(const EngineSettings& s, OutputPlan& plan, std::string& why)
{
    // The plan is reset first, so nothing from an earlier plan stays behind; for an unknown format
    // the plan is left reset with why set.
    plan = OutputPlan{};
    switch (s.OutputFormat) {
    case 0: case 1: case 2: case 3: case 4: case 5:
        // Formats 0 to 5 are the six rows of kDiscs in order.
        planDisc(s, kDiscs[size_t(s.OutputFormat)], plan);
        break;
    case 6:
    case 7:
        planMpeg(s, s.OutputFormat == 7, plan);
        break;
    case 8:
        planAvi(s, plan);
        break;
    case 9:
        plan.muxer = "asf";
        applyProfile(currentWmvProfile(s), "wmv2", "wmav2", plan);
        break;
    case 10:
        planMov(s, plan);
        break;
    case 11: {
        plan.muxer = "rm";
        auto profiles = loadRealMediaProfileEntries(s.RealMediaFolder);
        // An index outside the folder's entries falls back to the first entry.
        size_t i = s.RealMediaProfile >= 0 && size_t(s.RealMediaProfile) < profiles.size()
                       ? size_t(s.RealMediaProfile) : 0;
        applyProfile(profiles[i], "rv20", "ac3", plan);
        break;
    }
    case 12:
    case 13: {
        auto list = s.OutputFormat == 12 ? ipodPresets() : pspPresets();
        int i = s.OutputFormat == 12 ? s.Mp4Profile : s.PspProfile;
        // The preset index is clamped to the chosen list, as the index from the settings may
        // exceed it.
        planDevice(list[size_t(std::clamp(i, 0, int(list.size()) - 1))], s.OutputFormat == 13, plan);
        break;
    }
    case 14:
    case 16:
        planFlash(s, s.OutputFormat == 16, plan);
        break;
    case 15:
        planThreeGp(s, plan);
        break;
    case 17:
        planGif(s, plan);
        break;
    default:
        why = "output format " + std::to_string(s.OutputFormat) + " is not available";
        return false;
    }
    // Runs after every planner, so each plan is fitted to its encoders in one place.
    adaptToEncoders(plan);
    return true;
}
