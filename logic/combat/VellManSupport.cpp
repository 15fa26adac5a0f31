// The soldier's support procedures. Its group is the object of word 451
// (the one that placed it: its spawner); without one it cannot be fought.
#include "logic/combat/VellManReactions.h"
#include "logic/combat/VellManSlice.h"
#include "logic/combat/VellManSupport.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "GlobalLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManDefence.h"
#include "logic/combat/VellManPredicates.h"
#include "logic/combat/VellManTime.h"
#include "logic/combat/VellManVisuals.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/CombatDecisions.h"
#include "logic/shared/Slots.h"
#include "logic/shared/WellKnown.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

using S = SlotsVellMan;

constexpr int32_t kPresent = 2, kNoDefence = 4, kBusyBase = 256, kGuardingBase = 512, kGuardKind = 80;
constexpr int32_t kNotAvailable = 64, kEngaged = 2;
constexpr int32_t kSideStepFlag = 0x20000, kFlag40000 = 0x40000, kFlags48000 = 0x48000, kBestActionFlag = 0x2000;
constexpr uint32_t kInterruptState = 0x10000000u, kSideStepState = 0x40000000u, kBestState = 0x20000000u,
                   kSideStepTaken = 4u;
constexpr int32_t kInterruptAction = 128, kSideStepAction = 46, kSpecialAction = 84, kDissolveAction = 96;
constexpr int32_t kStrikeSlots = 10, kStrikeMaskBit = 2;
// kStunFar is so large that it stands for no practical limit, both as a bone range and as the
// stun's value.
constexpr float kFacingForBlock = 0.825467f, kStunFar = 100000000.0f;
constexpr float kIdleDuration = 0.1f, kIdleFactor = 1.0f;
constexpr int32_t kDeathFlag = 2, kDeathAction = 0, kAppearKey = 0;

enum { kKeyGlobal, kSupportKeyCombat };
// Rows follow the enum above: the global object first, then the combat manager.
RefCache<2> g_supportRefs(std::array<AIModel_tdst_Key, 2>{{{'(', AIModel_C_Key_Global}, {'(', AIModel_C_Key_CombatManager}}});

// Refreshes on every call, so callers need no refresh of their own, but the object can still be
// null and has to be tested.
OBJ_tdst_GameObject *Known(int row) {
    g_supportRefs.Refresh();
    return g_supportRefs.Object(row);
}

// Gives 0 when there is no combat manager, so callers cannot tell that from a real state 0.
int32_t SupportCombatState() {
    int32_t state = 0;
    if (OBJ_tdst_GameObject *combat = Known(kSupportKeyCombat)) CombatManager_fn_GetState(combat, &state);
    return state;
}

bool OwnedByHero() {
    int32_t owned = 0;
    if (OBJ_tdst_GameObject *combat = Known(kSupportKeyCombat)) CombatManager_fn_bIsOwnerGlobalActor(combat, &owned);
    return owned != 0;
}

// Turns a procedure that answers through a pointer into a condition. The answer starts at 0, so a
// test that writes nothing counts as no.
bool Asked(void (*test)(OBJ_tdst_GameObject *, int32_t *), OBJ_tdst_GameObject *soldier) {
    int32_t answer = 0;
    test(soldier, &answer);
    return answer != 0;
}

MATH_tdst_Vector Direction(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to) {
    MATH_tdst_Vector d{to.x - from.x, to.y - from.y, to.z - from.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Coinciding points give the zero vector instead of a division by zero; a dot product with it
    // is then 0.
    return length > 0.0f ? MATH_tdst_Vector{d.x / length, d.y / length, d.z / length} : MATH_tdst_Vector{};
}

// The appearance glow's parameters and the column's rise at t seconds into an appearance whose hold lasts d.
void Appear(OBJ_tdst_GameObject *owner, float t, float d, float *rise) {
    auto set = [owner](int32_t number, float value) {
        if (owner) AI_EvalFunc_MDFType23ParamSet_C(owner, kAppearKey, number, value);
    };
    *rise = 1.0f;
    // The glow comes up while the column stays down: at 0.125 s k is 0.5, so parameter 10 is 0.25
    // and parameter 0 is 2.5.
    if (t < 0.25f) {
        const float k = 4.0f * t;
        set(10, 0.5f * k);
        set(0, 5.0f * k);
        set(1, 0.0f);
        set(3, 0.3f);
        *rise = 0.0f;
    } else if (t < 1.0f) {
        // The column rises and parameter 0 falls from 5 towards 3: at 0.625 s k is 0.5, giving
        // parameter 0 a value of 4 and a rise of 0.5.
        const float k = (t - 0.25f) / 0.75f;
        set(10, 0.5f);
        set(0, 5.0f - 2.0f * k);
        set(1, k);
        *rise = k;
    } else if (t < d + 0.5f) {
        set(1, 1.0f);
        set(0, 2.0f);
        set(3, 0.3f);
        set(10, 0.5f);
    }
    // A separate test, not another branch, because the fade overlaps the hold above and must write
    // last to win. At d + 0.25 k is 0.5, so parameter 10 is 0.25 and parameter 3 is 0.15. With d
    // below 1 it also overrides part of the rise.
    if (t >= d && t < d + 0.5f) {
        const float k = (t - d) / 0.5f;
        set(10, 0.5f - 0.5f * k);
        set(0, 2.0f - 3.0f * k);
        set(3, 0.3f - 0.3f * k);
    }
}

} // namespace

// The flag in mi_WeaponsReady makes repeated calls harmless: after the first one the weapons are
// not attached again until something clears it.
void VellMan_fn_AttachWeaponsOnce(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    if (S::mi_WeaponsReady(Self())) return;
    CombatActor::VellEnemy_fn_AttachWeapons(soldier);
    S::mi_WeaponsReady(Self()) = 1;
}

void Enemy_fn_StopAndIdle(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    // Earlier time factors are cleared first, so that the normal speed pushed next, factor 1 for
    // 0.1 s, does not compete with a slow-down still in force.
    Enemy_fn_ClearTimeFactor(soldier);
    Enemy_fn_PushTimeFactor(soldier, kIdleDuration, kIdleFactor);
}

// Counts the proximity time down and fires once, in the call that reaches 0. With 0.02 s left and
// a frame of 0.03 s the value is clamped to 0 and the stun starts; the next call returns at the
// first test.
void Enemy_fn_UpdateProximityStun(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    float &proximity = S::mf_Proximity(self);
    if (proximity <= 0.0f) return;
    proximity = std::max(0.0f, proximity - AI_EvalFunc_TIMEGetDt_C());
    if (proximity > 0.0f) return;
    // The signed range is used, with the pelvis as the object. If the bone effect is off, this
    // does nothing and only the stun below takes effect.
    Enemy_fn_SetCrumbleRange(soldier, AIModel_ResolveRef(S::mo_Pelvis(self)), kStunFar);
    VellMan_fn_Stun(soldier, kStunFar);
}

void Enemy_fn_StartDeathEffects(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // The pelvis's modifier is started only for a dissolving death with the bone effect on. The
    // glow, life and reserve are reset for every death.
    if (S::mf_DissolveDeath(self) > 0.0f && S::mi_BoneEffect(self))
        if (OBJ_tdst_GameObject *pelvis = AIModel_ResolveRef(S::mo_Pelvis(self))) {
            // The flag is set before the start, so the modifier begins with it.
            AI_EvalFunc_MDFType28FlagSet_C(pelvis, 0, kDeathFlag, 1);
            AI_EvalFunc_MDFType28Start_C(pelvis, 0, kDeathAction);
        }
    Enemy_fn_ResetWeaponGlow(soldier);
    S::mi_Life(self) = S::mi_ReservePoints(self) = 0;
}

void Enemy_fn_SpawnHitEffect(OBJ_tdst_GameObject *soldier, int32_t action) {
    S::Procedure scope(soldier);
    // A dissolve time of exactly 0 chooses the first procedure; any other value, even a negative
    // one, chooses the second.
    if (S::mf_DissolveDeath(Self()) == 0.0f)
        Enemy_fn_SpawnHitParticle(soldier, action);
    else
        Enemy_fn_SpawnHitParticles(soldier, action);
}

// Moves the appearance's objects with the soldier on each call and sets the glow by the time since
// it began. Needs the effect active and a source set; missing objects among the copies are skipped
// or passed on as null.
void Enemy_fn_UpdateAppearEffect(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!S::mi_EffectActive(self) || !S::mo_AppearSource(self)) return;
    const float t = AI_EvalFunc_TIMEGet_C() - S::mf_EffectTime(self), d = S::mf_AppearDuration(self);
    const MATH_tdst_Vector at = S::mv_Position(self);
    OBJ_tdst_GameObject *copy = AIModel_ResolveRef(S::mo_AppearCopyTarget(self));
    OBJ_tdst_GameObject *shape = AIModel_ResolveRef(S::mo_SecondShape(self));
    if (copy && shape) AI_EvalFunc_OBJMatrixCopy_C(copy, shape);
    Enemy_PlaceAt(AIModel_ResolveRef(S::mo_EffectObject(self)), at);
    if (S::mi_FollowEffect(self)) Enemy_PlaceAt(AIModel_ResolveRef(S::mo_FollowObject(self)), at);
    float rise = 0.0f;
    Appear(AIModel_ResolveRef(S::mo_AppearModifierOwner(self)), t, d, &rise);
    // The column starts 1 unit below the soldier and ends level with it: at 0.625 s the rise is
    // 0.5, so it stands half a unit below.
    Enemy_PlaceAt(AIModel_ResolveRef(S::mo_AppearColumn(self)), {at.x, at.y, at.z - 1.0f + rise});
    // The glow's fade ends at d + 0.5, so the objects stay another half second before they are
    // hidden and the effect is switched off.
    if (t < d + 1.0f) return;
    Enemy_fn_HideEffectObjects(soldier);
    S::mi_EffectActive(self) = 0;
}

// Zeroes the two type-23 parameters that Appear ramps as 10 and 0, and leaves 1 and 3 as they
// were.
void Enemy_fn_ResetSecondFlash(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    OBJ_tdst_GameObject *owner = AIModel_ResolveRef(S::mo_AppearModifierOwner(Self()));
    if (!owner) return;
    AI_EvalFunc_MDFType23ParamSet_C(owner, kAppearKey, 10, 0.0f);
    AI_EvalFunc_MDFType23ParamSet_C(owner, kAppearKey, 0, 0.0f);
}

void Enemy_fn_CheckGuardZone(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *combat = Known(kSupportKeyCombat);
    // In state 0 a soldier already slowed stays as it is; neither start nor end is called.
    if (!combat || SupportCombatState() == 0) return;
    int32_t near = 0;
    const MATH_tdst_Vector at = S::mv_Position(self);
    CombatManager_fn_bIsHeroNearPoint(combat, &near, &at);
    // mi_Slowed is tested both ways, so the slow-down starts and ends on a change, not on each
    // call near the hero. Defence state 4 prevents a start but not an end.
    if (near && !S::mi_Slowed(self) && S::mi_DefenceState(self) != kNoDefence)
        VellEnemy_fn_StartSlow(soldier);
    else if (!near && S::mi_Slowed(self))
        VellEnemy_fn_EndSlow(soldier);
}

void Enemy_fn_CanStrikeSlot(OBJ_tdst_GameObject *soldier, int32_t *out, float range, float value, float level) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    *out = 0;
    OBJ_tdst_GameObject *global = Known(kKeyGlobal);
    // The bit in the global flags is a switch for all soldiers: without it the answer is 0 and the
    // range is not even tested.
    if (!global || !(SlotsGlobal::mi_FlagMask(AI_InstanceOf(global)) & kStrikeMaskBit)) return;
    int32_t inRange = 0;
    Enemy_fn_CanAttackAtRange(soldier, &inRange, range, value, level);
    if (!inRange) return;
    // One slot is enough: the loop stops at the first that is filled and has bit 0 set. A filled
    // slot without the bit does not count.
    for (int32_t i = 0; i < kStrikeSlots && !*out; ++i)
        *out = S::mi_StrikeSlot(self, i) != 0 && (S::mi_StrikeSlotBits(self, i) & 1);
}

void Enemy_fn_ShouldReturnToLayout(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    *out = 0;
    const MATH_tdst_Vector place = S::mv_LayoutPosition(self);
    // Row -1 and a position of exactly zero both mean that no layout place is set, so the answer
    // stays 0.
    if (Asked(Enemy_fn_IsAttackTimerBusy, soldier) || S::mi_LayoutRow(self) == -1 ||
        (place.x == 0.0f && place.y == 0.0f && place.z == 0.0f))
        return;
    *out = 1;
    // From here the answer is already 1. It is reconsidered only when return is allowed, the
    // soldier faces its target closely enough and it can block.
    if (S::mi_NoLayoutReturn(self) || S::mf_FacingDot(self) < kFacingForBlock) return;
    int32_t blocks = 0;
    Enemy_fn_CanBlock(soldier, &blocks, 1);
    if (!blocks) return;
    // Returns only if the place lies on the far side of the target. With the target at the origin
    // and the soldier at (1, 0, 0), a place at (-2, 0, 0) gives -1 and the answer 1; a place at
    // (2, 0, 0) gives 1 and the answer 0.
    const MATH_tdst_Vector target = S::mv_TargetPosition(self);
    const MATH_tdst_Vector a = Direction(target, place), b = Direction(target, S::mv_Position(self));
    *out = a.x * b.x + a.y * b.y + a.z * b.z < 0.0f;
}

void Enemy_fn_IsTargetAlive(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    const uint32_t target = S::mo_Target(Self());
    int32_t life = 0;
    OBJ_tdst_GameObject *combat = Known(kSupportKeyCombat);
    // Without a target or a combat manager the life stays 0, so the target is reported as not
    // alive.
    if (target && combat) ActorModel_fn_GetLife(combat, &life, target);
    *out = life != 0;
}

void Enemy_fn_ClearCombatFlag40000(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    S::mi_CombatFlags(Self()) &= ~kFlag40000;
}

void Enemy_fn_SetCombatFlag40000(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    S::mi_CombatFlags(Self()) |= kFlag40000;
}

// The mask covers 0x40000 and 0x8000, so this also undoes Enemy_fn_SetCombatFlag40000.
void Enemy_fn_ClearCombatFlags48000(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    S::mi_CombatFlags(Self()) &= ~kFlags48000;
}

// Asks and acts in one call: when the kind can be interrupted, the action, the state flag and the
// end of the block are all done before it returns.
void Enemy_fn_TryInterrupt(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = Asked(Enemy_fn_IsKindInterruptible, soldier);
    if (!*out) return;
    Enemy_fn_SetAnimChannelMode(soldier, kInterruptAction, 0, 1);
    CombatActor::VellEnemy_fn_UpdateStateFlags(soldier, kInterruptState);
    Enemy_fn_EndBlock(soldier, S::mf_BlockLead(Self()));
}

void Enemy_fn_GetDispatchValue4(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_DispatchValue4(Self());
}

void Enemy_fn_GetDefenceState(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_DefenceState(Self());
}

void Enemy_fn_GetSlowed(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_Slowed(Self());
}

// The tests run in order of precedence. An unavailable soldier gives 64 whatever its base is. Base
// 256 gives 2 unless slowed; a slowed one goes on, and gives 512 if its behaviour is 80 or 256 if
// not.
void Enemy_fn_GetCombatMode(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const int32_t base = S::mi_CombatModeBase(self);
    if (!S::mo_Spawner(self) || !S::mi_WeaponGlowReady(self) || !S::mi_WeaponsAttached(self) ||
        S::mi_PresenceState(self) != kPresent)
        *out = kNotAvailable;
    else if (base == kBusyBase && !S::mi_Slowed(self))
        *out = kEngaged;
    else if (base != kGuardingBase && S::mi_BehaviourKind(self) == kGuardKind)
        *out = kGuardingBase;
    else
        *out = base;
}

void Enemy_fn_GetAimPosition(OBJ_tdst_GameObject *soldier, MATH_tdst_Vector *out) {
    S::Procedure scope(soldier);
    // Without its skeleton's entry 30 the soldier is aimed at where it stands, never at the world's origin.
    OBJ_tdst_GameObject *entry = AIModel_ResolveRef(S::mo_SkeletonEntry30(Self()));
    AI_EvalFunc_OBJPosGet_C(entry ? entry : soldier, out);
}

void Enemy_fn_GetLifeTotal(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_ReservePoints(Self()) + S::mi_Life(Self());
}

void Enemy_fn_GetLife(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_Life(Self());
}

void Enemy_fn_SideStepOrAct(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    CombatActor::VellEnemy_fn_UpdateStateFlags(soldier, kSideStepState);
    int32_t action = -1;
    // The side step is taken only if every one of these is clear; any single one leads to an
    // ordinary action. The count is compared for equality, so a limit of 0 with no steps taken
    // rules it out at once.
    if (Asked(Enemy_fn_IsTimeScaled, soldier) || !(S::mi_SpecialFlags(self) & kSideStepFlag) ||
        S::mi_SideSteps(self) == S::mi_SideStepLimit(self) || OwnedByHero() || S::mi_SpecialState(self)) {
        Enemy_fn_EndBlock(soldier, 0.0f);
        VellEnemy_fn_ChooseAction(soldier, &action);
    } else {
        const MATH_tdst_Vector none{};
        VellEnemy_fn_PlaceBeside(soldier, S::mo_Target(self), {5, 2, 5, 4, 2}, S::mf_SideStepParam(self), 5.0f, &none,
                                 0.25f);
        // The step is paid for and counted before the action is looked up, so it counts even if no
        // action is found.
        S::mf_StepBudget(self) -= S::mf_StepCost(self);
        S::mi_SideSteps(self) += 1;
        CombatActor::fni_GetRegisteredAction(soldier, &action, kSideStepAction);
        CombatActor::VellEnemy_fn_UpdateStateFlags(soldier, kSideStepTaken);
    }
    // An action still at -1 means there is nothing to play. The caller is answered 1 in any case,
    // because the state flags have already changed.
    if (action != -1) Enemy_fn_SetAnimChannelMode(soldier, action, 1, 0);
    *out = 1;
}

void VellEnemy_fn_ChooseAction(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    VellMan_fn_ChooseAction(soldier, out, S::mi_RequestedAction(Self()));
}

void Enemy_fn_CanEngageTarget(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    *out = 0;
    // A soldier that ignores messages keeps the answer 0 without the engagement being tested.
    if (!S::mi_IgnoreMessages(self)) Enemy_fn_CanEngage(soldier, out, S::mo_Target(self), S::mi_LayoutRow(self));
}

void Enemy_fn_StartSpecial84(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    S::mi_CombatFlags(Self()) |= kFlag40000;
    Enemy_fn_SetAnimChannelMode(soldier, kSpecialAction, 0, 1);
}

void Enemy_fn_StartBestAction(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // The flag is up only while the best action is chosen and started, and is taken down on the
    // way out whether or not one was found.
    S::mi_CombatFlags(self) |= kBestActionFlag;
    CombatActor::VellEnemy_fn_UpdateStateFlags(soldier, kBestState);
    int32_t best = -1;
    VellMan_fn_GetBestAction(soldier, &best);
    // With no action found, neither the action timer nor the value is touched.
    if (best != -1) {
        Enemy_fn_SetAnimChannelMode(soldier, best, 0, 0);
        CombatActor::fn_UpdateActionTimer(soldier);
        VellEnemy_fn_SetValue(soldier, 0.0f);
    }
    S::mi_CombatFlags(self) &= ~kBestActionFlag;
}

void Enemy_fn_StartDissolve(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // Needs both permission and a dissolve time other than 0; otherwise the call changes nothing.
    if (!S::mi_CanDissolve(self) || S::mf_DissolveDeath(self) == 0.0f) return;
    S::mi_CombatFlags(self) |= kFlags48000;
    Enemy_fn_SetAnimChannelMode(soldier, kDissolveAction, 0, 1);
}
