// The soldier's frame update: every frame it stores its position, sight and
// the cells round it, keeps the vectors to and from its target, its point in
// the combat manager's layout, its attack permission and its turn towards
// the direction it wants to face, and runs the combat library's per-frame
// procedures in a fixed order. The costly steps run every other, every
// fifth or every eleventh frame (by the object's own phase) unless the
// forced full update (word 1432) asks for them this frame.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr uint32_t VellMan_C_FrameUpdateKey = 0x32000875;

int VellMan_FrameUpdateTrack();

// Position and sight; with grids, the cells under the soldier and one unit
// along, against and across its sight, read with its own mark lifted.
void VellEnemy_fn_StorePlacement(OBJ_tdst_GameObject *soldier);
// The vectors between the soldier and the target (null clears them and, while
// the companion fights, leaves the old target's layout); a new target drops
// the layout point and slot. The target becomes the soldier's.
void VellEnemy_fn_UpdateTargetVectors(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *target);
// The point to face and the horizontal direction to it, with its angle from the sight.
void VellEnemy_fn_SetAttackSource(OBJ_tdst_GameObject *soldier, const MATH_tdst_Vector *point);
// Turns the sight towards the wanted direction (or the destination) at the
// turn speed, which grows while a turn is asked for and falls back after.
void VellMan_fn_TurnTowardsFacing(OBJ_tdst_GameObject *soldier);
// The soldier's place in the layout round its target.
void VellMan_fn_UpdateLayoutPoint(OBJ_tdst_GameObject *soldier);
// Whether the soldier may attack now, by its gauge, the pressure on its target and its last combo.
void VellMan_fn_UpdateAttackPermission(OBJ_tdst_GameObject *soldier);
// The state word is cleared 3 s after its last change, or at once without a target or on contact.
void VellMan_fn_ClearStateWord(OBJ_tdst_GameObject *soldier);
// The last walkable point on the grid from the start towards the end, in steps
// of 0.75 from 1.5; a start equal to the end walks towards it moved by (5, 5, 0).
void VellMan_fn_WalkLineOnGrid(OBJ_tdst_GameObject *soldier, MATH_tdst_Vector *out, int32_t, int32_t,
                               const MATH_tdst_Vector *start, const MATH_tdst_Vector *end);
// The soldier fell out of the world: no life left, the rewind budget drained
// (outside a combat-manager state), its death action and death.
void Enemy_fn_FallOutOfWorld(OBJ_tdst_GameObject *soldier);

void VellManFrame_Register();
