// Skeleton file writers; see skeleton_writer.h.
#include "tools/datakit/skeleton_writer.h"

#include <cstddef>

namespace datakit {

namespace {

// Least significant byte first whatever the host: 0x01020304 becomes 04 03 02 01.
void AppendU32(std::vector<uint8_t> &bytes, uint32_t w) {
    bytes.insert(bytes.end(), {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)});
}

} // namespace

// A count of zero or more replaces the entries' number without changing which entries are written.
// The byte keeps the low eight bits, so 256 would be stored as 0.
std::vector<uint8_t> WriteShape(const std::vector<ShapeEntry> &entries, int count) {
    std::vector<uint8_t> bytes{uint8_t(count < 0 ? entries.size() : std::size_t(count))};
    for (const ShapeEntry &e : entries) bytes.insert(bytes.end(), {e.bone, e.a, e.b});
    return bytes;
}

std::vector<uint8_t> WriteGroup(uint32_t objectListKey, uint32_t word) {
    std::vector<uint8_t> bytes;
    AppendU32(bytes, objectListKey);
    AppendU32(bytes, word);
    return bytes;
}

} // namespace datakit
