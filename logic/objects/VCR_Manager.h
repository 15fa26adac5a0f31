// The rewind manager model's procedures other models call (not built yet:
// the stub table records the calls).
#pragma once

struct OBJ_tdst_GameObject;

// Resets the hero's blend state; a time above the stored one is stored and
// consumes rewind time.
void VCR_Manager_fn_DrainRewindBudget(OBJ_tdst_GameObject *manager, float time);
