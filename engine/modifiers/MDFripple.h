// The ripple-texture modifier (type 17): the texture of the owner's material
// becomes a rippling water surface.
//
// The record keeps a 16-bit wave-height field the size of the texture (two
// height arrays that trade places every step, and a slope byte per cell, in
// one work block) and a 32-bit picture painted from the slopes through a
// shared 256-entry colour table. Drawing the owner (the geometry pass's
// Unapply) puts the record at the head of the active list and locates the
// texture and the world rectangle it covers; once per view
// MDF_RippleTexture_StepAll steps every surface drawn since the last step,
// hands its picture to the display driver (DRV_C_Request_RipplePicture) and drops the others
// from the list, keeping their fields. After every geometry drawn while the
// list is not empty, MDF_RippleTexture_SplashTest makes a splash where the
// drawn points lie in a surface's plane. An optional mask names cells held at
// rest, as row counts and column numbers.
//
// The kit's names of what this uses, from its side: the console driver's
// request entry is the display driver's Request; the planar projection is
// Layer_GetProjectionMatrix; the trivial UV scale test is
// MaterialLayer_IsIdentity. Records are made and read on the loader thread
// (the colour table with them, while the main thread waits); everything else
// runs on the main thread while drawing.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHvector.h"

constexpr uint32_t MDF_C_TypeRippleTexture = 17;

// MDF_tdst_RippleTextureData::ul_State.
constexpr uint32_t MDF_C_Ripple_Drawn = 0x08;
constexpr uint32_t MDF_C_Ripple_Stepped = 0x10;
constexpr uint32_t MDF_C_Ripple_Active = 0x20;
constexpr uint32_t MDF_C_Ripple_TextureFound = 0x40;

struct MDF_tdst_RippleTextureData {
    int32_t l_SubMaterial;
    int32_t l_Layer;
    uint32_t ul_MaskRowCount;
    uint32_t ul_MaskCellCount;
    uint8_t *puc_MaskRows;    // masked cells per row
    uint8_t *puc_MaskColumns; // their column numbers, row after row
    uint32_t ul_State;
    MATH_tdst_Vector st_Origin; // world position of the texture's (0, 0) corner
    MATH_tdst_Vector st_EdgeU;  // to the (1, 0) corner
    MATH_tdst_Vector st_EdgeV;  // to the (0, 1) corner
    int32_t l_Width, l_Height;
    int32_t l_Texture;
    int32_t l_TargetTexture; // the paletted entry, else 0
    int16_t *pw_Older;       // the lower of the two is the work block's start
    int16_t *pw_Newer;
    uint8_t *puc_Slopes;
    OBJ_tdst_GameObject *pst_Owner;
    MDF_tdst_RippleTextureData *pst_NextActive;
    uint32_t *pul_Pixels;
};

// The head of the active list, newest first (null when no surface is active).
extern MDF_tdst_RippleTextureData *MDF_gpst_RippleTextureList;

void MDF_RippleTexture_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_RippleTexture_Destroy(MDF_tdst_Modifier *modifier);
void MDF_RippleTexture_Unapply(MDF_tdst_Modifier *modifier, void *subject);
uint32_t MDF_RippleTexture_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);

// The masked cells of the older heights set to 0, row after row, when the
// mask has as many rows as the field (a mask that does not fit changes
// nothing); the older heights, null without a mask or before the field exists.
int16_t *MDF_ClearMaskedCells(MDF_tdst_RippleTextureData *data);

// Once per view, before the display list: steps the surfaces drawn since the
// last step and drops the others from the active list.
void MDF_RippleTexture_StepAll();
// Name map: MDF_Ripple_Disturb = MDF_RippleTexture_SplashTest.
// After the object's geometry is drawn (the display's vertices, as many as
// the geometry has points): splashes the active surfaces those points touch.
void MDF_RippleTexture_SplashTest(OBJ_tdst_GameObject *object, void *geometry);
