// The animation step of the world frame: each active animated object's
// action player plays the frame item after item, the transition blend runs
// its course and root motion moves the object by its mode.
#pragma once

#include "engine/animation/ANIstruct.h"

struct WOR_tdst_World;

void ANI_WorldAnimationPass(WOR_tdst_World *world);
void ANI_StepObject(OBJ_tdst_GameObject *object, float dt);
// Name map: ANI_PoseApply = ANI_StepObjectAtZero.
// A step of no time, the global animation state kept.
void ANI_StepObjectAtZero(OBJ_tdst_GameObject *object);
// Root motion by the player's mode: 0 hands delta / dt to the dynamics as its
// speed, 2 plays at the rate the speed calls for, 6 keeps the object in place.
void ANI_Step(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, float dt, MATH_tdst_Vector *speed);
// The current item ran out: its repeats, then the next item, the loop item or
// the pending target.
void ANI_NextItem(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, float dt);
// The mode 2 rate: sqrt(|v|² / |v dt|²), at most 255; 1 when v dt is zero.
float ANI_SpeedRate(const MATH_tdst_Vector *speed, float dt);
// The speed (units a second, in the root's own frame) of the last segment
// of the player's root track; false (zero speed) without two position keys.
bool ANI_RootTrackSpeed(const ACT_tdst_ActionPlayer *player, MATH_tdst_Vector *out);
// A transition whose old items are over goes on at the root's last speed:
// the first call takes it (turned by the player's matrix), every call moves
// the object by dt times it from where the step began, references along.
void ANI_ApplyRootSpeed(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *player, float dt);
// The old action goes on in the transition player: its root tracks play the
// frame item after item (the next, then the loop item; 255 ends them, and the
// continuing speed takes over). Its bones catch up when the players blend.
void ANI_TransitionPlay(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *player, float dt);
// The transition's root motion while its blend runs: the position the old
// action gives is mixed with the played one by the blend weight.
void ANI_TransitionMotion(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *player, float dt);
