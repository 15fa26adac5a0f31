// Level event 8A000137 (message 0x8a000137, dispatch 0x8a000138, deactivate
// 0x8a000139, activate 0x8a00013a, default 0x8a00013b, save 0x64008e73):
// thirteen events and five triggers that place and move the companion
// through a level section, play the hero's remarks and the narrator's lines
// (banks 110101-110205, 450101; the narrator's lines tied to global bits 5,
// 8, 10 and 14 once per game) and drive the three-step prompt of GlobalState
// word 45, read with its switch (word 52) and the introduction counter (59).
// GlobalState word 58 := 3 at activation, which also hides the companion's
// carried objects.
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_8A000137_C_MessageKey = 0x8a000137;
constexpr uint32_t LevelEvent_8A000137_C_DispatchKey = 0x8a000138;
constexpr uint32_t LevelEvent_8A000137_C_DeactivateKey = 0x8a000139;
constexpr uint32_t LevelEvent_8A000137_C_ActivateKey = 0x8a00013a;
constexpr uint32_t LevelEvent_8A000137_C_DefaultKey = 0x8a00013b;
constexpr uint32_t LevelEvent_8A000137_C_SaveKey = 0x64008e73;

extern const LevelEvent_tdst_Member LevelEvent_8A000137_Member;

void LevelEvent_8A000137_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_8A000137_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_8A000137_fn_UpdateEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_8A000137_fn_UpdateEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_8A000137_fn_UpdateEvent06(OBJ_tdst_GameObject *object);
void LevelEvent_8A000137_fn_UpdateEvent07(OBJ_tdst_GameObject *object);
void LevelEvent_8A000137_fn_UpdateEvent11(OBJ_tdst_GameObject *object);
void LevelEvent_8A000137_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_8A000137_fn_RestoreState(OBJ_tdst_GameObject *object);
