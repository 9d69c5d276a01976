// The GIF writer of the artwork generator: what it writes reads back
// pixel for pixel through an independent decoder (Qt's).
#include "GifWriter.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

// One encoding run: image size, palette size and number of frames.
struct Case {
    int width, height, colours, frames;
    bool noise;         // incompressible content fills the code table
};

TEST(GifWriter, FramesReadBackExactly)
{
    // Skipped rather than failed where this Qt lacks a GIF reader, because the check decodes
    // through it.
    if (!QImageReader::supportedImageFormats().contains("gif"))
        GTEST_SKIP() << "no GIF reader in this Qt";
    // Sizes run from 1x1 to 300x300 and include odd ones such as 97x61; palettes hold 2 to 256
    // colours.
    const Case cases[] = {
        {1, 1, 2, 1, false},
        {16, 16, 2, 3, false},
        {134, 96, 64, 4, false},
        {97, 61, 16, 2, true},
        {300, 300, 256, 2, true},      // past 4096 codes: the table restarts
        {64, 64, 256, 1, false},
    };
    for (const Case& c : cases) {
        QVector<QRgb> palette;
        for (int i = 0; i < c.colours; ++i)
            palette << qRgb((i * 37) & 0xFF, (i * 91) & 0xFF, (i * 53 + 7) & 0xFF);
        GifWriter writer(c.width, c.height, palette);
        std::vector<std::vector<std::uint8_t>> expected;
        std::uint32_t seed = 12345;
        for (int f = 0; f < c.frames; ++f) {
            GifFrame8 frame;
            frame.delayCs = 5;
            frame.pixels.resize(size_t(c.width * c.height));
            for (int i = 0; i < c.width * c.height; ++i) {
                // A linear congruential step, seeded with 12345 for each case, so every run draws
                // the same pixels.
                seed = seed * 1664525u + 1013904223u;
                // Noise takes the seed's top byte; otherwise index i gives a smooth pattern that
                // shifts by 3 per frame. The "% c.colours" keeps every index inside the palette.
                const int value = c.noise ? int(seed >> 24) : (i / 7 + f * 3 + (i % c.width) / 5);
                frame.pixels[size_t(i)] = std::uint8_t(value % c.colours);
            }
            // The pixels are copied before the frame is moved into the writer.
            expected.push_back(frame.pixels);
            writer.addFrame(std::move(frame));
        }

        QByteArray data = writer.encode();
        QBuffer buffer(&data);
        QImageReader reader(&buffer, "gif");
        ASSERT_EQ(reader.imageCount(), c.frames) << c.width << "x" << c.height;
        // Qt reports -1 for an animation that loops forever.
        EXPECT_EQ(reader.loopCount(), -1);
        for (int f = 0; f < c.frames; ++f) {
            // Converting to RGB32 makes pixel() return plain RGB values to compare with the
            // palette.
            const QImage img = reader.read().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(img.size(), QSize(c.width, c.height)) << reader.errorString().toStdString();
            int wrong = 0;
            // The alpha byte is masked off on both sides, so only colour is compared.
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    if ((img.pixel(x, y) & 0xFFFFFF)
                        != (palette[expected[size_t(f)][size_t(y * c.width + x)]] & 0xFFFFFF))
                        ++wrong;
            EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " frame " << f;
        }
    }
}

} // namespace
