// Light built-ins: the colour, near and far distances and flag bits of the
// addressed light (the called object for the evaluators, the first argument
// for the C twins), and the display's full-palette option bit. An object
// that is not a light (identity 0x10 with a light record) reads 0 and
// changes nothing; only omni, spot and fog-zone lights have distances here.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct OBJ_tdst_GameObject;

void AI_EvalFunc_LIGHTFlagSet_C(OBJ_tdst_GameObject *object, int32_t bit, int32_t on);
// A negative distance leaves its own unchanged.
void AI_EvalFunc_LIGHTNearFarSet_C(OBJ_tdst_GameObject *object, float nearDistance, float farDistance);

AI_tdst_Node *AI_EvalFunc_LIGHTColorGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_LIGHTColorSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_LIGHTNearFarSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_LIGHTNearGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_LIGHTFarGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_LIGHTFlagSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_LIGHTFlagTest(AI_tdst_Node *node);
// Addresses no object: the called pair stays as it is.
AI_tdst_Node *AI_EvalFunc_LIGHTDisplayOptionSet(AI_tdst_Node *node);
