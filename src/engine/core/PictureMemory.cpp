#include "PictureMemory.h"

#include "AvHandles.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

// Address-sanitizer builds guard each pooled picture (see guardedBlock());
// -DQUILLON_GUARDED_PICTURES=1 does so in any build.
#if !defined(QUILLON_GUARDED_PICTURES)
#if defined(__SANITIZE_ADDRESS__)
#define QUILLON_GUARDED_PICTURES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLON_GUARDED_PICTURES 1
#endif
#endif
#endif
#if !defined(__linux__)
#undef QUILLON_GUARDED_PICTURES
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr size_t kLargePage = size_t(2) << 20;
constexpr size_t kAlign = 64;          // lines and planes, for SIMD code
constexpr size_t kPadding = 16 + 64;   // after each plane: decoders read a little past it
// A slab holds 16 buffers, up to 64 MB (pages are only backed once written).
constexpr size_t kBlocksPerSlab = 16;
constexpr size_t kSlabBytes = size_t(64) << 20;

size_t roundUp(size_t v, size_t to) { return (v + to - 1) / to * to; }

// `bytes` (a multiple of kLargePage) of zeroed memory, aligned to a large
// page and marked for large pages.
uint8_t* mapSlab(size_t bytes)
{
#if defined(__linux__)
    const size_t span = bytes + kLargePage;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const uintptr_t start = uintptr_t(p);
    const uintptr_t at = (start + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
    if (at > start)
        munmap(p, at - start);
    if (const size_t tail = start + span - (at + bytes))
        munmap(reinterpret_cast<void*>(at + bytes), tail);
    // Without large pages (switched off, or none free) plain pages serve.
    madvise(reinterpret_cast<void*>(at), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<uint8_t*>(at);
#else
    return static_cast<uint8_t*>(av_mallocz(bytes));
#endif
}

void unmapSlab(uint8_t* p, size_t bytes)
{
#if defined(__linux__)
    munmap(p, bytes);
#else
    (void)bytes;
    av_free(p);
#endif
}

// The memory of one pool: slabs of large pages cut into its buffers. A
// buffer goes back to the pool, not here; the slabs go with the pool.
struct Slabs
{
    size_t block = 0;
    std::vector<std::pair<uint8_t*, size_t>> slabs;
    uint8_t* next = nullptr;
    size_t left = 0;

    ~Slabs()
    {
        for (auto [p, bytes] : slabs)
            unmapSlab(p, bytes);
    }
};

void keepBlock(void*, uint8_t*) {}   // the block is the slab's

#if QUILLON_GUARDED_PICTURES
// Sanitizer builds: each buffer in pages of its own, between two
// inaccessible pages, its end right at the second. FFmpeg's code is not
// instrumented, so its writes past a buffer of ours would go unseen in a
// slab or a heap block; here the first such write stops the program, and
// the sanitizer reports it with the writer's stack.
size_t pageSize() { return size_t(sysconf(_SC_PAGESIZE)); }

void unmapGuarded(void* mapping, uint8_t*)
{
    size_t span = 0;
    std::memcpy(&span, static_cast<uint8_t*>(mapping) + pageSize(), sizeof span);
    munmap(mapping, span);
}

AVBufferRef* guardedBlock(size_t block, size_t size)
{
    const size_t page = pageSize();
    const size_t inside = roundUp(block + sizeof(size_t), page);   // the span is kept below the data
    const size_t span = inside + 2 * page;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<uint8_t*>(p);
    uint8_t* end = start + page + inside;
    if (mprotect(start, page, PROT_NONE) != 0 || mprotect(end, page, PROT_NONE) != 0) {
        munmap(p, span);
        return nullptr;
    }
    std::memcpy(start + page, &span, sizeof span);
    AVBufferRef* ref = av_buffer_create(end - block, size, unmapGuarded, p, 0);
    if (!ref)
        munmap(p, span);
    return ref;
}
#endif

// Called by the pool, under its lock, when it has no free buffer.
AVBufferRef* cutBlock(void* opaque, size_t size)
{
    auto* s = static_cast<Slabs*>(opaque);
#if QUILLON_GUARDED_PICTURES
    return guardedBlock(s->block, size);
#endif
    if (s->left < s->block) {
        size_t bytes = roundUp(std::max(std::min(s->block * kBlocksPerSlab, kSlabBytes), s->block), kLargePage);
        uint8_t* p = mapSlab(bytes);
        if (!p && bytes > roundUp(s->block, kLargePage))   // room for one buffer will do
            p = mapSlab(bytes = roundUp(s->block, kLargePage));
        if (!p)
            return nullptr;
        s->slabs.emplace_back(p, bytes);
        s->next = p;
        s->left = bytes;
    }
    AVBufferRef* ref = av_buffer_create(s->next, size, keepBlock, nullptr, 0);
    if (ref) {
        s->next += s->block;
        s->left -= s->block;
    }
    return ref;
}

void freeSlabs(void* opaque) { delete static_cast<Slabs*>(opaque); }


// A decoder's pool, for pictures of one shape at a time (its opaque).
struct DecoderPictures
{
    std::mutex mutex;   // frame threads may ask from several threads
    int width = 0, height = 0, format = AV_PIX_FMT_NONE;
    AVBufferPool* pool = nullptr;
    int linesize[4] = {};
    size_t offset[4] = {};
    int planes = 0;

    ~DecoderPictures() { av_buffer_pool_uninit(&pool); }

    // Lays out pictures of the frame's shape, as the decoder needs them.
    bool reshape(AVCodecContext* ctx, const AVFrame* frame)
    {
        av_buffer_pool_uninit(&pool);   // frames still out keep their buffers
        const auto fmt = AVPixelFormat(frame->format);
        int w = frame->width, h = frame->height;
        int align[AV_NUM_DATA_POINTERS] = {};
        avcodec_align_dimensions2(ctx, &w, &h, align);
        // Widen until every plane's lines are aligned; the planes' lines
        // keep their usual proportion, which some decoders count on.
        int lines[4] = {};
        bool aligned = false;
        for (int step = int(kAlign); step <= (1 << 12) && !aligned; step *= 2) {
            const int tryWidth = (w + step - 1) / step * step;
            if (av_image_fill_linesizes(lines, fmt, tryWidth) < 0)
                return false;
            aligned = true;
            for (int p = 0; p < 4; ++p)
                if (lines[p] % int(kAlign) || (align[p] > 0 && lines[p] % align[p]))
                    aligned = false;
        }
        if (!aligned)
            return false;
        ptrdiff_t strides[4];
        size_t sizes[4] = {};
        for (int p = 0; p < 4; ++p)
            strides[p] = lines[p];
        if (av_image_fill_plane_sizes(sizes, fmt, h, strides) < 0)
            return false;
        size_t at = 0;
        planes = 0;
        for (int p = 0; p < 4 && sizes[p] > 0; ++p) {
            offset[p] = at;
            linesize[p] = lines[p];
            at = roundUp(at + sizes[p] + kPadding, kAlign);
            planes = p + 1;
        }
        if (planes == 0 || !(pool = makePicturePool(at)))
            return false;
        width = frame->width;
        height = frame->height;
        format = frame->format;
        return true;
    }
};

int pictureBuffer(AVCodecContext* ctx, AVFrame* frame, int flags)
{
    auto* mine = static_cast<DecoderPictures*>(ctx->opaque);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    constexpr uint64_t kOwnBuffers = AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM;
    if (!mine || !desc || (desc->flags & kOwnBuffers) || frame->width <= 0 || frame->height <= 0
        || !(ctx->codec->capabilities & AV_CODEC_CAP_DR1))
        return avcodec_default_get_buffer2(ctx, frame, flags);
    std::unique_lock lock(mine->mutex);
    if ((frame->width != mine->width || frame->height != mine->height || frame->format != mine->format
         || !mine->pool)
        && !mine->reshape(ctx, frame)) {
        lock.unlock();
        return avcodec_default_get_buffer2(ctx, frame, flags);
    }
    frame->buf[0] = av_buffer_pool_get(mine->pool);
    if (!frame->buf[0]) {
        lock.unlock();
        return avcodec_default_get_buffer2(ctx, frame, flags);
    }
    for (int p = 0; p < mine->planes; ++p) {
        frame->data[p] = frame->buf[0]->data + mine->offset[p];
        frame->linesize[p] = mine->linesize[p];
    }
    frame->extended_data = frame->data;
    return 0;
}

} // namespace

AVBufferPool* makePicturePool(size_t size)
{
    auto* slabs = new Slabs;
    slabs->block = roundUp(size, kAlign);
    AVBufferPool* pool = av_buffer_pool_init2(size, slabs, cutBlock, freeSlabs);
    if (!pool)
        delete slabs;
    return pool;
}

bool picturePoolsGuarded()
{
#if QUILLON_GUARDED_PICTURES
    return true;
#else
    return false;
#endif
}

void usePicturePools(AVCodecContext* decoder)
{
    if (!decoder || decoder->codec_type != AVMEDIA_TYPE_VIDEO || decoder->opaque)
        return;
    decoder->opaque = new DecoderPictures;
    decoder->get_buffer2 = pictureBuffer;
#if LIBAVCODEC_VERSION_MAJOR < 60
    // Frame threads may call it themselves (later versions always do);
    // otherwise each call waits for the thread that feeds the decoder.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    decoder->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

void CodecContextFree::operator()(AVCodecContext* c) const
{
    DecoderPictures* pictures = c && c->get_buffer2 == pictureBuffer
        ? static_cast<DecoderPictures*>(c->opaque) : nullptr;
    // Frame threads may still ask for pictures until the context is gone.
    avcodec_free_context(&c);
    delete pictures;
}
