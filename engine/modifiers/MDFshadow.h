// The shadow modifier (type 6): its owner casts a real-time shadow.
//
// The record holds the shadow's parameters (only the colour word is read by
// the drawing: the renderer's shadow manager hands it on as the shadow's
// colour) and one use of the shadow's texture in the global texture list. Every
// record is on one global list, newest first, and owns a shadow state of the
// shadow manager for its owner (graphics/pc/shadow_mgr.h); once a frame the
// step marks the states of the shadows to be drawn. A 33rd shadow lives
// without a state (the manager logs it) and casts nothing. Creation and loading
// may run on the world loader thread: they touch only the list, the texture
// list and the manager's states, never the device. The step runs on the main
// thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHvector.h"

struct LOA_tdst_Cursor;

constexpr uint32_t MDF_C_TypeShadow = 6;
constexpr uint32_t MDF_C_Shadow_Cast = 0x40000;
constexpr uint32_t MDF_C_Shadow_ClearedAtLoad = 0x40;
constexpr uint32_t MDF_C_Shadow_DefaultFlags = 0x00045184;
// The stored payload: 68 bytes, 53 in the streamed (speed) layout.
constexpr uint32_t MDF_C_Shadow_PayloadBytes = 68, MDF_C_Shadow_StreamedPayloadBytes = 53;

struct MDF_tdst_ShadowData {
    uint32_t ul_Flags;
    uint32_t ul_TextureKey; // 0 and 0xFFFFFFFF: none
    float f_Param1, f_Param2;
    int32_t l_Texture; // global texture list index, -1 for none
    MDF_tdst_ShadowData *pst_Next;
    OBJ_tdst_GameObject *pst_Owner;
    float f_Param3;
    uint32_t ul_Colour; // the shadow's colour (red in the low byte)
    uint32_t ul_Param4;
    MATH_tdst_Vector st_Param;
    float f_Param5;
    uint32_t ul_Param6;
    uint8_t uc_Param7;
};

// The head of the shadow list (null when empty).
extern MDF_tdst_ShadowData *MDF_gpst_ShadowList;

void MDF_Shadow_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
uint32_t MDF_Shadow_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_Shadow_Destroy(MDF_tdst_Modifier *modifier);
// Marks this frame's shadows: owner registered (control 0x1), drawn (no control 0x4) and cast bit set.
void MDF_Shadow_StepAll();
// Name map: MDF_Shadow_MarkTextures = MDF_Shadow_MarkUsedTexturesAll.
// Sets the entry of every shadow's texture.
void MDF_Shadow_MarkUsedTexturesAll(uint8_t *usedTextures);
