// The general modifiers: the sound modifier (type 8) and the parameter block
// (type 16). Neither does anything while the world runs; both carry the
// frame-pass flag, so their owner sits in its world's frame-modifier table.
//
// The sound modifier keeps no data: its payload is a version word and a
// fixed-length body that is skipped unread. A payload of another version is
// damaged, but its length is the layout's all the same, so it is skipped with
// a logged line and loading goes on. The parameter block keeps ten words read
// from its payload (version 256) or the defaults under the stored version;
// nothing else reads them. Made and read on the loader thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"

constexpr uint32_t MDF_C_TypeSound = 8;
constexpr uint32_t MDF_C_TypeParamBlock = 16;

constexpr uint32_t MDF_C_Sound_Version = 266;
// The sound payload: 192 bytes, 108 in the streamed (speed) layout.
constexpr uint32_t MDF_C_Sound_PayloadBytes = 192, MDF_C_Sound_StreamedPayloadBytes = 108;

constexpr uint32_t MDF_C_ParamBlock_Version = 256;
constexpr uint32_t MDF_C_ParamBlock_Words = 10;
constexpr uint32_t MDF_C_ParamBlock_TailBytes = 256;

// Word 0 the version; words 3, 4 and 8 hold floats. The tail is never read.
struct MDF_tdst_ParamBlockData {
    uint32_t aul_Words[MDF_C_ParamBlock_Words];
    uint8_t auc_Tail[MDF_C_ParamBlock_TailBytes];
};

void MDF_Sound_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_Sound_Destroy(MDF_tdst_Modifier *modifier);
uint32_t MDF_Sound_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_Sound_Reinit(MDF_tdst_Modifier *modifier);

void MDF_ParamBlock_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_ParamBlock_Destroy(MDF_tdst_Modifier *modifier);
uint32_t MDF_ParamBlock_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_ParamBlock_Reinit(MDF_tdst_Modifier *modifier);
