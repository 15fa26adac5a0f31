// The combat camera's automatic framing: small turns and zooms, one rule a
// frame, chosen from the camera's contacts, the view to the actor, the walls
// around him and where the targets appear on screen.
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/CameraCombat.h"
#include "logic/camera/CameraPlacement.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/CameraStateTrack.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;

enum { kAutoFrameHero };
// Camera_fn_AutoFrame refreshes this cache before any rule runs; HeroState depends on that.
RefCache<1> g_autoFrameRefs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_Hero}}});

// The orbit radius is this plus DistanceShift, so a shift of -2.0 circles at 6.0.
constexpr float kBaseDistance = 8.0f;
constexpr float kPi = 3.141593f;
constexpr float kQuarter = 0.785398f, kHalf = 1.570796f, kThreeQuarters = 2.356194f;
constexpr float kFiveQuarters = 3.926991f, kThreeHalves = 4.712389f, kSevenQuarters = 5.497787f;
constexpr float kFull = 6.283185f;
constexpr int32_t kReportOther = 1024, kReportSoft = 128, kReportWall = 64, kReportLarge = 0x100000;
// These bits are summed by Camera_fn_GetContactFlags; 5 means another object and a wall report
// together.
constexpr int32_t kFlagOther = 1, kFlagSoft = 2, kFlagWall = 4, kFlagLarge = 8;

// The wall flags as a mask: X+ 1, Y- 2, X- 4, Y+ 8.
enum { kPosX = 1, kNegY = 2, kNegX = 4, kPosY = 8 };

// A bearing interval; the lower bound is open unless it is closed at 0.
struct Span {
    // The upper bound is exclusive, so two open spans that meet at a bearing both leave it out and
    // the turn there is 0.
    float lo, hi;
    bool closedAtLo;
};
// The bounds are equal, which Holds rejects; it fills the unused places of a row.
constexpr Span kNone{0.0f, 0.0f, false};

// The turn away from the walls: per wall set, the spans that turn by -1 and by +1.
struct WallTurnRow {
    // Matched as a whole, not bit by bit. Each sign has two spans because a range that crosses
    // bearing 0 must be split in two.
    int mask;
    Span minus[2], plus[2];
};
// There is one row for each of the 15 non-zero masks. With a wall at Y+ only, bearing 1.0 lies in
// [0, pi/2) and gives +1, while 2.0 lies in (pi/2, pi) and gives -1; both lead away from +y, since
// a positive OrbitStep lowers the bearing. Y- with Y+, and all four walls, give no turn.
constexpr WallTurnRow kWallTurns[] = {
    {kPosY, {{kHalf, kPi, false}, kNone}, {{0.0f, kHalf, true}, kNone}},
    {kNegX, {{kPi, kThreeHalves, false}, kNone}, {{kHalf, kPi, false}, kNone}},
    {kNegX | kPosY, {{kThreeQuarters, kThreeHalves, false}, kNone}, {{0.0f, kThreeQuarters, true}, kNone}},
    {kNegY, {{kThreeHalves, kFull, false}, kNone}, {{kPi, kThreeHalves, false}, kNone}},
    {kNegY | kPosY, {kNone, kNone}, {kNone, kNone}},
    {kNegY | kNegX, {{kFiveQuarters, kFull, false}, kNone}, {{kHalf, kFiveQuarters, false}, kNone}},
    {kNegY | kNegX | kPosY, {{kPi, kSevenQuarters, false}, kNone}, {{kQuarter, kPi, false}, kNone}},
    {kPosX, {{0.0f, kHalf, true}, kNone}, {{kThreeHalves, kFull, false}, kNone}},
    {kPosX | kPosY, {{kQuarter, kPi, false}, kNone}, {{kThreeHalves, kFull, false}, {0.0f, kQuarter, true}}},
    {kPosX | kNegX,
     {{0.0f, kQuarter, true}, {kPi, kFiveQuarters, false}},
     {{kSevenQuarters, kFull, false}, {kThreeQuarters, kPi, false}}},
    {kPosX | kNegX | kPosY, {{kHalf, kFiveQuarters, false}, kNone}, {{kSevenQuarters, kFull, false}, {0.0f, kHalf, true}}},
    {kPosX | kNegY, {{kSevenQuarters, kFull, false}, {0.0f, kHalf, true}}, {{kPi, kSevenQuarters, false}, kNone}},
    {kPosX | kNegY | kPosY, {{0.0f, 2.356195f, true}, kNone}, {{kFiveQuarters, kFull, false}, kNone}},
    {kPosX | kNegY | kNegX, {{kThreeHalves, kFull, false}, {0.0f, kQuarter, true}}, {{kThreeQuarters, kThreeHalves, false}, kNone}},
    {kPosX | kNegY | kNegX | kPosY, {kNone, kNone}, {kNone, kNone}},
};

bool Holds(const Span &span, float theta) {
    // Rejects kNone before the bounds are compared.
    if (span.hi <= span.lo) return false;
    return (span.closedAtLo ? theta >= span.lo : theta > span.lo) && theta < span.hi;
}

// Packs the four wall flags into the key of kWallTurns: walls at X+ and Y+ give 1 + 8 = 9.
int WallMask(AI_tdst_Instance *self) {
    return (S::WallPosX(self) ? kPosX : 0) | (S::WallNegY(self) ? kNegY : 0) | (S::WallNegX(self) ? kNegX : 0) |
           (S::WallPosY(self) ? kPosY : 0);
}

// The callers in this file use separate indices, 6 to 11, so that no two of these rays share one
// in the cached test. The second vector is an offset from the start, not an end point.
bool Ray(OBJ_tdst_GameObject *camera, int32_t index, const MATH_tdst_Vector &from, const MATH_tdst_Vector &along,
         int32_t flags) {
    int32_t hit = 0;
    Camera_fn_RayTestCached(camera, &hit, index, &from, &along, -1, 0, 0, flags);
    return hit != 0;
}

// The camera's local vector turned into world space.
MATH_tdst_Vector Local(OBJ_tdst_GameObject *camera, const MATH_tdst_Vector &v) {
    MATH_tdst_Vector out = v;
    AI_EvalFunc_MATHVecTransform_C(camera, &v, &out);
    return out;
}

// Callers treat 0 to 1 on both axes as the visible screen.
MATH_tdst_Vector Screen(OBJ_tdst_GameObject *target) {
    const MATH_tdst_Vector at = CameraModel_Position(target);
    MATH_tdst_Vector screen{};
    AI_EvalFunc_VIEWPosToScreen_C(0, &at, &screen);
    return screen;
}

// Null for a slot that does not resolve, which every loop over the targets has to skip. It reads
// Self(), so the caller must already run under the camera's scope.
OBJ_tdst_GameObject *Target(int32_t i) { return AIModel_ResolveRef(S::Targets(Self(), i)); }

// Without a hero instance the result is 0, which matches none of the states FrameTargets tests.
int32_t HeroState() {
    AI_tdst_Instance *hero = AI_InstanceOf(g_autoFrameRefs.Object(kAutoFrameHero));
    return hero ? SlotsVantor::mi_BhvId(hero) : 0;
}

// Needs an active zone with both flags set. When true, Camera_fn_AutoFrame skips the target rules
// and the zoom back in, but still answers contacts.
bool ZoneFramesFight() {
    AI_tdst_Instance *zone = AI_InstanceOf(AIModel_ResolveRef(S::ActiveZone(Self())));
    return zone && SlotsCamZone::mi_HasCombatParams(zone) && SlotsCamZone::mi_FramesFight(zone);
}

// Changes only the stored shift; the new radius reaches WorkPos at the next Camera_fn_ApplyOrbit.
void Shift(OBJ_tdst_GameObject *camera, float by) {
    S::DistanceShift(Self()) += by;
    CameraModel_ClampCombatShift(camera);
}

// The occlusion rule: one orbit step ahead, turning back when that is blocked.
void TurnAroundOcclusion(OBJ_tdst_GameObject *camera) {
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector r = CameraModel_CombatReference(camera);
    float realdt = 0.0f;
    fnf_GetTimeScale(camera, &realdt);
    // A look-ahead value for the desired position only; it is replaced by 0.1 or -0.1 before the
    // orbit is applied.
    S::OrbitStep(self) = realdt * S::OrbitSpeed(self) * 2.0f;
    MATH_tdst_Vector p;
    Camera_fn_ComputeDesiredPosition(camera, &p);
    // Start and end are both raised by 1.0: the ray leaves from r + 1 and, running along p - r,
    // ends 1 above p.
    const MATH_tdst_Vector from = VectorOps::Add(r, {0.0f, 0.0f, 1.0f}), along = VectorOps::Sub(p, r);
    uint32_t hitRef = 0;
    Camera_fn_RayTest(camera, &hitRef, &from, &along, -1, 0, 0, 0x4F);
    if (OBJ_tdst_GameObject *hit = AIModel_ResolveRef(hitRef)) {
        S::mi_LastElementFlags(self) = AI_EvalFunc_COLFirstCobFlagsGet_C(hit);
        S::mi_LastSurfaceFlags(self) = AI_EvalFunc_COLReportSurfaceFlagsGet_C(hit, 0xFFFF);
        S::mo_LastHitObject(self) = hitRef;
        // The way ahead is blocked, so the camera turns the other way.
        S::OrbitStep(self) = -0.1f;
    } else {
        // Clears the record of an earlier hit, so that the three fields describe this frame's ray.
        S::mi_LastElementFlags(self) = 0;
        S::mi_LastSurfaceFlags(self) = 0;
        S::mo_LastHitObject(self) = 0;
        S::OrbitStep(self) = 0.1f;
    }
    Camera_fn_ApplyOrbit(camera, 1);
}

// The contact rule: turn toward the side with more room, zoom out, or ask for the occlusion hand-over.
void AnswerContact(OBJ_tdst_GameObject *camera, int32_t flags) {
    AI_tdst_Instance *self = Self();
    // Soft contact is answered first. Contact with another object zooms out while there is range
    // left; at the top of the range, or with only wall or large reports, the occlusion hand-over
    // is requested.
    if (flags & kFlagSoft) {
        const MATH_tdst_Vector at = CameraModel_Position(camera);
        auto room = [&](int32_t index, float x) {
            // The hit result is ignored; only the hit point is wanted, to measure the free
            // distance on that side.
            Ray(camera, index, at, Local(camera, {x, 0.0f, 0.0f}), 0x61);
            MATH_tdst_Vector hit{};
            AI_EvalFunc_COLRayHitPointGet_C(camera, &hit);
            return Vec3_Distance(&at, &hit);
        };
        const float right = room(7, 50.0f), left = room(8, -50.0f);
        // With 12 units free on the right and 5 on the left the step grows by 0.1; equal room
        // counts as left.
        S::OrbitStep(self) += right > left ? 0.1f : -0.1f;
        Camera_fn_ApplyOrbit(camera, 1);
    } else if ((flags & kFlagOther) && S::DistanceShift(self) < CameraModel_CombatShiftTop(camera)) {
        Shift(camera, 0.25f);
    } else if (flags != 0) {
        S::ForceOcclusion(self) = 1;
    }
}

// Rules 1 to 3 of the unblocked view; true when one applied.
bool FrameTargets(OBJ_tdst_GameObject *camera, int32_t flags, float a, int32_t side) {
    AI_tdst_Instance *self = Self();
    const float top = CameraModel_CombatShiftTop(camera);
    int32_t allOnScreen = 1;
    // Runs even when there is contact, although each rule below then declines because it requires
    // flags to be 0.
    Camera_fn_MarkOffscreenTargets(camera, &allOnScreen);
    if (!allOnScreen && flags == 0) {
        // Drops any step already pending, so the sum below comes from the targets alone.
        S::OrbitStep(self) = 0.0f;
        const int32_t state = HeroState();
        // In these hero states a target above or below the screen does not cause a zoom out.
        const bool holdHeight = (state >= 1601 && state <= 1603) || state == 1042;
        for (int32_t i = 0; i < Camera_C_MaxTargets; ++i) {
            if (!Target(i)) continue;
            const int32_t mark = S::FrameScratch(self, i);
            if (mark == 1 || mark == 2) {
                // Zooming out comes before turning. At the top of the range one target off each
                // side gives -0.1 + 0.1 = 0, so the camera does not swing between them.
                if (S::DistanceShift(self) < top)
                    S::DistanceShift(self) += 0.1f;
                else
                    S::OrbitStep(self) += mark == 1 ? -0.1f : 0.1f;
            } else if (mark == 3 && !holdHeight) {
                S::DistanceShift(self) += 0.25f;
            }
            // Clamped after each target, so the next one compares against a shift that is within
            // range and may turn instead of zooming.
            CameraModel_ClampCombatShift(camera);
        }
        Camera_fn_ApplyOrbit(camera, 1);
        return true;
    }
    // A single target is left alone while the size of its angle is between about 0.5 and 0.9: a =
    // 0.6 is 0.1 from 0.7 and passes, a = 0.3 is 0.4 away and gets a step of +0.1, a = 1.0 one of
    // -0.1.
    if (S::TargetCount(self) == 1 && std::fabs(std::fabs(a) - 0.7f) >= 0.2f && flags == 0) {
        const MATH_tdst_Vector move = CameraModel_Stick(0, S::PlayerIndex(self));
        // A deflected stick withholds the step, but the rule still counts as applied, so no later
        // rule runs this frame.
        if (!CameraModel_Deflected(move.x) && !CameraModel_Deflected(move.y))
            S::OrbitStep(self) += (a > 0.9f || (a > -0.5f && a < 0.0f)) ? -0.1f : 0.1f;
        Camera_fn_ApplyOrbit(camera, 1);
        return true;
    }
    // Turns only when three or more targets keep to one half of the screen; two visible targets
    // match no rule here.
    if (S::TargetCount(self) >= 3 && side != -1 && flags == 0) {
        S::OrbitStep(self) += side == 1 ? 0.1f : -0.1f;
        Camera_fn_ApplyOrbit(camera, 1);
        return true;
    }
    return false;
}

} // namespace

MATH_tdst_Vector CameraModel_CombatReference(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    MATH_tdst_Vector r;
    fnv_GetReferencePosition(camera, &r, S::FollowedActor(Self()));
    return VectorOps::Add(r, S::mv_CombatOffset(Self()));
}

float CameraModel_CombatShiftTop(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    // With bounds 1.0 and 4.0 the top is 3.8; with 1.0 and 1.1 it is 1.0. It never falls below
    // CombatTrajMin, which std::clamp in CameraModel_ClampCombatShift requires.
    return std::max(S::CombatTrajMax(Self()) - 0.2f, S::CombatTrajMin(Self()));
}

void CameraModel_ClampCombatShift(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    float &shift = S::DistanceShift(Self());
    shift = std::clamp(shift, S::CombatTrajMin(Self()), CameraModel_CombatShiftTop(camera));
}

float CameraModel_Bearing(OBJ_tdst_GameObject *camera, const MATH_tdst_Vector &point) {
    S::Procedure scope(camera);
    const MATH_tdst_Vector x{1.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
    // Taken from the point to the reference, so adding pi both reverses it and moves the signed
    // angle into 0 to 2 pi. A point on the +y side gives -pi/2 + pi = pi/2.
    const MATH_tdst_Vector toReference = VectorOps::Sub(S::ReferencePos(Self()), point);
    return AI_EvalFunc_MATHVecAngle_C(&x, &toReference, &up) + kPi;
}

// Rescales the horizontal offset to the current radius, turns it by -OrbitStep, stores the result
// and then tests it. The positions must be stored before the tests, because Camera_fn_IsSectorFree
// reads TargetPos.
void Camera_fn_ApplyOrbit(OBJ_tdst_GameObject *camera, int32_t check) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector keptWork = S::WorkPos(self), keptTarget = S::TargetPos(self);
    const MATH_tdst_Vector r = CameraModel_CombatReference(camera);
    MATH_tdst_Vector v = VectorOps::Sub(keptWork, r);
    MATH_tdst_Vector flat{v.x, v.y, 0.0f};
    // Directly above or below the reference there is no horizontal direction to rescale, so the
    // offset stays as it is.
    if (!Vec3_IsNull(&flat)) {
        Vec3_SetLength(&flat, &flat, std::fabs(kBaseDistance + S::DistanceShift(self)));
        v = {flat.x, flat.y, v.z};
    }
    const MATH_tdst_Vector p = VectorOps::Add(r, CameraModel_TurnZ(v, -S::OrbitStep(self)));
    S::WorkPos(self) = p;
    MATH_tdst_Vector target = p;
    float lift = 0.0f;
    fnf_ComputeZShift(camera, &lift, p.z, 1);
    // The lift goes into TargetPos only. The next call starts from WorkPos, so the lift does not
    // build up from frame to frame.
    target.z += lift;
    S::TargetPos(self) = target;

    int32_t free = 1;
    if (check) Camera_fn_IsSectorFree(camera, &free);
    const MATH_tdst_Vector above = VectorOps::Add(S::ReferencePos(self), {0.0f, 0.0f, 2.0f});
    const MATH_tdst_Vector at = CameraModel_Position(camera);
    // Besides the line to the new target, two short rays feel 0.25 to either side of the camera's
    // present position. A walled sector skips all three.
    const bool undo = !free || Ray(camera, 9, above, VectorOps::Sub(target, above), 0x6F) ||
                      Ray(camera, 10, at, Local(camera, {0.25f, 0.0f, 0.0f}), 0x4F) ||
                      Ray(camera, 11, at, Local(camera, {-0.25f, 0.0f, 0.0f}), 0x4F);
    if (undo) {
        // Only the two positions go back. DistanceShift keeps its value, so the new radius is
        // tried again on the next call.
        S::WorkPos(self) = keptWork;
        S::TargetPos(self) = keptTarget;
    }
    const MATH_tdst_Vector &now = S::TargetPos(self);
    // Compared after a possible undo, so a rejected move does not store a new initial position.
    if (check && (now.x != keptTarget.x || now.y != keptTarget.y || now.z != keptTarget.z))
        fn_StoreInitialPosition(camera, 0.1f);
}

void Camera_fn_GetContactFlags(OBJ_tdst_GameObject *camera, int32_t *flags) {
    S::Procedure scope(camera);
    // A 1024 report without another object does not count here, and a 128 report can then still
    // raise the soft flag; the two flags exclude each other.
    const bool other = AI_EvalFunc_COLReportExists_C(camera, kReportOther) &&
                       AI_EvalFunc_COLReportOtherGet_C(camera, kReportOther) != nullptr;
    *flags = (other ? kFlagOther : 0) | (!other && AI_EvalFunc_COLReportExists_C(camera, kReportSoft) ? kFlagSoft : 0) |
             (AI_EvalFunc_COLReportExists_C(camera, kReportWall) ? kFlagWall : 0) |
             (AI_EvalFunc_COLReportExists_C(camera, kReportLarge) ? kFlagLarge : 0);
}

void Camera_fn_GetWallTurn(OBJ_tdst_GameObject *camera, int32_t *turn) {
    S::Procedure scope(camera);
    *turn = 0;
    const int mask = WallMask(Self());
    if (!mask) return;
    // Uses where the camera stands now, whereas Camera_fn_IsSectorFree judges TargetPos.
    const float theta = CameraModel_Bearing(camera, CameraModel_Position(camera));
    for (const WallTurnRow &row : kWallTurns) {
        if (row.mask != mask) continue;
        for (const Span &span : row.minus)
            if (Holds(span, theta)) *turn = -1;
        // The spans for -1 are tried first and win over those for +1.
        if (*turn) return;
        for (const Span &span : row.plus)
            if (Holds(span, theta)) *turn = 1;
        return;
    }
}

// Each wall closes the half circle on its side. With a wall at X+ only, bearing 1.0 is walled and
// 2.0 is free; with all four walls no bearing is free.
void Camera_fn_IsSectorFree(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    const float theta = CameraModel_Bearing(camera, S::TargetPos(self));
    const bool walled = (S::WallPosX(self) && (theta < kHalf || theta > kThreeHalves)) ||
                        (S::WallNegY(self) && theta > kPi) ||
                        (S::WallNegX(self) && theta > kHalf && theta < kThreeHalves) ||
                        (S::WallPosY(self) && theta < kPi);
    *out = walled ? 0 : 1;
}

// The first target that resolves sets the side, and a later one visible in the other half ends the
// search: x of 0.2 and then 0.7 gives -1. Later targets beyond the screen edges do not change the
// side.
void Camera_fn_GetTargetsSide(OBJ_tdst_GameObject *camera, int32_t *side) {
    S::Procedure scope(camera);
    *side = -1;
    for (int32_t i = 0; i < Camera_C_MaxTargets; ++i) {
        OBJ_tdst_GameObject *target = Target(i);
        if (!target) continue;
        const float x = Screen(target).x;
        if (*side == -1) {
            *side = x >= 0.5f || x <= 0.0f ? 1 : 0;
        } else if ((*side == 0 && x > 0.5f && x < 1.0f) || (*side == 1 && x > 0.0f && x < 0.5f)) {
            *side = -1;
            // Must stop here: -1 also means no side chosen yet, so another target would set it
            // anew.
            return;
        }
    }
}

void Camera_fn_AreTargetsFramed(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    *out = 1;
    // Stops at the first target outside the margins; with no targets the result stays 1.
    for (int32_t i = 0; i < Camera_C_MaxTargets && *out; ++i)
        if (OBJ_tdst_GameObject *target = Target(i)) {
            const MATH_tdst_Vector s = Screen(target);
            *out = s.x >= 0.1f && s.x <= 0.9f && s.y >= 0.1f && s.y <= 0.9f;
        }
}

void Camera_fn_MarkOffscreenTargets(OBJ_tdst_GameObject *camera, int32_t *allOnScreen) {
    S::Procedure scope(camera);
    *allOnScreen = 1;
    for (int32_t i = 0; i < Camera_C_MaxTargets; ++i) {
        OBJ_tdst_GameObject *target = Target(i);
        if (!target) continue;
        const MATH_tdst_Vector s = Screen(target);
        // Horizontal position is tested first, so a target off both the left and the top is marked
        // 1 and is answered by the sideways rule.
        const int32_t mark = s.x < 0.0f ? 1 : s.x > 1.0f ? 2 : (s.y < 0.0f || s.y > 1.0f) ? 3 : 0;
        if (!mark) continue;
        S::FrameScratch(Self(), i) = mark;
        *allOnScreen = 0;
    }
}

// Applies the current orbit, gathers contact, view and target data, then takes one branch: away
// from walls when nothing touches the camera, framing and contact when the view is clear or there
// is contact, otherwise the turn around the occlusion.
void Camera_fn_AutoFrame(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    g_autoFrameRefs.Refresh();
    AI_tdst_Instance *self = Self();
    const float shift0 = S::DistanceShift(self);
    // Brings the positions up to the current shift and step before any rule, without the sector
    // check.
    Camera_fn_ApplyOrbit(camera, 0);

    int32_t flags = 0;
    Camera_fn_GetContactFlags(camera, &flags);
    const MATH_tdst_Vector above = VectorOps::Add(S::ReferencePos(self), {0.0f, 0.0f, 2.0f});
    const bool viewBlocked = Ray(camera, 6, above, VectorOps::Sub(CameraModel_Position(camera), above), 0x4F);

    float a = 0.0f;
    if (OBJ_tdst_GameObject *first = Target(0)) {
        MATH_tdst_Vector sight = S::DesiredSight(self);
        // During a transition the angle is measured from the sight being aimed for, not the
        // camera's present one.
        if (!S::TransitionActive(self)) AI_EvalFunc_OBJSightGet_C(camera, &sight);
        a = CameraModel_AngleZ(sight, VectorOps::Sub(CameraModel_Position(first), S::ReferencePos(self)));
    }
    int32_t side = -1, turn = 0;
    Camera_fn_GetTargetsSide(camera, &side);
    Camera_fn_GetWallTurn(camera, &turn);

    if (turn != 0 && flags == 0) {
        S::OrbitStep(self) += turn > 0 ? 0.05f : -0.05f;
        // No sector check, since the camera may still be on the walled side after one step. With a
        // wall at X+, bearing 1.0 moves to about 1.05, still below pi/2, and the check would undo
        // every step of the way out.
        Camera_fn_ApplyOrbit(camera, 0);
    } else if (!viewBlocked || flags != 0) {
        const bool framed = !ZoneFramesFight() && FrameTargets(camera, flags, a, side);
        if (!framed) {
            int32_t inside = 0;
            // Zooms back in only when all targets are inside the margins and the player is not
            // orbiting by hand.
            if (!ZoneFramesFight() && !S::ManualOrbit(self)) Camera_fn_AreTargetsFramed(camera, &inside);
            if (inside && S::DistanceShift(self) > S::CombatTrajMin(self)) Shift(camera, -0.25f);
            AnswerContact(camera, flags);
        }
    } else {
        TurnAroundOcclusion(camera);
    }

    // Carries the net zoom of this frame into Distance: a shift from -1.0 to -0.75 adds 0.25.
    if (S::DistanceShift(self) != shift0) S::Distance(self) += S::DistanceShift(self) - shift0;
    // The step has been used; left in place it would be applied again at the start of the next
    // frame.
    S::OrbitStep(self) = 0.0f;
}
