// The water-surface modifier's drawing: the cells' render geometry and what
// the renderer's water pass calls; see MDFwater.h.
#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/modifiers/MDFwater.h"
#include "graphics/display.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/water_pass.h"

namespace {

// Holds the normals of whichever cell was computed last, so a cell's normals must be refilled
// right before its draw.
MATH_tdst_Vector g_normals[MDF_C_WaterMaxSamples];

template <typename T> T *AllocZeroed(uint32_t count) {
    return static_cast<T *>(Mem_AllocZeroed(count * uint32_t(sizeof(T))));
}

} // namespace

MATH_tdst_Vector *MDF_Water_NormalBuffer() { return g_normals; }

void MDF_Water_BuildCellGeometry(MDF_tdst_WaterData *, MDF_tdst_WaterCell *cell) {
    // Only interior samples become vertices: W = 10 and H = 8 give 8 x 6 = 48. W and H must be at
    // least 4, because W - 3 and H - 3 divide below and the subtractions are unsigned.
    const uint32_t W = cell->uw_W, H = cell->uw_H, columns = W - 2, rows = H - 2;
    Geometry *g = &cell->st_Geometry;
    GraphicObject_Init(&g->st_Header, GRO_C_TypeGeometry);
    g->l_NbPoints = g->l_NbUVs = int32_t(columns * rows);
    g->l_NbElements = 1;
    g->l_NoDeviceBuffer = 1;
    g->ul_ElementOptions = GEO_C_ElementStrips;
    Geometry_AllocArrays(g, false, 0);
    // Borrowed from the shared static buffer, so releasing the cell's geometry must not free this
    // pointer.
    g->dst_Normal = g_normals;
    const float du = 1.0f / float(W - 3), dv = 1.0f / float(H - 3);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) {
            const uint32_t n = r * columns + c;
            const float u = float(c) * du, v = float(r) * dv;
            // The first and last interior samples land exactly on the quad's edges. Height stays 0
            // here because MDF_Water_DrawCell rewrites z before each draw.
            g->dst_Point[n] = {cell->x0 + u * (cell->x1 - cell->x0), cell->y0 + v * (cell->y1 - cell->y0), 0.0f};
            g->dst_UV[n] = {u, v};
        }
    auto *strips = AllocZeroed<GeometryStripData>(1);
    strips->ul_Flags = GEO_C_StripsPresent;
    strips->ul_NbStrips = rows - 1;
    strips->pst_Strips = AllocZeroed<GeometryStrip>(rows - 1);
    strips->pst_AllPairs = AllocZeroed<GeometryStripPair>((rows - 1) * 2 * columns);
    GeometryStripPair *pair = strips->pst_AllPairs;
    for (uint32_t s = 0; s + 1 < rows; ++s) {
        strips->pst_Strips[s] = {2 * columns, pair};
        for (uint32_t c = 0; c < columns; ++c) {
            // Each strip zigzags between two rows: with 8 columns, strip 0 runs 8, 0, 9, 1 and so
            // on. Both halves of a pair are equal because points and UVs share one numbering.
            const auto below = uint16_t((s + 1) * columns + c), here = uint16_t(s * columns + c);
            *pair++ = {below, below};
            *pair++ = {here, here};
        }
    }
    g->dst_Element[0].pst_Strips = strips;
}

void MDF_Water_ComputeNormals(const MDF_tdst_WaterCell *cell, const float *h, MATH_tdst_Vector *out) {
    const uint32_t W = cell->uw_W, H = cell->uw_H;
    // Border samples are read as neighbours but get no normal, so the output is packed in the same
    // order as the cell's vertices. Flat water gives (0, 0, 1).
    for (uint32_t r = 1; r + 1 < H; ++r)
        for (uint32_t c = 1; c + 1 < W; ++c)
            *out++ = {(h[(r + 1) * W + c] - h[(r - 1) * W + c]) * 4.0f, (h[r * W + c - 1] - h[r * W + c + 1]) * 4.0f,
                      1.0f};
}

void MDF_Water_BeginFrame() {
    // Clearing both flags lets each surface be stepped and drawn once more.
    for (MDF_tdst_WaterData *w = MDF_gpst_WaterList; w; w = w->pst_Next) w->b_Stepped = w->b_Drawn = 0;
    PCWaterPass::ResetList();
}

MDF_tdst_WaterData *MDF_Water_Find(const OBJ_tdst_GameObject *object) {
    for (MDF_tdst_WaterData *w = MDF_gpst_WaterList; w; w = w->pst_Next)
        if (w->pst_Owner == object) return w;
    return nullptr;
}

void MDF_Water_Draw(OBJ_tdst_GameObject *object) {
    MDF_tdst_WaterData *w = MDF_Water_Find(object);
    // A surface is drawn only after it has been stepped, and a repeated call before the next
    // MDF_Water_BeginFrame does nothing.
    if (!w || !w->b_Stepped || w->b_Drawn) return;
    w->b_Drawn = 1;
    // The array test covers a surface that has no cells yet; null entries are skipped.
    for (int32_t i = 0; w->dpst_Cells && i < w->ul_NbCellRows * w->ul_NbCellColumns; ++i)
        if (MDF_tdst_WaterCell *cell = w->dpst_Cells[i])
            if (!(cell->ul_Flags & MDF_C_WaterCell_Culled)) MDF_Water_DrawCell(object, w, cell);
}

void MDF_Water_DrawCell(OBJ_tdst_GameObject *, MDF_tdst_WaterData *, MDF_tdst_WaterCell *cell) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!display) return;
    Geometry *g = &cell->st_Geometry;
    display->pst_Geometry = g;
    display->pst_Vertices = g->dst_Point;
    const uint32_t W = cell->uw_W, H = cell->uw_H, columns = W - 2;
    // Per-sample slopes along the first row (a), the last row (b) and the first column (e). With W
    // = H = 11, z00 = z01 = 0, z10 = 8 and z11 = 16, a is 1, b is 2 and the centre (i = j = 4)
    // gets 4 * (1 + 4 * 1 / 8) = 6 before the wave height is added.
    const float a = (cell->z10 - cell->z00) / float(W - 3), b = (cell->z11 - cell->z01) / float(W - 3);
    const float e = (cell->z01 - cell->z00) / float(H - 3);
    for (uint32_t r = 1; r + 1 < H; ++r)
        for (uint32_t c = 1; c + 1 < W; ++c) {
            const float i = float(c - 1), j = float(r - 1);
            g->dst_Point[(r - 1) * columns + c - 1].z =
                cell->z00 + j * e + i * (a + j * (b - a) / float(H - 3)) + MDF_Water_Height(cell, c, r);
        }
    MDF_Water_ComputeNormals(cell, cell->pf_Heights, g_normals);
    // A resting cell needs just its four corners, so it skips the strip draw when the water shader
    // is available.
    if ((cell->ul_Flags & MDF_C_WaterCell_Rest) && GFX_WaterShaderAvailable()) {
        const PCWaterQuad quad{cell->x0, cell->x1, cell->y0, cell->y1, cell->z00, cell->z01, cell->z10, cell->z11};
        PCWaterPass::DrawQuad(quad);
        return;
    }
    PCGraphics_SetDefaultRenderState();
    if (display->st_Driver.DrawElement)
        display->st_Driver.DrawElement(&g->dst_Element[0], g->dst_Point, g->dst_UV, g->l_NbPoints);
    display->pst_LightingObject = nullptr;
}
