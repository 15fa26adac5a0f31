// The companion's special moves: their start and the obstacle climb.
#include "logic/companion/TaliseMoves.h"

#include <algorithm>

#include "TaliseLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AImaths.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TaliseEdges.h"
#include "logic/companion/TaliseEntry.h"
#include "logic/companion/TaliseOrient.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsTalise;

constexpr uint32_t kFallTrack = Talise_C_FallTrackKey, kArrivalTrack = Talise_C_ArrivalTrackKey;
constexpr uint32_t kClimbTrack = Talise_C_ClimbTrackKey, kLandingTrack = Talise_C_LandingTrackKey;
constexpr uint32_t kNoClimbModel = 0xb6002471;
// The first two are bits of mi_MoveFlags, which outlives a single move, so StartSpecialMove clears
// 0x20 and FallTrack sets it again.
constexpr int32_t kKeepsHierarchy = 0x8, kMovedDown = 0x20, kModeSpecial = 2;
constexpr int32_t kNoGravityFlag = 0x40000000;
constexpr float kFacing = 0.707107f;
constexpr int32_t kModeLanded = 4, kGroundReport = 64;
// Height, seconds and drop, in that order. FallTrack compares the first with her z, the second
// with the time since the move began and the third with the measured drop.
constexpr float kLostBelow = -200.0f, kLandAfter = 0.3f, kNotLandedAbove = 9.1f;
// A report whose normal rises less than this is a wall she slides along, not ground.
constexpr float kGroundNormalZ = 0.5f;
constexpr float kClimbTurnRate = 10.0f;
constexpr int32_t kModeClimbing = 3, kHighClimb = 86, kEndsEarly = 0x40;
constexpr float kFarGoal = 6.0f, kNearGoal = 3.0f, kDefeatFor = 5.0f;

// These enumerators index g_refs and must keep the order of its initialiser. A new reference needs
// an entry in both lists and a larger RefCache size.
enum { kKeyFall, kKeyArrival, kKeyClimb, kKeyLanding, kKeyNoClimb, kKeyGlobal };
RefCache<6> g_refs({{{'\'', kFallTrack},
                     {'\'', kArrivalTrack},
                     {'\'', kClimbTrack},
                     {'\'', kLandingTrack},
                     {'*', kNoClimbModel},
                     {'(', AIModel_C_Key_Global}}});

// The landing action by the drop: the heavier the drop, the harder the landing; a short one keeps her action.
int32_t LandingAction(float drop, int32_t current) {
    // The comparisons are strict, so a limit belongs to the softer landing: a drop of 3.0 gives
    // 21, exactly 5.0 still gives 21, and 0.9 keeps the current action.
    return drop > 5.0f ? 22 : drop > 2.5f ? 21 : drop > 0.9f ? 109 : current;
}

// The high-ledge chain: each step plays its action (the first when she found
// the edge, the second when not) once the previous one has finished.
struct ChainStep {
    int32_t code, found, notFound, next;
};
// 3005 leads straight to 3007, so this table never enters 3006; LandingTrack serves that code
// itself. 3008 plays 82 whether or not the edge was found, and 3011 has no row because it ends the
// chain.
constexpr ChainStep kChain[] = {
    {3003, 45, 55, 3004}, {3004, 46, 61, 3005}, {3005, 47, 62, 3007},
    {3007, 63, 80, 3008}, {3008, 82, 82, 3011},
};
constexpr int32_t kLandingMeasure = 3001, kLedgeStep = 3002, kEdgeStep = 3006, kLandingReturn = 3010,
                  kChainEnd = 3011;

// The length includes the height difference. Without a goal it is 0, which LandingTrack then
// treats as a goal close by: action 58, followed by one of the two slower paces.
float GoalDistance(OBJ_tdst_GameObject *me) {
    OBJ_tdst_GameObject *goal = AIModel_ResolveRef(S::mo_Goal(Self()));
    if (!goal) return 0.0f;
    MATH_tdst_Vector at{}, there{};
    AI_EvalFunc_OBJPosGet_C(me, &at);
    AI_EvalFunc_OBJPosGet_C(goal, &there);
    return VectorOps::Length(VectorOps::Sub(there, at));
}

} // namespace

void Talise_fn_StartSpecialMove(OBJ_tdst_GameObject *companion, int32_t action, int32_t keepHierarchy,
                                int32_t flag8, int32_t a, int32_t b, int32_t c) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    // The calls below work on the current object of the opened scope, no longer on the pointer
    // that was passed in.
    companion = AI_gpst_CurrentGameObject;
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    AI_EvalFunc_COLCobFlagsSetMask_C(companion, 1, 0);
    if (flag8) S::mi_MoveFlags(self) |= kKeepsHierarchy;
    // FallTrack records the fall height only while this bit is clear. With the bit left over from
    // an earlier move, the height would stay at the 0 set below, and landing at z -4 would count
    // as a drop of 4.
    S::mi_MoveFlags(self) &= ~kMovedDown;
    AI_EvalFunc_OBJPosGet_C(companion, &S::mv_SpecialStart(self));
    S::mf_FallStartZ(self) = 0.0f;
    // Both following tracks count from this time: ArrivalTrack for the progress of her turn,
    // FallTrack for the 0.3 s before a landing is accepted.
    S::mf_SpecialStartTime(self) = AI_EvalFunc_TIMEGet_C();
    S::mi_Mode(self) = kModeSpecial;
    if (!keepHierarchy) {
        AI_EvalFunc_OBJHierarchyDetach_C(companion);
        AI_EvalFunc_DYNFlagsSetMask_C(companion, 0, kNoGravityFlag);
        AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kKeyFall));
    } else {
        AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kKeyArrival));
    }
    // With a transition the three values are narrowed to 16, 8 and 8 bits, so larger ones wrap: a
    // b of 300 would arrive as 44.
    if (a == -1)
        AI_EvalFunc_ACTActionSet_C(companion, action);
    else
        AI_EvalFunc_ACTActionSetEx_C(companion, action, uint16_t(a), uint8_t(b), uint8_t(c));
    // ArrivalTrack divides by this duration, so a pending transition makes her turn take 0.1 s.
    // Otherwise the duration stored earlier stays in force.
    if (AI_EvalFunc_ACTTransitionPending_C(companion)) S::mf_OrientDuration(self, 0) = 0.1f;
}

// The result is written before the absence test, so out must always point to storage. Each early
// return leaves it 0; it becomes 1 only after the action and the climb track are set. She must
// touch something in the given zone and have a path index of 0 or more.
void Talise_fn_TryClimbOver(OBJ_tdst_GameObject *companion, int32_t *out, int32_t zone) {
    *out = 0;
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    companion = AI_gpst_CurrentGameObject;
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    if (!AI_EvalFunc_COLReportExists_C(companion, zone) || S::mi_PathIndex(self) < 0) return;
    const MATH_tdst_Vector origin{};
    if (AI_EvalFunc_COLLineEvtTestAxes_C(companion, 0, &origin, 1.5f, 3.1f) <= 0) return;
    const MATH_tdst_Vector feet = S::mv_LastPosition(self);
    const int32_t m = AI_EvalFunc_COLLineEvtNearestGet_C(0, &feet, 0, 0);
    if (m < 0) return;
    const auto *refused = Mem_WordTo<AI_tdst_Model>(g_refs.Value(kKeyNoClimb));
    OBJ_tdst_GameObject *owner = AI_EvalFunc_COLLineEvtOwnerGet_C(0, m);
    // Edges owned by an object of this model are refused. When the model does not resolve or the
    // edge has no owner, the test is skipped and the climb may go on.
    if (refused && owner && AI_EvalFunc_AIModelIs_C(owner, refused)) return;
    MATH_tdst_Vector edge{}, sight{}, closest{};
    AI_EvalFunc_COLLineEvtUpGet_C(0, m, &edge);
    AI_EvalFunc_OBJSightGet_C(companion, &sight);
    if (edge.x * sight.x + edge.y * sight.y + edge.z * sight.z < kFacing) return;
    // ClimbTrack turns her by mv_ClimbNormal, and mi_ClimbFound picks the found column of kChain
    // later. These are stored before the height is checked, so a height out of range returns 0 but
    // leaves them changed.
    S::mf_ClimbBlend(self) = 0.0f;
    S::mi_ClimbFound(self) = 1;
    S::mv_ClimbNormal(self) = edge;
    AI_EvalFunc_COLLineEvtClosestPointGet_C(0, m, &feet, &closest);
    const float h = closest.z - feet.z;
    int32_t action = 0;
    float blend = 0.0f;
    // The height of the edge above her feet picks the climb, and the blend tells how far it lies
    // within its band. A height of 0.5 gives 84 with 0.5, 1.4 gives 85 with 0.5, and 2.4 gives 86
    // with 0.5. Below 0.1 or above 3.1 she does not climb.
    if (h >= 0.1f && h < 1.0f) {
        action = 84;
        blend = h;
    } else if (h >= 1.0f && h < 1.8f) {
        action = 85;
        blend = (h - 1.0f) / 0.8f;
    } else if (h >= 1.8f && h <= 3.1f) {
        action = 86;
        // The divisor is 1.2 although the band is 1.3 wide, so the blend reaches 1 at a height of
        // 3.0. The cap holds it there up to 3.1, where the quotient would be about 1.08.
        blend = (h - 1.8f) / 1.2f < 1.0f ? (h - 1.8f) / 1.2f : 1.0f;
    } else {
        return;
    }
    S::mf_ClimbBlend(self) = blend;
    AI_EvalFunc_ACTActionSet_C(companion, action);
    // Action 85 plays without a channel weight; its blend is only stored in mf_ClimbBlend.
    if (action != 85) {
        AI_EvalFunc_ANIPlayerReset_C(companion);
        AI_EvalFunc_ANIChannelWeightSet_C(companion, 1, blend);
    }
    AI_EvalFunc_DYNFlagsSetMask_C(companion, 0, kNoGravityFlag);
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kKeyClimb));
    *out = 1;
}

// Every return gives AIModel_C_TrackDone, so the result does not tell whether the fall is over.
// Progress between calls lives in the start time, the move flags and the fall height, and the fall
// ends when the current track is cleared or normal movement resumes.
int Talise_FallTrack() {
    g_refs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    S::mf_AlertTime(self) = 1.0f;
    MATH_tdst_Vector at{}, speed{};
    AI_EvalFunc_OBJPosGet_C(me, &at);
    // Mode 4, set by ArrivalTrack at the end of its turn, is exempt from the reload. The track is
    // cleared even when the Global object does not resolve.
    if (S::mi_Mode(self) != kModeLanded && at.z < kLostBelow) {
        if (OBJ_tdst_GameObject *global = g_refs.Object(kKeyGlobal)) Global::Global_fn_ReloadCheckpointMap(global);
        AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    if (AI_EvalFunc_COLReportExists_C(me, kGroundReport)) {
        MATH_tdst_Vector normal{};
        AI_EvalFunc_COLReportFacingNormalGet_C(me, kGroundReport, &normal);
        // For a unit normal, 0.5 means a slope of 60 degrees. Anything steeper pushes her off and
        // ends this call, so it can neither start the drop measurement nor count as a landing.
        if (normal.z < kGroundNormalZ) {
            Talise_fn_PushOffWall(me);
            return AIModel_C_TrackDone;
        }
    }
    AI_EvalFunc_DYNSpeedGet_C(me, &speed);
    // The height is taken once, at the first call that sees her moving down, so a jump is measured
    // from near its top. Starting at z 0, turning at 2 and landing at -1 gives a drop of 3 and
    // action 21.
    if (!(S::mi_MoveFlags(self) & kMovedDown) && speed.z < 0.0f) {
        S::mi_MoveFlags(self) |= kMovedDown;
        S::mf_FallStartZ(self) = at.z;
    }
    // She may still touch the ground she starts from; without this wait that contact would end the
    // move at once.
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_SpecialStartTime(self), kLandAfter)) return AIModel_C_TrackDone;
    if (!AI_EvalFunc_COLReportExists_C(me, kGroundReport)) return AIModel_C_TrackDone;
    const float drop = (S::mi_MoveFlags(self) & kMovedDown) ? S::mf_FallStartZ(self) - at.z : 0.0f;
    // After a higher drop the track stays on and no landing action is chosen. A drop of exactly
    // the limit still lands, with action 22.
    if (drop > kNotLandedAbove) return AIModel_C_TrackDone;
    const int32_t action = LandingAction(drop, AI_EvalFunc_ACTCurrentActionGet_C(me));
    if (AIModel_ResolveRef(S::mo_Goal(self))) {
        Talise_fn_ResumeNormal(me, action);
    } else {
        AI_EvalFunc_ACTActionSet_C(me, action);
        AI_EvalFunc_AITrackCurClear_C();
    }
    return AIModel_C_TrackDone;
}

int Talise_ArrivalTrack() {
    g_refs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector direction = S::mv_MoveDirection(self);
    const float duration = S::mf_OrientDuration(self, 0);
    // The share of the turn's time that has passed. A duration of zero or less counts as finished,
    // which also avoids the division by zero.
    const float t = duration > 0.0f ? (AI_EvalFunc_TIMEGet_C() - S::mf_SpecialStartTime(self)) / duration : 1.0f;
    if (!(direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f) && t < 1.0f) {
        MATH_tdst_Vector sight{}, blended{};
        AI_EvalFunc_OBJSightGet_C(me, &sight);
        AI_EvalFunc_MATHVecBlend_C(&sight, &direction, t, &blended);
        // Two opposite directions can blend to a zero vector, which has no direction; her sight
        // then stays as it is for this call.
        if (VectorOps::Length(blended) > 0.0f) {
            const MATH_tdst_Vector unit = VectorOps::Unit(blended);
            AI_EvalFunc_OBJSightSet_C(me, &unit);
        }
        return AIModel_C_TrackDone;
    }
    // Reached when the turn's time is over, or at once when there is no direction to turn to. The
    // start time is not renewed, so the time spent turning counts towards FallTrack's 0.3 s.
    AI_EvalFunc_OBJPosGet_C(me, &S::mv_SpecialStart(self));
    S::mi_Mode(self) = kModeLanded;
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kKeyFall));
    return AIModel_C_TrackDone;
}

int Talise_ClimbTrack() {
    g_refs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    S::mf_AlertTime(self) = 1.0f;
    const MATH_tdst_Vector normal = S::mv_ClimbNormal(self);
    MATH_tdst_Vector facing{-normal.x, -normal.y, 0.0f}, sight{}, turned{};
    AI_EvalFunc_OBJSightGet_C(me, &sight);
    // The share of the turn made in this call, scaled by the frame time: 0.02 s gives 0.2. From
    // 0.1 s on it is held at 1, so a long frame cannot turn her past the target.
    const float step = std::min(1.0f, kClimbTurnRate * AI_EvalFunc_TIMEGetDt_C());
    if (VectorOps::Length(facing) > 0.0f) {
        AI_EvalFunc_MATHVecSlerp_C(&sight, &facing, step, &turned);
        AI_EvalFunc_OBJSightSet_C(me, &turned);
    }
    if (!AI_EvalFunc_ACTActionFinished_C(me)) return AIModel_C_TrackDone;
    // Only action 86 goes on to the chain. Code 3003 is its first row, so it must be stored before
    // LandingTrack runs.
    if (AI_EvalFunc_ACTCurrentActionGet_C(me) == kHighClimb) {
        S::mi_Mode(self) = kModeClimbing;
        S::mi_BehaviourCode(self) = 3003;
        AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kKeyLanding));
        return AIModel_C_TrackDone;
    }
    // The low climbs end on top of the obstacle: her movement goes on from there.
    Talise_fn_ResumeNormal(me, S::mi_MoveAction(self));
    return AIModel_C_TrackDone;
}

int Talise_LandingTrack() {
    g_refs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // A reference into her variables: assigning to it stores the step that the next call will
    // serve.
    int32_t &code = S::mi_BehaviourCode(self);
    // Every step waits for the running action, and, when she joins fights on
    // the button, for the player to let it go.
    if (!AI_EvalFunc_ACTActionFinished_C(me)) return AIModel_C_TrackDone;
    if (S::mi_JoinOnButton(self) && AI_EvalFunc_INOButtonDown_C(0, 5)) return AIModel_C_TrackDone;
    // The early end swaps the rest of the chain for 3001. No row of kChain has that code, so the
    // loop below finds nothing and the goal is measured in this same call.
    if (code >= 3003 && code <= kChainEnd && code != kEdgeStep && (S::mi_MoveFlags(self) & kEndsEarly)) {
        S::mf_SpecialStartTime(self) = AI_EvalFunc_TIMEGet_C();
        code = kLandingMeasure;
    }
    for (const ChainStep &step : kChain) {
        if (step.code != code) continue;
        AI_EvalFunc_ACTActionSet_C(me, S::mi_ClimbFound(self) ? step.found : step.notFound);
        code = step.next;
        return AIModel_C_TrackDone;
    }
    if (code == kLandingMeasure || code == kLedgeStep || code == kEdgeStep || code == kChainEnd) {
        // Measured once and stored, because step 3010 chooses the pace from it only after action
        // 58 or 59 has finished.
        S::mf_GoalDistance(self) = GoalDistance(me);
        AI_EvalFunc_ACTActionSet_C(me, S::mf_GoalDistance(self) > kFarGoal ? 59 : 58);
        code = kLandingReturn;
        return AIModel_C_TrackDone;
    }
    // 3010 and any code the sequence does not know: back to her movement at the pace the goal's distance asks.
    const float distance = S::mf_GoalDistance(self);
    // A distance of 4 gives pace 5. At 3 or less the alert time decides between 4 and 3;
    // ClimbTrack keeps it at 1 during the climb.
    const int32_t pace = distance > kNearGoal ? 5 : (S::mf_AlertTime(self) > 0.0f ? 4 : 3);
    Talise_fn_ResumeNormal(me, pace);
    return AIModel_C_TrackDone;
}

int Talise_DefeatTrack() {
    g_refs.Refresh();
    AI_EvalFunc_SNDVoiceStop_C();
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_DefeatTime(Self()), kDefeatFor)) return AIModel_C_TrackDone;
    // Reading: the Global model's failure procedure is its pause request, the one call into it she makes
    // that opens a page: the game-over page, whose Retry reloads the checkpoint. Her fall below the world
    // reloads at once.
    if (OBJ_tdst_GameObject *global = g_refs.Object(kKeyGlobal)) Global::fn_RequestPauseMenu(global);
    // The five seconds stay elapsed, so without clearing the track each later call would request
    // the page again.
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}
