// The PNG reader: every colour type, bit depth, interlace and tRNS case
// against a model of the rules and against Qt's decoder; hostile files.
#include "ImageCheck.h"
#include "imaging/Readers.h"

#include <gtest/gtest.h>

using namespace testimg;

namespace {

// Sets the reader's force-own-inflate flag for the scope's lifetime and always clears it to false
// on destruction, whatever value was passed, so a failing ASSERT that leaves the loop body early
// cannot carry the flag into later loads or tests.
struct OwnInflateScope {
    explicit OwnInflateScope(bool on) { imaging::PngReader::setForceOwnInflate(on); }
    ~OwnInflateScope() { imaging::PngReader::setForceOwnInflate(false); }
};

// The pixel the rules give for one sample set: 16-bit samples keep their high
// byte, grey levels are spread over 0..255, tRNS keys compare as the reader does.
Bgra expectedPixel(const PngImage& img, int x, int y)
{
    const bool sixteen = img.depth == 16;
    // At 16 bits only the high byte of each sample survives, so 0x12ff gives 0x12; at lower depths
    // the sample is returned unchanged.
    auto hi = [&](int c) { return sixteen ? img.sample(x, y, c) >> 8 : img.sample(x, y, c); };
    switch (img.colourType) {
    case 6:
        return premultiplied(hi(0), hi(1), hi(2), hi(3));
    case 4:
        // Grey-alpha has two samples, so the single grey value fills all three colour channels.
        return premultiplied(hi(0), hi(0), hi(0), hi(1));
    case 2: {
        bool keyed = false;
        // A truecolour tRNS holds three 16-bit big-endian values, six bytes. At 16 bits the
        // sample's high byte is compared with each value's high byte (trns[0], [2], [4]), so low
        // bytes never matter. At 8 bits the sample is compared with each value's low byte
        // (trns[1], [3], [5]).
        if (img.trns.size() >= 6) {
            keyed = sixteen ? (hi(0) == img.trns[0] && hi(1) == img.trns[2] && hi(2) == img.trns[4])
                            : (hi(0) == img.trns[1] && hi(1) == img.trns[3] && hi(2) == img.trns[5]);
        }
        // A keyed pixel is the default Bgra, which these tests use for a fully transparent pixel.
        return keyed ? Bgra{} : premultiplied(hi(0), hi(1), hi(2), 255);
    }
    case 0: {
        const int s = img.sample(x, y, 0);
        if (sixteen) {
            // As with truecolour, a 16-bit grey key matches on the high byte alone.
            const bool keyed = img.trns.size() >= 2 && (s >> 8) == img.trns[0];
            return keyed ? Bgra{} : premultiplied(s >> 8, s >> 8, s >> 8, 255);
        }
        // 255 is divisible by 1, 3, 15 and 255, so this scaling is exact at every depth below 16:
        // depth 2 gives 85 per step, so s = 2 gives 170; depth 4 gives 17, so s = 15 gives 255;
        // depth 8 leaves s unchanged.
        const int grey = 255 / ((1 << img.depth) - 1) * s;
        // Below 16 bits the whole sample is compared with the low byte of the two-byte key.
        const bool keyed = img.trns.size() >= 2 && s == img.trns[1];
        return keyed ? Bgra{} : premultiplied(grey, grey, grey, 255);
    }
    default: {
        const int i = img.sample(x, y, 0);
        // An index past the end of tRNS stays opaque. With trns {0, 128, 255}, index 1 gets alpha
        // 128 and index 5 gets 255.
        const int a = img.trns.empty() ? 255 : (i < int(img.trns.size()) ? img.trns[size_t(i)] : 255);
        return premultiplied(img.plte[size_t(i) * 3], img.plte[size_t(i) * 3 + 1], img.plte[size_t(i) * 3 + 2], a);
    }
    }
}

struct Variant {
    int colourType;
    int depth;
};

// Fifteen colour-type and depth pairs: grey at 1, 2, 4, 8 and 16 bits; truecolour at 8 and 16;
// palette at 1, 2, 4 and 8; grey-alpha and RGBA at 8 and 16.
std::vector<Variant> allVariants()
{
    return {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1}, {3, 2},
            {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
}

// For palette images the palette gets exactly 2^depth random entries, one for each index the depth
// can express.
PngImage makeImage(Variant v, int w, int h, bool interlace, bool withTrns, uint32_t seed)
{
    PngImage img;
    img.width = w;
    img.height = h;
    img.colourType = v.colourType;
    img.depth = v.depth;
    img.interlace = interlace;
    fillRandom(img, seed);
    if (v.colourType == 3) {
        std::mt19937 rng(seed * 7);
        for (int i = 0; i < (1 << v.depth); ++i)
            for (int c = 0; c < 3; ++c)
                img.plte.push_back(uint8_t(rng()));
    }
    if (withTrns) {
        switch (v.colourType) {
        case 0: // the first pixel's grey is the key
            // The key is written big-endian. Below 16 bits the high byte is zero and the low byte
            // is the sample itself.
            img.trns = {uint8_t(img.samples[0] >> 8), uint8_t(img.samples[0])};
            break;
        case 2:
            for (int c = 0; c < 3; ++c) {
                // The first three samples become three big-endian pairs, which form the six-byte
                // truecolour key.
                img.trns.push_back(uint8_t(img.samples[size_t(c)] >> 8));
                img.trns.push_back(uint8_t(img.samples[size_t(c)]));
            }
            break;
        case 3: // fewer entries than the palette: the rest stay opaque
            // At depth 1 the palette has two entries and tRNS covers only index 0. Otherwise tRNS
            // covers indices 0 to 2 with alphas 0, 128 and 255.
            img.trns = v.depth == 1 ? Blob{77} : Blob{0, 128, 255};
            break;
        default:
            break;
        }
    }
    return img;
}

} // namespace

// Every variant is run at every size, with and without interlace, and with and without tRNS. The
// 1-pixel-wide and 1x1 sizes leave some interlace passes empty.
TEST(PngReader, EveryColourTypeDepthInterlaceAndTransparency)
{
    const std::pair<int, int> sizes[] = {{13, 11}, {1, 9}, {2, 3}, {1, 1}, {33, 17}};
    // The seed rises on each iteration, so every image gets different random samples.
    uint32_t seed = 1;
    for (const Variant v : allVariants()) {
        for (const auto& [w, h] : sizes) {
            for (bool interlace : {false, true}) {
                for (bool withTrns : {false, true}) {
                    // Colour types 4 and 6 already carry alpha, so no tRNS is built for them.
                    if (withTrns && (v.colourType == 4 || v.colourType == 6))
                        continue;
                    SCOPED_TRACE(testing::Message() << "type " << v.colourType << " depth " << v.depth << " " << w
                                                    << "x" << h << " interlace " << interlace << " tRNS " << withTrns);
                    const PngImage img = makeImage(v, w, h, interlace, withTrns, seed++);
                    const Blob png = padded(encodePng(img));

                    AlphaBitmap bmp;
                    ASSERT_TRUE(load(bmp, png)) << bmp.LoadError().toStdString();
                    EXPECT_EQ(bmp.ImageType(), AlphaBitmap::imgPNG);
                    ASSERT_EQ(bmp.Width(), w);
                    ASSERT_EQ(bmp.Height(), h);
                    // Truecolour is expected to report alpha even without tRNS. Grey and palette
                    // images report alpha only when tRNS is present.
                    const bool alpha = v.colourType == 2 || v.colourType == 4 || v.colourType == 6 || withTrns;
                    EXPECT_EQ(bmp.Alpha(), alpha);
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            ASSERT_EQ(pixel(bmp, x, y), expectedPixel(img, x, y)) << "at " << x << "," << y;

                    // Qt agrees with the rules below 16 bits.
                    if (v.depth < 16) {
                        EXPECT_TRUE(ourPixels(bmp, !alpha) == qtPixels(png));
                    }

                    // Our inflater gives the same pixels as zlib's.
                    OwnInflateScope own(true);
                    AlphaBitmap again;
                    ASSERT_TRUE(load(again, png));
                    // The bitmap holds four bytes per pixel, so w * h * 4 bytes cover the whole
                    // image.
                    EXPECT_EQ(std::memcmp(again.BitsPointer(), bmp.BitsPointer(), size_t(w) * h * 4), 0);
                }
            }
        }
    }
}

TEST(PngReader, SampleRules)
{
    struct Case {
        int colourType, depth;
        std::vector<uint16_t> samples;
        Bgra expected;
    };
    // Expected values are in Bgra order, blue first. For grey 200 with alpha 128, premultiplying
    // gives 200 * 128 / 255 ≈ 100. The 16-bit RGBA case keeps the high bytes 0x12, 0x34 and 0x56
    // and lists them as blue 0x56, green 0x34, red 0x12.
    const std::vector<Case> cases = {
        {0, 1, {0}, {0, 0, 0, 255}},
        {0, 1, {1}, {255, 255, 255, 255}},
        {0, 2, {2}, {170, 170, 170, 255}},
        {0, 4, {15}, {255, 255, 255, 255}},
        {4, 8, {200, 128}, {100, 100, 100, 128}},
        {6, 8, {255, 10, 20, 0}, {0, 0, 0, 0}},
        {6, 16, {0x12ff, 0x34ff, 0x56ff, 0xffff}, {0x56, 0x34, 0x12, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.colourType << " depth " << c.depth);
        PngImage img;
        img.colourType = c.colourType;
        img.depth = c.depth;
        img.samples = c.samples;
        AlphaBitmap bmp;
        ASSERT_TRUE(load(bmp, padded(encodePng(img)))) << bmp.LoadError().toStdString();
        EXPECT_EQ(pixel(bmp, 0, 0), c.expected);
    }
}

namespace {

// Chunks are written after the signature in the given order and nothing is added, so a case can
// reorder chunks or leave any of them out, IEND included.
Blob assemble(const std::vector<Blob>& chunks)
{
    Blob png = pngSignature();
    for (const Blob& c : chunks)
        png.insert(png.end(), c.begin(), c.end());
    return padded(png);
}

// The seed is fixed, so every call with the same size and filter gives the same scanlines. At 4
// pixels wide and 8-bit RGBA, each row is one filter byte plus 16 sample bytes, 17 bytes in all.
Blob rgbaScanlines(int w, int h, int filter = 0)
{
    PngImage img;
    img.width = w;
    img.height = h;
    img.filter = filter;
    fillRandom(img, 99);
    return pngScanlines(img);
}

Blob idat(const Blob& scanlines) { return pngChunk("IDAT", zlibCompress(scanlines)); }

} // namespace

TEST(PngReader, DamagedAndHostileFiles)
{
    const Blob header = pngChunk("IHDR", ihdr(4, 4, 8, 6, 0));
    const Blob data = idat(rgbaScanlines(4, 4));
    const Blob end = pngChunk("IEND", {});

    Blob badCrc = data;
    // The last byte of a chunk belongs to its CRC, so flipping one bit there breaks only the
    // checksum.
    badCrc[badCrc.size() - 1] ^= 1;
    Blob badTrnsCrc = pngChunk("tRNS", {0, 0});
    badTrnsCrc.back() ^= 1;
    Blob shortHeader = ihdr(4, 4, 8, 6, 0);
    // An IHDR body is 13 bytes, so this header is one byte short.
    shortHeader.pop_back();
    Blob hugeLength = pngChunk("tEXt", {1, 2, 3});
    // The length field is the chunk's first four bytes. 0x80000003 lies above the 2^31 − 1 limit
    // that PNG sets for chunk lengths.
    set32be(hugeLength, 0, 0x80000003u);

    Blob wrongAdler = rgbaScanlines(4, 4);
    Blob z = zlibCompress(wrongAdler);
    // The last byte of a zlib stream belongs to its Adler-32 trailer.
    z.back() ^= 0x40;
    Blob badZlibHeader = zlibCompress(rgbaScanlines(4, 4));
    badZlibHeader[1] ^= 0x21;
    Blob cutZlib = zlibCompress(rgbaScanlines(4, 4));
    // Dropping six bytes removes the four-byte Adler-32 trailer and two bytes of the compressed
    // data before it.
    cutZlib.resize(cutZlib.size() - 6);
    Blob longScanlines = rgbaScanlines(4, 4);
    // Seventeen zero bytes make one extra 4-pixel row with filter type 0.
    longScanlines.insert(longScanlines.end(), 17, 0);
    Blob filter5 = rgbaScanlines(4, 4);
    // Rows are 17 bytes long, so offset 34 is the filter byte of the third row. Valid filter types
    // are 0 to 4.
    filter5[17 * 2] = 5;

    PngImage palette;
    palette.width = 4;
    palette.height = 1;
    palette.colourType = 3;
    palette.depth = 8;
    // These indices need three palette entries. A 9-byte PLTE gives three and loads; a 6-byte PLTE
    // gives two, so index 2 is past the palette.
    palette.samples = {0, 1, 2, 1};
    const Blob paletteLines = pngScanlines(palette);
    const Blob paletteHeader = pngChunk("IHDR", ihdr(4, 1, 8, 3, 0));

    struct Case {
        const char* name;
        Blob png;
        ImageError expected; // None: the image loads
    };
    const std::vector<Case> cases = {
        {"plain", assemble({header, data, end}), ImageError::None},
        {"unknown and empty chunks skipped",
         assemble({header, pngChunk("tEXt", {'a', 'b'}), pngChunk("zzZZ", {}), data, end}), ImageError::None},
        {"image data split over chunks", [&] {
             const Blob zz = zlibCompress(rgbaScanlines(4, 4));
             const size_t half = zz.size() / 2;
             return assemble({header, pngChunk("IDAT", Blob(zz.begin(), zz.begin() + long(half))),
                              pngChunk("IDAT", Blob(zz.begin() + long(half), zz.end())), end});
         }(), ImageError::None},
        {"wrong Adler-32 (our inflater takes over)", assemble({header, pngChunk("IDAT", z), end}), ImageError::None},
        {"damaged zlib header", assemble({header, pngChunk("IDAT", badZlibHeader), end}), ImageError::None},
        {"width 0", assemble({pngChunk("IHDR", ihdr(0, 4, 8, 6, 0)), data, end}), ImageError::BadSize},
        {"width past 2^31", assemble({pngChunk("IHDR", ihdr(0x80000001u, 4, 8, 6, 0)), data, end}), ImageError::BadSize},
        {"w x h x 4 past 32 bits", assemble({pngChunk("IHDR", ihdr(40000, 40000, 8, 6, 0)), data, end}), ImageError::TooLarge},
        {"w x h x 4 past 63 bits", assemble({pngChunk("IHDR", ihdr(0x49000000, 0x7a445207, 8, 6, 0)), data, end}), ImageError::TooLarge},
        {"no IEND", assemble({header, data}), ImageError::Truncated},
        {"no image data", assemble({header, end}), ImageError::NoImageData},
        {"IDAT CRC mismatch", assemble({header, badCrc, end}), ImageError::Checksum},
        {"IHDR CRC mismatch", [&] { Blob h = header; h[20] ^= 1; return assemble({h, data, end}); }(), ImageError::Checksum},
        {"image data before IHDR", assemble({data, header, end}), ImageError::ChunkOrder},
        {"PLTE before IHDR", assemble({pngChunk("PLTE", {1, 2, 3}), header, data, end}), ImageError::ChunkOrder},
        {"second IHDR", assemble({header, pngChunk("IHDR", ihdr(8, 8, 8, 6, 0)), data, end}), ImageError::ChunkOrder},
        {"short IHDR", assemble({pngChunk("IHDR", shortHeader), data, end}), ImageError::Truncated},
        {"depth 4 truecolour", assemble({pngChunk("IHDR", ihdr(4, 4, 4, 2, 0)), data, end}), ImageError::BadBitDepth},
        {"depth 16 palette", assemble({pngChunk("IHDR", ihdr(4, 4, 16, 3, 0)), data, end}), ImageError::BadBitDepth},
        {"bad colour type", assemble({pngChunk("IHDR", ihdr(4, 4, 8, 5, 0)), data, end}), ImageError::BadColourType},
        {"bad interlace", assemble({pngChunk("IHDR", ihdr(4, 4, 8, 6, 2)), data, end}), ImageError::BadInterlace},
        {"chunk length past 2^31", assemble({header, hugeLength, data, end}), ImageError::ChunkLength},
        {"cut zlib stream", assemble({header, pngChunk("IDAT", cutZlib), end}), ImageError::BadCompressedData},
        {"zlib stream short of the scanlines", assemble({header, idat(rgbaScanlines(4, 3)), end}), ImageError::BadCompressedData},
        {"zlib stream longer than the scanlines", assemble({header, idat(longScanlines), end}), ImageError::BadCompressedData},
        {"filter type 5", assemble({header, idat(filter5), end}), ImageError::BadFilter},
        {"filter type 5 interlaced", [&] {
             PngImage img;
             img.width = 4;
             img.height = 4;
             img.interlace = true;
             fillRandom(img, 3);
             Blob lines = pngScanlines(img);
             // For a 4x4 image, Adam7's last pass covers rows 1 and 3 at full width, 17 bytes
             // each, so this offset is the filter byte of the final row.
             lines[lines.size() - 17] = 5; // the last pass's last row
             return assemble({pngChunk("IHDR", ihdr(4, 4, 8, 6, 1)), idat(lines), end});
         }(), ImageError::BadFilter},
        {"palette", assemble({paletteHeader, pngChunk("PLTE", {9, 9, 9, 1, 2, 3, 4, 5, 6}), idat(paletteLines), end}),
         ImageError::None},
        {"palette index past PLTE",
         assemble({paletteHeader, pngChunk("PLTE", {9, 9, 9, 1, 2, 3}), idat(paletteLines), end}), ImageError::IndexPastPalette},
        {"PLTE length not a multiple of 3",
         assemble({paletteHeader, pngChunk("PLTE", {9, 9, 9, 1, 2, 3, 4}), idat(paletteLines), end}), ImageError::BadPalette},
        {"palette without PLTE (all black)", assemble({paletteHeader, idat(paletteLines), end}), ImageError::None},
        {"damaged tRNS ignored",
         assemble({paletteHeader, pngChunk("PLTE", {9, 9, 9, 1, 2, 3, 4, 5, 6}), badTrnsCrc, idat(paletteLines), end}),
         ImageError::None},
    };
    // Every case is run with both inflaters, and each must give the same outcome and the same
    // error code.
    for (const Case& c : cases) {
        for (bool own : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (own ? " (own inflate)" : ""));
            OwnInflateScope scope(own);
            AlphaBitmap bmp;
            const bool loads = c.expected == ImageError::None;
            EXPECT_EQ(load(bmp, c.png), loads) << bmp.LoadError().toStdString();
            // The check that refused the file is the one the case aims at.
            EXPECT_EQ(bmp.LoadErrorCode(), c.expected) << bmp.LoadError().toStdString();
            if (!loads) {
                // A refused file leaves no handle and image type 0.
                EXPECT_EQ(bmp.Handle(), 0u);
                EXPECT_EQ(bmp.ImageType(), 0);
                // The PNG reader took the data: the chain stopped there.
                EXPECT_TRUE(bmp.LoadError().startsWith("PNG:")) << bmp.LoadError().toStdString();
            }
        }
    }
}

TEST(PngReader, DamagedTransparencyLeavesThePaletteOpaque)
{
    PngImage img;
    img.width = 2;
    img.height = 1;
    img.colourType = 3;
    img.depth = 8;
    img.samples = {0, 1};
    img.plte = {10, 20, 30, 40, 50, 60};
    // Both tRNS entries are 0, so both indices are transparent while tRNS is read.
    img.trns = {0, 0};
    Blob png = encodePng(img);
    AlphaBitmap good;
    ASSERT_TRUE(load(good, padded(png)));
    EXPECT_TRUE(good.Alpha());
    EXPECT_EQ(pixel(good, 1, 0), Bgra{});

    // The tRNS chunk follows PLTE: damage its CRC.
    const size_t trnsEnd = 8 + 25 + 18 + 14;
    png[trnsEnd - 1] ^= 0xff;
    AlphaBitmap damaged;
    ASSERT_TRUE(load(damaged, padded(png)));
    EXPECT_FALSE(damaged.Alpha());
    // With tRNS ignored, pixel 1 is palette entry 1 (40, 50, 60), fully opaque, written blue
    // first.
    EXPECT_EQ(pixel(damaged, 1, 0), (Bgra{60, 50, 40, 255}));
}
