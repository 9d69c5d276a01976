// make_seeds IMAGE_DIR INFLATE_DIR: writes small files of every kind the
// readers take (from the test encoders) and zlib streams for the inflater.
#include "TestImages.h"

#include <cstdio>
#include <string>

using namespace testimg;

namespace {

// Returns true only when every byte was written and the close succeeded, so a short write or a
// failed flush on close both count as failure.
bool write(const std::string& path, const Blob& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Usage errors exit with 2, which keeps them apart from the exit status 1 that reports a
    // failed write.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds IMAGE_DIR INFLATE_DIR\n");
        return 2;
    }
    const std::string images = argv[1], streams = argv[2];
    bool ok = true;
    int n = 0;
    // Each image seed gets the next number in turn (seed0, seed1, …). The &= keeps going after a
    // failed write, so later seeds are still written but the run ends with status 1.
    auto image = [&](const Blob& b) { ok &= write(images + "/seed" + std::to_string(n++), b); };

    // Pairs of PNG colour type and bit depth. Each pair is written twice, plain and interlaced, so
    // the 14 pairs give 28 PNG seeds, filled from random seeds 1 to 28.
    const std::pair<int, int> variants[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                                            {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    uint32_t seed = 1;
    for (const auto& [type, depth] : variants) {
        for (bool interlace : {false, true}) {
            PngImage img;
            img.width = 9;
            img.height = 7;
            img.colourType = type;
            img.depth = depth;
            img.interlace = interlace;
            fillRandom(img, seed++);
            // A palette image gets one RGB triple for every index its depth allows. For example,
            // depth 4 gives 16 entries, or 48 bytes. The two tRNS bytes give alpha to the first
            // two entries.
            if (type == 3) {
                for (int i = 0; i < (1 << depth) * 3; ++i)
                    img.plte.push_back(uint8_t(i * 13));
                img.trns = {0, 100};
            }
            // Grey images take a two-byte tRNS value.
            if (type == 0)
                img.trns = {0, 1};
            // RGB images take a six-byte tRNS value, two bytes per channel.
            if (type == 2)
                img.trns = {0, 1, 0, 2, 0, 3};
            // Interlaced images split their compressed data over two IDAT chunks, so the seeds
            // also cover data that spans chunk boundaries.
            img.idatChunks = interlace ? 2 : 1;
            image(encodePng(img));
        }
    }

    // 8 x 6 gives 48 indices. (i * 7) % 4 keeps each one in 0..3, which fits the minimum code size
    // of 2.
    GifFrame frame;
    frame.width = 8;
    frame.height = 6;
    frame.control = true;
    frame.transparent = 2;
    frame.minCodeSize = 2;
    for (int i = 0; i < 48; ++i)
        frame.indices.push_back(uint8_t((i * 7) % 4));
    // The interlaced copy brings its own 12-byte local table of four RGB triples, in place of the
    // global one.
    GifFrame interlaced = frame;
    interlaced.interlace = true;
    interlaced.localTable = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The first GIF has a four-colour global table, both frames and the application extension. The
    // second has no global table, so its one frame uses only its local table.
    image(encodeGif(8, 6, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}, {frame, interlaced}, true));
    image(encodeGif(8, 6, {}, {interlaced}));

    // One BMP for each depth, 6 x 5 pixels. At depths up to 8 the values are palette indices
    // wrapped to the depth, with a full palette. Above 8 they are colours whose low byte varies.
    // Only the 8-bit image is stored top-down.
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        std::vector<uint32_t> values, palette;
        for (int i = 0; i < 6 * 5; ++i)
            values.push_back(bpp <= 8 ? uint32_t(i % (1 << bpp)) : 0x80402010u + uint32_t(i));
        if (bpp <= 8)
            for (int i = 0; i < (1 << bpp); ++i)
                palette.push_back(uint32_t(i) * 0x010203u);
        image(encodeBmp(6, 5, bpp, bpp == 8, values, palette));
    }

    std::vector<IconEntry> entries;
    for (int bpp : {4, 32}) {
        IconEntry e;
        e.widthByte = 8;
        e.heightByte = 8;
        e.bpp = uint16_t(bpp);
        // All 64 mask values are 1. The 4-bit entry passes six palette colours, and iconDib pads
        // the table with zeros up to 16 entries.
        e.data = iconDib(8, 8, bpp, std::vector<uint32_t>(64, bpp == 4 ? 5 : 0x80ff0000u),
                         {0, 0xff, 0xff00, 0xff0000, 0xffffff, 0x808080}, std::vector<uint8_t>(64, 1));
        entries.push_back(e);
    }
    PngImage icon;
    icon.width = icon.height = 5;
    fillRandom(icon, 77);
    // The third entry holds a whole PNG file in place of a DIB. Its width and height bytes are 5,
    // with 1 in the planes field and 32 bits per pixel.
    entries.push_back(IconEntry{5, 5, 1, 32, encodePng(icon)});
    image(encodeIco(entries));
    // The same directory is written again with 2 in the type field.
    image(encodeIco(entries, 2));

    int m = 0;
    // Three levels times three strategies give nine zlib seeds, all compressing the same 700
    // bytes.
    for (int level : {0, 1, 9}) {
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_RLE}) {
            Blob data;
            for (int i = 0; i < 700; ++i)
                data.push_back(uint8_t((i * i / 7) % 19 + (i % 50 == 0 ? 100 : 0)));
            Blob z = zlibCompress(data, level, strategy);
            // The two-byte little-endian size prefix is what the inflate fuzzer reads as its
            // output size. For example, 700 is written as 0xBC, 0x02.
            Blob seedData{uint8_t(data.size()), uint8_t(data.size() >> 8)};
            seedData.insert(seedData.end(), z.begin(), z.end());
            ok &= write(streams + "/seed" + std::to_string(m++), seedData);
        }
    }
    return ok ? 0 : 1;
}
