// The pull object's filter the hero's push-pull asks: the spring slider's
// allowed-action procedure (SpringSlider.cpp), reading its progress (word 7),
// state (12), restriction (65) and allowed actions.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The wanted hold state when the slider allows it, else the fallback: the
// fallback at full travel or home after one; with the restriction, only its
// allowed actions pass.
void PullObject_fn_iFilterMove(OBJ_tdst_GameObject *object, int32_t *out, int32_t wanted, int32_t fallback);
