// The water-surface modifier's records, stored form and simulation; see MDFwater.h.
#include "engine/modifiers/MDFwater.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/collision/GEOfrustum.h"
#include "engine/frame_time.h"
#include "engine/recorder_playback.h"
#include "graphics/display.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHrand.h"
#include "sdk/MATHs/MATHtables.h"

// Head of the list of surfaces that ripples can reach, linked through pst_Next. The list owns
// nothing: a surface enters at its first Apply and leaves in Destroy.
MDF_tdst_WaterData *MDF_gpst_WaterList = nullptr;
float MDF_gf_WaterDt = 0.0f;

namespace {

// Scratch shared by all cells, holding the forces of the one being stepped, packed with that
// cell's own width as the row stride. It fits because BuildCell keeps the sample product within
// MDF_C_WaterMaxSamples. Cells must therefore be stepped one after another, never at once.
float g_force[MDF_C_WaterMaxSamples];

constexpr float kRainPeriod = 0.16666f;
constexpr float kWakeThreshold = 0.001f;

// Null stands both for a place outside the grid and for a quad that got no cell, so neighbour
// lookups such as k - 1 or i - 1 need no range test of their own.
MDF_tdst_WaterCell *CellAt(const MDF_tdst_WaterData *w, int32_t k, int32_t i) {
    if (!w->dpst_Cells || k < 0 || i < 0 || k >= w->ul_NbCellColumns || i >= w->ul_NbCellRows) return nullptr;
    return w->dpst_Cells[i * w->ul_NbCellColumns + k];
}

bool AtRest(const MDF_tdst_WaterCell *c) { return c->ul_Flags & MDF_C_WaterCell_Rest; }
bool Culled(const MDF_tdst_WaterCell *c) { return c->ul_Flags & MDF_C_WaterCell_Culled; }

// A resting cell is flat and still: flag and cleared samples go together. The line exchanges rely
// on this when they treat a resting neighbour as 0 without reading it.
void GoToRest(MDF_tdst_WaterCell *cell) {
    cell->ul_Flags |= MDF_C_WaterCell_Rest;
    const size_t bytes = size_t(cell->uw_W) * cell->uw_H * sizeof(float);
    std::memset(cell->pf_Heights, 0, bytes);
    std::memset(cell->pf_Velocities, 0, bytes);
}

float &H(MDF_tdst_WaterCell *cell, uint32_t c, uint32_t r) { return MDF_Water_Height(cell, c, r); }

// Row r of a, from column first to last (inclusive), set to row s of b (or to 0 without b).
void CopyRow(MDF_tdst_WaterCell *a, uint32_t r, MDF_tdst_WaterCell *b, uint32_t s, uint32_t first, uint32_t last) {
    for (uint32_t c = first; c <= last; ++c) H(a, c, r) = b ? H(b, c, s) : 0.0f;
}
void CopyColumn(MDF_tdst_WaterCell *a, uint32_t c, MDF_tdst_WaterCell *b, uint32_t d, uint32_t first, uint32_t last) {
    for (uint32_t r = first; r <= last; ++r) H(a, c, r) = b ? H(b, d, r) : 0.0f;
}

// The sample index a coordinate falls on, kept off the border lines so that
// the four samples a drop or disturbance touches stay inside the grid.
uint32_t SampleIndex(float t, uint32_t count) {
    const float hi = float(count - 2);
    // Written as a negation so that NaN also lands on 1. With 20 samples the index stays between 1
    // and 18, and the sample after it is at most 19, the last one.
    if (!(t >= 1.0f)) return 1;
    return t >= hi ? count - 2 : uint32_t(t);
}

// Adds the full strength to each sample of a two by two block, with no weighting by the exact
// position. Column c + 1 and row r + 1 must exist, which SampleIndex ensures.
void AddForce(const MDF_tdst_WaterCell *cell, uint32_t c, uint32_t r, float s) {
    const uint32_t w = cell->uw_W;
    g_force[r * w + c] += s;
    g_force[r * w + c + 1] += s;
    g_force[(r + 1) * w + c] += s;
    g_force[(r + 1) * w + c + 1] += s;
}

// The sample count a quad's side gets, before the product is brought under the maximum.
uint32_t SideSamples(int32_t per100, float side, float scale) {
    // The 2 adds a border line at each end: 300 samples per 100 over a side of 10 at scale 1 gives
    // 3 * 10 + 2 = 32.
    float n = std::fabs(float(per100) / 100.0f * side * scale) + 2.0f;
    // Catches NaN as well as huge sides. At 65535 the count fits the 16-bit fields, and the
    // product of two such sides still fits 32 bits for the shrinking loop.
    if (!(n < 65535.0f)) n = 65535.0f;
    const auto count = uint32_t(n);
    // Four is the least that leaves two inner lines between the two borders; the exchanges reach
    // the third line from either side.
    return count <= 3 ? 4 : count;
}

void BuildCell(MDF_tdst_WaterData *w, const MATH_tdst_Vector *v, int32_t j, int32_t k, int32_t i) {
    const int32_t C = w->ul_NbCellColumns;
    // A row has C + 1 vertices, one more than its quads. With C = 4, the quad at vertex 0 uses
    // vertices 0, 1, 5 and 6.
    const MATH_tdst_Vector &a = v[j], &b = v[j + 1], &c = v[j + C + 1], &d = v[j + C + 2];
    if (b.x == a.x || c.y == a.y) return; // no width or depth: nothing could be placed in it
    auto *cell = static_cast<MDF_tdst_WaterCell *>(Mem_AllocZeroed(sizeof(MDF_tdst_WaterCell)));
    cell->x0 = a.x, cell->x1 = b.x, cell->y0 = a.y, cell->y1 = c.y;
    cell->z00 = a.z, cell->z01 = c.z, cell->z10 = b.z, cell->z11 = d.z;
    const MATH_tdst_Matrix *m = w->pst_Owner->pst_Matrices;
    // These two opposite corners, taken to world space, give the bounds that MDF_Water_AddRipples
    // tests points against. They are computed once, while the cell is built.
    const MATH_tdst_Vector p0{cell->x0, cell->y0, cell->z00}, p1{cell->x1, cell->y1, cell->z11};
    MATH_tdst_Vector q0 = p0, q1 = p1;
    if (m) Matrix_TransformVertex(&q0, m, &p0), Matrix_TransformVertex(&q1, m, &p1);
    cell->wx0 = q0.x, cell->wy0 = q0.y, cell->wx1 = q1.x, cell->wy1 = q1.y;
    cell->c_DropSign = 1;
    cell->ul_Flags = MDF_C_WaterCell_Rest;

    MATH_tdst_Vector s{1, 1, 1};
    if (m) Matrix_GetScale(&s, m);
    // Build goes row by row, so the cells above and to the left already exist. Taking the width
    // from the one and the height from the other lets samples on a shared side pair up one to one,
    // unless the limit below forces a cut.
    const MDF_tdst_WaterCell *above = CellAt(w, k, i - 1), *left = CellAt(w, k - 1, i);
    uint32_t W = above ? above->uw_W : SideSamples(w->l_SamplesPer100, cell->x1 - cell->x0, s.x);
    uint32_t Hn = left ? left->uw_H : SideSamples(w->l_SamplesPer100, cell->y1 - cell->y0, s.y);
    // The rule's side shrinks (both in the first cell); once it is at 4 the
    // other side gives way, so a quad whose neighbour is missing still ends
    // under the maximum.
    while (W * Hn > MDF_C_WaterMaxSamples) {
        if (k > 0) {
            if (W > 4) --W;
            else --Hn;
        } else if (i > 0) {
            if (Hn > 4) --Hn;
            else --W;
        } else {
            --W, --Hn;
        }
        W = std::max(W, 4u), Hn = std::max(Hn, 4u);
    }
    cell->uw_W = uint16_t(W), cell->uw_H = uint16_t(Hn);
    cell->pf_Velocities = static_cast<float *>(Mem_AllocZeroed(W * Hn * uint32_t(sizeof(float))));
    cell->pf_Heights = static_cast<float *>(Mem_AllocZeroed(W * Hn * uint32_t(sizeof(float))));
    w->dpst_Cells[i * C + k] = cell;
    MDF_Water_BuildCellGeometry(w, cell);
}

void Build(MDF_tdst_WaterData *w, const Geometry *g) {
    const int32_t n = g && g->dst_Point ? g->l_NbPoints : 0;
    const MATH_tdst_Vector *v = g ? g->dst_Point : nullptr;
    // Set before anything can fail, so an owner without a usable grid counts as built with no
    // cells: Apply does not try again, and a step finds nothing to do.
    w->b_Built = 1;
    w->ul_NbCellColumns = w->ul_NbCellRows = 0;
    if (n < 2 || v[1].x == v[0].x) return;
    int32_t C = 0;
    // The first row ends where a vertex repeats the first x exactly. With four vertices in a row,
    // vertex 4 repeats it, the loop stops at k = 3, and C is 3 quads.
    for (int32_t k = 1; k + 1 < n; ++k)
        if (v[k + 1].x == v[0].x) {
            C = k;
            break;
        }
    if (!C) {
        LOG_Printf("[Error] MDF_Water: the owner's vertices form no grid (no row repeats the first x); no cell built\n");
        return;
    }
    // Integer division drops an incomplete last row of vertices: with C = 3, both 8 and 11
    // vertices give one row of quads.
    const int32_t R = n / (C + 1) - 1;
    if (R <= 0) return;
    w->ul_NbCellColumns = C, w->ul_NbCellRows = R;
    w->dpst_Cells = static_cast<MDF_tdst_WaterCell **>(Mem_AllocZeroed(uint32_t(C * R) * uint32_t(sizeof(void *))));
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(w->pst_Owner);
    const uint32_t *colours = visual ? visual->pul_Table : nullptr;
    int32_t k = 0, i = 0;
    for (int32_t j = 0; j < n; ++j) {
        // The last vertex of a row starts no quad; it only moves on to the next row. In the same
        // way, the last row of vertices ends the loop below, once i reaches R.
        if (k == C) {
            ++i, k = 0;
            continue;
        }
        if (i == R) break;
        // The table starts with its count, then holds one word per vertex. A zero top byte on a
        // quad's first vertex leaves the quad without a cell; a vertex beyond the count is not
        // hidden.
        const bool hidden = colours && uint32_t(j) < colours[0] && (colours[1 + j] >> 24) == 0;
        if (!hidden) BuildCell(w, v, j, k, i);
        ++k;
    }
}

// Step 3 of a view's step: the lines two visible cells share.
void ShareLines(MDF_tdst_WaterData *w) {
    // Each cell deals only with the row before it and the column after it, so every shared side is
    // handled once. Neighbours overlap by three lines: the last inner line of one and the first
    // inner line of the other are the same water and must agree.
    for (int32_t i = w->ul_NbCellRows; i-- > 0;)
        for (int32_t k = 0; k < w->ul_NbCellColumns; ++k) {
            MDF_tdst_WaterCell *q = CellAt(w, k, i);
            if (!q || Culled(q)) continue;
            MDF_tdst_WaterCell *u = CellAt(w, k, i - 1);
            if (u && !Culled(u) && !(AtRest(q) && AtRest(u))) {
                const uint32_t last = std::min(q->uw_W, u->uw_W) - 2u;
                // A resting cell is flat, so the awake one gets zeros on the common line. If both
                // are awake, the values of q win.
                if (AtRest(q)) CopyRow(u, u->uw_H - 2u, nullptr, 0, 1, last);
                else if (AtRest(u)) CopyRow(q, 1, nullptr, 0, 1, last);
                else CopyRow(u, u->uw_H - 2u, q, 1, 1, last);
            }
            MDF_tdst_WaterCell *m = CellAt(w, k + 1, i);
            if (m && !Culled(m) && !(AtRest(q) && AtRest(m))) {
                const uint32_t last = std::min(q->uw_H, m->uw_H) - 2u;
                if (!AtRest(q) && AtRest(m)) CopyColumn(q, q->uw_W - 2u, nullptr, 0, 1, last);
                else if (!AtRest(q)) CopyColumn(m, 1, q, q->uw_W - 2u, 1, last);
                else CopyColumn(m, 1, nullptr, 0, 1, last);
            }
        }
}

// Step 4: the surface's own outer lines stay flat.
void FlattenOuterBorder(MDF_tdst_WaterData *w) {
    for (int32_t i = 0; i < w->ul_NbCellRows; ++i)
        for (int32_t k = 0; k < w->ul_NbCellColumns; ++k) {
            MDF_tdst_WaterCell *c = CellAt(w, k, i);
            if (!c || Culled(c) || AtRest(c)) continue;
            const uint32_t W = c->uw_W, Hn = c->uw_H;
            if (i == 0) CopyRow(c, 0, nullptr, 0, 0, W - 1);
            if (i == w->ul_NbCellRows - 1) CopyRow(c, Hn - 1, nullptr, 0, 0, W - 1);
            if (k == 0) CopyColumn(c, 0, nullptr, 0, 0, Hn - 1);
            if (k == w->ul_NbCellColumns - 1) CopyColumn(c, W - 1, nullptr, 0, 0, Hn - 1);
        }
}

// The ghost-line exchange between L and a neighbour N, along one direction.
// at(cell, line, t) reaches sample t of a line; lines are numbered from L's
// side: L's outer line lo and its second inner line li, N's outer line no and
// its second inner line ni.
template <typename At>
void Exchange(MDF_tdst_WaterCell *L, MDF_tdst_WaterCell *N, uint32_t lo, uint32_t li, uint32_t no, uint32_t ni,
              uint32_t count, At at) {
    // The three overlapping lines are matched crosswise. If V has 20 rows, row 0 of L lies on row
    // 17 of V, row 1 on 18 and row 2 on 19, so each border takes the other's second inner line.
    if (AtRest(L) && AtRest(N)) return;
    for (uint32_t t = 0; t < count; ++t) {
        // The flags are read again for each sample. Motion above the threshold wakes the resting
        // cell, and the samples after it go through the branch for two awake cells. Smaller motion
        // is flattened instead, so that it cannot keep waking the neighbour.
        if (AtRest(L)) {
            const float v = at(N, ni, t);
            if (std::fabs(v) > kWakeThreshold) {
                L->ul_Flags &= ~MDF_C_WaterCell_Rest;
                at(L, lo, t) = v;
            } else {
                at(N, no, t) = at(N, ni, t) = 0.0f;
            }
        } else if (AtRest(N)) {
            const float v = at(L, li, t);
            if (std::fabs(v) > kWakeThreshold) {
                N->ul_Flags &= ~MDF_C_WaterCell_Rest;
                at(N, no, t) = v;
            } else {
                at(L, li, t) = at(L, lo, t) = 0.0f;
            }
        } else {
            at(L, lo, t) = at(N, ni, t);
            at(N, no, t) = at(L, li, t);
        }
    }
}

float &RowAt(MDF_tdst_WaterCell *c, uint32_t row, uint32_t t) { return H(c, t, row); }
float &ColumnAt(MDF_tdst_WaterCell *c, uint32_t column, uint32_t t) { return H(c, column, t); }

// Step 5: the border lines take the neighbour's inner lines.
void ExchangeGhostLines(MDF_tdst_WaterData *w) {
    for (int32_t i = w->ul_NbCellRows; i-- > 0;)
        for (int32_t k = 0; k < w->ul_NbCellColumns; ++k) {
            MDF_tdst_WaterCell *L = CellAt(w, k, i);
            // Where no visible cell stands at this place, the neighbour's facing border is held at
            // 0, as at the edge of the surface.
            const bool missing = !L || Culled(L);
            if (MDF_tdst_WaterCell *V = CellAt(w, k, i - 1)) {
                const uint32_t W = std::min<uint32_t>(V->uw_W, L ? L->uw_W : V->uw_W);
                if (missing) {
                    if (!AtRest(V)) CopyRow(V, V->uw_H - 1u, nullptr, 0, 0, V->uw_W - 1u);
                } else if (Culled(V) && !AtRest(L)) {
                    // The neighbour is off screen and is not read, so this border fades by a tenth
                    // a step instead of jumping to 0.
                    for (uint32_t c = 0; c < L->uw_W; ++c) H(L, c, 0) *= 0.9f;
                } else {
                    Exchange(L, V, 0, 2, V->uw_H - 1u, V->uw_H - 3u, W, RowAt);
                }
            }
            if (MDF_tdst_WaterCell *M = CellAt(w, k + 1, i)) {
                const uint32_t Hn = std::min<uint32_t>(M->uw_H, L ? L->uw_H : M->uw_H);
                if (missing) {
                    if (!AtRest(M)) CopyColumn(M, 0, nullptr, 0, 0, M->uw_H - 1u);
                } else if (Culled(M) && !AtRest(L)) {
                    for (uint32_t r = 0; r < L->uw_H; ++r) H(L, L->uw_W - 1u, r) *= 0.9f;
                } else {
                    Exchange(L, M, L->uw_W - 1u, L->uw_W - 3u, 0, 2, Hn, ColumnAt);
                }
            }
        }
}

void Unlink(MDF_tdst_WaterData *w) {
    // Walking the address of each link lets the head and later entries be removed the same way. A
    // surface that is not in the list is left alone.
    for (MDF_tdst_WaterData **p = &MDF_gpst_WaterList; *p; p = &(*p)->pst_Next)
        if (*p == w) {
            *p = w->pst_Next;
            break;
        }
    w->pst_Next = nullptr;
}

bool Listed(const MDF_tdst_WaterData *w) {
    for (const MDF_tdst_WaterData *p = MDF_gpst_WaterList; p; p = p->pst_Next)
        if (p == w) return true;
    return false;
}

} // namespace

void MDF_Water_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    auto *w = static_cast<MDF_tdst_WaterData *>(Mem_AllocZeroed(sizeof(MDF_tdst_WaterData)));
    modifier->p_Data = w;
    if (source) {
        std::memcpy(w, source, sizeof *w);
    } else {
        w->f_Damping = 0.975f;
        w->f_Stiffness = 5.0f;
        w->f_RippleGain = 1.0f;
        w->f_RippleScale = 0.8f;
        w->f_RainStrength = -0.15f;
        w->f_NearDistance = 10.0f;
        w->f_FarDamping = 0.9f;
        w->b_FarNoRain = 1;
        w->l_SamplesPer100 = 700;
        w->st_TextureMatrix = MATH_IdentityMatrix;
    }
    // A copied record still holds the source's cells and list link. Clearing them makes the copy
    // build its own cells at its first Apply and keeps two records from freeing the same memory.
    w->b_Built = 0;
    w->dpst_Cells = nullptr;
    w->ul_NbCellColumns = w->ul_NbCellRows = 0;
    w->pst_Owner = owner;
    w->pst_Next = nullptr;
    w->b_Stepped = w->b_Drawn = 0;
}

void MDF_Water_Destroy(MDF_tdst_Modifier *modifier) {
    auto *w = static_cast<MDF_tdst_WaterData *>(modifier->p_Data);
    if (!w) return;
    // Must come before the record is freed, since MDF_Water_AddRipples walks the list through
    // pst_Next.
    Unlink(w);
    MDF_Water_FreeAll(w);
    Mem_Free(w);
    modifier->p_Data = nullptr;
}

uint32_t MDF_Water_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    auto *w = static_cast<MDF_tdst_WaterData *>(modifier->p_Data);
    const uint32_t version = LOA_ReadULong(cursor, 0);
    LOA_ReadMatrix(cursor, &w->st_TextureMatrix, 0);
    // Kept only for versions below 3, where it also serves as the far damping; the near damping is
    // set to a fixed value further down.
    const float damping = LOA_ReadFloat(cursor, 0);
    LOA_ReadFloat(cursor, 0); // stiffness, replaced below
    w->f_RippleGain = LOA_ReadFloat(cursor, 0);
    LOA_ReadFloat(cursor, 0); // ripple scale, replaced below
    LOA_ReadFloat(cursor, 0); // rain strength, replaced below
    w->l_RainDrops = int32_t(LOA_ReadULong(cursor, 0));
    LOA_ReadULong(cursor, 0); // samples per 100, replaced below
    w->f_NearDistance = LOA_ReadFloat(cursor, 0);
    w->f_FarDamping = LOA_ReadFloat(cursor, 0);
    w->b_FarNoRain = int32_t(LOA_ReadULong(cursor, 0));
    w->f_FreezeDistance = LOA_ReadFloat(cursor, 0);
    w->l_StoredE = version > 3 ? int32_t(LOA_ReadULong(cursor, 0)) : 0;
    if (version < 3) {
        w->f_NearDistance = 0.0f;
        w->f_FarDamping = damping;
        w->b_FarNoRain = 0;
        w->f_FreezeDistance = 0.0f;
    }
    // The stored look of the water is overridden by the one the game settled on.
    w->l_SamplesPer100 = 300;
    w->f_Damping = 0.97f;
    w->f_Stiffness = 3.5f;
    w->f_RainStrength = -0.2f;
    w->f_RippleScale = w->l_RainDrops ? 1.5f : 1.0f;
    // The stored count only says whether it rains: any count but 0 becomes 8 drops a period for
    // each cell.
    if (w->l_RainDrops) w->l_RainDrops = 8;
    w->pst_Owner = modifier->pst_GO;
    return MDF_Consumed(cursor, start);
}

// The first call links the surface and builds its cells without moving the water; stepping starts
// with the next call.
void MDF_Water_Apply(MDF_tdst_Modifier *modifier, void *geometry) {
    auto *w = static_cast<MDF_tdst_WaterData *>(modifier->p_Data);
    if (w->b_Built) {
        MDF_Water_Step(w);
        return;
    }
    if (OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(w->pst_Owner)) visual->uc_DrawOptions |= 0x1;
    // The last surface of the list has a null pst_Next too, so that alone does not prove it is
    // unlinked. Linking it twice would close the list into a loop.
    if (!w->pst_Next && !Listed(w)) {
        w->pst_Next = MDF_gpst_WaterList;
        MDF_gpst_WaterList = w;
    }
    Build(w, GEO_AsGeometry(static_cast<const GraphicObject *>(geometry)));
}

// Frees the samples first, because MDF_Water_FreeCells frees the cells that point to them and
// resets the counts this loop needs.
void MDF_Water_FreeAll(MDF_tdst_WaterData *water) {
    if (!water->b_Built) return;
    for (int32_t i = 0; water->dpst_Cells && i < water->ul_NbCellColumns * water->ul_NbCellRows; ++i)
        if (MDF_tdst_WaterCell *cell = water->dpst_Cells[i]) {
            Mem_Free(cell->pf_Heights);
            Mem_Free(cell->pf_Velocities);
            cell->pf_Heights = cell->pf_Velocities = nullptr;
        }
    MDF_Water_FreeCells(water);
    water->b_Built = 0;
}

void MDF_Water_FreeCells(MDF_tdst_WaterData *water) {
    for (int32_t i = 0; water->dpst_Cells && i < water->ul_NbCellColumns * water->ul_NbCellRows; ++i)
        if (MDF_tdst_WaterCell *cell = water->dpst_Cells[i]) {
            // Cleared first so that Geometry_Free does not release the buffer while other cells
            // still use it.
            cell->st_Geometry.dst_Normal = nullptr; // the shared buffer
            Geometry_Free(&cell->st_Geometry);
            Mem_Free(cell);
        }
    Mem_Free(water->dpst_Cells);
    water->dpst_Cells = nullptr;
    water->ul_NbCellColumns = water->ul_NbCellRows = 0;
}

void MDF_Water_Step(MDF_tdst_WaterData *water) {
    // Either flag ends the call, so asking again after a step does not move the water twice.
    if (!water || water->b_Stepped || water->b_Drawn) return;
    // A long frame slows the water down rather than making the integration overshoot: a delta of
    // 0.1 is stepped as 0.033334.
    MDF_gf_WaterDt = std::min(TIM_gf_FrameDelta, 0.033334f);
    water->b_Stepped = 1;
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    const MATH_tdst_Matrix *owner = water->pst_Owner->pst_Matrices;
    for (int32_t i = 0; i < water->ul_NbCellRows; ++i)
        for (int32_t k = 0; k < water->ul_NbCellColumns; ++k) {
            MDF_tdst_WaterCell *cell = CellAt(water, k, i);
            if (!cell) continue;
            const MATH_tdst_Vector a{cell->x0, cell->y0, cell->z00}, b{cell->x1, cell->y1, cell->z11};
            const bool outside =
                display && owner && GEO_Frustum_TestTransformedBoxInCamera(&a, &b, owner, &display->st_Camera);
            if (outside) {
                // The flag has to be set before the cell is stepped, because MDF_Water_StepCell
                // reads it and puts the cell to rest. A cell already at rest is skipped while it
                // stays off screen.
                cell->ul_Flags |= MDF_C_WaterCell_Culled;
                if (!AtRest(cell)) MDF_Water_StepCell(water, cell);
            } else {
                cell->ul_Flags &= ~MDF_C_WaterCell_Culled;
                MDF_Water_StepCell(water, cell);
            }
        }
    // Order matters: the common inner lines are made to agree and the outer edge is flattened
    // first, then the borders take copies of the inner lines for the next step's forces.
    ShareLines(water);
    FlattenOuterBorder(water);
    ExchangeGhostLines(water);
}

void MDF_Water_StepCell(MDF_tdst_WaterData *water, MDF_tdst_WaterCell *cell) {
    // A flat cell with no rain and no waiting ripples would stay flat, so it costs nothing.
    if (AtRest(cell) && std::fabs(float(water->l_RainDrops) * water->f_RainStrength) < 0.0001f && !cell->uc_NbRipples)
        return;
    bool far = false;
    float d = 0.0f;
    if (water->f_NearDistance > 0.0f || water->f_FreezeDistance > 0.0f) {
        const MATH_tdst_Vector centre{(cell->x0 + cell->x1) * 0.5f, (cell->y0 + cell->y1) * 0.5f,
                                      (cell->z00 + cell->z11) * 0.5f};
        MATH_tdst_Vector eye = centre;
        const DisplayData *display = GFX_gpst_CurrentDisplay;
        if (display && display->pst_CurrentMatrix) Matrix_TransformVertex(&eye, display->pst_CurrentMatrix, &centre);
        d = Vec3_Length(&eye);
        if (water->f_FreezeDistance > 0.0f && d > water->f_FreezeDistance) {
            // Beyond the freeze distance the cell is made flat at once. Closer in, the scale S has
            // already been halving the heights as the distance grows, which softens the change.
            GoToRest(cell);
            return;
        }
        far = water->f_NearDistance > 0.0f && d > water->f_NearDistance;
    }
    // While the owner is not in the display list, the cell keeps its heights and velocities, and
    // its rain clock stands still.
    if (!(water->pst_Owner->ul_ControlFlags & OBJ_C_ControlFlag_InDisplayList)) return;

    const uint32_t W = cell->uw_W, Hn = cell->uw_H;
    const float *h = cell->pf_Heights;
    // F of an interior sample: the sum over its eight neighbours of (theirs -
    // its own). The max force is read without the lower-left neighbour's
    // share, as the pairwise walk over the rows met it. Border entries of F are
    // never integrated and are left as they are.
    // The largest magnitude is kept as the bits of |F| (sign cleared), whose
    // order as integers is that of the magnitudes: a maximum the compiler can
    // take over whole rows at once.
    uint32_t maxBits = 0;
    // All forces are taken from the old heights before one is changed. On flat water with a single
    // sample at 1, that sample gets -8 and its eight neighbours 1 each; the maximum kept is 7, as
    // it lacks one share.
    for (uint32_t r = 1; r + 1 < Hn; ++r) {
        const float *up = h + (r - 1) * W, *row = h + r * W, *down = h + (r + 1) * W;
        float *f = g_force + r * W;
        for (uint32_t c = 1; c + 1 < W; ++c) {
            const float own = row[c];
            const float sum = up[c - 1] + up[c] + up[c + 1] + row[c - 1] + row[c + 1] + down[c] + down[c + 1];
            const float partial = sum - 7.0f * own;
            f[c] = partial + (down[c - 1] - own);
            uint32_t bits;
            std::memcpy(&bits, &partial, sizeof bits);
            maxBits = std::max(maxBits, bits & 0x7FFFFFFFu);
        }
    }
    float maxForce;
    std::memcpy(&maxForce, &maxBits, sizeof maxForce);

    // With the step capped at 0.033334, about five steps make a rain period, and one step
    // completes at most one.
    cell->f_Time += MDF_gf_WaterDt;
    uint32_t periods = 0;
    while (cell->f_Time >= kRainPeriod) cell->f_Time -= kRainPeriod, ++periods;
    // The time has already been used up by then, so a far cell saves up no rain to release when
    // the view comes near.
    if (far && water->b_FarNoRain) periods = 0;
    const auto drops = int32_t(float(water->l_RainDrops) * float(periods));
    for (int32_t n = 0; n < drops; ++n) {
        // The result runs from 1 to W - 1, both included; SampleIndex brings the top end down to W
        // - 2.
        const float fc = 1.0f + float(W - 2) * float(MATH_rand()) / float(MATH_RAND_MAX);
        const float fr = 1.0f + float(Hn - 2) * float(MATH_rand()) / float(MATH_RAND_MAX);
        const float s = float(cell->c_DropSign) * water->f_RainStrength;
        AddForce(cell, SampleIndex(fc, W), SampleIndex(fr, Hn), s);
        // The maximum was measured before this force was added. Without this, a drop on flat water
        // would leave it at 0 and the cell would be put to rest below.
        maxForce = std::max(maxForce, std::fabs(s));
        // Drops push and pull in turn, so rain does not steadily raise or lower the surface.
        cell->c_DropSign = int8_t(-cell->c_DropSign);
    }

    const bool reversed = REC_IsPlayingBack();
    for (uint32_t n = cell->uc_NbRipples; n-- > 0;) {
        const MDF_tdst_WaterRipple &ripple = cell->ast_Ripples[n];
        if (ripple.f_Strength == 0.0f) continue;
        // Maps the quad's width onto samples 1 to W - 2. With W = 20, a ripple in the middle gives
        // 0.5 * 17 + 1 = 9.5 and touches columns 9 and 10. BuildCell makes no cell of zero width,
        // so the division holds.
        const float fc = (ripple.x - cell->x0) / (cell->x1 - cell->x0) * float(W - 3) + 1.0f;
        const float fr = (ripple.y - cell->y0) / (cell->y1 - cell->y0) * float(Hn - 3) + 1.0f;
        float s = ripple.f_Strength * water->f_RippleGain;
        if (reversed) s = -s;
        AddForce(cell, SampleIndex(fc, W), SampleIndex(fr, Hn), s);
        maxForce = std::max(maxForce, std::fabs(s));
    }
    cell->uc_NbRipples = 0;
    cell->f_MaxForce = maxForce;

    const float k = MDF_gf_WaterDt * water->f_Stiffness;
    // The far damping grows stronger with distance: a near distance of 10, d of 20 and factor 0.9
    // give 0.45. Since far implies d above a positive near distance, d is not 0 here.
    const float D = far ? water->f_NearDistance / d * water->f_FarDamping : water->f_Damping;
    const float quiet = far ? 0.0005f : 0.0001f, gain = far ? 2000.0f : 10000.0f;
    // Nearly still water is pulled flat: for a near cell, a maximum of 0.00005 gives S = 0.5, and
    // 0 gives 0. Up to 0.001 the heights shrink by D, and above that they are left alone.
    float S = maxForce < quiet ? 1.0f - (quiet - maxForce) * gain : maxForce < 0.001f ? D : 1.0f;
    // Falls from 1 at the near distance to 0.5 at the freeze distance. The divisor is positive, as
    // d lies above the one and no further than the other.
    if (far && water->f_FreezeDistance > 0.0f)
        S *= 1.0f - 0.5f * (d - water->f_NearDistance) / (water->f_FreezeDistance - water->f_NearDistance);
    const bool scale = S != 1.0f;

    // By now the queue is empty and the rain clock has moved on, so an off-screen cell drops its
    // pending forces instead of saving them.
    if (maxForce <= 0.00001f || Culled(cell)) {
        GoToRest(cell);
        return;
    }
    float *v = cell->pf_Velocities, *hh = cell->pf_Heights;
    for (uint32_t r = 1; r + 1 < Hn; ++r)
        for (uint32_t p = r * W + 1, end = r * W + W - 1; p < end; ++p) {
            // The velocity is updated first and the height moves by the new velocity, which keeps
            // the oscillation steadier than using the old one. Damping comes last and so acts on
            // the next step.
            v[p] += k * g_force[p];
            hh[p] += k * v[p];
            v[p] *= D;
        }
    // Only the heights are scaled, not the velocities; the pass is skipped when S is exactly 1.
    if (scale)
        for (uint32_t r = 1; r + 1 < Hn; ++r)
            for (uint32_t p = r * W + 1, end = r * W + W - 1; p < end; ++p) hh[p] *= S;
    cell->ul_Flags &= ~MDF_C_WaterCell_Rest;
}

void MDF_Water_AddRipples(OBJ_tdst_GameObject *, const MATH_tdst_Vector *positions, float *strengths, uint32_t count) {
    for (MDF_tdst_WaterData *w = MDF_gpst_WaterList; w && w->b_Built; w = w->pst_Next) {
        MATH_tdst_Matrix inverse = MATH_IdentityMatrix;
        if (w->pst_Owner->pst_Matrices) Matrix_Invert(&inverse, w->pst_Owner->pst_Matrices);
        for (uint32_t j = 0; j < count; ++j) {
            const MATH_tdst_Vector &world = positions[j];
            MATH_tdst_Vector p;
            // The local position serves for the depth test and for placing the ripple, while the
            // world position is tested against the cell's world bounds.
            Matrix_TransformVertex(&p, &inverse, &world);
            for (int32_t i = w->ul_NbCellRows; i-- > 0;)
                for (int32_t k = 0; k < w->ul_NbCellColumns; ++k) {
                    MDF_tdst_WaterCell *cell = CellAt(w, k, i);
                    // The bounds are strict, so a point exactly on an edge belongs to neither
                    // cell. A point above the corner height z00 makes no ripple, and a cell with a
                    // full queue takes no more, not even at a position it already holds.
                    if (!cell || !(world.x > cell->wx0 && world.x < cell->wx1) ||
                        !(world.y > cell->wy0 && world.y < cell->wy1) || cell->uc_NbRipples >= MDF_C_WaterMaxRipples ||
                        !(p.z <= cell->z00))
                        continue;
                    const float v = std::clamp(strengths[j], -1.0f, 1.0f) * w->f_RippleScale;
                    // This changes the caller's array, so strengths must be written afresh before
                    // every call.
                    strengths[j] += 1000.0f;
                    MDF_tdst_WaterRipple *same = nullptr;
                    for (uint32_t n = cell->uc_NbRipples; n-- > 0 && !same;)
                        if (cell->ast_Ripples[n].x == p.x && cell->ast_Ripples[n].y == p.y) same = &cell->ast_Ripples[n];
                    if (same)
                        same->f_Strength = std::clamp(same->f_Strength + v, -1.0f, 1.0f) * w->f_RippleScale;
                    else
                        cell->ast_Ripples[cell->uc_NbRipples++] = {p.x, p.y, v};
                    // Wakes the cell and also clears the culled mark. An off-screen cell is
                    // thereby stepped again, which empties its queue and returns it to rest.
                    cell->ul_Flags = 0;
                }
        }
    }
}
