// The soldier's small tests and setters. The window check decides a fatal hit
// by the life the damage would leave, rounded as the damage mode rounds it.
#include "logic/combat/VellManPredicates.h"

#include <array>
#include <cmath>

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/Spawner.h"
#include "logic/combat/VellManDamage.h"
#include "logic/combat/VellManQueries.h"
#include "logic/hero/VantorCombat.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/Slots.h"

namespace {

using S = SlotsVellMan;

constexpr int32_t kPresent = 2, kTimerKind = 80, kAlreadyHit = 13, kFreeKind = 14, kNoReactKind = 150;
constexpr int32_t kFreeBit = 1 << 23, kReactBit = 1 << 22;
constexpr int32_t kInterruptOnAction = 0x1000000, kInterruptWhenBlocking = 0x40000, kInterruptState = 0x20000;
constexpr int32_t kCompanyFlag = 0x2000000, kPushStrengths = 0x40 | 0x80, kNeverEnough = 3;
constexpr int32_t kInterruptAction = 39, kStill = 6, kAction51 = 51;
constexpr int32_t kLockedCell = 0x20, kBlockedPair = 0x18;
constexpr uint32_t kStateWordHalted = 0x80000000u;
constexpr float kFatal = 1000.0f, kRecently = 1.0f, kFarVectorSq = 100.0f;
constexpr int32_t kInterruptibleKinds[] = {10, 11, 12, 15, 90, 120};

constexpr int32_t kCombos = 10;
constexpr float kFarEnough = 8.5f, kRaised = 1.5f;

enum { kPredicatesKeyCombat };
RefCache<1> g_predicatesRefs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_CombatManager}}});

// The references are refreshed on every call and the result can be null, so each caller tests it
// before asking the manager.
OBJ_tdst_GameObject *PredicatesCombat() {
    g_predicatesRefs.Refresh();
    return g_predicatesRefs.Object(kPredicatesKeyCombat);
}

// Without a combat manager the answer is no, which lets an attack through at this test;
// MayStartAttack therefore checks the manager itself first.
bool TargetInAttackMode(uint32_t target) {
    int32_t attacking = 0;
    if (OBJ_tdst_GameObject *combat = PredicatesCombat()) VellEnemy_fn_bIsInAttackMode(combat, &attacking, target);
    return attacking != 0;
}

bool PredicatesAskAbout(void (*test)(OBJ_tdst_GameObject *, int32_t *, int32_t), OBJ_tdst_GameObject *soldier,
              int32_t action) {
    int32_t out = 0;
    test(soldier, &out, action);
    return out != 0;
}

// Only the low 16 bits hold the action number, so the word has to be masked before it is compared.
// Like the other helpers here it reads Self(), so the caller must have opened its scope on the
// soldier.
int32_t CurrentAction() { return S::mi_RequestedAction(Self()) & 0xffff; }

bool PredicatesAsk(void (*test)(OBJ_tdst_GameObject *, int32_t *), OBJ_tdst_GameObject *soldier) {
    int32_t out = 0;
    test(soldier, &out);
    return out != 0;
}

// The target is tested for null first, so that a missing target does not equal a missing
// companion.
bool TargetIsCompanion() {
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_Target(Self()));
    return target && target == AI_EvalFunc_AIGlobalGet_C(1);
}

// A maximum of 0 or less means no limit: with 0 the soldier has not reached it however often it
// blocked.
bool BlockMaxReached() {
    const int32_t max = S::mi_BlockMax(Self());
    return max > 0 && S::mi_BlockCount(Self()) >= max;
}

} // namespace

void Enemy_fn_IsDead(OBJ_tdst_GameObject *soldier, int32_t *out) {
    // Only a life of exactly 0 counts here, while TestAttackWindow treats 0 and anything below it
    // as fatal.
    S::Procedure scope(soldier);
    *out = S::mi_Life(Self()) == 0;
}

void Enemy_fn_IsTimeScaled(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_SlowCount(Self()) > 0;
}

void Enemy_fn_IsAction(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t action, int32_t wanted) {
    S::Procedure scope(soldier);
    // In the alternative stance these actions carry shifted numbers, so the offset is taken off
    // before the comparison and wanted is always the unshifted number. Action 149 is compared as
    // it is, 150 is shifted.
    const bool shifted = action == 113 || action == 114 || action > 149;
    if (S::mi_AltStance(Self()) && shifted) action -= CombatActor::C_AltStanceOffset;
    *out = action == wanted;
}

// MayReact, MayLeavePlace and MayStartAttack all refuse on this answer, so a condition added here
// holds the soldier back in all three, except where a hit reaction lets the first two answer
// earlier.
void Enemy_fn_IsAttackTimerBusy(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    *out = S::mi_AttackTimerOn(self) || S::mi_PresenceState(self) != kPresent ||
           S::mi_BehaviourKind(self) == kTimerKind;
}

void Enemy_fn_IsFreeToAct(OBJ_tdst_GameObject *soldier, int32_t *out, float) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const int32_t kind = S::mi_BehaviourKind(self);
    *out = S::mi_ReactEnabled(self) &&
           ((S::mi_CombatFlags(self) & kFreeBit) ? kind != kAlreadyHit : kind == kFreeKind && CurrentAction() != kStill);
}

void Enemy_fn_IsKindInterruptible(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    const int32_t kind = S::mi_BehaviourKind(Self());
    *out = 0;
    for (int32_t k : kInterruptibleKinds) *out |= kind == k;
}

void Enemy_fn_MayBeInterrupted(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    *out = 0;
    // A companion as target refuses before anything else, even before the special action that
    // otherwise needs no block.
    if (TargetIsCompanion()) return;
    const int32_t flags = S::mi_SpecialFlags(self);
    // Special action 39 with its flag answers yes at once, without the blocking test that ends the
    // other way through.
    if ((flags & kInterruptOnAction) && (S::mi_SpecialAction(self) & 0xffff) == kInterruptAction) {
        *out = 1;
        return;
    }
    if (!(flags & kInterruptWhenBlocking) && !(S::mi_StateBits(self) & kInterruptState)) return;
    const int32_t action = CurrentAction();
    int32_t allowed = 0;
    CombatActor::VellEnemy_fn_bIsActionAllowed(soldier, &allowed, action);
    // Actions 19 to 21 pass even when the shared test does not allow them, but the soldier must
    // still be blocking.
    const bool evading = action >= 19 && action <= 21;
    *out = (allowed || evading) && S::mi_Blocking(self);
}

void Enemy_fn_MayReact(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const int32_t kind = S::mi_BehaviourKind(self);
    *out = 0;
    if (!S::mi_ReactEnabled(self) || !(S::mi_CombatFlags(self) & kReactBit) || kind == kNoReactKind ||
        kind == kFreeKind || S::mi_SpecialState(self))
        return;
    // A running hit reaction answers yes before the cell ahead and the attack timer are looked at;
    // without one, the cell must hold 0 and the timer must not be busy.
    if (S::mi_HitReaction(self)) {
        *out = 1;
        return;
    }
    *out = S::mi_CellFlags(self) == 0 && !PredicatesAsk(Enemy_fn_IsAttackTimerBusy, soldier);
}

void Enemy_fn_IsHitPushing(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_HitReaction(Self()) ? (S::mi_HitFlags(Self()) & kPushStrengths) != 0 : 1;
}

void Enemy_fn_IsBelowChance(OBJ_tdst_GameObject *soldier, int32_t *out, float percent) {
    S::Procedure scope(soldier);
    *out = S::mf_Action41Chance(Self()) > percent;
}

void Enemy_fn_IsFarActionReady(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t value) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const int32_t kind = S::mi_BehaviourKind(self);
    const MATH_tdst_Vector v = S::mv_FarVector(self);
    *out = !(kind == kAlreadyHit || kind == kFreeKind || (S::mi_FarBlocked(self) && S::mi_FarBlocked2(self)) ||
             S::mi_EventHold(self) || value > S::mi_FarLimit(self) || !S::mo_Target(self) ||
             v.x * v.x + v.y * v.y + v.z * v.z < kFarVectorSq);
}

void Enemy_fn_TestAttackWindow(OBJ_tdst_GameObject *soldier, int32_t *out, float damage) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // Without the window check only a damage of exactly 1000 counts, and blocking stops it. With
    // the check on, 1000 is fatal even while blocking, and other damage is judged by the life it
    // leaves.
    if (!S::mi_WindowCheck(self)) {
        *out = damage == kFatal && !S::mi_Blocking(self);
        return;
    }
    const int32_t life = S::mi_Life(self);
    *out = damage == kFatal || (life > 0 ? Enemy_LifeLeft(life, damage) : life) <= 0;
}

void Enemy_fn_HasTakenBlockHits(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_BlockHits(Self()) >= S::mi_BlockHitLimit(Self());
}

void Enemy_fn_CanAttackAtRange(OBJ_tdst_GameObject *soldier, int32_t *out, float range, float value, float level) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    *out = 0;
    // A positive product of the two vectors refuses the attack; exactly 0, the vectors at right
    // angles, still passes.
    const MATH_tdst_Vector sight = S::mv_PushDirection(self), from = S::mv_FromTarget(self);
    if (!AIModel_ResolveRef(S::mo_Target(self)) || S::mi_EventHold(self) || !S::mi_AttackPermission(self) ||
        value < S::mf_ValueLow(self) || value > S::mf_ValueHigh(self) ||
        sight.x * from.x + sight.y * from.y + sight.z * from.z > 0.0f)
        return;
    for (int32_t i = 0; i < kCombos; ++i) {
        // Empty entries and combos shorter than the range are skipped. The first one that fits
        // decides the answer and ends the loop, so the manager is asked for a slot at most once
        // per call.
        if (S::ai_ListedActions(self, i) == 0 || S::af_ComboDistance(self, i) < range) continue;
        int32_t turn = 0;
        if (OBJ_tdst_GameObject *combat = PredicatesCombat()) CombatActor::fn_TakeLayoutSlot(combat, &turn, AIModel_Ref(soldier), 0);
        *out = turn && S::mf_LevelValue(Self()) > level && range < S::mf_AttackReach(Self());
        return;
    }
}

void Enemy_fn_IsBlockFacing(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // The product must be below 0, meaning the two vectors point against each other; at right
    // angles the answer is no.
    const MATH_tdst_Vector a = S::mv_PushDirection(self), b = S::mi_BlockFacingVector(self);
    *out = S::mi_Blocking(self) && !S::mi_MarksEnabled(self) && a.x * b.x + a.y * b.y + a.z * b.z < 0.0f;
}

void Enemy_fn_HasGroupCompany(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = 0;
    OBJ_tdst_GameObject *group = AIModel_ResolveRef(S::mo_Spawner(Self()));
    if (!(S::mi_SpecialFlags(Self()) & kCompanyFlag) || !group) return;
    int32_t remaining = 0;
    fni_GetRemainingCount(group, &remaining);
    *out = remaining > 1;
}

void Enemy_fn_HasBlockedEnough(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // The flag wins over the mode: once it is set, even mode 3, which otherwise never has enough,
    // answers yes. After those two the limit works as in BlockMaxReached.
    if (S::mi_BlockedEnough(self))
        *out = 1;
    else if (S::mi_BlockMode(self) == kNeverEnough)
        *out = 0;
    else
        *out = S::mi_BlockMax(self) >= 1 && S::mi_BlockCount(self) >= S::mi_BlockMax(self);
}

void Enemy_fn_IsPlayingAction51(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = CurrentAction() == kAction51 && !AI_EvalFunc_ACTActionFinished_C(soldier);
}

void Enemy_fn_WithinOneSecond(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = AI_EvalFunc_TIMEGet_C() - S::mf_RecentStamp(Self()) < kRecently;
}

void Enemy_fn_MayBlockAgain(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    *out = 0;
    // The state word is made unsigned because the mask is its top bit, the sign bit of an int32_t.
    if (TargetIsCompanion() || BlockMaxReached() || (uint32_t(S::mi_ComboState(self)) & kStateWordHalted)) return;
    *out = S::mi_BlockHits(self) >= S::mi_BlockAgainHits(self) && !S::mi_SpecialState(self) &&
           !PredicatesAsk(Enemy_fn_IsTimeScaled, soldier);
}

// Nothing of the soldier is read, so no scope is opened and a null soldier does no harm.
void Enemy_fn_AlwaysYes(OBJ_tdst_GameObject *, int32_t *out) { *out = 1; }

void Enemy_fn_MayLeavePlace(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (S::mi_HitReaction(self)) {
        *out = 1;
        return;
    }
    const int32_t path = S::mi_PathCellFlags(self);
    // No path counts as a blocked path. A path cell blocks with 0x20 or with 0x08 and 0x10
    // together; one of those two alone leaves it open.
    const bool pathBlocked =
        S::mi_PathIndex(self) == -1 || (path & kLockedCell) || (path & kBlockedPair) == kBlockedPair;
    *out = !(PredicatesAsk(Enemy_fn_IsAttackTimerBusy, soldier) ||
             (!S::mi_OnPath(self) && (S::mi_CellFlags(self) & kLockedCell) && pathBlocked));
}

// The soldier's own state is tested first, then the manager's view of the target, and the distance
// last. The result stays 0 unless every stage passes and the manager itself writes the final
// answer.
void Enemy_fn_MayStartAttack(OBJ_tdst_GameObject *soldier, int32_t *out, const MATH_tdst_Vector *point, float value) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    *out = 0;
    const int32_t action = CurrentAction(), kind = S::mi_BehaviourKind(self);
    const uint32_t target = S::mo_Target(self);
    if (!S::mi_StartAttackEnabled(self) || (S::mi_StateBits(self) & 0x400) ||
        PredicatesAskAbout(CombatActor::VellEnemy_fn_bIsAction23to28, soldier, action) ||
        PredicatesAskAbout(CombatActor::fni_IsOneOfFiveActions, soldier, action) || PredicatesAsk(Enemy_fn_IsAttackTimerBusy, soldier) ||
        kind == kAlreadyHit || kind == kFreeKind || !AIModel_ResolveRef(target))
        return;
    OBJ_tdst_GameObject *combat = PredicatesCombat();
    if (!combat || S::mi_LayoutRow(Self()) != 0 || TargetInAttackMode(target)) return;
    int32_t accepted = 0;
    Vantor_fn_bAcceptsAttack(combat, &accepted, target, AIModel_Ref(soldier));
    if (!accepted) return;
    bool ask = true;
    const float join = S::mf_JoinLimit(Self());
    // A join limit above 0 and above the value, with joining not blocked, asks the manager
    // whatever the distance. Otherwise the point must be at least 8.5 away or the raised height
    // more than 1.5 above the soldier: with limit 0 and a point 6 away at level height, nothing is
    // asked.
    if (!(join > 0.0f && join > value && !S::mi_JoinBlocked(Self()))) {
        const MATH_tdst_Vector own = S::mv_Position(Self());
        const float dx = point->x - own.x, dy = point->y - own.y, dz = point->z - own.z;
        ask = std::sqrt(dx * dx + dy * dy + dz * dz) >= kFarEnough || S::mf_RaisedHeight(Self()) > own.z + kRaised;
    }
    if (ask) CombatManager_fn_bIsTargetAvailable(combat, out, target);
}

void Enemy_fn_ClearSightFlag(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    S::mi_SightFlag(Self()) = 0;
}
