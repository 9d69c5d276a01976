#include "ClipDecoding.h"

#include "PictureMemory.h"
#include "ThreadCounts.h"

extern "C" {
#include <libavutil/cpu.h>
}

#include <cmath>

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
    // The demuxer's own search takes the times for one run: where they
    // start over, the run is found by its bytes.
    if (input.timeRuns) {
        if (!seekInRuns(input, index, seconds)
            && av_seek_frame(input.format.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0)
            input.run = 0;
        return;
    }
    AVStream* st = input.format->streams[index];
    int64_t ts = int64_t(std::floor((seconds + input.startTime) / av_q2d(st->time_base)));
    // A failed seek leaves the reader at the beginning; decoding then skips ahead.
    av_seek_frame(input.format.get(), index, ts, AVSEEK_FLAG_BACKWARD);
}

double streamDataEnd(const std::string& path, const MediaInfo& media, bool video, double from,
                     double until, const std::atomic<bool>* cancel)
{
    OpenedInput input;
    std::string why;
    if (!openMediaInput(path, input, why, cancel, &media))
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
