#include "logic/story/TimedEvents.h"

#include <algorithm>

#include "LevelEvent_320031F3Layout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"

namespace {

using S = SlotsLevelEvent_320031F3;

constexpr float kShortest = 0.0001f;
constexpr int32_t kVectorArray = 15, kVectors = 5;

AI_tdst_Instance *Self() { return AI_gpst_CurrentInstance; }

} // namespace

void LevelEvent_fn_PushTimedEvent(OBJ_tdst_GameObject *owner, int32_t kind, float duration, float valueA,
                                  float valueB) {
    S::Procedure scope(owner);
    AI_tdst_Instance *self = Self();
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    int32_t &count = S::mi_QueueCount(self);
    if ((kind == 1 || kind == 2) && count < LevelEvent_C_MaxTimedEvents) {
        S::af_QueueTime(self, count) = std::max(duration - dt, kShortest);
        S::af_QueueFirst(self, count) = valueA;
        S::af_QueueSecond(self, count) = valueB;
        ++count;
    }
    if ((kind == 0 || kind == 2) && duration > S::mf_HoldTime(self))
        S::mf_HoldTime(self) = std::max(duration - dt, kShortest);
}

void LevelEvent_fn_AgeTimedEvents(OBJ_tdst_GameObject *owner) {
    S::Procedure scope(owner);
    AI_tdst_Instance *self = Self();
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    int32_t &count = S::mi_QueueCount(self);
    for (int32_t i = 0; i < count; ++i) {
        float &left = S::af_QueueTime(self, i);
        left = std::max(left - dt, 0.0f);
        if (left > 0.0f) continue;
        --count;
        if (i < count) {
            left = S::af_QueueTime(self, count);
            S::af_QueueSecond(self, i) = S::af_QueueSecond(self, count);
            S::af_QueueFirst(self, i) = S::af_QueueFirst(self, count);
        }
    }
    float &hold = S::mf_HoldTime(self);
    if (hold > 0.0f) hold = std::max(hold - dt, 0.0f);
}

void LevelScript_fn_ScaleVectorArray(OBJ_tdst_GameObject *object, float factor) {
    using W = Slots<struct ScaledVectors>;
    W::Procedure scope(object);
    for (int32_t i = 0; i < kVectors; ++i) {
        MATH_tdst_Vector &v = W::vec(Self(), uint32_t(kVectorArray + 3 * i));
        v = {v.x * factor, v.y * factor, v.z * factor};
    }
}
