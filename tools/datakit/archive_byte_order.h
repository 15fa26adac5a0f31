// Byte order of the stored forms the data kit writes, and a small appender.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace datakit {

enum class ByteOrder { Little, Big };

// Swapping only for Big relies on a little-endian host, since the bytes are then copied as they
// lie in memory.
inline void PutWord(std::vector<uint8_t> &out, uint32_t value, ByteOrder order) {
    if (order == ByteOrder::Big) value = __builtin_bswap32(value);
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

// Big 0x1234 is swapped to 0x3412, then its low byte goes first: 12 34.
inline void PutHalf(std::vector<uint8_t> &out, uint16_t value, ByteOrder order) {
    if (order == ByteOrder::Big) value = __builtin_bswap16(value);
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

inline void PutFloat(std::vector<uint8_t> &out, float value, ByteOrder order) {
    PutWord(out, std::bit_cast<uint32_t>(value), order);
}

// Overwrites four bytes that already exist and never grows the buffer, so at + 4 must not exceed
// out.size().
inline void SetWord(std::vector<uint8_t> &out, size_t at, uint32_t value, ByteOrder order) {
    if (order == ByteOrder::Big) value = __builtin_bswap32(value);
    std::memcpy(out.data() + at, &value, 4);
}

} // namespace datakit
