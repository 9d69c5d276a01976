// BMP reader, the last of the chain: 32-bit BMP copied straight in, other
// uncompressed depths through our DIB conversion, and what neither takes
// (RLE or OS/2 bitmaps, JPEG) through QImage in place of the system loader.
#include "AlphaBitmap.h"
#include "Readers.h"

#include <QImage>

#include <bit>
#include <cstdlib>
#include <cstring>

namespace imaging {
namespace {

// One colour channel of a bit-field pixel, brought to 8 bits by shifting,
// as the system's own conversion does (5 bits: 31 gives 248).
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int width = 0;
    // shift is the mask's lowest set bit, and width counts the bits from there up to its highest.
    // Mask 0x7c00 gives shift 10 and width 5. A zero mask leaves both at 0, so the channel reads
    // as 0.
    explicit Channel(uint32_t m) : mask(m)
    {
        if (!m)
            return;
        shift = std::countr_zero(m);
        width = std::bit_width(m >> shift);
    }
    uint8_t operator()(uint32_t pixel) const
    {
        if (!width)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        // Narrower fields shift left (a 6-bit 63 gives 252), and wider ones drop their low bits (a
        // 10-bit 1023 gives 255).
        return uint8_t(width >= 8 ? v >> (width - 8) : v << (8 - width));
    }
};

bool fromQImage(Bytes data, const char* format, AlphaBitmap& host)
{
    QImage image;
    // QImage takes an int length, so the size passed is capped at 2^31 - 1 bytes.
    if (!image.loadFromData(data.data(), int(std::min<size_t>(data.size(), 0x7fffffff)), format))
        return false;
    // Converting to RGB32 drops any alpha; every pixel is then stored with alpha 255 and the alpha
    // flag off.
    image = image.convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || !host.InitializeDIB(image.width(), image.height()))
        return false;
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // QImage rows run top-down and the host's run bottom-up, so image row y lands in host row
        // h - 1 - y.
        uint8_t* dst = host.BitsPointer() + int64_t(h - 1 - y) * w * 4;
        for (int x = 0; x < w; ++x) {
            dst[x * 4] = uint8_t(qBlue(src[x]));
            dst[x * 4 + 1] = uint8_t(qGreen(src[x]));
            dst[x * 4 + 2] = uint8_t(qRed(src[x]));
            dst[x * 4 + 3] = 255;
        }
    }
    host.SetAlphaFlag(false);
    host.SetImageType(AlphaBitmap::imgBitmap);
    return true;
}

bool isJpeg(Bytes data)
{
    // A JPEG stream starts with the bytes FF D8 FF.
    return data.size() >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

} // namespace

bool ConvertDib(const DibSource& dib, AlphaBitmap& host, int alpha)
{
    // The size comes from the host, which the caller must already have sized with InitializeDIB.
    // The pixel view must hold stride x h bytes.
    const int w = host.Width();
    const int h = host.Height();
    const int bpp = dib.bitsPerPixel;
    const int64_t stride = ScanWidth32(bpp, w);
    if (!w || !inRange(0, stride * h, int64_t(dib.pixels.size())))
        return false;

    // Indices past the colour table come out black, as the system draws them.
    std::array<uint8_t, 256 * 3> lut{};
    if (bpp <= 8) {
        // The entry count is limited by the declared count, the depth's maximum and the palette
        // bytes present. Each entry is 4 bytes, and its first 3 are copied as stored into the
        // output's blue, green and red.
        const int64_t n = std::min<int64_t>({int64_t(dib.paletteEntries), int64_t(1) << bpp,
                                             int64_t(dib.palette.size() / 4)});
        for (int64_t i = 0; i < n; ++i)
            std::memcpy(&lut[size_t(i) * 3], dib.palette.data() + i * 4, 3);
    }
    const bool bitFields = dib.compression == 3;
    // Without bit fields, 16-bit pixels use the 5-5-5 masks and 24- or 32-bit pixels use the byte
    // masks; the alpha mask defaults to the top byte.
    const uint32_t defaultMasks16[3] = {0x7c00, 0x03e0, 0x001f};
    const Channel red(bitFields ? dib.masks[0] : (bpp == 16 ? defaultMasks16[0] : 0x00ff0000u));
    const Channel green(bitFields ? dib.masks[1] : (bpp == 16 ? defaultMasks16[1] : 0x0000ff00u));
    const Channel blue(bitFields ? dib.masks[2] : (bpp == 16 ? defaultMasks16[2] : 0x000000ffu));
    const Channel alphaChannel(bitFields ? dib.masks[3] : 0xff000000u);

    for (int r = 0; r < h; ++r) {
        const uint8_t* s = dib.pixels.data() + int64_t(r) * stride;
        // Source rows are read in order. A top-down source is written from the host's last row
        // upward, so the host stays bottom-up.
        uint8_t* d = host.BitsPointer() + int64_t(dib.topDown ? h - 1 - r : r) * w * 4;
        switch (bpp) {
        case 1:
        case 2:
        case 4:
        case 8: {
            const unsigned mask = (1u << bpp) - 1;
            for (int x = 0; x < w; ++x, d += 4) {
                const int64_t bit = int64_t(x) * bpp;
                // Pixels pack from the high bits of each byte: at 4 bits, x 0 takes the high
                // nibble (shift 4) and x 1 the low nibble (shift 0).
                const unsigned index = (unsigned(s[bit >> 3]) >> (8 - bpp - (bit & 7))) & mask;
                std::memcpy(d, &lut[index * 3], 3);
                // A negative alpha means "keep the source alpha". Indexed, 16-bit and 24-bit data
                // have none, so 255 is used instead.
                d[3] = uint8_t(alpha < 0 ? 255 : alpha);
            }
            break;
        }
        case 16:
            for (int x = 0; x < w; ++x, d += 4) {
                const uint32_t p = readLE16(s + x * 2);
                d[0] = blue(p);
                d[1] = green(p);
                d[2] = red(p);
                d[3] = uint8_t(alpha < 0 ? 255 : alpha);
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x, d += 4) {
                std::memcpy(d, s + x * 3, 3);
                d[3] = uint8_t(alpha < 0 ? 255 : alpha);
            }
            break;
        case 32:
            if (!bitFields) {
                // Plain 32-bit rows already have the host's byte order and are copied whole; a
                // non-negative alpha then overwrites each fourth byte.
                std::memcpy(d, s, size_t(w) * 4);
                if (alpha >= 0) {
                    for (int x = 0; x < w; ++x)
                        d[x * 4 + 3] = uint8_t(alpha);
                }
            } else {
                for (int x = 0; x < w; ++x, d += 4) {
                    const uint32_t p = readLE32(s + x * 4);
                    d[0] = blue(p);
                    d[1] = green(p);
                    d[2] = red(p);
                    d[3] = alpha < 0 ? alphaChannel(p) : uint8_t(alpha);
                }
            }
            break;
        // Other depths fail without setting an error; the caller records one.
        default:
            return false;
        }
    }
    return true;
}

void ClassifyAlpha(AlphaBitmap& host, bool premultiplyPixels)
{
    // Scans the alpha bytes to tell absent alpha, premultiplied alpha and straight alpha apart.
    // Alpha is straight if any zero-alpha pixel carries colour, or if any partial pixel has a
    // colour byte above its alpha. The scan stops once Straight is reached. That can only happen
    // at a pixel with non-zero alpha, so stopping early never hides an all-zero result.
    enum State { Nothing, ZeroAlphaColour, Straight };
    State state = Nothing;
    uint8_t* bits = host.BitsPointer();
    const int64_t count = int64_t(host.Width()) * host.Height();
    int64_t zeroAlpha = 0;
    for (int64_t i = 0; i < count && state != Straight; ++i) {
        const uint8_t* p = bits + i * 4;
        const uint8_t a = p[3];
        if (a == 0) {
            ++zeroAlpha;
            if (state == Nothing && (p[0] | p[1] | p[2]))
                state = ZeroAlphaColour;
        } else if (a == 255) {
            if (state == ZeroAlphaColour)
                state = Straight;
        } else if (state == ZeroAlphaColour || p[0] > a || p[1] > a || p[2] > a) {
            state = Straight;
        }
    }
    // All-zero alpha is read as a plain bitmap, so the pixels draw opaque (toImage forces 255)
    // rather than invisible.
    if (zeroAlpha == count) {
        host.SetAlphaFlag(false);
        host.SetImageType(AlphaBitmap::imgBitmap);
        return;
    }
    host.SetAlphaFlag(true);
    // Nothing contradicted premultiplication, so the pixels are kept as they are.
    if (state == Nothing) {
        host.SetImageType(AlphaBitmap::imgBmpPARGB);
        return;
    }
    host.SetImageType(AlphaBitmap::imgBmpARGB);
    if (!premultiplyPixels)
        return;
    // Straight alpha is premultiplied in place. Fully transparent pixels are cleared to zero, and
    // opaque ones need no change.
    for (int64_t i = 0; i < count; ++i) {
        uint8_t* p = bits + i * 4;
        const unsigned a = p[3];
        if (a == 0) {
            std::memset(p, 0, 4);
        } else if (a != 255) {
            p[0] = premultiply(p[0], a);
            p[1] = premultiply(p[1], a);
            p[2] = premultiply(p[2], a);
        }
    }
}

bool BmpReader::LoadStream(Bytes data, AlphaBitmap& host)
{
    const ByteReader in(data);
    // Without the BM signature only JPEG is tried; any other data ends the reader chain with
    // NoReader.
    if (!(in.size() >= 2 && in.data()[0] == 'B' && in.data()[1] == 'M')) {
        // Not a BMP: the formats the system loader reads that Qt can too.
        if (isJpeg(data) && fromQImage(data, "JPEG", host))
            return true;
        host.SetLoadError(ImageError::NoReader, QStringLiteral("no reader takes the data"));
        return false;
    }

    uint16_t bpp;
    int32_t width, height;
    uint32_t pixelOffset, headerSize, compression;
    // Fields are read at fixed offsets from the file start: pixel offset and header size in the
    // file header, then width, height, depth and compression. Any read past the end fails.
    if (!in.le16(28, bpp) || !in.le32s(18, width) || !in.le32s(22, height) || !in.le32(10, pixelOffset)
        || !in.le32(14, headerSize) || !in.le32(30, compression)) {
        host.SetLoadError(ImageError::Truncated, QStringLiteral("BMP: short header"));
        return false;
    }
    if (width < 1 || height == 0) {
        host.SetLoadError(ImageError::BadSize, QStringLiteral("BMP: bad width or height"));
        return false;
    }
    // A negative height means the rows are stored top-down.
    const int64_t rows = std::llabs(int64_t(height));
    const bool topDown = height < 0;
    const int64_t stride = ScanWidth32(bpp, width);
    // The rows must lie inside the data. The division test bounds stride before it is multiplied
    // by rows, so the product cannot overflow. With 1000 bytes after the offset, a stride of 100
    // and 12 rows fail because 100 > 1000 / 12 = 83.
    const bool fits = int64_t(pixelOffset) <= in.size() && stride <= (in.size() - pixelOffset) / rows
        && stride * rows <= in.size() - int64_t(pixelOffset);

    if (fits && bpp == 32 && compression == 0) {
        if (!host.InitializeDIB(width, int(rows))) {
            host.SetLoadError(ImageError::TooLarge, QStringLiteral("BMP: image too large"));
            return false;
        }
        const uint8_t* src = in.data() + pixelOffset;
        // Top-down rows are copied in reverse so the host's first row is the image's bottom row;
        // bottom-up data are copied in one block.
        if (topDown) {
            for (int64_t r = 0; r < rows; ++r)
                std::memcpy(host.BitsPointer() + r * stride, src + (rows - 1 - r) * stride, size_t(stride));
        } else {
            std::memcpy(host.BitsPointer(), src, size_t(stride * rows));
        }
        // ClassifyAlpha decides whether the fourth byte is alpha and premultiplies straight alpha.
        ClassifyAlpha(host, true);
        return true;
    }

    // Uncompressed (or bit-field) DIBs of every depth: our own conversion.
    const bool bitFields = compression == 3 && (bpp == 16 || bpp == 32);
    // Takes info headers of 40 or more bytes, uncompressed or with 16- or 32-bit bit fields. Other
    // depths and compressions fall through to QImage.
    if (headerSize >= 40 && (compression == 0 || bitFields)
        && (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32)) {
        // Data of this kind that fail the bounds test are refused here rather than handed to
        // QImage.
        if (!fits) {
            host.SetLoadError(ImageError::Truncated, QStringLiteral("BMP: data too short for the pixels"));
            return false;
        }
        DibSource dib;
        dib.bitsPerPixel = bpp;
        dib.compression = compression;
        dib.topDown = topDown;
        dib.pixels = in.sub(pixelOffset, in.size() - pixelOffset);
        if (bpp <= 8) {
            uint32_t used = 0;
            in.le32(46, used);
            // A used-colour count of 0, or one larger than the depth allows, means the full table:
            // 8 bits with 0 gives 256 entries.
            const int64_t entries = (used == 0 || used > (1u << bpp)) ? (int64_t(1) << bpp) : int64_t(used);
            // A colour table cut short is read as far as it goes.
            const int64_t paletteStart = 14 + int64_t(headerSize);
            // The table runs from the end of the info header up to the pixel offset or the data
            // end, whichever comes first. A 4-bit table with only 40 bytes available gets 10
            // entries.
            const int64_t available = std::max<int64_t>(0, std::min<int64_t>(pixelOffset, in.size()) - paletteStart);
            dib.paletteEntries = int(std::min(entries, available / 4));
            dib.palette = in.sub(paletteStart, int64_t(dib.paletteEntries) * 4);
        }
        if (bitFields) {
            // The masks follow the 40-byte header at offset 54. The alpha mask at 66 is read only
            // when the header is long enough to contain it.
            for (int i = 0; i < 3; ++i)
                in.le32(54 + 4 * i, dib.masks[size_t(i)]);
            if (headerSize >= 56)
                in.le32(66, dib.masks[3]);
        }
        if (!host.InitializeDIB(width, int(rows))) {
            host.SetLoadError(ImageError::TooLarge, QStringLiteral("BMP: image too large"));
            return false;
        }
        // Depths below 32 have no alpha, so 255 is forced. 32-bit data pass -1 to keep the mask's
        // alpha for ClassifyAlpha.
        if (!ConvertDib(dib, host, bpp == 32 ? -1 : 255)) {
            // The partly filled image is discarded so the instance is empty on failure.
            host.DestroyDIB();
            host.SetLoadError(ImageError::Undecodable, QStringLiteral("BMP: cannot convert the pixels"));
            return false;
        }
        if (bpp == 32) {
            ClassifyAlpha(host, true);
        } else {
            host.SetAlphaFlag(false);
            host.SetImageType(AlphaBitmap::imgBitmap);
        }
        return true;
    }

    // Run-length and OS/2 bitmaps go to QImage.
    if (fromQImage(data, "BMP", host))
        return true;
    // The bitmap is reported as Unsupported only when QImage also fails.
    host.SetLoadError(ImageError::Unsupported, QStringLiteral("BMP: unreadable bitmap"));
    return false;
}

} // namespace imaging
