// What the hero's hurt, trap and blow handling share: the common part of
// taking a hit, the pad rumbles and turning to face a direction.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;
struct AI_tdst_Instance;

namespace Vantor {

// Every weapon off and every weapon trail off.
void WeaponsOff(OBJ_tdst_GameObject *hero);
// A rumble pushed to the level-event object (kind 0 a hold, 1 an entry, 2 both).
void Rumble(int32_t kind, float duration, float a, float b);
// The start of every hit the hero takes: weapons and trails off, the hurt
// particles oriented by the hit action (bit 31 ignored), the hit points less
// the damage rounded to the nearest (not below 0, kept while invulnerable),
// the rumble (2, 0.2 s, 60, 40) and the fall restarted where he stands.
void TakeHit(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, float damage, int32_t hitAction);
// The object's first axis (its side).
MATH_tdst_Vector FirstAxis(OBJ_tdst_GameObject *object);
// Turns the hero to the direction, up the vertical; a zero direction does nothing.
void Face(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &direction);
// The unit horizontal direction from the point to the other, or the fallback when they share x and y.
MATH_tdst_Vector FlatDirection(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to,
                               const MATH_tdst_Vector &fallback);

} // namespace Vantor
