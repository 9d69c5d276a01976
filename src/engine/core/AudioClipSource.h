#pragma once
// The sound of one clip of the timeline, decoded, trimmed and converted to
// the render's format: float planar samples at the output rate and layout.

#include "RenderSink.h"
#include "Timeline.h"

#include <atomic>
#include <string>

// The last packet given to a sound decoder, for timing the frames it gives.
struct SentPacket
{
    int64_t pts = AV_NOPTS_VALUE;
    bool fresh = false;   // no frame has come out since it went in
};

class AudioClipSource
{
public:
    AudioClipSource() = default;
    ~AudioClipSource();
    AudioClipSource(const AudioClipSource&) = delete;
    AudioClipSource& operator=(const AudioClipSource&) = delete;

    // Opens the clip; read() then gives its sound from the clip's start, and
    // silence past the sound's end. A clip whose file has no sound is silent.
    bool open(const TimelineClip& clip, const RenderFormat& format,
              const std::atomic<bool>* cancel, std::string& why);
    // Writes the next `count` samples per channel to planes[c] + offset.
    bool read(float* const* planes, int offset, int count, std::string& why);

    // The clip has sound of its own (not silence for a file without any).
    bool hasSound() const { return !m_silent; }
    // Every sample of the file's sound has been read.
    bool dataEnded() const { return !m_silent && m_ended && av_audio_fifo_size(m_fifo.get()) == 0; }
    // How many of the samples the last read() gave came from the file.
    int lastReadFromFile() const { return m_lastReal; }

private:
    bool decodeMore(std::string& why);
    int decodeFrame(AVFrame* f, int64_t& first, std::string& why);
    bool placeFrame(int64_t first, std::string& why);
    int timeHolds(int64_t first, const AVFrame* f, std::string& why);
    bool writeFrame(std::string& why);
    bool fillGap(std::string& why);
    bool writesDirectly(const AVFrame* f) const;
    bool ensureResampler(const AVFrame* f, std::string& why);
    bool convert(const uint8_t* const* in, int count, std::string& why);
    bool pushSilence(int64_t samples, std::string& why);

    const std::atomic<bool>* m_cancel = nullptr;
    OpenedInput m_input;
    CodecContextPtr m_decoder;
    PacketPtr m_packet;
    FramePtr m_frame;
    SwrPtr m_swr;
    AVChannelLayout m_inLayout{};   // what m_swr was made for
    int m_inRate = 0;
    int m_inFormat = -1;
    AudioFifoPtr m_fifo;            // converted samples not yet read
    FramePtr m_convertBuffer;
    FramePtr m_silence;
    FramePtr m_inSilence;           // silence in the decoder's format, for the resampler
    RenderFormat m_format;
    double m_start = 0;
    double m_dropBefore = -1;    // packets ending by then are read but not decoded
    double m_seekedTo = 0;
    SoundClock m_clock{{1, 1}, 0};   // places the decoded frames on the file's time line
    SentPacket m_sent;
    // Where the next sample given belongs on the file's time line, in
    // samples at m_nextRate (the last frame's rate).
    int64_t m_next = 0;
    int m_nextRate = 0;
    // m_frame holds a decoded frame not yet given: `m_gap` samples of
    // silence (at its rate) go first, and its first `m_skip` samples are
    // dropped.
    bool m_held = false;
    int64_t m_gap = 0;
    int m_skip = 0;
    // Silence before the first frame, at the output rate, given a piece at
    // a time as the reader asks for it.
    int64_t m_lead = 0;
    // The frame after it, decoded to confirm a time that jumps, and where
    // SoundClock put it.
    FramePtr m_ahead;
    int64_t m_aheadFirst = 0;
    bool m_hasAhead = false;
    bool m_drained = false;      // the decoder gave its last frame
    bool m_silent = false;
    bool m_started = false;      // reached the clip's start
    bool m_eof = false;
    bool m_flushed = false;
    bool m_ended = false;        // every frame given
    int m_lastReal = 0;
};
