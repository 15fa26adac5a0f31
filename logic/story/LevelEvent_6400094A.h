// Level event 6400094A (message 0x6400094a, deactivate 0x6400094b, activate
// 0x6400094c, default 0x6400094d, trace 0x64000960, save 0x64008e82): a
// narration point. Its events come in messages of any id (first integer 350
// sets, 352 triggers; no reset). Event 1's first set plays the narrator's
// line of bank 620201; trigger 0 the hero's line of bank 620102 and trigger
// 1 the narrator's of bank 620101, each on the first trigger of its number.
// The trigger word is not saved, so after a reload the triggers speak again.
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_6400094A_C_MessageKey = 0x6400094a;
constexpr uint32_t LevelEvent_6400094A_C_DeactivateKey = 0x6400094b;
constexpr uint32_t LevelEvent_6400094A_C_ActivateKey = 0x6400094c;
constexpr uint32_t LevelEvent_6400094A_C_DefaultKey = 0x6400094d;
constexpr uint32_t LevelEvent_6400094A_C_TraceKey = 0x64000960;
constexpr uint32_t LevelEvent_6400094A_C_SaveKey = 0x64008e82;

extern const LevelEvent_tdst_Member LevelEvent_6400094A_Member;

void LevelEvent_6400094A_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_6400094A_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_6400094A_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_6400094A_fn_RestoreState(OBJ_tdst_GameObject *object);
// The trace track: it reads its integer for a trace only.
int LevelEvent_6400094A_TraceTrack();
