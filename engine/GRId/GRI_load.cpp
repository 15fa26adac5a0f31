// Grids: files, packing and the engine-wide table; see GRI_load.h.
#include "engine/GRId/GRI_load.h"

#include <cstring>
#include <utility>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/WORld/WORstruct.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

// Loads grids from the archive, expands their run-length coded blocks into a window of one byte
// per cell, and keeps the table of grids in use. GRI_LoadGridList requests each GRI_LoadGrid,
// which in turn requests its block data; GRI_AddWorldGrids then enters the grids here and fills
// their windows. A block has two possible sources, and an edited copy in ppc_EditedBlocks goes
// before the archive data. Moving the window packs the blocks that stay, changes the position and
// unpacks again, in that order. Only cells with GRI_C_Locked survive packing; other values last as
// long as the window stays put.
GRI_tdst_Grid *GRID_gapst_AllGrids[GRI_C_MaxGrids];
// The entries below this count are the ones in use; GRI_RemoveGrid closes gaps with the last
// entry, so loops need no null test for holes.
uint8_t GRID_guc_AllGrids_Count = 0;
uint32_t GRI_gai_PathOptions[2] = {0, 0};

namespace {

constexpr uint32_t kGriType = 0x6972672E; // ".gri" as stored
constexpr uint32_t kLkgType = 0x676B6C2E; // ".lkg" as stored
constexpr float kHeightLimit = 500.0f;
constexpr uint32_t kLengthWord = 4;


void *AllocateZeroed(uint32_t size) {
    void *block = Mem_Allocate(size);
    std::memset(block, 0, size);
    return block;
}

// The non-fatal engine check of this module: the operation goes on.
void GridAssertion(const char *expression, const char *message) {
    LOG_Printf("GridAssertion failed: GRI_load %s: %s\n", expression, message);
}

// The conversions rely on positive sizes, which GRI_LoadGrid checks before it uses these helpers.
uint32_t BlockCount(const GRI_tdst_Grid *grid) { return uint32_t(grid->w_NbBlocksX) * uint32_t(grid->w_NbBlocksY); }
uint32_t RowCells(const GRI_tdst_Grid *grid) { return uint32_t(grid->w_WindowWidth) * grid->uc_BlockSize; }
uint32_t WindowCells(const GRI_tdst_Grid *grid) { return RowCells(grid) * uint32_t(grid->w_WindowHeight) * grid->uc_BlockSize; }

// The block index in the full grid of the window block, or -1 outside the grid.
int BlockIndex(const GRI_tdst_Grid *grid, int column, int row) {
    // The window can reach past the last block, since GRI_MoveWindow limits just its first block;
    // such window blocks have no index.
    int x = grid->w_WindowX + column, y = grid->w_WindowY + row;
    if (x < 0 || y < 0 || x >= grid->w_NbBlocksX || y >= grid->w_NbBlocksY) return -1;
    return y * grid->w_NbBlocksX + x;
}

// i counts the cells of one block row by row, while the window stores whole rows across all its
// blocks. With blocks of 10 cells, column 1, row 0 and i = 23, the cell is x = 13, y = 2.
uint8_t *Cell(GRI_tdst_Grid *grid, int column, int row, uint32_t i) {
    uint32_t size = grid->uc_BlockSize;
    uint32_t y = uint32_t(row) * size + i / size, x = uint32_t(column) * size + i % size;
    return grid->pc_Cells + y * RowCells(grid) + x;
}

// The packed codes of a block (after its length word), and their size.
const uint8_t *BlockSource(GRI_tdst_Grid *grid, int index, uint32_t *size) {
    // An edited copy was written by GRI_PackBlock, so its length word is taken as it is; the
    // archive's is checked against the data below.
    const uint8_t *block = grid->ppc_EditedBlocks[index];
    uint32_t available = 0;
    if (block) {
        std::memcpy(&available, block, kLengthWord);
    } else {
        int32_t offset = grid->pl_BlockOffsets[index];
        const GRI_tdst_BlockData *data = grid->pst_BlockData;
        // A negative offset marks a block without stored data, which unpacks as empty.
        if (offset < 0) return nullptr;
        // The sum is made in 64 bits so that a large offset cannot wrap round and pass the test.
        if (!data || uint64_t(offset) + kLengthWord > data->ul_Length) {
            LOG_Printf("GRI: block %d offset %d lies past the block data: read as empty\n", index, offset);
            return nullptr;
        }
        block = data->pc_Data + offset;
        std::memcpy(&available, block, kLengthWord);
        if (available > data->ul_Length - uint32_t(offset)) available = data->ul_Length - uint32_t(offset);
    }
    *size = available < kLengthWord ? 0 : available - kLengthWord;
    return block + kLengthWord;
}

// Appends a run of count bytes v.
void PutRun(uint8_t *out, uint32_t *at, uint32_t count, uint8_t v) {
    // Picks the shortest form the value allows. One 0 is the byte 00, ten are CA 00, 200 cells of
    // 0x85 are 80 C8 85, and 300 are 40 2C 01 85 with the low count byte first. Bytes from 0x40 up
    // are codes, so a larger value cannot stand alone and even a single one takes the 0x80 form.
    if (count == 1 && v < 0x40) {
        out[(*at)++] = v;
    } else if (count < 0x40 && count > 1 && v < 0x40) {
        out[(*at)++] = uint8_t(count | 0xC0);
        out[(*at)++] = v;
    } else if (count <= 0xFF) {
        out[(*at)++] = 0x80;
        out[(*at)++] = uint8_t(count);
        out[(*at)++] = v;
    } else {
        out[(*at)++] = 0x40;
        out[(*at)++] = uint8_t(count);
        out[(*at)++] = uint8_t(count >> 8);
        out[(*at)++] = v;
    }
}

void DropEdit(GRI_tdst_Grid *grid, int index) {
    Mem_Free(grid->ppc_EditedBlocks[index]);
    grid->ppc_EditedBlocks[index] = nullptr;
}

void *RefuseGrid(const char *what) {
    LOG_Printf("GRI: grid file refused: %s\n", what);
    return nullptr;
}

} // namespace

// Null means the file could not be read; a file without entries gives an empty list instead.
void *GRI_LoadGridList(uint32_t position) {
    uint32_t length = 0;
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    if (!data) return nullptr;
    auto *list = static_cast<GRI_tdst_GridList *>(AllocateZeroed(sizeof(GRI_tdst_GridList)));
    // An entry is a key and a type, four bytes each; leftover bytes at the end are ignored.
    uint32_t count = length / 8;
    if (!count) return list;
    // Sized for all entries, links included, before any request is made: the addresses of its
    // slots are handed to the loader below, so the array must not move afterwards.
    list->ppst_AllGrids = static_cast<GRI_tdst_Grid **>(AllocateZeroed(count * sizeof(GRI_tdst_Grid *)));
    LOA_tdst_Cursor cursor = LOA_Cursor(data, count * 8);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t key = LOA_ReadULong(&cursor, 0);
        uint32_t type = LOA_ReadULong(&cursor, 0);
        if (!key) continue;
        if (type == kGriType) {
            // The count goes up when the grid is requested, not when it arrives, so users of the
            // list have to expect null entries.
            LOA_AddPendingRef(key, &list->ppst_AllGrids[list->ul_Num++], GRI_LoadGrid, LOA_C_Required);
        } else if (type == kLkgType) {
            // Archive data never stops the game: the link entry is left out.
            GridAssertion("0L", "Grid LINK not supported YET");
        }
    }
    if (!list->ul_Num) {
        Mem_Free(list->ppst_AllGrids);
        list->ppst_AllGrids = nullptr;
    }
    return list;
}

void *GRI_LoadGrid(uint32_t position) {
    LOA_tdst_Cursor cursor = LOA_FileCursor(position);
    LOA_tdst_Cursor *c = &cursor;
    LOA_ReadData(c, nullptr, 8, LOA_C_NotInStream);
    uint32_t dataKey = LOA_ReadULong(c, 0);
    LOA_ReadData(c, nullptr, 8, LOA_C_NotInStream);
    // Filled on the stack and copied once it has passed the checks, so a refused file leaves
    // nothing to free.
    GRI_tdst_Grid header{};
    header.f_Height = LOA_ReadFloat(c, 0);
    header.f_OriginX = LOA_ReadFloat(c, 0);
    header.f_OriginY = LOA_ReadFloat(c, 0);
    header.ul_StoredWord1 = LOA_ReadULong(c, 0);
    header.ul_StoredWord2 = LOA_ReadULong(c, 0);
    header.w_NbBlocksX = int16_t(LOA_ReadUShort(c, 0));
    header.w_NbBlocksY = int16_t(LOA_ReadUShort(c, 0));
    header.w_WindowWidth = int16_t(LOA_ReadUShort(c, 0));
    header.w_WindowHeight = int16_t(LOA_ReadUShort(c, 0));
    header.w_WindowX = int16_t(LOA_ReadUShort(c, 0));
    header.w_WindowY = int16_t(LOA_ReadUShort(c, 0));
    header.uc_BlockSize = LOA_ReadUChar(c, 0);
    LOA_ReadData(c, nullptr, 7, LOA_C_NotInStream);
    // One test covers all the reads above, and it comes before any of the values is used for a
    // size.
    if (c->b_Failed) return RefuseGrid("truncated");
    if (header.w_NbBlocksX <= 0 || header.w_NbBlocksY <= 0 || header.w_WindowWidth <= 0 ||
        header.w_WindowHeight <= 0 || !header.uc_BlockSize)
        return RefuseGrid("a size is not positive");
    // Together with the window position of 0, 0 set below, this makes the first window lie wholly
    // inside the grid.
    if (header.w_WindowWidth > header.w_NbBlocksX || header.w_WindowHeight > header.w_NbBlocksY)
        return RefuseGrid("the window is larger than the grid");
    // Checked before the allocations, so a false block count cannot ask for more offsets than the
    // file holds.
    if (uint64_t(BlockCount(&header)) * 4 > LOA_Remaining(c)) return RefuseGrid("block offsets run past its end");
    // A height out of range becomes 0 rather than the nearest limit: 600 gives 0, not 500.
    if (header.f_Height < -kHeightLimit || header.f_Height > kHeightLimit) header.f_Height = 0.0f;
    // The stored window position is read and dropped; a loaded grid starts at block 0, 0.
    header.w_WindowX = header.w_WindowY = 0;

    // Engine-wide words, cleared by each grid that passes the checks; a refused file leaves them
    // alone.
    GRI_gai_PathOptions[0] = GRI_gai_PathOptions[1] = 0;
    auto *grid = static_cast<GRI_tdst_Grid *>(Mem_Allocate(sizeof(GRI_tdst_Grid)));
    *grid = header;
    uint32_t blocks = BlockCount(grid);
    grid->pl_BlockOffsets = static_cast<int32_t *>(Mem_Allocate(blocks * sizeof(int32_t)));
    for (uint32_t i = 0; i < blocks; ++i) grid->pl_BlockOffsets[i] = int32_t(LOA_ReadULong(c, 0));
    // All null: no block has an edited copy yet.
    grid->ppc_EditedBlocks = static_cast<uint8_t **>(AllocateZeroed(blocks * sizeof(uint8_t *)));
    // The cells stay 0 until GRI_ResetWindow unpacks them, because the block data is just
    // requested below.
    grid->pc_Cells = static_cast<uint8_t *>(AllocateZeroed(WindowCells(grid)));
    // Zero is also the untouched state that the path search expects of every item.
    grid->pst_PathItems =
        static_cast<GRI_tdst_PathItem *>(AllocateZeroed(WindowCells(grid) * sizeof(GRI_tdst_PathItem)));
    grid->pst_BlockData = nullptr;
    // Each grid reads its own copy: two grids naming one file would free it twice.
    if (dataKey && dataKey != 0xFFFFFFFF)
        LOA_AddPendingRef(dataKey, &grid->pst_BlockData, GRI_LoadGridData, LOA_C_Required | LOA_C_KeepUnrecorded);
    return grid;
}

void *GRI_LoadGridData(uint32_t position) {
    uint32_t length = 0;
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    // The record and its bytes share one allocation, with pc_Data pointing right behind the
    // record, so freeing the record frees both. An unreadable file still gives a record, with
    // length 0.
    auto *record = static_cast<GRI_tdst_BlockData *>(Mem_Allocate(sizeof(GRI_tdst_BlockData) + length));
    record->ul_Length = data ? length : 0;
    record->pc_Data = reinterpret_cast<uint8_t *>(record + 1);
    if (record->ul_Length) std::memcpy(record->pc_Data, data, length);
    if (!BIG_gb_SwapBytes) return record;
    // Big-endian archives: each length word and each 16-bit count of a 0x40 code.
    uint8_t *p = record->pc_Data, *end = p + record->ul_Length;
    // Walks the blocks one after another from the start of the data, without using the offsets of
    // a grid.
    while (end - p >= 4) {
        uint32_t blockLength = BIG_Swap32(BIG_Get32(p));
        std::memcpy(p, &blockLength, 4);
        // A length that cannot be right makes the rest of the data count as one block, which also
        // ends the loop.
        uint8_t *blockEnd = blockLength < 4 || blockLength > uint32_t(end - p) ? end : p + blockLength;
        for (p += 4; p < blockEnd;) {
            uint8_t code = *p++;
            // Only the codes 0x40 to 0x7F carry a 16-bit count: 40 01 2C 85 becomes 40 2C 01 85, a
            // run of 300. The other codes are stepped over with their operands so that no value
            // byte is mistaken for a code.
            if (code >= 0x40 && code < 0x80 && blockEnd - p >= 3) {
                std::swap(p[0], p[1]);
                p += 3;
            } else if (code >= 0x80) {
                p += code < 0xC0 ? 2 : 1;
            }
        }
        // A code cut off at the end can carry p past the block; this brings it back to the next
        // one.
        p = blockEnd;
    }
    return record;
}

void GRI_UnpackBlock(GRI_tdst_Grid *grid, int column, int row) {
    int index = BlockIndex(grid, column, row);
    if (index < 0) return;
    const uint32_t cells = uint32_t(grid->uc_BlockSize) * grid->uc_BlockSize;
    uint32_t size = 0;
    const uint8_t *p = BlockSource(grid, index, &size);
    const uint8_t *end = p ? p + size : nullptr;
    uint32_t i = 0;
    while (p && p < end && i < cells) {
        uint8_t code = *p++;
        uint32_t count = 1;
        uint8_t value = code;
        if (code >= 0x40) {
            uint32_t extra = code < 0x80 ? 3 : code < 0xC0 ? 2 : 1;
            // A code whose operands are cut off ends the block; the cells not yet written are
            // cleared below.
            if (uint32_t(end - p) < extra) break;
            count = code < 0x80 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 : code < 0xC0 ? p[0] : code & 0x3Fu;
            // In each of the three forms the value is the last operand byte.
            value = p[extra - 1];
            p += extra;
        }
        // Stored values become locked, which is how later additions and packing tell them from
        // values set at run time. Zero stays unlocked and can be written.
        uint8_t cell = value ? uint8_t(value | GRI_C_Locked) : 0;
        // A run longer than the block is cut at its last cell and does not spill into the
        // neighbouring block.
        for (; count && i < cells; --count, ++i) *Cell(grid, column, row, i) = cell;
    }
    for (; i < cells; ++i) *Cell(grid, column, row, i) = 0;
}

// Returns a block the caller owns, or null with length 0 when no locked value is left. It also
// changes the window: unlocked cells are set to 0 as it goes, so the window has to be unpacked
// again or given up afterwards.
uint8_t *GRI_PackBlock(GRI_tdst_Grid *grid, int column, int row, uint32_t *length) {
    const uint32_t cells = uint32_t(grid->uc_BlockSize) * grid->uc_BlockSize;
    bool empty = true;
    for (uint32_t i = 0; i < cells; ++i) {
        uint8_t *cell = Cell(grid, column, row, i);
        // A lock without a value counts as empty too, since unpacking could not give it back: a 0
        // is stored unlocked.
        if (!(*cell & GRI_C_Locked) || *cell == GRI_C_Locked) *cell = 0;
        empty &= *cell == 0;
    }
    *length = 0;
    if (empty) return nullptr;
    // At most four bytes a cell, and the length word.
    auto *scratch = static_cast<uint8_t *>(Mem_Allocate(kLengthWord + cells * 4));
    uint32_t at = kLengthWord;
    for (uint32_t i = 0; i < cells;) {
        uint8_t v = *Cell(grid, column, row, i);
        // The limit is the largest count the 16-bit form can hold; a longer run continues in a new
        // code.
        uint32_t run = 1;
        while (i + run < cells && run < 0xFFFF && *Cell(grid, column, row, i + run) == v) ++run;
        PutRun(scratch, &at, run, v);
        i += run;
    }
    // The length includes these four bytes, as BlockSource expects when it reads the copy back.
    std::memcpy(scratch, &at, kLengthWord);
    auto *packed = static_cast<uint8_t *>(Mem_Allocate(at));
    std::memcpy(packed, scratch, at);
    Mem_Free(scratch);
    *length = at;
    return packed;
}

void GRI_UnpackWindow(GRI_tdst_Grid *grid) {
    for (int row = 0; row < grid->w_WindowHeight; ++row)
        for (int column = 0; column < grid->w_WindowWidth; ++column) GRI_UnpackBlock(grid, column, row);
}

// Has to run while w_WindowX and w_WindowY still hold the old position, because it reads the cells
// through them. newX and newY are in blocks.
void GRI_StoreWindow(GRI_tdst_Grid *grid, int newX, int newY) {
    for (int row = 0; row < grid->w_WindowHeight; ++row)
        for (int column = 0; column < grid->w_WindowWidth; ++column) {
            int index = BlockIndex(grid, column, row);
            if (index < 0) continue;
            int x = grid->w_WindowX + column, y = grid->w_WindowY + row;
            // Only blocks that are also in the new window are packed. Moving a window 3 blocks
            // wide from x = 4 to x = 5 keeps columns 5 and 6; column 4 loses its edited copy and
            // comes from the archive data next time.
            bool stays = x >= newX && x < newX + grid->w_WindowWidth && y >= newY && y < newY + grid->w_WindowHeight;
            uint32_t length = 0;
            uint8_t *packed = stays ? GRI_PackBlock(grid, column, row, &length) : nullptr;
            uint8_t *&edited = grid->ppc_EditedBlocks[index];
            uint32_t previous = 0;
            if (edited) std::memcpy(&previous, edited, kLengthWord);
            // A copy of equal length is overwritten where it lies, which saves replacing the
            // allocation.
            if (packed && edited && previous == length) {
                std::memcpy(edited, packed, length);
                Mem_Free(packed);
                continue;
            }
            // edited refers to the slot itself, so the old copy must go before the new pointer is
            // stored, or it would be lost.
            DropEdit(grid, index);
            edited = packed;
        }
}

void GRI_MoveWindow(GRI_tdst_Grid *grid, int cellX, int cellY) {
    int size = grid->uc_BlockSize;
    // Centres the window on the block of the cell: cell 57 with blocks of 10 and a window 3 wide
    // gives 5 - 1 = 4.
    int x = cellX / size - grid->w_WindowWidth / 2, y = cellY / size - grid->w_WindowHeight / 2;
    x = x < 0 ? 0 : x >= grid->w_NbBlocksX ? grid->w_NbBlocksX - 1 : x;
    y = y < 0 ? 0 : y >= grid->w_NbBlocksY ? grid->w_NbBlocksY - 1 : y;
    // Without a change of block nothing is repacked, so unlocked values in the window stay.
    if (x == grid->w_WindowX && y == grid->w_WindowY) return;
    GRI_StoreWindow(grid, x, y);
    grid->w_WindowX = int16_t(x);
    grid->w_WindowY = int16_t(y);
    GRI_UnpackWindow(grid);
}

// Returns the grid to its archive state: edited copies and run-time values are dropped and the
// window goes back to block 0, 0. The block data must have arrived, or the blocks read as empty.
void GRI_ResetWindow(GRI_tdst_Grid *grid) {
    if (!grid) return;
    for (uint32_t i = 0; i < BlockCount(grid); ++i) DropEdit(grid, int(i));
    grid->w_WindowX = grid->w_WindowY = 0;
    GRI_UnpackWindow(grid);
}

// Frees what the grid owns, its block data included, but does not take it out of
// GRID_gapst_AllGrids. The grid itself goes last, since the block count and the pointers are read
// from it.
void GRI_FreeGrid(GRI_tdst_Grid *grid) {
    if (!grid) return;
    for (uint32_t i = 0; i < BlockCount(grid); ++i) Mem_Free(grid->ppc_EditedBlocks[i]);
    if (grid->pst_BlockData) LOA_DeleteAddress(grid->pst_BlockData);
    Mem_Free(grid->pst_BlockData);
    Mem_Free(grid->pl_BlockOffsets);
    Mem_Free(grid->ppc_EditedBlocks);
    Mem_Free(grid->pc_Cells);
    Mem_Free(grid->pst_PathItems);
    LOA_DeleteAddress(grid);
    Mem_Free(grid);
}

void GRI_AddWorldGrids(GRI_tdst_GridList *list) {
    for (uint32_t i = 0; list && i < list->ul_Num; ++i) {
        GRI_tdst_Grid *grid = list->ppst_AllGrids[i];
        // A grid that was requested but refused leaves a null entry; the others are still added.
        if (!grid) {
            GridAssertion("_pst_Grids->ppst_AllGrids[i]", "Not a real Grid to add");
            continue;
        }
        if (GRID_guc_AllGrids_Count >= GRI_C_MaxGrids) {
            GridAssertion("GRID_guc_AllGrids_Count < 100", "Grid Out of Bound");
            continue;
        }
        GRID_gapst_AllGrids[GRID_guc_AllGrids_Count++] = grid;
        // Fills the window for the first time, which is why this must wait until the block data is
        // loaded.
        GRI_ResetWindow(grid);
    }
}

// The last entry takes the freed place, so the table order changes, and with it possibly the first
// grid that GRI_GetGridAtPos falls back on. A grid not in the table is left alone, even with free
// set.
void GRI_RemoveGrid(GRI_tdst_Grid *grid, int free) {
    if (!GRID_guc_AllGrids_Count) {
        GridAssertion("GRID_guc_AllGrids_Count > 0", "Grid Out of Bound");
        return;
    }
    for (int i = 0; i < GRID_guc_AllGrids_Count; ++i) {
        if (GRID_gapst_AllGrids[i] != grid) continue;
        int last = --GRID_guc_AllGrids_Count;
        if (free) GRI_FreeGrid(grid);
        GRID_gapst_AllGrids[i] = GRID_gapst_AllGrids[last];
        // Also right when the removed grid was the last one: it is copied onto itself and then
        // cleared.
        GRID_gapst_AllGrids[last] = nullptr;
        return;
    }
}

void GRI_FreeGridList(GRI_tdst_GridList **slot) {
    GRI_tdst_GridList *list = *slot;
    if (!list) return;
    for (uint32_t i = 0; i < list->ul_Num; ++i) {
        GRI_tdst_Grid *grid = list->ppst_AllGrids[i];
        if (!grid) continue;
        bool entered = false;
        // The table has to be searched first because GRI_RemoveGrid frees nothing for a grid it
        // does not find.
        for (int j = 0; j < GRID_guc_AllGrids_Count; ++j) entered |= GRID_gapst_AllGrids[j] == grid;
        if (entered) GRI_RemoveGrid(grid, 1);
        else GRI_FreeGrid(grid);
    }
    Mem_Free(list->ppst_AllGrids);
    LOA_DeleteAddress(list);
    Mem_Free(list);
    *slot = nullptr;
}

// Unlike GRI_FreeGridList it keeps the list record: the world still points to it, now with no
// array and a count of 0.
void GRI_ClearWorldGridList(WOR_tdst_World *world) {
    if (!world || !world->pst_AllGrids) {
        GridAssertion("pst_World && pst_World->pst_AllGrids", "Invalid Group Grid");
        return;
    }
    GRI_tdst_GridList *list = world->pst_AllGrids;
    for (uint32_t i = 0; i < list->ul_Num; ++i) GRI_FreeGrid(list->ppst_AllGrids[i]);
    Mem_Free(list->ppst_AllGrids);
    list->ppst_AllGrids = nullptr;
    list->ul_Num = 0;
}

// A missing world or list simply means there is nothing to reset.
void GRI_ResetWorldGrids(WOR_tdst_World *world) {
    GRI_tdst_GridList *list = world ? world->pst_AllGrids : nullptr;
    for (uint32_t i = 0; list && i < list->ul_Num; ++i) GRI_ResetWindow(list->ppst_AllGrids[i]);
}
