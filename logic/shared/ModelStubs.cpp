#include "logic/shared/ModelStubs.h"

#include "base/log.h"
#include "logic/hero/Vantor.h"
#include "logic/interface/Interface.h"
#include "logic/story/StoryScripts.h"
#include "logic/combat/CombatManager.h"
#include "logic/interface/GameInterfaceManager.h"

AIModel_tdst_Stub AIModel_gast_Stubs[AIModel_Stub_Count] = {
    {"Vantor_fn_EnableControls", "nothing", "the hero model", 0, nullptr, 0, 0.0f},
    {"Interface_fn_RequestPause", "nothing", "the in-game interface model", 0, nullptr, 0, 0.0f},
    {"AI_EvalFunc_GFXParticleAddInstance_C", "nothing", "the particle built-ins", 0, nullptr, 0, 0.0f},
    {"StoryScript_fni_AnswerListenerQuery", "0", "the story-script models", 0, nullptr, 0, 0.0f},
    {"Vantor_fn_Reset", "nothing", "the hero model", 0, nullptr, 0, 0.0f},
    {"Vantor_fn_CopyTargetList", "nothing", "the hero model", 0, nullptr, 0, 0.0f},
    {"GameInterfaceManager_fn_Deactivate", "nothing", "the in-game interface model", 0, nullptr, 0, 0.0f},
    {"CombatManager_fn_GetState", "0", "the combat manager model", 0, nullptr, 0, 0.0f},
    {"AIModel_LoadMap (the map's world loaded, world 0 made active)", "nothing: the map is not loaded",
     "the world built-ins", 0, nullptr, 0, 0.0f},
    {"AI_EvalFunc_EFF*_C (screen effects)", "nothing", "the world-effect built-ins", 0, nullptr, 0, 0.0f},
    {"PCVideoIntro::StartThread", "nothing", "the movies", 0, nullptr, 0, 0.0f},
    {"AI_EvalFunc_VIDPlayNumbered_C", "nothing", "the movies", 0, nullptr, 0, 0.0f},
    {"AI_EvalFunc_VIDClosingSet_C", "nothing", "the movies", 0, nullptr, 0, 0.0f},
    {"camera detach, linked-record copy", "nothing", "the object built-ins", 0, nullptr, 0,
     0.0f},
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

void AI_EvalFunc_GFXParticleAddInstance_C(OBJ_tdst_GameObject *generator, const MATH_tdst_Vector *,
                                          const MATH_tdst_Vector *, const MATH_tdst_Vector *,
                                          const MATH_tdst_Vector *) {
    AIModel_StubRecord(AIModel_Stub_ParticleAddInstance, generator);
}

int32_t StoryScript_fni_AnswerListenerQuery(OBJ_tdst_GameObject *listener, int32_t modelRow) {
    AIModel_StubRecord(AIModel_Stub_ListenerQuery, listener, modelRow);
    return 0;
}

void Vantor_fn_Reset(OBJ_tdst_GameObject *hero) { AIModel_StubRecord(AIModel_Stub_HeroReset, hero); }

void Vantor_fn_CopyTargetList(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *, int32_t index) {
    AIModel_StubRecord(AIModel_Stub_HeroTargetList, hero, index);
}

void GameInterfaceManager_fn_Deactivate(OBJ_tdst_GameObject *hud) { AIModel_StubRecord(AIModel_Stub_HudDeactivate, hud); }

void CombatManager_fn_GetState(OBJ_tdst_GameObject *manager, int32_t *out) {
    AIModel_StubRecord(AIModel_Stub_CombatState, manager);
    *out = 0;
}

void AIModel_LoadMap(uint32_t mapKey) { AIModel_StubRecord(AIModel_Stub_LoadMap, nullptr, int32_t(mapKey)); }

void AI_EvalFunc_OBJFatherSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *) {
    AIModel_StubRecord(AIModel_Stub_ObjectMoves, object);
}

void AI_EvalFunc_OBJLinkedRecordCopy_C(OBJ_tdst_GameObject *, OBJ_tdst_GameObject *to) {
    AIModel_StubRecord(AIModel_Stub_ObjectMoves, to);
}

void AI_EvalFunc_EFFCreate_C(OBJ_tdst_GameObject *object, int32_t number, int32_t) {
    AIModel_StubRecord(AIModel_Stub_ScreenEffect, object, number);
}

void AI_EvalFunc_EFFIntSet_C(int32_t number, int32_t, int32_t) {
    AIModel_StubRecord(AIModel_Stub_ScreenEffect, nullptr, number);
}

void AI_EvalFunc_EFFFloatSet_C(int32_t number, int32_t, float value) {
    AIModel_StubRecord(AIModel_Stub_ScreenEffect, nullptr, number, value);
}

void AI_EvalFunc_EFFDestroy_C(int32_t number) { AIModel_StubRecord(AIModel_Stub_ScreenEffect, nullptr, number); }

void AI_EvalFunc_GFXEffectsClearAuto_C() { AIModel_StubRecord(AIModel_Stub_ScreenEffect, nullptr, -1); }

void AI_EvalFunc_VIDPlayNumbered_C(int32_t, int32_t number, int32_t, int32_t) {
    AIModel_StubRecord(AIModel_Stub_CinematicRequest, nullptr, number);
}

void AI_EvalFunc_VIDClosingSet_C(int32_t, int32_t number) {
    AIModel_StubRecord(AIModel_Stub_ClosingMovie, nullptr, number);
}

void PCVideoIntro_StartThread() { AIModel_StubRecord(AIModel_Stub_LoadingMovie, nullptr); }

void AI_EvalFunc_VIDPlayFile_C(const char *) { AIModel_StubRecord(AIModel_Stub_CinematicRequest, nullptr, -1); }
