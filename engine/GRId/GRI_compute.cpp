// Grid queries and path finding; see GRI_compute.h.
#include "engine/GRId/GRI_compute.h"

#include <cmath>
#include <cstdlib>

#include "base/log.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/script_links.h"

namespace {

// Turns world positions into cells of a grid's unpacked window, reads and changes the cell bytes
// there, and searches for paths over them. A position passes through GRI_PosToCell to a grid cell
// and then GRI_CellToWindow to a window cell; CellCentre goes the other way for the points of a
// path. The footprint writers build short lists of positions and hand them to GRI_AddCellAtPos,
// which applies locking and clamping. GRI_FindPath chooses between one search and a chain of two
// through link cells. Searches share g_open, g_closed and the state bytes in the grid's path
// items, so one must finish before another starts.
struct Offset {
    int dx, dy;
};
// Neighbour order of the searches: orthogonal first, then the diagonals.
constexpr Offset kNeighbours[8] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
// The orthogonal cells beside diagonal k are entries k and k + 1.
constexpr Offset kDiagonalSides[5] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
// The order decides which free cell GRI_SnapToFreeCell takes when several qualify: the first one
// met here wins.
constexpr Offset kSnapRing[8] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
constexpr Offset kClearanceRing[8] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
constexpr Offset kShapeRing[8] = {{-1, 0}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 1}, {0, 1}, {1, 1}};
// Rectangles are refused from this cell count on: 10 by 20 is too many, 10 by 19 still goes
// through.
constexpr int kRectLimit = 200;
constexpr int kMaxLinks = 10;
// Compared with a squared distance in the plane, so two link cells pair up when their centres lie
// less than 3 units apart.
constexpr float kLinkReachSquared = 9.0f;
// State 0 marks a cell the current search has not touched; SearchOneGrid sets its cells back to 0
// before it returns, and the next search relies on that.
constexpr uint8_t kStateClosed = 1, kStateOpen = 2;
constexpr uint8_t kPassFlags = 0x4 | 0x8;

struct OpenEntry {
    GRI_tdst_PathItem *item;
    int16_t x, y;
};
struct ClosedEntry {
    int16_t x, y;
};
// Entries point at the grid's path items, so a cost lowered through the item counts in the next
// pick without touching this list.
OpenEntry g_open[GRI_C_OpenListSize];
ClosedEntry g_closed[GRI_C_ClosedListSize];

int WindowCellsX(const GRI_tdst_Grid *grid) { return grid->w_WindowWidth * grid->uc_BlockSize; }
int WindowCellsY(const GRI_tdst_Grid *grid) { return grid->w_WindowHeight * grid->uc_BlockSize; }
bool InWindow(const GRI_tdst_Grid *grid, int x, int y) {
    return x >= 0 && y >= 0 && x < WindowCellsX(grid) && y < WindowCellsY(grid);
}
// A cell outside the window reads as 0 and so counts as free here; code that steps to neighbours
// has to test InWindow itself.
bool Blocked(const GRI_tdst_Grid *grid, int x, int y) { return GRI_GetCell(grid, x, y) & GRI_C_Blocked; }

// The window cell of a position; false outside the grid or the window.
bool WindowCell(const GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, int *x, int *y) {
    // GRI_CellToWindow converts in place what GRI_PosToCell has just stored. A position off the
    // grid stops after the first call, so on false x and y may still hold a grid cell and must not
    // be used.
    return GRI_PosToCell(grid, position, x, y) && GRI_CellToWindow(grid, x, y);
}

MATH_tdst_Vector CellCentre(const GRI_tdst_Grid *grid, int x, int y) {
    // Adds the window's start back before the half cell: with the window at block 2, blocks of 10
    // cells and window cell 3, x is 23.5 past the origin. The height is the grid's own, not that
    // of any position passed in.
    return {float(grid->w_WindowX * grid->uc_BlockSize + x) + 0.5f + grid->f_OriginX,
            float(grid->w_WindowY * grid->uc_BlockSize + y) + 0.5f + grid->f_OriginY, grid->f_Height};
}

// Null outside the window, and the pointer goes straight into pc_Cells, so a write through it
// skips the lock test unless the caller makes it.
uint8_t *CellAt(GRI_tdst_Grid *grid, const MATH_tdst_Vector *position) {
    int x, y;
    if (!WindowCell(grid, position, &x, &y)) return nullptr;
    return grid->pc_Cells + y * WindowCellsX(grid) + x;
}

MATH_tdst_Vector Moved(const MATH_tdst_Vector *p, float dx, float dy) { return {p->x + dx, p->y + dy, p->z}; }

// A* search within one grid: the start cell, the goal clamped to maxDistance
// (moved to a free neighbour when blocked), then the open and closed lists and
// the path's points; blocking is read in destination.
int SearchOneGrid(OBJ_tdst_GameObject *object, GRI_tdst_Grid *grid, const GRI_tdst_Grid *destination,
                  const MATH_tdst_Vector *start, const MATH_tdst_Vector *target, MATH_tdst_Vector *points,
                  float maxDistance, int radius, int maxPoints) {
    int sx, sy;
    if (!WindowCell(grid, start, &sx, &sy)) return 0;
    MATH_tdst_Vector goal = *target, offset;
    Vec3_Sub(&offset, target, start);
    float distance = std::sqrt(Vec3_SquaredLength(&offset));
    // Pulls the goal in along the line to the target: for a target 40 units away and a maxDistance
    // of 10 it lands a quarter of the way along.
    if (distance > maxDistance && distance > 0.0f) Vec3_AddScaled(&goal, start, &offset, maxDistance / distance);
    int tx, ty;
    // The two answers are not looked at: a goal off the grid or the window has been clamped to an
    // edge cell, and that cell becomes the goal.
    GRI_PosToCell(grid, &goal, &tx, &ty);
    GRI_CellToWindow(grid, &tx, &ty);
    // Comes before the blocking test, so a start already in the goal cell gives one point even
    // where that cell is blocked.
    if (sx == tx && sy == ty) {
        if (maxPoints < 1) return 0;
        points[0] = CellCentre(grid, sx, sy);
        return 1;
    }
    // The first free neighbour in kNeighbours order stands in for a blocked goal, so orthogonal
    // cells win over diagonal ones. That neighbour can be the start cell itself.
    if (Blocked(destination, tx, ty)) {
        bool found = false;
        for (const Offset &n : kNeighbours) {
            int x = tx + n.dx, y = ty + n.dy;
            if (!InWindow(grid, x, y) || Blocked(destination, x, y)) continue;
            tx = x, ty = y, found = true;
            break;
        }
        if (!found) return 0;
    }

    MATH_tdst_Vector straight{float(tx - sx), float(ty - sy), 0.0f};
    Vec3_Scale(&straight, 1.0f / std::sqrt(Vec3_SquaredLength(&straight)));
    // Without an object this stays zero, every dot product with it is 0, and the facing term adds
    // the same 20 to each cell, which favours no direction.
    MATH_tdst_Vector facing{0, 0, 0};
    if (object) facing = {-object->pst_Matrices->Jx, -object->pst_Matrices->Jy, -object->pst_Matrices->Jz};

    int opened = 0, closed = 0;
    bool reached = false;
    // The start has parent -1, which is what ends the walk back from the goal.
    GRI_tdst_PathItem *first = GRI_GetPathItem(grid, sx, sy);
    *first = {0.0f, -1, -1, kStateOpen};
    g_open[opened++] = {first, int16_t(sx), int16_t(sy)};
    bool failed = false;
    while (opened && !reached && !failed) {
        int best = 0;
        // A linear scan for the cheapest entry. On equal costs the earlier slot wins, but removal
        // below reorders the list, so ties do not follow the order of opening.
        for (int i = 1; i < opened; ++i)
            if (g_open[i].item->f_Cost < g_open[best].item->f_Cost) best = i;
        OpenEntry current = g_open[best];
        // Tested before the entry leaves g_open, so on this exit the cell is still listed there
        // and the cleanup at the end resets it.
        if (closed == GRI_C_ClosedListSize) {
            failed = true;
            break;
        }
        current.item->uc_State = kStateClosed;
        g_closed[closed++] = {current.x, current.y};
        // The last entry fills the hole, which keeps the list packed without shifting it.
        g_open[best] = g_open[--opened];
        // The neighbours are still expanded once after the goal is taken; if the open list
        // overflows in that pass, the search counts as failed.
        reached = current.x == tx && current.y == ty;
        for (int k = 0; k < 8 && !failed; ++k) {
            int x = current.x + kNeighbours[k].dx, y = current.y + kNeighbours[k].dy;
            // The radius limits a square around the start, not a path length: radius 5 leaves at
            // most 11 by 11 cells. A goal beyond it is not reached, the open list runs dry and the
            // result is 0.
            if (!InWindow(grid, x, y) || std::abs(x - sx) > radius || std::abs(y - sy) > radius) continue;
            // A diagonal step needs both cells beside it free, so a path does not cut across the
            // corner of a blocked cell.
            if (k >= 4) {
                const Offset &a = kDiagonalSides[k - 4], &b = kDiagonalSides[k - 3];
                if (Blocked(destination, current.x + a.dx, current.y + a.dy) ||
                    Blocked(destination, current.x + b.dx, current.y + b.dy))
                    continue;
            }
            // The window coordinates of grid are used unchanged in destination's window.
            if (Blocked(destination, x, y)) continue;
            uint8_t cell = GRI_GetCell(grid, x, y);
            // Matters when the two grids differ: a cell blocked in grid itself is still passable
            // if it carries 0x4 or 0x8. For example 0x24 passes and 0x21 does not.
            if ((cell & GRI_C_Blocked) && (grid == destination || !(cell & kPassFlags))) continue;
            GRI_tdst_PathItem *item = GRI_GetPathItem(grid, x, y);
            // A closed cell is final; a cheaper way to it found later is not taken up.
            if (item->uc_State == kStateClosed) continue;
            // The distance left to the goal goes into the step cost and so adds up along the chain
            // in f_Cost, rather than being an estimate used just for picking the next entry.
            float step = float(std::abs(x - tx) + std::abs(y - ty));
            // The goal can have moved onto the start cell above; straight then had no length to
            // scale by, and this test keeps it out of the cost.
            if (!(x == sx && y == sy) && !(sx == tx && sy == ty)) {
                MATH_tdst_Vector d{float(x - sx), float(y - sy), 0.0f};
                Vec3_Scale(&d, 1.0f / std::sqrt(Vec3_SquaredLength(&d)));
                // Both terms judge the direction from the start to the cell, not the direction of
                // this step. With unit vectors a cell straight ahead adds 0, one at a right angle
                // adds 20 and 30, and one directly behind adds 40 and 60.
                step += 20.0f * std::fabs(1.0f - Vec3_Dot(&d, &facing)) + 30.0f * std::fabs(1.0f - Vec3_Dot(&d, &straight));
            }
            step += GRI_CellCost(grid, x, y, grid, current.x, current.y);
            float cost = current.item->f_Cost + step;
            // Already on the open list: a cheaper route replaces cost and parent in place, without
            // a second entry.
            if (item->uc_State == kStateOpen) {
                if (cost < item->f_Cost) *item = {cost, current.x, current.y, kStateOpen};
                continue;
            }
            if (opened == GRI_C_OpenListSize) {
                failed = true;
                break;
            }
            *item = {cost, current.x, current.y, kStateOpen};
            g_open[opened++] = {item, int16_t(x), int16_t(y)};
        }
    }
    int written = 0;
    if (reached && !failed) {
        int length = 0;
        // First pass counts the cells from goal to start, both included, so the second knows how
        // many to leave out.
        for (int x = tx, y = ty; x >= 0; ++length) {
            const GRI_tdst_PathItem *item = GRI_GetPathItem(grid, x, y);
            x = item->w_ParentX, y = item->w_ParentY;
        }
        // Points are dropped at the goal end, so a short buffer keeps the part nearest the start:
        // for 12 cells and maxPoints 8, the first 4 from the goal are skipped and 8 are written.
        int skip = length > maxPoints ? length - maxPoints : 0;
        for (int x = tx, y = ty, i = 0; x >= 0; ++i) {
            if (i >= skip) points[written++] = CellCentre(grid, x, y);
            const GRI_tdst_PathItem *item = GRI_GetPathItem(grid, x, y);
            x = item->w_ParentX, y = item->w_ParentY;
        }
    }
    // Each touched cell is on one of the two lists, so resetting those is enough and the window
    // need not be cleared. Cost and parent may stay, since they are written again when a cell is
    // next opened.
    for (int i = 0; i < opened; ++i) g_open[i].item->uc_State = 0;
    for (int i = 0; i < closed; ++i) GRI_GetPathItem(grid, g_closed[i].x, g_closed[i].y)->uc_State = 0;
    return written;
}

// Up to 10 link cells of the code in the window, row by row.
int CollectLinks(const GRI_tdst_Grid *grid, uint8_t code, Offset *links) {
    // Cells beyond the tenth are not seen, so with many links the ones in the lowest rows are
    // used.
    int count = 0;
    for (int y = 0; y < WindowCellsY(grid) && count < kMaxLinks; ++y)
        for (int x = 0; x < WindowCellsX(grid) && count < kMaxLinks; ++x) {
            uint8_t cell = GRI_GetCell(grid, x, y);
            if ((cell & GRI_C_Locked) && (cell & 0x0F) == code) links[count++] = {x, y};
        }
    return count;
}

} // namespace

uint32_t GRI_gul_Flags = 0;

// Among the grids whose rectangle holds the position, the one nearest in height wins, and equal
// heights are settled by distance in the plane. When none holds it, the first table entry is
// returned, so a result does not prove that the position lies in that grid.
GRI_tdst_Grid *GRI_GetGridAtPos(const MATH_tdst_Vector *position) {
    if (!GRID_guc_AllGrids_Count) {
        LOG_Printf("Assertion failed: GRI_compute GRID_guc_AllGrids_Count > 0: No Grid Available. Check that the "
                   "current world has a grid\n");
        return nullptr;
    }
    GRI_tdst_Grid *best = nullptr;
    float bestHeight = 0.0f, bestPlane = 0.0f;
    for (int i = 0; i < GRID_guc_AllGrids_Count; ++i) {
        GRI_tdst_Grid *grid = GRID_gapst_AllGrids[i];
        float width = float(grid->w_NbBlocksX * grid->uc_BlockSize), height = float(grid->w_NbBlocksY * grid->uc_BlockSize);
        if (position->x < grid->f_OriginX || position->x > grid->f_OriginX + width || position->y < grid->f_OriginY ||
            position->y > grid->f_OriginY + height)
            continue;
        float dz = std::fabs(position->z - grid->f_Height);
        // The reference point lies 25 units per block from the origin, which is the middle of the
        // grid when a block has 50 cells a side.
        float px = grid->f_OriginX + 25.0f * grid->w_NbBlocksX - position->x;
        float py = grid->f_OriginY + 25.0f * grid->w_NbBlocksY - position->y;
        float plane = px * px + py * py;
        if (!best || dz < bestHeight || (dz == bestHeight && plane < bestPlane)) {
            best = grid;
            bestHeight = dz;
            bestPlane = plane;
        }
    }
    return best ? best : GRID_gapst_AllGrids[0];
}

bool GRI_PosToCell(const GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, int *cx, int *cy) {
    bool inside = true;
    const float origins[2] = {grid->f_OriginX, grid->f_OriginY};
    const float values[2] = {position->x, position->y};
    const int cells[2] = {grid->w_NbBlocksX * grid->uc_BlockSize, grid->w_NbBlocksY * grid->uc_BlockSize};
    int *out[2] = {cx, cy};
    for (int axis = 0; axis < 2; ++axis) {
        float local = values[axis] - origins[axis];
        if (local < 0.0f) {
            *out[axis] = 0;
            inside = false;
        } else if (local > float(cells[axis])) {
            *out[axis] = cells[axis] - 1;
            inside = false;
        } else {
            *out[axis] = int(local);
        }
    }
    return inside;
}

// Works in place and clamps like GRI_PosToCell. With the window at block 2 and blocks of 10 cells,
// cell 23 becomes 3, while cell 15 becomes 0 and the answer is false.
bool GRI_CellToWindow(const GRI_tdst_Grid *grid, int *cx, int *cy) {
    bool inside = true;
    int *values[2] = {cx, cy};
    const int starts[2] = {grid->w_WindowX * grid->uc_BlockSize, grid->w_WindowY * grid->uc_BlockSize};
    const int sizes[2] = {WindowCellsX(grid), WindowCellsY(grid)};
    for (int axis = 0; axis < 2; ++axis) {
        int v = *values[axis] - starts[axis];
        if (v < 0 || v >= sizes[axis]) {
            v = v < 0 ? 0 : sizes[axis] - 1;
            inside = false;
        }
        *values[axis] = v;
    }
    return inside;
}

uint8_t GRI_GetCell(const GRI_tdst_Grid *grid, int x, int y) {
    return InWindow(grid, x, y) ? grid->pc_Cells[y * WindowCellsX(grid) + x] : 0;
}

// Has no range check, unlike GRI_GetCell: callers must pass a cell inside the window.
GRI_tdst_PathItem *GRI_GetPathItem(GRI_tdst_Grid *grid, int x, int y) {
    return &grid->pst_PathItems[y * WindowCellsX(grid) + x];
}

// Bits 6 and 7 are left out of the cost. Values 3 and 5 give 80; without a second grid only the
// first cell counts.
float GRI_CellCost(const GRI_tdst_Grid *grid, int ax, int ay, const GRI_tdst_Grid *second, int bx, int by) {
    int value = GRI_GetCell(grid, ax, ay) & 0x3F;
    if (second) value += GRI_GetCell(second, bx, by) & 0x3F;
    return 10.0f * float(value);
}

// The 0 for a position outside cannot be told from an empty cell.
int GRI_GetCellAtPos(const GRI_tdst_Grid *grid, const MATH_tdst_Vector *position) {
    int x, y;
    return WindowCell(grid, position, &x, &y) ? GRI_GetCell(grid, x, y) & 0x3F : 0;
}

// Replaces the whole byte, upper bits included. A value that carries GRI_C_Locked makes the cell
// refuse later calls of this function and of GRI_AddCellAtPos.
void GRI_SetCellAtPos(GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, uint8_t value) {
    uint8_t *cell = CellAt(grid, position);
    if (cell && !(*cell & GRI_C_Locked)) *cell = value;
}

int GRI_AddCellAtPos(GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, int value) {
    uint8_t *cell = CellAt(grid, position);
    if (!cell || (*cell & GRI_C_Locked)) return 1;
    int current = *cell & 0x3F;
    // The value 32, the blocking bit alone, is held fixed: additions leave it as it is, and
    // lowering it needs GRI_C_OptionTouch32.
    if (current == 32 && (!(GRI_gul_Flags & GRI_C_OptionTouch32) || value > 0)) return 1;
    if (value < 0 && current == 0) return 1;
    int next = current + value;
    // The clamp keeps the sum within six bits, so it cannot spill into the upper ones: 60 + 10
    // gives 63 and 3 - 5 gives 0. A sum of 32 or more contains GRI_C_Blocked, so 30 + 5 turns the
    // cell into a blocked one. Bit 6 is kept.
    next = next < 0 ? 0 : next > 63 ? 63 : next;
    *cell = uint8_t((*cell & 0x40) | next);
    return 1;
}

// On success x and y become a cell centre even if the cell was free to begin with; the height
// stays. On 0 the position is unchanged.
int GRI_SnapToFreeCell(const GRI_tdst_Grid *grid, MATH_tdst_Vector *position) {
    int x, y;
    if (!WindowCell(grid, position, &x, &y)) return 0;
    if (Blocked(grid, x, y)) {
        bool found = false;
        for (const Offset &n : kSnapRing) {
            if (!InWindow(grid, x + n.dx, y + n.dy) || Blocked(grid, x + n.dx, y + n.dy)) continue;
            x += n.dx, y += n.dy, found = true;
            break;
        }
        if (!found) return 0;
    }
    MATH_tdst_Vector centre = CellCentre(grid, x, y);
    position->x = centre.x;
    position->y = centre.y;
    return 1;
}

int GRI_ClearPrefix(const GRI_tdst_Grid *grid, const GRI_tdst_Grid *firstGrid, const MATH_tdst_Vector *points,
                    int count) {
    while (count > 0) {
        int x, y;
        // x and y are scratch here; the next test overwrites them with the window cell in grid.
        if (!firstGrid || !GRI_PosToCell(firstGrid, &points[count - 1], &x, &y)) break;
        if (!WindowCell(grid, &points[count - 1], &x, &y)) break;
        // The point's own cell is not tested, just the ring around it. A cell on the window's
        // border has neighbours outside and therefore ends the walk.
        for (const Offset &n : kClearanceRing)
            if (!InWindow(grid, x + n.dx, y + n.dy) || Blocked(grid, x + n.dx, y + n.dy)) return count;
        --count;
    }
    return count;
}

int GRI_FootprintCells(const GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, float margin, MATH_tdst_Vector *out) {
    float fx = position->x - grid->f_OriginX, fy = position->y - grid->f_OriginY;
    float cx = std::floor(fx) + 0.5f, cy = std::floor(fy) + 0.5f;
    MATH_tdst_Vector centre{cx + grid->f_OriginX, cy + grid->f_OriginY, 0.0f};
    int n = 0;
    out[n++] = centre;
    float sx = fx - cx > 0 ? 1.0f : -1.0f, sy = fy - cy > 0 ? 1.0f : -1.0f;
    bool nx = std::fabs(fx - cx) > 0.5f - margin, ny = std::fabs(fy - cy) > 0.5f - margin;
    if (nx) out[n++] = Moved(&centre, sx, 0);
    if (ny) out[n++] = Moved(&centre, 0, sy);
    if (nx && ny) out[n++] = Moved(&centre, sx, sy);
    return n;
}

// The direction selects just the axis. Which neighbour is taken depends on the half of the cell
// the position stands in: at 4.7 along x the step is +1, even for a direction towards negative x.
int GRI_DirectionCells(const GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, int onlyOne,
                       const MATH_tdst_Vector *direction, MATH_tdst_Vector *out) {
    out[0] = *position;
    if (onlyOne) return 1;
    // No x at all (a zero direction too) goes along y; the half cell is
    // measured from the cell's low edge, the grid's origin plus its column or
    // row, so a grid whose origin is not whole picks the right neighbour.
    bool alongX = direction->x != 0.0f && std::fabs(direction->x) >= std::fabs(direction->y);
    int column, row;
    GRI_PosToCell(grid, position, &column, &row);
    float fromEdge = alongX ? position->x - (grid->f_OriginX + float(column))
                            : position->y - (grid->f_OriginY + float(row));
    float step = fromEdge > 0.5f ? 1.0f : -1.0f;
    out[1] = alongX ? Moved(position, step, 0) : Moved(position, 0, step);
    return 2;
}

// Kind 0 gives the 2 by 2 cells around the nearest corner, kind 2 the full 3 by 3, any other kind
// the position alone. No grid is passed, so halves are measured on whole world units: (4.7, 2.2)
// steps +1 in x and -1 in y.
int GRI_ShapeCells(const MATH_tdst_Vector *position, int kind, MATH_tdst_Vector *out) {
    out[0] = *position;
    if (kind == 0) {
        float sx = position->x - std::floor(position->x) >= 0.5f ? 1.0f : -1.0f;
        float sy = position->y - std::floor(position->y) >= 0.5f ? 1.0f : -1.0f;
        out[1] = Moved(position, sx, 0);
        out[2] = Moved(position, sx, sy);
        out[3] = Moved(position, 0, sy);
        return 4;
    }
    if (kind != 2) return 1;
    for (int i = 0; i < 8; ++i) out[i + 1] = Moved(position, float(kShapeRing[i].dx), float(kShapeRing[i].dy));
    return 9;
}

namespace {
// The answer is 1 even if cells were locked or outside the window and nothing changed.
int AddAll(GRI_tdst_Grid *grid, const MATH_tdst_Vector *positions, int count, int value) {
    for (int i = 0; i < count; ++i) GRI_AddCellAtPos(grid, &positions[i], value);
    return 1;
}
} // namespace

int GRI_AddFootprint(GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, float margin, int value) {
    // The three producers write at most 9 positions, well within this buffer.
    MATH_tdst_Vector cells[GRI_C_MaxFootprint];
    return AddAll(grid, cells, GRI_FootprintCells(grid, position, margin, cells), value);
}

int GRI_AddDirectionCells(GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, int onlyOne,
                          const MATH_tdst_Vector *direction, int value) {
    MATH_tdst_Vector cells[GRI_C_MaxFootprint];
    return AddAll(grid, cells, GRI_DirectionCells(grid, position, onlyOne, direction, cells), value);
}

int GRI_AddShape(GRI_tdst_Grid *grid, const MATH_tdst_Vector *position, int kind, int value) {
    MATH_tdst_Vector cells[GRI_C_MaxFootprint];
    return AddAll(grid, cells, GRI_ShapeCells(position, kind, cells), value);
}

int GRI_AddRect(GRI_tdst_Grid *grid, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, int value) {
    int ax, ay, bx, by;
    GRI_PosToCell(grid, a, &ax, &ay);
    GRI_PosToCell(grid, b, &bx, &by);
    int x0 = ax < bx ? ax : bx, x1 = ax < bx ? bx : ax, y0 = ay < by ? ay : by, y1 = ay < by ? by : ay;
    // Counts cells with both ends included, after the corners were clamped to the grid, so a huge
    // rectangle that barely overlaps a small grid can still pass.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) >= kRectLimit) return 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            MATH_tdst_Vector corner{grid->f_OriginX + float(x), grid->f_OriginY + float(y), 0.0f};
            GRI_AddCellAtPos(grid, &corner, value);
        }
    return 1;
}

int GRI_SideCellsQuery(const GRI_tdst_Grid *, const MATH_tdst_Vector *, const MATH_tdst_Vector *) { return 0; }

int GRI_FindPath(OBJ_tdst_GameObject *object, GRI_tdst_Grid *grid, GRI_tdst_Grid *destination,
                 const MATH_tdst_Vector *start, const MATH_tdst_Vector *target, MATH_tdst_Vector *points,
                 float maxDistance, int searchRadius, int maxPoints) {
    int sx, sy;
    if (!grid || !WindowCell(grid, start, &sx, &sy)) return 0;
    if (!destination) destination = grid;
    // Only the second main actor gets a route across two grids. Everyone else searches in grid
    // alone, with blocking read from destination.
    if (destination == grid || object != ENG_gst_ScriptLinks.ppst_MainActors[1])
        return SearchOneGrid(object, grid, destination, start, target, points, maxDistance, searchRadius, maxPoints);
    int count = GRI_FindPathTwoGrids(object, grid, destination, start, target, points, maxDistance, searchRadius, maxPoints);
    if (count >= 0) return count;
    // No link pair worked, so each grid is tried by itself; the longer result wins and a tie goes
    // to the start's own grid.
    int own = SearchOneGrid(object, grid, grid, start, target, points, maxDistance, searchRadius, maxPoints);
    int there = SearchOneGrid(object, destination, destination, start, target, points, maxDistance, searchRadius, maxPoints);
    if (there > own) return there;
    // The search in destination wrote into the same points array, so the winning path has to be
    // produced again.
    return SearchOneGrid(object, grid, grid, start, target, points, maxDistance, searchRadius, maxPoints);
}

int GRI_FindPathTwoGrids(OBJ_tdst_GameObject *object, GRI_tdst_Grid *grid, GRI_tdst_Grid *destination,
                         const MATH_tdst_Vector *start, const MATH_tdst_Vector *target, MATH_tdst_Vector *points,
                         float maxDistance, int searchRadius, int maxPoints) {
    // The lower grid of a pair carries link code 2 and the upper one code 4, so the direction of
    // travel decides which code to look for on each side. Equal heights are handled as going down.
    bool up = destination->f_Height > grid->f_Height;
    Offset starts[kMaxLinks], ends[kMaxLinks];
    int nStarts = CollectLinks(grid, up ? 2 : 4, starts), nEnds = CollectLinks(destination, up ? 4 : 2, ends);
    struct Pair {
        Offset from, to;
    } pairs[kMaxLinks];
    int nPairs = 0;
    for (int i = 0; i < nStarts && nPairs < kMaxLinks; ++i)
        for (int j = 0; j < nEnds && nPairs < kMaxLinks; ++j) {
            MATH_tdst_Vector a = CellCentre(grid, starts[i].dx, starts[i].dy);
            MATH_tdst_Vector b = CellCentre(destination, ends[j].dx, ends[j].dy);
            float dx = a.x - b.x, dy = a.y - b.y;
            if (dx * dx + dy * dy < kLinkReachSquared) pairs[nPairs++] = {starts[i], ends[j]};
        }
    // Both legs of a pair: the second from the destination link, then the first after its points.
    auto legs = [&](const Pair &pair) {
        // The leg nearest the target runs first because points are stored target first. What it
        // writes is taken off the limits of the other leg: with 6 points used of 20, the way to
        // the link may use 14.
        MATH_tdst_Vector from = CellCentre(destination, pair.to.dx, pair.to.dy);
        int second = SearchOneGrid(object, destination, destination, &from, target, points, maxDistance, searchRadius,
                                   maxPoints);
        int tx, ty;
        // A leg without points fails the pair unless its two ends share a cell; that case also
        // gives 0 once there is no room left for points.
        if (!second && !(WindowCell(destination, target, &tx, &ty) && tx == pair.to.dx && ty == pair.to.dy)) return -1;
        MATH_tdst_Vector link = CellCentre(grid, pair.from.dx, pair.from.dy);
        int first = SearchOneGrid(object, grid, grid, start, &link, points + second, maxDistance - float(second),
                                  searchRadius - second, maxPoints - second);
        int sx, sy;
        if (!first && !(WindowCell(grid, start, &sx, &sy) && sx == pair.from.dx && sy == pair.from.dy)) return -1;
        return first + second;
    };
    int winner = -1, best = 0;
    for (int i = 0; i < nPairs; ++i) {
        int length = legs(pairs[i]);
        if (length < 0) continue;
        // On equal lengths the later pair wins.
        if (winner < 0 || length <= best) {
            winner = i;
            best = length;
        }
    }
    if (winner < 0) return -1;
    // Each try overwrites points, so they hold the winner's path just when the winner was tried
    // last; otherwise its legs are searched again.
    return winner == nPairs - 1 ? best : legs(pairs[winner]);
}
