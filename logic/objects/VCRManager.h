// The rewind manager's procedures other models call (not built yet: the stub table records the calls and refuses a
// rewind).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t VCR_Manager_C_ObjectKey = 0x0a000411;

// Resets the hero's time power and drains 15 of the rewind budget.
void VCR_Manager_fn_DrainRewindBudget(OBJ_tdst_GameObject *manager, float time);
// Starts a rewind (time 0 gives 10.0); 0 when refused.
void VCR_Manager_fn_StartRewind(OBJ_tdst_GameObject *manager, int32_t *out, float time, int32_t value1, int32_t value2);
// Stores the available rewind time.
void VCR_Manager_fn_SetNegativeTimeAvailable(OBJ_tdst_GameObject *manager, float seconds);
