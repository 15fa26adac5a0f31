/*
 * Builds the checksum table once and folds data through it one byte at a time.
 */
#include "base/crc32.h"

namespace {

struct Table {
    uint32_t words[256];
    Table() { CRC32_BuildTable(words); }
};

const Table g_table;

} // namespace

void CRC32_BuildTable(uint32_t *table) {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        // The constant is the polynomial with its bits reversed, as bits leave at the low end.
        // Entry 128 shifts down to 1 in seven steps, and the eighth yields 0xEDB88320.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table[i] = crc;
    }
}

uint32_t CRC32_Compute(const uint32_t *table, const void *bytes, size_t count) {
    const uint8_t *at = static_cast<const uint8_t *>(bytes);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) crc = table[(crc ^ at[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

const uint32_t *CRC32_Table() { return g_table.words; }
