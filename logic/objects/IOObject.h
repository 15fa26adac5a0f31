// The pulled object's value the hero's push-pull reads: the spring slider's
// hero value (word 71, byte 284; SpringSlider.cpp).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The slider's hero value, converted to an integer.
void IO_Object_fn_GetValue284(OBJ_tdst_GameObject *object, int32_t *out);
