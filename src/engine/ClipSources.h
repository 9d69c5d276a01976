#pragma once
// One clip of the timeline, decoded, trimmed and normalised to the render's
// format: pictures as yuv420p frames at the output size and a constant
// frame rate, sound as float planar samples at the output rate and layout.

#include "RenderSink.h"
#include "Stage.h"
#include "Timeline.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Shared picture helpers.
FramePtr makeVideoFrame(int width, int height);   // yuv420p, black
// fltp; silent unless `silent` is false (then the samples are left as allocated).
FramePtr makeAudioFrame(int channels, int sampleRate, int samples, bool silent = true);

// Hands out fltp frames of one shape whose planes come back to the pool when
// the last reference goes, so a render's steady stream of sound chunks does
// not allocate (and fault in) fresh memory for each. Frames outlive the pool
// safely. The samples are left as they were.
class AudioFramePool
{
public:
    AudioFramePool(int channels, int sampleRate, int samples);
    ~AudioFramePool();
    AudioFramePool(const AudioFramePool&) = delete;
    AudioFramePool& operator=(const AudioFramePool&) = delete;

    // A frame of `samples` (at most the pool's size); null when out of memory.
    FramePtr get(int samples);

private:
    int m_channels, m_sampleRate, m_samples;
    int m_planeSize = 0;
    AVBufferPool* m_pool = nullptr;
};

// Hands out yuv420p frames of one size the same way: a render's pictures
// reuse a few buffers instead of faulting in fresh memory for each. The
// pictures are left as they were.
class VideoFramePool
{
public:
    VideoFramePool(int width, int height);
    ~VideoFramePool();
    VideoFramePool(const VideoFramePool&) = delete;
    VideoFramePool& operator=(const VideoFramePool&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // A frame of the pool's size; null when out of memory.
    FramePtr get();

private:
    int m_width, m_height;
    int m_linesize[3] = {};
    size_t m_offset[3] = {};
    AVBufferPool* m_pool = nullptr;
};

// Paints the part of a yuv420p frame outside the w x h window at x, y black.
void blackOutside(AVFrame* frame, int x, int y, int w, int h);

// Scales pictures into part of a yuv420p frame; large pictures in slices on
// several threads. The conversion context is kept while the shapes stay.
class PictureScaler
{
public:
    PictureScaler() = default;
    // `sliced` false: every picture on the calling thread.
    explicit PictureScaler(bool sliced) : m_sliced(sliced) {}

    // Pictures of at least this many pixels (source or result) are sliced.
    static constexpr int64_t kSlicedArea = 1280 * 720;

    bool prepare(int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH);
    SwsContext* get() const { return m_sws.get(); }
    // Scales `src` (read as `srcFormat`) into the w x h window of `out` at x, y.
    bool scale(const AVFrame* src, AVPixelFormat srcFormat, AVFrame* out, int x, int y, int w,
               int h, std::string& why);

private:
    struct Shape
    {
        int srcW = 0, srcH = 0;
        AVPixelFormat srcFormat = AV_PIX_FMT_NONE;
        int dstW = 0, dstH = 0;
        bool operator==(const Shape&) const = default;
    };
    SwsPtr m_sws;
    Shape m_shape;
    bool m_sliced = true;
    int m_threads = 1;
};

// A few threads that normalise pictures for a render's clips, so that the
// thread decoding a clip goes on decoding while its last pictures are
// scaled, several at once. Each thread keeps a scaler of its own.
class PictureWorkers
{
public:
    using Job = std::function<void(PictureScaler& scaler, FramePtr& turned)>;
    explicit PictureWorkers(int threads);
    ~PictureWorkers();   // runs what is queued, then joins
    PictureWorkers(const PictureWorkers&) = delete;
    PictureWorkers& operator=(const PictureWorkers&) = delete;

    // Queues `job` (waiting while the queue is full); the future tells when it is done.
    std::shared_future<void> run(Job job);

private:
    using Task = std::packaged_task<void(PictureScaler&, FramePtr&)>;
    void work();

    Stage<Task> m_jobs;
    std::vector<std::thread> m_threads;
};

class DecoderRelay;

class VideoClipSource
{
public:
    VideoClipSource() = default;
    ~VideoClipSource();
    VideoClipSource(const VideoClipSource&) = delete;
    VideoClipSource& operator=(const VideoClipSource&) = delete;

    // Normalised pictures are taken from `pool` (when of the render's size):
    // clips of one render share it. Call before open().
    void sharePool(std::shared_ptr<VideoFramePool> pool) { m_pool = std::move(pool); }
    // Pictures decoded ahead are normalised on `workers` (else on the
    // decoding thread). Call before decodeAhead().
    void shareWorkers(std::shared_ptr<PictureWorkers> workers) { m_workers = std::move(workers); }

    // Opens the clip; next() then gives its pictures from the clip's start,
    // one per output frame, for as long as the caller asks. With
    // `withDecoder` false the decoder comes later, from attachDecoder().
    bool open(const TimelineClip& clip, const RenderFormat& format,
              const std::atomic<bool>* cancel, std::string& why, bool withDecoder = true);
    // The next picture (a shared reference, pts not set). After the file's
    // last picture the last one repeats; a file that gives none gives black,
    // a sound file its cover picture (scaled to fit) or black.
    FramePtr next(std::string& why);

    // What a clip's picture stream is, as far as its decoder cares.
    struct StreamShape
    {
        std::shared_ptr<const AVCodecParameters> parameters;   // null: not shareable
        AVRational timeBase{0, 1};
    };
    // A copy of this clip's (empty for stills); safe to keep past the source.
    StreamShape streamShape() const;
    // Whether a decoder made for `shape` decodes this clip's stream as well
    // (same codec, picture shape, set-up data and time base).
    bool decodesLike(const StreamShape& shape) const;

    // A decoder passed from one clip to a later one, with what it was made
    // for and the scaler that went with it.
    struct Decoder
    {
        CodecContextPtr context;
        StreamShape madeFor;
        PictureScaler scaler;
        // The decoder already holds the next clip's first packets, read for
        // it by the clip before, and goes on without being drained: the
        // next clip's timestamps are shifted by `tsOffset` in it, `lastSent`
        // is the latest (shifted) time sent, `first` its first picture.
        bool continued = false;
        int64_t tsOffset = 0;
        int64_t lastSent = INT64_MIN;
        FramePtr first;
    };
    bool hasDecoder() const { return m_decoder != nullptr; }
    // Takes over `previous` when decodesLike() its shape (else leaves it
    // there) and otherwise opens a decoder of its own.
    bool attachDecoder(Decoder& previous, std::string& why);
    // Hands the decoder on, flushed; the source gives no more pictures.
    Decoder releaseDecoder();

    // Where the clip leaves its decoder once its decoding ended or it is
    // released (`to`), and, for a clip opened without a decoder, where it
    // waits for one (`from`, from the clip before it). Call before decodeAhead().
    void relayDecoders(std::shared_ptr<DecoderRelay> from, std::shared_ptr<DecoderRelay> to);

    // Starts decoding moving pictures ahead of next() on a thread of the
    // clip's own, a few pictures deep (next() starts it too). The clip's
    // first pictures are then ready when its turn comes.
    void decodeAhead();

    // The pictures come from moving video (not a still, cover or black), so
    // the clip's data can run out before its planned length.
    bool hasMovingPictures() const { return !m_still; }
    // The last picture given is past the end of the file's pictures.
    bool dataEnded() const { return m_dataEnded; }

private:
    // Pictures decoded ahead and not yet taken: about 12 MB of them, two to eight.
    static constexpr size_t kDecodedAheadBytes = size_t(12) << 20;
    struct Decoded
    {
        FramePtr frame;   // as decoded; dropped once `shown` is made
        FramePtr shown;   // normalised, when it was expected to be shown
        double time = 0;
        double nextTime = std::numeric_limits<double>::quiet_NaN();   // of the picture after, when known
        // While a worker normalises it, `frame` and `shown` are the worker's
        // until `normalised` is done.
        std::shared_ptr<Decoded> given;
        std::shared_future<void> normalised;
        bool empty() const { return !frame && !shown && !normalised.valid(); }
    };
    void normaliseAhead(Decoded& held);
    friend class DecoderRelay;
    bool decodeNext(Decoded& out, std::string& why);
    bool decodeOne(FramePtr& out, double& time, std::string& why);
    int receive(AVFrame* frame, std::string& why);
    int nextPacket(std::string& why);
    int readOwnPacket(AVPacket* pkt);
    bool startReadingNext();
    void decodeLoop();
    bool expectShown(double time, const double* nextTime);
    void stopDecoding();
    bool openCover(int stream, std::string& why);
    FramePtr normalise(const AVFrame* src, PictureScaler& scaler, FramePtr& turnedBuffer,
                       std::string& why);
    bool orient(const AVFrame* upright, AVFrame* out, int x, int y, int w, int h) const;

    const std::atomic<bool>* m_cancel = nullptr;
    OpenedInput m_input;
    CodecContextPtr m_decoder;
    StreamShape m_decoderFor;
    PacketPtr m_packet;
    PictureScaler m_scaler;       // the caller's, for pictures not normalised ahead
    PictureScaler m_aheadScaler;  // the decoding thread's
    std::shared_ptr<VideoFramePool> m_pool;
    std::shared_ptr<PictureWorkers> m_workers;
    // This clip's jobs on the workers not known to be done (decoding thread).
    std::vector<std::shared_future<void>> m_normalising;
    RenderFormat m_format;
    double m_start = 0;
    int64_t m_index = 0;
    bool m_still = false;
    bool m_eof = false;
    bool m_flushed = false;
    bool m_drained = false;      // the decoder gave its last picture
    bool m_dataEnded = false;
    Orientation m_orientation;
    // Scaled pictures before their quarter turn or mirroring (the caller's,
    // the decoding thread's).
    FramePtr m_turned, m_aheadTurned;
    double m_lastTime = -1e300;   // of the last picture taken
    double m_decodedTime = -1e300;   // of the last picture decoded
    double m_sourceStep = 0.04;
    // The decoding thread and the pictures it keeps ready (two to eight).
    std::thread m_ahead;
    Stage<Decoded> m_decoded{8};
    std::atomic<bool> m_aheadStop = false;   // the thread is to quit
    std::shared_ptr<DecoderRelay> m_relayFrom, m_relayTo;
    bool m_aheadDone = false;     // decoding ahead was stopped (caller's side)
    int64_t m_aheadIndex = 0;     // the output frame the last picture decoded is shown from
    bool m_aheadStarted = false;  // (decoding thread only)
    Decoded m_current;           // decoded picture now on show
    bool m_hasCurrent = false;
    Decoded m_pending;           // decoded, not yet due
    FramePtr m_currentOut;       // m_current normalised (kept for repeats)
    FramePtr m_black;
    // Timestamps in the decoder (decoding thread): this clip's are shifted
    // by m_tsOffset; m_lastSent is the latest sent, m_untimed tells that a
    // packet had none.
    int64_t m_tsOffset = 0;
    int64_t m_lastSent = INT64_MIN;
    bool m_untimed = false;
    std::deque<PacketPtr> m_unsent;   // read for this clip, to be sent first
    FramePtr m_firstDecoded;          // decoded before this clip had the decoder
    // Once this clip's packets are all sent, the next clip's follow them
    // into the decoder (see DecoderRelay::borrow): shifted by m_nextOffset,
    // their pictures tell themselves apart by time.
    bool m_readingNext = false;
    bool m_nextStarted = false;
    int64_t m_nextFrom = 0;           // pictures stamped later are the next clip's
                                      // (this clip's last time, then half the gap on)
    int64_t m_nextOffset = 0;
    int64_t m_nextLastSent = INT64_MIN;
    FramePtr m_nextFirst;             // the next clip's first picture
};

// Passes a decoder from one clip to the next: the first clip leaves it when
// its decoding ended, the next one waits for it on its decoding thread.
// While it waits, the first clip may read the next one's packets for it
// (borrow()) and feed them to the decoder after its own, so that the
// decoder's threads are not drained and refilled at the cut.
class DecoderRelay
{
public:
    // Leaves a decoder, flushed unless continued (one already left stays,
    // this one closes).
    void put(VideoClipSource::Decoder decoder);
    // No decoder will come.
    void close();
    // Waits for the decoder until it comes, close() or `stop`; empty then.
    // Meanwhile `reader`'s packets may be borrowed; those read for it and
    // not decoded for it (all of them unless the decoder comes continued)
    // are handed back in `unread`.
    VideoClipSource::Decoder take(const std::atomic<bool>& stop, VideoClipSource* reader,
                                  std::deque<PacketPtr>& unread);
    // Wakes a waiting take() to look at its `stop` again.
    void wake();
    // The waiting clip's next packet of its pictures; false when no clip
    // waits or its file ended.
    bool borrow(AVPacket* pkt);

private:
    Stage<VideoClipSource::Decoder> m_decoder{1};
    std::mutex m_reading;   // guards the two below
    VideoClipSource* m_reader = nullptr;
    std::deque<PacketPtr> m_read;   // borrowed from m_reader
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
    RenderFormat m_format;
    double m_start = 0;
    bool m_silent = false;
    bool m_started = false;      // reached the clip's start
    bool m_eof = false;
    bool m_flushed = false;
    bool m_ended = false;        // decoder drained
    double m_nextTime = 0;       // expected time of the next decoded frame
    int m_lastReal = 0;
};
