// Writes text files: text lists (8-byte entries of a bank key and ".txg" or
// ".bra"), banks (16-byte language entries of an ids key and a strings key,
// plus, in the compact layout, the normal length of an ids file), ids files
// (an id and a 64-byte label per text; the id alone in the compact layout)
// and strings files (the strings, each ended by a NUL).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datakit {

std::vector<uint8_t> WriteTextList(const std::vector<std::pair<uint32_t, std::string>> &entries);
// One (ids key, strings key) per language, in language order.
std::vector<uint8_t> WriteTextBank(const std::vector<std::pair<uint32_t, uint32_t>> &languages, bool compact = false,
                                   uint32_t compactIdsLength = 0);
std::vector<uint8_t> WriteTextIds(const std::vector<uint32_t> &ids, bool compact = false);
std::vector<uint8_t> WriteTextStrings(const std::vector<std::string> &strings);

} // namespace datakit
