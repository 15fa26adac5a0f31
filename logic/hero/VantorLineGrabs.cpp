// The hero's automatic grabs of upright lines: columns he climbs around
// (flag 0x10), poles (flag word 32) and ropes (64, held through the object
// the rope gives). Each picks the height and side he holds, the grab action
// and its time, attaches him to the held object and carries him there with
// one orientation step that hands track 2 to the climbing behaviour. A grab
// in the air shakes the pad. A refusal writes nothing but the marker.
#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIropes.h"
#include "logic/hero/VantorHealth.h"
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
#include "logic/shared/VectorOps.h"
#include "logic/story/TimedEvents.h"
#include "sound/sound_interface.h"

using namespace Vantor;

namespace {

constexpr int32_t kLineGrabsSegment = 1;
// These are bit masks: 0x60 joins pole (32) and rope (64), and 112 adds the column bit 0x10 to
// both.
constexpr int32_t kColumnLines = 0x10, kPoleOrRope = 0x60, kPole = 32, kRope = 64, kContinuing = 112;
constexpr int32_t kTouchReports = 0xc0, kGrabSurface = 8, kPoleSurface = 2, kPoleSurfaceReports = 0x2000;
constexpr int32_t kHangClass = 7, kAirborneClass = 4, kAirborneAltClass = 5, kClimbClass = 9;
constexpr int32_t kPoleState = 1091, kRopeState = 1092, kColumnState = 1093;
constexpr int32_t kColumnGrab = 306, kColumnGrabLow = 310, kColumnTopGrab = 295, kColumnGroundGrab = 305;
constexpr int32_t kPoleAirGrab = 248, kRopeAirGrab = 263, kPoleGroundGrab = 226, kRopeGroundGrab = 251;
constexpr float kQuarterPi = 0.785398f, kThreeQuarterPi = 2.356194f;

constexpr uint32_t kColumnTrack = 0x057cc848, kRopeTrack = 0xbb000024, kMarker = 0xbb0000dd, kPad = 0x320031fa;
// The order must follow the key table below, which these names index.
enum LineGrabsRef { R_ColumnClimb, R_RopeHang, R_Marker, R_Pad, R_LineGrabsCount };
RefCache<R_LineGrabsCount> g_lineGrabsRefs(std::array<AIModel_tdst_Key, R_LineGrabsCount>{
    {{'\'', kColumnTrack}, {'\'', kRopeTrack}, {'(', kMarker}, {'(', kPad}}});

// Flattens and normalizes the vector. A purely vertical one has no direction left, so the fallback
// is returned unchanged.
MATH_tdst_Vector LineGrabsHorizontal(MATH_tdst_Vector v, const MATH_tdst_Vector &fallback) {
    v.z = 0.0f;
    if (AI_EvalFunc_MATHVecIsNull_C(&v)) return fallback;
    AI_EvalFunc_MATHVecHorizNormalize_C(&v);
    return v;
}
void LineGrabsMark(const MATH_tdst_Vector &at) {
    if (OBJ_tdst_GameObject *marker = g_lineGrabsRefs.Object(R_Marker)) AI_EvalFunc_OBJPosSet_C(marker, &at);
}
// The short shake of a grab made in the air.
void PadShake() {
    if (OBJ_tdst_GameObject *pad = g_lineGrabsRefs.Object(R_Pad)) LevelEvent_fn_PushTimedEvent(pad, 1, 0.1f, 140.0f, 140.0f);
}
bool JumpHeld(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    int32_t down = 0;
    Vantor_fn_iJoyButtonValue(hero, &down, S::mi_PadIndex(self), 0);
    return down != 0;
}
// The grabbed line: upright, its ends, the point nearest the hero and its length.
struct Upright {
    // The set and index name the line in the collision results, so they hold only until that set
    // is filled again.
    int32_t set, index;
    MATH_tdst_Vector bottom, top, closest, up;
    float length;
};
Upright Raise(OBJ_tdst_GameObject *hero, int32_t set, int32_t index) {
    Upright u{set, index, {}, {}, {}, {}, 0.0f};
    // The line is turned upright before its ends are read; this is what makes point 0 the bottom
    // and point 1 the top, on which all heights here depend.
    AI_EvalFunc_COLLineEvtOrientSet_C(set, index, &C_Up);
    AI_EvalFunc_COLLineEvtPointGet_C(set, index, 0, &u.bottom);
    AI_EvalFunc_COLLineEvtPointGet_C(set, index, 1, &u.top);
    const MATH_tdst_Vector position = Position(hero);
    AI_EvalFunc_COLLineEvtClosestPointGet_C(set, index, &position, &u.closest);
    u.length = VectorOps::Length(Minus(u.top, u.bottom));
    u.up = VectorOps::UnitOrUnchanged(Minus(u.top, u.bottom));
    return u;
}
// Fills set 0 with the lines around the point 0.8 m above the hero.
void FillAround(OBJ_tdst_GameObject *hero, float radius) {
    const MATH_tdst_Vector chest{0.0f, 0.0f, 0.8f};
    AI_EvalFunc_COLLineEvtTestLocal_C(hero, 0, &chest, radius);
}

// The orientation step onto the grab point and the climbing behaviour after it.
void CarryOnto(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &place, const MATH_tdst_Vector &facing, float time,
               int32_t action, uint32_t next) {
    // Exactly one transition is announced and then filled in at index 0, and only then is the
    // movement started. The track in next follows when it ends.
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &place, &facing, &C_Up, time, action, 0, next, C_NoAction);
    Vantor_fn_StartOrientToTarget(hero, 1, 1);
    Vantor_fn_StartModeBlend(hero, 0, 10.0f, 0.0f);
    AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, 0x40000000);
}

} // namespace

// A set of -2 means that the lines are gathered here, within 2 m; -1 leaves only what the hero
// touches. Nothing is tried for 0.4 s after mf_HurtFallTime. A column has priority, and the pole
// or rope is tried only when it was refused.
void Vantor_fn_TryAutoAction(OBJ_tdst_GameObject *hero, int32_t *out, int32_t set) {
    S::Procedure scope(hero);
    *out = 0;
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_HurtFallTime(Self()), 0.4f)) return;
    if (set == -2) {
        FillAround(hero, 2.0f);
        set = 0;
    }
    Vantor_fn_bTryGrabColumn(hero, out, set);
    if (!*out) Vantor_fn_bTryGrabPole(hero, out, set);
}

void Vantor_fn_bTryGrabColumnInFront(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    // The box reaches 0.6 to each side, 0.7 along negative y and 2 up, in the hero's own axes. It
    // fills set 1, but a touched grab surface still makes the column test use set 0.
    const MATH_tdst_Vector low{-0.6f, -0.7f, 0.0f}, high{0.6f, 0.0f, 2.0f};
    AI_EvalFunc_COLLineEvtTestBoxLocal_C(hero, 1, &low, &high);
    Vantor_fn_bTryGrabColumn(hero, out, 1);
}

// Finds the nearest column line, then chooses height, side, facing and action by the behaviour
// class he comes from: hanging, in the air or anything else. Hero state is written only after the
// last refusal.
void Vantor_fn_bTryGrabColumn(OBJ_tdst_GameObject *hero, int32_t *out, int32_t set) {
    S::Procedure scope(hero);
    g_lineGrabsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    // A touched surface overrides the caller's set: set 0 is filled anew within 1.2 m, and
    // whatever it held is lost.
    if (AI_EvalFunc_COLReportFindBySurfaceFlags_C(hero, kTouchReports, kGrabSurface) != -1) {
        FillAround(hero, 1.2f);
        set = 0;
    } else if (set == -1) {
        return;
    }
    if (AI_EvalFunc_COLLineEvtCountGet_C(set) == 0) return;
    const MATH_tdst_Vector position = Position(hero), sight = Sight(hero);
    const int32_t k = AI_EvalFunc_COLLineEvtNearestGet_C(set, &position, kLineGrabsSegment, kColumnLines);
    if (k < 0) return;
    OBJ_tdst_GameObject *column = AI_EvalFunc_COLLineEvtOwnerGet_C(set, k);
    const int32_t behaviourClass = S::mi_BhvClass(self);
    // In class 4 the column he is still linked to is refused, so a jump off it doesn't end in
    // grabbing it again at once.
    if (behaviourClass == kAirborneClass && column == AIModel_ResolveRef(S::mo_LinkObject(self))) return;
    const Upright u = Raise(hero, set, k);
    const MATH_tdst_Vector c = u.closest;
    // The ray goes from 1 m above the hero to 0.2 m above the nearest point. Hitting nothing or
    // the column itself is fine; another object in between refuses the grab.
    OBJ_tdst_GameObject *seen = WorldRayObject(hero, Plus(position, C_Up, 1.0f), Minus(Plus(c, C_Up, 0.2f),
                                                                                        Plus(position, C_Up, 1.0f)));
    if (seen && seen != column) return;
    // Heights snap to steps of half a metre: 1.3 / 0.5 = 2.6 rounds to 3 and gives 1.5.
    float height = std::round(VectorOps::Length(Minus(u.bottom, c)) / 0.5f) * 0.5f;
    MATH_tdst_Vector side;
    AI_EvalFunc_COLLineEvtUpGet_C(set, k, &side);
    side = LineGrabsHorizontal(side, side);
    const MATH_tdst_Vector toColumn = LineGrabsHorizontal(Minus(c, position), sight);
    const bool inFront = VectorOps::Dot(toColumn, sight) >= 0.0f;
    // Afterwards side points from the column towards the hero, so its reverse, the facing, looks
    // at the column.
    if (VectorOps::Dot(side, toColumn) > 0.0f) side = VectorOps::Scale(side, -1.0f);
    // On a short column both can be true: with a length of 2.4 a height of 0.5 is near either end.
    // In the air the bottom is tested first.
    const bool nearTop = height > u.length - 2.0f, nearBottom = height <= 0.5f;
    MATH_tdst_Vector facing = VectorOps::Scale(side, -1.0f);
    int32_t action = kColumnGrab;
    float time = 0.1f;
    bool shake = false;
    if (behaviourClass == kHangClass) {
        if (S::mf_StickRawMagnitude(self) <= C_StickDeadZone) return;
        MATH_tdst_Vector stick, up = C_Up;
        // The sight turned by the stick angle gives the direction the stick asks for in the world.
        AI_EvalFunc_MATHVecRotate_C(&sight, &up, -S::mf_StickAngle(self), &stick);
        const float off = AI_EvalFunc_MATHVecAngleAbs_C(&sight, &facing);
        // From a hang he must steer towards the column, be less than 1 m from it, and have the
        // grab side within 45 degrees of straight ahead or straight behind him.
        if (VectorOps::Dot(stick, toColumn) < 0.0f || (off > kQuarterPi && off < kThreeQuarterPi) ||
            VectorOps::Length(Minus(c, position)) >= 1.0f)
            return;
        // The sign of the product turns the facing to the half he already looks into, so he
        // doesn't spin round when changing over; side follows as its reverse.
        facing = VectorOps::Scale(facing, VectorOps::Dot(sight, facing));
        side = VectorOps::Scale(facing, -1.0f);
        if (S::mi_HangEntryEndAction(self) == 152) height += 0.5f;
    } else if (behaviourClass == kAirborneClass || behaviourClass == kAirborneAltClass) {
        // Only noted here, because the grab can still be refused; the pad shakes once that is
        // settled.
        shake = true;
        if (nearBottom) {
            // Looks for ground from 0.5 above the nearest point down to 1 below it.
            const bool ground = WorldRayHits(hero, Plus(c, C_Up, 0.5f), {0.0f, 0.0f, -1.5f});
            // Class 5 also asks for a height of at most 0.1, which after the rounding means 0. The
            // height -1 then puts him one metre below the column's lower end.
            if ((behaviourClass == kAirborneAltClass && !ground && height <= 0.1f) ||
                (behaviourClass == kAirborneClass && !ground)) {
                height = -1.0f;
                action = kColumnGrabLow;
            }
            Vantor_fn_vGetFreeGrabSide(hero, &side, &c, &side, &u.up);
            facing = VectorOps::Scale(side, -1.0f);
        } else if (nearTop) {
            // Two rays run 2 m down beside the top, half a metre out on the hero's side and on the
            // far side, to see where his body has room.
            const MATH_tdst_Vector down = VectorOps::Scale(u.up, -2.0f);
            const bool nearFree = !WorldRayHits(hero, Plus(u.top, side, 0.5f), down);
            const bool farFree = !WorldRayHits(hero, Plus(u.top, side, -0.5f), down);
            const float topItem = AI_EvalFunc_ACTActionItemDurationGet_C(hero, kColumnTopGrab, 0);
            // With a length of 6, a free near side in front of him gives a hold at 4. If only the
            // far side is free he goes over to it at 5.5, keeping his facing. With the column
            // behind him and the near side free he stays there at 5.5 and looks away from it.
            if (inFront && nearFree) {
                height = u.length - 2.0f;
                time = 0.2f;
            } else if (inFront && farFree) {
                height = u.length - 0.5f;
                side = VectorOps::Scale(side, -1.0f);
                action = kColumnTopGrab;
                time = topItem;
            } else if (!inFront && nearFree) {
                height = u.length - 0.5f;
                facing = VectorOps::Scale(facing, -1.0f);
                action = kColumnTopGrab;
                time = topItem;
            } else {
                // Having room only on the far side with the column behind him is refused without a
                // trace message.
                if (!farFree) AIModel_Trace("No room in front or in back... panicking!!!");
                return;
            }
        } else {
            Vantor_fn_vGetFreeGrabSide(hero, &side, &c, &side, &u.up);
            facing = VectorOps::Scale(side, -1.0f);
        }
    } else {
        // From the ground, holding jump widens the angle: 0.173648 is the cosine of 80 degrees.
        // Without it the column must be within 45 degrees of his sight, and the stick tilted and
        // within 45 degrees as well.
        const float ahead = VectorOps::Dot(toColumn, sight);
        if (JumpHeld(hero, self)) {
            if (ahead < 0.173648f) return;
        } else if (S::mf_StickMagnitude(self) < C_StickDeadZone || ahead < 0.707107f ||
                   std::fabs(S::mf_StickAngleFiltered(self)) > kQuarterPi) {
            return;
        }
        // Near the top he goes to the far side, half a metre below the end, and the facing is left
        // as it was. Lower down a free side is looked for and the facing follows it.
        if (nearTop) {
            height = u.length - 0.5f;
            side = VectorOps::Scale(side, -1.0f);
            action = kColumnTopGrab;
        } else {
            LineGrabsMark(c);
            Vantor_fn_vGetFreeGrabSide(hero, &side, &c, &side, &u.up);
            facing = VectorOps::Scale(side, -1.0f);
            action = kColumnGroundGrab;
        }
        // The carrying lasts as long as the action's first item, so that movement and animation
        // end together.
        time = AI_EvalFunc_ACTActionItemDurationGet_C(hero, action, 0);
    }
    // The last refusal: a null side from the search for a free one gives a null facing. From here
    // on the grab is certain and state may be written.
    if (AI_EvalFunc_MATHVecIsNull_C(&facing)) return;
    if (shake) PadShake();
    S::mo_LinkObject(self) = AIModel_Ref(column);
    S::mf_GrabLineLength(self) = u.length;
    // Up the line by the height, then out to the chosen side by the line's own value plus 0.5. A
    // value of 0.25 puts him 0.75 from the axis.
    const MATH_tdst_Vector place =
        Plus(Plus(u.bottom, u.up, height), side, AI_EvalFunc_COLLineEvtLengthGet_C(set, k) + 0.5f);
    LineGrabsMark(place);
    S::mo_RopeBone(self) = 0;
    S::mi_PoleCounter(self) = 0;
    S::mi_BhvClass(self) = kClimbClass;
    S::mi_BhvId(self) = kColumnState;
    AI_EvalFunc_OBJHierarchyAttach_C(hero, column);
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 12, 512);
    SNDITF_SetSoundParamValue(hero, AI_EvalFunc_COLLineEvtValueGet_C(set, k));
    Vantor_fn_LeaveAction222(hero);
    Vantor_fn_SetTargetOffset(hero, &c);
    CarryOnto(hero, place, facing, time, action, g_lineGrabsRefs.Value(R_ColumnClimb));
    *out = 1;
}

// Works like the column grab, but a rope is held through its pivot object, and the height isn't
// rounded. Class 4 counts as in the air; other classes use the ground rules.
void Vantor_fn_bTryGrabPole(OBJ_tdst_GameObject *hero, int32_t *out, int32_t set) {
    S::Procedure scope(hero);
    g_lineGrabsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    // A touched report with flag 2 decides first; otherwise the flags of the 0x2000 reports are
    // used. Bit 2 searches within 1.2 m, bit 4 within 3 m, and both replace set 0.
    const int32_t surface = AI_EvalFunc_COLReportFindBySurfaceFlags_C(hero, kTouchReports, kPoleSurface) != -1
                                ? kPoleSurface
                                : AI_EvalFunc_COLReportSurfaceFlagsGet_C(hero, kPoleSurfaceReports);
    if (surface & 2) {
        FillAround(hero, 1.2f);
        set = 0;
    } else if (surface & 4) {
        FillAround(hero, 3.0f);
        set = 0;
    } else if (set == -1) {
        return;
    }
    if (AI_EvalFunc_COLLineEvtCountGet_C(set) == 0) return;
    const MATH_tdst_Vector position = Position(hero), sight = Sight(hero);
    const int32_t k = AI_EvalFunc_COLLineEvtNearestGet_C(set, &position, kLineGrabsSegment, kPoleOrRope);
    if (k < 0) return;
    OBJ_tdst_GameObject *linked = AIModel_ResolveRef(S::mo_LinkObject(self));
    OBJ_tdst_GameObject *held = AI_EvalFunc_COLLineEvtOwnerGet_C(set, k);
    // The object he is linked to is refused in any behaviour class.
    if (held == linked) return;
    const int32_t kind = AI_EvalFunc_COLLineEvtFlagsGet_C(set, k);
    const bool rope = kind == kRope;
    if (rope) {
        // The rope's line belongs to the rope, but he is attached to the object its pivot gives.
        // The link holds that object too, so the comparison has to be made again.
        held = AI_EvalFunc_MDFRopePointPivotGet_C(held);
        if (!held || held == linked) return;
    }
    const Upright u = Raise(hero, set, k);
    float height = VectorOps::Length(Minus(u.bottom, u.closest));
    // An end counts only if no further column, pole or rope line continues there, so a pole made
    // of several pieces isn't treated as ending at each joint.
    const bool nearTop = height > u.length - 2.0f && AI_EvalFunc_COLLineEvtNextGet_C(set, k, 1, kContinuing, 1) < 0;
    const bool nearBottom = height <= 0.5f && AI_EvalFunc_COLLineEvtNextGet_C(set, k, 1, kContinuing, 0) < 0;
    const MATH_tdst_Vector toPole = LineGrabsHorizontal(Minus(u.closest, position), sight);
    MATH_tdst_Vector facing = VectorOps::UnitOrUnchanged(Minus(u.closest, position));
    int32_t action;
    float time = 0.1f;
    const bool airborne = S::mi_BhvClass(self) == kAirborneClass;
    // In the air the height is held inside the line: 0 at the bottom, 2 below the top, where the
    // longer time covers the extra way.
    if (airborne) {
        if (nearBottom) {
            height = 0.0f;
        } else if (nearTop) {
            height = u.length - 2.0f;
            time = 0.2f;
        }
        action = rope ? kRopeAirGrab : kPoleAirGrab;
    } else {
        // On the ground the line must lie within 45 degrees of his sight. Near the top both kinds
        // use the pole's action at 0.5 below the end; elsewhere a rope has its own action at the
        // present height, and a pole is taken 0.5 higher.
        if (VectorOps::Dot(toPole, sight) < 0.707107f) return;
        action = kPoleGroundGrab;
        if (nearTop)
            height = u.length - 0.5f;
        else if (rope)
            action = kRopeGroundGrab;
        else
            height += 0.5f;
        time = AI_EvalFunc_ACTActionItemDurationGet_C(hero, action, 0);
    }
    if (airborne) PadShake();
    S::mo_LinkObject(self) = AIModel_Ref(held);
    S::mo_RopeBone(self) = 0;
    S::mi_BhvClass(self) = kClimbClass;
    S::mi_BhvId(self) = kind == kPole ? kPoleState : kRopeState;
    S::mf_GrabLineLength(self) = u.length;
    AI_EvalFunc_OBJHierarchyAttach_C(hero, held);
    // For a rope the sight is used instead of the direction to the line. The snap then aligns it
    // to the held object's axes, and the result is read back as the facing.
    if (rope) facing = sight;
    Vantor_fn_vSnapToObjectAxis(hero, &S::mv_PoleFaceDir(self), held, &facing);
    facing = S::mv_PoleFaceDir(self);
    MATH_tdst_Vector place = Plus(u.bottom, u.up, height), speed;
    AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    // Kept before CarryOnto starts the orientation step, so the speed he arrived with is still
    // known afterwards.
    S::mv_GrabSpeed(self) = speed;
    S::mb_PoleGrabMoving(self) = 0;
    S::mi_PoleCounter(self) = 0;
    // A pole keeps him off its axis by the line's value plus 0.5, against his facing; on a rope he
    // is placed on the line itself.
    if (!rope) {
        Vantor_SetupZde(hero, 3);
        Vantor_fn_SetTargetOffset(hero, &u.closest);
        place = Plus(place, facing, -(AI_EvalFunc_COLLineEvtLengthGet_C(set, k) + 0.5f));
        AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 6, 640);
    } else {
        // Only horizontal speed counts: (0.8, 0.8) is about 1.13 and sets the flag, while a
        // straight fall doesn't.
        S::mb_PoleGrabMoving(self) = std::hypot(speed.x, speed.y) > 1.0f ? 1 : 0;
        AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0, 19);
    }
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, 512);
    SNDITF_SetSoundParamValue(hero, AI_EvalFunc_COLLineEvtValueGet_C(set, k));
    LineGrabsMark(place);
    Vantor_fn_LeaveAction222(hero);
    Vantor_fn_SetLineKindActions(hero, kind);
    Vantor_fn_SnapSword(hero, 0, 3);
    Vantor_fn_PlayRandomReactionTimed(hero, 2, 0, 2.0f);
    Vantor_fn_PlayRandomReaction(hero, 0, 0.5f);
    // Poles and ropes share the same following track; mi_BhvId, set above, tells them apart.
    CarryOnto(hero, place, facing, time, action, g_lineGrabsRefs.Value(R_RopeHang));
    *out = 1;
}
