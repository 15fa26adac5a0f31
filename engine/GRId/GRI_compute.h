// Grid queries and path finding over the unpacked windows of the grids of
// the engine-wide table (GRI_load.h).
//
// Positions map to cells of a grid (cell x from the origin, truncated) and
// cells to window coordinates; reads outside the window answer 0 and writes
// do nothing. A cell whose byte has bit 0x20 blocks the way. The path search
// is a best-first search over the window with one shared open list of 1000
// entries and closed list of 2000 (no allocation in a search); it writes the
// path target first as cell centres. Across two grids it goes through a pair
// of link cells (bit 7 with code 2 or 4 in the low four bits). Main thread.
#pragma once

#include <cstdint>

#include "engine/GRId/GRI_load.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

constexpr uint8_t GRI_C_Blocked = 0x20;
constexpr int GRI_C_OpenListSize = 1000;
constexpr int GRI_C_ClosedListSize = 2000;
constexpr int GRI_C_MaxFootprint = 20;
// The grid option word the scripts set, kept for the whole run.
extern uint32_t GRI_gul_Flags;
// Bit 0 of GRI_gul_Flags: value additions may lower cells of value 32.
constexpr uint32_t GRI_C_OptionTouch32 = 1;

GRI_tdst_Grid *GRI_GetGridAtPos(const MATH_tdst_Vector *position);
// Name map: GRI_CellCoordsAtPos = GRI_PosToCell, GRI_WindowCoords = GRI_CellToWindow.
bool GRI_PosToCell(const GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, int *cx, int *cy);
bool GRI_CellToWindow(const GRI_tdst_Grid *grid, int *cx, int *cy);
uint8_t GRI_GetCell(const GRI_tdst_Grid *grid, int x, int y);
GRI_tdst_PathItem *GRI_GetPathItem(GRI_tdst_Grid *grid, int x, int y);
float GRI_CellCost(const GRI_tdst_Grid *grid, int ax, int ay, const GRI_tdst_Grid *second, int bx, int by);
int GRI_GetCellAtPos(const GRI_tdst_Grid *grid, const MATH_tdst_Vector *position);
// Name map: GRI_SetCell = GRI_SetCellAtPos, GRI_AddToCell = GRI_AddCellAtPos, GRI_FreeCellNear = GRI_SnapToFreeCell.
void GRI_SetCellAtPos(GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, uint8_t value);
int GRI_AddCellAtPos(GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, int value);
int GRI_SnapToFreeCell(const GRI_tdst_Grid *grid, MATH_tdst_Vector *position);
// Name map: GRI_LastReachable = GRI_ClearPrefix.
// Walking back from the last point (in grid): the count left at the first
// point outside firstGrid (none: the count at once) or with a blocked or
// windowless cell among its eight neighbours; 0 when every point passes.
int GRI_ClearPrefix(const GRI_tdst_Grid *grid, const GRI_tdst_Grid *firstGrid, const MATH_tdst_Vector *points,
                    int count);

// Name map: GRI_CellsAroundPoint = GRI_FootprintCells, GRI_CellsTowards = GRI_DirectionCells,
//           GRI_CellsPattern = GRI_ShapeCells.
// Footprints: the positions written (at most GRI_C_MaxFootprint).
int GRI_FootprintCells(const GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, float margin, MATH_tdst_Vector *out);
int GRI_DirectionCells(const GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, int onlyOne,
                       const MATH_tdst_Vector *direction, MATH_tdst_Vector *out);
int GRI_ShapeCells(const MATH_tdst_Vector *position, int kind, MATH_tdst_Vector *out);
// Name map: GRI_AddAroundPoint = GRI_AddFootprint, GRI_AddTowards = GRI_AddDirectionCells,
//           GRI_AddPattern = GRI_AddShape.
int GRI_AddFootprint(GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, float margin, int value);
int GRI_AddDirectionCells(GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, int onlyOne,
                          const MATH_tdst_Vector *direction, int value);
int GRI_AddShape(GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, int kind, int value);
// 0 and nothing changed for a rectangle of 200 cells or more.
int GRI_AddRect(GRI_tdst_Grid *grid, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, int value);
// Name map: GRI_SideCells = GRI_SideCellsQuery.
int GRI_SideCellsQuery(const GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, const MATH_tdst_Vector *direction);

// Name map: GRI_FindPathMultiGrid = GRI_FindPath.
// The number of points written, target first.
int GRI_FindPath(OBJ_tdst_GameObject *object, GRI_tdst_Grid *grid, GRI_tdst_Grid *destination,
                 const MATH_tdst_Vector *start, const MATH_tdst_Vector *target, MATH_tdst_Vector *points,
                 float maxDistance, int searchRadius, int maxPoints);
// The number of points written through a pair of link cells, or -1 without a pair.
int GRI_FindPathTwoGrids(OBJ_tdst_GameObject *object, GRI_tdst_Grid *grid, GRI_tdst_Grid *destination,
                         const MATH_tdst_Vector *start, const MATH_tdst_Vector *target, MATH_tdst_Vector *points,
                         float maxDistance, int searchRadius, int maxPoints);
