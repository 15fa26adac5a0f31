// The pull object model's procedure other models call (not built yet: the stub table records the calls and answers the
// fallback).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The wanted hold state when the object allows it, else the fallback.
void PullObject_fn_iFilterMove(OBJ_tdst_GameObject *object, int32_t *out, int32_t wanted, int32_t fallback);
