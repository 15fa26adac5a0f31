// Built-ins of material layers and the type-23 and type-27 modifiers that
// the compiled models call: a layer is (material, layer) of an object's
// visual, its level 0..255 (a level outside is held to that range) and its
// active switch; a type-23 modifier has float values
// by number; the type-27 modifiers (wind zones) give the push on an object;
// a type-28 modifier plays actions and has float parameters by number.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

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
// Starts the action of the object's type-28 modifier; sets one of its float parameters.
void AI_EvalFunc_MDFType28Start_C(OBJ_tdst_GameObject *object, int32_t action);
void AI_EvalFunc_MDFType28ParamSet_C(OBJ_tdst_GameObject *object, int32_t number, float value);
// Reads one of its float parameters (12: the progress of its action, 0..1).
float AI_EvalFunc_MDFType28ParamGet_C(OBJ_tdst_GameObject *object, int32_t number);
// Sets a value of its second parameter group.
void AI_EvalFunc_MDFType28Param2Set_C(OBJ_tdst_GameObject *object, int32_t number, float value);
// Its frame (a position and three unit axes) and the value it acts with.
void AI_EvalFunc_MDFType28FrameSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position,
                                     const MATH_tdst_Vector *first, const MATH_tdst_Vector *second,
                                     const MATH_tdst_Vector *third, int32_t value);
void AI_EvalFunc_MDFType28FlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);
// Sets (on not 0) or clears flag n (bit n) of the flag word.
void AI_EvalFunc_MDFType28FlagSet_C(OBJ_tdst_GameObject *object, int32_t flag, int32_t on);
// The object it acts towards.
void AI_EvalFunc_MDFType28TargetSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *target);
