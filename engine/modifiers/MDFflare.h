// The flare modifier (type 32): a glow sprite at a point of its owner.
//
// An at-draw modifier. Where the flare-test switch is on (occlusion option and
// device queries, GFX_OcclusionTestAvailable), Apply asks the renderer's
// occlusion queries for the flare (PCOcclusionQueries::Request) and the
// renderer draws it faded by its measured visibility (MDF_Flare_DrawFaded,
// through GFX_gst_EngineLinks), with bounds raised by half; otherwise Unapply
// draws it right after its owner, pulled toward the camera. The brightness
// flickers at random between two bounds (MATH_rand) every draw, applied to the
// material's colour for the draw and put back afterwards. The material is
// shared, never released (it lives as long as its world); copies share it
// without a use of their own and build their own sprite. A stored material key
// that names no file leaves the flare without material, with a logged line
// (the key loader would end the game). The sprite is drawn through the kit's
// sprite draw with the material (Layer_DrawSprites: the element draw named
// Material_BeginElement elsewhere); the renderer's names of the flare's
// operations are in graphics/pc/occlusion_queries.h. Main thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "graphics/geometry.h"

struct MDF_tdst_FlareData {
    uint32_t ul_Enabled;
    float f_QuerySize;
    float f_Size;
    MATH_tdst_Vector st_Offset;
    float f_MinBrightness;
    float f_MaxBrightness;
    float f_CameraPull;
    GraphicObject *pst_Material;
    int32_t l_MaterialKey;
    Geometry st_Sprite; // one vertex, one sprite list whose size the draws set
};

void MDF_Flare_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_Flare_Destroy(MDF_tdst_Modifier *modifier);
void MDF_Flare_Apply(MDF_tdst_Modifier *modifier, void *subject);
void MDF_Flare_Unapply(MDF_tdst_Modifier *modifier, void *subject);
uint32_t MDF_Flare_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_Flare_MarkUsedTextures(MDF_tdst_Modifier *modifier, uint8_t *usedTextures);
// The sprite drawn with its brightness times the visibility v (0..1), at the
// size last set.
void MDF_Flare_DrawFaded(MDF_tdst_Modifier *modifier, float v);
void MDF_Flare_BuildSprite(MDF_tdst_FlareData *flare);
// The sprite's size (built first when needed) and what it is.
void MDF_Flare_SetSpriteSize(MDF_tdst_FlareData *flare, float size);
float MDF_Flare_SpriteSize(const MDF_tdst_FlareData *flare);
