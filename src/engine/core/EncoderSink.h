#pragma once
// The sink of renders and exports: runs the OutputPlan's optional picture
// filter graph, encodes with its encoders (threads on) and muxes with its
// muxer (chosen by name, never by extension).
//
// It writes to a fresh hidden file in the target's folder and renames it to
// the target only when everything was written; on failure or abort the
// temporary file is removed, so no partial output is ever left. A target
// that is no regular file by then is left alone (the render fails).
//
// Picture format: the encoder gets yuv420p when it takes it; otherwise the
// plan's pixelFormat, or the encoder's first format, reached by a conversion
// (inside the filter graph when there is one).
//
// video() and audio() may be called from two threads at once (ThreadedSink
// does): the streams share nothing but the muxer, which is locked.
//
// Sound-only outputs with the native AAC encoder encode on several threads
// (SegmentedAacEncoder); the stream is the same kind as a one-pass encode's.
//
// Sound encoders lead with priming (MP3 1105 samples, AAC 1024, AC-3 256): their
// packets start before zero. A container with times of its own shifts every
// stream by that lead, or keeps it in an edit list. AVI and SWF keep none:
// sound sits where its bytes are and pictures on frame slots, so players play
// the priming before the sound, and AVI's shift costs the pictures a whole
// frame (an empty slot first). There the sound's first samples, as many as
// the priming, are left out: every sample plays at its time and the packets
// start at zero, so nothing is shifted.

#include "OutputPlan.h"
#include "RenderSink.h"
#include "SegmentedAacEncoder.h"

#include <mutex>
#include <string>

// The finished file may take `target`'s name: nothing is there yet, or a
// regular file (links followed). A folder, a device, a FIFO or a socket is
// never replaced: false and why.
bool replaceableOutput(const std::string& target, std::string& why);

class EncoderSink : public RenderSink
{
public:
    EncoderSink(OutputPlan plan, std::string target);
    ~EncoderSink() override;

    bool begin(const RenderFormat& format, std::string& why) override;
    bool video(const AVFrame* frame, std::string& why) override;
    bool audio(const AVFrame* frame, std::string& why) override;
    bool end(std::string& why) override;
    void abort() override;

private:
    struct OutputContextFree { void operator()(AVFormatContext* c) const; };

    bool createTemporary(std::string& why);
    bool openVideo(const RenderFormat& format, std::string& why);
    bool buildFilterGraph(const RenderFormat& format, const AVCodec* codec,
                          AVPixelFormat wanted, std::string& why);
    bool openAudio(const RenderFormat& format, std::string& why);
    bool encodeVideo(AVFrame* frame, std::string& why);
    bool pullFiltered(std::string& why);
    AVFrame* encodeFrame(int samples, std::string& why);
    bool sendAudio(AVFrame* frame, std::string& why);
    bool encodeAudioChunk(int samples, std::string& why);
    bool queueConverted(const uint8_t* const* planes, int samples, std::string& why);
    bool dropLead(const AVFrame* frame, std::string& why);
    bool drain(AVCodecContext* enc, AVStream* st, AVPacket* pkt, std::string& why);
    bool writePacket(const AVCodecContext* enc, AVStream* st, AVPacket* pkt, std::string& why);
    void release();

    OutputPlan m_plan;
    std::string m_target;
    std::string m_temp;
    std::unique_ptr<AVFormatContext, OutputContextFree> m_out;
    std::mutex m_muxing;
    PacketPtr m_videoPacket, m_audioPacket;

    CodecContextPtr m_video;
    AVStream* m_videoStream = nullptr;
    FilterGraphPtr m_graph;
    AVFilterContext* m_graphIn = nullptr;
    AVFilterContext* m_graphOut = nullptr;
    FramePtr m_filtered;

    CodecContextPtr m_audio;
    AVStream* m_audioStream = nullptr;
    SwrPtr m_sampleConvert;      // fltp to the encoder's format, when they differ
    AudioFifoPtr m_fifo;         // samples (encoder's format) waiting for a whole encoder frame
    int m_frameSize = 1024;
    bool m_variableFrames = false;
    bool m_sliceable = false;    // whole encoder frames can be views into the given frames
    int64_t m_audioPts = 0;
    int64_t m_leadToDrop = 0;    // samples still to leave out in place of the priming
    FramePtr m_chunk;            // conversion output on its way into m_fifo
    int m_chunkCapacity = 0;
    FramePtr m_encodeFrame;      // handed to the encoder; reused once it lets go
    int m_encodeCapacity = 0;
    std::unique_ptr<SegmentedAacEncoder> m_segmented;   // encodes instead of m_audio when set
};
