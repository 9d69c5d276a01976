// ICO and CUR reader: picks the directory entry closest to a wanted size
// (32 bits preferred) and makes it premultiplied 32-bit pixels; PNG entries
// go to the PNG reader, bitmap entries through our DIB conversion and then
// their alpha bytes or AND mask. The caller's bytes are never written.
#include "AlphaBitmap.h"
#include "Readers.h"

#include <cstdlib>
#include <cstring>

namespace imaging {
namespace {

constexpr uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Checks a PNG entry and takes its size and bits per pixel from its header.
bool CheckPngEntry(const ByteReader& in, IcoReader::Entry& e)
{
    // The entry is marked as PNG even when the checks fail. The entry must hold the signature,
    // IHDR at 12, the big-endian width and height at 16 and 20, the depth at 24 and the colour
    // type at 25.
    e.png = true;
    const Bytes d = in.sub(e.offset, e.size);
    if (d.size() < 26 || std::memcmp(d.data(), kPngSignature, 8) != 0 || std::memcmp(d.data() + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t width = readBE32(d.data() + 16);
    const uint32_t height = readBE32(d.data() + 20);
    // A width or height in 1..256 replaces the directory value. Outside that range, bitsPerPixel
    // is zeroed so it is taken from the PNG header below, and the directory's size is kept.
    if (width >= 1 && width <= 256)
        e.width = int(width);
    else
        e.bitsPerPixel = 0;
    if (height >= 1 && height <= 256)
        e.height = int(height);
    else
        e.bitsPerPixel = 0;
    if (e.bitsPerPixel == 0) {
        const uint8_t depth = d[24];
        const uint8_t colourType = d[25];
        // A 16-bit depth or a colour type of 4 or 6 counts as 32 bits, type 2 as 24, and anything
        // else uses the depth. Example: an 8-bit type-6 image counts as 32.
        if (depth == 16 || colourType == 4 || colourType == 6)
            e.bitsPerPixel = 32;
        else if (colourType == 2)
            e.bitsPerPixel = 24;
        else
            e.bitsPerPixel = depth;
    }
    return e.bitsPerPixel > 0;
}

// Runs after ConvertDib has filled the host and finishes its alpha. For 32-bit entries it reads
// alpha from the source pixels; otherwise it reads the AND mask.
void ApplyIconMask(AlphaBitmap& host, const IcoReader::Entry& e, Bytes colourPixels, Bytes mask, bool cursor)
{
    const int w = host.Width();
    const int h = host.Height();
    uint8_t* bits = host.BitsPointer();
    // Source and host are walked pixel by pixel, 4 bytes each, in the same order. Alpha 0 clears
    // the pixel, 255 keeps the colour, and any other value premultiplies the three colour bytes.
    if (e.bitsPerPixel == 32) {
        // Alpha comes from the entry's own pixels, not the converted ones.
        for (int64_t i = 0; i < int64_t(w) * h; ++i) {
            uint8_t* p = bits + i * 4;
            const unsigned a = colourPixels[size_t(i) * 4 + 3];
            if (a == 0) {
                std::memset(p, 0, 4);
            } else if (a == 255) {
                p[3] = 255;
            } else {
                p[0] = premultiply(p[0], a);
                p[1] = premultiply(p[1], a);
                p[2] = premultiply(p[2], a);
                p[3] = uint8_t(a);
            }
        }
        host.SetAlphaFlag(true);
        host.SetImageType(cursor ? AlphaBitmap::imgCursorARGB : AlphaBitmap::imgIconARGB);
        return;
    }
    // A set mask bit clears the pixel and a clear bit makes it opaque. Mask row y is applied to
    // host row y. Example: pixel 9 is bit 0x40 of byte 1 of its mask row.
    const int64_t maskStride = ScanWidth32(1, w);
    bool anyTransparent = false;
    for (int y = 0; y < h; ++y) {
        const uint8_t* m = mask.data() + y * maskStride;
        uint8_t* row = bits + int64_t(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            if (m[x >> 3] & (0x80 >> (x & 7))) {
                std::memset(row + x * 4, 0, 4);
                anyTransparent = true;
            } else {
                row[x * 4 + 3] = 255;
            }
        }
    }
    // Alpha is flagged only when at least one mask bit was set.
    host.SetAlphaFlag(anyTransparent);
    host.SetImageType(cursor ? AlphaBitmap::imgCursor : AlphaBitmap::imgIcon);
}

} // namespace

// Each usable entry is scored as its width and height distance from the wanted size, doubled where
// it is smaller, plus its distance from 32 bits. Example: for 32x32, a 48x48 24-bit entry scores
// 16+16+8=40, and a 16x16 32-bit entry scores -32-32+0=-64.
int IcoReader::PickIconEntry(const std::vector<Entry>& entries, int wantedWidth, int wantedHeight)
{
    if (entries.empty())
        return -1;
    // A single entry is taken if usable, whatever its size.
    if (entries.size() == 1)
        return entries[0].bitsPerPixel != 0 ? 0 : -1;

    const int n = int(entries.size());
    std::vector<int64_t> score(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const Entry& e = entries[size_t(i)];
        if (e.bitsPerPixel == 0)
            continue;
        int64_t dw = int64_t(e.width) - wantedWidth;
        if (e.width < wantedWidth)
            dw *= 2;
        int64_t dh = int64_t(e.height) - wantedHeight;
        if (e.height < wantedHeight)
            dh *= 2;
        // Depths above 32 score -10000. That keeps them out of the positive pass, and in the
        // fallback their absolute value reaches 10000.
        score[size_t(i)] = e.bitsPerPixel > 32 ? -10000 : dw + dh + std::llabs(32 - e.bitsPerPixel);
    }
    int best = -1;
    for (int i = 0; i < n; ++i) {
        if (entries[size_t(i)].bitsPerPixel == 0)
            continue;
        const int64_t s = score[size_t(i)];
        // The first zero score wins outright. Otherwise the smallest positive score below 10000
        // wins, with ties going to the earlier entry.
        if (s == 0)
            return i;
        if (s > 0 && s < 10000 && (best < 0 || s < score[size_t(best)]))
            best = i;
    }
    if (best >= 0)
        return best;
    // With no positive score, entries are scanned from the last one, and the smallest absolute
    // score plus the bit distance wins. Example: the -64 entry above counts 64. Ties keep the
    // later entry.
    int64_t bestScore = 0;
    for (int i = n - 1; i >= 0; --i) {
        const Entry& e = entries[size_t(i)];
        if (e.bitsPerPixel == 0)
            continue;
        const int64_t s = std::llabs(score[size_t(i)]) + std::llabs(32 - e.bitsPerPixel);
        if (s < 10000 && (best < 0 || s < bestScore)) {
            best = i;
            bestScore = s;
        }
    }
    return best >= 0 ? best : 0;
}

bool IcoReader::LoadStream(Bytes data, int desiredWidth, int desiredHeight, AlphaBitmap& host)
{
    const ByteReader in(data);
    uint16_t reserved, type, count;
    // A false return means the data are not taken as an icon or cursor. Once an entry is picked,
    // bitmap entries return true and report problems through the host's load error.
    if (!in.le16(0, reserved) || !in.le16(2, type) || !in.le16(4, count))
        return false;
    if (reserved != 0 || (type != 1 && type != 2) || count < 1)
        return false;
    if (!in.has(6, 16 * int64_t(count)))
        return false;

    // Directory records are 16 bytes long and start at offset 6. A width or height byte of 0 means
    // 256.
    std::vector<Entry> entries(count);
    int64_t total = 6 + 16 * int64_t(count);
    for (int i = 0; i < count; ++i) {
        const uint8_t* d = in.data() + 6 + 16 * i;
        Entry& e = entries[size_t(i)];
        e.width = d[0] ? d[0] : 256;
        e.height = d[1] ? d[1] : 256;
        e.bitsPerPixel = readLE16(d + 6);
        e.size = readLE32(d + 8);
        e.offset = readLE32(d + 12);
        // Besides each entry fitting on its own, the sum of all entry sizes plus the directory
        // must not exceed the data.
        total += e.size;
        // Every entry's data must lie within the data.
        if (!in.has(e.offset, e.size))
            return false;
    }
    if (total > in.size())
        return false;

    bool verdict = true;
    for (Entry& e : entries) {
        uint16_t headerBits;
        // Bytes 14-15 are read as the bitmap header's bit count. In a PNG these bytes are the "DR"
        // of IHDR, which is how PNG entries are told apart.
        if (e.size < 16 || !in.le16(e.offset + 14, headerBits)) {
            verdict = false;
            e.bitsPerPixel = 0;
            continue;
        }
        if (in.data()[e.offset + 14] == 'D' && in.data()[e.offset + 15] == 'R') {
            verdict = CheckPngEntry(in, e);
        } else if (headerBits != 0) {
            // A nonzero header bit count replaces the directory's value. An entry that gives
            // neither rejects the file.
            e.bitsPerPixel = headerBits;
        } else if (e.bitsPerPixel == 0) {
            verdict = false;
        }
    }
    if (!verdict)
        return false;

    // Sizes below 1 default to 32.
    if (desiredWidth < 1)
        desiredWidth = 32;
    if (desiredHeight < 1)
        desiredHeight = 32;
    const int pick = PickIconEntry(entries, desiredWidth, desiredHeight);
    if (pick < 0) {
        host.SetLoadError(ImageError::NoUsableEntry, QStringLiteral("ICO: no usable entry"));
        return true;
    }
    const Entry& e = entries[size_t(pick)];
    const Bytes entryData = in.sub(e.offset, e.size);

    // PNG entries are passed to PngReader with only their own bytes. The type is set only if a
    // bitmap was made, and PngReader's result is returned.
    if (e.png) {
        const bool result = PngReader().LoadStream(entryData, host);
        if (host.Handle())
            host.SetImageType(AlphaBitmap::imgPNGicon);
        return result;
    }

    auto broken = [&host](ImageError code, const char* reason) {
        host.DestroyDIB();
        host.SetLoadError(code, QString::fromLatin1("ICO: ") + QLatin1String(reason));
        return true;
    };
    const ByteReader entry(entryData);
    uint32_t headerSize = 0, compression = 0;
    if (!entry.le32(0, headerSize) || !entry.le32(16, compression))
        return broken(ImageError::Truncated, "short bitmap header");
    const int bpp = e.bitsPerPixel;
    // Only uncompressed bitmap headers of at least 40 bytes are read, using the bit count chosen
    // above.
    if (headerSize < 40 || compression != 0)
        return broken(ImageError::Unsupported, "unsupported bitmap entry");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return broken(ImageError::Unsupported, "unsupported bit depth");

    const int w = e.width;
    const int h = e.height;
    const int64_t colourSize = ScanWidth32(bpp, w) * h;
    const int64_t maskSize = ScanWidth32(1, w) * h;
    DibSource dib;
    dib.bitsPerPixel = bpp;
    int64_t pixelStart = headerSize;
    if (bpp <= 8) {
        // The palette holds what is left after the pixels, the mask and the header's low byte, at
        // 4 bytes per colour. It falls back to 2^bpp when that count is zero, negative or too
        // many. Example: a 296-byte entry with a 40-byte header, 128 pixel bytes and 64 mask bytes
        // gives 16 colours.
        int64_t colours = (e.size - colourSize - maskSize - (headerSize & 0xff)) / 4;
        if (colours <= 0 || colours > (int64_t(1) << bpp))
            colours = int64_t(1) << bpp;
        dib.paletteEntries = int(colours);
        dib.palette = entry.sub(headerSize, colours * 4);
        if (dib.palette.empty())
            return broken(ImageError::Truncated, "colour table past the entry");
        // Pixels start after a full 2^bpp-entry table, even when fewer colours were counted.
        pixelStart += (int64_t(1) << bpp) * 4;
    }
    dib.pixels = entry.sub(pixelStart, colourSize);
    if (dib.pixels.empty())
        return broken(ImageError::Truncated, "pixels past the entry");
    Bytes mask;
    if (bpp < 32) {
        // The mask is taken from the last maskSize bytes of the entry. 32-bit entries have no mask
        // read.
        mask = entry.sub(e.size - maskSize, maskSize);
        if (mask.empty())
            return broken(ImageError::Truncated, "mask past the entry");
    }
    if (!host.InitializeDIB(w, h))
        return broken(ImageError::CannotMakeImage, "cannot make the image");
    if (!ConvertDib(dib, host, 0))
        return broken(ImageError::Undecodable, "cannot convert the bitmap");
    // dib.pixels is passed so 32-bit entries read alpha from the source rather than the converted
    // host. Type 2 marks a cursor.
    ApplyIconMask(host, e, dib.pixels, mask, type == 2);
    return true;
}

} // namespace imaging
