#include "VideoClipSource.h"

#include "ClipDecoding.h"
#include "DecoderRelay.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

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


// Seconds a picture may be timed after the one shown after it before it is
// taken for damaged.
constexpr double kOutOfOrder = 1.0;

int evenAtLeast2(double v)
{
    int i = int(std::lround(v / 2)) * 2;
    return std::max(2, i);
}

} // namespace

bool VideoClipSource::open(const TimelineClip& clip, const RenderFormat& format,
                           const std::atomic<bool>* cancel, std::string& why, bool withDecoder)
{
    m_format = format;
    m_start = clip.start;
    m_cancel = cancel;
    if (!m_pool || m_pool->width() != format.width || m_pool->height() != format.height
        || m_pool->format() != format.pictureFormat())
        m_pool = std::make_shared<VideoFramePool>(format.width, format.height, format.pictureFormat());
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
    m_blockTimed = (fmt->iformat->flags & AVFMT_TS_DISCONT) != 0;
    m_mostHeld = size_t(std::clamp(double(kBlockHeldBytes) / pictureBytes, 8.0, 150.0));
    m_decoded.resize(size_t(std::clamp(double(kDecodedAheadBytes) / pictureBytes, 2.0, 8.0)));
    discardOtherStreams(fmt, m_input.videoStream);
    Decoder none;
    if (withDecoder && !attachDecoder(none, why))
        return false;
    m_packet = makePacket();
    // The rate the listing found the pictures to come at (a variable-rate
    // clip's header may give its clock's).
    AVRational rate = clip.media.frameRate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = av_guess_frame_rate(fmt, fmt->streams[m_input.videoStream], nullptr);
    if (rate.num > 0 && rate.den > 0)
        m_sourceStep = 1.0 / av_q2d(rate);
    m_dueMargin = dueMargin(fmt->streams[m_input.videoStream]->time_base, rate);
    if (!m_still) {
        // Decoding starts at a key picture shown by the clip's start and by
        // its first frame's middle, whichever comes first.
        const double first = m_start + std::min(0.0, m_shift + 0.5 / av_q2d(format.frameRate));
        seekBefore(m_input, m_input.videoStream, first, m_unsent, cancel);
    }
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
    // Once the thread runs, the decoder is its own (it passes it on when
    // done): it is not looked at here then.
    if (m_ahead.joinable() || m_aheadDone || m_still || (!m_decoder && !m_relayFrom))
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

double VideoClipSource::frameMiddle(int64_t k) const
{
    return m_start + m_shift + (double(k) + 0.5) / av_q2d(m_format.frameRate);
}

// Follows next(): a picture becomes the current one at the first output
// frame it is due by (the first picture at once) and is shown unless the
// next picture is due by then as well. A wrong guess costs time only; the
// ties are decided as next() decides them (dueBy).
bool VideoClipSource::expectShown(double time, const double* nextTime)
{
    if (!std::isfinite(time))
        return true;
    if (!m_aheadStarted) {
        m_aheadStarted = true;
    } else if (!dueBy(time, frameMiddle(m_aheadIndex), m_dueMargin)) {
        const double fps = av_q2d(m_format.frameRate);
        const double guess = std::floor((time - m_start - m_shift) * fps - 0.5);
        if (!(guess < 1e15))
            return true;
        int64_t k = std::max(m_aheadIndex, int64_t(guess) - 1);
        while (k > m_aheadIndex && dueBy(time, frameMiddle(k), m_dueMargin))
            --k;
        while (!dueBy(time, frameMiddle(k), m_dueMargin))
            ++k;
        m_aheadIndex = k;
    }
    return !nextTime || !dueBy(*nextTime, frameMiddle(m_aheadIndex), m_dueMargin);
}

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
    if (m_blockTimed)
        return decodeBlockTimed(out, time, why);
    FramePtr frame = decodeFrame(why);
    if (!frame)
        return false;
    time = decoderTime(frame.get());
    m_decodedTime = time;
    out = std::move(frame);
    return true;
}

// The next picture as decoded; null (and `why` on failure) when none is left.
FramePtr VideoClipSource::decodeFrame(std::string& why)
{
    FramePtr frame = std::move(m_firstDecoded);
    if (frame)
        return frame;
    frame = makeFrame();
    if (!frame) {
        why = "out of memory";
        return nullptr;
    }
    return receive(frame.get(), why) > 0 ? std::move(frame) : nullptr;
}

// A picture's time as the decoder gives it, else one picture after the last.
double VideoClipSource::decoderTime(const AVFrame* frame) const
{
    const int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        return m_decodedTime + m_sourceStep;
    return tsSeconds(ts - m_tsOffset, m_input.format->streams[m_input.videoStream]->time_base,
                     m_input.startTime);
}

bool VideoClipSource::decodeBlockTimed(FramePtr& out, double& time, std::string& why)
{
    const AVRational tb = m_input.format->streams[m_input.videoStream]->time_base;
    while (!m_blockClock.ready()) {
        if (m_blockClock.held() >= m_mostHeld) {
            m_blockClock.settle();
            break;
        }
        FramePtr frame = m_blockEnded ? nullptr : decodeFrame(why);
        if (!frame) {
            if (!why.empty())
                return false;
            m_blockEnded = true;
            m_blockClock.settle();
            if (m_blockHeld.empty())
                return false;
            break;
        }
        const double own = frame->pts == AV_NOPTS_VALUE
            ? std::numeric_limits<double>::quiet_NaN()
            : tsSeconds(frame->pts - m_tsOffset, tb, m_input.startTime);
        // A length far off the stream's rate is damage.
        double lasts = double(frame->pkt_duration) * av_q2d(tb);
        if (!(lasts >= 0.25 * m_sourceStep && lasts <= 4 * m_sourceStep))
            lasts = m_sourceStep;
        const double guess = decoderTime(frame.get());
        m_decodedTime = guess;
        m_blockClock.add(own, lasts, guess);
        m_blockHeld.push_back(std::move(frame));
    }
    time = m_blockClock.take();
    m_decodedTime = time;
    out = std::move(m_blockHeld.front());
    m_blockHeld.pop_front();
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
        const int ret = readPacket(m_input, pkt);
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
        // Show the latest picture due by the middle of this output frame,
        // one due exactly at the middle included; pictures passed over are
        // dropped, a picture kept longer repeats. (The fps filter of the
        // ffmpeg command line rounds each picture's time to the nearest
        // output frame, so a picture due exactly at a middle goes to the
        // next frame there: from 30 fps to 25, one frame in five differs.)
        // The row shifts the clip onto its frame grid (see RowPlan). A
        // picture within the margin of its times' precision past the middle
        // is due by it (see dueBy): ties are all decided one way, so a range
        // that starts half a frame off the pictures shows each of them once.
        const double middle = frameMiddle(m_index);
        for (;;) {
            if (m_pending.empty() && (m_drained || !decodeNext(m_pending, why))) {
                if (!why.empty())
                    return nullptr;
                m_drained = true;
                break;
            }
            if (dueBy(m_pending.time, middle, m_dueMargin) || !m_hasCurrent) {
                m_current = std::move(m_pending);
                m_pending = {};
                m_hasCurrent = true;
                m_currentOut = std::move(m_current.shown);
                // The next picture's time came with this one: when it is not
                // due yet, this frame does not wait for it to be handed over.
                if (!std::isnan(m_current.nextTime) && !dueBy(m_current.nextTime, middle, m_dueMargin))
                    break;
                continue;
            }
            // A picture timed well past the one after it (the pictures come
            // in the order shown) is damaged: waiting for it would hold the
            // pictures after it back.
            if (m_pending.nextTime < m_pending.time - kOutOfOrder) {
                m_pending = {};
                continue;
            }
            break;
        }
        if (m_hasCurrent && !m_currentOut) {
            m_currentOut = normalise(m_current.frame.get(), m_scaler, m_turned, why);
            if (!m_currentOut)
                return nullptr;
        }
        // This output frame begins after the last picture's time is over
        // (the picture after it would be due by the frame's start).
        if (m_drained && m_pending.empty()
            && dueBy(m_lastTime + m_sourceStep, middle - 0.5 / av_q2d(m_format.frameRate), m_dueMargin))
            m_dataEnded = true;
    }
    ++m_index;
    if (m_currentOut)
        return refFrame(m_currentOut.get());
    if (!m_black)
        m_black = makeVideoFrame(m_format.width, m_format.height, m_format.pictureFormat());
    return m_black ? refFrame(m_black.get()) : nullptr;
}

FramePtr VideoClipSource::normalise(const AVFrame* src, PictureScaler& scaler,
                                    FramePtr& turnedBuffer, std::string& why)
{
    const int W = m_format.width, H = m_format.height;
    const AVPixelFormat format = m_format.pictureFormat();
    const bool turned = !m_orientation.upright();
    const AVRational srcSar = orSquare(src->sample_aspect_ratio);
    const AVRational outSar = orSquare(m_format.sampleAspect);
    if (!turned && src->format == format && src->width == W && src->height == H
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

    FramePtr out = m_pool ? m_pool->get() : makeVideoFrame(W, H, format);
    if (turned && (!turnedBuffer || turnedBuffer->width != sw || turnedBuffer->height != sh
                   || turnedBuffer->format != format))
        turnedBuffer = makeVideoFrame(sw, sh, format);
    if (!out || (turned && !turnedBuffer)) {
        why = "out of memory";
        return nullptr;
    }
    bool fullRange = src->color_range == AVCOL_RANGE_JPEG;
    AVPixelFormat srcFormat = unJpegFormat(AVPixelFormat(src->format), fullRange);
    if (!scaler.prepare(src->width, src->height, srcFormat, sw, sh, format)) {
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
    const int chroma = chromaShift(out->format);
    for (int p = 0; p < 3; ++p) {
        const int shift = p == 0 ? 0 : chroma;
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
