#include "DecoderRelay.h"

void DecoderRelay::put(VideoClipSource::Decoder decoder)
{
    m_decoder.tryPush(decoder);   // when one is there already, this one closes
}

void DecoderRelay::close() { m_decoder.close(); }

VideoClipSource::Decoder DecoderRelay::take(const std::atomic<bool>& stop,
                                            VideoClipSource* reader,
                                            std::deque<PacketPtr>& unread)
{
    {
        std::lock_guard lock(m_reading);
        m_reader = reader;
    }
    std::optional<VideoClipSource::Decoder> d;
    if (!stop.load())
        d = m_decoder.pop();
    std::lock_guard lock(m_reading);
    m_reader = nullptr;
    // Those borrowed came first: unless the decoder went on with them, they
    // go back before the ones still unread.
    if (!(d && d->continued))
        for (auto it = m_read.rbegin(); it != m_read.rend(); ++it)
            unread.push_front(std::move(*it));
    m_read.clear();
    return d ? std::move(*d) : VideoClipSource::Decoder{};
}

namespace {

// Packets borrowed for a clip, at most: its first picture comes out of the
// decoder after a few dozen (one per frame thread, and those it reorders).
// One that never comes (damaged, or timed as the clip before's) ends the
// borrowing, rather than keeping the next clip's file in memory.
constexpr size_t kMostBorrowed = 256;

} // namespace

bool DecoderRelay::borrow(AVPacket* pkt)
{
    std::lock_guard lock(m_reading);
    if (!m_reader || m_decoder.size() > 0 || m_decoder.shut() || m_read.size() >= kMostBorrowed)
        return false;
    // The reader waits in take() meanwhile: its file is ours to read. What
    // is read is kept, to be handed back unless the decoder goes on.
    PacketPtr kept = makePacket();
    if (!kept || m_reader->readOwnPacket(kept.get()) <= 0)
        return false;
    const bool copied = av_packet_ref(pkt, kept.get()) >= 0;
    m_read.push_back(std::move(kept));
    return copied;
}

// The waiting clip stops: no decoder is taken any more.
void DecoderRelay::wake() { m_decoder.cancel(); }
