// Writing a whole file of bytes, for the data kit's writers and tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// Appends the low bytes of value, least significant first.
void PutLittleEndian(std::vector<uint8_t> &out, uint64_t value, int bytes);

// Creates or truncates the file at path and writes bytes; false on any failure.
bool WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes);

} // namespace datakit
