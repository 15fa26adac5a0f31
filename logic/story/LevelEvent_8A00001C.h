// Level event 8A00001C (message 0x8a00001c, dispatch 0x8a00001d, default
// 0x8a00001e, activate 0x8a00001f, deactivate 0x8a000020, save 0x64008e7c):
// a long companion scene of thirteen events and eight triggers: voice
// exchanges, teleports and walks, interactions with the objects registered
// under keys 3501-3503, timed follow-ups, notifications (message 110) to two
// objects and the hero's idle remarks every 5-15 s after trigger 6 (paused
// while event 2 is set, ended for good by event 11). A save taken after the
// approach started and before the companion was placed at keyed object 3502
// records the resume (progress bit 2), which the first message run after a
// restore takes once; the same bit is its answer to the object registry's
// listener query (model 0x8a000006).
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_8A00001C_C_MessageKey = 0x8a00001c;
constexpr uint32_t LevelEvent_8A00001C_C_DispatchKey = 0x8a00001d;
constexpr uint32_t LevelEvent_8A00001C_C_DefaultKey = 0x8a00001e;
constexpr uint32_t LevelEvent_8A00001C_C_ActivateKey = 0x8a00001f;
constexpr uint32_t LevelEvent_8A00001C_C_DeactivateKey = 0x8a000020;
constexpr uint32_t LevelEvent_8A00001C_C_SaveKey = 0x64008e7c;
constexpr uint32_t LevelEvent_3200E5C5_C_Key = 0x3200e5c5;

extern const LevelEvent_tdst_Member LevelEvent_8A00001C_Member;

void LevelEvent_8A00001C_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_8A00001C_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_8A00001C_fn_ResumeAfterLoad(OBJ_tdst_GameObject *object);
// 1 while the resume waits (progress bit 2), else 0.
void LevelEvent_8A00001C_fn_bQueryListenerFlag(OBJ_tdst_GameObject *object, int32_t *out);
void LevelEvent_8A00001C_fn_UpdateSaveFlags(OBJ_tdst_GameObject *object);
void LevelEvent_8A00001C_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_8A00001C_fn_RestoreState(OBJ_tdst_GameObject *object);
void LevelEvent_8A00001C_fn_UpdateEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_8A00001C_fn_UpdateEvent04(OBJ_tdst_GameObject *object);
void LevelEvent_8A00001C_fn_UpdateEvent07(OBJ_tdst_GameObject *object);
void LevelEvent_8A00001C_fn_UpdateState06(OBJ_tdst_GameObject *object);
// The one track of LevelEvent_3200E5C5: bit 0 of the Global model's flag word, on every run.
int LevelEvent_3200E5C5_Track();
