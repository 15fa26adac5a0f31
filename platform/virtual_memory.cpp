/*
 * Reserves, commits and drops memory pages through mmap and mprotect. Committing only changes a
 * reserved range's protection, while decommitting maps fresh inaccessible pages over it.
 */
#include "platform/virtual_memory.h"

#include <sys/mman.h>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

namespace plat {

namespace {

constexpr int kReserved = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;

} // namespace

void *ReserveAddressRange(uintptr_t base, size_t size) {
    void *p = mmap(reinterpret_cast<void *>(base), size, PROT_NONE, kReserved | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    // A kernel that does not know the no-replace flag takes base as a hint.
    if (p != reinterpret_cast<void *>(base)) {
        munmap(p, size);
        return nullptr;
    }
    return p;
}

void ReleaseAddressRange(void *address, size_t size) { munmap(address, size); }

bool CommitPages(void *address, size_t size) { return mprotect(address, size, PROT_READ | PROT_WRITE) == 0; }

void DecommitPages(void *address, size_t size) { mmap(address, size, PROT_NONE, kReserved | MAP_FIXED, -1, 0); }

} // namespace plat
