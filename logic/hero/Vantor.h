// The hero model's procedures that are not built yet, which other models and
// the hero's built families call: the stub table records the calls.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Enables (1) or disables (0) the player's control of the hero.
void Vantor_fn_EnableControls(OBJ_tdst_GameObject *hero, int32_t enable);
// The hero's reset after a death restart.
void Vantor_fn_Reset(OBJ_tdst_GameObject *hero);
// Copies the target list of source from index into the hero's (null and -1 clear it).
void Vantor_fn_CopyTargetList(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *source, int32_t index);
// Switches the modifiers of weapon slot 0..2 (-1: all three) on or off.
void Vantor_fn_SetWeaponModifiers(OBJ_tdst_GameObject *hero, int32_t slot, int32_t on);
// Makes weapon slot 0..2 (-1: all three) a hit source (on) or not.
void Vantor_fn_SetWeaponActivation(OBJ_tdst_GameObject *hero, int32_t slot, int32_t on);
