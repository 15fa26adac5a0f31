// The soldier's questions to the combat manager (targets, rings, tokens,
// busy words, the last placement) and to a waypoint network's root.
#include "logic/combat/VellManQueries.h"

#include <cmath>

#include "MorrakLayout.h"
#include "NetworkRootLayout.h"
#include "SpawnerLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIarrays.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AInetwork.h"
#include "base/memory/address32.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatMgrWords.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace {

using namespace CombatMgrWords;

constexpr float kFar = 99999.0f, kNoOccupant = 9999.0f;
// Seconds, each measured against a clock stamp by QueriesElapsed.
constexpr float kCompanionGrace = 30.0f, kEngagedFor = 25.0f, kLeftAloneAfter = 2.0f;
constexpr int32_t kMainPriority = 128, kBusyAttackers = 2;
constexpr int32_t kPressingBehaviours[] = {220, 230};
// A cell counts as blocked when bits 8 and 16 are both set, or when it is exactly 16: 24, 25 and
// 16 are refused, while 8 and 17 pass.
constexpr int32_t kCellBlockedBits = 0x18, kCellSixteen = 16, kCellLocked = 0x20;

// The comparison is strict: with a stamp of 100 and a span of 25, the time has not elapsed at 125
// but has just after it.
bool QueriesElapsed(float stamp, float seconds) { return AI_EvalFunc_TIMEGet_C() - stamp > seconds; }

// The occupants of the target's ring 0 (its attackers).
int32_t AttackerCount(uint32_t target) {
    const int32_t index = TargetIndex(target);
    int32_t count = 0;
    // The index is tested before any slot is read, so a target outside the table (negative index)
    // counts no attackers. Only words that still resolve to an object count.
    for (int32_t slot = 0; index >= 0 && slot < kSlots; ++slot)
        if (AIModel_ResolveRef(Occupant(index, slot))) ++count;
    return count;
}

MATH_tdst_Vector ReferencePoint(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *actor) {
    MATH_tdst_Vector point{};
    ActorModel_fn_GetTargetPosition(manager, AIModel_Ref(actor), &point);
    return point;
}

// The ray of the distance from the asker's reference point towards the target's, and the object it meets.
OBJ_tdst_GameObject *RayToward(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *asker, OBJ_tdst_GameObject *target,
                               float length) {
    const MATH_tdst_Vector from = ReferencePoint(manager, asker), to = ReferencePoint(manager, target);
    MATH_tdst_Vector reach{to.x - from.x, to.y - from.y, to.z - from.z};
    const float norm = std::sqrt(reach.x * reach.x + reach.y * reach.y + reach.z * reach.z);
    // Rescales the direction to the wanted length: an offset of (3, 4, 0) with length 10 becomes
    // (6, 8, 0). When both points coincide the norm is zero, and the zero vector is kept rather
    // than divided.
    if (norm > 0.0f) reach = {reach.x * length / norm, reach.y * length / norm, reach.z * length / norm};
    return AI_EvalFunc_COLRayCast_C(asker, &from, &reach, -1, 0, 0, 1);
}

// The arguments of one search, copied so that each rule can read them. The vector serves two
// rules: its length is the reach measured from the point, and its direction is the axis the angle
// limit is measured from. The heights are absolute, not relative to the point.
struct Query {
    OBJ_tdst_GameObject *manager, *asker;
    MATH_tdst_Vector point, vector;
    float angleLimit, lowest, highest;
    int32_t options;
    bool Has(int32_t bit) const { return (options & bit) != 0; }
};

// The first rule that drops layout target i, in the rules' order; false when it stays.
bool Dropped(const Query &q, int32_t i, OBJ_tdst_GameObject *target) {
    const bool hero = target == AI_EvalFunc_AIGlobalGet_C(0), companion = target == AI_EvalFunc_AIGlobalGet_C(1);
    // A running cooldown drops a target under either exclusion option, even when it is neither the
    // hero nor the companion.
    const bool cooling = SlotsCombatMgr::mt_Cooldown(Self(), i) > 0.0f;
    if (q.Has(C_FindTarget_NotHero) && (hero || cooling)) return true;
    if (q.Has(C_FindTarget_NotCompanion) && (companion || cooling)) return true;
    const float engaged = SlotsCombatMgr::mt_EngageTime(Self(), i);
    // This rule holds whatever the options are. A stamp of 0 means no engagement to wait for;
    // otherwise the companion is refused until more than 30 seconds have passed, so a stamp of 100
    // keeps it out up to 130.
    if (engaged != 0.0f && companion && !QueriesElapsed(engaged, kCompanionGrace)) return true;
    const int32_t cell = SlotsCombatMgr::mi_TargetCellValue(Self(), i);
    if (q.Has(C_FindTarget_PlainCell) && ((cell & kCellBlockedBits) == kCellBlockedBits || cell == kCellSixteen))
        return true;
    if (q.Has(C_FindTarget_Unlocked) && (cell & kCellLocked)) return true;
    const MATH_tdst_Vector at = PositionOf(target);
    // Distance is taken from the query's point, which the caller may place elsewhere than at the
    // asker; the angle rule further down starts from the asker itself.
    const float d = VectorOps::Distance(at, q.point);
    if (q.Has(C_FindTarget_InHeight) && (at.z < q.lowest || at.z > q.highest)) return true;
    if (q.Has(C_FindTarget_LayoutFree)) {
        int32_t taken = 0;
        // Asked for layout 0. The test is against zero, so the answer -1 (not a valid question)
        // drops the target just as a full layout does.
        CombatMgr_fn_IsTargetLayoutTaken(q.manager, &taken, i, 0);
        if (taken != 0) return true;
    }
    // Only the length matters here, so a caller with a plain radius can pass it on one axis, as
    // the soldier's target search does with (radius, 0, 0).
    const float reach = std::sqrt(q.vector.x * q.vector.x + q.vector.y * q.vector.y + q.vector.z * q.vector.z);
    if (q.Has(C_FindTarget_WithinReach) && d > reach) return true;
    if (q.Has(C_FindTarget_Visible)) {
        // The target must be the first thing the ray meets; a ray that meets nothing also drops
        // it. When both sight options are set, this one wins and the hidden test is skipped.
        if (RayToward(q.manager, q.asker, target, d) != target) return true;
    } else if (q.Has(C_FindTarget_Hidden)) {
        OBJ_tdst_GameObject *hit = RayToward(q.manager, q.asker, target, d);
        // Hidden means that some other object is struck first. A ray that meets nothing does not
        // prove cover, so it drops the target too.
        if (!hit || hit == target) return true;
    }
    if (q.Has(C_FindTarget_InAngle)) {
        const MATH_tdst_Vector from = PositionOf(q.asker);
        const MATH_tdst_Vector toward{at.x - from.x, at.y - from.y, at.z - from.z};
        if (AI_EvalFunc_MATHVecAngleAbs_C(&toward, &q.vector) > q.angleLimit) return true;
    }
    const int32_t hits = SlotsCombatMgr::mt_HitCount(Self(), i);
    // The last rules settle the answer by themselves, so a new rule must stand above them. With
    // both options set, only the counted one is applied.
    if (q.Has(C_FindTarget_Counted)) return hits == 0;
    if (q.Has(C_FindTarget_Uncounted)) return hits >= 1;
    return false;
}

} // namespace

// Mode 1 filters the targets through the rules and picks one by distance; mode 2 picks the actor
// nearest to a point and ignores the options, heights and angle. Other modes, and a search that
// finds nothing, leave the answer 0.
void CombatMgr_fn_FindBestTarget(OBJ_tdst_GameObject *manager, uint32_t *out, int32_t mode, uint32_t asking,
                                 const MATH_tdst_Vector *point, const MATH_tdst_Vector *vector, float angleLimit,
                                 float lowest, float highest, int32_t options) {
    // While this scope stands, Self() is the manager's block, which Dropped and the table reads
    // below depend on.
    SlotsCombatMgr::Procedure scope(manager);
    *out = 0;
    if (mode == 2) {
        // In this mode the vector is an offset: the search is centred on point plus vector.
        const MATH_tdst_Vector aim{point->x + vector->x, point->y + vector->y, point->z + vector->z};
        const int32_t nearest = AI_FindNearestObjectInArray(&SlotsCombatMgr::mt_Actors(Self(), 0), kFighters, &aim);
        if (nearest >= 0) *out = SlotsCombatMgr::mt_Actors(Self(), nearest);
        return;
    }
    if (mode != 1) return;
    const Query q{manager, AIModel_ResolveRef(asking), *point, *vector, angleLimit, lowest, highest, options};
    int32_t best = -1;
    float bestDistance = kFar;
    for (int32_t i = 0; i < kTargets; ++i) {
        OBJ_tdst_GameObject *target = AIModel_ResolveRef(SlotsCombatMgr::mt_Targets(Self(), i));
        if (!Active(target) || Dropped(q, i, target)) continue;
        const float d = VectorOps::Distance(PositionOf(target), q.point);
        // The first survivor is taken at whatever distance. Ties go to the later entry, and
        // without a distance option the last survivor wins: distances 4, 7, 4 give the third
        // target for nearest, the second for farthest and the third for neither. Nearest wins over
        // farthest when both are set.
        const bool better = q.Has(C_FindTarget_Nearest)    ? best < 0 || d <= bestDistance
                            : q.Has(C_FindTarget_Farthest) ? best < 0 || d >= bestDistance
                                                           : true;
        if (!better) continue;
        best = i;
        bestDistance = d;
    }
    if (best >= 0) *out = SlotsCombatMgr::mt_Targets(Self(), best);
}

// Answers 1 for taken, 0 for free and -1 for a target index above 4 or a layout of -1, so a caller
// testing for nonzero treats -1 as taken. The layout only selects the capacity to compare with;
// the slots counted are the same for each layout.
void CombatMgr_fn_IsTargetLayoutTaken(OBJ_tdst_GameObject *manager, int32_t *out, int32_t target, int32_t layout) {
    SlotsCombatMgr::Procedure scope(manager);
    if (target > 4 || layout == -1) {
        *out = -1;
        return;
    }
    int32_t occupied = 0;
    // Any nonzero word takes up room here, whether or not it still resolves to an object, unlike
    // in AttackerCount.
    for (int32_t slot = 0; slot < kSlots; ++slot)
        if (Occupant(target, slot) != 0) ++occupied;
    // The companion is full with a single occupant. Another target is taken when the count equals
    // the layout's capacity: with a capacity of 4, three occupants leave it free and four take it.
    if (AIModel_ResolveRef(SlotsCombatMgr::mt_Targets(Self(), target)) == AI_EvalFunc_AIGlobalGet_C(1))
        *out = occupied > 0;
    else
        *out = occupied == SlotsCombatMgr::mt_RingCapacity(Self(), layout);
}

// The distance from the target to its closest occupant, leaving out the given actor. The answer is
// -1 for target -1, and 9999 when the index is out of range or nobody else stands there, so
// callers must tell these two values from real distances.
void CombatMgr_fn_GetNearestOccupantDistance(OBJ_tdst_GameObject *manager, float *out, int32_t target,
                                             uint32_t actor) {
    SlotsCombatMgr::Procedure scope(manager);
    if (target == -1) {
        *out = -1.0f;
        return;
    }
    *out = kNoOccupant;
    if (target < 0 || target >= kTargets) return;
    const MATH_tdst_Vector centre = PositionOf(AIModel_ResolveRef(SlotsCombatMgr::mt_Targets(Self(), target)));
    OBJ_tdst_GameObject *skipped = AIModel_ResolveRef(actor);
    for (int32_t slot = 0; slot < BuiltSlots(target); ++slot) {
        const uint32_t stored = Occupant(target, slot);
        // The blocked-slot marker is not an occupant, so its slot must not contribute a distance.
        if (stored == 0 || stored == SlotsCombatMgr::mo_BlockedSlotMarker(Self())) continue;
        OBJ_tdst_GameObject *occupant = AIModel_ResolveRef(stored);
        // If the given actor does not resolve, nobody is left out, since null occupants are
        // already passed over.
        if (!occupant || occupant == skipped) continue;
        *out = std::fmin(*out, VectorOps::Distance(PositionOf(occupant), centre));
    }
}

void CombatMgr_fn_LeaveLayout(OBJ_tdst_GameObject *manager, uint32_t target, uint32_t actor) {
    SlotsCombatMgr::Procedure scope(manager);
    if (!AIModel_ResolveRef(target)) {
        AIModel_Trace("Invalid Actor Target");
        return;
    }
    OBJ_tdst_GameObject *leaving = AIModel_ResolveRef(actor);
    if (!leaving) {
        AIModel_Trace("Invalid Actor");
        return;
    }
    const int32_t index = TargetIndex(target);
    if (index < 0) {
        AIModel_Trace("AI Error: Invalid Layout");
        return;
    }
    // Reached only once target, actor and layout have all been found; a failed check above leaves
    // both the selection and the slots untouched.
    CombatMgr_fn_ResetSelection(manager);
    // Runs through all slots without stopping at the first match, so an actor entered twice leaves
    // none behind.
    for (int32_t slot = 0; slot < kSlots; ++slot)
        if (AIModel_ResolveRef(Occupant(index, slot)) == leaving) Occupant(index, slot) = 0;
}

void CombatMgr_fn_IsTargetEngaged(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t candidate) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = 0;
    int32_t priority = 0;
    GetActorPriority(manager, &priority, candidate);
    // Candidates below priority 128 are never reported as engaged, however many attackers they
    // have.
    if (priority < kMainPriority) return;
    if (AttackerCount(candidate) > 0) {
        *out = 1;
        return;
    }
    // Without attackers, a target still counts as engaged up to and including 25 seconds after its
    // stamp.
    const int32_t index = TargetIndex(candidate);
    *out = index >= 0 && !QueriesElapsed(SlotsCombatMgr::mt_EngageTime(Self(), index), kEngagedFor);
}

// Prefers the candidate that is not engaged. With only one valid candidate that one is the answer,
// and with none it is 0. The first is tested first, so when both are engaged the second is chosen.
void CombatMgr_fn_ChooseTarget(OBJ_tdst_GameObject *manager, uint32_t *out, uint32_t first, uint32_t second) {
    SlotsCombatMgr::Procedure scope(manager);
    const bool hasFirst = AIModel_ResolveRef(first) != nullptr, hasSecond = AIModel_ResolveRef(second) != nullptr;
    if (!hasFirst || !hasSecond) {
        *out = hasFirst ? first : hasSecond ? second : 0;
        return;
    }
    int32_t engaged = 0;
    CombatMgr_fn_IsTargetEngaged(manager, &engaged, first);
    if (engaged) {
        *out = second;
        return;
    }
    CombatMgr_fn_IsTargetEngaged(manager, &engaged, second);
    if (engaged) {
        *out = first;
        return;
    }
    // With neither engaged, the answer comes from the two globals rather than from the arguments:
    // the companion if the hero has more than two attackers and the companion none, otherwise the
    // hero. Three against zero gives the companion, two against zero the hero.
    const uint32_t hero = AIModel_Ref(AI_EvalFunc_AIGlobalGet_C(0)), companion = AIModel_Ref(AI_EvalFunc_AIGlobalGet_C(1));
    *out = AttackerCount(hero) > kBusyAttackers && AttackerCount(companion) == 0 ? companion : hero;
}

// Finds the actor through its slot in the target's ring, so it must run before
// CombatMgr_fn_LeaveLayout clears that slot; afterwards nothing matches and the target's attack
// permission is not raised.
void CombatMgr_fn_ReleaseAttackToken(OBJ_tdst_GameObject *manager, uint32_t actor, uint32_t target) {
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *attacker = AIModel_ResolveRef(actor);
    const int32_t index = TargetIndex(target);
    if (!attacker || index < 0) return;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (AIModel_ResolveRef(Occupant(index, slot)) != attacker) continue;
        SlotsCombatMgr::mt_SlotFlag(Self(), slot, 0, index) = 1;
        SlotsCombatMgr::mt_SlotFlagTime(Self(), slot, 0, index) = 0.0f;
        SlotsCombatMgr::mt_MayAttack(Self(), index) = 1;
        return;
    }
}

void CombatMgr_fn_WasTargetLeftAlone(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t target) {
    SlotsCombatMgr::Procedure scope(manager);
    // An unknown target answers 0, the same as one attacked within the last two seconds.
    const int32_t index = TargetIndex(target);
    *out = index >= 0 && QueriesElapsed(SlotsCombatMgr::mt_LastAttacked(Self(), index), kLeftAloneAfter);
}

void CombatMgr_fn_SetBusy(OBJ_tdst_GameObject *manager) {
    SlotsCombatMgr::Procedure scope(manager);
    SlotsCombatMgr::mi_FrameFlag(Self()) = 1;
}

void CombatMgr_fn_IncrementCounters(OBJ_tdst_GameObject *manager) {
    SlotsCombatMgr::Procedure scope(manager);
    ++SlotsCombatMgr::mi_Var450(Self());
    ++SlotsCombatMgr::mi_RequestCount(Self());
}

void CombatMgr_fn_TargetCellTest(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t target) {
    int32_t cell = 0;
    CombatMgr_fn_GetTargetCell(manager, target, &cell);
    *out = 0;
}

// Answers with the layout number of the last placement. This and the getters below read words the
// manager keeps for that one placement, so read them before another actor is placed.
void MatrixLayout_fn_GetPlacedSlotIndex(OBJ_tdst_GameObject *manager, int32_t *out) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = SlotsCombatMgr::mi_PlaceLayout(Self());
}

void MatrixLayout_fn_GetPlacedSide(OBJ_tdst_GameObject *manager, float *out) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = SlotsCombatMgr::mf_PlaceAngular(Self());
}

void MatrixLayout_fn_GetPlacedValue(OBJ_tdst_GameObject *manager, float *out) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = SlotsCombatMgr::mf_PlaceFraction(Self());
}

// Plain reads of the last placement's words; none when there is no manager.
void MatrixLayout_fn_GetPlacedRatio(OBJ_tdst_GameObject *manager, float *out) {
    *out = 0.0f;
    // This getter and the two point getters below answer zero for a null manager; the three above
    // have no such check and need a manager.
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    *out = SlotsCombatMgr::mf_PlaceRadial(Self());
}

void CombatMgr_fn_GetLayoutPoint1(OBJ_tdst_GameObject *manager, MATH_tdst_Vector *out) {
    *out = {};
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    *out = SlotsCombatMgr::mv_PlaceMarker(Self());
}

void CombatMgr_fn_GetLayoutPoint2(OBJ_tdst_GameObject *manager, MATH_tdst_Vector *out) {
    *out = {};
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    *out = SlotsCombatMgr::mv_PlaceMarkerCopy(Self());
}

void CombatMgr_fn_GetTargetPressure(OBJ_tdst_GameObject *manager, float *out, uint32_t target, int32_t behaviour) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = 0.0f;
    const int32_t slots = SlotsCombatMgr::mt_RingCapacity(Self(), 0);
    // Guards the division below against an empty ring, and leaves an unknown target at zero
    // pressure.
    if (TargetIndex(target) < 0 || slots <= 0) return;
    *out = float(AttackerCount(target) / slots);
    // The quotient counts whole full rings: with a capacity of 4, three attackers give 0 and four
    // give 1. Behaviours 220 and 230 take half off, never below zero, so 1 becomes 0.5 and 0 stays
    // 0.
    if (behaviour == kPressingBehaviours[0] || behaviour == kPressingBehaviours[1]) *out = std::fmax(*out - 0.5f, 0.0f);
}

namespace {

using R = SlotsNetworkRoot;
using P = SlotsSpawner;

constexpr int32_t kInvalidMode = 2, kFollowMask = 6, kPlainMask = 1;
constexpr int32_t kStopBit = 1, kPassBit = 4;
constexpr int32_t kSpawnerChildren = 40, kSpawnerReleasingMode = 2;
// QueriesNext-node mode: the link best along the root's sight among those sharing a bit with the mask.
constexpr int32_t kAlongSight = 3;

OBJ_tdst_GameObject *QueriesNext(OBJ_tdst_GameObject *root, NET_tdst_Network *network, OBJ_tdst_GameObject *node,
                          int32_t mask) {
    return AI_EvalFunc_NETNextGet_C(root, network, node, kAlongSight, mask);
}

} // namespace

OBJ_tdst_GameObject *Network_fn_Root(NET_tdst_Network *network) {
    OBJ_tdst_GameObject *root = AI_EvalFunc_NETRootGet_C(network);
    // Any model may head a network: its block must hold the root's words.
    const AI_tdst_Instance *instance = AI_InstanceOf(root);
    // Null covers both a root without an instance and one whose block does not fit, so a caller
    // has one result to test.
    return instance && R::Fits(instance) ? root : nullptr;
}

// The answer starts as the current node, so staying put is the result for an invalid mode and for
// a link that stops. A null answer is possible when no link is found.
void Network_fn_GetNextNode(OBJ_tdst_GameObject *root, OBJ_tdst_GameObject **out, OBJ_tdst_GameObject *current) {
    R::Procedure scope(root);
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    *out = current;
    if (R::mi_Mode(self) == kInvalidMode) {
        AIModel_Trace("AI Error: Invalid Navigation query");
        return;
    }
    if (!current) AIModel_Trace("AI Error: There should not be a NULL node");
    auto *network = Mem_WordTo<NET_tdst_Network>(R::mi_Network(self));
    // Mask 6 admits links that hold bit 2 or bit 4.
    OBJ_tdst_GameObject *next = QueriesNext(root, network, current, kFollowMask);
    if (R::mi_FollowAll(self)) {
        if (next) AIModel_Trace("Network: following every link");
        *out = next;
        return;
    }
    const int32_t flags = AI_EvalFunc_NETLinkFlagsGet_C(network, current, next);
    // Flags 1 stop at the current node, and flags 5 (stop and pass) go on to the next one. Without
    // the stop bit, as with 2 or 4, the choice falls to the plain links below.
    if (flags & kStopBit) {
        if (flags & kPassBit) {
            if (!next) AIModel_Trace("AI Error: No node past the link");
            *out = next;
        }
        return;
    }
    // Plain links carry bit 1. If none leaves the current node, the query is repeated without a
    // starting node, and its result stands even when null.
    OBJ_tdst_GameObject *plain = QueriesNext(root, network, current, kPlainMask);
    *out = plain ? plain : QueriesNext(root, network, nullptr, kPlainMask);
}

void Network_fn_GetLinkFlags(OBJ_tdst_GameObject *root, int32_t *out, OBJ_tdst_GameObject *from,
                             OBJ_tdst_GameObject *to) {
    R::Procedure scope(root);
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    *out = 0;
    auto *network = Mem_WordTo<NET_tdst_Network>(R::mi_Network(self));
    // Zero therefore does not tell a link without flags from a missing link, a null end or a root
    // whose mode is not 0.
    if (R::mi_Mode(self) != 0 || !from || !to || !AI_EvalFunc_NETLinkExists_C(network, from, to)) return;
    *out = AI_EvalFunc_NETLinkFlagsGet_C(network, from, to);
}

void Spawner_fn_RemoveActor(OBJ_tdst_GameObject *spawner, uint32_t actor) {
    P::Procedure scope(spawner);
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(actor);
    // An actor that no longer resolves must stop here: as null it would match each child entry
    // that resolves to nothing.
    if (!object) return;
    for (int32_t i = 0; i < kSpawnerChildren; ++i)
        if (AIModel_ResolveRef(P::ao_Children(AI_gpst_CurrentInstance, i)) == object)
            P::ao_Children(AI_gpst_CurrentInstance, i) = 0;
}

// Tests the raw word, while Spawner_fn_bLetsActorGo resolves it. A nonzero word whose object is
// gone makes both answer 1, so neither is simply the opposite of the other.
void Spawner_fn_bHoldsActor(OBJ_tdst_GameObject *spawner, int32_t *out) {
    P::Procedure scope(spawner);
    *out = P::mo_Path(AI_gpst_CurrentInstance) != 0;
}

void Spawner_fn_bLetsActorGo(OBJ_tdst_GameObject *spawner, int32_t *out) {
    P::Procedure scope(spawner);
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    *out = !AIModel_ResolveRef(P::mo_Path(self)) || P::mi_Mode(self) == kSpawnerReleasingMode;
}

void VellEnemy_fn_GetState(OBJ_tdst_GameObject *object, int32_t *out) {
    *out = 0;
    // Zero stands for a missing object or instance as well as for a mode of 0.
    if (!object || !AI_InstanceOf(object)) return;
    SlotsMorrak::Procedure scope(object);
    *out = SlotsMorrak::mi_MorrakMode(Self());
}
