// The health upgrade: the hero's controls taken while his health refills and
// his maximum grows by 15 (at most 250), the HUD showing each step.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Started by Vantor_fn_StartHealthUpgrade (VantorSwitching.h).
// Phases 2401 (1 s, then health full and the HUD's timer), 2402 (2 s, then
// the maximum raised) and 2403 (1.5 s, then rewind time, controls and
// standing movement); returns 1000.
int Vantor_bhv_HealthUpgrade();
