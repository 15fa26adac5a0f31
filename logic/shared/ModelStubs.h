// The stub table: procedures of models not built yet that the built models
// call, and the loading movie's start. Each row records its calls (count, last
// object and arguments) and gives a documented neutral answer (a stub that
// answers an integer answers its row's i_Answer, the neutral 0 unless a test
// sets another); the model that is built replaces its rows with the real
// bodies. AIModel_LogOpenStubs prints the rows still open. The C twins of built-ins not built yet are seams of
// ai/builtins (AIgfxeffects.h, AImovies.h, AIobjlinks.h), which record their
// calls in AIseamcalls.h.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

enum AIModel_tdeStub : int32_t {
    AIModel_Stub_EnableControls,     // Vantor_fn_EnableControls: nothing
    AIModel_Stub_InterfacePause,     // Interface_fn_RequestPause: nothing
    AIModel_Stub_ListenerQuery,      // StoryScript_fni_AnswerListenerQuery: 0 (i_Answer)
    AIModel_Stub_HeroReset,          // Vantor_fn_Reset: nothing
    AIModel_Stub_HeroTargetList,     // Vantor_fn_CopyTargetList: nothing
    AIModel_Stub_HudDeactivate,      // GameInterfaceManager_fn_Deactivate: nothing
    AIModel_Stub_CombatState,        // CombatManager_fn_GetState: 0 (i_Answer)
    AIModel_Stub_LoadingMovie,       // PCVideoIntro::StartThread: nothing
    AIModel_Stub_BoxStartPush,       // IO_Box_fn_StartPush: nothing
    AIModel_Stub_WeaponModifiers,    // Vantor_fn_SetWeaponModifiers: nothing
    AIModel_Stub_WeaponActivation,   // Vantor_fn_SetWeaponActivation: nothing
    AIModel_Stub_AnimAndTrack,     // Vantor_fn_SetAnimAndTrack: nothing
    AIModel_Stub_SetBehaviour,     // Vantor_fn_SetBehaviour: nothing
    AIModel_Stub_SetHangType,      // Vantor_fn_SetHangType: nothing
    AIModel_Stub_SetClimbSubtype,  // Vantor_fn_SetClimbSubtype: nothing
    AIModel_Stub_KnockOffHold,     // Vantor_fn_KnockOffHold: nothing
    AIModel_Stub_SheatheSword,     // Vantor_fn_SheatheSword: nothing
    AIModel_Stub_ResetLinkedObject, // Vantor_fn_ResetLinkedObject: nothing
    AIModel_Stub_DropLinkedObject, // Vantor_fn_DropLinkedObject: nothing
    AIModel_Stub_TryEdgeEntry,     // Vantor_fn_bTryEdgeEntry: 0 (i_Answer)
    AIModel_Stub_DebugTrace,       // Vantor_fn_DebugTrace: nothing
    AIModel_Stub_ResetBlendState,  // Vantor_fn_ResetBlendState: nothing
    AIModel_Stub_ReferencePoint,   // Vantor_fn_GetReferencePoint: (0, 0, 0)
    AIModel_Stub_CombatOwner,      // CombatManager_fn_SetOwner: nothing
    AIModel_Stub_DrainRewind,      // VCR_Manager_fn_DrainRewindBudget: nothing
    AIModel_Stub_PathRunning,      // ScriptedPath_fn_IsRunning: 0 (i_Answer)
    AIModel_Stub_PlaceForMode,     // Camera_fn_PlaceForMode: 0
    AIModel_Stub_InsertFrequency,  // Camera_fn_SetInsertFrequency: nothing
    // Camera tracks installed by key: each records its run and stays (1000).
    AIModel_Stub_CamMessageTrack,      // Camera_MessageTrack
    AIModel_Stub_CamTransitionTrack,   // Camera_ZoneTransitionTrack
    AIModel_Stub_CamPathTrack,         // Camera_ScriptedPathTrack
    AIModel_Stub_CamFollowTrack,       // Camera_FollowTrack
    AIModel_Stub_CamState2Track,       // Camera_State2Track
    AIModel_Stub_CamPadFreeTrack,      // Camera_PadFreeModeTrack
    AIModel_Stub_CamStateTrack,        // Camera_StateTrack
    AIModel_Stub_CamRailTrack,         // Camera_RailTrack
    AIModel_Stub_CamTargetTrack,       // Camera_TargetTrack
    AIModel_Stub_CamFramingTrack,      // Camera_FramingTrack
    AIModel_Stub_CamBehaviourTrack,    // Camera_BehaviourModeTrack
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
    MATH_tdst_Vector st_LastVector;
};
extern AIModel_tdst_Stub AIModel_gast_Stubs[AIModel_Stub_Count];

void AIModel_StubRecord(AIModel_tdeStub stub, OBJ_tdst_GameObject *object, int32_t i = 0, float f = 0.0f);
// The same with a vector argument.
void AIModel_StubRecordVector(AIModel_tdeStub stub, OBJ_tdst_GameObject *object, const MATH_tdst_Vector &v);
// Calls, last arguments and answers back to zero, the built-in seams' records too.
void AIModel_ResetStubs();
void AIModel_LogOpenStubs();

// Starts the loading movie's thread; the real one must be idempotent and
// thread-safe, as the map change calls it on every frame of a change.
void PCVideoIntro_StartThread();
