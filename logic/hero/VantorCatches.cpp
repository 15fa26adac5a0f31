// The hero's room, ground and catch tests: whether the column in front is
// free, the push away from a repelling line, the ground check that starts a
// fall, and the three catch reflexes that start the catch action. The ground
// check and the catches act on the hero (behaviour, action, dynamics) as
// well as answer.
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

constexpr int32_t kSegment = 1;
// Both values go in as report masks: the first serves the ground test and the surface catch, the
// second only WallAlong.
constexpr int32_t kCatchesGroundReports = 64, kCatchesWallReports = 0x80;
// The bits of kRepellingLines and kAlwaysCatch all lie inside kGrabLines, so one line can carry a
// grab bit and a special bit at once.
constexpr uint32_t kGrabLines = 0x4ff40f, kRepellingLines = 0x40000, kAlwaysCatch = 0x1000a;
constexpr int32_t kFallThroughFlag = 8, kSlipSurface = 0x80000, kHeavyLanding = 0x1000;
constexpr int32_t kGroundProbe = 0x40000000;
constexpr float kFrontOffset = 0.68f, kColumnRadius = 0.48f;
constexpr float kProbeSpread = 0.2f, kProbeRise = 0.5f, kProbeDepth = 2.0f, kGroundBelow = 0.2f;
constexpr float kFallMaxSpeed = 5.0f, kFallMaxRise = 1.0f, kRunFallDamping = 0.7f;
constexpr int32_t kCatchAction = 399, kKeepPlaying = 396, kFallAction = 69, kFallOffAction = 70;
constexpr int32_t kAirborneClass = 4;
constexpr uint32_t kCatchesRestart = 0x80000000u;
// kSurfaceTurn is pi/4, 45 degrees in radians, and is used to either side of the middle.
constexpr float kAligned = 0.5f, kSurfaceTurn = 0.785398f;
// The catch sound is level data the hero's files do not name: the call plays no event.
constexpr uint32_t kCatchSound = 0;
constexpr int32_t kEffectsGroup = 2;

// Whether a wall report's normal lies along the direction.
bool WallAlong(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &direction) {
    // The normal is only a place for the query to write to; callers learn whether one was found,
    // not which.
    MATH_tdst_Vector normal;
    return AI_EvalFunc_COLReportFindByNormal_C(hero, kCatchesWallReports, &direction, kAligned, &normal) != 0;
}

// The nearest grab line within half a metre: its vector, false when none.
bool LineInReach(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *vector, uint32_t *flags) {
    const MATH_tdst_Vector position = Position(hero);
    // The test has to come first: the nearest, vector and flag queries below read its result
    // through the same leading 0. The push away uses 1 there instead, so the two keep separate
    // results.
    AI_EvalFunc_COLLineEvtTest_C(hero, 0, &position, 0.5f);
    const int32_t i = AI_EvalFunc_COLLineEvtNearestGet_C(0, &position, kSegment, int32_t(kGrabLines));
    // On false, neither vector nor flags has been written, so the caller must not read the vector.
    if (i < 0) return false;
    AI_EvalFunc_COLLineEvtUpGet_C(0, i, vector);
    *flags = uint32_t(AI_EvalFunc_COLLineEvtFlagsGet_C(0, i));
    return true;
}

// The catch of a line or a surface, facing -facing; direct starts it on the
// action player, else through the behaviour switch.
void Catch(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &facing, bool direct) {
    AI_tdst_Instance *self = Self();
    S::mv_WantedDir(self) = {0.0f, 0.0f, 0.0f};
    const int32_t current = S::mi_CurrentAction(self);
    // The start item is picked before the switch, while the hero still has his old action. Action
    // 394 or 391 gives 73 whatever the landing test says; with another action, 74 is used only
    // when that test succeeds.
    const int32_t from = current == 394 || current == 391 || !AI_EvalFunc_ACTNextItemTest_C(hero, kHeavyLanding) ? 73 : 74;
    const int32_t action = int32_t(kCatchesRestart | kCatchAction);
    // Both branches hand over the same action, start item, 16 and 4. Only the direct one touches
    // the ground probe flag here.
    if (direct) {
        AI_EvalFunc_ACTActionSetEx_C(hero, action, uint16_t(from), 16, 4);
        AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, kGroundProbe);
    } else {
        Vantor_fn_SetBehaviour(hero, action, 0, 0, from, 16, 4, 1);
    }
    AI_EvalFunc_SNDCall_C(hero, kEffectsGroup, kCatchSound);
    // The facing is reversed: callers pass a vector pointing from the line or surface towards the
    // hero, and he must look the other way.
    const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f}, face{-facing.x, -facing.y, -facing.z};
    // Whatever speed he arrived with is dropped, so he does not drift off the spot where he was
    // caught.
    AI_EvalFunc_DYNSpeedSet_C(hero, &still);
    AI_EvalFunc_OBJRotationSet_C(hero, &face, &C_Up);
    S::mf_CatchTime(self) = AI_EvalFunc_TIMEGet_C();
}

// The line catch of both reflexes: false when no line may be caught.
bool CatchLine(OBJ_tdst_GameObject *hero, bool direct) {
    MATH_tdst_Vector v;
    uint32_t flags = 0;
    if (!LineInReach(hero, &v, &flags)) return false;
    // A wall whose normal lies along the line's vector blocks the catch, unless the line has a
    // kAlwaysCatch bit. Flags of 0x8 give a nonzero mask and skip the wall query; flags of 0x4
    // give zero, so the wall decides.
    if (!(flags & kAlwaysCatch) && WallAlong(hero, v)) return false;
    Catch(hero, v, direct);
    return true;
}

} // namespace

void Vantor_fn_bFrontColumnFree(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *point,
                                const MATH_tdst_Vector *direction, float depth) {
    S::Procedure scope(hero);
    // Only x and y of this centre last: the loop overwrites z, so a vertical part in direction has
    // no effect.
    MATH_tdst_Vector centre = Plus(*point, *direction, kFrontOffset);
    // With point z 10 and depth 3, top is 9.72 and bottom 7.48, and the middle sphere sits at
    // 8.60. Adding the radius to bottom makes the lowest sphere end exactly at depth, at z 7.
    const float top = point->z - 0.28f, bottom = point->z - depth + kColumnRadius;
    const float heights[] = {top, bottom, bottom + std::fabs(top - bottom) * 0.5f};
    *out = 1;
    for (float z : heights) {
        centre.z = z;
        if (!SphereFree(hero, centre, kColumnRadius)) {
            *out = 0; // the next query runs only when this one found nothing
            return;
        }
    }
}

void Vantor_fn_bPushAwayFromLine(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    *out = 0;
    const MATH_tdst_Vector origin{0.0f, 0.0f, 0.0f}, position = Position(hero);
    AI_EvalFunc_COLLineEvtTestLocal_C(hero, 1, &origin, 0.4f);
    const int32_t i = AI_EvalFunc_COLLineEvtNearestGet_C(1, &position, kSegment, int32_t(kRepellingLines));
    if (i < 0) return;
    MATH_tdst_Vector q, away;
    AI_EvalFunc_COLLineEvtClosestPointGet_C(1, i, &position, &q);
    // The push runs from the closest point on the line to the hero, with z dropped so that it does
    // not lift him.
    away = {position.x - q.x, position.y - q.y, 0.0f};
    // Standing right on the line leaves no direction to normalise, so the line's own vector,
    // reversed, takes over. That one keeps its z.
    if (AI_EvalFunc_MATHVecIsNull_C(&away)) {
        AI_EvalFunc_COLLineEvtUpGet_C(1, i, &away);
        away = {-away.x, -away.y, -away.z};
    }
    // The length is set, not scaled, so distance does not matter: an offset of (0.3, 0.4, 0)
    // becomes (1.2, 1.6, 0). It is added to the current speed, so repeated calls add up.
    AI_EvalFunc_MATHVecSetNorm_C(&away, 2.0f);
    const MATH_tdst_Vector speed = Plus(Speed(hero), away);
    AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
    *out = 1;
}

void Vantor_fn_bStartFallIfNoGround(OBJ_tdst_GameObject *hero, int32_t *out, int32_t mode) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    *out = 0;
    const MATH_tdst_Vector position = Position(hero), sight = Sight(hero);
    OBJ_tdst_GameObject *ground = AI_EvalFunc_COLReportOtherGet_C(hero, kCatchesGroundReports);
    // An object with the fall-through flag skips the probes altogether, so the hero falls even
    // while touching it.
    const bool fallThrough = ground && AI_EvalFunc_OBJFlagsTest_C(ground, kFallThroughFlag);
    bool probeHit = false;
    if (!fallThrough) {
        MATH_tdst_Vector side;
        AI_EvalFunc_OBJAxisGetB_C(hero, &side);
        // The four rays start ahead, to both sides and behind, so a foot over an edge still finds
        // ground under another part of him.
        const MATH_tdst_Vector offsets[] = {Plus({0, 0, 0}, sight, kProbeSpread), Plus({0, 0, 0}, side, kProbeSpread),
                                            Plus({0, 0, 0}, side, -kProbeSpread),
                                            Plus({0, 0, 0}, sight, -kProbeSpread)};
        const MATH_tdst_Vector down{0.0f, 0.0f, -kProbeDepth};
        for (const MATH_tdst_Vector &offset : offsets) {
            // Starting 0.5 above his position, a ray of 2.0 reaches 1.5 below it. At z 5, a hit at
            // 4.85 is 0.15 down and ends the check; a hit at 4.0 only sets probeHit, and the next
            // ray is tried.
            const MATH_tdst_Vector start = Plus(Plus(position, offset), {0.0f, 0.0f, kProbeRise});
            if (!WorldRayHits(hero, start, down)) continue;
            probeHit = true;
            MATH_tdst_Vector hit;
            AI_EvalFunc_COLRayHitPointGet_C(hero, &hit);
            if (position.z - hit.z < kGroundBelow) return; // ground under the feet
        }
    }
    // Past this point the fall is certain: each remaining path sets out to 1.
    AI_EvalFunc_OBJHierarchyDetach_C(hero);
    AI_EvalFunc_OBJBankingSet_C(hero, &C_Up);
    MATH_tdst_Vector away = sight;
    if (AI_EvalFunc_COLReportExists_C(hero, kCatchesGroundReports)) {
        MATH_tdst_Vector contact;
        AI_EvalFunc_COLReportContactGet_C(hero, kCatchesGroundReports, &contact);
        away = Minus(position, contact);
    }
    // A contact almost straight below gives no usable horizontal direction, so he is nudged along
    // his sight instead.
    if (std::fabs(away.x) <= 0.01f && std::fabs(away.y) <= 0.01f) away = sight;
    AI_EvalFunc_MATHVecHorizNormalize_C(&away);
    MATH_tdst_Vector speed = Plus(Speed(hero), away, 0.2f);
    // The total is capped before the rise. A speed of (6, 0, 8) has length 10 and becomes (3, 0,
    // 4), then (3, 0, 1); lowering z afterwards cannot break the first cap. The run's damping
    // would then give (2.1, 0, 0.7).
    if (std::sqrt(speed.x * speed.x + speed.y * speed.y + speed.z * speed.z) > kFallMaxSpeed)
        AI_EvalFunc_MATHVecSetNorm_C(&speed, kFallMaxSpeed);
    if (speed.z > kFallMaxRise) speed.z = kFallMaxRise;
    if (S::mi_MoveClass(self) == 2 || AI_EvalFunc_ACTNextItemTest_C(hero, kHeavyLanding)) {
        // Off the edge at a run: slower, and held back by the air's friction.
        speed = {speed.x * kRunFallDamping, speed.y * kRunFallDamping, speed.z * kRunFallDamping};
        AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, kGroundProbe);
        // The zero z keeps the friction horizontal, so it does not slow the drop itself.
        const MATH_tdst_Vector friction{3.0f, 3.0f, 0.0f};
        AI_EvalFunc_DYNForcesVec2Set_C(hero, &friction);
    }
    AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
    Vantor_fn_SetWeaponActivation(hero, -1, 0);
    Vantor_fn_SetWeaponModifiers(hero, -1, 0);
    Vantor_fn_StartModeBlend(hero, 0, 10.0f, 0.0f);
    S::mv_WantedDir(self) = {0.0f, 0.0f, 0.0f};
    // A hero already in the airborne class keeps his behaviour, but the detach, the speed and the
    // weapon changes above still apply, and out is still 1.
    if (S::mi_BhvClass(self) != kAirborneClass) {
        // With mode set, a touched object or a ray hit further down selects 70; with mode 0, or
        // with nothing found, it is 69. Action 396 passes C_NoAction instead.
        const int32_t action = S::mi_CurrentAction(self) == kKeepPlaying      ? C_NoAction
                               : mode && (ground || probeHit) ? kFallOffAction
                                                                    : kFallAction;
        Vantor_fn_SetBehaviour(hero, action, 0, 0, C_NoAction, 0, 0, mode ? 0 : 1);
    }
    *out = 1;
}

void Vantor_fn_bCatchLineInReach(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    *out = CatchLine(hero, true) ? 1 : 0;
}

void Vantor_fn_bCatchLineInReachBhv(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    *out = CatchLine(hero, false) ? 1 : 0;
    // The flag is cleared only after a successful catch; a miss leaves it as it was.
    if (*out) S::mb_NoTrapVoice(Self()) = 0;
}

void Vantor_fn_bCatchOnSurface(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    *out = 0;
    if (AI_EvalFunc_COLReportFindBySurfaceFlags_C(hero, kCatchesGroundReports, kSlipSurface) == -1) return;
    const MATH_tdst_Vector back = Plus({0, 0, 0}, Sight(hero), -1.0f);
    MATH_tdst_Vector up = C_Up, facing;
    // The hero's reversed sight is turned by a random angle, and Catch reverses it again, so he
    // ends up looking within 45 degrees of where he looked before.
    AI_EvalFunc_MATHVecRotate_C(&back, &up, AI_EvalFunc_MATHRandFloat_C(-kSurfaceTurn, kSurfaceTurn), &facing);
    // The wall test uses the turned direction, so the random angle can decide whether the catch
    // happens. A refusal here has changed nothing on the hero.
    if (WallAlong(hero, facing)) return;
    Catch(hero, facing, false);
    *out = 1;
}
