/*
 * Moves a pole through its taken, swaying, turning and falling states in answer to numbered
 * messages. The message track reads them on track 0 and puts a motion function on track 2.
 * Straightening and turning each end by handing that track to the sway, and leaning over ends by
 * clearing it. The tracks work together through the instance's words: side, direction, hold height
 * and turn target are stored when a message arrives and read by the motions on later runs.
 * Functions are looked up in one shared reference cache, refreshed earlier in the same run.
 */
#include "logic/objects/LeaningPole.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "LeaningPoleLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/shared/AIModel.h"

namespace {

using LP = SlotsLeaningPole;

// The values before kLeanKeys index g_leaningPoleRefs, so their order must match its initialiser,
// and kLeanKeys is its size.
enum { kLeanMessageRow, kLeanStraightenRow, kLeanSwayRow, kLeanTurnRow, kLeanOverRow, kLeanKeys };
RefCache<kLeanKeys> g_leaningPoleRefs({{{'\'', LeaningPole_C_MessageKey},
                                        {'\'', LeaningPole_C_StraightenKey},
                                        {'\'', LeaningPole_C_SwayKey},
                                        {'\'', LeaningPole_C_TurnKey},
                                        {'\'', LeaningPole_C_LeanOverKey}}});

constexpr int32_t kLeanResting = 0, kLeanTaken = 1, kLeanSwaying = 2, kLeanTurning = 3, kLeanFalling = 4;
constexpr int32_t kLeanMotionTrack = 2, kLeanSides = 4;
constexpr float kLeanHalfPi = 1.570796f, kLeanPi = 3.141593f, kLeanDegree = 0.017453f;
const MATH_tdst_Vector kLeanUp{0.0f, 0.0f, 1.0f};

OBJ_tdst_GameObject *LeanMe() { return AI_gpst_CurrentGameObject; }

MATH_tdst_Vector LeanAxisA() {
    MATH_tdst_Vector a{};
    AI_EvalFunc_OBJAxisGetA_C(LeanMe(), &a);
    return a;
}

MATH_tdst_Vector LeanSight(OBJ_tdst_GameObject *object) {
    MATH_tdst_Vector s{};
    AI_EvalFunc_OBJSightGet_C(object, &s);
    return s;
}

// The angle of axis A from the vertical.
float LeanAngle() {
    const MATH_tdst_Vector a = LeanAxisA();
    return AI_EvalFunc_MATHVecAngleAbs_C(&a, &kLeanUp);
}

// The step is proportional to the present lean, so a fall speeds up and a straightening slows
// down. The floor lets a fall start from upright and a straightening finish: at a dt of 0.02 a
// lean of 0.2 gives 0.01, while a lean of 0.01 would give 0.0005 and gets 0.003.
float LeanStep() { return std::max(0.003f, AI_EvalFunc_TIMEGetDt_C() * LeanAngle() * 2.5f); }

MATH_tdst_Vector LeanTurned(const MATH_tdst_Vector &v, MATH_tdst_Vector axis, float angle) {
    MATH_tdst_Vector out = v;
    AI_VecRotateAroundAxis(&out, &axis, &v, angle);
    return out;
}

// Banking +Z turned about axis B by the angle.
void LeanBank(float angle) {
    MATH_tdst_Vector b{};
    AI_EvalFunc_OBJAxisGetB_C(LeanMe(), &b);
    // The lean is set as a whole from the vertical, not added to the present one, so callers must
    // pass the full signed angle.
    const MATH_tdst_Vector banking = LeanTurned(kLeanUp, b, angle);
    AI_EvalFunc_OBJBankingSet_C(LeanMe(), &banking);
}

void LeanStartSway() {
    AI_tdst_Instance *self = Self();
    LP::mi_PoleState(self) = kLeanSwaying;
    // With a target of zero the pole heads for upright until the sway track draws its first random
    // target.
    LP::mf_SwayTarget(self) = 0.0f;
    AI_EvalFunc_AITrackCurChange_C(g_leaningPoleRefs.Function(kLeanSwayRow));
}

} // namespace

int LeaningPole_InitTrack() {
    AI_tdst_Instance *self = Self();
    if (!LP::Fits(self)) return AIModel_C_TrackDone;
    g_leaningPoleRefs.Refresh();
    AI_EvalFunc_MSGEnable_C(LeanMe());
    AI_EvalFunc_AIByteSet_C(LeanMe(), 210);
    // The swap is done in place in the instance's words, so a second run would undo it. The track
    // change below takes this function off track 0.
    std::swap(LP::mf_LeanAngles(self, 2), LP::mf_LeanAngles(self, 3));
    LP::mi_PoleState(self) = kLeanResting;
    AIModel_Trace("LeaningPole : ready");
    AI_EvalFunc_AITrackChange_C(0, g_leaningPoleRefs.Function(kLeanMessageRow));
    return AIModel_C_TrackDone;
}

int LeaningPole_MessageTrack() {
    OBJ_tdst_GameObject *pole = LeanMe();
    AI_tdst_Instance *self = Self();
    if (!LP::Fits(self)) return AIModel_C_TrackDone;
    g_leaningPoleRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(pole) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(pole);
        int32_t &side = LP::mi_PoleSide(self);
        switch (message.i_Id) {
        case 208: {
            OBJ_tdst_GameObject *actor = AIModel_ResolveRef(message.st_Sender.ul_Word);
            // These defaults stand when the sender does not resolve; the hold height then keeps
            // its earlier value.
            LP::mi_PoleReversed(self) = 0;
            LP::mi_SwayDirection(self) = 1;
            LP::mi_PoleState(self) = kLeanTaken;
            if (actor) {
                const MATH_tdst_Vector a = LeanSight(actor), p = LeanSight(pole);
                // A negative dot product means the two sights are more than a quarter turn apart:
                // (1, 0, 0) against (-1, 0, 0) gives -1 and reverses the pole. A right angle gives
                // 0 and does not.
                if (a.x * p.x + a.y * p.y + a.z * p.z < 0.0f) {
                    LP::mi_PoleReversed(self) = 1;
                    LP::mi_SwayDirection(self) = -1;
                }
                MATH_tdst_Vector at{}, local{};
                AI_EvalFunc_OBJPosGet_C(actor, &at);
                AI_EvalFunc_MATHVecToLocal_C(pole, &at, &local);
                LP::mf_HoldHeight(self) = local.z;
            }
            AI_EvalFunc_AITrackChange_C(kLeanMotionTrack, g_leaningPoleRefs.Function(kLeanStraightenRow));
            break;
        }
        case 209: {
            // Steps down with a wrap, 0 going to 3, so the index never becomes negative.
            side = side == 0 ? kLeanSides - 1 : side - 1;
            // Only the horizontal part of the sight is used, so a tilted pole still gets a level
            // target. The turn track approaches it over several runs.
            MATH_tdst_Vector flat = LeanSight(pole);
            flat.z = 0.0f;
            AI_EvalFunc_MATHVecNormalize_C(&flat, &flat);
            LP::mv_FlatSight(self) = flat;
            LP::mv_TurnTarget(self) = LeanTurned(flat, kLeanUp, -kLeanHalfPi);
            LP::mi_PoleState(self) = kLeanTurning;
            AI_EvalFunc_AITrackChange_C(kLeanMotionTrack, g_leaningPoleRefs.Function(kLeanTurnRow));
            return AIModel_C_TrackDone;
        }
        case 210:
        case 211: {
            const bool half = message.i_Id == 211;
            side = (side + (half ? 2 : 1)) % kLeanSides;
            // These turns are made in one step about axis A and start no motion function. From
            // side 3 a quarter turn gives side 0 and a half turn gives 5 % 4 = 1.
            const MATH_tdst_Vector sight = LeanTurned(LeanSight(pole), LeanAxisA(), half ? kLeanPi : kLeanHalfPi);
            AI_EvalFunc_OBJSightSet_C(pole, &sight);
            LP::mi_PoleState(self) = kLeanTurning;
            return AIModel_C_TrackDone;
        }
        case 212:
            LP::mi_PoleState(self) = kLeanFalling;
            AI_EvalFunc_AITrackChange_C(kLeanMotionTrack, g_leaningPoleRefs.Function(kLeanOverRow));
            return AIModel_C_TrackDone;
        default: break;
        }
    }
    return AIModel_C_TrackDone;
}

int LeaningPole_StraightenTrack() {
    if (!LP::Fits(Self())) return AIModel_C_TrackDone;
    g_leaningPoleRefs.Refresh();
    const float step = LeanStep();
    // The next step would pass the vertical, so the pole is set exactly upright instead of rocking
    // from one side to the other.
    if (LeanAngle() - step < 0.0f) {
        AI_EvalFunc_OBJBankingSet_C(LeanMe(), &kLeanUp);
        LeanStartSway();
        return AIModel_C_TrackDone;
    }
    // The lean angle has no sign, so the sight's vertical part decides which way to rotate back.
    AI_EvalFunc_OBJRotateLocalX_C(LeanMe(), LeanSight(LeanMe()).z > 0.0f ? step : -step);
    return AIModel_C_TrackDone;
}

int LeaningPole_SwayTrack() {
    AI_tdst_Instance *self = Self();
    if (!LP::Fits(self)) return AIModel_C_TrackDone;
    // A hold height of 0 or less gives targets from 0.061 to 0.227 radians, a height of 5 about
    // 0.031 to 0.127, and 10 or more 0 to 0.026.
    const float t = std::clamp(LP::mf_HoldHeight(self) / 10.0f, 0.0f, 1.0f);
    const float low = (1.0f - t) * 0.0610855f, high = (1.0f - t) * 0.226889f + t * 0.0261795f;
    if (AI_EvalFunc_TIMEElapsed_C(LP::mf_SwayChangeTime(self), LP::mf_SwayInterval(self))) {
        LP::mf_SwayChangeTime(self) = AI_EvalFunc_TIMEGet_C();
        LP::mf_SwayInterval(self) = AI_EvalFunc_MATHRandFloat_C(0.2f, 0.6f);
        LP::mf_SwayTarget(self) = AI_EvalFunc_MATHRandFloat_C(low, high);
    }
    // At a dt of 0.02 the pole covers 6 percent of the way to its target in a run. The clamp stops
    // a long frame from overshooting.
    const float h = std::clamp(3.0f * AI_EvalFunc_TIMEGetDt_C(), 0.0f, 1.0f);
    LeanBank(((1.0f - h) * LeanAngle() + h * LP::mf_SwayTarget(self)) * float(LP::mi_SwayDirection(self)));
    return AIModel_C_TrackDone;
}

int LeaningPole_TurnTrack() {
    AI_tdst_Instance *self = Self();
    if (!LP::Fits(self)) return AIModel_C_TrackDone;
    g_leaningPoleRefs.Refresh();
    MATH_tdst_Vector flat = LeanSight(LeanMe());
    flat.z = 0.0f;
    AI_EvalFunc_MATHVecNormalize_C(&flat, &flat);
    const MATH_tdst_Vector &target = LP::mv_TurnTarget(self);
    MATH_tdst_Vector next{};
    // Each run goes a tenth of the remaining way, whatever the dt: 9 degrees of the first 90, then
    // 8.1. The approach alone would not quite arrive, so the nearness test below sets the exact
    // target.
    AI_EvalFunc_MATHVecSlerp_C(&flat, &target, 0.1f, &next);
    const MATH_tdst_Vector a = LeanAxisA();
    if (AI_EvalFunc_MATHVecNear_C(&next, &target, 0.05f)) {
        AI_EvalFunc_OBJRotationSet_C(LeanMe(), &target, &a);
        LeanStartSway();
        return AIModel_C_TrackDone;
    }
    AI_EvalFunc_OBJSightBankingSet_C(LeanMe(), &next, &a);
    return AIModel_C_TrackDone;
}

int LeaningPole_LeanOverTrack() {
    AI_tdst_Instance *self = Self();
    if (!LP::Fits(self)) return AIModel_C_TrackDone;
    const bool reversed = LP::mi_PoleReversed(self) != 0;
    const int32_t side = LP::mi_PoleSide(self);
    // Adding the side count before the second remainder keeps even a negative stored side within 0
    // to 3. Reversed, side 3 becomes 5 % 4 = 1.
    const int32_t s = ((reversed ? side + 2 : side) % kLeanSides + kLeanSides) % kLeanSides;
    const float target = LP::mf_LeanAngles(self, s) * kLeanDegree;
    const float step = LeanStep();
    // The angles are stored in degrees, so 30 becomes about 0.524 radians. A pole already at or
    // past its target skips the rotation and is set to it at once.
    if (LeanAngle() + step <= target) {
        AI_EvalFunc_OBJRotateLocalX_C(LeanMe(), reversed ? -step : step);
        return AIModel_C_TrackDone;
    }
    LP::mi_PoleState(self) = kLeanResting;
    LeanBank(reversed ? -target : target);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kLeaningPoleRows[] = {
    {LeaningPole_C_InitKey, LeaningPole_InitTrack},
    {LeaningPole_C_MessageKey, LeaningPole_MessageTrack},
    {LeaningPole_C_StraightenKey, LeaningPole_StraightenTrack},
    {LeaningPole_C_SwayKey, LeaningPole_SwayTrack},
    {LeaningPole_C_TurnKey, LeaningPole_TurnTrack},
    {LeaningPole_C_LeanOverKey, LeaningPole_LeanOverTrack},
};
AI_tdst_CompiledList g_leaningPoleList{kLeaningPoleRows, int32_t(std::size(kLeaningPoleRows)), nullptr,
                                       LP::Info().ul_Words};

} // namespace

void LeaningPole_RegisterTracks() { AI_RegisterCompiledList(&g_leaningPoleList); }
