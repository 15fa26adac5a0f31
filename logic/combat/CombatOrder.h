// The combat-order messages other models build (not built yet: the stub table records the calls and leaves the message
// untouched).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;

// A combat-order message (id 2048) of kind 1 or 3.
void CombatOrder_fn_BuildOrder(OBJ_tdst_GameObject *manager, AI_tdst_Message *message, int32_t value1, int32_t value2,
                               int32_t value3, int32_t kind, int32_t value);
// A combat order of kind 2 at the current time with the target.
void CombatOrder_fn_BuildKind2(OBJ_tdst_GameObject *object, AI_tdst_Message *message, OBJ_tdst_GameObject *target);
