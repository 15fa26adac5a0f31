// Built-ins of material layers and the type-27 modifiers that the compiled
// models call: a layer is (material, layer) of an object's visual, its level
// 0..255 (a level outside is held to that range) and its active switch; the
// type-27 modifiers (wind zones) give the push on an object.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

void AI_EvalFunc_MATLayerBitsSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t level);
// The layer's value (the alpha reference the layer's level stands for here).
void AI_EvalFunc_MATLayerValueSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t value);
void AI_EvalFunc_MATLayerActiveSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t on);
// The object's materials become its own copies (changes to them no longer reach the objects sharing them).
void AI_EvalFunc_MATMakeUnique_C(OBJ_tdst_GameObject *object);
// The object's visual takes the source's material, shared with it.
void AI_EvalFunc_MATShare_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source);
