// The stub table: procedures of models not built yet and C twins of built-in
// families not built yet that the built models call. Each row records its
// calls (count, last object and arguments) and gives a documented neutral
// answer; a stub that answers an integer answers its row's i_Answer, the
// neutral 0 unless a test sets another. A later model or built-in issue
// replaces its rows with the real bodies. AIModel_LogOpenStubs prints the
// rows still open.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

enum AIModel_tdeStub : int32_t {
    AIModel_Stub_EnableControls,     // Vantor_fn_EnableControls: nothing
    AIModel_Stub_InterfacePause,     // Interface_fn_RequestPause: nothing
    AIModel_Stub_ParticleAddInstance, // AI_EvalFunc_GFXParticleAddInstance_C: nothing
    AIModel_Stub_ListenerQuery,      // StoryScript_fni_AnswerListenerQuery: 0 (i_Answer)
    AIModel_Stub_HeroReset,          // Vantor_fn_Reset: nothing
    AIModel_Stub_HeroTargetList,     // Vantor_fn_CopyTargetList: nothing
    AIModel_Stub_HudDeactivate,      // GameInterfaceManager_fn_Deactivate: nothing
    AIModel_Stub_CombatState,        // CombatManager_fn_GetState: 0 (i_Answer)
    AIModel_Stub_ScreenEffect,       // AI_EvalFunc_GFXEffect*_C: no effect (last int the key)
    AIModel_Stub_PostFX,             // AI_EvalFunc_GFXPostFXSet_C: nothing (last int the effect index)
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
    int32_t i_Answer; // what an integer-answering stub gives
};
extern AIModel_tdst_Stub AIModel_gast_Stubs[AIModel_Stub_Count];

void AIModel_StubRecord(AIModel_tdeStub stub, OBJ_tdst_GameObject *object, int32_t i = 0, float f = 0.0f);
// Calls, last arguments and answers back to zero.
void AIModel_ResetStubs();
void AIModel_LogOpenStubs();

// C twins of the object, effect and video built-ins the level flow calls
// (not built yet).
void AI_EvalFunc_OBJFatherSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *father);
void AI_EvalFunc_OBJLinkedRecordCopy_C(OBJ_tdst_GameObject *from, OBJ_tdst_GameObject *to);

// World effects by key (keys below 1024 the keyed list, 1024 to 2047 the
// automatic one). Parameter numbers are type x 1000 plus 0-99 floats and
// 100-199 integers. The stubs make no effect: a keyed creation answers its
// key, an automatic one the next key from 1024 (as the lists would hand them
// out), and every call is logged below for the tests.
int32_t AI_EvalFunc_GFXEffectCreate_C(OBJ_tdst_GameObject *owner, int32_t type, int32_t key);
int32_t AI_EvalFunc_GFXEffectCreateAuto_C(OBJ_tdst_GameObject *owner, int32_t type);
void AI_EvalFunc_GFXEffectDestroy_C(OBJ_tdst_GameObject *object, int32_t key);
void AI_EvalFunc_GFXEffectStateBitSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t bit, int32_t on);
void AI_EvalFunc_GFXEffectIntSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, int32_t value);
void AI_EvalFunc_GFXEffectFloatSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, float value);
// The source object's visual material (sub-material sub of a multi-material; negative: the material itself).
void AI_EvalFunc_GFXEffectMaterialSet_C(OBJ_tdst_GameObject *object, int32_t key, OBJ_tdst_GameObject *source,
                                        int32_t sub);
// Removes the screen effects of the automatic lists and switches
// post-processing effects 17 and 4 off.
void AI_EvalFunc_GFXEffectsClearAuto_C();
// Switches post-processing effect index on or off, then sets its parameter number.
void AI_EvalFunc_GFXPostFXSet_C(int32_t index, int32_t on, int32_t number, float value);

// The effect calls the stubs logged since the last AIModel_ResetStubs.
enum AIModel_tdeEffectCall : char {
    AIModel_Effect_Create = 'C',   // number: the type
    AIModel_Effect_CreateAuto = 'A',
    AIModel_Effect_Destroy = 'D',
    AIModel_Effect_StateBit = 'B', // number: the bit, value: on
    AIModel_Effect_Int = 'I',
    AIModel_Effect_Float = 'F',
    AIModel_Effect_Material = 'M', // value: the sub-material, object: the source
    AIModel_Effect_ClearAuto = 'X',
    AIModel_Effect_PostFX = 'P',   // key: the post-processing index, value: on
};
struct AIModel_tdst_EffectCall {
    AIModel_tdeEffectCall c_Op;
    int32_t i_Key;
    int32_t i_Number;
    int32_t i_Value;
    float f_Value;
    OBJ_tdst_GameObject *pst_Object;
};
constexpr uint32_t AIModel_C_EffectLogSize = 64;
extern AIModel_tdst_EffectCall AIModel_gast_EffectCalls[AIModel_C_EffectLogSize];
// Calls made; only the first AIModel_C_EffectLogSize are kept.
extern uint32_t AIModel_gul_EffectCallCount;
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
