// Grids: the packed block form, the window, the engine-wide table and the
// files read through the key loader.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "base/memory/allocator.h"
#include "ai/ai.h"
#include "engine/GRId/GRI_compute.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/GRId/GRI_load.h"
#include "engine/WORld/WORstruct.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/sdk/big_test_support.h"
#include "tests/engine/gri_grid_fixture.h"
#include "tools/datakit/grid_writer.h"

namespace {

using Cells = std::vector<uint8_t>;
// A step from a cell to one of its neighbours, used to wall in a target cell.
struct Offset8 {
    int dx, dy;
};


// Nine cells make a block here: five of 3, two of 7 and two zeros fill it exactly. Unpacking adds
// the lock bit 0x80, so 3 comes back as 0x83 and 7 as 0x87, while 0 stays 0.
TEST(GridBlocks, runsUnpackIntoLockedValuesAndAnAbsentBlockIntoZeros) {
    MemoryGrid g(2, 1, 2, 1, 3, {});
    // Block 0 gets the codes by hand: five cells of 3 (0xC5 0x03), two of 7 (0x82 0x02 0x07).
    const uint8_t packed[] = {12, 0, 0, 0, 0xC5, 0x03, 0x82, 0x02, 0x07, 0x00, 0x00, 0x00};
    // The slot gets a heap copy because the local array is destroyed before g, whose destructor
    // still has the grid to free.
    auto *edited = static_cast<uint8_t *>(Mem_AllocZeroed(sizeof packed));
    std::memcpy(edited, packed, sizeof packed);
    g.grid->ppc_EditedBlocks[0] = edited;
    // Both blocks are filled with a value that neither expects, so the zeros checked below must
    // have been written by the unpack and cannot be left from the zeroed allocation.
    std::memset(g.grid->pc_Cells, 0x55, 18);
    GRI_UnpackWindow(g.grid);
    EXPECT_EQ(g.Block(0, 0), (Cells{0x83, 0x83, 0x83, 0x83, 0x83, 0x87, 0x87, 0, 0}));
    EXPECT_EQ(g.Block(1, 0), Cells(9, 0)) << "offset -1: zeros";
}

TEST(GridBlocks, packingAndUnpackingRoundTripLockedCellsAndClearUnlockedOnes) {
    // The fixed seed gives the same cells on each run, so a failure can be repeated.
    std::mt19937 random(7);
    Cells cells(64);
    for (uint8_t &cell : cells) {
        uint32_t r = random();
        // About a quarter of the cells are 0. The others take a value of 0 to 63, which leaves bit
        // 0x40 clear, and about half of those also get the lock bit.
        cell = (r & 3) == 0 ? 0 : uint8_t((r >> 8) % 64) | ((r & 4) ? 0x80 : 0);
    }
    cells[10] = 0x80; // a locked 0: transient
    std::fill(cells.begin() + 20, cells.begin() + 60, 0x85); // a long run
    MemoryGrid g(1, 1, 1, 1, 8, {});
    // The window is a single block of 8 cells, so cell i of the block is also byte i of pc_Cells.
    // The loops that index pc_Cells directly rely on this.
    for (int i = 0; i < 64; ++i) g.At(i % 8, i / 8) = cells[i];
    uint32_t length = 0;
    // Packing has two results: the packed bytes, and a window block stripped of all that was not
    // packed. Both are checked below.
    uint8_t *packed = GRI_PackBlock(g.grid, 0, 0, &length);
    ASSERT_NE(packed, nullptr);
    uint32_t stored;
    // The first four bytes hold the length of the whole packed block, these four included.
    std::memcpy(&stored, packed, 4);
    EXPECT_EQ(stored, length);
    Cells expected = cells;
    for (uint8_t &cell : expected)
        if (!(cell & 0x80) || cell == 0x80) cell = 0;
    EXPECT_EQ(g.Block(0, 0), expected) << "transient values cleared in the window";
    EXPECT_EQ(datakit::PackGridBlock(expected), Cells(packed, packed + length)) << "the data kit packs the same";
    g.grid->ppc_EditedBlocks[0] = packed;
    // The window is overwritten so that the cells compared next can only come from the packed
    // bytes.
    std::memset(g.grid->pc_Cells, 0x33, 64);
    GRI_UnpackWindow(g.grid);
    EXPECT_EQ(g.Block(0, 0), expected);
    // Clearing bit 0x80 leaves the values but unlocks every cell, so a null result and a length of
    // 0 are expected even though many cells are not zero.
    for (int i = 0; i < 64; ++i) g.grid->pc_Cells[i] &= 0x7F;
    EXPECT_EQ(GRI_PackBlock(g.grid, 0, 0, &length), nullptr) << "nothing locked packs to nothing";
    EXPECT_EQ(length, 0u);
}

TEST(GridBlocks, aRunStopsAtTheBlocksLastCellAndAnOffsetPastTheDataReadsAsEmpty) {
    // The file data gives block 0 four cells of 5. Reading 0x89 there later shows that an edited
    // block is used in place of the file's own.
    MemoryGrid g(2, 1, 2, 1, 2, {Cells(4, 5)});
    const uint8_t overlong[] = {8, 0, 0, 0, 0x40, 0xFF, 0xFF, 0x09};
    auto *edited = static_cast<uint8_t *>(Mem_AllocZeroed(sizeof overlong));
    std::memcpy(edited, overlong, sizeof overlong);
    g.grid->ppc_EditedBlocks[0] = edited;
    // One packed block of four cells takes far fewer than 1000 bytes, so this offset points beyond
    // the data and must give zeros, just as -1 does.
    g.grid->pl_BlockOffsets[1] = 1000;
    GRI_UnpackWindow(g.grid);
    EXPECT_EQ(g.Block(0, 0), Cells(4, 0x89));
    EXPECT_EQ(g.Block(1, 0), Cells(4, 0));
}

TEST(GridWindow, aMoveKeepsTheLockedCellsOfStayingBlocksAndDropsTheEditsOfLeavingOnes) {
    // Four blocks in a row, a window of two.
    MemoryGrid g(4, 1, 2, 1, 2, {Cells(4, 1), Cells(4, 2), Cells(4, 3), Cells(4, 4)});
    // The window is 4 cells wide and 2 high, so x 0 and 1 belong to its first block and x 2 and 3
    // to its second.
    g.At(0, 0) = 0x91; // block 0: locked edit, leaves the window
    g.At(2, 0) = 0x92; // block 1: locked edit, stays
    g.At(3, 0) = 0x12; // block 1: unlocked, lost
    // The position is given in cells: 5 / 2 is block 2, and half the window's width before it is
    // block 1. Blocks that stay are packed into ppc_EditedBlocks and unpacked at their new place,
    // which is why the unlocked 0x12 becomes 0 and not the file's 2.
    GRI_MoveWindow(g.grid, 5, 0); // centre on block 2: window at blocks 1 and 2
    EXPECT_EQ(g.grid->w_WindowX, 1);
    EXPECT_EQ(g.grid->ppc_EditedBlocks[0], nullptr) << "block 0 left: its edit is dropped";
    ASSERT_NE(g.grid->ppc_EditedBlocks[1], nullptr);
    EXPECT_EQ(g.Block(0, 0), (Cells{0x92, 0, 0x82, 0x82})) << "block 1 kept its locked cell";
    EXPECT_EQ(g.Block(1, 0), Cells(4, 0x83));
    // Cell 1 lies in block 0, and centring there would start the window at block -1, so it is held
    // at block 0. Block 1 stays in view and keeps its edit through a second move.
    GRI_MoveWindow(g.grid, 1, 0);
    EXPECT_EQ(g.Block(0, 0), Cells(4, 0x81)) << "block 0 from its file data again";
    EXPECT_EQ(g.Block(1, 0), (Cells{0x92, 0, 0x82, 0x82}));
    GRI_ResetWindow(g.grid);
    EXPECT_EQ(g.Block(1, 0), Cells(4, 0x82)) << "a reset drops every edit";
}

TEST(GridTable, theHundredAndFirstGridIsNotAdded) {
    std::vector<GRI_tdst_Grid *> grids;
    std::vector<std::unique_ptr<MemoryGrid>> owners;
    for (int i = 0; i < GRI_C_MaxGrids + 1; ++i) {
        // The empty list needs its type spelled out, since make_unique cannot deduce an argument
        // from bare braces. The owners free the grids at the end of the test, so the engine-wide
        // table must be empty by then.
        owners.push_back(std::make_unique<MemoryGrid>(1, 1, 1, 1, 1, std::vector<Cells>{}));
        grids.push_back(owners.back()->grid);
    }
    GRI_tdst_GridList list{grids.data(), uint32_t(grids.size())};
    GRI_AddWorldGrids(&list);
    EXPECT_EQ(GRID_guc_AllGrids_Count, GRI_C_MaxGrids);
    EXPECT_EQ(GRID_gapst_AllGrids[0], grids[0]);
    GRI_RemoveGrid(grids[0], 0);
    EXPECT_EQ(GRID_guc_AllGrids_Count, GRI_C_MaxGrids - 1);
    EXPECT_EQ(GRID_gapst_AllGrids[0], grids[GRI_C_MaxGrids - 1]) << "the last took its place";
    // This also asks for grids[0], already removed, and for the last grid, which was never added.
    // Removing a grid that is not in the table must leave the others alone.
    for (GRI_tdst_Grid *grid : grids) GRI_RemoveGrid(grid, 0);
    EXPECT_EQ(GRID_guc_AllGrids_Count, 0);
}

constexpr uint32_t kList = 0x0E000001, kGrid = 0x0E000002, kHigh = 0x0E000003, kData = 0x0E000004,
                   kLink = 0x0E000005, kBad = 0x0E000006;

class GridFileTest : public bigtest::KeyLoaderArchiveTest {};

TEST_F(GridFileTest, aListLoadsItsGridsSkippingLinkEntriesAndBadGrids) {
    datakit::ArchiveWriter writer;
    std::vector<int32_t> offsets;
    // This call fills the offsets that both grid files carry, so it has to come before they are
    // copied into the grid.
    writer.AddFile(kData, datakit::WriteGridBlockData({Cells(4, 1), {}}, &offsets));
    datakit::GridFile grid;
    grid.dataKey = kData;
    grid.blocksX = 2;
    grid.windowWidth = 1;
    grid.blockSize = 2;
    grid.height = 600.0f;
    grid.originX = 10;
    grid.offsets = offsets;
    // The same description is written twice, first with height 600 and then with 3, so the two
    // grids differ in height alone.
    writer.AddFile(kHigh, datakit::WriteGrid(grid));
    grid.height = 3.0f;
    writer.AddFile(kGrid, datakit::WriteGrid(grid));
    datakit::GridFile bad = grid;
    bad.windowWidth = 3; // wider than the grid
    writer.AddFile(kBad, datakit::WriteGrid(bad));
    writer.AddFile(kLink, {1, 2, 3});
    writer.AddFile(kList, datakit::WriteGridList(
                              {{kLink, ".lkg"}, {kHigh, ".gri"}, {0, ".gri"}, {kGrid, ".xyz"}, {kGrid, ".gri"}, {kBad, ".gri"}}));
    Open(writer);
    WOR_tdst_World world{};
    // The reference names the pointer to fill and the function that loads it. The pointer is
    // checked only after LOA_Resolve has run.
    LOA_AddPendingRef(kList, &world.pst_AllGrids, GRI_LoadGridList, LOA_C_Required);
    LOA_Resolve();
    ASSERT_NE(world.pst_AllGrids, nullptr);
    ASSERT_EQ(world.pst_AllGrids->ul_Num, 3u) << "the link entry, key 0 and another type are left out";
    GRI_tdst_Grid *high = world.pst_AllGrids->ppst_AllGrids[0];
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->f_Height, 0.0f) << "600 reads as 0";
    EXPECT_EQ(world.pst_AllGrids->ppst_AllGrids[1]->f_Height, 3.0f);
    // A refused grid keeps its place in the list as a null pointer, so the list counts three while
    // the table gets two. Code that walks the list has to expect nulls.
    EXPECT_EQ(world.pst_AllGrids->ppst_AllGrids[2], nullptr) << "a window wider than the grid is refused";
    EXPECT_EQ(high->f_OriginX, 10.0f);
    GRI_AddWorldGrids(world.pst_AllGrids);
    EXPECT_EQ(GRID_guc_AllGrids_Count, 2) << "the refused grid is reported, not added";
    EXPECT_EQ(high->pc_Cells[0], 0x81);
    // Freeing the list also takes its grids out of the engine-wide table and clears the caller's
    // pointer.
    GRI_FreeGridList(&world.pst_AllGrids);
    EXPECT_EQ(world.pst_AllGrids, nullptr);
    EXPECT_EQ(GRID_guc_AllGrids_Count, 0);
}

// Queries on a grid at origin (10, 20) of 4 x 4 blocks of 8 cells, its window the first 2 x 2 blocks.
struct QueryGrid : MemoryGrid {
    QueryGrid() : MemoryGrid(4, 4, 2, 2, 8, {}) {
        grid->f_OriginX = 10;
        grid->f_OriginY = 20;
    }
    // Hides the base's Block(column, row), which takes the same argument types but returns a
    // block's cells. On a QueryGrid the call blocks one window cell and replaces its whole byte.
    void Block(int x, int y) { At(x, y) = GRI_C_Blocked; }
};

TEST(GridQueries, positionsMapToCellsAndWindowCells) {
    QueryGrid g;
    struct Case {
        float x, y;
        int cx, cy;
        bool inside, inWindow;
    } cases[] = {
        {10.0f, 20.0f, 0, 0, true, true},   {41.9f, 20.0f, 31, 0, true, false},
        {42.0f, 20.0f, 32, 0, true, false}, {42.1f, 20.0f, 31, 0, false, false},
        {9.99f, 25.0f, 0, 5, false, true},  {25.5f, 35.9f, 15, 15, true, true},
    };
    // The grid spans x from 10 to 42. At 41.9 the cell is 31; 42 itself still counts as inside and
    // gives 32; 42.1 is outside and is clamped to 31. At 9.99 the position is outside, yet its
    // clamped cell 0 lies in the window.
    for (const Case &c : cases) {
        MATH_tdst_Vector p{c.x, c.y, 0};
        int cx, cy;
        EXPECT_EQ(GRI_PosToCell(g.grid, &p, &cx, &cy), c.inside) << c.x;
        EXPECT_EQ(cx, c.cx) << c.x;
        EXPECT_EQ(cy, c.cy) << c.x;
        // The call rewrites cx and cy as window cells, so the grid cells must be compared before
        // it.
        EXPECT_EQ(GRI_CellToWindow(g.grid, &cx, &cy), c.inWindow) << c.x;
        EXPECT_TRUE(cx >= 0 && cx < 16 && cy >= 0 && cy < 16) << "clamped into the window";
    }
}

TEST(GridQueries, additionsClampLeaveLockedCellsAndValue32Alone) {
    QueryGrid g;
    MATH_tdst_Vector p{10.5f, 20.5f, 0};
    struct Case {
        uint8_t cell;
        int add;
        uint32_t options;
        uint8_t after;
    } cases[] = {
        {60, 5, 0, 63}, {3, -5, 0, 0}, {0x40 | 3, 2, 0, 0x40 | 5}, {0x85, 5, 0, 0x85}, {0, -1, 0, 0},
        {32, -1, 0, 32}, {32, -1, GRI_C_OptionTouch32, 31}, {32, 1, GRI_C_OptionTouch32, 32},
    };
    // The sum stays within 0 to 63 and bit 0x40 is carried over: 0x43 plus 2 gives 0x45. A cell of
    // 32 moves only with the option set, and then -1 gives 31 while +1 still leaves 32. The result
    // is 1 even where the byte stays as it was.
    for (const Case &c : cases) {
        g.At(0, 0) = c.cell;
        GRI_gul_Flags = c.options;
        EXPECT_EQ(GRI_AddCellAtPos(g.grid, &p, c.add), 1);
        EXPECT_EQ(g.At(0, 0), c.after) << int(c.cell) << " + " << c.add;
    }
    // The flags are global, so they are put back before the checks below and for later tests.
    GRI_gul_Flags = 0;
    g.At(0, 0) = 0x85;
    GRI_SetCellAtPos(g.grid, &p, 7);
    EXPECT_EQ(g.At(0, 0), 0x85) << "a locked cell keeps its byte";
    // Reading drops the lock bit: 0x85 gives 5.
    EXPECT_EQ(GRI_GetCellAtPos(g.grid, &p), 5);
}

TEST(GridQueries, theGridUnderAPositionIsTheNearestInHeightThenInThePlane) {
    QueryGrid low, high;
    high.grid->f_Height = 3.0f;
    // With 4 blocks a side the points are (110, 120) for low and (105, 115) for high. From (20,
    // 30) they lie 90 and 85 away on each axis, so high wins once the heights tie at 1.5.
    high.grid->f_OriginX = 5; // its point at origin + 25 x blocks lies nearer to (20, 30)
    high.grid->f_OriginY = 15;
    GRI_tdst_Grid *grids[] = {low.grid, high.grid};
    GRI_tdst_GridList list{grids, 2};
    GRI_AddWorldGrids(&list);
    MATH_tdst_Vector p{20, 30, 1.0f};
    EXPECT_EQ(GRI_GetGridAtPos(&p), low.grid);
    p.z = 1.5f;
    EXPECT_EQ(GRI_GetGridAtPos(&p), high.grid) << "tie in height: nearer in the plane";
    p = {1000, 1000, 0};
    EXPECT_EQ(GRI_GetGridAtPos(&p), low.grid) << "none under it: the first";
    // The table holds plain pointers to grids that die with this test, so both are removed. The
    // empty table then gives null.
    GRI_RemoveGrid(low.grid, 0);
    GRI_RemoveGrid(high.grid, 0);
    EXPECT_EQ(GRI_GetGridAtPos(&p), nullptr);
}

TEST(GridQueries, rectanglesBelow200CellsAreMarked) {
    QueryGrid g;
    // Both corner cells count. From 10 to 23.5 is cells 0 to 13, so 14 x 14 = 196 is accepted,
    // while 20 x 10 = 200 is already too many.
    MATH_tdst_Vector a{10, 20, 0}, b{23.5f, 33.5f, 0}, c{10, 20, 0}, d{29.5f, 29.5f, 0};
    EXPECT_EQ(GRI_AddRect(g.grid, &a, &b, 1), 1);
    int marked = 0;
    for (int i = 0; i < 256; ++i) marked += g.grid->pc_Cells[i] == 1;
    EXPECT_EQ(marked, 14 * 14);
    EXPECT_EQ(GRI_AddRect(g.grid, &c, &d, 1), 0) << "20 x 10 cells";
    // Column 15 lies outside the first rectangle but inside the second, so a 0 here shows that a
    // refused rectangle marks nothing.
    EXPECT_EQ(g.At(15, 0), 0);
}

TEST(GridQueries, snapsAndClearanceReadTheBlockedBit) {
    QueryGrid g;
    g.Block(5, 5);
    g.Block(4, 5);
    // This lies in cell (5, 5), which is blocked. The free cell found is (4, 4), and the position
    // moves to its centre.
    MATH_tdst_Vector p{15.2f, 25.7f, 9};
    EXPECT_EQ(GRI_SnapToFreeCell(g.grid, &p), 1);
    EXPECT_FLOAT_EQ(p.x, 14.5f) << "(-1, 0) is blocked, (-1, -1) is the first free";
    EXPECT_FLOAT_EQ(p.y, 24.5f);
    MATH_tdst_Vector points[3] = {{15.5f, 26.5f, 0}, {11.5f, 30.5f, 0}, {13.5f, 23.5f, 0}};
    // The result is how many leading points remain once the clear ones are taken off the end: 1
    // here, 0 when all are clear, and 3 when not even the last can be taken.
    EXPECT_EQ(GRI_ClearPrefix(g.grid, g.grid, points, 3), 1) << "the last two are clear, the first touches a blocked cell";
    QueryGrid elsewhere;
    elsewhere.grid->f_OriginX = 200;
    EXPECT_EQ(GRI_ClearPrefix(g.grid, elsewhere.grid, points, 3), 3) << "the last lies outside the first's grid";
    EXPECT_EQ(GRI_ClearPrefix(g.grid, nullptr, points, 3), 3) << "the first in no grid";
    MATH_tdst_Vector clear[2] = {{11.5f, 30.5f, 0}, {13.5f, 23.5f, 0}};
    EXPECT_EQ(GRI_ClearPrefix(g.grid, g.grid, clear, 2), 0);
}

// The second cell lies along x unless direction.x is 0, on the side where the
// position lies past the middle of its cell, counted from the cell's low edge
// (origin 10.7, 20.2: cell (3, 4) runs from 13.7 and from 24.2).
TEST(GridQueries, theCellsTowardsADirectionMeasureFromTheCellsLowEdge) {
    QueryGrid g;
    g.grid->f_OriginX = 10.7f;
    g.grid->f_OriginY = 20.2f;
    struct Case {
        const char *what;
        MATH_tdst_Vector at, direction;
        int only;
        int count;
        float x, y;
    } cases[] = {
        {"x, before the middle", {14.0f, 25.0f, 0}, {1, 0, 0}, 0, 2, 13.0f, 25.0f},
        {"x, past the middle of a cell that is not whole", {14.3f, 25.0f, 0}, {1, 0, 0}, 0, 2, 15.3f, 25.0f},
        {"x wins a tie", {14.3f, 25.0f, 0}, {-1, 1, 0}, 0, 2, 15.3f, 25.0f},
        {"x greater", {14.0f, 25.0f, 0}, {-2, 1, 0}, 0, 2, 13.0f, 25.0f},
        {"no x: y", {14.0f, 25.0f, 0}, {0, -1, 0}, 0, 2, 14.0f, 26.0f},
        {"a zero direction: y", {14.0f, 25.0f, 0}, {0, 0, 0}, 0, 2, 14.0f, 26.0f},
        {"y, before the middle", {14.0f, 24.5f, 0}, {0, 1, 0}, 0, 2, 14.0f, 23.5f},
        {"single", {14.3f, 25.0f, 0}, {1, 0, 0}, 1, 1, 14.3f, 25.0f},
    };
    // The direction chooses the axis only; its sign plays no part. At x 14.3 the position is 3.6
    // cells from the origin, past the middle, so the neighbour is at 15.3 even for a direction of
    // -1. At 14.0 it is 3.3 cells, so the neighbour is at 13.0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MATH_tdst_Vector out[GRI_C_MaxFootprint]{};
        ASSERT_EQ(GRI_DirectionCells(g.grid, &c.at, c.only, &c.direction, out), c.count);
        EXPECT_EQ(out[0].x, c.at.x);
        EXPECT_EQ(out[0].y, c.at.y);
        EXPECT_FLOAT_EQ(out[c.count - 1].x, c.x);
        EXPECT_FLOAT_EQ(out[c.count - 1].y, c.y);
    }
}

// A small maze (S start, T target, # blocked) in the window's first rows:
//   y=0  S . # . .
//   y=1  . . # . .
//   y=2  . . # T .
//   y=3  . . . . .
TEST(GridPaths, aMazeGivesTheKnownCellsTargetFirst) {
    QueryGrid g;
    for (int y = 0; y < 3; ++y) g.Block(2, y);
    MATH_tdst_Vector start{10.5f, 20.5f, 0}, target{13.5f, 22.5f, 0};
    MATH_tdst_Vector points[20];
    int count = GRI_FindPath(nullptr, g.grid, g.grid, &start, &target, points, 100.0f, 20, 20);
    std::vector<std::pair<int, int>> cells;
    // Points are cell centres, so taking off the origin and cutting the fraction gives the cell:
    // 13.5 becomes 3.
    for (int i = 0; i < count; ++i) cells.push_back({int(points[i].x - 10), int(points[i].y - 20)});
    // Seven cells at least: no diagonal step may cut past the wall's end at (2, 2),
    // so the way goes round (2, 3) and (3, 3); the costs choose the first diagonal.
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}, {1, 1}, {0, 0}}));
    // The path items belong to the grid and are used again by the next search, which follows at
    // once, so none may keep its state.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(g.grid->pst_PathItems[i].uc_State, 0) << "every item reset";
    EXPECT_EQ(GRI_FindPath(nullptr, g.grid, g.grid, &start, &target, points, 100.0f, 20, 2), 2);
    EXPECT_FLOAT_EQ(points[0].x, 11.5f) << "the budget keeps the cells nearest the start";
    EXPECT_FLOAT_EQ(points[1].x, 10.5f);
}

TEST(GridPaths, aBlockedTargetMovesToItsFirstFreeNeighbourAndAnEnclosedOneGivesNothing) {
    QueryGrid g;
    g.Block(8, 8);
    MATH_tdst_Vector start{10.5f, 28.5f, 0}, target{18.5f, 28.5f, 0};
    MATH_tdst_Vector points[32];
    int count = GRI_FindPath(nullptr, g.grid, g.grid, &start, &target, points, 100.0f, 20, 32);
    ASSERT_GT(count, 0);
    EXPECT_FLOAT_EQ(points[0].x, 18.5f);
    EXPECT_FLOAT_EQ(points[0].y, 27.5f) << "the (0, -1) neighbour first";
    // The ring includes (8, 7), the cell that stood in for the target above, so no free neighbour
    // is left to move to.
    for (const Offset8 &n : std::vector<Offset8>{{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}})
        g.Block(8 + n.dx, 8 + n.dy);
    EXPECT_EQ(GRI_FindPath(nullptr, g.grid, g.grid, &start, &target, points, 100.0f, 20, 32), 0);
}

TEST(GridPaths, aFarTargetIsSearchedAtTheMaximumDistance) {
    QueryGrid g;
    MATH_tdst_Vector start{10.5f, 20.5f, 0}, target{25.5f, 20.5f, 0};
    MATH_tdst_Vector points[32];
    int count = GRI_FindPath(nullptr, g.grid, g.grid, &start, &target, points, 5.0f, 20, 32);
    ASSERT_GT(count, 0);
    // The target is 15 units away and the limit is 5, so the search aims at 10.5 + 5 = 15.5 on the
    // line towards it.
    EXPECT_FLOAT_EQ(points[0].x, 15.5f);
}

TEST(GridPaths, aFullClosedListEndsWithoutAPath) {
    // 64 x 64 cells: the target behind a wall with a gap at the far end.
    MemoryGrid g(8, 8, 8, 8, 8, {});
    for (int y = 0; y < 63; ++y) g.At(40, y) = GRI_C_Blocked;
    MATH_tdst_Vector start{0.5f, 0.5f, 0}, target{41.5f, 0.5f, 0};
    MATH_tdst_Vector points[128];
    EXPECT_EQ(GRI_FindPath(nullptr, g.grid, g.grid, &start, &target, points, 1000.0f, 64, 128), 0);
    // A search that gives up must reset its items too. ASSERT stops at the first bad item, where
    // EXPECT could report thousands.
    for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(g.grid->pst_PathItems[i].uc_State, 0);
    g.At(40, 5) = 0; // a gap near the start: found within the lists
    EXPECT_GT(GRI_FindPath(nullptr, g.grid, g.grid, &start, &target, points, 1000.0f, 64, 128), 0);
}

TEST(GridPaths, twoGridsAreJoinedThroughALinkPair) {
    QueryGrid low, high;
    high.grid->f_Height = 3.0f;
    low.At(5, 0) = GRI_C_Locked | 2;  // the start grid's link: code 2 going up
    high.At(6, 0) = GRI_C_Locked | 4; // within 3 units
    OBJ_tdst_GameObject *second = AI_gpst_MainActors[1];
    // Static storage starts as zeros, so every field of this actor reads as zero except the matrix
    // pointer set below.
    alignas(OBJ_tdst_GameObject) static unsigned char storage[sizeof(OBJ_tdst_GameObject)];
    AI_gpst_MainActors[1] = reinterpret_cast<OBJ_tdst_GameObject *>(storage);
    MATH_tdst_Matrix m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, {0, 0, 0}, 1, 0};
    AI_gpst_MainActors[1]->pst_Matrices = &m;
    MATH_tdst_Vector start{10.5f, 20.5f, 0}, target{18.5f, 20.5f, 3};
    MATH_tdst_Vector points[32];
    int count = GRI_FindPath(AI_gpst_MainActors[1], low.grid, high.grid, &start, &target, points, 100.0f, 20, 32);
    // The global is restored before the first ASSERT, which would leave the test at once and keep
    // the slot pointing at an actor whose matrix is a local.
    AI_gpst_MainActors[1] = second;
    // Cells 8, 7 and 6 on the upper grid and 5 down to 0 on the lower make nine points.
    ASSERT_EQ(count, 9);
    EXPECT_FLOAT_EQ(points[0].x, 18.5f);
    EXPECT_FLOAT_EQ(points[0].z, 3.0f) << "the second leg on the upper grid";
    EXPECT_FLOAT_EQ(points[2].x, 16.5f) << "from its link";
    EXPECT_FLOAT_EQ(points[3].x, 15.5f);
    EXPECT_FLOAT_EQ(points[3].z, 0.0f) << "then the first leg, ending at the start";
    EXPECT_FLOAT_EQ(points[8].x, 10.5f);
}

} // namespace
