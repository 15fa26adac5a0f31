// The water-surface modifier (type 21): a grid of quads whose waves are
// simulated and drawn by the renderer's water pass.
//
// The owner's geometry is a regular grid of quads. The first Apply (from the
// owner's ordinary draw) marks the owner's visual for the water pass, puts the
// record at the head of MDF_gpst_WaterList and gives every quad a cell: a fine
// grid of W x H samples (height and vertical velocity each), of which the
// outer lines are borders shared with the neighbouring cells. Each view, the
// water pass's MDF_ApplyAll steps the surface once (MDF_Water_Step): cells
// outside the view or beyond the freeze distance are flattened, far cells damp
// harder, resting cells cost nothing, and neighbours hand their border lines
// over so waves cross. Disturbances come from wakes (MDF_Water_AddRipples) and
// from rain. One force grid of MDF_C_WaterMaxSamples floats serves every cell
// step in turn, and one buffer of as many normals serves every cell draw
// (MDFwaterdraw.cpp): cells are stepped and drawn one after the other.
//
// W and H are held in 16 bits: a quad's own sample count can exceed 255
// before the size reduction brings W x H under 4096. A quad of zero width or
// depth gets no cell (a disturbance could not be placed in it). Main thread.
//
// The renderer's names of the operations (from its side): PCWater_RenderPass,
// PCWater_ClearList, PCWater_AddObject and PCWater_DrawFlatQuad are
// PCWaterPass::Render, ::ResetList, ::AddObject and ::DrawQuad;
// PCWater_BindSurface is PCWaterPass::SetObjectConstants; MDF_Water_FrameBegin
// is MDF_Water_BeginFrame. The kit's strip draw (PCGraphics_DrawElementStrips)
// is the display driver's element draw of a strip element, and
// RenderState_SetDefaultMode is PCGraphics_SetDefaultRenderState.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "graphics/geometry.h"
#include "sdk/MATHs/MATHmatrix.h"

constexpr uint32_t MDF_C_WaterMaxSamples = 4096;
constexpr uint32_t MDF_C_WaterMaxRipples = 20;

constexpr uint32_t MDF_C_WaterCell_Culled = 0x1;
constexpr uint32_t MDF_C_WaterCell_Rest = 0x2;

struct MDF_tdst_WaterRipple {
    float x, y; // owner space
    float f_Strength;
};

struct MDF_tdst_WaterCell {
    float x0, x1, y0, y1;
    float z00, z01, z10, z11;
    float wx0, wx1, wy0, wy1; // world extent, for recording disturbances
    int8_t c_DropSign;
    MDF_tdst_WaterRipple ast_Ripples[MDF_C_WaterMaxRipples];
    uint8_t uc_NbRipples;
    float f_MaxForce;
    float f_Time;
    uint16_t uw_W, uw_H;
    float *pf_Velocities; // W x H, row-major
    float *pf_Heights;
    uint32_t ul_Flags;
    Geometry st_Geometry; // the interior samples' vertices, coordinates and strips
};

struct MDF_tdst_WaterData {
    uint32_t b_Built;
    OBJ_tdst_GameObject *pst_Owner;
    MDF_tdst_WaterData *pst_Next;
    float f_Damping;
    float f_Stiffness;
    float f_RippleGain;
    float f_RippleScale;
    float f_RainStrength;
    int32_t l_RainDrops;
    float f_NearDistance;
    float f_FarDamping;
    int32_t b_FarNoRain;
    float f_FreezeDistance;
    MDF_tdst_WaterCell **dpst_Cells;
    int32_t ul_NbCellColumns;
    int32_t ul_NbCellRows;
    int32_t l_SamplesPer100;
    MATH_tdst_Matrix st_TextureMatrix;
    uint32_t b_Stepped;
    uint32_t b_Drawn;
    int32_t l_StoredE;
};

extern MDF_tdst_WaterData *MDF_gpst_WaterList;
extern float MDF_gf_WaterDt;

void MDF_Water_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_Water_Destroy(MDF_tdst_Modifier *modifier);
void MDF_Water_Apply(MDF_tdst_Modifier *modifier, void *geometry);
uint32_t MDF_Water_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);

// Records disturbances at world positions; each strength used grows by 1000.
void MDF_Water_AddRipples(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *positions, float *strengths,
                          uint32_t count);
void MDF_Water_Step(MDF_tdst_WaterData *water);
void MDF_Water_StepCell(MDF_tdst_WaterData *water, MDF_tdst_WaterCell *cell);
void MDF_Water_FreeAll(MDF_tdst_WaterData *water);
void MDF_Water_FreeCells(MDF_tdst_WaterData *water);
// Sample (c, r) of a cell's grid.
inline float &MDF_Water_Height(MDF_tdst_WaterCell *cell, uint32_t c, uint32_t r) {
    return cell->pf_Heights[r * cell->uw_W + c];
}

// The drawing side (MDFwaterdraw.cpp).
void MDF_Water_BeginFrame();
MDF_tdst_WaterData *MDF_Water_Find(const OBJ_tdst_GameObject *object);
void MDF_Water_Draw(OBJ_tdst_GameObject *object);
void MDF_Water_DrawCell(OBJ_tdst_GameObject *object, MDF_tdst_WaterData *water, MDF_tdst_WaterCell *cell);
void MDF_Water_BuildCellGeometry(MDF_tdst_WaterData *water, MDF_tdst_WaterCell *cell);
void MDF_Water_ComputeNormals(const MDF_tdst_WaterCell *cell, const float *heights, MATH_tdst_Vector *out);
// The normals every cell's geometry points at.
MATH_tdst_Vector *MDF_Water_NormalBuffer();
