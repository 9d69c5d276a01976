// PNG decoding through AlphaBitmap against libpng, and our inflater against
// zlib's uncompress on the same image data. Images are made at start-up,
// photo-like (smooth shading with grain) and icon-like, written by libpng.
#include "TestImages.h"
#include "imaging/AlphaBitmap.h"
#include "imaging/Inflate.h"
#include "imaging/Readers.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <map>
#include <string>

namespace {

struct Sample {
    std::string name;
    int width, height, colourType;
    bool interlace;
    testimg::Blob png;
    testimg::Blob imageData; // the concatenated IDAT data
    size_t rawSize = 0;      // the filtered scanlines
};

// Output callback for libpng that appends each chunk of encoded bytes to the `Blob` given as the
// I/O pointer.
void writeData(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<testimg::Blob*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

testimg::Blob writeWithLibpng(int w, int h, int colourType, bool interlace, const std::vector<uint8_t>& pixels,
                              const std::vector<png_color>& palette)
{
    testimg::Blob out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any write error; the partial state is freed and an empty blob is
    // returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, writeData, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, colourType,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_write_info(png, info);
    // Palette images use one index byte per pixel, so they count as one channel.
    const int channels = colourType == PNG_COLOR_TYPE_RGBA ? 4 : colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(pixels.data() + size_t(y) * w * channels);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Sample makeSample(const std::string& name, int w, int h, int colourType, bool interlace)
{
    const int channels = colourType == PNG_COLOR_TYPE_RGBA ? 4 : colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    std::vector<uint8_t> px(size_t(w) * h * channels);
    // A fixed seed makes each sample the same on every run.
    std::mt19937 rng(42);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            const double shade[4] = {128 + 100 * std::sin(fx * 6.1 + fy * 2.3), 128 + 90 * std::cos(fy * 5.2 - fx),
                                     128 + 110 * std::sin((fx + fy) * 4.4), 255 - 200 * std::pow(std::abs(fx - 0.5) * 2, 3)};
            uint8_t* p = &px[(size_t(y) * w + x) * channels];
            for (int c = 0; c < channels; ++c) {
                // Grain is an integer from −4 to 4.
                const double grain = int(rng() % 9) - 4;
                const double v = channels == 1 ? (shade[0] + shade[1]) / 2 : shade[c];
                p[c] = uint8_t(std::clamp(v + grain, 0.0, 255.0));
            }
            if (colourType == PNG_COLOR_TYPE_PALETTE)
                p[0] = uint8_t(p[0] / 4 * 4);
        }
    }
    std::vector<png_color> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
    Sample s{name, w, h, colourType, interlace, writeWithLibpng(w, h, colourType, interlace, px, palette), {}, 0};
    // Collect the image data for the inflate benchmarks.
    size_t pos = 8;
    // Walks the chunks after the 8-byte signature; each chunk has a 12-byte frame (length, type,
    // CRC). For example, IHDR with length 13 moves pos from 8 to 33.
    while (pos + 12 <= s.png.size()) {
        const uint32_t len = (uint32_t(s.png[pos]) << 24) | (uint32_t(s.png[pos + 1]) << 16)
            | (uint32_t(s.png[pos + 2]) << 8) | s.png[pos + 3];
        if (std::memcmp(&s.png[pos + 4], "IDAT", 4) == 0)
            s.imageData.insert(s.imageData.end(), s.png.begin() + long(pos + 8), s.png.begin() + long(pos + 8 + len));
        pos += 12 + len;
    }
    // Sized above any filtered size for these 8-bit images (at most 4 bytes per pixel plus a
    // filter byte per row); the actual length becomes `rawSize`.
    testimg::Blob raw(size_t(w) * h * 8 + size_t(h) * 16);
    uLongf rawLength = uLongf(raw.size());
    uncompress(raw.data(), &rawLength, s.imageData.data(), uLong(s.imageData.size()));
    s.rawSize = rawLength;
    return s;
}

const std::vector<Sample>& samples()
{
    // Built once on the first call, which happens during registration, so image generation is
    // never timed. Indices into this list are the ones passed to every benchmark.
    static const std::vector<Sample> all = {
        makeSample("photo_rgba_1920x1080", 1920, 1080, PNG_COLOR_TYPE_RGBA, false),
        makeSample("photo_rgb_1024x768", 1024, 768, PNG_COLOR_TYPE_RGB, false),
        makeSample("palette_800x600", 800, 600, PNG_COLOR_TYPE_PALETTE, false),
        makeSample("interlaced_rgba_1024x1024", 1024, 1024, PNG_COLOR_TYPE_RGBA, true),
        makeSample("icon_rgba_256x256", 256, 256, PNG_COLOR_TYPE_RGBA, false),
    };
    return all;
}

void ourPng(benchmark::State& state, size_t index, bool ownInflate)
{
    const Sample& s = samples()[index];
    // The bytes are copied once outside the loop so the copy is not timed.
    const QByteArray bytes(reinterpret_cast<const char*>(s.png.data()), qsizetype(s.png.size()));
    // A process-wide switch, reset after the loop so later benchmarks use the default path.
    imaging::PngReader::setForceOwnInflate(ownInflate);
    for (auto _ : state) {
        AlphaBitmap bmp;
        if (!bmp.LoadPicture_Stream(bytes, 0, 0, 0, 0, false))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(bmp.BitsPointer());
    }
    imaging::PngReader::setForceOwnInflate(false);
    // Counts 4 output bytes per pixel for every colour type, so figures compare directly with
    // `libpngDecode`.
    state.SetBytesProcessed(int64_t(state.iterations()) * s.width * s.height * 4);
}

// Cursor over the in-memory PNG used by `readData`.
struct ReadSource {
    const uint8_t* data;
    size_t size, pos;
};

void readData(png_structp png, png_bytep out, png_size_t length)
{
    auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
    // `png_error` jumps to the `setjmp` in `libpngDecode`.
    if (src->pos + length > src->size)
        png_error(png, "read past the end");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

// libpng decoding to 8-bit BGRA rows, the same pixels our reader produces
// (without premultiplication).
void libpngDecode(benchmark::State& state, size_t index)
{
    const Sample& s = samples()[index];
    // Output rows are allocated once; each iteration decodes into the same memory.
    std::vector<uint8_t> pixels(size_t(s.width) * s.height * 4);
    std::vector<png_bytep> rows(static_cast<size_t>(s.height));
    for (int y = 0; y < s.height; ++y)
        rows[size_t(y)] = pixels.data() + size_t(y) * s.width * 4;
    for (auto _ : state) {
        ReadSource src{s.png.data(), s.png.size(), 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_read_fn(png, &src, readData);
        png_read_info(png, info);
        // These transforms expand palettes, strip 16-bit samples, widen grey to RGB, swap to BGR
        // and add opaque alpha where none exists, so every sample yields BGRA. Interlace handling
        // lets `png_read_image` run all Adam7 passes.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        // Must come after the transforms so that libpng applies them.
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.width * s.height * 4);
}

void zlibInflate(benchmark::State& state, size_t index)
{
    const Sample& s = samples()[index];
    // Sized to the length measured at start-up, so one inflate fills it exactly.
    std::vector<uint8_t> out(s.rawSize);
    for (auto _ : state) {
        uLongf length = uLongf(out.size());
        if (uncompress(out.data(), &length, s.imageData.data(), uLong(s.imageData.size())) != Z_OK)
            state.SkipWithError("zlib failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.rawSize));
}

void ownInflate(benchmark::State& state, size_t index)
{
    const Sample& s = samples()[index];
    std::vector<uint8_t> out(s.rawSize);
    for (auto _ : state) {
        size_t written = 0;
        // A result shorter than the measured size also counts as a failure.
        if (imaging::OwnInflate(out, s.imageData, &written) != imaging::InflateOk || written != out.size())
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.rawSize));
}

// Runs during static initialisation, before `BENCHMARK_MAIN` parses filters, and registers five
// benchmarks per sample.
const bool registered = [] {
    for (size_t i = 0; i < samples().size(); ++i) {
        const std::string& n = samples()[i].name;
        benchmark::RegisterBenchmark(("PngDecode/ours/" + n).c_str(), ourPng, i, false)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PngDecode/ours_own_inflate/" + n).c_str(), ourPng, i, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PngDecode/libpng/" + n).c_str(), libpngDecode, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Inflate/zlib/" + n).c_str(), zlibInflate, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Inflate/ours/" + n).c_str(), ownInflate, i)->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
