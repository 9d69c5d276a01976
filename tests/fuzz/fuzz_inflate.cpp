// Our inflater on arbitrary streams, checked against zlib: whenever both
// accept a stream, both give the same bytes. The first two input bytes are
// the output size.
#include "imaging/Inflate.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t outSize = size_t(data[0]) | (size_t(data[1]) << 8);
    const std::span<const uint8_t> stream(data + 2, size - 2);

    std::vector<uint8_t> ours(outSize);
    size_t written = 0;
    const int status = imaging::OwnInflate(ours, stream, &written);
    if (written > outSize)
        __builtin_trap();

    std::vector<uint8_t> theirs(outSize + 1);
    uLongf theirLength = uLongf(outSize);
    const int rc = uncompress(theirs.data(), &theirLength, stream.data(), uLong(stream.size()));
    if (status == imaging::InflateOk && rc == Z_OK) {
        if (theirLength != written || std::memcmp(ours.data(), theirs.data(), written) != 0)
            __builtin_trap();
    }
    return 0;
}
