// What the built-in seams were called with, kept for the tests of the built
// code that calls them: each seam counts its calls and keeps the last object
// and arguments, and the world-effect and post-processing seams also log every
// call in order. The records go when their seams are replaced.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

struct AI_tdst_SeamCalls {
    uint32_t ul_Calls;
    OBJ_tdst_GameObject *pst_LastObject;
    int32_t i_LastInt;
    float f_LastFloat;
};
void AI_SeamRecord(AI_tdst_SeamCalls *calls, OBJ_tdst_GameObject *object, int32_t i = 0, float f = 0.0f);

extern AI_tdst_SeamCalls AI_gst_WorldEffectCalls;  // world effects: last int the key
extern AI_tdst_SeamCalls AI_gst_PostFXCalls;       // post-processing switch: last int the effect index

// The world-effect and post-processing calls logged since the last reset.
enum AI_tdeEffectCall : char {
    AI_EffectCall_Create = 'C', // number: the type
    AI_EffectCall_CreateAuto = 'A',
    AI_EffectCall_CreateAutoHigh = 'H', // number: the kind
    AI_EffectCall_Destroy = 'D',
    AI_EffectCall_StateBit = 'B', // number: the bit, value: on
    AI_EffectCall_Int = 'I',
    AI_EffectCall_Float = 'F',
    AI_EffectCall_Vector = 'V', // number: the parameter
    AI_EffectCall_Material = 'M', // value: the sub-material, object: the source
    AI_EffectCall_Object = 'O', // number: the parameter, object: the value
    AI_EffectCall_ClearAuto = 'X',
    AI_EffectCall_PostFX = 'P', // key: the post-processing index, value: on
};
struct AI_tdst_EffectCall {
    AI_tdeEffectCall c_Op;
    int32_t i_Key;
    int32_t i_Number;
    int32_t i_Value;
    float f_Value;
    OBJ_tdst_GameObject *pst_Object;
};
constexpr uint32_t AI_C_EffectLogSize = 64;
extern AI_tdst_EffectCall AI_gast_EffectCalls[AI_C_EffectLogSize];
// Calls made; only the first AI_C_EffectLogSize are kept.
extern uint32_t AI_gul_EffectCallCount;
// The key the next automatic world effect answers (1024 to 2047, in turn).
extern int32_t AI_gi_NextAutoEffectKey;
extern int32_t AI_gi_NextHighEffectKey; // the high automatic list's, from 2048

// The float parameters set on world effects since the last reset, by key and
// number (the first AI_C_EffectFloatSize pairs): what a read answers.
struct AI_tdst_EffectFloat {
    int32_t i_Key;
    int32_t i_Number;
    float f_Value;
};
constexpr uint32_t AI_C_EffectFloatSize = 32;
extern AI_tdst_EffectFloat AI_gast_EffectFloats[AI_C_EffectFloatSize];
extern uint32_t AI_gul_EffectFloatCount;

// The vector parameters set on world effects since the last reset, by key
// and number (the first AI_C_EffectVectorSize pairs): the last value set.
struct AI_tdst_EffectVector {
    int32_t i_Key;
    int32_t i_Number;
    MATH_tdst_Vector st_Value;
};
constexpr uint32_t AI_C_EffectVectorSize = 64;
extern AI_tdst_EffectVector AI_gast_EffectVectors[AI_C_EffectVectorSize];
extern uint32_t AI_gul_EffectVectorCount;
// The last value of the effect's vector parameter, or null when none was set.
MATH_tdst_Vector *AI_SeamEffectVector(int32_t key, int32_t number);

// The animators and elements attached to the slots of element effects since
// the last reset (the first AI_C_AnimatorLogSize), one row per effect key and
// slot: what the slot operations changed, and what their reads answer.
struct AI_tdst_AnimatorRecord {
    int32_t i_Key;
    int32_t i_Slot;
    char c_Kind; // the element attached: 'D' bar gauge, 'E' icon, 'F' radial gauge, 'G' image
    uint32_t ul_Flags;
    float f_Value;
    float f_Value2;
    uint32_t ul_Restarts;
    float af_Rect[4];  // x, y, width, height
    int32_t ai_Bytes[2];
    float af_Window[4]; // texture rectangle: left, top, right, bottom
    int32_t ai_Params[3];
};
constexpr uint32_t AI_C_AnimatorLogSize = 96;
extern AI_tdst_AnimatorRecord AI_gast_Animators[AI_C_AnimatorLogSize];
extern uint32_t AI_gul_AnimatorCount;
// The slot's row, or null when nothing was attached to it.
AI_tdst_AnimatorRecord *AI_SeamAnimator(int32_t key, int32_t slot);
// The slots are the effects' state, not a record of calls: the records'
// reset keeps them, this empties them (the test worlds' set-up and tear-down).
void AI_ResetSeamAnimators();

// Every record back to zero, the automatic keys back to 1024.
void AI_ResetSeamCalls();
