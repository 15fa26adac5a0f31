// The hero model's procedures other models call (the hero model is not built
// yet: the stub table records the calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Enables (1) or disables (0) the player's control of the hero.
void Vantor_fn_EnableControls(OBJ_tdst_GameObject *hero, int32_t enable);
// The hero's reset after a death restart.
void Vantor_fn_Reset(OBJ_tdst_GameObject *hero);
// Copies the target list of source from index into the hero's (null and -1 clear it).
void Vantor_fn_CopyTargetList(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *source, int32_t index);
