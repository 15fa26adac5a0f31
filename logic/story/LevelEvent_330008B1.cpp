/*
 * Gives a generated copy a short life in two phases and puts the original out of sight. The start
 * track tells the two apart by the identity flag and sends only the copy to track 2. There the
 * grow track raises the growth slot until it passes 1, then hands the same track to the fade,
 * which ends by destroying the object.
 */
#include "logic/story/LevelEvent_330008B1.h"

#include <array>

#include "LevelEvent_330008B1Layout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/shared/AIModel.h"

namespace fading_copy {

using S = SlotsLevelEvent_330008B1;

enum { kGrow, kFade, kKeys };
RefCache<kKeys> g_fadingCopyRefs(std::array<AIModel_tdst_Key, kKeys>{
    {{'\'', LevelEvent_330008B1_C_GrowKey}, {'\'', LevelEvent_330008B1_C_FadeKey}}});

constexpr int32_t kGrowTrack = 2;
constexpr float kGrowRate = 4.0f, kFadeGrowRate = 3.0f, kLifeRate = 5.0f;

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

} // namespace fading_copy

using namespace fading_copy;

int LevelEvent_330008B1_StartTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_fadingCopyRefs.Refresh();
    if (Me()->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated) {
        AI_EvalFunc_AITrackChange_C(kGrowTrack, g_fadingCopyRefs.Function(kGrow));
        return AIModel_C_TrackDone;
    }
    AI_EvalFunc_OBJDisable_C(Me(), 1);
    AI_EvalFunc_OBJHiddenSet_C(Me(), 1);
    return AIModel_C_TrackDone;
}

int LevelEvent_330008B1_GrowTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_fadingCopyRefs.Refresh();
    float &growth = S::mf_Growth(Self());
    growth += kGrowRate * AI_EvalFunc_TIMEGetDt_C();
    // The growth is not cut back to 1: with frames of 0.1 s it runs 0.4, 0.8, 1.2, and the fade
    // goes on from 1.2.
    if (growth > 1.0f) AI_EvalFunc_AITrackCurChange_C(g_fadingCopyRefs.Function(kFade));
    return AIModel_C_TrackDone;
}

int LevelEvent_330008B1_FadeTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    S::mf_Growth(Self()) += kFadeGrowRate * dt;
    float &life = S::mf_Life(Self());
    // A life of 1 would last 0.2 s, in which the growth gains another 0.6.
    life -= kLifeRate * dt;
    // Returned at once, so no slot of the instance is used after the destruction.
    if (life <= 0.0f) return OBJ_Destroy_C(Me());
    return AIModel_C_TrackDone;
}
