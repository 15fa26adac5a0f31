#include "logic/shared/ModelStubs.h"

#include "base/log.h"
#include "logic/hero/Vantor.h"
#include "logic/interface/Interface.h"
#include "logic/story/StoryScripts.h"
#include "logic/combat/CombatManager.h"
#include "logic/interface/GameInterfaceManager.h"

AIModel_tdst_Stub AIModel_gast_Stubs[AIModel_Stub_Count] = {
    {"Vantor_fn_EnableControls", "nothing", "the hero model", 0, nullptr, 0, 0.0f, 0},
    {"Interface_fn_RequestPause", "nothing", "the in-game interface model", 0, nullptr, 0, 0.0f, 0},
    {"AI_EvalFunc_GFXParticleAddInstance_C", "nothing", "the particle built-ins", 0, nullptr, 0, 0.0f, 0},
    {"StoryScript_fni_AnswerListenerQuery", "0", "the story-script models", 0, nullptr, 0, 0.0f, 0},
    {"Vantor_fn_Reset", "nothing", "the hero model", 0, nullptr, 0, 0.0f, 0},
    {"Vantor_fn_CopyTargetList", "nothing", "the hero model", 0, nullptr, 0, 0.0f, 0},
    {"GameInterfaceManager_fn_Deactivate", "nothing", "the in-game interface model", 0, nullptr, 0, 0.0f, 0},
    {"CombatManager_fn_GetState", "0", "the combat manager model", 0, nullptr, 0, 0.0f, 0},
    {"AI_EvalFunc_GFXEffect*_C (world effects)", "no effect (creations answer the key)",
     "the world-effect built-ins", 0, nullptr, 0, 0.0f, 0},
    {"AI_EvalFunc_GFXPostFXSet_C", "nothing", "the post-processing built-ins", 0, nullptr, 0, 0.0f, 0},
    {"PCVideoIntro::StartThread", "nothing", "the movies", 0, nullptr, 0, 0.0f, 0},
    {"AI_EvalFunc_VIDPlayNumbered_C", "nothing", "the movies", 0, nullptr, 0, 0.0f, 0},
    {"AI_EvalFunc_VIDClosingSet_C", "nothing", "the movies", 0, nullptr, 0, 0.0f, 0},
    {"camera detach, linked-record copy", "nothing", "the object built-ins", 0, nullptr, 0, 0.0f, 0},
};

void AIModel_StubRecord(AIModel_tdeStub stub, OBJ_tdst_GameObject *object, int32_t i, float f) {
    AIModel_tdst_Stub &row = AIModel_gast_Stubs[stub];
    ++row.ul_Calls;
    row.pst_LastObject = object;
    row.i_LastInt = i;
    row.f_LastFloat = f;
}

AIModel_tdst_EffectCall AIModel_gast_EffectCalls[AIModel_C_EffectLogSize];
uint32_t AIModel_gul_EffectCallCount = 0;

namespace {

int32_t g_nextAutoKey = 1024;

void LogEffect(AIModel_tdeStub stub, AIModel_tdeEffectCall op, OBJ_tdst_GameObject *object, int32_t key,
               int32_t number = 0, int32_t value = 0, float f = 0.0f) {
    AIModel_StubRecord(stub, object, key, f);
    if (AIModel_gul_EffectCallCount < AIModel_C_EffectLogSize)
        AIModel_gast_EffectCalls[AIModel_gul_EffectCallCount] = {op, key, number, value, f, object};
    ++AIModel_gul_EffectCallCount;
}

} // namespace

void AIModel_ResetStubs() {
    AIModel_gul_EffectCallCount = 0;
    g_nextAutoKey = 1024;
    for (AIModel_tdst_Stub &row : AIModel_gast_Stubs) {
        row.ul_Calls = 0;
        row.pst_LastObject = nullptr;
        row.i_LastInt = 0;
        row.f_LastFloat = 0.0f;
        row.i_Answer = 0;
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

void AI_EvalFunc_GFXParticleAddInstance_C(OBJ_tdst_GameObject *generator, const MATH_tdst_Vector *,
                                          const MATH_tdst_Vector *, const MATH_tdst_Vector *,
                                          const MATH_tdst_Vector *) {
    AIModel_StubRecord(AIModel_Stub_ParticleAddInstance, generator);
}

int32_t StoryScript_fni_AnswerListenerQuery(OBJ_tdst_GameObject *listener, int32_t modelRow) {
    AIModel_StubRecord(AIModel_Stub_ListenerQuery, listener, modelRow);
    return AIModel_gast_Stubs[AIModel_Stub_ListenerQuery].i_Answer;
}

void Vantor_fn_Reset(OBJ_tdst_GameObject *hero) { AIModel_StubRecord(AIModel_Stub_HeroReset, hero); }

void Vantor_fn_CopyTargetList(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *, int32_t index) {
    AIModel_StubRecord(AIModel_Stub_HeroTargetList, hero, index);
}

void GameInterfaceManager_fn_Deactivate(OBJ_tdst_GameObject *hud) { AIModel_StubRecord(AIModel_Stub_HudDeactivate, hud); }

void CombatManager_fn_GetState(OBJ_tdst_GameObject *manager, int32_t *out) {
    AIModel_StubRecord(AIModel_Stub_CombatState, manager);
    *out = AIModel_gast_Stubs[AIModel_Stub_CombatState].i_Answer;
}

void AI_EvalFunc_OBJFatherSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *) {
    AIModel_StubRecord(AIModel_Stub_ObjectMoves, object);
}

void AI_EvalFunc_OBJLinkedRecordCopy_C(OBJ_tdst_GameObject *, OBJ_tdst_GameObject *to) {
    AIModel_StubRecord(AIModel_Stub_ObjectMoves, to);
}

int32_t AI_EvalFunc_GFXEffectCreate_C(OBJ_tdst_GameObject *owner, int32_t type, int32_t key) {
    LogEffect(AIModel_Stub_ScreenEffect, AIModel_Effect_Create, owner, key, type);
    return key;
}

int32_t AI_EvalFunc_GFXEffectCreateAuto_C(OBJ_tdst_GameObject *owner, int32_t type) {
    const int32_t key = g_nextAutoKey;
    g_nextAutoKey = g_nextAutoKey == 2047 ? 1024 : g_nextAutoKey + 1;
    LogEffect(AIModel_Stub_ScreenEffect, AIModel_Effect_CreateAuto, owner, key, type);
    return key;
}

void AI_EvalFunc_GFXEffectDestroy_C(OBJ_tdst_GameObject *object, int32_t key) {
    LogEffect(AIModel_Stub_ScreenEffect, AIModel_Effect_Destroy, object, key);
}

void AI_EvalFunc_GFXEffectStateBitSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t bit, int32_t on) {
    LogEffect(AIModel_Stub_ScreenEffect, AIModel_Effect_StateBit, object, key, bit, on);
}

void AI_EvalFunc_GFXEffectIntSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, int32_t value) {
    LogEffect(AIModel_Stub_ScreenEffect, AIModel_Effect_Int, object, key, number, value);
}

void AI_EvalFunc_GFXEffectFloatSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, float value) {
    LogEffect(AIModel_Stub_ScreenEffect, AIModel_Effect_Float, object, key, number, 0, value);
}

void AI_EvalFunc_GFXEffectMaterialSet_C(OBJ_tdst_GameObject *, int32_t key, OBJ_tdst_GameObject *source, int32_t sub) {
    LogEffect(AIModel_Stub_ScreenEffect, AIModel_Effect_Material, source, key, 0, sub);
}

void AI_EvalFunc_GFXEffectsClearAuto_C() { LogEffect(AIModel_Stub_ScreenEffect, AIModel_Effect_ClearAuto, nullptr, -1); }

void AI_EvalFunc_GFXPostFXSet_C(int32_t index, int32_t on, int32_t number, float value) {
    LogEffect(AIModel_Stub_PostFX, AIModel_Effect_PostFX, nullptr, index, number, on, value);
}

void AI_EvalFunc_VIDPlayNumbered_C(int32_t, int32_t number, int32_t, int32_t) {
    AIModel_StubRecord(AIModel_Stub_CinematicRequest, nullptr, number);
}

void AI_EvalFunc_VIDClosingSet_C(int32_t, int32_t number) {
    AIModel_StubRecord(AIModel_Stub_ClosingMovie, nullptr, number);
}

void PCVideoIntro_StartThread() { AIModel_StubRecord(AIModel_Stub_LoadingMovie, nullptr); }

void AI_EvalFunc_VIDPlayFile_C(const char *) { AIModel_StubRecord(AIModel_Stub_CinematicRequest, nullptr, -1); }
