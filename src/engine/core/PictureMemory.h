#pragma once
// Picture buffers on large memory pages.
//
// Fresh memory costs a page fault for each 4 KB page the first time it is
// written, and on a virtual machine a fault is dear: a decoder's first
// pictures, all in fresh buffers, took several times as long as its later
// ones, and the encoder waited for them. Buffers here are cut from blocks
// of 2 MB pages where the system offers them (otherwise from plain memory),
// so a picture costs one fault or none. Memory is fresh, hence zeroed, the
// first time a buffer is given out, as libavcodec's own pools give it.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
}

#include <cstddef>

// A pool of `size`-byte buffers (64-byte aligned) on large pages; freed by
// av_buffer_pool_uninit() once its buffers are back. Null when out of memory.
// In address-sanitizer builds each buffer lies alone between inaccessible
// pages instead, so that a write past it stops the program there.
AVBufferPool* makePicturePool(size_t size);
// Whether this build guards pool buffers so.
bool picturePoolsGuarded();

// Makes a video decoder take its pictures from such pools. Call before
// avcodec_open2(); decoders that cannot take outside buffers, hardware
// formats and paletted pictures keep libavcodec's own. The pools go when
// the context is freed through CodecContextPtr.
void usePicturePools(AVCodecContext* decoder);
