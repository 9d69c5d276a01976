// PNG reader: the chunk walk, the header, palette and transparency chunks,
// and inflating the image data. Pixel decoding is in PngPixels.cpp.
#include "AlphaBitmap.h"
#include "Inflate.h"
#include "Readers.h"

#include <zlib.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace imaging {
namespace {

// Shared by every reader in the process. It is atomic so it can be switched from any thread, and
// InflatePngData reads it once per image.
std::atomic<bool> g_forceOwnInflate{false};

// Compared against the first 8 bytes of the data; a mismatch makes ReadPngChunks return false.
constexpr uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Chunk types read as little-endian 32-bit numbers.
constexpr uint32_t kIHDR = 0x52444849;
constexpr uint32_t kPLTE = 0x45544C50;
constexpr uint32_t kTRNS = 0x534E5274;
constexpr uint32_t kIDAT = 0x54414449;
constexpr uint32_t kIEND = 0x444E4549;

// A chunk's data length is at most 2^31 - 1 (PNG standard).
constexpr uint32_t kMaxChunkLength = 0x7fffffff;
// Deflate cannot expand data by more than this factor.
constexpr int64_t kMaxInflateRatio = 1032;

// Indices 0 to 6 are the Adam7 passes, and index 7 is a single pass over every row and column,
// used for non-interlaced images.
constexpr int kPassFirstRow[8] = {0, 0, 4, 0, 2, 0, 1, 0};
constexpr int kPassFirstColumn[8] = {0, 4, 0, 2, 0, 1, 0, 0};
constexpr int kPassRowStep[8] = {8, 8, 8, 4, 4, 2, 2, 1};
constexpr int kPassColumnStep[8] = {8, 8, 4, 4, 2, 2, 1, 1};

bool chunkCrcMatches(const uint8_t* typeAndData, uint32_t length, uint32_t storedCrc)
{
    if (storedCrc == 0)
        return true; // a stored CRC of 0 is not checked
    // The CRC covers the 4 type bytes and then the data, so `typeAndData` must point at the type.
    // A length of at most 2^31 - 1 plus 4 still fits uInt.
    uLong crc = crc32(0L, Z_NULL, 0);
    // crc32 takes uInt lengths; chunks are at most 2^31 - 1 bytes.
    crc = crc32(crc, typeAndData, uInt(length) + 4);
    return uint32_t(crc) == storedCrc;
}

// Pixels (columns or rows) of one Adam7 pass over `size` pixels.
int64_t passExtent(int64_t size, int first, int step)
{
    // Counts the positions first, first + step, ... below size. For example, width 13 in pass 1
    // (first 4, step 8) gives 1 + (5 > 4) = 2 columns, 4 and 12. Width 10 gives 1 column.
    return size / step + ((size % step) > first ? 1 : 0);
}

} // namespace

// Makes InflatePngData skip zlib and use OwnInflate straight away, for every reader.
void PngReader::setForceOwnInflate(bool force) { g_forceOwnInflate = force; }
bool PngReader::forceOwnInflate() { return g_forceOwnInflate; }

// Returns false, so callers can write `return fail(...)`. The message is recorded only while
// LoadStream has a host set.
bool PngReader::fail(ImageError code, const char* reason)
{
    if (m_host)
        m_host->SetLoadError(code, QString::fromLatin1("PNG: ") + QLatin1String(reason));
    return false;
}

// m_host is valid only during this call; fail uses it to report errors.
bool PngReader::LoadStream(Bytes data, AlphaBitmap& host)
{
    m_host = &host;
    const bool result = ReadPngChunks(data);
    m_host = nullptr;
    return result;
}

// Returns false only when the PNG signature is missing. Every later problem is reported through
// the host's load error while the function still returns true.
bool PngReader::ReadPngChunks(Bytes data)
{
    m_transparentColour = -1;
    const ByteReader in(data);
    if (!in.has(0, 8) || std::memcmp(in.data(), kPngSignature, 8) != 0)
        return false;

    // The image data stay in place, chunk by chunk, until they are inflated.
    std::vector<Bytes> imageData;
    // Each chunk is a 4-byte big-endian length, 4 type bytes, the data and a 4-byte CRC.
    int64_t pos = 8;
    const char* error = nullptr;
    ImageError code = ImageError::None;
    for (;;) {
        uint32_t length = 0;
        if (!in.be32(pos, length)) {
            error = "the data ends before IEND";
            code = ImageError::Truncated;
            break;
        }
        if (length > kMaxChunkLength) {
            error = "chunk length out of range";
            code = ImageError::ChunkLength;
            break;
        }
        // Checks the 12 bytes of framing plus the data. This is done in 64 bits, so a length near
        // 2^31 cannot wrap.
        if (!in.has(pos, 12 + int64_t(length))) {
            error = "a chunk runs past the end of the data";
            code = ImageError::Truncated;
            break;
        }
        const uint8_t* typeAndData = in.data() + pos + 4;
        const uint32_t type = readLE32(typeAndData);
        const Bytes chunk = in.sub(pos + 8, length);
        const uint32_t storedCrc = readBE32(typeAndData + 4 + length);
        // pos moves on before the chunk is handled, so every `continue` below goes to the next
        // chunk.
        pos += 12 + int64_t(length);

        // An empty chunk of any other type is passed over without its CRC being checked.
        if (length == 0) {
            if (type == kIEND)
                break;
            continue;
        }
        if (type == kIEND)
            break;
        if (type == kIHDR) {
            if (m_haveHeader) {
                error = "a second IHDR";
                code = ImageError::ChunkOrder;
                break;
            }
            if (!ReadPngHeader(chunk, storedCrc)) {
                error = "bad IHDR";
                code = ImageError::BadHeader;
                break;
            }
            m_haveHeader = true;
            continue;
        }
        if (type != kPLTE && type != kTRNS && type != kIDAT)
            continue; // other chunks are skipped unread
        // PLTE, tRNS and IDAT need the colour type and size from IHDR.
        if (!m_haveHeader) {
            error = "image chunks before IHDR";
            code = ImageError::ChunkOrder;
            break;
        }
        if (type == kPLTE) {
            if (!ReadPngPalette(chunk, storedCrc)) {
                error = "bad PLTE";
                code = ImageError::BadPalette;
                break;
            }
        } else if (type == kTRNS) {
            // A tRNS that cannot be used is dropped without an error.
            ReadPngTransparency(chunk, storedCrc);
        } else {
            // IDAT spans point into the input and are kept in order, since their joined data form
            // one zlib stream.
            if (!chunkCrcMatches(typeAndData, length, storedCrc)) {
                error = "IDAT CRC mismatch";
                code = ImageError::Checksum;
                break;
            }
            imageData.push_back(chunk);
        }
    }

    if (error) {
        // Header and palette checks name their own reason.
        if (m_host->LoadErrorCode() == ImageError::None)
            fail(code, error);
        return true;
    }
    if (imageData.empty()) {
        fail(ImageError::NoImageData, "no image data");
        return true;
    }
    // The result is not checked; failures are recorded on the host.
    InflatePngData(imageData);
    return true;
}

bool PngReader::ReadPngHeader(Bytes chunk, uint32_t storedCrc)
{
    if (chunk.size() < 13)
        return fail(ImageError::Truncated, "short IHDR");
    // chunk.data() - 4 is the chunk's type bytes, which works because the chunk is a view of the
    // input right after its type.
    if (!chunkCrcMatches(chunk.data() - 4, uint32_t(chunk.size()), storedCrc))
        return fail(ImageError::Checksum, "IHDR CRC mismatch");
    // Values of 2^31 or more turn negative here and are then rejected as bad sizes.
    const int32_t width = int32_t(readBE32(chunk.data()));
    const int32_t height = int32_t(readBE32(chunk.data() + 4));
    if (width < 1 || height < 1)
        return fail(ImageError::BadSize, "bad width or height");
    m_bitDepth = chunk[8];
    m_colourType = chunk[9];
    if (chunk[10] != 0 || chunk[11] != 0)
        return fail(ImageError::BadHeader, "bad compression or filter method");
    bool depthFits = false;
    switch (m_colourType) {
    case 0:
        depthFits = m_bitDepth == 1 || m_bitDepth == 2 || m_bitDepth == 4 || m_bitDepth == 8 || m_bitDepth == 16;
        break;
    case 3:
        depthFits = m_bitDepth == 1 || m_bitDepth == 2 || m_bitDepth == 4 || m_bitDepth == 8;
        break;
    case 2:
    case 4:
    case 6:
        depthFits = m_bitDepth == 8 || m_bitDepth == 16;
        break;
    default:
        return fail(ImageError::BadColourType, "bad colour type");
    }
    if (!depthFits)
        return fail(ImageError::BadBitDepth, "bit depth does not fit the colour type");
    // 0 means no interlace and 1 means Adam7.
    m_interlace = chunk[12];
    if (m_interlace > 1)
        return fail(ImageError::BadInterlace, "bad interlace method");
    // Divide rather than multiply: both sides may be near 2^31.
    if (int64_t(width) > kMaxImageBytes / 4 / int64_t(height))
        return fail(ImageError::TooLarge, "image too large");
    m_width = width;
    m_height = height;
    PixelSizes();
    // Every accepted size is at least 1 x 1, so a result of zero or less would mean no scanlines
    // at all.
    if (ExpectedRawSize() <= 0)
        return fail(ImageError::BadSize, "no scanline data");
    return true;
}

void PngReader::PixelSizes()
{
    const int d = m_bitDepth;
    switch (m_colourType) {
    case 2: m_bitsPerPixel = 3 * d; break;
    case 4: m_bitsPerPixel = 2 * d; break;
    case 6: m_bitsPerPixel = 4 * d; break;
    default: m_bitsPerPixel = d; break; // 0 and 3
    }
    // The filter step is the number of bytes between a byte and the same byte of the pixel to its
    // left. For example, 16-bit RGBA gives 8, and 1-, 2- and 4-bit pixels use 1.
    m_filterStep = m_bitsPerPixel < 8 ? 1 : m_bitsPerPixel / 8;
}

int64_t PngReader::ExpectedRawSize() const
{
    // One filter byte precedes each row.
    if (!m_interlace)
        return int64_t(m_height) * (RowBytes(m_width) + 1);
    int64_t total = 0;
    // Passes are stored one after another. UnfilterInterlaced walks them in the same order and
    // skips the same empty passes, so the two totals match.
    for (int p = 0; p < 7; ++p) {
        const int64_t columns = passExtent(m_width, kPassFirstColumn[p], kPassColumnStep[p]);
        const int64_t rows = passExtent(m_height, kPassFirstRow[p], kPassRowStep[p]);
        // A pass with no columns or no rows takes no bytes.
        if (columns > 0 && rows > 0)
            total += rows * (RowBytes(columns) + 1);
    }
    return total;
}

bool PngReader::ReadPngPalette(Bytes chunk, uint32_t storedCrc)
{
    // Grey images ignore PLTE without checking its CRC.
    if (m_colourType == 0 || m_colourType == 4)
        return true;
    if (!chunkCrcMatches(chunk.data() - 4, uint32_t(chunk.size()), storedCrc))
        return fail(ImageError::Checksum, "PLTE CRC mismatch");
    if (chunk.size() % 3 != 0)
        return fail(ImageError::BadPalette, "PLTE length is not a multiple of 3");
    m_palette.fill(0);
    // Anything past 256 entries is ignored, and entries past the count stay zero.
    m_paletteCount = int(std::min<size_t>(chunk.size() / 3, 256));
    for (int i = 0; i < m_paletteCount; ++i) {
        // Stored as blue, green, red, in the order the destination pixels use.
        m_palette[size_t(i) * 3] = chunk[size_t(i) * 3 + 2];
        m_palette[size_t(i) * 3 + 1] = chunk[size_t(i) * 3 + 1];
        m_palette[size_t(i) * 3 + 2] = chunk[size_t(i) * 3];
    }
    return true;
}

void PngReader::ReadPngTransparency(Bytes chunk, uint32_t storedCrc)
{
    // Images with an alpha channel ignore tRNS.
    if (m_colourType == 4 || m_colourType == 6)
        return;
    if (!chunkCrcMatches(chunk.data() - 4, uint32_t(chunk.size()), storedCrc))
        return; // a damaged tRNS is ignored
    // A chunk too short for its colour type is ignored as a whole.
    if ((m_colourType == 0 && chunk.size() < 2) || (m_colourType == 2 && chunk.size() < 6))
        return;
    m_transparency.assign(chunk.begin(), chunk.end());
    switch (m_colourType) {
    case 0:
        // Only the low byte of the 16-bit grey sample is kept as the key.
        m_transparentColour = chunk[1];
        break;
    case 2:
        // The low bytes of the three 16-bit samples are packed as 0xRRGGBB, which is the format
        // WritePngPixels compares 8-bit pixels against.
        m_transparentColour = (int32_t(chunk[1]) << 16) | (int32_t(chunk[3]) << 8) | chunk[5];
        break;
    case 3:
        // Padding with 255 makes indices beyond the tRNS entries opaque. The value 0 in
        // m_transparentColour marks that a palette tRNS is present.
        if (m_transparency.size() < 256)
            m_transparency.resize(256, 255);
        m_transparentColour = 0;
        break;
    default:
        break;
    }
}

// Succeeds only when the stream ends exactly at `size` bytes; a short, long or damaged stream
// returns false.
bool ZlibInflate(uint8_t* out, int64_t size, const std::vector<Bytes>& parts)
{
    z_stream z{};
    if (size <= 0 || inflateInit(&z) != Z_OK)
        return false;
    // Output space is handed out in pieces of at most 2^30 bytes, because the output count is only
    // 32 bits wide.
    constexpr int64_t kStep = int64_t(1) << 30; // avail_out is 32-bit
    int64_t given = 0;
    int rc = Z_OK;
    for (const Bytes& part : parts) {
        z.next_in = const_cast<Bytef*>(part.data());
        z.avail_in = uInt(part.size());
        // Feeds one IDAT part at a time until it is used up or inflate stops returning Z_OK.
        // Z_STREAM_END then ends the outer loop too.
        while (z.avail_in > 0 && rc == Z_OK) {
            if (z.avail_out == 0 && given < size) {
                const int64_t step = std::min(kStep, size - given);
                z.next_out = out + given;
                z.avail_out = uInt(step);
                given += step;
            }
            // With the buffer full this still reads an end-of-block code and
            // the checksum; anything that needs room fails with Z_BUF_ERROR.
            rc = inflate(&z, Z_NO_FLUSH);
        }
        if (rc != Z_OK)
            break;
    }
    // Running out of parts before the stream ends leaves rc at Z_OK, so that case fails as well.
    const bool ok = rc == Z_STREAM_END && int64_t(z.total_out) == size;
    inflateEnd(&z);
    return ok;
}

bool PngReader::InflatePngData(std::vector<Bytes>& imageData)
{
    // Depends on the header fields that ReadPngHeader set.
    const int64_t expected = ExpectedRawSize();
    int64_t compressed = 0;
    for (const Bytes& part : imageData)
        compressed += int64_t(part.size());
    // No deflate stream this short can fill the scanlines: refuse before
    // allocating them.
    if (expected > compressed * kMaxInflateRatio + 258)
        return fail(ImageError::ImageDataTooShort, "image data too short for the image");

    std::unique_ptr<uint8_t[]> raw(new (std::nothrow) uint8_t[size_t(expected)]);
    if (!raw)
        return fail(ImageError::OutOfMemory, "out of memory");

    // Any zlib failure, and not only the forced case, retries with OwnInflate on the same output
    // buffer.
    bool inflated = !g_forceOwnInflate && ZlibInflate(raw.get(), expected, imageData);
    if (!inflated) {
        // Our inflater takes the joined data.
        std::vector<uint8_t> joined;
        // OwnInflate takes one contiguous input, so the parts are copied together first.
        joined.reserve(size_t(compressed));
        for (const Bytes& part : imageData)
            joined.insert(joined.end(), part.begin(), part.end());
        size_t written = 0;
        const int status = OwnInflate({raw.get(), size_t(expected)}, joined, &written);
        // A stream that ends short of the scanlines fails too.
        inflated = status == InflateOk && int64_t(written) == expected;
    }
    // The spans point into the input data; only the list of views is cleared.
    imageData.clear();
    if (!inflated)
        return fail(ImageError::BadCompressedData, "image data does not inflate to the scanlines");

    // Must run before pixels are written, because grey images of 8 bits or fewer and palette
    // images are decoded through this table.
    PreparePalette();
    // Every pixel is written below, transparent ones as zeros.
    if (!m_host->InitializeDIB(m_width, m_height, false))
        return fail(ImageError::CannotMakeImage, "cannot make the image");
    // Both paths unfilter the rows in place in `raw` and write each row's pixels as soon as it is
    // decoded.
    const bool written = m_interlace ? UnfilterInterlaced(raw.get()) : UnfilterSequential(raw.get());
    if (!written) {
        // UnfilterRow or WritePngPixels has already recorded the error.
        m_host->DestroyDIB();
        return false;
    }
    // Set for colour types 2, 4 and 6, and for any image where a tRNS was accepted.
    const bool alpha = m_colourType == 2 || m_colourType == 4 || m_colourType == 6
        || m_transparentColour != -1 || !m_transparency.empty();
    m_host->SetAlphaFlag(alpha);
    m_host->SetImageType(AlphaBitmap::imgPNG);
    return true;
}

bool PngReader::UnfilterSequential(uint8_t* raw)
{
    const int64_t rowBytes = RowBytes(m_width);
    const int64_t stride = rowBytes + 1;
    // PNG treats the row above the first as zeros.
    m_zeroRow.assign(size_t(rowBytes), 0);
    const uint8_t* above = m_zeroRow.data();
    for (int64_t r = 0; r < m_height; ++r) {
        uint8_t* line = raw + r * stride;
        if (!UnfilterRow(line, above, rowBytes))
            return false;
        if (!WritePngPixels(line + 1, 7, r, m_width))
            return false;
        // The row just decoded in place becomes the Up, Average and Paeth reference for the next
        // row, so rows must be unfiltered in order.
        above = line + 1;
    }
    return true;
}

bool PngReader::UnfilterInterlaced(uint8_t* raw)
{
    int64_t position = 0;
    for (int p = 0; p < 7; ++p) {
        const int64_t columns = passExtent(m_width, kPassFirstColumn[p], kPassColumnStep[p]);
        const int64_t rows = passExtent(m_height, kPassFirstRow[p], kPassRowStep[p]);
        if (columns <= 0 || rows <= 0)
            continue;
        const int64_t rowBytes = RowBytes(columns);
        // Each pass is its own small image with its own row width, so its first row is unfiltered
        // against a fresh zero row.
        m_zeroRow.assign(size_t(rowBytes), 0);
        const uint8_t* above = m_zeroRow.data();
        for (int64_t r = 0; r < rows; ++r) {
            uint8_t* line = raw + position + r * (rowBytes + 1);
            if (!UnfilterRow(line, above, rowBytes))
                return false;
            // Row r of the pass is image row firstRow + r * rowStep.
            if (!WritePngPixels(line + 1, p, kPassFirstRow[p] + r * kPassRowStep[p], columns))
                return false;
            above = line + 1;
        }
        // Advances past this pass's filter bytes and rows, matching ExpectedRawSize.
        position += rows * (rowBytes + 1);
    }
    return true;
}

// Adam7 tables for PngPixels.cpp.
int passFirstColumn(int pass) { return kPassFirstColumn[pass]; }
// Pass 7 has step 1 and first column 0, which is the layout of a non-interlaced row.
int passColumnStep(int pass) { return kPassColumnStep[pass]; }

} // namespace imaging
