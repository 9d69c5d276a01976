// Our inflater against zlib's deflate output, and hand-made streams for the
// cases zlib never writes.
#include "TestImages.h"
#include "imaging/Inflate.h"
#include "imaging/Readers.h"

#include <gtest/gtest.h>

using imaging::OwnInflate;
using testimg::Blob;

namespace {

// Deflate bits, least significant first; Huffman codes go most significant first.
struct BitWriter {
    // acc collects pending bits and n counts them; a full byte is pushed out.
    Blob out;
    uint32_t acc = 0;
    int n = 0;
    // Writes count bits of v, least significant first, as deflate packs header fields and extra
    // bits.
    void bits(uint32_t v, int count)
    {
        for (int i = 0; i < count; ++i) {
            acc |= ((v >> i) & 1) << n;
            if (++n == 8) {
                out.push_back(uint8_t(acc));
                acc = 0;
                n = 0;
            }
        }
    }
    // Writes a Huffman code most significant bit first, one bit at a time through bits().
    void code(uint32_t c, int len)
    {
        for (int i = len - 1; i >= 0; --i)
            bits((c >> i) & 1, 1);
    }
    // Uses the fixed Huffman table of deflate. 0-143 are 8 bits from 0x30, 144-255 are 9 bits from
    // 0x190, 256-279 are 7 bits from 0, and 280-287 are 8 bits from 0xc0. For example, 'A' (65)
    // becomes 0x71 in 8 bits.
    void fixedSymbol(int sym)
    {
        if (sym < 144)
            code(0x30 + sym, 8);
        else if (sym < 256)
            code(0x190 + sym - 144, 9);
        else if (sym < 280)
            code(sym - 256, 7);
        else
            code(0xc0 + sym - 280, 8);
    }
    // Flushes any partial byte and puts the two zlib header bytes 0x78 0x9c in front. The four
    // optional bytes are zeros standing where the Adler-32 goes, not a real checksum.
    Blob finish(bool withChecksum = true)
    {
        if (n)
            out.push_back(uint8_t(acc));
        Blob z(out.size() + 2);
        z[0] = 0x78;
        z[1] = 0x9c;
        std::copy(out.begin(), out.end(), z.begin() + 2);
        if (withChecksum)
            z.insert(z.end(), {0, 0, 0, 0});
        return z;
    }
};

// The four kinds cover incompressible noise, repeating text, one long run of zeros, and short
// matches with scattered noise. Each kind seeds its own generator.
Blob sampleData(int kind, size_t size)
{
    Blob d(size);
    std::mt19937 rng(1234 + kind);
    for (size_t i = 0; i < size; ++i) {
        switch (kind) {
        case 0: d[i] = uint8_t(rng()); break;                                  // noise
        case 1: d[i] = uint8_t("the quick brown fox "[(i * 7 + i / 13) % 20]); break; // text-like
        case 2: d[i] = 0; break;                                               // one long run
        default: d[i] = uint8_t((i / 3) % 7 + (rng() % 4 == 0 ? rng() % 3 : 0)); break; // short matches
        }
    }
    return d;
}

struct Inflated {
    int status;
    size_t written;
    Blob out;
};

// The output is pre-filled with 0xee, and the status and byte count come back together.
Inflated inflate(const Blob& z, size_t outSize)
{
    Inflated r{0, 0, Blob(outSize, 0xee)};
    r.status = OwnInflate(r.out, z, &r.written);
    return r;
}

} // namespace

// Level 0 gives stored blocks; Z_HUFFMAN_ONLY and Z_RLE limit matching; Z_FIXED forces fixed
// codes. At 70000 bytes the data pass the 32K window and need several stored blocks at level 0.
TEST(Inflate, MatchesZlibForEveryLevelAndStrategy)
{
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (int kind = 0; kind < 4; ++kind) {
        for (size_t size : {size_t(1), size_t(300), size_t(70000)}) {
            const Blob data = sampleData(kind, size);
            for (int level : {0, 1, 6, 9}) {
                for (int strategy : strategies) {
                    SCOPED_TRACE(testing::Message() << "kind " << kind << " size " << size << " level " << level
                                                    << " strategy " << strategy);
                    const Blob z = testimg::zlibCompress(data, level, strategy);
                    const Inflated r = inflate(z, data.size());
                    ASSERT_EQ(r.status, imaging::InflateOk);
                    ASSERT_EQ(r.written, data.size());
                    ASSERT_TRUE(r.out == data);
                }
            }
        }
    }
}

TEST(Inflate, HeaderAndChecksumAreNotRead)
{
    const Blob data = sampleData(1, 5000);
    Blob z = testimg::zlibCompress(data);
    // A success despite both changes shows that the two header bytes are skipped unchecked.
    z[1] ^= 0x5a;          // damaged header byte
    z[z.size() - 1] ^= 1;  // wrong Adler-32
    const Inflated r = inflate(z, data.size());
    EXPECT_EQ(r.status, imaging::InflateOk);
    EXPECT_TRUE(r.out == data);
}

// 'A' then a length-258 copy at distance 1 must give 259 'A's. This only works if an overlapping
// copy reads bytes it has just written.
TEST(Inflate, BackReferenceOfDistanceOneRepeatsTheLastByte)
{
    BitWriter w;
    w.bits(1, 1); // final
    w.bits(1, 2); // fixed codes
    w.fixedSymbol('A');
    w.fixedSymbol(285); // length 258
    w.code(0, 5);       // distance code 0: distance 1
    w.fixedSymbol(256);
    const Inflated r = inflate(w.finish(), 259);
    ASSERT_EQ(r.status, imaging::InflateOk);
    EXPECT_EQ(r.written, 259u);
    EXPECT_TRUE(r.out == Blob(259, 'A'));
}

// A dynamic block holding "A": literal code {A, end} of length 1 each, and a
// distance code of the given lengths.
Blob dynamicBlock(const std::vector<int>& distanceLengths)
{
    // The block is marked final and uses dynamic codes (type 2).
    BitWriter w;
    w.bits(1, 1);
    w.bits(2, 2);
    w.bits(0, 5);                                    // HLIT 257
    w.bits(uint32_t(distanceLengths.size() - 1), 5); // HDIST
    // HCLEN 14 means 18 code lengths are sent, which in the standard order ends at symbol 1.
    w.bits(18 - 4, 4);                               // HCLEN 18: up to symbol 1
    // Code-length code: 18 -> 1 bit "0", 0 -> "10", 1 -> "11".
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    // Each code-length length is 3 bits in the standard order. Canonical order gives symbol 18 (1
    // bit) code 0, then symbols 0 and 1 (2 bits) codes 10 and 11.
    for (int i = 0; i < 18; ++i) {
        const int sym = order[i];
        w.bits(sym == 18 ? 1 : (sym == 0 || sym == 1) ? 2 : 0, 3);
    }
    // Runs of 11 to 138 zeros use symbol 18 with 7 extra bits holding run - 11; fewer than 11 are
    // sent one by one as symbol 0. For example, 190 zeros become a run of 138 and a run of 52.
    auto zeros = [&w](int count) {
        while (count >= 11) {
            const int run = std::min(count, 138);
            w.code(0, 1);
            w.bits(uint32_t(run - 11), 7);
            count -= run;
        }
        for (; count > 0; --count)
            w.code(2, 2);
    };
    zeros('A');
    w.code(3, 2);     // 'A': length 1
    zeros(256 - 'A' - 1);
    w.code(3, 2);     // end of block: length 1
    // A distance length of 1 is sent as symbol 1 ("11") and 0 as symbol 0 ("10").
    for (int len : distanceLengths)
        w.code(len ? 3u : 2u, 2);
    // With both literal codes 1 bit long, canonical order gives 'A' code 0 and end-of-block code
    // 1.
    w.code(0, 1); // 'A'
    w.code(1, 1); // end of block
    return w.finish();
}

TEST(Inflate, RefusesBadStreams)
{
    struct Case {
        const char* name;
        Blob stream;
        int status;
    };
    // The header is 0x78 0x01, then 0x01 opens a final stored block. LEN and NLEN follow
    // little-endian, and NLEN must be LEN's complement: 3 pairs with 0xfffc.
    auto stored = [](uint16_t len, uint16_t nlen) {
        Blob z{0x78, 0x01, 0x01};
        testimg::put16le(z, len);
        testimg::put16le(z, nlen);
        z.insert(z.end(), len, 'x');
        z.insert(z.end(), {0, 0, 0, 0});
        return z;
    };
    BitWriter type3;
    type3.bits(1, 1);
    // Block type 3 is reserved.
    type3.bits(3, 2);
    BitWriter tooFar;
    tooFar.bits(1, 1);
    tooFar.bits(1, 2);
    // Symbol 257 is a length-3 copy at distance 1 with nothing yet written.
    tooFar.fixedSymbol(257);
    tooFar.code(0, 5);
    tooFar.fixedSymbol(256);
    BitWriter symbol286;
    symbol286.bits(1, 1);
    symbol286.bits(1, 2);
    symbol286.fixedSymbol('a');
    // The fixed table can encode 286, but no length belongs to it.
    symbol286.fixedSymbol(286);
    BitWriter repeatFirst;
    repeatFirst.bits(1, 1);
    repeatFirst.bits(2, 2);
    repeatFirst.bits(0, 5);
    repeatFirst.bits(0, 5);
    // HLIT 257 and HDIST 1, and lengths are sent only for 16, 17, 18 and 0. Symbols 16 and 0 get 1
    // bit each.
    repeatFirst.bits(0, 4); // HCLEN 4: 16, 17, 18, 0
    repeatFirst.bits(1, 3); // 16: 1 bit
    repeatFirst.bits(0, 3);
    repeatFirst.bits(0, 3);
    repeatFirst.bits(1, 3); // 0: 1 bit
    repeatFirst.code(1, 1); // 16 before any length (0 is "0", 16 is "1")
    // Two extra bits of the repeat, which has no previous length to repeat.
    repeatFirst.bits(0, 2);

    const std::vector<Case> cases = {
        {"stored block", stored(3, 0xfffc), imaging::InflateOk},
        {"stored NLEN not the complement", stored(3, 0xfffd), imaging::InflateBadStoredLength},
        {"block type 3", type3.finish(), imaging::InflateBadBlock},
        {"distance before the output", tooFar.finish(), imaging::InflateBadDistance},
        {"length symbol 286", symbol286.finish(), imaging::InflateBadSymbol},
        {"repeat code first", repeatFirst.finish(), imaging::InflateBadRepeat},
        {"complete distance code", dynamicBlock({1, 1}), imaging::InflateOk},
        {"one distance code of length 1", dynamicBlock({1}), imaging::InflateBadTables},
        {"no distance code", dynamicBlock({0}), imaging::InflateBadTables},
        {"only the header", Blob{0x78, 0x9c}, imaging::InflateInputExhausted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 16 bytes of output are enough for each case; the largest writes 3.
        const Inflated r = inflate(c.stream, 16);
        EXPECT_EQ(r.status, c.status);
    }
    // An empty stored block into an empty output.
    EXPECT_EQ(inflate(stored(0, 0xffff), 0).status, imaging::InflateOk);
}

TEST(Inflate, CutStreamsAndSmallOutputsFail)
{
    const Blob data = sampleData(3, 4000);
    const Blob z = testimg::zlibCompress(data);
    // Every cut inside the deflate data fails; the Adler-32 is never needed.
    for (size_t len = 0; len + 4 < z.size(); ++len) {
        const Blob cut(z.begin(), z.begin() + long(len));
        const Inflated r = inflate(cut, data.size());
        ASSERT_NE(r.status, imaging::InflateOk) << "cut at " << len;
    }
    // One byte too little room must report OutputFull, not success.
    EXPECT_EQ(inflate(z, data.size() - 1).status, imaging::InflateOutputFull);
    // More room than the data fill: success, and the count tells the caller.
    const Inflated roomy = inflate(z, data.size() + 10);
    EXPECT_EQ(roomy.status, imaging::InflateOk);
    EXPECT_EQ(roomy.written, data.size());
}

// ZlibInflate takes the stream as a list of spans. Each split point tries two spans, and the
// output size must match exactly: one byte smaller or larger fails. Unlike OwnInflate, it fails on
// a wrong Adler-32 and on a missing last byte.
TEST(ZlibInflate, StreamsSplitAnywhere)
{
    const Blob data = sampleData(3, 3000);
    const Blob z = testimg::zlibCompress(data);
    for (size_t cut = 1; cut < z.size(); ++cut) {
        const std::vector<imaging::Bytes> parts = {{z.data(), cut}, {z.data() + cut, z.size() - cut}};
        Blob out(data.size());
        ASSERT_TRUE(imaging::ZlibInflate(out.data(), int64_t(out.size()), parts)) << "split at " << cut;
        ASSERT_TRUE(out == data);
        Blob small(data.size() - 1);
        ASSERT_FALSE(imaging::ZlibInflate(small.data(), int64_t(small.size()), parts));
        Blob large(data.size() + 1);
        ASSERT_FALSE(imaging::ZlibInflate(large.data(), int64_t(large.size()), parts));
    }
    Blob badAdler = z;
    badAdler.back() ^= 1;
    Blob out(data.size());
    EXPECT_FALSE(imaging::ZlibInflate(out.data(), int64_t(out.size()), {{badAdler.data(), badAdler.size()}}));
    const Blob cut(z.begin(), z.end() - 1);
    EXPECT_FALSE(imaging::ZlibInflate(out.data(), int64_t(out.size()), {{cut.data(), cut.size()}}));
}
