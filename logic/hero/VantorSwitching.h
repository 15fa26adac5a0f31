// The hero's behaviour switches not built yet: the movement return, the combat entry, the scripted hand-over and the
// action slots they fill. Each procedure takes the hero first and gives its results through addresses; until its
// family is built the stub table records the calls and gives the row's neutral answer.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// Back to standing (0), walking (1) or running (2), or by the stick (-1), through the item transition.
void Vantor_fn_TransitionToMovement(OBJ_tdst_GameObject *hero, int32_t kind, int32_t item, int32_t value1,
                                    int32_t value2);
// Draws the sword into the combat behaviour (class 10) with the draw action.
void Vantor_fn_ResetState(OBJ_tdst_GameObject *hero, int32_t action);
// Controls off and the hero handed to the scripted track (class 24, id 2401).
void Vantor_fn_StartScriptedBehaviour(OBJ_tdst_GameObject *hero);
// In the combat stance, starts the action on the second action player and leaves the stance.
void Vantor_fn_FlushPendingAction(OBJ_tdst_GameObject *hero, int32_t action);
// Controls off and the health-upgrade behaviour on track 2 (class 24, id 2401).
void Vantor_fn_StartHealthUpgrade(OBJ_tdst_GameObject *hero, uint32_t function);
// Stops the hero and installs the dying track (mode 21, state 2102) with the action.
void Vantor_fn_EnterDeathState(OBJ_tdst_GameObject *hero, int32_t action, int32_t transition, int32_t value1,
                               int32_t value2, float wait, int32_t force);
// Places and faces the hero (a zero vector leaves that part) and returns him to movement.
void Vantor_fn_ApplyPlacement(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector *position,
                              const MATH_tdst_Vector *sight);
// 362, 363 or 364 by the body's lean (beyond +-0.523599 about the hero's side axis).
void Vantor_fn_iGetLeanAction(OBJ_tdst_GameObject *hero, int32_t *out);

// The same procedures under the names the other families give them.
inline void VantorAI_EnterState21(OBJ_tdst_GameObject *hero, int32_t action, int32_t transition, int32_t value1,
                                  int32_t value2, float wait, int32_t force) {
    Vantor_fn_EnterDeathState(hero, action, transition, value1, value2, wait, force);
}
inline void Vantor_fn_iGetDropAction(OBJ_tdst_GameObject *hero, int32_t *out) { Vantor_fn_iGetLeanAction(hero, out); }
