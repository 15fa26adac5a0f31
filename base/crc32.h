// The checksum of profile chunks and saved games (also a hash of names): the
// reflected CRC-32 table of polynomial 0x04C11DB7, started at 0xFFFFFFFF and
// never inverted at the end, so it is the ones' complement of the usual CRC-32.
// The table is built during static initialisation, before any caller runs.
#pragma once

#include <cstddef>
#include <cstdint>

void CRC32_BuildTable(uint32_t *table);
uint32_t CRC32_Compute(const uint32_t *table, const void *bytes, size_t count);
// The process's table.
const uint32_t *CRC32_Table();
