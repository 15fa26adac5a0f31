// Walling. The entry looks for a wall 2 m ahead (or 1.3 ahead and 1.2 to
// either side), steep (70 degrees from vertical) and not glanced at under 70
// degrees; head-on (within 30 degrees) the hero runs up it, else along it.
// A hang line less than 2.5 above forbids the run (he would only jump to
// it), and a head-on wall without a hang line must go on upward. The hero
// is oriented to the wall's foot and the walling track takes him: it needs
// the wall report and 2 s since the dust was stamped, else he bounces off
// into a fall. Running up he catches a hang line within 5.1 of his start or
// pushes off the top; sideways he follows the wall round corners of less
// than 60 degrees and leaves it into the air at sharper ones.
#include "logic/hero/VantorWalling.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/CameraRequests.h"
#include "logic/companion/Talise.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorHits.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorSwords.h"
#include "logic/hero/VantorZones.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

// Starts a run at a wall, keeps it going call by call and hands the hero to the fall, hang,
// airborne or movement code when it ends. Vantor_fn_GotoWallingEntry tests the wall, records the
// start position and the head-on flag, queues the orienting steps and sets state 1051.
// Vantor_trk_Walling then dispatches on i_BehaviourState, and the handlers write the next state. A
// hang search also leaves the hang action on the instance, where CatchHang reads it, so the two
// must follow each other with no other search between.
constexpr int Done = AIModel_C_TrackDone;
constexpr uint32_t kNoProbe = 0x40000000;
constexpr int32_t kWallReports = 128, kGroundReports = 64, kCeiling = 0x100000, kNoWalling = 0x10000,
                  kNoSideRun = 0x20000, kNoRun = 0x40000, kSlippery = 0x30000, kHangZone = 32;
constexpr int32_t kReach = 1051, kRunUp = 1052, kOverTop = 1054, kSideRun = 1056, kHangState = 1073,
                  kHangEntryState = 1071, kAirState = 1043;
constexpr int32_t kApproach = 47, kHeadOnEntry = 76, kRunUpAction = 77, kPushOff = 78, kHeadOnToHang = 82,
                  kHangFromRun = 83, kStraightBounce = 88, kDrop = 89, kLeftEntry = 91, kRightEntry = 92,
                  kSideRunA = 93, kSideRunB = 94, kSideEndA = 95, kSideEndB = 96, kFallRight = 97, kFallLeft = 98,
                  kLeftBounce = 101, kRightBounce = 102, kJumpOffA = 107, kJumpOffB = 108, kCornerContact = 217,
                  kBackFlip = 219, kFall = 59;
// Two kinds of limit stand together here. kHeadOn and kFacing are cosines, of 30 and 45 degrees,
// and kTurnedAway is the cosine of 95 degrees; they are compared with dot products of unit
// vectors. kSteep, kBounceAngle, kCorner and kQuarter are angles in radians: 70, 30, 60 and 90
// degrees.
constexpr float kStickFull = 0.9f, kSteep = 1.22171f, kHeadOn = 0.866025f, kFacing = 0.707107f,
                kSideTilt = 0.707107f, kSideSpeed = 6.0f, kDustWait = 2.0f, kNoHangBelow = 2.5f,
                kBounceAngle = 0.523599f, kCorner = 1.047198f, kTurnedAway = -0.087156f, kQuarter = 1.5708f;
constexpr uint32_t kHangLines = 0x4c1400;

// The order is that of the keys in the cache below; a new reference needs its key at the same
// place.
enum WallRef { R_Marker, R_Camera, R_Hang, R_Airborne, R_Walling, R_WallCount };
RefCache<R_WallCount> g_wallRefs(std::array<AIModel_tdst_Key, R_WallCount>{{{'(', 0xbb0000dd},
                                                                           {'(', 0xcc000403},
                                                                           {'\'', 0xbb000019},
                                                                           {'\'', 0xbb000016},
                                                                           {'\'', 0xbb00001c}}});

MATH_tdst_Vector Turned(const MATH_tdst_Vector &v, const MATH_tdst_Vector &axis, float angle) {
    MATH_tdst_Vector a = axis, out;
    AI_EvalFunc_MATHVecRotate_C(&v, &a, angle, &out);
    return out;
}

MATH_tdst_Vector ToWorld(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &local) {
    MATH_tdst_Vector out;
    AI_EvalFunc_MATHVecTransform_C(hero, &local, &out);
    return out;
}

MATH_tdst_Vector FlatUnit(const MATH_tdst_Vector &v) { return VectorOps::Unit(VectorOps::Flat(v)); }

// C_NoPosition in all three coordinates marks a failed search; a point that differs in just one of
// them counts as found.
bool Found(const MATH_tdst_Vector &p) { return p.x != C_NoPosition || p.y != C_NoPosition || p.z != C_NoPosition; }

// Clears the flag that ProbeOn sets, leaving the stored direction and length alone.
void ProbeOff(OBJ_tdst_GameObject *hero) { AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, int32_t(kNoProbe)); }

// Takes the wall's outward normal and stores its opposite, so the probe points into the wall.
// SideRun later renews only the direction as the wall bends; flag and length stay as set here.
void ProbeOn(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &n, float length) {
    AI_EvalFunc_DYNFlagsSetMask_C(hero, int32_t(kNoProbe), 0);
    const MATH_tdst_Vector probe = VectorOps::Scale(n, -1.0f);
    AI_EvalFunc_DYNVectorSet_C(hero, &probe);
    AI_EvalFunc_DYNParamSet_C(hero, length);
}

// A null direction keeps the present facing, so callers may pass the cross product or projection
// of parallel vectors.
void Face(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &direction) {
    if (!AI_EvalFunc_MATHVecIsNull_C(&direction)) AI_EvalFunc_OBJRotationSet_C(hero, &direction, &C_Up);
}

// The position is more than a fall's start: RunUp measures its 5.1 limit from this height and
// SideRun its 1.0 of lost height, so it has to be taken before the run begins.
void FallStart(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    const MATH_tdst_Vector at = Position(hero);
    S::v_BehaviourStartPos(self) = at;
    S::f_FallStartZ(self) = at.z;
}

// Off the wall: a fall (or a drop) with the action through the item transition.
void Fall(OBJ_tdst_GameObject *hero, int32_t action, int32_t item, int32_t value1, int32_t value2, int32_t flags) {
    Vantor_fn_SetBehaviour(hero, action, 0, 0, item, value1, value2, flags);
}

// Into the airborne track's wall-contact state with the action.
void Airborne(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, int32_t action) {
    AI_EvalFunc_ACTActionSet_C(hero, action);
    S::i_BehaviourMode(self) = 4;
    S::i_BehaviourState(self) = kAirState;
    AI_EvalFunc_AITrackCurChange_C(g_wallRefs.Function(R_Airborne));
    FallStart(hero, self);
    S::b_FallStarted(self) = 0;
}

// The hang caught from a wall run (state 1073): one 0.4 s step to the line's
// point less the hang offset, facing the wall.
void CatchHang(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, const MATH_tdst_Vector &h, const MATH_tdst_Vector &n) {
    // From here the orienting step moves the hero, so the wall probe goes off first.
    ProbeOff(hero);
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, kHangZone, 0);
    // The hang offset is kept in the hero's own axes and turned to world axes with his rotation at
    // this moment, before the step turns him to the wall.
    const MATH_tdst_Vector facing = VectorOps::Scale(n, -1.0f), target = Minus(h, ToWorld(hero, S::v_HangOffset(self)));
    // This is the action Vantor_fn_SetHangType chose for the line just found. It is valid only
    // because a successful hang search came right before.
    const int32_t action = S::i_HangAction1(self);
    // The number of steps is set before the step is filled in and started, and must agree with the
    // steps given: one here, index 0.
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &target, &facing, &C_Up, 0.4f, action, 0,
                                             g_wallRefs.Value(R_Hang), action);
    Vantor_fn_StartOrientToTarget(hero, 1, 1);
    const MATH_tdst_Vector raised{0.0f, 0.3f, 0.0f};
    Vantor_fn_StoreReferenceVectors(hero, &raised, 0.5f);
    S::b_ActionButtonLatch(self) = 0;
    S::i_PoleValue1136(self) = S::i_PoleValue1352(self) = 0;
    S::i_BehaviourMode(self) = 7;
    S::i_BehaviourState(self) = kHangState;
}

MATH_tdst_Vector HangAbove(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &from, MATH_tdst_Vector direction,
                           float height) {
    MATH_tdst_Vector h;
    Vantor_fn_FindHangPointAbove(hero, &h, &from, &direction, height);
    return h;
}

// The wall's probe along the sight: the first hit of up to three rays.
bool ProbeWall(OBJ_tdst_GameObject *hero, MATH_tdst_Vector &point, MATH_tdst_Vector &normal) {
    // All rays run 1 above the hero's position. The first goes 2 straight ahead. Only when it hits
    // nothing do the others start from its far end and run back and outwards, to points 1.3 ahead
    // and 1.2 to each side, which finds walls lying beside the path. On a miss point and normal
    // are left unset, so the caller must test the result.
    const MATH_tdst_Vector o = Plus(Position(hero), C_Up), sight = Sight(hero), tip = Plus(o, sight, 2.0f);
    const MATH_tdst_Vector reaches[3] = {VectorOps::Scale(sight, 2.0f),
                                         Minus(Plus(o, ToWorld(hero, {1.2f, -1.3f, 0.0f})), tip),
                                         Minus(Plus(o, ToWorld(hero, {-1.2f, -1.3f, 0.0f})), tip)};
    for (int i = 0; i < 3; ++i) {
        const MATH_tdst_Vector from = i == 0 ? o : tip;
        if (!WorldRayHits(hero, from, reaches[i])) continue;
        AI_EvalFunc_COLRayHitPointGet_C(hero, &point);
        AI_EvalFunc_COLRayHitNormalGet_C(hero, &normal);
        return true;
    }
    return false;
}

// State 1051: at the wall, the run starts, or the hero bounces off.
void ReachWall(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    // The orienting steps can end without contact, for instance at a wall that has moved on. Then
    // there is no normal to run by, and he falls.
    if (!AI_EvalFunc_COLReportExists_C(hero, kWallReports)) {
        ProbeOff(hero);
        S::b_ActionButtonLatch(self) = 0;
        Fall(hero, kFall, C_NoAction, 0, 0, 0);
        return;
    }
    S::i_BetweenSurface(self) = AI_EvalFunc_COLReportSurfaceByteGet_C(hero, kWallReports);
    const int32_t surface = AI_EvalFunc_COLReportSurfaceFlagsGet_C(hero, kWallReports);
    const MATH_tdst_Vector sight = Sight(hero);
    const float now = AI_EvalFunc_TIMEGet_C();
    if ((surface & kNoRun) || now - S::f_DustStartTime(self) < kDustWait) {
        S::b_ActionButtonLatch(self) = 0;
        ProbeOff(hero);
        MATH_tdst_Vector n;
        AI_EvalFunc_COLReportNormalAverage_C(hero, kWallReports, &n);
        const MATH_tdst_Vector away = VectorOps::Scale(FlatUnit(n), -1.0f);
        // The signed angle between the sight and the direction into the wall picks the bounce:
        // beyond 30 degrees one way the left one, beyond 30 the other way the right one, and the
        // straight one between. At 20 degrees he bounces straight.
        const float angle = AI_EvalFunc_MATHVecAngle_C(&sight, &away, &C_Up);
        Fall(hero, kFall, angle < -kBounceAngle ? kLeftBounce : angle > kBounceAngle ? kRightBounce : kStraightBounce,
             16, 0, 0);
        return;
    }
    // Attached so that the hero is carried along if the wall moves; the entry has detached him
    // from his former father unless b_KeepFather is set.
    if (OBJ_tdst_GameObject *wall = AI_EvalFunc_COLReportOtherGet_C(hero, kWallReports))
        AI_EvalFunc_OBJHierarchyAttach_C(hero, wall);
    const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNSpeedSet_C(hero, &still);
    // SideRun counts from this time before it lets a released button end the run.
    S::f_WallRunStartTime(self) = now;
    MATH_tdst_Vector n;
    if (!S::b_WallHeadOn(self)) {
        // For a run along the wall the average of the reports will do. A head-on run needs one
        // report that faces the sight, since in a corner the average would point between two
        // walls.
        AI_EvalFunc_COLReportNormalAverage_C(hero, kWallReports, &n);
    } else if (!AI_EvalFunc_COLReportFindByNormal_C(hero, kWallReports, &sight, kFacing, &n)) {
        S::b_ActionButtonLatch(self) = 0;
        AIModel_Trace("Vantor->trk_Walling : no wall report faces the run");
        Fall(hero, kFall, C_NoAction, 0, 0, 0);
        return;
    }
    n = FlatUnit(n);
    S::v_WallNormal(self) = n;
    // The zero vector tells SideRun that it is on its first call and must still align the hero
    // with the wall.
    S::v_WallNormalPrev(self) = {0.0f, 0.0f, 0.0f};
    ProbeOn(hero, n, 0.3f);
    const MATH_tdst_Vector away = VectorOps::Scale(n, -1.0f);
    // Decided afresh from the normal at contact, not from b_WallHeadOn. An entry begun head-on
    // turns into a side run if the wall met is more than 30 degrees off the sight.
    if (VectorOps::Dot(VectorOps::Scale(sight, -1.0f), n) <= kHeadOn) {
        const float side = AI_EvalFunc_MATHVecAngle_C(&n, &away, &C_Up) > 0.0f ? 1.0f : -1.0f;
        // The sight less its part along the normal leaves the direction along the wall.
        const MATH_tdst_Vector along = FlatUnit(Minus(sight, VectorOps::Scale(n, VectorOps::Dot(sight, n))));
        const MATH_tdst_Vector tilted = Turned(along, n, -side * kSideTilt);
        S::v_WallRunVelocity(self) = VectorOps::Scale(VectorOps::Unit(tilted), kSideSpeed);
        const MATH_tdst_Vector negSight = VectorOps::Scale(sight, -1.0f);
        AI_EvalFunc_ACTActionSet_C(hero, AI_EvalFunc_MATHVecAngle_C(&n, &negSight, &C_Up) > 0.0f ? kSideRunA : kSideRunB);
        S::i_BehaviourState(self) = kSideRun;
        return;
    }
    // Here the action already leads to a hang, so the hang track takes over directly, without a
    // search or an orienting step.
    if (S::i_CurrentAction(self) == kHeadOnToHang) {
        ProbeOff(hero);
        AI_EvalFunc_COLZoneFlagsSetMask_C(hero, kHangZone, 0);
        Face(hero, away);
        AI_EvalFunc_ACTActionSet_C(hero, kHangFromRun);
        S::b_ActionButtonLatch(self) = 0;
        S::i_BehaviourMode(self) = 7;
        S::i_BehaviourState(self) = kHangEntryState;
        S::i_PoleValue1136(self) = S::i_PoleValue1352(self) = 0;
        AI_EvalFunc_AITrackCurChange_C(g_wallRefs.Function(R_Hang));
        return;
    }
    // Looks up to 2.0 above a point 1 over his position. With a line in reach there is nothing to
    // run up, and he catches it at once.
    const MATH_tdst_Vector h = HangAbove(hero, Plus(Position(hero), C_Up), away, 2.0f);
    if (!Found(h)) {
        Face(hero, away);
        AI_EvalFunc_ACTActionSet_C(hero, kRunUpAction);
        S::i_BehaviourState(self) = kRunUp;
        return;
    }
    CatchHang(hero, self, h, n);
}

// State 1052: running up the wall.
void RunUp(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    const MATH_tdst_Vector probe{0.0f, -0.2f, 1.0f};
    // Fills line event list 0, the same list the hang search below fills anew. The automatic
    // action is therefore tried before that search.
    AI_EvalFunc_COLLineEvtTestLocal_C(hero, 0, &probe, 0.5f);
    int32_t auto_ = 0;
    Vantor_fn_TryAutoAction(hero, &auto_, 0);
    if (auto_) {
        S::b_ActionButtonLatch(self) = 0;
        return;
    }
    const MATH_tdst_Vector at = Position(hero), sight = Sight(hero);
    const MATH_tdst_Vector h = HangAbove(hero, Plus(at, C_Up), sight, 2.1f);
    // The limit counts from the start of the run, not from where he is now. With a start at 10.0 a
    // line at 15.0 is caught, but one at 15.2 is not, however near he has come to it.
    if (Found(h) && h.z - S::v_BehaviourStartPos(self).z < 5.1f) {
        CatchHang(hero, self, h, VectorOps::Scale(sight, -1.0f));
        return;
    }
    // Reached only for a line too far above the start to be caught. Once it is less than 1.2 above
    // him he pushes off instead. There is no return, so the drop and the jump below can still
    // replace this state in the same call.
    if (Found(h) && h.z - at.z < 1.2f) {
        ProbeOff(hero);
        AI_EvalFunc_ACTActionSet_C(hero, kPushOff);
        S::f_WallTopTime(self) = AI_EvalFunc_TIMEGet_C();
        S::i_BehaviourState(self) = kOverTop;
    }
    OBJ_tdst_GameObject *wall = WorldRayObject(hero, Plus(at, C_Up), sight);
    // The run lasts only while button 5 is held, a wall is still ahead, no ceiling is touched and
    // no reported surface forbids walling. If one of these fails he drops.
    if (!ButtonHeld(hero, 5) || !wall || AI_EvalFunc_COLReportExists_C(hero, kCeiling) ||
        (AI_EvalFunc_COLReportSurfaceFlagsGet_C(hero, 0xffff) & kNoWalling)) {
        S::b_ActionButtonLatch(self) = 0;
        Fall(hero, kDrop, C_NoAction, 0, 0, 0);
        return;
    }
    int32_t pressed = 0;
    Vantor_fn_bJoyButton(hero, &pressed, S::i_PadIndex(self), 0);
    if (pressed) {
        ProbeOff(hero);
        S::b_WallKickSide(self) = 0;
        Camera_fn_SetHeroRequest(g_wallRefs.Object(R_Camera), 2);
        S::b_ActionButtonLatch(self) = 0;
        // Airborne records a new fall start here, so the height of the fall counts from the flip
        // and not from the foot of the wall.
        Airborne(hero, self, kBackFlip);
        return;
    }
    if (AI_EvalFunc_ACTActionFinished_C(hero)) {
        ProbeOff(hero);
        AI_EvalFunc_ACTActionSet_C(hero, kPushOff);
        // The track's state 1054 measures its 0.2 s from this stamp, so it must be written
        // together with that state.
        S::f_WallTopTime(self) = AI_EvalFunc_TIMEGet_C();
        S::i_BehaviourState(self) = kOverTop;
    }
}

// Ends what a blow during the side run may have left going: the action player and the weapon's
// activation. Each way out of SideRun calls it, and so must a new one. It also runs whenever the
// player is idle.
void Tidy(OBJ_tdst_GameObject *hero) {
    AI_EvalFunc_ACTPlayerStop_C(hero, 0);
    Vantor_fn_SnapSword(hero, 0, 3);
    Vantor_fn_SetWeaponActivation(hero, 0, 0);
}

// State 1056: running along the wall.
void SideRun(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    if (AI_EvalFunc_ACTPlayerIsIdle_C(hero)) Tidy(hero);
    int32_t out = 0;
    Vantor_fn_TryAutoAction(hero, &out, -1);
    if (out) {
        Tidy(hero);
        return;
    }
    const int32_t action = S::i_CurrentAction(self);
    int32_t pressed = 0;
    Vantor_fn_bJoyButton(hero, &pressed, S::i_PadIndex(self), 2);
    // The blow is played on the action player while the run's own action goes on. It comes in two
    // forms, 99 for actions 93 and 95 and 100 for the rest, to match the side he runs on.
    if (pressed)
        AI_EvalFunc_ACTPlayerActionSet_C(hero, action == kSideRunA || action == kSideEndA ? 99 : 100);
    Vantor_fn_bCatchLedge(hero, &out);
    if (out) {
        Tidy(hero);
        ProbeOff(hero);
        return;
    }
    if (!AI_EvalFunc_COLReportExists_C(hero, kWallReports)) {
        S::b_ActionButtonLatch(self) = 0;
        Tidy(hero);
        // Turns him to the last sight kept from a straight stretch, so he leaves the wall's end in
        // the direction of the run.
        Face(hero, S::v_WallRunSight(self));
        ProbeOff(hero);
        Fall(hero, kFall, C_NoAction, 0, 0, 1);
        return;
    }
    MATH_tdst_Vector w;
    AI_EvalFunc_COLReportNormalAverage_C(hero, kWallReports, &w);
    w = FlatUnit(w);
    MATH_tdst_Vector sight = Sight(hero);
    // First call of the run. The facing is the wall's normal crossed with the vertical, whose sign
    // follows the side the wall is on, so he keeps running the way he came. For a normal of (1, 0,
    // 0) and s = 1 it is (0, -1, 0). Both stored normals are then taken from his new rotation, and
    // sight is read again for the tests below.
    if (AI_EvalFunc_MATHVecIsNull_C(&S::v_WallNormalPrev(self))) {
        const MATH_tdst_Vector negSight = VectorOps::Scale(sight, -1.0f);
        const float s = AI_EvalFunc_MATHVecAngle_C(&w, &negSight, &C_Up) < 0.0f ? -1.0f : 1.0f;
        MATH_tdst_Vector facing;
        const MATH_tdst_Vector vertical{0.0f, 0.0f, s};
        AI_EvalFunc_MATHVecCross_C(&w, &vertical, &facing);
        Face(hero, facing);
        S::v_WallNormalPrev(self) = S::v_WallNormal(self) = VectorOps::Scale(FirstAxis(hero), s);
        S::v_WallRunSight(self) = sight = Sight(hero);
    }
    const int32_t surface = AI_EvalFunc_COLReportSurfaceFlagsGet_C(hero, kWallReports);
    // Tested again on each call, since he may run onto another surface and the dust may be stamped
    // anew during the run.
    if ((surface & kNoRun) || AI_EvalFunc_TIMEGet_C() - S::f_DustStartTime(self) < kDustWait) {
        S::b_ActionButtonLatch(self) = 0;
        Tidy(hero);
        ProbeOff(hero);
        Fall(hero, kFall, kLeftBounce, 16, 0, 1);
        return;
    }
    // kSlippery holds the bits of both kNoWalling and kNoSideRun, so either one ends the run.
    if (surface & kSlippery) {
        S::b_ActionButtonLatch(self) = 0;
        Tidy(hero);
        ProbeOff(hero);
        Fall(hero, kFall, C_NoAction, 0, 0, 1);
        return;
    }
    // The sight points more than 5 degrees into the wall as last stored, so he no longer runs
    // along it. He is turned to lie along that wall, a quarter turn from its normal, with the
    // direction given by the action's side flag.
    if (VectorOps::Dot(sight, S::v_WallNormal(self)) < kTurnedAway) {
        Tidy(hero);
        Face(hero, Turned(S::v_WallNormal(self), C_Up, AI_EvalFunc_ACTActionFlagTest_C(hero, 2) ? -kQuarter : kQuarter));
        ProbeOff(hero);
        const MATH_tdst_Vector friction{1.0f, 1.0f, 0.0f};
        AI_EvalFunc_DYNForcesVec2Set_C(hero, &friction);
        Fall(hero, kFall, C_NoAction, 0, 0, 1);
        return;
    }
    // The reference sight and normal move on only while the wall is straight, that is, while its
    // normal is within about 0.8 degrees of the last call's. Through a bend they keep their values
    // from before it, which is what the corner test below needs.
    if (VectorOps::Dot(w, S::v_WallNormalPrev(self)) > 0.9999f) {
        S::v_WallRunSight(self) = sight;
        S::v_WallNormal(self) = w;
    }
    // Must come after the comparison above, which would otherwise compare the normal with itself.
    S::v_WallNormalPrev(self) = w;
    const MATH_tdst_Vector probe = VectorOps::Scale(w, -1.0f);
    AI_EvalFunc_DYNVectorSet_C(hero, &probe);
    MATH_tdst_Vector tangent;
    AI_EvalFunc_MATHVecCross_C(&C_Up, &w, &tangent);
    // The cross product gives one of two directions along the wall; the one that agrees with the
    // present velocity is taken, so he never turns back.
    if (VectorOps::Dot(tangent, S::v_WallRunVelocity(self)) < 0.0f) tangent = VectorOps::Scale(tangent, -1.0f);
    const MATH_tdst_Vector run = S::v_WallRunVelocity(self);
    const float turn = AI_EvalFunc_MATHVecAngle_C(&run, &tangent, &C_Up);
    // Turning about the vertical keeps both the speed and the climbing part of the velocity; only
    // its horizontal heading follows the wall.
    S::v_WallRunVelocity(self) = Turned(run, C_Up, turn);
    Face(hero, tangent);
    const MATH_tdst_Vector runSight = S::v_WallRunSight(self), newSight = Sight(hero);
    // Measured against the sight kept from before the bend, so the angle adds up over several
    // calls. A bend of 40 degrees is followed, but two of them with no straight call between make
    // 80 and take him off the wall, facing it, into the airborne track.
    if (std::fabs(AI_EvalFunc_MATHVecAngle_C(&runSight, &newSight, &C_Up)) > kCorner) {
        Tidy(hero);
        ProbeOff(hero);
        Face(hero, VectorOps::Scale(w, -1.0f));
        S::b_WallKickSide(self) = 1;
        Vantor_fn_SetAnimAndTrack(hero, g_wallRefs.Value(R_Airborne), kCornerContact, 4, kAirState);
        return;
    }
    const float now = AI_EvalFunc_TIMEGet_C();
    const bool finished = AI_EvalFunc_ACTActionFinished_C(hero) != 0;
    // The end action starts when the button latch is off, though not in the first 0.1 s, or when
    // the run action has played out. The action was read at the top, so an end action already
    // playing is not started again.
    if ((!S::b_ActionButtonLatch(self) && now - S::f_WallRunStartTime(self) >= 0.1f) ||
        ((action == kSideRunA || action == kSideRunB) && finished)) {
        if (action == kSideRunA) AI_EvalFunc_ACTActionSet_C(hero, kSideEndA);
        if (action == kSideRunB) AI_EvalFunc_ACTActionSet_C(hero, kSideEndB);
    }
    // Read again because the lines above may have just set the end action. For the same reason the
    // finish test below asks anew: the earlier answer was about the run action.
    const int32_t now_action = S::i_CurrentAction(self);
    // Sinking more than 1.0 below the start height ends the run even while its action still plays.
    if (S::v_BehaviourStartPos(self).z - Position(hero).z > 1.0f ||
        ((now_action == kSideEndA || now_action == kSideEndB) && AI_EvalFunc_ACTActionFinished_C(hero))) {
        Tidy(hero);
        ProbeOff(hero);
        Fall(hero, kFall, AI_EvalFunc_ACTActionFlagTest_C(hero, 2) ? kFallRight : kFallLeft, 16, 4, 1);
        return;
    }
    if (AI_EvalFunc_COLReportExists_C(hero, kGroundReports)) {
        Tidy(hero);
        Vantor_fn_StartModeBlend(hero, 1, 10.0f, 0.0f);
        Vantor_fn_bLandOnBeam(hero, &out);
        // A beam under him is tried first; plain movement takes over only when no beam accepted
        // the landing.
        if (!out) Vantor_fn_TransitionToMovement(hero, -1, C_NoAction, 0, 0);
        return;
    }
    Vantor_fn_bJoyButton(hero, &pressed, S::i_PadIndex(self), 0);
    if (!pressed) return;
    S::b_ActionButtonLatch(self) = 0;
    Tidy(hero);
    Camera_fn_SetHeroRequest(g_wallRefs.Object(R_Camera), 1);
    ProbeOff(hero);
    // Stays -1 if the action has neither side flag. He then goes into the airborne state with the
    // action he has, and only the trace tells of it.
    int32_t jump = -1;
    if (AI_EvalFunc_ACTActionFlagTest_C(hero, 2)) {
        jump = kJumpOffA;
        S::b_WallKickSide(self) = 1;
    } else if (AI_EvalFunc_ACTActionFlagTest_C(hero, 4)) {
        jump = kJumpOffB;
        S::b_WallKickSide(self) = 0;
    } else {
        AIModel_Trace("Vantor->trk_Walling : side run action without a side flag");
    }
    if (jump >= 0) AI_EvalFunc_ACTActionSet_C(hero, jump);
    S::i_BehaviourMode(self) = 4;
    S::i_BehaviourState(self) = kAirState;
    AI_EvalFunc_AITrackCurChange_C(g_wallRefs.Function(R_Airborne));
    FallStart(hero, self);
    S::b_FallStarted(self) = 0;
}

} // namespace

// Finds where a line crosses the upright plane through the point along the direction. The first
// line that passes is taken, not the nearest. The direction is normalised in the caller's own
// vector, and a zero one leaves the no-position result.
void Vantor_fn_FindHangPointAbove(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, const MATH_tdst_Vector *point,
                                  MATH_tdst_Vector *direction, float maxHeight) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    g_wallRefs.Refresh();
    *out = C_NoPositionVector;
    const float length = VectorOps::Length(*direction);
    if (length == 0.0f) return;
    *direction = VectorOps::Scale(*direction, 1.0f / length);
    // The test starts 0.2 behind the point, so a line right at the point isn't missed.
    const MATH_tdst_Vector d = *direction, f = *point, origin = Plus(f, d, -0.2f), height{0.0f, 0.0f, maxHeight};
    if (S::b_DebugDraw(self)) AIModel_Trace("Vantor->fn_FindHangPointAbove : test rectangle");
    if (!AI_EvalFunc_COLLineEvtTestRect_C(hero, 0, &origin, &d, &height)) return;
    const MATH_tdst_Vector sight = Sight(hero);
    MATH_tdst_Vector across;
    AI_EvalFunc_MATHVecCross_C(&d, &C_Up, &across);
    for (int32_t i = 0; i < AI_EvalFunc_COLLineEvtCountGet_C(0); ++i) {
        if (AI_EvalFunc_COLLineEvtTypeGet_C(0, i) != 1) continue;
        const uint32_t flags = Flags(0, i);
        // A line without one of the hang bits has to run against the sight to be considered; with
        // such a bit its direction doesn't matter.
        if (!(flags & kHangLines) && VectorOps::Dot(LineVector(0, i), sight) >= 0.0f) continue;
        // The first two kinds need exactly that flag, the others just one matching bit. Flags of
        // 0x40000 give 32, but 0x40001 fails that equality and gives 1 through its lowest bit.
        const int32_t type = flags == 0x40000 ? 32 : flags == 1024 ? 4 : (flags & 8195) ? 1 : (flags & 16396) ? 2 : 0;
        // Cleared first, so that after Vantor_fn_SetHangType a value still empty means this type
        // has no hang, and not that an earlier line's action was left over.
        S::i_HangAction1(self) = C_NoAction;
        Vantor_fn_SetHangType(hero, type);
        if (S::i_HangAction1(self) == C_NoAction) continue;
        const MATH_tdst_Vector a = End(0, i, 0), b = End(0, i, 1), ab = Minus(b, a);
        const float den = VectorOps::Dot(ab, across);
        if (den == 0.0f) continue;
        // The crossing as a share of the line from a to b. If a lies 0.5 to one side of the plane
        // and b 1.5 to the other, t is 0.5 / 2.0 = 0.25. Outside 0 to 1 the line ends before the
        // plane, and a zero den, skipped above, means it runs parallel to it.
        const float t = VectorOps::Dot(Minus(f, a), across) / den;
        if (t < 0.0f || t > 1.0f) continue;
        const MATH_tdst_Vector p = Plus(a, ab, t);
        if (p.z - f.z >= maxHeight || VectorOps::FlatDistance(p, f) > 3.0f) continue;
        if (OBJ_tdst_GameObject *marker = g_wallRefs.Object(R_Marker)) AI_EvalFunc_OBJPosSet_C(marker, &p);
        *out = p;
        return;
    }
}

// Sets up the whole run or leaves *out at 0. Several instance fields are written before the last
// tests, so a caller must go by *out and not by those fields.
void Vantor_fn_GotoWallingEntry(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    g_wallRefs.Refresh();
    *out = 0;
    if (S::f_StickAmount(self) < kStickFull) return;
    if (AI_EvalFunc_COLReportSurfaceFlagsGet_C(hero, kWallReports) & kNoWalling) return;
    const MATH_tdst_Vector sight = Sight(hero), at = Position(hero);
    S::v_WallEntrySight(self) = sight;
    MATH_tdst_Vector p, normal;
    if (!ProbeWall(hero, p, normal)) return;
    const MATH_tdst_Vector n = FlatUnit(normal), negSight = VectorOps::Scale(sight, -1.0f);
    // The angle is between the normal and up, so an upright wall has 90 degrees and passes, while
    // a slope whose normal is 60 degrees from up is refused.
    if (AI_EvalFunc_MATHVecAngle_C(&normal, &C_Up, nullptr) < kSteep) return;
    // Running straight at the wall gives 180 degrees and alongside it 90. Under 70 he is heading
    // away from it by more than 20 degrees, and there is no run.
    if (std::fabs(AI_EvalFunc_MATHVecAngle_C(&n, &sight, nullptr)) < kSteep) return;
    S::b_FallStarted(self) = 1;
    FallStart(hero, self);
    S::v_PendingTarget(self) = C_NoPositionVector;
    const int32_t surface = AI_EvalFunc_COLReportSurfaceFlagsGet_C(hero, 0xffff);
    const bool headOn = VectorOps::Dot(negSight, n) > kHeadOn;
    MATH_tdst_Vector target, facing;
    int32_t action;
    const MATH_tdst_Vector start = Plus(at, C_Up, 0.5f);
    if (headOn) {
        if (surface & kNoWalling) return;
        S::b_WallHeadOn(self) = 1;
        action = kHeadOnEntry;
        // The hit lies 1 above his position, so half a unit down brings the target level with
        // start. With a position at z 10 and a level sight, the hit is at 11 and both are at 10.5.
        // The 0.49 keeps him off the surface.
        target = Plus(Plus(p, n, 0.49f), C_Up, -0.5f);
        facing = VectorOps::Scale(n, -1.0f);
    } else {
        if (surface & kNoSideRun) return;
        S::b_WallHeadOn(self) = 0;
        action = AI_EvalFunc_MATHVecAngle_C(&n, &negSight, &C_Up) >= 0.0f ? kLeftEntry : kRightEntry;
        facing = FlatUnit(Minus(sight, VectorOps::Scale(n, VectorOps::Dot(sight, n))));
        MATH_tdst_Vector approach;
        Talise_fn_ComputeApproachPoint(hero, &approach, &start, &p, &n, &facing);
        // The target lies 1 farther along the wall than the approach point, facing being a unit
        // vector, and 0.49 out from it.
        target = Plus(Plus(facing, n, 0.49f), approach);
        S::f_WallEntryTime(self) = AI_EvalFunc_TIMEGet_C();
    }
    if (!S::b_KeepFather(self)) AI_EvalFunc_OBJHierarchyDetach_C(hero);
    const MATH_tdst_Vector h = HangAbove(hero, Plus(p, n, 0.5f), VectorOps::Scale(n, -1.0f), 5.0f);
    if (Found(h)) {
        if (h.z <= at.z) {
            char line[200];
            std::snprintf(line, sizeof line,
                          "Vantor->fn_GotoWallingEntry : HangPoint found is lower than current position. Bad "
                          "detection. Position : (%.3f, %.3f, %.3f)",
                          double(h.x), double(h.y), double(h.z));
            AIModel_Trace(line);
        }
        // Holds for side runs too. A line at or below his position, traced above, also ends here.
        if (h.z - at.z < kNoHangBelow) return;
    } else if (headOn) {
        const MATH_tdst_Vector base = Plus(p, n, 0.5f), into = VectorOps::Scale(n, -1.0f);
        const float raise[3] = {0.5f, 1.0f, 1.5f}, reach[3] = {1.0f, 1.3f, 1.6f};
        // All three rays must hit. Each starts 0.5 out from the wall, and the higher ones reach
        // farther, 1.0, 1.3 and 1.6, so a wall that leans back a little still passes while one
        // that ends too low does not.
        for (int i = 0; i < 3; ++i)
            if (!WorldRayHits(hero, Plus(base, C_Up, raise[i]), VectorOps::Scale(into, reach[i]))) return;
    }
    float t = 0.0f;
    Vantor_fn_fGetTimeToTravelAtSpeed(hero, &t, VectorOps::Length(Minus(target, start)), 7.0f);
    if (OBJ_tdst_GameObject *marker = g_wallRefs.Object(R_Marker)) AI_EvalFunc_OBJPosSet_C(marker, &target);
    const MATH_tdst_Vector speed = Speed(hero);
    const uint32_t walling = g_wallRefs.Value(R_Walling);
    // Nearly standing, he first turns on the spot for 0.1, with no target position, and then
    // moves. Already running he does both in one step, so he isn't held up. The step count has to
    // match the calls that follow it.
    if (VectorOps::Length(VectorOps::Flat(speed)) < 2.0f) {
        Vantor_fn_StartModeBlend(hero, 0, 10.0f, 0.0f);
        Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 2);
        Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &C_NoPositionVector, &facing, &C_Up, 0.1f, kApproach, 0,
                                                 walling, C_NoAction);
        Vantor_fn_TransitionToBhv_OrientToObject(hero, 1, &target, &facing, &C_Up, t, action, 1, walling, C_NoAction);
    } else {
        Vantor_fn_StartModeBlend(hero, 0, -1.0f, 0.0f);
        Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
        Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &target, &facing, &C_Up, t, action, 1, walling, C_NoAction);
    }
    // A short probe of 0.1 for the approach; ReachWall sets it again at 0.3 with the normal of the
    // actual contact.
    ProbeOn(hero, n, 0.1f);
    Vantor_fn_StartOrientToTarget(hero, 0, 0);
    S::i_BehaviourMode(self) = 5;
    S::i_BehaviourState(self) = kReach;
    Vantor_fn_PlayRandomReaction(hero, 0, 2.0f);
    *out = 1;
}

// Runs one handler per call and returns the continue code in every case; leaving the wall happens
// through the track changes inside the handlers. An instance that doesn't fit is not touched.
int Vantor_trk_Walling() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_wallRefs.Refresh();
    switch (S::i_BehaviourState(self)) {
    case kReach: ReachWall(hero, self); break;
    case kRunUp: RunUp(hero, self); break;
    case kOverTop:
        // The push-off gets 0.2 s before the fall takes over, and nothing else is tested in that
        // time.
        if (AI_EvalFunc_TIMEGet_C() - S::f_WallTopTime(self) >= 0.2f) {
            S::b_ActionButtonLatch(self) = 0;
            Fall(hero, kPushOff, C_NoAction, 0, 0, 0);
        }
        break;
    case kSideRun: SideRun(hero, self); break;
    default: break;
    }
    return Done;
}
