/*
 * Runs a pulse driven by messages and by how near the main actor is. The start track puts the
 * pulse on track 2 if the instance asks for it, then gives track 0 to the switch, which drains the
 * messages and starts or clears the pulse. Each pulse run measures the distance, lets Compute turn
 * it into two values and hands the nonzero ones to the feedback relay. The instance's slots carry
 * phase, last position and last values between runs; the set-up fills the bounds and radius that
 * Compute reads.
 */
#include "logic/story/LevelEvent_32003649.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "LevelEvent_32003649Layout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/objects/MessageSelector.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/LevelEvent_320031F3.h"

namespace proximity_pulse {

using S = SlotsLevelEvent_32003649;

// These are row numbers into g_pulseRefs, so their order must match the order of the keys there.
enum { kSwitch, kPulse, kHero, kRelay, kKeys };
RefCache<kKeys> g_pulseRefs(std::array<AIModel_tdst_Key, kKeys>{{{'\'', LevelEvent_32003649_C_SwitchKey},
                                                                  {'\'', LevelEvent_32003649_C_PulseKey},
                                                                  {'(', AIModel_C_Key_Hero},
                                                                  {'(', AIModel_C_Key_FeedbackRelay}}});

constexpr int32_t kPulseTrack = 2, kLower = 32, kUpper = 64;
// The test distance is this constant; the radius word only scales the values.
constexpr float kNear = 3.0f, kRadius = 3.0f, kPhaseRate = 5.0f;

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

bool Pulsing() { return AI_EvalFunc_AITrackIs_C(kPulseTrack, g_pulseRefs.Function(kPulse)); }

struct Values {
    float a = 0.0f, b = 0.0f;
};

// Submode 0 yields A alone, 1 yields B alone and 2 yields both. A mode other than 1 or 2 leaves
// both at 0, and the pulse then sends nothing.
Values Compute(AI_tdst_Instance *self, const MATH_tdst_Vector &hero, float distance) {
    Values v;
    const int32_t mode = S::mi_Mode(self), sub = S::mi_SubMode(self);
    const float r = S::mf_Radius(self), m = std::min(distance, r);
    // Mode 1 works on the sorted bounds. Mode 2 takes Lower and Upper as stored, so swapping them
    // reverses its slope.
    const float hi = float(std::max(S::mi_Upper(self), S::mi_Lower(self)));
    const float lo = float(std::min(S::mi_Upper(self), S::mi_Lower(self)));
    if (mode == 1) {
        if (sub == 0 || sub == 2) v.a = 1.0f;
        if (sub == 1 || sub == 2) v.b = lo + std::trunc(std::fabs(std::sin(S::mf_Phase(self)) * (r - m / r) * (hi - lo)));
    } else if (mode == 2) {
        MATH_tdst_Vector &last = S::mv_LastPosition(self);
        // For a hero at exactly the same position the stored values are repeated instead of
        // blended anew.
        if (hero.x == last.x && hero.y == last.y && hero.z == last.z) {
            v.a = float(S::mi_LastA(self));
            v.b = float(S::mi_LastB(self));
        } else {
            if (sub == 0 || sub == 2) v.a = 1.0f;
            // With the set-up's values, a distance of 1.5 gives t = 0.5 and B = 0.5 * 32 + 0.5 *
            // 64 = 48. A radius of 0 gives t = 0, so B is Lower.
            const float t = r > 0.0f ? m / r : 0.0f;
            if (sub == 1 || sub == 2) v.b = (1.0f - t) * float(S::mi_Lower(self)) + t * float(S::mi_Upper(self));
            last = hero;
        }
    } else {
        AIModel_Trace("LevelEvent_32003649_PulseTrack: mode 0 is not a pulse mode");
    }
    return v;
}

} // namespace proximity_pulse

using namespace proximity_pulse;

int LevelEvent_32003649_SetUpTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(Me());
    S::mi_Lower(Self()) = kLower;
    S::mi_Upper(Self()) = kUpper;
    S::mf_Radius(Self()) = kRadius;
    return AIModel_C_TrackDone;
}

int LevelEvent_32003649_StartTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_pulseRefs.Refresh();
    if (S::mi_StartOn(Self())) AI_EvalFunc_AITrackChange_C(kPulseTrack, g_pulseRefs.Function(kPulse));
    AI_EvalFunc_AITrackChange_C(0, g_pulseRefs.Function(kSwitch));
    return AIModel_C_TrackDone;
}

int LevelEvent_32003649_SwitchTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_pulseRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(Me()) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(Me());
        const int32_t on = S::mi_OnSelector(Self());
        // A message with the on selector's id that fails the full match is dropped here; the off
        // selector is not tried.
        if (message.i_Id == IO_SelectorId(on)) {
            if (IO_SelectorMatches(on, message) && !Pulsing())
                AI_EvalFunc_AITrackChange_C(kPulseTrack, g_pulseRefs.Function(kPulse));
        } else if (IO_SelectorMatches(S::mi_OffSelector(Self()), message) && Pulsing()) {
            // The phase slot is left as it is, so a later start goes on from it.
            AI_EvalFunc_AITrackClear_C(kPulseTrack);
        }
    }
    return AIModel_C_TrackDone;
}

int LevelEvent_32003649_PulseTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_pulseRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_pulseRefs.Object(kHero);
    if (!hero) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    MATH_tdst_Vector at{}, here{};
    AI_EvalFunc_OBJPosGet_C(hero, &at);
    AI_EvalFunc_OBJPosGet_C(Me(), &here);
    const float distance = std::sqrt((at.x - here.x) * (at.x - here.x) + (at.y - here.y) * (at.y - here.y) +
                                     (at.z - here.z) * (at.z - here.z));
    // Exactly 3 m already counts as outside. The reset makes mode 1 begin its sine near 0 when the
    // hero comes in.
    if (distance >= kNear) {
        S::mf_Phase(self) = 0.0f;
    } else {
        const Values v = Compute(self, at, distance);
        OBJ_tdst_GameObject *relay = g_pulseRefs.Object(kRelay);
        const int32_t mode = S::mi_Mode(self);
        if (relay && v.a != 0.0f) LevelEvent_320031F3_fn_AddFeedback(relay, 0, mode, v.a, 0.0f);
        if (relay && v.b != 0.0f) LevelEvent_320031F3_fn_AddFeedback(relay, 1, mode, v.b, float(S::mi_Upper(self)));
        // Kept as integers even when the relay is missing, because mode 2 reads them back on the
        // next run.
        S::mi_LastA(self) = AIModel_FloatSwitch(v.a);
        S::mi_LastB(self) = AIModel_FloatSwitch(v.b);
    }
    S::mf_Phase(self) += kPhaseRate * AI_EvalFunc_TIMEGetDt_C();
    return AIModel_C_TrackDone;
}
