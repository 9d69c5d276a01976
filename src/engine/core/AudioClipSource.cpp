#include "AudioClipSource.h"

#include "ClipDecoding.h"
#include "FramePools.h"

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

// Seconds of sound decoded before a clip's start and dropped (see open()).
constexpr double kSoundPreRoll = 1.0;
// Sound timed coarser than its samples is decoded from the file's beginning
// for cuts up to this far into it, and from a seek past that.
constexpr double kMostCountedSeconds = 600;

// Decodes the next frame of `index`: 1 got one, 0 the stream ended, -1
// failure. Packets of the stream ending by `dropBefore` seconds are read
// past undecoded; `sent` learns of each packet given to the decoder.
int receiveFrame(const OpenedInput& input, AVCodecContext* dec, int index, double& dropBefore,
                 SentPacket& sent, AVPacket* pkt, AVFrame* frame, bool& eof, bool& flushed,
                 const std::atomic<bool>* cancel, std::string& why)
{
    AVFormatContext* fmt = input.format.get();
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
                if (p->stream_index == index) {
                    double end = 0;
                    if (dropBefore <= 0 || !packetEndSeconds(p, fmt->streams[index], input.startTime, end)
                        || end > dropBefore) {
                        dropBefore = -1;
                        sent = {p->pts, p->duration, true};
                        return 1;
                    }
                }
                av_packet_unref(p);
            }
        });
}

// Containers that time each packet themselves, so that the times read after
// a seek tell where it landed. Raw streams and sound in WAV or AIFF are timed
// by counting bytes from where a seek guessed to land.
bool timesItsPackets(std::string_view kind)
{
    static constexpr std::array<std::string_view, 11> kTimed = {
        "mov,mp4,m4a,3gp,3g2,mj2", "ogg", "flac", "matroska,webm", "asf", "flv", "avi", "nut",
        "mpeg", "mpegts", "wv"};
    return std::find(kTimed.begin(), kTimed.end(), kind) != kTimed.end();
}

// PCM: every sample takes the same bytes, so a seek by the byte count lands
// exactly.
bool fixedSizeSamples(const AVCodecParameters* par)
{
    return par->codec_id >= AV_CODEC_ID_FIRST_AUDIO && par->codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
}

// ADPCM: some kinds carry their predictor on from the file's first sample
// and never start afresh, so that a decode begun in the middle stays wrong.
// It decodes so fast that it is decoded from the beginning.
bool decodedFromStart(const AVCodecParameters* par)
{
    return par->codec_id >= AV_CODEC_ID_ADPCM_IMA_QT && par->codec_id < AV_CODEC_ID_AMR_NB;
}

// Times coarser than a sample (Matroska's and ASF's milliseconds): a
// frame's sample follows from the frames before it.
bool coarseTimes(const AVStream* st)
{
    return int64_t(st->time_base.num) * st->codecpar->sample_rate > st->time_base.den;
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

} // namespace

bool AudioClipSource::open(const TimelineClip& clip, const RenderFormat& format,
                           const std::atomic<bool>* cancel, std::string& why)
{
    m_format = format;
    m_start = clip.start;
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
    // Most codecs build each block on the ones before it (overlapped
    // transforms, MP3's bit reservoir, Opus's pre-roll): decoding starts
    // this far before the clip, and what lies before the cut is dropped, so
    // that the clip's first sample is the one a decode from the file's
    // beginning gives there. Close to the beginning, the file is decoded
    // from it.
    const AVStream* st = fmt->streams[m_input.audioStream];
    const AVCodecParameters* par = st->codecpar;
    m_timeBase = st->time_base;
    m_origin = fmt->start_time != AV_NOPTS_VALUE
        ? av_rescale_q(fmt->start_time, AV_TIME_BASE_Q, st->time_base) : 0;
    // A sound that begins after the file's first timestamp (after the
    // pictures) is kept in step by silence. Samples its decoder drops at
    // the start (an encoder's pre-skip or delay) are no such gap.
    const double soundStart = st->start_time != AV_NOPTS_VALUE
        ? tsSeconds(st->start_time, st->time_base, m_input.startTime) : 0;
    m_target = std::max(m_start, soundStart);
    m_lead = std::max(0.0, soundStart - m_start);
    double preRoll = kSoundPreRoll;
    if (par->seek_preroll > 0 && par->sample_rate > 0)
        preRoll = std::max(preRoll, 2.0 * par->seek_preroll / par->sample_rate);
    const double from = m_target - preRoll;
    if (from > 0) {
        if (!readsFromStart(st)) {
            seekTo(m_input, m_input.audioStream, from);
            m_seekedTo = from;
        }
        else if (!coarseTimes(st) && !decodedFromStart(par))
            m_dropBefore = from;
    }
    // Decodes up to the clip's first sample, so that a clip opened ahead of
    // its turn is ready to play.
    while (!m_started && !m_ended)
        if (!decodeMore(why))
            return false;
    return true;
}

// Where a seek's landing cannot be trusted to the sample, the sound is read
// from the file's beginning, where every time is exact: raw streams and WAVs
// of other than PCM, whose place after a seek is a guess from the bit rate,
// and sound timed coarser than its samples, whose frames take their sample
// from the ones before (these and ADPCM are decoded all the way; the others
// are read undecoded up to the pre-roll).
bool AudioClipSource::readsFromStart(const AVStream* st) const
{
    if (coarseTimes(st))
        return m_target <= kMostCountedSeconds;
    return !timesItsPackets(m_input.format->iformat->name) && !fixedSizeSamples(st->codecpar);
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
    int got = receiveFrame(m_input, m_decoder.get(), m_input.audioStream, m_dropBefore, m_sent,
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
    // The frame's first sample, counted from the file's first timestamp, as
    // ffmpeg's own decode places it. Times coarser than a sample are
    // rounded: a frame follows on from the one before while its time
    // allows, unless its packet starts later than the one before ends.
    const int n = f->nb_samples;
    const AVRational samples{1, f->sample_rate};
    int64_t ts = f->pts;
    if (m_sent.fresh) {
        if (ts == AV_NOPTS_VALUE)
            ts = m_sent.pts;
        if (m_sent.duration > 0 && m_runPts != AV_NOPTS_VALUE && m_sent.pts != AV_NOPTS_VALUE
            && m_sent.pts - m_runPts > m_sent.duration)
            m_nextSample = AV_NOPTS_VALUE;
        m_runPts = m_sent.pts;
        m_sent.fresh = false;
    }
    int64_t first = 0;
    if (ts != AV_NOPTS_VALUE) {
        first = av_rescale_delta(m_timeBase, ts - m_origin, samples, n, &m_nextSample, samples);
    } else {
        first = m_nextSample != AV_NOPTS_VALUE ? m_nextSample
                                               : std::llround(m_seekedTo * f->sample_rate);
        m_nextSample = first + n;
    }
    int skip = 0;
    if (!m_started) {
        const int64_t target = std::llround(m_target * f->sample_rate);
        if (first + n <= target) {   // wholly before the clip
            av_frame_unref(f);
            return true;
        }
        skip = int(std::clamp<int64_t>(target - first, 0, n));
        if (m_lead > 0 && !pushSilence(std::llround(m_lead * m_format.sampleRate), why))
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
