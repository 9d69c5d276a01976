/*
 * Fits an output plan to what its container and encoders accept. adaptToEncoders first forces the
 * RealMedia codecs when the muxer is "rm", then runs adaptVideo and adaptAudio for each enabled
 * stream. adaptVideo snaps picture sizes to fixed lists or alignments, sets frame limits and snaps
 * MPEG frame rates. adaptAudio snaps sample rate, channel count and bit rate to per-encoder tables
 * through nearestOf and nearestKbps. All changes are made in place on the plan passed in.
 */
#include "EncoderRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Rate tables are in Hz and the Kbps tables in kbit/s; nearestOf and nearestKbps pick the closest
// entry from them.
constexpr std::array<int, 6> kMp2Rates = {16000, 22050, 24000, 32000, 44100, 48000};
constexpr std::array<int, 14> kMp2Kbps = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
// Used by mp2 below 32000 Hz and by libmp3lame from 16000 up to 32000 Hz.
constexpr std::array<int, 14> kMpegLsfKbps = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr std::array<int, 9> kMp3Rates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr std::array<int, 14> kMp3Kbps = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
// Used by libmp3lame below 16000 Hz.
constexpr std::array<int, 8> kMp3Mpeg25Kbps = {8, 16, 24, 32, 40, 48, 56, 64};
constexpr std::array<int, 3> kAc3Rates = {32000, 44100, 48000};
constexpr std::array<int, 19> kAc3Kbps = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160,
                                          192, 224, 256, 320, 384, 448, 512, 576, 640};
constexpr std::array<int, 13> kAacRates = {7350, 8000, 11025, 12000, 16000, 22050, 24000,
                                           32000, 44100, 48000, 64000, 88200, 96000};
constexpr std::array<int, 7> kWmaRates = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
// Unlike the Kbps tables these are in bit/s, so adaptAudio matches them with nearestOf directly.
constexpr std::array<int, 8> kAmrNbRates = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
constexpr std::array<int, 3> kFlashAudioRates = {11025, 22050, 44100};

struct Fraction { int num, den; };
// adaptVideo picks the entry nearest in value; on a tie the earlier entry stays.
constexpr std::array<Fraction, 8> kMpegFrameRates = {{
    {24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {50, 1}, {60000, 1001}, {60, 1}}};

struct Size { int width, height; };
constexpr std::array<Size, 5> kH263Sizes = {{{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}}};
constexpr std::array<Size, 2> kH261Sizes = {{{176, 144}, {352, 288}}};

// Bit rate in bit/s to the nearest entry of a kbit/s table.
int64_t nearestKbps(int64_t bitRate, std::span<const int> kbps)
{
    // Rounds to whole kbit/s before matching: 127600 becomes (127600 + 500) / 1000 = 128, so the
    // result is 128000. The clamp turns negative rates into 0 and keeps the int conversion in
    // range.
    int k = int(std::clamp<int64_t>((bitRate + 500) / 1000, 0, 1 << 20));
    return int64_t(nearestOf(k, kbps)) * 1000;
}

Size nearestSize(int w, int h, std::span<const Size> sizes)
{
    // A missing or negative size falls back to QCIF without looking at the list.
    if (w <= 0 || h <= 0)
        return {176, 144};   // QCIF, in both lists
    // Compare areas on a log scale: 300x220 is nearer 352x288 than 176x144.
    double want = std::log(double(w) * h);
    // Because the comparison is strict, the first of two equally distant sizes wins.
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
    // Rounds to the nearest multiple, with halves going up: 330 with align 16 gives (330 + 8) / 16
    // * 16 = 336. The max keeps a tiny value from rounding down to 0.
    int r = (value + align / 2) / align * align;
    return std::max(r, align);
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
        // Other encoders need only even sizes; rv10 needs multiples of 16, and rv20, h263p and
        // cinepak need multiples of 4.
        int align = 2;
        if (e == "rv10")
            align = 16;
        else if (e == "rv20" || e == "h263p" || e == "cinepak")
            align = 4;
        // MPEG-1/2 sequence headers hold 12-bit sizes.
        int largest = (e == "mpeg1video" || e == "mpeg2video") ? 4094 : 4096;
        // If either dimension is missing, both are cleared to 0 rather than one being kept alone.
        if (v.width > 0 && v.height > 0) {
            // Clamps to 16..largest, then rounds to the alignment; the outer min caps the result
            // at largest again after rounding.
            v.width = std::min(roundToMultiple(std::clamp(v.width, 16, largest), align), largest);
            v.height = std::min(roundToMultiple(std::clamp(v.height, 16, largest), align), largest);
        } else {
            v.width = v.height = 0;
        }
        // Only ever raised, so a stricter alignment already in the plan is kept.
        v.sizeAlign = std::max(v.sizeAlign, align);
    }
    // Frame limits of the encoders (sizes the source gives are fitted within).
    if (e == "mpeg1video" || e == "mpeg2video") {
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
        // A missing or invalid rate becomes 25 frames per second.
        if (v.frameRateNum <= 0 || v.frameRateDen <= 0) {
            v.frameRateNum = 25;
            v.frameRateDen = 1;
        } else {
            double want = double(v.frameRateNum) / v.frameRateDen;
            // Example: 15 fps is 8.976 away from 24000/1001 and 9 away from 24, so it becomes
            // 24000/1001.
            Fraction best = kMpegFrameRates[0];
            for (const Fraction& f : kMpegFrameRates)
                if (std::fabs(double(f.num) / f.den - want) < std::fabs(double(best.num) / best.den - want))
                    best = f;
            v.frameRateNum = best.num;
            v.frameRateDen = best.den;
        }
    }
}

void adaptAudio(AudioOutPlan& a, const std::string& muxer)
{
    const std::string& e = a.encoder;
    // The default is set before any table snap, so it is then fitted like any given rate.
    if (a.sampleRate <= 0)
        a.sampleRate = 44100;
    // Flash containers snap first; an encoder table below may move the rate again.
    if (muxer == "flv" || muxer == "swf")
        a.sampleRate = nearestOf(a.sampleRate, kFlashAudioRates);
    // rfind with position 0 is a prefix test. The clamp also raises 0 or negative channel counts
    // to 1.
    int maxChannels = (e == "ac3" || e == "aac" || e.rfind("pcm_", 0) == 0) ? 6 : 2;
    a.channels = std::clamp(a.channels, 1, maxChannels);

    if (e == "mp2") {
        a.sampleRate = nearestOf(a.sampleRate, kMp2Rates);
        // Example: 100000 bit/s at 44100 Hz becomes 100 kbit/s, which is 4 from 96 and 12 from
        // 112, so the result is 96000.
        a.bitRate = nearestKbps(a.bitRate, a.sampleRate >= 32000 ? std::span<const int>(kMp2Kbps)
                                                                 : std::span<const int>(kMpegLsfKbps));
    } else if (e == "libmp3lame") {
        a.sampleRate = nearestOf(a.sampleRate, kMp3Rates);
        std::span<const int> table = a.sampleRate >= 32000   ? std::span<const int>(kMp3Kbps)
                                     : a.sampleRate >= 16000 ? std::span<const int>(kMpegLsfKbps)
                                                             : std::span<const int>(kMp3Mpeg25Kbps);
        a.bitRate = nearestKbps(a.bitRate, table);
    } else if (e == "ac3") {
        a.sampleRate = nearestOf(a.sampleRate, kAc3Rates);
        a.bitRate = nearestKbps(a.bitRate, kAc3Kbps);
    } else if (e == "aac") {
        a.sampleRate = nearestOf(a.sampleRate, kAacRates);
        // AAC and WMA bit rates are only clamped to a range, not snapped to a table.
        a.bitRate = std::clamp<int64_t>(a.bitRate, 8000, 512000);
    } else if (e == "wmav2") {
        a.sampleRate = nearestOf(a.sampleRate, kWmaRates);
        a.bitRate = std::clamp<int64_t>(a.bitRate, 24000, 640000);
    } else if (e == "libopencore_amrnb") {
        // AMR-NB is forced to 8000 Hz mono; a request of 12000 bit/s snaps to 12200.
        a.sampleRate = 8000;
        a.channels = 1;
        a.bitRate = nearestOf(int(std::clamp<int64_t>(a.bitRate, 0, 1 << 20)), kAmrNbRates);
    } else if (e.rfind("pcm_", 0) == 0 || e.rfind("adpcm_", 0) == 0) {
        a.sampleRate = std::clamp(a.sampleRate, 1000, 384000);
        // PCM and ADPCM take no bit-rate setting, so it is cleared.
        a.bitRate = 0;
    }
}

} // namespace

// An empty list returns the value unchanged. Distances are computed in long, and a tie goes to the
// larger entry: 36 in {32, 40} gives 40.
int nearestOf(int value, std::span<const int> allowed)
{
    int best = allowed.empty() ? value : allowed[0];
    for (int v : allowed) {
        long d = std::labs(long(v) - value), bd = std::labs(long(best) - value);
        if (d < bd || (d == bd && v > best))
            best = v;
    }
    return best;
}

void adaptToEncoders(OutputPlan& plan)
{
    // Runs before adaptVideo and adaptAudio, so the forced codecs are the ones fitted. Any encoder
    // other than rv10 becomes rv20, and the audio sample format is emptied.
    if (plan.muxer == "rm") {
        if (plan.video.encoder != "rv10" && plan.video.encoder != "rv20")
            plan.video.encoder = "rv20";
        plan.audio.encoder = "ac3";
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
    if (plan.audio.enabled)
        adaptAudio(plan.audio, plan.muxer);
}
