// The hero model's procedures other models call (the hero model is not built
// yet: the stub table records the calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Enables (1) or disables (0) the player's control of the hero.
void Vantor_fn_EnableControls(OBJ_tdst_GameObject *hero, int32_t enable);
