// Address space for the page manager's arena (base/memory/pagemanagernative):
// a range reserved inaccessible at a fixed address, pieces of it made
// readable and writable, and pieces handed back so their pages are dropped.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// Reserves size bytes at exactly base, inaccessible and without backing
// store; null when any of the range is taken (an older kernel that moves the
// range counts as taken: the range is released again).
void *ReserveAddressRange(uintptr_t base, size_t size);
void ReleaseAddressRange(void *address, size_t size);
// Makes a reserved piece readable and writable; false when the system refuses.
bool CommitPages(void *address, size_t size);
// Drops the piece's pages at once and makes it inaccessible again; it stays reserved.
void DecommitPages(void *address, size_t size);

} // namespace plat
