#pragma once
// Owning handles for FFmpeg objects, and small helpers shared by the engine's
// stages. Every object is freed by its own free function.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

struct InputContextFree { void operator()(AVFormatContext* c) const { avformat_close_input(&c); } };
// A decoder's picture pools (see PictureMemory.h) go with it.
struct CodecContextFree { void operator()(AVCodecContext* c) const; };
struct FrameFree { void operator()(AVFrame* f) const { av_frame_free(&f); } };
struct PacketFree { void operator()(AVPacket* p) const { av_packet_free(&p); } };
struct SwsFree { void operator()(SwsContext* s) const { sws_freeContext(s); } };
struct SwrFree { void operator()(SwrContext* s) const { swr_free(&s); } };
struct FilterGraphFree { void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); } };
struct AudioFifoFree { void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); } };
struct DictFree { void operator()(AVDictionary* d) const { av_dict_free(&d); } };

using InputContextPtr = std::unique_ptr<AVFormatContext, InputContextFree>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphFree>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoFree>;

// An AVDictionary that frees itself; pass ptr() where FFmpeg wants AVDictionary**.
class AvDict
{
public:
    AvDict() = default;
    AvDict(const AvDict&) = delete;
    AvDict& operator=(const AvDict&) = delete;
    ~AvDict() { av_dict_free(&m_dict); }
    bool set(const std::string& key, const std::string& value)
    {
        return av_dict_set(&m_dict, key.c_str(), value.c_str(), 0) >= 0;
    }
    AVDictionary** ptr() { return &m_dict; }
    AVDictionary* get() const { return m_dict; }
    int count() const { return av_dict_count(m_dict); }
    // The first key nobody consumed, or "" when all were used.
    std::string firstKey() const
    {
        const AVDictionaryEntry* e = av_dict_get(m_dict, "", nullptr, AV_DICT_IGNORE_SUFFIX);
        return e ? e->key : "";
    }

private:
    AVDictionary* m_dict = nullptr;
};

inline std::string avErrorText(int err)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return buf;
}

inline FramePtr makeFrame() { return FramePtr(av_frame_alloc()); }
inline PacketPtr makePacket() { return PacketPtr(av_packet_alloc()); }

// A new reference to `src` (shares its buffers).
inline FramePtr refFrame(const AVFrame* src)
{
    FramePtr f = makeFrame();
    if (!f || av_frame_ref(f.get(), src) < 0)
        return nullptr;
    return f;
}
