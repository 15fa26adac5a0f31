// Small tracks that bridge the hero's behaviours: a 0.25 s dash, a stumble
// that ends in a fall or back on the feet, the recovery after an edge step
// (a hang from the edge, a landing on a balance line or moving on), the step
// from standing onto a beam or a balance line, the blend that places the
// two hand objects, the snap onto a column and the run resumed after an
// action; the side landing probe, the button-3 hold and release, the landing
// on a balance line and the end of a scripted walk. Two debug tracks: the free flight through the level (no
// collision response until button 10) and the display of the four probe points.
#include <array>
#include <cmath>
#include <cstdio>

#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/ActorManager.h"
#include "engine/OBJects/OBJorient.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorSwords.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorShortTracks.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

using namespace Vantor;

namespace {

// Each track here returns this on every path, in progress or over, so the value does not tell a
// caller that a move has ended; a phase ends by changing the track, the behaviour or the state
// words.
constexpr int Done = AIModel_C_TrackDone;
// The mask setters take the bits to set first and the bits to clear second. kBodyZones (1 + 2 +
// 16) is cleared when the hero steps onto a beam or balance line and set again when he resumes
// movement.
constexpr int32_t kShortTracksWallReports = 128, kGroundReports = 64, kBodyZones = 19, kHangZoneFlag = 32;
// kStepLines is kBeamLines and kBalanceLines together (0x80400 + 0xa), so one search finds either
// kind of line and the flags of the line found then decide which step is taken.
constexpr uint32_t kNoGroundProbe = 0x40000000, kStepLines = 0x8040a, kBeamLines = 0x80400, kBalanceLines = 10;
// kHeadOn is the cosine of 40 degrees, while kStepCone (about 80 degrees) and kQuarterPi (45
// degrees) are angles in radians to compare with the result of Angle.
constexpr float kHeadOn = 0.766044f, kStepCone = 1.39624f, kQuarterPi = 0.785398f;

// Not built: the button-3 copy's template, no rule given: the hero copies an object named by an archive key that
// no text gives. The key is 0, which no level binds: no copy is made.
constexpr uint32_t kButton3Template = 0;

// The order must match the key list of g_refs below, since these values index it; a new entry
// needs its key at the same place.
enum Ref { R_Movement, R_Hang, R_BeamWalk, R_BalanceWalk, R_ColumnClimb, R_Combat, R_Button3Template, R_Count };
// The tracks call Refresh before they read from this cache. ShortTracksOneStep does not refresh it
// and relies on its caller having done so.
RefCache<R_Count> g_refs(std::array<AIModel_tdst_Key, R_Count>{{{'\'', 0xbb000013},
                                                                 {'\'', 0xbb000019},
                                                                 {'\'', Vantor_C_BeamWalkKey},
                                                                 {'\'', Vantor_C_BalanceWalkKey},
                                                                 {'\'', 0x057cc848},
                                                                 {'\'', 0x057ccb4d},
                                                                 {'(', kButton3Template}}});
// A step and a distance in world units for the column snap, and an angle of about 135 degrees in
// radians for ResumeRun.
constexpr float kColumnStep = 0.5f, kColumnReach = 0.55f, kTurnBack = 2.356155f;

// The unsigned angle in radians, from 0 to pi; the inputs need not be unit vectors. A zero vector
// gives 0, which callers read as perfectly aligned. The cosine is clamped because rounding can
// push it just past 1 or -1, where acos would return NaN.
float Angle(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    const float n = std::sqrt(VectorOps::Dot(a, a) * VectorOps::Dot(b, b));
    if (n == 0.0f) return 0.0f;
    const float c = VectorOps::Dot(a, b) / n;
    return std::acos(c < -1.0f ? -1.0f : c > 1.0f ? 1.0f : c);
}
// Runs a transition of a single step: the count is set to 1, slot 0 is filled with the target, the
// action and the track to follow, and the orientation is started last, once the slot it works from
// is complete.
void ShortTracksOneStep(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &at, const MATH_tdst_Vector &facing, float time,
             int32_t action, int ref, int32_t finalAction, int32_t start) {
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &at, &facing, &C_Up, time, action, 0, g_refs.Value(ref),
                                             finalAction);
    Vantor_fn_StartOrientToTarget(hero, start, start);
}
void BackToMovement(OBJ_tdst_GameObject *hero) { Vantor_fn_TransitionToMovement(hero, 0, C_NoAction, 0, 0); }

} // namespace

// The wall test comes before the clock, so a wall met on the very frame the 0.25 s run out is
// still offered to the ledge attempt. f_DashTime must hold the time the dash began.
int Vantor_trk_ShortDash() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_refs.Refresh();
    MATH_tdst_Vector normal;
    if (AI_EvalFunc_COLReportFindByNormal_C(hero, kShortTracksWallReports, &S::v_TargetSight(self), kHeadOn, &normal)) {
        int32_t acted = 0;
        Vantor_fn_bTryLedgeAtWall(hero, &acted, 0x40101);
        // When the ledge attempt has acted, it has chosen what comes next; going back to movement
        // then would override that choice.
        if (!acted) BackToMovement(hero);
        return Done;
    }
    if (AI_EvalFunc_TIMEElapsed_C(S::f_DashTime(self), 0.25f)) {
        BackToMovement(hero);
        return Done;
    }
    // The speed is written again on each frame of the dash. It is 5 times the vector, so its size
    // is 5 only while v_TargetSight has unit length.
    const MATH_tdst_Vector &d = S::v_TargetSight(self);
    const MATH_tdst_Vector speed{5.0f * d.x, 5.0f * d.y, 5.0f * d.z};
    AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
    return Done;
}

// Works on the current action frame by frame: 385 slides towards the orientation target and 388 is
// pinned in place. What follows is chosen once the action has finished.
int Vantor_trk_Stumble() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    if (action == 385) Vantor_fn_SlideToOrientTarget(hero, 2.0f);
    if (action == 388) {
        const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
        AI_EvalFunc_DYNSpeedSet_C(hero, &still);
    }
    if (!AI_EvalFunc_ACTActionFinished_C(hero)) return Done;
    // Sets the hero's up axis back to the world's before either outcome, so that neither the fall
    // nor the walk starts tilted.
    AI_EvalFunc_OBJBankingSet_C(hero, &C_Up);
    if (!AI_EvalFunc_COLReportExists_C(hero, kGroundReports)) {
        Vantor_fn_SetBehaviour(hero, 399, 0, 0, C_NoAction, 0, 0, 1);
        // ShortDash takes its direction from this same slot, so the fall leaves no old direction
        // in it.
        S::v_TargetSight(self) = {0.0f, 0.0f, 0.0f};
        return Done;
    }
    int32_t acted = 0;
    // The line edge gets the first chance; plain movement is the fallback when it reports that it
    // did nothing.
    Vantor_fn_bStumbleOffLineEdge(hero, &acted);
    if (!acted) BackToMovement(hero);
    return Done;
}

// Two requests, set before this track runs, choose the outcome: beam is tested first, then hang,
// and with neither the hero moves on. The turn and the slide run on each frame while the action
// plays, the outcome once it has finished.
int Vantor_trk_EdgeRecovery() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_refs.Refresh();
    // A share of the remaining way per frame, not of the whole: at 60 frames a second it is 10 /
    // 60, about 0.17, so the turn and the slide start fast and ease out.
    const float rate = 10.0f * AI_EvalFunc_TIMEGetDt_C();
    const bool hang = S::b_EdgeHangRequest(self) != 0, beam = S::b_EdgeBeamRequest(self) != 0;
    if (hang || beam) {
        const MATH_tdst_Vector sight = Sight(hero), &start = S::v_BlendStartSight(self);
        // The goal is the reverse of the sight stored at the start. It stays fixed while the
        // hero's own sight changes each frame, so the turn settles at a half turn instead of
        // chasing itself.
        const MATH_tdst_Vector back{-start.x, -start.y, -start.z};
        MATH_tdst_Vector turned;
        AI_EvalFunc_MATHVecBlend_C(&sight, &back, rate, &turned);
        AI_EvalFunc_OBJRotationSet_C(hero, &turned, &C_Up);
    }
    const MATH_tdst_Vector position = Position(hero);
    // For the first 0.2 s the hero is drawn over the edge target in x and y. The target takes his
    // current z, so this blend leaves his height alone.
    if (hang && !AI_EvalFunc_TIMEElapsed_C(S::f_EdgeStartTime(self), 0.2f)) {
        const MATH_tdst_Vector target{S::v_EdgeTarget(self).x, S::v_EdgeTarget(self).y, position.z};
        MATH_tdst_Vector moved;
        AI_EvalFunc_MATHVecBlend_C(&position, &target, rate, &moved);
        AI_EvalFunc_OBJPosSet_C(hero, &moved);
    }
    if (!AI_EvalFunc_ACTActionFinished_C(hero)) return Done;
    if (beam) {
        Vantor_fn_FlushPendingAction(hero, 437);
        AI_EvalFunc_DYNFlagsSetMask_C(hero, kNoGroundProbe, 0);
        int32_t landed = 0;
        Vantor_fn_bLandOnBeam(hero, &landed);
        // Cleared whatever the landing reports, so the request is served once.
        S::b_EdgeBeamRequest(self) = 0;
        return Done;
    }
    if (hang) {
        S::b_EdgeHangRequest(self) = 0;
        // The ray starts one sight length ahead of the hero, who has been turning to the reverse
        // of his starting sight, and reaches 3.5 down.
        const MATH_tdst_Vector from = Plus(Position(hero), Sight(hero)), down{0.0f, 0.0f, -3.5f};
        if (WorldRayHits(hero, from, down)) {
            MATH_tdst_Vector hit, normal;
            AI_EvalFunc_COLRayHitPointGet_C(hero, &hit);
            AI_EvalFunc_COLRayHitNormalGet_C(hero, &normal);
            // Ground that is near or flat enough rules out the hang. A hit 1.0 below does so at
            // any slope; a hit 2.0 below does so with a normal tilted 30 degrees (0.52 < 0.785)
            // but not with one tilted 60 (1.05). With no hit within 3.5 the hang goes ahead.
            if (from.z - hit.z < 1.5f || Angle(normal, C_Up) < kQuarterPi) {
                Vantor_fn_SetBehaviour(hero, 59, 0, 0, C_NoAction, 0, 0, 0);
                return Done;
            }
        }
        // The hang is entered by hand, so its type, zone flag, action, track, mode and state are
        // set here together; a change to one has to be matched in the others.
        Vantor_fn_SetHangType(hero, 32);
        AI_EvalFunc_COLZoneFlagsSetMask_C(hero, kHangZoneFlag, 0);
        AI_EvalFunc_ACTActionSet_C(hero, 372);
        AI_EvalFunc_AITrackCurChange_C(g_refs.Function(R_Hang));
        S::i_PoleValue1136(self) = 0;
        S::i_PoleValue1352(self) = 0;
        S::i_BehaviourMode(self) = 7;
        S::i_BehaviourState(self) = 1073;
        return Done;
    }
    int32_t forward = 0;
    Vantor_fn_bStickForward(hero, &forward, 2.2f, C_StickDeadZone, 0);
    S::i_MoveItem(self) = C_NoAction;
    // A stick that does not point forward is passed on as 0, so the move is picked as if the stick
    // were at rest. The result lands in i_LandingMove, which indexes the action table below, so
    // this call has to come first.
    Vantor_fn_iGetMovementActionBasedOnJoy(hero, &S::i_LandingMove(self), forward ? S::f_StickAmount(self) : 0.0f);
    S::i_MoveValue912(self) = 0.0f;
    // Stored before the mode blend starts, from the sight the hero has now.
    S::v_BlendStartSight(self) = Sight(hero);
    S::i_MoveValue1196(self) = 0.0f;
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, kBodyZones, 0);
    AI_EvalFunc_DYNFlagsSetMask_C(hero, kNoGroundProbe, 0);
    Vantor_fn_SetAnimAndTrack(hero, g_refs.Value(R_Movement),
                              S::ai_MoveActions(self, S::i_LandingMove(self), S::i_MoveStyle(self)), 3, 1031);
    Vantor_fn_StartModeBlend(hero, 1, 10.0f, 0.5f);
    return Done;
}

// Collects the lines near the hero, takes the nearest of a usable kind, points it away from him
// and starts the matching step if he faces along it. Each early return leaves him standing, and
// the test is made anew on the next run.
int Vantor_trk_EnterBeamOrLedge() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_refs.Refresh();
    if (S::f_StickAmount(self) < C_StickDeadZone) return Done;
    const MATH_tdst_Vector centre{0.0f, 0.0f, 0.0f};
    // Fills line set 0 with what lies within 0.8 of the hero. The calls below refer to lines by
    // their index in this set, so it must not be refilled before the last of them.
    AI_EvalFunc_COLLineEvtTestLocal_C(hero, 0, &centre, 0.8f);
    if (AI_EvalFunc_COLLineEvtCountGet_C(0) == 0) return Done;
    const MATH_tdst_Vector position = Position(hero), sight = Sight(hero);
    const int32_t line = AI_EvalFunc_COLLineEvtNearestGet_C(0, &position, 1, int32_t(kStepLines));
    // A negative index means that lines are near but none carries the wanted flags.
    if (line < 0) return Done;
    const uint32_t flags = uint32_t(AI_EvalFunc_COLLineEvtFlagsGet_C(0, line));
    MATH_tdst_Vector p0, p1;
    AI_EvalFunc_COLLineEvtPointGet_C(0, line, 0, &p0);
    AI_EvalFunc_COLLineEvtPointGet_C(0, line, 1, &p1);
    const MATH_tdst_Vector d0 = Minus(p0, position), d1 = Minus(p1, position);
    // Makes p0 the end nearer to the hero, so u runs from him along the line. With ends 3.0 and
    // 0.4 away the two are swapped, and the balance step below then aims at the end 0.4 away.
    if (VectorOps::Dot(d1, d1) < VectorOps::Dot(d0, d0)) std::swap(p0, p1);
    MATH_tdst_Vector u = Minus(p1, p0);
    const float length = std::sqrt(VectorOps::Dot(u, u));
    // A line whose ends coincide has no direction, and the division below would fail.
    if (length == 0.0f) return Done;
    u = {u.x / length, u.y / length, u.z / length};
    // The hero must face within about 80 degrees of the line's direction. Written as a negated
    // "less than", the test also turns away a NaN angle.
    if (!(Angle(u, sight) < kStepCone)) return Done;
    const float now = AI_EvalFunc_TIMEGet_C();
    // Beams are tested first, so a line that carries both kinds of flag is taken as a beam.
    if (flags & kBeamLines) {
        MATH_tdst_Vector target;
        // A beam is joined at a point along the segment, worked out from the hero's position with
        // a 0.75 inset; a balance line is joined at its near end p0.
        AI_EvalFunc_MATHSegClosestPointInset_C(&position, &p0, &p1, 0.75f, &target);
        S::f_IdleTime(self) = now;
        // The same action is passed below as the transition's final one; keep the two equal.
        S::i_LandingMove(self) = 323;
        AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0, kBodyZones);
        AI_EvalFunc_COLZoneFlagsSetMask_C(hero, kHangZoneFlag, 0);
        ShortTracksOneStep(hero, target, u, 0.7f, 328, R_BeamWalk, 323, 1);
        Vantor_fn_PlayRandomReactionTimed(hero, 3, 1, 3.0f);
        S::i_BehaviourMode(self) = 15;
        S::i_BehaviourState(self) = 1501;
        return Done;
    }
    if (!(flags & kBalanceLines)) return Done;
    MATH_tdst_Vector up, across, axis = C_Up;
    AI_EvalFunc_COLLineEvtUpGet_C(0, line, &up);
    // Turns the line's own vector a quarter turn about the vertical to tell which side the hero
    // faces. A vector (1, 0, 0) gives across (0, 1, 0): sight (0.6, 0.8, 0) has dot 0.8 and takes
    // 198 and 202, sight (0.6, -0.8, 0) takes 197 and 203. A dot of exactly 0 falls to the second
    // pair.
    AI_EvalFunc_MATHVecRotate_C(&up, &axis, 1.5708f, &across);
    const bool right = VectorOps::Dot(sight, across) > 0.0f;
    S::i_LandingMove(self) = right ? 198 : 197;
    S::f_IdleTime(self) = now;
    S::i_BehaviourMode(self) = 8;
    S::i_BehaviourState(self) = 1081;
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0, kBodyZones);
    ShortTracksOneStep(hero, p0, u, 0.6f, right ? 202 : 203, R_BalanceWalk, C_NoAction, 0);
    Vantor_fn_PlayRandomReactionTimed(hero, 4, 1, 3.0f);
    return Done;
}

// Both hands share one blend weight but have their own slots. Mode 0 eases a hand from its stored
// start back to where it already is; any other mode turns it to the wall and puts it at a stored
// point.
int Vantor_trk_HandBlend() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    float &blend = S::f_HandBlend(self);
    // Moves on by rate times frame time and stops at exactly 1, the value that the tests below
    // take as finished.
    if (blend < 1.0f) blend = std::fmin(blend + S::f_HandBlendRate(self) * AI_EvalFunc_TIMEGetDt_C(), 1.0f);
    const MATH_tdst_Vector at = Position(hero), sight = Sight(hero);
    // The members are references, so the write to now at the end of the loop goes straight into
    // the hero's slots.
    struct Hand {
        OBJ_tdst_GameObject *object;
        const MATH_tdst_Vector &start, &offset, &wallNormal;
        MATH_tdst_Vector &now;
    } hands[2] = {
        {AIModel_ResolveRef(S::o_HandA(self)), S::v_HandAStartOffset(self), S::v_HandAOffset(self),
         S::v_HandAWallNormal(self), S::v_HandAOffsetNow(self)},
        {AIModel_ResolveRef(S::o_HandB(self)), S::v_HandBStartOffset(self), S::v_HandBOffset(self),
         S::v_HandBWallNormal(self), S::v_HandBOffsetNow(self)},
    };
    for (Hand &hand : hands) {
        if (!hand.object) continue;
        const MATH_tdst_Vector handAt = Position(hand.object);
        MATH_tdst_Vector target;
        bool place = true;
        if (S::i_HandMode(self) == 0) {
            // At weight 1 the blend would give the hand's own current position, so the write is
            // dropped and the hand is left where it is.
            place = blend < 1.0f;
            MATH_tdst_Vector offset;
            const MATH_tdst_Vector current = Minus(handAt, at);
            AI_EvalFunc_MATHVecBlend_C(&hand.start, &current, blend, &offset);
            target = Plus(at, offset);
        } else {
            // Into the wall, with z dropped so that the hand turns about the vertical only.
            const MATH_tdst_Vector facing{-hand.wallNormal.x, -hand.wallNormal.y, 0.0f};
            // The difference is not wrapped and need not be: headings of -170 and 170 degrees give
            // -340, which is the same rotation as 20.
            float turn = std::atan2(facing.y, facing.x) - std::atan2(sight.y, sight.x);
            MATH_tdst_Vector turned, up = C_Up;
            AI_EvalFunc_MATHVecRotate_C(&sight, &up, turn, &turned);
            AI_EvalFunc_OBJRotationSet_C(hand.object, &turned, &C_Up);
            // Here offset.x and offset.y are used directly as a world position, unlike the offsets
            // from the hero in mode 0. The height adds how far the hand is above the hero:
            // offset.z 10, hand at 11.2, hero at 10 and f_HandsDisabled 0 give 11.2716. That last
            // slot acts as a height to take off.
            target = {hand.offset.x, hand.offset.y,
                      hand.offset.z + handAt.z - at.z + 0.0716f - S::f_HandsDisabled(self)};
            if (blend < 1.0f) {
                // The start is kept relative to the hero, so it is moved to world space before it
                // is blended with a world target.
                const MATH_tdst_Vector from = Plus(at, hand.start);
                MATH_tdst_Vector blended;
                AI_EvalFunc_MATHVecBlend_C(&from, &target, blend, &blended);
                target = blended;
            }
        }
        if (place) AI_EvalFunc_OBJPosSet_C(hand.object, &target);
        // Read back from the object, so it is right for a hand that was not moved as well.
        hand.now = Minus(Position(hand.object), at);
    }
    return Done;
}

// Works in two phases: while the grab plays, the hero is eased to a stepped height on the column;
// when it has finished he is set exactly in place and the climb track takes over.
int Vantor_bhv_ColumnSnap() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_refs.Refresh();
    OBJ_tdst_GameObject *column = AIModel_ResolveRef(S::mo_LinkObject(self));
    if (!column) {
        AIModel_Trace("Vantor->bhv_ColumnSnap : no column to snap to.");
        return Done;
    }
    const MATH_tdst_Vector base = Position(column), position = Position(hero);
    if (!AI_EvalFunc_ACTActionFinished_C(hero)) {
        const MATH_tdst_Vector relative = Minus(position, base);
        MATH_tdst_Vector local, snapped, up;
        // The height is rounded in the column's own frame, so the steps run along its axis even
        // when it leans; the result is then turned back and added to the base.
        AI_EvalFunc_MATHVecToLocal_C(column, &relative, &local);
        local.z = AI_EvalFunc_MATHRoundTo_C(local.z, kColumnStep);
        AI_EvalFunc_MATHVecTransform_C(column, &local, &snapped);
        const MATH_tdst_Vector target = Plus(base, snapped);
        MATH_tdst_Vector moved;
        AI_EvalFunc_MATHVecBlend_C(&position, &target, 10.0f * AI_EvalFunc_TIMEGetDt_C(), &moved);
        AI_EvalFunc_OBJPosSet_C(hero, &moved);
        // The hero's foot on the column's axis, through its position along its up axis.
        AI_EvalFunc_MATHVecTransform_C(column, &C_Up, &up);
        // Projects the eased position, not the target, onto the axis. With the base at the origin,
        // a vertical axis and moved at (0.55, 0, 1.3), the foot is (0, 0, 1.3) and the offset
        // (-0.55, 0, 0).
        const MATH_tdst_Vector foot = Plus(base, up, VectorOps::Dot(Minus(moved, base), up));
        const MATH_tdst_Vector offset = Minus(foot, moved);
        Vantor_fn_SetTargetOffset(hero, &offset);
        return Done;
    }
    // A point kColumnReach ahead of the hero should lie on the axis, so its distance from the base
    // serves as his height up the column. A length has no sign: the height is taken as upward from
    // the base.
    const MATH_tdst_Vector sight = Sight(hero), reach = Minus(Plus(position, sight, kColumnReach), base);
    MATH_tdst_Vector up;
    AI_EvalFunc_MATHVecTransform_C(hero, &C_Up, &up);
    const float height = AI_EvalFunc_MATHRoundTo_C(std::sqrt(VectorOps::Dot(reach, reach)), kColumnStep);
    // Steps back from the axis against the sight and then up. With the base at the origin, sight
    // (0, 1, 0) and height 1.5, the hero ends at (0, -0.55, 1.5), facing the column.
    const MATH_tdst_Vector at = Plus(Plus(base, sight, -kColumnReach), up, height);
    AI_EvalFunc_OBJPosSet_C(hero, &at);
    AI_EvalFunc_ACTActionSetEx_C(hero, 285, 311, 80, 10);
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(R_ColumnClimb));
    return Done;
}

// Waits for the current action, then sets the movement words and the track together, so that the
// movement track starts in a running state.
int Vantor_bhv_ResumeRun() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_refs.Refresh();
    if (!AI_EvalFunc_ACTActionFinished_C(hero)) return Done;
    // The signed angle: a stick far back to the other side resumes without the turn.
    const bool ahead = S::mf_StickAngle(self) < kTurnBack;
    const MATH_tdst_Vector sight = Sight(hero);
    // The turned case stores the reversed sight to go with action 163; the hero's own rotation is
    // not touched here.
    S::mv_Sight(self) = ahead ? sight : VectorOps::Scale(sight, -1.0f);
    AI_EvalFunc_ACTActionSetEx_C(hero, 4, uint16_t(ahead ? 162 : 163), 0, 0);
    S::mi_PrevMoveClass(self) = 2;
    S::mi_MoveClass(self) = 2;
    // The run builds up from zero instead of from the speed held before the action.
    S::mf_SmoothedSpeed(self) = 0.0f;
    S::mi_BhvClass(self) = 3;
    S::mi_BhvId(self) = 1031;
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(R_Movement));
    return Done;
}

namespace {

// Free move: 5 m/s per unit of stick past the dead zone, across and up;
// button 5 triples it, button 7 multiplies it by ten.
constexpr float kFreeSpeed = 5.0f, kFreeFast = 3.0f, kFreeFaster = 10.0f;
constexpr int32_t kFreeFastButton = 5, kFreeFasterButton = 7, kFreeLeaveButton = 10;
// kBodyAndHitZones is kBodyZones plus the bit 4.
constexpr int32_t kBodyAndHitZones = 23, kAllInstanceFlags = 255, kZoneFlagsOn = 68, kZoneFlagsOff = 512;
constexpr uint32_t kFreeNoGroundProbe = 0x40000000;
constexpr int32_t kCameraBack = 114, kActiveActors = 0, kStanding = 1031;

// Indexes the key list below, so the two must keep the same order.
enum FreeRef { R_FreeCamera, R_FreeActorManager, R_FreeMovement, R_FreeCount };
RefCache<R_FreeCount> g_freeRefs(std::array<AIModel_tdst_Key, R_FreeCount>{
    {{'(', 0xcc000403}, {'(', 0x080003b6}, {'\'', 0xbb000013}}});

// Any value other than 0 counts as pressed.
bool FreeButton(OBJ_tdst_GameObject *hero, int32_t pad, int32_t button) {
    int32_t out = 0;
    Vantor_fn_iJoyButtonValue(hero, &out, pad, button);
    return out != 0;
}

// Back to walking: the zones, collision and dynamics the free flight turned
// off, the camera told, the hero listed among the active actors again.
void LeaveFreeMove(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    // The same value as C_NoAction.
    S::i_MoveItem(self) = -2;
    S::i_LandingMove(self) = 0;
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, kBodyAndHitZones, 0);
    AI_EvalFunc_COLInstanceFlags_C(hero, kAllInstanceFlags, 0);
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, kZoneFlagsOn, kZoneFlagsOff);
    const MATH_tdst_Vector none{0.0f, 0.0f, 0.0f}, down{0.0f, 0.0f, -1.0f};
    // Forces and speed are zeroed so that the flight's speed, which can be far above a run, does
    // not carry over into walking.
    AI_EvalFunc_DYNForcesVec2Set_C(hero, &none);
    AI_EvalFunc_DYNSpeedSet_C(hero, &none);
    AI_EvalFunc_DYNFlagsSetMask_C(hero, int32_t(kFreeNoGroundProbe), 0);
    AI_EvalFunc_DYNVectorSet_C(hero, &down);
    // Without a camera the message is skipped and the rest of the return to walking still takes
    // place.
    if (OBJ_tdst_GameObject *camera = g_freeRefs.Object(R_FreeCamera)) {
        AI_tdst_Message message{};
        // The camera itself is named as sender; the hero travels in the second reference.
        message.st_Sender.ul_Word = AIModel_Ref(camera);
        message.st_Second.ul_Word = AIModel_Ref(hero);
        message.i_Int1 = 1;
        message.i_Id = kCameraBack;
        AI_EvalFunc_MSGSend_C(camera, &message);
    }
    Actor_Manager_AddActor(g_freeRefs.Object(R_FreeActorManager), kActiveActors, hero);
    Vantor_fn_SetAnimAndTrack(hero, g_freeRefs.Value(R_FreeMovement), 1, 3, kStanding);
}

} // namespace

// Writes the whole speed again each frame from a zero start, so the hero stops as soon as the
// sticks are let go.
int Vantor_trk_FreeMove() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_freeRefs.Refresh();
    const int32_t pad = S::i_PadIndex(self);
    MATH_tdst_Vector v{0.0f, 0.0f, 0.0f}, stick2{0.0f, 0.0f, 0.0f};
    if (S::b_ControlsEnabled(self)) AI_EvalFunc_INOStick2Get_C(pad, &stick2);
    const float amount = S::f_StickAmount(self);
    if (amount > C_StickDeadZone) {
        MATH_tdst_Vector h;
        Vantor_fn_GetStickDirection(hero, &h);
        AI_EvalFunc_OBJRotationSet_C(hero, &h, &C_Up);
        // Rescales the stick so that speed rises from 0 at the edge of the dead zone: 0.25 gives
        // 0, 0.625 gives 2.5 and a full stick 5.
        v = VectorOps::Scale(h, (amount - C_StickDeadZone) / (1.0f - C_StickDeadZone) * kFreeSpeed);
    }
    // The vertical speed is not rescaled, so it sets in at about 1.25 just past the dead zone.
    if (std::fabs(stick2.y) > C_StickDeadZone) v.z = kFreeSpeed * stick2.y;
    // Both factors cover the climb as well and they multiply: with both buttons a full stick gives
    // 5 x 3 x 10 = 150.
    if (FreeButton(hero, pad, kFreeFastButton)) v = VectorOps::Scale(v, kFreeFast);
    if (FreeButton(hero, pad, kFreeFasterButton)) v = VectorOps::Scale(v, kFreeFaster);
    AI_EvalFunc_DYNSpeedSet_C(hero, &v);
    int32_t leave = 0;
    // The flag is still set on the first frame, so a press of the leave button on that frame is
    // ignored; it is cleared below and the button counts from the next frame.
    if (!S::b_FreeMoveEntered(self)) Vantor_fn_bJoyButton(hero, &leave, pad, kFreeLeaveButton);
    if (leave) {
        LeaveFreeMove(hero, self);
        return Done;
    }
    S::b_FreeMoveEntered(self) = 0;
    return Done;
}

// The points lie at the four stored distances along the sight, one unit above the hero's position.
// The second vector in the traced text is a fixed part of the format, not a measured value.
int Vantor_trk_ProbeDisplay() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    const MATH_tdst_Vector from = Plus(Position(hero), C_Up), sight = Sight(hero);
    for (const float distance : {S::f_ProbeDist1(self), S::f_ProbeDist2(self), S::f_ProbeDist3(self),
                                 S::f_ProbeDist4(self)}) {
        const MATH_tdst_Vector p = Plus(from, sight, distance);
        if (!S::b_DebugDraw(self)) continue;
        char line[128];
        std::snprintf(line, sizeof line, "Vantor->trk_ProbeDisplay : probe (%.3f, %.3f, %.3f) (0.000, 0.000, -1.200)",
                      double(p.x), double(p.y), double(p.z));
        AIModel_Trace(line);
    }
    return Done;
}

namespace {

constexpr int32_t kLandingFirst = 206, kLandingPlain = 207, kLandingAlt = 208, kBalanceStand = 197;
constexpr uint32_t kBalanceNoGroundProbe = 0x40000000;
constexpr int32_t kWalkSheathe = 0x10, kStand = 1;
constexpr float kSideAhead = 0.5f, kSideDrop = 1.5f;
constexpr int32_t kButton3 = 3, kButton3Held = 1141, kButton3Spent = 1142, kButton3Plain = 1106;
constexpr int32_t kButton3Blow = 450, kButton3Burst = 458, kBurstCost = 2;
constexpr float kButton3Charge = 0.7f, kButton3CopyAfter = 0.35f, kBurstScale = 3.0f;

} // namespace

// Feels its way with three rays, each starting where the one before ended: across, ahead, then
// down. For a hero at the origin facing (0, 1, 0) with first axis (1, 0, 0) and the stick left,
// the start goes (0, 0, 1), (-1, 0, 1), (-1, 0.5, 1), and the last ray reaches down to z -0.5.
int Vantor_bhv_SideLandingProbe() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    // Cleared first, so that each early return below leaves the zero vector as the answer for no
    // landing.
    S::mv_SideLandingPoint(self) = {0.0f, 0.0f, 0.0f};
    MATH_tdst_Vector up, first;
    OBJ_GetBankingAxis(hero, &up);
    OBJ_GetFirstAxis(hero, &first);
    MATH_tdst_Vector start = Plus(Position(hero), VectorOps::Unit(up));
    // A stick at exactly 0 counts as the positive side.
    const float side = S::mv_StickRaw(self).x < 0.0f ? -1.0f : 1.0f;
    MATH_tdst_Vector across{side * first.x, side * first.y, 0.0f};
    AI_EvalFunc_MATHVecHorizNormalize_C(&across);
    if (WorldRayHits(hero, start, across)) return Done;
    start = Plus(start, across);
    MATH_tdst_Vector ahead = Sight(hero);
    ahead.z = 0.0f;
    AI_EvalFunc_MATHVecHorizNormalize_C(&ahead);
    ahead = VectorOps::Scale(ahead, kSideAhead);
    if (WorldRayHits(hero, start, ahead)) return Done;
    start = Plus(start, ahead);
    OBJ_tdst_GameObject *ground = WorldRayObject(hero, start, {0.0f, 0.0f, -kSideDrop});
    if (!ground || ground == AIModel_ResolveRef(S::mo_LinkObject(self))) return Done;
    // Reads the hit of the last ray cast, so no other ray may be cast between the downward one and
    // this line.
    AI_EvalFunc_COLRayHitPointGet_C(hero, &S::mv_SideLandingPoint(self));
    return Done;
}

// The behaviour id tells the two phases apart: the held id waits for a block or a release, and any
// other id waits for the delay after the burst.
int Vantor_bhv_Button3Action() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_refs.Refresh();
    // One slot times both phases: it is compared with the charge time while the button is held,
    // then set anew at the burst to time the delay that follows.
    float &stamp = S::mf_Button3Time(self);
    if (S::mi_BhvId(self) == kButton3Held) {
        int32_t out = 0;
        // The block attack is tried before the release is read, so it wins when both fall on the
        // same frame.
        Vantor_fn_bTryBlockAttack(hero, &out);
        if (out) {
            AI_EvalFunc_AITrackCurChange_C(g_refs.Function(R_Combat));
            return Done;
        }
        Vantor_fn_bJoyButtonReleased(hero, &out, S::mi_PadIndex(self), kButton3);
        if (!out) return Done;
        if (AI_EvalFunc_TIMEElapsed_C(stamp, kButton3Charge)) {
            // The cost is taken only when at least 2 are there, which keeps the count from going
            // below zero: 3 becomes 1, and 1 stays 1. The burst itself does not depend on it.
            if (S::mi_Vell(self) > 1) S::mi_Vell(self) -= kBurstCost;
            if (OBJ_tdst_GameObject *weapon = AIModel_ResolveRef(S::mo_SecondWeapon(self))) {
                const MATH_tdst_Vector scale{kBurstScale, kBurstScale, kBurstScale};
                OBJ_SetScaleAndUpdate(weapon, &scale);
            }
            stamp = AI_EvalFunc_TIMEGet_C();
            AI_EvalFunc_ACTActionSet_C(hero, kButton3Burst);
            // The track stays the same; the new id alone sends the next run past the held branch.
            S::mi_BhvId(self) = kButton3Spent;
        } else {
            S::mi_BhvId(self) = kButton3Plain;
            AI_EvalFunc_ACTActionSet_C(hero, kButton3Blow);
            AI_EvalFunc_AITrackCurChange_C(g_refs.Function(R_Combat));
        }
        return Done;
    }
    if (!AI_EvalFunc_TIMEElapsed_C(stamp, kButton3CopyAfter)) return Done;
    const MATH_tdst_Vector offset{-0.35f, -0.92f, 0.0f};
    MATH_tdst_Vector at;
    AI_EvalFunc_MATHPointToGlobal_C(hero, &offset, &at);
    if (OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(g_refs.Object(R_Button3Template), &at, hero))
        AI_EvalFunc_OBJWorldReset_C(copy);
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(R_Combat));
    return Done;
}

// Runs through up to two actions: when 206 ends, a second one is started and the track waits
// again; when that one ends, the lines below hand the hero to the balance walk.
int Vantor_bhv_BalanceLanding() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_refs.Refresh();
    if (!AI_EvalFunc_ACTActionFinished_C(hero)) return Done;
    if (AI_EvalFunc_ACTCurrentActionGet_C(hero) == kLandingFirst) {
        AI_EvalFunc_ACTActionSet_C(hero, S::mb_BalanceLandAlt(self) ? kLandingAlt : kLandingPlain);
        // The choice holds for one landing, so it is used up here.
        S::mb_BalanceLandAlt(self) = 0;
        return Done;
    }
    Vantor_fn_StartModeBlend(hero, 1, -1.0f, 0.0f);
    AI_EvalFunc_DYNFlagsSetMask_C(hero, int32_t(kBalanceNoGroundProbe), 0);
    AI_EvalFunc_ACTActionSet_C(hero, kBalanceStand);
    Vantor_fn_PlayRandomReactionTimed(hero, 4, 0, 3.0f);
    // The downward query starts half a unit above the hero and 0.2 ahead of him, not at his feet.
    const MATH_tdst_Vector probe = Plus(Plus(Position(hero), {0.0f, 0.0f, 0.5f}), Sight(hero), 0.2f);
    Vantor_fn_QueryDownward(hero, &probe, 1);
    const MATH_tdst_Vector at = Position(hero);
    Vantor_fn_LandingDust(hero, &at, 1.5f);
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(R_BalanceWalk));
    return Done;
}

// Ends without naming a next track or state: it leaves the hero standing with zero speed and
// clears the current track.
int Vantor_bhv_EndScriptedWalk() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    S::mb_MoveToActive(self) = 0;
    S::mb_MoveToDone(self) = 1;
    // ColumnSnap and SideLandingProbe read this same slot, so no old object is left for them.
    S::mo_LinkObject(self) = 0;
    if (S::mi_MoveToFlags(self) & kWalkSheathe) {
        // The animation player is stopped before the sword is snapped over, and the standing
        // action is set after both.
        AI_EvalFunc_ACTPlayerStop_C(hero, 0);
        Vantor_fn_SnapSword(hero, 0, 3);
    }
    S::mi_PrevMoveClass(self) = 0;
    S::mi_MoveClass(self) = 0;
    AI_EvalFunc_ACTActionSet_C(hero, kStand);
    const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNSpeedSet_C(hero, &still);
    AI_EvalFunc_AITrackCurClear_C();
    return Done;
}
