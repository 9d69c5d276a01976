// Our own inflater for zlib streams (RFC 1950 around RFC 1951 data): the
// PNG reader's fallback when zlib refuses a stream, and forced in its place
// by PngReader::setForceOwnInflate for tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace imaging {

// Status of OwnInflate: 0 is success.
enum InflateStatus : int {
    InflateOk = 0,
    InflateBadBlock = -1,        // block type 3, or a stored block past the input or the output
    InflateBadStoredLength = -2, // NLEN is not the complement of LEN
    InflateBadRepeat = -5,       // code-length repeat (16) with nothing to repeat
    InflateRepeatOverrun = -6,   // code-length repeat running past the declared lengths
    InflateBadTables = 9,        // a block's code tables cannot be read or built
    InflateInputExhausted = 10,  // the data ended before the final block did
    InflateOutputFull = 11,      // more data than the output holds
    InflateBadDistance = 12,     // a back-reference before the start of the output
    InflateBadSymbol = 13,       // length symbol 286 or 287
    InflateNoInput = 14,         // fewer than the two header bytes
};

// Inflates `input` (a zlib stream; its two header bytes are skipped unread
// and its Adler-32 is not checked) into `output`. Returns InflateOk when
// every block up to the final one decoded; `written` receives the number of
// bytes written either way.
int OwnInflate(std::span<uint8_t> output, std::span<const uint8_t> input, size_t* written = nullptr);

} // namespace imaging
