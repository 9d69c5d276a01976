// Renders a real clip with sound into every output format and every audio
// export through the engine core, and reads the results back with libavformat.
#include "engine/core/Collections.h"
#include "engine/core/EngineCore.h"
#include "engine/core/Exports.h"
#include "testkit/CoreJob.h"
#include "testkit/MediaFixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace {

// Length of the shared fixture clip. Duration checks compare against it with a 0.15 s tolerance,
// and videoFacts divides a file's size by it, so a 50,000-byte output counts as 50,000 * 8 / 2 =
// 200,000 bit/s.
constexpr double kClipSeconds = 2.0;

// An environment value wins only when it is set and non-empty; an empty QUILLON_BIN_DIR falls back
// to the compiled-in macro because the first character is checked as well as the pointer.
std::string binDir()
{
    const char* env = std::getenv("QUILLON_BIN_DIR");
    return env && *env ? env : QUILLON_BIN_DIR;
}

// One 2-second 160x120 clip with sound is made once for the whole suite and shared by every test.
// Each render builds its own EngineCore, so settings from one case never carry into the next. All
// outputs are written beside the clip in the same temporary directory.
class FormatsMedia : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Created here and deleted in TearDownTestSuite, so the directory with the clip and every
        // output lasts exactly as long as the suite.
        s_dir = new testkit::TempDir;
        testkit::ClipOptions o;
        o.seconds = kClipSeconds;
        o.width = 160;
        o.height = 120;
        std::string why;
        s_clip = s_dir->path("clip.mp4");
        // why receives makeClip's reason for a failure and is streamed into the assertion message.
        ASSERT_TRUE(testkit::makeClip(s_clip, o, &why)) << why;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // Puts the clip on the timeline of a fresh engine with these settings.
    static void prepare(EngineCore& core, const std::vector<std::pair<std::string, std::string>>& settings)
    {
        // A refused setting is only a non-fatal failure, so the loop goes on and the later
        // settings and the clip are still applied.
        for (const auto& [name, value] : settings)
            EXPECT_TRUE(applySetting(core.settings(), name, value)) << name << " = " << value;
        std::string why;
        // Video and audio come from the same clip over the same 0 to kClipSeconds range, so both
        // output tracks should last about two seconds.
        ASSERT_TRUE(core.timeline().addVideo(s_clip, 0, kClipSeconds, -1, 0, why)) << why;
        ASSERT_TRUE(core.timeline().addAudio(s_clip, 0, kClipSeconds, 0, why)) << why;
    }

    // Runs a job to its end; "" when it wrote its output.
    static std::string finish(const std::function<bool(RenderEvents, std::string&)>& start)
    {
        return testkit::finishJob(start);
    }

    // Renders the shared clip with the given settings into out on a fresh engine and returns the
    // job's error text, which is empty on success.
    static std::string render(const std::vector<std::pair<std::string, std::string>>& settings,
                              const std::string& out)
    {
        EngineCore core;
        prepare(core, settings);
        // The lambda captures core and out by reference. That holds only because finish runs the
        // job to its end before core goes out of scope.
        return finish([&](RenderEvents e, std::string& why) { return core.render(out, std::move(e), why); });
    }

    // Builds an audio-only timeline, because an export carries no video, and renders it with a
    // ready-made plan instead of the engine's settings. A failing addAudio returns its reason
    // rather than "", so the caller's ASSERT_EQ against "" fails with that text.
    static std::string exportTo(const OutputPlan& plan, const std::string& out)
    {
        EngineCore core;
        std::string why;
        if (!core.timeline().addAudio(s_clip, 0, kClipSeconds, 0, why))
            return why;
        return finish([&](RenderEvents e, std::string& w) { return core.render(plan, out, std::move(e), w); });
    }

    static testkit::TempDir* s_dir;
    static std::string s_clip;
};

// The fixture's statics are defined once here; s_dir stays null outside the suite.
testkit::TempDir* FormatsMedia::s_dir = nullptr;
std::string FormatsMedia::s_clip;

// Fields stay 0 when the file can't be opened or has no video stream.
struct VideoFacts
{
    double displayAspect = 0;
    double bitRate = 0;     // whole file, bit/s
};

// Display aspect is width * SAR.num / (height * SAR.den). For example, 720x576 with SAR 64/45
// gives 46080 / 25920 = 16/9, and with SAR 16/15 it gives 11520 / 8640 = 4/3.
VideoFacts videoFacts(const std::string& path)
{
    VideoFacts f;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0)
        return f;
    if (avformat_find_stream_info(ctx, nullptr) >= 0) {
        int i = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (i >= 0) {
            AVStream* st = ctx->streams[i];
            AVRational sar = av_guess_sample_aspect_ratio(ctx, st, nullptr);
            // A missing or unknown sample aspect, such as 0/1 or 0/0, is read as square pixels, so
            // the division never uses a zero numerator or denominator.
            if (sar.num <= 0)
                sar = {1, 1};
            f.displayAspect = double(st->codecpar->width) * sar.num / (double(st->codecpar->height) * sar.den);
        }
    }
    avformat_close_input(&ctx);
    // The rate comes from the file size, not the stream header. It therefore includes audio and
    // container overhead and is worked out even when opening failed.
    f.bitRate = double(testkit::fileSize(path)) * 8 / kClipSeconds;
    return f;
}

// The most distinct colours in any one picture of a GIF file.
int mostColoursInAFrame(const std::string& path)
{
    // Returns -1 when the file can't be opened. The result also stays -1 when there is no video
    // stream, the decoder won't open, or no frame decodes.
    const testkit::InputPtr in = testkit::openInput(path);
    if (!in)
        return -1;
    AVFormatContext* ctx = in.get();
    int most = -1;
    const AVCodec* dec = nullptr;
    int i = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, &dec, 0);
    // A decoder context is allocated only when a video stream with a decoder was found; otherwise
    // c stays null and the decoding block is skipped.
    AVCodecContext* c = i >= 0 ? avcodec_alloc_context3(dec) : nullptr;
    if (c && avcodec_parameters_to_context(c, ctx->streams[i]->codecpar) >= 0 && avcodec_open2(c, dec, nullptr) >= 0) {
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        AVFrame* rgb = av_frame_alloc();
        // Converts the frame just decoded to packed RGB24 with point sampling, so scaling invents
        // no blended colours. It then counts the distinct 24-bit values; for example, the pixel
        // (255, 128, 0) packs to 0xFF8000.
        auto count = [&] {
            rgb->format = AV_PIX_FMT_RGB24;
            rgb->width = frame->width;
            rgb->height = frame->height;
            // The buffer is allocated for every frame, because av_frame_unref at the end releases
            // it and each frame's size is taken afresh.
            if (av_frame_get_buffer(rgb, 0) < 0)
                return;
            SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                             frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, rgb->data, rgb->linesize);
            sws_freeContext(sws);
            std::set<uint32_t> colours;
            for (int y = 0; y < rgb->height; ++y)
                for (int x = 0; x < rgb->width; ++x) {
                    // Rows start at multiples of linesize, which can be larger than 3 * width when
                    // rows are padded.
                    const uint8_t* p = rgb->data[0] + y * rgb->linesize[0] + 3 * x;
                    colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
                }
            // Only the largest count over all frames is kept.
            most = std::max(most, int(colours.size()));
            av_frame_unref(rgb);
        };
        // Packets from other streams are skipped but still unreferenced, and each packet may yield
        // several frames, which are drained before the next read.
        while (av_read_frame(ctx, pkt) >= 0) {
            if (pkt->stream_index == i && avcodec_send_packet(c, pkt) >= 0)
                while (avcodec_receive_frame(c, frame) >= 0)
                    count();
            av_packet_unref(pkt);
        }
        // A null packet puts the decoder into draining mode, so frames it still holds are counted
        // too.
        avcodec_send_packet(c, nullptr);
        while (avcodec_receive_frame(c, frame) >= 0)
            count();
        av_frame_free(&rgb);
        av_frame_free(&frame);
        av_packet_free(&pkt);
    }
    avcodec_free_context(&c);
    return most;
}

} // namespace

// Renders the clip once for each output code from 0 to 17 and checks the container, codecs, size,
// rate and durations against the table below.
TEST_F(FormatsMedia, EveryCodeWritesAFileThatReadsBack)
{
    struct Case {
        int code;
        const char* ext;
        const char* container;
        const char* video;
        int width, height;
        double fps;
        const char* audio;
        int sampleRate, channels;
    };
    // Sizes as the windows send them; AVI and MOV keep the clip's 160x120.
    const Case cases[] = {
        {0, "mpg", "mpeg", "mpeg1video", 352, 288, 25, "mp2", 44100, 2},
        {1, "mpg", "mpeg", "mpeg1video", 352, 240, 29.97, "mp2", 44100, 2},
        {2, "mpg", "mpeg", "mpeg2video", 480, 576, 25, "mp2", 44100, 2},
        {3, "mpg", "mpeg", "mpeg2video", 480, 480, 29.97, "mp2", 44100, 2},
        {4, "mpg", "mpeg", "mpeg2video", 720, 576, 25, "ac3", 48000, 2},
        {5, "mpg", "mpeg", "mpeg2video", 720, 480, 29.97, "ac3", 48000, 2},
        {6, "mpg", "mpeg", "mpeg1video", 320, 240, 23.976, "mp2", 44100, 2},
        {7, "mpg", "mpeg", "mpeg2video", 320, 240, 23.976, "mp2", 44100, 2},
        {8, "avi", "avi", "mpeg4", 160, 120, 25, "mp3", 44100, 2},
        {9, "wmv", "asf", "wmv2", 176, 144, 15, "wmav2", 22050, 1},
        {10, "mov", "mov,mp4,m4a,3gp,3g2,mj2", "h264", 160, 120, 25, "pcm_s24be", 44100, 2},
        {11, "rmvb", "rm", "rv20", 176, 144, 10, "ac3", 32000, 1},
        {12, "mp4", "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", 320, 240, 25, "aac", 44100, 2},
        {13, "mp4", "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", 320, 240, 29.97, "aac", 48000, 2},
        {14, "flv", "flv", "flv1", 320, 240, 25, "mp3", 44100, 2},
        {15, "3gp", "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", 176, 144, 25, "aac", 22050, 2},
        {16, "swf", "swf", "flv1", 320, 240, 25, "mp3", 44100, 2},
        {17, "gif", "gif", "gif", 320, 240, 10, "", 0, 0},
    };
    // SCOPED_TRACE adds the code to any failure message inside this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        std::vector<std::pair<std::string, std::string>> settings = {{"OutputFormat", std::to_string(c.code)}};
        // For codes 6, 7, 14, 16 and 15 the test sets the size itself, and the table's sizes for
        // these codes are the ones given here.
        if (c.code == 6 || c.code == 7 || c.code == 14 || c.code == 16)
            settings.insert(settings.end(), {{"OutputWidth", "320"}, {"OutputHeight", "240"}});
        if (c.code == 15)
            settings.insert(settings.end(), {{"OutputWidth", "176"}, {"OutputHeight", "144"}});
        // Each code writes its own file name, so no case overwrites another in the shared
        // directory.
        const std::string out = s_dir->path("code" + std::to_string(c.code) + "." + c.ext);
        ASSERT_EQ(render(settings, out), "");
        testkit::MediaFacts f = testkit::inspectMedia(out);
        ASSERT_TRUE(f.opened);
        EXPECT_EQ(f.container, c.container);
        ASSERT_TRUE(f.hasVideo);
        EXPECT_EQ(f.videoCodec, c.video);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        // A tolerance of 0.01 tells 29.97 from 30 and 23.976 from 24.
        EXPECT_NEAR(f.fps, c.fps, 0.01);
        EXPECT_NEAR(f.videoDuration, kClipSeconds, 0.15);
        // An empty audio name marks the GIF case, where no audio stream may appear.
        EXPECT_EQ(f.hasAudio, *c.audio != 0);
        if (*c.audio) {
            EXPECT_EQ(f.audioCodec, c.audio);
            EXPECT_EQ(f.sampleRate, c.sampleRate);
            EXPECT_EQ(f.channels, c.channels);
            EXPECT_NEAR(f.audioDuration, kClipSeconds, 0.15);
        }
    }
}

// Odd sizes: the formats on 4:2:0 pictures write them even (and say so in
// their plan), a GIF writes them as typed.
TEST_F(FormatsMedia, OddSizesAreWrittenEvenExceptInAGif)
{
    // The expected sizes: 321 becomes 320 and 241 becomes 240, so odd sizes are rounded down, not
    // up, while the GIF cases keep 321x241 and 160x99.
    struct Case { std::vector<std::pair<std::string, std::string>> settings; std::string ext; int width, height; };
    const Case cases[] = {
        {{{"OutputFormat", "17"}, {"GifWidth", "321"}, {"GifHeight", "241"}}, "gif", 321, 241},
        {{{"OutputFormat", "17"}, {"GifWidth", "160"}, {"GifHeight", "99"}}, "gif", 160, 99},
        {{{"OutputFormat", "14"}, {"OutputWidth", "320"}, {"OutputHeight", "241"}}, "flv", 320, 240},
        {{{"OutputFormat", "6"}, {"OutputWidth", "321"}, {"OutputHeight", "240"}}, "mpg", 320, 240},
    };
    // The counter names the outputs, because two cases share the gif extension.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string out = s_dir->path("odd" + std::to_string(n++) + "." + c.ext);
        ASSERT_EQ(render(c.settings, out), "");
        const testkit::MediaFacts f = testkit::inspectMedia(out);
        ASSERT_TRUE(f.hasVideo);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
    }
}

// Renders each AVI video compressor, each AVI audio compressor and ten QuickTime video choices,
// and checks that each file holds the codec chosen.
TEST_F(FormatsMedia, EveryCompressorChoiceRenders)
{
    struct Case { std::vector<std::pair<std::string, std::string>> settings; std::string ext, video, audio; };
    std::vector<Case> cases;
    for (size_t i = 0; i < videoCompressors().size(); ++i)
        cases.push_back({{{"OutputFormat", "8"}, {"UseVideoCompressor", "1"}, {"VideoCompressorIndex", std::to_string(i)}},
                         "avi", videoCompressors()[i].encoder, ""});
    for (size_t i = 0; i < audioCompressors().size(); ++i)
        cases.push_back({{{"OutputFormat", "8"}, {"UseAudioCompressor", "1"}, {"AudioCompressorIndex", std::to_string(i)}},
                         "avi", "", audioCompressors()[i].encoder});
    // movVideo maps QuickTimeVideoCompressor indices 0 to 9 to codec names, and movAudio maps
    // audio indices 0 to 6. Cycling with v % 7 covers all seven audio choices within ten cases,
    // and v % 2 alternates the channel choice; for example, v = 8 uses audio 1 (pcm_s32be) and
    // channels 0.
    const char* movVideo[] = {"qtrle", "rawvideo", "rawvideo", "h261", "h263", "h264", "mjpeg", "mpeg4", "h264", "svq1"};
    const char* movAudio[] = {"pcm_s24be", "pcm_s32be", "pcm_alaw", "adpcm_ima_qt", "adpcm_ima_qt", "adpcm_ima_qt", "pcm_mulaw"};
    for (int v = 0; v < 10; ++v)
        cases.push_back({{{"OutputFormat", "10"}, {"QuickTimeVideoCompressor", std::to_string(v)},
                          {"QuickTimeAudioCompressor", std::to_string(v % 7)}, {"QuickTimeAudioChannels", std::to_string(v % 2)}},
                         "mov", movVideo[v], movAudio[v % 7]});
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        // The last setting names the case: the compressor index for AVI, or the channel choice for
        // MOV.
        SCOPED_TRACE(c.settings.back().first + " " + c.settings.back().second + " " + c.video + c.audio);
        const std::string out = s_dir->path("choice" + std::to_string(n) + "." + c.ext);
        ASSERT_EQ(render(c.settings, out), "");
        testkit::MediaFacts f = testkit::inspectMedia(out);
        // Both streams must exist in every case, including those that change only one side.
        ASSERT_TRUE(f.hasVideo && f.hasAudio);
        // Encoder names and the decoders' codec names differ for a few.
        auto codecOf = [](const std::string& encoder) {
            if (encoder == "libx264") return std::string("h264");
            if (encoder == "libxvid") return std::string("mpeg4");
            if (encoder == "msmpeg4") return std::string("msmpeg4v3");
            if (encoder == "flv") return std::string("flv1");
            if (encoder == "libmp3lame") return std::string("mp3");
            return encoder;
        };
        if (!c.video.empty()) {
            EXPECT_EQ(f.videoCodec, codecOf(c.video));
        }
        if (!c.audio.empty()) {
            EXPECT_EQ(f.audioCodec, codecOf(c.audio));
        }
        // AVI keeps no presentation times for B-frame codecs: then the container's length.
        EXPECT_NEAR(c.ext == "avi" ? f.duration : f.videoDuration, kClipSeconds, 0.15);
    }
}

// Each effect is shown by two renders that differ in one setting, or by one render with an unusual
// value.
TEST_F(FormatsMedia, SettingsVisiblyChangeTheOutput)
{
    // A video bit rate.
    ASSERT_EQ(render({{"OutputFormat", "14"}, {"FlvVideoBitRate", "16000"}, {"FlvAudioBitRate", "32000"},
                      {"OutputWidth", "320"}, {"OutputHeight", "240"}},
                     s_dir->path("low.flv")), "");
    ASSERT_EQ(render({{"OutputFormat", "14"}, {"FlvVideoBitRate", "1000000"}, {"FlvAudioBitRate", "32000"},
                      {"OutputWidth", "320"}, {"OutputHeight", "240"}},
                     s_dir->path("high.flv")), "");
    // Both files carry 32 kbit/s of audio and container overhead. That is why only a factor of 2
    // is asked, far below the video ratio 1,000,000 / 16,000 = 62.5.
    EXPECT_GT(videoFacts(s_dir->path("high.flv")).bitRate, 2 * videoFacts(s_dir->path("low.flv")).bitRate);

    // A frame size.
    ASSERT_EQ(render({{"OutputFormat", "16"}, {"OutputWidth", "96"}, {"OutputHeight", "64"}}, s_dir->path("small.swf")), "");
    testkit::MediaFacts swf = testkit::inspectMedia(s_dir->path("small.swf"));
    EXPECT_EQ(swf.width, 96);
    EXPECT_EQ(swf.height, 64);

    // Scale to 16:9.
    ASSERT_EQ(render({{"OutputFormat", "4"}, {"MpegScale16x9", "1"}}, s_dir->path("wide.mpg")), "");
    ASSERT_EQ(render({{"OutputFormat", "4"}, {"MpegScale16x9", "0"}}, s_dir->path("narrow.mpg")), "");
    EXPECT_NEAR(videoFacts(s_dir->path("wide.mpg")).displayAspect, 16.0 / 9, 0.01);
    EXPECT_NEAR(videoFacts(s_dir->path("narrow.mpg")).displayAspect, 4.0 / 3, 0.01);

    // The GIF palette cap.
    ASSERT_EQ(render({{"OutputFormat", "17"}, {"GifMaxColors", "16"}, {"GifWidth", "160"}, {"GifHeight", "120"}},
                     s_dir->path("few.gif")), "");
    ASSERT_EQ(render({{"OutputFormat", "17"}, {"GifMaxColors", "256"}, {"GifWidth", "160"}, {"GifHeight", "120"}},
                     s_dir->path("many.gif")), "");
    // Requiring more than 0 keeps a file that failed to open (-1) or decoded nothing from passing
    // the 16-colour cap.
    int few = mostColoursInAFrame(s_dir->path("few.gif"));
    EXPECT_GT(few, 0);
    EXPECT_LE(few, 16);
    // More than 16 colours in the uncapped file shows that the clip has enough colours to make the
    // cap visible.
    EXPECT_GT(mostColoursInAFrame(s_dir->path("many.gif")), 16);

    // A WMV 9 profile file's bit rate.
    const std::string profiles = binDir() + "/Profiles/";
    ASSERT_EQ(render({{"OutputFormat", "9"}, {"ProfileFile", profiles + "Dial-up Modems (56 kbps).prx"}},
                     s_dir->path("modem.wmv")), "");
    ASSERT_EQ(render({{"OutputFormat", "9"}, {"ProfileFile", profiles + "Local Network (768 kbps).prx"}},
                     s_dir->path("lan.wmv")), "");
    testkit::MediaFacts lan = testkit::inspectMedia(s_dir->path("lan.wmv"));
    // No OutputWidth is set, so the width of 640 comes from the profile file.
    EXPECT_EQ(lan.width, 640);
    // The profiles are named for 768 and 56 kbps, a ratio of about 13.7; only 3 is asked, leaving
    // room for overhead and encoder drift.
    EXPECT_GT(videoFacts(s_dir->path("lan.wmv")).bitRate, 3 * videoFacts(s_dir->path("modem.wmv")).bitRate);
}

// Each bad text must be refused. A render afterwards must still produce a normal FLV, showing that
// none of the refused texts took effect.
TEST_F(FormatsMedia, BadSettingsTextsAreRefusedAndTheRenderStillRuns)
{
    EngineCore core;
    const std::pair<const char*, const char*> bad[] = {
        {"OutputWidth", "abc"}, {"OutputHeight", ""}, {"FlvVideoBitRate", "fast"},
        {"FlvAudioSampleRate", "44,1"}, {"FlvAudioChannels", "stereo"}, {"FlvAudioBitRate", "-128000"},
        {"MpegFrameRate", "\xff\xfe"}, {"ProfileFile", "/no/such.prx"}, {"GifMaxColors", "1e308"},
    };
    // The format is set first and must be accepted, so the bad texts are tried against the FLV
    // settings.
    ASSERT_TRUE(applySetting(core.settings(), "OutputFormat", "14"));
    // EXPECT rather than ASSERT, so every text is tried even after one is wrongly accepted.
    for (auto [name, text] : bad)
        EXPECT_FALSE(applySetting(core.settings(), name, text)) << name;
    // With no settings, this only adds the clip, after all the bad texts.
    prepare(core, {});
    const std::string out = s_dir->path("after_bad_texts.flv");
    ASSERT_EQ(finish([&](RenderEvents e, std::string& why) { return core.render(out, std::move(e), why); }), "");
    testkit::MediaFacts f = testkit::inspectMedia(out);
    EXPECT_EQ(f.videoCodec, "flv1");
    // flv1 video at 44100 Hz shows that the render ran with values none of the refused texts
    // changed.
    EXPECT_EQ(f.sampleRate, 44100);
}

// Each export planner fills an OutputPlan, which is rendered from an audio-only timeline and read
// back to check the container, codec, rate, channels and length.
TEST_F(FormatsMedia, EveryExportDecodesBackWithItsCodecRateAndChannels)
{
    struct Case {
        const char* name;
        std::function<bool(OutputPlan&, std::string&)> plan;
        const char* container;
        const char* codec;
        int sampleRate, channels;
    };
    EngineSettings wma;
    wma.ProfileIndex = 8;   // the second audio-only profile, the WMA list's default
    const Case cases[] = {
        {"a.mp3", [](auto& s, auto& w) { return planMp3Export(44100, 128, s, w); }, "mp3", "mp3", 44100, 2},
        {"b.mp3", [](auto& s, auto& w) { return planMp3Export(22050, 64, s, w); }, "mp3", "mp3", 22050, 2},
        {"a.wav", [](auto& s, auto& w) { return planWavExport(2, 44100, 2, s, w); }, "wav", "pcm_s16le", 44100, 2},
        {"b.wav", [](auto& s, auto& w) { return planWavExport(1, 11025, 1, s, w); }, "wav", "pcm_u8", 11025, 1},
        {"a.wma", [&](auto& s, auto& w) { return planWmaExport(wma, s, w); }, "asf", "wmav2", 44100, 2},
        {"a.amr", [](auto& s, auto& w) { return planAmrExport(s, w); }, "amr", "amr_nb", 8000, 1},
        {"a.m4a", [](auto& s, auto& w) { return planM4aExport("128000", "44100", "2", s, w); },
         "mov,mp4,m4a,3gp,3g2,mj2", "aac", 44100, 2},
        {"b.m4a", [](auto& s, auto& w) { return planM4aExport("96000", "22050", "1", s, w); },
         "mov,mp4,m4a,3gp,3g2,mj2", "aac", 22050, 1},
    };
    // A planner that fails stops this case with its reason in the message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputPlan plan;
        std::string why;
        ASSERT_TRUE(c.plan(plan, why)) << why;
        // The export_ prefix keeps these names apart from the other tests' outputs in the shared
        // directory.
        const std::string out = s_dir->path(std::string("export_") + c.name);
        ASSERT_EQ(exportTo(plan, out), "");
        testkit::MediaFacts f = testkit::inspectMedia(out);
        ASSERT_TRUE(f.opened);
        EXPECT_EQ(f.container, c.container);
        // exportTo adds no video, so a video stream here would come from the plan itself.
        EXPECT_FALSE(f.hasVideo);
        EXPECT_EQ(f.audioCodec, c.codec);
        EXPECT_EQ(f.sampleRate, c.sampleRate);
        EXPECT_EQ(f.channels, c.channels);
        EXPECT_NEAR(f.audioDuration, kClipSeconds, 0.15);
    }
}

// A white flash and a tone burst at the same moment of otherwise black,
// silent clips stay together in every format: the flash on show within a
// frame of its time in the range (counted from the first picture), the sound
// within a frame of it. In AVI the pictures sit on consecutive slots and the
// file is as long as its range. The sound encoders' priming must push no
// picture a frame late (it did in AVI) nor leave the sound behind (AVI, SWF).
TEST_F(FormatsMedia, AFlashAndItsBeepStayTogetherInEveryFormat)
{
    // Three 6-second black clips with ffv1 video at 25, 50 and 1 fps, each with a 0.2 s white
    // flash and a tone starting together at 3 s.
    struct Source { const char* file; int fps; };
    const Source flash25{"flash25.mkv", 25}, flash50{"flash50.mkv", 50}, slides{"slides1.mkv", 1};
    for (const Source& s : {flash25, flash50, slides}) {
        testkit::ClipOptions o;
        o.seconds = 6;
        o.fpsNum = s.fps;
        o.luma = 0;
        o.flashAt = o.toneStart = 3;
        o.flashSeconds = o.toneSeconds = 0.2;
        o.videoEncoder = "ffv1";
        std::string why;
        ASSERT_TRUE(testkit::makeClip(s_dir->path(s.file), o, &why)) << why;
    }
    // start and stop are the range in source seconds; an empty audioEncoder keeps the format's own
    // sound codec.
    struct Case { int code; Source source; double start, stop; std::string audioEncoder = ""; };
    std::vector<Case> cases;
    // Codes 0 to 16 leave out the GIF, which has no sound. The 1 to 5 s range puts the flash 2 s
    // into the output.
    for (int code = 0; code <= 16; ++code)
        cases.push_back({code, flash25, 1, 5});
    // Formats at the source's rate: a slideshow, where a frame late is a
    // second late, and 50 fps, where a frame is shorter than MP3's priming.
    for (int code : {8, 10, 14, 16}) {
        cases.push_back({code, slides, 0, 6});
        cases.push_back({code, flash50, 0, 6});
    }
    // AVI over the whole clip, so the slot and length checks cover a range from 0 to 6 s.
    cases.push_back({8, flash25, 0, 6});
    // AVI's other sound compressors with priming.
    for (const char* encoder : {"aac", "ac3", "wmav2"})
        cases.push_back({8, flash25, 0, 6, encoder});

    for (const Case& c : cases) {
        // The name is both the trace and the output file, and is unique per case; for example,
        // sync8-flash25.mkv-0aac.
        const std::string name = "sync" + std::to_string(c.code) + "-" + c.source.file + "-"
                                 + std::to_string(int(c.start)) + c.audioEncoder;
        SCOPED_TRACE(name);
        EngineCore core;
        ASSERT_TRUE(applySetting(core.settings(), "OutputFormat", std::to_string(c.code)));
        if (!c.audioEncoder.empty()) {
            const auto& list = audioCompressors();
            // Finds the compressor's index by its encoder name, and ASSERT_NE stops the case if
            // the list doesn't offer it.
            const auto it = std::find_if(list.begin(), list.end(),
                                         [&](const CompressorInfo& i) { return i.encoder == c.audioEncoder; });
            ASSERT_NE(it, list.end());
            ASSERT_TRUE(applySetting(core.settings(), "UseAudioCompressor", "1"));
            ASSERT_TRUE(applySetting(core.settings(), "AudioCompressorIndex", std::to_string(it - list.begin())));
        }
        std::string why;
        const std::string clip = s_dir->path(c.source.file);
        ASSERT_TRUE(core.timeline().addVideo(clip, c.start, c.stop, -1, 0, why)) << why;
        ASSERT_TRUE(core.timeline().addAudio(clip, c.start, c.stop, 0, why)) << why;
        const std::string out = s_dir->path(name);
        ASSERT_EQ(finish([&](RenderEvents e, std::string& w) { return core.render(out, std::move(e), w); }), "");

        const testkit::MediaFacts f = testkit::inspectMedia(out);
        ASSERT_TRUE(f.hasVideo && f.hasAudio && f.fps > 0);
        const auto pictures = testkit::storedPackets(out, true);
        ASSERT_FALSE(pictures.empty());
        // The earliest start is taken over all stored pictures, so the check does not depend on
        // the order in which they are stored.
        double first = pictures[0].start;
        for (const auto& p : pictures)
            first = std::min(first, p.start);
        // Each output frame shows the picture due by its middle.
        const double frame = 1 / f.fps, range = c.stop - c.start, at = 3 - c.start;
        const double flash = testkit::flashTime(out), beep = testkit::soundOnset(out, 0.1);
        EXPECT_GE(flash - first, at - frame / 2 - 1e-3) << "picture early";
        EXPECT_LT(flash - first, at + frame - 1e-3) << "picture late";
        // The tone must start within one frame of the flash, which is only 20 ms at 50 fps.
        EXPECT_NEAR(flash, beep, frame) << "out of step";
        if (c.code == 8) {
            // AVI must hold exactly range * fps pictures; for example, a 6 s range at 25 fps gives
            // 150.
            EXPECT_EQ(long(pictures.size()), std::lround(range * f.fps));
            long misplaced = -1;   // the first picture not on its slot, or empty
            // Picture i must start at i * frame within 1 ms and be non-empty. The loop stops at
            // the first one that breaks this.
            for (size_t i = 0; i < pictures.size() && misplaced < 0; ++i)
                if (std::fabs(pictures[i].start - double(i) * frame) > 1e-3 || pictures[i].size <= 0)
                    misplaced = long(i);
            // Clamping -1 to 0 keeps the index valid; pictures was checked to be non-empty above.
            EXPECT_EQ(misplaced, -1) << "at " << pictures[size_t(std::max(0L, misplaced))].start << " s";
            // The video track must last the range to within 1 ms.
            EXPECT_NEAR(f.videoDuration, range, 1e-3);
            // The sound's last frame is padded: 2048 samples (46 ms) at most.
            EXPECT_NEAR(f.duration, range, frame + 0.05);
        }
    }
}
