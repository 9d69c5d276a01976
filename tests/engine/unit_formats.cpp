// Settings texts, output plans of the 18 format codes, the audio export plans,
// the preset table, the profiles and the collections.
#include "engine/core/Collections.h"
#include "engine/core/EngineSettings.h"
#include "engine/core/Exports.h"
#include "engine/IVideoEdit.h"
#include "engine/Presets.h"
#include "engine/core/ProfileFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <unistd.h>

namespace {

// Gives "<unknown>" where settingText has no value for the name, so a comparison fails with a
// readable text instead of reading an empty optional.
std::string text(const EngineSettings& s, const char* name)
{
    return settingText(s, name).value_or("<unknown>");
}

// The QUILLON_BIN_DIR environment variable overrides the built-in QUILLON_BIN_DIR when it is set
// and not empty. The Profiles and rmdll folders that later tests read lie under it.
std::string binDir()
{
    const char* env = std::getenv("QUILLON_BIN_DIR");
    return env && *env ? env : QUILLON_BIN_DIR;
}

} // namespace

// Every member named by VIDEOEDIT_SETTINGS must have a text on default settings. Applying that
// text must be accepted and must read back unchanged. An unknown name gives no text and is
// refused.
TEST(FormatSettings, EveryInterfaceMemberIsKnownAndRoundTrips)
{
    std::vector<std::string> names;
// X-macro: VIDEOEDIT_SETTINGS expands COLLECT once per member, and #Name turns each member into
// its name as a string.
#define COLLECT(Name) names.push_back(#Name);
    VIDEOEDIT_SETTINGS(COLLECT)
#undef COLLECT
    EngineSettings s;
    for (const std::string& name : names) {
        auto value = settingText(s, name);
        ASSERT_TRUE(value.has_value()) << name;
        if (name == "ProfileFile")
            continue; // no file is set by default
        EXPECT_TRUE(applySetting(s, name, *value)) << name << " = " << *value;
        // Compares two optionals, so a value that goes missing after applying also fails here.
        EXPECT_EQ(settingText(s, name), value) << name;
    }
    EXPECT_FALSE(settingText(s, "NoSuchMember").has_value());
    EXPECT_FALSE(applySetting(s, "NoSuchMember", "1"));
}

TEST(FormatSettings, TextsAreReadInTheCLocaleAndBadOnesChangeNothing)
{
    struct Case { const char* name; const char* text; bool ok; const char* after; };
    const Case cases[] = {
        {"OutputWidth", "640", true, "640"},
        {"OutputWidth", " 352 ", true, "352"},
        {"OutputWidth", "+176", true, "176"},
        {"OutputWidth", "320.0", true, "320"},
        {"OutputWidth", "2.5", true, "2"},          // halves to even
        {"OutputWidth", "3.5", true, "4"},
        {"OutputWidth", "abc", false, "0"},
        {"OutputWidth", "", false, "0"},
        {"OutputWidth", "320px", false, "0"},
        {"OutputWidth", "1,5", false, "0"},          // not a C-locale number
        {"OutputWidth", "-16", false, "0"},
        {"OutputWidth", "99999", false, "0"},
        {"OutputWidth", "nan", false, "0"},
        {"OutputWidth", "inf", false, "0"},
        {"OutputFormat", "17", true, "17"},
        {"OutputFormat", "18", false, "12"},
        {"MpegFrameRate", "23.976", true, "23.976"},
        {"MpegFrameRate", "29,97", false, "23.976"},
        {"MpegFrameRate", "0", false, "23.976"},
        {"MpegScale16x9", "1", true, "1"},
        {"MpegScale16x9", "-1", true, "1"},          // a ticked box sent as True
        {"MpegScale16x9", "true", true, "1"},
        {"MpegScale16x9", "yes", false, "0"},
        {"UseVideoCompressor", "false", true, "0"},
        {"MpegAudioBitRate", "224000", true, "224000"},
        {"MpegAudioBitRate", "224k", false, "224000"},
        {"MpegVideoBitRate", "4.6e6", true, "4600000"},
        {"QuickTimeAudioSampleRate", "22050", true, "22050"},
        {"QuickTimeAudioSampleRate", "48", true, "48000"},   // the box says kHz
        {"QuickTimeAudioSampleRate", "44.1", true, "44100"},
        {"QuickTimeAudioSampleRate", "500", false, "44100"},
        {"Mp4Profile", "43", true, "43"},
        {"Mp4Profile", "44", false, "0"},
        {"PspProfile", "10", true, "10"},
        {"PspProfile", "11", false, "0"},
        {"GifMaxColors", "16", true, "16"},
        {"GifMaxColors", "1000", false, "256"},
        {"GifLoop", "0", true, "0"},
        {"GifLoop", "-2", false, "-1"},
        {"MobileInputMode", "1", true, "1"},
        {"MobileInputMode", "40000", false, "0"},
        {"ProfileIndex", "-1", false, "0"},
        {"ProfileIndex", "1000", false, "0"},
        {"VideoCompressorIndex", "1000", false, "0"},
        {"RealMediaProfile", "1000", false, "0"},
        {"ProfileFile", "/no/such/file.prx", false, ""},
    };
    for (const Case& c : cases) {
        EngineSettings s;
        // Both the accepted flag and the text afterwards are checked, so a refused text must leave
        // the default in place.
        EXPECT_EQ(applySetting(s, c.name, c.text), c.ok) << c.name << " = \"" << c.text << "\"";
        EXPECT_EQ(text(s, c.name), c.after) << c.name << " = \"" << c.text << "\"";
    }
}

// A refused text keeps the value set before it. The plan for FLV (code 14) is then built from that
// kept 256000.
TEST(FormatSettings, ARefusedTextLeavesTheEarlierValue)
{
    EngineSettings s;
    ASSERT_TRUE(applySetting(s, "FlvVideoBitRate", "256000"));
    EXPECT_FALSE(applySetting(s, "FlvVideoBitRate", "fast"));
    EXPECT_EQ(text(s, "FlvVideoBitRate"), "256000");
    OutputPlan plan;
    std::string why;
    ASSERT_TRUE(applySetting(s, "OutputFormat", "14"));
    ASSERT_TRUE(resolveOutputPlan(s, plan, why)) << why;
    EXPECT_EQ(plan.video.bitRate, 256000);
}

// ---- the 18 output codes ---------------------------------------------------

TEST(FormatPlans, EachCodeWritesItsContainerCodecsSizeAndRate)
{
    // One row per output code: container, video encoder, size and frame rate as a fraction, then
    // audio encoder, sample rate and channels. An empty audio name means a format without sound.
    struct Case {
        int code;
        const char* muxer;
        const char* video;
        int width, height, rateNum, rateDen;
        const char* audio;
        int sampleRate, channels;
    };
    // Window defaults: MPEG1/2 320x240 at 23.976; FLV/SWF 320x240; 3GP 176x144.
    const Case cases[] = {
        {0, "vcd", "mpeg1video", 352, 288, 25, 1, "mp2", 44100, 2},
        {1, "vcd", "mpeg1video", 352, 240, 30000, 1001, "mp2", 44100, 2},
        {2, "svcd", "mpeg2video", 480, 576, 25, 1, "mp2", 44100, 2},
        {3, "svcd", "mpeg2video", 480, 480, 30000, 1001, "mp2", 44100, 2},
        {4, "dvd", "mpeg2video", 720, 576, 25, 1, "ac3", 48000, 2},
        {5, "dvd", "mpeg2video", 720, 480, 30000, 1001, "ac3", 48000, 2},
        {6, "mpeg", "mpeg1video", 320, 240, 24000, 1001, "mp2", 44100, 2},
        {7, "vob", "mpeg2video", 320, 240, 24000, 1001, "mp2", 44100, 2},
        {8, "avi", "mpeg4", 320, 240, 0, 1, "libmp3lame", 44100, 2},
        {9, "asf", "wmv2", 176, 144, 15, 1, "wmav2", 22050, 1},
        {10, "mov", "libx264", 320, 240, 0, 1, "pcm_s24be", 44100, 2},
        {11, "rm", "rv20", 176, 144, 10, 1, "ac3", 32000, 1},
        {12, "mp4", "mpeg4", 320, 240, 25, 1, "aac", 44100, 2},
        {13, "psp", "mpeg4", 320, 240, 30000, 1001, "aac", 48000, 2},
        {14, "flv", "flv", 320, 240, 0, 1, "libmp3lame", 44100, 2},
        {15, "3gp", "mpeg4", 176, 144, 0, 1, "aac", 22050, 2},
        {16, "swf", "flv", 320, 240, 0, 1, "libmp3lame", 44100, 2},
        {17, "gif", "gif", 320, 240, 10, 1, "", 0, 0},
    };
    for (const Case& c : cases) {
        EngineSettings s;
        // OutputFormat goes through applySetting here, so every code from 0 to 17 must be accepted
        // as a text.
        ASSERT_TRUE(applySetting(s, "OutputFormat", std::to_string(c.code)));
        // The sizes the windows send with these tabs.
        if (c.code == 15) {
            applySetting(s, "OutputWidth", "176");
            applySetting(s, "OutputHeight", "144");
        } else if (c.code != 17) {
            applySetting(s, "OutputWidth", "320");
            applySetting(s, "OutputHeight", "240");
        }
        OutputPlan plan;
        std::string why;
        // Planning is checked before the trace is set, so a failure names the code in its own
        // message.
        ASSERT_TRUE(resolveOutputPlan(s, plan, why)) << c.code << ": " << why;
        SCOPED_TRACE("code " + std::to_string(c.code));
        EXPECT_EQ(plan.muxer, c.muxer);
        EXPECT_TRUE(plan.video.enabled);
        EXPECT_EQ(plan.video.encoder, c.video);
        EXPECT_EQ(plan.video.width, c.width);
        EXPECT_EQ(plan.video.height, c.height);
        EXPECT_EQ(plan.video.frameRateNum, c.rateNum);
        // Rows with a numerator of 0 skip the denominator, since only the numerator is pinned
        // there.
        if (c.rateNum) {
            EXPECT_EQ(plan.video.frameRateDen, c.rateDen);
        }
        // *c.audio is 0 only for the empty name, so GIF must plan no audio, and its rate and
        // channels go unchecked.
        EXPECT_EQ(plan.audio.enabled, *c.audio != 0);
        if (*c.audio) {
            EXPECT_EQ(plan.audio.encoder, c.audio);
            EXPECT_EQ(plan.audio.sampleRate, c.sampleRate);
            EXPECT_EQ(plan.audio.channels, c.channels);
        }
    }
    // 18 is one past the last code. It is set straight on the member, bypassing applySetting,
    // which refuses it, and the plan must fail with a reason.
    EngineSettings s;
    s.OutputFormat = 18;
    OutputPlan plan;
    std::string why;
    EXPECT_FALSE(resolveOutputPlan(s, plan, why));
    EXPECT_FALSE(why.empty());
}

// Values the windows send are moved onto what the encoder takes. For example, MPEG-1 at 15
// frames/s is written at 24000/1001 and mp2 at 200000 bit/s at 192000. A 321x241 picture is
// written at 320x240, and 4096x4096 at 4094x4094.
TEST(FormatPlans, WindowValuesAreAdaptedToWhatEncodersTake)
{
    // An expected width and height of 0 belong to cases that set no size, so the default 0 stays
    // in the plan.
    struct Case { int code; std::vector<std::pair<const char*, const char*>> set;
                  int width, height, rateNum, rateDen, sampleRate, channels; int64_t audioBitRate; };
    const Case cases[] = {
        // MPEG-1 with a rate outside the MPEG list, a bit rate mp2 lacks, odd size.
        {6, {{"MpegFrameRate", "15"}, {"MpegAudioBitRate", "200000"}, {"OutputWidth", "321"},
             {"OutputHeight", "241"}}, 320, 240, 24000, 1001, 44100, 2, 192000},
        // MPEG-1 sizes are 12-bit.
        {6, {{"OutputWidth", "4096"}, {"OutputHeight", "4096"}}, 4094, 4094, 24000, 1001, 44100, 2, 224000},
        // MPEG-2 at 22050 Hz: MPEG-2 audio bit rates, at most 160 kbit/s.
        {7, {{"MpegAudioSampleRate", "22050"}, {"MpegAudioBitRate", "224000"}, {"MpegFrameRate", "59.94"}},
         0, 0, 60000, 1001, 22050, 2, 160000},
        // FLV and SWF sound only at 11025/22050/44100.
        {14, {{"FlvAudioSampleRate", "48000"}, {"FlvAudioBitRate", "100000"}}, 0, 0, 0, 1, 44100, 2, 96000},
        {16, {{"SwfAudioSampleRate", "8000"}, {"SwfAudioChannels", "1"}, {"SwfAudioBitRate", "128000"}},
         0, 0, 0, 1, 11025, 1, 64000},
        // 3GP with H.263: a standard size; AMR: 8 kHz mono 12.2 kbit/s.
        {15, {{"ThreeGpVideoCodec", "1"}, {"ThreeGpAudioCodec", "1"}, {"OutputWidth", "320"},
              {"OutputHeight", "240"}}, 352, 288, 0, 1, 8000, 1, 12200},
        {15, {{"ThreeGpVideoCodec", "1"}}, 176, 144, 0, 1, 22050, 2, 64000},
        // MOV H.261 at a free size; IMA sound mono at a rate given in kHz.
        {10, {{"QuickTimeVideoCompressor", "3"}, {"QuickTimeAudioCompressor", "4"},
              {"QuickTimeAudioChannels", "0"}, {"QuickTimeAudioSampleRate", "22.05"}}, 176, 144, 0, 1, 22050, 1, 0},
    };
    // OutputFormat is set straight on the member. Only the listed texts go through applySetting,
    // and each one must be accepted.
    for (const Case& c : cases) {
        EngineSettings s;
        s.OutputFormat = c.code;
        for (auto [name, value] : c.set)
            ASSERT_TRUE(applySetting(s, name, value)) << name << " = " << value;
        OutputPlan plan;
        std::string why;
        ASSERT_TRUE(resolveOutputPlan(s, plan, why)) << why;
        SCOPED_TRACE("code " + std::to_string(c.code));
        EXPECT_EQ(plan.video.width, c.width);
        EXPECT_EQ(plan.video.height, c.height);
        EXPECT_EQ(plan.video.frameRateNum, c.rateNum);
        if (c.rateNum) {
            EXPECT_EQ(plan.video.frameRateDen, c.rateDen);
        }
        EXPECT_EQ(plan.audio.sampleRate, c.sampleRate);
        EXPECT_EQ(plan.audio.channels, c.channels);
        EXPECT_EQ(plan.audio.bitRate, c.audioBitRate);
    }
}

// settingFits answers whether a text would fit the current format and fills takes with what the
// format holds, without changing the settings. Cases whose takes is null check only the answer.
TEST(FormatSettings, ValuesAFormatCannotHoldAreToldWithWhatItTakes)
{
    using Sets = std::vector<std::pair<const char*, const char*>>;
    struct Case { int code; Sets set; const char* name; const char* text; bool fits; const char* takes; };
    // The size range most formats report; MPEG-1 reports 4094 as its top, and GIF leaves out 0.
    const char* sides = "0 or 16 to 4096";
    // The list M4aSampleRate reports for a rate it refuses.
    const char* aacRates = "7350, 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, "
                           "64000, 88200 or 96000";
    const Case cases[] = {
        // FLV: no number, negative, outside the channels and the rates it holds.
        {14, {}, "OutputWidth", "abc", false, sides},
        {14, {}, "OutputHeight", "-5", false, sides},
        {14, {}, "OutputWidth", "320", true, sides},
        {14, {}, "OutputWidth", "0", true, sides},
        {14, {}, "FlvAudioChannels", "9", false, "1 or 2"},
        {14, {}, "FlvAudioSampleRate", "12345", false, "11025, 22050 or 44100"},
        {14, {}, "FlvAudioSampleRate", "22050", true, "11025, 22050 or 44100"},
        {14, {}, "FlvAudioBitRate", "100000", false, nullptr},
        {14, {}, "FlvAudioBitRate", "320000", true, nullptr},
        // 3GP: H.263 rounds a size (told after the run); the AAC rate only counts with AAC.
        {15, {{"ThreeGpVideoCodec", "1"}}, "OutputWidth", "320", true, sides},
        {15, {{"ThreeGpAudioCodec", "0"}}, "ThreeGpAudioSampleRate", "22000", false,
         "8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100 or 48000"},
        {15, {{"ThreeGpAudioCodec", "1"}}, "ThreeGpAudioSampleRate", "22000", true, "8000 to 48000"},
        // MPEG-1: its frame rates, 12-bit sizes; a bit rate held at 44.1 kHz fits at 22.05 kHz too.
        {6, {}, "MpegFrameRate", "26", false, "23.976, 24, 25, 29.97, 30, 50, 59.94 or 60"},
        {6, {}, "MpegFrameRate", "29.97", true, nullptr},
        {6, {}, "OutputWidth", "4096", false, "0 or 16 to 4094"},
        {6, {{"MpegAudioSampleRate", "22050"}}, "MpegAudioBitRate", "384000", true, nullptr},
        {6, {}, "MpegAudioSampleRate", "11025", false, "16000, 22050, 24000, 32000, 44100 or 48000"},
        {17, {}, "GifWidth", "8", false, "16 to 4096"},
        {8, {}, "OutputWidth", "12", false, sides},
        {10, {{"QuickTimeAudioCompressor", "0"}}, "QuickTimeAudioSampleRate", "44", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.name + "=" + c.text);
        EngineSettings s;
        s.OutputFormat = c.code;
        for (auto [name, value] : c.set)
            ASSERT_TRUE(applySetting(s, name, value));
        // A copy taken before asking, so the check afterwards can compare the member's text in
        // both.
        const EngineSettings before = s;
        std::string takes;
        EXPECT_EQ(settingFits(s, c.name, c.text, takes), c.fits);
        if (c.takes) {
            EXPECT_EQ(takes, c.takes);
        }
        // Asking changes nothing.
        EXPECT_EQ(text(s, c.name), text(before, c.name));
    }

    // The audio export arguments are checked on their own, without any EngineSettings.
    struct Export { const char* name; const char* text; bool fits; const char* takes; };
    const Export exports[] = {
        {"Mp3SampleRate", "12345", false, "8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100 or 48000"},
        {"Mp3SampleRate", "22050", true, nullptr},
        {"Mp3BitRate", "320", true, nullptr},
        {"Mp3BitRate", "100", false, nullptr},
        {"WavChannels", "9", false, "1 to 8"},
        {"WavBytesPerSample", "2", true, "1 to 4"},
        {"M4aChannels", "7", false, "1 to 6"},
        {"M4aBitRate", "96", true, "8000 to 512000"},
        {"M4aSampleRate", "44000", false, aacRates},
        {"Mp3SampleRate", "abc", false, nullptr},
    };
    for (const Export& e : exports) {
        SCOPED_TRACE(std::string(e.name) + "=" + e.text);
        std::string takes;
        EXPECT_EQ(exportArgumentFits(e.name, e.text, takes), e.fits);
        // takes is filled even when the text fits or is not a number, so every row needs it
        // non-empty.
        EXPECT_FALSE(takes.empty());
        if (e.takes) {
            EXPECT_EQ(takes, e.takes);
        }
    }
}

// Rounding that only the encoder forces is accepted and then named in plan.adjustments. An FLV
// plan at 320x240 and a default MP4 plan carry no note.
TEST(FormatPlans, ValuesAnEncoderOnlyRoundsAreTold)
{
    using Sets = std::vector<std::pair<const char*, const char*>>;
    struct Case { int code; Sets set; std::vector<std::string> notes; };
    const Case cases[] = {
        {15, {{"ThreeGpVideoCodec", "1"}, {"OutputWidth", "320"}, {"OutputHeight", "240"}},
         {"Picture size 320x240 is written as 352x288: H.263 holds 128x96, 176x144, 352x288, "
          "704x576 or 1408x1152."}},
        {15, {{"ThreeGpVideoCodec", "1"}, {"OutputWidth", "176"}, {"OutputHeight", "144"}}, {}},
        {14, {{"OutputWidth", "320"}, {"OutputHeight", "240"}}, {}},
        {14, {{"FlvAudioSampleRate", "22050"}, {"FlvAudioBitRate", "320000"}},
         {"Sound at 320 kbit/s is written at 160 kbit/s: MP3 at 22050 Hz holds 8 to 160 kbit/s."}},
        {12, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        EngineSettings s;
        s.OutputFormat = c.code;
        for (auto [name, value] : c.set)
            ASSERT_TRUE(applySetting(s, name, value));
        OutputPlan plan;
        std::string why;
        ASSERT_TRUE(resolveOutputPlan(s, plan, why)) << why;
        EXPECT_EQ(plan.adjustments, c.notes);
    }
    OutputPlan mp3;
    std::string why;
    // MP3 at 22050 Hz holds up to 160 kbit/s, so 320 is cut and noted; at 44100 Hz the same 320
    // fits.
    ASSERT_TRUE(planMp3Export(22050, 320, mp3, why));
    EXPECT_EQ(mp3.adjustments, std::vector<std::string>{
        "Sound at 320 kbit/s is written at 160 kbit/s: MP3 at 22050 Hz holds 8 to 160 kbit/s."});
    // The same plan is reused, so an empty list here shows that planning replaces earlier notes
    // rather than adding to them.
    ASSERT_TRUE(planMp3Export(44100, 320, mp3, why));
    EXPECT_TRUE(mp3.adjustments.empty());
}

// A size typed odd or with a fraction is written on the encoder's step and
// told as typed; a GIF holds odd sides and keeps them (its full-colour
// frames are made at that size, with no scale after).
TEST(FormatPlans, SizesMadeEvenOrWholeAreToldAndGifKeepsOddOnes)
{
    using Sets = std::vector<std::pair<const char*, const char*>>;
    // filter is a prefix that postFilter must start with; an empty prefix checks nothing.
    struct Case { int code; Sets set; int width, height; std::vector<std::string> notes; const char* filter; };
    // Builds the tail of a size note. For example, steps("MPEG-1", "4094") gives ": MPEG-1 holds
    // sides of 16 to 4094 in steps of 2."
    const auto steps = [](const char* codec, const char* to) {
        return std::string(": ") + codec + " holds sides of 16 to " + to + " in steps of 2.";
    };
    const Case cases[] = {
        {14, {{"OutputWidth", "320"}, {"OutputHeight", "241"}}, 320, 240,
         {"Picture size 320x241 is written as 320x240" + steps("Flash video", "4096")}, ""},
        {14, {{"OutputWidth", "320.5"}, {"OutputHeight", "240"}}, 320, 240,
         {"Picture size 320.5x240 is written as 320x240" + steps("Flash video", "4096")}, ""},
        {6, {{"OutputWidth", "321"}, {"OutputHeight", "240"}}, 320, 240,
         {"Picture size 321x240 is written as 320x240" + steps("MPEG-1", "4094")}, ""},
        {15, {{"OutputWidth", "177"}, {"OutputHeight", "144"}}, 176, 144,
         {"Picture size 177x144 is written as 176x144" + steps("MPEG-4", "4096")}, ""},
        {8, {{"OutputWidth", "641"}, {"OutputHeight", "481"}}, 640, 480,
         {"Picture size 641x481 is written as 640x480" + steps("MPEG-4", "4096")}, ""},
        {17, {{"GifWidth", "321"}, {"GifHeight", "241"}}, 321, 241, {}, "split"},
        {17, {{"GifWidth", "320"}, {"GifHeight", "241"}}, 320, 241, {}, "split"},
        {17, {{"GifWidth", "320.5"}, {"GifHeight", "240"}}, 320, 240,
         {"Picture size 320.5x240 is written as 320x240: GIF holds whole sides of 16 to 4096."}, "split"},
        {17, {{"GifWidth", "320"}, {"GifHeight", "240"}}, 320, 240, {}, "split"},
    };
    // The trace reads set[0] and set[1], so every case lists its width and then its height.
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " " + c.set[0].second + "x" + c.set[1].second);
        EngineSettings s;
        s.OutputFormat = c.code;
        for (auto [name, value] : c.set)
            ASSERT_TRUE(applySetting(s, name, value));
        OutputPlan plan;
        std::string why;
        ASSERT_TRUE(resolveOutputPlan(s, plan, why)) << why;
        EXPECT_EQ(plan.video.width, c.width);
        EXPECT_EQ(plan.video.height, c.height);
        EXPECT_EQ(plan.adjustments, c.notes);
        // substr(0, n) of a shorter postFilter is the whole shorter text, which cannot equal a
        // longer prefix. Every GIF plan here must therefore begin with "split".
        EXPECT_EQ(plan.video.postFilter.substr(0, std::string(c.filter).size()), c.filter);
    }
}

// The MPEG tab's Audio Bitrate list offers rates between those mp2 takes:
// each fits, is written at the nearest rate mp2 takes, and is told.
TEST(FormatPlans, EveryMpegAudioBitRateTheListOffersIsWrittenAtTheNearest)
{
    // told is the kbit/s text the note shows for the offered rate. It is null where mp2 takes the
    // rate as it is and no note is expected.
    struct Case { const char* offered; int64_t written; const char* told; };
    const Case cases[] = {
        {"8000", 32000, "8"},    {"16000", 32000, "16"}, {"22050", 32000, "22.05"},
        {"24000", 32000, "24"},  {"32000", 32000, nullptr}, {"44100", 48000, "44.1"},
        {"48000", 48000, nullptr}, {"54000", 56000, "54"}, {"96000", 96000, nullptr},
    };
    // Code 6 (MPEG-1) and code 7 (MPEG-2 in VOB) are run through the same list.
    for (int code : {6, 7}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(code) + " " + c.offered);
            EngineSettings s;
            s.OutputFormat = code;
            std::string takes;
            EXPECT_TRUE(settingFits(s, "MpegAudioBitRate", c.offered, takes));
            ASSERT_TRUE(applySetting(s, "MpegAudioBitRate", c.offered));
            OutputPlan plan;
            std::string why;
            ASSERT_TRUE(resolveOutputPlan(s, plan, why)) << why;
            EXPECT_EQ(plan.audio.bitRate, c.written);
            std::vector<std::string> notes;
            // The note divides the written rate by 1000. Offering 44100 writes 48000, and the note
            // reads "Sound at 44.1 kbit/s is written at 48 kbit/s: ...".
            if (c.told)
                notes.push_back(std::string("Sound at ") + c.told + " kbit/s is written at "
                                + std::to_string(c.written / 1000)
                                + " kbit/s: MPEG audio at 44100 Hz holds 32 to 384 kbit/s.");
            EXPECT_EQ(plan.adjustments, notes);
        }
        // Beyond every rate mp2 has, a rate is still refused.
        EngineSettings s;
        s.OutputFormat = code;
        std::string takes;
        EXPECT_FALSE(settingFits(s, "MpegAudioBitRate", "500000", takes));
        EXPECT_EQ(takes, "8000 to 384000");
    }
}

// With MpegScale16x9 on, every MPEG code shows 16:9. With it off, the fixed disc codes 0 to 5 show
// 4:3, and codes 6 and 7 set no aspect.
TEST(FormatPlans, DiscsShowAtFourByThreeAndWidescreenAtSixteenByNine)
{
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7}) {
        EngineSettings s;
        s.OutputFormat = code;
        s.OutputWidth = 320;
        s.OutputHeight = 240;
        ASSERT_TRUE(applySetting(s, "MpegScale16x9", "1"));
        OutputPlan plan;
        std::string why;
        ASSERT_TRUE(resolveOutputPlan(s, plan, why));
        // Worked example: a 320x240 picture at 16:9 needs a 4/3 sample aspect, since 320*4*9 =
        // 11520 = 240*3*16.
        ASSERT_GT(plan.video.sarNum, 0) << code;
        // display aspect = width * sar / height
        EXPECT_EQ(int64_t(plan.video.width) * plan.video.sarNum * 9,
                  int64_t(plan.video.height) * plan.video.sarDen * 16) << code;
        ASSERT_TRUE(applySetting(s, "MpegScale16x9", "0"));
        ASSERT_TRUE(resolveOutputPlan(s, plan, why));
        // For example, a 320x240 picture is 4:3 with sar 1/1, since 320*1*3 = 960 = 240*1*4.
        if (code <= 5) {
            EXPECT_EQ(int64_t(plan.video.width) * plan.video.sarNum * 3,
                      int64_t(plan.video.height) * plan.video.sarDen * 4) << code;
        } else {
            EXPECT_EQ(plan.video.sarNum, 0) << code;
        }
    }
}

// Each format reads its extra choices from its own source. MP4 and PSP use the preset tables, WMV
// a profile index or file, and RealMedia a folder. AVI uses the compressor lists and GIF its own
// settings.
TEST(FormatPlans, PresetsProfilesAndCompressorsDriveTheirFormats)
{
    std::string why;
    OutputPlan plan;
    EngineSettings s;

    // MP4 / PSP: everything from the preset entry.
    s.OutputFormat = 12;
    // Entry 43 of the iPod list, H.264/640x480/29.7FPS/768Kbit/AAC/256Kbit, supplies every value
    // checked below.
    ASSERT_TRUE(applySetting(s, "Mp4Profile", "43"));
    ASSERT_TRUE(resolveOutputPlan(s, plan, why));
    EXPECT_EQ(plan.video.encoder, "libx264");
    EXPECT_EQ(plan.video.width, 640);
    EXPECT_EQ(plan.video.frameRateNum, 30000);
    EXPECT_EQ(plan.video.bitRate, 768000);
    EXPECT_EQ(plan.audio.bitRate, 256000);
    s.OutputFormat = 13;
    // Entry 8 of the PSP list: H.264 at 512 and 96 kbit/s.
    ASSERT_TRUE(applySetting(s, "PspProfile", "8"));
    ASSERT_TRUE(resolveOutputPlan(s, plan, why));
    EXPECT_EQ(plan.video.encoder, "libx264");
    EXPECT_EQ(plan.video.bitRate, 512000);
    EXPECT_EQ(plan.audio.bitRate, 96000);

    // WMV: the profile set last wins.
    s.OutputFormat = 9;
    const std::string prx = binDir() + "/Profiles/Local Network (768 kbps).prx";
    // The index is set first and the file after it, so the file's profile, 640 wide at 672000
    // bit/s, is the one planned.
    ASSERT_TRUE(applySetting(s, "ProfileIndex", "2"));
    ASSERT_TRUE(applySetting(s, "ProfileFile", prx)) << prx;
    ASSERT_TRUE(resolveOutputPlan(s, plan, why));
    EXPECT_EQ(plan.video.width, 640);
    EXPECT_EQ(plan.video.bitRate, 672000);
    // Setting the index again makes the built-in profile current while the file name stays
    // readable.
    ASSERT_TRUE(applySetting(s, "ProfileIndex", "2"));
    ASSERT_TRUE(resolveOutputPlan(s, plan, why));
    EXPECT_EQ(plan.video.bitRate, systemProfiles()[2].videoBitRate);
    EXPECT_EQ(text(s, "ProfileFile"), prx);   // kept, just not current
    // A path with backslashes is accepted and still finds the shipped Pocket PC file under binDir.
    std::string windowsStyle = binDir() + "\\Profiles\\Pocket PC (225kbps).prx";
    ASSERT_TRUE(applySetting(s, "ProfileFile", windowsStyle));
    ASSERT_TRUE(resolveOutputPlan(s, plan, why));
    EXPECT_EQ(plan.video.bitRate, 193000);

    // RMVB: rv20 + ac3 whatever the profile, from the folder's profiles.
    s.OutputFormat = 11;
    // The folder ends in a slash. Profile 4 read from it gives 480 wide at 640000, with rv20 and
    // ac3 fixed.
    ASSERT_TRUE(applySetting(s, "RealMediaFolder", binDir() + "/rmdll/"));
    ASSERT_TRUE(applySetting(s, "RealMediaProfile", "4"));
    ASSERT_TRUE(resolveOutputPlan(s, plan, why));
    EXPECT_EQ(plan.video.encoder, "rv20");
    EXPECT_EQ(plan.audio.encoder, "ac3");
    EXPECT_EQ(plan.video.width, 480);
    EXPECT_EQ(plan.video.bitRate, 640000);

    // AVI: the chosen compressors only while their boxes are ticked.
    s = EngineSettings{};
    s.OutputFormat = 8;
    int mjpeg = -1, pcm = -1;
    // Indices are found by encoder name, so the test does not depend on where mjpeg and pcm_s16le
    // sit in the lists.
    for (size_t i = 0; i < videoCompressors().size(); ++i)
        if (videoCompressors()[i].encoder == "mjpeg")
            mjpeg = int(i);
    for (size_t i = 0; i < audioCompressors().size(); ++i)
        if (audioCompressors()[i].encoder == "pcm_s16le")
            pcm = int(i);
    ASSERT_GE(mjpeg, 0);
    ASSERT_GE(pcm, 0);
    ASSERT_TRUE(applySetting(s, "VideoCompressorIndex", std::to_string(mjpeg)));
    ASSERT_TRUE(applySetting(s, "AudioCompressorIndex", std::to_string(pcm)));
    // Chosen but unticked compressors are ignored, and AVI keeps mpeg4 with libmp3lame.
    ASSERT_TRUE(resolveOutputPlan(s, plan, why));
    EXPECT_EQ(plan.video.encoder, "mpeg4");
    EXPECT_EQ(plan.audio.encoder, "libmp3lame");
    // Both "true" and "1" tick a box.
    ASSERT_TRUE(applySetting(s, "UseVideoCompressor", "true"));
    ASSERT_TRUE(applySetting(s, "UseAudioCompressor", "1"));
    ASSERT_TRUE(resolveOutputPlan(s, plan, why));
    EXPECT_EQ(plan.video.encoder, "mjpeg");
    EXPECT_EQ(plan.audio.encoder, "pcm_s16le");

    // GIF: palette size, quantizer, dithering and loop.
    s.OutputFormat = 17;
    ASSERT_TRUE(applySetting(s, "GifMaxColors", "32"));
    ASSERT_TRUE(applySetting(s, "GifQuantizer", "0"));
    ASSERT_TRUE(applySetting(s, "GifQuality", "0"));
    ASSERT_TRUE(applySetting(s, "GifLoop", "3"));
    ASSERT_TRUE(applySetting(s, "GifWidth", "161"));
    ASSERT_TRUE(resolveOutputPlan(s, plan, why));
    // A GIF keeps its odd width.
    EXPECT_EQ(plan.video.width, 161);
    // rfind(x, 0) == 0 means the text starts with x. With quantizer 0 and quality 0 the filter
    // opens with lutrgb, while the default GIF plans open with split.
    EXPECT_EQ(plan.video.postFilter.rfind("lutrgb", 0), 0u);
    EXPECT_NE(plan.video.postFilter.find("max_colors=32"), std::string::npos);
    EXPECT_NE(plan.video.postFilter.find("lutrgb"), std::string::npos);
    EXPECT_NE(plan.video.postFilter.find("dither=none"), std::string::npos);
    // The loop count reaches the muxer as its only option.
    EXPECT_EQ(plan.muxerOptions, (CodecOptions{{"loop", "3"}}));
}

// ---- preset table, profiles, collections ------------------------------------

TEST(FormatTables, PresetListsHoldTheEntriesInOrder)
{
    // The iPod list has 44 entries and the PSP list 11; the spot rows pin their order and texts.
    auto ipod = ipodPresets();
    auto psp = pspPresets();
    ASSERT_EQ(ipod.size(), 44u);
    ASSERT_EQ(psp.size(), 11u);
    const std::pair<size_t, const char*> ipodRows[] = {
        {0, "MPEG-4/320x240/25FPS/256Kbit/AAC/48Kbit"},
        {7, "MPEG-4/640x480/25FPS/512Kbit/AAC/96Kbit"},
        {10, "MPEG-4/640x480/25FPS/768Kbit/AAC/256Kbit"},
        {11, "MPEG-4/320x240/29.7FPS/256Kbit/AAC/48Kbit"},
        {21, "MPEG-4/640x480/29.7FPS/768Kbit/AAC/256Kbit"},
        {22, "H.264/320x240/25FPS/256Kbit/AAC/48Kbit"},
        {35, "H.264/320x240/29.7FPS/384Kbit/AAC/96Kbit"},
        {43, "H.264/640x480/29.7FPS/768Kbit/AAC/256Kbit"},
    };
    for (auto [i, t] : ipodRows)
        EXPECT_EQ(ipod[i].text, t) << i;
    const std::pair<size_t, const char*> pspRows[] = {
        {0, "MPEG-4/320x240/29.97FPS/256Kbit/AAC/48Kbit"},
        {5, "MPEG-4/320x240/29.97FPS/768Kbit/AAC/128Kbit"},
        {6, "H.264/320x240/29.97FPS/256Kbit/AAC/48Kbit"},
        {8, "H.264/320x240/29.97FPS/512Kbit/AAC/96Kbit"},
        {10, "H.264/320x240/29.97FPS/768Kbit/AAC/128Kbit"},
    };
    for (auto [i, t] : pspRows)
        EXPECT_EQ(psp[i].text, t) << i;
    // Every entry's numbers agree with its text.
    auto agrees = [](const DevicePreset& p) {
        // Checks only the codec-and-size prefix and the rates suffix; the frame rate between them
        // is not compared. For entry 43 these are "H.264/640x480/" and "FPS/768Kbit/AAC/256Kbit".
        std::string codec = p.encoder == "libx264" ? "H.264/" : "MPEG-4/";
        std::string size = std::to_string(p.width) + "x" + std::to_string(p.height) + "/";
        std::string rates = "FPS/" + std::to_string(p.videoKbps) + "Kbit/AAC/" +
                            std::to_string(p.audioKbps) + "Kbit";
        std::string t(p.text);
        // The length test keeps compare from starting before the beginning of the text.
        return t.rfind(codec + size, 0) == 0 && t.size() > rates.size() &&
               t.compare(t.size() - rates.size(), rates.size(), rates) == 0;
    };
    // Only iPod texts are collected; 44 distinct ones show that no entry repeats another.
    std::set<std::string_view> texts;
    for (const auto& p : ipod) {
        EXPECT_TRUE(agrees(p)) << p.text;
        texts.insert(p.text);
    }
    for (const auto& p : psp)
        EXPECT_TRUE(agrees(p)) << p.text;
    EXPECT_EQ(texts.size(), 44u);
}

TEST(FormatTables, ProfileTextsAreCheckedLineByLine)
{
    struct Case { const char* text; bool ok; };
    // Accepted: a BOM, comments, CRLF lines and unknown keys. Refused: a missing name, video
    // without a bit rate, a width without a height, a width too large, a bit rate with a comma, a
    // key without a value, 9 audio channels and an empty text.
    const Case cases[] = {
        {"name = A\nwidth = 320\nheight = 240\nframe_rate = 29.97\nvideo_bit_rate = 300000\n", true},
        {"\xEF\xBB\xBF# comment\r\nname = B\r\n\r\naudio_only = 1\r\naudio_bit_rate = 64000\r\n", true},
        {"name = C\nvideo_bit_rate = 300000\nfuture_key = 7\n", true},
        {"width = 320\nheight = 240\nvideo_bit_rate = 300000\n", false},     // no name
        {"name = D\n", false},                                               // video without a rate
        {"name = E\nwidth = 320\nvideo_bit_rate = 300000\n", false},          // width alone
        {"name = F\nwidth = 3.2e9\nheight = 2\nvideo_bit_rate = 300000\n", false},
        {"name = G\nvideo_bit_rate = 300,000\n", false},
        {"name = H\nvideo_bit_rate\n", false},
        {"name = I\naudio_only = 1\naudio_channels = 9\n", false},
        {"", false},
    };
    // A preset name shows whether a refused text leaves the entry untouched, and each refusal must
    // also give a reason.
    for (const Case& c : cases) {
        ProfileEntry p;
        p.name = "untouched";
        std::string why;
        EXPECT_EQ(parseProfileText(c.text, p, why), c.ok) << c.text << why;
        if (!c.ok) {
            EXPECT_EQ(p.name, "untouched");
            EXPECT_FALSE(why.empty());
        }
    }
    ProfileEntry a;
    std::string why;
    ASSERT_TRUE(parseProfileText(cases[0].text, a, why));
    // frame_rate = 29.97 is stored as the fraction 30000/1001.
    EXPECT_EQ(a.frameRateNum, 30000);
    EXPECT_EQ(a.frameRateDen, 1001);
    ProfileEntry back;
    // Writing the entry out and reading it back must give the same text again.
    ASSERT_TRUE(parseProfileText(profileText(a), back, why)) << profileText(a);
    EXPECT_EQ(profileText(back), profileText(a));
}

TEST(FormatTables, ShippedProfileFilesHaveTheirExactNames)
{
    const char* files[] = {
        "Dial-up Modems (28,8 kbps).prx",
        "Dial-up Modems (56 kbps).prx",
        "Dial-up Modems or LAN (28,8 to 100 kbps).prx",
        "LAN, Cable Modem, or xDSL  (100 to 768kbps).prx",
        "Local Network (100 kbps).prx",
        "Local Network (256 kbps).prx",
        "Local Network (384 kbps).prx",
        "Local Network (768 kbps).prx",
        "Pocket PC (225kbps).prx",
    };
    // The Local Network files, in the listed order of 100, 256, 384 and 768 kbps, must have rising
    // video bit rates.
    int64_t lastLocal = 0;
    for (const char* f : files) {
        ProfileEntry p;
        std::string why;
        EXPECT_TRUE(readProfileFile(binDir() + "/Profiles/" + f, p, why)) << why;
        EXPECT_FALSE(p.audioOnly) << f;
        if (std::string(f).rfind("Local Network", 0) == 0) {
            EXPECT_GT(p.videoBitRate, lastLocal) << f;
            lastLocal = p.videoBitRate;
        }
    }
    // The shipped RealMedia folder holds the built-in profiles.
    auto shipped = loadRealMediaProfileEntries(binDir() + "/rmdll/");
    // Each shipped profile must write the same text as the built-in one at the same position.
    const auto& builtIn = builtInRealMediaProfiles();
    ASSERT_EQ(shipped.size(), builtIn.size());
    for (size_t i = 0; i < shipped.size(); ++i)
        EXPECT_EQ(profileText(shipped[i]), profileText(builtIn[i])) << i;
    // A folder that does not exist still lists the built-in profiles.
    EXPECT_EQ(loadRealMediaProfiles("/no/such/folder").size(), builtIn.size());
}

TEST(FormatTables, RealMediaFolderIsReadSortedAndSkipsBadFiles)
{
    namespace fs = std::filesystem;
    // The process id keeps the folder apart from other runs, and the folder is removed at the end.
    fs::path dir = fs::temp_directory_path() / ("rm_profiles_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const char* name, const char* body) { std::ofstream(dir / name) << body; };
    // b.rmp is written before a.rmp, so the order read back comes from sorting, not from writing.
    write("b.rmp", "name = Second\nwidth = 320\nheight = 240\nvideo_bit_rate = 200000\n");
    write("a.rmp", "name = First\nwidth = 176\nheight = 144\nvideo_bit_rate = 50000\n");
    write("c.rmp", "this is not a profile\n");
    write("d.txt", "name = Ignored\nvideo_bit_rate = 50000\n");
    // Only .rmp files count, sorted by file name so a comes before b. c.rmp is not a profile and
    // is skipped, and d.txt is left out by its extension.
    EXPECT_EQ(loadRealMediaProfiles(dir.string()), (std::vector<std::string>{"First", "Second"}));
    fs::remove_all(dir);
}

TEST(FormatTables, CollectionsListRealEncodersAndTheProfilesTheWindowsUse)
{
    // Both compressor lists must be non-empty, with non-empty and unique names.
    for (const auto* list : {&videoCompressors(), &audioCompressors()}) {
        ASSERT_FALSE(list->empty());
        std::set<std::string> names;
        for (const CompressorInfo& c : *list) {
            EXPECT_FALSE(c.name.empty());
            // insert returns false in .second for a name already seen.
            EXPECT_TRUE(names.insert(c.name).second) << c.name;
        }
    }
    // The name lists follow the compressor lists: the same count and the same first name.
    EXPECT_EQ(videoCompressorNames().size(), videoCompressors().size());
    EXPECT_EQ(audioCompressorNames().front(), audioCompressors().front().name);

    const auto& profiles = systemProfiles();
    std::set<std::string> names;
    int video = 0, audio = 0;
    // Profile names must be unique, and each entry is counted as either audio-only or video.
    for (const ProfileEntry& p : profiles) {
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        (p.audioOnly ? audio : video)++;
    }
    EXPECT_GE(video, 1);
    EXPECT_GE(audio, 2);   // the WMA list selects its second entry
}

// ---- audio exports ----------------------------------------------------------

TEST(ExportPlans, ArgumentsAreCheckedAndAdapted)
{
    // Each row runs one export planner into a fresh plan. Failing rows are checked only for
    // leaving the plan alone and giving a reason.
    struct Case {
        const char* what;
        std::function<bool(OutputPlan&, std::string&)> plan;
        bool ok;
        const char* muxer;
        const char* encoder;
        int sampleRate, channels;
        int64_t bitRate;
    };
    EngineSettings wma;
    wma.ProfileIndex = 8;   // second audio-only profile
    EngineSettings wmaVideo;
    // Index 0 is a video profile; its WMA export takes that profile's sound, 22050 Hz mono at
    // 24000 bit/s.
    wmaVideo.ProfileIndex = 0;
    // Adapted values: MP3 at 100 kbit/s and 48000 Hz is written at 96000, and 320 kbit/s at 22050
    // Hz at 160000. For M4A, " 96 " is read as kbit/s (96000) and 44000 Hz moves to 44100. WAV
    // with 1 byte per sample uses pcm_u8.
    const Case cases[] = {
        {"mp3 default", [](auto& s, auto& w) { return planMp3Export(44100, 128, s, w); }, true, "mp3", "libmp3lame", 44100, 2, 128000},
        {"mp3 typed 48000/100", [](auto& s, auto& w) { return planMp3Export(48000, 100, s, w); }, true, "mp3", "libmp3lame", 48000, 2, 96000},
        {"mp3 22050/320", [](auto& s, auto& w) { return planMp3Export(22050, 320, s, w); }, true, "mp3", "libmp3lame", 22050, 2, 160000},
        {"mp3 rate 0", [](auto& s, auto& w) { return planMp3Export(0, 128, s, w); }, false, "", "", 0, 0, 0},
        {"mp3 bit rate -5", [](auto& s, auto& w) { return planMp3Export(44100, -5, s, w); }, false, "", "", 0, 0, 0},
        {"wav default", [](auto& s, auto& w) { return planWavExport(2, 44100, 2, s, w); }, true, "wav", "pcm_s16le", 44100, 2, 0},
        {"wav mono 8 bit", [](auto& s, auto& w) { return planWavExport(1, 8000, 1, s, w); }, true, "wav", "pcm_u8", 8000, 1, 0},
        {"wav no channels", [](auto& s, auto& w) { return planWavExport(0, 44100, 2, s, w); }, false, "", "", 0, 0, 0},
        {"wav rate 0", [](auto& s, auto& w) { return planWavExport(2, 0, 2, s, w); }, false, "", "", 0, 0, 0},
        {"wav 5 bytes", [](auto& s, auto& w) { return planWavExport(2, 44100, 5, s, w); }, false, "", "", 0, 0, 0},
        {"wma audio profile", [&](auto& s, auto& w) { return planWmaExport(wma, s, w); }, true, "asf", "wmav2", 44100, 2, 128000},
        {"wma video profile", [&](auto& s, auto& w) { return planWmaExport(wmaVideo, s, w); }, true, "asf", "wmav2", 22050, 1, 24000},
        {"amr", [](auto& s, auto& w) { return planAmrExport(s, w); }, true, "amr", "libopencore_amrnb", 8000, 1, 12200},
        {"m4a default", [](auto& s, auto& w) { return planM4aExport("128000", "44100", "2", s, w); }, true, "ipod", "aac", 44100, 2, 128000},
        {"m4a kbit/s, odd rate", [](auto& s, auto& w) { return planM4aExport(" 96 ", "44000", "1", s, w); }, true, "ipod", "aac", 44100, 1, 96000},
        {"m4a text", [](auto& s, auto& w) { return planM4aExport("high", "44100", "2", s, w); }, false, "", "", 0, 0, 0},
        {"m4a comma", [](auto& s, auto& w) { return planM4aExport("128000", "44,1", "2", s, w); }, false, "", "", 0, 0, 0},
        {"m4a channels 0", [](auto& s, auto& w) { return planM4aExport("128000", "44100", "0", s, w); }, false, "", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        OutputPlan plan;
        // A marker that the failing planners must not overwrite.
        plan.muxer = "untouched";
        std::string why;
        EXPECT_EQ(c.plan(plan, why), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(plan.muxer, "untouched") << c.what;
            EXPECT_FALSE(why.empty()) << c.what;
            continue;
        }
        // No audio export plans a video stream.
        EXPECT_FALSE(plan.video.enabled) << c.what;
        EXPECT_EQ(plan.muxer, c.muxer) << c.what;
        EXPECT_EQ(plan.audio.encoder, c.encoder) << c.what;
        EXPECT_EQ(plan.audio.sampleRate, c.sampleRate) << c.what;
        EXPECT_EQ(plan.audio.channels, c.channels) << c.what;
        EXPECT_EQ(plan.audio.bitRate, c.bitRate) << c.what;
    }
}
