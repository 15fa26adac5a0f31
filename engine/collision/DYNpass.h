// The dynamics pass of a world frame and the step of one object.
//
// Once a frame, before the collision pass, DYN_WorldPass steps every active
// object of the world's dynamics list, fathers before children, at most once:
// forces are integrated (friction in closed form), the speed is clamped, the
// object moves, optionally turns along its motion and rotates. The frame time
// is a global that the pass rescales per object (objects that ignore the
// game-time factor) and always restores. Main thread only.
#pragma once

#include "engine/collision/DYNstruct.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

// Name map: COL_DynamicsPass = DYN_WorldPass.
void DYN_WorldPass(WOR_tdst_World *world);
// Name map: DYN_Step = DYN_ObjectStep.
void DYN_ObjectStep(OBJ_tdst_GameObject *object);
void DYN_ApplyForces(DYN_tdst_Dynamics *dyn, float dt, uint32_t flags);
void DYN_ApplySpeedLimits(DYN_tdst_Dynamics *dyn);
// oldSpeed null: no averaging of the old and new speed.
void DYN_MovePosition(OBJ_tdst_GameObject *object, DYN_tdst_Dynamics *dyn, float dt, uint32_t flags,
                      const MATH_tdst_Vector *oldSpeed);
void DYN_OrientAlongSpeed(OBJ_tdst_GameObject *object, DYN_tdst_Dynamics *dyn, uint32_t flags, float dt);
