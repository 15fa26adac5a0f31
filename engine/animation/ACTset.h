// Changing an object's action: the transition chosen towards the requested
// action, the transition player that keeps the old pose while it fades, and
// the items of the new action loaded into the action player.
#pragma once

#include "engine/animation/ANIstruct.h"

// A negative number restarts (its sign bit cleared, force set). During the
// event pass the request waits for the animation pass.
void ACT_SetAction(OBJ_tdst_GameObject *object, int action, int force, const ACT_tdst_Transition *transition);
// Action n of the object's kit; null past the kit or on an empty slot.
ACT_tdst_Action *ACT_KitAction(const ANI_tdst_Anim *anim, uint32_t n);
void ACT_ClearTransitionBlend(OBJ_tdst_GameObject *object);
// Loads item i of the current action into the action player: lists (kept
// when keepIfSame and unchanged), shape, repeats, mode and rate.
void ACT_LoadItem(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, int item, int newAction, int keepIfSame);
// The partial player plays action n of the kit on the bones its first list names.
void ACT_PlayerSetAction(OBJ_tdst_GameObject *object, int action, int force);
