// The soldier's pursuit track (function key 0x320007cf): the behaviour an
// approach order puts on track 2, which walks the soldier along its path to
// its destination and, at the end, into its layout place and the fight.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t VellMan_C_PursueTrackKey = 0x320007cf;

// Nothing while fights are paused, the soldier is held, not present or the combat manager busy. Otherwise it
// seeks a target when it has none and follows its path; at its end it posts itself the fight order (kind 2)
// once it stands in its layout place (placed there in the layout), takes the chooser's action when the manager
// grants its target, or plans its way again.
int VellMan_Pursue();
// A soldier without a target takes the combat manager's nearest target within its engage radius of its
// position and within its height band (its zone reference's height plus its two zone offsets), when there is
// one, and plans its way to its best place against it.
void VellMan_fn_SeekTarget(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *combat);
void VellManPursue_Register();
