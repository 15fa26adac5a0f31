// The soldier's defence and engagement. Its group is its spawner; a group is
// active while its state word is set. The zone band is the height range
// round its zone reference; without a zone reference there is no band and
// every test that needs it answers no. The engage test bars a soldier in a
// back row; one without a row (-1) may engage. The sight test casts its ray again
// when the target changed cell (the two snaps of its position differ) or
// 1.5 s after the last one.
#include "logic/combat/VellManDefence.h"

#include <array>
#include <cmath>

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManChoice.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/Global.h"
#include "logic/shared/Slots.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

constexpr int32_t kDefenceNoAction = -1, kBlockFlags = 0x4000000;
constexpr uint32_t kContinuation = 0x80000000u, kGroupStateWord = 9;
constexpr int32_t kFreeOfGroup = 0x2, kLightReaction = 1, kPushFar = 0x80, kPushNear = 0x40;
constexpr int32_t kOptionDissolves = 0x2, kOptionGrouped = 0x1, kOptionAlone = 0x4, kOptionAlways = 0x800;
constexpr int32_t kTouchFilterSet = 2, kTouchFilterKind = 2, kTouchZone = 2, kTouchers = 8;
constexpr int32_t kSeesTarget = 0x1000;
constexpr float kHardPush = 100.0f, kSightEvery = 1.5f, kEyeHeight = 0.5f, kMargin = 0.5f, kHoldBack = 2.0f;
constexpr int32_t kMarginKinds[] = {11, 12, 90};
// The seconds of the flags set on a hit add up in Enemy_fn_IsVulnerable, so the rows are not
// alternatives to each other.
constexpr struct {
    int32_t flag;
    float seconds;
} kVulnerableFor[] = {{0x400, 2.0f}, {0x800, 5.0f}, {0x1000, 8.0f}, {0x2000, 11.0f}};

enum { kDefenceKeyCombat };
RefCache<1> g_defenceRefs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_CombatManager}}});

// The group and whether it is active (its state word set).
bool GroupActive() {
    OBJ_tdst_GameObject *group = AIModel_ResolveRef(S::mo_Spawner(Self()));
    AI_tdst_Instance *vars = group ? AI_InstanceOf(group) : nullptr;
    // A soldier without a group, or whose group has no instance, counts as having an inactive
    // group, and the callers then fall back to their rules for a lone soldier.
    return vars && AIModel_UnlaidWords::i32(vars, kGroupStateWord) != 0;
}

// Both limits are offsets added to the reference's height, and both ends count as inside. With the
// reference at 10 and offsets of -2 and 3, heights from 8 to 13 pass; the lower offset has to be
// negative for the band to reach under the reference.
bool InZoneBand() {
    OBJ_tdst_GameObject *reference = AIModel_ResolveRef(S::mo_ZoneReference(Self()));
    if (!reference) return false;
    const float z = VectorOps::PositionOf(reference).z, own = S::mv_Position(Self()).z;
    return own >= z + S::mf_HeightBelow(Self()) && own <= z + S::mf_HeightAbove(Self());
}

// Without a combat manager the answer is no, so the tests below then treat the target as free to
// be fought.
bool InAttackMode(uint32_t target) {
    g_defenceRefs.Refresh();
    int32_t attacking = 0;
    if (OBJ_tdst_GameObject *combat = g_defenceRefs.Object(kDefenceKeyCombat)) VellEnemy_fn_bIsInAttackMode(combat, &attacking, target);
    return attacking != 0;
}

// A soldier with a target and no dissolving death holds back while its height gap is above 2.
bool NotHeldBack() {
    AI_tdst_Instance *self = Self();
    // The height gap bars the soldier only above the limit: exactly 2 still passes.
    return !S::mo_Target(self) || S::mf_DissolveDeath(self) != 0.0f || !(S::mf_HoldBackValue(self) > kHoldBack);
}

void FaceTarget(OBJ_tdst_GameObject *soldier) {
    VellEnemy_fn_SetSight(soldier, AIModel_ResolveRef(S::mo_Target(Self())), 1.0f, 0);
}

} // namespace

// The blocking mark, the count and the times are set before an action is looked for, so they stay
// set when none is found and the method leaves early. Enemy_fn_EndBlock takes the mark off again.
void Enemy_fn_Block(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const float now = AI_EvalFunc_TIMEGet_C();
    S::mi_Blocking(self) = 1;
    ++S::mi_BlockCount(self);
    S::mi_BlockHits(self) = 0;
    // The timer is set back by the lead while the start keeps the true time: at time 20 with a
    // lead of 0.5 they hold 19.5 and 20.
    S::mf_BlockTimer(self) = now - S::mf_BlockLead(self);
    S::mf_BlockStart(self) = now;
    CombatActor::fn_SubGaugePeriod(soldier);
    int32_t block = kDefenceNoAction;
    VellEnemy_fn_GetBlockAction(soldier, &block);
    if (block == kDefenceNoAction) AIModel_Trace("AI Error: Unable To Block");
    // A missing target is only traced; the block still goes on as long as it has an action.
    if (!AIModel_ResolveRef(S::mo_Target(Self()))) AIModel_Trace("AI Error: No Target Available To Block. Why?");
    if (block == kDefenceNoAction) return;
    int32_t changed = 0;
    fn_ChangeBehavior(soldier, &changed, block);
    // This is an assignment, so it replaces whatever flags the word held after the behaviour
    // change above; moving it before that call could let the change overwrite it.
    S::mi_ActionFlags(Self()) = kBlockFlags;
    int32_t side = kDefenceNoAction;
    VellEnemy_fn_GetBlockSideAction(soldier, &side, S::mi_BlockSide(Self()));
    // Only the low 16 bits of the side action are kept and the top bit is added: 0x01000025 is
    // passed on as 0x80000025.
    CombatActor::fn_SetAction(soldier, int32_t((uint32_t(side) & 0xffffu) | kContinuation));
    FaceTarget(soldier);
}

// The helping mark is set only once an action has been started. When none is found the mark keeps
// its earlier value, and SetDefence is what clears it.
void Enemy_fn_HelpDefence(OBJ_tdst_GameObject *soldier, int32_t situation) {
    S::Procedure scope(soldier);
    int32_t help = kDefenceNoAction;
    VellEnemy_fn_GetHelpAction(soldier, &help, S::mi_RequestedAction(Self()), 0, situation);
    if (help == kDefenceNoAction) {
        AIModel_Trace("AI Anim Error: Actor cannot be of any help for this defense");
        return;
    }
    Enemy_fn_StartAction(soldier, help, 0, 0);
    FaceTarget(soldier);
    S::mi_Helping(Self()) = 1;
}

// The timer is placed ahead of the present by the delay, so ending at time 20 with a delay of 2
// stores 22. The count of blocks and the start time are kept.
void Enemy_fn_EndBlock(OBJ_tdst_GameObject *soldier, float delay) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    S::mi_Blocking(self) = S::mi_BlockHits(self) = S::mi_SideSteps(self) = 0;
    S::mf_BlockTimer(self) = AI_EvalFunc_TIMEGet_C() + delay;
}

void Enemy_fn_ClearBlockHits(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    S::mi_BlockHits(Self()) = 0;
}

namespace {

// All three public setters pass through here, so each change of the defence state also ends any
// helping.
void SetDefence(OBJ_tdst_GameObject *soldier, int32_t wanted, int32_t suspended) {
    S::Procedure scope(soldier);
    S::mi_DefenceWanted(Self()) = wanted;
    S::mi_DefenceSuspended(Self()) = suspended;
    S::mi_Helping(Self()) = 0;
}

} // namespace

void Enemy_fn_AllowDefence(OBJ_tdst_GameObject *soldier) { SetDefence(soldier, 1, 0); }
void Enemy_fn_SuspendDefence(OBJ_tdst_GameObject *soldier) { SetDefence(soldier, 1, 1); }
void Enemy_fn_ClearDefence(OBJ_tdst_GameObject *soldier) { SetDefence(soldier, 0, 0); }

// Suspending leaves the wanted flag set and raises the second one, so both have to be read: wanted
// alone does not mean allowed.
void Enemy_fn_IsDefenceAllowed(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_DefenceWanted(Self()) && !S::mi_DefenceSuspended(Self());
}

void Enemy_fn_IsHelping(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_Helping(Self()) != 0;
}

// The push is the stored direction scaled by the situation. Outside an active group, or when free
// of it, the length is the engage radius, halved for a light reaction: 6 gives 3. Within the
// group, a reaction that is not light gives 100, and a light one depends on the hit flags. The far
// flag is tested first and wins when both are set; with neither there is no push.
void Enemy_fn_GetPushVector(OBJ_tdst_GameObject *soldier, MATH_tdst_Vector *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector direction = S::mv_PushDirection(self);
    const bool light = S::mi_HitReaction(self) == kLightReaction;
    const int32_t flags = S::mi_HitFlags(self);
    if ((S::mi_StateBits(self) & kFreeOfGroup) || !GroupActive())
        *out = VectorOps::Scale(direction, S::mf_EngageRadius(self) * (light ? 0.5f : 1.0f));
    else if (!light)
        *out = VectorOps::Scale(direction, kHardPush);
    else if (flags & kPushFar)
        *out = VectorOps::Scale(direction, kHardPush);
    else if (flags & kPushNear)
        *out = VectorOps::Scale(direction, 0.5f * S::mf_EngageRadius(self));
    else
        *out = {0.0f, 0.0f, 0.0f};
}

// Bits are taken from the soldier's mask according to its group. A mask of 0x7 in an active group,
// with a dissolving death and not free of the group, loses 0x2 and 0x1 and ends as 0x804; without
// an active group it becomes 0x807.
void Enemy_fn_GetDefenceOptions(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    int32_t options = S::mi_DefenceMask(self);
    if (GroupActive()) {
        if (S::mf_DissolveDeath(self) > 0.0f) options &= ~kOptionDissolves;
        if (!(S::mi_StateBits(self) & kFreeOfGroup)) options &= ~kOptionGrouped;
    } else {
        options |= kOptionAlone;
    }
    *out = options | kOptionAlways;
}

void Enemy_fn_GetTouchingSide(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    uint32_t touching[kTouchers + 1]{};
    AI_EvalFunc_COLOverlapListGet_C(soldier, touching, kTouchers + 1, kTouchFilterSet, 0, kTouchFilterKind);
    *out = 0;
    // The first touching object whose zone has tag 1 or 2 decides, giving 8 or 16. An entry that
    // resolves to no object ends the search, so later entries are not looked at; objects without
    // the zone are merely passed over.
    for (uint32_t ref : touching) {
        OBJ_tdst_GameObject *other = AIModel_ResolveRef(ref);
        if (!other) break;
        if (!AI_EvalFunc_COLZoneExists_C(other, kTouchZone)) continue;
        const int32_t tag = AI_EvalFunc_COLZoneTagGet_C(other, kTouchZone);
        if (tag == 2 || tag == 1) {
            *out = tag == 2 ? 16 : 8;
            return;
        }
    }
}

// Gives either a fresh ray result or the remembered sight bit. The fresh result goes only to the
// caller: this method does not write the bit, which Enemy_fn_MayChase reads as well.
void Enemy_fn_CanSeeTarget(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector look = S::mv_LookPoint(self), snap = S::mv_TargetCell(self), before = S::mv_PreviousTargetCell(self);
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_Target(self));
    const bool moved = snap.x != before.x || snap.y != before.y || snap.z != before.z;
    const float now = AI_EvalFunc_TIMEGet_C();
    const bool looks = look.x != 0.0f || look.y != 0.0f || look.z != 0.0f;
    // Without a look point or a target there is nothing to cast at, so the bit answers. For a
    // target that keeps its cell after a cast at time 10, the bit still answers at 11.5, and the
    // next cast comes only later than that.
    if (!looks || !target || !(moved || now - S::mf_SightCheckTime(self) > kSightEvery)) {
        *out = (S::mi_CombatFlags(self) & kSeesTarget) != 0;
        return;
    }
    S::mf_SightCheckTime(self) = now;
    MATH_tdst_Vector eye = S::mv_Position(self);
    eye.z += kEyeHeight;
    // The ray runs from the raised eye to the look point, with its full length and not as a unit
    // direction. Hitting another object, or nothing, counts as not seeing the target.
    const MATH_tdst_Vector reach{look.x - eye.x, look.y - eye.y, look.z - eye.z};
    *out = AI_EvalFunc_COLRayCast_C(soldier, &eye, &reach, -1, 0, 0, 1) == target;
}

// The window is the sum for the flags set: 0x400 with 0x1000 gives 2 + 8 = 10 seconds after the
// hit, the tenth excluded. With none of the flags the window is 0.
void Enemy_fn_IsVulnerable(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    float window = 0.0f;
    for (const auto &v : kVulnerableFor)
        if (S::mi_HitFlags(self) & v.flag) window += v.seconds;
    *out = S::mi_HitReaction(self) != 0 && AI_EvalFunc_TIMEGet_C() - S::mf_HitTime(self) < window;
}

void Enemy_fn_CanBlock(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t margin) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    *out = 0;
    const uint32_t target = S::mo_Target(self);
    if (!AIModel_ResolveRef(target) || S::mi_EventHold(self)) return;
    bool withMargin = margin != 0;
    // The listed behaviour kinds force the margin even when the caller asks for none, and it is
    // taken off once, however many reasons there are.
    for (int32_t kind : kMarginKinds) withMargin |= S::mi_BehaviourKind(self) == kind;
    const float reach = S::mf_AttackReach(self) - (withMargin ? kMargin : 0.0f);
    // With a reach of 2 the margin leaves 1.5, and a target at exactly 1.5 still passes. The row
    // must be 0 here, so a soldier without a row (-1) cannot block although it may engage.
    if (reach < S::mf_TargetDistance(self) || S::mi_LayoutRow(self) != 0 || InAttackMode(target)) return;
    *out = InZoneBand();
}

// Unlike the block test, this adds the extra reach and never takes off a margin, so a soldier can
// be in place to strike while it is too far away to block.
void Enemy_fn_IsInStrikePosition(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const uint32_t target = S::mo_Target(self);
    *out = S::mi_CanStrikeFromPlace(self) && AIModel_ResolveRef(target) && !S::mi_EventHold(self) &&
           S::mf_ReachExtra(self) + S::mf_AttackReach(self) >= S::mf_TargetDistance(self) &&
           S::mi_LayoutRow(self) == 0 && !InAttackMode(target) && NotHeldBack() && InZoneBand();
}

// The target and the row come from the caller and may differ from the soldier's own, but the
// hold-back test still looks at the stored target.
void Enemy_fn_CanEngage(OBJ_tdst_GameObject *soldier, int32_t *out, uint32_t target, int32_t row) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    *out = 0;
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(target);
    if (!object || S::mi_IgnoreMessages(self)) return;
    const bool far = VectorOps::Distance(VectorOps::PositionOf(object), S::mv_Position(self)) > S::mf_EngageDistance(self);
    // An active group lifts the distance limit, so only a lone soldier is refused for being far
    // away. Rows 0 and -1 both go on to the remaining tests.
    if ((far && !GroupActive()) || row > 0) return;
    *out = !Global::fn_IsPaused() && S::mi_HitReaction(Self()) == 0 && !S::mi_EventHold(Self()) && !InAttackMode(target) &&
           NotHeldBack() && InZoneBand();
}

void Enemy_fn_MayChase(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    *out = 0;
    const uint32_t target = S::mo_Target(self);
    // Sight is taken from the remembered bit and no ray is cast, so the answer is only as recent
    // as that bit.
    if (!AIModel_ResolveRef(target) || !(S::mi_CombatFlags(self) & kSeesTarget)) return;
    if (Global::fn_IsPaused() || S::mi_HitReaction(Self()) || S::mi_EventHold(Self()) || S::mi_LayoutRow(Self()) != 0 ||
        InAttackMode(target))
        return;
    // The point joins the target's x and y with the reference height, so the distance below also
    // counts the soldier's height above or below that level.
    const MATH_tdst_Vector at{S::mf_TargetPosX(Self()), S::mf_TargetPosY(Self()), S::mf_ReferenceHeight(Self())};
    // The limit for a lone soldier is the engage radius, where Enemy_fn_CanEngage uses the engage
    // distance; changing one does not move the other.
    if (!GroupActive() && VectorOps::Distance(S::mv_Position(Self()), at) > S::mf_EngageRadius(Self())) return;
    *out = InZoneBand();
}

// This only traces. It neither moves the soldier nor changes its state, and it stays silent
// without a zone reference, where InZoneBand would answer no.
void Enemy_fn_CheckZone(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    if (AIModel_ResolveRef(S::mo_ZoneReference(Self())) && !InZoneBand()) AIModel_Trace("Actor is outside of allowed zone");
}
