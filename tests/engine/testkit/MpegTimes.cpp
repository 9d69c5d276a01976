/*
 * Finds and rewrites the 33-bit PTS fields of MPEG PES headers in a file's bytes held in a string.
 * ptsFields tells a transport stream from a program stream, then gives each field's byte offset
 * and stream id. Those offsets go to readPts and writePts. joinFiles concatenates files.
 */
#include "MpegTimes.h"

#include <fstream>

namespace testkit {
namespace {

// A transport stream has sync byte 0x47 at the start of three consecutive 188-byte packets.
bool isTransport(const std::string& s)
{
    return s.size() >= 3 * 188 && s[0] == 0x47 && s[188] == 0x47 && s[376] == 0x47;
}

// A PES header with a PTS at `o` of `b` (which holds at least 14 bytes
// from there): its stream, or 0 when it is none.
int pesWithPts(const uint8_t* b)
{
    if (b[0] != 0 || b[1] != 0 || b[2] != 1)
        return 0;
    const int stream = b[3];
    if (stream != 0xBD && (stream < 0xC0 || stream > 0xEF))
        return 0;
    // MPEG-2 PES header ('10' marker) with a PTS, whose marker bits are set.
    if ((b[6] & 0xC0) != 0x80 || !(b[7] & 0x80) || !(b[9] & 1) || !(b[11] & 1) || !(b[13] & 1))
        return 0;
    return stream;
}

} // namespace

std::vector<PtsField> ptsFields(const std::string& s)
{
    std::vector<PtsField> fields;
    const auto* all = reinterpret_cast<const uint8_t*>(s.data());
    if (isTransport(s)) {
        for (size_t p = 0; p + 188 <= s.size(); p += 188) {
            const uint8_t* b = all + p;
            // Only packets that start a payload (0x40 of byte 1) and carry one (0x10 of byte 3)
            // can begin a PES header.
            if (b[0] != 0x47 || !(b[1] & 0x40) || !(b[3] & 0x10))
                continue;
            size_t o = 4;
            // Skip the adaptation field: its length byte plus that many bytes.
            if (b[3] & 0x20)
                o += 1 + size_t(b[4]);
            // The 14 bytes pesWithPts reads must lie inside this packet.
            if (o + 14 > 188)
                continue;
            if (const int stream = pesWithPts(b + o))
                fields.push_back({p + o + 9, stream});
        }
        return fields;
    }
    for (size_t o = 0; o + 14 <= s.size(); ++o)
        if (const int stream = pesWithPts(all + o)) {
            fields.push_back({o + 9, stream});
            // With the loop's increment, the search resumes past this header's PTS, so its bytes
            // are not matched again.
            o += 13;
        }
    return fields;
}

int64_t readPts(const std::string& s, size_t at)
{
    const auto* b = reinterpret_cast<const uint8_t*>(s.data() + at);
    return (int64_t(b[0] >> 1) & 7) << 30 | int64_t(b[1]) << 22 | int64_t(b[2] >> 1) << 15
        | int64_t(b[3]) << 7 | int64_t(b[4] >> 1);
}

void writePts(std::string& s, size_t at, int64_t pts)
{
    // Wraps to 33 bits: 2^33 + 5 is written as 5.
    pts &= (int64_t(1) << 33) - 1;
    // Keeps byte 0's top nibble; bits 32..30 go to bits 3..1, and bit 0 is the marker.
    s[at] = char((uint8_t(s[at]) & 0xF0) | ((pts >> 29) & 0x0E) | 1);
    s[at + 1] = char((pts >> 22) & 0xFF);
    s[at + 2] = char(((pts >> 14) & 0xFE) | 1);
    s[at + 3] = char((pts >> 7) & 0xFF);
    s[at + 4] = char(((pts << 1) & 0xFE) | 1);
}

bool joinFiles(const std::vector<std::string>& parts, const std::string& to)
{
    // The target is truncated even when a later part fails to open.
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    for (const std::string& part : parts) {
        std::ifstream in(part, std::ios::binary);
        if (!in)
            return false;
        out << in.rdbuf();
    }
    return bool(out);
}

} // namespace testkit
