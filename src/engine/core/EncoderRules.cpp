/*
 * Holds each encoder's tables of sample rates, bit rates, sizes and frame rates, and moves a
 * planned output onto them. adaptToEncoders copies the plan's video and audio parts first, swaps
 * in the rm muxer's encoders, then runs adaptVideo and adaptAudio to snap each value to what the
 * encoder takes. Only after that do noteVideo and noteAudio compare the copies with the result and
 * append readable sentences to plan.adjustments. The held* functions describe the same limits as
 * HeldValues, which the notes also print. adaptAudio hands the text of the bit-rate table it
 * picked to noteAudio through a string.
 */
#include "EncoderRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>

namespace {

constexpr std::array<int, 6> kMp2Rates = {16000, 22050, 24000, 32000, 44100, 48000};
// Used by mp2 at 32 kHz and above; below that mp2 takes kMpegLsfKbps.
constexpr std::array<int, 14> kMp2Kbps = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
// The lower-rate table: mp2 below 32 kHz, and libmp3lame from 16 kHz up to 32 kHz.
constexpr std::array<int, 14> kMpegLsfKbps = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr std::array<int, 9> kMp3Rates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr std::array<int, 14> kMp3Kbps = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
// libmp3lame below 16 kHz only.
constexpr std::array<int, 8> kMp3Mpeg25Kbps = {8, 16, 24, 32, 40, 48, 56, 64};
constexpr std::array<int, 3> kAc3Rates = {32000, 44100, 48000};
constexpr std::array<int, 19> kAc3Kbps = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160,
                                          192, 224, 256, 320, 384, 448, 512, 576, 640};
constexpr std::array<int, 13> kAacRates = {7350, 8000, 11025, 12000, 16000, 22050, 24000,
                                           32000, 44100, 48000, 64000, 88200, 96000};
constexpr std::array<int, 7> kWmaRates = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
// Unlike the other rate tables these are bit rates in bit/s; they are used and listed without
// scaling by 1000.
constexpr std::array<int, 8> kAmrNbRates = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
constexpr std::array<int, 3> kFlashAudioRates = {11025, 22050, 44100};

struct Fraction { int num, den; };
// Searched in this order, and a tie keeps the earlier entry.
constexpr std::array<Fraction, 8> kMpegFrameRates = {{
    {24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {50, 1}, {60000, 1001}, {60, 1}}};

struct Size { int width, height; };
constexpr std::array<Size, 5> kH263Sizes = {{{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}}};
constexpr std::array<Size, 2> kH261Sizes = {{{176, 144}, {352, 288}}};

// Bit rate in bit/s to the nearest entry of a kbit/s table.
int64_t nearestKbps(int64_t bitRate, std::span<const int> kbps)
{
    // Rounds to whole kbit/s before the table search: 127600 gives 128, so 128000. The clamp turns
    // negatives into 0 and keeps the int conversion in range.
    int k = int(std::clamp<int64_t>((bitRate + 500) / 1000, 0, 1 << 20));
    return int64_t(nearestOf(k, kbps)) * 1000;
}

Size nearestSize(int w, int h, std::span<const Size> sizes)
{
    if (w <= 0 || h <= 0)
        return {176, 144};   // QCIF, in both lists
    // Compare areas on a log scale: 300x220 is nearer 352x288 than 176x144.
    double want = std::log(double(w) * h);
    // The comparison is strict, so on equal distance the earlier, smaller size stays.
    Size best = sizes[0];
    double bestDist = 1e300;
    for (const Size& s : sizes) {
        double d = std::fabs(std::log(double(s.width) * s.height) - want);
        if (d < bestDist) {
            bestDist = d;
            best = s;
        }
    }
    return best;
}

int roundToMultiple(int value, int align)
{
    // Rounds half up: value 250, align 16 gives 258/16 = 16, so 256. The max keeps at least one
    // step, so value 5 still gives 16.
    int r = (value + align / 2) / align * align;
    return std::max(r, align);
}

// The step of the sides an encoder takes: 4:2:0 pictures need even sides,
// some encoders coarser ones; GIF holds any.
int sideStep(const std::string& e)
{
    if (e == "gif")
        return 1;
    if (e == "rv10")
        return 16;
    if (e == "rv20" || e == "h263p" || e == "cinepak")
        return 4;
    return 2;
}

// A given side on the encoder's step: an odd side loses its last pixel, as
// it always has; coarser steps go to the nearest.
int onStep(int value, int step)
{
    if (step <= 1)
        return value;
    // Truncates rather than rounds: 721 becomes 720, and 1 becomes the minimum 2.
    if (step == 2)
        return std::max(value / 2 * 2, 2);
    return roundToMultiple(value, step);
}

void adaptVideo(VideoOutPlan& v)
{
    const std::string& e = v.encoder;
    if (e == "h263" || e == "h261") {
        Size s = nearestSize(v.width, v.height, e == "h263" ? std::span<const Size>(kH263Sizes)
                                                            : std::span<const Size>(kH261Sizes));
        v.width = s.width;
        v.height = s.height;
    } else {
        const int align = sideStep(e);
        // MPEG-1/2 sequence headers hold 12-bit sizes.
        int largest = (e == "mpeg1video" || e == "mpeg2video") ? 4094 : 4096;
        if (v.width > 0 && v.height > 0) {
            // Clamps to 16..largest before stepping. The min then holds the result at largest
            // should rounding to the step go past it.
            v.width = std::min(onStep(std::clamp(v.width, 16, largest), align), largest);
            v.height = std::min(onStep(std::clamp(v.height, 16, largest), align), largest);
        } else {
            // One missing side drops both, so the size is left as 0, the source's.
            v.width = v.height = 0;
        }
        // Only raises sizeAlign, never lowers an alignment already asked for.
        v.sizeAlign = std::max(v.sizeAlign, align);
    }
    // Frame limits of the encoders (sizes the source gives are fitted within).
    if (e == "mpeg1video" || e == "mpeg2video") {
        // Only these encoders set limits here; the others keep whatever limits the plan already
        // held.
        v.maxWidth = v.maxHeight = 4094;   // 12-bit sizes; MPEG-2 also refuses 4096
    } else if (e == "mpeg4") {
        v.maxWidth = v.maxHeight = 8190;   // 13-bit sizes
    } else if (e == "h263p") {
        v.maxWidth = 2048;
        v.maxHeight = 1152;
    } else if (e == "svq1") {
        v.maxWidth = v.maxHeight = 4094;
        v.maxArea = 3200 * 1800;           // its packet buffer overflows on larger frames
    }

    if (e == "mpeg1video" || e == "mpeg2video") {
        if (v.frameRateNum <= 0 || v.frameRateDen <= 0) {
            v.frameRateNum = 25;
            v.frameRateDen = 1;
        } else {
            double want = double(v.frameRateNum) / v.frameRateDen;
            Fraction best = kMpegFrameRates[0];
            // Picks by distance in fps: 26 gives 25, since 30000/1001 is almost 4 away.
            for (const Fraction& f : kMpegFrameRates)
                if (std::fabs(double(f.num) / f.den - want) < std::fabs(double(best.num) / best.den - want))
                    best = f;
            v.frameRateNum = best.num;
            v.frameRateDen = best.den;
        }
    }
}

std::string kbpsList(std::span<const int> kbps)
{
    // Gives only the ends of the table, which must be non-empty and ascending: "8 to 160 kbit/s".
    return std::to_string(kbps.front()) + " to " + std::to_string(kbps.back()) + " kbit/s";
}

// Adapts the sound; `bitRatesHeld` tells what the encoder's bit rates were at
// the chosen sample rate ("8 to 160 kbit/s"), for the adjustment note.
void adaptAudio(AudioOutPlan& a, const std::string& muxer, std::string& bitRatesHeld)
{
    const std::string& e = a.encoder;
    // A missing rate becomes 44100 before any table is applied.
    if (a.sampleRate <= 0)
        a.sampleRate = 44100;
    // The encoder's table below may move the rate again: flv with mp2 at 11025 ends at 16000, the
    // nearest mp2 rate.
    if (muxer == "flv" || muxer == "swf")
        a.sampleRate = nearestOf(a.sampleRate, kFlashAudioRates);
    // rfind at position 0 is a prefix test: any "pcm_" encoder.
    int maxChannels = (e == "ac3" || e == "aac" || e.rfind("pcm_", 0) == 0) ? 6 : 2;
    // A channel count of 0 or less becomes 1.
    a.channels = std::clamp(a.channels, 1, maxChannels);

    if (e == "mp2") {
        a.sampleRate = nearestOf(a.sampleRate, kMp2Rates);
        // The table is chosen from the rate already snapped: 22050 Hz uses kMpegLsfKbps, at most
        // 160 kbit/s.
        std::span<const int> table = a.sampleRate >= 32000 ? std::span<const int>(kMp2Kbps)
                                                           : std::span<const int>(kMpegLsfKbps);
        a.bitRate = nearestKbps(a.bitRate, table);
        bitRatesHeld = kbpsList(table);
    } else if (e == "libmp3lame") {
        a.sampleRate = nearestOf(a.sampleRate, kMp3Rates);
        std::span<const int> table = a.sampleRate >= 32000   ? std::span<const int>(kMp3Kbps)
                                     : a.sampleRate >= 16000 ? std::span<const int>(kMpegLsfKbps)
                                                             : std::span<const int>(kMp3Mpeg25Kbps);
        a.bitRate = nearestKbps(a.bitRate, table);
        bitRatesHeld = kbpsList(table);
    } else if (e == "ac3") {
        a.sampleRate = nearestOf(a.sampleRate, kAc3Rates);
        a.bitRate = nearestKbps(a.bitRate, kAc3Kbps);
        bitRatesHeld = kbpsList(kAc3Kbps);
    } else if (e == "aac") {
        a.sampleRate = nearestOf(a.sampleRate, kAacRates);
        // AAC and WMA take any bit rate within a span, not a table.
        a.bitRate = std::clamp<int64_t>(a.bitRate, 8000, 512000);
        bitRatesHeld = "8 to 512 kbit/s";
    } else if (e == "wmav2") {
        a.sampleRate = nearestOf(a.sampleRate, kWmaRates);
        a.bitRate = std::clamp<int64_t>(a.bitRate, 24000, 640000);
        bitRatesHeld = "24 to 640 kbit/s";
    } else if (e == "libopencore_amrnb") {
        a.sampleRate = 8000;
        a.channels = 1;
        // Clamped before the int conversion. 7000 gives 6700, which is 300 away against 400 for
        // 7400. bitRatesHeld stays empty here, so noteAudio lists the rates itself.
        a.bitRate = nearestOf(int(std::clamp<int64_t>(a.bitRate, 0, 1 << 20)), kAmrNbRates);
    } else if (e.rfind("pcm_", 0) == 0 || e.rfind("adpcm_", 0) == 0) {
        a.sampleRate = std::clamp(a.sampleRate, 1000, 384000);
        // 0 means the encoder's own rate, as for PCM in CompressorInfo.
        a.bitRate = 0;
    }
}

// A readable name of an encoder, for the notes.
std::string codecName(const std::string& e)
{
    static const std::pair<const char*, const char*> kNames[] = {
        {"libmp3lame", "MP3"}, {"mp2", "MPEG audio"}, {"ac3", "AC-3"}, {"aac", "AAC"},
        {"wmav2", "WMA"}, {"libopencore_amrnb", "AMR-NB"}, {"h263", "H.263"}, {"h261", "H.261"},
        {"h263p", "H.263+"}, {"mpeg1video", "MPEG-1"}, {"mpeg2video", "MPEG-2"},
        {"mpeg4", "MPEG-4"}, {"rv10", "RealVideo 1"}, {"rv20", "RealVideo 2"},
        {"flv", "Flash video"}, {"svq1", "Sorenson"}, {"libx264", "H.264"}, {"wmv2", "WMV"},
        {"gif", "GIF"}};
    for (const auto& [encoder, name] : kNames)
        if (e == encoder)
            return name;
    // An encoder not in the list is named by its own code.
    return e;
}

// At most three decimals: 60000/1001 reads 59.94.
std::string number(double v)
{
    std::ostringstream out;
    // The classic locale keeps "." as the decimal point whatever the user's locale.
    out.imbue(std::locale::classic());
    out.precision(12);
    // 60000/1001 = 59.94006 gives round(59940.06)/1000 = 59.94; precision 12 avoids exponent form
    // for such values.
    out << std::round(v * 1000) / 1000;
    return out.str();
}

std::string sizeText(double w, double h) { return number(w) + "x" + number(h); }

std::string sizesHeld(const VideoOutPlan& v)
{
    if (v.encoder == "h263" || v.encoder == "h261") {
        std::string list;
        const std::span<const Size> sizes = v.encoder == "h263" ? std::span<const Size>(kH263Sizes)
                                                                : std::span<const Size>(kH261Sizes);
        for (size_t i = 0; i < sizes.size(); ++i)
            list += (i == 0 ? "" : i + 1 == sizes.size() ? " or " : ", ")
                    + sizeText(sizes[i].width, sizes[i].height);
        return list;
    }
    const std::string sides = "sides of 16 to " + number(heldSides(v.encoder).max);
    const int step = sideStep(v.encoder);
    // A step of 1 (gif) reads "whole sides of 16 to 4096".
    return step > 1 ? sides + " in steps of " + std::to_string(step) : "whole " + sides;
}

void noteVideo(const VideoOutPlan& before, const VideoOutPlan& v, std::vector<std::string>& notes)
{
    if (!before.enabled)
        return;
    const bool given = before.width > 0 && before.height > 0;
    // The size as typed, a fraction of a pixel included.
    const double width = before.givenWidth > 0 ? before.givenWidth : before.width;
    const double height = before.givenHeight > 0 ? before.givenHeight : before.height;
    // With no size given, a size the encoder set anyway (h263 gives 176x144) is told as the
    // source's size being changed.
    if ((given || v.width > 0) && (width != v.width || height != v.height))
        notes.push_back((given ? "Picture size " + sizeText(width, height)
                               : std::string("The source's picture size"))
                        + " is written as " + sizeText(v.width, v.height) + ": "
                        + codecName(v.encoder) + " holds " + sizesHeld(v) + ".");
    // Compares the fractions cross-multiplied in 64 bits, so 30000/1001 and 60000/2002 count as
    // equal and give no note.
    if (before.frameRateNum > 0 && before.frameRateDen > 0
        && int64_t(before.frameRateNum) * v.frameRateDen != int64_t(v.frameRateNum) * before.frameRateDen)
        notes.push_back("Frame rate " + number(double(before.frameRateNum) / before.frameRateDen)
                        + " fps is written as " + number(double(v.frameRateNum) / v.frameRateDen)
                        + " fps: " + codecName(v.encoder) + " holds "
                        + heldFrameRates(v.encoder).text() + " fps.");
}

void noteAudio(const AudioOutPlan& before, const AudioOutPlan& a, const std::string& muxer,
               const std::string& bitRatesHeld, std::vector<std::string>& notes)
{
    if (!before.enabled)
        return;
    if (before.sampleRate > 0 && before.sampleRate != a.sampleRate) {
        const bool flash = muxer == "flv" || muxer == "swf";
        // flv and swf are named by muxer, upper-cased ("FLV"), since their rate list comes from
        // the muxer.
        std::string holder = flash ? muxer : codecName(a.encoder);
        if (flash)
            std::transform(holder.begin(), holder.end(), holder.begin(),
                           [](unsigned char c) { return char(std::toupper(c)); });
        notes.push_back("Sound at " + std::to_string(before.sampleRate) + " Hz is written at "
                        + std::to_string(a.sampleRate) + " Hz: " + holder + " holds "
                        + heldSampleRates(a.encoder, muxer).text() + " Hz.");
    }
    if (before.channels > 0 && before.channels != a.channels)
        notes.push_back("Sound with " + std::to_string(before.channels)
                        + " channels is written with " + std::to_string(a.channels) + ": "
                        + codecName(a.encoder) + " holds " + heldChannels(a.encoder).text()
                        + " channels.");
    // PCM and ADPCM have their bit rate set to 0, so they never get this note.
    if (before.bitRate > 0 && a.bitRate > 0 && before.bitRate != a.bitRate) {
        std::string held = bitRatesHeld;
        // Empty for encoders without a table text, such as AMR-NB: the list is built in kbit/s,
        // "4.75, 5.15, … 12.2 kbit/s".
        if (held.empty()) {
            held.clear();
            for (double k : heldAudioBitRates(a.encoder).values)
                held += (held.empty() ? "" : ", ") + number(k / 1000);
            held += " kbit/s";
        }
        notes.push_back("Sound at " + number(double(before.bitRate) / 1000)
                        + " kbit/s is written at " + number(double(a.bitRate) / 1000)
                        + " kbit/s: " + codecName(a.encoder) + " at "
                        + std::to_string(a.sampleRate) + " Hz holds " + held + ".");
    }
}

// scale 1000 turns a kbit/s table into bit/s; the values are sorted and duplicates dropped.
HeldValues listOf(std::span<const int> values, double scale = 1)
{
    HeldValues h;
    for (int v : values)
        h.values.push_back(v * scale);
    std::sort(h.values.begin(), h.values.end());
    h.values.erase(std::unique(h.values.begin(), h.values.end()), h.values.end());
    return h;
}

HeldValues rangeOf(double min, double max)
{
    HeldValues h;
    h.min = min;
    h.max = max;
    return h;
}

// Merges b's values into a; a's min and max stay, b's are dropped.
HeldValues joined(HeldValues a, const HeldValues& b)
{
    a.values.insert(a.values.end(), b.values.begin(), b.values.end());
    std::sort(a.values.begin(), a.values.end());
    a.values.erase(std::unique(a.values.begin(), a.values.end()), a.values.end());
    return a;
}

// An upper bound for encoders without known limits.
constexpr double kAnyRate = 1e9;

} // namespace

bool HeldValues::holds(double value) const
{
    // A relative tolerance of 1e-4: 23.976 matches 24000/1001, about 23.97602.
    for (double v : values)
        if (std::fabs(v - value) <= 1e-4 * std::max(1.0, std::fabs(v)))
            return true;
    // The default min 1, max 0 is no range, so only the listed values hold.
    return max >= min && value >= min && value <= max;
}

std::string HeldValues::text() const
{
    std::vector<std::string> parts;
    for (double v : values)
        parts.push_back(number(v));
    // A range of one or two whole numbers reads as those numbers.
    if (max >= min && max - min <= 1 && min == std::floor(min)) {
        parts.push_back(number(min));
        if (max > min)
            parts.push_back(number(max));
    } else if (max >= min) {
        parts.push_back(number(min) + " to " + number(max));
    }
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == parts.size() ? " or " : ", ") + parts[i];
    return out;
}

HeldValues heldSampleRates(const std::string& e, const std::string& muxer)
{
    // For flv and swf the muxer's list wins over the encoder's.
    if (muxer == "flv" || muxer == "swf")
        return listOf(kFlashAudioRates);
    if (e == "mp2")
        return listOf(kMp2Rates);
    if (e == "libmp3lame")
        return listOf(kMp3Rates);
    if (e == "ac3")
        return listOf(kAc3Rates);
    if (e == "aac")
        return listOf(kAacRates);
    if (e == "wmav2")
        return listOf(kWmaRates);
    if (e == "libopencore_amrnb")
        return listOf(std::array<int, 1>{8000});
    if (e.rfind("pcm_", 0) == 0 || e.rfind("adpcm_", 0) == 0)
        return rangeOf(1000, 384000);
    // Encoders not named here: any rate from 1 up.
    return rangeOf(1, kAnyRate);
}

HeldValues heldAudioBitRates(const std::string& e)
{
    // The MPEG tab's list offers rates between those of the tables (22050,
    // 54000 ...): any rate within them goes to the nearest entry, and is told.
    if (e == "mp2")
        return rangeOf(kMpegLsfKbps.front() * 1000, kMp2Kbps.back() * 1000);
    if (e == "libmp3lame")
        return joined(joined(listOf(kMp3Kbps, 1000), listOf(kMpegLsfKbps, 1000)),
                      listOf(kMp3Mpeg25Kbps, 1000));
    if (e == "ac3")
        return listOf(kAc3Kbps, 1000);
    if (e == "aac")
        return rangeOf(8000, 512000);
    if (e == "wmav2")
        return rangeOf(24000, 640000);
    if (e == "libopencore_amrnb")
        return listOf(kAmrNbRates);
    return rangeOf(1, kAnyRate);
}

HeldValues heldChannels(const std::string& e)
{
    if (e == "libopencore_amrnb")
        return rangeOf(1, 1);
    const bool many = e == "ac3" || e == "aac" || e.rfind("pcm_", 0) == 0;
    return rangeOf(1, many ? 6 : 2);
}

HeldValues heldFrameRates(const std::string& e)
{
    if (e == "mpeg1video" || e == "mpeg2video") {
        HeldValues h;
        // Values only, no range, so rates outside the eight are never held.
        for (const Fraction& f : kMpegFrameRates)
            h.values.push_back(double(f.num) / f.den);
        return h;
    }
    return rangeOf(1, 120);
}

HeldValues heldSides(const std::string& e)
{
    HeldValues h = rangeOf(16, (e == "mpeg1video" || e == "mpeg2video") ? 4094 : 4096);
    // 0 is held as a value, standing for the source's size.
    h.values = {0};
    return h;
}

HeldValues heldWithin(const HeldValues& a, const HeldValues& b)
{
    HeldValues h;
    // Keeps a's values that b holds, then adds b's values inside a's range not already kept.
    for (double v : a.values)
        if (b.holds(v))
            h.values.push_back(v);
    for (double v : b.values)
        if (a.max >= a.min && v >= a.min && v <= a.max && !h.holds(v))
            h.values.push_back(v);
    std::sort(h.values.begin(), h.values.end());
    // The range is the overlap of both ranges; when they do not overlap, max < min and the result
    // holds no range.
    if (a.max >= a.min && b.max >= b.min) {
        h.min = std::max(a.min, b.min);
        h.max = std::min(a.max, b.max);
    }
    return h;
}

int nearestOf(int value, std::span<const int> allowed)
{
    // An empty list gives back the value unchanged.
    int best = allowed.empty() ? value : allowed[0];
    for (int v : allowed) {
        // Differences are taken in long. On a tie the larger wins: 20000 against {16000, 24000}
        // gives 24000.
        long d = std::labs(long(v) - value), bd = std::labs(long(best) - value);
        if (d < bd || (d == bd && v > best))
            best = v;
    }
    return best;
}

void adaptToEncoders(OutputPlan& plan)
{
    // Copied before any change, so the notes can compare given values with the adapted ones.
    const VideoOutPlan videoBefore = plan.video;
    const AudioOutPlan audioBefore = plan.audio;
    if (plan.muxer == "rm") {
        if (plan.video.encoder != "rv10" && plan.video.encoder != "rv20")
            plan.video.encoder = "rv20";
        plan.audio.encoder = "ac3";
        // Cleared so no format chosen for the old audio encoder reaches ac3.
        plan.audio.sampleFormat.clear();
    }
    if (plan.video.enabled) {
        adaptVideo(plan.video);
        // These containers store no pixel shape, and MPEG-1/2 only a few
        // (16:11 pixels would show 2 % off): square pixels keep the shape.
        const std::string& e = plan.video.encoder;
        if (plan.muxer == "flv" || plan.muxer == "swf" || plan.muxer == "gif"
            || e == "mpeg1video" || e == "mpeg2video")
            plan.video.squarePixels = true;
    }
    // Filled by adaptAudio only for mp2, libmp3lame, ac3, aac and wmav2.
    std::string bitRatesHeld;
    if (plan.audio.enabled)
        adaptAudio(plan.audio, plan.muxer, bitRatesHeld);
    // An encoder swapped for the container (rm) is the format's own choice:
    // only values given for the same encoder are told.
    if (plan.video.enabled && videoBefore.encoder == plan.video.encoder)
        noteVideo(videoBefore, plan.video, plan.adjustments);
    if (plan.audio.enabled && audioBefore.encoder == plan.audio.encoder)
        noteAudio(audioBefore, plan.audio, plan.muxer, bitRatesHeld, plan.adjustments);
}
