#pragma once

#include "Stage.h"
#include "VideoClipSource.h"

#include <atomic>
#include <deque>
#include <mutex>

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
    // Meanwhile `reader`'s packets may be borrowed (its `unread` ones
    // first); those read for it and not decoded for it (all of them unless
    // the decoder comes continued) go back to the front of `unread`.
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
