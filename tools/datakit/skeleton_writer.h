// Writes the files a skeleton is set up from: shapes (a count byte, then
// bone, value A, value B per entry) and groups (object-list key, word). A
// group's object list has the form of a world's (WriteObjectList, wow_writer.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace datakit {

struct ShapeEntry {
    uint8_t bone, a, b;
};

// count: the count byte (the entries' number when negative).
std::vector<uint8_t> WriteShape(const std::vector<ShapeEntry> &entries, int count = -1);
std::vector<uint8_t> WriteGroup(uint32_t objectListKey, uint32_t word = 0);

} // namespace datakit
