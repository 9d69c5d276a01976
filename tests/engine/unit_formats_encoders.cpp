// Every plan the settings and exports can produce opens its encoders with all
// of its options taken, and its muxer writes a header for those streams.
// This checks our parameters against FFmpeg itself, without the pipeline.
#include "engine/core/Collections.h"
#include "engine/core/EngineSettings.h"
#include "engine/core/Exports.h"
#include "engine/Presets.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

std::string binDir()
{
    // A set, non-empty QUILLON_BIN_DIR in the environment wins; an unset or empty variable falls
    // back to the QUILLON_BIN_DIR value fixed at build time, so the profile files below can be
    // found from another folder.
    const char* env = std::getenv("QUILLON_BIN_DIR");
    return env && *env ? env : QUILLON_BIN_DIR;
}

std::string err(int code)
{
    // The buffer is zeroed and sized to FFmpeg's longest error text, so the returned string always
    // ends inside it.
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Holds plan options in the form avcodec_open2 and avformat_write_header take; both remove the
// entries they use and leave the rest, which is how an ignored option is found afterwards.
struct Dict
{
    AVDictionary* d = nullptr;
    explicit Dict(const CodecOptions& options)
    {
        // av_dict_set with flags 0 replaces an existing key, so a repeated key keeps its last
        // value.
        for (const auto& [k, v] : options)
            av_dict_set(&d, k.c_str(), v.c_str(), 0);
    }
    ~Dict() { av_dict_free(&d); }
    std::string leftover() const
    {
        // An empty key with AV_DICT_IGNORE_SUFFIX matches any entry, so this is the first key
        // still left, or "" when every option was used.
        const AVDictionaryEntry* e = av_dict_get(d, "", nullptr, AV_DICT_IGNORE_SUFFIX);
        return e ? e->key : "";
    }
};

// avcodec_free_context wants the address of the pointer, so it frees the by-value copy and leaves
// the owner's pointer untouched.
struct CodecFree { void operator()(AVCodecContext* c) const { avcodec_free_context(&c); } };
struct OutputFree
{
    void operator()(AVFormatContext* c) const
    {
        // pb is only set once avio_open_dyn_buf has run; its bytes are closed and freed here
        // because avformat_free_context does not close pb.
        if (c->pb) {
            uint8_t* buf = nullptr;
            avio_close_dyn_buf(c->pb, &buf);
            av_free(buf);
        }
        avformat_free_context(c);
    }
};
struct GraphFree { void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); } };

// Builds the plan's picture filter the way the pipeline runs it; answers the
// format it ends in, or an error text.
std::string checkPostFilter(const VideoOutPlan& v, int w, int h, AVPixelFormat wanted, AVPixelFormat& out)
{
    // The source is fed yuv420p at the encoder's size with a 1/10 time base, and the sink is
    // limited to the wanted format. Configuring the graph then either adds the conversion needed
    // to reach that format or fails.
    std::unique_ptr<AVFilterGraph, GraphFree> graph(avfilter_graph_alloc());
    AVFilterContext* src = nullptr;
    std::string args = "video_size=" + std::to_string(w) + "x" + std::to_string(h) +
                       ":pix_fmt=" + std::to_string(int(AV_PIX_FMT_YUV420P)) + ":time_base=1/10:pixel_aspect=1/1";
    if (avfilter_graph_create_filter(&src, avfilter_get_by_name("buffer"), "in", args.c_str(), nullptr, graph.get()) < 0)
        return "buffer";
    AVFilterContext* sink = avfilter_graph_alloc_filter(graph.get(), avfilter_get_by_name("buffersink"), "out");
    AVPixelFormat formats[] = {wanted, AV_PIX_FMT_NONE};
    if (!sink || av_opt_set_int_list(sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0 ||
        avfilter_init_str(sink, nullptr) < 0)
        return "buffersink";
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    // In the parse call, "outputs" holds the source's open pad, joined to the [in] label or to the
    // first unlinked input of the filter text. "inputs" holds the sink's pad, joined to [out] or
    // to the last unlinked output.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = src;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    int r = avfilter_graph_parse_ptr(graph.get(), v.postFilter.c_str(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    // r is reassigned on the second call, so the message carries the code of whichever step
    // failed.
    if (r < 0 || (r = avfilter_graph_config(graph.get(), nullptr)) < 0)
        return "filter \"" + v.postFilter + "\": " + err(r);
    // The sink accepts only the wanted format, so after a successful configure this is that
    // format. out is written only on success and may be the same variable as wanted.
    out = AVPixelFormat(av_buffersink_get_format(sink));
    return "";
}

// Opens the plan's encoders as the pipeline does (sizes and rates of 0 taken
// from a 320x240, 25 fps clip) and writes the muxer's header; "" when all is well.
std::string tryPlan(const OutputPlan& plan)
{
    // Only the short muxer name is used to find the format; there is no file name to guess from.
    const AVOutputFormat* muxer = av_guess_format(plan.muxer.c_str(), nullptr, nullptr);
    if (!muxer)
        return "no muxer " + plan.muxer;
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, muxer, nullptr, nullptr) < 0)
        return "output context";
    std::unique_ptr<AVFormatContext, OutputFree> oc(raw);
    std::vector<std::unique_ptr<AVCodecContext, CodecFree>> encoders;

    if (plan.video.enabled) {
        const AVCodec* codec = avcodec_find_encoder_by_name(plan.video.encoder.c_str());
        if (!codec)
            return "no video encoder " + plan.video.encoder;
        std::unique_ptr<AVCodecContext, CodecFree> c(avcodec_alloc_context3(codec));
        // The default 320x240 is cut down to a multiple of the alignment, at least 2. For example,
        // an alignment of 16 gives 320x240, and an alignment of 32 gives 320x224.
        int align = std::max(plan.video.sizeAlign, 2);
        c->width = plan.video.width > 0 ? plan.video.width : 320 / align * align;
        c->height = plan.video.height > 0 ? plan.video.height : 240 / align * align;
        // The plan's denominator is used as it is; a 30000/1001 rate gives a 1001/30000 time base.
        AVRational rate = plan.video.frameRateNum > 0 ? AVRational{plan.video.frameRateNum, plan.video.frameRateDen}
                                                      : AVRational{25, 1};
        c->time_base = av_inv_q(rate);
        c->framerate = rate;
        // The format comes from the plan if it names one. Otherwise yuv420p is used when the
        // encoder lists it or lists nothing, and failing that the encoder's first listed format.
        AVPixelFormat pix = AV_PIX_FMT_YUV420P;
        if (!plan.video.pixelFormat.empty()) {
            pix = av_get_pix_fmt(plan.video.pixelFormat.c_str());
            if (pix == AV_PIX_FMT_NONE)
                return "unknown picture format " + plan.video.pixelFormat;
        } else if (codec->pix_fmts) {
            bool has420 = false;
            for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
                has420 |= *p == AV_PIX_FMT_YUV420P;
            if (!has420)
                pix = codec->pix_fmts[0];
        }
        if (!plan.video.postFilter.empty()) {
            // The filter may change the format it ends in, so pix is passed both as the wanted
            // format and as the result. The encoder opens with what the filter delivers.
            std::string e = checkPostFilter(plan.video, c->width, c->height, pix, pix);
            if (!e.empty())
                return e;
        }
        c->pix_fmt = pix;
        if (plan.video.sarNum > 0)
            c->sample_aspect_ratio = {plan.video.sarNum, plan.video.sarDen};
        if (plan.video.bitRate > 0)
            c->bit_rate = plan.video.bitRate;
        if (plan.video.gopSize >= 0)
            c->gop_size = plan.video.gopSize;
        // Muxers with this flag take codec headers from the stream parameters. The flag makes the
        // encoder build that extradata when it opens, before the parameters are copied below.
        if (muxer->flags & AVFMT_GLOBALHEADER)
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Dict options(plan.video.options);
        int r = avcodec_open2(c.get(), codec, &options.d);
        if (r < 0)
            return "video encoder " + plan.video.encoder + " " + std::to_string(c->width) + "x" +
                   std::to_string(c->height) + ": " + err(r);
        // avcodec_open2 can succeed and still leave options it did not know. Those count as a
        // failure here, so a misspelled or unsupported option is caught.
        if (!options.leftover().empty())
            return "video option not taken: " + options.leftover();
        AVStream* st = avformat_new_stream(oc.get(), nullptr);
        // Copied after opening, so the extradata and any values the encoder settled while opening
        // reach the muxer.
        avcodec_parameters_from_context(st->codecpar, c.get());
        st->time_base = c->time_base;
        st->avg_frame_rate = rate;
        st->sample_aspect_ratio = c->sample_aspect_ratio;
        encoders.push_back(std::move(c));
    }
    if (plan.audio.enabled) {
        const AVCodec* codec = avcodec_find_encoder_by_name(plan.audio.encoder.c_str());
        if (!codec)
            return "no audio encoder " + plan.audio.encoder;
        std::unique_ptr<AVCodecContext, CodecFree> c(avcodec_alloc_context3(codec));
        c->sample_rate = plan.audio.sampleRate;
        av_channel_layout_default(&c->ch_layout, plan.audio.channels);
        // With no sample format named, the encoder's first listed format is taken.
        c->sample_fmt = plan.audio.sampleFormat.empty() ? codec->sample_fmts[0]
                                                        : av_get_sample_fmt(plan.audio.sampleFormat.c_str());
        if (plan.audio.bitRate > 0)
            c->bit_rate = plan.audio.bitRate;
        // One tick per sample, so the stream time base matches the sample rate the muxer checks.
        c->time_base = {1, plan.audio.sampleRate};
        if (muxer->flags & AVFMT_GLOBALHEADER)
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Dict options(plan.audio.options);
        int r = avcodec_open2(c.get(), codec, &options.d);
        if (r < 0)
            return "audio encoder " + plan.audio.encoder + " at " + std::to_string(plan.audio.sampleRate) +
                   " Hz, " + std::to_string(plan.audio.channels) + " ch, " + std::to_string(plan.audio.bitRate) +
                   " bit/s: " + err(r);
        if (!options.leftover().empty())
            return "audio option not taken: " + options.leftover();
        AVStream* st = avformat_new_stream(oc.get(), nullptr);
        avcodec_parameters_from_context(st->codecpar, c.get());
        st->time_base = c->time_base;
        encoders.push_back(std::move(c));
    }
    // The header is written into memory instead of a file; OutputFree discards those bytes.
    if (avio_open_dyn_buf(&oc->pb) < 0)
        return "dyn buf";
    Dict options(plan.muxerOptions);
    // Writing the header is where muxers reject codecs, rates or sizes they cannot hold. Options
    // the muxer uses are removed from the dictionary.
    int r = avformat_write_header(oc.get(), &options.d);
    if (r < 0)
        return "muxer " + plan.muxer + " refuses the streams: " + err(r);
    if (!options.leftover().empty())
        return "muxer option not taken: " + options.leftover();
    return "";
}

// Builds settings the way the windows send them, by name and text, resolves them into a plan, then
// runs that plan. A refused setting or an unresolved plan is reported in place of a header check.
std::string tryCode(int code, std::initializer_list<std::pair<std::string, std::string>> set = {})
{
    EngineSettings s;
    s.OutputFormat = code;
    for (const auto& [name, value] : set)
        if (!applySetting(s, name, value))
            return "setting refused: " + name + " = " + value;
    OutputPlan plan;
    std::string why;
    if (!resolveOutputPlan(s, plan, why))
        return why;
    return tryPlan(plan);
}

class Quiet : public ::testing::Test
{
protected:
    // FFmpeg is silenced because refusals are expected in several cases and are reported through
    // the returned text instead.
    void SetUp() override { av_log_set_level(AV_LOG_QUIET); }
};

} // namespace

using EncodersTakeThePlans = Quiet;

TEST_F(EncodersTakeThePlans, TheCheckCatchesWhatEncodersAndMuxersRefuse)
{
    // Unadapted plans of the kinds the rules exist for.
    auto base = [] {
        OutputPlan s;
        s.muxer = "flv";
        s.video.encoder = "flv";
        s.video.width = 320;
        s.video.height = 240;
        s.audio.encoder = "libmp3lame";
        s.audio.sampleRate = 44100;
        return s;
    };
    // The base plan must pass; each variant below changes one thing that FFmpeg is expected to
    // reject, so a check that never fails would show up here.
    EXPECT_EQ(tryPlan(base()), "");
    OutputPlan s = base();
    s.muxer = "swf";
    s.audio.sampleRate = 48000;                 // swf takes 11025/22050/44100 only
    EXPECT_NE(tryPlan(s), "");
    s = base();
    s.muxer = "3gp";
    s.video.encoder = "h263";                   // 320x240 is no H.263 size
    EXPECT_NE(tryPlan(s), "");
    s = base();
    s.muxer = "rm";
    s.video.encoder = "rv20";
    s.audio.encoder = "mp2";                    // rm takes ac3 only
    EXPECT_NE(tryPlan(s), "");
    s = base();
    // The unknown key stays in the dictionary after opening, so the result is "video option not
    // taken".
    s.video.options = {{"no_such_option", "1"}};
    EXPECT_NE(tryPlan(s), "");
    s = base();
    s.muxer = "mpeg";
    s.video.encoder = "mpeg1video";
    s.video.frameRateNum = 15;                  // not an MPEG-1 rate
    EXPECT_NE(tryPlan(s), "");
}

TEST_F(EncodersTakeThePlans, EveryCodeWithTheWindowDefaults)
{
    // Each output code from 0 to 17 is resolved from default settings alone and must open and
    // write a header.
    for (int code = 0; code <= 17; ++code)
        EXPECT_EQ(tryCode(code), "") << "code " << code;
    // The sizes and texts the windows send by default.
    const std::pair<std::string, std::string> mpeg[] = {
        {"MpegFrameRate", "23.976"}, {"MpegAudioSampleRate", "44100"}, {"MpegAudioBitRate", "224000"},
        {"MpegAudioChannels", "2"}, {"MpegVideoBitRate", "4600000"}, {"OutputWidth", "320"},
        {"OutputHeight", "240"}};
    // Codes 6 and 7 are run again with the texts the windows send, including a 23.976 rate given
    // as text.
    for (int code : {6, 7}) {
        EngineSettings s;
        s.OutputFormat = code;
        for (const auto& [n, v] : mpeg)
            ASSERT_TRUE(applySetting(s, n, v));
        OutputPlan plan;
        std::string why;
        ASSERT_TRUE(resolveOutputPlan(s, plan, why));
        EXPECT_EQ(tryPlan(plan), "") << code;
    }
}

TEST_F(EncodersTakeThePlans, EveryListEntryOfTheSettingsPanel)
{
    // MPEG frame rates, sample rates and audio bit rates of the lists.
    for (const char* fps : {"23.976", "24", "25", "29.97", "30", "50", "59.94"})
        for (const char* hz : {"32000", "44100", "48000"})
            for (const char* br : {"8000", "16000", "22050", "24000", "32000", "44100", "48000", "54000", "96000", "224000"})
                for (int code : {6, 7})
                    EXPECT_EQ(tryCode(code, {{"MpegFrameRate", fps}, {"MpegAudioSampleRate", hz},
                                             {"MpegAudioBitRate", br}, {"MpegAudioChannels", "1"},
                                             {"MpegScale16x9", "1"}, {"OutputWidth", "320"}, {"OutputHeight", "240"}}),
                              "") << code << " " << fps << " " << hz << " " << br;
    for (int code = 0; code <= 5; ++code)
        EXPECT_EQ(tryCode(code, {{"MpegScale16x9", "1"}}), "") << code;
    // Every video compressor index from 0 to 9, with every audio index from 0 to 6, in both
    // channel settings: 140 MOV plans.
    for (int v = 0; v <= 9; ++v)
        for (int a = 0; a <= 6; ++a)
            for (int ch : {0, 1})
                EXPECT_EQ(tryCode(10, {{"QuickTimeVideoCompressor", std::to_string(v)},
                                       {"QuickTimeAudioCompressor", std::to_string(a)},
                                       {"QuickTimeAudioChannels", std::to_string(ch)},
                                       {"OutputWidth", "320"}, {"OutputHeight", "240"}}),
                          "") << "MOV " << v << "/" << a << "/" << ch;
    // The index sent is the position in the preset list, and the preset's text names the failure.
    for (size_t i = 0; i < ipodPresets().size(); ++i)
        EXPECT_EQ(tryCode(12, {{"Mp4Profile", std::to_string(i)}}), "") << ipodPresets()[i].text;
    for (size_t i = 0; i < pspPresets().size(); ++i)
        EXPECT_EQ(tryCode(13, {{"PspProfile", std::to_string(i)}}), "") << pspPresets()[i].text;
    for (int v : {0, 1})
        for (int a : {0, 1})
            for (const char* hz : {"8000", "22050", "44100", "48000"})
                EXPECT_EQ(tryCode(15, {{"ThreeGpVideoCodec", std::to_string(v)}, {"ThreeGpAudioCodec", std::to_string(a)},
                                       {"ThreeGpAudioSampleRate", hz}, {"OutputWidth", "176"}, {"OutputHeight", "144"}}),
                          "") << "3GP " << v << "/" << a << " " << hz;
    // An odd 321x239 size is sent on purpose; tryPlan uses a resolved plan's size as it stands, so
    // the resolved plan has to carry a size these encoders open with.
    for (int code : {14, 16})
        for (const char* hz : {"8000", "11025", "22050", "32000", "44100", "48000"})
            for (const char* ch : {"1", "2"})
                EXPECT_EQ(tryCode(code, {{code == 14 ? "FlvAudioSampleRate" : "SwfAudioSampleRate", hz},
                                         {code == 14 ? "FlvAudioChannels" : "SwfAudioChannels", ch},
                                         {"OutputWidth", "321"}, {"OutputHeight", "239"}}),
                          "") << code << " " << hz << " " << ch;
    // Each of the three quantizers with both quality settings, keeping the colour limit and loop
    // count fixed.
    for (int q = 0; q <= 2; ++q)
        for (int quality : {0, 1})
            EXPECT_EQ(tryCode(17, {{"GifQuantizer", std::to_string(q)}, {"GifQuality", std::to_string(quality)},
                                   {"GifMaxColors", "16"}, {"GifLoop", "0"}}),
                      "") << "GIF " << q << "/" << quality;
}

TEST_F(EncodersTakeThePlans, EveryCompressorAndProfile)
{
    // The compressor list's own names label a failure, so a new list entry is covered without
    // touching the test.
    for (size_t i = 0; i < videoCompressors().size(); ++i)
        EXPECT_EQ(tryCode(8, {{"UseVideoCompressor", "1"}, {"VideoCompressorIndex", std::to_string(i)}}), "")
            << videoCompressors()[i].name;
    for (size_t i = 0; i < audioCompressors().size(); ++i)
        EXPECT_EQ(tryCode(8, {{"UseAudioCompressor", "1"}, {"AudioCompressorIndex", std::to_string(i)}}), "")
            << audioCompressors()[i].name;
    for (size_t i = 0; i < systemProfiles().size(); ++i)
        EXPECT_EQ(tryCode(9, {{"ProfileIndex", std::to_string(i)}}), "") << systemProfiles()[i].name;
    // These profile files are read from the Profiles folder under binDir. The exact file names,
    // spaces included, must exist there.
    for (const char* f : {"Dial-up Modems (28,8 kbps).prx", "Dial-up Modems (56 kbps).prx",
                          "Dial-up Modems or LAN (28,8 to 100 kbps).prx",
                          "LAN, Cable Modem, or xDSL  (100 to 768kbps).prx", "Local Network (100 kbps).prx",
                          "Local Network (256 kbps).prx", "Local Network (384 kbps).prx",
                          "Local Network (768 kbps).prx", "Pocket PC (225kbps).prx"})
        EXPECT_EQ(tryCode(9, {{"ProfileFile", binDir() + "/Profiles/" + f}}), "") << f;
    const std::string rm = binDir() + "/rmdll/";
    // The profiles are loaded from the rmdll folder, and the same folder is passed as a setting so
    // the plan resolves against the same list.
    for (size_t i = 0; i < loadRealMediaProfiles(rm).size(); ++i)
        EXPECT_EQ(tryCode(11, {{"RealMediaFolder", rm}, {"RealMediaProfile", std::to_string(i)}}), "") << i;
}

TEST_F(EncodersTakeThePlans, EveryExport)
{
    std::vector<std::pair<std::string, OutputPlan>> plans;
    std::string why;
    OutputPlan plan;
    // A combination the export refuses is simply skipped here; the count check at the end is what
    // catches refusals.
    for (int hz : {8000, 11025, 22050, 44100, 48000, 96000})
        for (int kbps : {8, 32, 40, 128, 224, 320, 500})
            if (planMp3Export(hz, kbps, plan, why))
                plans.push_back({"mp3 " + std::to_string(hz) + "/" + std::to_string(kbps), plan});
    for (int ch : {1, 2})
        for (int hz : {8000, 11025, 22050, 44100})
            for (int bytes : {1, 2, 3, 4})
                if (planWavExport(ch, hz, bytes, plan, why))
                    plans.push_back({"wav", plan});
    // Only the profile index is set on otherwise default settings for each WMA export.
    for (size_t i = 0; i < systemProfiles().size(); ++i) {
        EngineSettings s;
        s.ProfileIndex = int(i);
        if (planWmaExport(s, plan, why))
            plans.push_back({"wma " + systemProfiles()[i].name, plan});
    }
    if (planAmrExport(plan, why))
        plans.push_back({"amr", plan});
    // The text "64" and 12345 Hz are values a user might type; they are still expected to give
    // plans.
    for (const char* br : {"96000", "128000", "256000", "64"})
        for (const char* hz : {"22050", "44100", "48000", "12345"})
            for (const char* ch : {"1", "2"})
                if (planM4aExport(br, hz, ch, plan, why))
                    plans.push_back({std::string("m4a ") + br + "/" + hz + "/" + ch, plan});
    // Every combination tried must give a plan: 6 × 7 = 42 MP3, 2 × 4 × 4 = 32 WAV, one per system
    // profile, one AMR, and 4 × 4 × 2 = 32 M4A.
    EXPECT_EQ(plans.size(), 42u + 32u + systemProfiles().size() + 1u + 32u);
    // Each plan must open its encoders and write a header; the label names the plan that failed.
    for (const auto& [what, plan] : plans)
        EXPECT_EQ(tryPlan(plan), "") << what;
}
