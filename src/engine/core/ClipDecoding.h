#pragma once
// What the video and the sound of a clip share in decoding: opening a
// stream's decoder, seeking to the clip's start and the decoding loop.

#include "MediaInput.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <string>

constexpr int kMaxDecodeErrors = 200;

// Leaves only stream `keep` to be read.
void discardOtherStreams(AVFormatContext* ctx, int keep);
// A decoder for stream `index`, opened with the table's thread count.
CodecContextPtr openDecoder(AVFormatContext* fmt, int index, std::string& why);
// Seeks near `seconds` (before it) when the clip does not begin at the start.
void seekTo(const OpenedInput& input, int index, double seconds);
// Seeks back to the file's first packet.
void seekToStart(const OpenedInput& input, int index);
// Seeks picture stream `index` so that decoding on from there gives the
// picture on show at `seconds` and every one after it. Files without an
// index (MPEG program and transport streams) land anywhere near, often past
// the key picture before `seconds`, and then show nothing or a later key
// picture until one comes: where the first key packet read after the seek
// lies after `seconds` (or none comes before it) this seeks 1, 2, 4 ...
// seconds further back, down to the file's start. The key packet read is
// left in `unread`, to be sent first; the packets before it are dropped.
void seekBefore(const OpenedInput& input, int index, double seconds, std::deque<PacketPtr>& unread,
                const std::atomic<bool>* cancel);

// Where the data of the file's video (`video`) or sound stream end, in
// seconds of the file, reading its packets from `from` on and stopping
// at `until`: `from` when it has no such stream or nothing more. A pause in
// its times, however long, is no end: the data after it count.
double streamDataEnd(const std::string& path, const MediaInfo& media, bool video, double from,
                     double until, const std::atomic<bool>* cancel);

// The decoding loop of every clip: takes a frame out of `dec`, feeding it the
// packets `next` gives (1 one in `pkt`, 0 none left, -1 failure with `why`).
// `took` judges each frame: 1 take it, 0 stop before it, -1 failure, 2 skip
// it. 1 got a frame, 0 none left, -1 failure.
template <typename Took, typename Next>
int decodeFrames(AVCodecContext* dec, AVFrame* frame, AVPacket* pkt, bool& eof, bool& flushed,
                 const std::atomic<bool>* cancel, std::string& why, Took took, Next next)
{
    int errors = 0;
    for (;;) {
        if (cancel && cancel->load()) {
            why = "cancelled";
            return -1;
        }
        int ret = avcodec_receive_frame(dec, frame);
        if (ret == 0) {
            const int verdict = took(frame);
            if (verdict != 2)
                return verdict;
            av_frame_unref(frame);
            continue;
        }
        if (ret == AVERROR_EOF)
            return 0;
        if (ret != AVERROR(EAGAIN)) {
            // A damaged picture or block: skip it, give up on a stream of them.
            if (++errors > kMaxDecodeErrors)
                return 0;
            continue;
        }
        if (eof) {
            if (flushed)
                return 0;
            flushed = true;
            avcodec_send_packet(dec, nullptr);
            continue;
        }
        const int got = next(pkt);
        if (got < 0)
            return -1;
        if (got == 0) {
            eof = true;   // end of file, or a damaged or truncated one
            continue;
        }
        ret = avcodec_send_packet(dec, pkt);
        av_packet_unref(pkt);
        if (ret < 0 && ret != AVERROR(EAGAIN) && ++errors > kMaxDecodeErrors)
            return 0;
    }
}
