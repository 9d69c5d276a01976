#include "ClipDecoding.h"

#include "PictureMemory.h"
#include "ThreadCounts.h"

extern "C" {
#include <libavutil/cpu.h>
}

#include <cmath>
#include <limits>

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

void seekTo(const OpenedInput& input, int index, double seconds)
{
    if (seconds <= 0)
        return;
    // The demuxer's own search takes the times as stored: where they jump,
    // the place is found among the joined time line's seek points.
    if (input.timeRuns) {
        if (!seekInRuns(input, seconds) && av_seek_frame(input.format.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0)
            restartRuns(input);
        return;
    }
    AVStream* st = input.format->streams[index];
    int64_t ts = int64_t(std::floor((seconds + input.startTime) / av_q2d(st->time_base)));
    // A failed seek leaves the reader at the beginning; decoding then skips ahead.
    av_seek_frame(input.format.get(), index, ts, AVSEEK_FLAG_BACKWARD);
}

void seekToStart(const OpenedInput& input, int index)
{
    AVFormatContext* fmt = input.format.get();
    if (input.timeRuns) {
        // Times that jump cannot be searched: the file's first byte starts its time line.
        if (av_seek_frame(fmt, -1, 0, AVSEEK_FLAG_BYTE) >= 0)
            restartRuns(input);
        return;
    }
    const AVStream* st = fmt->streams[index];
    // Well before the first time: its first packets may be decoded earlier
    // than the first picture is shown, and a search through a file without
    // an index stops at the packet just before the time asked.
    const int64_t first = int64_t(std::floor((input.startTime - 10) / av_q2d(st->time_base)));
    // An index without an entry before that has its first after it.
    if (av_seek_frame(fmt, index, first, AVSEEK_FLAG_BACKWARD) < 0
        && av_seek_frame(fmt, index, first, 0) < 0)
        av_seek_frame(fmt, -1, 0, AVSEEK_FLAG_BYTE);
}

namespace {

// A key packet without a showing time, found after a seek that landed
// between key pictures (a search through a file without an index), is
// decoded this far before the cut at least: it is shown a few pictures
// after it is decoded (after the pictures stored after it and shown before
// it), and its own time went to the part picture the seek landed in, so
// the pictures after it are timed by guess until the next timed one.
constexpr double kUntimedKeyLead = 0.5;
// Packets read after a seek to find its key packet, at most.
constexpr int kLandingPackets = 4096;

// Reads on from a seek to the first key packet of stream `index`: true
// (and the packet in `key`) when it may be shown at `seconds` or sooner.
bool landedBefore(const OpenedInput& input, int index, double seconds, AVPacket* key,
                  const std::atomic<bool>* cancel)
{
    AVFormatContext* fmt = input.format.get();
    AVStream* st = fmt->streams[index];
    auto secondsOf = [&](int64_t ts) { return tsSeconds(ts, st->time_base, input.startTime); };
    const AVRational rate = av_guess_frame_rate(fmt, st, nullptr);
    const double step = rate.num > 0 && rate.den > 0 ? 1 / av_q2d(rate) : 0.04;
    bool first = true;
    // The decoding time of the last packet read that had one, and the
    // packets read since (a program stream times only some of its pictures).
    double lastTimed = std::numeric_limits<double>::quiet_NaN();
    int since = 0;
    for (int n = 0; n < kLandingPackets && !(cancel && cancel->load());) {
        if (readPacket(input, key) < 0)
            return false;
        if (key->stream_index != index) {
            av_packet_unref(key);
            continue;
        }
        ++n;
        ++since;
        if (key->flags & AV_PKT_FLAG_KEY) {
            // A key packet the seek landed on is as the index has it.
            const bool shown = key->pts != AV_NOPTS_VALUE;
            const int64_t ts = shown ? key->pts : key->dts;
            const double limit = shown || first ? seconds : seconds - kUntimedKeyLead;
            double at = ts == AV_NOPTS_VALUE ? std::numeric_limits<double>::quiet_NaN() : secondsOf(ts);
            // One without any time is decoded a packet's picture after the
            // last timed one for each packet between (one seek landed on
            // alone cannot tell: taken as it is).
            if (std::isnan(at) && !std::isnan(lastTimed))
                at = lastTimed + since * step;
            if (std::isnan(at) || at <= limit + 1e-6)
                return true;
            av_packet_unref(key);
            return false;
        }
        first = false;
        // Packets come in decoding order: a key packet decoded after the cut
        // is shown after it too.
        const int64_t ts = key->dts != AV_NOPTS_VALUE ? key->dts : key->pts;
        av_packet_unref(key);
        if (ts != AV_NOPTS_VALUE) {
            lastTimed = secondsOf(ts);
            since = 0;
            if (lastTimed > seconds)
                return false;
        }
    }
    return false;
}

} // namespace

void seekBefore(const OpenedInput& input, int index, double seconds, std::deque<PacketPtr>& unread,
                const std::atomic<bool>* cancel)
{
    unread.clear();
    if (seconds <= 0)
        return;
    PacketPtr key = makePacket();
    if (!key) {
        seekTo(input, index, seconds);
        return;
    }
    for (double back = 0;; back = back > 0 ? 2 * back : 1) {
        if (cancel && cancel->load())
            return;
        if (seconds - back <= 0) {
            seekToStart(input, index);
            return;
        }
        seekTo(input, index, seconds - back);
        if (landedBefore(input, index, seconds, key.get(), cancel)) {
            unread.push_back(std::move(key));
            return;
        }
    }
}

double streamDataEnd(const std::string& path, const MediaInfo& media, bool video, double from,
                     double until, const std::atomic<bool>* cancel)
{
    OpenedInput input;
    std::string why;
    if (!openMediaInput(path, input, why, cancel, &media, !video))
        return from;
    const int index = video ? input.videoStream : input.audioStream;
    if (index < 0 || (video && input.still))
        return from;
    AVFormatContext* fmt = input.format.get();
    const AVStream* st = fmt->streams[index];
    discardOtherStreams(fmt, index);
    seekTo(input, index, from);
    PacketPtr pkt = makePacket();
    double end = from;
    while (pkt && end < until && !(cancel && cancel->load())
           && readPacket(input, pkt.get()) >= 0) {
        double packetEnd = 0;
        if (pkt->stream_index == index && packetEndSeconds(pkt.get(), st, input.startTime, packetEnd))
            end = std::max(end, packetEnd);
        av_packet_unref(pkt.get());
    }
    return std::min(end, until);
}
