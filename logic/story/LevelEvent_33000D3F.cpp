/*
 * Spawns two copies at its own position, animates the first and removes everything afterwards. The
 * set-up must come first, as it fills the key tables in the slots that the grow track reads.
 * Spawn, grow and clean-up then follow one another on the same track, each replacing itself with
 * the next. One elapsed time drives both the scale and the fade of the first copy; the second is
 * only kept by reference until the clean-up.
 */
#include "logic/story/LevelEvent_33000D3F.h"

#include <array>

#include "LevelEvent_33000D3FLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJorient.h"
#include "logic/shared/AIModel.h"

namespace spawned_flash {

using S = SlotsLevelEvent_33000D3F;

enum { kFirstSource, kSecondSource, kGrow, kCleanUp, kKeys };
RefCache<kKeys> g_flashRefs(std::array<AIModel_tdst_Key, kKeys>{{{'(', LevelEvent_33000D3F_C_FirstSourceKey},
                                                                  {'(', LevelEvent_33000D3F_C_SecondSourceKey},
                                                                  {'\'', LevelEvent_33000D3F_C_GrowKey},
                                                                  {'\'', LevelEvent_33000D3F_C_CleanUpKey}}});

constexpr int32_t kGrowthKeys = 5, kFadeKeys = 3, kMaterial = 0, kLayer = 0;
constexpr float kCleanUpDelay = 16.0f;
constexpr MATH_tdst_Vector kGrowth[kGrowthKeys] = {
    {0.336f, 0.336f, 0.336f}, {2.11f, 2.11f, 3.0f}, {3.5f, 3.5f, 5.0f}, {4.43f, 4.43f, 2.5f}, {5.0f, 5.0f, 0.1f}};
constexpr float kGrowthTimes[kGrowthKeys] = {0.0f, 0.1f, 0.4f, 0.65f, 0.9f};
constexpr int32_t kFadeLevels[kFadeKeys] = {255, 255, 0};
constexpr float kFadeTimes[kFadeKeys] = {0.0f, 0.73f, 1.0f};

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

// A copy of the source at the object, in the default world's table.
OBJ_tdst_GameObject *CopyHere(int row) {
    OBJ_tdst_GameObject *source = g_flashRefs.Object(row);
    if (!source) return nullptr;
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(Me(), &at);
    OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(source, &at, Me());
    if (copy) AI_EvalFunc_OBJWorldReset_C(copy);
    return copy;
}

// The key index advances past every time the elapsed time exceeds (a long
// frame skips keys), so the blend factor stays within 0..1.
template <typename Time> float Blend(int32_t &index, int32_t keys, float elapsed, Time time) {
    while (index < keys - 2 && elapsed > time(index + 1)) ++index;
    // For growth at 0.25 s the index stops at 1 and the result is (0.25 - 0.1) / (0.4 - 0.1) =
    // 0.5. Two keys with the same time give 1, which picks the later one.
    const float span = time(index + 1) - time(index);
    return span > 0.0f ? (elapsed - time(index)) / span : 1.0f;
}

} // namespace spawned_flash

using namespace spawned_flash;

int LevelEvent_33000D3F_SetUpTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < kGrowthKeys; ++i) {
        S::av_GrowthKeys(self, i) = kGrowth[i];
        S::af_GrowthTimes(self, i) = kGrowthTimes[i];
    }
    for (int32_t i = 0; i < kFadeKeys; ++i) {
        S::ai_FadeLevels(self, i) = kFadeLevels[i];
        S::af_FadeTimes(self, i) = kFadeTimes[i];
    }
    return AIModel_C_TrackDone;
}

int LevelEvent_33000D3F_SpawnTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_flashRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *first = CopyHere(kFirstSource);
    if (first) {
        AI_EvalFunc_MATMakeUnique_C(first);
        // The layer bits stay 0 until the grow track writes its first fade level.
        AI_EvalFunc_MATLayerBitsSet_C(first, kMaterial, kLayer, 0);
    }
    S::mo_FirstCopy(self) = AIModel_Ref(first);
    S::mo_SecondCopy(self) = AIModel_Ref(CopyHere(kSecondSource));
    S::mf_Elapsed(self) = 0.0f;
    AI_EvalFunc_AITrackCurChange_C(g_flashRefs.Function(kGrow));
    return AIModel_C_TrackDone;
}

int LevelEvent_33000D3F_GrowTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_flashRefs.Refresh();
    AI_tdst_Instance *self = Self();
    const float elapsed = S::mf_Elapsed(self) += AI_EvalFunc_TIMEGetDt_C();
    OBJ_tdst_GameObject *copy = AIModel_ResolveRef(S::mo_FirstCopy(self));
    if (S::mi_GrowthDone(self) == 0) {
        int32_t &index = S::mi_GrowthIndex(self);
        const float t = Blend(index, kGrowthKeys, elapsed, [&](int32_t i) { return S::af_GrowthTimes(self, i); });
        // Held at 0 while the growth runs, so the fade block below is evaluated in each of those
        // runs.
        S::mi_FadeDone(self) = 0;
        // Past the last time the blend factor would exceed 1, so it is used only up to that time.
        // Afterwards the copy keeps its last scale.
        if (elapsed <= S::af_GrowthTimes(self, kGrowthKeys - 1)) {
            MATH_tdst_Vector scale{};
            AI_EvalFunc_MATHVecBlend_C(&S::av_GrowthKeys(self, index), &S::av_GrowthKeys(self, index + 1), t, &scale);
            if (copy) OBJ_SetScaleAndUpdate(copy, &scale);
        } else {
            S::mi_GrowthDone(self) = 1;
        }
    }
    if (S::mi_FadeDone(self) == 0) {
        int32_t &index = S::mi_FadeIndex(self);
        const float t = Blend(index, kFadeKeys, elapsed, [&](int32_t i) { return S::af_FadeTimes(self, i); });
        if (elapsed <= S::af_FadeTimes(self, kFadeKeys - 1)) {
            // The level stays at 255 up to 0.73 s and then falls. At 0.865 s, t is 0.5 and the
            // level 127.5 before the conversion to an integer.
            const float level =
                (1.0f - t) * float(S::ai_FadeLevels(self, index)) + t * float(S::ai_FadeLevels(self, index + 1));
            if (copy) AI_EvalFunc_MATLayerBitsSet_C(copy, kMaterial, kLayer, AIModel_FloatSwitch(level));
        } else {
            S::mi_FadeDone(self) = 1;
        }
    }
    // A long frame can finish both at once: a step from 0.8 to 1.2 s passes the growth end at 0.9
    // and the fade end at 1.0 in the same run.
    if (S::mi_GrowthDone(self) && S::mi_FadeDone(self)) {
        if (copy) {
            // The last blended frame may fall short of 1.0 s and leave a level above 0, so 0 is
            // set explicitly.
            AI_EvalFunc_MATLayerBitsSet_C(copy, kMaterial, kLayer, 0);
            AI_EvalFunc_MATLayerActiveSet_C(copy, kMaterial, kLayer, 0);
        }
        // The clean-up delay of 16 counts from here, not from the spawn.
        S::mf_EndTime(self) = AI_EvalFunc_TIMEGet_C();
        AI_EvalFunc_AITrackCurChange_C(g_flashRefs.Function(kCleanUp));
    }
    return AIModel_C_TrackDone;
}

int LevelEvent_33000D3F_CleanUpTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_EndTime(self), kCleanUpDelay)) return AIModel_C_TrackDone;
    // A copy already gone is passed over, so a run after an abort goes on where it stopped.
    for (uint32_t *copy : {&S::mo_FirstCopy(self), &S::mo_SecondCopy(self)}) {
        // Resolved before the slot is zeroed, and zeroed before the destruction, so a later run
        // does not meet the same copy again.
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(*copy);
        *copy = 0;
        if (object) {
            const int32_t result = OBJ_Destroy_C(object);
            // Any other result is passed up at once; what is left is handled when the track runs
            // again.
            if (result != AIModel_C_TrackDone) return result;
        }
    }
    // The object itself goes last, because the loop above still needs its slots.
    return OBJ_Destroy_C(Me());
}
