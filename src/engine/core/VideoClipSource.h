#pragma once
// The pictures of one clip of the timeline, decoded (ahead, on a thread of
// the clip's own), trimmed and normalised to the render's format: yuv420p
// (or yuv444p) frames at the output size and a constant frame rate.

#include "ClipPace.h"
#include "FramePools.h"
#include "PictureScaler.h"
#include "PictureWorkers.h"
#include "RenderSink.h"
#include "Stage.h"
#include "Timeline.h"

#include <atomic>
#include <deque>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

    // Frame k of the clip shows the picture due by its start + `seconds` +
    // (k + 0.5) / frame rate: where the row puts it on the frame grid (see
    // RowPlan). Call before open().
    void shiftPictures(double seconds) { m_shift = seconds; }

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
    FramePtr decodeFrame(std::string& why);
    double decoderTime(const AVFrame* frame) const;
    bool decodeBlockTimed(FramePtr& out, double& time, std::string& why);
    int receive(AVFrame* frame, std::string& why);
    int nextPacket(std::string& why);
    int readOwnPacket(AVPacket* pkt);
    bool startReadingNext();
    void decodeLoop();
    bool expectShown(double time, const double* nextTime);
    // The middle of output frame k on the clip's own clock (see shiftPictures).
    double frameMiddle(int64_t k) const;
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
    double m_shift = 0;           // seconds the pictures are taken later (RowPlan)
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
    // The stream's blocks carry the times, not its pictures (see
    // BlockPictureClock); pictures wait in m_blockHeld for their times, at
    // most m_mostHeld (about kBlockHeldBytes of them). Decoding thread.
    static constexpr size_t kBlockHeldBytes = size_t(64) << 20;
    bool m_blockTimed = false;
    BlockPictureClock m_blockClock;
    std::deque<FramePtr> m_blockHeld;
    size_t m_mostHeld = 8;
    bool m_blockEnded = false;   // the decoder gave its last picture
    double m_dueMargin = kExactTimesMargin;   // how far past a moment a picture is due by it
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
