// The hero's switch of the fast-forward state of the objects he keeps in his
// two lists, compiled beside the companion.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Stores the value in the hero's fast-forward word; 0 turns fast forward off
// on every object of every switched-on list (each k with a count of at least
// 1): scripted soldiers through their own procedure, scripted objects of any
// other model with a trace; empty entries and the excluded object are passed over.
void Vantor_fn_FastForwardOff(OBJ_tdst_GameObject *hero, int32_t value);
// The soldier's own turn-off.
void VellMan_fn_FastForwardOff(OBJ_tdst_GameObject *soldier);
