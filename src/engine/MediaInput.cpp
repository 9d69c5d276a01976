/*
 * Opens local media files for decoding and caches what they contain. openMediaInput checks the
 * path, probes the format through the file protocol only, refuses demuxers that open other inputs,
 * and opens the file. It skips the stream-info read-ahead when earlier MediaInfo says the header
 * is enough. It then picks streams and settles still-picture status and duration. The optional
 * cancel flag reaches FFmpeg through an interrupt callback. probeMedia wraps this with a
 * process-wide cache guarded by one mutex and keyed by file identity, size and times.
 */
#include "MediaInput.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// Demuxers that open further files or addresses named inside the input.
constexpr std::array<std::string_view, 12> kRefusedDemuxers = {
    "concat", "hls", "applehttp", "dash", "imf", "sdp", "rtsp", "rtp",
    "avisynth", "vapoursynth", "webm_dash_manifest", "ffmetadata"};

// Example: "mov,mp4,m4a" is checked as three names. A null pointer counts as not refused.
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
    // Names ending in "_pipe" count too, but "_pipe" alone does not, because of the size test.
    std::string_view name(f->name);
    return name == "image2" || name == "image2pipe"
        || (name.size() > 5 && name.substr(name.size() - 5) == "_pipe");
}

int interruptCallback(void* opaque)
{
    // FFmpeg polls this during blocking reads, and a nonzero answer aborts them. A null flag never
    // interrupts.
    auto* cancel = static_cast<const std::atomic<bool>*>(opaque);
    return cancel && cancel->load() ? 1 : 0;
}

AVIOInterruptCB interruptFor(const std::atomic<bool>* cancel)
{
    // The const_cast only fits the flag into the void* slot; interruptCallback only loads from it.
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
    // The ec test also catches a failed size query.
    if (fs::file_size(p, ec) == 0 || ec) {
        why = "empty file: " + path;
        return false;
    }
    // Prefixing "file:" makes the URL's protocol the only one the whitelist allows.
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
    // Probing reads through pb, which is closed right away; openFormat reopens the file with the
    // format found.
    ret = av_probe_input_buffer2(pb, &format, url.c_str(), nullptr, 0, 0);
    avio_closep(&pb);
    if (ret < 0 || !format) {
        why = "not a media file: " + avErrorText(ret);
        return false;
    }
    // The demuxer is known only after probing, so the refusal comes here.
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
    // With AVFMTCTX_NOHEADER, streams can appear while reading, so the header alone cannot be
    // complete.
    if (ctx->ctx_flags & AVFMTCTX_NOHEADER || ctx->nb_streams == 0)
        return false;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        const AVCodecParameters* par = st->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;   // data and subtitles play no part
        // An unknown codec or start time means read-ahead is still needed.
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
    // Gives the smallest audio or video start in AV_TIME_BASE units, or AV_NOPTS_VALUE when no
    // stream has one.
    int64_t first = AV_NOPTS_VALUE;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        const AVMediaType type = st->codecpar->codec_type;
        if (st->start_time == AV_NOPTS_VALUE
            || (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO))
            continue;
        // Example: a start of 900 in a 1/90000 time base becomes 10000 microseconds.
        const int64_t t = av_rescale_q(st->start_time, st->time_base, AV_TIME_BASE_Q);
        if (first == AV_NOPTS_VALUE || t < first)
            first = t;
    }
    return first;
}

bool openFormat(const std::string& url, const AVInputFormat* format,
                const std::atomic<bool>* cancel, InputContextPtr& out, std::string& why,
                bool headerOnly = false)
{
    // The context is allocated here so the interrupt callback is set before any read.
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx) {
        why = "out of memory";
        return false;
    }
    ctx->interrupt_callback = interruptFor(cancel);
    AvDict opts;
    opts.set("protocol_whitelist", "file");
    // Without this, image2 could take the file name as a pattern for a numbered sequence.
    if (std::string_view(format->name) == "image2")
        opts.set("pattern_type", "none");   // the name is a file, not a sequence pattern
    int ret = avformat_open_input(&ctx, url.c_str(), format, opts.ptr());
    if (ret < 0) {   // ctx is freed on failure
        why = "cannot read: " + avErrorText(ret);
        return false;
    }
    // out takes ownership before the remaining steps, so a later failure still frees the context
    // through out.
    out.reset(ctx);
    // When the header is enough, start_time is filled in the way a full read would have set it.
    if (headerOnly && headerIsComplete(ctx)) {
        if (ctx->start_time == AV_NOPTS_VALUE)
            ctx->start_time = earliestStart(ctx);
        return true;
    }
    // If reading stream info fails, out still holds the opened context.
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

int pickVideoStream(const AVFormatContext* ctx)
{
    // The largest decodable picture wins, and the strict comparison keeps the earliest of equal
    // areas. Attached pictures are skipped.
    int best = -1;
    int64_t bestArea = 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        const AVCodecParameters* par = st->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_VIDEO || (st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        if (par->width <= 0 || par->height <= 0 || !decodable(par))
            continue;
        int64_t area = int64_t(par->width) * par->height;
        if (area > bestArea) {
            best = int(i);
            bestArea = area;
        }
    }
    return best;
}

int pickAudioStream(const AVFormatContext* ctx)
{
    // The first audio stream with a rate, channels and a decoder is taken.
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVCodecParameters* par = ctx->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO && par->sample_rate > 0
            && par->ch_layout.nb_channels > 0 && decodable(par))
            return int(i);
    }
    return -1;
}

double containerDuration(const AVFormatContext* ctx)
{
    // The container's duration comes first; otherwise the longest stream duration is used, and 0
    // when there is none.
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
    // Opens the file a second time with a full stream read. If it cannot be opened, it is treated
    // as a still.
    InputContextPtr ctx;
    std::string ignored;
    if (!openFormat(url, format, cancel, ctx, ignored))
        return true;
    PacketPtr pkt = makePacket();
    int frames = 0;
    // Reading stops as soon as a second packet of the chosen stream appears.
    while (frames < 2 && av_read_frame(ctx.get(), pkt.get()) >= 0) {
        frames += pkt->stream_index == stream ? 1 : 0;
        av_packet_unref(pkt.get());
    }
    return frames < 2;
}

} // namespace

bool openMediaInput(const std::string& path, OpenedInput& input, std::string& why,
                    const std::atomic<bool>* cancel, const MediaInfo* known)
{
    // The input is reset first, so a failure leaves no stream indices or context from an earlier
    // use.
    input = OpenedInput{};
    std::string url;
    const AVInputFormat* format = nullptr;
    if (!localFileUrl(path, url, why) || !probeFormat(url, cancel, format, why))
        return false;
    // Pictures and GIFs are told apart by reading them: always read ahead.
    const std::string_view kind(format->name);
    // Header-only opening needs prior info that is usable and not a still, and a format that is
    // neither GIF nor an image.
    const bool headerOnly = known && known->usable && !known->still && kind != "gif"
        && !isImageDemuxer(format);
    if (!openFormat(url, format, cancel, input.format, why, headerOnly))
        return false;
    AVFormatContext* ctx = input.format.get();
    input.videoStream = pickVideoStream(ctx);
    input.audioStream = pickAudioStream(ctx);
    if (input.videoStream < 0 && input.audioStream < 0) {
        why = "no decodable audio or video";
        return false;
    }
    // The start is in seconds; 0 when the container has none.
    input.startTime = ctx->start_time != AV_NOPTS_VALUE ? double(ctx->start_time) / AV_TIME_BASE : 0;
    // In header-only mode the duration is copied from the earlier probe.
    input.duration = headerOnly ? known->duration : containerDuration(ctx);
    if (input.videoStream >= 0) {
        if (isImageDemuxer(ctx->iformat))
            input.still = true;
        else if (std::string_view(ctx->iformat->name) == "gif")
            input.still = input.duration <= 0 || gifIsStill(url, format, cancel, input.videoStream);
    }
    // A still gets the fixed length kStillDuration, drops audio and starts at 0.
    if (input.still) {
        input.duration = kStillDuration;
        input.audioStream = -1;
        input.startTime = 0;
    }
    // The negated test also refuses a NaN duration.
    if (!(input.duration > 0)) {
        why = "no usable length";
        return false;
    }
    return true;
}

namespace {

// Identifies one version of one file.
using FileKey = std::tuple<std::string, dev_t, ino_t, off_t, int64_t, int64_t>;

// A file that cannot be stat'ed or is not regular gets no key. If making the path absolute fails,
// the path as given is used.
bool fileKey(const std::string& path, FileKey& key)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(path), ec);
    // Any change to the file's size, modification or status-change time, or a new inode, gives a
    // new key, so a rewritten file is probed again.
    key = FileKey{ec ? path : absolute.string(), st.st_dev, st.st_ino, st.st_size,
                  ns(st.st_mtim), ns(st.st_ctim)};
    return true;
}

// Probes with no cancel flag and no earlier info, so the file is always read ahead.
MediaInfo probeUncached(const std::string& path)
{
    MediaInfo info;
    OpenedInput input;
    if (!openMediaInput(path, input, info.why))
        return info;
    info.usable = true;
    info.duration = input.duration;
    info.still = input.still;
    info.hasAudio = input.audioStream >= 0;
    if (input.videoStream >= 0) {
        AVStream* st = input.format->streams[input.videoStream];
        info.hasVideo = true;
        info.width = st->codecpar->width;
        info.height = st->codecpar->height;
        info.sampleAspect = av_guess_sample_aspect_ratio(input.format.get(), st, nullptr);
        // Stills get no frame rate, and an invalid guess leaves the default.
        if (!input.still) {
            AVRational rate = av_guess_frame_rate(input.format.get(), st, nullptr);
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

MediaInfo probeMedia(const std::string& path)
{
    FileKey key;
    // A path without a key is probed every time and never stored.
    if (!fileKey(path, key))
        return probeUncached(path);
    {
        // The lock covers only the lookup, so two threads can probe the same file at once.
        std::lock_guard lock(g_probedMutex);
        auto it = g_probed.find(key);
        if (it != g_probed.end())
            return it->second;
    }
    MediaInfo info = probeUncached(path);
    if (!info.usable)
        return info;   // a file being written may become usable
    std::lock_guard lock(g_probedMutex);
    // When the cache is full it is emptied entirely rather than dropping a single entry.
    if (g_probed.size() >= kProbedKept)
        g_probed.clear();
    // If another thread stored this key in the meantime, emplace keeps that entry, and this call
    // still returns its own result.
    g_probed.emplace(std::move(key), info);
    return info;
}
