// The soldier's path. The search runs on the grid of the destination with
// at most 100 points (the path array's length) and its mark lifted, so its
// own cell does not bar it; straight runs are dropped after. A point counts
// as reached within 0.5 when walking (0.35 slower than 0.75, or next to a
// blocked cell), within 1.5 just after a turn that leaves it heading at the
// point. The combat manager is told before a search and before a teleport
// beside the target. The soldier's destination is its order point; its home
// is also where a teleport returns to.
#include "logic/combat/VellManFrame.h"
#include "logic/combat/VellManPath.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/VellManDefence.h"
#include "logic/combat/VellManPlacement.h"
#include "logic/combat/VellManPredicates.h"
#include "logic/combat/VellManPursue.h"
#include "logic/combat/VellManTime.h"
#include "logic/hero/VantorActorMessage.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

using S = SlotsVellMan;
using Vec = MATH_tdst_Vector;

// Finds, follows and replaces the soldier's path and refreshes the combat flags that describe its
// surroundings. The path is stored from its end: point 0 is the destination, mi_PathIndex is the
// point being walked to, and it counts down to -1 when no path is left. Enemy_fn_CheckPathTo fills
// the array and at once calls VellMan_fn_FollowPath, which drops a reached point and hands on the
// next. The layout step chooses where to go and may start a search; the teleport replaces the path
// by a single point. Around searches and teleports the soldier's grid mark is lifted and must be
// put back on each way out.
constexpr int32_t kPathPoints = 100, kSearchLimit = 50, kDirect = 0x800000, kWall = 32, kTaken = 0x20;
constexpr int32_t kBehaviourTrack = 2, kSoldierBits = 0x18, kCombo = 150;
// kWayBehind has the value of kDirect, but it is a bit of mi_CombatFlags and kDirect one of
// mi_ActorFlags.
constexpr int32_t kResting = 0x02, kSettled = 0x01, kHitByWeapon = 0x04, kWayAhead = VellMan_C_WayAheadBlocked, kWayBehind = 0x800000;
constexpr int32_t kSeesTarget = 0x1000, kGround = 64, kSurface = 53, kFacesVector = 0x1, kMoveTarget = 0x2;
// kTurnedAligned is the cosine of 15 degrees, so a dot product of unit vectors above it means less
// than 15 degrees between them.
constexpr float kSearchLength = 30.0f, kNearDestination = 2.0f, kTurnedAligned = 0.965926f;
constexpr float kTight = 0.35f, kWalking = 0.5f, kAfterTurn = 1.5f, kSlow = 0.75f;
constexpr float kLayoutKept = 4.5f, kTeleportNear = 1.5f, kTeleportStep = 1.5f, kFarOffset = 2.0f, kOffsetInside = 0.5f;
constexpr int32_t kFreeRings = 25;
constexpr float kDropLength = 15.0f, kResetAfter = 0.02f, kTurnSettled = 0.25f;
constexpr float kProbeAhead = 0.35f, kProbeBehind = -0.5f, kProbeHeight = 1.5f, kAheadLength = -1.5f,
                kBehindLength = -2.0f;
constexpr Vec kReturnNudge{0.0f, 0.00001f, 0.0f};

enum { kKeyPathTrack, kKeyCombat, kKeys };
RefCache<kKeys> g_refs(std::array<AIModel_tdst_Key, kKeys>{{{'\'', VellMan_C_PursueTrackKey},
                                                            {'(', AIModel_C_Key_CombatManager}}});

// An exact comparison, which suits snapped points: two positions in one cell snap to the same
// values.
bool PathSame(const Vec &a, const Vec &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

Vec Snapped(const Vec &p) {
    Vec c{};
    AI_EvalFunc_GRIDPosSnap_C(&p, &c);
    return c;
}

bool OnPathTrack() { return AI_EvalFunc_AITrackIs_C(kBehaviourTrack, g_refs.Function(kKeyPathTrack)) != 0; }

bool PathAsk(void (*test)(OBJ_tdst_GameObject *, int32_t *), OBJ_tdst_GameObject *soldier) {
    int32_t answer = 0;
    test(soldier, &answer);
    return answer != 0;
}

// Tests one bit, so a cell with other bits set beside 0x20 is taken too, unlike the comparison
// with kWall in the search, which wants the whole value to be 32.
bool TakenCell(const Vec &p) { return (AI_EvalFunc_GRIDCellGet_C(&p) & kTaken) != 0; }

// Both bits of 0x18 are needed: a cell of 0x08 or 0x10 alone does not count.
bool SoldierCell(const Vec &p) { return (AI_EvalFunc_GRIDCellGet_C(&p) & kSoldierBits) == kSoldierBits; }

// The way ahead of the position by the factor times the direction, probed from the height over the length.
bool WayBlocked(OBJ_tdst_GameObject *soldier, const Vec &direction, float factor, float length) {
    Vec point{};
    // A negative factor puts the point behind: -0.5 tests half a unit against the direction.
    Vec3_AddScaled(&point, &S::mv_Position(Self()), &direction, factor);
    int32_t blocked = 0;
    Enemy_fn_IsWayBlocked(soldier, &blocked, &point, kProbeHeight, length);
    return blocked != 0;
}

void PathSetBit(int32_t &flags, int32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

void TellCombatManager(OBJ_tdst_GameObject *soldier) {
    if (OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat))
        CombatManager_fn_BeforePathSearch(combat, AIModel_Ref(soldier));
}

} // namespace

void Enemy_fn_CheckPathTo(OBJ_tdst_GameObject *soldier, int32_t *out, const Vec *destination) {
    S::Procedure scope(soldier);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = S::mi_PathIndex(self);
    if (Vec3_IsNull(destination)) AIModel_Trace("Not a Valid Position to check");
    // With this flag there is no search: the destination is taken as it is, not snapped, and
    // becomes the only point.
    if (S::mi_ActorFlags(self) & kDirect) {
        S::mv_Path(self, 0) = *destination;
        *out = S::mi_PathIndex(self) = 0;
        return;
    }
    // This return and the next leave the old path alone, and out keeps the index it was given at
    // the top.
    if (AI_EvalFunc_GRIDCountGet_C() == 0 || !AI_EvalFunc_GRIDPosIsOnGrid_C(destination)) return;
    const Vec from = Snapped(S::mv_Position(self)), to = Snapped(*destination);
    if (PathSame(from, to)) return;
    TellCombatManager(soldier);
    AI_EvalFunc_GRIDPathOption1Set_C(0);
    AI_EvalFunc_GRIDPathOption2Set_C(0);
    // Pairs with Enemy_fn_MarkGridCell at the end. No return may be put between the two, or the
    // soldier's cell would stay unmarked.
    Enemy_fn_RestoreGridCell(soldier);
    // Point 0 is cleared so that a search that writes nothing can be told from one that does; the
    // test after the search relies on it.
    S::mv_Path(self, 0) = {};
    // The search writes plain words, three to a point, so 100 points take 300 words of the
    // instance.
    uint32_t *path = S::Word(self, VellManLayout::mv_Path, 3 * kPathPoints);
    int32_t count = AI_EvalFunc_GRIDPathFind_C(soldier, path, &S::mv_Position(self), destination, 0, 1, kSearchLength,
                                               kSearchLimit, kPathPoints);
    // With nothing written, the destination's cell stands in as a path of one point.
    if (Vec3_IsNull(&S::mv_Path(self, 0))) {
        S::mv_Path(self, 0) = to;
        count = 1;
    }
    if (count > 1) {
        int32_t last = 0;
        Enemy_fn_SimplifyPath(soldier, &last, count);
        if (Vec3_IsNull(&S::mv_Path(self, 0))) AIModel_Trace("AI Error: Bad Path");
        // The last point kept is the one nearest the soldier and so the first to walk to. The
        // limit of 99 keeps the index inside the array.
        S::mi_PathIndex(self) = std::min(last, kPathPoints - 1);
    } else {
        S::mi_PathIndex(self) = -1;
        if (S::mi_DebugDraw(self)) AIModel_Trace("AI DEBUG: No path found");
        // For a single point the distance decides. From (0, 0, 0) to (3, 0, 0) it is 3, above 2,
        // so point 0 becomes the destination's cell. To (1, 0, 0) the point stays as it was and
        // only the index is set; if the count is not 1 either, the index stays -1.
        if (Vec3_Distance(&from, &to) > kNearDestination) {
            S::mi_PathIndex(self) = 0;
            S::mv_Path(self, 0) = to;
            if (OnPathTrack()) Enemy_fn_StartAttackTimer(soldier);
            if (Vec3_IsNull(&to))
                AIModel_Trace("AI Error: Bad Path Destination. We Can be Out of Range of the search");
        } else if (count == 1) {
            S::mi_PathIndex(self) = 0;
        }
    }
    const int32_t index = S::mi_PathIndex(self);
    if (index != -1) {
        if (AI_EvalFunc_GRIDCellGet_C(&S::mv_Path(self, 0)) == kWall)
            AIModel_Trace("AI Error: No Path Available to destination");
        // The flags are those of the point now walked to; VellMan_fn_FollowPath refreshes them
        // when it moves on.
        S::mi_PathCellFlags(self) = AI_EvalFunc_GRIDCellGet_C(&S::mv_Path(self, index));
        // Following at once drops a first point that is already reached, so the index answered may
        // be one lower than the search left it, down to -1.
        VellMan_fn_FollowPath(soldier);
    }
    Enemy_fn_MarkGridCell(soldier);
    *out = S::mi_PathIndex(self);
}

void VellMan_fn_FollowPath(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    const int32_t i = S::mi_PathIndex(self);
    if (i == -1) {
        S::mi_OnPath(self) = 0;
        return;
    }
    S::mi_OnPath(self) = 1;
    // Asked once and used twice, for the tolerance and for the check of the cells further on.
    const bool blocked = PathAsk(Enemy_fn_IsCellBlocked, soldier);
    Vec speed{}, heading{};
    AI_EvalFunc_DYNSpeedGet_C(soldier, &speed);
    Vec3_Normalize(&heading, &speed);
    const Vec sight = S::mv_Facing(self);
    // A speed of 0.5 gives 0.35 and one of 1.2 gives 0.5. A blocked cell forces 0.35 at any speed
    // and also rules out the wide 1.5 after a turn.
    float tolerance = Vec3_Length(&speed) < kSlow ? kTight : kWalking;
    if (blocked)
        tolerance = kTight;
    else if (S::mf_LastTurnTime(self) == AI_EvalFunc_TIMEGet_C() && Vec3_Dot(&heading, &sight) > kTurnedAligned)
        tolerance = kAfterTurn;

    if (blocked && OnPathTrack() && !PathAsk(Enemy_fn_IsAttackTimerBusy, soldier)) {
        // Looks at the two points that follow on the way to the destination: for i = 5 these are 3
        // and 4. Near the end the pair stops at 0 and 1.
        const int32_t first = std::max(i - 2, 0), second = first + 1;
        if (second < kPathPoints && SoldierCell(S::mv_Path(self, first)) &&
            SoldierCell(S::mv_Path(self, second))) {
            AIModel_Trace("AI DEBUG: Request a Teleport since we are going to our original spot, but cant");
            Enemy_fn_StartAttackTimer(soldier);
        }
    }

    const Vec point = S::mv_Path(self, i);
    Vec here = S::mv_Position(self);
    // Levelling the height makes the test flat, so a slope or step between soldier and point can't
    // keep the point from being reached.
    here.z = point.z;
    if (!AI_EvalFunc_MATHVecNear_C(&here, &point, tolerance)) {
        VellEnemy_fn_SetAttackSource(soldier, &point);
        return;
    }
    // At most one point is dropped in a call, even if the next one is also within the tolerance.
    const int32_t next = S::mi_PathIndex(self) = i - 1;
    if (next == -1) {
        S::mi_OnPath(self) = 0;
        return;
    }
    S::mi_PathCellFlags(self) = AI_EvalFunc_GRIDCellGet_C(&S::mv_Path(self, next));
    VellEnemy_fn_SetAttackSource(soldier, &S::mv_Path(self, next));
}

void VellMan_fn_GoToLayoutPosition(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_Target(self));
    if (!target) {
        AI_tdst_Message message{};
        Vantor_fn_BuildActorMessage(soldier, &message, 1);
        const Vec destination{message.af_Vector1[0], message.af_Vector1[1], message.af_Vector1[2]};
        // Without a target the order point takes the message's first vector, and a null one is
        // stored too, with only a trace.
        S::mv_OrderPoint(self) = destination;
        if (Vec3_IsNull(&destination))
            AIModel_Trace("AI Error: Bad Destination for actor. Check if the WP is not on a Grid Wall (32)");
        return;
    }
    const Vec layout = S::mv_LayoutPoint(self);
    // The order point follows the layout only once they are more than 4.5 apart: 4 apart leaves
    // it, 5 apart moves it, so small shifts of the layout don't change the destination.
    if (!Vec3_IsNull(&layout) && Vec3_Distance(&S::mv_OrderPoint(self), &layout) > kLayoutKept)
        S::mv_OrderPoint(self) = layout;
    const int32_t options = S::mi_MoveOptions(self);
    if (options & kMoveTarget) {
        // The low 16 bits of the requested action are its number; the upper ones are masked off
        // before the comparisons.
        const int32_t current = S::mi_RequestedAction(self) & 0xffff;
        int32_t listed = 0, special = 0, allowed = 0, available = 0;
        CombatActor::fni_IsActionInList(soldier, &listed, current);
        CombatActor::VellEnemy_fn_bIsAction23to28(soldier, &special, current);
        CombatActor::VellEnemy_fn_bIsActionAllowed(soldier, &allowed, current);
        if (OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat)) CombatActor_fn_bIsAvailable(combat, &available);
        // A path is sought only for an action that is allowed, not in the list and not one of 23
        // to 28. Without a combat manager available stays 0, so there is no search.
        if (!listed && !special && allowed && available) {
            Vec best{};
            int32_t path = -1;
            Enemy_fn_GetBestTargetPosition(soldier, target, &best);
            Enemy_fn_CheckPathTo(soldier, &path, &best);
        }
    }
    Vec facing = S::mv_WantedDirection(self);
    facing.z = 0.0f;
    // Options 0x3 or 0 face the wanted direction, while 0x2 alone skips it. A direction that is
    // null once flattened also falls through to the chosen point below.
    if (((options & kFacesVector) || !(options & kMoveTarget)) && !Vec3_IsNull(&facing)) {
        Vec3_NormalizeInPlace(&facing);
        Vec ahead{};
        // The direction becomes a point one unit ahead of the soldier, because
        // VellEnemy_fn_SetAttackSource takes a place and not a direction.
        Vec3_Add(&ahead, &S::mv_Position(self), &facing);
        VellEnemy_fn_SetAttackSource(soldier, &ahead);
        return;
    }
    const Vec chosen{S::mf_TargetPosX(self), S::mf_TargetPosY(self), S::mf_ReferenceHeight(self)};
    VellEnemy_fn_SetAttackSource(soldier, &chosen);
}

// Not built: the soldier's own step of a teleport beside its target, no rule given: after the combat manager is told,
// a procedure of the soldiers' shared set runs on the soldier, but nothing names it. Nothing runs there.
void VellMan_fn_TeleportNearTarget(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    // From here each return has to mark the cell again, as the early ones below do.
    Enemy_fn_RestoreGridCell(soldier);
    const Vec home = S::mv_HomePosition(self);
    // Without a path the teleport goes back towards the home, which becomes the only point;
    // without a home there is nowhere to go.
    if (S::mi_PathIndex(self) == -1) {
        if (Vec3_IsNull(&home)) {
            Enemy_fn_MarkGridCell(soldier);
            return;
        }
        Vec3_Add(&S::mv_Path(self, 0), &home, &kReturnNudge);
        S::mi_PathIndex(self) = 0;
    }
    // A soldier within 1.5 of its destination stays where it is.
    if (Vec3_Distance(&S::mv_Position(self), &S::mv_Path(self, 0)) <= kTeleportNear) {
        Enemy_fn_MarkGridCell(soldier);
        return;
    }
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_Target(self));
    // The zone's reference stands in when there is no target, both for choosing the spot and for
    // the sight at the end.
    OBJ_tdst_GameObject *reference = target ? target : AIModel_ResolveRef(S::mo_ZoneReference(self));
    Vec candidate{};
    if (target) {
        constexpr const char *kOnTarget = "AI Error: The Teleport Target position is ON the target";
        TellCombatManager(soldier);
        Vec offset{};
        CombatActor::fn_GetVectorB(soldier, &offset);
        Vec3_Add(&candidate, Vec3_IsNull(&home) ? &S::mv_Path(self, 0) : &home, &offset);
        const Vec at = VectorOps::PositionOf(target);
        Vec away{candidate.x - at.x, candidate.y - at.y, 0.0f};
        const float range = S::mf_AttackReach(self) + S::mf_ReachExtra(self);
        // With a reach of 2 and an extra of 1 the range is 3: a candidate 2 from the target is put
        // at 2.5, just inside the range, and one 5 away is brought in to 2.
        Vec3_SetLength(&away, &away, Vec3_Length(&away) < range ? range - kOffsetInside : kFarOffset);
        candidate = {at.x + away.x, at.y + away.y, candidate.z};
        if (AI_EvalFunc_GRIDCountGet_C() > 0 && TakenCell(candidate)) {
            // For a target at (10, 0) and away (2, 0) the candidate is (12, 0). The side step is
            // (0, 1.5), so the tries are (12, 1.5), (12, -1.5) and then (8, 0) across the target.
            // The first cell not taken wins; if all are taken the candidate stays.
            Vec side{-away.y, away.x, 0.0f};
            Vec3_SetLength(&side, &side, kTeleportStep);
            const Vec tries[] = {{candidate.x + side.x, candidate.y + side.y, candidate.z},
                                 {candidate.x - side.x, candidate.y - side.y, candidate.z},
                                 {at.x - away.x, at.y - away.y, candidate.z}};
            for (const Vec &tried : tries)
                if (!TakenCell(tried)) {
                    candidate = tried;
                    break;
                }
        }
        if (PathSame(candidate, at)) AIModel_Trace(kOnTarget);
        Vec free{};
        // Runs whether or not a try was needed, and its answer replaces the candidate.
        Enemy_fn_FindFreeSpot(soldier, &free, kFreeRings, &at, &candidate);
        candidate = free;
        if (PathSame(candidate, at)) AIModel_Trace(kOnTarget);
    } else if (reference) {
        Enemy_fn_GetBestTargetPosition(soldier, reference, &candidate);
    }
    S::mi_PathIndex(self) = 0;
    // The old path ends here: index 0 with this point leaves the new spot as the only one.
    S::mv_Path(self, 0) = candidate;
    if (Vec3_IsNull(&candidate)) AIModel_Trace("AI Error: Bad Path Destination");
    int32_t grounded = 0;
    Enemy_fn_DropToGround(soldier, &grounded, soldier, &candidate, kDropLength);
    // The soldier is turned to its reference only when the drop found ground.
    if (grounded && reference) VellEnemy_fn_SetSight(soldier, reference, 1.0f, 0);
    // Marked after the drop, so that the mark follows the soldier's new place.
    Enemy_fn_MarkGridCell(soldier);
}

void VellMan_fn_UpdateSituationFlags(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // The new flags are gathered in a local copy and stored only at the end. Until then the
    // procedures called here still find the old word, and a change they made to it would be
    // overwritten.
    int32_t flags = S::mi_PreviousFlags(self) = S::mi_CombatFlags(self);
    const float now = AI_EvalFunc_TIMEGet_C();
    if (AI_EvalFunc_COLReportExists_C(soldier, kGround)) {
        S::mi_OnSurface53(self) = AI_EvalFunc_COLReportSurfaceIdGet_C(soldier, kGround) == kSurface;
        // The gap is taken before the time is overwritten: a last contact at 10.00 and one now at
        // 10.03 give 0.03.
        S::mf_ContactGap(self) = now - S::mf_LandingTime(self);
        S::mf_LandingTime(self) = now;
    }
    // Set when at least 0.02 has gone by without ground contact; a contact in this call makes the
    // difference 0 and clears the bit.
    PathSetBit(flags, kResting, now - S::mf_LandingTime(self) >= kResetAfter);
    PathSetBit(flags, kSettled, now - S::mf_LastTurnTime(self) >= kTurnSettled);

    Vec direction{};
    AI_EvalFunc_DYNSpeedGet_C(soldier, &direction);
    // A soldier standing still has no direction of motion, so its facing is probed instead.
    if (Vec3_IsNull(&direction)) direction = S::mv_Facing(self);
    Vec3_NormalizeIfNotNull(&direction);
    // The probes are spread over every other frame unless an update is forced. On a frame without
    // them the two bits keep their last answers, since the copy began with the old flags.
    if (!Vec3_IsNull(&direction) && (S::mi_ForceUpdate(self) || AI_EvalFunc_AIEveryOtherFrame_C(soldier))) {
        PathSetBit(flags, kWayAhead, WayBlocked(soldier, direction, kProbeAhead, kAheadLength));
        const bool target = AIModel_ResolveRef(S::mo_Target(self)) != nullptr;
        // The way behind matters only with a target and action 150. In other cases the probe is
        // not made and the bit is cleared.
        PathSetBit(flags, kWayBehind,
               target && (S::mi_RequestedAction(self) & 0xffff) == kCombo &&
                   WayBlocked(soldier, direction, kProbeBehind, kBehindLength));
    }
    bool hit = false;
    for (int32_t w = 0; w < 3; ++w) hit |= S::ai_WeaponHitActive(self, w) != 0;
    // One active weapon out of the three is enough to set the bit.
    PathSetBit(flags, kHitByWeapon, hit);
    int32_t side = 0;
    Enemy_fn_GetTouchingSide(soldier, &side);
    flags |= side;
    // The sight test answers from this bit between its rays, so the bit keeps its last answer, about where the
    // target's hit point is now; the layout marks, the chase and the defence read it.
    int32_t sees = 0;
    if (const uint32_t target = S::mo_Target(self); AIModel_ResolveRef(target)) {
        g_refs.Refresh();
        // The look point is refreshed before the sight test so that the test has the target's
        // present position. Without a target sees stays 0 and the bit is cleared.
        if (OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat))
            ActorModel_fn_GetTargetPosition(combat, target, &S::mv_LookPoint(self));
        Enemy_fn_CanSeeTarget(soldier, &sees);
    }
    PathSetBit(flags, kSeesTarget, sees != 0);
    S::mi_CombatFlags(self) = flags;
}
