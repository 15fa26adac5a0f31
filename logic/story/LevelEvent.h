// The level-event model's procedure other models call (not built yet: the stub table records the calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Appends a timed entry (pad vibration) to the object's list of at most 10.
void LevelEvent_fn_PushTimedEvent(OBJ_tdst_GameObject *object, int32_t kind, float duration, float valueA,
                                  float valueB);
