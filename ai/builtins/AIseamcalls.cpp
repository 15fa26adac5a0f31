/*
 * Holds the shared tables in which seams leave their calls and the effect state, with the helpers
 * that record, search and clear them. A record keeps a running count but only the latest
 * arguments. The tables are valid up to their counts, which is where the searches stop.
 */
#include "ai/builtins/AIseamcalls.h"

#include <initializer_list>

AI_tdst_SeamCalls AI_gst_WorldEffectCalls;
AI_tdst_SeamCalls AI_gst_PostFXCalls;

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
    // Another call record is cleared here only once its address joins this list.
    for (AI_tdst_SeamCalls *calls : {&AI_gst_WorldEffectCalls, &AI_gst_PostFXCalls})
        *calls = {};
    // Zeroing the counts is enough to empty the tables; old rows stay in memory until overwritten.
    AI_gul_EffectCallCount = 0;
    AI_gul_EffectFloatCount = 0;
    AI_gul_EffectVectorCount = 0;
    AI_gi_NextAutoEffectKey = 1024;
    AI_gi_NextHighEffectKey = 2048;
}

void AI_ResetSeamAnimators() { AI_gul_AnimatorCount = 0; }

AI_tdst_AnimatorRecord *AI_SeamAnimator(int32_t key, int32_t slot) {
    // The count is trusted as the bound, so whatever adds rows must keep it within the array's
    // size.
    for (uint32_t i = 0; i < AI_gul_AnimatorCount; ++i)
        if (AI_gast_Animators[i].i_Key == key && AI_gast_Animators[i].i_Slot == slot) return &AI_gast_Animators[i];
    return nullptr;
}

MATH_tdst_Vector *AI_SeamEffectVector(int32_t key, int32_t number) {
    for (uint32_t i = 0; i < AI_gul_EffectVectorCount; ++i)
        if (AI_gast_EffectVectors[i].i_Key == key && AI_gast_EffectVectors[i].i_Number == number)
            return &AI_gast_EffectVectors[i].st_Value;
    return nullptr;
}
