/*
 * Cuts a GIF byte stream into sections at each graphic control extension (found through the 00 21
 * F9 marker). Each section is made into a standalone GIF by prefixing the file's header and global
 * colour table and appending a trailer, then decoded with AlphaBitmap. Reads go through Bytes,
 * where any position outside the data yields 0 rather than a read past the end. Each decoded frame
 * is placed on a transparent logical screen and cropped back to its descriptor rectangle. Frame
 * count and total kept pixels are capped.
 */
#include "GifSplitter.h"

#include "imaging/AlphaBitmap.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int MaxFrames = 10000;
// Once the running total of cropped pixels passes this cap, later frames keep their timing but get
// null images.
constexpr qint64 MaxFramePixels = qint64(64) * 1024 * 1024; // all frames together

// Bounds-checked view of the file's bytes.
class Bytes
{
public:
    explicit Bytes(const QByteArray& data) : m_data(data) {}
    qsizetype size() const { return m_data.size(); }
    bool has(qsizetype i) const { return i >= 0 && i < m_data.size(); }
    // An out-of-range byte reads as 0, so a truncated file gives zeros rather than a crash.
    int at(qsizetype i) const { return has(i) ? int(quint8(m_data[i])) : 0; }
    int word(qsizetype i) const { return at(i) | (at(i + 1) << 8); }
    // Position of the next 00 21 F9 at or after `from`; -1 when none.
    qsizetype findMarker(qsizetype from) const
    {
        static const QByteArray marker("\x00\x21\xF9", 3);
        if (from < 0 || from >= m_data.size())
            return -1;
        return m_data.indexOf(marker, from);
    }
    // Both ends are clamped into the data, so inverted or out-of-range bounds give an empty array.
    QByteArray mid(qsizetype from, qsizetype to) const // [from, to)
    {
        from = std::clamp<qsizetype>(from, 0, m_data.size());
        to = std::clamp<qsizetype>(to, from, m_data.size());
        return m_data.mid(from, to - from);
    }

private:
    const QByteArray& m_data;
};

struct Descriptor
{
    bool found = false;
    int left = 0, top = 0, width = 0, height = 0;
};

// The image descriptor of a section that starts at an extension or an
// image: extensions (their sub-blocks) are stepped over, every read checked.
Descriptor findDescriptor(const Bytes& b, qsizetype start, qsizetype end)
{
    // An extension is stepped over as introducer, label, then length-prefixed sub-blocks up to a
    // zero length. For example, 21 F9 04 a b c d 00 2C moves q by 2, then by 5, then by 1, landing
    // on 2C. Any tag other than 21 or 2C ends the search with found false.
    Descriptor d;
    qsizetype q = start;
    while (q < end && b.has(q)) {
        const int tag = b.at(q);
        if (tag == 0x2C) {
            // The descriptor's four little-endian words occupy the nine bytes after the tag; fewer
            // than that available means not found.
            if (q + 9 >= end || !b.has(q + 9))
                return d;
            d.found = true;
            d.left = b.word(q + 1);
            d.top = b.word(q + 3);
            d.width = b.word(q + 5);
            d.height = b.word(q + 7);
            return d;
        }
        if (tag != 0x21)
            return d;
        q += 2; // introducer and label
        while (q < end && b.has(q)) {
            const int len = b.at(q);
            q += 1 + len;
            if (len == 0)
                break;
        }
    }
    return d;
}

// One frame's GIF through our own bounds-checked reader, placed on a
// transparent logical screen as the frame's descriptor says.
QImage decode(const QByteArray& gif, const Descriptor& d, QSize screen)
{
    AlphaBitmap bitmap;
    if (!bitmap.LoadPicture_Stream(gif, 0, 0, 0, 0, false))
        return QImage();
    const QImage frame = bitmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // Without a descriptor or a logical screen, the frame is returned as decoded, unplaced.
    if (!d.found || screen.isEmpty())
        return frame;
    QImage full(screen, QImage::Format_ARGB32);
    if (full.isNull())
        return QImage();
    full.fill(Qt::transparent);
    QPainter painter(&full);
    // Source mode copies the frame's transparent pixels as they are instead of blending them onto
    // the screen.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(d.left, d.top, frame);
    return full;
}

} // namespace

GifSplit SplitGifFrames(const QByteArray& data)
{
    GifSplit out;
    const Bytes b(data);
    // Thirteen bytes cover the signature and the logical screen descriptor read below.
    if (b.size() < 13 || !data.startsWith("GIF"))
        return out;

    const int packed = b.at(10);
    // Bit 7 of the packed byte flags a global colour table of 3 × 2^(N+1) bytes, where N is the
    // low three bits. For example, N = 7 gives 3 << 8 = 768.
    const qsizetype tableSize = (packed & 0x80) ? qsizetype(3) << ((packed & 7) + 1) : 0;
    const qsizetype headerLen = std::min<qsizetype>(13 + tableSize, b.size());
    QByteArray header = data.left(headerLen);
    out.screenWidth = std::min(b.word(6), MaxScreenSide);
    out.screenHeight = std::min(b.word(8), MaxScreenSide);
    // The capped size also bounds what the decoder allocates per frame.
    header[6] = char(out.screenWidth & 0xFF);
    header[7] = char(out.screenWidth >> 8);
    header[8] = char(out.screenHeight & 0xFF);
    header[9] = char(out.screenHeight >> 8);
    // Each synthesised GIF is closed with this one-byte trailer.
    const QByteArray trailer(1, ';');

    qint64 pixels = 0;
    // Always pushes a frame, even an undecodable one, and returns whether decoding worked, so
    // callers can pop frames they do not want.
    auto addFrame = [&](const QByteArray& section, qsizetype secStart, qsizetype secEnd,
                        bool withGce, bool first) -> bool {
        GifFrame frame;
        const Descriptor d = findDescriptor(b, secStart, secEnd);
        const QImage full = decode(header + section + trailer, d, QSize(out.screenWidth, out.screenHeight));
        if (withGce) {
            // secStart sits on the "!" of the extension: +3 is its packed byte, with disposal in
            // bits 2–4, and +4/+5 hold the delay in hundredths of a second. A delay of 5 gives 50
            // ms; 0 is clamped to 1 ms.
            frame.disposal = (b.at(secStart + 3) & 0x1C) >> 2;
            const qint64 delay = qint64(b.word(secStart + 4)) * 10;
            frame.delayMs = int(std::clamp<qint64>(delay, 1, 65535));
        }
        if (!full.isNull()) {
            QRect crop = full.rect();
            // The first frame is cropped from the origin to its descriptor's far edges, so it
            // keeps position (0,0). Later frames are cut to their own rectangle and placed at its
            // corner.
            if (d.found)
                crop = first ? QRect(0, 0, d.left + d.width, d.top + d.height)
                             : QRect(d.left, d.top, d.width, d.height);
            crop &= full.rect();
            pixels += qint64(crop.width()) * crop.height();
            // An empty crop, or one beyond the pixel cap, leaves the image null while the timing
            // is still kept.
            if (pixels <= MaxFramePixels && !crop.isEmpty())
                frame.image = full.copy(crop);
        }
        if (!first && d.found)
            frame.pos = QPoint(d.left, d.top);
        out.frames.push_back(frame);
        return !full.isNull();
    };

    const qsizetype firstMarker = b.findMarker(headerLen);
    if (firstMarker < 0) {
        // No graphic control extension: one frame with the default timing.
        const qsizetype end = b.size() - 1;
        const QByteArray section = b.mid(headerLen, end);
        if (!addFrame(section, headerLen, end, false, true))
            out.frames.pop_back();
        return out;
    }

    // The bytes before the first marker's "!" may hold a frame of their own.
    qsizetype start = firstMarker + 1;
    {
        // The preamble runs from the end of the colour table up to the marker's 00, so it can hold
        // an image that has no control extension.
        const QByteArray preamble = b.mid(headerLen, start);
        if (!addFrame(preamble, headerLen, start, false, true))
            out.frames.pop_back();
    }
    // Sections run from one marker's "!" up to and including the next marker's leading 00. A
    // failed middle frame stays in the list with a null image; only a failed last one is removed.
    while (start < b.size() && int(out.frames.size()) < MaxFrames) {
        // Searching from start + 1 moves past the marker that opened this section.
        const qsizetype next = b.findMarker(start + 1);
        const bool last = next < 0;
        const qsizetype end = last ? b.size() - 1 : next + 1;
        // The first-frame crop applies only when the preamble produced nothing.
        const bool first = out.frames.empty();
        const bool loaded = addFrame(b.mid(start, end), start, end, true, first);
        if (last) {
            if (!loaded)
                out.frames.pop_back();
            break;
        }
        start = end;
    }
    return out;
}
