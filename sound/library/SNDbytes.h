// Little-endian words of stored sound data, read and written by byte offset
// (stored blocks need not be aligned).
#pragma once

#include <cstdint>
#include <cstring>

inline int32_t SND_fn_lStoredWordSnd(const void *base, uint32_t offset) {
    int32_t value;
    std::memcpy(&value, static_cast<const uint8_t *>(base) + offset, sizeof value);
    return value;
}

inline void SND_fn_vSetStoredWordSnd(void *base, uint32_t offset, int32_t value) {
    std::memcpy(static_cast<uint8_t *>(base) + offset, &value, sizeof value);
}

// True when [offset, offset + count * size) lies inside a block of blockSize bytes.
inline bool SND_fn_bRangeInsideSnd(uint32_t offset, uint64_t count, uint32_t size, uint64_t blockSize) {
    return offset <= blockSize && count * size <= blockSize - offset;
}
