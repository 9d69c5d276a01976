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
// Samples of silence made at a time for a gap in the sound.
constexpr int kSilencePiece = 8192;
// Seconds past a cut beyond which the first sound frame must be followed on
// by the next one to count: alone there, its time is damaged.
constexpr double kFarPastTheCut = 300;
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
                const int ret = readPacket(input, p);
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
                        sent = {p->pts, true};
                        return 1;
                    }
                }
                av_packet_unref(p);
            }
        });
}

// How a clip's sound is brought to its first sample.
enum class Approach {
    Seek,              // seek to the pre-roll before the cut and decode from there
    ReadFromStart,     // read from the file's start, decoding from the pre-roll on
    DecodeFromStart,   // decode every sample from the file's start
};

// What a seek can be trusted with, by container (FFmpeg's demuxer names) and
// by codec (FFmpeg's codec names; a name ending in '_' stands for every
// codec whose name begins with it).
enum class Trait {
    // The container times each packet itself, so that the times read after
    // a seek tell where it landed. Raw streams and sound in WAV or AIFF are
    // timed by counting bytes from where a seek guessed to land.
    TimedPackets,
    // Each sample is predicted from the one before, and many kinds never
    // start afresh (Yamaha's, G.726): a decode begun anywhere but at the
    // file's first sample stays wrong. They decode so fast that every kind
    // is decoded from the start rather than told apart.
    CarriesState,
};
struct Trusted
{
    std::string_view name;
    bool container;
    Trait trait;
};
constexpr std::array<Trusted, 20> kTrust = {{
    {"mov,mp4,m4a,3gp,3g2,mj2", true, Trait::TimedPackets},
    {"ogg", true, Trait::TimedPackets},
    {"flac", true, Trait::TimedPackets},
    {"matroska,webm", true, Trait::TimedPackets},
    {"asf", true, Trait::TimedPackets},
    {"flv", true, Trait::TimedPackets},
    {"avi", true, Trait::TimedPackets},
    {"nut", true, Trait::TimedPackets},
    {"mpeg", true, Trait::TimedPackets},
    {"mpegts", true, Trait::TimedPackets},
    {"wv", true, Trait::TimedPackets},
    {"adpcm_", false, Trait::CarriesState},
    {"roq_dpcm", false, Trait::CarriesState},
    {"interplay_dpcm", false, Trait::CarriesState},
    {"xan_dpcm", false, Trait::CarriesState},
    {"sol_dpcm", false, Trait::CarriesState},
    {"sdx2_dpcm", false, Trait::CarriesState},
    {"gremlin_dpcm", false, Trait::CarriesState},
    {"derf_dpcm", false, Trait::CarriesState},
    {"cbd2_dpcm", false, Trait::CarriesState},
}};

bool has(std::string_view name, bool container, Trait trait)
{
    return std::any_of(kTrust.begin(), kTrust.end(), [&](const Trusted& t) {
        const bool family = !t.container && t.name.back() == '_';
        return t.container == container && t.trait == trait
            && (family ? name.substr(0, t.name.size()) == t.name : name == t.name);
    });
}

// How the sound of `st` reaches sample `target` (seconds of the file) when
// its decoding is to begin at `from`, a pre-roll before it.
Approach approachFor(const AVFormatContext* fmt, const AVStream* st, double target, double from)
{
    const AVCodecParameters* par = st->codecpar;
    const AVCodecDescriptor* codec = avcodec_descriptor_get(par->codec_id);
    if (from <= 0 || (codec && has(codec->name, false, Trait::CarriesState)))
        return Approach::DecodeFromStart;
    // Times coarser than a sample (Matroska's and ASF's milliseconds): a
    // frame's sample follows from the frames before it, counted from the
    // start up to a bound, placed from a seek past it.
    if (int64_t(st->time_base.num) * par->sample_rate > st->time_base.den)
        return target <= kMostCountedSeconds ? Approach::DecodeFromStart : Approach::Seek;
    // Every sample the same size (PCM): a seek by the byte count lands exactly.
    if (av_get_exact_bits_per_sample(par->codec_id) > 0)
        return Approach::Seek;
    return has(fmt->iformat->name, true, Trait::TimedPackets) ? Approach::Seek
                                                               : Approach::ReadFromStart;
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
    if (!openMediaInput(clip.path, m_input, why, cancel, &clip.media, true))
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
    m_ahead = makeFrame();
    m_fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, format.channels, 8192));
    if (!m_packet || !m_frame || !m_ahead || !m_fifo) {
        why = "out of memory";
        return false;
    }
    // Most codecs build each block on the ones before it (overlapped
    // transforms, MP3's bit reservoir, Opus's pre-roll): decoding starts
    // this far before the clip, and what lies before the cut is dropped, so
    // that the clip's first sample is the one a decode from the file's
    // beginning gives there. Where a seek cannot be trusted with that, the
    // file is read from its beginning (see approachFor()).
    const AVStream* st = fmt->streams[m_input.audioStream];
    const AVCodecParameters* par = st->codecpar;
    m_clock = SoundClock(st->time_base, fmt->start_time != AV_NOPTS_VALUE
                                            ? av_rescale_q(fmt->start_time, AV_TIME_BASE_Q, st->time_base)
                                            : 0);
    double preRoll = kSoundPreRoll;
    if (par->seek_preroll > 0 && par->sample_rate > 0)
        preRoll = std::max(preRoll, 2.0 * par->seek_preroll / par->sample_rate);
    const double from = m_start - preRoll;
    switch (approachFor(fmt, st, m_start, from)) {
    case Approach::Seek:
        seekTo(m_input, m_input.audioStream, from);
        m_seekedTo = from;
        break;
    case Approach::ReadFromStart:
        m_dropBefore = from;
        break;
    case Approach::DecodeFromStart:
        break;
    }
    // Decodes up to the clip's first sample, so that a clip opened ahead of
    // its turn is ready to play.
    while (!m_started && !m_ended)
        if (!decodeMore(why))
            return false;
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

bool AudioClipSource::writesDirectly(const AVFrame* f) const
{
    return !m_swr && f->format == AV_SAMPLE_FMT_FLTP && f->sample_rate == m_format.sampleRate
        && isDefaultLayout(f->ch_layout, m_format.channels);
}

int AudioClipSource::decodeFrame(AVFrame* f, int64_t& first, std::string& why)
{
    for (;;) {
        const int got = receiveFrame(m_input, m_decoder.get(), m_input.audioStream, m_dropBefore,
                                     m_sent, m_packet.get(), f, m_eof, m_flushed, m_cancel, why);
        if (got <= 0)
            return got;
        if (f->sample_rate <= 0 || f->nb_samples <= 0) {
            av_frame_unref(f);
            continue;
        }
        int64_t ts = f->pts;
        if (m_sent.fresh) {
            if (ts == AV_NOPTS_VALUE)
                ts = m_sent.pts;
            m_sent.fresh = false;
        }
        first = m_clock.place(ts, f->nb_samples, f->sample_rate,
                              std::llround(m_seekedTo * f->sample_rate));
        return 1;
    }
}

bool AudioClipSource::decodeMore(std::string& why)
{
    if (!m_held) {
        AVFrame* f = m_frame.get();
        int64_t first = 0;
        if (m_hasAhead) {
            av_frame_move_ref(f, m_ahead.get());
            first = m_aheadFirst;
            m_hasAhead = false;
        } else {
            const int got = m_drained ? 0 : decodeFrame(f, first, why);
            if (got < 0)
                return false;
            if (got == 0) {
                m_ended = true;
                if (m_swr)   // what the resampler still holds
                    return convert(nullptr, 0, why);
                return true;
            }
        }
        if (!placeFrame(first, why))
            return false;
        if (!m_held)
            return true;
    }
    // A gap is filled a piece at a time, as the reader asks for it.
    if (m_lead > 0) {
        const int64_t n = std::min<int64_t>(m_lead, kSilencePiece);
        m_lead -= n;
        return pushSilence(n, why);
    }
    return m_gap > 0 ? fillGap(why) : writeFrame(why);
}

int AudioClipSource::timeHolds(int64_t first, const AVFrame* f, std::string& why)
{
    if (!m_hasAhead && !m_drained) {
        const int got = decodeFrame(m_ahead.get(), m_aheadFirst, why);
        if (got < 0)
            return -1;
        m_hasAhead = got > 0;
        m_drained = got == 0;
    }
    if (!m_hasAhead)
        return 0;   // the last frame: its time alone does not move it
    if (m_ahead->sample_rate != f->sample_rate)
        return 1;   // a new rate begins a new stretch of sound, where its time says
    return m_aheadFirst == first + f->nb_samples ? 1 : 0;
}

// Places the frame in m_frame, which SoundClock put at sample `first`, and
// holds it to be given from the clip's first sample on. Inside the clip it
// follows on from the sound before it unless its time shows a gap or an
// overlap that the frame after it confirms: then silence fills the gap, and
// what overlaps sound already given is dropped, so that every sample plays
// where its time puts it. Some demuxers time single frames off by up to a
// block (Ogg's Vorbis where the block size changes); their sound stays whole.
bool AudioClipSource::placeFrame(int64_t first, std::string& why)
{
    AVFrame* f = m_frame.get();
    const int n = f->nb_samples;
    const int rate = f->sample_rate;
    int64_t skip = 0, gap = 0;
    if (!m_started) {
        const int64_t target = std::llround(m_start * rate);
        if (first + n <= target) {   // wholly before the clip
            av_frame_unref(f);
            return true;
        }
        skip = std::clamp<int64_t>(target - first, 0, n);
        // The sound's first sample lies after the cut (after the pictures'
        // first, or where a decoder's delay puts it): silence up to it keeps
        // every cut of the file on the time line its pictures use.
        if (first - target > kFarPastTheCut * rate) {
            // Far past the cut: a frame alone there is damaged and dropped.
            const int holds = timeHolds(first, f, why);
            if (holds < 0)
                return false;
            if (holds == 0) {
                av_frame_unref(f);
                return true;
            }
        }
        if (first > target)
            m_lead = av_rescale(first - target, m_format.sampleRate, rate);
        m_started = true;
        m_next = first;
    } else {
        if (rate != m_nextRate)
            m_next = av_rescale(m_next, rate, m_nextRate);
        if (first != m_next) {
            const int holds = timeHolds(first, f, why);
            if (holds < 0)
                return false;
            if (holds == 0)
                first = m_next;
        }
        gap = std::max<int64_t>(0, first - m_next);
        skip = std::clamp<int64_t>(m_next - first, 0, n);
    }
    m_nextRate = rate;
    m_next = std::max(m_next, first + n);
    if (skip >= n) {   // all of it given already
        av_frame_unref(f);
        return true;
    }
    m_skip = int(skip);
    m_gap = gap;
    m_held = true;
    return true;
}

bool AudioClipSource::fillGap(std::string& why)
{
    const AVFrame* f = m_frame.get();
    const int n = int(std::min<int64_t>(m_gap, kSilencePiece));
    m_gap -= n;
    if (writesDirectly(f))
        return pushSilence(n, why);
    // Through the resampler, at the frame's rate, so that the gap lasts its
    // time in the output's.
    if (!ensureResampler(f, why))
        return false;
    const int channels = f->ch_layout.nb_channels;
    if (!m_inSilence || m_inSilence->format != f->format
        || m_inSilence->ch_layout.nb_channels != channels) {
        m_inSilence.reset(av_frame_alloc());
        if (m_inSilence) {
            m_inSilence->format = f->format;
            m_inSilence->nb_samples = kSilencePiece;
            av_channel_layout_default(&m_inSilence->ch_layout, channels);
        }
        if (!m_inSilence || av_frame_get_buffer(m_inSilence.get(), 0) < 0) {
            m_inSilence.reset();
            why = "out of memory";
            return false;
        }
        av_samples_set_silence(m_inSilence->extended_data, 0, kSilencePiece, channels,
                               AVSampleFormat(f->format));
    }
    return convert(m_inSilence->extended_data, n, why);
}

bool AudioClipSource::writeFrame(std::string& why)
{
    AVFrame* f = m_frame.get();
    const int n = f->nb_samples;
    const int skip = m_skip;
    m_held = false;
    if (writesDirectly(f)) {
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
