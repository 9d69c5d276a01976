// The ICO/CUR reader: entry scoring, PNG entries, AND masks, alpha of
// 32-bit entries, bitmap entries of every depth, and hostile directories.
#include "ImageCheck.h"
#include "imaging/Readers.h"

#include <gtest/gtest.h>

using namespace testimg;
using imaging::IcoReader;

namespace {

// A 32-bit entry whose pixels are one colour with the given alpha.
IconEntry solidEntry(int w, int h, uint32_t argb)
{
    // Only the low byte is kept, so a 256-pixel size is stored as 0, as in ICO directories.
    IconEntry e;
    e.widthByte = uint8_t(w & 0xff);
    e.heightByte = uint8_t(h & 0xff);
    e.bpp = 32;
    e.data = iconDib(w, h, 32, std::vector<uint32_t>(size_t(w) * h, argb), {}, {});
    return e;
}

// A PNG entry's directory depth is 0; its pixels come from the PNG itself.
IconEntry pngEntry(int w, int h)
{
    PngImage img;
    img.width = w;
    img.height = h;
    fillRandom(img, 4);
    IconEntry e;
    e.widthByte = uint8_t(w & 0xff);
    e.heightByte = uint8_t(h & 0xff);
    e.bpp = 0;
    e.data = encodePng(img);
    return e;
}

} // namespace

// The wanted size 20 picks 32 rather than the nearer 16. A larger entry is preferred over a
// smaller one, and a wanted size of 0 or below acts like 32.
TEST(IcoReader, PicksTheEntryClosestToTheWantedSize)
{
    const Blob ico = encodeIco({solidEntry(16, 16, 0xff000010), solidEntry(32, 32, 0xff000020),
                                solidEntry(48, 48, 0xff000030)});
    struct Case {
        int wanted;
        int size;
    };
    // All scores negative for 256: the smallest |s| wins. 0 means 32.
    for (const Case c : {Case{256, 48}, Case{32, 32}, Case{16, 16}, Case{20, 32}, Case{0, 32}, Case{-5, 32}}) {
        SCOPED_TRACE(c.wanted);
        AlphaBitmap bmp;
        ASSERT_TRUE(load(bmp, ico, c.wanted, c.wanted));
        EXPECT_EQ(bmp.Width(), c.size);
        EXPECT_EQ(bmp.Height(), c.size);
        // A 32-bit entry loads as an ARGB icon.
        EXPECT_EQ(bmp.ImageType(), AlphaBitmap::imgIconARGB);
    }
}

// PickIconEntry is tested on bare directory entries; it returns an index, or -1 when no entry can
// be used. The expected picks are these. An exact size wins, and then the smallest larger size. Of
// equal positive scores the first wins, and of equal negative scores the later one. Depths above
// 32 are picked only when nothing scores under 10000, and then index 0. Entries of depth 0 are
// skipped.
TEST(IcoReader, ScoringRules)
{
    using E = IcoReader::Entry;
    auto entry = [](int w, int h, int bpp) { E e; e.width = w; e.height = h; e.bitsPerPixel = bpp; return e; };
    struct Case {
        const char* name;
        std::vector<E> entries;
        int wanted;
        int pick;
    };
    const std::vector<Case> cases = {
        {"exact size and depth at once", {entry(48, 48, 32), entry(32, 32, 32), entry(32, 32, 8)}, 32, 1},
        {"smallest positive score", {entry(64, 64, 32), entry(48, 48, 32), entry(48, 48, 8)}, 32, 1},
        {"first of equal scores", {entry(48, 48, 32), entry(48, 48, 32)}, 32, 0},
        {"negative scores: later of equals", {entry(16, 16, 32), entry(16, 16, 32)}, 256, 1},
        {"deeper than 32 bits never picked", {entry(32, 32, 64), entry(16, 16, 32)}, 32, 1},
        {"unknown depth skipped", {entry(32, 32, 0), entry(16, 16, 8)}, 32, 1},
        {"nothing under 10000: the first", {entry(32, 32, 64), entry(16, 16, 48)}, 32, 0},
        {"single entry without depth: none", {entry(32, 32, 0)}, 32, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IcoReader::PickIconEntry(c.entries, c.wanted, c.wanted), c.pick);
    }
}

TEST(IcoReader, PngEntry)
{
    const Blob ico = encodeIco({solidEntry(32, 32, 0xff112233), pngEntry(256, 256)});
    AlphaBitmap bmp;
    // A wanted size of 256 picks the PNG entry over the 32x32 bitmap.
    ASSERT_TRUE(load(bmp, ico, 256, 256)) << bmp.LoadError().toStdString();
    EXPECT_EQ(bmp.ImageType(), AlphaBitmap::imgPNGicon);
    EXPECT_EQ(bmp.Width(), 256);
    EXPECT_TRUE(bmp.Alpha());
    // The PNG's own pixels.
    AlphaBitmap direct;
    // The lambda rebuilds the same 256x256 image. The byte comparison rests on fillRandom giving
    // the same pixels each time, and on the icon's pixels matching a direct PNG load byte for
    // byte.
    ASSERT_TRUE(load(direct, encodePng([] { PngImage i; i.width = i.height = 256; fillRandom(i, 4); return i; }())));
    EXPECT_EQ(std::memcmp(bmp.BitsPointer(), direct.BitsPointer(), 256 * 256 * 4), 0);

    AlphaBitmap small;
    // A wanted size of 32 picks the bitmap entry instead.
    ASSERT_TRUE(load(small, ico, 32, 32));
    EXPECT_EQ(small.ImageType(), AlphaBitmap::imgIconARGB);
}

TEST(IcoReader, AlphaOfThirtyTwoBitEntries)
{
    const std::vector<uint32_t> pixels = {0x00ffffff, 0xff102030, 0x80ff8000, 0x40404040};
    IconEntry e;
    e.widthByte = 2;
    e.heightByte = 2;
    e.bpp = 32;
    e.data = iconDib(2, 2, 32, pixels, {}, {});
    // Type 1 in the ICO header is an icon and type 2 a cursor. Only the image type may differ
    // between them.
    for (int type : {1, 2}) {
        AlphaBitmap bmp;
        ASSERT_TRUE(load(bmp, padded(encodeIco({e}, type))));
        EXPECT_EQ(bmp.ImageType(), type == 1 ? AlphaBitmap::imgIconARGB : AlphaBitmap::imgCursorARGB);
        EXPECT_TRUE(bmp.Alpha());
        // 0x00ffffff has alpha 0, so its white colour is dropped to all zeros. Partly transparent
        // pixels come out premultiplied.
        EXPECT_EQ(pixel(bmp, 0, 0), Bgra{});
        EXPECT_EQ(pixel(bmp, 1, 0), (Bgra{0x30, 0x20, 0x10, 255}));
        EXPECT_EQ(pixel(bmp, 0, 1), premultiplied(255, 128, 0, 128));
        EXPECT_EQ(pixel(bmp, 1, 1), premultiplied(64, 64, 64, 64));
    }
}

TEST(IcoReader, BitmapEntriesOfEveryDepthThroughTheirMask)
{
    const int w = 8, h = 16; // not square: the entry's own size comes out
    uint32_t seed = 3;
    for (int bpp : {1, 4, 8, 16, 24}) {
        for (bool withMask : {false, true}) {
            for (int type : {1, 2}) {
                SCOPED_TRACE(testing::Message() << bpp << " bits, mask " << withMask << ", type " << type);
                std::mt19937 rng(seed++);
                std::vector<uint32_t> palette, values(size_t(w) * h);
                if (bpp <= 8)
                    for (int i = 0; i < (1 << bpp); ++i)
                        palette.push_back(rng() & 0xffffff);
                for (auto& v : values)
                    v = bpp <= 8 ? rng() % (1u << bpp) : bpp == 16 ? rng() % 0x8000 : rng() & 0xffffff;
                std::vector<uint8_t> mask(size_t(w) * h, 0);
                if (withMask)
                    for (auto& m : mask)
                        m = uint8_t(rng() % 2);
                IconEntry e;
                e.widthByte = uint8_t(w);
                e.heightByte = uint8_t(h);
                e.bpp = uint16_t(bpp);
                e.data = iconDib(w, h, bpp, values, palette, mask);
                const Blob ico = padded(encodeIco({e}, type));
                // The copy catches any change the loader makes to the caller's bytes.
                const Blob untouched = ico;

                AlphaBitmap bmp;
                ASSERT_TRUE(load(bmp, ico)) << bmp.LoadError().toStdString();
                EXPECT_EQ(bmp.ImageType(), type == 1 ? AlphaBitmap::imgIcon : AlphaBitmap::imgCursor);
                // A bitmap entry gets alpha only through its AND mask; a mask of all zeros leaves
                // it opaque.
                EXPECT_EQ(bmp.Alpha(), withMask);
                ASSERT_EQ(bmp.Width(), w);
                ASSERT_EQ(bmp.Height(), h);
                EXPECT_TRUE(ico == untouched);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const size_t i = size_t(y) * w + x;
                        const Bgra p = pixel(bmp, x, y);
                        if (mask[i]) {
                            // A set mask bit makes the pixel fully zero, whatever its colour
                            // value.
                            ASSERT_EQ(p, Bgra{});
                            continue;
                        }
                        uint32_t c = bpp <= 8 ? palette[values[i]] : values[i];
                        if (bpp == 16) {
                            // 16-bit pixels are 5 bits per channel, widened by a shift alone. For
                            // example, 31 becomes 248, and 0x7fff gives 248 in each channel.
                            auto scale = [](uint32_t v) { return v << 3; };
                            c = scale((c >> 10) & 31) << 16 | scale((c >> 5) & 31) << 8 | scale(c & 31);
                        }
                        ASSERT_EQ(p, (Bgra{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255})) << x << "," << y;
                    }
            }
        }
    }
}

TEST(IcoReader, DirectoryDepthStandsInForAMissingHeaderDepth)
{
    IconEntry e = solidEntry(4, 4, 0xff405060);
    // Bytes 14 and 15 of the bitmap info header are its bits per pixel. With them zeroed, the
    // directory's 32 must be used instead.
    e.data[14] = 0; // header's bits per pixel
    e.data[15] = 0;
    const Blob ico = padded(encodeIco({e}));
    const Blob untouched = ico;
    AlphaBitmap bmp;
    ASSERT_TRUE(load(bmp, ico));
    EXPECT_EQ(pixel(bmp, 1, 1), (Bgra{0x60, 0x50, 0x40, 255}));
    EXPECT_TRUE(ico == untouched); // the caller's bytes are not patched

    // With both depths 0 there is nothing left to decode by, and loading fails.
    e.bpp = 0;
    AlphaBitmap none;
    EXPECT_FALSE(load(none, padded(encodeIco({e}))));
}

TEST(IcoReader, RefusesBrokenDirectories)
{
    const Blob good = encodeIco({solidEntry(4, 4, 0xff000000), solidEntry(8, 8, 0xff000000)});
    // The lambda writes v little-endian over the given number of bytes of a copy of the good file.
    // The ICO header is 6 bytes (reserved, type, count), and each 16-byte directory entry holds
    // its size at +8 and its offset at +12.
    auto patched = [&good](size_t at, uint32_t v, int bytes) {
        Blob b = good;
        for (int i = 0; i < bytes; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
        return b;
    };
    struct Case {
        const char* name;
        Blob ico;
    };
    const std::vector<Case> cases = {
        {"reserved not 0", patched(0, 1, 2)},
        {"type 3", patched(2, 3, 2)},
        {"no entries", patched(4, 0, 2)},
        {"more entries than the data hold", patched(4, 500, 2)},
        {"entry offset past the data", patched(6 + 12, 0x7ffffff0, 4)},
        {"entry size past the data", patched(6 + 8, 0xfffffff0u, 4)},
        {"entry sizes add up past the data", patched(6 + 16 + 8, uint32_t(good.size()), 4)},
        {"PNG entry without IHDR", [] {
             IconEntry e = pngEntry(16, 16);
             // Bytes 12 to 15 of a PNG are the first chunk's type, after the 8-byte signature and
             // 4-byte length; "IHDR" becomes "XHDR".
             e.data[12] = 'X';
             e.data[14] = 'D';
             e.data[15] = 'R';
             return encodeIco({e});
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlphaBitmap bmp;
        EXPECT_FALSE(load(bmp, padded(c.ico)));
        EXPECT_EQ(bmp.Handle(), 0u);
    }
    AlphaBitmap bmp;
    // The unpatched file loads, so the refusals come from the patches.
    EXPECT_TRUE(load(bmp, good, 8, 8));
}
