/*
 * Builds GIF89a files in memory from a screen size, a palette and a list of frames, for the
 * splitter and player tests. bytes() writes the header and screen descriptor, an optional
 * 256-entry global colour table and an optional NETSCAPE2.0 loop block. For each frame it then
 * writes an optional graphic control extension, an image descriptor (with a local table when there
 * is no global one) and LZW data from imageData. solidFrame fills a rectangle with one colour
 * index.
 */
#pragma once
// Writes small GIF files in memory for the tests: 9-bit codes with a clear
// code every 250 pixels, so no real compression is needed.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>

#include <vector>

struct GifFixtureFrame
{
    QRect rect;                 // place and size on the logical screen
    std::vector<int> pixels;    // colour indices, row by row
    bool gce = true;            // write a graphic control extension
    int delay = 10;             // hundredths of a second
    int disposal = 0;
    int transparent = -1;       // transparent index, -1 none
};

struct GifFixture
{
    int width = 8;
    int height = 8;
    bool globalTable = true;            // 256-entry table; else a local one per frame
    bool loopExtension = false;
    QList<QColor> palette = {Qt::black, Qt::white, Qt::red, Qt::green, Qt::blue};
    std::vector<GifFixtureFrame> frames;

    QByteArray bytes() const
    {
        QByteArray out("GIF89a");
        put16(out, width);
        put16(out, height);
        // 0xF7 sets the global-table flag and a size field of 7, meaning 2^(7+1) = 256 entries,
        // which matches the 768 bytes that table() writes.
        out.append(char(globalTable ? 0xF7 : 0x00)); // 256 colours
        out.append(char(0));
        out.append(char(0));
        if (globalTable)
            out.append(table());
        if (loopExtension) {
            // The 16 bytes are the extension introducer, block size 11, the identifier, sub-block
            // size 3 and sub-block id 1; a loop count of 0 and the block terminator follow.
            out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
            put16(out, 0);
            out.append(char(0));
        }
        for (const GifFixtureFrame& f : frames) {
            if (f.gce) {
                out.append("\x21\xF9\x04", 3);
                // The packed byte holds disposal in bits 2 to 4 and the transparency flag in bit
                // 0.
                out.append(char((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)));
                put16(out, f.delay);
                out.append(char(f.transparent >= 0 ? f.transparent : 0));
                out.append(char(0));
            }
            out.append(char(0x2C));
            put16(out, f.rect.x());
            put16(out, f.rect.y());
            put16(out, f.rect.width());
            put16(out, f.rect.height());
            // 0x87 sets the local-table flag with size field 7 (256 entries); 0 makes the frame
            // use the global table.
            out.append(char(globalTable ? 0x00 : 0x87));
            if (!globalTable)
                out.append(table());
            // A minimum code size of 8 makes 256 the clear code and 257 the end code, with codes
            // starting 9 bits wide.
            out.append(char(8)); // minimum code size
            out.append(imageData(f.pixels));
        }
        out.append(char(0x3B));
        return out;
    }

private:
    static void put16(QByteArray& out, int v)
    {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    }

    QByteArray table() const
    {
        // The table holds 256 RGB triplets; entries past the palette stay black, and palette
        // colours past 256 are ignored.
        QByteArray t(768, 0);
        for (int i = 0; i < palette.size() && i < 256; ++i) {
            t[3 * i] = char(palette[i].red());
            t[3 * i + 1] = char(palette[i].green());
            t[3 * i + 2] = char(palette[i].blue());
        }
        return t;
    }

    static QByteArray imageData(const std::vector<int>& pixels)
    {
        QByteArray packed;
        quint32 acc = 0;
        int bits = 0;
        // Codes are packed least significant bit first: each call adds 9 bits and flushes whole
        // bytes. For example, the first code 256 emits 0x00 and leaves 1 bit pending.
        auto code = [&](int c) {
            acc |= quint32(c) << bits;
            bits += 9;
            while (bits >= 8) {
                packed.append(char(acc & 0xFF));
                acc >>= 8;
                bits -= 8;
            }
        };
        code(256);
        int run = 0;
        for (int p : pixels) {
            // After a clear, 250 codes add at most 249 table entries from 258, staying below 512,
            // so a decoder never widens to 10 bits.
            if (run == 250) {
                code(256);
                run = 0;
            }
            code(p & 0xFF);
            ++run;
        }
        code(257);
        if (bits > 0)
            packed.append(char(acc & 0xFF));
        QByteArray out;
        // The data is cut into sub-blocks of at most 255 bytes, each with a length prefix; a
        // zero-length block ends it.
        for (int i = 0; i < packed.size(); i += 255) {
            const int n = std::min<int>(255, int(packed.size()) - i);
            out.append(char(n));
            out.append(packed.mid(i, n));
        }
        out.append(char(0));
        return out;
    }
};

inline GifFixtureFrame solidFrame(QRect rect, int index, int delay = 10, int disposal = 0,
                                  int transparent = -1)
{
    GifFixtureFrame f;
    f.rect = rect;
    f.pixels.assign(size_t(rect.width() * rect.height()), index);
    f.delay = delay;
    f.disposal = disposal;
    f.transparent = transparent;
    return f;
}
