// Writes world-list files: 8-byte entries of a key and a four-character type.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datakit {

// Entries of (key, ".wow" or ".wol"; any other four characters are written as given).
std::vector<uint8_t> WriteWorldList(const std::vector<std::pair<uint32_t, std::string>> &entries);

} // namespace datakit
