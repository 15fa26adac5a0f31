/*
 * Keeps timed entries in three parallel arrays of the owner's block, with a count of the live ones
 * and a separate hold time. A push writes at index count and then raises it; ageing fills a gap
 * with the last entry, so the live entries stay packed from index 0 but do not keep their order.
 */
#include "logic/story/TimedEvents.h"

#include <algorithm>

#include "LevelEvent_320031F3Layout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "logic/shared/AIModel.h"

namespace {

constexpr float kShortest = 0.0001f;
constexpr int32_t kVectorArray = 15, kVectors = 5;

} // namespace

void LevelEvent_fn_PushTimedEvent(OBJ_tdst_GameObject *owner, int32_t kind, float duration, float valueA,
                                  float valueB) {
    SlotsLevelEvent_320031F3::Procedure scope(owner);
    AI_tdst_Instance *self = Self();
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    int32_t &count = SlotsLevelEvent_320031F3::mi_QueueCount(self);
    if ((kind == 1 || kind == 2) && count < LevelEvent_C_MaxTimedEvents) {
        // With a frame time of 0.02, a duration of 0.5 is stored as 0.48 and one of 0.01 as
        // 0.0001.
        SlotsLevelEvent_320031F3::af_QueueTime(self, count) = std::max(duration - dt, kShortest);
        SlotsLevelEvent_320031F3::af_QueueFirst(self, count) = valueA;
        SlotsLevelEvent_320031F3::af_QueueSecond(self, count) = valueB;
        ++count;
    }
    // A hold request can extend the hold but a shorter one is ignored: 0.3 changes nothing while
    // 0.48 is left.
    if ((kind == 0 || kind == 2) && duration > SlotsLevelEvent_320031F3::mf_HoldTime(self))
        SlotsLevelEvent_320031F3::mf_HoldTime(self) = std::max(duration - dt, kShortest);
}

void LevelEvent_fn_AgeTimedEvents(OBJ_tdst_GameObject *owner) {
    SlotsLevelEvent_320031F3::Procedure scope(owner);
    AI_tdst_Instance *self = Self();
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    int32_t &count = SlotsLevelEvent_320031F3::mi_QueueCount(self);
    for (int32_t i = 0; i < count; ++i) {
        float &left = SlotsLevelEvent_320031F3::af_QueueTime(self, i);
        left = std::max(left - dt, 0.0f);
        if (left > 0.0f) continue;
        // The count lives in the block, so this also shortens the loop. Removing entry 0 of 3
        // leaves 2 and copies entry 2 into place 0; if the removed entry was the last, nothing
        // moves.
        --count;
        if (i < count) {
            left = SlotsLevelEvent_320031F3::af_QueueTime(self, count);
            SlotsLevelEvent_320031F3::af_QueueSecond(self, i) = SlotsLevelEvent_320031F3::af_QueueSecond(self, count);
            SlotsLevelEvent_320031F3::af_QueueFirst(self, i) = SlotsLevelEvent_320031F3::af_QueueFirst(self, count);
        }
    }
    float &hold = SlotsLevelEvent_320031F3::mf_HoldTime(self);
    if (hold > 0.0f) hold = std::max(hold - dt, 0.0f);
}

void LevelScript_fn_ScaleVectorArray(OBJ_tdst_GameObject *object, float factor) {
    using W = Slots<struct ScaledVectors>;
    W::Procedure scope(object);
    for (int32_t i = 0; i < kVectors; ++i) {
        // Vector i starts at element 15 + 3 * i: 15, 18, 21, 24 and 27.
        MATH_tdst_Vector &v = W::vec(Self(), uint32_t(kVectorArray + 3 * i));
        v = {v.x * factor, v.y * factor, v.z * factor};
    }
}
