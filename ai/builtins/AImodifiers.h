// Built-ins of the blades (type 23) and object effect (type 28) modifiers that
// the compiled models call. A type-23 built-in works on the object's first
// blades modifier with the key as its identifier, and does nothing when there
// is none. A type-28 one finds the object's type-28 modifier with the key (the
// last one when none has it, MDF_ObjectEffect_Find); on an object without one
// the setters do nothing and the readers answer 0.
//
// Names the models used before these were built: Param2Set is ValueSet with
// flag 0 (the value is the mask index), FrameSet is MatrixSet, TargetSet is
// ObjectSet, a set mask of effect flags is FlagSet of each selector, and
// MDFType23KeyEnable is MDFDisable on type 23 (the key an identifier, -1 every
// blades modifier).
#pragma once

#include <cstdint>

#include "ai/builtins/AIobjflags.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// Values 0-12: length, its noise amplitude and frequency, width, its noise
// amplitude and frequency, base and tip jitter amplitudes and frequencies,
// shade, its noise amplitude and frequency; other numbers change nothing.
void AI_EvalFunc_MDFType23ParamSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, float value);
// Values 0-5: base, tip and ground colours, kind, counts A and B; other numbers change nothing.
void AI_EvalFunc_MDFType23Param2Set_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, int32_t value);
// Flag bit 0-11 from bit 0 of the value; other bits change nothing.
void AI_EvalFunc_MDFType23FlagSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t bit, int32_t value);
constexpr int32_t AI_C_Type23EveryKey = -1;
inline void AI_EvalFunc_MDFType23KeyEnable_C(OBJ_tdst_GameObject *object, int32_t key, int32_t on) {
    AI_EvalFunc_MDFDisable_C(object, 23, key, on ? 0 : 1);
}

// Parameters 0-4 and 6-11; other numbers change nothing.
void AI_EvalFunc_MDFType28ParamSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, float value);
// Parameters 0-4 and 6-11; 12: the progress (elapsed / duration, at most 1); others 0.
float AI_EvalFunc_MDFType28ParamGet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number);
// Name map: AI_EvalFunc_MDFType28MaskSet_C = AI_EvalFunc_MDFType28ValueSet_C.
// With flag 0 the mask index (0-4) becomes the value.
void AI_EvalFunc_MDFType28ValueSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t flag, int32_t value);
// Selector 0, 1 or 2 (effect bit 0x2, 0x8 or 0x1) from bit 0 of the value.
void AI_EvalFunc_MDFType28FlagSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t which, int32_t value);
// Actions 0-4 of a dissolve; any action triggers a burst.
void AI_EvalFunc_MDFType28Start_C(OBJ_tdst_GameObject *object, int32_t key, int32_t action);
// With flag 0 the target object becomes other.
void AI_EvalFunc_MDFType28ObjectSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t flag, OBJ_tdst_GameObject *other);
// Name map: AI_EvalFunc_MDFType28FrameSet_C = AI_EvalFunc_MDFType28MatrixSet_C.
// With flag 0 the placement matrix is built from the position and three axes (unit scale).
void AI_EvalFunc_MDFType28MatrixSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t flag,
                                      const MATH_tdst_Vector *position, const MATH_tdst_Vector *first,
                                      const MATH_tdst_Vector *second, const MATH_tdst_Vector *third);
