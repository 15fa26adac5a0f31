// The vertex deformers: vertex link (type 0), vertex wave (type 1) and
// mirror (type 12), which change the owner's drawn vertices for the time of
// one draw.
//
// The wave and the mirror work on the display's deformation buffer
// (MDF_DeformationBuffer): the first deforming modifier of a draw copies the
// geometry's vertices there, later ones deform the copy further. The link
// writes into the buffer when one is in use, else into the geometry's own
// vertices, which its Unapply restores from the values it saved; the mirror
// negates the geometry's own normals for the draw and back in its Unapply. A
// link naming a vertex outside either geometry is skipped; a mirror of a
// geometry without normals mirrors the coordinates only. The element of a
// wave is the geometry element whose material number is its id; a strip
// element's first vertex is the first entry of its own first strip. The link
// owns its array; the other two records hold plain values. Main thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHvector.h"

constexpr uint32_t MDF_C_TypeVertexLink = 0, MDF_C_TypeVertexWave = 1, MDF_C_TypeMirror = 12;

struct MDF_tdst_VertexLink {
    uint32_t ul_Vertex;       // of the owner's geometry
    uint32_t ul_SourceVertex; // of the source object's geometry
    MATH_tdst_Vector st_Saved;
};

struct MDF_tdst_VertexLinkData {
    OBJ_tdst_GameObject *pst_Source;
    int32_t l_NbLinks;
    MDF_tdst_VertexLink *dst_Links;
};

// Wave flags: the axis (X, else Y, else Z), sway mode, colour weighting and its inversion.
constexpr uint32_t MDF_C_Wave_X = 0x01, MDF_C_Wave_Y = 0x02, MDF_C_Wave_Z = 0x04, MDF_C_Wave_Sway = 0x08,
                   MDF_C_Wave_ColourWeight = 0x10, MDF_C_Wave_InvertWeight = 0x20;

struct MDF_tdst_VertexWaveData {
    uint32_t ul_Flags;
    float f_Phase; // radians, in [0, 2 pi)
    float f_Amplitude;
    float f_Frequency; // radians per unit of a coordinate
    float f_Speed;     // the phase grows by speed x 30 x frame delta
    int32_t l_ElementId; // -1: every vertex
};

// Mirror flags: 0x02 the Y coordinate, else 0x04 the Z coordinate, else X.
struct MDF_tdst_MirrorData {
    uint32_t ul_Flags;
    float f_Plane;
};

void MDF_VertexLink_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_VertexLink_Destroy(MDF_tdst_Modifier *modifier);
void MDF_VertexLink_Apply(MDF_tdst_Modifier *modifier, void *geometry);
void MDF_VertexLink_Unapply(MDF_tdst_Modifier *modifier, void *geometry);
uint32_t MDF_VertexLink_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);

void MDF_VertexWave_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_VertexWave_Apply(MDF_tdst_Modifier *modifier, void *geometry);
uint32_t MDF_VertexWave_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);

void MDF_Mirror_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_Mirror_Apply(MDF_tdst_Modifier *modifier, void *geometry);
void MDF_Mirror_Unapply(MDF_tdst_Modifier *modifier, void *geometry);
uint32_t MDF_Mirror_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
