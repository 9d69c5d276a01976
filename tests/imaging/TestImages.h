// Minimal encoders for the image tests, the fuzz seeds and the benchmarks:
// PNG (every colour type, depth, filter and Adam7), GIF (LZW, local tables,
// interlace, transparency), BMP of every depth, and ICO/CUR directories.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace testimg {

using Blob = std::vector<uint8_t>;

inline void put16le(Blob& b, uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
inline void put32le(Blob& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); }
inline void put32be(Blob& b, uint32_t v) { for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i))); }
// Overwrites four bytes that already exist, so at + 4 must not exceed the blob's size. This is
// used to patch fields after a blob is built.
inline void set32le(Blob& b, size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i)); }
inline void set32be(Blob& b, size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * (3 - i))); }

// Compresses in a single deflate call with Z_FINISH into a buffer sized by deflateBound plus 16.
// Window bits of 15 produce a zlib-wrapped stream, not raw deflate, and the result is cut to
// total_out.
inline Blob zlibCompress(const Blob& raw, int level = 6, int strategy = Z_DEFAULT_STRATEGY)
{
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy);
    Blob out(deflateBound(&z, uLong(raw.size())) + 16);
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = uInt(raw.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// ---------------------------------------------------------------- PNG

inline Blob pngChunk(const char* type, const Blob& data)
{
    Blob c;
    put32be(c, uint32_t(data.size()));
    c.insert(c.end(), type, type + 4);
    c.insert(c.end(), data.begin(), data.end());
    // The CRC starts at c.data() + 4, skipping the length field, and spans data.size() + 4 bytes.
    // That covers the type and the data, while the length counts only the data.
    uLong crc = crc32(0, c.data() + 4, uInt(data.size() + 4));
    put32be(c, uint32_t(crc));
    return c;
}

inline Blob pngSignature() { return {137, 80, 78, 71, 13, 10, 26, 10}; }

// Builds the 13 IHDR data bytes: big-endian width and height, then depth, colour type, two zero
// bytes and the interlace flag.
inline Blob ihdr(uint32_t w, uint32_t h, int depth, int colourType, int interlace)
{
    Blob d;
    put32be(d, w);
    put32be(d, h);
    d.push_back(uint8_t(depth));
    d.push_back(uint8_t(colourType));
    d.push_back(0);
    d.push_back(0);
    d.push_back(uint8_t(interlace));
    return d;
}

// Colour type 2 has 3 channels, 4 has 2 and 6 has 4. Every other value, including 0 and 3, counts
// as 1 channel.
inline int channelsOf(int colourType)
{
    switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

struct PngImage {
    int width = 1, height = 1, colourType = 6, depth = 8;
    bool interlace = false;
    // Each entry holds one sample at the image's depth, so 16-bit images use the full range and
    // palette images store indices.
    std::vector<uint16_t> samples; // width x height x channels, top row first
    Blob plte;                     // RGB triples
    Blob trns;
    int idatChunks = 1;
    int filter = -1;               // -1 cycles through all five filters
    int level = 6;

    // Samples are interleaved per pixel. For example, width 9 with 3 channels puts (x 2, y 1,
    // channel 0) at (1 * 9 + 2) * 3 = 33.
    uint16_t sample(int x, int y, int c) const
    {
        return samples[(size_t(y) * width + x) * channelsOf(colourType) + c];
    }
};

// Ties go to a, then to b. For example, a 10, b 20, c 15 gives p 15 and distances 5, 5 and 0, so c
// (15) wins.
inline uint8_t paethPredict(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// a is the byte bpp positions to the left, b the byte above and c the byte above and to the left.
// On the first row prev is empty, so b and c are 0. The average uses integer division, and each
// result wraps modulo 256 through the uint8_t cast.
inline void filterRow(int type, const Blob& raw, const Blob& prev, int bpp, Blob& out)
{
    out.push_back(uint8_t(type));
    for (size_t i = 0; i < raw.size(); ++i) {
        const int a = i >= size_t(bpp) ? raw[i - bpp] : 0;
        const int b = prev.empty() ? 0 : prev[i];
        const int c = (i >= size_t(bpp) && !prev.empty()) ? prev[i - bpp] : 0;
        int v = raw[i];
        switch (type) {
        case 1: v -= a; break;
        case 2: v -= b; break;
        case 3: v -= (a + b) / 2; break;
        case 4: v -= paethPredict(a, b, c); break;
        default: break;
        }
        out.push_back(uint8_t(v));
    }
}

// The filtered scanlines of the image, whole or pass by pass.
inline Blob pngScanlines(const PngImage& img)
{
    // Adam7 start rows and columns and their steps, one entry per pass. The row filter does not
    // use them unless the image is interlaced.
    static const int firstRow[7] = {0, 0, 4, 0, 2, 0, 1}, firstCol[7] = {0, 4, 0, 2, 0, 1, 0};
    static const int rowStep[7] = {8, 8, 8, 4, 4, 2, 2}, colStep[7] = {8, 8, 4, 4, 2, 2, 1};
    const int ch = channelsOf(img.colourType);
    const int bitsPerPixel = ch * img.depth;
    // Bytes per complete pixel, never less than 1. For example, RGBA at 16 bits gives 8, and grey
    // at 2 bits gives 1.
    const int bpp = std::max(1, bitsPerPixel / 8);
    Blob out;
    const int passes = img.interlace ? 7 : 1;
    int lineNo = 0;
    for (int p = 0; p < passes; ++p) {
        const int r0 = img.interlace ? firstRow[p] : 0, c0 = img.interlace ? firstCol[p] : 0;
        const int rs = img.interlace ? rowStep[p] : 1, cs = img.interlace ? colStep[p] : 1;
        // prev is reset for each pass, so the first row of every pass is filtered as if there were
        // no row above it.
        Blob prev;
        for (int y = r0; y < img.height; y += rs) {
            // A pass whose first column lies past the right edge has no pixels and writes no
            // scanlines. For example, a 1-pixel-wide image skips the passes that start at columns
            // 4, 2 and 1.
            if (c0 >= img.width)
                break;
            Blob raw;
            int bitPos = 0;
            uint8_t acc = 0;
            for (int x = c0; x < img.width; x += cs) {
                for (int c = 0; c < ch; ++c) {
                    const uint16_t v = img.sample(x, y, c);
                    if (img.depth == 16) {
                        raw.push_back(uint8_t(v >> 8));
                        raw.push_back(uint8_t(v));
                    } else if (img.depth == 8) {
                        raw.push_back(uint8_t(v));
                    } else {
                        // The leftmost sample goes into the highest bits. For example, at depth 2
                        // the first sample is shifted left by 6.
                        acc |= uint8_t(v << (8 - img.depth - bitPos));
                        bitPos += img.depth;
                        if (bitPos == 8) {
                            raw.push_back(acc);
                            acc = 0;
                            bitPos = 0;
                        }
                    }
                }
            }
            // A partly filled last byte is still written, with its unused low bits left at zero.
            if (bitPos)
                raw.push_back(acc);
            // lineNo runs across all passes, so with filter -1 the filter types cycle 0..4 over
            // every scanline in order.
            const int type = img.filter >= 0 ? img.filter : (lineNo++ % 5);
            filterRow(type, raw, prev, bpp, out);
            // The unfiltered row becomes the row above for the next line, as the filters require.
            prev = raw;
        }
    }
    return out;
}

inline Blob encodePng(const PngImage& img, Blob scanlines = {})
{
    // A caller may pass its own scanline bytes, which are compressed as given while the IHDR is
    // still built from img.
    if (scanlines.empty())
        scanlines = pngScanlines(img);
    const Blob z = zlibCompress(scanlines, img.level);
    Blob png = pngSignature();
    auto add = [&png](const Blob& c) { png.insert(png.end(), c.begin(), c.end()); };
    add(pngChunk("IHDR", ihdr(uint32_t(img.width), uint32_t(img.height), img.depth, img.colourType, img.interlace)));
    if (!img.plte.empty())
        add(pngChunk("PLTE", img.plte));
    if (!img.trns.empty())
        add(pngChunk("tRNS", img.trns));
    const size_t parts = size_t(std::max(1, img.idatChunks));
    // Rounds up, so the chunks never exceed the requested count. For example, 101 compressed bytes
    // in 2 parts give chunks of 51 and 50.
    const size_t step = (z.size() + parts - 1) / parts;
    for (size_t at = 0; at < z.size(); at += step)
        add(pngChunk("IDAT", Blob(z.begin() + long(at), z.begin() + long(std::min(z.size(), at + step)))));
    add(pngChunk("IEND", {}));
    return png;
}

// Random samples for every channel at the image's depth.
inline void fillRandom(PngImage& img, uint32_t seed, int maxSample = -1)
{
    std::mt19937 rng(seed);
    // The largest sample value: depth 8 gives 255, unless maxSample overrides it. Samples are
    // rng() modulo top + 1.
    const int top = maxSample >= 0 ? maxSample : (1 << img.depth) - 1;
    img.samples.resize(size_t(img.width) * img.height * channelsOf(img.colourType));
    for (auto& s : img.samples)
        s = uint16_t(rng() % uint32_t(top + 1));
}

// ---------------------------------------------------------------- GIF

inline Blob lzwEncode(const Blob& indices, int minCodeSize)
{
    // The clear code is 2^minCodeSize and end-of-information follows it. New codes start after
    // that, and codes start one bit wider than minCodeSize.
    const int clear = 1 << minCodeSize, eoi = clear + 1;
    int next = eoi + 1, width = minCodeSize + 1;
    Blob out;
    uint32_t acc = 0;
    int bits = 0;
    // Codes are packed least significant bit first. Whole bytes are written as soon as they are
    // complete, and leftover bits wait in acc.
    auto emitCode = [&](int code) {
        acc |= uint32_t(code) << bits;
        bits += width;
        while (bits >= 8) {
            out.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    // Keys combine the current prefix code, shifted by 8, with the next index. This depends on
    // every index fitting in a byte.
    std::map<uint32_t, int> dict;
    emitCode(clear);
    if (indices.empty()) {
        emitCode(eoi);
    } else {
        int prefix = indices[0];
        for (size_t i = 1; i < indices.size(); ++i) {
            const uint32_t key = uint32_t(prefix) << 8 | indices[i];
            auto it = dict.find(key);
            // The string seen so far plus this index is already known, so the matching code
            // becomes the new prefix and nothing is written.
            if (it != dict.end()) {
                prefix = it->second;
                continue;
            }
            emitCode(prefix);
            // New codes are added until the table reaches 4095. Width grows when the code just
            // assigned equals 1 << width. For example, with minCodeSize 2, assigning code 8 moves
            // the width from 3 to 4.
            if (next < 4095) {
                dict[key] = next++;
                if (next - 1 == (1 << width) && width < 12)
                    ++width;
            } else {
                // A full table writes a clear code and resets the dictionary, next code and width.
                // The pair that did not fit is not added.
                emitCode(clear);
                dict.clear();
                next = eoi + 1;
                width = minCodeSize + 1;
            }
            prefix = indices[i];
        }
        // Flushes the last pending string before the end-of-information code.
        emitCode(prefix);
        emitCode(eoi);
    }
    if (bits)
        out.push_back(uint8_t(acc));
    return out;
}

// Writes blocks of at most 255 bytes, each preceded by its length, then a zero-length terminator.
// Empty data gives only the terminator.
inline void putSubBlocks(Blob& gif, const Blob& data)
{
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        gif.push_back(uint8_t(n));
        gif.insert(gif.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    gif.push_back(0);
}

struct GifFrame {
    int left = 0, top = 0, width = 1, height = 1;
    Blob indices;        // top row first, natural order
    Blob localTable;     // RGB triples; empty: the global table
    bool interlace = false;
    bool control = false; // write a graphic control extension
    int transparent = -1; // with control: the transparent index, or none
    int minCodeSize = 8;
};

// The smallest code for which 2 << code holds all entries. For example, 4 entries give 1, 5
// entries give 2, and 0 to 2 entries give 0.
inline int tableSizeCode(size_t entries)
{
    int code = 0;
    while ((size_t(2) << code) < entries)
        ++code;
    return code;
}

inline Blob encodeGif(int screenW, int screenH, const Blob& globalTable, const std::vector<GifFrame>& frames,
                      bool appExtension = false, const char* signature = "GIF89a")
{
    Blob gif(signature, signature + 6);
    put16le(gif, uint32_t(screenW));
    put16le(gif, uint32_t(screenH));
    if (!globalTable.empty()) {
        const int code = tableSizeCode(globalTable.size() / 3);
        gif.push_back(uint8_t(0x80 | 0x70 | code));
        gif.push_back(0);
        gif.push_back(0);
        Blob table = globalTable;
        // The table is padded with black entries to the size its code announces. For example, 5
        // colours with code 2 grow to 8 entries, or 24 bytes.
        table.resize(size_t(3) * (size_t(2) << code), 0);
        gif.insert(gif.end(), table.begin(), table.end());
    } else {
        // With no global table, the packed byte and the two bytes after it are all zero.
        gif.push_back(0);
        gif.push_back(0);
        gif.push_back(0);
    }
    if (appExtension) {
        const char* app = "NETSCAPE2.0";
        gif.push_back(0x21);
        gif.push_back(0xff);
        gif.push_back(11);
        gif.insert(gif.end(), app, app + 11);
        gif.insert(gif.end(), {3, 1, 0, 0, 0});
    }
    for (const GifFrame& f : frames) {
        if (f.control) {
            // The flags byte is 1 only when a transparent index is given. Otherwise both the flag
            // and the index byte are 0.
            gif.insert(gif.end(), {0x21, 0xf9, 4, uint8_t(f.transparent >= 0 ? 1 : 0), 10, 0,
                                   uint8_t(f.transparent >= 0 ? f.transparent : 0), 0});
        }
        gif.push_back(0x2c);
        put16le(gif, uint32_t(f.left));
        put16le(gif, uint32_t(f.top));
        put16le(gif, uint32_t(f.width));
        put16le(gif, uint32_t(f.height));
        // The packed image byte carries the interlace bit and, when there is a local table, the
        // table bit and its size code. The local table is padded like the global one.
        uint8_t packed = f.interlace ? 0x40 : 0;
        Blob local = f.localTable;
        if (!local.empty()) {
            const int code = tableSizeCode(local.size() / 3);
            packed |= uint8_t(0x80 | code);
            local.resize(size_t(3) * (size_t(2) << code), 0);
        }
        gif.push_back(packed);
        gif.insert(gif.end(), local.begin(), local.end());
        Blob ordered;
        if (f.interlace) {
            // Rows are reordered into the four interlace passes. For height 6 the order is 0, 4,
            // 2, then 1, 3, 5, with each row copied whole from the natural order.
            static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = start[p]; y < f.height; y += step[p])
                    ordered.insert(ordered.end(), f.indices.begin() + long(y) * f.width,
                                   f.indices.begin() + long(y + 1) * f.width);
        } else {
            ordered = f.indices;
        }
        // The minimum code size byte comes first and must match the size lzwEncode was given.
        gif.push_back(uint8_t(f.minCodeSize));
        putSubBlocks(gif, lzwEncode(ordered, f.minCodeSize));
    }
    gif.push_back(0x3b);
    return gif;
}

// ---------------------------------------------------------------- BMP / DIB

// Packs one row of values (palette indices, 16-bit words, or 0xAARRGGBB
// colours at 24 and 32 bits) padded to four bytes.
inline Blob dibRow(const std::vector<uint32_t>& values, int bpp)
{
    // Sub-byte values are packed leftmost in the high bits. 16-bit values are stored
    // little-endian, and 24 and 32 bits store the low bytes in B, G, R(, A) order. For example, 6
    // pixels at 24 bits give 18 bytes, padded to 20.
    Blob row;
    if (bpp <= 8) {
        uint8_t acc = 0;
        int bit = 0;
        for (uint32_t v : values) {
            acc |= uint8_t(v << (8 - bpp - bit));
            bit += bpp;
            if (bit == 8) {
                row.push_back(acc);
                acc = 0;
                bit = 0;
            }
        }
        if (bit)
            row.push_back(acc);
    } else {
        for (uint32_t v : values) {
            if (bpp == 16) {
                put16le(row, v);
            } else {
                row.push_back(uint8_t(v));
                row.push_back(uint8_t(v >> 8));
                row.push_back(uint8_t(v >> 16));
                if (bpp == 32)
                    row.push_back(uint8_t(v >> 24));
            }
        }
    }
    while (row.size() % 4)
        row.push_back(0);
    return row;
}

// Builds a 40-byte info header with one plane. The height is written as given, so a negative value
// makes the image top-down.
inline Blob infoHeader(int w, int h, int bpp, uint32_t compression, uint32_t colours, uint32_t imageSize)
{
    Blob b;
    put32le(b, 40);
    put32le(b, uint32_t(w));
    put32le(b, uint32_t(h));
    put16le(b, 1);
    put16le(b, uint32_t(bpp));
    put32le(b, compression);
    put32le(b, imageSize);
    put32le(b, 2835);
    put32le(b, 2835);
    put32le(b, colours);
    put32le(b, 0);
    return b;
}

// values: width x height, top row first. palette: 0x00RRGGBB entries.
inline Blob encodeBmp(int w, int h, int bpp, bool topDown, const std::vector<uint32_t>& values,
                      const std::vector<uint32_t>& palette = {})
{
    Blob pixels;
    for (int r = 0; r < h; ++r) {
        // A top-down image writes rows in natural order with a negative height. Otherwise the last
        // row is written first.
        const int y = topDown ? r : h - 1 - r;
        const std::vector<uint32_t> row(values.begin() + long(y) * w, values.begin() + long(y + 1) * w);
        const Blob packed = dibRow(row, bpp);
        pixels.insert(pixels.end(), packed.begin(), packed.end());
    }
    Blob bmp{'B', 'M'};
    // The pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per
    // palette entry. For example, a 16-colour palette gives 118.
    const uint32_t offset = 14 + 40 + uint32_t(palette.size()) * 4;
    put32le(bmp, offset + uint32_t(pixels.size()));
    put32le(bmp, 0);
    put32le(bmp, offset);
    const Blob header = infoHeader(w, topDown ? -h : h, bpp, 0, uint32_t(palette.size()), uint32_t(pixels.size()));
    bmp.insert(bmp.end(), header.begin(), header.end());
    for (uint32_t c : palette)
        put32le(bmp, c & 0xffffff);
    bmp.insert(bmp.end(), pixels.begin(), pixels.end());
    return bmp;
}

// An icon entry's bitmap: header (double height), full colour table, colour
// pixels bottom-up, AND mask bottom-up. mask: width x height, top row first,
// 1 = transparent.
inline Blob iconDib(int w, int h, int bpp, const std::vector<uint32_t>& values, const std::vector<uint32_t>& palette,
                    const std::vector<uint8_t>& mask)
{
    // The doubled height covers the colour rows and the mask rows that follow them. Size and
    // colour count are left at 0.
    Blob dib = infoHeader(w, h * 2, bpp, 0, 0, 0);
    if (bpp <= 8) {
        // The table always has 1 << bpp entries, with missing colours written as zero. For
        // example, 6 colours at 4 bits add 10 zero entries.
        for (int i = 0; i < (1 << bpp); ++i)
            put32le(dib, i < int(palette.size()) ? palette[size_t(i)] & 0xffffff : 0);
    }
    for (int y = h - 1; y >= 0; --y) {
        const Blob row = dibRow(std::vector<uint32_t>(values.begin() + long(y) * w, values.begin() + long(y + 1) * w), bpp);
        dib.insert(dib.end(), row.begin(), row.end());
    }
    for (int y = h - 1; y >= 0; --y) {
        // Each mask row is a 1-bit row padded to four bytes. With an empty mask every bit stays 0.
        std::vector<uint32_t> bits(size_t(w), 0);
        for (int x = 0; x < w; ++x)
            bits[size_t(x)] = mask.empty() ? 0 : mask[size_t(y) * w + x];
        const Blob row = dibRow(bits, 1);
        dib.insert(dib.end(), row.begin(), row.end());
    }
    return dib;
}

struct IconEntry {
    uint8_t widthByte = 0, heightByte = 0;
    // Written into the directory's planes field.
    uint16_t planesOrHotX = 1, bpp = 32;
    Blob data;
};

inline Blob encodeIco(const std::vector<IconEntry>& entries, int type = 1)
{
    Blob ico;
    put16le(ico, 0);
    put16le(ico, uint32_t(type));
    put16le(ico, uint32_t(entries.size()));
    // Entry data start after the 6-byte header and the 16-byte directory entries, so 3 entries
    // start at 54. Each later offset adds the sizes of the entries before it.
    uint32_t offset = 6 + 16 * uint32_t(entries.size());
    for (const IconEntry& e : entries) {
        ico.push_back(e.widthByte);
        ico.push_back(e.heightByte);
        ico.push_back(0);
        ico.push_back(0);
        put16le(ico, e.planesOrHotX);
        put16le(ico, e.bpp);
        put32le(ico, uint32_t(e.data.size()));
        put32le(ico, offset);
        offset += uint32_t(e.data.size());
    }
    // Entry data follow in directory order, matching the offsets computed above.
    for (const IconEntry& e : entries)
        ico.insert(ico.end(), e.data.begin(), e.data.end());
    return ico;
}

} // namespace testimg
