// Seam: reading a whole entry of the data pack, until the data pack is built.
// There is no pack: every read answers false.
#pragma once

#include <cstdint>
#include <vector>

bool DataPack_ReadEntry(const char *name, std::vector<uint8_t> &bytes);
