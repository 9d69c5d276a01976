// The BMP reader: every depth in both row orders against Qt's decoder, the
// alpha classification of 32-bit bitmaps, and JPEG through QImage.
#include "ImageCheck.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace testimg;

namespace {

// Seeding a fresh mt19937 makes each call repeat exactly for the same seed. A limit of 0 takes the
// full 32-bit range; otherwise every value lies in [0, limit), so for example limit 16 gives
// palette indices 0 to 15.
std::vector<uint32_t> randomValues(int count, uint32_t limit, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> v(static_cast<size_t>(count));
    for (auto& x : v)
        x = limit ? rng() % limit : rng();
    return v;
}

} // namespace

// The 13-pixel width keeps rows below 32 bits off the four-byte boundary BMP rows are padded to: a
// 24-bit row is 39 bytes padded to 40, and a 1-bit row is 2 bytes padded to 4.
TEST(BmpReader, EveryDepthInBothRowOrders)
{
    const int w = 13, h = 7;
    // The seed goes up after each use, so every palette and pixel set differs while the whole run
    // stays reproducible.
    uint32_t seed = 1;
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits" << (topDown ? ", top-down" : ", bottom-up"));
            std::vector<uint32_t> palette;
            uint32_t limit = 0;
            if (bpp <= 8) {
                // Palette depths get 2^bpp random 0xRRGGBB entries, and the pixel values are
                // indices below that count.
                palette = randomValues(1 << bpp, 0x1000000, seed++);
                limit = 1u << bpp;
            } else if (bpp == 16) {
                // The 0x8000 limit keeps the top bit of every 16-bit pixel clear.
                limit = 0x8000;
            } else if (bpp == 24) {
                limit = 0x1000000;
            } else {
                limit = 0x1000000; // alpha bytes all 0: an opaque bitmap
            }
            const std::vector<uint32_t> values = randomValues(w * h, limit, seed++);
            const Blob bmpData = encodeBmp(w, h, bpp, topDown, values, palette);

            AlphaBitmap bmp;
            // The reader's error text is printed only when loading fails.
            ASSERT_TRUE(load(bmp, padded(bmpData))) << bmp.LoadError().toStdString();
            EXPECT_EQ(bmp.ImageType(), AlphaBitmap::imgBitmap);
            EXPECT_FALSE(bmp.Alpha());
            ASSERT_EQ(bmp.Width(), w);
            ASSERT_EQ(bmp.Height(), h);
            // Qt's decoder of the same bytes is the reference for every pixel at every depth and
            // in both row orders.
            EXPECT_TRUE(ourPixels(bmp, true) == qtPixels(bmpData, "BMP"));
            // Only 24-bit values and palette entries are plain 0xRRGGBB, so only those depths are
            // checked channel by channel; 16- and 32-bit rest on the Qt comparison.
            if (bpp == 24 || bpp <= 8) {
                // values[0] is expected at (0,0) in both row orders, so values run top row first.
                // A colour of 0x123456 must come out as r 0x12, g 0x34, b 0x56.
                const uint32_t c = bpp <= 8 ? palette[values[0]] : values[0];
                const Bgra p = pixel(bmp, 0, 0);
                EXPECT_EQ(p.r, uint8_t(c >> 16));
                EXPECT_EQ(p.g, uint8_t(c >> 8));
                EXPECT_EQ(p.b, uint8_t(c));
            }
        }
    }
}

// Each case gives the image type and alpha flag the reader should choose, and the expected pixels
// as Bgra, which is blue, green, red, alpha. All-zero alpha counts as opaque with its bytes kept.
// If no colour channel exceeds its alpha, the pixels count as premultiplied and are kept.
// Otherwise they count as straight and are premultiplied on load.
TEST(BmpReader, ThirtyTwoBitAlphaIsClassified)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> pixels; // 0xAARRGGBB
        int type;
        bool alpha;
        std::vector<Bgra> expected;
    };
    // Straight cases: 0x80ff8000 has red 0xff above alpha 0x80, so it becomes r 255*128/255 = 128
    // and g 128*128/255 = 64. 0x00112233 has colour under alpha 0, so it becomes all zeros, and
    // 0x40 under alpha 0x80 gives 64*128/255 = 32.
    const std::vector<Case> cases = {
        {"alpha all 0: opaque", {0x00102030, 0x00405060}, AlphaBitmap::imgBitmap, false,
         {{0x30, 0x20, 0x10, 0}, {0x60, 0x50, 0x40, 0}}},
        {"premultiplied", {0x80404040, 0xff102030, 0x00000000}, AlphaBitmap::imgBmpPARGB, true,
         {{0x40, 0x40, 0x40, 0x80}, {0x30, 0x20, 0x10, 0xff}, {}}},
        {"straight: colour above alpha", {0x80ff8000, 0xff102030}, AlphaBitmap::imgBmpARGB, true,
         {{0, 64, 128, 0x80}, {0x30, 0x20, 0x10, 0xff}}},
        {"straight: colour under alpha 0", {0x00112233, 0x80404040}, AlphaBitmap::imgBmpARGB, true,
         {{}, {32, 32, 32, 0x80}}},
    };
    for (const Case& c : cases) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (topDown ? " top-down" : ""));
            // Each case is one row whose width is its pixel count.
            const int w = int(c.pixels.size());
            AlphaBitmap bmp;
            ASSERT_TRUE(load(bmp, padded(encodeBmp(w, 1, 32, topDown, c.pixels))));
            EXPECT_EQ(bmp.ImageType(), c.type);
            EXPECT_EQ(bmp.Alpha(), c.alpha);
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(pixel(bmp, x, 0), c.expected[size_t(x)]);
        }
    }
}

// The four pixels are given top row first: blue, green, red, white. Both row orders must put blue
// at row 0 and white at row 3.
TEST(BmpReader, TopDownRowsLoadRightSideUp)
{
    const std::vector<uint32_t> values = {0xff0000ff, 0xff00ff00, 0xffff0000, 0xffffffff};
    for (bool topDown : {false, true}) {
        AlphaBitmap bmp;
        ASSERT_TRUE(load(bmp, padded(encodeBmp(1, 4, 32, topDown, values))));
        EXPECT_EQ(pixel(bmp, 0, 0), (Bgra{255, 0, 0, 255}));
        EXPECT_EQ(pixel(bmp, 0, 3), (Bgra{255, 255, 255, 255}));
    }
}

TEST(BmpReader, RefusesBadHeaders)
{
    // Twelve values fill the 4x3 image that each broken header starts from.
    const std::vector<uint32_t> values(12, 0x123456);
    Blob zeroWidth = encodeBmp(4, 3, 24, false, values);
    // Offset 18 is the width and 22 the height in the standard BMP layout: a 14-byte file header,
    // then the 4-byte info header size.
    set32le(zeroWidth, 18, 0);
    Blob zeroHeight = encodeBmp(4, 3, 24, false, values);
    set32le(zeroHeight, 22, 0);
    Blob hugeHeight = encodeBmp(4, 3, 24, false, values);
    // A height of 0x7fffffff asks for far more rows than the bytes hold.
    set32le(hugeHeight, 22, 0x7fffffff);
    Blob shortPixels = encodeBmp(4, 3, 32, false, values);
    // A 32-bit row of 4 pixels is 16 bytes with no padding, so dropping one byte cuts into the
    // last pixel.
    shortPixels.pop_back();
    Blob pastOffset = encodeBmp(4, 3, 8, false, std::vector<uint32_t>(12, 1), {1, 2});
    // Offset 10 holds the start of the pixel data, moved here far past the end of the file.
    set32le(pastOffset, 10, 0xfffffff0u);
    for (const Blob& b : {zeroWidth, zeroHeight, hugeHeight, shortPixels, pastOffset}) {
        AlphaBitmap bmp;
        EXPECT_FALSE(load(bmp, padded(b)));
        // A refused image must leave no handle behind.
        EXPECT_EQ(bmp.Handle(), 0u);
    }
}

// Qt writes a solid 200,100,50 image as JPEG at quality 95. JPEG is lossy, so channels may drift
// by up to 4.
TEST(BmpReader, JpegLoadsThroughQImage)
{
    QImage source(16, 8, QImage::Format_RGB32);
    source.fill(QColor(200, 100, 50));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, "JPEG", 95));
    AlphaBitmap bmp;
    ASSERT_TRUE(bmp.LoadPicture_Stream(jpeg, 0, 0, 0, 0, false)) << bmp.LoadError().toStdString();
    EXPECT_EQ(bmp.ImageType(), AlphaBitmap::imgBitmap);
    EXPECT_FALSE(bmp.Alpha());
    EXPECT_EQ(bmp.Width(), 16);
    EXPECT_EQ(bmp.Height(), 8);
    const Bgra p = pixel(bmp, 3, 3);
    EXPECT_NEAR(p.r, 200, 4);
    EXPECT_NEAR(p.g, 100, 4);
    EXPECT_NEAR(p.b, 50, 4);
}
