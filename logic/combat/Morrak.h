// The antagonist's answers to the actor dispatchers, called with the antagonist as object.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Whether it takes the interaction: types 1, 2 and 9; 6 only in its state 8 (word 7); 7 never; any other
// type is refused with a trace.
void Morrak_fni_Action_ActionInterraction(OBJ_tdst_GameObject *morrak, int32_t *out, int32_t type);
