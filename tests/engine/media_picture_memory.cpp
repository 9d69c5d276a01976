// Decoders given pictures from the engine's own pools decode the same
// pictures as with libavcodec's buffers, for odd sizes, several picture
// formats and frame threads; and the pools' buffers are aligned, fresh
// memory reads as zero, and a buffer outlives its pool; in sanitizer builds a
// write past a buffer stops the program.

#include "engine/core/AvHandles.h"
#include "engine/core/PictureMemory.h"
#include "testkit/MediaFixtures.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace testkit;

namespace {

struct Decoded
{
    std::vector<std::vector<uint8_t>> pictures;   // each picture's visible bytes, packed
    std::string format;
    bool aligned = true;                          // every plane and line on 64 bytes
};

// Decodes every picture of the file's video stream.
bool decodeAll(const std::string& path, bool pools, int threads, Decoded& out)
{
    const InputPtr input = openInput(path);
    if (!input)
        return false;
    AVFormatContext* raw = input.get();
    const int index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return false;
    const AVCodec* codec = avcodec_find_decoder(raw->streams[index]->codecpar->codec_id);
    CodecContextPtr dec(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!dec || avcodec_parameters_to_context(dec.get(), raw->streams[index]->codecpar) < 0)
        return false;
    dec->thread_count = threads;
    dec->thread_type = FF_THREAD_FRAME;
    if (pools)
        usePicturePools(dec.get());
    if (avcodec_open2(dec.get(), codec, nullptr) < 0)
        return false;
    PacketPtr pkt = makePacket();
    FramePtr frame = makeFrame();
    auto take = [&] {
        while (avcodec_receive_frame(dec.get(), frame.get()) == 0) {
            const auto fmt = AVPixelFormat(frame->format);
            out.format = av_get_pix_fmt_name(fmt);
            const int size = av_image_get_buffer_size(fmt, frame->width, frame->height, 1);
            std::vector<uint8_t> bytes(size_t(std::max(size, 0)));
            av_image_copy_to_buffer(bytes.data(), size, frame->data, frame->linesize, fmt,
                                    frame->width, frame->height, 1);
            out.pictures.push_back(std::move(bytes));
            for (int p = 0; p < 4 && frame->data[p]; ++p)
                if ((uintptr_t(frame->data[p]) % 64 || frame->linesize[p] % 64)
                    && !(av_pix_fmt_desc_get(fmt)->flags & AV_PIX_FMT_FLAG_PAL))
                    out.aligned = false;
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(raw, pkt.get()) >= 0) {
        if (pkt->stream_index == index && avcodec_send_packet(dec.get(), pkt.get()) >= 0)
            take();
        av_packet_unref(pkt.get());
    }
    avcodec_send_packet(dec.get(), nullptr);
    take();
    return true;
}

} // namespace

TEST(PictureMemory, DecodersDrawTheSamePicturesInPooledBuffers)
{
    TempDir dir;
    struct Case
    {
        const char* file;
        const char* encoder;
        int width, height;
    };
    const Case cases[] = {
        {"odd.avi", "mpeg4", 162, 122},     // sizes off the macroblock grid
        {"h264.mp4", "libx264", 200, 150},  // frame threads with references
        {"rgb.avi", "png", 97, 61},         // packed RGB, odd width
        {"jpeg.avi", "mjpeg", 130, 98},     // full-range 4:2:0
        {"ffv1.mkv", "ffv1", 123, 77},
        {"yuv422.avi", "huffyuv", 130, 96},
        {"palette.gif", "gif", 90, 70},     // paletted: libavcodec's own buffers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ClipOptions o;
        o.seconds = 0.6;
        o.audio = false;
        o.videoEncoder = c.encoder;
        o.width = c.width;
        o.height = c.height;
        const std::string path = dir.path(c.file);
        std::string why;
        ASSERT_TRUE(makeClip(path, o, &why)) << why;
        Decoded plain, pooled;
        ASSERT_TRUE(decodeAll(path, false, 1, plain));
        ASSERT_TRUE(decodeAll(path, true, 4, pooled));
        ASSERT_GE(plain.pictures.size(), 10u);
        EXPECT_EQ(pooled.format, plain.format);
        EXPECT_TRUE(pooled.aligned) << pooled.format;
        ASSERT_EQ(pooled.pictures.size(), plain.pictures.size());
        for (size_t i = 0; i < plain.pictures.size(); ++i)
            EXPECT_TRUE(pooled.pictures[i] == plain.pictures[i]) << "picture " << i;
    }
}

TEST(PictureMemory, PoolBuffersAreAlignedFreshAndOutliveThePool)
{
    for (size_t size : {size_t(100), size_t(460800), size_t(3 << 20)}) {
        SCOPED_TRACE(size);
        AVBufferPool* pool = makePicturePool(size);
        ASSERT_NE(pool, nullptr);
        std::vector<AVBufferRef*> held;
        for (int i = 0; i < 20; ++i) {   // past one slab
            AVBufferRef* b = av_buffer_pool_get(pool);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(uintptr_t(b->data) % 64, 0u);
            EXPECT_GE(b->size, size);
            bool zero = true;
            for (size_t k = 0; k < size; k += 4093)
                zero = zero && b->data[k] == 0;
            EXPECT_TRUE(zero && b->data[size - 1] == 0);
            std::fill(b->data, b->data + size, uint8_t(i + 1));   // every byte is writable
            held.push_back(b);
        }
        for (size_t i = 1; i < held.size(); ++i)   // no two buffers overlap
            EXPECT_TRUE(held[i]->data >= held[i - 1]->data + size
                        || held[i - 1]->data >= held[i]->data + size);
        uint8_t* const reused = held.back()->data;
        av_buffer_unref(&held.back());
        held.pop_back();
        AVBufferRef* again = av_buffer_pool_get(pool);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->data, reused);   // a returned buffer is given out again
        held.push_back(again);
        av_buffer_pool_uninit(&pool);
        // Buffers still held stay valid until let go.
        for (size_t i = 0; i + 1 < held.size(); ++i)
            EXPECT_EQ(held[i]->data[size / 2], uint8_t(i + 1));
        for (AVBufferRef*& b : held)
            av_buffer_unref(&b);
    }
}

// Sanitizer builds guard each buffer: FFmpeg's own code is not instrumented,
// so a write of its past a buffer of ours is seen only when it faults.
TEST(PictureMemory, AWritePastAGuardedBufferStopsTheProgram)
{
    if (!picturePoolsGuarded())
        GTEST_SKIP() << "pool buffers are guarded in address-sanitizer builds only";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const size_t size = 5000;   // more than a page, off the 64-byte grid
    AVBufferPool* pool = makePicturePool(size);
    ASSERT_NE(pool, nullptr);
    AVBufferRef* b = av_buffer_pool_get(pool);
    ASSERT_NE(b, nullptr);
    const size_t end = (size + 63) / 64 * 64;   // buffers are cut in 64-byte steps
    volatile uint8_t* data = b->data;
    data[0] = 1;
    data[end - 1] = 1;
    EXPECT_DEATH(data[end] = 1, "");
    av_buffer_unref(&b);
    av_buffer_pool_uninit(&pool);
}
