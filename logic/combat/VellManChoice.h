// The soldier's action choice: its registered actions, the attack it picks,
// the sector a direction falls in, the approach kind it supports and the
// small getters the tracks and the hurt handling ask for. An action word
// holds the action number in bits 0-15, a priority nibble in bits 16-19 and
// an interrupt class in bits 24-31; -1 is no action. Each procedure takes
// the soldier first and runs under its context.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// Fills the registered-action table (its order is the table's order).
void VellMan_fn_RegisterActions(OBJ_tdst_GameObject *soldier);
// One of its three attack actions, varied no sooner than its re-pick time; idle (0) out of combat.
void VellMan_fn_ChooseAttack(OBJ_tdst_GameObject *soldier, int32_t *out);
// The sector of the direction against the reference: 3 ahead, 1 and 2 the sides, 4 behind, 0 a diagonal.
// The side-only flag answers 1 or 2 for anything not ahead.
void VellMan_fn_ClassifyDirection(OBJ_tdst_GameObject *soldier, int32_t *out, const MATH_tdst_Vector *reference,
                                  const MATH_tdst_Vector *direction, int32_t sideOnly);
// The approach kind the soldier supports for the requested one, 0 for none.
void VellMan_fn_GetSupportedOrderKind(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t kind);
// Other models ask an actor for the order kind it takes by this name.
inline constexpr auto &ActorModel_fn_iGetOrderKind = VellMan_fn_GetSupportedOrderKind;
// The directional block for a hit from the direction (1, 2, other).
void VellMan_fn_GetBlockAction(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t direction);
inline constexpr auto &VellEnemy_fn_GetBlockSideAction = VellMan_fn_GetBlockAction;
// The turn reaction for a hit from behind or ahead.
void VellMan_fn_GetTurnHitAction(OBJ_tdst_GameObject *soldier, int32_t *out);
void VellMan_fn_GetRegisteredAction4(OBJ_tdst_GameObject *soldier, int32_t *out);
void VellMan_fn_GetRegisteredAction7(OBJ_tdst_GameObject *soldier, int32_t *out);
void VellMan_fn_GetRegisteredAction30(OBJ_tdst_GameObject *soldier, int32_t *out);
// The block itself.
inline constexpr auto &VellEnemy_fn_GetBlockAction = VellMan_fn_GetRegisteredAction30;
void VellMan_fn_GetRegisteredAction41(OBJ_tdst_GameObject *soldier, int32_t *out);
void VellMan_fn_GetRegisteredAction50(OBJ_tdst_GameObject *soldier, int32_t *out);
void VellMan_fn_GetRegisteredAction51(OBJ_tdst_GameObject *soldier, int32_t *out);
void VellMan_fn_GetRegisteredAction94(OBJ_tdst_GameObject *soldier, int32_t *out);
// The guard stance's action number (not a registered word).
void VellMan_fn_GetGuardStanceAction(OBJ_tdst_GameObject *soldier, int32_t *out);
void VellMan_fn_GetKeepAction(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t action);
// The recovery while it is pending (clearing the order state), else -1.
void VellMan_fn_GetRecoverAction(OBJ_tdst_GameObject *soldier, int32_t *out);
// The value, except that 3, 4 and 5 become 0 while bit 0 of the Global object's mask is clear.
void VellMan_fn_FilterByGlobalMask(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t value);

// The decision code for the target's behaviour: 0 nothing fits, 50 and 51 attack with a combo, 70 block,
// 90 evade, 210 pick an attack. Without a target 210.
void VellMan_fn_ReactToTargetState(OBJ_tdst_GameObject *soldier, int32_t *out, float draw);
// One of the evasion moves (19 back, 20 and 21 the sides) the free cells allow, a block in place (16) or an
// attack.
void VellMan_fn_ChooseEvasion(OBJ_tdst_GameObject *soldier, int32_t *out);
// The next action while fighting, or the current one while it must not be cut short.
void VellMan_fn_GetBestAction(OBJ_tdst_GameObject *soldier, int32_t *out);
// The next action of the approach behaviours, given the current action word.
void VellMan_fn_ChooseAction(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t current);
// Moving to its place, or an attack when in range.
void VellMan_fn_ChooseApproachAction(OBJ_tdst_GameObject *soldier, int32_t *out);
// How urgently the proposed word may replace the current action: 20 not at all, 5, 2 at once.
void VellMan_fn_GetInterruptLevel(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t proposed);

// The names the decision tracks' descriptions give these procedures.
inline constexpr auto &VellEnemy_fn_RegisterActions = VellMan_fn_RegisterActions;
inline constexpr auto &VellEnemy_fn_GetAction41 = VellMan_fn_GetRegisteredAction41;
inline constexpr auto &VellEnemy_fn_GetBestAction = VellMan_fn_GetBestAction;
inline constexpr auto &VellEnemy_fn_GetChangeLevel = VellMan_fn_GetInterruptLevel;
// The situation chooser for the action; with restart the action word carries bit 31.
inline void VellEnemy_fn_GetActionFor(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t action, int32_t restart) {
    VellMan_fn_ChooseAction(soldier, out, restart ? int32_t(uint32_t(action) | 0x80000000u) : action);
}
