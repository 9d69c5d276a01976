// PNG pixel decoding: unfiltering scanlines and turning samples of every
// colour type and bit depth into premultiplied blue, green, red, alpha.
#include "AlphaBitmap.h"
#include "Readers.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace imaging {

// Defined in PngReader.cpp from the Adam7 tables: passes 0 to 6 are the interlace passes, and pass
// 7 covers every column from 0 with step 1, which is what non-interlaced rows use.
int passFirstColumn(int pass);
int passColumnStep(int pass);

namespace {

// PNG Paeth predictor: it picks whichever of left (a), above (b) or upper-left (c) lies nearest p
// = a + b - c, breaking ties towards a and then b. For example, a = 10, b = 20, c = 15 gives p =
// 15, pa = 5, pb = 5, pc = 0, so it returns 15.
inline uint8_t paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

template <int Step>
void unfilterPaeth(uint8_t* row, const uint8_t* above, int64_t n)
{
    // The first pixel has no left neighbour, so a and c count as 0 and paeth(0, b, 0) always
    // returns b; adding `above` directly gives the same result.
    for (int64_t i = 0; i < Step && i < n; ++i)
        row[i] = uint8_t(row[i] + above[i]);
    // Decoding runs left to right in place, so row[i - Step] already holds a decoded byte.
    for (int64_t i = Step; i < n; ++i)
        row[i] = uint8_t(row[i] + paeth(row[i - Step], above[i], above[i - Step]));
}

template <int Step>
void unfilterAverage(uint8_t* row, const uint8_t* above, int64_t n)
{
    // With no left pixel the average is just above / 2.
    for (int64_t i = 0; i < Step && i < n; ++i)
        row[i] = uint8_t(row[i] + (above[i] >> 1));
    // The sum is taken in int, so left + above (up to 510) is halved before it is truncated to a
    // byte.
    for (int64_t i = Step; i < n; ++i)
        row[i] = uint8_t(row[i] + ((row[i - Step] + above[i]) >> 1));
}

template <int Step>
void unfilterSub(uint8_t* row, int64_t n)
{
    // The first Step bytes stay as they are, because their left neighbour counts as zero.
    for (int64_t i = Step; i < n; ++i)
        row[i] = uint8_t(row[i] + row[i - Step]);
}

#if defined(__SSE2__)
// Sub, Average and Paeth for 3- and 4-byte pixels, one pixel per step in
// vector lanes (the same sums, modulo 256, as the byte loops above).
template <int Step>
inline __m128i loadPixel(const uint8_t* p)
{
    // Only Step bytes are copied into the low lane, and the rest is zero, so nothing past the row
    // end is read.
    uint32_t v = 0;
    std::memcpy(&v, p, Step);
    return _mm_cvtsi32_si128(int(v));
}

template <int Step>
inline void storePixel(uint8_t* p, __m128i v)
{
    const uint32_t x = uint32_t(_mm_cvtsi128_si32(v));
    // Only Step bytes are written back, so the next pixel's bytes are left alone.
    std::memcpy(p, &x, Step);
}

template <int Step>
void unfilterSubVector(uint8_t* row, int64_t n)
{
    // `a` carries the previously decoded pixel; it starts at zero for the first pixel.
    // _mm_add_epi8 wraps each byte modulo 256, like the scalar loop.
    __m128i a = _mm_setzero_si128();
    for (int64_t i = 0; i + Step <= n; i += Step) {
        a = _mm_add_epi8(loadPixel<Step>(row + i), a);
        storePixel<Step>(row + i, a);
    }
}

template <int Step>
void unfilterAverageVector(uint8_t* row, const uint8_t* above, int64_t n)
{
    // Every lane holds 1; it is used to pick out the odd bit that _mm_avg_epu8 rounds up.
    const __m128i one = _mm_set1_epi8(1);
    __m128i a = _mm_setzero_si128();
    for (int64_t i = 0; i + Step <= n; i += Step) {
        const __m128i b = loadPixel<Step>(above + i);
        // floor((a + b) / 2): the rounded-up average less the lost half.
        const __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        a = _mm_add_epi8(loadPixel<Step>(row + i), avg);
        storePixel<Step>(row + i, a);
    }
}

// |x| per 16-bit lane; the inputs stay within about +-510, so negating them cannot overflow.
inline __m128i abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

template <int Step>
void unfilterPaethVector(uint8_t* row, const uint8_t* above, int64_t n)
{
    // `a` (the decoded left pixel) and `c` (the upper-left pixel) are kept widened to 16 bits.
    // Both start at zero, just as the scalar path treats the first pixel.
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, c = zero;
    for (int64_t i = 0; i + Step <= n; i += Step) {
        const __m128i b = _mm_unpacklo_epi8(loadPixel<Step>(above + i), zero);
        // Because p = a + b - c, p - a equals b - c and p - b equals a - c, so no lane ever has to
        // hold p itself.
        const __m128i pbSigned = _mm_sub_epi16(b, c); // p - a
        const __m128i paSigned = _mm_sub_epi16(a, c); // p - b
        const __m128i pa = abs16(pbSigned);
        const __m128i pb = abs16(paSigned);
        // |p - c| = |(b - c) + (a - c)|.
        const __m128i pc = abs16(_mm_add_epi16(pbSigned, paSigned));
        // c when pc < pa and pc < pb; else b when pb < pa; else a.
        const __m128i useC = _mm_and_si128(_mm_cmplt_epi16(pc, pa), _mm_cmplt_epi16(pc, pb));
        const __m128i useB = _mm_andnot_si128(useC, _mm_cmplt_epi16(pb, pa));
        const __m128i useA = _mm_andnot_si128(_mm_or_si128(useB, useC), _mm_set1_epi16(-1));
        const __m128i predictor = _mm_or_si128(_mm_or_si128(_mm_and_si128(useA, a), _mm_and_si128(useB, b)),
                                               _mm_and_si128(useC, c));
        // The predictor lanes hold values from 0 to 255, so packing them back to bytes keeps them
        // exact.
        const __m128i x = _mm_add_epi8(loadPixel<Step>(row + i), _mm_packus_epi16(predictor, zero));
        storePixel<Step>(row + i, x);
        // The decoded pixel becomes the next left neighbour, and this pixel's above byte becomes
        // the next upper-left.
        a = _mm_unpacklo_epi8(x, zero);
        c = b;
    }
}
#endif

template <int Step>
bool unfilter(int type, uint8_t* row, const uint8_t* above, int64_t n)
{
#if defined(__SSE2__)
    // Only 4-byte pixels take the vector path, for Sub, Average and Paeth. Every other step, and
    // the None and Up filters, fall through to the byte loops.
    if constexpr (Step == 4) {
        switch (type) {
        case 1:
            unfilterSubVector<Step>(row, n);
            return true;
        case 3:
            unfilterAverageVector<Step>(row, above, n);
            return true;
        case 4:
            unfilterPaethVector<Step>(row, above, n);
            return true;
        default:
            break;
        }
    }
#endif
    switch (type) {
    case 0:
        return true;
    case 1:
        unfilterSub<Step>(row, n);
        return true;
    case 2:
        for (int64_t i = 0; i < n; ++i)
            row[i] = uint8_t(row[i] + above[i]);
        return true;
    case 3:
        unfilterAverage<Step>(row, above, n);
        return true;
    case 4:
        unfilterPaeth<Step>(row, above, n);
        return true;
    // Filter bytes above 4 make UnfilterRow report BadFilter.
    default:
        return false;
    }
}

// A fully transparent pixel is stored as four zero bytes, which is what premultiplication gives
// for alpha 0.
inline void putZero(uint8_t* d) { std::memset(d, 0, 4); }

// floor(x / 255) for x up to 255 * 255.
inline unsigned div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }

// Red, green, blue, alpha bytes to premultiplied blue, green, red, alpha,
// pixels side by side. Alpha 0 gives zeros and 255 keeps the colour, so one
// formula serves every pixel.
void premultiplyRgbaRow(const uint8_t* s, uint8_t* d, int64_t count)
{
    int64_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    // Processes two pixels that have been widened to eight 16-bit lanes: it multiplies each
    // channel by its pixel's alpha, applies the div255 formula, puts the original alpha back and
    // swaps red with blue.
    auto half = [&](__m128i v) {
        // Copies lane 3 and lane 7 (each pixel's alpha) to all four lanes of that pixel.
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        // At most 255 * 255 = 65025, which still fits an unsigned 16-bit lane, and the shifts
        // below are logical.
        const __m128i x = _mm_mullo_epi16(v, alpha);
        __m128i q = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
        q = _mm_or_si128(_mm_andnot_si128(alphaLanes, q), _mm_and_si128(alphaLanes, v));
        // Lane order 2, 1, 0, 3 turns red, green, blue, alpha into blue, green, red, alpha.
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(q, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
    };
    // Each load takes 16 bytes, which is four pixels. It runs only while four whole pixels remain,
    // and the scalar loop below finishes any one to three that are left over.
    for (; i + 4 <= count; i += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
        const __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(px, zero)), half(_mm_unpackhi_epi8(px, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), out);
    }
#endif
    for (; i < count; ++i) {
        const uint8_t* p = s + i * 4;
        const unsigned a = p[3];
        uint8_t* q = d + i * 4;
        q[0] = uint8_t(div255(p[2] * a));
        q[1] = uint8_t(div255(p[1] * a));
        q[2] = uint8_t(div255(p[0] * a));
        q[3] = uint8_t(a);
    }
}

inline void putPixel(uint8_t* d, unsigned r, unsigned g, unsigned b, unsigned a)
{
    // Alpha 0 gives an all-zero pixel.
    if (a == 255) {
        // Opaque pixels skip the division; their colour is copied unchanged.
        d[0] = uint8_t(b);
        d[1] = uint8_t(g);
        d[2] = uint8_t(r);
        d[3] = 255;
    } else if (a != 0) {
        d[0] = premultiply(b, a);
        d[1] = premultiply(g, a);
        d[2] = premultiply(r, a);
        d[3] = uint8_t(a);
    } else {
        putZero(d);
    }
}

} // namespace

void PngReader::PreparePalette()
{
    // Runs only for grey and palette images, and only when no PLTE has filled the palette. It
    // gives WritePngPixels a 256-entry table so that index lookups always stay inside it.
    if ((m_colourType != 0 && m_colourType != 3) || m_paletteCount > 0)
        return;
    m_palette.fill(0);
    m_paletteCount = 256;
    if (m_colourType == 0 && m_bitDepth <= 8) {
        // For depth 1, 2, 4 and 8, level is 255, 85, 17 and 1, so index `top` maps exactly to 255.
        // For example, at depth 2, index 2 becomes grey 170.
        const int top = (1 << m_bitDepth) - 1;
        const int level = 255 / top;
        for (int k = 1; k <= top; ++k) {
            const uint8_t grey = uint8_t(level * k);
            m_palette[size_t(k) * 3] = grey;
            m_palette[size_t(k) * 3 + 1] = grey;
            m_palette[size_t(k) * 3 + 2] = grey;
        }
    } else if (m_colourType == 3 && m_bitDepth == 1) {
        m_palette[3] = m_palette[4] = m_palette[5] = 255;
    }
}

bool PngReader::UnfilterRow(uint8_t* line, const uint8_t* above, int64_t rowBytes)
{
    // Each scanline begins with its filter type byte; the pixel bytes start right after it.
    const int type = line[0];
    uint8_t* row = line + 1;
    bool ok = false;
    // The step is the number of bytes in one pixel, or 1 below 8 bits, as PixelSizes sets it. For
    // example, 16-bit RGB gives 6. Any other value leaves ok false.
    switch (m_filterStep) {
    case 1: ok = unfilter<1>(type, row, above, rowBytes); break;
    case 2: ok = unfilter<2>(type, row, above, rowBytes); break;
    case 3: ok = unfilter<3>(type, row, above, rowBytes); break;
    case 4: ok = unfilter<4>(type, row, above, rowBytes); break;
    case 6: ok = unfilter<6>(type, row, above, rowBytes); break;
    case 8: ok = unfilter<8>(type, row, above, rowBytes); break;
    default: break;
    }
    if (!ok)
        return fail(ImageError::BadFilter, "bad filter type");
    return true;
}

bool PngReader::WritePngPixels(const uint8_t* s, int pass, int64_t y, int64_t columns)
{
    // The bitmap is stored bottom-up: image row y goes to bitmap row height - 1 - y, at 4 bytes
    // per pixel.
    uint8_t* const dstRow = m_host->BitsPointer() + (int64_t(m_height) - 1 - y) * int64_t(m_width) * 4;
    const int64_t x0 = passFirstColumn(pass);
    const int64_t dx = passColumnStep(pass);
    // For interlaced passes, neighbouring samples land dx pixels apart in the destination.
    const int64_t step = dx * 4;
    uint8_t* d = dstRow + x0 * 4;
    const bool sixteen = m_bitDepth == 16;

    switch (m_colourType) {
    case 6:
        // The vector row routine needs contiguous destination pixels, so it is used only for
        // 8-bit, non-interlaced (dx == 1) rows.
        if (!sixteen && dx == 1) {
            premultiplyRgbaRow(s, d, columns);
        } else if (!sixteen) {
            for (int64_t i = 0; i < columns; ++i, s += 4, d += step)
                putPixel(d, s[0], s[1], s[2], s[3]);
        } else {
            // 16-bit samples are big-endian, and only each sample's high byte is used.
            for (int64_t i = 0; i < columns; ++i, s += 8, d += step)
                putPixel(d, s[0], s[2], s[4], s[6]);
        }
        return true;
    case 4:
        if (!sixteen) {
            for (int64_t i = 0; i < columns; ++i, s += 2, d += step)
                putPixel(d, s[0], s[0], s[0], s[1]);
        } else {
            for (int64_t i = 0; i < columns; ++i, s += 4, d += step)
                putPixel(d, s[0], s[0], s[0], s[2]);
        }
        return true;
    case 2:
        if (!sixteen) {
            const int32_t key = m_transparentColour;
            for (int64_t i = 0; i < columns; ++i, s += 3, d += step) {
                // Packs the sample as 0xRRGGBB. Without tRNS the key is -1, and c is never
                // negative, so no pixel matches it. For example, tRNS bytes 0 255 0 0 0 0 give key
                // 0xFF0000, which makes pure red transparent.
                const int32_t c = (int32_t(s[0]) << 16) | (int32_t(s[1]) << 8) | s[2];
                if (c != key) {
                    d[0] = s[2];
                    d[1] = s[1];
                    d[2] = s[0];
                    d[3] = 255;
                } else {
                    putZero(d);
                }
            }
        } else {
            // The key is compared on the high byte of each 16-bit tRNS sample, against the high
            // byte of each pixel sample.
            const bool keyed = m_transparency.size() >= 6;
            const uint8_t kr = keyed ? m_transparency[0] : 0;
            const uint8_t kg = keyed ? m_transparency[2] : 0;
            const uint8_t kb = keyed ? m_transparency[4] : 0;
            for (int64_t i = 0; i < columns; ++i, s += 6, d += step) {
                if (keyed && s[0] == kr && s[2] == kg && s[4] == kb) {
                    putZero(d);
                    continue;
                }
                d[0] = s[4];
                d[1] = s[2];
                d[2] = s[0];
                d[3] = 255;
            }
        }
        return true;
    case 0:
        if (sixteen) {
            // Only the high byte of the grey sample is compared with the high byte of the tRNS
            // value.
            const bool keyed = m_transparency.size() >= 2;
            const uint8_t key = keyed ? m_transparency[0] : 0;
            for (int64_t i = 0; i < columns; ++i, s += 2, d += step) {
                if (keyed && s[0] == key) {
                    putZero(d);
                    continue;
                }
                d[0] = d[1] = d[2] = s[0];
                d[3] = 255;
            }
            return true;
        }
        [[fallthrough]];
    case 3: {
        // Palette lookups: grey levels come from the prepared palette.
        const int depth = m_bitDepth;
        const unsigned mask = (1u << depth) - 1;
        const bool palette = m_colourType == 3;
        // ReadPngTransparency pads a palette tRNS to 256 entries and sets m_transparentColour to
        // 0, so this check holds exactly when a palette tRNS was accepted.
        const bool fromTransparency = palette && m_transparentColour != -1 && m_transparency.size() >= 256;
        // For grey images, the key is the low byte of the tRNS sample, or -1 when there is none;
        // indices never match -1.
        const int32_t greyKey = palette ? -1 : m_transparentColour;
        // Samples are packed from the high bits down. For example, at depth 2 the byte 0b11100100
        // yields indices 3, 2, 1, 0, and then s moves to the next byte. Each row starts on a fresh
        // byte, because s comes in per row.
        int shift = 8 - depth;
        for (int64_t i = 0; i < columns; ++i, d += step) {
            const unsigned index = (unsigned(*s) >> shift) & mask;
            if (shift == 0) {
                ++s;
                shift = 8 - depth;
            } else {
                shift -= depth;
            }
            // A PLTE with fewer entries than the bit depth allows makes any higher index an error.
            if (int(index) >= m_paletteCount)
                return fail(ImageError::IndexPastPalette, "palette index past the palette");
            // The palette is stored blue, green, red, so c[0] goes straight to the blue byte.
            const uint8_t* c = &m_palette[size_t(index) * 3];
            if (fromTransparency) {
                putPixel(d, c[2], c[1], c[0], m_transparency[index]);
            } else if (int32_t(index) != greyKey) {
                d[0] = c[0];
                d[1] = c[1];
                d[2] = c[2];
                d[3] = 255;
            } else {
                putZero(d);
            }
        }
        return true;
    }
    default:
        return fail(ImageError::BadColourType, "bad colour type");
    }
}

} // namespace imaging
