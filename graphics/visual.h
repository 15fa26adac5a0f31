// The visual record of a game object (identity 0x4000): what the renderer
// draws it with (graphic object and material), the lighting it builds for it
// (vertex colours, lightmap page and stream) and its reference block. The
// engine's game object points at it (engine/OBJects/OBJstruct.h) and the
// engine's object drawing fills it per draw; the renderer reads and copies it
// without knowing the game object around it.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// OBJ_tdst_RefBlock::ul_Flags.
constexpr uint32_t OBJ_C_RefFlag_InShadow = 0x01;
constexpr uint32_t OBJ_C_RefFlag_TargetShadow = 0x02;
constexpr uint32_t OBJ_C_RefFlag_PreviousShadow = 0x04;
constexpr uint32_t OBJ_C_RefFlag_Recompute = 0x08; // start afresh
constexpr uint32_t OBJ_C_RefFlag_ByScript = 0x10;
constexpr uint32_t OBJ_C_RefFlag_Blending = 0x40;

// The ambient colour an object takes from its reference object, held with a
// blend over distance when that colour changes (graphics/light.h).
struct OBJ_tdst_RefBlock {
    MATH_tdst_Vector st_Start; // where the last change began
    uint32_t ul_Current, ul_Target, ul_Previous;
    uint32_t ul_Flags; // OBJ_C_RefFlag_ bits
};

struct OBJ_tdst_Visual {
    void *pst_GraphicObject;
    void *pst_Material;
    uint32_t ul_VisualFlags;
    uint32_t *pul_Table; // per-object vertex colours: first word the count
    uint8_t uc_LightExclusionMask; // bit g: lights of group g do not light it
    uint8_t uc_Unread;
    uint8_t uc_DrawOptions; // 0x1 water pass, 0x2 and 0x4 drawn at once
    int8_t c_SortLayer;     // depth-sorted bucket L + 4, 7 from 3 up
    uint32_t ul_ColourWord;
    void *ap_Lighting[2]; // the lighting arrays the graphics kit builds for the object
    void *pst_VertexData;
    void *pst_ColourBlock;
    OBJ_tdst_GameObject *pst_RefObject;
    OBJ_tdst_GameObject *pst_RefObject2;
    void *pst_ParticleData;
    OBJ_tdst_RefBlock st_RefBlock;
    uint8_t uc_Straddle; // view-volume planes the box crossed when last tested (bit 0 eye, bit 1 side)
};
