// Grid built-ins over the engine's grid operations. Each picks the grid of
// the current world holding its position first; in a world without grids that
// is a logged script error and the built-in has no effect (results 0).
#include "ai/AIerror.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AIgrid.h"
#include "engine/GRId/GRI_compute.h"
#include "engine/GRId/GRI_load.h"
#include "engine/OBJects/OBJstruct.h"

namespace {

using Vec = MATH_tdst_Vector;
// A script array counts 32-bit words, and a vector takes three of them: x, y and z.
constexpr int32_t kVectorWords = 3;

// Common entry for the built-ins here. The count is tested first, so a world without grids is
// never searched. The same error is logged when the search itself yields nothing, and callers then
// just return their neutral value.
GRI_tdst_Grid *GridAt(const Vec *position, const char *missing = "Current world has no grid") {
    GRI_tdst_Grid *grid = GRID_guc_AllGrids_Count ? GRI_GetGridAtPos(position) : nullptr;
    if (!grid) AI_ScriptError(missing);
    return grid;
}

// How many vectors of the array the built-in may touch: count, or fewer with
// a logged script error when the array is shorter.
int32_t VectorsWithin(const uint32_t *array, int32_t count, const char *what) {
    // With room for 6 vectors, a count of 10 logs the error and returns 6. A zero or negative
    // count comes back unchanged, so callers must test for it before indexing.
    int32_t room = AI_ArrayRoom(array, kVectorWords);
    if (count <= room) return count;
    AI_ScriptError(what);
    return room;
}

// Views the array's words as vectors in place, so writes through the result land in the script's
// own array. It relies on a vector being exactly three packed 32-bit floats.
Vec *Vectors(uint32_t *array) { return reinterpret_cast<Vec *>(array); }

// Every grid's stored window moves onto the position's cell.
void WindowCenter(const Vec *position) {
    // The grid found here serves as a gate only: without one nothing moves, but with one the loop
    // moves the windows of all grids.
    if (!GridAt(position)) return;
    for (int i = 0; i < GRID_guc_AllGrids_Count; ++i) {
        int x, y;
        // The position is converted separately for each grid, because cell numbers are relative to
        // a grid's own origin. The returned flag is not used.
        GRI_PosToCell(GRID_gapst_AllGrids[i], position, &x, &y);
        GRI_MoveWindow(GRID_gapst_AllGrids[i], x, y);
    }
}

// Drops the inside flag of the _C function, since the vector evaluator delivers only the position.
void Snap(const Vec *position, Vec *out) { AI_EvalFunc_GRIDPosSnap_C(position, out); }

int32_t PatternAdd(const Vec *position, int32_t pattern, int32_t amount) {
    GRI_tdst_Grid *grid = GridAt(position);
    // The amount is narrowed to a signed byte before it is added: -1 stays -1, but 200 becomes
    // -56. The other adding built-ins narrow it the same way.
    return grid ? GRI_AddShape(grid, position, pattern, int8_t(amount)) : 0;
}

// The grid of the last position is walked; its window bounds the walk, and
// the walk stops at a position outside the first position's grid. A first
// position in no grid is no error here: no position is in its grid.
int32_t LastReachable(uint32_t *list, int32_t count) {
    // After trimming, the last position is that of the shortened list: 10 asked with room for 6
    // makes points[5] the destination, not points[9].
    count = VectorsWithin(list, count, "position list longer than its array");
    if (count <= 0) return 0;
    const Vec *points = Vectors(list);
    GRI_tdst_Grid *grid = GridAt(&points[count - 1], "Current world has no destination grid");
    return grid ? GRI_ClearPrefix(grid, GRI_GetGridAtPos(&points[0]), points, count) : 0;
}

int32_t TowardsAdd(const Vec *position, int32_t single, int32_t amount, const Vec *direction) {
    GRI_tdst_Grid *grid = GridAt(position);
    return grid ? GRI_AddDirectionCells(grid, position, single, direction, int8_t(amount)) : 0;
}

// The free cell centre near the point at most distance towards the target;
// (0, 0, 0) when there is none.
void FreePosTowards(OBJ_tdst_GameObject *object, const Vec *target, float distance, Vec *out) {
    *out = {0, 0, 0};
    if (!object) return;
    const Vec *from = &OBJ_pst_GetAbsoluteMatrix(object)->T;
    Vec v;
    Vec3_Sub(&v, target, from);
    float length = Vec3_Length(&v);
    // The object already stands on the target, so there is no direction, and the division below
    // would be by zero. The result stays (0, 0, 0).
    if (length == 0.0f) return;
    // Caps the step so that the point does not pass the target.
    if (length < distance) distance = length;
    Vec p;
    // The factor scales the full offset to the wanted step: at length 10 and distance 4 it is 0.4.
    // A distance of 0 means a step of one unit, so the factor is 1/10 there; this unit step is not
    // capped by the length.
    Vec3_AddScaled(&p, from, &v, (distance == 0.0f ? 1.0f : distance) / length);
    // The grid is chosen by the target, not by the computed point. If no free cell is found, p is
    // discarded and the zero vector stands.
    GRI_tdst_Grid *grid = GridAt(target);
    if (grid && GRI_SnapToFreeCell(grid, &p)) *out = p;
}

// Reports the covered cells to the script and then adds the amount to them. The cells go through a
// local buffer first because their number is known only after they have been computed.
int32_t AroundPointAdd(const Vec *position, uint32_t *list, float halfSize, int32_t amount) {
    GRI_tdst_Grid *grid = GridAt(position);
    if (!grid) return 0;
    Vec cells[GRI_C_MaxFootprint];
    int32_t n = GRI_FootprintCells(grid, position, halfSize, cells);
    // Has to come before the grid is changed: if the list cannot hold all the cells, neither the
    // list nor the grid is touched and 0 is returned.
    if (VectorsWithin(list, n, "cell list shorter than the cells covered") < n) return 0;
    for (int32_t i = 0; i < n; ++i) Vectors(list)[i] = cells[i];
    return GRI_AddFootprint(grid, position, halfSize, int8_t(amount));
}

// Exists for its side effect: GridAt logs the error if the object's position yields no grid. The
// result is 0 either way.
int32_t ObjectCheck(OBJ_tdst_GameObject *object) {
    if (object) GridAt(&OBJ_pst_GetAbsoluteMatrix(object)->T);
    return 0;
}

using Obj = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Float = AI_ArgFloat;
using V = AI_ArgVector;
using Arr = AI_ArgArray;

} // namespace

void AI_EvalFunc_GRIDCellSet_C(const Vec *position, int32_t value) {
    // Only the low byte is stored, so 256 writes 0 and -1 writes 255.
    if (GRI_tdst_Grid *grid = GridAt(position)) GRI_SetCellAtPos(grid, position, uint8_t(value));
}

int32_t AI_EvalFunc_GRIDCellGet_C(const Vec *position) {
    GRI_tdst_Grid *grid = GridAt(position);
    // A result of 0 may mean a cell holding 0 or no grid at all; the logged error is what tells
    // them apart.
    return grid ? GRI_GetCellAtPos(grid, position) : 0;
}

int32_t AI_EvalFunc_GRIDPosIsOnGrid_C(const Vec *position) {
    GRI_tdst_Grid *grid = GridAt(position);
    int x, y;
    // The order of the tests matters: GRI_PosToCell fills x and y, which GRI_CellToWindow then
    // reads and converts. True therefore requires the cell to be in the grid and also in its
    // window.
    return grid && GRI_PosToCell(grid, position, &x, &y) && GRI_CellToWindow(grid, &x, &y);
}

// The option and count reach only the two-grid search of the second main
// actor, which chooses its own.
int32_t AI_EvalFunc_GRIDPathFind_C(OBJ_tdst_GameObject *object, uint32_t *path, const Vec *start, const Vec *target,
                                   int32_t, int32_t, float maxDistance, int32_t range, int32_t limit) {
    int32_t written = 0;
    GRI_tdst_Grid *grid = GridAt(start);
    // Start and target may lie in different grids. The destination is looked up only once the
    // start has a grid, so a world without grids logs one error, not two.
    GRI_tdst_Grid *destination = grid ? GridAt(target, "Current world has no Destination grid") : nullptr;
    if (destination) {
        limit = VectorsWithin(path, limit, "path waypoint limit beyond its array");
        if (limit > 0)
            written = GRI_FindPath(object, grid, destination, start, target, Vectors(path), maxDistance, range, limit);
    }
    // Runs on failure too. The second option thus lasts for one search at most and must be set
    // again before the next, while the first option is left as it is.
    GRI_gai_PathOptions[1] = 0;
    return written;
}

int32_t AI_EvalFunc_GRIDPosSnap_C(const Vec *position, Vec *out) {
    GRI_tdst_Grid *grid = GridAt(position);
    // Without a grid the position is returned unsnapped, with 0 as the result.
    if (!grid) {
        *out = *position;
        return 0;
    }
    int x, y;
    // The output is written even when the position is outside; the flag is how a caller learns of
    // it. Adding 0.5 gives the centre of a cell one unit wide: cell 3 with origin 10 gives 13.5.
    // The height is the grid's, not the position's.
    bool inside = GRI_PosToCell(grid, position, &x, &y);
    *out = {float(x) + grid->f_OriginX + 0.5f, float(y) + grid->f_OriginY + 0.5f, grid->f_Height};
    return inside;
}

void AI_EvalFunc_GRIDCellAdd_C(const Vec *position, int32_t amount) {
    if (GRI_tdst_Grid *grid = GridAt(position)) GRI_AddCellAtPos(grid, position, int8_t(amount));
}

void AI_EvalFunc_GRIDPathOption1Set_C(int32_t value) { GRI_gai_PathOptions[0] = uint32_t(value); }
// Holds until the next path search, which sets it back to 0.
void AI_EvalFunc_GRIDPathOption2Set_C(int32_t value) { GRI_gai_PathOptions[1] = uint32_t(value); }
void AI_EvalFunc_GRIDFlagsSet_C(int32_t value) { GRI_gul_Flags = uint32_t(value); }

int32_t AI_EvalFunc_GRIDRectAdd_C(const Vec *a, const Vec *b, int32_t amount) {
    GRI_tdst_Grid *grid = GridAt(a);
    // The grid comes from the first corner alone; the second corner is passed on without a lookup
    // of its own.
    return grid ? GRI_AddRect(grid, a, b, int8_t(amount)) : 0;
}

int32_t AI_EvalFunc_GRIDCountGet_C() { return GRID_guc_AllGrids_Count; }

AI_tdst_Node *AI_EvalFunc_GRIDWindowCenter(AI_tdst_Node *node) { return MakeEvaluator<&WindowCenter, V>(node); }
AI_tdst_Node *AI_EvalFunc_GRIDCellSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GRIDCellSet_C, V, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GRIDCellGet(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_GRIDCellGet_C, V>(node); }
AI_tdst_Node *AI_EvalFunc_GRIDPosIsOnGrid(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GRIDPosIsOnGrid_C, V>(node);
}
AI_tdst_Node *AI_EvalFunc_GRIDPathFind(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GRIDPathFind_C, Obj, Arr, V, V, Int, Int, Float, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GRIDPosSnap(AI_tdst_Node *node) { return MakeVectorEvaluator<&Snap, V>(node); }
AI_tdst_Node *AI_EvalFunc_GRIDCellAdd(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GRIDCellAdd_C, V, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GRIDPatternAdd(AI_tdst_Node *node) { return MakeEvaluator<&PatternAdd, V, Int, Int>(node); }
AI_tdst_Node *AI_EvalFunc_GRIDLastReachable(AI_tdst_Node *node) { return MakeEvaluator<&LastReachable, Arr, Int>(node); }
AI_tdst_Node *AI_EvalFunc_GRIDTowardsAdd(AI_tdst_Node *node) {
    return MakeEvaluator<&TowardsAdd, V, Int, Int, V>(node);
}
AI_tdst_Node *AI_EvalFunc_GRIDPathOption1Set(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_GRIDPathOption1Set_C, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GRIDPathOption2Set(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_GRIDPathOption2Set_C, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GRIDFlagsSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_GRIDFlagsSet_C, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GRIDFreePosTowards(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&FreePosTowards, Obj, V, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_GRIDAroundPointAdd(AI_tdst_Node *node) {
    return MakeEvaluator<&AroundPointAdd, V, Arr, Float, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GRIDObjectCheck(AI_tdst_Node *node) { return MakeEvaluator<&ObjectCheck, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_GRIDRectAdd(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_GRIDRectAdd_C, V, V, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_GRIDCountGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_GRIDCountGet_C>(node);
}
