// The readers of AlphaBitmap's chain, each made for one load. A reader's
// LoadStream answers true when it recognised the data (the chain stops
// there); whether an image was made is the host's Handle().
#pragma once

#include "Parsers.h"

#include <array>
#include <cstdint>
#include <vector>

class AlphaBitmap;
enum class ImageError : uint8_t;

namespace imaging {

class PngReader
{
public:
    // True when the data carries the PNG signature, whether or not the image
    // could then be made.
    bool LoadStream(Bytes data, AlphaBitmap& host);

    // Inflate every image with our own inflater instead of zlib's.
    static void setForceOwnInflate(bool force);
    static bool forceOwnInflate();

private:
    bool ReadPngChunks(Bytes data);
    bool ReadPngHeader(Bytes chunk, uint32_t storedCrc);
    bool ReadPngPalette(Bytes chunk, uint32_t storedCrc);
    void ReadPngTransparency(Bytes chunk, uint32_t storedCrc);
    bool InflatePngData(std::vector<Bytes>& imageData);
    int64_t ExpectedRawSize() const;
    void PixelSizes();
    int64_t RowBytes(int64_t pixels) const { return (int64_t(m_bitsPerPixel) * pixels + 7) / 8; }

    // Pixel decoding (PngPixels.cpp).
    void PreparePalette();
    bool UnfilterSequential(uint8_t* raw);
    bool UnfilterInterlaced(uint8_t* raw);
    bool UnfilterRow(uint8_t* row, const uint8_t* above, int64_t rowBytes);
    bool WritePngPixels(const uint8_t* row, int pass, int64_t y, int64_t columns);
    bool fail(ImageError code, const char* reason);

    AlphaBitmap* m_host = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint8_t m_bitDepth = 0;
    uint8_t m_colourType = 0;
    uint8_t m_interlace = 0;
    int m_bitsPerPixel = 0;
    int m_filterStep = 0;
    bool m_haveHeader = false;
    // Palette as blue, green, red triples; m_paletteCount entries are valid.
    std::array<uint8_t, 256 * 3> m_palette{};
    int m_paletteCount = 0;
    std::vector<uint8_t> m_transparency;
    int32_t m_transparentColour = -1;
    std::vector<uint8_t> m_zeroRow;
};

class GifReader
{
public:
    bool LoadStream(Bytes data, AlphaBitmap& host);

private:
    bool ReadGifFrame(Bytes data, AlphaBitmap& host);
};

class IcoReader
{
public:
    // desiredWidth/Height pick the directory entry; below 1 means 32.
    bool LoadStream(Bytes data, int desiredWidth, int desiredHeight, AlphaBitmap& host);

    struct Entry {
        int width = 0;          // 1..256
        int height = 0;
        int bitsPerPixel = 0;   // 0 when unknown
        bool png = false;
        int64_t size = 0;
        int64_t offset = 0;
    };
    // Index of the entry closest to the wanted size, or -1.
    static int PickIconEntry(const std::vector<Entry>& entries, int wantedWidth, int wantedHeight);
};

class BmpReader
{
public:
    bool LoadStream(Bytes data, AlphaBitmap& host);
};

// zlib over image data held in pieces, as one stream into the whole buffer:
// what uncompress gives on the joined pieces, without joining them. True only
// when the stream ends exactly at the end of the buffer.
bool ZlibInflate(uint8_t* out, int64_t size, const std::vector<Bytes>& parts);

// Alpha of 32-bit bitmap pixels: decides straight, premultiplied or no
// alpha, premultiplies when asked, and sets the host's flag and type.
void ClassifyAlpha(AlphaBitmap& host, bool premultiply);

// Converts uncompressed DIB pixels (1, 4, 8, 16, 24 or 32 bits; BI_RGB, or
// BI_BITFIELDS at 16 and 32 bits) into the host's blue, green, red bytes.
// Rows of the source are bottom-up unless topDown. The alpha byte is set to
// `alpha`, or taken from the source at 32 bits when alpha < 0.
struct DibSource {
    Bytes palette;           // blue, green, red, reserved quads
    int paletteEntries = 0;
    Bytes pixels;            // from the first stored row to the end of the data
    int bitsPerPixel = 0;
    uint32_t compression = 0;
    std::array<uint32_t, 4> masks{}; // red, green, blue, alpha for BI_BITFIELDS
    bool topDown = false;
};
bool ConvertDib(const DibSource& dib, AlphaBitmap& host, int alpha);

} // namespace imaging
