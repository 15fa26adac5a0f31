// Writer of pack files: a ".big" holding the data of many files back to back
// and a ".fat" listing them, each entry five little-endian 32-bit words
// (reserved, offset in the ".big", size, reserved, name length with its zero)
// followed by the zero-terminated name. Used by tests and the demo generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

struct PackFileEntry {
    std::string m_Name;
    std::vector<uint8_t> m_Data;
};

// The ".fat" for the entries laid out in order in the ".big".
std::vector<uint8_t> BuildPackFat(const std::vector<PackFileEntry> &entries);
std::vector<uint8_t> BuildPackBig(const std::vector<PackFileEntry> &entries);
// Writes basePath + ".big" and basePath + ".fat"; false when either fails.
bool WritePackFile(const std::string &basePath, const std::vector<PackFileEntry> &entries);

} // namespace datakit
