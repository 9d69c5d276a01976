#pragma once
// Encodes AAC sound on several threads: the sound is cut into segments of
// some seconds, each encoded by an encoder of its own, and the packets are
// handed on in order as one stream.
//
// An AAC-LC packet needs no earlier packet, but its transform spans the frame
// before it and the encoder looks one frame ahead to choose its windows. So a
// segment's encoder starts a few frames before the segment (pre-roll) and is
// fed a little past its end; of its packets only those whose time lies in the
// segment are kept, on the one-pass timeline: the first segment keeps its
// priming packet, the last is flushed to the end. Every encoder is opened
// with the reference encoder's parameters and options and must produce the
// same stream header.
//
// add() and finish() run on one thread; the packets reach `write` on it, in
// order. The sound is kept once, in blocks of a segment's length that the
// segments in flight share; their number is bounded.

#include "AvHandles.h"
#include "OutputPlan.h"
#include "Stage.h"

#include <deque>
#include <functional>
#include <thread>
#include <vector>

class SegmentedAacEncoder
{
public:
    struct Layout
    {
        // Segments of 17.8 s at 44.1 kHz. The encoder's rate control needs
        // about 300 frames to settle into the state a one-pass encode has
        // there (a pure tone is slowest); with fewer, a segment's first
        // frames come out coarser or finer than the one-pass encode's.
        int segmentFrames = 768;   // frames of 1024 samples kept from each segment
        int preRollFrames = 512;   // frames encoded before a segment and thrown away
        int tailFrames = 3;        // frames fed past a segment's end
        int threads = 0;           // 0 = the thread table's count (four on 8 cores)
    };
    // Hands one packet on (time base 1/sample rate); false stops with `why`.
    using Writer = std::function<bool(AVPacket* packet, std::string& why)>;

    // `reference` is an opened encoder: its codec, parameters and stream
    // header are copied; `options` are the options it was opened with.
    SegmentedAacEncoder(const AVCodecContext* reference, CodecOptions options, Layout layout,
                        Writer write);
    ~SegmentedAacEncoder();
    SegmentedAacEncoder(const SegmentedAacEncoder&) = delete;
    SegmentedAacEncoder& operator=(const SegmentedAacEncoder&) = delete;

    // Sound in the reference's channel count, planar float.
    bool add(const AVFrame* frame, std::string& why);
    // All sound was given: encodes the rest and writes every packet.
    bool finish(std::string& why);

    // Whether `codec` with these settings may be cut into segments.
    static bool suits(const AVCodecContext* encoder);

private:
    struct Block
    {
        int64_t first = 0;                        // sample position of samples[c][0]
        std::vector<std::vector<float>> samples;  // per channel
        int64_t end() const { return first + int64_t(samples.empty() ? 0 : samples[0].size()); }
    };
    struct Piece
    {
        std::shared_ptr<const Block> block;
        int64_t from = 0, to = 0;                 // sample positions
    };
    struct Job
    {
        int64_t first = 0;                        // first sample fed to the encoder
        std::vector<Piece> pieces;                // the sound from `first` on, in order
        bool last = false;
        int64_t keepFrom = 0, keepTo = 0;         // packet times kept: [keepFrom, keepTo)
        bool done = false;                        // (caller's thread)
        std::vector<PacketPtr> packets;
        std::string why;
    };

    void dispatch(bool last);
    bool writeDone(bool wait, std::string& why);
    bool waitForRoom(std::string& why);
    void work();
    bool encode(Job& job, std::string& why);
    void stopWorkers();

    CodecContextPtr m_reference;   // parameters and stream header to copy
    CodecOptions m_options;
    Layout m_layout;
    Writer m_write;
    int m_channels = 0;
    int64_t m_segmentSamples = 0;

    std::deque<std::shared_ptr<const Block>> m_blocks;   // whole blocks a segment may still need
    Block m_filling;                                     // the block being filled
    int64_t m_received = 0;
    int64_t m_nextSegment = 0;   // index of the next segment to dispatch

    std::deque<std::shared_ptr<Job>> m_jobs;   // in flight, oldest first (caller's thread)
    size_t m_maxInFlight = 0;
    Stage<std::shared_ptr<Job>> m_toEncode;    // to the workers
    Stage<std::shared_ptr<Job>> m_encoded;     // back from them, in any order
    std::vector<std::thread> m_workers;
};
