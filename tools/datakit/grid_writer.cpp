// Grid files; see grid_writer.h.
#include "tools/datakit/grid_writer.h"

#include <cstring>

#include "tools/datakit/file_bytes.h"
#include "tools/datakit/worldlist_writer.h"

namespace datakit {

namespace {

void Put(std::vector<uint8_t> &out, uint64_t value, int bytes) { PutLittleEndian(out, value, bytes); }

// Copies the float's bit pattern into an integer, so the value goes out unrounded through the same
// little-endian path as the words.
void PutFloat(std::vector<uint8_t> &out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Put(out, bits, 4);
}

} // namespace

// A grid list has the form of a world list.
std::vector<uint8_t> WriteGridList(const std::vector<std::pair<uint32_t, std::string>> &entries) {
    return WriteWorldList(entries);
}

// The normal layout takes 60 bytes plus 4 per offset. Compact drops the zero runs of 8, 8 and 7
// bytes, leaving 37 plus the offsets. No count is written before the offsets.
std::vector<uint8_t> WriteGrid(const GridFile &grid, bool compact) {
    std::vector<uint8_t> out;
    if (!compact) Put(out, 0, 8);
    Put(out, grid.dataKey, 4);
    if (!compact) Put(out, 0, 8);
    PutFloat(out, grid.height);
    PutFloat(out, grid.originX);
    PutFloat(out, grid.originY);
    Put(out, grid.word1, 4);
    Put(out, grid.word2, 4);
    for (int16_t v : {grid.blocksX, grid.blocksY, grid.windowWidth, grid.windowHeight, grid.windowX, grid.windowY})
        Put(out, uint16_t(v), 2);
    Put(out, grid.blockSize, 1);
    if (!compact) Put(out, 0, 7);
    for (int32_t offset : grid.offsets) Put(out, uint32_t(offset), 4);
    return out;
}

std::vector<uint8_t> PackGridBlock(const std::vector<uint8_t> &cells) {
    std::vector<uint8_t> out(4);
    bool zeros = true;
    for (size_t i = 0; i < cells.size();) {
        uint8_t v = cells[i];
        zeros &= v == 0;
        // Runs stop at 0xFFFF cells because the longest form has two bytes for the length; a
        // longer stretch continues as a new run.
        size_t run = 1;
        while (i + run < cells.size() && run < 0xFFFF && cells[i + run] == v) ++run;
        // A lone value below 0x40 is its own code. A lone larger one would read as a run code, so
        // it falls through to the three-byte form: 0x50 becomes 80 01 50.
        if (run == 1 && v < 0x40) {
            out.push_back(v);
        } else if (run < 0x40 && v < 0x40) {
            out.insert(out.end(), {uint8_t(run | 0xC0), v});
        } else if (run <= 0xFF) {
            out.insert(out.end(), {0x80, uint8_t(run), v});
        } else {
            // The length goes low byte first: 300 cells of 5 become 40 2C 01 05.
            out.insert(out.end(), {0x40, uint8_t(run), uint8_t(run >> 8), v});
        }
        i += run;
    }
    // A block without cells also ends here, since no cell cleared the flag.
    if (zeros) return {};
    // The length counts its own four bytes: 64 cells of 5 pack to 80 40 05, so the word holds 7.
    uint32_t length = uint32_t(out.size());
    std::memcpy(out.data(), &length, 4);
    return out;
}

std::vector<uint8_t> WriteGridBlockData(const std::vector<std::vector<uint8_t>> &blocks, std::vector<int32_t> *offsets) {
    std::vector<uint8_t> out;
    offsets->clear();
    for (const std::vector<uint8_t> &cells : blocks) {
        std::vector<uint8_t> packed = PackGridBlock(cells);
        // Must be taken before the append, while the size is still this block's start. Blocks
        // packing to 7, 0 and 5 bytes get offsets 0, -1 and 7.
        offsets->push_back(packed.empty() ? -1 : int32_t(out.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

} // namespace datakit
