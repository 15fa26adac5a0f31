// Not built: the material-layer (levels, switches and values), material-copy and material-share and type-23 and type-28 modifier built-ins, until level-of-detail sets, surface sprites and the material built-ins (the modifier ones go first). Nothing is drawn: layer levels and switches, modifier values, switches, frames and actions and the last parameters are recorded for the tests; a type-28 parameter read answers what was last set (0 at first).
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIseamcalls.h"

#include <cstddef>

namespace {

template <typename Row, size_t N> Row *Find(Row (&rows)[N], uint32_t &count, OBJ_tdst_GameObject *object, int32_t a,
                                           int32_t b) {
    for (uint32_t i = 0; i < count; ++i)
        if (rows[i].pst_Object == object && rows[i].i_Material == a && rows[i].i_Layer == b) return &rows[i];
    if (count == N) return nullptr; // a full record drops the newest
    rows[count] = {};
    rows[count].i_Active = -1;
    rows[count].pst_Object = object;
    rows[count].i_Material = a;
    rows[count].i_Layer = b;
    return &rows[count++];
}

} // namespace

void AI_EvalFunc_MATLayerBitsSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t level) {
    AI_SeamRecord(&AI_gst_LayerCalls, object, level);
    if (AI_tdst_LayerRecord *row = Find(AI_gast_Layers, AI_gul_LayerCount, object, material, layer)) {
        row->i_Level = level < 0 ? 0 : level > 255 ? 255 : level;
        row->ul_LevelSets += 1;
    }
}

void AI_EvalFunc_MATLayerActiveSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t on) {
    AI_SeamRecord(&AI_gst_LayerCalls, object, on);
    if (AI_tdst_LayerRecord *row = Find(AI_gast_Layers, AI_gul_LayerCount, object, material, layer))
        row->i_Active = on ? 1 : 0;
}

void AI_EvalFunc_MATLayerValueSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t value) {
    AI_EvalFunc_MATLayerBitsSet_C(object, material, layer, value);
}

namespace {

constexpr int32_t kType23 = 23, kType28 = 28, kFirstGroup = 0, kSecondGroup = 1;

} // namespace

void AI_EvalFunc_MDFType23ParamSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, float value) {
    AI_SeamRecord(&AI_gst_Type23Calls, object, number, value);
    AI_SeamSetModifier(object, kType23, key, number, value);
}

void AI_EvalFunc_MDFType23KeyEnable_C(OBJ_tdst_GameObject *object, int32_t key, int32_t on) {
    AI_SeamRecord(&AI_gst_Type23Calls, object, key, on ? 1.0f : 0.0f);
    AI_SeamSetModifier(object, kType23, key, AI_C_ModifierSwitch, on ? 1.0f : 0.0f);
}

void AI_EvalFunc_MATMakeUnique_C(OBJ_tdst_GameObject *object) { AI_SeamRecord(&AI_gst_MaterialUniqueCalls, object); }

void AI_EvalFunc_MATShare_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *) {
    AI_SeamRecord(&AI_gst_MaterialShareCalls, object);
}

void AI_EvalFunc_MDFType28Start_C(OBJ_tdst_GameObject *object, int32_t action) {
    AI_SeamRecord(&AI_gst_Type28Calls, object, action);
    AI_SeamSetModifier(object, kType28, kFirstGroup, AI_C_ModifierAction, float(action));
}

void AI_EvalFunc_MDFType28ParamSet_C(OBJ_tdst_GameObject *object, int32_t number, float value) {
    AI_SeamRecord(&AI_gst_Type28Calls, object, number, value);
    AI_SeamSetModifier(object, kType28, kFirstGroup, number, value);
}

float AI_EvalFunc_MDFType28ParamGet_C(OBJ_tdst_GameObject *object, int32_t number) {
    const AI_tdst_ModifierRecord *row = AI_SeamModifier(object, kType28, kFirstGroup, number);
    return row ? row->f_Value : 0.0f;
}

void AI_EvalFunc_MDFType28Param2Set_C(OBJ_tdst_GameObject *object, int32_t number, float value) {
    AI_SeamRecord(&AI_gst_Type28Calls, object, number, value);
    AI_SeamSetModifier(object, kType28, kSecondGroup, number, value);
}

void AI_EvalFunc_MDFType28FrameSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *, const MATH_tdst_Vector *,
                                     const MATH_tdst_Vector *, const MATH_tdst_Vector *, int32_t value) {
    AI_SeamRecord(&AI_gst_Type28Calls, object, value);
    AI_SeamSetModifier(object, kType28, kFirstGroup, AI_C_ModifierFrameValue, float(value));
}

void AI_EvalFunc_MDFType28FlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask) {
    const AI_tdst_ModifierRecord *row = AI_SeamModifier(object, kType28, kFirstGroup, AI_C_ModifierSwitch);
    const int32_t flags = row ? int32_t(row->f_Value) : 0;
    AI_SeamSetModifier(object, kType28, kFirstGroup, AI_C_ModifierSwitch, float((flags & ~clearMask) | setMask));
}

void AI_EvalFunc_MDFType28FlagSet_C(OBJ_tdst_GameObject *object, int32_t flag, int32_t on) {
    AI_SeamRecord(&AI_gst_Type28FlagCalls, object, flag, on ? 1.0f : 0.0f);
    const int32_t bit = flag >= 0 && flag < 31 ? 1 << flag : 0;
    AI_EvalFunc_MDFType28FlagsSetMask_C(object, on ? bit : 0, on ? 0 : bit);
}

void AI_EvalFunc_MDFType28TargetSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *target) {
    AI_SeamRecord(&AI_gst_Type28TargetCalls, target, object ? 1 : 0);
}
