// Built-ins of material layers and the type-23 and type-27 modifiers that
// the compiled models call: a layer is (material, layer) of an object's
// visual, its level 0..255 (a level outside is held to that range) and its
// active switch; a type-23 modifier has float values
// by number; the type-27 modifiers (wind zones) give the push on an object.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

void AI_EvalFunc_MATLayerBitsSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t level);
// The layer's value (the alpha reference the layer's level stands for here).
void AI_EvalFunc_MATLayerValueSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t value);
void AI_EvalFunc_MATLayerActiveSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t on);
void AI_EvalFunc_MDFType23ParamSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, float value);
// Switches the key of the object's type-23 modifier on or off (AI_C_Type23EveryKey: all of them).
constexpr int32_t AI_C_Type23EveryKey = -1;
void AI_EvalFunc_MDFType23KeyEnable_C(OBJ_tdst_GameObject *object, int32_t key, int32_t on);
// The object's materials become its own copies (changes to them no longer reach the objects sharing them).
void AI_EvalFunc_MATMakeUnique_C(OBJ_tdst_GameObject *object);
// The object's visual takes the source's material, shared with it.
void AI_EvalFunc_MATShare_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source);
