// Helpers shared by the image readers: bounds-checked reads of outside
// bytes, DIB row sizes and byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace imaging {

using Bytes = std::span<const uint8_t>;

// Largest image the readers make: width x height x 4 must fit a signed
// 32-bit value, as the header checks require.
constexpr int64_t kMaxImageBytes = 0x7fffffff;

// True when [offset, offset + length) lies within a buffer of `size` bytes.
// All arguments are 64-bit so no sum of file values can wrap.
inline bool inRange(int64_t offset, int64_t length, int64_t size)
{
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

inline uint16_t readLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t readLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint32_t readBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// A read-only view that answers false instead of reading outside its bytes.
class ByteReader
{
public:
    explicit ByteReader(Bytes data) : m_data(data) {}

    int64_t size() const { return int64_t(m_data.size()); }
    const uint8_t* data() const { return m_data.data(); }
    bool has(int64_t offset, int64_t length) const { return inRange(offset, length, size()); }

    bool u8(int64_t offset, uint8_t& v) const
    {
        if (!has(offset, 1))
            return false;
        v = m_data[size_t(offset)];
        return true;
    }
    bool le16(int64_t offset, uint16_t& v) const
    {
        if (!has(offset, 2))
            return false;
        v = readLE16(m_data.data() + offset);
        return true;
    }
    bool le32(int64_t offset, uint32_t& v) const
    {
        if (!has(offset, 4))
            return false;
        v = readLE32(m_data.data() + offset);
        return true;
    }
    bool le32s(int64_t offset, int32_t& v) const
    {
        uint32_t u;
        if (!le32(offset, u))
            return false;
        v = int32_t(u);
        return true;
    }
    bool be32(int64_t offset, uint32_t& v) const
    {
        if (!has(offset, 4))
            return false;
        v = readBE32(m_data.data() + offset);
        return true;
    }
    Bytes sub(int64_t offset, int64_t length) const
    {
        if (!has(offset, length))
            return {};
        return m_data.subspan(size_t(offset), size_t(length));
    }

private:
    Bytes m_data;
};

// Row length of a device-independent bitmap, padded to four bytes; only the
// low byte of the bit count counts. 64-bit so huge widths cannot wrap.
inline int64_t ScanWidth32(int bitsPerPixel, int64_t width)
{
    const int64_t bits = int64_t(bitsPerPixel & 0xff) * width;
    return ((bits + 31) & ~int64_t(31)) / 8;
}

// floor(c * a / 255), the premultiplication every reader uses.
inline uint8_t premultiply(unsigned c, unsigned a) { return uint8_t(c * a / 255u); }

} // namespace imaging
