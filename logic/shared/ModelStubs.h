// The stub table: procedures the models call whose behaviour no rule gives
// (each row's "Not built" comment says why), and the loading movie's start;
// one row per procedure, whichever of its names a caller uses, found by name
// with AIModel_FindStub. Each row records its calls (count, last object,
// first integer, float and vector arguments) and gives a documented neutral
// answer: an integer, float or vector stub answers its row's i_Answer,
// f_Answer or st_Answer, which a test may set and a reset puts back to the
// row's neutral value (0, the zero vector, or what the row names: -1 for an
// absent index, 9999 for no distance, the no-position marker); an object
// stub answers none. A procedure given a body leaves the table.
// AIModel_LogOpenStubs prints the rows.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

enum AIModel_tdeStub : int32_t {
    // The stubbed procedures of the hero and of the other models, by name.
    AIModel_Stub_Vantor_fn_bMayPlaceBeside,
    AIModel_Stub_Vantor_fn_bWantsHUD,
    AIModel_Stub_CombatManager_fn_BeforePathSearch,
    AIModel_Stub_VellMan_fn_GetDispatchObject,
    AIModel_Stub_Enemy_fn_PlayRecoil,
    AIModel_Stub_VellMan_fn_FastForwardOff,
    AIModel_Stub_RadiusZone_fn_FindPlace,
    AIModel_Stub_CombatMgr_fn_bMustKeepOut,
    AIModel_Stub_Enemy_fn_IdleReactions,
    AIModel_Stub_Enemy_fn_ResetChannel,
    AIModel_Stub_CombatActor_fn_bIsInMotion,
    AIModel_Stub_CombatMgr_fn_bTestLayoutSlot,
    AIModel_Stub_Enemy_fn_HitBody,
    AIModel_Stub_VellEnemy_fn_GetIdleMode,
    AIModel_Stub_VellEnemy_fn_PlaceBeside,
    AIModel_Stub_CombatMgr_fn_NoteSliced,
    AIModel_Stub_VellEnemy_fn_EngageTarget,
    AIModel_Stub_Count
};

struct AIModel_tdst_Stub {
    const char *psz_Name;
    const char *psz_Neutral; // what the stub answers
    const char *psz_Owner;   // the work that replaces it: a title of scripts/open-work.txt
    uint32_t ul_Calls;
    OBJ_tdst_GameObject *pst_LastObject;
    int32_t i_LastInt;
    float f_LastFloat;
    int32_t i_Answer; // what an integer-answering stub gives
    MATH_tdst_Vector st_LastVector;
    int32_t i_Neutral = 0;       // i_Answer after a reset
    float f_Answer = 0.0f;       // what a float-answering stub gives
    float f_Neutral = 0.0f;      // f_Answer after a reset
    MATH_tdst_Vector st_Answer{}; // what a vector-answering stub gives
    MATH_tdst_Vector st_Neutral{}; // st_Answer after a reset
    uint32_t ul_LastOrder = 0;     // the last call's place among all stub calls since the reset (from 1)
};
extern AIModel_tdst_Stub AIModel_gast_Stubs[AIModel_Stub_Count];

void AIModel_StubRecord(AIModel_tdeStub stub, OBJ_tdst_GameObject *object, int32_t i = 0, float f = 0.0f);
// The same with a vector argument (a null vector records the zero vector).
void AIModel_StubRecordVector(AIModel_tdeStub stub, OBJ_tdst_GameObject *object, const MATH_tdst_Vector *v,
                              int32_t i = 0, float f = 0.0f);
// The row of the procedure of that name, or null.
AIModel_tdst_Stub *AIModel_FindStub(const char *name);
// Calls and last arguments back to zero and answers back to their neutral values, the built-in seams' records too.
void AIModel_ResetStubs();
void AIModel_LogOpenStubs();

