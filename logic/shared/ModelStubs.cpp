#include "logic/shared/ModelStubs.h"

#include "base/log.h"
#include "logic/hero/Vantor.h"
#include "logic/interface/Interface.h"
#include "logic/story/StoryScripts.h"

AIModel_tdst_Stub AIModel_gast_Stubs[AIModel_Stub_Count] = {
    {"Vantor_fn_EnableControls", "nothing", "the hero model", 0, nullptr, 0, 0.0f},
    {"Interface_fn_RequestPause", "nothing", "the in-game interface model", 0, nullptr, 0, 0.0f},
    {"AI_EvalFunc_CAMCurrentParamGet_C", "0.0", "the camera built-ins", 0, nullptr, 0, 0.0f},
    {"AI_EvalFunc_GFXParticleAddInstance_C", "nothing", "the particle built-ins", 0, nullptr, 0, 0.0f},
    {"StoryScript_fni_AnswerListenerQuery", "0", "the story-script models", 0, nullptr, 0, 0.0f},
};

void AIModel_StubRecord(AIModel_tdeStub stub, OBJ_tdst_GameObject *object, int32_t i, float f) {
    AIModel_tdst_Stub &row = AIModel_gast_Stubs[stub];
    ++row.ul_Calls;
    row.pst_LastObject = object;
    row.i_LastInt = i;
    row.f_LastFloat = f;
}

void AIModel_ResetStubs() {
    for (AIModel_tdst_Stub &row : AIModel_gast_Stubs) {
        row.ul_Calls = 0;
        row.pst_LastObject = nullptr;
        row.i_LastInt = 0;
        row.f_LastFloat = 0.0f;
    }
}

void AIModel_LogOpenStubs() {
    for (const AIModel_tdst_Stub &row : AIModel_gast_Stubs)
        LOG_Printf("AI: open stub %s answers %s until %s\n", row.psz_Name, row.psz_Neutral, row.psz_Owner);
}

void Vantor_fn_EnableControls(OBJ_tdst_GameObject *hero, int32_t enable) {
    AIModel_StubRecord(AIModel_Stub_EnableControls, hero, enable);
}

void Interface_fn_RequestPause(OBJ_tdst_GameObject *interface) {
    AIModel_StubRecord(AIModel_Stub_InterfacePause, interface);
}

float AI_EvalFunc_CAMCurrentParamGet_C() {
    AIModel_StubRecord(AIModel_Stub_CamCurrentParamGet, nullptr);
    return 0.0f;
}

void AI_EvalFunc_GFXParticleAddInstance_C(OBJ_tdst_GameObject *generator, const MATH_tdst_Vector *,
                                          const MATH_tdst_Vector *, const MATH_tdst_Vector *,
                                          const MATH_tdst_Vector *) {
    AIModel_StubRecord(AIModel_Stub_ParticleAddInstance, generator);
}

int32_t StoryScript_fni_AnswerListenerQuery(OBJ_tdst_GameObject *listener, int32_t modelRow) {
    AIModel_StubRecord(AIModel_Stub_ListenerQuery, listener, modelRow);
    return 0;
}
