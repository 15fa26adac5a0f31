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
    AIModel_Stub_ParticleAddInstance, // AI_EvalFunc_GFXParticleAddInstance_C: nothing
    AIModel_Stub_ListenerQuery,      // StoryScript_fni_AnswerListenerQuery: 0
    AIModel_Stub_HeroReset,          // Vantor_fn_Reset: nothing
    AIModel_Stub_HeroTargetList,     // Vantor_fn_CopyTargetList: nothing
    AIModel_Stub_HudDeactivate,      // GameInterfaceManager_fn_Deactivate: nothing
    AIModel_Stub_CombatState,        // CombatManager_fn_GetState: 0
    AIModel_Stub_LoadMap,            // AIModel_LoadMap: nothing (last int the map key)
    AIModel_Stub_ScreenEffect,       // AI_EvalFunc_EFF*_C: nothing (last int the effect number)
    AIModel_Stub_LoadingMovie,       // PCVideoIntro::StartThread: nothing
    AIModel_Stub_CinematicRequest,   // AI_EvalFunc_VIDPlayNumbered_C: nothing (last int the movie)
    AIModel_Stub_ClosingMovie,       // AI_EvalFunc_VIDClosingSet_C: nothing (last int the movie)
    AIModel_Stub_ObjectMoves,        // camera detach, linked-record copy: nothing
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

// C twins of the world, object, effect and video built-ins the level flow
// calls (not built yet).
// Loads the map's world and makes world 0 active.
void AIModel_LoadMap(uint32_t mapKey);
void AI_EvalFunc_OBJFatherSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *father);
void AI_EvalFunc_OBJLinkedRecordCopy_C(OBJ_tdst_GameObject *from, OBJ_tdst_GameObject *to);
void AI_EvalFunc_EFFCreate_C(OBJ_tdst_GameObject *object, int32_t number, int32_t type);
void AI_EvalFunc_EFFIntSet_C(int32_t number, int32_t parameter, int32_t value);
void AI_EvalFunc_EFFFloatSet_C(int32_t number, int32_t parameter, float value);
void AI_EvalFunc_EFFDestroy_C(int32_t number);
void AI_EvalFunc_GFXEffectsClearAuto_C();
void AI_EvalFunc_VIDPlayNumbered_C(int32_t kind, int32_t number, int32_t a, int32_t b);
void AI_EvalFunc_VIDPlayFile_C(const char *file);
// Names the movie ("Cine_%03d.int") the video player closes the load with.
void AI_EvalFunc_VIDClosingSet_C(int32_t kind, int32_t number);
// Starts the loading movie's thread; the real one must be idempotent and
// thread-safe, as the map change calls it on every frame of a change.
void PCVideoIntro_StartThread();

// C twins of the camera and particle built-ins (not built yet).
// One instance of the generator at the position, with three axis vectors.
void AI_EvalFunc_GFXParticleAddInstance_C(OBJ_tdst_GameObject *generator, const MATH_tdst_Vector *position,
                                          const MATH_tdst_Vector *axis1, const MATH_tdst_Vector *axis2,
                                          const MATH_tdst_Vector *axis3);
