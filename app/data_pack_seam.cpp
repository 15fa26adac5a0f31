/*
 * Empties the caller's buffer on every read, so no earlier bytes survive the false answer.
 */
#include "app/data_pack_seam.h"

bool DataPack_ReadEntry(const char *, std::vector<uint8_t> &bytes) {
    bytes.clear();
    return false;
}
