// A grid made in memory for the grid tests: blocks from the data kit's
// writer, a window unpacked from them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/GRId/GRI_load.h"
#include "tools/datakit/grid_writer.h"

using GridCells = std::vector<uint8_t>;

// A grid made in memory: blocks x by y of size cells, a window of w by h
// blocks, and block data of the given packed blocks (offsets follow them).
struct MemoryGrid {
    MemoryGrid(int16_t bx, int16_t by, int16_t w, int16_t h, uint8_t size, const std::vector<GridCells> &blocks) {
        std::vector<int32_t> offsets;
        data = datakit::WriteGridBlockData(blocks, &offsets);
        offsets.resize(size_t(bx) * by, -1);
        grid = static_cast<GRI_tdst_Grid *>(Mem_AllocZeroed(sizeof(GRI_tdst_Grid)));
        grid->w_NbBlocksX = bx;
        grid->w_NbBlocksY = by;
        grid->w_WindowWidth = w;
        grid->w_WindowHeight = h;
        grid->uc_BlockSize = size;
        grid->pl_BlockOffsets = static_cast<int32_t *>(Mem_AllocZeroed(offsets.size() * 4));
        std::memcpy(grid->pl_BlockOffsets, offsets.data(), offsets.size() * 4);
        grid->ppc_EditedBlocks = static_cast<uint8_t **>(Mem_AllocZeroed(offsets.size() * sizeof(uint8_t *)));
        grid->pc_Cells = static_cast<uint8_t *>(Mem_AllocZeroed(uint32_t(w) * h * size * size));
        grid->pst_PathItems =
            static_cast<GRI_tdst_PathItem *>(Mem_AllocZeroed(uint32_t(w) * h * size * size * sizeof(GRI_tdst_PathItem)));
        auto *record = static_cast<GRI_tdst_BlockData *>(Mem_AllocZeroed(sizeof(GRI_tdst_BlockData) + data.size()));
        record->ul_Length = uint32_t(data.size());
        record->pc_Data = reinterpret_cast<uint8_t *>(record + 1);
        if (!data.empty()) std::memcpy(record->pc_Data, data.data(), data.size());
        grid->pst_BlockData = record;
        GRI_ResetWindow(grid);
    }
    ~MemoryGrid() { GRI_FreeGrid(grid); }
    uint8_t &At(int x, int y) { return grid->pc_Cells[y * grid->w_WindowWidth * grid->uc_BlockSize + x]; }
    // The cells of window block (column, row), row by row.
    GridCells Block(int column, int row) {
        GridCells cells;
        int size = grid->uc_BlockSize;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) cells.push_back(At(column * size + x, row * size + y));
        return cells;
    }
    std::vector<uint8_t> data;
    GRI_tdst_Grid *grid;
};
