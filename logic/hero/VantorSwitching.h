// The hero's behaviour switching: every change of behaviour goes through
// these procedures, which set the behaviour mode and state (i_BehaviourMode,
// i_BehaviourState, read by other models), the collision zones, the dynamics
// flags, the first action and the function of track 2 in a fixed way.
// Leaving the ground (SetBehaviour: a fall, or a take-off that may turn
// towards the stick or a nearby object), returning to standing, walking or
// running (TransitionToMovement, by ai_MoveActions[style][kind]), drawing
// the sword into combat (ResetState), a plain switch of the current track
// (SetAnimAndTrack) and the hand-over to a level script. SetHangType and
// SetClimbSubtype fill the action slots the hang and climb behaviours play.
// The tracks are resolved by key in each procedure's RefCache.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Leaves the ground: a fall (takeOff 0) or a take-off, with the action (-2 none), through
// the item transition unless item is -2; flags bit 0 keeps the start position and fall
// height, bit 1 counts the fall as started. No action is set while action 42 plays.
void Vantor_fn_SetBehaviour(OBJ_tdst_GameObject *hero, int32_t action, int32_t takeOff, int32_t jump, int32_t item,
                            int32_t value1, int32_t value2, int32_t flags);
// Back to standing (0), walking (1) or running (2), or by the stick (-1); item -2 plays
// the table's action, another item the same action through that item transition.
void Vantor_fn_TransitionToMovement(OBJ_tdst_GameObject *hero, int32_t kind, int32_t item, int32_t value1,
                                    int32_t value2);
// Draws the sword into the combat behaviour (class 10) with the draw action.
void Vantor_fn_ResetState(OBJ_tdst_GameObject *hero, int32_t action);
// Sets the action, i_BehaviourMode and i_BehaviourState and puts the function (its word) on the
// current track; the calling track then ends its pass.
void Vantor_fn_SetAnimAndTrack(OBJ_tdst_GameObject *hero, uint32_t function, int32_t action, int32_t mode,
                               int32_t state);
// Controls off, the scripted clock started and the hero handed to the scripted
// track (class 24, id 2401): his health upgrade (Vantor_bhv_HealthUpgrade).
// Level events start it as the state track, level objects as the upgrade.
void Vantor_fn_StartScriptedBehaviour(OBJ_tdst_GameObject *hero);
inline constexpr auto &Vantor_fn_StartStateTrack = Vantor_fn_StartScriptedBehaviour;
inline constexpr auto &Vantor_fn_StartHealthUpgrade = Vantor_fn_StartScriptedBehaviour;
// Fills the fifteen hang action slots for the hang type's bits (0x25 low,
// 0x1a high) and v_HangOffset for its six exact values; i_HangType always.
void Vantor_fn_SetHangType(OBJ_tdst_GameObject *hero, int32_t type);
// Fills the twelve climb action slots for the pole (0x20) or rope (0x40)
// subtype; i_ClimbSubtype always.
void Vantor_fn_SetClimbSubtype(OBJ_tdst_GameObject *hero, int32_t subtype);
// When the second action player runs action 222, stops it.
void Vantor_fn_LeaveAction222(OBJ_tdst_GameObject *hero);
// In the combat stance, starts the action on the second action player and leaves the stance.
void Vantor_fn_FlushPendingAction(OBJ_tdst_GameObject *hero, int32_t action);
// 362 upright, 363 or 364 when the body leans beyond 0.523599 about the hero's side axis.
void Vantor_fn_iGetLeanAction(OBJ_tdst_GameObject *hero, int32_t *out);

// The same procedures under the names the behaviour families give them.
inline void Vantor_fn_SetHangActions(OBJ_tdst_GameObject *hero, int32_t type) { Vantor_fn_SetHangType(hero, type); }
inline void Vantor_fn_SetLineKindActions(OBJ_tdst_GameObject *hero, int32_t kind) {
    Vantor_fn_SetClimbSubtype(hero, kind);
}
inline void Vantor_fn_iGetDropAction(OBJ_tdst_GameObject *hero, int32_t *out) { Vantor_fn_iGetLeanAction(hero, out); }
