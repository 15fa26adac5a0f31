/*
 * Appends integers to a byte buffer least significant byte first, whatever the host's order, and
 * writes a finished buffer to disk in one call.
 */
#include "tools/datakit/file_bytes.h"

#include <fstream>

namespace datakit {

bool WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

void PutLittleEndian(std::vector<uint8_t> &out, uint64_t value, int bytes) {
    // The shift works on the value, so 0x1234 with bytes = 2 appends 34 12; bytes may be at most
    // 8.
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

} // namespace datakit
