// The companion's movement track (her track 2 while she neither fights nor
// climbs nor plays a special move): the planned path walked, the choice of
// standing, walking, running and turning actions, her facing, the fall when
// the ground goes, the climb over low obstacles, the waits at interaction
// points, and a fight joined on her own.
//
// Where the ladder test decides, the traversal procedure whose precondition
// fits is asked, the first that answers 1 winning: a path crossing asks
// Talise_fn_TryUseLadder; on arrival Talise_fn_StartInteraction, then
// Talise_fn_TryUseLadder; while following a path Talise_fn_TryJumpGap, then
// Talise_fn_TryStepOverEdge; before the obstacle climb Talise_fn_TryClimbLedge.
#include <algorithm>
#include <cmath>

#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TaliseEntry.h"
#include "logic/companion/TaliseShared.h"

using namespace Talise;

namespace {

constexpr int32_t kFalling = 0x40000000, kMovementHiddenEntry = 2, kFallAction = 20, kDodgeAction = 95;
constexpr int32_t kMovementJoinAction = 79, kClimbZone = 257, kMostPoints = 99;
// kBehind is the cosine of 135 degrees, so a way further than that from her sight lies behind her.
// kTurnLimit is 75 degrees in radians.
constexpr float kBehind = -0.707107f, kRunFar = 6.0f, kCommentFar = 20.0f, kTurnLimit = 1.308997f;
constexpr float kMovementPi = 3.141593f, kSteep = 0.785398f, kDodgeTime = 0.333f;
constexpr float kSlowRate = 15.0f, kFastRate = 20.0f, kRateRise = 5.0f;

using Test = void (*)(OBJ_tdst_GameObject *, int32_t *);

// The first traversal test that answers 1.
bool Traverses(std::initializer_list<Test> tests) {
    for (Test test : tests) {
        // Each test gets a fresh zero, and a started move ends the loop, so two traversals can't
        // begin in the same call.
        int32_t started = 0;
        test(Me(), &started);
        if (started) return true;
    }
    return false;
}

void HideHelpers() {
    OBJ_tdst_GameObject *me = Me();
    if (OBJ_tdst_GameObject *entry = AI_EvalFunc_FindEntry_C(me, kMovementHiddenEntry)) {
        AI_EvalFunc_OBJHiddenSet_C(entry, 1);
        AI_EvalFunc_OBJDisable_C(entry, 1);
    }
    if (OBJ_tdst_GameObject *arrow = Object(K_ArrowTemplate)) AI_EvalFunc_OBJHiddenSet_C(arrow, 1);
}

void KeepDynamics() {
    OBJ_tdst_GameObject *me = Me();
    // A clear flag is only reported, while a changed vector is put back to straight down.
    if (!(AI_EvalFunc_DYNFlagsGet_C(me) & kFalling)) AIModel_Trace("Talise : dynamics flag 0x40000000 is clear");
    Vec probe{};
    AI_EvalFunc_DYNVectorGet_C(me, &probe);
    const Vec down{0.0f, 0.0f, -1.0f};
    if (!AIModel_VecEqual(&probe, &down)) {
        AIModel_Trace("Talise : dynamics vector reset");
        AI_EvalFunc_DYNVectorSet_C(me, &down);
    }
}

void StandStill() {
    AI_tdst_Instance *self = Self();
    S::mi_MoveAction(self) = StandAction();
    AI_EvalFunc_ACTActionSet_C(Me(), S::mi_MoveAction(self));
}

Vec GoalPosition() { return Position(AIModel_ResolveRef(S::mo_Goal(Self()))); }

void PlanToGoal() {
    // Without a goal object there is no position to plan to, so the present path is left as it is.
    if (!AIModel_ResolveRef(S::mo_Goal(Self()))) return;
    const Vec goal = GoalPosition();
    int32_t ignored = 0;
    Talise_fn_PlanPathTo(Me(), &ignored, &goal);
}

// Arrived: the stay countdown of a walk point, then a goal that moved away re-plans the run.
bool Arrived() {
    AI_tdst_Instance *self = Self();
    // A hold of 1 is used up here and postpones the point's countdown by one pass.
    if (S::mi_HoldAfterArrival(self) == 1) {
        S::mi_HoldAfterArrival(self) = 0;
    } else if (AI_tdst_Instance *point = ServedPoint();
               point && P::mi_PointKind(point) == 0 && P::mf_PointStay(point) != -1.0f) {
        // A stay of -1 means no countdown. Otherwise the frame time comes off until the value is
        // below zero: with frames of 0.02 s, 0.03 goes to 0.01, then to -0.01, and the pass after
        // that marks the point done.
        if (P::mf_PointStay(point) < 0.0f)
            P::mi_PointDone(point) = 1;
        else
            P::mf_PointStay(point) -= AI_EvalFunc_TIMEGetDt_C();
    }
    if (Traverses({Talise_fn_StartInteraction, Talise_fn_TryUseLadder})) return true;
    if (!(S::mi_MoveFlags(self) & C_Run)) return false;
    const Vec goal = GoalPosition();
    Vec here{}, there{};
    // Both positions are snapped to the grid first, so small shifts within a cell don't count.
    // With an arrival distance of 1 she sets off again when the snapped points lie more than 1.5
    // apart.
    AI_EvalFunc_GRIDPosSnap_C(&S::mv_LastPosition(self), &here);
    AI_EvalFunc_GRIDPosSnap_C(&goal, &there);
    if (Distance(here, there) > 1.5f * S::mf_ArrivalDistance(self)) {
        RunFlags();
        S::mf_ArrivalDistance(self) = 1.0f;
        S::mo_InteractionTarget(self) = 0;
        PlanToGoal();
    }
    return false;
}

// Following a path; true when a traversal took over. b is set when the
// way to an interaction is shut by a door.
bool Follow(bool &b) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me();
    Talise_fn_FollowPath(me, 0);
    if (S::mo_InteractionTarget(self)) {
        OBJ_tdst_GameObject *towardsPoint = nullptr, *towardsGoal = nullptr;
        Talise_fn_RayToWaypoint(me, &towardsPoint);
        Talise_fn_RayToGoal(me, &towardsGoal);
        // She stops only if the barrier is met towards the waypoint and the ray to the goal meets
        // something as well; a barrier with a free line to the goal doesn't hold her.
        if (IsOfModel(towardsPoint, K_BarrierModel) && towardsGoal) {
            Talise_fn_FollowPath(me, 1);
            S::mi_MoveAction(self) = StandAction();
            const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(me);
            // A turn in place is allowed to finish before the standing action replaces it.
            if (!IsTurnInPlace(action) || AI_EvalFunc_ACTActionFinished_C(me))
                AI_EvalFunc_ACTActionSet_C(me, S::mi_MoveAction(self));
            // Tells ChooseAction to leave the standing action alone and lets FaceHero turn her
            // although a path is still set.
            b = true;
        }
    }
    return Traverses({Talise_fn_TryJumpGap, Talise_fn_TryStepOverEdge});
}

// The way ahead, for the turn-back test and her turning.
void WayAhead() {
    AI_tdst_Instance *self = Self();
    const int32_t i = S::mi_PathIndex(self);
    if (i < 0 || i >= kMostPoints) return;
    const Vec to = S::mv_Waypoint(self), from = S::mv_LastPosition(self);
    const Vec way = FlatUnit({to.x - from.x, to.y - from.y, 0.0f});
    // Right on the waypoint the flat way is zero; the last direction is then kept, so the turning
    // code doesn't lose its aim.
    if (!IsZero(way)) S::mv_MoveDirection(self) = way;
}

// The line she says once a run when the hero is far ahead on the same level.
void RunComment(float w, float dz) {
    AI_tdst_Instance *self = Self();
    int32_t fresh = 0;
    Talise_fn_IsJustActivated(Me(), &fresh);
    // The flag keeps the line to one per run. ChooseAction clears it when she goes back to walking
    // or standing.
    if (!(S::mi_MoveFlags(self) & C_Run) || w <= kCommentFar || S::mi_RunCommented(self) || dz >= 2.0f || fresh)
        return;
    Speak(6, 0, 0.1f, 1.5f);
    S::mi_RunCommented(self) = 1;
}

// Step 7; false when a turn back ends the frame.
bool ChooseAction(bool b) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me();
    const int32_t current = AI_EvalFunc_ACTCurrentActionGet_C(me);
    // Actions carrying flag 1 must run to their end, except idle variants and actions 89 and 104,
    // which may be cut short so that she can set off at once.
    const bool free = !AI_EvalFunc_ACTActionFlagTest_C(me, 1) || AI_EvalFunc_ACTActionFinished_C(me) ||
                      IsIdleVariant(current) || current == 89 || current == 104;
    if (b || !free) return true;
    int32_t &move = S::mi_MoveAction(self);
    if (S::mi_PathIndex(self) == -1) {
        move = StandAction();
        S::mi_RunCommented(self) = 0;
        if (move == 1) Talise_fn_IdleBehaviour(me);
        int32_t variant = -1;
        Talise_fn_PickIdleVariant(me, &variant);
        // -1 means that no variant is due. On a ladder the standing action is kept even when one
        // was picked.
        if (variant >= 0 && !S::mi_OnLadder(self)) move = variant;
    } else {
        // For a way more than 135 degrees off her sight, a walk (2 or 4) turns back with action 7
        // and other moves with 6, and the frame ends before Turn can rotate her as well. A run
        // isn't interrupted; Turn brings it round.
        if (Dot(S::mv_Sight(self), S::mv_MoveDirection(self)) < kBehind) {
            if (move == 2 || move == 4) {
                AI_EvalFunc_ACTActionSet_C(me, 7);
                return false;
            }
            if (move != 5) {
                AI_EvalFunc_ACTActionSet_C(me, 6);
                return false;
            }
            S::mf_AlertTime(self) = 1.0f;
        }
        // Measured from the path's start to its first stored point, not from where she is now.
        const float w = Distance(S::mv_PathStart(self), S::mv_PathPoints(self, 0));
        const float dz = std::fabs(Position(Hero()).z - S::mv_LastPosition(self).z);
        if (move == 5) {
            RunComment(w, dz);
            S::mf_AlertTime(self) = 1.0f;
            AI_tdst_Instance *point = ServedPoint();
            const bool keepsRunning = point && P::mi_PointKind(point) == 0 && P::mi_PointKeepRunning(point);
            // She drops to a walk below 6 m and starts running above it, so at exactly 6 she keeps
            // her present pace. A served point can ask for the run to go on.
            if (w < kRunFar && !keepsRunning) {
                move = WalkAction();
                S::mi_RunCommented(self) = 0;
            }
        } else if (w > kRunFar) {
            move = 5;
            S::mf_AlertTime(self) = 1.0f;
            RunComment(w, dz);
        } else {
            move = WalkAction();
            S::mi_RunCommented(self) = 0;
        }
    }
    // The dodge action is left to finish before a chosen move may replace it.
    if (current != kDodgeAction || AI_EvalFunc_ACTActionFinished_C(me)) AI_EvalFunc_ACTActionSet_C(me, move);
    return true;
}

void RunRate() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me();
    float &rate = S::mf_RunAnimRate(self);
    if (AI_EvalFunc_ACTCurrentActionGet_C(me) != 5 || !(S::mi_MoveFlags(self) & C_Run)) {
        // The reset makes the next run begin at 15 again. From there the rate climbs by 5 a
        // second, reaching its limit of 20 after one second.
        rate = kSlowRate;
        return;
    }
    AI_tdst_Instance *point = ServedPoint();
    int32_t crossing = 0;
    Talise_fn_IsCrossingAhead(me, &crossing);
    // Near a slow point or a crossing the rate falls back at once, without easing down.
    if ((point && P::mi_PointSlowApproach(point) == 1) || crossing || S::mi_PathCrossing(self))
        rate = kSlowRate;
    else
        rate = std::clamp(rate + kRateRise * AI_EvalFunc_TIMEGetDt_C(), kSlowRate, kFastRate);
    AI_EvalFunc_ANIPlayerRateSet_C(me, 0, rate);
}

// Works only while she stands off a ladder with no path, or is held by b, and isn't turning in
// place or dodging. Up to 75 degrees only the look direction changes; beyond that a turning action
// is started first.
void FaceHero(bool b) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me();
    const int32_t move = S::mi_MoveAction(self), current = AI_EvalFunc_ACTCurrentActionGet_C(me);
    if (!IsStanding(move) || S::mi_OnLadder(self) || IsTurnInPlace(current)) return;
    if ((S::mi_PathIndex(self) != -1 && !b) || current == kDodgeAction || current == 89) return;
    const Vec hero = Position(Hero()), here = S::mv_LastPosition(self);
    Vec f{hero.x - here.x, hero.y - here.y, hero.z - here.z};
    // The guard avoids a division by zero when the hero is at her own position.
    if (const float length = std::sqrt(Dot(f, f)); length > 0.0f) f = {f.x / length, f.y / length, f.z / length};
    const Vec j = FlatUnit(f), sight = S::mv_Sight(self);
    const float angle = AI_EvalFunc_MATHVecAngleAbs_C(&sight, &j);
    if (angle > kTurnLimit) {
        Vec cross{};
        AI_EvalFunc_MATHVecCross_C(&j, &sight, &cross);
        // The cross product's sign gives the side: with her sight along x and the hero along y,
        // its z is -1, which picks 102 or 107. The first pair belongs to standing action 1, the
        // second to the other standing actions.
        const int32_t turn = move == 1 ? (cross.z < 0.0f ? 102 : 103) : (cross.z < 0.0f ? 107 : 108);
        AI_EvalFunc_ACTActionSet_C(me, turn);
        AI_EvalFunc_ANIPlayerReset_C(me);
        // The channel weight grows with the angle, so a quarter turn gets 0.5 and a half turn the
        // full 1.
        AI_EvalFunc_ANIChannelWeightSet_C(me, 1, std::min(angle / kMovementPi, 1.0f));
        AI_EvalFunc_ANIPoseApply_C(me);
    }
    float h = f.z - 0.25f;
    const Vec raised{sight.x, sight.y, h};
    // Limits the look to 45 degrees. For a level unit sight the tangent equals the size of h, so
    // -1.15 becomes -1. Looking up never gets there, since h is then at most 0.75.
    if (const float a = AI_EvalFunc_MATHVecAngleAbs_C(&sight, &raised); a > kSteep) h /= std::tan(a);
    S::mv_LookAt(self) = {j.x, j.y, h};
}

void Turn() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me();
    const int32_t current = AI_EvalFunc_ACTCurrentActionGet_C(me);
    if (!S::mi_OnLadder(self) && (AI_EvalFunc_ACTActionFlagTest_C(me, 2) || IsStanding(current))) return;
    // Actions 1 to 4 turn slowly and the others four times as fast. A path index below 3, which
    // includes -1, doubles either rate, so 10 becomes 20 and a frame of 0.02 s covers 0.4 of the
    // way.
    float rate = current >= 1 && current <= 4 ? 2.5f : 10.0f;
    if (S::mi_PathIndex(self) < 3) rate *= 2.0f;
    const Vec wanted = S::mv_MoveDirection(self);
    if (IsZero(wanted)) return;
    Vec turned{};
    AI_EvalFunc_MATHVecSlerp_C(&S::mv_Sight(self), &wanted, AI_EvalFunc_TIMEGetDt_C() * rate, &turned);
    S::mv_Sight(self) = turned;
    Orient(turned);
}

// Blends from the sight stored at the dodge's start, not from the present one, so the turn is
// spread evenly over a third of a second. It comes after Turn in the frame, and its orientation
// therefore stands. The first frame past the end sets the exact direction and clears the pending
// flag.
void DodgeTurn() {
    AI_tdst_Instance *self = Self();
    if (AI_EvalFunc_ACTCurrentActionGet_C(Me()) != kDodgeAction || !S::mi_DodgePending(self)) return;
    const float t = (AI_EvalFunc_TIMEGet_C() - S::mf_DodgeStart(self)) / kDodgeTime;
    const Vec wanted = S::mv_MoveDirection(self), from = S::mv_DodgeFromSight(self);
    if (t > 1.0f && !IsZero(wanted)) {
        Orient(wanted);
        S::mi_DodgePending(self) = 0;
    } else if (!IsZero(wanted) && !IsZero(from)) {
        Vec between{};
        AI_EvalFunc_MATHVecSlerp_C(&from, &wanted, t, &between);
        Orient(between);
    }
}

void JoinOnHerOwn() {
    AI_tdst_Instance *self = Self();
    if (S::mi_JoinOnButton(self) && !AI_EvalFunc_INOButtonDown_C(0, 5)) return;
    // A served point with a priority above 199 keeps her out of a fight she would otherwise join.
    if (AI_tdst_Instance *point = ServedPoint(); point && P::mi_PointPriority(point) > 199) return;
    if (S::mi_HoldAfterArrival(self) || !S::mi_CombatEnabled(self) || S::mi_FarFromHero(self)) return;
    if (!S::mo_WatchedActor(self)) return;
    Talise_fn_JoinCombat(Me(), kMovementJoinAction);
}

} // namespace

int Talise_MovementTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me();
    HideHelpers();
    // The skip lasts one pass and comes after the helpers are hidden, so that happens even in a
    // skipped frame.
    if (S::mi_SkipFrame(self)) {
        S::mi_SkipFrame(self) = 0;
        return AIModel_C_TrackDone;
    }
    KeepDynamics();
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(me);
    const bool moving = action == 5 || action == 3 || action == 4 || action == kDodgeAction;
    // The ground is tested only when she moves, has the run flag or heads for an interaction. A
    // fall takes over before any path work is done.
    if (moving || (S::mi_MoveFlags(self) & C_Run) || S::mo_InteractionTarget(self)) {
        int32_t missing = 0;
        Talise_fn_IsGroundMissing(me, &missing);
        if (missing) {
            Talise_fn_StartSpecialMove(me, kFallAction, 0, 0, 0, 0, 0);
            return AIModel_C_TrackDone;
        }
    }
    if (S::mi_PathCrossing(self) && Traverses({Talise_fn_TryUseLadder})) return AIModel_C_TrackDone;
    bool b = false;
    AI_tdst_Instance *point = ServedPoint();
    // The point's wait comes ahead of arrival and path following, so both pause until it runs out;
    // b then keeps ChooseAction from replacing the standing action.
    if (point && P::mf_PointWait(point) > 0.0f) {
        StandStill();
        P::mf_PointWait(point) -= AI_EvalFunc_TIMEGetDt_C();
        b = true;
    } else if (S::mi_MoveFlags(self) & C_Arrived) {
        if (Arrived()) return AIModel_C_TrackDone;
    } else if (S::mi_PathIndex(self) == -1) {
        // Without a path but with a goal, planning is retried only in frames where both intervals
        // fall together, which keeps repeated failures cheap.
        if (AI_EvalFunc_AIEvery11Frames_C(me) && AI_EvalFunc_AIEvery5Frames_C(me) &&
            AIModel_ResolveRef(S::mo_Goal(self))) {
            PlanToGoal();
            Talise_fn_FollowPath(me, 0);
        }
    } else if (Follow(b)) {
        return AIModel_C_TrackDone;
    }
    WayAhead();
    if (!ChooseAction(b)) return AIModel_C_TrackDone;
    RunRate();
    FaceHero(b);
    Turn();
    if (Traverses({Talise_fn_TryClimbLedge})) return AIModel_C_TrackDone;
    int32_t climbed = 0;
    Talise_fn_TryClimbOver(me, &climbed, kClimbZone);
    if (climbed) return AIModel_C_TrackDone;
    DodgeTurn();
    // Read again because the steps above may have changed the action since the start of the frame.
    const int32_t now = AI_EvalFunc_ACTCurrentActionGet_C(me);
    Talise_fn_SetAttachedAction(me, now == 5 ? 9 : now == 4 ? 10 : 0);
    JoinOnHerOwn();
    return AIModel_C_TrackDone;
}

// Casts down at four points 0.2 m in front, behind and to either side of her. The answer stays 1
// unless one of them finds ground, so a single foothold is enough and ends the search.
void Talise_fn_IsGroundMissing(OBJ_tdst_GameObject *companion, int32_t *out) {
    if (Talise_IsAbsent(companion)) {
        *out = 0;
        return;
    }
    S::Procedure scope(companion);
    const Vec at = Position(companion);
    Vec sight{};
    AI_EvalFunc_OBJSightGet_C(companion, &sight);
    sight = FlatUnit(sight);
    const Vec z{0.0f, 0.0f, 1.0f};
    Vec side{};
    AI_EvalFunc_MATHVecCross_C(&z, &sight, &side);
    const Vec offsets[] = {sight, side, {-side.x, -side.y, 0.0f}, {-sight.x, -sight.y, 0.0f}};
    const Vec reach{0.0f, 0.0f, -2.0f};
    *out = 1;
    for (const Vec &o : offsets) {
        const Vec origin{at.x + 0.2f * o.x, at.y + 0.2f * o.y, at.z + 0.5f};
        if (!AI_EvalFunc_COLRayCast_C(companion, &origin, &reach, -1, 0, 0, 1)) continue;
        Vec hit{};
        AI_EvalFunc_COLRayHitPointGet_C(companion, &hit);
        // The rays start 0.5 above her and reach 1.5 below, but only ground less than 0.75 down
        // counts: with her at height 10, a hit at 9.5 holds her and one at 9.2 doesn't.
        if (hit.z > at.z - 0.75f) {
            *out = 0;
            return;
        }
    }
}

// Answers with an action, or -1 for none. A variant that is playing is returned until it finishes;
// the finishing pass gives -1, so she goes back to standing first.
void Talise_fn_PickIdleVariant(OBJ_tdst_GameObject *companion, int32_t *out) {
    if (Talise_IsAbsent(companion)) {
        *out = 0;
        return;
    }
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    const int32_t current = AI_EvalFunc_ACTCurrentActionGet_C(companion);
    *out = -1;
    if (IsIdleVariant(current)) {
        if (!AI_EvalFunc_ACTActionFinished_C(companion)) *out = current;
        return;
    }
    if (S::mf_StandTime(self) <= 20.0f) return;
    // Five equal bands: 0.1 picks 91, 0.5 picks 93, and 0.8 or more picks 105.
    const float r = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
    *out = r < 0.2f ? 91 : r < 0.4f ? 92 : r < 0.6f ? 93 : r < 0.8f ? 94 : 105;
    // Cleared with each pick, so another variant needs more than 20 seconds of standing again.
    S::mf_StandTime(self) = 0.0f;
}
