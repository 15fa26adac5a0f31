// Sharing actions: use counts of kits and actions, releasing them, borrowing
// and restoring a kit's initial actions, and transition look-up.
//
// With the checkpoint flag a release runs on the world loader thread and
// passes the loader's time-slice checkpoint between its steps.
#pragma once

#include <cstdint>

#include "engine/animation/ACTstruct.h"

// One more use of the action and of every list and shape of its items.
void ACT_RetainAction(ACT_tdst_Action *action);
// One use less of every list and shape of the action's items and of the
// action; the last frees it with its transition tables, forgets its key-loader
// address and clears the slot.
void ACT_FreeAction(ACT_tdst_Action **slot, int checkpoint);
// One use less of the shape; the last frees it and forgets its key-loader address.
void ACT_ReleaseShared(ANI_tdst_Shape **shape);
// Restores the initial actions, releases every action, and one use less of the
// kit (the last frees it and forgets its key-loader address); clears the slot.
void ACT_FreeActionKit(ACT_tdst_ActionKit **slot, int checkpoint);
// The first time: remembers the slots as the initial actions, each retained.
void ACT_SaveInitActions(ACT_tdst_ActionKit *kit);
// Puts back the initial actions and forgets them (nothing when none are saved).
void ACT_ActionRestoreInit(ACT_tdst_ActionKit *kit, int checkpoint);
// Puts the source kit's actions of slots first to last into the kit (an empty
// source slot only with force), saving the kit's initial actions first.
void ACT_KitShareRange(ACT_tdst_ActionKit *kit, const ACT_tdst_ActionKit *source, int first, int last, int force);
// The entry for key in the transitions of item of action; null when the
// action is 0xFFFF or beyond the kit, the item beyond the action, the item
// has no transitions or none for key.
ACT_tdst_Transition *ACT_TransitionLookup(const ACT_tdst_ActionKit *kit, uint16_t action, int item, uint32_t key);
