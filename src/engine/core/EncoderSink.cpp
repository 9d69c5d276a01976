/*
 * Turns rendered pictures and sound into a finished media file. begin creates a hidden temporary
 * file beside the target, opens the muxer, the video encoder (behind a filter graph when the
 * picture must be filtered or converted) and the audio encoder, and writes the header. video()
 * passes pictures through the graph or straight to the encoder. audio() first leaves out priming
 * samples where the container needs it, then hands sound to the segmented AAC encoder, to the
 * encoder frame by frame, or to a sample queue that is cut into whole encoder frames. Each packet
 * reaches the muxer through writePacket, which rescales its times and writes under m_muxing; end
 * flushes everything, writes the trailer and renames the temporary file onto the target, while
 * abort and the destructor free everything and delete the temporary file instead.
 */
#include "EncoderSink.h"

#include "ThreadCounts.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// libx264 in frame threads: its own count (1.5 a core) overlaps so many frames
// of a small picture that they wait on each other's rows; about one thread for
// every six rows of macroblocks (at least three) is faster below 720 lines and
// the same above.
int x264Threads(int height)
{
    // Worked numbers: a height of 1080 gives (1080+15)/16 = 68 macroblock rows, 68/6 = 11 threads;
    // a height of 480 gives 30/6 = 5; the result is then capped at threadCounts().x264Most.
    return std::min(threadCounts().x264Most, std::max(3, (height + 15) / 16 / 6));
}

// Copies each key and value into dict and stops at the first one dict.set rejects, returning
// false; an empty option set returns true.
bool applyOptions(AvDict& dict, const CodecOptions& options)
{
    for (const auto& [key, value] : options)
        if (!dict.set(key, value))
            return false;
    return true;
}

// A named format wins even if the encoder does not list it, since the filter graph converts to it;
// an unknown name returns AV_PIX_FMT_NONE and sets why. Without a name, an encoder that lists no
// formats gets yuv420p.
AVPixelFormat choosePixelFormat(const AVCodec* codec, const std::string& wanted, std::string& why)
{
    if (!wanted.empty()) {
        AVPixelFormat f = av_get_pix_fmt(wanted.c_str());
        if (f == AV_PIX_FMT_NONE)
            why = "unknown picture format " + wanted;
        return f;
    }
    if (!codec->pix_fmts)
        return AV_PIX_FMT_YUV420P;
    for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
        if (*p == AV_PIX_FMT_YUV420P)
            return *p;   // our own format: no conversion
    // The encoder lists formats but not yuv420p: its first listed format is taken, and openVideo
    // builds a graph to convert to it.
    return codec->pix_fmts[0];
}

// Same rules as choosePixelFormat, with fltp as the preferred sample format: a named format wins,
// an unknown name gives AV_SAMPLE_FMT_NONE plus why, and the encoder's first listed format is the
// fallback.
AVSampleFormat chooseSampleFormat(const AVCodec* codec, const std::string& wanted, std::string& why)
{
    if (!wanted.empty()) {
        AVSampleFormat f = av_get_sample_fmt(wanted.c_str());
        if (f == AV_SAMPLE_FMT_NONE)
            why = "unknown sample format " + wanted;
        return f;
    }
    if (!codec->sample_fmts)
        return AV_SAMPLE_FMT_FLTP;
    for (const AVSampleFormat* s = codec->sample_fmts; *s != AV_SAMPLE_FMT_NONE; ++s)
        if (*s == AV_SAMPLE_FMT_FLTP)
            return *s;
    return codec->sample_fmts[0];
}

// Containers that place sound by its order alone, with no times of its own.
bool placesSoundInOrder(const std::string& muxer)
{
    return muxer == "avi" || muxer == "swf";
}

// Formats a rational as "num/den" for the buffer filter's argument string; {1, 25} becomes "1/25".
std::string rational(AVRational r)
{
    return std::to_string(r.num) + "/" + std::to_string(r.den);
}

} // namespace

// pb is closed only when the muxer writes through a file and pb is still open; end closes it
// itself with avio_closep, which nulls pb, so it is never closed twice.
void EncoderSink::OutputContextFree::operator()(AVFormatContext* c) const
{
    if (c->pb && !(c->oformat->flags & AVFMT_NOFILE))
        avio_closep(&c->pb);
    avformat_free_context(c);
}

// Nothing is opened here; begin does all the setup.
EncoderSink::EncoderSink(OutputPlan plan, std::string target)
    : m_plan(std::move(plan)), m_target(std::move(target))
{
}

// fs::status follows symbolic links, so a link to a regular file counts as regular. When status
// fails, the type is file_type::none and ec carries the reason.
bool replaceableOutput(const std::string& target, std::string& why)
{
    std::error_code ec;
    const fs::file_status st = fs::status(target, ec);
    switch (st.type()) {
    case fs::file_type::not_found:
    case fs::file_type::regular:
        return true;
    case fs::file_type::directory: why = "the output is a folder"; break;
    case fs::file_type::character:
    case fs::file_type::block: why = "the output is a device"; break;
    case fs::file_type::fifo: why = "the output is a FIFO"; break;
    case fs::file_type::socket: why = "the output is a socket"; break;
    case fs::file_type::none: why = "cannot look at the output: " + ec.message(); break;
    default: why = "the output is not a regular file"; break;
    }
    return false;
}

// After a successful end m_temp is empty and everything is released, so this keeps the finished
// file; otherwise it deletes the temporary one.
EncoderSink::~EncoderSink() { abort(); }

// The temporary name is "." + the target's file name + "." + a random number below one billion +
// ".part", in the target's own folder, so end's rename stays inside one folder. For example
// "out/a.mp4" gives "out/.a.mp4.123.part".
bool EncoderSink::createTemporary(std::string& why)
{
    fs::path target(m_target);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Appended piece by piece: GCC 12's -Wrestrict misfires on "." + string.
        std::string name(1, '.');
        name += target.filename().string();
        name += '.';
        name += std::to_string(random() % 1000000000u);
        name += ".part";
        const fs::path candidate = folder / name;
        // O_EXCL makes the call fail with EEXIST when the name is taken, so an existing file is
        // never reused. The file is closed at once; the muxer reopens it by name.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_temp = candidate.string();
            return true;
        }
        // Any other error, such as a folder that cannot be written, ends the attempts early; 16
        // taken names in a row also give up.
        if (errno != EEXIST)
            break;
    }
    why = "cannot write in " + folder.string();
    return false;
}

// The order matters: the temporary file, the muxer context, the packets, then the streams (video
// before audio, so video gets the first index), then the file, then the header, which needs every
// stream in place. On failure, whatever was set up stays for abort or the destructor to free.
bool EncoderSink::begin(const RenderFormat& format, std::string& why)
{
    if (!createTemporary(why))
        return false;
    // The "file:" prefix selects libavformat's file protocol, so a file name containing a colon is
    // not read as another protocol.
    const std::string url = "file:" + m_temp;
    AVFormatContext* oc = nullptr;
    // The container comes from m_plan.muxer by name; the extension of the temporary file plays no
    // part.
    int ret = avformat_alloc_output_context2(&oc, nullptr, m_plan.muxer.c_str(), url.c_str());
    if (ret < 0 || !oc) {
        why = "no such container: " + m_plan.muxer;
        return false;
    }
    m_out.reset(oc);
    m_videoPacket = makePacket();
    m_audioPacket = makePacket();
    if (!m_videoPacket || !m_audioPacket) {
        why = "out of memory";
        return false;
    }
    if (format.hasVideo && !openVideo(format, why))
        return false;
    if (format.hasAudio && !openAudio(format, why))
        return false;
    // Muxers flagged AVFMT_NOFILE do their own output, so no file is opened for them.
    if (!(oc->oformat->flags & AVFMT_NOFILE)) {
        AvDict opts;
        opts.set("protocol_whitelist", "file");
        ret = avio_open2(&oc->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, opts.ptr());
        if (ret < 0) {
            why = "cannot write the output: " + avErrorText(ret);
            return false;
        }
    }
    AvDict muxerOptions;
    applyOptions(muxerOptions, m_plan.muxerOptions);
    // avformat_write_header removes every option it uses from the dictionary, so any keys left
    // afterwards were not recognised and fail the begin.
    ret = avformat_write_header(oc, muxerOptions.ptr());
    if (ret < 0) {
        why = "cannot start the " + m_plan.muxer + " file: " + avErrorText(ret);
        return false;
    }
    if (muxerOptions.count() > 0) {
        why = "container option not recognised: " + muxerOptions.firstKey();
        return false;
    }
    return true;
}

// Links a buffer source "in", described by the render format, through the plan's postFilter text
// to a buffersink "out" limited to the encoder's formats; avfilter_graph_config then negotiates
// formats and adds any conversion needed between them.
bool EncoderSink::buildFilterGraph(const RenderFormat& format, const AVCodec* codec,
                                   AVPixelFormat wanted, std::string& why)
{
    m_graph.reset(avfilter_graph_alloc());
    m_filtered = makeFrame();
    if (!m_graph || !m_filtered) {
        why = "out of memory";
        return false;
    }
    // Zero leaves the number of filter threads to libavfilter.
    m_graph->nb_threads = 0;
    // For 1920x1080 at 25/1 with square pixels this gives "video_size=1920x1080:pix_fmt=<enum
    // value>:time_base=1/25:pixel_aspect=1/1:frame_rate=25/1"; the time base is one frame.
    const std::string args = "video_size=" + std::to_string(format.width) + "x"
        + std::to_string(format.height) + ":pix_fmt=" + std::to_string(int(format.pictureFormat()))
        + ":time_base=" + rational(av_inv_q(format.frameRate)) + ":pixel_aspect="
        + rational(format.sampleAspect) + ":frame_rate=" + rational(format.frameRate);
    int ret = avfilter_graph_create_filter(&m_graphIn, avfilter_get_by_name("buffer"), "in",
                                           args.c_str(), nullptr, m_graph.get());
    if (ret < 0) {
        why = "picture filter input: " + avErrorText(ret);
        return false;
    }
    // Allocated but not yet initialised, so the pix_fmts list can be set before avfilter_init_str.
    m_graphOut = avfilter_graph_alloc_filter(m_graph.get(), avfilter_get_by_name("buffersink"), "out");
    if (!m_graphOut) {
        why = "out of memory";
        return false;
    }
    // The graph ends in a format the encoder takes.
    std::vector<AVPixelFormat> formats;
    // A named format is the only one allowed; otherwise every format the encoder lists. An encoder
    // that lists none leaves the sink unconstrained.
    if (wanted != AV_PIX_FMT_NONE)
        formats.push_back(wanted);
    else if (codec->pix_fmts)
        for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
            formats.push_back(*p);
    if (!formats.empty()) {
        // av_opt_set_int_list finds the end of the list by this terminator.
        formats.push_back(AV_PIX_FMT_NONE);
        ret = av_opt_set_int_list(m_graphOut, "pix_fmts", formats.data(), AV_PIX_FMT_NONE,
                                  AV_OPT_SEARCH_CHILDREN);
        if (ret < 0) {
            why = "picture filter output: " + avErrorText(ret);
            return false;
        }
    }
    ret = avfilter_init_str(m_graphOut, nullptr);
    if (ret < 0) {
        why = "picture filter output: " + avErrorText(ret);
        return false;
    }
    // An empty postFilter becomes "null", which passes frames through unchanged, so the graph
    // still converts formats.
    const std::string description = m_plan.video.postFilter.empty() ? "null" : m_plan.video.postFilter;
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (!outputs || !inputs) {
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        why = "out of memory";
        return false;
    }
    // outputs names the open output of the graph so far (the source's pad, "in"), inputs the open
    // input ("out"); parsing links the description's first input and last output to them. The
    // names are duplicated because avfilter_inout_free frees them.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = m_graphIn;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = m_graphOut;
    ret = avfilter_graph_parse_ptr(m_graph.get(), description.c_str(), &inputs, &outputs, nullptr);
    // Both lists are freed whether parsing succeeded or not.
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    // The graph is configured only after a successful parse; ret holds whichever call failed, so
    // the message reports that error.
    if (ret < 0 || (ret = avfilter_graph_config(m_graph.get(), nullptr)) < 0) {
        why = "picture filter \"" + description + "\": " + avErrorText(ret);
        return false;
    }
    return true;
}

// Finds the encoder, picks its pixel format, builds the filter graph when needed, then takes the
// encoder's size, format, aspect, time base and rate from the graph's output, opens the encoder
// and adds the stream.
bool EncoderSink::openVideo(const RenderFormat& format, std::string& why)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(m_plan.video.encoder.c_str());
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO) {
        why = "video encoder not available: " + m_plan.video.encoder;
        return false;
    }
    AVPixelFormat pixelFormat = choosePixelFormat(codec, m_plan.video.pixelFormat, why);
    if (pixelFormat == AV_PIX_FMT_NONE)
        return false;

    int width = format.width, height = format.height;
    AVRational sar = format.sampleAspect;
    AVRational timeBase = av_inv_q(format.frameRate);
    AVRational frameRate = format.frameRate;
    // Without a postFilter and with the render's own picture format, no graph is built and frames
    // go straight to the encoder.
    if (!m_plan.video.postFilter.empty() || pixelFormat != format.pictureFormat()) {
        // With no format named in the plan the sink may accept any format the encoder lists, so
        // the graph may settle on one other than pixelFormat; the sink's choice is read back
        // below.
        if (!buildFilterGraph(format, codec,
                              m_plan.video.pixelFormat.empty() ? AV_PIX_FMT_NONE : pixelFormat, why))
            return false;
        // A filter may scale, convert or retime, so the encoder follows the graph's output rather
        // than the render format.
        width = av_buffersink_get_w(m_graphOut);
        height = av_buffersink_get_h(m_graphOut);
        pixelFormat = AVPixelFormat(av_buffersink_get_format(m_graphOut));
        sar = av_buffersink_get_sample_aspect_ratio(m_graphOut);
        timeBase = av_buffersink_get_time_base(m_graphOut);
        AVRational rate = av_buffersink_get_frame_rate(m_graphOut);
        // A rate the sink does not know (zero numerator or denominator) keeps the render's rate.
        if (rate.num > 0 && rate.den > 0)
            frameRate = rate;
    }

    m_video.reset(avcodec_alloc_context3(codec));
    if (!m_video) {
        why = "out of memory";
        return false;
    }
    AVCodecContext* enc = m_video.get();
    enc->width = width;
    enc->height = height;
    enc->pix_fmt = pixelFormat;
    // An unknown aspect (numerator 0) is written as square pixels.
    enc->sample_aspect_ratio = sar.num > 0 ? sar : AVRational{1, 1};
    enc->time_base = timeBase;
    enc->framerate = frameRate;
    // A plan value of 0 or less leaves the encoder's own bit rate; gopSize and maxBFrames accept 0
    // and keep the default only when negative.
    if (m_plan.video.bitRate > 0)
        enc->bit_rate = m_plan.video.bitRate;
    if (m_plan.video.gopSize >= 0)
        enc->gop_size = m_plan.video.gopSize;
    if (m_plan.video.maxBFrames >= 0)
        enc->max_b_frames = m_plan.video.maxBFrames;
    // Zero lets libavcodec choose the thread count; libx264 gets x264Threads instead.
    enc->thread_count = std::string_view(codec->name) == "libx264" ? x264Threads(height) : 0;
    enc->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    // Muxers that want codec headers in the file header get them through the encoder's extradata.
    if (m_out->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AvDict options;
    applyOptions(options, m_plan.video.options);
    // avcodec_open2 removes the options it uses; any left over (checked below) fail the open.
    int ret = avcodec_open2(enc, codec, options.ptr());
    if (ret < 0) {
        why = "cannot open video encoder " + m_plan.video.encoder + ": " + avErrorText(ret);
        return false;
    }
    if (options.count() > 0) {
        why = "video encoder option not recognised: " + options.firstKey();
        return false;
    }
    // The stream is created after the encoder is open, so the parameters copied into it include
    // the encoder's extradata.
    m_videoStream = avformat_new_stream(m_out.get(), nullptr);
    if (!m_videoStream) {
        why = "out of memory";
        return false;
    }
    ret = avcodec_parameters_from_context(m_videoStream->codecpar, enc);
    if (ret < 0) {
        why = "video stream: " + avErrorText(ret);
        return false;
    }
    // The muxer may change this time base in avformat_write_header; writePacket rescales into
    // whatever it ends up as.
    m_videoStream->time_base = enc->time_base;
    m_videoStream->avg_frame_rate = frameRate;
    m_videoStream->r_frame_rate = frameRate;
    m_videoStream->sample_aspect_ratio = enc->sample_aspect_ratio;
    return true;
}

// Finds the encoder and picks its sample format, sets it up with a time base of one sample, opens
// it, adds the stream, then chooses between the segmented AAC path and the queue with optional
// conversion.
bool EncoderSink::openAudio(const RenderFormat& format, std::string& why)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(m_plan.audio.encoder.c_str());
    if (!codec || codec->type != AVMEDIA_TYPE_AUDIO) {
        why = "audio encoder not available: " + m_plan.audio.encoder;
        return false;
    }
    AVSampleFormat sampleFormat = chooseSampleFormat(codec, m_plan.audio.sampleFormat, why);
    if (sampleFormat == AV_SAMPLE_FMT_NONE)
        return false;
    m_audio.reset(avcodec_alloc_context3(codec));
    if (!m_audio) {
        why = "out of memory";
        return false;
    }
    AVCodecContext* enc = m_audio.get();
    enc->sample_rate = format.sampleRate;
    // The channel layout is the default one for format.channels.
    av_channel_layout_default(&enc->ch_layout, format.channels);
    enc->sample_fmt = sampleFormat;
    if (m_plan.audio.bitRate > 0)
        enc->bit_rate = m_plan.audio.bitRate;
    // One tick per sample, so m_audioPts counts samples.
    enc->time_base = {1, format.sampleRate};
    enc->thread_count = 0;
    if (m_out->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AvDict options;
    applyOptions(options, m_plan.audio.options);
    int ret = avcodec_open2(enc, codec, options.ptr());
    if (ret < 0) {
        why = "cannot open audio encoder " + m_plan.audio.encoder + ": " + avErrorText(ret);
        return false;
    }
    if (options.count() > 0) {
        why = "audio encoder option not recognised: " + options.firstKey();
        return false;
    }
    // Worked numbers: with AAC's 1024 samples of priming in AVI, the first 1024 render samples are
    // dropped in audio() and the first frame sent carries pts 1024.
    if (placesSoundInOrder(m_plan.muxer) && enc->initial_padding > 0) {
        // The sound is numbered from where it is taken up, so the first
        // packet the encoder gives lies at zero.
        m_leadToDrop = enc->initial_padding;
        m_audioPts = enc->initial_padding;
    }
    // Encoders with no fixed frame size (frame_size 0) or that accept any size take frames as they
    // arrive; the queue is not used to cut frames for them.
    m_variableFrames = enc->frame_size <= 0 || (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    // The 1024 fallback only sizes buffers and the queue when the encoder sets no frame size.
    m_frameSize = enc->frame_size > 0 ? enc->frame_size : 1024;
    // Encoder frames may be cut out of the render's fltp frames when each cut
    // keeps the planes' alignment.
    m_sliceable = sampleFormat == AV_SAMPLE_FMT_FLTP && format.channels <= AV_NUM_DATA_POINTERS
        && (m_frameSize * int(sizeof(float))) % 64 == 0;
    m_audioStream = avformat_new_stream(m_out.get(), nullptr);
    if (!m_audioStream) {
        why = "out of memory";
        return false;
    }
    ret = avcodec_parameters_from_context(m_audioStream->codecpar, enc);
    if (ret < 0) {
        why = "audio stream: " + avErrorText(ret);
        return false;
    }
    m_audioStream->time_base = enc->time_base;

    // Sound alone in AAC is encoded in segments on the cores that are free
    // as the export starts; on a busy machine in one pass, which costs less.
    SegmentedAacEncoder::Layout layout;
    // The assignment inside the condition stores the segment count in layout; the segmented path
    // is taken only without video, for an encoder SegmentedAacEncoder accepts and with more than
    // one segment.
    if (!format.hasVideo && SegmentedAacEncoder::suits(enc)
        && (layout.threads = aacSegmentsFor(threadCounts(), idleCores())) > 1) {
        m_segmented = std::make_unique<SegmentedAacEncoder>(
            enc, m_plan.audio.options, layout,
            [this](AVPacket* pkt, std::string& w) {
                return writePacket(m_audio.get(), m_audioStream, pkt, w);
            });
        // This path allocates no queue and no converter: the segmented encoder takes the frames
        // from audio() directly.
        return true;
    }

    // The queue holds samples already in the encoder's format: each sample is
    // converted once, on arrival.
    m_fifo.reset(av_audio_fifo_alloc(sampleFormat, format.channels, m_frameSize * 4));
    if (!m_fifo) {
        why = "out of memory";
        return false;
    }
    if (sampleFormat != AV_SAMPLE_FMT_FLTP) {
        SwrContext* swr = nullptr;
        // Only the sample format changes: the layout and rate are the same on both sides.
        ret = swr_alloc_set_opts2(&swr, &enc->ch_layout, sampleFormat, format.sampleRate,
                                  &enc->ch_layout, AV_SAMPLE_FMT_FLTP, format.sampleRate, 0, nullptr);
        m_sampleConvert.reset(swr);
        // The context is owned by m_sampleConvert before the check, so it is freed on failure too.
        if (ret < 0 || (ret = swr_init(swr)) < 0) {
            why = "sound format conversion: " + avErrorText(ret);
            return false;
        }
    }
    return true;
}

// Takes packets until the encoder wants more input (EAGAIN) or is fully flushed (EOF), both
// counted as success, and writes each one.
bool EncoderSink::drain(AVCodecContext* enc, AVStream* st, AVPacket* pkt, std::string& why)
{
    for (;;) {
        int ret = avcodec_receive_packet(enc, pkt);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return true;
        if (ret < 0) {
            why = "encoding failed: " + avErrorText(ret);
            return false;
        }
        // A video packet without a duration gets one frame: at 25/1 with time base 1/25 that is 1,
        // with time base 1/12800 it is 512.
        if (enc == m_video.get() && pkt->duration <= 0 && enc->framerate.num > 0)
            pkt->duration = av_rescale_q(1, av_inv_q(enc->framerate), enc->time_base);
        if (!writePacket(enc, st, pkt, why))
            return false;
    }
}

// Writes a packet in `enc`'s time base to stream `st` of the output.
bool EncoderSink::writePacket(const AVCodecContext* enc, AVStream* st, AVPacket* pkt,
                              std::string& why)
{
    pkt->stream_index = st->index;
    // Worked numbers: at time base 1/25 a picture packet with pts 0 and duration 1 goes in with
    // pts 1.
    if (st == m_videoStream && m_plan.muxer == "swf") {
        // SWF's muxer writes the sound queued so far before each picture and
        // drops what follows the last one: a picture goes in after the sound
        // of its own frame, so the sound of the last frame is kept.
        for (int64_t* ts : {&pkt->pts, &pkt->dts})
            if (*ts != AV_NOPTS_VALUE)
                *ts += std::max<int64_t>(1, pkt->duration);
    }
    // The rescale happens here because the stream's time base is only final after the header is
    // written.
    av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
    int ret;
    {
        // Video, audio and the segmented encoder's threads may write at the same time; the muxer
        // is the resource they share. av_interleaved_write_frame takes the packet's data and
        // leaves the packet blank, so drain reuses it.
        std::lock_guard lock(m_muxing);
        ret = av_interleaved_write_frame(m_out.get(), pkt);
    }
    if (ret < 0) {
        why = "writing failed: " + avErrorText(ret);
        return false;
    }
    return true;
}

// A null frame flushes the encoder; packets then come out through drain.
bool EncoderSink::encodeVideo(AVFrame* frame, std::string& why)
{
    if (frame) {
        // A picture type carried in from a decoder would otherwise force key frames where the
        // source had them.
        frame->pict_type = AV_PICTURE_TYPE_NONE;   // let the encoder place key frames
        frame->key_frame = 0;
    }
    int ret = avcodec_send_frame(m_video.get(), frame);
    // EOF from a second flush is tolerated.
    if (ret < 0 && ret != AVERROR_EOF) {
        why = "video encoding failed: " + avErrorText(ret);
        return false;
    }
    return drain(m_video.get(), m_videoStream, m_videoPacket.get(), why);
}

// Moves every frame the graph has ready into the encoder; m_filtered is unreferenced after each so
// it can receive the next.
bool EncoderSink::pullFiltered(std::string& why)
{
    for (;;) {
        int ret = av_buffersink_get_frame(m_graphOut, m_filtered.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return true;
        if (ret < 0) {
            why = "picture filter: " + avErrorText(ret);
            return false;
        }
        bool ok = encodeVideo(m_filtered.get(), why);
        av_frame_unref(m_filtered.get());
        if (!ok)
            return false;
    }
}

// Does nothing when no video encoder was opened. With a graph, KEEP_REF leaves the caller's frame
// as it is; without one, encodeVideo writes pict_type, so the encoder gets a frame made by
// refFrame rather than the caller's const frame.
bool EncoderSink::video(const AVFrame* frame, std::string& why)
{
    if (!m_video)
        return true;
    if (m_graph) {
        int ret = av_buffersrc_add_frame_flags(m_graphIn, const_cast<AVFrame*>(frame),
                                               AV_BUFFERSRC_FLAG_KEEP_REF);
        if (ret < 0) {
            why = "picture filter: " + avErrorText(ret);
            return false;
        }
        return pullFiltered(why);
    }
    FramePtr f = refFrame(frame);
    if (!f) {
        why = "out of memory";
        return false;
    }
    return encodeVideo(f.get(), why);
}

// Returns a frame with nb_samples set to samples and buffers for at least that many. The capacity
// is max(samples, m_frameSize): a first call for 1024 allocates 1024, a later call for 300 reuses
// it, and one for 2048 allocates anew.
AVFrame* EncoderSink::encodeFrame(int samples, std::string& why)
{
    AVCodecContext* enc = m_audio.get();
    // The frame of the last call serves again when it is large enough and the
    // encoder holds no reference to it; otherwise a fresh one.
    if (!m_encodeFrame || m_encodeCapacity < samples || !av_frame_is_writable(m_encodeFrame.get())) {
        const int capacity = std::max(samples, m_frameSize);
        m_encodeFrame = makeFrame();
        m_encodeCapacity = 0;
        if (!m_encodeFrame) {
            why = "out of memory";
            return nullptr;
        }
        m_encodeFrame->format = enc->sample_fmt;
        m_encodeFrame->sample_rate = enc->sample_rate;
        m_encodeFrame->nb_samples = capacity;
        if (av_channel_layout_copy(&m_encodeFrame->ch_layout, &enc->ch_layout) < 0
            || av_frame_get_buffer(m_encodeFrame.get(), 0) < 0) {
            m_encodeFrame.reset();
            why = "out of memory";
            return nullptr;
        }
        m_encodeCapacity = capacity;
    }
    m_encodeFrame->nb_samples = samples;
    return m_encodeFrame.get();
}

// Stamps the frame from the running sample count, so 1024-sample frames get pts 0, 1024, 2048 and
// so on (plus any priming offset).
bool EncoderSink::sendAudio(AVFrame* frame, std::string& why)
{
    frame->pts = m_audioPts;
    m_audioPts += frame->nb_samples;
    int ret = avcodec_send_frame(m_audio.get(), frame);
    if (ret < 0) {
        why = "audio encoding failed: " + avErrorText(ret);
        return false;
    }
    return drain(m_audio.get(), m_audioStream, m_audioPacket.get(), why);
}

// Reads exactly samples from the queue into a reusable encoder frame; a short read is an error, so
// callers check the queue size first.
bool EncoderSink::encodeAudioChunk(int samples, std::string& why)
{
    AVFrame* f = encodeFrame(samples, why);
    if (!f)
        return false;
    if (av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(f->extended_data), samples) < samples) {
        why = "sound queue underrun";
        return false;
    }
    return sendAudio(f, why);
}

// Converts the fltp planes into m_chunk, which only grows, then appends them to the queue. The
// rate does not change, so any count other than samples is treated as a failure.
bool EncoderSink::queueConverted(const uint8_t* const* planes, int samples, std::string& why)
{
    if (!m_chunk || m_chunkCapacity < samples) {
        m_chunk = makeFrame();
        m_chunkCapacity = 0;
        if (!m_chunk) {
            why = "out of memory";
            return false;
        }
        m_chunk->format = m_audio->sample_fmt;
        m_chunk->nb_samples = std::max(samples, m_frameSize);
        if (av_channel_layout_copy(&m_chunk->ch_layout, &m_audio->ch_layout) < 0
            || av_frame_get_buffer(m_chunk.get(), 0) < 0) {
            m_chunk.reset();
            why = "out of memory";
            return false;
        }
        m_chunkCapacity = m_chunk->nb_samples;
    }
    int got = swr_convert(m_sampleConvert.get(), m_chunk->extended_data, samples,
                          const_cast<const uint8_t**>(planes), samples);
    if (got != samples) {
        why = "sound format conversion failed";
        return false;
    }
    if (av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(m_chunk->extended_data), got) < got) {
        why = "out of memory";
        return false;
    }
    return true;
}

// Leaves out the first samples in place of the encoder's priming and goes on
// with the rest of the frame, copied so that its planes stay aligned.
bool EncoderSink::dropLead(const AVFrame* frame, std::string& why)
{
    const int n = frame->nb_samples;
    const int drop = int(std::min<int64_t>(m_leadToDrop, n));
    m_leadToDrop -= drop;
    if (drop == n)
        return true;
    FramePtr rest = makeFrame();
    if (!rest) {
        why = "out of memory";
        return false;
    }
    rest->format = frame->format;
    rest->sample_rate = frame->sample_rate;
    rest->nb_samples = n - drop;
    if (av_channel_layout_copy(&rest->ch_layout, &frame->ch_layout) < 0
        || av_frame_get_buffer(rest.get(), 0) < 0) {
        why = "out of memory";
        return false;
    }
    av_samples_copy(rest->extended_data, frame->extended_data, 0, drop, n - drop,
                    frame->ch_layout.nb_channels, AVSampleFormat(frame->format));
    return audio(rest.get(), why);
}

// Routes each frame in this order: priming removal, the segmented encoder, encoders that take any
// frame size, views sliced from the frame, then the queue.
bool EncoderSink::audio(const AVFrame* frame, std::string& why)
{
    if (!m_audio)
        return true;
    const int n = frame->nb_samples;
    // Empty frames are ignored and do not advance any count.
    if (n <= 0)
        return true;
    if (m_leadToDrop > 0)
        return dropLead(frame, why);
    if (m_segmented)
        return m_segmented->add(frame, why);
    if (m_variableFrames) {
        // Any frame size will do: each frame goes to the encoder as it is,
        // converted straight into the encoder's frame when formats differ.
        if (!m_sampleConvert) {
            FramePtr f = refFrame(frame);
            if (!f) {
                why = "out of memory";
                return false;
            }
            return sendAudio(f.get(), why);
        }
        AVFrame* f = encodeFrame(n, why);
        if (!f)
            return false;
        int got = swr_convert(m_sampleConvert.get(), f->extended_data, n,
                              const_cast<const uint8_t**>(frame->extended_data), n);
        if (got != n) {
            why = "sound format conversion failed";
            return false;
        }
        return sendAudio(f, why);
    }
    int used = 0;
    // Only with an empty queue, since queued samples must reach the encoder first. Example: 2500
    // samples at frame size 1024 give views at samples 0 and 1024, and the other 452 samples are
    // queued.
    if (!m_sampleConvert && m_sliceable && av_audio_fifo_size(m_fifo.get()) == 0) {
        // Nothing queued: whole encoder frames are views into this frame's
        // own buffers, no copy.
        for (; n - used >= m_frameSize; used += m_frameSize) {
            FramePtr f = refFrame(frame);
            if (!f) {
                why = "out of memory";
                return false;
            }
            // Offset in bytes: samples already used times 4 bytes per fltp sample.
            const ptrdiff_t offset = ptrdiff_t(used) * ptrdiff_t(sizeof(float));
            for (int c = 0; c < f->ch_layout.nb_channels; ++c)
                f->data[c] += offset;
            f->nb_samples = m_frameSize;
            if (!sendAudio(f.get(), why))
                return false;
        }
        if (used == n)
            return true;
    }
    // With a converter no slicing took place, so used is 0 and the whole frame is converted and
    // queued.
    if (m_sampleConvert) {
        if (!queueConverted(frame->extended_data, n, why))
            return false;
    } else {
        // Plane pointers start after the samples already sent as views.
        std::vector<void*> rest(size_t(frame->ch_layout.nb_channels));
        for (size_t c = 0; c < rest.size(); ++c)
            rest[c] = frame->extended_data[c] + ptrdiff_t(used) * ptrdiff_t(sizeof(float));
        if (av_audio_fifo_write(m_fifo.get(), rest.data(), n - used) < n - used) {
            why = "out of memory";
            return false;
        }
    }
    // Only whole encoder frames leave the queue; what is left waits for the next frame or for end.
    while (av_audio_fifo_size(m_fifo.get()) >= m_frameSize)
        if (!encodeAudioChunk(m_frameSize, why))
            return false;
    return true;
}

// Flushes the sound first, then the graph and the video encoder, writes the trailer and closes the
// file, and only then renames it onto the target. On any failure m_temp stays set, so abort or the
// destructor deletes the temporary file.
bool EncoderSink::end(std::string& why)
{
    if (!m_out) {
        why = "nothing was started";
        return false;
    }
    if (m_segmented) {
        if (!m_segmented->finish(why))
            return false;
    } else if (m_audio) {
        int rest = av_audio_fifo_size(m_fifo.get());
        if (rest > 0) {
            // Encoders that accept a short last frame, or any size, get the remainder as it is.
            const bool smallLast = m_variableFrames
                || (m_audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
            if (!smallLast) {   // pad the last frame with silence
                // Worked numbers: 300 samples left with a frame size of 1024 gives 724 samples of
                // silence, and one full 1024-sample chunk is encoded.
                const int pad = m_frameSize - rest;
                AVFrame* f = encodeFrame(pad, why);
                if (!f)
                    return false;
                av_samples_set_silence(f->extended_data, 0, pad, m_audio->ch_layout.nb_channels,
                                       m_audio->sample_fmt);
                if (av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(f->extended_data), pad) < pad) {
                    why = "out of memory";
                    return false;
                }
                rest = m_frameSize;
            }
            if (!encodeAudioChunk(rest, why))
                return false;
        }
        // A null frame starts the flush; drain then takes the delayed packets up to EOF.
        int ret = avcodec_send_frame(m_audio.get(), nullptr);
        if (ret < 0) {
            why = "audio flush failed: " + avErrorText(ret);
            return false;
        }
        if (!drain(m_audio.get(), m_audioStream, m_audioPacket.get(), why))
            return false;
    }
    if (m_video) {
        if (m_graph) {
            // A null frame marks the end of input, so the graph passes on the frames it still
            // holds before the encoder is flushed. If adding fails, why is still empty and is
            // built from ret; if pullFiltered fails it has already set why.
            int ret = av_buffersrc_add_frame_flags(m_graphIn, nullptr, 0);
            if (ret < 0 || !pullFiltered(why)) {
                if (why.empty())
                    why = "picture filter flush: " + avErrorText(ret);
                return false;
            }
        }
        if (!encodeVideo(nullptr, why))
            return false;
    }
    int ret = av_write_trailer(m_out.get());
    if (ret < 0) {
        why = "cannot finish the file: " + avErrorText(ret);
        return false;
    }
    if (m_out->pb && !(m_out->oformat->flags & AVFMT_NOFILE)) {
        // Closing here lets an error on the last writes fail the export; avio_closep nulls pb, so
        // the context's deleter does not close it again.
        ret = avio_closep(&m_out->pb);
        if (ret < 0) {
            why = "cannot finish the file: " + avErrorText(ret);
            return false;
        }
    }
    // Checked again at the end, because the target may have changed while rendering; a target that
    // is not a regular file fails the export instead of being replaced.
    if (!replaceableOutput(m_target, why))
        return false;
    std::error_code ec;
    // The temporary file sits in the same folder, so the rename replaces an existing regular file
    // in one step.
    fs::rename(m_temp, m_target, ec);
    if (ec) {
        why = "cannot name the output " + m_target + ": " + ec.message();
        return false;
    }
    // Cleared before release so that abort and the destructor leave the finished file in place.
    m_temp.clear();
    release();
    return true;
}

// Frees in dependency order; repeating it finds everything already empty, so abort after end does
// nothing more.
void EncoderSink::release()
{
    m_segmented.reset();   // stops its threads before anything they use goes
    m_graph.reset();
    m_graphIn = m_graphOut = nullptr;
    m_video.reset();
    m_audio.reset();
    m_out.reset();
    m_videoStream = m_audioStream = nullptr;
    m_sampleConvert.reset();
    m_fifo.reset();
    m_chunk.reset();
    m_encodeFrame.reset();
    m_chunkCapacity = m_encodeCapacity = 0;
}

// Releases everything, then deletes the temporary file if one was made and not yet renamed; errors
// from the removal are ignored.
void EncoderSink::abort()
{
    release();
    if (!m_temp.empty()) {
        std::error_code ec;
        fs::remove(m_temp, ec);
        m_temp.clear();
    }
}
