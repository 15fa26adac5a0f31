// Not built: the type-23 (blades) modifier built-ins, until deformers and object effects. They do not reach the blades modifiers: values and key switches are recorded for the tests.
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIseamcalls.h"

namespace {

constexpr int32_t kType23 = 23;

} // namespace

void AI_EvalFunc_MDFType23ParamSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, float value) {
    AI_SeamRecord(&AI_gst_Type23Calls, object, number, value);
    AI_SeamSetModifier(object, kType23, key, number, value);
}

void AI_EvalFunc_MDFType23KeyEnable_C(OBJ_tdst_GameObject *object, int32_t key, int32_t on) {
    AI_SeamRecord(&AI_gst_Type23Calls, object, key, on ? 1.0f : 0.0f);
    AI_SeamSetModifier(object, kType23, key, AI_C_ModifierSwitch, on ? 1.0f : 0.0f);
}
