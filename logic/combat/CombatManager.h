// The combat manager model's procedures other models call (most not built yet:
// the stub table records the calls and answers "no combat").
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The manager's combat state; 0 when no combat is on.
void CombatManager_fn_GetState(OBJ_tdst_GameObject *manager, int32_t *out);
// Stores the owner of slow motion and its flag (the camera sets it while the
// time factor is below 1.0 and clears it when it returns to 1.0).
void CombatManager_fn_SetOwner(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *owner, int32_t flag);
// The time-factor owner flag.
void CombatManager_fn_GetVar1032(OBJ_tdst_GameObject *manager, int32_t *out);
// Sets the flag variable at byte 296.
void CombatManager_fn_SetFlag(OBJ_tdst_GameObject *manager);
// Adds the actor to the list of the kind unless present; 0 when refused.
void CombatMgr_fn_bAddActor(OBJ_tdst_GameObject *manager, int32_t *out, int32_t kind, OBJ_tdst_GameObject *actor);
// The empty debug display of a slot; no effect.
void CombatMgr_fn_DebugShowSlot(OBJ_tdst_GameObject *manager, int32_t target, int32_t ring, int32_t slot, int32_t mode,
                                int32_t unused);
// The target's four stamps expire the seconds from now.
void CombatMgr_fn_HoldAttackStamps(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *target, float seconds);
// The count at byte 300.
void CombatMgr_fn_iGetVar300(OBJ_tdst_GameObject *manager, int32_t *out);
// Places the slots of a ring around a target.
void CombatMgr_fn_LayoutSlots(OBJ_tdst_GameObject *manager, int32_t target, int32_t ring, int32_t count);
// The selection variables cleared.
void CombatMgr_fn_ResetSelection(OBJ_tdst_GameObject *manager);
// Stores the freeze flag; clearing it releases the frozen attackers.
void CombatMgr_fn_SetTimeFreeze(OBJ_tdst_GameObject *manager, int32_t on);
// Stores now + delay in the target's first free stamp.
void CombatMgr_fn_TakeAttackStamp(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *target, float delay);
// Sets the attack window by the main actor's state.
void CombatMgr_fn_UpdateAttackWindow(OBJ_tdst_GameObject *manager);

// What other actors' tracks set on the manager, in its own words.
// Both event stamps become now.
void CombatMgr_fn_StampEventTimes(OBJ_tdst_GameObject *manager);
// The actor report becomes the value when the actor (a reference code; 1 and 2 the main actors) is in the
// manager's actor list; out is always 0.
void CombatMgr_fn_SetActorReport(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor, int32_t value);
