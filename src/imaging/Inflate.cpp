/*
 * Decompresses a zlib-wrapped deflate stream into a caller-sized buffer. OwnInflate runs an
 * Inflater, which reads blocks in order and dispatches stored, fixed-code and dynamic-code blocks
 * until a final block ends. HuffmanTable turns code lengths into a root table with subtables, and
 * the fixed tables are built once on first use. Bits are taken least significant first from a
 * 64-bit buffer. Coded blocks switch between a fast path with unchecked refills, used while at
 * least 8 input bytes and 266 output bytes remain, and a checked path near either end.
 */
#include "Inflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace imaging {
namespace {

// Length symbols 257..285 map to index 0..28, giving a base plus extra bits. Example: index 9 has
// base 13 and one extra bit, so the length is 13 or 14.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Codes 30 and 31 never occur in valid data; they are accepted with the
// bases that continue the table.
constexpr uint32_t kDistanceBase[32] = {1,    2,    3,    4,     5,     7,     9,     13,   17,   25,   33,
                                        49,   65,   97,   129,   193,   257,   385,   513,  769,  1025, 1537,
                                        2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order in which a dynamic block header lists the code-length code's lengths.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Table entries: a leaf holds symbol | length << 16 (the full code length);
// a root entry whose code continues holds kLink | subtable offset | bits << 16.
constexpr uint32_t kLink = 0x80000000u;
// Root index widths. Codes longer than the root go through a subtable.
constexpr int kLiteralRootBits = 10;
constexpr int kDistanceRootBits = 8;
// Room the fast loop needs: 258 bytes of copy plus the 8-byte overshoot.
constexpr size_t kFastOutputRoom = 258 + 8;

// Huffman codes are packed most significant bit first inside an LSB-first stream, so they are
// reversed to index the table by the raw low bits. Example: reverseBits(0b110, 3) is 0b011.
uint32_t reverseBits(uint32_t code, int n)
{
    uint32_t r = 0;
    for (int i = 0; i < n; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

// A canonical Huffman code as a direct-index table on its root bits, with
// subtables for longer codes. Only codes that fill their code space exactly
// are built.
class HuffmanTable
{
public:
    // lengths[s] is the code length of symbol s, with 0 meaning unused. Returns false for lengths
    // over 15 and for oversubscribed or incomplete codes.
    bool build(const uint8_t* lengths, int count, int rootBits)
    {
        std::array<int, 16> perLength{};
        longest = 0;
        for (int s = 0; s < count; ++s) {
            if (lengths[s] > 15)
                return false;
            ++perLength[lengths[s]];
            longest = std::max<int>(longest, lengths[s]);
        }
        perLength[0] = 0;
        // left counts the codes still free at each length: it starts at 1, doubles each length,
        // and loses the codes used. Example: lengths 1,2,2 give 2-1=1, then 2-2=0, a complete
        // code.
        int left = 1;
        for (int len = 1; len <= longest; ++len) {
            left = left * 2 - perLength[len];
            if (left < 0)
                return false;
        }
        if (left != 0)
            return false; // incomplete, including a code with no symbols at all

        // Each length's first canonical code follows the last code of the shorter length, shifted
        // left. Example: lengths 1,2,2 give codes 0, 10 and 11.
        std::array<uint32_t, 16> next{};
        uint32_t code = 0;
        for (int len = 1; len <= longest; ++len) {
            code = (code + uint32_t(perLength[len - 1])) << 1;
            next[len] = code;
        }

        // The root never exceeds the longest code, so a table of short codes has only 2^longest
        // root entries.
        root = std::min(rootBits, longest);
        rootMask = (1u << root) - 1;
        const uint32_t rootSize = 1u << root;
        m_reversed.assign(size_t(count), 0);
        m_subBits.assign(rootSize, 0);
        for (int s = 0; s < count; ++s) {
            const int len = lengths[s];
            if (!len)
                continue;
            const uint32_t r = reverseBits(next[len]++, len);
            m_reversed[size_t(s)] = r;
            // Each root slot that begins a longer code gets a subtable sized for the longest code
            // sharing that slot.
            if (len > root) {
                uint8_t& sub = m_subBits[r & rootMask];
                sub = std::max<uint8_t>(sub, uint8_t(len - root));
            }
        }
        m_subOffset.assign(rootSize, 0);
        uint32_t size = rootSize;
        // Subtables are laid out after the root entries. A link entry keeps the offset in its low
        // 16 bits and the subtable's index width in bits 16-23.
        for (uint32_t p = 0; p < rootSize; ++p) {
            if (m_subBits[p]) {
                m_subOffset[p] = size;
                size += 1u << m_subBits[p];
            }
        }
        entries.assign(size, 0);
        for (uint32_t p = 0; p < rootSize; ++p) {
            if (m_subBits[p])
                entries[p] = kLink | m_subOffset[p] | (uint32_t(m_subBits[p]) << 16);
        }
        for (int s = 0; s < count; ++s) {
            const int len = lengths[s];
            if (!len)
                continue;
            const uint32_t leaf = uint32_t(s) | (uint32_t(len) << 16);
            const uint32_t r = m_reversed[size_t(s)];
            // A code no longer than the root fills every slot whose low len bits match, which is
            // every 2^len-th slot. Example: a 2-bit code in a 4-bit root fills 4 slots.
            if (len <= root) {
                for (uint32_t i = r; i < rootSize; i += 1u << len)
                    entries[i] = leaf;
            } else {
                // Longer codes fill their subtable the same way, using the bits above the root.
                const uint32_t p = r & rootMask;
                const uint32_t subSize = 1u << m_subBits[p];
                for (uint32_t i = r >> root; i < subSize; i += 1u << (len - root))
                    entries[m_subOffset[p] + i] = leaf;
            }
        }
        return true;
    }

    // The entry for the code in the low bits of `bits`.
    uint32_t lookup(uint64_t bits) const
    {
        // Because leaves are replicated, the bits past a short code do not matter. The leaf's
        // length tells the caller how many bits to drop.
        uint32_t e = entries[bits & rootMask];
        if (e & kLink) {
            const uint32_t subBits = (e >> 16) & 0xff;
            e = entries[(e & 0xffff) + ((bits >> root) & ((1u << subBits) - 1))];
        }
        return e;
    }

    std::vector<uint32_t> entries;
    uint32_t rootMask = 0;
    int root = 0;
    int longest = 0;

private:
    std::vector<uint32_t> m_reversed;
    std::vector<uint8_t> m_subBits;
    std::vector<uint32_t> m_subOffset;
};

// Fixed lengths: literal/length symbols 0-143 use 8 bits, 144-255 use 9, 256-279 use 7 and 280-287
// use 8. All 32 distance symbols use 5 bits.
struct FixedTables
{
    HuffmanTable literal;
    HuffmanTable distance;
    FixedTables()
    {
        std::array<uint8_t, 288> lit{};
        std::fill(lit.begin(), lit.begin() + 144, 8);
        std::fill(lit.begin() + 144, lit.begin() + 256, 9);
        std::fill(lit.begin() + 256, lit.begin() + 280, 7);
        std::fill(lit.begin() + 280, lit.end(), 8);
        literal.build(lit.data(), 288, kLiteralRootBits);
        std::array<uint8_t, 32> dist;
        dist.fill(5);
        distance.build(dist.data(), 32, kDistanceRootBits);
    }
};

const FixedTables& fixedTables()
{
    // Built once, on the first call.
    static const FixedTables tables;
    return tables;
}

// Reads 8 bytes as a little-endian value on either byte order. The caller must have 8 readable
// bytes at p.
inline uint64_t loadLE64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

class Inflater
{
public:
    Inflater(std::span<uint8_t> out, std::span<const uint8_t> in)
        : m_in(in.data()), m_inSize(in.size()), m_out(out.data()), m_outSize(out.size())
    {
    }

    // Returns an Inflate status. On success, the output holds all blocks up to the first one with
    // the final bit set.
    int run()
    {
        if (m_inSize < 2)
            return InflateNoInput;
        m_inPos = 2; // the zlib header is not looked at
        for (;;) {
            // Each block starts with 1 final bit and 2 type bits, and type 3 is rejected.
            uint32_t final = 0, type = 0;
            if (!getBits(1, final) || !getBits(2, type))
                return InflateInputExhausted;
            int status = InflateOk;
            switch (type) {
            case 0:
                status = storedBlock();
                break;
            case 1:
                status = codedBlock(fixedTables().literal, fixedTables().distance);
                break;
            case 2:
                // Dynamic tables are rebuilt into m_literal and m_distance for each such block.
                status = readDynamicTables();
                if (status == InflateOk)
                    status = codedBlock(m_literal, m_distance);
                break;
            default:
                return InflateBadBlock;
            }
            if (status != InflateOk)
                return status;
            if (final)
                return InflateOk;
        }
    }

    size_t written() const { return m_outPos; }

private:
    // Loads whole bytes until n bits are held or the input ends.
    void fillBits(unsigned n)
    {
        // Refilling stops at the end of the input, so fewer than n bits may be held. Callers
        // compare against m_bitCount.
        while (m_bitCount < n && m_inPos < m_inSize) {
            m_bits |= uint64_t(m_in[m_inPos++]) << m_bitCount;
            m_bitCount += 8;
        }
    }

    bool getBits(unsigned n, uint32_t& value)
    {
        fillBits(n);
        if (m_bitCount < n)
            return false;
        // Example: with m_bits 0b1011 and n 3, value is 0b011 and one bit remains.
        value = uint32_t(m_bits & ((uint64_t(1) << n) - 1));
        m_bits >>= n;
        m_bitCount -= n;
        return true;
    }

    // Decodes one symbol; false when the input ends inside the code.
    bool decode(const HuffmanTable& table, uint32_t& symbol)
    {
        // A code near the end of the input may be looked up with fewer bits than the longest code.
        // It is accepted if its own length is held, because the bits above m_bitCount are zero.
        fillBits(unsigned(table.longest));
        const uint32_t e = table.lookup(m_bits);
        const unsigned len = (e >> 16) & 0xff;
        if (len == 0 || len > m_bitCount)
            return false;
        m_bits >>= len;
        m_bitCount -= len;
        symbol = e & 0xffff;
        return true;
    }

    int storedBlock()
    {
        // Whole bytes still held go back to the input; the partial byte's
        // bits are padding.
        m_inPos -= m_bitCount / 8;
        // Example: 13 held bits give back one byte and drop five padding bits, so m_inPos points
        // at LEN.
        m_bits = 0;
        m_bitCount = 0;
        // LEN, NLEN and at least one more byte (the checksum follows the
        // last block of a zlib stream).
        if (m_inSize - m_inPos < 5)
            return InflateBadBlock;
        const uint32_t len = uint32_t(m_in[m_inPos]) | (uint32_t(m_in[m_inPos + 1]) << 8);
        const uint32_t nlen = uint32_t(m_in[m_inPos + 2]) | (uint32_t(m_in[m_inPos + 3]) << 8);
        // NLEN must be the ones' complement of LEN. Example: LEN 5 needs NLEN 0xfffa.
        if ((len ^ 0xffffu) != nlen)
            return InflateBadStoredLength;
        m_inPos += 4;
        // The copy must fit both the remaining input and the remaining output. A zero length
        // copies nothing.
        if (len > m_inSize - m_inPos || len > m_outSize - m_outPos)
            return InflateBadBlock;
        if (len)
            std::memcpy(m_out + m_outPos, m_in + m_inPos, len);
        m_inPos += len;
        m_outPos += len;
        return InflateOk;
    }

    int readDynamicTables()
    {
        // The header gives 257-288 literal/length lengths, 1-32 distance lengths and 4-19
        // code-length lengths of 3 bits each. lengths has room for the largest possible total,
        // 320.
        uint32_t hlit, hdist, hclen;
        if (!getBits(5, hlit) || !getBits(5, hdist) || !getBits(4, hclen))
            return InflateBadTables;
        hlit += 257;
        hdist += 1;
        hclen += 4;
        std::array<uint8_t, 19> codeLengths{};
        for (uint32_t i = 0; i < hclen; ++i) {
            uint32_t v;
            if (!getBits(3, v))
                return InflateBadTables;
            codeLengths[kCodeLengthOrder[i]] = uint8_t(v);
        }
        HuffmanTable& lengthCode = m_distance; // reused before the distance code is built
        if (!lengthCode.build(codeLengths.data(), 19, 7))
            return InflateBadTables;

        std::array<uint8_t, 288 + 32> lengths{};
        const uint32_t total = hlit + hdist;
        uint32_t n = 0;
        while (n < total) {
            uint32_t sym;
            if (!decode(lengthCode, sym))
                return InflateBadTables;
            // Symbols 0-15 are lengths. 16 repeats the previous length 3-6 times, 17 writes 3-10
            // zeros, and 18 writes 11-138 zeros.
            if (sym < 16) {
                lengths[n++] = uint8_t(sym);
                continue;
            }
            uint32_t repeat = 0, extra = 0;
            uint8_t value = 0;
            if (sym == 16) {
                if (n == 0)
                    return InflateBadRepeat;
                if (!getBits(2, extra))
                    return InflateBadTables;
                repeat = 3 + extra;
                value = lengths[n - 1];
            } else if (sym == 17) {
                if (!getBits(3, extra))
                    return InflateBadTables;
                repeat = 3 + extra;
            } else {
                if (!getBits(7, extra))
                    return InflateBadTables;
                repeat = 11 + extra;
            }
            // A run may cross from the literal lengths into the distance lengths, but not past the
            // total.
            if (repeat > total - n)
                return InflateRepeatOverrun;
            std::fill_n(lengths.begin() + n, repeat, value);
            n += repeat;
        }
        // The first hlit lengths form the literal/length code and the next hdist lengths form the
        // distance code.
        if (!m_literal.build(lengths.data(), int(hlit), kLiteralRootBits))
            return InflateBadTables;
        if (!m_distance.build(lengths.data() + hlit, int(hdist), kDistanceRootBits))
            return InflateBadTables;
        return InflateOk;
    }

    // Copies length bytes from distance bytes back; the source and destination may overlap. With a
    // distance of 8 or more, each 8-byte chunk reads only bytes already written, but up to 7 bytes
    // past the length may be written. Distance 1 repeats one byte. Other short distances copy byte
    // by byte, so copied bytes are reused.
    static void copyMatch(uint8_t* dst, size_t distance, size_t length, bool mayOvershoot)
    {
        const uint8_t* src = dst - distance;
        if (distance >= 8 && mayOvershoot) {
            uint8_t* const end = dst + length;
            do {
                std::memcpy(dst, src, 8);
                dst += 8;
                src += 8;
            } while (dst < end);
        } else if (distance == 1) {
            std::memset(dst, *src, length);
        } else {
            for (size_t i = 0; i < length; ++i)
                dst[i] = src[i];
        }
    }

    int codedBlock(const HuffmanTable& literal, const HuffmanTable& distance)
    {
        for (;;) {
            // The 8 input bytes cover the unaligned load. The output room covers the longest match
            // plus copyMatch's overshoot.
            if (m_inSize - m_inPos >= 8 && m_outSize - m_outPos >= kFastOutputRoom) {
                // Fast path: one refill gives at least 56 bits, enough for a
                // length/distance pair with all its extra bits (at most 48).
                m_bits |= loadLE64(m_in + m_inPos) << m_bitCount;
                // Only whole bytes that fit above the held bits are consumed. Example: with 20
                // bits held, (63-20)>>3 = 5 bytes are taken and the count becomes 20|56 = 60. The
                // loaded bits beyond those bytes are the following input, which keeps the rule on
                // m_bits.
                m_inPos += (63 - m_bitCount) >> 3;
                m_bitCount |= 56;
                uint32_t e = literal.lookup(m_bits);
                unsigned len = (e >> 16) & 0xff;
                m_bits >>= len;
                m_bitCount -= len;
                uint32_t sym = e & 0xffff;
                if (sym < 256) {
                    m_out[m_outPos++] = uint8_t(sym);
                    // A second literal fits in the bits still held.
                    e = literal.lookup(m_bits);
                    sym = e & 0xffff;
                    if (sym < 256) {
                        len = (e >> 16) & 0xff;
                        m_bits >>= len;
                        m_bitCount -= len;
                        m_out[m_outPos++] = uint8_t(sym);
                    }
                    continue;
                }
                if (sym == 256)
                    return InflateOk;
                // Symbols 286 and 287 exist in the fixed table but end decoding as bad symbols.
                if (sym > 285)
                    return InflateBadSymbol;
                sym -= 257;
                const unsigned lengthExtra = kLengthExtra[sym];
                // Example: symbol 265 becomes index 8, with base 11 and one extra bit, so a set
                // bit gives length 12.
                const size_t length = kLengthBase[sym] + (m_bits & ((1u << lengthExtra) - 1));
                m_bits >>= lengthExtra;
                m_bitCount -= lengthExtra;
                e = distance.lookup(m_bits);
                len = (e >> 16) & 0xff;
                m_bits >>= len;
                m_bitCount -= len;
                const uint32_t dsym = e & 0xffff;
                const unsigned distExtra = kDistanceExtra[dsym];
                const size_t dist = kDistanceBase[dsym] + (m_bits & ((1u << distExtra) - 1));
                m_bits >>= distExtra;
                m_bitCount -= distExtra;
                // A match may not reach before the start of the output.
                if (dist > m_outPos)
                    return InflateBadDistance;
                copyMatch(m_out + m_outPos, dist, length, true);
                m_outPos += length;
                continue;
            }

            // Careful path near the ends of the input and the output.
            uint32_t sym;
            if (!decode(literal, sym))
                return InflateInputExhausted;
            if (sym < 256) {
                if (m_outPos >= m_outSize)
                    return InflateOutputFull;
                m_out[m_outPos++] = uint8_t(sym);
                continue;
            }
            if (sym == 256)
                return InflateOk;
            if (sym > 285)
                return InflateBadSymbol;
            sym -= 257;
            uint32_t extra;
            if (!getBits(kLengthExtra[sym], extra))
                return InflateInputExhausted;
            const size_t length = kLengthBase[sym] + extra;
            uint32_t dsym;
            if (!decode(distance, dsym))
                return InflateInputExhausted;
            if (!getBits(kDistanceExtra[dsym], extra))
                return InflateInputExhausted;
            const size_t dist = kDistanceBase[dsym] + extra;
            if (dist > m_outPos)
                return InflateBadDistance;
            if (length > m_outSize - m_outPos)
                return InflateOutputFull;
            copyMatch(m_out + m_outPos, dist, length, false);
            m_outPos += length;
        }
    }

    // Input and output are borrowed pointers with their sizes. m_inPos and m_outPos count the
    // bytes consumed and written.
    const uint8_t* m_in;
    size_t m_inSize;
    size_t m_inPos = 0;
    uint8_t* m_out;
    size_t m_outSize;
    size_t m_outPos = 0;
    // Bits are taken least significant first. Bits above m_bitCount are
    // either zero or the input bits that follow, never anything else.
    uint64_t m_bits = 0;
    unsigned m_bitCount = 0;
    HuffmanTable m_literal;
    HuffmanTable m_distance;
};

} // namespace

// written is set even on failure, to the bytes produced so far. The return value is run's status.
int OwnInflate(std::span<uint8_t> output, std::span<const uint8_t> input, size_t* written)
{
    Inflater inflater(output, input);
    const int status = inflater.run();
    if (written)
        *written = inflater.written();
    return status;
}

} // namespace imaging
