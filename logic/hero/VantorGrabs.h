// The hero's push-pull, lever and heal-source grabs. Each procedure takes the hero first and gives its results
// through addresses.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// Grabs a box, another pushable object or a lever in front; 1 when the walk-in started.
void Vantor_fn_bStartPushPull(OBJ_tdst_GameObject *hero, int32_t *out);
// 1 when the hero fits at the point facing along the direction.
void Vantor_fn_bPushPullRoomFree(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *point,
                                 const MATH_tdst_Vector *direction);
// Lets go of the held lever and returns to movement.
void Vantor_fn_ReleaseLever(OBJ_tdst_GameObject *hero);
// Walks to a usable heal source in front; 1 when started.
void Vantor_fn_bUseHealSource(OBJ_tdst_GameObject *hero, int32_t *out);
// Starts drinking at a source under or ahead of the hero; 1 when started.
void Vantor_fn_bStartHealthSource(OBJ_tdst_GameObject *hero, int32_t *out);
// The drinking loop on track 2 (row 391) until the end action ends; returns 1000.
int Vantor_bhv_HealthSource();
// Below full health, starts drinking with its particles and sound; 1 when started.
void Vantor_fn_bTryDrink(OBJ_tdst_GameObject *hero, int32_t *out);

// The same procedures under the names the other families give them.
inline void Vantor_fn_bTryPushPull(OBJ_tdst_GameObject *hero, int32_t *out) { Vantor_fn_bStartPushPull(hero, out); }
inline void Vantor_fn_bTryUseNearbyObject(OBJ_tdst_GameObject *hero, int32_t *out) {
    Vantor_fn_bUseHealSource(hero, out);
}
inline void Vantor_fn_bStartDrinking(OBJ_tdst_GameObject *hero, int32_t *out) {
    Vantor_fn_bStartHealthSource(hero, out);
}
inline void Vantor_fn_bTryRestoreHealth(OBJ_tdst_GameObject *hero, int32_t *out) { Vantor_fn_bTryDrink(hero, out); }
