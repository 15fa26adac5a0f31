// The combat manager's model (object 0x08002717, model CombatMgr): its
// fighters (type 1, twenty entries) and targets (type 2, five entries, the
// first two of which get a ring of slots), the remaining count, the hits
// registered per target, the stamps other models set, the countdowns, the
// attack-token duration and the combat music. The message track starts the
// main track on message 110; the main track runs the per-frame upkeep: pause
// compensation of the stamps, the slot counters' reshuffle, the targets'
// cells and rings, the tokens, the wave attack and the music. Every
// procedure takes the manager first and runs under its context.
#pragma once

#include <cstdint>

#include "logic/combat/SmallModels.h"

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr uint32_t CombatManager_C_StartKey = 0x08001e23;
constexpr uint32_t CombatMgr_C_MessageTrackKey = 0x08001e24;
constexpr uint32_t CombatMgr_C_MainTrackKey = 0x08001e25;
constexpr uint32_t CombatMgr_C_StartTrackKey = 0x0800277e;
constexpr uint32_t CombatMgr_C_RegisterCleanUpKey = 0x0800277f;
constexpr uint32_t CombatMgr_C_CleanUpKey = 0x32002fa5;
constexpr uint32_t CombatMgr_C_ResetTrackKey = 0x320116f4;
// The pair of tracks that enter their own object in the list of ten and remove it.
constexpr uint32_t CombatList_C_LeaveKey = 0x64000504, CombatList_C_EnterKey = 0x64000505;

int CombatMgr_MessageTrack();
int CombatMgr_MainTrack();
// Duplicates the template into the ring markers, then runs the main track (word 174 set) or stops.
int CombatManager_Start();
// Clears the lists and the per-side tables, tells GlobalState a combat manager is there and leaves its track.
int CombatMgr_StartTrack();
// Registers the clean-up as the keyed entry 6 of the manager's blocking occupant, each time it runs.
int CombatMgr_RegisterCleanUpTrack();
// Tells GlobalState the combat manager is gone and destroys the ring markers.
int CombatMgr_CleanUpTrack();
// Clears the per-slot states and brings the music in line with the wanted switch.
int CombatMgr_ResetTrack();
// Enters the track's own object in the combat manager's list of ten (once; nothing when the list is full).
int CombatList_Enter();
// Removes the track's own object from every entry of the list and has the companion forget it.
int CombatList_Leave();

void CombatMgr_fn_RemoveActor(OBJ_tdst_GameObject *manager, int32_t type, uint32_t actor);
// Notifies the occupants of the target's ring (message 2, code 557) and clears the target entry.
void CombatMgr_fn_RemoveTarget(OBJ_tdst_GameObject *manager, uint32_t actor);
void CombatMgr_fn_AddRemaining(OBJ_tdst_GameObject *manager, int32_t n);
void CombatMgr_fn_SubRemaining(OBJ_tdst_GameObject *manager, int32_t n);
// The actors still to be fought (word 75).
void CombatMgr_fn_GetRemaining(OBJ_tdst_GameObject *manager, int32_t *out);
// The actor report (word 40) becomes the value when the actor (a reference code; 1 and 2 the main actors)
// is in the manager's target list (Vantor_fn_iFindTarget); out is always 0. The boss's phases call it by
// its other name.
void CombatMgr_fn_SetActorReport(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor, int32_t value);
inline constexpr auto &CombatManager_fn_SetTargetFlag = CombatMgr_fn_SetActorReport;
void CombatMgr_fn_RegisterHit(OBJ_tdst_GameObject *manager, uint32_t target);
// An engagement of the actor (a layout target) counts as a hit registered on it.
void CombatManager_fn_CountAttacker(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *actor);
// Its two busy words (171 and 451) are clear.
void CombatActor_fn_bIsAvailable(OBJ_tdst_GameObject *manager, int32_t *out);
void CombatMgr_fn_bWasTargetHit(OBJ_tdst_GameObject *manager, uint32_t target, int32_t *out);
void CombatMgr_fn_ResetHits(OBJ_tdst_GameObject *manager);
void CombatMgr_fn_StampHeroTargeted(OBJ_tdst_GameObject *manager, uint32_t target);
// A soldier's track stamps the attack time of its target this way: only the hero's counts.
inline constexpr auto &VellEnemy_fn_StampAttackTime = CombatMgr_fn_StampHeroTargeted;
void CombatMgr_fn_StampTargetAttacked(OBJ_tdst_GameObject *manager, uint32_t target);
// When the target is a layout target and lies within 10 m of the point, its engagement time becomes now.
void CombatMgr_fn_StampEngagementIfNear(OBJ_tdst_GameObject *manager, uint32_t target, const MATH_tdst_Vector *point);
// The attack state (defend-ready mark) of the actor's ring slot round the target, stamped when raised.
void CombatMgr_fn_SetSlotAttackState(OBJ_tdst_GameObject *manager, uint32_t target, uint32_t actor, int32_t value);
// The soldiers' defending tracks raise the same mark under this name, the actor first.
inline void CombatMgr_fn_SetDefendReady(OBJ_tdst_GameObject *manager, uint32_t actor, uint32_t target, int32_t value) {
    CombatMgr_fn_SetSlotAttackState(manager, target, actor, value);
}
void CombatMgr_fn_GetTargetCell(OBJ_tdst_GameObject *manager, uint32_t target, int32_t *out);
// The cell under the target has both bits 0x18 or is 16: no soldier blocks, strikes from its place or chases it.
void CombatMgr_fn_bIsTargetCellSpecial(OBJ_tdst_GameObject *manager, uint32_t target, int32_t *out);
// The soldiers' decisions ask the same question as whether the target is in attack mode.
inline void VellEnemy_fn_bIsInAttackMode(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor) {
    CombatMgr_fn_bIsTargetCellSpecial(manager, actor, out);
}
// Selector bit 0 stores the value in the stamp value, else bit 1 in the paused stamp.
void CombatMgr_fn_SetStamp(OBJ_tdst_GameObject *manager, int32_t ignored, int32_t selector, float value);
void CombatMgr_fn_GetVar450(OBJ_tdst_GameObject *manager, int32_t *out);
void CombatMgr_fn_bIsMusicOn(OBJ_tdst_GameObject *manager, int32_t *out);
void CombatMgr_fn_RequestMusicEnd(OBJ_tdst_GameObject *manager);
// Holds the music as it is (the word at byte 296); the hero's death calls it by its second name.
void CombatMgr_fn_HoldCombatMusic(OBJ_tdst_GameObject *manager);
inline constexpr auto &CombatManager_fn_SetFlag = CombatMgr_fn_HoldCombatMusic;
void CombatMgr_fn_UpdateCooldowns(OBJ_tdst_GameObject *manager);
// Frees the ring slots held more than 5 s by a fighter; resets the selection when any was.
void CombatMgr_fn_PurgeSlots(OBJ_tdst_GameObject *manager);
void CombatMgr_fn_ShuffleSlotCounters(OBJ_tdst_GameObject *manager);
void CombatMgr_fn_AdvanceFrame(OBJ_tdst_GameObject *manager);
// A combo takes the target's first free token until now + delay; the target may take another while fewer
// than its limit are taken, counted as the per-frame upkeep counts them. A target not in the layout is traced.
void CombatMgr_fn_TakeAttackToken(OBJ_tdst_GameObject *manager, uint32_t target, float delay);
inline constexpr auto &CombatMgr_fn_TakeAttackStamp = CombatMgr_fn_TakeAttackToken;
// The attack-token duration: 2.15 s while the hero's action state is 16, else 1.75 s, unless the slow
// oscillation falls below.
void CombatMgr_fn_UpdateTokenDuration(OBJ_tdst_GameObject *manager);
// The nearest fighter of the manager's twenty (the actor aside) in the actor's way: within the push vector's
// horizontal length of the position, inside the angle opened round the push and within the height band; 0 for
// none, and for no push. The zone mode and the defence options do not change the search.
void VellEnemy_fn_FindBlocker(OBJ_tdst_GameObject *manager, uint32_t *out, int32_t mode, uint32_t actor,
                              const MATH_tdst_Vector *position, const MATH_tdst_Vector *push, float angle, float low,
                              float high, int32_t options);
// The first engaged fighter (a soldier's engagement, a bird's opponent), or null.
void CombatMgr_fn_FindEngagedActor(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out);
void CombatMgr_fn_StartCombatMusic(OBJ_tdst_GameObject *manager);
void CombatMgr_fn_EndCombatMusic(OBJ_tdst_GameObject *manager);
void CombatMgr_fn_StopCombatMusic(OBJ_tdst_GameObject *manager);
void CombatMgr_fn_UpdateCombatMusic(OBJ_tdst_GameObject *manager);

// Name map: CombatManager_fn_StopCombat = CombatManager_fn_EndMusic.
// Ends held combat music (sound state 5); out 1 when it did.
void CombatManager_fn_EndMusic(OBJ_tdst_GameObject *manager, int32_t *out);
// Name map: CombatManager_fn_AddToSlots = CombatManager_fn_AddObject.
// Adds the object to the list of ten unless it is there (1 and 2 as the main actors); nothing when full.
void CombatManager_fn_AddObject(OBJ_tdst_GameObject *manager, uint32_t object);
// Clears every entry of the list of ten that holds the object: the list owner's removal, one body.
inline constexpr auto &CombatManager_fn_RemoveFromSlots = NodeListOwner_fn_RemoveListed;
// Name map: SpawnerLink_fn_Clear = CombatManager_fn_ResetSlot32.
void CombatManager_fn_ResetSlot32(OBJ_tdst_GameObject *object);
// Sends the target's ring fighters within the radius of the point (the excluded one aside) to spots on the
// circle round the point, away from the target; at most ten.
void CombatManager_fn_MakeRoom(OBJ_tdst_GameObject *manager, uint32_t target, const MATH_tdst_Vector *point,
                               float radius, uint32_t excluded);

void CombatMgr_RegisterTracks();
void CombatMgr_RegisterHousekeeping();
