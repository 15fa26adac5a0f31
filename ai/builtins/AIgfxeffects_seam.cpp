// Not built: the world-effect and post-processing built-ins, until flares, screen panels and the effect built-ins. No effect is made or switched; a keyed creation answers its key, an automatic one the next key from 1024 (the high automatic list's from 2048), and every call is logged for the tests; a float parameter reads the last value set on its key and number (0 when none), and the last vector set on each key and number is kept.
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIseamcalls.h"

namespace {

// Each call lands in two places: the seam record the caller picks, and one log shared by world
// effects and post-processing, where op tells the entries apart. The meaning of number and value
// depends on op.
void LogEffect(AI_tdst_SeamCalls *calls, AI_tdeEffectCall op, OBJ_tdst_GameObject *object, int32_t key,
               int32_t number = 0, int32_t value = 0, float f = 0.0f) {
    AI_SeamRecord(calls, object, key, f);
    if (AI_gul_EffectCallCount < AI_C_EffectLogSize)
        AI_gast_EffectCalls[AI_gul_EffectCallCount] = {op, key, number, value, f, object};
    // Counts even when the log is full, so the count can exceed AI_C_EffectLogSize and must be
    // clamped before it bounds a loop over the entries.
    ++AI_gul_EffectCallCount;
}

// Returns a pointer into the table itself, so the setter can overwrite in place; null when the
// pair was never stored.
AI_tdst_EffectFloat *FindFloat(int32_t key, int32_t number) {
    for (uint32_t i = 0; i < AI_gul_EffectFloatCount; ++i)
        if (AI_gast_EffectFloats[i].i_Key == key && AI_gast_EffectFloats[i].i_Number == number)
            return &AI_gast_EffectFloats[i];
    return nullptr;
}

} // namespace

int32_t AI_EvalFunc_GFXEffectCreate_C(OBJ_tdst_GameObject *owner, int32_t type, int32_t key) {
    // The type travels in the log's number field.
    LogEffect(&AI_gst_WorldEffectCalls, AI_EffectCall_Create, owner, key, type);
    return key;
}

int32_t AI_EvalFunc_GFXEffectCreateAuto_C(OBJ_tdst_GameObject *owner, int32_t type) {
    const int32_t key = AI_gi_NextAutoEffectKey;
    // Keys run from 1024 to 2047 and then start over: the call that answers 2047 leaves 1024 for
    // the next one.
    AI_gi_NextAutoEffectKey = key == 2047 ? 1024 : key + 1;
    LogEffect(&AI_gst_WorldEffectCalls, AI_EffectCall_CreateAuto, owner, key, type);
    return key;
}

int32_t AI_EvalFunc_GFXEffectCreateAutoHigh_C(OBJ_tdst_GameObject *owner, int32_t kind) {
    const int32_t key = AI_gi_NextHighEffectKey;
    // Wraps from 3071 to 2048, so this range never meets the 1024 to 2047 one.
    AI_gi_NextHighEffectKey = key == 3071 ? 2048 : key + 1;
    LogEffect(&AI_gst_WorldEffectCalls, AI_EffectCall_CreateAutoHigh, owner, key, kind);
    return key;
}

void AI_EvalFunc_GFXEffectDestroy_C(OBJ_tdst_GameObject *object, int32_t key) {
    // Only logged: floats and vectors kept under the key stay readable afterwards.
    LogEffect(&AI_gst_WorldEffectCalls, AI_EffectCall_Destroy, object, key);
}

void AI_EvalFunc_GFXEffectStateBitSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t bit, int32_t on) {
    LogEffect(&AI_gst_WorldEffectCalls, AI_EffectCall_StateBit, object, key, bit, on);
}

void AI_EvalFunc_GFXEffectIntSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, int32_t value) {
    LogEffect(&AI_gst_WorldEffectCalls, AI_EffectCall_Int, object, key, number, value);
}

void AI_EvalFunc_GFXEffectVectorSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number,
                                      const MATH_tdst_Vector *value) {
    LogEffect(&AI_gst_WorldEffectCalls, AI_EffectCall_Vector, object, key, number);
    // Looking up first gives each pair a single slot. Once the table is full, known pairs still
    // update and new ones are dropped.
    if (MATH_tdst_Vector *kept = AI_SeamEffectVector(key, number))
        *kept = *value;
    else if (AI_gul_EffectVectorCount < AI_C_EffectVectorSize)
        AI_gast_EffectVectors[AI_gul_EffectVectorCount++] = {key, number, *value};
}

void AI_EvalFunc_GFXEffectFloatSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, float value) {
    // The 0 fills the integer value field so that the float reaches its own.
    LogEffect(&AI_gst_WorldEffectCalls, AI_EffectCall_Float, object, key, number, 0, value);
    if (AI_tdst_EffectFloat *kept = FindFloat(key, number))
        kept->f_Value = value;
    else if (AI_gul_EffectFloatCount < AI_C_EffectFloatSize)
        AI_gast_EffectFloats[AI_gul_EffectFloatCount++] = {key, number, value};
}

float AI_EvalFunc_GFXEffectFloatGet_C(OBJ_tdst_GameObject *, int32_t key, int32_t number) {
    const AI_tdst_EffectFloat *kept = FindFloat(key, number);
    // A stored 0 and a missing entry read the same.
    return kept ? kept->f_Value : 0.0f;
}

void AI_EvalFunc_GFXEffectMaterialSet_C(OBJ_tdst_GameObject *, int32_t key, OBJ_tdst_GameObject *source, int32_t sub) {
    // The log holds the source object, not the one addressed; sub goes in the value field.
    LogEffect(&AI_gst_WorldEffectCalls, AI_EffectCall_Material, source, key, 0, sub);
}

void AI_EvalFunc_GFXEffectObjectSet_C(OBJ_tdst_GameObject *, int32_t key, int32_t number, OBJ_tdst_GameObject *value) {
    LogEffect(&AI_gst_WorldEffectCalls, AI_EffectCall_Object, value, key, number);
}

void AI_EvalFunc_GFXEffectsClearAuto_C() {
    // No single key is addressed, hence -1. The automatic key counters keep running.
    LogEffect(&AI_gst_WorldEffectCalls, AI_EffectCall_ClearAuto, nullptr, -1);
}

void AI_EvalFunc_GFXPostFXSet_C(int32_t index, int32_t on, int32_t number, float value) {
    LogEffect(&AI_gst_PostFXCalls, AI_EffectCall_PostFX, nullptr, index, number, on, value);
}

// Logs six entries in a fixed order: destroy, create, colour, then fade in, fade out and hold. Key
// 1023 lies just below the automatic range, so an automatic creation does not answer it.
void AI_EvalFunc_GFXEffect25Restart_C(int32_t colour, float fadeIn, float hold, float fadeOut) {
    constexpr int32_t kKey = 1023, kType = 25;
    AI_EvalFunc_GFXEffectDestroy_C(nullptr, kKey);
    AI_EvalFunc_GFXEffectCreate_C(nullptr, kType, kKey);
    AI_EvalFunc_GFXEffectIntSet_C(nullptr, kKey, 25100, colour);
    AI_EvalFunc_GFXEffectFloatSet_C(nullptr, kKey, 25000, fadeIn);
    AI_EvalFunc_GFXEffectFloatSet_C(nullptr, kKey, 25002, fadeOut);
    // Hold is number 25001 though it is set last: with a hold of 2.0, reading 25001 on key 1023
    // then gives 2.0, provided the table had room.
    AI_EvalFunc_GFXEffectFloatSet_C(nullptr, kKey, 25001, hold);
}
