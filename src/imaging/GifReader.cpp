// GIF reader: the first image of a GIF file, with its transparent index as
// alpha. The LZW data are decoded here; every index is checked against the
// colour table the image uses.
#include "AlphaBitmap.h"
#include "Readers.h"

#include <cctype>
#include <cstring>

namespace imaging {
namespace {

// Walks length-prefixed sub-blocks from `pos`; on success `pos` is the
// position of the terminating 0 byte. Data bytes are appended to `collect`.
bool SkipGifSubBlocks(const ByteReader& in, int64_t& pos, std::vector<uint8_t>* collect = nullptr)
{
    // Each sub-block is a length byte followed by that many bytes, and a zero length ends the
    // chain. Example: bytes 3,a,b,c,0 starting at pos 10 collect a,b,c and leave pos at 14, which
    // holds the 0.
    for (;;) {
        uint8_t length;
        if (!in.u8(pos, length))
            return false;
        if (length == 0)
            return true;
        if (!in.has(pos + 1, length))
            return false;
        if (collect)
            collect->insert(collect->end(), in.data() + pos + 1, in.data() + pos + 1 + length);
        pos += 1 + int64_t(length);
    }
}

// Decodes variable-width LZW codes. Each table entry stores the code it extends (prefix), its last
// index (suffix) and its first index. A code is expanded by walking prefixes back to a root code
// and then emitting the stacked indices in reverse.
class LzwDecoder
{
public:
    LzwDecoder(const std::vector<uint8_t>& data, int minCodeSize) : m_data(data), m_minCodeSize(minCodeSize) {}

    // Calls put(index) for each decoded index until `count` indices came out.
    // False for an invalid code or data that end too early.
    template <typename Put>
    bool decode(int64_t count, Put&& put)
    {
        // Codes below clear are single indices, and clear and clear+1 are control codes, so the
        // first added entry is clear+2. Example: minCodeSize 2 gives clear 4, end 5 and first new
        // code 6, all read at width 3.
        const int clear = 1 << m_minCodeSize;
        const int endOfData = clear + 1;
        int width = m_minCodeSize + 1;
        int next = endOfData + 1;
        int previous = -1;
        // Root codes end their prefix chain with 0xffff, the value the expansion loop stops on.
        for (int c = 0; c < clear; ++c) {
            m_prefix[c] = 0xffff;
            m_suffix[c] = uint8_t(c);
            m_first[c] = uint8_t(c);
        }
        int64_t produced = 0;
        while (produced < count) {
            int code;
            if (!readCode(width, code))
                return false;
            // A clear code resets the width and the table size. The next code must again be a root
            // code.
            if (code == clear) {
                width = m_minCodeSize + 1;
                next = endOfData + 1;
                previous = -1;
                continue;
            }
            if (code == endOfData)
                return false; // ended before every pixel came
            // The first code after the start or a clear has no previous string to extend. It must
            // therefore be a single index, and it adds no entry.
            if (previous < 0) {
                if (code >= clear)
                    return false;
                put(uint8_t(code));
                ++produced;
                previous = code;
                continue;
            }
            int top = 0;
            int walk = code;
            uint8_t firstOfCode;
            // A known code expands directly. The only undefined code allowed is `next` itself,
            // which stands for the previous string plus that string's own first index. Example: if
            // previous expands to 1,2, then code next is 1,2,1. The extra index is pushed first so
            // it comes out last.
            if (code < next) {
                firstOfCode = m_first[code];
            } else if (code == next && next < 4096) {
                firstOfCode = m_first[previous];
                m_stack[top++] = firstOfCode;
                walk = previous;
            } else {
                return false;
            }
            // Suffixes are collected from the last index back to the root, so the stack holds the
            // string in reverse.
            while (walk != 0xffff) {
                m_stack[top++] = m_suffix[walk];
                walk = m_prefix[walk];
            }
            // The new entry is the previous string extended by the current string's first index.
            // The width grows once next reaches 2^width; at width 3, adding code 7 makes next 8
            // and width 4. Once there are 4096 entries the table stops growing, but codes are
            // still read at width 12.
            if (next < 4096) {
                m_prefix[next] = uint16_t(previous);
                m_suffix[next] = firstOfCode;
                m_first[next] = m_first[previous];
                ++next;
                if (next == (1 << width) && width < 12)
                    ++width;
            }
            // Indices beyond `count` are dropped, so on success put is called exactly count times.
            while (top > 0 && produced < count) {
                put(m_stack[--top]);
                ++produced;
            }
            previous = code;
        }
        return true;
    }

private:
    // Reads `width` bits least significant first, topping up the buffer a byte at a time, so at
    // most 19 bits are held at once. Returns false once the bytes run out.
    bool readCode(int width, int& code)
    {
        while (m_bitCount < width) {
            if (m_pos >= m_data.size())
                return false;
            m_bits |= uint32_t(m_data[m_pos++]) << m_bitCount;
            m_bitCount += 8;
        }
        code = int(m_bits & ((1u << width) - 1));
        m_bits >>= width;
        m_bitCount -= width;
        return true;
    }

    // Held by reference, so the vector must outlive the decoder.
    const std::vector<uint8_t>& m_data;
    size_t m_pos = 0;
    uint32_t m_bits = 0;
    int m_bitCount = 0;
    int m_minCodeSize;
    uint16_t m_prefix[4096];
    uint8_t m_suffix[4096];
    uint8_t m_first[4096];
    uint8_t m_stack[4097];
};

} // namespace

// Only the first image is read, and all the work is done in ReadGifFrame.
bool GifReader::LoadStream(Bytes data, AlphaBitmap& host)
{
    return ReadGifFrame(data, host);
}

bool GifReader::ReadGifFrame(Bytes data, AlphaBitmap& host)
{
    // A false return means the bytes are not taken as a GIF. Once the signature matches, every
    // path returns true and reports problems through the host's load error.
    const ByteReader in(data);
    if (!in.has(0, 6))
        return false;
    // The six signature bytes are lowered and compared with both accepted forms. The seventh byte
    // stays zero to end the string for strcmp.
    char signature[7] = {};
    for (int i = 0; i < 6; ++i)
        signature[i] = char(std::tolower(in.data()[i]));
    if (std::strcmp(signature, "gif89a") != 0 && std::strcmp(signature, "gif87a") != 0)
        return false;

    // Past the signature the data are ours: failures leave the host empty.
    auto broken = [&host](ImageError code, const char* reason) {
        host.DestroyDIB();
        host.SetLoadError(code, QString::fromLatin1("GIF: ") + QLatin1String(reason));
        return true;
    };

    // Bit 7 of byte 10 announces a global table at offset 13. Its low three bits n give 2^(n+1)
    // entries of 3 bytes each. Example: packed 0x87 gives 256 entries, so blocks start at
    // 13+768=781.
    uint8_t packed;
    if (!in.u8(10, packed))
        return broken(ImageError::Truncated, "short header");
    int64_t entries = 0;
    int64_t pos = 13;
    int64_t table = 13;
    if (packed & 0x80) {
        entries = int64_t(2) << (packed & 7);
        pos = 13 + 3 * entries;
    }
    if (!in.has(0, pos))
        return broken(ImageError::Truncated, "colour table past the end");

    // Walks the blocks before the image. Zero bytes are skipped, 0x21 blocks are parsed by their
    // label, and any other byte ends the walk.
    int transparent = -1;
    uint8_t block = 0;
    for (;;) {
        if (!in.u8(pos, block))
            return broken(ImageError::Truncated, "the data end before an image");
        if (block == 0x00) {
            ++pos;
            continue;
        }
        if (block != 0x21)
            break;
        uint8_t label;
        if (!in.u8(pos + 1, label))
            return broken(ImageError::Truncated, "cut extension");
        // A first block of `size` bytes is skipped by hand, then the rest of the chain. The ++pos
        // steps over the chain's terminator.
        if (label == 0xff) {
            uint8_t size;
            if (!in.u8(pos + 2, size))
                return broken(ImageError::Truncated, "cut extension");
            pos += 3 + int64_t(size);
            if (!SkipGifSubBlocks(in, pos))
                return broken(ImageError::Truncated, "cut extension");
            ++pos;
        } else if (label == 0xf9) {
            // This block is read at fixed offsets: flags at +3 and the index at +6, and the whole
            // block takes 8 bytes. Bit 0 of the flags enables transparency.
            uint8_t flags, index;
            if (!in.u8(pos + 3, flags) || !in.u8(pos + 6, index))
                return broken(ImageError::Truncated, "cut graphic control extension");
            // The last control block before the image decides.
            transparent = (flags & 1) ? index : -1;
            pos += 8;
        } else {
            // Other labels are skipped from their first length byte.
            pos += 2;
            if (!SkipGifSubBlocks(in, pos))
                return broken(ImageError::Truncated, "cut extension");
            ++pos;
        }
    }
    // Only 0x2c starts an image. Any other byte is reported as no image data.
    if (block != 0x2c) {
        host.SetLoadError(ImageError::NoImageData, QStringLiteral("GIF: no image"));
        return true;
    }

    // Width, height and the packed byte are read little-endian at +5, +7 and +9. A local table
    // (bit 7) replaces the global one's entry count and position, and bit 6 selects interlacing.
    const int64_t image = pos;
    uint16_t width, height;
    uint8_t imagePacked;
    if (!in.le16(image + 5, width) || !in.le16(image + 7, height) || !in.u8(image + 9, imagePacked))
        return broken(ImageError::Truncated, "cut image descriptor");
    int64_t dataStart = image + 10;
    if (imagePacked & 0x80) {
        entries = int64_t(2) << (imagePacked & 7);
        table = image + 10;
        dataStart = image + 10 + 3 * entries;
    }
    // The byte after the descriptor and any local table is the LZW minimum code size. The
    // sub-blocks after it are joined into one buffer for the decoder.
    uint8_t minCodeSize;
    if (!in.u8(dataStart, minCodeSize))
        return broken(ImageError::Truncated, "cut image");
    std::vector<uint8_t> lzw;
    int64_t end = dataStart + 1;
    if (!SkipGifSubBlocks(in, end, &lzw))
        return broken(ImageError::Truncated, "cut image data");
    if (entries == 0) {
        host.SetLoadError(ImageError::BadPalette, QStringLiteral("GIF: no colour table"));
        return true;
    }
    // This check covers the local table. The global one was checked before the blocks were walked.
    if (!in.has(table, 3 * entries))
        return broken(ImageError::Truncated, "colour table past the end");
    // The range 2..8 keeps clear at most 256 and the first code width at most 9 bits.
    if (width == 0 || height == 0 || minCodeSize < 2 || minCodeSize > 8) {
        host.SetLoadError(width == 0 || height == 0 ? ImageError::BadSize : ImageError::BadHeader,
                          QStringLiteral("GIF: unreadable image"));
        return true;
    }
    // LZW cannot give more than 4096 indices per code: refuse sizes the data
    // cannot fill before making the image.
    const int64_t pixels = int64_t(width) * height;
    // Example: 10 bytes at minCodeSize 2 hold 80/3 = 26 codes, plus 1, which allows 27*4096 =
    // 110592 pixels.
    if (pixels > (int64_t(lzw.size()) * 8 / (minCodeSize + 1) + 1) * 4096) {
        host.SetLoadError(ImageError::ImageDataTooShort, QStringLiteral("GIF: image data too short"));
        return true;
    }
    if (!host.InitializeDIB(width, height))
        return broken(ImageError::CannotMakeImage, "cannot make the image");

    // Colours are read in place from the chosen table, 3 bytes each. They are stored in reverse
    // byte order into 4-byte pixels with alpha 255.
    const uint8_t* colours = in.data() + table;
    const bool interlaced = imagePacked & 0x40;
    uint8_t* const bits = host.BitsPointer();
    int64_t x = 0, rowIndex = 0;
    int pass = 0;
    int64_t y = 0;
    // Interlaced rows arrive in four passes: every 8th row from 0, every 8th from 4, every 4th
    // from 2, then every 2nd from 1.
    static constexpr int kPassStart[4] = {0, 4, 2, 1};
    static constexpr int kPassStep[4] = {8, 8, 4, 2};
    // The host is bottom-up, so image row y lives at host row height-1-y, and writing starts at
    // the last host row.
    uint8_t* dst = bits + (int64_t(height) - 1) * width * 4;
    bool badIndex = false;
    // An index past the table only sets a flag, and transparent indices are not written. dst
    // advances in both cases.
    auto put = [&](uint8_t index) {
        if (index >= entries) {
            badIndex = true;
        } else if (index != transparent) {
            const uint8_t* c = colours + 3 * int64_t(index);
            dst[0] = c[2];
            dst[1] = c[1];
            dst[2] = c[0];
            dst[3] = 255;
        }
        dst += 4;
        if (++x == width) {
            x = 0;
            ++rowIndex;
            // Example with height 5: the rows come as 0, 4, 2, 1, 3. After row 3, y reaches 5 in
            // the last pass, so dst is not moved again.
            if (interlaced) {
                y += kPassStep[pass];
                while (y >= height && pass < 3) {
                    ++pass;
                    y = kPassStart[pass];
                }
            } else {
                y = rowIndex;
            }
            if (y < height)
                dst = bits + (int64_t(height) - 1 - y) * width * 4;
        }
    };
    LzwDecoder decoder(lzw, minCodeSize);
    // On failure the image is freed. A bad index is reported in preference to a decoder failure.
    if (!decoder.decode(pixels, put) || badIndex) {
        host.DestroyDIB();
        if (badIndex)
            host.SetLoadError(ImageError::IndexPastPalette, QStringLiteral("GIF: pixel index past the colour table"));
        else
            host.SetLoadError(ImageError::BadCompressedData, QStringLiteral("GIF: bad image data"));
        return true;
    }
    // Alpha is flagged whenever a transparent index was given, whether or not any pixel used it.
    host.SetAlphaFlag(transparent >= 0);
    host.SetImageType(AlphaBitmap::imgGIF);
    return true;
}

} // namespace imaging
