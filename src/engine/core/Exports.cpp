/*
 * Plans the audio-only exports and checks their argument texts before a plan is made. Each plan
 * function first checks its arguments and refuses with a reason. It then fills a plan from
 * audioOnly with rate, channels and bit rate; for MP3, WMA and M4A, adaptToEncoders moves those
 * onto values the encoder takes. The caller's plan is replaced only on success, so a refused call
 * leaves it as it was. exportArgumentFits applies the same ranges and encoder sets, so a window
 * can judge a text without planning.
 */
#include "Exports.h"

#include "Collections.h"
#include "EncoderRules.h"
#include "SettingsText.h"

#include <array>
#include <climits>

namespace {

// A plan with video off that names only the muxer and the sound encoder; each caller fills in the
// sound's numbers.
OutputPlan audioOnly(const char* muxer, const char* encoder)
{
    OutputPlan plan;
    plan.muxer = muxer;
    plan.video.enabled = false;
    plan.audio.encoder = encoder;
    return plan;
}

// Sets the reason and answers false, so each check can return in one statement.
bool refuse(std::string& why, std::string reason)
{
    why = std::move(reason);
    return false;
}

} // namespace

bool exportArgumentFits(std::string_view name, std::string_view text, std::string& takes)
{
    HeldValues held;
    // A held set with only a minimum and maximum, for arguments whose limits are fixed here rather
    // than taken from an encoder.
    auto range = [](double min, double max) {
        HeldValues h;
        h.min = min;
        h.max = max;
        return h;
    };
    if (name == "Mp3SampleRate") {
        held = heldSampleRates("libmp3lame", "mp3");
    } else if (name == "Mp3BitRate") {
        held = heldAudioBitRates("libmp3lame");
        for (double& v : held.values)
            v /= 1000;   // the argument is in kbit/s
    } else if (name == "WavChannels") {
        held = range(1, 8);
    } else if (name == "WavSampleRate") {
        held = range(1000, 384000);
    } else if (name == "WavBytesPerSample") {
        held = range(1, 4);
    } else if (name == "M4aBitRate") {
        held = range(8000, 512000);
    } else if (name == "M4aSampleRate") {
        held = heldSampleRates("aac", "ipod");
    } else if (name == "M4aChannels") {
        held = heldChannels("aac");
    } else {
        // Cleared so an unknown name leaves no stale text from an earlier call.
        takes.clear();
        return false;
    }
    // Set before parsing, so the caller learns what is taken even when the text is no number.
    takes = held.text();
    std::optional<int64_t> value = settingstext::whole(text, INT32_MIN, INT32_MAX);
    if (!value)
        return false;
    // planM4aExport reads a bit rate below 1000 as kbit/s.
    if (name == "M4aBitRate" && *value > 0 && *value < 1000)
        *value *= 1000;
    return held.holds(double(*value));
}

bool planMp3Export(int sampleRate, int bitRateKbps, OutputPlan& plan, std::string& why)
{
    // Only non-positive or far-off values are refused; any other rate or bit rate is moved by
    // adaptToEncoders below.
    if (sampleRate <= 0 || sampleRate > 384000)
        return refuse(why, "MP3 sample rate " + std::to_string(sampleRate) + " cannot be used");
    if (bitRateKbps <= 0 || bitRateKbps > 10000)
        return refuse(why, "MP3 bit rate " + std::to_string(bitRateKbps) + " cannot be used");
    OutputPlan s = audioOnly("mp3", "libmp3lame");
    s.audio.sampleRate = sampleRate;
    // Widened before multiplying; the largest accepted, 10000 kbit/s, gives 10,000,000 bit/s.
    s.audio.bitRate = int64_t(bitRateKbps) * 1000;
    s.audio.channels = 2;
    adaptToEncoders(s);
    plan = std::move(s);
    return true;
}

bool planWavExport(int channels, int sampleRate, int bytesPerSample, OutputPlan& plan,
                   std::string& why)
{
    // Indexed by bytesPerSample - 1: 1 gives pcm_u8, 2 pcm_s16le, 3 pcm_s24le, 4 pcm_s32le.
    static constexpr std::array<const char*, 4> kEncoders = {"pcm_u8", "pcm_s16le", "pcm_s24le",
                                                             "pcm_s32le"};
    if (channels < 1 || channels > 8)
        return refuse(why, "WAV channel count " + std::to_string(channels) + " cannot be used");
    if (sampleRate < 1000 || sampleRate > 384000)
        return refuse(why, "WAV sample rate " + std::to_string(sampleRate) + " cannot be used");
    if (bytesPerSample < 1 || bytesPerSample > 4)
        return refuse(why, "WAV sample size " + std::to_string(bytesPerSample) + " cannot be used");
    // bytesPerSample was checked to be 1..4 above, so the index stays 0..3.
    OutputPlan s = audioOnly("wav", kEncoders[size_t(bytesPerSample - 1)]);
    s.audio.channels = channels;
    s.audio.sampleRate = sampleRate;
    // No adaptToEncoders here: a WAV's channels and rate go out as given once they pass the ranges
    // above.
    s.audio.bitRate = 0;
    plan = std::move(s);
    return true;
}

bool planWmaExport(const EngineSettings& settings, OutputPlan& plan, std::string&)
{
    const auto& list = systemProfiles();
    // An index outside the list falls back to its first profile.
    size_t i = settings.ProfileIndex >= 0 && size_t(settings.ProfileIndex) < list.size()
                   ? size_t(settings.ProfileIndex) : 0;
    const ProfileEntry& p = list[i];
    OutputPlan s = audioOnly("asf", "wmav2");
    s.audio.bitRate = p.audioBitRate;
    s.audio.sampleRate = p.sampleRate;
    s.audio.channels = p.channels;
    adaptToEncoders(s);
    plan = std::move(s);
    return true;
}

bool planAmrExport(OutputPlan& plan, std::string&)
{
    OutputPlan s = audioOnly("amr", "libopencore_amrnb");
    s.audio.sampleRate = 8000;
    s.audio.channels = 1;
    s.audio.bitRate = 12200;
    plan = std::move(s);
    return true;
}

bool planM4aExport(const std::string& bitRate, const std::string& sampleRate,
                   const std::string& channels, OutputPlan& plan, std::string& why)
{
    // All three are parsed first, and each is refused with its own text, in the order bit rate,
    // sample rate, channels.
    auto rate = settingstext::whole(bitRate, 1, 10000000);
    auto hz = settingstext::whole(sampleRate, 1000, 384000);
    auto ch = settingstext::whole(channels, 1, 8);
    if (!rate)
        return refuse(why, "M4A bit rate \"" + bitRate + "\" cannot be used");
    if (!hz)
        return refuse(why, "M4A sample rate \"" + sampleRate + "\" cannot be used");
    if (!ch)
        return refuse(why, "M4A channel count \"" + channels + "\" cannot be used");
    OutputPlan s = audioOnly("ipod", "aac");
    // A value below 1000 is read as kbit/s: "128" gives 128000, while "96000" stays as it is.
    s.audio.bitRate = *rate < 1000 ? *rate * 1000 : *rate;
    s.audio.sampleRate = int(*hz);
    s.audio.channels = int(*ch);
    adaptToEncoders(s);
    plan = std::move(s);
    return true;
}
