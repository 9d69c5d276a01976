#pragma once
// The times in the PES headers of MPEG transport and program streams, to
// damage them as reception errors do, and joins of files byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// Where a PES header's PTS lies (its 5 bytes) in a file's bytes, and the
// stream it belongs to (0xE0.. pictures, 0xC0.. MPEG sound, 0xBD private
// sound such as AC-3). A transport stream's PES headers are found where a
// packet's payload starts, a program stream's by their start codes.
struct PtsField
{
    size_t at = 0;
    int stream = 0;
};
std::vector<PtsField> ptsFields(const std::string& bytes);

// A PTS field's time (90 kHz), and writing one there with valid markers
// (the time taken round 2^33).
int64_t readPts(const std::string& bytes, size_t at);
void writePts(std::string& bytes, size_t at, int64_t pts);

// Joins files end to end, byte for byte; false when one cannot be read or
// the join not written.
bool joinFiles(const std::vector<std::string>& parts, const std::string& to);

} // namespace testkit
