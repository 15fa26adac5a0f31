/*
 * Checks that an address fits a 32-bit engine word and ends the program through the fatal box when
 * it does not.
 */
#include "base/memory/address32.h"

#include "base/log.h"

#include <cstdio>

// Bounds of the executable image, from the linker.
extern "C" char __executable_start[];
extern "C" char _end[];

uintptr_t g_uiMemArenaLow = 0;
uintptr_t g_uiMemArenaSize = 0;

bool Mem_FitsWord(const void *address) {
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    // One unsigned comparison tests both bounds: with the arena at 0x10000000, 0x0FFFFFFF wraps to
    // a huge offset and fails.
    if (!a || a - g_uiMemArenaLow < g_uiMemArenaSize) return true;
    // A position-independent executable may load above 4 GB, so lying inside the image is not
    // enough.
    return a >= reinterpret_cast<uintptr_t>(__executable_start) && a < reinterpret_cast<uintptr_t>(_end) &&
           a <= 0xFFFFFFFFu;
}

uint32_t Mem_PtrToWordChecked(const void *address) {
    if (Mem_FitsWord(address)) return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
    char detail[96];
    std::snprintf(detail, sizeof detail, "address %p is neither engine memory nor part of the executable", address);
    ERR_AssertFailed(0, __FILE__, __LINE__, "Mem_PtrToWord", "An address cannot be kept in a 32-bit word", detail, 1);
}
