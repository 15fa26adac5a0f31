// The hero taking an edge from the ground: the edge entry at his feet (a drop
// into a hang, a stop at the brink, a step onto a beam or a balance line,
// each carried by one orientation step) and the climb onto a ledge before
// him (a climb action chosen and weighted by the ledge's height). Both
// refuse without writing anything but the markers (and the sword of a wall
// top whose rays were free).
#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/companion/Talise.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorSwords.h"
#include "logic/hero/VantorZones.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

constexpr int32_t kSegment = 1;
// kEdgeLines has neither bit of kBeamLines, so a beam is not found as an edge to hang from and is
// reached only through BeamOrBalance. The balance bits 0x0a are in both masks.
constexpr uint32_t kEdgeLines = 0x43e00f, kNoLandingLines = 0x1000a, kBeamOrBalance = 0x8040a, kBeamLines = 0x80400,
                   kBalanceLines = 0x0a, kLowHangLines = 0x3, kRunEndHigh = 0x38000, kWallTop = 0x40000;
constexpr int32_t kBalanceClass = 8, kHangClass = 7, kHangState = 1073, kBeamClass = 15, kBeamState = 1501,
                  kBalanceState = 1081, kClimbState = 1033;
constexpr int32_t kWalk = 1, kRun = 2, kPlainHang = 115, kRunningHang = 116, kBalanceHang = 201, kStopAtEdge = 20;
constexpr int32_t kBeamStep = 328, kBeamEnd = 323, kSheathe = 437, kLowClimb = 366, kHighClimb = 367;
constexpr float kHalfPi = 1.5707964f, kEightyDegrees = 1.39624f;
constexpr float kWalkDrop = 3.1f, kRunDrop = 8.75f, kNoDrop = 100.0f, kRefusedDrop = 10.0f;

constexpr uint32_t kHangTrack = 0xbb000019, kBeamWalkTrack = Vantor_C_BeamWalkKey, kBalanceWalkTrack = Vantor_C_BalanceWalkKey,
                   kClimbUpTrack = Vantor_RowKey(389), kApproachWallTrack = 0x33000f20, kMarker = 0xbb0000dd;

// Each enumerator is the index of its key in the array below, so the two lists must keep the same
// order, with R_Count last.
enum Ref { R_Hang, R_BeamWalk, R_BalanceWalk, R_ClimbUp, R_ApproachWall, R_Marker, R_Registry, R_Count };
RefCache<R_Count> g_refs(std::array<AIModel_tdst_Key, R_Count>{{{'\'', kHangTrack},
                                                                 {'\'', kBeamWalkTrack},
                                                                 {'\'', kBalanceWalkTrack},
                                                                 {'\'', kClimbUpTrack},
                                                                 {'\'', kApproachWallTrack},
                                                                 {'(', kMarker},
                                                                 {'(', AIModel_C_Key_IOListManager}}});

// A vertical or zero vector comes back as zero, since there is no direction left to normalise;
// callers must allow for that.
MATH_tdst_Vector Horizontal(MATH_tdst_Vector v) {
    v.z = 0.0f;
    if (!AI_EvalFunc_MATHVecIsNull_C(&v)) AI_EvalFunc_MATHVecHorizNormalize_C(&v);
    return v;
}
// The axis is taken by value because the rotation wants a pointer it may write through, and
// callers pass constants such as C_Up.
MATH_tdst_Vector EdgesTurned(const MATH_tdst_Vector &v, MATH_tdst_Vector axis, float angle) {
    MATH_tdst_Vector out;
    AI_EvalFunc_MATHVecRotate_C(&v, &axis, angle, &out);
    return out;
}

// Step 5 of the edge entry: how deep the drop below the point past the edge is.
float DropDepth(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &position, const MATH_tdst_Vector &edge,
                const MATH_tdst_Vector &past) {
    // The ray starts half a unit above the point and is 10.5 long, so it finds ground down to 10
    // below it. No hit means no ground within that depth.
    const MATH_tdst_Vector down{0.0f, 0.0f, -10.5f};
    if (!WorldRayHits(hero, Plus(past, C_Up, 0.5f), down)) return kNoDrop;
    MATH_tdst_Vector normal, ground;
    AI_EvalFunc_COLRayHitNormalGet_C(hero, &normal);
    AI_EvalFunc_COLRayHitPointGet_C(hero, &ground);
    // A normal whose upward part is under 0.707 is ground steeper than 45 degrees; it and surface
    // flag 0x100 both give the fixed depth of 10 in place of the measured one.
    if (VectorOps::Dot(normal, C_Up) < 0.707107f || (AI_EvalFunc_COLReportSurfaceFlagsGet_C(hero, 0xffff) & 0x100))
        return kRefusedDrop;
    if (edge.z - ground.z > 2.5f) {
        // A balance line or beam under the drop is a landing the hang must not skip.
        const float low = ground.z - position.z;
        // A box in the hero's own axes around the height of the ground that was hit: 1 ahead, 0.4
        // to each side and 1 tall. It fills event list 1, because list 0 still holds the edge the
        // caller goes on to use.
        const MATH_tdst_Vector a{-0.4f, -1.0f, low - 0.5f}, b{0.4f, 0.0f, low + 0.5f};
        AI_EvalFunc_COLLineEvtTestBoxLocal_C(hero, 1, &a, &b);
        if (AI_EvalFunc_COLLineEvtNearestGet_C(1, &ground, kSegment, int32_t(kNoLandingLines)) >= 0) return kRefusedDrop;
    }
    // The depth is measured from the edge and not from the hero's position, which can differ by a
    // little.
    return edge.z - ground.z;
}

// Step 9 of the edge entry: onto a beam or a balance line; 1 when started.
int32_t BeamOrBalance(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    // Needs a real push on the stick, and a hero who is not on a balance line already.
    if (S::mi_BhvClass(self) == kBalanceClass || S::mf_StickRawMagnitude(self) < C_StickDeadZone) return 0;
    const MATH_tdst_Vector position = Position(hero), sight = Sight(hero);
    // Reads event list 0 as the edge entry filled it, so it must run before another query replaces
    // that list.
    const int32_t b = AI_EvalFunc_COLLineEvtNearestGet_C(0, &position, kSegment, int32_t(kBeamOrBalance));
    if (b < 0) return 0;
    const MATH_tdst_Vector away = Minus(End(0, b, 0), position);
    // The ends are read after this call and not before, since it may change which of them comes
    // first; d and the target e0 below both rest on that order.
    AI_EvalFunc_COLLineEvtOrientSet_C(0, b, &away);
    const MATH_tdst_Vector e0 = End(0, b, 0), e1 = End(0, b, 1);
    MATH_tdst_Vector d = Minus(e1, e0);
    AI_EvalFunc_MATHVecNormalize_C(&d, &d);
    const uint32_t flags = uint32_t(AI_EvalFunc_COLLineEvtFlagsGet_C(0, b));
    const float angle = AI_EvalFunc_MATHVecAngleAbs_C(&sight, &d);
    const float now = AI_EvalFunc_TIMEGet_C();
    if (flags & kBeamLines) {
        // He must look within 80 degrees of the way the beam runs from e0 to e1. Written as a
        // negated test, it also refuses an angle that is not a number.
        if (!(angle < kEightyDegrees)) return 0;
        MATH_tdst_Vector target;
        // On a beam he goes to the nearest point, kept 0.75 from the ends. On a balance line,
        // further down, he goes to the end e0 instead.
        AI_EvalFunc_MATHSegClosestPointInset_C(&position, &e0, &e1, 0.75f, &target);
        S::mf_IdleStartTime(self) = now;
        S::mi_MoveClass(self) = kBeamEnd;
        AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, 32);
        Vantor_fn_SheatheSword(hero, kSheathe);
        Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
        Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &target, &d, &C_Up, 0.7f, kBeamStep, 0,
                                                 g_refs.Value(R_BeamWalk), kBeamEnd);
        Vantor_fn_StartOrientToTarget(hero, 1, 1);
        Vantor_fn_PlayRandomReactionTimed(hero, 3, 1, 3.0f);
        S::mi_BhvClass(self) = kBeamClass;
        S::mi_BhvId(self) = kBeamState;
        return 1;
    }
    if (!(flags & kBalanceLines) || !(angle < kEightyDegrees)) return 0;
    // The line's vector turned a quarter about the vertical tells which way he looks across it: a
    // positive dot gives action 202 with move class 198, otherwise 203 with 197. The two must be
    // changed together.
    const MATH_tdst_Vector across = EdgesTurned(LineVector(0, b), C_Up, kHalfPi);
    const bool right = VectorOps::Dot(sight, across) > 0.0f;
    const int32_t action = right ? 202 : 203;
    S::mi_MoveClass(self) = right ? 198 : 197;
    S::mf_IdleStartTime(self) = now;
    S::mi_BhvClass(self) = kBalanceClass;
    S::mi_BhvId(self) = kBalanceState;
    Vantor_fn_SheatheSword(hero, kSheathe);
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &e0, &d, &C_Up, 0.6f, action, 0, g_refs.Value(R_BalanceWalk),
                                             C_NoAction);
    Vantor_fn_StartOrientToTarget(hero, 0, 0);
    Vantor_fn_PlayRandomReactionTimed(hero, 4, 1, 3.0f);
    return 1;
}

// Steps 7 and 8 of the edge entry: the hang set up and carried by one orientation step onto P.
void StartHang(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, int32_t line, const MATH_tdst_Vector &closest,
               const MATH_tdst_Vector &out, int32_t action) {
    const uint32_t flags = uint32_t(AI_EvalFunc_COLLineEvtFlagsGet_C(0, line));
    // Read here because the behaviour class is overwritten at the end of this method.
    const bool balance = S::mi_BhvClass(self) == kBalanceClass;
    S::mb_WeaponDrawn(self) = 0;
    AI_EvalFunc_ACTPlayerStop_C(hero, 0);
    Vantor_fn_SnapSword(hero, 0, 3);
    Vantor_fn_StartModeBlend(hero, 0, 0.0f, 0.0f);
    OBJ_tdst_GameObject *father = AI_EvalFunc_OBJFatherGet_C(hero);
    // Detaches him from a parent that carries flag 32, so the step below does not start while he
    // hangs on it in the hierarchy.
    if (father && AI_EvalFunc_OBJFlagsTest_C(father, 32)) AI_EvalFunc_OBJHierarchyDetach_C(hero);
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, 32);
    AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, 0x40000000);
    if (!balance) {
        // Turns him right round on the spot, since he came up looking out over the edge and the
        // hang looks back at it. On a balance line this is left out.
        const MATH_tdst_Vector back = VectorOps::Scale(Sight(hero), -1.0f);
        AI_EvalFunc_OBJRotationSet_C(hero, &back, &C_Up);
    }
    // Must come before the hang offset and the entry end action are read below, as nothing else in
    // this method sets them.
    Vantor_fn_SetHangActions(hero, (flags & kLowHangLines) ? 1 : 2);
    const MATH_tdst_Vector e0 = End(0, line, 0), e1 = End(0, line, 1);
    MATH_tdst_Vector on;
    AI_EvalFunc_MATHSegClosestPointInset_C(&closest, &e0, &e1, 0.5f, &on);
    // Where the hands hold the line: the body by the hang offset (y back, z up) from it, facing -out.
    const MATH_tdst_Vector &offset = S::mv_HangOffset(self);
    // With an offset of (0, -0.5, 1.4) he is placed half a unit out from the edge and 1.4 under
    // it.
    const MATH_tdst_Vector place = Plus(Plus(on, out, -offset.y), C_Up, -offset.z), facing = VectorOps::Scale(out, -1.0f);
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    if (action == kRunningHang) {
        Vantor_fn_NotifyGlobalActor(hero, 353, nullptr);
        // The high kinds are tested first, so a line with both a kRunEndHigh bit and bit 0x1 ends
        // in 163 and not in 132.
        const int32_t end = (flags & kRunEndHigh) ? 163 : (flags & 0x1) ? 132 : 162;
        Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &place, &facing, &C_Up, 0.266f, kRunningHang, 0,
                                                 g_refs.Value(R_Hang), end);
    } else {
        // The step lasts as long as the action itself, so he arrives as the animation ends. The
        // running hang has a fixed 0.266 instead.
        Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &place, &facing, &C_Up,
                                                 AI_EvalFunc_ACTActionDurationGet_C(hero, action), action, 0,
                                                 g_refs.Value(R_Hang), S::mi_HangEntryEndAction(self));
    }
    Vantor_fn_StartOrientToTarget(hero, 1, 1);
    const MATH_tdst_Vector reference{0.0f, 0.3f, 0.0f};
    Vantor_fn_StoreReferenceVectors(hero, &reference, 0.5f);
    S::mf_EdgeDropTime(self) = AI_EvalFunc_TIMEGet_C();
    S::mi_ShimmyDir(self) = 0;
    S::mb_HangReady(self) = 0;
    S::mi_BhvClass(self) = kHangClass;
    S::mi_BhvId(self) = kHangState;
}

// Step 6 of the climb: the four clearance rays over a wall top; true when all are free.
bool WallTopFree(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &x, const MATH_tdst_Vector &v,
                 const MATH_tdst_Vector &along) {
    // Turning v about the edge gives the direction for the approach point, and turning it about
    // the vertical gives the sideways one the rays are spread along.
    const MATH_tdst_Vector top = EdgesTurned(v, along, kHalfPi), side = EdgesTurned(v, C_Up, kHalfPi);
    const MATH_tdst_Vector reach = VectorOps::Scale(v, 1.2f);
    // Four parallel rays, 0.55 and 0.18 to each side. Each starts half a unit back along v, 0.2
    // up, and is 1.2 long, so it reaches 0.7 past its point. The first hit ends the test.
    for (float s : {0.55f, -0.55f, 0.18f, -0.18f}) {
        const MATH_tdst_Vector p = Plus(x, side, s);
        MATH_tdst_Vector onTop;
        Talise_fn_ComputeApproachPoint(hero, &onTop, &p, &x, &top, &C_Up);
        if (WorldRayHits(hero, Plus(Plus(onTop, v, -0.5f), C_Up, 0.2f), reach)) return false;
    }
    return true;
}

} // namespace

void Vantor_fn_bTryEdgeEntry(OBJ_tdst_GameObject *hero, int32_t *out, int32_t force) {
    S::Procedure scope(hero);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    const MATH_tdst_Vector position = Position(hero), sight = Sight(hero), origin{0.0f, 0.0f, 0.0f};
    // Fills event list 0 within 0.7 of his position; everything below that takes a line index
    // relies on this list staying as it is.
    AI_EvalFunc_COLLineEvtTestLocal_C(hero, 0, &origin, 0.7f);
    const int32_t line = AI_EvalFunc_COLLineEvtNearestGet_C(0, &position, kSegment, int32_t(kEdgeLines));
    MATH_tdst_Vector closest{};
    if (line >= 0) AI_EvalFunc_COLLineEvtClosestPointGet_C(0, line, &position, &closest);
    const MATH_tdst_Vector gap = Minus(closest, position);
    // The edge must be within 0.15 unless forced. With no line found the gap is measured to a zero
    // point and means nothing, so the line test has to stand first.
    const bool near = line >= 0 && (force || std::sqrt(VectorOps::Dot(gap, gap)) < 0.15f);
    const bool balance = S::mi_BhvClass(self) == kBalanceClass;
    MATH_tdst_Vector o = near ? Horizontal(LineVector(0, line)) : origin;
    // On a balance line the outward direction is reversed for the angle test and for the point
    // past the edge, and is turned back before the hang starts.
    if (balance) o = VectorOps::Scale(o, -1.0f);
    // He must look out over the edge, within 90 degrees. When no edge is near, o is zero, and
    // testing "near" first keeps the angle from being taken.
    if (!near || !(AI_EvalFunc_MATHVecAngleAbs_C(&sight, &o) < kHalfPi)) {
        *out = BeamOrBalance(hero, self);
        return;
    }
    const MATH_tdst_Vector past = Plus(closest, o, 0.3f);
    if (!balance) {
        MATH_tdst_Vector reach = Minus(past, position);
        reach.z = 0.0f;
        // A wall between him and the point past the edge ends the try, with the answer still 0.
        // The ray is level, half a unit up.
        if (WorldRayHits(hero, Plus(position, C_Up, 0.5f), reach)) return;
    }
    const float drop = DropDepth(hero, position, closest, past);
    int32_t action = kPlainHang;
    // On a balance line the measured drop is not asked for, and he goes into the hang whatever
    // lies below.
    if (balance) {
        o = VectorOps::Scale(o, -1.0f);
        action = kBalanceHang;
    } else if (S::mi_CurrentAction(self) == 42 || S::mi_CurrentAction(self) == 60) {
        if (drop < kWalkDrop) return;
        action = kRunningHang;
    } else if (S::mi_MoveClass(self) == kRun) {
        if (drop < kRunDrop) return;
        action = kRunningHang;
    } else if (force || S::mi_MoveClass(self) == kWalk) {
        if (drop < kWalkDrop) return;
    } else {
        if (drop < kWalkDrop) return;
        // Tests a sphere of 0.4 centred 0.3 back from the edge and 0.6 up. If it is blocked he
        // falls out of this branch and takes the plain hang.
        if (SphereFree(hero, Plus(Plus(closest, o, -0.3f), C_Up, 0.6f), 0.4f)) {
            // Standing at the brink with room behind: the hero stops there, looking over it.
            Vantor_fn_NotifyGlobalActor(hero, 353, nullptr);
            S::mi_MoveClass(self) = 0;
            S::mi_PrevMoveClass(self) = C_NoAction;
            // The stored sight and the wanted direction are set along with the rotation, so that
            // all three agree while he stands there.
            S::mv_Sight(self) = o;
            S::mv_WantedDir(self) = o;
            AI_EvalFunc_ACTActionSet_C(hero, kStopAtEdge);
            const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
            AI_EvalFunc_DYNSpeedSet_C(hero, &still);
            AI_EvalFunc_OBJRotationSet_C(hero, &o, &C_Up);
            *out = 1;
            return;
        }
    }
    StartHang(hero, self, line, closest, o, action);
    *out = 1;
}

void Vantor_fn_bTryClimbUp(OBJ_tdst_GameObject *hero, int32_t *out, int32_t lineFlags) {
    S::Procedure scope(hero);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    constexpr int32_t kWalls = 0x80;
    // Needs a wall contact, and none whose surface has a bit of 0x220; -1 is the answer for none
    // found.
    if (!AI_EvalFunc_COLReportExists_C(hero, kWalls) || AI_EvalFunc_COLReportFindBySurfaceFlags_C(hero, kWalls, 0x220) != -1)
        return;
    const MATH_tdst_Vector position = Position(hero), sight = Sight(hero);
    MATH_tdst_Vector normal;
    AI_EvalFunc_COLReportFacingNormalGet_C(hero, kWalls, &normal);
    normal = Horizontal(normal);
    const int32_t current = S::mi_CurrentAction(self);
    // Sight and wall normal must oppose each other to within 45 degrees, so a wall he only brushes
    // is not climbed.
    if (VectorOps::Dot(sight, normal) > -0.707107f || current == 42 || current == 45) return;
    const MATH_tdst_Vector feet{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_COLLineEvtTestAxes_C(hero, 0, &feet, 0.8f, 2.5f);
    const int32_t line = AI_EvalFunc_COLLineEvtNearestGet_C(0, &position, kSegment, lineFlags);
    if (line < 0) return;
    OBJ_tdst_GameObject *owner = AI_EvalFunc_COLLineEvtOwnerGet_C(0, line);
    int32_t kind = 0;
    // Without the registry the kind stays 0, which is the kind the test below lets through with no
    // push on the wall.
    if (OBJ_tdst_GameObject *registry = g_refs.Object(R_Registry)) IOList_fn_iGetObjectKind(registry, &kind, owner);
    if (kind == 9) return;
    const bool pushing = S::mb_PushingWall(self) && AI_EvalFunc_TIMEElapsed_C(S::mf_PushWallTime(self), 0.4f);
    // One of three things is enough: the approach-wall function is running, he has pushed the wall
    // for 0.4, or the owner's kind is 0.
    if (!AI_EvalFunc_AITrackIs_C(2, g_refs.Function(R_ApproachWall)) && !pushing && kind != 0) return;
    MATH_tdst_Vector v = LineVector(0, line);
    if (VectorOps::Dot(v, sight) < 0.0f) v = VectorOps::Scale(v, -1.0f);
    // Both the stored sight and the wanted direction must lie within 45 degrees of the line's
    // vector, either way round. With no wanted direction the dot is 0 and the climb is refused.
    if (std::fabs(VectorOps::Dot(v, S::mv_Sight(self))) < 0.707107f || std::fabs(VectorOps::Dot(v, S::mv_WantedDir(self))) < 0.707107f)
        return;
    const uint32_t flags = uint32_t(AI_EvalFunc_COLLineEvtFlagsGet_C(0, line));
    const MATH_tdst_Vector e0 = End(0, line, 0), e1 = End(0, line, 1);
    MATH_tdst_Vector first, x;
    AI_EvalFunc_OBJAxisGetB_C(hero, &first);
    AI_EvalFunc_MATHLineThroughPlane_C(&position, &first, &e0, &e1, &x);
    if (OBJ_tdst_GameObject *marker = g_refs.Object(R_Marker)) AI_EvalFunc_OBJPosSet_C(marker, &x);
    // The height is taken at x, the same point the marker and the wall-top rays use.
    const float h = x.z - position.z;
    MATH_tdst_Vector along = Minus(e1, e0), climbPoint{};
    AI_EvalFunc_MATHVecNormalize_C(&along, &along);
    // An exact match: a wall top with a further bit is climbed as a plain ledge, with no rays and
    // no climb point.
    if (flags == kWallTop) {
        if (!WallTopFree(hero, x, v, along)) return;
        MATH_tdst_Vector w = EdgesTurned(v, along, kHalfPi);
        if (VectorOps::Dot(w, sight) > 0.0f) w = VectorOps::Scale(w, -1.0f);
        // Projects the hero's position onto the line through x along w. With x at (0,0,2), w as
        // (0,0,1) and the hero at (0,-0.5,0) the dot is -2, so the point is (0,0,0).
        climbPoint = Plus(x, w, VectorOps::Dot(Minus(position, x), w));
        Vantor_fn_SheatheSword(hero, kSheathe);
    }
    int32_t action;
    float weight;
    // Only heights above 0.7 and up to 2.5 are climbed; this also keeps both weights below between
    // 0 and 1.
    if (h > 2.5f || h <= 0.7f) return;
    // A height of 2.1 gives the high climb with weight 0.6, and 1.1 the low climb with (1.1 - 0.7)
    // / 0.8 = 0.5. At exactly 1.5 it is still the low climb, at full weight.
    if (h > 1.5f) {
        action = kHighClimb;
        weight = h - 1.5f;
    } else {
        action = kLowClimb;
        weight = (h - 0.7f) / 0.8f;
    }
    if (flags == kWallTop) {
        S::mv_ClimbPoint(self) = climbPoint;
        S::mb_ClimbOverWall(self) = 1;
    }
    if (flags == 2) S::mb_ClimbLineKind2(self) = 1;
    Vantor_fn_AttachToGround(hero, owner);
    AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, 0x40000000);
    AI_EvalFunc_ACTActionSet_C(hero, action);
    // The reset comes before the weight is set, and the pose is applied after it, so the first
    // pose shown already fits the ledge's height.
    AI_EvalFunc_ANIPlayerReset_C(hero);
    SetChannelWeight(hero, 1, weight);
    AI_EvalFunc_ANIPoseApply_C(hero);
    S::mf_ClimbStartTime(self) = AI_EvalFunc_TIMEGet_C();
    S::mv_Sight(self) = VectorOps::Scale(v, -1.0f);
    // A zero wanted direction also fails the 45 degree test above, so a new climb has to wait
    // until one is given again.
    S::mv_WantedDir(self) = {0.0f, 0.0f, 0.0f};
    S::mi_BhvId(self) = kClimbState;
    Vantor_fn_StartModeBlend(hero, 0, -1.0f, 0.0f);
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(R_ClimbUp));
    *out = 1;
}
