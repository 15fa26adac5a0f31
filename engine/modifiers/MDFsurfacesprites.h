// The surface-sprites modifier (type 11): sprites over the owner's geometry
// (grass, fur, foam) in four layers, each with its own material number, size
// and size variance.
//
// Unapply runs right after each draw of the owner's geometry, while the
// display still holds its drawn points: the object's level-of-detail byte
// gives a fade (nothing below f² = 0.5), every triangle of the elements the
// mask selects is halved up to eight times, and one jittered point is placed
// at every grid vertex (an edge shared by two triangles is filled by one of
// them), coloured from the geometry's vertex colours. Points gather in a
// batch of 256; each full batch is drawn as four sprite lists of 64 through
// Layer_DrawSprites, with the display's points replaced by the batch for the
// draw and the renderer's sprite state on. Sprite list entries number their
// points after the geometry's own (16-bit), which the geometry draw keeps
// within its 15000 vertices. Flag 0x1 moves the sprites into the depth-sorted
// pass: outside it the object is queued there instead. In path mode the
// points ride a wave over the heights of a chain of network nodes (built once,
// at the first draw after the network is set). The batch buffers and the
// random table are shared by every type-11 modifier; each Create refills the
// table from a generator of the type's own (seeded once), since Create may run
// on the world loader's thread. Draws run on the main thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHvector.h"

struct GraphicObject;
struct NET_tdst_Network;

constexpr uint32_t MDF_C_TypeSurfaceSprites = 11;
constexpr int MDF_C_SurfaceSprites_PathPoints = 49;
constexpr int MDF_C_SurfaceSprites_Layers = 4;
constexpr int MDF_C_SurfaceSprites_Batch = 256;
constexpr int MDF_C_SurfaceSprites_LayerSprites = MDF_C_SurfaceSprites_Batch / MDF_C_SurfaceSprites_Layers;
constexpr int MDF_C_SurfaceSprites_MaxLevel = 8;
constexpr uint32_t MDF_C_SurfaceSprites_Version = 10; // the newest stored layout

// ul_Flags.
constexpr uint32_t MDF_C_SurfaceSprites_Sorted = 0x1;
constexpr uint32_t MDF_C_SurfaceSprites_UnscaledSize = 0x4;

struct MDF_tdst_SurfaceSpritesLayer {
    uint32_t ul_Material; // the low byte selects the sub-material
    float f_Size;
    float f_SizeVariance;
    float f_Second;
};

struct MDF_tdst_SurfaceSpritesData {
    MATH_tdst_Vector ast_PathPoints[MDF_C_SurfaceSprites_PathPoints];
    MATH_tdst_Vector ast_PathDirections[MDF_C_SurfaceSprites_PathPoints];
    OBJ_tdst_GameObject *apst_PathNodes[MDF_C_SurfaceSprites_PathPoints];
    int32_t l_PathCount; // -1: the path is made at its next use
    int32_t l_Reserved;
    GraphicObject *pst_MaterialOverride; // null: the visual's material
    float f_Size;
    float f_SecondScale;
    float f_Height;
    float f_EdgeLength;
    float f_Jitter;
    int32_t l_MaxLevel;
    uint32_t ul_ElementMask;
    float f_FadeFactor;
    uint8_t aauc_Colours[4][8];
    MDF_tdst_SurfaceSpritesLayer ast_Layers[MDF_C_SurfaceSprites_Layers];
    uint32_t ul_Flags;
    float f_OffsetAmount;
    NET_tdst_Network *pst_PathNetwork;
    float f_PathAlphaNear;
    float f_PathAlphaFar;
    uint32_t ul_PathMode;
    float f_WaveAmplitude;
    float f_WavePhase;
    float f_PhaseStep;
    float f_WaveFrequency;
    float af_Stored[2];
    float f_SecondPhase;
    float f_SecondPhaseStep;
    uint32_t ul_PathNotFlat;
};

void MDF_SurfaceSprites_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
// A payload shorter than its version's layout is refused with a logged line.
uint32_t MDF_SurfaceSprites_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_SurfaceSprites_Unapply(MDF_tdst_Modifier *modifier, void *geometry);
void MDF_SurfaceSprites_MarkUsedTextures(MDF_tdst_Modifier *modifier, uint8_t *usedTextures);
// The path follows the network from its root; it is built again at the next draw.
void MDF_SurfaceSprites_SetPathNetwork(MDF_tdst_Modifier *modifier, NET_tdst_Network *network);
// Name map: MDF_Type11Data_Init = MDF_SurfaceSprites_SetDefaults.
// The defaults of a fresh record (path count -1, size 0.01, maximum level 2, flags 1...).
void MDF_SurfaceSprites_SetDefaults(MDF_tdst_SurfaceSpritesData *data);
// The record's path: node positions, padded, directions and the not-flat flag.
void MDF_SurfaceSprites_BuildPath(MDF_tdst_SurfaceSpritesData *data);
// The height of the path under p (p.z when there is no path).
float MDF_SurfaceSprites_PathHeight(const MDF_tdst_SurfaceSpritesData *data, const MATH_tdst_Vector *p);
// The shared random table (256 values in [-0.5, 0.5)).
const float *MDF_SurfaceSprites_RandomTable();
