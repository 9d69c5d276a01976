/*
 * Builds a looping GIF89a file in memory from frames of palette indexes and writes it to disk.
 * encode lays out the header, a global colour table padded to a power of two, the loop extension,
 * then for each frame a control block, an image descriptor and LZW data cut into sub-blocks, and
 * finally the trailer. lzw compresses one frame on its own with a fresh table on each call.
 * BitSink packs its variable-width codes least significant bit first.
 */
#include "GifWriter.h"

#include <QFile>

#include <unordered_map>

namespace {

void put16(QByteArray& out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

class BitSink
{
public:
    void put(int code, int bits)
    {
        // Codes go in above the bits still waiting. At most 7 bits wait and a code has at most 12,
        // so the 32-bit accumulator never overflows.
        m_acc |= std::uint32_t(code) << m_n;
        m_n += bits;
        while (m_n >= 8) {
            m_out.append(char(m_acc & 0xFF));
            m_acc >>= 8;
            m_n -= 8;
        }
    }
    QByteArray finish()
    {
        // A partial last byte is flushed with its high bits zero.
        if (m_n > 0)
            m_out.append(char(m_acc & 0xFF));
        m_acc = 0;
        m_n = 0;
        return m_out;
    }

private:
    QByteArray m_out;
    std::uint32_t m_acc = 0;
    int m_n = 0;
};

} // namespace

GifWriter::GifWriter(int width, int height, QVector<QRgb> palette)
    : m_width(width), m_height(height), m_palette(std::move(palette))
{
    if (m_palette.size() > 256)
        m_palette.resize(256);
}

QByteArray GifWriter::lzw(const std::vector<std::uint8_t>& indexes, int minCodeSize)
{
    // Example: minCodeSize 6 gives clear 64, end 65, first new code 66 and 7-bit codes; storing
    // code 128 widens them to 8 bits.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    BitSink sink;
    std::unordered_map<std::uint32_t, int> table;   // (prefix << 8 | byte) -> code
    int next = end + 1;
    int bits = minCodeSize + 1;
    sink.put(clear, bits);
    if (indexes.empty()) {
        sink.put(end, bits);
        return sink.finish();
    }
    int prefix = indexes[0];
    for (size_t i = 1; i < indexes.size(); ++i) {
        const std::uint8_t c = indexes[i];
        const std::uint32_t key = (std::uint32_t(prefix) << 8) | c;
        const auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        sink.put(prefix, bits);
        // Once code 4095 has been used, the pending key is not stored. A clear code resets the
        // table and the width, and the string restarts at c.
        if (next < 4096) {
            table.emplace(key, next);
            // The decoder widens its codes once the next code needs one more bit.
            if (next == (1 << bits) && bits < 12)
                ++bits;
            ++next;
        } else {
            sink.put(clear, bits);
            table.clear();
            next = end + 1;
            bits = minCodeSize + 1;
        }
        prefix = c;
    }
    sink.put(prefix, bits);
    sink.put(end, bits);
    return sink.finish();
}

QByteArray GifWriter::encode() const
{
    int tableBits = 1;
    // This is the smallest power of two covering the palette, at least 2: 64 colours give
    // tableBits 6 and a 64-entry table.
    while ((1 << tableBits) < m_palette.size())
        ++tableBits;
    const int tableSize = 1 << tableBits;

    QByteArray out("GIF89a");
    put16(out, m_width);
    put16(out, m_height);
    out.append(char(0x80 | ((tableBits - 1) << 4) | (tableBits - 1)));   // global table
    out.append(char(0));                                                // background index
    out.append(char(0));                                                // aspect
    for (int i = 0; i < tableSize; ++i) {
        const QRgb c = i < m_palette.size() ? m_palette[i] : qRgb(0, 0, 0);
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Loop for ever.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    put16(out, 0);
    out.append(char(0));

    // The minimum code size is never below 2, even for a 2-colour table.
    const int minCodeSize = qMax(2, tableBits);
    for (const GifFrame8& frame : m_frames) {
        out.append("\x21\xF9\x04", 3);
        out.append(char(0x04));                     // dispose: leave in place
        put16(out, frame.delayCs);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2C));
        put16(out, 0);
        put16(out, 0);
        put16(out, m_width);
        put16(out, m_height);
        out.append(char(0));
        out.append(char(minCodeSize));
        const QByteArray data = lzw(frame.pixels, minCodeSize);
        // Data goes out in sub-blocks of at most 255 bytes, each led by its length; the zero after
        // the loop ends the image.
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const qsizetype n = qMin<qsizetype>(255, data.size() - at);
            out.append(char(n));
            out.append(data.mid(at, n));
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

bool GifWriter::save(const QString& path) const
{
    QFile f(path);
    // The file is truncated before encoding starts; a short write returns false.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = encode();
    return f.write(data) == data.size();
}
