// Writes grid files: the world's grid list (8-byte entries of a key and a
// four-character type, ".gri" for a grid), ".gri" grids (in the normal layout
// or the compact layout of streamed files) and their packed block data, with
// the run packer the engine's reader unpacks.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datakit {

struct GridFile {
    uint32_t dataKey = 0;
    float height = 0.0f, originX = 0.0f, originY = 0.0f;
    uint32_t word1 = 0, word2 = 0;
    int16_t blocksX = 1, blocksY = 1, windowWidth = 1, windowHeight = 1, windowX = 0, windowY = 0;
    uint8_t blockSize = 8;
    std::vector<int32_t> offsets; // one per block, -1 for no data
};

std::vector<uint8_t> WriteGridList(const std::vector<std::pair<uint32_t, std::string>> &entries);
std::vector<uint8_t> WriteGrid(const GridFile &grid, bool compact = false);
// One block's cells (row by row) packed in runs, its length word first; empty
// for a block of zeros.
std::vector<uint8_t> PackGridBlock(const std::vector<uint8_t> &cells);
// The blocks packed back to back; offsets gets each block's offset (-1 for a block of zeros).
std::vector<uint8_t> WriteGridBlockData(const std::vector<std::vector<uint8_t>> &blocks, std::vector<int32_t> *offsets);

} // namespace datakit
