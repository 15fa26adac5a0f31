// What the built-in seams were called with, kept for the tests of the built
// code that calls them: each seam counts its calls and keeps the last object
// and arguments, and the world-effect and post-processing seams also log every
// call in order. The records go when their seams are replaced.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

struct AI_tdst_SeamCalls {
    uint32_t ul_Calls;
    OBJ_tdst_GameObject *pst_LastObject;
    int32_t i_LastInt;
    float f_LastFloat;
};
void AI_SeamRecord(AI_tdst_SeamCalls *calls, OBJ_tdst_GameObject *object, int32_t i = 0, float f = 0.0f);

extern AI_tdst_SeamCalls AI_gst_ObjectLinkCalls;   // father set, linked-record copy: last object the one changed
extern AI_tdst_SeamCalls AI_gst_WorldEffectCalls;  // world effects: last int the key
extern AI_tdst_SeamCalls AI_gst_PostFXCalls;       // post-processing switch: last int the effect index
extern AI_tdst_SeamCalls AI_gst_ParticleCalls;     // particle instances: last object the generator, last int the flags
extern AI_tdst_SeamCalls AI_gst_MovieRequestCalls; // movies asked by number or file: last int the number (-1: a file)
extern AI_tdst_SeamCalls AI_gst_ClosingMovieCalls; // the movie a load closes with: last int the number
extern AI_tdst_SeamCalls AI_gst_GizmoAttachCalls;   // gizmo hangs: last object the holder, last int the gizmo
extern AI_tdst_SeamCalls AI_gst_VisualCopyCalls;    // visual copies: last object the one changed
extern AI_tdst_SeamCalls AI_gst_RopeLengthCalls;   // rope lengths asked: last object the rope
extern float AI_gf_RopeLengthAnswer;              // what the rope-length seam answers

// The world-effect and post-processing calls logged since the last reset.
enum AI_tdeEffectCall : char {
    AI_EffectCall_Create = 'C', // number: the type
    AI_EffectCall_CreateAuto = 'A',
    AI_EffectCall_Destroy = 'D',
    AI_EffectCall_StateBit = 'B', // number: the bit, value: on
    AI_EffectCall_Int = 'I',
    AI_EffectCall_Float = 'F',
    AI_EffectCall_Material = 'M', // value: the sub-material, object: the source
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

// Every record back to zero, the automatic keys back to 1024.
void AI_ResetSeamCalls();
