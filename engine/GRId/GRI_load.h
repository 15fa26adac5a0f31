// Grids: flat maps of one-unit cells laid over part of a world at a height,
// for path finding and for marking occupied or forbidden ground.
//
// The full grid is held packed, block by block (block data from the archive,
// and an edited packed copy per block that replaces it); only a window of
// blocks is unpacked into one byte per cell. A cell byte: bits 0-5 its value
// (32 and above block the way), bit 7 locks it (values from the file or
// written as persistent); moving the window packs back the locked cells of
// the blocks that stay and forgets the others.
//
// A world owns its grid list (pst_AllGrids); every grid of a loaded world is
// also in one engine-wide table of at most 100. Loading runs on the thread
// running the key loader (main or world loader, never both); the rest on the
// main thread.
//
// Bad data never reaches outside a buffer: a grid whose sizes are not
// positive, whose window is larger than the grid, or whose offsets run past
// its file is refused with a logged error; an offset past the block data
// reads as no data (logged), a packed block stops at its length and at its
// block's last cell.
//
// A ".lkg" entry of a grid list (a grid link) is logged ("Grid LINK not
// supported YET") and left out. Each grid reads its own copy of its block
// data. Queries and path searches are in GRI_compute.h (bench_path times
// them); tools/datakit's grid_writer, with its run packer, writes the stored
// forms.
#pragma once

#include <cstdint>

struct WOR_tdst_World;

constexpr int GRI_C_MaxGrids = 100;
constexpr uint8_t GRI_C_Locked = 0x80;

// Per window cell, for the path search (GRI_compute.h): states 0 untouched, 1 closed, 2 open.
struct GRI_tdst_PathItem {
    float f_Cost;
    int16_t w_ParentX; // -1 for the start
    int16_t w_ParentY;
    uint8_t uc_State;
};

// The packed blocks of a grid file: a length, then the bytes.
struct GRI_tdst_BlockData {
    uint32_t ul_Length;
    uint8_t *pc_Data;
};

struct GRI_tdst_Grid {
    int32_t *pl_BlockOffsets;       // blocks x * blocks y, -1: no data
    uint8_t **ppc_EditedBlocks;     // blocks x * blocks y packed copies (length word first), or null
    GRI_tdst_BlockData *pst_BlockData;
    uint8_t *pc_Cells;              // window width * block size per row, window height * block size rows
    GRI_tdst_PathItem *pst_PathItems;
    float f_OriginX;
    float f_OriginY;
    float f_Height;
    uint32_t ul_StoredWord1;
    uint32_t ul_StoredWord2;
    int16_t w_NbBlocksX;
    int16_t w_NbBlocksY;
    int16_t w_WindowWidth;
    int16_t w_WindowHeight;
    int16_t w_WindowX;
    int16_t w_WindowY;
    uint8_t uc_BlockSize;
};

struct GRI_tdst_GridList {
    GRI_tdst_Grid **ppst_AllGrids;
    uint32_t ul_Num;
};

extern GRI_tdst_Grid *GRID_gapst_AllGrids[GRI_C_MaxGrids];
extern uint8_t GRID_guc_AllGrids_Count;
// The two path-search option words the scripts set; a grid load and the
// preparation of a world for play clear them.
extern uint32_t GRI_gai_PathOptions[2];

// Key-loader callbacks.
void *GRI_LoadGridList(uint32_t position);
void *GRI_LoadGrid(uint32_t position);
void *GRI_LoadGridData(uint32_t position);

// Enters the list's grids in the engine-wide table with their window at (0, 0).
void GRI_AddWorldGrids(GRI_tdst_GridList *list);
void GRI_RemoveGrid(GRI_tdst_Grid *grid, int free);
// Removes and frees every grid of the list, then the list; the slot becomes null.
void GRI_FreeGridList(GRI_tdst_GridList **slot);
// Frees the grids of the world's list (they were never entered) and its array; count 0.
void GRI_ClearWorldGridList(WOR_tdst_World *world);
void GRI_FreeGrid(GRI_tdst_Grid *grid);
// Drops every edit, puts the window at block (0, 0) and unpacks it.
void GRI_ResetWindow(GRI_tdst_Grid *grid);
// Name map: GRI_CenterWindow = GRI_MoveWindow.
// Centres the window on the cell (grid cell coordinates).
void GRI_MoveWindow(GRI_tdst_Grid *grid, int cellX, int cellY);
// Packs the window block (column, row): a copy with its length word first, and
// the length (0 and null for a block that is one run of 0).
uint8_t *GRI_PackBlock(GRI_tdst_Grid *grid, int column, int row, uint32_t *length);
void GRI_UnpackBlock(GRI_tdst_Grid *grid, int column, int row);
void GRI_UnpackWindow(GRI_tdst_Grid *grid);
// Packs back the window's blocks that stay in the window at (newX, newY); drops the others' edits.
void GRI_StoreWindow(GRI_tdst_Grid *grid, int newX, int newY);
// Every grid of the world: GRI_ResetWindow.
void GRI_ResetWorldGrids(WOR_tdst_World *world);
