// The GIF reader: first image only, transparency by index, local tables,
// interlace, and indices past the colour table.
#include "ImageCheck.h"

#include <gtest/gtest.h>

using namespace testimg;

namespace {

// Draws seeded random palette indices, each below the colour count.
Blob randomIndices(int count, int colours, uint32_t seed)
{
    std::mt19937 rng(seed);
    Blob b(size_t(count), 0);
    for (auto& v : b)
        v = uint8_t(rng() % uint32_t(colours));
    return b;
}

// Builds a seeded random colour table of 3 bytes per entry, in red, green, blue order as
// tableColour reads it.
Blob randomTable(int colours, uint32_t seed)
{
    std::mt19937 rng(seed);
    Blob t(size_t(colours) * 3, 0);
    for (auto& v : t)
        v = uint8_t(rng());
    return t;
}

// GIF entries are red, green, blue, while Bgra is blue, green, red, alpha, so the bytes are
// reversed. Index 2, for example, reads bytes 8, 7 and 6, with alpha 255.
Bgra tableColour(const Blob& table, int index)
{
    return {table[size_t(index) * 3 + 2], table[size_t(index) * 3 + 1], table[size_t(index) * 3], 255};
}

} // namespace

// transparent -1 means no transparent index. minCodeSize follows the colour count as log2, with 2
// as the floor, so 2 colours still use 2. The 300x200 case with 256 colours gives long LZW data.
TEST(GifReader, FirstImageWithAndWithoutTransparency)
{
    struct Case {
        const char* name;
        int width, height, colours;
        bool local, interlace, control;
        int transparent;
        int minCodeSize;
    };
    const std::vector<Case> cases = {
        {"opaque, global table", 7, 5, 4, false, false, false, -1, 2},
        {"transparent index", 7, 5, 4, false, false, true, 2, 2},
        {"control block without transparency", 9, 4, 16, false, false, true, -1, 4},
        {"local table", 6, 6, 8, true, false, true, 0, 3},
        {"interlaced", 11, 19, 32, false, true, true, 5, 5},
        {"full 256 colours, long data", 300, 200, 256, false, false, true, 255, 8},
        {"one pixel", 1, 1, 2, false, false, false, -1, 2},
    };
    uint32_t seed = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifFrame frame;
        frame.width = c.width;
        frame.height = c.height;
        frame.indices = randomIndices(c.width * c.height, c.colours, seed++);
        frame.interlace = c.interlace;
        frame.control = c.control;
        frame.transparent = c.transparent;
        frame.minCodeSize = c.minCodeSize;
        const Blob table = randomTable(c.colours, seed++);
        // With a local table, the global table gets 2 different random colours. A reader that
        // wrongly used it would give wrong colours, and indices up to 7 would run past it.
        Blob global = table;
        if (c.local) {
            frame.localTable = table;
            global = randomTable(2, seed++);
        }
        const Blob gif = padded(encodeGif(c.width, c.height, global, {frame}, true));

        AlphaBitmap bmp;
        ASSERT_TRUE(load(bmp, gif)) << bmp.LoadError().toStdString();
        EXPECT_EQ(bmp.ImageType(), AlphaBitmap::imgGIF);
        ASSERT_EQ(bmp.Width(), c.width);
        ASSERT_EQ(bmp.Height(), c.height);
        // A graphic control block alone does not set alpha; only a transparent index does.
        EXPECT_EQ(bmp.Alpha(), c.transparent >= 0);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const int index = frame.indices[size_t(y) * c.width + x];
                // Pixels with the transparent index must be all zero, including their colour.
                const Bgra expected = index == c.transparent ? Bgra{} : tableColour(table, index);
                ASSERT_EQ(pixel(bmp, x, y), expected) << "at " << x << "," << y;
            }
        EXPECT_TRUE(ourPixels(bmp) == qtPixels(gif, "GIF"));
    }
}

// Transparency must follow the index, not the colour: entry 1 has the same colour as entry 2 but
// stays opaque.
TEST(GifReader, TransparentColourSharedWithAnotherEntry)
{
    // Entries 1 and 2 have the same colour; only index 2 is transparent.
    const Blob table = {0, 0, 0, 50, 60, 70, 50, 60, 70, 255, 255, 255};
    GifFrame frame;
    frame.width = 4;
    frame.indices = {0, 1, 2, 3};
    frame.control = true;
    frame.transparent = 2;
    frame.minCodeSize = 2;
    AlphaBitmap bmp;
    ASSERT_TRUE(load(bmp, padded(encodeGif(4, 1, table, {frame}))));
    EXPECT_EQ(pixel(bmp, 1, 0), (Bgra{70, 60, 50, 255}));
    EXPECT_EQ(pixel(bmp, 2, 0), Bgra{});
}

// The 20x20 screen is not used for output: the result takes the first frame's 5x4 size and pixels
// at its own origin, ignoring its left/top offset.
TEST(GifReader, AnimationGivesItsFirstImageAtItsOwnSize)
{
    const Blob table = randomTable(4, 5);
    GifFrame first;
    first.left = 3;
    first.top = 2;
    first.width = 5;
    first.height = 4;
    first.indices = randomIndices(20, 4, 6);
    first.control = true;
    first.transparent = 1;
    first.minCodeSize = 2;
    GifFrame second = first;
    // A second frame of a different size, all index 3, would show in the size or pixels if the
    // reader went past the first image.
    second.width = 10;
    second.height = 10;
    second.indices = Blob(100, 3);
    AlphaBitmap bmp;
    ASSERT_TRUE(load(bmp, padded(encodeGif(20, 20, table, {first, second}, true))));
    ASSERT_EQ(bmp.Width(), 5);
    ASSERT_EQ(bmp.Height(), 4);
    for (int i = 0; i < 20; ++i) {
        const int index = first.indices[size_t(i)];
        EXPECT_EQ(pixel(bmp, i % 5, i / 5), index == 1 ? Bgra{} : tableColour(table, index));
    }
}

TEST(GifReader, RefusesBrokenImages)
{
    const Blob table = randomTable(4, 1);
    GifFrame frame;
    frame.width = 4;
    frame.height = 2;
    frame.indices = {0, 1, 2, 3, 3, 2, 1, 0};
    frame.minCodeSize = 2;

    GifFrame pastTable = frame;
    // twoColours has only entries 0 and 1, while these indices reach 3.
    pastTable.indices[5] = 3;
    GifFrame shortData = frame;
    shortData.height = 3; // the data hold two rows only
    GifFrame zeroWidth = frame;
    zeroWidth.width = 0;
    const Blob twoColours = {0, 0, 0, 255, 255, 255};

    struct Case {
        const char* name;
        Blob gif;
        // LoadErrorCode is checked even when loading succeeds, and must then be None.
        ImageError expected; // None: the image loads
    };
    // The signature's letters are written in lower case, and the image must still load.
    Blob lowerCase = encodeGif(4, 2, table, {frame}, false, "gif87a");
    const std::vector<Case> cases = {
        {"plain", encodeGif(4, 2, table, {frame}), ImageError::None},
        {"lower-case signature", lowerCase, ImageError::None},
        {"index past the colour table", encodeGif(4, 2, twoColours, {pastTable}), ImageError::IndexPastPalette},
        {"data short of the pixels", [&] {
             // The screen is 4x3, but the frame's data hold only 4x2 = 8 pixels.
             Blob g = encodeGif(4, 3, table, {frame});
             // Patch the descriptor's height to 3 while the data hold 8 pixels.
             const size_t descriptor = 13 + 12;
             // The descriptor follows the 13 bytes of signature and screen descriptor plus 4
             // colours of 3 bytes. Its height is bytes 7 and 8, after the separator, left, top and
             // width.
             g[descriptor + 7] = 3;
             return g;
         }(), ImageError::BadCompressedData},
        {"no colour table", encodeGif(4, 2, {}, {frame}), ImageError::BadPalette},
        {"no image", [&] {
             // The file has a header and a table but no image descriptor.
             Blob g = encodeGif(4, 2, table, {});
             return g;
         }(), ImageError::NoImageData},
        {"zero width", encodeGif(4, 2, table, {zeroWidth}), ImageError::BadSize},
        {"not a GIF", [&] { Blob g = encodeGif(4, 2, table, {frame}); g[0] = 'X'; return g; }(), ImageError::NoReader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlphaBitmap bmp;
        const bool loads = c.expected == ImageError::None;
        EXPECT_EQ(load(bmp, padded(c.gif)), loads) << bmp.LoadError().toStdString();
        EXPECT_EQ(bmp.LoadErrorCode(), c.expected) << bmp.LoadError().toStdString();
        if (!loads) {
            // On every refusal, no handle may be left behind.
            EXPECT_EQ(bmp.Handle(), 0u);
        }
    }
}
