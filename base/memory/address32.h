// Engine records keep addresses in 32-bit words. Engine memory (allocators 0,
// 1, 2), the executable's code and its statics all lie below 4 GB; these two
// helpers are the only way an address becomes such a word and back. An address
// that does not fit ends the program with a clear message.
#pragma once

#include <cstdint>

uint32_t Mem_PtrToWord(const void *address);

inline void *Mem_WordToPtr(uint32_t word) {
    return reinterpret_cast<void *>(static_cast<uintptr_t>(word));
}

template <typename T> inline T *Mem_WordTo(uint32_t word) { return static_cast<T *>(Mem_WordToPtr(word)); }
