#include "ai/builtins/AIseamcalls.h"

#include <initializer_list>

AI_tdst_SeamCalls AI_gst_ObjectLinkCalls;
AI_tdst_SeamCalls AI_gst_WorldEffectCalls;
AI_tdst_SeamCalls AI_gst_PostFXCalls;
AI_tdst_SeamCalls AI_gst_ParticleCalls;
AI_tdst_SeamCalls AI_gst_MovieRequestCalls;
AI_tdst_SeamCalls AI_gst_ClosingMovieCalls;
AI_tdst_SeamCalls AI_gst_RopeLengthCalls;
AI_tdst_SeamCalls AI_gst_GizmoAttachCalls;
AI_tdst_SeamCalls AI_gst_VisualCopyCalls;
float AI_gf_RopeLengthAnswer = 0.0f;

AI_tdst_EffectCall AI_gast_EffectCalls[AI_C_EffectLogSize];
uint32_t AI_gul_EffectCallCount = 0;
int32_t AI_gi_NextAutoEffectKey = 1024;

void AI_SeamRecord(AI_tdst_SeamCalls *calls, OBJ_tdst_GameObject *object, int32_t i, float f) {
    ++calls->ul_Calls;
    calls->pst_LastObject = object;
    calls->i_LastInt = i;
    calls->f_LastFloat = f;
}

void AI_ResetSeamCalls() {
    for (AI_tdst_SeamCalls *calls : {&AI_gst_ObjectLinkCalls, &AI_gst_WorldEffectCalls, &AI_gst_PostFXCalls,
                                     &AI_gst_ParticleCalls, &AI_gst_MovieRequestCalls, &AI_gst_ClosingMovieCalls,
                                     &AI_gst_RopeLengthCalls, &AI_gst_GizmoAttachCalls, &AI_gst_VisualCopyCalls})
        *calls = {};
    AI_gul_EffectCallCount = 0;
    AI_gf_RopeLengthAnswer = 0.0f;
    AI_gi_NextAutoEffectKey = 1024;
}
