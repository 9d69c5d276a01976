/*
 * Makes the media files the tests read and measures what a file holds once decoded. makeClip and
 * makeImage build encoders and a muxer, then paint pictures (bars, flat grey, a corner, or
 * binary-numbered stripes) and tones, and feed them through writePackets, which drains each
 * encoder into the file. The measuring side opens a file, picks its best stream and hands each
 * decoded frame with its time, measured from the container's start, to a callback through
 * decodeEach; luma, loudness, onset and picture-number readers sit on that. TempDir gives each
 * test a scratch folder that is removed with everything in it.
 */
#include "MediaFixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace testkit {
namespace {

// Deleters for the unique_ptr aliases below; each overload takes the pointer by value, so the
// library free call can clear its own copy.
struct Free
{
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
    void operator()(AVFrame* f) const { av_frame_free(&f); }
    void operator()(AVPacket* p) const { av_packet_free(&p); }
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using Codec = std::unique_ptr<AVCodecContext, Free>;
using Frame = std::unique_ptr<AVFrame, Free>;
using Packet = std::unique_ptr<AVPacket, Free>;
using Sws = std::unique_ptr<SwsContext, Free>;

// Owns a muxer context for makeClip and makeImage. Because it is declared before the encoders,
// packet and frames, it is destroyed after them.
struct Output
{
    AVFormatContext* ctx = nullptr;
    ~Output()
    {
        if (ctx) {
            // The IO context is closed only when this side opened one, which it does only for
            // muxers that write a file themselves.
            if (ctx->pb && !(ctx->oformat->flags & AVFMT_NOFILE))
                avio_closep(&ctx->pb);
            avformat_free_context(ctx);
        }
    }
};

// Stores the reason when the caller asked for one, and returns false so a failure can be reported
// in a single return statement.
bool fail(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}

// Lower-cased extension without its dot, e.g. "Clip.MP4" gives "mp4"; a path with no extension
// gives "".
std::string extensionOf(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// A picture in RGB: flat grey, or bars that move with `index`.
void paintRgb(AVFrame* rgb, int index, int grey)
{
    for (int y = 0; y < rgb->height; ++y) {
        uint8_t* row = rgb->data[0] + ptrdiff_t(y) * rgb->linesize[0];
        for (int x = 0; x < rgb->width; ++x) {
            uint8_t r, g, b;
            // grey -2 paints the top-left quarter white and the rest black; 0 to 255 paints flat
            // grey.
            if (grey == -2) {
                r = g = b = (x < rgb->width / 2 && y < rgb->height / 2) ? 255 : 0;
            } else if (grey >= 0) {
                r = g = b = uint8_t(grey);
            } else {
                // 16-pixel bars cycling through four colours, shifted 4 pixels per picture, so
                // consecutive pictures differ. The red channel also varies with the row and the
                // blue channel with the index.
                const int bar = ((x + index * 4) / 16) % 4;
                r = uint8_t(bar == 1 ? 220 : 40 + y % 64);
                g = uint8_t(bar == 2 ? 220 : 60);
                b = uint8_t(bar == 3 ? 220 : (index * 7) % 256);
            }
            row[3 * x] = r;
            row[3 * x + 1] = g;
            row[3 * x + 2] = b;
        }
    }
}

// A yuv420p picture showing `number` in `bits` stripes (see pictureNumbers),
// with noise of up to `grain` levels drawn from `noise`.
void paintNumber(AVFrame* f, int number, int bits, int grain, uint32_t& noise)
{
    for (int y = 0; y < f->height; ++y) {
        uint8_t* row = f->data[0] + ptrdiff_t(y) * f->linesize[0];
        const bool above = y < f->height / 2;
        for (int x = 0; x < f->width; ++x) {
            // Column x belongs to stripe x*bits/width. For bits 8 and width 320, each stripe is 40
            // pixels wide, and stripe b shows bit b of `number`.
            const bool one = (number >> (x * bits / f->width)) & 1;
            // A one bit is dark above the middle and light below it, and a zero bit the reverse,
            // using video-range levels 16 and 235. pictureNumbers reads the stripes with the same
            // rule.
            int v = one == above ? 16 : 235;
            if (grain > 0) {
                // A linear congruential step; its top 8 bits, taken mod 2*grain+1, give an offset
                // from -grain to +grain. The state is passed by reference, so the grain continues
                // across pictures.
                noise = noise * 1664525u + 1013904223u;
                v += int(noise >> 24) % (2 * grain + 1) - grain;
            }
            row[x] = uint8_t(std::clamp(v, 0, 255));
        }
    }
    // Both chroma planes are set to neutral 128 at half size, rounded up, so the picture has no
    // colour; this assumes 4:2:0 planes.
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < (f->height + 1) / 2; ++y)
            std::memset(f->data[p] + ptrdiff_t(y) * f->linesize[p], 128, size_t((f->width + 1) / 2));
}

Frame allocVideo(AVPixelFormat format, int w, int h)
{
    Frame f(av_frame_alloc());
    f->format = format;
    f->width = w;
    f->height = h;
    // Returns null when buffers cannot be allocated; callers check for null before painting.
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return nullptr;
    return f;
}

bool convertPicture(const AVFrame* rgb, AVFrame* out)
{
    // Scales and converts an RGB24 picture into whatever size and format `out` was allocated with.
    // A new scaler is built for each call.
    Sws sws(sws_getContext(rgb->width, rgb->height, AV_PIX_FMT_RGB24, out->width, out->height,
                           AVPixelFormat(out->format), SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws)
        return false;
    sws_scale(sws.get(), rgb->data, rgb->linesize, 0, rgb->height, out->data, out->linesize);
    return true;
}

AVSampleFormat pickSampleFormat(const AVCodec* codec)
{
    // Only the formats fillTone can write. The first one the codec lists from these is used; a
    // codec that lists none gets S16, and a codec that lists only others gets NONE, which makes
    // makeClip fail.
    const AVSampleFormat usable[] = {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P,
                                     AV_SAMPLE_FMT_FLT};
    if (!codec->sample_fmts)
        return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (std::find(std::begin(usable), std::end(usable), *f) != std::end(usable))
            return *f;
    return AV_SAMPLE_FMT_NONE;
}

// A tone rising by `rise` Hz a second, from `from` for `seconds` (all the rest
// when negative), silence around it.
void fillTone(AVFrame* f, int64_t firstSample, double hz, double rise, double from,
              double seconds, double every, int rate)
{
    const int channels = f->ch_layout.nb_channels;
    for (int s = 0; s < f->nb_samples; ++s) {
        const double t = double(firstSample + s) / rate;
        // With `every` > 0, the tone restarts every `every` seconds after `from`. For example,
        // from 1, seconds 0.2 and every 1 sound over 1-1.2 s, 2-2.2 s and so on.
        const double since = every > 0 && t >= from ? std::fmod(t - from, every) : t - from;
        const bool on = hz > 0 && t >= from && (seconds < 0 || since < seconds);
        for (int c = 0; c < channels; ++c) {
            // The phase is hz*t + rise*t²/2, so the frequency at time t is hz + rise*t. Channel c
            // plays c+1 times that frequency at amplitude 0.3, so channels can be told apart.
            const double v = on ? 0.3 * std::sin(2 * M_PI * (hz + rise * t / 2) * (c + 1) * t) : 0.0;
            switch (f->format) {
            case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float*>(f->extended_data[c])[s] = float(v); break;
            case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(f->data[0])[s * channels + c] = float(v); break;
            case AV_SAMPLE_FMT_S16P: reinterpret_cast<int16_t*>(f->extended_data[c])[s] = int16_t(v * 32767); break;
            default: reinterpret_cast<int16_t*>(f->data[0])[s * channels + c] = int16_t(v * 32767); break;
            }
        }
    }
}

// Untimed packets last `frameTicks` of the encoder's time base (0: stay
// untimed). Packets timed from `holeFrom` up to `holeTo` (the encoder's time
// base) are left out.
bool writePackets(AVCodecContext* enc, AVStream* st, AVFormatContext* oc, AVPacket* pkt,
                  int64_t frameTicks = 0, int64_t holeFrom = 0, int64_t holeTo = 0)
{
    // Drains every packet the encoder has ready. EAGAIN (it wants more input) and EOF (it is
    // flushed) both count as success.
    for (;;) {
        int ret = avcodec_receive_packet(enc, pkt);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return true;
        if (ret < 0)
            return false;
        // The default hole, 0 to 0, is empty, so nothing is dropped unless a range is given.
        if (pkt->pts != AV_NOPTS_VALUE && pkt->pts >= holeFrom && pkt->pts < holeTo) {
            av_packet_unref(pkt);
            continue;
        }
        if (frameTicks > 0 && pkt->duration <= 0)
            pkt->duration = frameTicks;
        pkt->stream_index = st->index;
        // Rescales from the encoder's clock to the stream's clock as it stands after the header
        // was written, since the muxer may have changed the stream time base there.
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        if (av_interleaved_write_frame(oc, pkt) < 0)
            return false;
    }
}

} // namespace

bool makeClip(const std::string& path, const ClipOptions& o, std::string* why)
{
    // Sets the library's log level for the whole process, not only for this call.
    av_log_set_level(AV_LOG_QUIET);
    const std::string ext = extensionOf(path);
    Output out;
    // An empty muxer name lets the library choose one from the path's extension.
    if (avformat_alloc_output_context2(&out.ctx, nullptr, o.muxer.empty() ? nullptr : o.muxer.c_str(),
                                       path.c_str()) < 0)
        return fail(why, "no muxer for " + path);
    AVFormatContext* oc = out.ctx;
    if (o.muxDelay > 0)
        oc->max_delay = int(o.muxDelay * AV_TIME_BASE);
    Packet pkt(av_packet_alloc());

    Codec venc, aenc;
    AVStream *vst = nullptr, *ast = nullptr;
    const AVRational fps{o.fpsNum, o.fpsDen};
    if (o.video) {
        const AVCodec* codec = avcodec_find_encoder_by_name(o.videoEncoder.c_str());
        if (!codec)
            return fail(why, "no encoder " + o.videoEncoder);
        venc.reset(avcodec_alloc_context3(codec));
        venc->width = o.width;
        venc->height = o.height;
        // Numbered pictures are painted straight into 4:2:0 planes, so they need yuv420p; other
        // clips take the encoder's first listed format.
        venc->pix_fmt = o.numberFrom >= 0 ? AV_PIX_FMT_YUV420P
                        : codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
        // Picture times count grains (some encoders take no finer clock
        // than 1/65535 s); the stream counts the scale's ticks.
        venc->time_base = av_inv_q(fps);
        // With a time scale, the encoder's clock becomes grain/scale, reduced. Grain 1 and scale
        // 90000 give 1/90000; grain 1000 and scale 30000 give 1/30. A grain below 1 counts as 1.
        if (o.timeScale > 0)
            av_reduce(&venc->time_base.num, &venc->time_base.den, std::max(1, o.timeGrain), o.timeScale,
                      INT_MAX);
        venc->framerate = fps;
        venc->gop_size = o.keyEvery;
        venc->max_b_frames = o.bFrames;
        if (o.sarNum > 0)
            venc->sample_aspect_ratio = {o.sarNum, o.sarDen};
        venc->bit_rate = o.videoBitRate;
        if (oc->oformat->flags & AVFMT_GLOBALHEADER)
            venc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(venc.get(), codec, nullptr) < 0)
            return fail(why, "cannot open " + o.videoEncoder);
        vst = avformat_new_stream(oc, nullptr);
        avcodec_parameters_from_context(vst->codecpar, venc.get());
        // With a time scale, the stream counts single ticks of 1/scale; otherwise it uses the
        // encoder's 1/fps.
        vst->time_base = o.timeScale > 0 ? AVRational{1, o.timeScale} : venc->time_base;
        vst->sample_aspect_ratio = venc->sample_aspect_ratio;
        if (o.rotation != 0 || o.mirrored) {
            auto* matrix = reinterpret_cast<int32_t*>(
                av_stream_new_side_data(vst, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            if (!matrix)
                return fail(why, "display matrix");
            // The rotation is set first and the horizontal flip is applied to that matrix after
            // it.
            av_display_rotation_set(matrix, o.rotation);
            if (o.mirrored)
                av_display_matrix_flip(matrix, 1, 0);
        }
    }
    if (o.audio) {
        std::string name = o.audioEncoder;
        if (name.empty())
            name = (ext == "mp4" || ext == "mov" || ext == "m4a") ? "aac" : ext == "mp3" ? "libmp3lame" : "pcm_s16le";
        const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
        if (!codec)
            return fail(why, "no encoder " + name);
        aenc.reset(avcodec_alloc_context3(codec));
        aenc->sample_rate = o.sampleRate;
        av_channel_layout_default(&aenc->ch_layout, o.channels);
        aenc->sample_fmt = pickSampleFormat(codec);
        if (o.audioQuality >= 0) {
            // A fixed quality replaces the bit rate: the quality number is scaled to the library's
            // lambda units.
            aenc->flags |= AV_CODEC_FLAG_QSCALE;
            aenc->global_quality = o.audioQuality * FF_QP2LAMBDA;
        } else {
            aenc->bit_rate = 96000;
        }
        aenc->time_base = {1, o.sampleRate};
        if (oc->oformat->flags & AVFMT_GLOBALHEADER)
            aenc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        // Options are written as "key=value:key=value".
        if (!o.audioEncoderOptions.empty()
            && av_dict_parse_string(&options, o.audioEncoderOptions.c_str(), "=", ":", 0) < 0) {
            av_dict_free(&options);
            return fail(why, "bad options " + o.audioEncoderOptions);
        }
        // The open is skipped when pickSampleFormat found no usable format. avcodec_open2 removes
        // each option the encoder takes from the dictionary.
        const bool opened = aenc->sample_fmt != AV_SAMPLE_FMT_NONE
            && avcodec_open2(aenc.get(), codec, &options) >= 0;
        // An option the encoder does not have is a mistake of the test's.
        const bool allTaken = av_dict_count(options) == 0;
        av_dict_free(&options);
        if (!opened || !allTaken)
            return fail(why, "cannot open " + name + " with " + o.audioEncoderOptions);
        ast = avformat_new_stream(oc, nullptr);
        avcodec_parameters_from_context(ast->codecpar, aenc.get());
        ast->time_base = aenc->time_base;
    }
    // Muxers with the NOFILE flag do their own IO, so no file is opened for them.
    if (!(oc->oformat->flags & AVFMT_NOFILE) && avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return fail(why, "cannot write " + path);
    // With seeking disabled, the muxer has to write the file in one pass.
    if (o.streamed && oc->pb)
        oc->pb->seekable = 0;   // as into a pipe: the muxer cannot go back to the header
    AVDictionary* muxerOptions = nullptr;
    if (o.indexFirst)
        av_dict_set(&muxerOptions, "movflags", "faststart", 0);
    // Makes MP4 and MOV video tracks count the same ticks the stream time base does.
    if (o.timeScale > 0 && (ext == "mp4" || ext == "mov"))
        av_dict_set_int(&muxerOptions, "video_track_timescale", o.timeScale, 0);
    if (o.streamed && ext == "webm")
        av_dict_set(&muxerOptions, "live", "1", 0);
    const int started = avformat_write_header(oc, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (started < 0)
        return fail(why, "cannot start " + path);

    // For example, 2 seconds at 25/1 fps gives 50 pictures.
    const int64_t frames = o.video ? int64_t(std::llround(o.seconds * av_q2d(fps))) : 0;
    // A picture's length in the encoder's time base, when its packet carries one.
    const int64_t pictureTicks = !o.video || (!o.timedPictures && o.timeScale <= 0) ? 0
        : std::max<int64_t>(1, std::llround(1 / (av_q2d(fps) * av_q2d(venc->time_base))));
    const double soundSeconds = o.soundSeconds >= 0 ? o.soundSeconds : o.seconds;
    const int64_t samples = o.audio ? int64_t(std::llround(soundSeconds * o.sampleRate)) : 0;
    // PCM encoders report no frame size, so they are fed chunks of 1024 samples.
    const int chunk = aenc && aenc->frame_size > 0 ? aenc->frame_size : 1024;
    Frame rgb = o.video ? allocVideo(AV_PIX_FMT_RGB24, o.width, o.height) : nullptr;
    // The epsilon keeps a product like 1.0*25 from rounding to the wrong picture. Flash at 1.0 s
    // for 0.2 s at 25 fps covers pictures 25 through 29, and at least one picture always flashes
    // once flashFirst is set.
    const int64_t flashFirst = o.flashAt >= 0 ? int64_t(std::floor(o.flashAt * av_q2d(fps) + 1e-9)) : -1;
    const int64_t flashEnd = std::max(flashFirst + 1,
                                      int64_t(std::ceil((o.flashAt + o.flashSeconds) * av_q2d(fps) - 1e-9)));
    // A picture's time in the encoder's time base: on the fps grid, or off
    // it by a fixed pattern (but the first and last, so the pictures last
    // what they would on the grid), always after the one before.
    std::mt19937 pattern(45);
    std::uniform_real_distribution<double> offset(-o.jitter, o.jitter);
    int64_t lastPts = INT64_MIN;
    auto pictureTime = [&](int64_t index) -> int64_t {
        // Without a time scale, the clock is 1/fps, so a picture's time is its index plus the
        // start offset counted in pictures.
        if (o.timeScale <= 0)
            return index + std::llround(o.firstTimestamp * av_q2d(fps));
        const bool moved = o.jitter > 0 && index > 0 && index + 1 < frames;
        double at = o.firstTimestamp + double(index) / av_q2d(fps) + (moved ? offset(pattern) : 0);
        // Every picture at or after pauseAt moves later by pauseSeconds, which leaves a gap in the
        // pictures' times.
        if (o.pauseAt >= 0 && double(index) / av_q2d(fps) >= o.pauseAt - 1e-9)
            at += o.pauseSeconds;
        int64_t pts = std::llround(at / av_q2d(venc->time_base));
        // Jitter or rounding can produce a time at or before the last one; pushing it to last+1
        // keeps times strictly increasing. This relies on the lambda being called in index order.
        if (lastPts != INT64_MIN)
            pts = std::max(pts, lastPts + 1);
        lastPts = pts;
        return pts;
    };
    int64_t holeFrom = 0, holeTo = 0;   // in samples, the sound encoder's time base
    if (o.audio && o.soundHoleFrom >= 0 && o.soundHoleTo > o.soundHoleFrom) {
        // The firstTimestamp offset is included because audio pts carry it as well, as computed
        // further down.
        holeFrom = std::llround((o.firstTimestamp + o.soundHoleFrom) * o.sampleRate);
        holeTo = std::llround((o.firstTimestamp + o.soundHoleTo) * o.sampleRate);
    }
    uint32_t noise = 12345;
    int64_t vi = 0, ai = 0;
    while (vi < frames || ai < samples) {
        // Interleaves by time without floating point: picture vi is due when vi/fps <= ai/rate. At
        // 25 fps and 48000 Hz, picture 1 waits until 1920 samples have been sent.
        const bool video = vi < frames && (ai >= samples || vi * fps.den * o.sampleRate <= ai * fps.num);
        if (video) {
            Frame f = allocVideo(venc->pix_fmt, o.width, o.height);
            if (!f)
                return fail(why, "picture");
            if (o.numberFrom >= 0) {
                paintNumber(f.get(), o.numberFrom + int(vi), o.numberBits > 0 ? o.numberBits : kNumberBits,
                            o.grain, noise);
            } else {
                // A flash overrides everything. Otherwise luma >= 0 gives a grey that steps by
                // lumaStep each picture, repeating every lumaCycle pictures when that is set,
                // clamped to 0-255. A negative luma is passed on, so bars are painted.
                const int grey = vi >= flashFirst && vi < flashEnd ? 255
                                 : o.luma >= 0 ? std::clamp(o.luma + o.lumaStep * int(o.lumaCycle > 0 ? vi % o.lumaCycle : vi), 0, 255)
                                               : o.luma;
                paintRgb(rgb.get(), int(vi), o.corner ? -2 : grey);
                if (!convertPicture(rgb.get(), f.get()))
                    return fail(why, "picture");
            }
            // Post-increment: the picture is timed by its own index before vi moves on.
            f->pts = pictureTime(vi++);
            if (avcodec_send_frame(venc.get(), f.get()) < 0
                || !writePackets(venc.get(), vst, oc, pkt.get(), pictureTicks))
                return fail(why, "video encoding");
        } else {
            Frame f(av_frame_alloc());
            f->format = aenc->sample_fmt;
            f->sample_rate = o.sampleRate;
            f->nb_samples = int(std::min<int64_t>(chunk, samples - ai));
            av_channel_layout_copy(&f->ch_layout, &aenc->ch_layout);
            // An encoder with a fixed frame size that cannot take a short last frame gets the tail
            // padded to a full chunk. fillTone fills the padding too, and ai moves past `samples`,
            // which ends the loop.
            if (f->nb_samples < chunk && aenc->frame_size > 0
                && !(aenc->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME))
                f->nb_samples = chunk;
            if (av_frame_get_buffer(f.get(), 0) < 0)
                return fail(why, "audio frame");
            fillTone(f.get(), ai, o.toneHz, o.toneRise, o.toneStart, o.toneSeconds, o.toneEvery, o.sampleRate);
            f->pts = ai + std::llround(o.firstTimestamp * o.sampleRate);
            ai += f->nb_samples;
            if (avcodec_send_frame(aenc.get(), f.get()) < 0
                || !writePackets(aenc.get(), ast, oc, pkt.get(), 0, holeFrom, holeTo))
                return fail(why, "audio encoding");
        }
    }
    // Flushes each encoder that exists. The audio hole still applies to packets released only at
    // the flush.
    for (auto [enc, st] : {std::pair{venc.get(), vst}, std::pair{aenc.get(), ast}}) {
        if (!enc)
            continue;
        avcodec_send_frame(enc, nullptr);
        const bool sound = enc == aenc.get();
        if (!writePackets(enc, st, oc, pkt.get(), sound ? 0 : pictureTicks, sound ? holeFrom : 0,
                          sound ? holeTo : 0))
            return fail(why, "flush");
    }
    if (av_write_trailer(oc) < 0)
        return fail(why, "trailer");
    return true;
}

bool makeImage(const std::string& path, int width, int height, int grey, std::string* why)
{
    av_log_set_level(AV_LOG_QUIET);
    const std::string ext = extensionOf(path);
    // image2 writes single pictures; GIF needs its own muxer.
    std::string encoder, muxer = "image2";
    AVPixelFormat format;
    if (ext == "png") {
        encoder = "png";
        format = AV_PIX_FMT_RGB24;
    } else if (ext == "jpg" || ext == "jpeg") {
        encoder = "mjpeg";
        format = AV_PIX_FMT_YUVJ420P;
    } else if (ext == "bmp") {
        encoder = "bmp";
        format = AV_PIX_FMT_BGR24;
    } else if (ext == "gif") {
        encoder = "gif";
        muxer = "gif";
        format = AV_PIX_FMT_RGB8;
    } else {
        return fail(why, "unknown picture kind " + ext);
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
    if (!codec)
        return fail(why, "no encoder " + encoder);
    Codec enc(avcodec_alloc_context3(codec));
    enc->width = width;
    enc->height = height;
    enc->pix_fmt = format;
    // Encoders need some time base; 1/25 is only used for the one picture's pts of 0.
    enc->time_base = {1, 25};
    // The mjpeg encoder takes full-range YUVJ, so the range is marked to match.
    enc->color_range = format == AV_PIX_FMT_YUVJ420P ? AVCOL_RANGE_JPEG : AVCOL_RANGE_UNSPECIFIED;
    if (avcodec_open2(enc.get(), codec, nullptr) < 0)
        return fail(why, "cannot open " + encoder);
    Output out;
    if (avformat_alloc_output_context2(&out.ctx, nullptr, muxer.c_str(), path.c_str()) < 0)
        return fail(why, "no muxer");
    AVStream* st = avformat_new_stream(out.ctx, nullptr);
    avcodec_parameters_from_context(st->codecpar, enc.get());
    st->time_base = enc->time_base;
    AVDictionary* opts = nullptr;
    if (muxer == "image2")
        av_dict_set(&opts, "update", "1", 0);   // one file, named as given
    const bool ownFile = !(out.ctx->oformat->flags & AVFMT_NOFILE);
    if ((ownFile && avio_open(&out.ctx->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        || avformat_write_header(out.ctx, &opts) < 0) {
        av_dict_free(&opts);
        return fail(why, "cannot write " + path);
    }
    av_dict_free(&opts);
    Frame rgb = allocVideo(AV_PIX_FMT_RGB24, width, height);
    Frame pic = allocVideo(format, width, height);
    paintRgb(rgb.get(), 0, grey);
    if (!convertPicture(rgb.get(), pic.get()))
        return fail(why, "picture");
    pic->pts = 0;
    Packet pkt(av_packet_alloc());
    // Sends the single picture, flushes straight away, and drains all packets before the trailer.
    if (avcodec_send_frame(enc.get(), pic.get()) < 0 || avcodec_send_frame(enc.get(), nullptr) < 0
        || !writePackets(enc.get(), st, out.ctx, pkt.get()) || av_write_trailer(out.ctx) < 0)
        return fail(why, "encoding");
    return true;
}

bool writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    // False if the file could not be opened or the write failed.
    return bool(f);
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Returns everything up to the end, or an empty string when the file cannot be opened.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool truncateCopy(const std::string& from, const std::string& to, long bytes)
{
    std::ifstream in(from, std::ios::binary);
    // A negative byte count becomes 0, giving an empty copy.
    std::string data(size_t(std::max(0L, bytes)), '\0');
    in.read(data.data(), std::streamsize(data.size()));
    // A source shorter than `bytes` is copied whole: gcount reports how much was actually read.
    data.resize(size_t(in.gcount()));
    return writeBytes(to, data);
}

long fileSize(const std::string& path)
{
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    // -1 when the size cannot be read, e.g. for a missing file.
    return ec ? -1 : long(size);
}

void CloseInput::operator()(AVFormatContext* c) const
{
    avformat_close_input(&c);
}

InputPtr openInput(const std::string& path)
{
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        return nullptr;
    // Ownership is taken before probing, so a failed stream probe closes the input through
    // CloseInput.
    InputPtr in(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return nullptr;
    return in;
}

MediaFacts inspectMedia(const std::string& path)
{
    MediaFacts facts;
    const InputPtr in = openInput(path);
    if (!in)
        return facts;
    facts.opened = true;
    facts.container = in->iformat->name;
    // 0 when the container gives no positive duration.
    facts.duration = in->duration > 0 ? double(in->duration) / AV_TIME_BASE : 0;
    const int v = av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int a = av_find_best_stream(in.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (v >= 0) {
        AVStream* st = in->streams[v];
        facts.hasVideo = true;
        facts.videoCodec = avcodec_get_name(st->codecpar->codec_id);
        facts.width = st->codecpar->width;
        facts.height = st->codecpar->height;
        AVRational r = av_guess_frame_rate(in.get(), st, nullptr);
        facts.fps = r.den ? av_q2d(r) : 0;
        AVRational sar = av_guess_sample_aspect_ratio(in.get(), st, nullptr);
        if (sar.num <= 0 || sar.den <= 0)
            sar = {1, 1};
        if (facts.height > 0)
            facts.displayAspect = facts.width * av_q2d(sar) / facts.height;
        size_t size = 0;
        const uint8_t* m = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size);
        if (m && size >= 9 * sizeof(int32_t)) {
            int32_t matrix[9];
            std::memcpy(matrix, m, sizeof(matrix));
            // The identity matrix has 1.0 in 16.16 fixed point on the diagonal; a rotation or flip
            // changes at least one of these two entries.
            facts.turned = matrix[0] != 65536 || matrix[4] != 65536;
        }
    }
    if (a >= 0) {
        AVStream* st = in->streams[a];
        facts.hasAudio = true;
        facts.audioCodec = avcodec_get_name(st->codecpar->codec_id);
        facts.sampleRate = st->codecpar->sample_rate;
        facts.channels = st->codecpar->ch_layout.nb_channels;
    }
    const double origin = in->start_time != AV_NOPTS_VALUE ? double(in->start_time) / AV_TIME_BASE : 0;
    // Index 0 tracks the chosen video stream and index 1 the chosen audio stream; packets of other
    // streams are ignored.
    double first[2] = {1e300, 1e300}, last[2] = {-1e300, -1e300};
    Packet pkt(av_packet_alloc());
    while (av_read_frame(in.get(), pkt.get()) >= 0) {
        const int which = pkt->stream_index == v ? 0 : pkt->stream_index == a ? 1 : -1;
        if (which >= 0 && pkt->pts != AV_NOPTS_VALUE) {
            const AVRational tb = in->streams[pkt->stream_index]->time_base;
            const double start = double(pkt->pts) * av_q2d(tb);
            first[which] = std::min(first[which], start);
            last[which] = std::max(last[which], start + double(pkt->duration) * av_q2d(tb));
            facts.videoPackets += which == 0 ? 1 : 0;
        }
        av_packet_unref(pkt.get());
    }
    if (last[0] > first[0])
        facts.videoDuration = last[0] - std::max(first[0], origin);
    if (last[1] > first[1])
        facts.audioDuration = last[1] - std::max(first[1], origin);
    return facts;
}

std::vector<StoredPacket> storedPackets(const std::string& path, bool video)
{
    std::vector<StoredPacket> packets;
    const InputPtr in = openInput(path);
    if (!in)
        return packets;
    const int index = av_find_best_stream(in.get(), video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO,
                                          -1, -1, nullptr, 0);
    if (index < 0)
        return packets;
    const double origin = in->start_time != AV_NOPTS_VALUE ? double(in->start_time) / AV_TIME_BASE : 0;
    const AVRational tb = in->streams[index]->time_base;
    Packet pkt(av_packet_alloc());
    while (av_read_frame(in.get(), pkt.get()) >= 0) {
        if (pkt->stream_index == index && pkt->pts != AV_NOPTS_VALUE) {
            // Times are relative to the container's start, like the decoded times elsewhere in
            // this file; pos is the packet's byte offset, -1 when unknown.
            const double start = double(pkt->pts) * av_q2d(tb) - origin;
            packets.push_back({long(pkt->pos), long(pkt->size), start,
                               start + double(pkt->duration) * av_q2d(tb)});
        }
        av_packet_unref(pkt.get());
    }
    return packets;
}

namespace {

// Opens `path` and a decoder for its best stream of `type`; false when either fails.
struct DecodedStream
{
    InputPtr in;
    Codec dec;
    AVStream* st = nullptr;
    int index = -1;
    double origin = 0;   // the container's first timestamp, seconds
};

bool openDecoded(const std::string& path, AVMediaType type, DecodedStream& d, int threads = 1)
{
    d.in = openInput(path);
    if (!d.in)
        return false;
    const AVCodec* codec = nullptr;
    d.index = av_find_best_stream(d.in.get(), type, -1, -1, &codec, 0);
    if (d.index < 0)
        return false;
    d.st = d.in->streams[d.index];
    d.dec.reset(avcodec_alloc_context3(codec));
    if (!d.dec || avcodec_parameters_to_context(d.dec.get(), d.st->codecpar) < 0)
        return false;
    // Lets the decoder interpret packet times in the stream's clock.
    d.dec->pkt_timebase = d.st->time_base;
    d.dec->thread_count = threads;
    if (avcodec_open2(d.dec.get(), codec, nullptr) < 0)
        return false;
    d.origin = d.in->start_time != AV_NOPTS_VALUE ? double(d.in->start_time) / AV_TIME_BASE : 0;
    return true;
}

// Decodes the stream to its end, handing each frame and its time (seconds
// from the container's first timestamp) to `each` until it answers false.
void decodeEach(DecodedStream& d, const std::function<bool(AVFrame*, double)>& each)
{
    Packet pkt(av_packet_alloc());
    Frame frame(av_frame_alloc());
    bool eof = false;
    // Pulls before pushing, so every frame the decoder holds is handed out before another packet
    // is read. Packets of other streams are read and dropped.
    for (;;) {
        int ret = avcodec_receive_frame(d.dec.get(), frame.get());
        if (ret == 0) {
            // Seconds from the container's start. A frame with no timestamp gives a huge negative
            // time, which pictureNumbers corrects.
            const double t = double(frame->best_effort_timestamp) * av_q2d(d.st->time_base) - d.origin;
            const bool more = each(frame.get(), t);
            av_frame_unref(frame.get());
            if (!more)
                return;
            continue;
        }
        // After the flush, EOF (or any other non-frame answer) ends decoding.
        if (ret == AVERROR_EOF || eof)
            return;
        if (av_read_frame(d.in.get(), pkt.get()) < 0) {
            // At the end of the input, a null packet asks the decoder for its remaining frames;
            // the eof flag ensures this is sent only once.
            eof = true;
            avcodec_send_packet(d.dec.get(), nullptr);
            continue;
        }
        if (pkt->stream_index == d.index)
            avcodec_send_packet(d.dec.get(), pkt.get());
        av_packet_unref(pkt.get());
    }
}

// Mean luma of a part of a picture (fractions of its sides); -1 on failure.
double meanLumaOf(const AVFrame* picture, double left, double top, double right, double bottom)
{
    // Point sampling into GRAY8 keeps the luma of YUV pictures and derives luma for other formats.
    Frame grey = allocVideo(AV_PIX_FMT_GRAY8, picture->width, picture->height);
    Sws sws(sws_getContext(picture->width, picture->height, AVPixelFormat(picture->format),
                           picture->width, picture->height, AV_PIX_FMT_GRAY8, SWS_POINT, nullptr,
                           nullptr, nullptr));
    if (!grey || !sws)
        return -1;
    sws_scale(sws.get(), picture->data, picture->linesize, 0, picture->height, grey->data,
              grey->linesize);
    // The region is at least one pixel on each side. For example, left 0.5 and right 1 on a width
    // of 176 covers columns 88 through 175.
    const int x0 = int(left * grey->width), x1 = std::max(x0 + 1, int(right * grey->width));
    const int y0 = int(top * grey->height), y1 = std::max(y0 + 1, int(bottom * grey->height));
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += grey->data[0][ptrdiff_t(y) * grey->linesize[0] + x];
    return sum / (double(x1 - x0) * (y1 - y0));
}

// Sample `s` of the first channel as -1..1; false for a format not read here.
bool firstChannelSample(const AVFrame* f, int s, double& v)
{
    const int channels = f->ch_layout.nb_channels;
    switch (f->format) {
    // Integer formats are scaled into -1..1; unsigned 8-bit is centred on 128 first.
    case AV_SAMPLE_FMT_FLTP: v = reinterpret_cast<const float*>(f->extended_data[0])[s]; return true;
    case AV_SAMPLE_FMT_FLT: v = reinterpret_cast<const float*>(f->data[0])[s * channels]; return true;
    case AV_SAMPLE_FMT_S16P: v = reinterpret_cast<const int16_t*>(f->extended_data[0])[s] / 32768.0; return true;
    case AV_SAMPLE_FMT_S16: v = reinterpret_cast<const int16_t*>(f->data[0])[s * channels] / 32768.0; return true;
    case AV_SAMPLE_FMT_S32P: v = reinterpret_cast<const int32_t*>(f->extended_data[0])[s] / 2147483648.0; return true;
    case AV_SAMPLE_FMT_S32: v = reinterpret_cast<const int32_t*>(f->data[0])[s * channels] / 2147483648.0; return true;
    case AV_SAMPLE_FMT_U8: v = (f->data[0][s * channels] - 128) / 128.0; return true;
    default: return false;
    }
}

} // namespace

DecodedSound decodeSound(const std::string& path, bool keepS16)
{
    DecodedSound out;
    DecodedStream d;
    if (!openDecoded(path, AVMEDIA_TYPE_AUDIO, d)) {
        out.why = "no sound stream that decodes";
        return out;
    }
    out.decoded = true;
    // The codec's frame size from the container, 0 when it has none.
    out.frameSize = d.st->codecpar->frame_size;
    decodeEach(d, [&](AVFrame* f, double) {
        // Counts samples per channel; rate and channels come from the last frame decoded.
        out.samples += f->nb_samples;
        out.rate = f->sample_rate;
        out.channels = f->ch_layout.nb_channels;
        if (!keepS16)
            return true;
        // Only packed S16 is copied as-is; any other format stops decoding and marks the sound as
        // not decoded.
        if (f->format != AV_SAMPLE_FMT_S16) {
            out.decoded = false;
            out.why = "not 16-bit sound";
            return false;
        }
        const auto* from = reinterpret_cast<const int16_t*>(f->data[0]);
        out.s16.insert(out.s16.end(), from, from + size_t(f->nb_samples) * size_t(out.channels));
        return true;
    });
    return out;
}

double meanLuma(const std::string& path, double seconds)
{
    return regionLuma(path, seconds, 0, 0, 1, 1);
}

std::vector<double> frameLumas(const std::string& path)
{
    return frameLumas(path, 0, 0, 1, 1);
}

std::vector<double> frameLumas(const std::string& path, double left, double top, double right,
                               double bottom)
{
    std::vector<double> lumas;
    DecodedStream d;
    if (!openDecoded(path, AVMEDIA_TYPE_VIDEO, d))
        return lumas;
    bool ok = true;
    // Stops at the first picture that could not be measured, and then returns nothing at all.
    decodeEach(d, [&](AVFrame* frame, double) {
        lumas.push_back(meanLumaOf(frame, left, top, right, bottom));
        ok = lumas.back() >= 0;
        return ok;
    });
    return ok ? lumas : std::vector<double>{};
}

std::string numberingFilter()
{
    // A filter expression for the ffmpeg command that draws the same stripes as paintNumber: bit
    // floor(X*bits/W) of frame number N, dark (16) where that bit equals the "upper half" test,
    // else light (235). Commas are escaped with backslashes for the filter syntax.
    return R"(geq=lum='if(eq(mod(floor(N/pow(2\,floor(X*)" + std::to_string(kNumberBits)
        + R"(/W)))\,2)\,lt(Y\,H/2))\,16\,235)':cb=128:cr=128)";
}

std::vector<NumberedPicture> pictureNumbers(const std::string& path, int bits, int threads)
{
    std::vector<NumberedPicture> pictures;
    DecodedStream d;
    if (!openDecoded(path, AVMEDIA_TYPE_VIDEO, d, threads))
        return pictures;
    Frame grey;
    Sws sws;
    bool ok = true;
    decodeEach(d, [&](AVFrame* picture, double t) {
        const int w = picture->width, h = picture->height;
        // The scaler and grey buffer are rebuilt only when the picture size changes.
        if (!grey || grey->width != w || grey->height != h) {
            grey = allocVideo(AV_PIX_FMT_GRAY8, w, h);
            sws.reset(sws_getContext(w, h, AVPixelFormat(picture->format), w, h, AV_PIX_FMT_GRAY8,
                                     SWS_POINT, nullptr, nullptr, nullptr));
        }
        if (!(ok = grey && sws))
            return false;
        sws_scale(sws.get(), picture->data, picture->linesize, 0, h, grey->data, grey->linesize);
        // The middle of each stripe's halves: clear of the edges the coding blurs.
        auto mean = [&](int b, double top, double bottom) {
            // Samples the middle half of stripe b horizontally, and 0.1-0.4 or 0.6-0.9 of the
            // height vertically.
            const int x0 = int((b + 0.25) * w / bits), x1 = std::max(x0 + 1, int((b + 0.75) * w / bits));
            const int y0 = int(top * h), y1 = std::max(y0 + 1, int(bottom * h));
            double sum = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    sum += grey->data[0][ptrdiff_t(y) * grey->linesize[0] + x];
            return sum / (double(x1 - x0) * (y1 - y0));
        };
        int number = 0;
        for (int b = 0; b < bits && number >= 0; ++b) {
            const double above = mean(b, 0.1, 0.4), below = mean(b, 0.6, 0.9);
            // Halves within 60 levels of each other are unreadable: the picture gets number -1 and
            // reading stops.
            if (std::abs(above - below) < 60)
                number = -1;
            else if (above < below)
                number |= 1 << b;
        }
        // One without a time (the last of a stream whose last packet had
        // none) follows the one before by the step before.
        if (picture->best_effort_timestamp == AV_NOPTS_VALUE) {
            const size_t n = pictures.size();
            // For example, earlier times 0.40 and 0.44 give 0.48; with one earlier picture it
            // repeats that picture's time, and with none it uses 0.
            t = n >= 2 ? 2 * pictures[n - 1].time - pictures[n - 2].time : n == 1 ? pictures[0].time : 0;
        }
        pictures.push_back({t, number});
        return true;
    });
    return ok ? pictures : std::vector<NumberedPicture>{};
}

double regionLuma(const std::string& path, double seconds, double left, double top,
                  double right, double bottom)
{
    DecodedStream d;
    if (!openDecoded(path, AVMEDIA_TYPE_VIDEO, d))
        return -1;
    Frame shown;
    decodeEach(d, [&](AVFrame* frame, double t) {
        // Keeps the last picture timed at or before `seconds`, within 1 ms. If the first picture
        // is already later, it is kept, because nothing else is.
        if (t > seconds + 1e-3 && shown)
            return false;
        // A clone is needed because decodeEach unreferences the frame after the callback returns.
        shown.reset(av_frame_clone(frame));
        return true;
    });
    return shown ? meanLumaOf(shown.get(), left, top, right, bottom) : -1;
}

double soundLevel(const std::string& path, double from, double to)
{
    DecodedStream d;
    if (!openDecoded(path, AVMEDIA_TYPE_AUDIO, d))
        return -1;
    double sum = 0;
    long count = 0;
    bool readable = true;
    decodeEach(d, [&](AVFrame* f, double t0) {
        for (int s = 0; s < f->nb_samples; ++s) {
            // Each sample's time is the frame's time plus its offset at the frame's rate; only
            // [from, to) counts.
            const double t = t0 + double(s) / f->sample_rate;
            if (t < from || t >= to)
                continue;
            double v;
            if (!(readable = firstChannelSample(f, s, v)))
                return false;
            sum += v * v;
            ++count;
        }
        return true;
    });
    // RMS of the first channel; -1 when no sample fell in the range or the format cannot be read.
    return readable && count ? std::sqrt(sum / double(count)) : -1;
}

double flashTime(const std::string& path)
{
    DecodedStream d;
    if (!openDecoded(path, AVMEDIA_TYPE_VIDEO, d))
        return -1;
    double when = -1;
    decodeEach(d, [&](AVFrame* frame, double t) {
        // The first picture whose mean luma is above mid-level ends the search; -1 when there is
        // none.
        if (meanLumaOf(frame, 0, 0, 1, 1) > 128)
            when = t;
        return when < 0;
    });
    return when;
}

double soundOnset(const std::string& path, double level)
{
    DecodedStream d;
    if (!openDecoded(path, AVMEDIA_TYPE_AUDIO, d))
        return -1;
    double when = -1;
    decodeEach(d, [&](AVFrame* f, double t0) {
        // Time of the first first-channel sample louder than `level`; an unreadable format ends
        // the search at -1.
        for (int s = 0; s < f->nb_samples && when < 0; ++s) {
            double v;
            if (!firstChannelSample(f, s, v))
                return false;
            if (std::fabs(v) > level)
                when = t0 + double(s) / f->sample_rate;
        }
        return when < 0;
    });
    return when;
}

// For example, {1,2,3,3,5} gives "1-2, 3 x2, 5, ". Repeats become "n xk". Steps of +1 merge into a
// range, but a range stops before a number that repeats, and negatives never merge. The text ends
// with ", ".
std::string numberSummary(const std::vector<int>& numbers)
{
    std::string text;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i + 1;
        if (j < numbers.size() && numbers[j] == numbers[i]) {
            while (j < numbers.size() && numbers[j] == numbers[i])
                ++j;
            text += std::to_string(numbers[i]) + " x" + std::to_string(j - i);
        } else {
            // Extends the ascending range only while the next number is one more than the previous
            // and is not itself repeated.
            while (j < numbers.size() && numbers[i] >= 0 && numbers[j] == numbers[j - 1] + 1
                   && (j + 1 >= numbers.size() || numbers[j + 1] != numbers[j]))
                ++j;
            text += std::to_string(numbers[i]) + (j - i > 1 ? "-" + std::to_string(numbers[j - 1]) : "");
        }
        text += ", ";
        // Past 400 characters, "..." is added and the rest is dropped.
        if (text.size() > 400) {
            text += "...";
            break;
        }
        i = j;
    }
    return text;
}

TempDir::TempDir()
{
    std::random_device random;
    fs::path base = fs::temp_directory_path();
    // Tries random names until the directory is actually created; a name that already exists fails
    // create_directory and is retried.
    for (;;) {
        fs::path candidate = base / ("quillon-test-" + std::to_string(random()));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            m_root = candidate.string();
            return;
        }
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Removes the folder and all it holds, ignoring errors.
    fs::remove_all(m_root, ec);
}

bool makeTwoClips(const TempDir& folder)
{
    // A 2-second clip with the default options, then a 3-second 176x144 one whose name contains a
    // space.
    ClipOptions clip;
    clip.seconds = 2.0;
    if (!makeClip(folder.path("first.avi"), clip))
        return false;
    clip.seconds = 3.0;
    clip.width = 176;
    clip.height = 144;
    return makeClip(folder.path("second clip.mov"), clip);
}

} // namespace testkit
