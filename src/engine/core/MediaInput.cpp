#include "MediaInput.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/mathematics.h>
#include <libavutil/intreadwrite.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Demuxers that open further files or addresses named inside the input.
constexpr std::array<std::string_view, 12> kRefusedDemuxers = {
    "concat", "hls", "applehttp", "dash", "imf", "sdp", "rtsp", "rtp",
    "avisynth", "vapoursynth", "webm_dash_manifest", "ffmetadata"};

bool isRefusedDemuxer(const char* names)
{
    // A demuxer may carry several comma-separated names.
    std::string_view all(names ? names : "");
    while (!all.empty()) {
        size_t comma = all.find(',');
        std::string_view one = all.substr(0, comma);
        if (std::find(kRefusedDemuxers.begin(), kRefusedDemuxers.end(), one) != kRefusedDemuxers.end())
            return true;
        if (comma == std::string_view::npos)
            break;
        all.remove_prefix(comma + 1);
    }
    return false;
}

bool isImageDemuxer(const AVInputFormat* f)
{
    std::string_view name(f->name);
    return name == "image2" || name == "image2pipe"
        || (name.size() > 5 && name.substr(name.size() - 5) == "_pipe");
}

int interruptCallback(void* opaque)
{
    auto* cancel = static_cast<const std::atomic<bool>*>(opaque);
    return cancel && cancel->load() ? 1 : 0;
}

AVIOInterruptCB interruptFor(const std::atomic<bool>* cancel)
{
    return AVIOInterruptCB{&interruptCallback, const_cast<std::atomic<bool>*>(cancel)};
}

// Checks the path names a non-empty regular file and gives its "file:" URL.
bool localFileUrl(const std::string& path, std::string& url, std::string& why)
{
    std::error_code ec;
    if (path.empty()) {
        why = "no file name";
        return false;
    }
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec || !fs::is_regular_file(p, ec)) {
        why = "not a file: " + path;
        return false;
    }
    if (fs::file_size(p, ec) == 0 || ec) {
        why = "empty file: " + path;
        return false;
    }
    url = "file:" + p.string();
    return true;
}

bool probeFormat(const std::string& url, const std::atomic<bool>* cancel,
                 const AVInputFormat*& format, std::string& why)
{
    AvDict opts;
    opts.set("protocol_whitelist", "file");
    AVIOInterruptCB cb = interruptFor(cancel);
    AVIOContext* pb = nullptr;
    int ret = avio_open2(&pb, url.c_str(), AVIO_FLAG_READ, &cb, opts.ptr());
    if (ret < 0) {
        why = "cannot open: " + avErrorText(ret);
        return false;
    }
    format = nullptr;
    ret = av_probe_input_buffer2(pb, &format, url.c_str(), nullptr, 0, 0);
    avio_closep(&pb);
    if (ret < 0 || !format) {
        why = "not a media file: " + avErrorText(ret);
        return false;
    }
    if (isRefusedDemuxer(format->name)) {
        why = std::string("refused input kind: ") + format->name;
        return false;
    }
    return true;
}

// True when the header alone told everything the engine uses about every
// stream, so reading ahead (avformat_find_stream_info) would add nothing.
bool headerIsComplete(const AVFormatContext* ctx)
{
    if (ctx->ctx_flags & AVFMTCTX_NOHEADER || ctx->nb_streams == 0)
        return false;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        const AVCodecParameters* par = st->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;   // data and subtitles play no part
        if (par->codec_id == AV_CODEC_ID_NONE || st->start_time == AV_NOPTS_VALUE)
            return false;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && (par->width <= 0 || par->height <= 0))
            return false;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO
            && (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0))
            return false;
    }
    return true;
}

// The container's first timestamp as avformat_find_stream_info() would give it.
int64_t earliestStart(const AVFormatContext* ctx)
{
    int64_t first = AV_NOPTS_VALUE;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        const AVMediaType type = st->codecpar->codec_type;
        if (st->start_time == AV_NOPTS_VALUE
            || (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO))
            continue;
        const int64_t t = av_rescale_q(st->start_time, st->time_base, AV_TIME_BASE_Q);
        if (first == AV_NOPTS_VALUE || t < first)
            first = t;
    }
    return first;
}

// How far openFormat reads: through the streams' first packets to learn
// them, the header alone where it tells everything, or the header alone
// with packets then read whole as stored (no parsers split or time them).
enum class Reading { Streams, Header, Stored };

bool openFormat(const std::string& url, const AVInputFormat* format,
                const std::atomic<bool>* cancel, InputContextPtr& out, std::string& why,
                Reading reading = Reading::Streams)
{
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx) {
        why = "out of memory";
        return false;
    }
    ctx->interrupt_callback = interruptFor(cancel);
    if (reading == Reading::Stored)
        ctx->flags |= AVFMT_FLAG_NOPARSE | AVFMT_FLAG_NOFILLIN;
    AvDict opts;
    opts.set("protocol_whitelist", "file");
    if (std::string_view(format->name) == "image2")
        opts.set("pattern_type", "none");   // the name is a file, not a sequence pattern
    int ret = avformat_open_input(&ctx, url.c_str(), format, opts.ptr());
    if (ret < 0) {   // ctx is freed on failure
        why = "cannot read: " + avErrorText(ret);
        return false;
    }
    out.reset(ctx);
    if (reading == Reading::Stored)
        return true;
    if (reading == Reading::Header && headerIsComplete(ctx)) {
        if (ctx->start_time == AV_NOPTS_VALUE)
            ctx->start_time = earliestStart(ctx);
        return true;
    }
    ret = avformat_find_stream_info(ctx, nullptr);
    if (ret < 0) {
        why = "cannot read streams: " + avErrorText(ret);
        return false;
    }
    return true;
}

bool decodable(const AVCodecParameters* par)
{
    return avcodec_find_decoder(par->codec_id) != nullptr;
}

bool listsStream(const AVProgram* program, int index)
{
    for (unsigned i = 0; i < program->nb_stream_indexes; ++i)
        if (int(program->stream_index[i]) == index)
            return true;
    return false;
}

// A broadcast multiplex: more than one of the file's programs holds streams.
bool severalPrograms(const AVFormatContext* ctx)
{
    unsigned holding = 0;
    for (unsigned i = 0; i < ctx->nb_programs; ++i)
        holding += ctx->programs[i]->nb_stream_indexes > 0 ? 1 : 0;
    return holding > 1;
}

// True when stream `index` belongs to programs of the file none of which
// holds stream `own` (each program of a broadcast multiplex runs on a clock
// of its own); false when `own` is in no program.
bool ofOtherProgram(const AVFormatContext* ctx, int own, int index)
{
    bool ownListed = false, listed = false;
    for (unsigned i = 0; i < ctx->nb_programs; ++i) {
        const bool hasOwn = listsStream(ctx->programs[i], own);
        const bool has = listsStream(ctx->programs[i], index);
        if (hasOwn && has)
            return false;
        ownListed = ownListed || hasOwn;
        listed = listed || has;
    }
    return ownListed && listed;
}

// The first usable sound of the chosen video's program; the first usable
// sound when there is no video.
int pickAudioStream(const AVFormatContext* ctx, int video)
{
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVCodecParameters* par = ctx->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO && par->sample_rate > 0
            && par->ch_layout.nb_channels > 0 && decodable(par) && !ofOtherProgram(ctx, video, int(i)))
            return int(i);
    }
    return -1;
}

// A broadcast multiplex may carry pictures alone in one program (a test
// card, a data service) and pictures with sound in others: the pictures of
// a program with sound of its own are preferred, the largest of those; with
// no such program, the largest pictures.
int pickVideoStream(const AVFormatContext* ctx)
{
    int best = -1, bestWithSound = -1;
    int64_t bestArea = 0, bestAreaWithSound = 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        const AVCodecParameters* par = st->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_VIDEO || (st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        if (par->width <= 0 || par->height <= 0 || !decodable(par))
            continue;
        const int64_t area = int64_t(par->width) * par->height;
        if (area > bestArea) {
            best = int(i);
            bestArea = area;
        }
        if (area > bestAreaWithSound && pickAudioStream(ctx, int(i)) >= 0) {
            bestWithSound = int(i);
            bestAreaWithSound = area;
        }
    }
    return bestWithSound >= 0 ? bestWithSound : best;
}

// Where the streams used start and end, in AV_TIME_BASE units, when the
// file carries several programs: the file's own start and length are those
// of all its programs, whose clocks may lie hours apart. False for a file
// of one program, or when the streams' times are not known.
bool usedStreamsSpan(const AVFormatContext* ctx, int video, int audio, int64_t& start, int64_t& end)
{
    if (!severalPrograms(ctx))
        return false;
    start = AV_NOPTS_VALUE;
    end = AV_NOPTS_VALUE;
    for (int index : {video, audio}) {
        if (index < 0)
            continue;
        const AVStream* st = ctx->streams[index];
        if (st->start_time == AV_NOPTS_VALUE)
            return false;
        const int64_t first = av_rescale_q(st->start_time, st->time_base, AV_TIME_BASE_Q);
        start = start == AV_NOPTS_VALUE ? first : std::min(start, first);
        if (st->duration > 0 && st->duration != AV_NOPTS_VALUE) {
            const int64_t last = av_rescale_q(st->start_time + st->duration, st->time_base, AV_TIME_BASE_Q);
            end = end == AV_NOPTS_VALUE ? last : std::max(end, last);
        }
    }
    return start != AV_NOPTS_VALUE;
}

// Leaves the programs that hold neither `video` nor `audio`, and their
// streams, unread, so that the reader neither parses nor keeps their packets
// (a transport stream's reader skips a left-out program's packets whole).
void discardOtherPrograms(AVFormatContext* ctx, int video, int audio)
{
    if (!severalPrograms(ctx))
        return;
    for (unsigned i = 0; i < ctx->nb_programs; ++i) {
        AVProgram* p = ctx->programs[i];
        if (!(video >= 0 && listsStream(p, video)) && !(audio >= 0 && listsStream(p, audio)))
            p->discard = AVDISCARD_ALL;
    }
    const int used = video >= 0 ? video : audio;
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        if (int(i) != video && int(i) != audio && ofOtherProgram(ctx, used, int(i)))
            ctx->streams[i]->discard = AVDISCARD_ALL;
}

// The length of a file's time line from `ctx->start_time`, by its container
// (with several programs, by the streams used).
double containerDuration(const AVFormatContext* ctx, int video, int audio)
{
    int64_t start = 0, end = 0;
    if (usedStreamsSpan(ctx, video, audio, start, end) && end != AV_NOPTS_VALUE
        && ctx->start_time != AV_NOPTS_VALUE)
        return double(end - ctx->start_time) / AV_TIME_BASE;
    if (ctx->duration > 0 && ctx->duration != AV_NOPTS_VALUE)
        return double(ctx->duration) / AV_TIME_BASE;
    double longest = 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (st->duration > 0 && st->duration != AV_NOPTS_VALUE)
            longest = std::max(longest, tsSeconds(st->duration, st->time_base));
    }
    return longest;
}

// A GIF is a still when it holds a single picture.
bool gifIsStill(const std::string& url, const AVInputFormat* format,
                const std::atomic<bool>* cancel, int stream)
{
    InputContextPtr ctx;
    std::string ignored;
    if (!openFormat(url, format, cancel, ctx, ignored))
        return true;
    PacketPtr pkt = makePacket();
    int frames = 0;
    while (frames < 2 && av_read_frame(ctx.get(), pkt.get()) >= 0) {
        frames += pkt->stream_index == stream ? 1 : 0;
        av_packet_unref(pkt.get());
    }
    return frames < 2;
}

// The end of the last picture or sound a stream holds in the file, reading
// its packets from the key packet at or before `lastWhole` (the last index
// entry whose bytes are all there) up to that entry. Pictures are shown in
// another order than they are stored, so the end is the latest presentation
// time of those packets, not the decode time of the first one missing;
// -1 when nothing was read.
double heldStreamEnd(const OpenedInput& input, int index, const AVIndexEntry& lastWhole)
{
    AVFormatContext* ctx = input.format.get();
    const AVStream* st = ctx->streams[index];
    if (av_seek_frame(ctx, index, lastWhole.timestamp, AVSEEK_FLAG_BACKWARD) < 0)
        return -1;
    PacketPtr pkt = makePacket();
    double end = -1;
    while (pkt && av_read_frame(ctx, pkt.get()) >= 0) {
        const bool mine = pkt->stream_index == index;
        const int64_t pos = pkt->pos;
        double packetEnd = 0;
        if (mine && pos >= 0 && pos <= lastWhole.pos
            && packetEndSeconds(pkt.get(), st, input.startTime, packetEnd))
            end = std::max(end, packetEnd);
        av_packet_unref(pkt.get());
        if (mine && pos >= lastWhole.pos)
            break;
    }
    return end;
}

// Seconds from the file's start to the end of what is wholly inside the
// file, from the packet index of containers that hold one (MP4, MOV ...);
// -1 when there is none or every packet is there.
double indexedEnd(const OpenedInput& input, int64_t fileSize)
{
    double end = -1;
    for (int index : {input.videoStream, input.audioStream}) {
        if (index < 0)
            continue;
        AVStream* st = input.format->streams[index];
        const int count = avformat_index_get_entries_count(st);
        if (count <= 0)
            return -1;
        // Entries are in file order: find the last whose bytes are all there.
        int lo = 0, hi = count - 1, last = -1;
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            const AVIndexEntry* e = avformat_index_get_entry(st, mid);
            if (e && e->pos + e->size <= fileSize) {
                last = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (last == count - 1)
            return -1;   // every packet is there: the header tells the truth
        if (last < 0)
            continue;
        const AVIndexEntry lastWhole = *avformat_index_get_entry(st, last);
        double held = heldStreamEnd(input, index, lastWhole);
        if (held < 0) {   // unreadable there: the packet after the last held one starts the gap
            const AVIndexEntry* next = avformat_index_get_entry(st, last + 1);
            held = tsSeconds(next->timestamp, st->time_base, input.startTime);
        }
        end = std::max(end, held);
    }
    return end;
}

// Where a stream's samples end by its sample tables, for containers whose
// overall length may claim more (or count from a time before the first
// sample); -1 when a stream's length is unknown.
double sampleTablesEnd(const OpenedInput& input)
{
    double end = -1;
    for (int index : {input.videoStream, input.audioStream}) {
        if (index < 0)
            continue;
        const AVStream* st = input.format->streams[index];
        if (st->duration <= 0 || st->duration == AV_NOPTS_VALUE)
            return -1;
        const int64_t first = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        end = std::max(end, tsSeconds(first + st->duration, st->time_base, input.startTime));
    }
    return end;
}

// Reading a whole file's packets to learn its length stops past this size:
// the caller would wait too long.
constexpr int64_t kMostBytesRead = int64_t(256) << 20;

// The end of the last packet read from where the file is now, reading up
// to byte `stopAt`; -1 when none was found. Samples a packet marks to be
// dropped at its end (an encoder's padding) do not count, but for Ogg,
// whose packet times come from granule positions that leave them out already.
// `untimed`, when given, tells whether the packet that ends last carries no
// length of its own (its end is then only where it starts).
double packetsEnd(const OpenedInput& input, int64_t stopAt, bool* untimed = nullptr)
{
    AVFormatContext* ctx = input.format.get();
    const bool paddingTimed = std::string_view(ctx->iformat->name) != "ogg";
    PacketPtr pkt = makePacket();
    double end = -1;
    // A picture with a decode time alone (a program stream's parser times
    // them so) is shown as many pictures after it as the decoder holds back.
    while (pkt && readPacket(input, pkt.get()) >= 0) {
        const int i = pkt->stream_index;
        if (i == input.videoStream && pkt->pts == AV_NOPTS_VALUE && pkt->dts != AV_NOPTS_VALUE)
            pkt->pts = pkt->dts + int64_t(ctx->streams[i]->codecpar->video_delay) * pkt->duration;
        double packetEnd = 0;
        if ((i == input.videoStream || i == input.audioStream)
            && packetEndSeconds(pkt.get(), ctx->streams[i], input.startTime, packetEnd)) {
            const AVStream* st = ctx->streams[i];
            size_t size = 0;
            const uint8_t* skip = av_packet_get_side_data(pkt.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
            if (paddingTimed && skip && size >= 8 && st->codecpar->sample_rate > 0)
                packetEnd -= double(AV_RL32(skip + 4)) / st->codecpar->sample_rate;
            if (packetEnd >= end) {
                end = packetEnd;
                if (untimed)
                    *untimed = pkt->duration <= 0;
            }
        }
        av_packet_unref(pkt.get());
        if (avio_tell(ctx->pb) > stopAt)
            return -1;
    }
    return end;
}

// The end of a whole file's packets, read from its start in a reader of
// its own (one that has read elsewhere does not always find the first
// packets again); -1 when none was found.
double packetsEndFromStart(const OpenedInput& input)
{
    const AVFormatContext* ctx = input.format.get();
    OpenedInput again;
    std::string ignored;
    if (!ctx->url || !openFormat(ctx->url, ctx->iformat, nullptr, again.format, ignored))
        return -1;
    // The same file read the same way numbers its streams the same.
    const AVFormatContext* other = again.format.get();
    for (int index : {input.videoStream, input.audioStream}) {
        if (index >= 0
            && (unsigned(index) >= other->nb_streams
                || other->streams[index]->codecpar->codec_type != ctx->streams[index]->codecpar->codec_type))
            return -1;
    }
    again.videoStream = input.videoStream;
    again.audioStream = input.audioStream;
    again.startTime = input.startTime;
    again.timeRuns = input.timeRuns;
    again.unreadTimes = input.unreadTimes;
    return packetsEnd(again, kMostBytesRead);
}

// The end of the last packet in the file's last stretch, for containers
// whose packets carry their own times; -1 when none was found. A reader
// set down inside the stretch picks up at its next packet or cluster, so
// when a cluster longer than the stretch hides every packet the stretch
// grows; a small file is read whole from its start, in a reader of its
// own, wherever this one stands.
double lastPacketEnd(const OpenedInput& input, int64_t fileSize)
{
    constexpr int64_t kFirstTail = int64_t(2) << 20;
    constexpr int64_t kMostTail = int64_t(128) << 20;
    AVFormatContext* ctx = input.format.get();
    if (fileSize <= kFirstTail)
        return packetsEndFromStart(input);
    for (int64_t tail = kFirstTail; tail < fileSize && tail <= kMostTail; tail *= 8) {
        if (avformat_seek_file(ctx, -1, INT64_MIN, fileSize - tail, INT64_MAX, AVSEEK_FLAG_BYTE) < 0)
            break;
        const double end = packetsEnd(input, INT64_MAX);
        if (end >= 0)
            return end;
    }
    return fileSize <= kMostBytesRead ? packetsEndFromStart(input) : -1;
}

// An AVI whose index is missing (a file cut short loses it: it comes last)
// has a length guessed from its size. Its packets are timed by counting
// them, so they are read through from the start; files past a size where
// that would keep the caller waiting keep the guess. -1 when the index is
// there (the header tells the truth) or nothing was learnt.
double unindexedAviEnd(const OpenedInput& input)
{
    if (input.videoStream < 0)
        return -1;   // sound chunks are not counted in frames: nothing to compare
    const AVStream* st = input.format->streams[input.videoStream];
    if (st->nb_frames <= 0 || avformat_index_get_entries_count(st) >= st->nb_frames)
        return -1;
    return packetsEnd(input, kMostBytesRead);
}

// An AVI of sound alone lasts until its last sound packet: its header's
// count of the sound can be far off either way (ADPCM's by a factor, PCM's
// by a little), while its packets are timed by counting them. With an index whose last
// entry is in the file, only the packets from that entry on are read; a file
// without one (cut short) is read through from its start, within the same
// bound as a video whose index is missing. -1 when nothing was learnt.
double aviSoundEnd(const OpenedInput& input, int64_t fileSize)
{
    AVFormatContext* ctx = input.format.get();
    AVStream* st = ctx->streams[input.audioStream];
    const int count = avformat_index_get_entries_count(st);
    if (count <= 0)
        return packetsEnd(input, kMostBytesRead);
    const AVIndexEntry* last = avformat_index_get_entry(st, count - 1);
    if (!last || last->pos + last->size > fileSize
        || av_seek_frame(ctx, input.audioStream, last->timestamp, AVSEEK_FLAG_BACKWARD) < 0)
        return packetsEndFromStart(input);
    const double end = packetsEnd(input, INT64_MAX);
    return end >= 0 ? end : packetsEndFromStart(input);
}

// Matroska and WebM written to a pipe or as a live stream carry no length
// in their header: it is measured from their last packets, within the same
// bounds as a claimed length is checked. 0 when it cannot be.
double unclaimedLength(OpenedInput& input)
{
    AVFormatContext* ctx = input.format.get();
    if (!ctx->pb || std::string_view(ctx->iformat->name) != "matroska,webm")
        return 0;
    const int64_t fileSize = avio_size(ctx->pb);
    return fileSize > 0 ? std::max(0.0, lastPacketEnd(input, fileSize)) : 0;
}

// A decoder for a file's sound stream `st`; null when it cannot be opened.
CodecContextPtr openSoundDecoder(const AVStream* st)
{
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    CodecContextPtr dec(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!dec || avcodec_parameters_to_context(dec.get(), st->codecpar) < 0)
        return nullptr;
    dec->pkt_timebase = st->time_base;
    if (avcodec_open2(dec.get(), codec, nullptr) < 0)
        return nullptr;
    return dec;
}

// Decodes stream `index` from where the reader stands to the file's end,
// handing each frame to `onFrame` with the time of the packet whose
// sending gave it (AV_NOPTS_VALUE when not known). False when no packet or
// frame could be made.
template <typename OnFrame>
bool decodeToEnd(AVFormatContext* ctx, AVCodecContext* dec, int index, OnFrame onFrame)
{
    PacketPtr pkt = makePacket();
    FramePtr frame = makeFrame();
    if (!pkt || !frame)
        return false;
    bool eof = false;
    int64_t sentPts = AV_NOPTS_VALUE;
    for (;;) {
        const int ret = avcodec_receive_frame(dec, frame.get());
        if (ret == 0) {
            onFrame(frame.get(), sentPts);
            sentPts = AV_NOPTS_VALUE;
            av_frame_unref(frame.get());
            continue;
        }
        if (ret != AVERROR(EAGAIN) || eof)
            break;
        if (av_read_frame(ctx, pkt.get()) < 0) {
            eof = true;
            avcodec_send_packet(dec, nullptr);
            continue;
        }
        if (pkt->stream_index == index && avcodec_send_packet(dec, pkt.get()) == 0)
            sentPts = pkt->pts;
        av_packet_unref(pkt.get());
    }
    return true;
}

// Where the sound of a file timed by its packets ends on its time line, as
// its decoder gives it from `from` seconds on: a decoder may give its
// frames later than their packets' times (WMA's by two frames), so that the
// last samples lie past the last packet's end. -1 when nothing was decoded.
double decodedSoundEnd(OpenedInput& input, double from)
{
    AVFormatContext* ctx = input.format.get();
    const int index = input.audioStream;
    const AVStream* st = ctx->streams[index];
    CodecContextPtr dec = openSoundDecoder(st);
    if (!dec)
        return -1;
    const int64_t at = int64_t(std::floor((from + input.startTime) / av_q2d(st->time_base)));
    if (av_seek_frame(ctx, index, at, AVSEEK_FLAG_BACKWARD) < 0)
        return -1;
    const int64_t origin = ctx->start_time != AV_NOPTS_VALUE
        ? av_rescale_q(ctx->start_time, AV_TIME_BASE_Q, st->time_base) : 0;
    SoundClock clock(st->time_base, origin);
    double end = -1;
    decodeToEnd(ctx, dec.get(), index, [&](const AVFrame* f, int64_t sentPts) {
        if (f->sample_rate > 0 && f->nb_samples > 0) {
            const int64_t ts = f->pts != AV_NOPTS_VALUE ? f->pts : sentPts;
            const int64_t first = clock.place(ts, f->nb_samples, f->sample_rate, 0);
            end = double(first + f->nb_samples) / f->sample_rate;
        }
    });
    return end;
}

// Where the data of a plain sound file start: the first sound packet's
// place in the file; -1 when unknown. The reader is left past that packet.
int64_t soundDataStart(const OpenedInput& input)
{
    PacketPtr pkt = makePacket();
    while (pkt && av_read_frame(input.format.get(), pkt.get()) >= 0) {
        const bool mine = pkt->stream_index == input.audioStream;
        const int64_t pos = pkt->pos;
        av_packet_unref(pkt.get());
        if (mine)
            return pos;
    }
    return -1;
}

// The samples decoded from byte `from` of a file to its end, the reader
// set down there; -1 when it cannot be.
int64_t samplesFromByte(OpenedInput& input, int64_t from)
{
    AVFormatContext* ctx = input.format.get();
    const int index = input.audioStream;
    CodecContextPtr dec = openSoundDecoder(ctx->streams[index]);
    if (!dec || avformat_seek_file(ctx, index, from, from, from, AVSEEK_FLAG_BYTE) < 0)
        return -1;
    int64_t samples = 0;
    if (!decodeToEnd(ctx, dec.get(), index, [&](const AVFrame* f, int64_t) { samples += f->nb_samples; }))
        return -1;
    return samples;
}

// Plain sound files, whose packets are timed by counting them.
//
// Sound of a fixed size per block (PCM, ADPCM) lasts the blocks its data
// hold, counted from where its data start: the header's bytes are no sound,
// and neither its size of the data nor its bit rate need be right (a
// recorder that stopped short writes 0 or more than the file holds; some
// encoders write a bit rate they did not keep to). A last block cut short
// holds no whole PCM sample, while ADPCM's decoder takes what it can from
// it, so that is decoded.
//
// Other sound is read through from the start: a header's frame count can
// claim more than the data holds, and a bit rate says little about
// variable-rate sound. Where the last packet carries no length (ALAC in
// CAF), it lasts what its decoder makes of it.
double soundDataEnd(OpenedInput& input, int64_t fileSize)
{
    const AVStream* st = input.format->streams[input.audioStream];
    AVCodecParameters* par = st->codecpar;
    const int bits = av_get_bits_per_sample(par->codec_id);
    const bool wholeBytes = bits > 0 && bits % 8 == 0;   // PCM: a block is one sample of each channel
    const int block = wholeBytes ? bits / 8 * par->ch_layout.nb_channels : par->block_align;
    const int blockSamples = bits > 0 && block > 0 ? av_get_audio_frame_duration2(par, block) : 0;
    const int64_t start = blockSamples > 0 ? soundDataStart(input) : -1;
    if (start >= 0 && start < fileSize) {
        const int64_t whole = (fileSize - start) / block;
        int64_t samples = whole * blockSamples;
        if ((fileSize - start) % block != 0 && !wholeBytes)
            samples += std::max<int64_t>(0, samplesFromByte(input, start + whole * block));
        return double(samples) / par->sample_rate;
    }
    if (bits > 0 && par->bit_rate > 0)
        return double(fileSize) * 8 / double(par->bit_rate);
    if (fileSize > kMostBytesRead)
        return -1;
    bool untimed = false;
    const double end = packetsEnd(input, INT64_MAX, &untimed);
    if (end >= 0 && untimed) {
        constexpr double kLastPacketsFrom = 1.0;
        const double decoded = decodedSoundEnd(input, std::max(0.0, end - kLastPacketsFrom));
        if (decoded > end)
            return decoded;
    }
    return end;
}

// Reads `input` on the joined time line of `runs`, which starts with its
// first time that is no damage.
void useTimeRuns(OpenedInput& input, std::shared_ptr<const TimeRuns> runs)
{
    if (runs->plain) {   // its times stand as they are
        input.unreadTimes = std::move(runs);
        restartRuns(input);
        return;
    }
    AVFormatContext* ctx = input.format.get();
    int64_t start = av_rescale_q(runs->start, runs->timeBase, AV_TIME_BASE_Q);
    // Ogg times a part's first packet from the samples its decoder drops
    // before the first one kept (Opus's pre-skip, Vorbis's first block), and
    // starts the file at that one, as a decode from its start places it.
    constexpr int64_t kMostDropped = AV_TIME_BASE / 10;
    if (std::string_view(ctx->iformat->name) == "ogg" && ctx->start_time != AV_NOPTS_VALUE
        && ctx->start_time > start && ctx->start_time - start <= kMostDropped)
        start = ctx->start_time;
    input.timeRuns = std::move(runs);
    input.startTime = double(start) / AV_TIME_BASE;
    ctx->start_time = start;
    restartRuns(input);
}

// How long the data of an opened file really lasts, from its first
// timestamp: its header's claim, unless the data end sooner, or unless the
// claim is only an estimate from the file's size and bit rate.
double heldDuration(OpenedInput& input)
{
    AVFormatContext* ctx = input.format.get();
    const double claimed = input.duration;
    if (input.still || !ctx->pb)
        return claimed;
    const int64_t fileSize = avio_size(ctx->pb);
    const std::string_view kind(ctx->iformat->name);
    if (input.timeRuns && fileSize > 0) {
        // Its times jump: it lasts until its last packets end on the joined time line.
        const double end = lastPacketEnd(input, fileSize);
        return end > 0 ? end : claimed;
    }
    if (ctx->duration_estimation_method == AVFMT_DURATION_FROM_PTS) {
        // Measured from the last packets' showing times. A program stream
        // times only the pictures that start one of its packets: small
        // pictures after the last of those carry a decoding time alone.
        if (kind == "mpeg" && fileSize > 0)
            return std::max(claimed, lastPacketEnd(input, fileSize));
        return claimed;
    }
    if (fileSize <= 0)
        return claimed;
    double held = -1;
    bool counted = false;   // held is what the packets hold, longer or shorter than the claim
    if (input.measured) {
        // measured from the last packets when opened
    } else if (kind.find("mov") != std::string_view::npos) {
        held = indexedEnd(input, fileSize);
        if (held < 0)
            held = sampleTablesEnd(input);
    } else if (kind == "matroska,webm" || kind == "flv" || kind == "nut" || kind == "asf"
               || kind == "ogg" || kind == "flac") {
        held = lastPacketEnd(input, fileSize);
    } else if (kind == "avi" && input.videoStream < 0) {
        held = aviSoundEnd(input, fileSize);
        counted = true;
    } else if (kind == "avi") {
        held = unindexedAviEnd(input);
    } else if (input.videoStream < 0) {
        held = soundDataEnd(input, fileSize);
    }
    const bool estimated = counted || ctx->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    double length = held > 0 && (held < claimed || estimated) ? held : claimed;
    // Sound timed in milliseconds plays on past its last packet by its
    // decoder's delay: the file lasts until its last sample.
    constexpr double kSoundTail = 2.0;
    constexpr double kMostDelay = 0.5;
    if (input.audioStream >= 0 && length > 0
        && (kind == "matroska,webm" || kind == "asf" || kind == "flv" || kind == "nut")) {
        const double sound = decodedSoundEnd(input, std::max(0.0, length - kSoundTail));
        if (sound > length && sound < length + kMostDelay)
            length = sound;
    }
    return length;
}

} // namespace

int coverArtStream(const AVFormatContext* ctx)
{
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if ((st->disposition & AV_DISPOSITION_ATTACHED_PIC) && st->attached_pic.size > 0
            && st->codecpar->width > 0 && st->codecpar->height > 0 && decodable(st->codecpar))
            return int(i);
    }
    return -1;
}

bool isHeaderPacket(const AVCodecParameters* par, const AVPacket* pkt)
{
    const auto starts = [pkt](size_t at, std::string_view word) {
        return pkt->data && size_t(pkt->size) >= at + word.size()
            && std::memcmp(pkt->data + at, word.data(), word.size()) == 0;
    };
    switch (par->codec_id) {
    case AV_CODEC_ID_OPUS:
        return starts(0, "OpusHead") || starts(0, "OpusTags");
    case AV_CODEC_ID_VORBIS:   // headers are odd-numbered types; sound packets start with a 0 bit
        return pkt->size > 0 && (pkt->data[0] & 1) && starts(1, "vorbis");
    case AV_CODEC_ID_THEORA:   // headers have the top bit set
        return pkt->size > 0 && (pkt->data[0] & 0x80) && starts(1, "theora");
    default:
        return false;
    }
}

Orientation streamOrientation(const AVStream* st)
{
    Orientation o;
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t))
        return o;
    int32_t m[9];
    std::memcpy(m, data, sizeof(m));
    // The matrix maps a stored pixel (x, y) to the shown (m0 x + m3 y, m1 x + m4 y).
    const int64_t straight = std::llabs(int64_t(m[0])) + std::llabs(int64_t(m[4]));
    const int64_t turned = std::llabs(int64_t(m[1])) + std::llabs(int64_t(m[3]));
    if (straight == 0 && turned == 0)
        return o;
    if (straight >= turned) {
        o.a = m[0] < 0 ? -1 : 1;
        o.d = m[4] < 0 ? -1 : 1;
        o.b = o.c = 0;
    } else {
        o.a = o.d = 0;
        o.b = m[3] > 0 ? 1 : -1;
        o.c = m[1] > 0 ? 1 : -1;
    }
    return o;
}

namespace {

// Where the time line of a file opened with find_stream_info starts, in
// AV_TIME_BASE units: its first timestamp, unless that is the time of sound
// samples its decoder drops. Ogg and MP4 mark an Opus or AAC stream's
// leading samples on its first packet, and its start counts from the first
// one kept; Matroska keeps an Opus stream's pre-skip (its CodecDelay) as
// the codec's own, so that its first block is timed before the first
// sample played (-7 ms), and its sound would start that much late. There
// the sound starts where its decoder times its first sample, as players
// start it; pictures before that start the time line. A file of several
// programs starts where the streams used start.
int64_t timeLineStart(const AVFormatContext* ctx, int videoStream, int audioStream)
{
    int64_t start = ctx->start_time, end = 0;
    if (usedStreamsSpan(ctx, videoStream, audioStream, start, end))
        return start;
    if (start == AV_NOPTS_VALUE || audioStream < 0
        || std::string_view(ctx->iformat->name) != "matroska,webm")
        return start;
    const AVStream* st = ctx->streams[audioStream];
    const AVCodecParameters* par = st->codecpar;
    if (par->initial_padding <= 0 || st->start_time == AV_NOPTS_VALUE
        || av_rescale_q(st->start_time, st->time_base, AV_TIME_BASE_Q) != start)
        return start;   // the sound is not what starts the file
    // The pre-skip counts samples at the decoder's rate, 48 kHz for Opus.
    const int rate = par->codec_id == AV_CODEC_ID_OPUS ? 48000 : par->sample_rate;
    if (rate <= 0)
        return start;
    const int64_t skipped = av_rescale_q(par->initial_padding, AVRational{1, rate}, st->time_base);
    int64_t first = av_rescale_q(st->start_time + skipped, st->time_base, AV_TIME_BASE_Q);
    if (videoStream >= 0) {
        const AVStream* v = ctx->streams[videoStream];
        if (v->start_time != AV_NOPTS_VALUE)
            first = std::min(first, av_rescale_q(v->start_time, v->time_base, AV_TIME_BASE_Q));
    }
    return std::max(start, first);
}

} // namespace

bool openMediaInput(const std::string& path, OpenedInput& input, std::string& why,
                    const std::atomic<bool>* cancel, const MediaInfo* known, bool soundAlone)
{
    input = OpenedInput{};
    std::string url;
    const AVInputFormat* format = nullptr;
    if (!localFileUrl(path, url, why) || !probeFormat(url, cancel, format, why))
        return false;
    // Pictures and GIFs are told apart by reading them: always read ahead.
    const std::string_view kind(format->name);
    const bool headerOnly = known && known->usable && !known->still && kind != "gif"
        && !isImageDemuxer(format);
    const Reading reading = headerOnly ? Reading::Header : Reading::Streams;
    if (!openFormat(url, format, cancel, input.format, why, reading))
        return false;
    AVFormatContext* ctx = input.format.get();
    input.videoStream = pickVideoStream(ctx);
    input.audioStream = pickAudioStream(ctx, input.videoStream);
    // What was learnt of the file (its length, where its times jump) is of
    // its pictures' program; sound of another program has its own.
    bool otherProgram = false;
    if (soundAlone && input.audioStream < 0 && input.videoStream >= 0) {
        const int elsewhere = pickAudioStream(ctx, -1);
        if (elsewhere >= 0) {
            input.videoStream = -1;
            input.audioStream = elsewhere;
            otherProgram = true;
        }
    }
    if (input.videoStream < 0 && input.audioStream < 0) {
        why = "no decodable audio or video";
        return false;
    }
    if (input.audioStream >= 0) {
        const int rate = ctx->streams[input.audioStream]->codecpar->sample_rate;
        if (rate < kLowestSampleRate) {
            why = "the sound's sample rate of " + std::to_string(rate)
                + " Hz is not usable (the file is damaged or its header is wrong)";
            return false;
        }
    }
    discardOtherPrograms(ctx, input.videoStream, input.audioStream);
    ctx->start_time = timeLineStart(ctx, input.videoStream, input.audioStream);
    input.startTime = ctx->start_time != AV_NOPTS_VALUE ? double(ctx->start_time) / AV_TIME_BASE : 0;
    input.duration = headerOnly && !otherProgram
        ? known->duration : containerDuration(ctx, input.videoStream, input.audioStream);
    if (input.videoStream >= 0) {
        if (isImageDemuxer(ctx->iformat))
            input.still = true;
        else if (std::string_view(ctx->iformat->name) == "gif")
            input.still = input.duration <= 0 || gifIsStill(url, format, cancel, input.videoStream);
    }
    if (known && known->timeRuns && !otherProgram)
        useTimeRuns(input, known->timeRuns);
    if (input.still) {
        input.duration = kStillDuration;
        input.audioStream = -1;
        input.startTime = 0;
    }
    if (!(input.duration > 0) && known && known->usable && !otherProgram) {
        input.duration = known->duration;   // measured when the file was probed
    } else if (!(input.duration > 0)) {
        input.duration = unclaimedLength(input);
        input.measured = input.duration > 0;
    }
    // A file whose times are read whole (see TimeRuns.h) is measured on its
    // joined time line when it is probed: a damaged first time leaves its
    // container no length of its own.
    if (!(input.duration > 0) && !(!known && readsTimeRuns(input))) {
        why = "no usable length";
        return false;
    }
    return true;
}

bool openStoredPackets(const OpenedInput& input, InputContextPtr& out)
{
    const AVFormatContext* opened = input.format.get();
    std::string ignored;
    return opened && opened->url
        && openFormat(opened->url, opened->iformat, nullptr, out, ignored, Reading::Stored);
}

namespace {

// Times a sound packet by the samples counted since the start of the run of
// times the demuxer added up (see readPacket). A time that does not go on
// from the packet before by its length (a time the container stores, a
// seek, a jump) starts a new run.
void countSoundTimes(const OpenedInput& input, AVPacket* pkt)
{
    const AVStream* st = input.format->streams[pkt->stream_index];
    const AVRational tb = st->time_base;
    const int rate = st->codecpar->sample_rate;
    AddedSoundTimes& run = input.addedSoundTimes;
    if (rate <= 0 || tb.num <= 0 || tb.den <= 0 || int64_t(tb.num) * rate * 2 > tb.den
        || pkt->pts == AV_NOPTS_VALUE || pkt->duration <= 0 || pkt->duration > INT32_MAX) {
        run = AddedSoundTimes{};
        return;
    }
    if (run.from == AV_NOPTS_VALUE || pkt->pts != run.next) {
        run.from = pkt->pts;
        run.samples = 0;
    }
    run.next = pkt->pts + pkt->duration;
    const int64_t unitsPerRate = int64_t(tb.num) * rate;
    const int64_t samples = av_rescale(pkt->duration, unitsPerRate, tb.den);
    const int64_t at = run.from + av_rescale(run.samples, tb.den, unitsPerRate);
    run.samples += samples;
    const int64_t end = run.from + av_rescale(run.samples, tb.den, unitsPerRate);
    if (pkt->dts == pkt->pts)
        pkt->dts = at;
    pkt->pts = at;
    pkt->duration = end - at;
}

} // namespace

int readPacket(const OpenedInput& input, AVPacket* pkt)
{
    const int ret = av_read_frame(input.format.get(), pkt);
    if (ret >= 0 && (input.timeRuns || input.unreadTimes))
        placeInRun(input, pkt);
    else if (ret >= 0 && pkt->stream_index == input.audioStream)
        countSoundTimes(input, pkt);
    return ret;
}

int64_t SoundClock::place(int64_t ts, int n, int rate, int64_t otherwise)
{
    int64_t first = m_next;
    int64_t timedEnd = m_timedEnd;
    if (rate != m_rate) {   // the rate changed: count on in the new one
        if (first != AV_NOPTS_VALUE)
            first = av_rescale(first, rate, m_rate);
        if (timedEnd != AV_NOPTS_VALUE)
            timedEnd = av_rescale(timedEnd, rate, m_rate);
    }
    m_rate = rate;
    // Farther from the origin than any sound lasts (centuries at the
    // highest rates): a damaged time, taken for none.
    constexpr int64_t kFarthest = int64_t(1) << 52;
    constexpr int64_t kLargestTime = int64_t(1) << 62;   // keeps ts - origin in range
    int64_t placed = AV_NOPTS_VALUE;
    if (ts != AV_NOPTS_VALUE && ts > -kLargestTime && ts < kLargestTime && m_origin > -kLargestTime
        && m_origin < kLargestTime) {
        placed = av_rescale(ts - m_origin, int64_t(m_timeBase.num) * rate, m_timeBase.den);
        if (placed <= -kFarthest || placed >= kFarthest)
            placed = AV_NOPTS_VALUE;
    }
    if (placed != AV_NOPTS_VALUE) {
        const int64_t precision = av_rescale(m_timeBase.num, rate, m_timeBase.den) + 1;
        const auto near = [&](int64_t at) { return at != AV_NOPTS_VALUE && std::llabs(placed - at) <= precision; };
        if (!near(first) && !near(timedEnd))
            first = placed;
        m_timedEnd = placed + n;
    } else {
        if (first == AV_NOPTS_VALUE)
            first = otherwise;
        // An untimed frame: the next time is judged against this one's end.
        m_timedEnd = timedEnd != AV_NOPTS_VALUE ? timedEnd + n : AV_NOPTS_VALUE;
    }
    m_next = first + n;
    return first;
}

namespace {

// Identifies one version of one file.
using FileKey = std::tuple<std::string, dev_t, ino_t, off_t, int64_t, int64_t>;

bool fileKey(const std::string& path, FileKey& key)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(path), ec);
    key = FileKey{ec ? path : absolute.string(), st.st_dev, st.st_ino, st.st_size,
                  ns(st.st_mtim), ns(st.st_ctim)};
    return true;
}

// A header's rate at least this many times the stream's average is its
// clock's, not its pictures' (a phone's variable-rate clip says 120 or 90000
// and holds some 30 pictures a second).
constexpr double kClockRateFactor = 1.5;
// Pictures whose spacing the check below reads.
constexpr int kSpacingPictures = 48;

// The middle spacing of the first pictures of `stream` (seconds), read
// from the file's start in a reader of its own; 0 when too few carry times.
double typicalPictureSpacing(const AVFormatContext* ctx, int stream)
{
    InputContextPtr again;
    std::string ignored;
    if (!ctx->url || !openFormat(ctx->url, ctx->iformat, nullptr, again, ignored, Reading::Header)
        || unsigned(stream) >= again->nb_streams)
        return 0;
    const AVStream* st = again->streams[stream];
    std::vector<int64_t> times;
    PacketPtr pkt = makePacket();
    for (int read = 0; pkt && int(times.size()) < kSpacingPictures && read < 8 * kSpacingPictures
                       && av_read_frame(again.get(), pkt.get()) >= 0;
         ++read) {
        const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        if (pkt->stream_index == stream && ts != AV_NOPTS_VALUE)
            times.push_back(ts);
        av_packet_unref(pkt.get());
    }
    if (times.size() < 8)
        return 0;
    std::sort(times.begin(), times.end());
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < times.size(); ++i)
        gaps.push_back(times[i] - times[i - 1]);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return double(gaps[gaps.size() / 2]) * av_q2d(st->time_base);
}

// `rate` on the nearest common picture rate within 1 %, else as it is
// (with a denominator of at most 1000).
AVRational commonRate(AVRational rate)
{
    static const AVRational kCommon[] = {{15, 1},    {24000, 1001}, {24, 1}, {25, 1},
                                         {30000, 1001}, {30, 1},    {48, 1}, {50, 1},
                                         {60000, 1001}, {60, 1}};
    const double fps = av_q2d(rate);
    const AVRational* nearest = nullptr;
    for (const AVRational& r : kCommon)
        if (std::fabs(av_q2d(r) / fps - 1) <= 0.01
            && (!nearest || std::fabs(av_q2d(r) - fps) < std::fabs(av_q2d(*nearest) - fps)))
            nearest = &r;
    return nearest ? *nearest : av_d2q(fps, 1000);
}

// The rate at which a stream's pictures come: FFmpeg's guess, unless the
// header's rate is its clock's and the pictures, by their times, come at
// the stream's average rate or near it; then that average.
AVRational pictureRate(AVFormatContext* ctx, int stream)
{
    AVStream* st = ctx->streams[stream];
    const AVRational guessed = av_guess_frame_rate(ctx, st, nullptr);
    const AVRational average = st->avg_frame_rate;
    if (guessed.num <= 0 || guessed.den <= 0 || average.num <= 0 || average.den <= 0
        || av_q2d(average) < 1 || av_q2d(guessed) < kClockRateFactor * av_q2d(average))
        return guessed;
    // A clip at the header's rate that pauses (a screen recording) has a
    // low average too, but its pictures come at the header's rate.
    const double spacing = typicalPictureSpacing(ctx, stream);
    if (spacing > 0 && spacing * av_q2d(guessed) < kClockRateFactor)
        return guessed;
    return commonRate(average);
}

MediaInfo probeUncached(const std::string& path)
{
    MediaInfo info;
    OpenedInput input;
    if (!openMediaInput(path, input, info.why))
        return info;
    info.timeRuns = findTimeRuns(input);
    if (info.timeRuns)
        useTimeRuns(input, info.timeRuns);
    info.duration = heldDuration(input);
    if (!(info.duration > 0)) {
        info.why = "no usable length";
        return info;
    }
    info.usable = true;
    info.still = input.still;
    // Pictures without sound of their own beside another program's sound:
    // that sound is what the file holds for sound alone.
    info.hasAudio = input.audioStream >= 0
        || (input.videoStream >= 0 && pickAudioStream(input.format.get(), -1) >= 0);
    info.coverArt = input.videoStream < 0 && coverArtStream(input.format.get()) >= 0;
    if (input.videoStream >= 0) {
        AVStream* st = input.format->streams[input.videoStream];
        info.hasVideo = true;
        info.width = st->codecpar->width;
        info.height = st->codecpar->height;
        info.sampleAspect = av_guess_sample_aspect_ratio(input.format.get(), st, nullptr);
        info.orientation = streamOrientation(st);
        if (info.orientation.swapsSides()) {
            std::swap(info.width, info.height);
            if (info.sampleAspect.num > 0)
                info.sampleAspect = av_inv_q(info.sampleAspect);
        }
        if (!input.still) {
            const AVRational rate = pictureRate(input.format.get(), input.videoStream);
            if (rate.num > 0 && rate.den > 0)
                info.frameRate = rate;
        }
    }
    return info;
}

std::mutex g_probedMutex;
std::map<FileKey, MediaInfo> g_probed;
constexpr size_t kProbedKept = 64;

} // namespace

bool probeRemembered(const std::string& path)
{
    FileKey key;
    if (!fileKey(path, key))
        return false;
    std::lock_guard lock(g_probedMutex);
    return g_probed.count(key) != 0;
}

MediaInfo probeMedia(const std::string& path)
{
    FileKey key;
    if (!fileKey(path, key))
        return probeUncached(path);
    {
        std::lock_guard lock(g_probedMutex);
        auto it = g_probed.find(key);
        if (it != g_probed.end())
            return it->second;
    }
    MediaInfo info = probeUncached(path);
    if (!info.usable)
        return info;   // a file being written may become usable
    std::lock_guard lock(g_probedMutex);
    if (g_probed.size() >= kProbedKept)
        g_probed.clear();
    g_probed.emplace(std::move(key), info);
    return info;
}
