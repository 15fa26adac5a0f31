#include "ai/builtins/AIseamcalls.h"

#include <initializer_list>

AI_tdst_SeamCalls AI_gst_WorldEffectCalls;
AI_tdst_SeamCalls AI_gst_PostFXCalls;
AI_tdst_SeamCalls AI_gst_Type23Calls;
AI_tdst_ModifierRecord AI_gast_Modifiers[AI_C_ModifierLogSize];
uint32_t AI_gul_ModifierCount = 0;

AI_tdst_EffectCall AI_gast_EffectCalls[AI_C_EffectLogSize];
uint32_t AI_gul_EffectCallCount = 0;
int32_t AI_gi_NextAutoEffectKey = 1024;
int32_t AI_gi_NextHighEffectKey = 2048;
AI_tdst_EffectFloat AI_gast_EffectFloats[AI_C_EffectFloatSize];
uint32_t AI_gul_EffectFloatCount = 0;
AI_tdst_EffectVector AI_gast_EffectVectors[AI_C_EffectVectorSize];
uint32_t AI_gul_EffectVectorCount = 0;
AI_tdst_AnimatorRecord AI_gast_Animators[AI_C_AnimatorLogSize];
uint32_t AI_gul_AnimatorCount = 0;

void AI_SeamRecord(AI_tdst_SeamCalls *calls, OBJ_tdst_GameObject *object, int32_t i, float f) {
    ++calls->ul_Calls;
    calls->pst_LastObject = object;
    calls->i_LastInt = i;
    calls->f_LastFloat = f;
}

void AI_ResetSeamCalls() {
    for (AI_tdst_SeamCalls *calls : {&AI_gst_WorldEffectCalls, &AI_gst_PostFXCalls, &AI_gst_Type23Calls})
        *calls = {};
    AI_gul_EffectCallCount = 0;
    AI_gul_EffectFloatCount = 0;
    AI_gul_EffectVectorCount = 0;
    AI_gi_NextAutoEffectKey = 1024;
    AI_gi_NextHighEffectKey = 2048;
    AI_gul_ModifierCount = 0;
}

void AI_ResetSeamAnimators() { AI_gul_AnimatorCount = 0; }

AI_tdst_AnimatorRecord *AI_SeamAnimator(int32_t key, int32_t slot) {
    for (uint32_t i = 0; i < AI_gul_AnimatorCount; ++i)
        if (AI_gast_Animators[i].i_Key == key && AI_gast_Animators[i].i_Slot == slot) return &AI_gast_Animators[i];
    return nullptr;
}

const AI_tdst_ModifierRecord *AI_SeamModifier(const OBJ_tdst_GameObject *object, int32_t type, int32_t key,
                                              int32_t number) {
    for (uint32_t i = 0; i < AI_gul_ModifierCount; ++i) {
        const AI_tdst_ModifierRecord &r = AI_gast_Modifiers[i];
        if (r.pst_Object == object && r.i_Type == type && r.i_Key == key && r.i_Number == number) return &r;
    }
    return nullptr;
}

void AI_SeamSetModifier(OBJ_tdst_GameObject *object, int32_t type, int32_t key, int32_t number, float value) {
    static uint32_t s_order = 0;
    auto *row = const_cast<AI_tdst_ModifierRecord *>(AI_SeamModifier(object, type, key, number));
    if (!row) {
        if (AI_gul_ModifierCount == AI_C_ModifierLogSize) return;
        row = &AI_gast_Modifiers[AI_gul_ModifierCount++];
        *row = {object, type, key, number, 0.0f, 0};
    }
    row->f_Value = value;
    row->ul_Order = ++s_order;
}

int32_t AI_SeamType23KeyOn(const OBJ_tdst_GameObject *object, int32_t key) {
    constexpr int32_t kType = 23, kEveryKey = -1;
    const AI_tdst_ModifierRecord *own = AI_SeamModifier(object, kType, key, AI_C_ModifierSwitch);
    const AI_tdst_ModifierRecord *every = AI_SeamModifier(object, kType, kEveryKey, AI_C_ModifierSwitch);
    const AI_tdst_ModifierRecord *last = !own ? every : !every ? own : own->ul_Order > every->ul_Order ? own : every;
    return last ? int32_t(last->f_Value) : -1;
}

MATH_tdst_Vector *AI_SeamEffectVector(int32_t key, int32_t number) {
    for (uint32_t i = 0; i < AI_gul_EffectVectorCount; ++i)
        if (AI_gast_EffectVectors[i].i_Key == key && AI_gast_EffectVectors[i].i_Number == number)
            return &AI_gast_EffectVectors[i].st_Value;
    return nullptr;
}
