#include "ClipSources.h"

#include "PictureMemory.h"
#include "ThreadCounts.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxDecodeErrors = 200;

void discardOtherStreams(AVFormatContext* ctx, int keep)
{
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        ctx->streams[i]->discard = int(i) == keep ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

CodecContextPtr openDecoder(AVFormatContext* fmt, int index, std::string& why)
{
    AVStream* st = fmt->streams[index];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) {
        why = "no decoder";
        return nullptr;
    }
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) {
        why = "out of memory";
        return nullptr;
    }
    int ret = avcodec_parameters_to_context(ctx.get(), st->codecpar);
    if (ret < 0) {
        why = "decoder parameters: " + avErrorText(ret);
        return nullptr;
    }
    ctx->pkt_timebase = st->time_base;
    // Each frame thread costs a start-up the first picture waits for, one
    // after another (its tables and pictures are fresh memory), and beside
    // the encoders more threads than the table's decode no faster (four up
    // to 720p, six up to 1080p on 8 cores); larger pictures get as many as
    // the machine has.
    const int64_t area = int64_t(st->codecpar->width) * st->codecpar->height;
    const ThreadCounts& counts = threadCounts();
    int threads = 0;
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && area > 0)
        threads = area <= 1280 * 720 ? counts.decodeUpTo720p
            : area <= 1920 * 1088    ? counts.decodeUpTo1080p
                                     : 0;
    if (threads > 0)
        threads = std::min(threads, av_cpu_count() + 1);   // as the libraries' own choice
    ctx->thread_count = threads;
    ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    usePicturePools(ctx.get());
    ret = avcodec_open2(ctx.get(), codec, nullptr);
    if (ret < 0) {
        why = "cannot open decoder: " + avErrorText(ret);
        return nullptr;
    }
    return ctx;
}

// Seeks near `seconds` (before it) when the clip does not begin at the start.
void seekTo(const OpenedInput& input, int index, double seconds)
{
    if (seconds <= 0)
        return;
    AVStream* st = input.format->streams[index];
    int64_t ts = int64_t(std::floor((seconds + input.startTime) / av_q2d(st->time_base)));
    // A failed seek leaves the reader at the beginning; decoding then skips ahead.
    av_seek_frame(input.format.get(), index, ts, AVSEEK_FLAG_BACKWARD);
}

// The decoding loop of every clip: takes a frame out of `dec`, feeding it the
// packets `next` gives (1 one in `pkt`, 0 none left, -1 failure with `why`).
// `took` judges each frame: 1 take it, 0 stop before it, -1 failure, 2 skip
// it. 1 got a frame, 0 none left, -1 failure.
template <typename Took, typename Next>
int decodeFrames(AVCodecContext* dec, AVFrame* frame, AVPacket* pkt, bool& eof, bool& flushed,
                 const std::atomic<bool>* cancel, std::string& why, Took took, Next next)
{
    int errors = 0;
    for (;;) {
        if (cancel && cancel->load()) {
            why = "cancelled";
            return -1;
        }
        int ret = avcodec_receive_frame(dec, frame);
        if (ret == 0) {
            const int verdict = took(frame);
            if (verdict != 2)
                return verdict;
            av_frame_unref(frame);
            continue;
        }
        if (ret == AVERROR_EOF)
            return 0;
        if (ret != AVERROR(EAGAIN)) {
            // A damaged picture or block: skip it, give up on a stream of them.
            if (++errors > kMaxDecodeErrors)
                return 0;
            continue;
        }
        if (eof) {
            if (flushed)
                return 0;
            flushed = true;
            avcodec_send_packet(dec, nullptr);
            continue;
        }
        const int got = next(pkt);
        if (got < 0)
            return -1;
        if (got == 0) {
            eof = true;   // end of file, or a damaged or truncated one
            continue;
        }
        ret = avcodec_send_packet(dec, pkt);
        av_packet_unref(pkt);
        if (ret < 0 && ret != AVERROR(EAGAIN) && ++errors > kMaxDecodeErrors)
            return 0;
    }
}

// Decodes the next frame of `index`: 1 got one, 0 the stream ended, -1 failure.
int receiveFrame(AVFormatContext* fmt, AVCodecContext* dec, int index, AVPacket* pkt,
                 AVFrame* frame, bool& eof, bool& flushed, const std::atomic<bool>* cancel,
                 std::string& why)
{
    return decodeFrames(
        dec, frame, pkt, eof, flushed, cancel, why, [](AVFrame*) { return 1; },
        [&](AVPacket* p) {
            for (;;) {
                const int ret = av_read_frame(fmt, p);
                if (ret < 0) {
                    if (ret == AVERROR_EXIT || (cancel && cancel->load())) {
                        why = "cancelled";
                        return -1;
                    }
                    return 0;
                }
                if (p->stream_index == index)
                    return 1;
                av_packet_unref(p);
            }
        });
}

// Shifts a packet's timestamps by `offset` and raises `last` to its end;
// false (and nothing shifted) when it has none.
bool shiftStamps(AVPacket* pkt, int64_t offset, int64_t& last)
{
    if (pkt->pts == AV_NOPTS_VALUE && pkt->dts == AV_NOPTS_VALUE)
        return false;
    int64_t end = INT64_MIN;
    for (int64_t* ts : {&pkt->pts, &pkt->dts})
        if (*ts != AV_NOPTS_VALUE) {
            *ts += offset;
            end = std::max(end, *ts);
        }
    last = std::max(last, end + std::max<int64_t>(0, pkt->duration));
    return true;
}

// Whether an H.264 packet holds an IDR picture (one that needs no earlier
// picture and ends the reordering of the ones before it).
bool holdsIdrPicture(const AVPacket* pkt, const AVCodecParameters* par)
{
    const uint8_t* p = pkt->data;
    const int size = pkt->size;
    if (par->extradata_size >= 7 && par->extradata[0] == 1) {
        // Length-prefixed units, as in MP4.
        const int lengthSize = (par->extradata[4] & 3) + 1;
        for (int at = 0; at + lengthSize < size;) {
            int64_t length = 0;
            for (int i = 0; i < lengthSize; ++i)
                length = (length << 8) | p[at + i];
            at += lengthSize;
            if (length <= 0 || length > size - at)
                return false;
            const int type = p[at] & 0x1f;
            if (type == 5)
                return true;
            if (type == 1)
                return false;
            at += int(length);
        }
        return false;
    }
    // Units after start codes.
    for (int at = 0; at + 3 < size; ++at) {
        if (p[at] != 0 || p[at + 1] != 0 || p[at + 2] != 1)
            continue;
        const int type = p[at + 3] & 0x1f;
        if (type == 5)
            return true;
        if (type == 1)
            return false;
        at += 2;
    }
    return false;
}

AVPixelFormat unJpegFormat(AVPixelFormat f, bool& fullRange)
{
    switch (f) {
    case AV_PIX_FMT_YUVJ420P: fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return f;
    }
}

AVRational orSquare(AVRational r)
{
    return r.num > 0 && r.den > 0 ? r : AVRational{1, 1};
}

// The layout the render uses for `channels` (an unspecified order counts as it).
bool isDefaultLayout(const AVChannelLayout& layout, int channels)
{
    if (layout.nb_channels != channels)
        return false;
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
        return true;
    AVChannelLayout wanted{};
    av_channel_layout_default(&wanted, channels);
    const bool same = av_channel_layout_compare(&layout, &wanted) == 0;
    av_channel_layout_uninit(&wanted);
    return same;
}

int evenAtLeast2(double v)
{
    int i = int(std::lround(v / 2)) * 2;
    return std::max(2, i);
}

} // namespace

FramePtr makeVideoFrame(int width, int height)
{
    FramePtr f = makeFrame();
    if (!f)
        return nullptr;
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return nullptr;
    for (int y = 0; y < height; ++y)
        std::memset(f->data[0] + ptrdiff_t(y) * f->linesize[0], 16, size_t(width));
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < (height + 1) / 2; ++y)
            std::memset(f->data[p] + ptrdiff_t(y) * f->linesize[p], 128, size_t((width + 1) / 2));
    return f;
}

FramePtr makeAudioFrame(int channels, int sampleRate, int samples, bool silent)
{
    FramePtr f = makeFrame();
    if (!f)
        return nullptr;
    f->format = AV_SAMPLE_FMT_FLTP;
    f->sample_rate = sampleRate;
    f->nb_samples = samples;
    av_channel_layout_default(&f->ch_layout, channels);
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return nullptr;
    if (silent)
        av_samples_set_silence(f->extended_data, 0, samples, channels, AV_SAMPLE_FMT_FLTP);
    return f;
}

AudioFramePool::AudioFramePool(int channels, int sampleRate, int samples)
    : m_channels(channels), m_sampleRate(sampleRate), m_samples(samples)
{
    int linesize = 0;
    const int size = av_samples_get_buffer_size(&linesize, 1, samples, AV_SAMPLE_FMT_FLTP, 0);
    if (size > 0 && channels > 0 && channels <= AV_NUM_DATA_POINTERS) {
        m_planeSize = size;
        m_pool = av_buffer_pool_init(size_t(size), nullptr);
    }
}

AudioFramePool::~AudioFramePool() { av_buffer_pool_uninit(&m_pool); }

FramePtr AudioFramePool::get(int samples)
{
    if (!m_pool || samples <= 0 || samples > m_samples)
        return makeAudioFrame(m_channels, m_sampleRate, samples, false);
    FramePtr f = makeFrame();
    if (!f)
        return nullptr;
    f->format = AV_SAMPLE_FMT_FLTP;
    f->sample_rate = m_sampleRate;
    f->nb_samples = samples;
    av_channel_layout_default(&f->ch_layout, m_channels);
    for (int c = 0; c < m_channels; ++c) {
        f->buf[c] = av_buffer_pool_get(m_pool);
        if (!f->buf[c])
            return nullptr;
        f->data[c] = f->buf[c]->data;
    }
    f->extended_data = f->data;
    f->linesize[0] = m_planeSize;
    return f;
}

VideoFramePool::VideoFramePool(int width, int height) : m_width(width), m_height(height)
{
    // Lines and planes aligned for the SIMD code of scalers and encoders,
    // padded below and after as av_frame_get_buffer() pads them.
    constexpr int kAlign = 64;
    const int chromaW = (width + 1) / 2;
    const int rows = (height + 31) & ~31;
    m_linesize[0] = (width + kAlign - 1) / kAlign * kAlign;
    m_linesize[1] = m_linesize[2] = (chromaW + kAlign - 1) / kAlign * kAlign;
    const size_t planes[3] = {size_t(m_linesize[0]) * size_t(rows),
                              size_t(m_linesize[1]) * size_t(rows / 2),
                              size_t(m_linesize[2]) * size_t(rows / 2)};
    size_t at = 0;
    for (int p = 0; p < 3; ++p) {
        m_offset[p] = at;
        at += planes[p] + kAlign;
    }
    if (width > 0 && height > 0)
        m_pool = makePicturePool(at);
}

VideoFramePool::~VideoFramePool() { av_buffer_pool_uninit(&m_pool); }

FramePtr VideoFramePool::get()
{
    if (!m_pool)
        return makeVideoFrame(m_width, m_height);
    FramePtr f = makeFrame();
    if (!f)
        return nullptr;
    f->format = AV_PIX_FMT_YUV420P;
    f->width = m_width;
    f->height = m_height;
    f->buf[0] = av_buffer_pool_get(m_pool);
    if (!f->buf[0])
        return nullptr;
    for (int p = 0; p < 3; ++p) {
        f->data[p] = f->buf[0]->data + m_offset[p];
        f->linesize[p] = m_linesize[p];
    }
    f->extended_data = f->data;
    return f;
}

void blackOutside(AVFrame* frame, int x, int y, int w, int h)
{
    for (int p = 0; p < 3; ++p) {
        const int s = p == 0 ? 0 : 1;
        const uint8_t value = p == 0 ? 16 : 128;
        const int W = (frame->width + s) >> s, H = (frame->height + s) >> s;
        const int x0 = x >> s, y0 = y >> s;
        const int x1 = std::min(W, x0 + ((w + s) >> s)), y1 = std::min(H, y0 + ((h + s) >> s));
        for (int row = 0; row < H; ++row) {
            uint8_t* line = frame->data[p] + ptrdiff_t(row) * frame->linesize[p];
            if (row < y0 || row >= y1) {
                std::memset(line, value, size_t(W));
                continue;
            }
            if (x0 > 0)
                std::memset(line, value, size_t(x0));
            if (x1 < W)
                std::memset(line + x1, value, size_t(W - x1));
        }
    }
}

// ---------------------------------------------------------------- scaling

bool PictureScaler::prepare(int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH)
{
    const Shape shape{srcW, srcH, srcFormat, dstW, dstH};
    if (m_sws && shape == m_shape)
        return true;
    m_sws.reset();
    m_shape = shape;
    m_threads = 1;
    SwsPtr sws(sws_alloc_context());
    if (!sws)
        return false;
    // Big pictures are scaled in slices on threads of their own (two on 8
    // cores): one thread cannot keep the encoders of a large output fed, and
    // more slices only take time from the decoder's threads (measured on
    // 720p and 1080p).
    const int64_t area = std::max(int64_t(srcW) * srcH, int64_t(dstW) * dstH);
    const int threads = m_sliced && area >= kSlicedArea ? threadCounts().scalerSlices : 1;
    SwsContext* c = sws.get();
    if (av_opt_set_int(c, "srcw", srcW, 0) < 0 || av_opt_set_int(c, "srch", srcH, 0) < 0
        || av_opt_set_int(c, "src_format", srcFormat, 0) < 0
        || av_opt_set_int(c, "dstw", dstW, 0) < 0 || av_opt_set_int(c, "dsth", dstH, 0) < 0
        || av_opt_set_int(c, "dst_format", AV_PIX_FMT_YUV420P, 0) < 0
        || av_opt_set_int(c, "sws_flags", SWS_BICUBIC, 0) < 0
        || av_opt_set_int(c, "threads", threads, 0) < 0)
        return false;
    if (sws_init_context(c, nullptr, nullptr) < 0)
        return false;
    m_threads = threads;
    m_sws = std::move(sws);
    return true;
}

bool PictureScaler::scale(const AVFrame* src, AVPixelFormat srcFormat, AVFrame* out, int x, int y,
                          int w, int h, std::string& why)
{
    uint8_t* dst[4] = {out->data[0] + ptrdiff_t(y) * out->linesize[0] + x,
                       out->data[1] + ptrdiff_t(y / 2) * out->linesize[1] + x / 2,
                       out->data[2] + ptrdiff_t(y / 2) * out->linesize[2] + x / 2, nullptr};
    if (m_threads == 1 || !src->buf[0] || !out->buf[0]) {
        const int ret = sws_scale(m_sws.get(), src->data, src->linesize, 0, src->height, dst,
                                  out->linesize);
        if (ret < 0)
            why = avErrorText(ret);
        return ret >= 0;
    }
    // The sliced path takes whole frames: references to the source and to the
    // window of the output the picture goes into.
    FramePtr in = refFrame(src);
    FramePtr window = makeFrame();
    if (!in || !window) {
        why = "out of memory";
        return false;
    }
    in->format = srcFormat;
    window->format = AV_PIX_FMT_YUV420P;
    window->width = w;
    window->height = h;
    for (int p = 0; p < 3; ++p) {
        window->data[p] = dst[p];
        window->linesize[p] = out->linesize[p];
    }
    for (int b = 0; b < AV_NUM_DATA_POINTERS && out->buf[b]; ++b) {
        window->buf[b] = av_buffer_ref(out->buf[b]);
        if (!window->buf[b]) {
            why = "out of memory";
            return false;
        }
    }
    const int ret = sws_scale_frame(m_sws.get(), window.get(), in.get());
    if (ret < 0)
        why = avErrorText(ret);
    return ret >= 0;
}

// ---------------------------------------------------------------- workers

PictureWorkers::PictureWorkers(int threads) : m_jobs(QueueDepths::kPictureJobs)
{
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

PictureWorkers::~PictureWorkers()
{
    m_jobs.close();
    for (std::thread& t : m_threads)
        t.join();
}

std::shared_future<void> PictureWorkers::run(Job job)
{
    Task task(std::move(job));
    std::shared_future<void> done = task.get_future().share();
    m_jobs.push(std::move(task));
    return done;
}

void PictureWorkers::work()
{
    PictureScaler scaler(false);   // the workers scale pictures side by side
    FramePtr turned;
    while (std::optional<Task> task = m_jobs.pop())
        (*task)(scaler, turned);
}

// ---------------------------------------------------------------- video

bool VideoClipSource::open(const TimelineClip& clip, const RenderFormat& format,
                           const std::atomic<bool>* cancel, std::string& why, bool withDecoder)
{
    m_format = format;
    m_start = clip.start;
    m_cancel = cancel;
    if (!m_pool || m_pool->width() != format.width || m_pool->height() != format.height)
        m_pool = std::make_shared<VideoFramePool>(format.width, format.height);
    // What the timeline learnt of the file spares reading it ahead again.
    if (!openMediaInput(clip.path, m_input, why, cancel, &clip.media))
        return false;
    AVFormatContext* fmt = m_input.format.get();
    if (m_input.videoStream < 0) {
        // A sound file: its cover picture, or black, for as long as its sound.
        m_still = true;
        const int cover = coverArtStream(fmt);
        return cover < 0 || openCover(cover, why);
    }
    m_still = m_input.still;
    m_orientation = streamOrientation(fmt->streams[m_input.videoStream]);
    const AVCodecParameters* par = fmt->streams[m_input.videoStream]->codecpar;
    const double pictureBytes = std::max(1.0, 1.5 * par->width * par->height);
    m_decoded.resize(size_t(std::clamp(double(kDecodedAheadBytes) / pictureBytes, 2.0, 8.0)));
    discardOtherStreams(fmt, m_input.videoStream);
    Decoder none;
    if (withDecoder && !attachDecoder(none, why))
        return false;
    m_packet = makePacket();
    AVRational rate = av_guess_frame_rate(fmt, fmt->streams[m_input.videoStream], nullptr);
    if (rate.num > 0 && rate.den > 0)
        m_sourceStep = 1.0 / av_q2d(rate);
    if (!m_still)
        seekTo(m_input, m_input.videoStream, m_start);
    return true;
}

VideoClipSource::StreamShape VideoClipSource::streamShape() const
{
    StreamShape shape;
    if (!m_input.format || m_still)
        return shape;
    const AVStream* st = m_input.format->streams[m_input.videoStream];
    AVCodecParameters* par = avcodec_parameters_alloc();
    if (!par || avcodec_parameters_copy(par, st->codecpar) < 0) {
        avcodec_parameters_free(&par);
        return shape;
    }
    shape.parameters.reset(par, [](AVCodecParameters* p) { avcodec_parameters_free(&p); });
    shape.timeBase = st->time_base;
    return shape;
}

bool VideoClipSource::decodesLike(const StreamShape& shape) const
{
    const AVCodecParameters* par = shape.parameters.get();
    if (!par || !m_input.format || m_still)
        return false;
    const AVStream* st = m_input.format->streams[m_input.videoStream];
    const AVCodecParameters* mine = st->codecpar;
    return par->codec_id == mine->codec_id && par->codec_tag == mine->codec_tag
        && par->width == mine->width && par->height == mine->height
        && par->format == mine->format
        && par->bits_per_coded_sample == mine->bits_per_coded_sample
        && par->extradata_size == mine->extradata_size
        && (par->extradata_size == 0
            || std::memcmp(par->extradata, mine->extradata, size_t(par->extradata_size)) == 0)
        && av_cmp_q(shape.timeBase, st->time_base) == 0;
}

bool VideoClipSource::attachDecoder(Decoder& previous, std::string& why)
{
    if (m_input.videoStream < 0)
        return true;   // black or a cover: nothing to decode
    if (previous.context && decodesLike(previous.madeFor)) {
        m_decoder = std::move(previous.context);
        m_decoderFor = std::move(previous.madeFor);
        m_aheadScaler = std::move(previous.scaler);
        if (previous.continued) {
            m_tsOffset = previous.tsOffset;
            m_lastSent = previous.lastSent;
            m_firstDecoded = std::move(previous.first);
            m_unsent.clear();   // in the decoder already
        }
        previous = {};
        return true;
    }
    m_decoder = openDecoder(m_input.format.get(), m_input.videoStream, why);
    if (!m_decoder)
        return false;
    m_decoderFor = streamShape();
    return true;
}

VideoClipSource::Decoder VideoClipSource::releaseDecoder()
{
    stopDecoding();
    m_nextFirst.reset();
    Decoder d;
    if (!m_decoder || !m_decoderFor.parameters)
        return d;
    avcodec_flush_buffers(m_decoder.get());
    d.context = std::move(m_decoder);
    d.madeFor = std::move(m_decoderFor);
    d.scaler = std::move(m_aheadScaler);
    if (m_relayTo) {
        m_relayTo->put(std::move(d));
        d = {};
    }
    return d;
}

VideoClipSource::~VideoClipSource()
{
    stopDecoding();
    if (m_relayTo)
        m_relayTo->close();
}

void VideoClipSource::relayDecoders(std::shared_ptr<DecoderRelay> from,
                                    std::shared_ptr<DecoderRelay> to)
{
    m_relayFrom = std::move(from);
    m_relayTo = std::move(to);
}

void VideoClipSource::decodeAhead()
{
    if (m_still || (!m_decoder && !m_relayFrom) || m_ahead.joinable() || m_aheadDone)
        return;
    m_ahead = std::thread([this] { decodeLoop(); });
}

void VideoClipSource::stopDecoding()
{
    m_aheadStop = true;
    m_decoded.cancel();
    if (m_relayFrom)
        m_relayFrom->wake();
    if (m_ahead.joinable())
        m_ahead.join();
    // The workers' jobs for this clip use it: they finish first.
    for (const auto& job : m_normalising)
        job.wait();
    m_normalising.clear();
    m_aheadDone = true;
}

void VideoClipSource::decodeLoop()
{
    if (!m_decoder) {
        // The clip before hands its decoder on once it is done with it.
        Decoder previous = m_relayFrom->take(m_aheadStop, this, m_unsent);
        std::string why;
        if (m_aheadStop || !attachDecoder(previous, why)) {
            m_decoded.close(why);
            return;
        }
    }
    // A picture is handed over once the next one's time is known: that
    // tells whether it will be shown, and then it is normalised here.
    Decoded held;
    bool first = true;
    for (;;) {
        if (!m_decoded.waitForRoom())
            return;   // stopped
        Decoded d;
        std::string why;
        const bool got = decodeOne(d.frame, d.time, why);
        if (!held.empty()) {
            if (expectShown(held.time, got ? &d.time : nullptr) && !held.normalised.valid() && !held.shown)
                normaliseAhead(held);
            if (got)
                held.nextTime = d.time;
        }
        // A clip's first picture is nearly always shown: it is normalised at
        // once, not after the next one is decoded, so it is ready sooner.
        if (got && first)
            normaliseAhead(d);
        first = false;
        if (!got && why.empty() && m_relayTo && m_decoder && m_decoderFor.parameters) {
            // Every picture is out: the next clip may go on with the decoder
            // while this one's last pictures are shown.
            Decoder passed;
            if (m_nextFirst) {
                passed.continued = true;
                passed.tsOffset = m_nextOffset;
                passed.lastSent = m_nextLastSent;
                passed.first = std::move(m_nextFirst);
            } else {
                avcodec_flush_buffers(m_decoder.get());
            }
            passed.context = std::move(m_decoder);
            passed.madeFor = std::move(m_decoderFor);
            passed.scaler = std::move(m_aheadScaler);
            m_relayTo->put(std::move(passed));
        }
        if (m_aheadStop || (!held.empty() && !m_decoded.push(std::move(held))))
            return;   // stopped
        if (!got) {
            m_decoded.close(why);
            return;
        }
        held = std::move(d);
    }
}

// Normalises a picture that is expected to be shown, on a worker when there
// are workers; a failure leaves it to the caller, which tells why.
void VideoClipSource::normaliseAhead(Decoded& held)
{
    if (!m_workers) {
        std::string failed;
        held.shown = normalise(held.frame.get(), m_aheadScaler, m_aheadTurned, failed);
        if (held.shown)
            held.frame.reset();
        return;
    }
    auto given = std::make_shared<Decoded>();
    given->frame = std::move(held.frame);
    held.given = given;
    held.normalised = m_workers->run([this, given](PictureScaler& scaler, FramePtr& turned) {
        std::string failed;   // the caller normalises it again and tells why
        given->shown = normalise(given->frame.get(), scaler, turned, failed);
        if (given->shown)
            given->frame.reset();
    });
    std::erase_if(m_normalising, [](const std::shared_future<void>& job) {
        return job.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    m_normalising.push_back(held.normalised);
}

// Follows next(): a picture becomes the current one at the first output
// frame it is due by (the first picture at once) and is shown unless the
// next picture is due by then as well. A wrong guess costs time only.
bool VideoClipSource::expectShown(double time, const double* nextTime)
{
    const double fps = av_q2d(m_format.frameRate);
    auto due = [&](int64_t k) { return m_start + (double(k) + 0.5) / fps; };
    if (!std::isfinite(time))
        return true;
    if (!m_aheadStarted) {
        m_aheadStarted = true;
    } else if (time > due(m_aheadIndex)) {
        const double guess = std::floor((time - m_start) * fps - 0.5);
        if (!(guess < 1e15))
            return true;
        int64_t k = std::max(m_aheadIndex, int64_t(guess) - 1);
        while (k > m_aheadIndex && time <= due(k))
            --k;
        while (time > due(k))
            ++k;
        m_aheadIndex = k;
    }
    return !nextTime || !(*nextTime <= due(m_aheadIndex));
}

void DecoderRelay::put(VideoClipSource::Decoder decoder)
{
    m_decoder.tryPush(decoder);   // when one is there already, this one closes
}

void DecoderRelay::close() { m_decoder.close(); }

VideoClipSource::Decoder DecoderRelay::take(const std::atomic<bool>& stop,
                                            VideoClipSource* reader,
                                            std::deque<PacketPtr>& unread)
{
    {
        std::lock_guard lock(m_reading);
        m_reader = reader;
    }
    std::optional<VideoClipSource::Decoder> d;
    if (!stop.load())
        d = m_decoder.pop();
    std::lock_guard lock(m_reading);
    m_reader = nullptr;
    unread = std::move(m_read);
    m_read.clear();
    return d ? std::move(*d) : VideoClipSource::Decoder{};
}

bool DecoderRelay::borrow(AVPacket* pkt)
{
    std::lock_guard lock(m_reading);
    if (!m_reader || m_decoder.size() > 0 || m_decoder.shut())
        return false;
    // The reader waits in take() meanwhile: its file is ours to read. What
    // is read is kept, to be handed back unless the decoder goes on.
    PacketPtr kept = makePacket();
    if (!kept || m_reader->readOwnPacket(kept.get()) <= 0)
        return false;
    const bool copied = av_packet_ref(pkt, kept.get()) >= 0;
    m_read.push_back(std::move(kept));
    return copied;
}

// The waiting clip stops: no decoder is taken any more.
void DecoderRelay::wake() { m_decoder.cancel(); }

bool VideoClipSource::openCover(int stream, std::string& why)
{
    AVFormatContext* fmt = m_input.format.get();
    std::string ignored;
    CodecContextPtr decoder = openDecoder(fmt, stream, ignored);
    FramePtr frame = makeFrame();
    PacketPtr packet = makePacket();
    if (!decoder || !frame || !packet || av_packet_ref(packet.get(), &fmt->streams[stream]->attached_pic) < 0)
        return true;   // an unreadable cover leaves the picture black
    m_orientation = streamOrientation(fmt->streams[stream]);
    avcodec_send_packet(decoder.get(), packet.get());
    avcodec_send_packet(decoder.get(), nullptr);
    if (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
        m_currentOut = normalise(frame.get(), m_scaler, m_turned, why);
        if (!m_currentOut)
            return false;
    }
    return true;
}

bool VideoClipSource::decodeNext(Decoded& out, std::string& why)
{
    if (m_still)
        return decodeOne(out.frame, out.time, why);   // one picture: nothing to win ahead
    decodeAhead();
    std::optional<Decoded> got = m_decoded.pop();
    if (!got) {
        why = m_decoded.why();
        return false;
    }
    out = std::move(*got);
    if (out.normalised.valid()) {
        out.normalised.wait();
        out.shown = std::move(out.given->shown);
        out.frame = std::move(out.given->frame);
        out.normalised = {};
        out.given.reset();
    }
    m_lastTime = out.time;
    return true;
}

bool VideoClipSource::decodeOne(FramePtr& out, double& time, std::string& why)
{
    FramePtr frame = std::move(m_firstDecoded);
    if (!frame) {
        frame = makeFrame();
        if (!frame) {
            why = "out of memory";
            return false;
        }
        if (receive(frame.get(), why) <= 0)
            return false;
    }
    int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        time = m_decodedTime + m_sourceStep;
    else
        time = tsSeconds(ts - m_tsOffset, m_input.format->streams[m_input.videoStream]->time_base,
                         m_input.startTime);
    m_decodedTime = time;
    out = std::move(frame);
    return true;
}

// Decodes the next picture of this clip: 1 got one, 0 none left, -1 failure.
int VideoClipSource::receive(AVFrame* frame, std::string& why)
{
    auto took = [&](AVFrame* f) {
        const int64_t ts = f->best_effort_timestamp;
        if (!m_nextStarted || ts == AV_NOPTS_VALUE || ts <= m_nextFrom)
            return 1;
        // The next clip's first picture: every one of this clip is out.
        if (m_eof)   // it stopped reading for the next clip, which decodes it again
            return 2;
        m_nextFirst = makeFrame();
        if (!m_nextFirst) {
            why = "out of memory";
            return -1;
        }
        av_frame_move_ref(m_nextFirst.get(), f);
        return 0;
    };
    return decodeFrames(m_decoder.get(), frame, m_packet.get(), m_eof, m_flushed, m_cancel, why,
                        took, [&](AVPacket*) { return nextPacket(why); });
}

// The next packet for the decoder: this clip's, then the next clip's while
// reading for it. 1 got one, 0 none left, -1 cancelled.
int VideoClipSource::nextPacket(std::string& why)
{
    AVPacket* pkt = m_packet.get();
    if (!m_readingNext) {
        const int got = readOwnPacket(pkt);
        if (got < 0)
            why = "cancelled";
        if (got != 0) {
            if (got > 0 && !shiftStamps(pkt, m_tsOffset, m_lastSent))
                m_untimed = true;
            return got;
        }
        if (!startReadingNext())
            return 0;
    }
    if (!m_relayTo->borrow(pkt))
        return 0;
    if (!m_nextStarted) {
        // The next clip must begin with a picture that needs none before it.
        const int64_t first = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
        if (first == AV_NOPTS_VALUE || !(pkt->flags & AV_PKT_FLAG_KEY)
            || !holdsIdrPicture(pkt, m_decoderFor.parameters.get())) {
            av_packet_unref(pkt);
            return 0;
        }
        // Its pictures come well after this clip's in the decoder's time.
        const AVRational tb = m_input.format->streams[m_input.videoStream]->time_base;
        const int64_t gap = std::max<int64_t>(2, av_rescale_q(600, AVRational{1, 1}, tb));
        m_nextOffset = m_nextFrom + gap - first;
        m_nextFrom += gap / 2;
        m_nextStarted = true;
    }
    if (!shiftStamps(pkt, m_nextOffset, m_nextLastSent)) {
        av_packet_unref(pkt);
        return 0;
    }
    return 1;
}

// This clip's next packet of pictures: 1 got one, 0 none left, -1 cancelled.
int VideoClipSource::readOwnPacket(AVPacket* pkt)
{
    if (!m_unsent.empty()) {
        av_packet_move_ref(pkt, m_unsent.front().get());
        m_unsent.pop_front();
        return 1;
    }
    for (;;) {
        const int ret = av_read_frame(m_input.format.get(), pkt);
        if (ret < 0)
            return ret == AVERROR_EXIT || (m_cancel && m_cancel->load()) ? -1 : 0;
        if (pkt->stream_index == m_input.videoStream)
            return 1;
        av_packet_unref(pkt);
    }
}

// Whether the next clip's packets may follow this clip's into the decoder:
// H.264 (whose IDR pictures end the reordering of the ones before), every
// packet of this clip timed.
bool VideoClipSource::startReadingNext()
{
    if (!m_relayTo || !m_decoder || !m_decoderFor.parameters || m_untimed
        || m_lastSent == INT64_MIN || m_decoderFor.parameters->codec_id != AV_CODEC_ID_H264)
        return false;
    m_readingNext = true;
    m_nextFrom = m_lastSent;
    return true;
}

FramePtr VideoClipSource::next(std::string& why)
{
    why.clear();
    if (m_still) {
        if (!m_currentOut && m_decoder) {
            Decoded first;
            if (decodeNext(first, why))
                m_currentOut = normalise(first.frame.get(), m_scaler, m_turned, why);
            else if (!why.empty())
                return nullptr;
        }
    } else {
        // Show the latest picture due by the middle of this output frame;
        // pictures passed over are dropped, a picture kept longer repeats.
        const double due = m_start + (double(m_index) + 0.5) / av_q2d(m_format.frameRate);
        for (;;) {
            if (m_pending.empty() && (m_drained || !decodeNext(m_pending, why))) {
                if (!why.empty())
                    return nullptr;
                m_drained = true;
                break;
            }
            if (m_pending.time <= due || !m_hasCurrent) {
                m_current = std::move(m_pending);
                m_pending = {};
                m_hasCurrent = true;
                m_currentOut = std::move(m_current.shown);
                // The next picture's time came with this one: when it is not
                // due yet, this frame does not wait for it to be handed over.
                if (m_current.nextTime > due)
                    break;
                continue;
            }
            break;
        }
        if (m_hasCurrent && !m_currentOut) {
            m_currentOut = normalise(m_current.frame.get(), m_scaler, m_turned, why);
            if (!m_currentOut)
                return nullptr;
        }
        // This output frame begins after the last picture's time is over.
        if (m_drained && m_pending.empty() && due - 0.5 / av_q2d(m_format.frameRate) >= m_lastTime + m_sourceStep)
            m_dataEnded = true;
    }
    ++m_index;
    if (m_currentOut)
        return refFrame(m_currentOut.get());
    if (!m_black)
        m_black = makeVideoFrame(m_format.width, m_format.height);
    return m_black ? refFrame(m_black.get()) : nullptr;
}

FramePtr VideoClipSource::normalise(const AVFrame* src, PictureScaler& scaler,
                                    FramePtr& turnedBuffer, std::string& why)
{
    const int W = m_format.width, H = m_format.height;
    const bool turned = !m_orientation.upright();
    const AVRational srcSar = orSquare(src->sample_aspect_ratio);
    const AVRational outSar = orSquare(m_format.sampleAspect);
    if (!turned && src->format == AV_PIX_FMT_YUV420P && src->width == W && src->height == H
        && av_cmp_q(srcSar, outSar) == 0)
        return refFrame(src);   // already in shape: no copy

    // Fit the picture's shown shape into the output frame, centred, bars around it.
    double dar = double(src->width) * av_q2d(srcSar) / src->height;
    if (m_orientation.swapsSides())
        dar = 1 / dar;
    const double outPixel = av_q2d(outSar);
    double rw = W, rh = W * outPixel / dar;
    if (rh > H) {
        rh = H;
        rw = H * dar / outPixel;
    }
    const int w = std::min(W, evenAtLeast2(rw));
    const int h = std::min(H, evenAtLeast2(rh));
    const int x = ((W - w) / 2) & ~1;
    const int y = ((H - h) / 2) & ~1;
    // A turned picture is scaled upright-as-stored first, then turned into place.
    const int sw = m_orientation.swapsSides() ? h : w;
    const int sh = m_orientation.swapsSides() ? w : h;

    FramePtr out = m_pool ? m_pool->get() : makeVideoFrame(W, H);
    if (turned && (!turnedBuffer || turnedBuffer->width != sw || turnedBuffer->height != sh))
        turnedBuffer = makeVideoFrame(sw, sh);
    if (!out || (turned && !turnedBuffer)) {
        why = "out of memory";
        return nullptr;
    }
    bool fullRange = src->color_range == AVCOL_RANGE_JPEG;
    AVPixelFormat srcFormat = unJpegFormat(AVPixelFormat(src->format), fullRange);
    if (!scaler.prepare(src->width, src->height, srcFormat, sw, sh)) {
        why = std::string("cannot convert pictures of format ")
            + (av_get_pix_fmt_name(srcFormat) ? av_get_pix_fmt_name(srcFormat) : "?");
        return nullptr;
    }
    const int space = src->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(space), fullRange ? 1 : 0,
                             sws_getCoefficients(space), 0, 0, 1 << 16, 1 << 16);
    std::string failure;
    const bool scaled = turned ? scaler.scale(src, srcFormat, turnedBuffer.get(), 0, 0, sw, sh, failure)
                               : scaler.scale(src, srcFormat, out.get(), x, y, w, h, failure);
    if (!scaled) {
        why = "picture conversion: " + failure;
        return nullptr;
    }
    if (turned && !orient(turnedBuffer.get(), out.get(), x, y, w, h))
        blackOutside(out.get(), 0, 0, 0, 0);
    else if (x > 0 || y > 0 || w < W || h < H)
        blackOutside(out.get(), x, y, w, h);   // the bars around the picture
    out->sample_aspect_ratio = outSar;
    return out;
}

// Copies `upright` (scaled, as stored) into the w x h box at x, y of `out`,
// turned and mirrored as the stream's display matrix says.
bool VideoClipSource::orient(const AVFrame* upright, AVFrame* out, int x, int y, int w, int h) const
{
    const Orientation& o = m_orientation;
    for (int p = 0; p < 3; ++p) {
        const int shift = p == 0 ? 0 : 1;
        const int dw = w >> shift, dh = h >> shift;
        const int sw = upright->width >> shift, sh = upright->height >> shift;
        const ptrdiff_t ls = upright->linesize[p];
        // The stored pixel under shown pixel (0, 0), in doubled centred units.
        const int xc = o.a * (1 - dw) + o.c * (1 - dh);
        const int yc = o.b * (1 - dw) + o.d * (1 - dh);
        const int x0 = (xc + sw - 1) / 2, y0 = (yc + sh - 1) / 2;
        if (x0 < 0 || y0 < 0 || x0 >= sw || y0 >= sh)
            return false;
        const ptrdiff_t stepX = o.a + o.b * ls;   // one shown pixel right
        const ptrdiff_t stepY = o.c + o.d * ls;   // one shown row down
        const uint8_t* row = upright->data[p] + ptrdiff_t(y0) * ls + x0;
        for (int Y = 0; Y < dh; ++Y, row += stepY) {
            uint8_t* d = out->data[p] + ptrdiff_t((y >> shift) + Y) * out->linesize[p] + (x >> shift);
            const uint8_t* s = row;
            for (int X = 0; X < dw; ++X, s += stepX)
                d[X] = *s;
        }
    }
    return true;
}

// ---------------------------------------------------------------- audio

bool AudioClipSource::open(const TimelineClip& clip, const RenderFormat& format,
                           const std::atomic<bool>* cancel, std::string& why)
{
    m_format = format;
    m_start = clip.start;
    m_nextTime = clip.start;
    m_cancel = cancel;
    m_silent = !clip.media.hasAudio;
    if (m_silent)
        return true;
    if (!openMediaInput(clip.path, m_input, why, cancel, &clip.media))
        return false;
    if (m_input.audioStream < 0) {
        m_silent = true;
        return true;
    }
    AVFormatContext* fmt = m_input.format.get();
    discardOtherStreams(fmt, m_input.audioStream);
    m_decoder = openDecoder(fmt, m_input.audioStream, why);
    if (!m_decoder)
        return false;
    m_packet = makePacket();
    m_frame = makeFrame();
    m_fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, format.channels, 8192));
    if (!m_packet || !m_frame || !m_fifo) {
        why = "out of memory";
        return false;
    }
    seekTo(m_input, m_input.audioStream, m_start);
    return true;
}

bool AudioClipSource::ensureResampler(const AVFrame* f, std::string& why)
{
    AVChannelLayout inLayout{};
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || f->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&inLayout, std::max(1, f->ch_layout.nb_channels));
    else if (av_channel_layout_copy(&inLayout, &f->ch_layout) < 0) {
        why = "out of memory";
        return false;
    }
    const bool same = m_swr && m_inRate == f->sample_rate && m_inFormat == f->format
        && av_channel_layout_compare(&inLayout, &m_inLayout) == 0;
    if (same) {
        av_channel_layout_uninit(&inLayout);
        return true;
    }
    av_channel_layout_uninit(&m_inLayout);
    m_inLayout = inLayout;
    m_inRate = f->sample_rate;
    m_inFormat = f->format;
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, m_format.channels);
    SwrContext* swr = nullptr;
    int ret = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_FLTP, m_format.sampleRate,
                                  &m_inLayout, AVSampleFormat(f->format), f->sample_rate, 0,
                                  nullptr);
    av_channel_layout_uninit(&outLayout);
    m_swr.reset(swr);
    // A downmix adds channels together: its matrix is scaled so that no
    // output channel can pass full scale (sound alike in every channel keeps
    // its level). Float samples would otherwise carry the overshoot to the
    // encoder, which clips it.
    if (ret >= 0 && m_format.channels < m_inLayout.nb_channels)
        ret = av_opt_set_double(swr, "rematrix_maxval", 1.0, 0);
    if (ret < 0 || (ret = swr_init(swr)) < 0) {
        why = "cannot convert this sound: " + avErrorText(ret);
        m_swr.reset();
        return false;
    }
    return true;
}

bool AudioClipSource::convert(const uint8_t* const* in, int count, std::string& why)
{
    int capacity = swr_get_out_samples(m_swr.get(), count);
    if (capacity < 0) {
        why = "sound conversion: " + avErrorText(capacity);
        return false;
    }
    if (capacity == 0)
        return true;
    if (!m_convertBuffer || m_convertBuffer->nb_samples < capacity) {
        m_convertBuffer = makeAudioFrame(m_format.channels, m_format.sampleRate, capacity);
        if (!m_convertBuffer) {
            why = "out of memory";
            return false;
        }
    }
    int got = swr_convert(m_swr.get(), m_convertBuffer->extended_data, capacity,
                          const_cast<const uint8_t**>(in), count);
    if (got < 0) {
        why = "sound conversion: " + avErrorText(got);
        return false;
    }
    if (got > 0 && av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(m_convertBuffer->extended_data), got) < got) {
        why = "out of memory";
        return false;
    }
    return true;
}

bool AudioClipSource::pushSilence(int64_t samples, std::string& why)
{
    while (samples > 0) {
        int n = int(std::min<int64_t>(samples, 4096));
        if (!m_silence || m_silence->nb_samples < n)
            m_silence = makeAudioFrame(m_format.channels, m_format.sampleRate, 4096);
        if (!m_silence || av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(m_silence->extended_data), n) < n) {
            why = "out of memory";
            return false;
        }
        samples -= n;
    }
    return true;
}

bool AudioClipSource::decodeMore(std::string& why)
{
    AVFrame* f = m_frame.get();
    int got = receiveFrame(m_input.format.get(), m_decoder.get(), m_input.audioStream,
                           m_packet.get(), f, m_eof, m_flushed, m_cancel, why);
    if (got < 0)
        return false;
    if (got == 0) {
        m_ended = true;
        if (m_swr)   // what the resampler still holds
            return convert(nullptr, 0, why);
        return true;
    }
    if (f->sample_rate <= 0 || f->nb_samples <= 0) {
        av_frame_unref(f);
        return true;
    }
    const double rate = f->sample_rate;
    const int64_t ts = f->best_effort_timestamp;
    const double t = ts == AV_NOPTS_VALUE
        ? m_nextTime
        : tsSeconds(ts, m_input.format->streams[m_input.audioStream]->time_base, m_input.startTime);
    const int n = f->nb_samples;
    m_nextTime = t + n / rate;
    int skip = 0;
    if (!m_started) {
        if (t + n / rate <= m_start) {   // wholly before the clip
            av_frame_unref(f);
            return true;
        }
        if (t < m_start)
            skip = std::clamp(int(std::nearbyint((m_start - t) * rate)), 0, n);
        else if (t > m_start && !pushSilence(std::llround((t - m_start) * m_format.sampleRate), why))
            return false;   // the sound begins after the clip: keep it in step
        m_started = true;
    }
    if (!m_swr && f->format == AV_SAMPLE_FMT_FLTP && f->sample_rate == m_format.sampleRate
        && isDefaultLayout(f->ch_layout, m_format.channels)) {
        // Already in the render's format: straight into the queue, no conversion.
        bool ok = true;
        if (skip < n) {
            std::vector<void*> in(size_t(m_format.channels));
            for (size_t c = 0; c < in.size(); ++c)
                in[c] = f->extended_data[c] + ptrdiff_t(skip) * ptrdiff_t(sizeof(float));
            ok = av_audio_fifo_write(m_fifo.get(), in.data(), n - skip) >= n - skip;
            if (!ok)
                why = "out of memory";
        }
        av_frame_unref(f);
        return ok;
    }
    bool ok = ensureResampler(f, why);
    if (ok && skip < n) {
        const int bps = av_get_bytes_per_sample(AVSampleFormat(f->format));
        const bool planar = av_sample_fmt_is_planar(AVSampleFormat(f->format));
        const int channels = f->ch_layout.nb_channels;
        std::vector<const uint8_t*> in(size_t(planar ? channels : 1));
        for (size_t c = 0; c < in.size(); ++c)
            in[c] = f->extended_data[c] + ptrdiff_t(skip) * bps * (planar ? 1 : channels);
        ok = convert(in.data(), n - skip, why);
    }
    av_frame_unref(f);
    return ok;
}

bool AudioClipSource::read(float* const* planes, int offset, int count, std::string& why)
{
    int have = 0;
    m_lastReal = 0;
    if (!m_silent) {
        while (av_audio_fifo_size(m_fifo.get()) < count && !m_ended)
            if (!decodeMore(why))
                return false;
        std::vector<void*> dst(size_t(m_format.channels));
        for (size_t c = 0; c < dst.size(); ++c)
            dst[c] = planes[c] + offset;
        have = std::max(0, av_audio_fifo_read(m_fifo.get(), dst.data(), count));
        m_lastReal = have;
    }
    for (int c = 0; c < m_format.channels; ++c)   // past the sound's end: silence
        std::fill(planes[c] + offset + have, planes[c] + offset + count, 0.0f);
    return true;
}

AudioClipSource::~AudioClipSource() { av_channel_layout_uninit(&m_inLayout); }
