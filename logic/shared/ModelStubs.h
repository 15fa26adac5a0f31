// The stub table: procedures of models not built yet and C twins of built-in
// families not built yet that the built models call. Each row records its
// calls (count, last object and arguments) and gives a documented neutral
// answer; a later model or built-in issue replaces its rows with the real
// bodies. AIModel_LogOpenStubs prints the rows still open.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

enum AIModel_tdeStub : int32_t {
    AIModel_Stub_EnableControls,     // Vantor_fn_EnableControls: nothing
    AIModel_Stub_InterfacePause,     // Interface_fn_RequestPause: nothing
    AIModel_Stub_CamCurrentParamGet, // AI_EvalFunc_CAMCurrentParamGet_C: 0.0
    AIModel_Stub_ParticleAddInstance, // AI_EvalFunc_GFXParticleAddInstance_C: nothing
    AIModel_Stub_ListenerQuery,      // StoryScript_fni_AnswerListenerQuery: 0
    AIModel_Stub_Count
};

struct AIModel_tdst_Stub {
    const char *psz_Name;
    const char *psz_Neutral; // what the stub answers
    const char *psz_Owner;   // the work that replaces it
    uint32_t ul_Calls;
    OBJ_tdst_GameObject *pst_LastObject;
    int32_t i_LastInt;
    float f_LastFloat;
};
extern AIModel_tdst_Stub AIModel_gast_Stubs[AIModel_Stub_Count];

void AIModel_StubRecord(AIModel_tdeStub stub, OBJ_tdst_GameObject *object, int32_t i = 0, float f = 0.0f);
// Calls and last arguments back to zero.
void AIModel_ResetStubs();
void AIModel_LogOpenStubs();

// C twins of the camera and particle built-ins (not built yet).
float AI_EvalFunc_CAMCurrentParamGet_C();
// One instance of the generator at the position, with three axis vectors.
void AI_EvalFunc_GFXParticleAddInstance_C(OBJ_tdst_GameObject *generator, const MATH_tdst_Vector *position,
                                          const MATH_tdst_Vector *axis1, const MATH_tdst_Vector *axis2,
                                          const MATH_tdst_Vector *axis3);
