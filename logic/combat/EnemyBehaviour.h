// The behaviour procedures the enemy models share: the behaviour switch, the
// sight, the combo choice and the speed factors. Each takes the fighter first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// The action tracks the behaviour switch puts on track 3, in the order of its cases.
constexpr int Enemy_C_ActionTracks = 22;
constexpr uint32_t Enemy_C_ActionTrackKeys[Enemy_C_ActionTracks] = {
    0x320007d3, 0x320007d4, 0x320007d2, 0x32001f76, 0x320007c6, 0x320007be, 0x320007c2, 0x320007c1,
    0x320007bf, 0x320012af, 0x320007d1, 0x320007d0, 0x320007c4, 0x32000da7, 0x320012b5, 0x320007c9,
    0x320017f5, 0x320012b3, 0x320012ae, 0x320017f4, 0x320007c3, 0x3200319f};

// Switches the soldier's behaviour to the action word; out the word, or the current word when the action is
// not supported.
void fn_ChangeBehavior(OBJ_tdst_GameObject *actor, int32_t *out, int32_t word);
// Turns the actor towards the target, blended towards its current sight; keep-side turns a direction pointing
// away from the sight round.
void VellEnemy_fn_SetSight(OBJ_tdst_GameObject *actor, OBJ_tdst_GameObject *target, float blend, int32_t keepSide);
// Turns the actor from one horizontal sight to another (up stays (0, 0, 1)) with its speed turned the same way,
// so that it keeps moving the same way relative to itself.
void Enemy_TurnSightKeepingSpeed(OBJ_tdst_GameObject *actor, const MATH_tdst_Vector &from, const MATH_tdst_Vector &to);
// Unless only-if-changed is set and the direction equals the wanted one within 0.01: the wanted direction
// becomes the direction and, for a non-zero one, the wanted angle its unsigned angle from the actor's sight.
void VellEnemy_fn_SetWantedDirection(OBJ_tdst_GameObject *actor, const MATH_tdst_Vector *direction,
                                     int32_t onlyIfChanged);
// A combo whose flag word holds every bit of the mask, chosen at random among the three whose preferred
// distance is nearest the target's; out its registered action word, -1 when none is registered.
void VellEnemy_fn_SelectCombo(OBJ_tdst_GameObject *actor, int32_t *out, int32_t current, int32_t depth, int32_t mask);
// The defence's help chooser: the combo for the situation mask.
inline constexpr auto &VellEnemy_fn_GetHelpAction = VellEnemy_fn_SelectCombo;
// The block action: in special state 1 action 121 (committed) or 125, else 25 when the two sights oppose,
// else 120; out its registered word.
void VellEnemy_fn_PickBlockAction(OBJ_tdst_GameObject *actor, int32_t *out);
// The speed multiplier (1.5 when the cells round the actor boost it); after an action change the value and
// the two speed factors of the action's kind (combo, engaged, boosted table, plain), each times the multiplier.
void VellEnemy_fn_UpdateSpeedFactors(OBJ_tdst_GameObject *actor, float value);
// The action-flag step of an action change and of the frame update: the speed factors with the current action's
// flag 1 as the value, which lets the turn speed up while it is set.
inline void VellEnemy_fn_TakeActionFlag1(OBJ_tdst_GameObject *actor, int32_t flag) {
    VellEnemy_fn_UpdateSpeedFactors(actor, float(flag));
}
void VellEnemy_fn_SetValue(OBJ_tdst_GameObject *actor, float value);
void VellEnemy_fn_SetValue2(OBJ_tdst_GameObject *actor, float value);
// Word 9 of the actor's block, its state word.
void fni_GetActorState(OBJ_tdst_GameObject *actor, int32_t *out);
// True when the object's word 12 (a float) is 0.0.
void fn_bIsVar12Zero(OBJ_tdst_GameObject *object, int32_t *out);

constexpr uint32_t FlagObject_C_TrackKey = 0x0800287f;
// Raises flag 0x4000 of its own object's extended flags (a message sent to the object lowers it again).
int FlagObject_Track();
void EnemyBehaviour_RegisterTracks();
