// Not built: the element-effect slot built-ins, until flares, screen panels and the effect built-ins. Nothing is drawn; each slot's attached element, flags, values, rectangles, parameters and restarts are kept in the seam records, and a slot never attached answers 0 and ignores changes.
#include <algorithm>

#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIseamcalls.h"

// Finds the record by key and slot alone, the object being ignored, so two objects using the same
// pair share one record. Attaching to a known pair replaces the whole record: both values go back
// to 0 and earlier changes are lost.
void AI_EvalFunc_GFXElementAttach_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot, char kind, int32_t flags,
                                    float x, float y, float width, float height, int32_t body, int32_t fill) {
    AI_tdst_AnimatorRecord *record = AI_SeamAnimator(key, slot);
    if (!record) {
        // With the log full a new pair is dropped silently, and its later reads answer 0; known
        // pairs can still be attached again.
        if (AI_gul_AnimatorCount >= AI_C_AnimatorLogSize) return;
        record = &AI_gast_Animators[AI_gul_AnimatorCount++];
    }
    *record = {key, slot, kind, uint32_t(flags), 0.0f, 0.0f, 0, {x, y, width, height}, {body, fill}, {}, {}};
}

// An answer of 0 means either no record or a record with no flag set.
uint32_t AI_EvalFunc_GFXAnimatorFlagsGet_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot) {
    const AI_tdst_AnimatorRecord *record = AI_SeamAnimator(key, slot);
    return record ? record->ul_Flags : 0;
}

void AI_EvalFunc_GFXAnimatorFlagsSetMask_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot, uint32_t set,
                                           uint32_t clear) {
    // Clears first, then sets, so a bit in both masks ends up set: flags 6 with clear 2 and set 1
    // give 5.
    if (AI_tdst_AnimatorRecord *record = AI_SeamAnimator(key, slot)) record->ul_Flags = set | (record->ul_Flags & ~clear);
}

float AI_EvalFunc_GFXAnimatorValueGet_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot) {
    const AI_tdst_AnimatorRecord *record = AI_SeamAnimator(key, slot);
    return record ? record->f_Value : 0.0f;
}

void AI_EvalFunc_GFXAnimatorValueSet_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot, float value) {
    if (AI_tdst_AnimatorRecord *record = AI_SeamAnimator(key, slot)) record->f_Value = value;
}

float AI_EvalFunc_GFXAnimatorValue2Get_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot) {
    const AI_tdst_AnimatorRecord *record = AI_SeamAnimator(key, slot);
    return record ? record->f_Value2 : 0.0f;
}

void AI_EvalFunc_GFXAnimatorValue2Set_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot, float value) {
    if (AI_tdst_AnimatorRecord *record = AI_SeamAnimator(key, slot)) record->f_Value2 = value;
}

void AI_EvalFunc_GFXAnimatorParamsSet_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot, int32_t a, int32_t b,
                                        int32_t c) {
    if (AI_tdst_AnimatorRecord *record = AI_SeamAnimator(key, slot)) {
        // The outer two keep their low byte while the middle one saturates: 300 gives 44 for a or
        // c but 255 for b, and -1 gives 255 but 0.
        const int32_t params[3] = {a & 0xff, std::clamp(b, 0, 255), c & 0xff};
        std::copy_n(params, 3, record->ai_Params);
    }
}

void AI_EvalFunc_GFXAnimatorRestart_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot) {
    // Only the count moves; value, flags and parameters stay.
    if (AI_tdst_AnimatorRecord *record = AI_SeamAnimator(key, slot)) ++record->ul_Restarts;
}

void AI_EvalFunc_GFXAnimatorCall4_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot, float left, float top,
                                    float right, float bottom) {
    // Stores edges, not sizes: a span from 10 to 30 is kept as 10 and 30, where af_Rect would hold
    // 10 and a width of 20.
    if (AI_tdst_AnimatorRecord *record = AI_SeamAnimator(key, slot)) {
        const float window[4] = {left, top, right, bottom};
        std::copy_n(window, 4, record->af_Window);
    }
}

void AI_EvalFunc_GFXAnimatorCall6_C(OBJ_tdst_GameObject *, int32_t key, int32_t slot, float x, float y, float width,
                                    float height, int32_t body, int32_t fill) {
    // Replaces the rectangle and the body and fill given at the attach, leaving flags, values and
    // window alone. Body and fill are stored without the masking the parameters get.
    if (AI_tdst_AnimatorRecord *record = AI_SeamAnimator(key, slot)) {
        const float rect[4] = {x, y, width, height};
        std::copy_n(rect, 4, record->af_Rect);
        record->ai_Bytes[0] = body;
        record->ai_Bytes[1] = fill;
    }
}
