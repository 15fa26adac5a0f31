// Level event 64000AFB (message 0x64000afb, deactivate 0x64000afc, default
// 0x64000afd, activate 0x64000afe, dispatch 0x8a000446; saves on the id-7
// message and at deactivation only): a companion scene. Event numbers
// arrive as they are (base 0, events 0-9, triggers 0-4). The companion is
// teleported between spots, puts her carried objects away and uses the
// object registered under key 0; event 2 has the narrator speak and her
// walk on 3.5 s later unless trigger 0 came, event 3 plays a narrator line
// 5.5 s later. Both count from the later of their starts (one timer, saved
// relative to now like every member's).
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_64000AFB_C_MessageKey = 0x64000afb;
constexpr uint32_t LevelEvent_64000AFB_C_DeactivateKey = 0x64000afc;
constexpr uint32_t LevelEvent_64000AFB_C_DefaultKey = 0x64000afd;
constexpr uint32_t LevelEvent_64000AFB_C_ActivateKey = 0x64000afe;
constexpr uint32_t LevelEvent_64000AFB_C_DispatchKey = 0x8a000446;

extern const LevelEvent_tdst_Member LevelEvent_64000AFB_Member;

void LevelEvent_64000AFB_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_64000AFB_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_64000AFB_fn_UpdateEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_64000AFB_fn_UpdateEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_64000AFB_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_64000AFB_fn_RestoreState(OBJ_tdst_GameObject *object);
