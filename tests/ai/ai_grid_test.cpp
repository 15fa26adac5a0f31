// Grid built-ins, run as node lists on a grid made in memory and entered in
// the engine-wide table: 64 x 64 cells of four blocks a side, origin (0, 0),
// height 1, a window of 32 x 32 cells at (0, 0); the far block holds 7s.
#include <gtest/gtest.h>

#include <memory>

#include "ai/AIerror.h"
#include "ai/builtins/AIgrid.h"
#include "collision_script_fixture.h"
#include "engine/GRId/GRI_compute.h"
#include "tests/engine/gri_grid_fixture.h"

namespace {

// Gives each test a grid of its own in the engine's global table and runs the grid built-ins as
// node lists on Self. Tests write cells directly through Cell, call a built-in and then compare
// cells, the pushed result or the script's local vector array. The grid must be in the table
// whenever TearDown runs, because it is removed there before its memory goes.
class GridScript : public CollisionScript {
protected:
    void SetUp() override {
        CollisionScript::SetUp();
        // Sixteen blocks of 16 x 16 = 256 cells make the 64 x 64 grid. Block 15 is the last in
        // both directions and covers cells 48 to 63, so (50.5, 50.5) reads a 7 once the window is
        // there.
        std::vector<GridCells> blocks(16, GridCells(256, 0));
        blocks[15] = GridCells(256, 7);
        Grid = std::make_unique<MemoryGrid>(4, 4, 2, 2, 16, blocks);
        Grid->grid->f_Height = 1.0f;
        GRI_tdst_Grid *grids[1] = {Grid->grid};
        GRI_tdst_GridList list{grids, 1};
        GRI_AddWorldGrids(&list);
        // The option words are globals that scripts change, so they are cleared before each test
        // as well as after it.
        GRI_gul_Flags = 0;
        GRI_gai_PathOptions[0] = GRI_gai_PathOptions[1] = 0;
    }
    void TearDown() override {
        // The table holds a plain pointer to the grid, so it has to be taken out before the reset
        // frees the memory.
        GRI_RemoveGrid(Grid->grid, 0);
        Grid.reset();
        GRI_gul_Flags = 0;
        CollisionScript::TearDown();
    }
    uint8_t &Cell(int x, int y) { return Grid->At(x, y); }
    int32_t CellGet(Vec at) {
        return IntOn(Self, [&](Builder &l) {
            Vector(l, at);
            l.Call(12652);
        });
    }
    static void VectorArray(Builder &l) { l.Int(0).Local(kVector, kArray, 1); }
    // The array starts with a four-byte head, followed by vectors of 12 bytes: element 2 lies at 4
    // + 24 = 28 bytes from kArray. Copying avoids reading a vector through a byte pointer.
    static Vec Element(int i) {
        Vec v;
        std::memcpy(&v, AI_gac_LocalStack + kArray + 4 + 12 * i, sizeof v);
        return v;
    }
    std::unique_ptr<MemoryGrid> Grid;
};

TEST_F(GridScript, writesStopAtALockedCellAndReadsGiveTheLowSixBits) {
    Cell(1, 1) = GRI_C_Locked | 0x25;
    On(Self, [&](Builder &l) {
        Vector(l, {1.5f, 1.5f, 0});
        l.Int(5).Call(12651);
    });
    EXPECT_EQ(Cell(1, 1), GRI_C_Locked | 0x25);
    EXPECT_EQ(CellGet({1.5f, 1.5f, 0}), 0x25);
    On(Self, [&](Builder &l) {
        Vector(l, {2.5f, 1.5f, 0});
        // 0x1C5 does not fit a cell: the write keeps 0xC5, and the read masks that with 0x3F,
        // which leaves 5.
        l.Int(0x1C5).Call(12651);
    });
    EXPECT_EQ(Cell(2, 1), 0xC5) << "the low eight bits";
    EXPECT_EQ(CellGet({2.5f, 1.5f, 0}), 5);
    // Column 40 exists in the 64-column grid but not in the 32 columns of the window, so the read
    // gives 0 and not an error value.
    EXPECT_EQ(CellGet({40.5f, 1.5f, 0}), 0) << "outside the stored window";
}

TEST_F(GridScript, additionsClampAndLeaveValue32AloneUnlessTheOptionWordAllows) {
    // Sums are held between 0 and 63: 60 + 10 ends at 63, 5 - 10 at 0. A cell of 32 moves only
    // with option 1 and a negative amount, to 22. In the last row 0x101 counts as 1, so the low
    // six bits go from 5 to 6 and 0x40 stays.
    struct Case {
        uint8_t before;
        int32_t amount;
        uint32_t flags;
        uint8_t after;
    } cases[] = {
        {60, 10, 0, 63}, {5, -10, 0, 0}, {0, -3, 0, 0}, {32, -10, 0, 32},
        {32, 10, 1, 32}, {32, -10, 1, 22}, {0x45, 0x101, 0, 0x46}, // bit 6 kept, amount a signed byte
    };
    for (const Case &c : cases) {
        Cell(3, 3) = c.before;
        On(Self, [&](Builder &l) { l.Int(int32_t(c.flags)).Call(12662); }, false);
        EXPECT_EQ(GRI_gul_Flags, c.flags);
        On(Self, [&](Builder &l) {
            Vector(l, {3.5f, 3.5f, 0});
            l.Int(c.amount).Call(12656);
        });
        EXPECT_EQ(Cell(3, 3), c.after) << int(c.before) << " + " << c.amount << " flags " << c.flags;
    }
}

TEST_F(GridScript, aRectangleOf200CellsIsRefusedAndOneOf198Added) {
    // Adds 2 to the cells from (0, 0) to the cell of b, both included: b at (9.5, 19.5) gives 10 x
    // 20 = 200 cells, b at (8.5, 21.5) gives 9 x 22 = 198.
    auto rect = [&](Vec b) {
        return IntOn(Self, [&](Builder &l) {
            Vector(l, {0.5f, 0.5f, 0});
            Vector(l, b);
            l.Int(2).Call(12666);
        });
    };
    EXPECT_EQ(rect({9.5f, 19.5f, 0}), 0) << "10 x 20";
    EXPECT_EQ(Cell(0, 0), 0);
    EXPECT_EQ(Cell(9, 19), 0);
    EXPECT_EQ(rect({8.5f, 21.5f, 0}), 1) << "9 x 22";
    EXPECT_EQ(Cell(0, 0), 2);
    EXPECT_EQ(Cell(8, 21), 2);
    // One cell past the far corner in each direction, to catch a rectangle that is a column or a
    // row too large.
    EXPECT_EQ(Cell(9, 21), 0);
    EXPECT_EQ(Cell(8, 22), 0);
}

TEST_F(GridScript, snappingGivesTheCellCentreAtTheGridsHeight) {
    struct Case {
        Vec at, want;
    } cases[] = {
        {{10.2f, 3.7f, 5}, {10.5f, 3.5f, 1}},
        {{-3.0f, 3.7f, 0}, {0.5f, 3.5f, 1}}, // clamped to the edge column
    };
    for (const Case &c : cases)
        ExpectVec(VectorOn(Self, [&](Builder &l) {
                      Vector(l, c.at);
                      l.Call(12655);
                  }),
                  c.want);
    Vec out;
    // The function also reports whether the position was on the grid, which the built-in's vector
    // does not show: a clamped position gives 0.
    EXPECT_EQ(AI_EvalFunc_GRIDPosSnap_C(&cases[0].at, &out), 1);
    EXPECT_EQ(AI_EvalFunc_GRIDPosSnap_C(&cases[1].at, &out), 0) << "outside the grid";
}

TEST_F(GridScript, aFreePositionTowardsATargetSkipsBlockedCells) {
    // Places the object at the centre of cell (2, 2), from where the search starts.
    Self->pst_Matrices[0].T = {2.5f, 2.5f, 0};
    auto towards = [&](Vec target, float distance) {
        return VectorOn(Self, [&](Builder &l) {
            Vector(l, target);
            l.Float(distance).Call(12663);
        });
    };
    // A target at the object's own position gives no direction, and the zero vector stands for no
    // position found.
    ExpectVec(towards({2.5f, 2.5f, 0}, 3), {0, 0, 0});
    // Three units from 2.5 end at 5.5. In the next call the target is nearer than that, so the
    // result is the centre of the target's cell, 4.5.
    ExpectVec(towards({10.2f, 2.5f, 0}, 3), {5.5f, 2.5f, 0});
    ExpectVec(towards({4.2f, 2.5f, 0}, 3), {4.5f, 2.5f, 0});
    // With cell (5, 2) blocked, the same request falls back one cell towards the object, from 5.5
    // to 4.5.
    Cell(5, 2) = 0x20;
    ExpectVec(towards({10.2f, 2.5f, 0}, 3), {4.5f, 2.5f, 0});
    ExpectVec(towards({10.2f, 40.5f, 0}, 40), {0, 0, 0});
}

TEST_F(GridScript, groupsOfCellsGetTheAmount) {
    On(Self, [&](Builder &l) {
        Vector(l, {3.7f, 5.2f, 0});
        l.Int(0).Int(4);
        Vector(l, {1, 0, 0});
        l.Call(12659);
    }, true);
    EXPECT_EQ(AI_gi_StackLevel, 1);
    EXPECT_EQ(Cell(3, 5), 4);
    EXPECT_EQ(Cell(4, 5), 4) << "towards +x: the position lies past the cell's middle";
    On(Self, [&](Builder &l) {
        Vector(l, {10.5f, 10.5f, 0});
        l.Int(2).Int(1).Call(12657);
    });
    // The last number, 1, is the amount; the nine cells around (10, 10) must each have received it
    // exactly once.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) EXPECT_EQ(Cell(10 + dx, 10 + dy), 1) << dx << "," << dy;

    // The square around (3.9, 7.9) reaches 0.2 to each side, from 3.7 to 4.1 and from 7.7 to 8.1,
    // and so touches columns 3 and 4 and rows 7 and 8. The array has room for exactly these four
    // cells, listed with x changing fastest.
    SetArrayLength(4);
    EXPECT_EQ(IntOn(Self, [&](Builder &l) {
        Vector(l, {3.9f, 7.9f, 0});
        VectorArray(l);
        l.Float(0.2f).Int(3).Call(12664);
    }), 1);
    const Vec want[4] = {{3.5f, 7.5f, 0}, {4.5f, 7.5f, 0}, {3.5f, 8.5f, 0}, {4.5f, 8.5f, 0}};
    for (int i = 0; i < 4; ++i) {
        ExpectVec(Element(i), want[i]);
        EXPECT_EQ(Cell(int(want[i].x), int(want[i].y)), 3);
    }
}

TEST_F(GridScript, theWindowMovesOntoThePositionsCell) {
    const Vec far{50.5f, 50.5f, 0};
    auto onGrid = [&] {
        return IntOn(Self, [&](Builder &l) {
            Vector(l, far);
            l.Call(12653);
        });
    };
    // The position is on the grid but outside the stored window, and this counts as not being on
    // it until 12650 has moved the window.
    EXPECT_EQ(onGrid(), 0);
    EXPECT_EQ(CellGet(far), 0);
    On(Self, [&](Builder &l) {
        Vector(l, far);
        l.Call(12650);
    });
    EXPECT_EQ(AI_gi_StackLevel, 0);
    EXPECT_EQ(onGrid(), 1);
    EXPECT_EQ(CellGet(far), 7);
}

TEST_F(GridScript, thePathRunsFromTheTargetBackAndClearsTheSecondOptionWord) {
    for (int y = 0; y < 5; ++y) Cell(4, y) = 0x20; // a wall with a gap at y = 5
    On(Self, [&](Builder &l) { l.Int(9).Call(12660); }, false);
    On(Self, [&](Builder &l) { l.Int(9).Call(12661); }, false);
    // Runs the path search with the array to fill, start, target, its options and, last, the
    // largest number of positions wanted.
    auto find = [&](int32_t limit) {
        return IntOn(Self, [&](Builder &l) {
            VectorArray(l);
            Vector(l, {1.5f, 1.5f, 0});
            Vector(l, {7.5f, 1.5f, 0});
            l.Int(0).Int(0).Float(100.0f).Int(20).Int(limit).Call(12654);
        });
    };
    int32_t n = find(12);
    ASSERT_GT(n, 6);
    ASSERT_LE(n, 12);
    // The list begins at the target, not at the start, and its positions carry the grid's height
    // of 1.
    ExpectVec(Element(0), {7.5f, 1.5f, 1});
    for (int i = 0; i < n; ++i) EXPECT_FALSE(Cell(int(Element(i).x), int(Element(i).y)) & 0x20) << i;
    EXPECT_EQ(GRI_gai_PathOptions[0], 9u);
    EXPECT_EQ(GRI_gai_PathOptions[1], 0u);

    // Clears twelve vectors of 12 bytes, so that a value in element 3 could only come from writing
    // past the shortened array.
    std::memset(Elements(), 0, 12 * 12);
    SetArrayLength(3);
    // The error counter runs on through the whole program, so tests compare it with its value
    // before the call.
    uint32_t errors = AI_gul_ScriptErrorCount;
    EXPECT_EQ(find(12), 3) << "no more than the array holds";
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
    EXPECT_NE(Element(2).x, 0.0f);
    EXPECT_EQ(Element(3).x, 0.0f) << "nothing past the array";
}

TEST_F(GridScript, theLastReachableWalksBackFromTheLastPosition) {
    const Vec points[3] = {{2.5f, 2.5f, 0}, {6.5f, 6.5f, 0}, {10.5f, 10.5f, 0}};
    std::memcpy(Elements(), points, sizeof points);
    auto reachable = [&](int32_t count) {
        return IntOn(Self, [&](Builder &l) {
            VectorArray(l);
            l.Int(count).Call(12658);
        });
    };
    EXPECT_EQ(reachable(3), 0) << "open ground";
    // Cell (7, 6) touches the second point's cell (6, 6), and that is enough to change the result
    // from 0 to 2; the point's own cell stays free.
    Cell(7, 6) = 0x21;
    EXPECT_EQ(reachable(3), 2) << "the second has a blocked neighbour";

    MemoryGrid other(4, 4, 2, 2, 16, std::vector<GridCells>(16, GridCells(256, 0)));
    // Moves the second grid to x = 100 before it enters the table, so that x = 102.5 falls on it
    // and not on the first, which ends at 64.
    other.grid->f_OriginX = 100.0f;
    other.grid->f_Height = 1.0f;
    GRI_tdst_Grid *grids[1] = {other.grid};
    GRI_tdst_GridList list{grids, 1};
    GRI_AddWorldGrids(&list);
    const Vec first{102.5f, 2.5f, 0};
    std::memcpy(Elements(), &first, sizeof first);
    EXPECT_EQ(reachable(3), 3) << "the last lies outside the first's grid";
    // Taken out of the table before the local grid is destroyed at the end of the test, and before
    // the points on the first grid are used again.
    GRI_RemoveGrid(other.grid, 0);
    std::memcpy(Elements(), points, sizeof points);
    SetArrayLength(2);
    uint32_t errors = AI_gul_ScriptErrorCount;
    EXPECT_EQ(reachable(3), 2) << "the count cut to the array";
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
}

TEST_F(GridScript, aShortCellListIsAnErrorAndNothingIsAdded) {
    // Four cells are touched but only two fit. The call must fail as a whole: neither the array
    // nor the first of the cells may change.
    SetArrayLength(2);
    uint32_t errors = AI_gul_ScriptErrorCount;
    EXPECT_EQ(IntOn(Self, [&](Builder &l) {
        Vector(l, {3.9f, 7.9f, 0});
        VectorArray(l);
        l.Float(0.2f).Int(3).Call(12664);
    }), 0);
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
    EXPECT_EQ(Cell(3, 7), 0);
    EXPECT_EQ(Element(0).x, 0.0f);
}

TEST_F(GridScript, countsOptionsAndTheObjectCheck) {
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Call(12667); }, false), 1);
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Call(12665); }), 0);
    // Empties the table to see the built-ins without a grid. They still give 0, and two of the
    // three calls count an error.
    GRI_RemoveGrid(Grid->grid, 0);
    uint32_t errors = AI_gul_ScriptErrorCount;
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Call(12667); }, false), 0);
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Call(12665); }), 0);
    EXPECT_EQ(CellGet({1.5f, 1.5f, 0}), 0);
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 2) << "no grid in the world";
    // Puts the grid back, because TearDown removes it from the table again.
    GRI_tdst_Grid *grids[1] = {Grid->grid};
    GRI_tdst_GridList list{grids, 1};
    GRI_AddWorldGrids(&list);
}

} // namespace
