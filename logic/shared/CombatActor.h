// The combat actor library's state and action procedures: the action an
// enemy plays and the actions registered and listed for it, the animation
// rate that follows the action, the combo state word, the hit counters, the
// two smoothed vector histories, the attack gauges and the attack history.
// Every enemy model keeps the combat actor block (CombatActor.layout) at the
// same words, so these procedures run on any enemy; each takes the enemy
// first and runs under its context.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

namespace CombatActor {

constexpr int32_t C_MaxRegisteredActions = 220;
constexpr int32_t C_ListedActions = 10;
// Action numbers in the alternate stance are stored this much higher.
constexpr int32_t C_AltStanceOffset = 150;

// Actions.
void fn_SetAction(OBJ_tdst_GameObject *actor, int32_t action);
// -1 with a trace when no registered entry has the action's low 16 bits.
void fni_GetRegisteredAction(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action);
// Past 220 entries: a trace, and the list keeps its 220.
void fn_RegisterAction(OBJ_tdst_GameObject *actor, int32_t entry);
void fni_IsActionInList(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action);
void fni_GetListedActionValue(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action);
void fni_GetListedActionData(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action);
void fni_GetListedActionCount(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action);
void VellEnemy_fn_bIsActionAllowed(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action);
void VellEnemy_fn_bIsAction23to28(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action);
// Name map: VellEnemy_fn_bIsUninterruptibleAction = fni_IsOneOfFiveActions.
void fni_IsOneOfFiveActions(OBJ_tdst_GameObject *actor, int32_t *out, int32_t action);
void fn_CheckAttackAction(OBJ_tdst_GameObject *actor, int32_t action);
void fn_CheckListedAction(OBJ_tdst_GameObject *actor, int32_t action);

// Animation rate.
void fn_MeasureAnimRate(OBJ_tdst_GameObject *actor);
void fn_UpdateAnimRate(OBJ_tdst_GameObject *actor);
inline constexpr auto &VellEnemy_fn_UpdateAnimRate = fn_UpdateAnimRate;

// Timing, stance and state.
void fn_StampAttackTime(OBJ_tdst_GameObject *actor);
// The same stamp under the name the soldier's reaction and scripted-action ends use.
inline constexpr auto &VellEnemy_fn_StampReactionEnd = fn_StampAttackTime;
void fn_RandomAttackDelay(OBJ_tdst_GameObject *actor, float *out);
void VellEnemy_fn_ClearVar28(OBJ_tdst_GameObject *actor);
void VellEnemy_fn_EnterMode2(OBJ_tdst_GameObject *actor);
void VellEnemy_fn_bTestStateFlags(OBJ_tdst_GameObject *actor, int32_t *out, uint32_t bits);
void VellEnemy_fn_UpdateStateFlags(OBJ_tdst_GameObject *actor, uint32_t event);
void fn_CountHits(OBJ_tdst_GameObject *actor, int32_t kind);

// The two five-entry vector histories (the newest first) and their averages.
void fn_PushVectorA(OBJ_tdst_GameObject *actor, const MATH_tdst_Vector *v);
// History A holds the steps towards the target, B the target's speed.
inline constexpr auto &VellEnemy_fn_PushTargetHistory = fn_PushVectorA;
void fn_ResetVectorA(OBJ_tdst_GameObject *actor, const MATH_tdst_Vector *v);
void fn_PushVectorB(OBJ_tdst_GameObject *actor, const MATH_tdst_Vector *v);
inline constexpr auto &VellEnemy_fn_PushSpeedHistory = fn_PushVectorB;
void fn_ResetVectorB(OBJ_tdst_GameObject *actor, const MATH_tdst_Vector *v);
void fn_GetVectorB(OBJ_tdst_GameObject *actor, MATH_tdst_Vector *out);
// The same resets under the names the order tracks use: the move direction fills history A, the speed B.
inline constexpr auto &VellEnemy_fn_SetMoveDirection = fn_ResetVectorA;
inline constexpr auto &VellEnemy_fn_ResetSpeedHistory = fn_ResetVectorB;

// Attack gauges.
void fn_StepGauge(OBJ_tdst_GameObject *actor);
void fn_StepGauge2(OBJ_tdst_GameObject *actor);
// The second gauge is the soldier's aggression.
inline constexpr auto &VellEnemy_fn_AddAggression = fn_StepGauge2;
void fn_SubGaugePeriod(OBJ_tdst_GameObject *actor);
// The same under the name the soldier's block and hurt handling use.
inline constexpr auto &VellEnemy_fn_AdvanceBlockTimer = fn_SubGaugePeriod;
void fn_SetGaugeRate(OBJ_tdst_GameObject *actor);
void fn_SetGauge2Rate(OBJ_tdst_GameObject *actor);

// The attack history: 11 entries of (value, 0), -1 marking a free one. Its count is the number of combos the
// combo choice looks at: the soldier's registration fills the history with its combo actions first.
void fn_ClearAttackHistory(OBJ_tdst_GameObject *actor);
void fn_PushAttackHistory(OBJ_tdst_GameObject *actor, int32_t value);
inline constexpr auto &VellEnemy_fn_ClearComboTable = fn_ClearAttackHistory;
inline constexpr auto &VellEnemy_fn_AddCombo = fn_PushAttackHistory;

void fn_GetWord23(OBJ_tdst_GameObject *actor, int32_t *out);

} // namespace CombatActor
