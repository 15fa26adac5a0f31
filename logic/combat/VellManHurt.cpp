// The soldier's hurt messages. A blow is taken only from a soldier its
// spawner lets go, alive, armed and not falling; while the combat manager
// holds its fight state only the hero's blows (or those of the model that
// stands for him) count. Every path from the deadly blow on ends with the
// hit end (the damage mode and the stagger cleared). A counter ends the
// handling at once; a stagger still takes the rest of the hit path without
// the damage. A fatal blow's particles play at the soldier's body (its
// position raised 1 m).
#include "logic/combat/VellManFrame.h"
#include "logic/combat/VellManHurt.h"

#include <array>
#include <cmath>
#include <initializer_list>

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIarrays.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatOrder.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/EnemyModifier.h"
#include "logic/combat/EnemyState.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManDamage.h"
#include "logic/combat/VellManDefence.h"
#include "logic/combat/VellManPlacement.h"
#include "logic/combat/VellManPredicates.h"
#include "logic/combat/VellManQueries.h"
#include "logic/combat/VellManReactions.h"
#include "logic/combat/VellManSlice.h"
#include "logic/combat/VellManSupport.h"
#include "logic/combat/VellManVisuals.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/Global.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/Slots.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

constexpr uint32_t kCompanionWeaponModel = 0x32000f85, kHeroStandIn = 0x057ccbb2, kEndsHurts = 0x32002491;
constexpr uint32_t kCounterSound = 0xf00300ec, kStaggerSound = 0xf00300eb;
// Each enumerator is a position in g_hurtRefs, so this list and the initialiser there must stay in
// the same order. kHurtKeys comes last because it doubles as the table's size.
enum {
    kHurtKeyCombat,
    kHurtKeyRewind,
    kKeyHero,
    kKeyCompanionWeapon,
    kKeyHeroStandIn,
    kKeyEndsHurts,
    kKeyCounterSound,
    kKeyStaggerSound,
    kHurtKeys
};
// The entries are matched to the enum above by position alone. An enumerator added without an
// entry here would compile and leave a zeroed key at the end, with the later entries shifted by
// one.
RefCache<kHurtKeys> g_hurtRefs(std::array<AIModel_tdst_Key, kHurtKeys>{{{'(', AIModel_C_Key_CombatManager},
                                                            {'(', AIModel_C_Key_RewindManager},
                                                            {'(', AIModel_C_Key_Hero},
                                                            {'*', kCompanionWeaponModel},
                                                            {'*', kHeroStandIn},
                                                            {'*', kEndsHurts},
                                                            {'/', kCounterSound},
                                                            {'/', kStaggerSound}}});

constexpr int32_t kHurtNoAction = -1, kSoundGroup = 2;
// Hurt kinds, attack types and break classes.
constexpr int32_t kDeadly = 1, kKnockBack = 2, kBlow = 4, kHeavyKnockBack = 6;
constexpr int32_t kStrongAttack = 3, kGuardedAttack = 6, kGuardBreak = 7;
constexpr int32_t kBreaksAndStaggers = 1, kBreaks = 2;
// Events of the combat library's state word.
constexpr uint32_t kEventHit = 1, kEventKnock = 3, kEventDefended = 4, kEventStruck = 32;
// Special states and behaviours.
constexpr int32_t kFalling = 2, kHeld = 3, kSpecial9 = 9, kBlockingBehaviour = 80, kClassOfTheHeld = 256;
constexpr int32_t kFallingFlags = 0x38000, kOptionsAimAtHero = 0x800;
constexpr int32_t kFatalAction = 87, kCrumbleAction = 95, kKillReaction = 42;
constexpr uint32_t kHurtContinuation = 0x80000000u;
constexpr int32_t kCounterMask = 512, kMadeUnhurt = 4, kBlockedItem = 0x8000, kTargetEngagedCode = 334;
constexpr float kDeadlyDrain = 0.3f, kFatalDrain = 1.0f, kCounterTimers = 3.5f, kFarRange = 1e8f;
constexpr float kFacesAttacker = 0.707107f, kBlockHoldBack = 0.75f, kStateNineDamage = 10.0f;

// A null object or a model reference that does not resolve gives false, so callers can pass the
// result of AIModel_ResolveRef without testing it first.
bool Is(OBJ_tdst_GameObject *object, int key) {
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_hurtRefs.Value(key));
    return object && model && AI_EvalFunc_AIModelIs_C(object, model);
}

// Entry 0 is treated as the hero and entry 1 as his companion. The result can be null, and callers
// compare or test it before they make a reference of it.
OBJ_tdst_GameObject *Main(int32_t entry) { return AI_EvalFunc_AIGlobalGet_C(entry); }

// Without a combat manager the state is 0, which callers read as no fight state being held.
int32_t CombatState() {
    int32_t state = 0;
    if (OBJ_tdst_GameObject *combat = g_hurtRefs.Object(kHurtKeyCombat)) CombatManager_fn_GetState(combat, &state);
    return state;
}

void HurtDrain(float seconds) {
    if (OBJ_tdst_GameObject *rewind = g_hurtRefs.Object(kHurtKeyRewind)) VCR_Manager_fn_DrainRewindBudget(rewind, seconds);
}

// The word is made unsigned so that its top bit, 0x80000000, can be tested like the others. It is
// read afresh on each call, so a test made after Event() sees the word as that event left it.
uint32_t StateWord() { return uint32_t(S::mi_ComboState(Self())); }
// True when at least one of the given bits is set, not when all of them are. MaskHas works the
// same way on the defence mask.
bool HurtHas(uint32_t bits) { return (StateWord() & bits) != 0; }
bool MaskHas(uint32_t bits) { return (uint32_t(S::mi_DefenceMask(Self())) & bits) != 0; }
void Event(OBJ_tdst_GameObject *soldier, uint32_t event) { CombatActor::VellEnemy_fn_UpdateStateFlags(soldier, event); }

// Turns a predicate that answers through an out parameter into a value usable in a condition. The
// answer starts at 0, so a predicate that writes nothing counts as false.
int32_t Test(void (*predicate)(OBJ_tdst_GameObject *, int32_t *), OBJ_tdst_GameObject *soldier) {
    int32_t yes = 0;
    predicate(soldier, &yes);
    return yes;
}

// Like the other helpers without a soldier argument, this reads the soldier through Self(), so the
// caller must have opened an S::Procedure scope. The public functions below all do so first.
OBJ_tdst_GameObject *Attacker() { return AIModel_ResolveRef(S::mo_Attacker(Self())); }
OBJ_tdst_GameObject *HurtTarget() { return AIModel_ResolveRef(S::mo_Target(Self())); }

// The combat manager lets an actor of the soldier's type take the actor as an attacker.
bool HurtAccepts(uint32_t actor) {
    // With no combat manager to ask, the answer stays 0 and the attacker is not accepted.
    int32_t may = 0;
    if (OBJ_tdst_GameObject *combat = g_hurtRefs.Object(kHurtKeyCombat))
        ActorModel_fn_Dispatch4(combat, &may, actor, S::mi_ActorType(Self()));
    return may != 0;
}

void ClearSlotAttack(OBJ_tdst_GameObject *soldier) {
    OBJ_tdst_GameObject *combat = g_hurtRefs.Object(kHurtKeyCombat);
    if (combat && HurtTarget()) CombatMgr_fn_SetSlotAttackState(combat, S::mo_Target(Self()), AIModel_Ref(soldier), 0);
}

int32_t HurtRegistered(OBJ_tdst_GameObject *soldier, int32_t action) {
    // Stays -1 if the lookup writes nothing, and React takes -1 to mean that no reaction is
    // played.
    int32_t word = kHurtNoAction;
    CombatActor::fni_GetRegisteredAction(soldier, &word, action);
    return word;
}

// A counter-attack: a counter combo with continuation, the target left alone for a while, the sound.
void HurtCounter(OBJ_tdst_GameObject *soldier) {
    // Counts nothing itself: the two callers advance different counters, mi_Counters for a counter
    // made before the block test and mi_CounterAttacks for one that replaces a stagger. When no
    // combo is found, the event, the timers and the sound still follow, and the blow is still
    // reported as countered.
    AI_tdst_Instance *self = Self();
    int32_t combo = kHurtNoAction;
    VellEnemy_fn_SelectCombo(soldier, &combo, S::mi_RequestedAction(self), 0, kCounterMask);
    if (combo != kHurtNoAction) Enemy_fn_StartAction(soldier, combo, 1, 0);
    Event(soldier, kEventDefended);
    if (OBJ_tdst_GameObject *combat = g_hurtRefs.Object(kHurtKeyCombat))
        CombatActor::CombatMgr_fn_SetLayoutTimers(combat, S::mo_Target(self), kCounterTimers);
    AI_EvalFunc_SNDCall_C(soldier, kSoundGroup, g_hurtRefs.Value(kKeyCounterSound));
}

// The fatal action: the dissolving death's 95 (its crumble started) or the plain fall 87.
void FatalAction(OBJ_tdst_GameObject *soldier, bool crumbles) {
    // This is the end of a blow whose damage proves fatal. The deadly kind does not come here:
    // VellMan_fn_ProcessHurtMessage sets its action itself, without Enemy_fn_StartAction or the
    // pelvis reset.
    if (crumbles) {
        Enemy_fn_StartAction(soldier, kCrumbleAction, 1, 1);
        Enemy_fn_ResetPelvisChannels(soldier);
        Enemy_fn_StartDeathEffects(soldier);
    } else {
        CombatActor::fn_SetAction(soldier, kFatalAction);
    }
}

void PlayFatalParticles() {
    // The axes passed are the unit axes, so the effects are not turned with the soldier. Any of
    // the three effect slots that does not resolve is skipped.
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector at{S::mv_Position(self).x, S::mv_Position(self).y, S::mv_Position(self).z + 1.0f};
    const MATH_tdst_Vector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    for (int32_t i = 0; i < 3; ++i)
        if (OBJ_tdst_GameObject *effect = AIModel_ResolveRef(S::mo_FatalEffects(self, i)))
            AI_EvalFunc_GFXParticleAddInstance_C(effect, &at, &x, &y, &z, nullptr);
}

// Posts a kind-2 order against the actor, which becomes the ordered target.
void OrderTarget(OBJ_tdst_GameObject *soldier, uint32_t actor) {
    // mo_Target is not written here. The change of target goes out as a posted order, while
    // mo_OrderTarget and the target vectors are set at once.
    AI_tdst_Instance *self = Self();
    S::mo_OrderTarget(self) = actor;
    S::mi_TargetOrderWord(self) = 0;
    AI_tdst_Message order{};
    CombatOrder_fn_BuildKind2(soldier, &order, actor);
    CombatActor::fn_PostCombatOrder(soldier, &order);
    VellEnemy_fn_UpdateTargetVectors(soldier, AIModel_ResolveRef(actor));
}

// Steps 1 to 5: whether the blow is handled at all (the result when it is not), the message as it counts.
bool Admitted(OBJ_tdst_GameObject *soldier, AI_tdst_Message &m, int32_t *out) {
    // The result is preset to ignored, so a plain "return false" below reports that, and only the
    // unhurt item changes it to blocked. The message is taken by reference because the sender may
    // be replaced.
    AI_tdst_Instance *self = Self();
    *out = VellMan_C_HurtIgnored;
    // Starts at 0, so a soldier whose spawner reference does not resolve is refused just like one
    // the spawner holds back.
    int32_t letsGo = 0;
    if (OBJ_tdst_GameObject *spawner = AIModel_ResolveRef(S::mo_Spawner(self)))
        Spawner_fn_bLetsActorGo(spawner, &letsGo);
    if (!letsGo) return false;
    const int32_t special = S::mi_SpecialState(self);
    // Unlike the refusals around it, this one also clears the soldier's attack state in its
    // target's slot, so a soldier that cannot take the blow is not left registered there as
    // attacking.
    if (Global::fn_IsPaused() || S::mi_Busy(self) || !S::mi_WeaponsAttached(self) || special == 8 || special == 10 ||
        special == 11 || (S::mi_BehaviourFlags(self) & kFallingFlags)) {
        ClearSlotAttack(soldier);
        return false;
    }
    if (CombatState()) {
        OBJ_tdst_GameObject *sender = AIModel_ResolveRef(m.st_Sender.ul_Word);
        if (!sender) return false;
        if (sender != Main(0)) {
            if (!Is(sender, kKeyHeroStandIn)) return false;
            m.st_Sender = Ref32::Of(Main(0));
        }
    }
    // A crumbling soldier whose effect ratio is anything but exactly 0 is finished off here, and
    // the blow itself is refused. With a ratio of 0, or no effect object, the blow goes on to the
    // next test.
    if (S::mi_Crumbling(self)) {
        OBJ_tdst_GameObject *effect = AIModel_ResolveRef(S::mo_EffectObject(self));
        if (effect && Enemy_EffectModifierRatio(effect) != 0.0f) {
            VellEnemy_fn_Die(soldier, 1);
            return false;
        }
    }
    // A soldier made unhurt by its next item reports the blow as blocked rather than ignored,
    // though none of the block bookkeeping in HurtBlock is done.
    if (AI_EvalFunc_ACTNextItemTest_C(soldier, kMadeUnhurt)) {
        *out = VellMan_C_HurtBlocked;
        return false;
    }
    return true;
}

// Step 6: the soldier stops what it was doing; a soldier without a target turns on the attacker.
void Interrupt(OBJ_tdst_GameObject *soldier, const AI_tdst_Message &m) {
    // Runs before the message is decoded, so mo_Attacker and the other hurt fields do not describe
    // this blow yet. Anything needed about the attacker has to come from the message itself.
    AI_tdst_Instance *self = Self();
    CombatActor::fn_ClearCombatSlots(soldier);
    CombatActor::VellEnemy_fn_ResetWeaponFlags(soldier);
    CombatActor::VellEnemy_fn_SetWeaponHandState(soldier, 0);
    VellMan_fn_ClearDestination(soldier);
    Enemy_fn_ResetAttackState(soldier);
    S::mi_HurtAwaitingSlot(self) = 1;
    OBJ_tdst_GameObject *combat = g_hurtRefs.Object(kHurtKeyCombat);
    // A soldier that has a target keeps it and only reports the hit to the combat manager. One
    // without a target tries to get one from the blow's sender, because the later steps expect a
    // target to be there.
    if (HurtTarget()) {
        if (combat) {
            CombatMgr_fn_StampHeroTargeted(combat, S::mo_Target(self));
            CombatMgr_fn_RegisterHit(combat, S::mo_Target(self));
        }
    } else {
        S::mv_LayoutPoint(self) = {0.0f, 0.0f, 0.0f};
        AI_tdst_Message order{};
        VellMan_fn_BuildAttackerOrder(soldier, &order, &m);
        // VellMan_fn_BuildAttackerOrder starts from a blank message, so an id of 0 means that it
        // named nobody and there is nothing to post.
        if (order.i_Id != 0) {
            CombatActor::fn_PostCombatOrder(soldier, &order);
            CombatActor::fn_UpdateTargetMessage(soldier, 0, 1);
            CombatActor::fn_StoreTargetMessage(soldier);
        }
        Enemy_fn_CheckGuardZone(soldier);
    }
    // Name map: Enemy_fn_CancelPendingStrike = this block: the pending strike ends parried.
    if (S::mi_Attacking(self)) {
        S::mi_Attacking(self) = 0;
        S::mi_AttackParried(self) = S::mi_AttackLanded(self) = 1;
    }
}

// Step 13's block: the block action (or none while held or blocking already), -1 when none.
int32_t HurtBlock(OBJ_tdst_GameObject *soldier) {
    // Returns the action for React. The counters, the timers and the clearing of the hurt are done
    // even when no new action is chosen.
    AI_tdst_Instance *self = Self();
    const float now = AI_EvalFunc_TIMEGet_C();
    Event(soldier, kEventDefended);
    S::mi_Blocking(self) = 1;
    ClearSlotAttack(soldier);
    // The timer is set back by the lead: at time 20 with a lead of 0.5 it becomes 19.5, as if the
    // block had begun half a second earlier.
    S::mf_BlockTimer(self) = now - S::mf_BlockLead(self);
    int32_t action = kHurtNoAction;
    // A held soldier, or one already in the blocking behaviour, keeps its current action. For it
    // the result stays -1 and React does nothing.
    if (S::mi_SpecialState(self) != kHeld && S::mi_BehaviourNumber(self) != kBlockingBehaviour) {
        if (Attacker()) {
            uint32_t chosen = 0;
            VellMan_fn_PickAttackerTarget(soldier, &chosen, S::mo_Attacker(self));
            // The target changes during a block only when the pick is the hero and he is not the
            // target already. Any other pick leaves the target as it was.
            if (AIModel_ResolveRef(chosen) != HurtTarget() && AIModel_ResolveRef(chosen) == Main(0)) {
                S::mo_Target(self) = chosen;
                VellEnemy_fn_UpdateTargetVectors(soldier, Main(0));
            }
            if (!HurtTarget()) AIModel_Trace("AI Error: Cannot have a hurt without any target");
            // These resets come before the block action is asked for, so that call runs with the
            // fresh counts. mi_BlockCount is raised again below, so after a parry it stands at 1
            // and already includes this block.
            if (Test(Enemy_fn_bIsReadyToParry, soldier))
                S::mi_BlockCount(self) = 0;
            else if (Test(Enemy_fn_bBlockedInTime, soldier))
                S::mi_BlockHits(self) = 0;
            VellMan_fn_GetBlockAction(soldier, &action, S::mi_HurtDirection(self));
        } else {
            AIModel_Trace("AI Error: AI Invalid Attacker");
        }
    }
    ++S::mi_BlockCount(self);
    S::mi_BlockHits(self) = 0;
    S::mf_BlockStart(self) = now;
    // For an attacker the combat manager does not accept, the start is moved back by three
    // quarters of the hold: with a hold of 2 and the time at 20 the block counts as begun at 18.5.
    if (!HurtAccepts(S::mo_Attacker(self))) S::mf_BlockStart(self) -= kBlockHoldBack * S::mf_BlockHold(self);
    Enemy_fn_ClearHurt(soldier);
    CombatActor::VellEnemy_fn_AdvanceBlockTimer(soldier);
    // 0.707107 is the cosine of 45 degrees. With unit vectors the sight is set on the target only
    // while the facing and mv_TargetToSoldier lie less than 45 degrees apart.
    const MATH_tdst_Vector sight = S::mv_Facing(self), from = S::mv_TargetToSoldier(self);
    if (sight.x * from.x + sight.y * from.y + sight.z * from.z > kFacesAttacker)
        VellEnemy_fn_SetSight(soldier, HurtTarget(), 1.0f, 0);
    return action;
}

// Goes lets the handling continue to the reaction. Ends makes the caller clear the hurt and return
// without one, with the result already written to out.
enum class Hit { Goes, Ends };

// Step 13's knock-backs (kinds 2 and 6), open only to a dissolving soldier in special state 0 or 1.
Hit KnockBack(OBJ_tdst_GameObject *soldier, int32_t kind) {
    AI_tdst_Instance *self = Self();
    const int32_t special = S::mi_SpecialState(self);
    // Checked before any event or stun, so a refused knock-back changes nothing here; TakeHit then
    // reports the blow as ignored.
    if ((special != 0 && special != 1) || S::mf_DissolveDeath(self) <= 0.0f) return Hit::Ends;
    Event(soldier, kEventKnock);
    if (kind == kKnockBack) {
        // The proximity is measured from the hero's position whoever struck the blow, so the
        // attacker's own place plays no part in it.
        if (OBJ_tdst_GameObject *hero = g_hurtRefs.Object(kKeyHero)) {
            const MATH_tdst_Vector from = VectorOps::PositionOf(hero);
            Enemy_fn_SetProximity(soldier, &from);
        }
        // Only a timer of exactly 0 starts the stun, so a second knock-back while the timer runs
        // does not start it again.
        if (S::mf_KnockbackTimer(self) == 0.0f) {
            Enemy_fn_SetBoneParamsSigned(soldier, AIModel_ResolveRef(S::mo_Pelvis(self)), kFarRange);
            VellMan_fn_Stun(soldier, kFarRange);
        }
    } else if (!S::mi_Guarding(self)) {
        Enemy_fn_SetBoneParams(soldier, AIModel_ResolveRef(S::mo_Pelvis(self)), S::mf_GuardRange(self));
        VellMan_fn_Stun(soldier, S::mf_GuardRange(self));
    }
    return Hit::Goes;
}

// Step 13's hit: the stagger or its counter, the knock-backs, the damage, death, and the attacker as the new
// target. out the result; the reaction in action (-1 none).
Hit TakeHit(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t *action) {
    // The order matters: the block is judged broken or not, a stagger or counter follows from
    // that, then knock-back, damage, the fatal test, the change of target and last the reaction.
    // Each early end writes its own result or leaves the one set before it.
    AI_tdst_Instance *self = Self();
    *out = VellMan_C_HurtTaken;
    if (S::mi_BreakClass(self) == kBreaksAndStaggers && S::mi_Blocking(self)) S::mi_BlockedEnough(self) = 1;
    // A blow with this bit that gets through gives the soldier its counters back. With a counter
    // limit of 1, the first such blow is countered, the second finds the counter spent and is
    // taken unless the soldier must block, and the third can be countered again.
    if (HurtHas(0x80000) && S::mi_Counters(self) > 0) {
        S::mi_Counters(self) = 0;
        Event(soldier, kEventDefended);
    }
    if (S::mi_Blocking(self) && ((HurtHas(32) && MaskHas(0x100)) || (HurtHas(8192) && MaskHas(0x200)) ||
                                 (!HurtHas(0x80000000u) && Test(Enemy_fn_bIsExposed, soldier))))
        S::mi_BlockedEnough(self) = 1;
    // Cleared only after the tests above, which ask whether the soldier was blocking when the blow
    // landed.
    S::mi_Blocking(self) = 0;
    const bool staggered = S::mi_BlockedEnough(self) != 0;
    if (staggered) {
        // Here a limit of -1 means no counter-attack at all, not an unlimited number. With a limit
        // of 2 the first two broken blocks are answered by a counter-attack, and the third goes on
        // to the stagger.
        const int32_t limit = S::mi_CounterAttackLimit(self);
        if (MaskHas(0x40000000) && limit != -1 && S::mi_CounterAttacks(self) < limit) {
            HurtCounter(soldier);
            ++S::mi_CounterAttacks(self);
            *out = VellMan_C_HurtCountered;
            return Hit::Ends;
        }
        // No count from 0 up is below a limit of 0, so after a stagger this counter-attack stays
        // closed until the limit is set again elsewhere.
        S::mi_CounterAttackLimit(self) = 0;
        AI_EvalFunc_SNDCall_C(soldier, kSoundGroup, g_hurtRefs.Value(kKeyStaggerSound));
        Event(soldier, kEventDefended);
        Enemy_fn_StartStagger(soldier, S::mf_BlockLead(self));
        *out = VellMan_C_HurtStaggered;
    }
    ClearSlotAttack(soldier);
    const int32_t kind = S::mi_DamageMode(self);
    if ((kind == kKnockBack || kind == kHeavyKnockBack) && KnockBack(soldier, kind) == Hit::Ends) {
        *out = VellMan_C_HurtIgnored;
        return Hit::Ends;
    }
    const int32_t special = S::mi_SpecialState(self);
    const float damage = S::mf_DamageAmount(self);
    // In special state 0 or 1 a staggered soldier is spared the damage but still recoils. In state
    // 9 only a blow of the hero's that is no knock-back and carries more than 10 damage gets past
    // this point, and Enemy_fn_ApplyDamage is not called for it. Every other state ignores the
    // blow.
    if (special == 0 || special == 1) {
        if (!staggered) Enemy_fn_ApplyDamage(soldier);
        Enemy_fn_PlayRecoil(soldier, S::mi_HurtDirection(self), S::mf_DissolveDeath(self));
    } else if (special != kSpecial9 || Attacker() != Main(0) || kind == kKnockBack || kind == kHeavyKnockBack ||
               !(damage > kStateNineDamage)) {
        *out = VellMan_C_HurtIgnored;
        return Hit::Ends;
    }
    int32_t fatal = 0;
    // Asked for a staggered soldier and for special state 9 as well, with the blow's damage passed
    // in, although neither had that damage applied above.
    Enemy_fn_bIsFatalHit(soldier, &fatal, damage);
    if (fatal) {
        // A fatal blow drains 1.0 from the rewind budget where the deadly kind drains 0.3. Neither
        // drains anything while the fight state is held.
        if (!CombatState()) HurtDrain(kFatalDrain);
        const bool crumbles = S::mf_DissolveDeath(self) > 0.0f;
        FatalAction(soldier, crumbles);
        if (crumbles && S::mi_WindowCheck(self)) PlayFatalParticles();
        VellEnemy_fn_Die(soldier, 0);
        *out = VellMan_C_HurtTaken;
        return Hit::Ends;
    }
    CombatActor::VellEnemy_fn_AdvanceBlockTimer(soldier);
    VellEnemy_fn_SetValue(soldier, 0.0f);
    VellEnemy_fn_SetValue2(soldier, 0.0f);
    // Blow kind 4 with code 1 is exactly what VellMan_fn_SendHurtMessage packs, so a blow sent
    // that way can request a wound unless the soldier staggered.
    if (!staggered && kind == kBlow && S::mi_HurtCode(self) == 1) Enemy_fn_RequestWound(soldier);
    // Counts taken blows from accepted attackers. HurtBlock sets it back to 0, so it holds the
    // hits since the last block unless other code changes it.
    if (HurtAccepts(S::mo_Attacker(self))) ++S::mi_BlockHits(self);
    if (kind == kBlow || kind == kHeavyKnockBack) {
        // Only a soldier in special state 0 may change its target here.
        // VellMan_fn_PickAttackerTarget hands back the present target when nothing better is
        // found, so an order is posted only for a real change, or for the hero when there is
        // neither a pick nor a target.
        if (special == 0) {
            uint32_t chosen = 0;
            VellMan_fn_PickAttackerTarget(soldier, &chosen, S::mo_Attacker(self));
            if (!AIModel_ResolveRef(chosen) && !HurtTarget()) {
                AIModel_Trace("AI Error: Invalid Hurt Message Target");
                if (Main(0)) OrderTarget(soldier, AIModel_Ref(Main(0)));
            } else if (AIModel_ResolveRef(chosen) && AIModel_ResolveRef(chosen) != HurtTarget()) {
                OrderTarget(soldier, chosen);
            }
        } else if (Is(Attacker(), kKeyEndsHurts) || (Attacker() != HurtTarget() && Attacker() != Main(0))) {
            // Ends without a reaction, but the damage and recoil above have already happened and
            // the result stays taken or staggered.
            return Hit::Ends;
        }
    }
    if (HurtTarget() && HurtTarget() == Main(1)) AI_EvalFunc_MSGSendSimple_C(HurtTarget(), 2, kTargetEngagedCode);
    // Set only when it is 0, so a run of hits keeps the time of the first one.
    if (S::mf_BlockTimer(self) == 0.0f) S::mf_BlockTimer(self) = AI_EvalFunc_TIMEGet_C();
    // Must run before the hurt is cleared, because the reaction is chosen from the decoded fields,
    // the damage mode among them.
    VellMan_fn_GetHurtReaction(soldier, action);
    return Hit::Goes;
}

// Step 14: the reaction through the behaviour switch, its number with the next item's continuation bit.
void React(OBJ_tdst_GameObject *soldier, int32_t word) {
    // -1 has to stop here: split like a real word, it would give class 255 and action 0xffff.
    if (word == kHurtNoAction) return;
    int32_t changed = 0;
    fn_ChangeBehavior(soldier, &changed, word);
    // The word holds the class in its top byte and the action in its low 16 bits. For 0x0200001C
    // the class is 2 and the action 28; if the next item's lowest bit is set, the action is passed
    // on as 0x8000001C. A class of 0 is logged but still stored.
    const int32_t classByte = int32_t(uint32_t(word) >> 24);
    if (!classByte) AIModel_Trace("AI Error: Invalid Action Status");
    S::mi_ActionFlags(Self()) = classByte;
    const uint32_t continuation = (AI_EvalFunc_ACTNextItemGet_C(soldier) & 1) ? kHurtContinuation : 0u;
    CombatActor::fn_SetAction(soldier, int32_t((uint32_t(word) & 0xffffu) | continuation));
}

// One of the pairs (state-word bits, defence-mask bits) holds.
struct Rule {
    // Either side may hold several bits, and one match on each side is enough. {0x1000000,
    // 0x810000}, for example, holds when state bit 0x1000000 is set together with mask bit
    // 0x800000 or 0x10000.
    uint32_t state, mask;
};
bool AnyHolds(std::initializer_list<Rule> rules) {
    for (const Rule &r : rules)
        if (HurtHas(r.state) && MaskHas(r.mask)) return true;
    return false;
}

// The rules of a blow from the target while the state word has its top bit: 1 block, 0 take, -1 none applies.
int32_t TargetRules() {
    AI_tdst_Instance *self = Self();
    if (AnyHolds({{0x8000000, 0x10000000}, {0x4000000, 0x8000000}})) return 1;
    if (AnyHolds({{0x1000000, 0x810000}, {0x800000, 0x410000}})) {
        // Here -1 means block every time, unlike the counter limits, where it means never.
        // Otherwise limit + 1 blows are blocked and the next is taken: with a limit of 2 and a
        // count of 0, three blocks raise the count to 3, then 2 < 3 lets the fourth through and
        // resets it.
        const int32_t limit = S::mi_PairBlockLimit(self);
        if (limit == -1) return 1;
        if (limit < S::mi_PairBlocks(self)) {
            S::mi_PairBlocks(self) = 0;
            return 0;
        }
        ++S::mi_PairBlocks(self);
        return 1;
    }
    if (AnyHolds({{0x80000, 0x1000000}, {0x40000, 0x80000}, {0x10000, 0x4000000}, {8192, 0x100000}, {32, 0x200000}}))
        return 1;
    // No pair matched, so VellMan_fn_ShouldBlockHurt goes on to its general tests.
    return -1;
}

} // namespace

void VellMan_fn_DecodeHurtMessage(OBJ_tdst_GameObject *soldier, const AI_tdst_Message *message) {
    S::Procedure scope(soldier);
    g_hurtRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *sender = AIModel_ResolveRef(message->st_Sender.ul_Word);
    // A message from the soldier's own weapon owner writes none of the hurt fields; they keep what
    // they held before the call.
    if (sender && sender == AIModel_ResolveRef(S::mo_WeaponOwner(self))) return;
    const Hurt_tdst_Word w = Hurt_WordUnpack(message->i_Int1);
    const Hurt_tdst_Word2 w2 = Hurt_Word2Unpack(message->i_Int2);
    S::mi_DamageMode(self) = w.i_Type;
    S::mi_HurtCode(self) = w.i_SubCode;
    S::mi_BlockMode(self) = w.i_Strength;
    S::mi_HurtDirection(self) = w.i_Direction;
    S::mi_BreakClass(self) = w.i_BlockType;
    S::mi_HurtEvent(self) = w2.i_EventKind;
    S::mi_PowerClass(self) = w2.i_PowerClass;
    S::mi_HurtOptions(self) = w2.i_Options;
    S::mi_HurtStrength(self) = w2.i_StrengthClass;
    OBJ_tdst_GameObject *attacker = sender;
    // A blow from the companion's weapon is credited to the companion herself, so every later
    // comparison with Main(1) or the target works on the actor and not on the weapon.
    if (Is(sender, kKeyCompanionWeapon) && Main(1)) attacker = Main(1);
    S::mo_Attacker(self) = attacker ? AIModel_Ref(attacker) : 0;
    // Without an attacker the position and direction fields keep their old values, so test
    // mo_Attacker before using them.
    if (attacker) {
        const MATH_tdst_Vector at = VectorOps::PositionOf(attacker), own = S::mv_Position(self);
        S::mv_AttackerPosition(self) = at;
        MATH_tdst_Vector to{at.x - own.x, at.y - own.y, at.z - own.z};
        const float length = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
        // An offset of (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). If both stand on the same
        // point the vector stays zero, which avoids a division by 0.
        if (length > 0.0f) to = {to.x / length, to.y / length, to.z / length};
        S::mv_ToAttacker(self) = to;
    }
    S::mf_DamageAmount(self) = message->f_Float1;
    // 0 is not a usable direction, so it is logged and replaced by 3, which takes the branch for
    // neither 1 nor 2 when the reaction is chosen.
    if (w.i_Direction == 0) {
        AIModel_Trace("AI ERROR: No Direction found in Attack Message");
        S::mi_HurtDirection(self) = 3;
    }
    // A strong attack by anyone but the hero or the companion is weighed against the soldier. With
    // strength class 1 against a soldier of class 2 its type drops to 0; at 2 or more it stays
    // strong, unless the soldier is guarding and it becomes type 6.
    if (w.i_Strength == kStrongAttack && attacker != Main(0) && attacker != Main(1)) {
        if (S::mi_HurtStrength(self) < S::mi_StrengthClass(self))
            S::mi_BlockMode(self) = 0;
        else if (S::mi_Guarding(self))
            S::mi_BlockMode(self) = kGuardedAttack;
    }
}

// Takes one blow from start to end: admit, interrupt, decode, adjust, then the first that applies
// of deadly, ignored, countered, blocked and taken. The soldier is interrupted before the blow is
// judged, so even a blow ignored after that point has stopped what it was doing.
void VellMan_fn_ProcessHurtMessage(OBJ_tdst_GameObject *soldier, int32_t *out, const AI_tdst_Message *message) {
    *out = VellMan_C_HurtIgnored;
    // An object of the soldier's model without its whole block takes no blow (the refusal is logged).
    if (!S::Fits(AI_InstanceOf(soldier))) return;
    S::Procedure scope(soldier);
    g_hurtRefs.Refresh();
    AI_tdst_Instance *self = Self();
    // A copy, because Admitted may replace the sender while the caller's message must stay as it
    // came.
    AI_tdst_Message m = *message;
    if (!Admitted(soldier, m, out)) return;
    Interrupt(soldier, m);
    VellMan_fn_DecodeHurtMessage(soldier, &m);
    const int32_t kind = S::mi_DamageMode(self);
    const int32_t event = S::mi_HurtEvent(self);
    // The state word has to be updated before the tests below, which read this blow's bits from
    // it. Event kinds 1 and 2 take precedence over the heavy knock-back.
    Event(soldier, event == 1 || event == 2 ? kEventStruck : kind == kHeavyKnockBack ? kEventKnock : kEventHit);
    if (S::mi_Guarding(self) && S::mi_BlockMode(self) != kGuardBreak &&
        (HurtHas(0x8000000) || HurtHas(32) || HurtHas(8192) || (S::mi_HurtOptions(self) & 2)))
        S::mi_BlockMode(self) = kGuardBreak;
    // Indexed by power class: 1 needs mask bit 0x1000, 2 needs 0x400 and 3 needs 0x800. Entry 0 is
    // a filler that the range test keeps from being used. A class 2 blow on a soldier without bit
    // 0x400 loses its break class and can be blocked like a plain one.
    static constexpr int32_t kBreakNeeds[] = {0, 0x1000, 0x400, 0x800};
    const int32_t power = S::mi_PowerClass(self);
    if (S::mi_BreakClass(self) == kBreaksAndStaggers &&
        !(power >= 1 && power <= 3 && (S::mi_DefenceMask(self) & kBreakNeeds[power])))
        S::mi_BreakClass(self) = 0;

    // Handled ahead of the held states, the counter and the block, so none of these can stop a
    // deadly blow once it has been admitted.
    if (kind == kDeadly) {
        if (!CombatState()) HurtDrain(kDeadlyDrain);
        const bool crumbles = S::mf_DissolveDeath(self) > 0.0f;
        if (crumbles) Enemy_fn_StartDeathEffects(soldier);
        CombatActor::fn_SetAction(soldier, crumbles ? kCrumbleAction : kFatalAction);
        Enemy_fn_ClearHurt(soldier);
        VellEnemy_fn_Die(soldier, 0);
        *out = VellMan_C_HurtTaken;
        return;
    }
    const int32_t special = S::mi_SpecialState(self);
    if (special == kFalling || special == kHeld || (S::mi_Stance(self) == kClassOfTheHeld && !S::mi_Guarding(self))) {
        Enemy_fn_ClearHurt(soldier);
        *out = VellMan_C_HurtIgnored;
        return;
    }
    const int32_t counterLimit = S::mi_CounterLimit(self);
    // Tried before the block, so a soldier that could do both counters. A limit of -1 turns this
    // counter off.
    if ((uint32_t(S::mi_DefenceMask(self)) & 0x80000000u) && HurtHas(0x80000) && counterLimit != -1 &&
        S::mi_Counters(self) < counterLimit) {
        HurtCounter(soldier);
        ++S::mi_Counters(self);
        Enemy_fn_ClearHurt(soldier);
        *out = VellMan_C_HurtCountered;
        return;
    }
    int32_t block = 0, reaction = kHurtNoAction;
    VellMan_fn_ShouldBlockHurt(soldier, &block);
    if (block) {
        reaction = HurtBlock(soldier);
        *out = VellMan_C_HurtBlocked;
    } else if (TakeHit(soldier, out, &reaction) == Hit::Ends) {
        Enemy_fn_ClearHurt(soldier);
        return;
    }
    React(soldier, reaction);
    // HurtBlock has already cleared a blocked blow. For a taken one this is the first clearing,
    // left until TakeHit has chosen the reaction from the hurt fields.
    Enemy_fn_ClearHurt(soldier);
}

// The tests run from strongest to weakest and the first that decides wins, so moving one changes
// the outcome. This is more than a query: TargetRules may advance or reset mi_PairBlocks, so it
// should be asked once per blow.
void VellMan_fn_ShouldBlockHurt(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    g_hurtRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    const int32_t kind = S::mi_DamageMode(self);
    if (kind == kDeadly) return;
    if (Test(Enemy_fn_bMustBlock, soldier)) {
        *out = 1;
        return;
    }
    // A blow that breaks and staggers is not blocked, and neither is any blow once a counter has
    // been used. Letting that one through is what allows TakeHit to give the counters back.
    if (S::mi_BreakClass(self) == kBreaksAndStaggers || (S::mi_CounterLimit(self) != -1 && S::mi_Counters(self) >= 1))
        return;
    const int32_t special = S::mi_SpecialState(self);
    if (Attacker() && Attacker() == HurtTarget() && HurtHas(0x80000000u)) {
        int32_t owned = 0;
        if (OBJ_tdst_GameObject *combat = g_hurtRefs.Object(kHurtKeyCombat))
            CombatManager_fn_bIsOwnerGlobalActor(combat, &owned);
        // These conditions refuse the block outright, before the pair rules are asked, so the pair
        // count does not move for such a blow.
        if (special || Test(Enemy_fn_HasHits, soldier) || CombatState() || owned) return;
        const int32_t rule = TargetRules();
        if (rule != -1) {
            *out = rule;
            return;
        }
    }
    // Any of these pairs means the blow gets through. The last two are the ones TakeHit tests
    // again, where they turn a block in progress into a stagger.
    if (AnyHolds({{0x40000, 1}, {0x80000, 2}, {32, 4}, {0x800000, 8}, {0x8000000, 0x10}, {0x1000000, 0x20},
                  {0x10000, 0x40}, {32, 0x100}, {8192, 0x200}}))
        return;
    if (kind == 0 || S::mi_BreakClass(self) == kBreaks) return;
    // The item bit counts only outside the fight state, while the blocking behaviour and the held
    // state count in both.
    if (S::mi_BehaviourNumber(self) == kBlockingBehaviour || special == kHeld ||
        (AI_EvalFunc_ACTItemWordTest_C(soldier, kBlockedItem) && !CombatState())) {
        *out = 1;
        return;
    }
    if (special) return;
    if (Test(Enemy_fn_bIsReadyToParry, soldier) || Test(Enemy_fn_bBlockedInTime, soldier)) {
        *out = 1;
        return;
    }
    // An exposed soldier takes the blow even while it is blocking; otherwise a block already in
    // progress simply holds.
    if (Test(Enemy_fn_bIsExposed, soldier)) return;
    *out = S::mi_Blocking(self) != 0;
}

// Gives a registered action word, or -1 for no reaction. Attack types 6 and 7 and special state 9
// are settled first; after them the soldier's remaining life chooses between a hurt and a fall.
void VellMan_fn_GetHurtReaction(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    g_hurtRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = kHurtNoAction;
    const int32_t kind = S::mi_DamageMode(self), type = S::mi_BlockMode(self), special = S::mi_SpecialState(self);
    const bool heroAttacks = Attacker() && Attacker() == Main(0);
    if (kind == kDeadly) {
        *out = HurtRegistered(soldier, kKillReaction);
        return;
    }
    if (type == kGuardedAttack) {
        if (S::mi_HeavyReaction(self) && Test(Enemy_fn_HasHits, soldier) && (special == 0 || special == 1))
            *out = HurtRegistered(soldier, 95);
        return;
    }
    if (special == kSpecial9) {
        if (S::mi_SpecialReactions(self) && heroAttacks) *out = HurtRegistered(soldier, 74);
        return;
    }
    if (type == kGuardBreak) {
        if (S::mi_SpecialReactions(self) && heroAttacks && S::mi_Guarding(self)) *out = HurtRegistered(soldier, 76);
        return;
    }
    const int32_t direction = S::mi_HurtDirection(self);
    if (S::mi_Life(self) > 0) {
        if (Test(Enemy_fn_bIsExposed, soldier)) {
            *out = HurtRegistered(soldier, 126);
            return;
        }
        const MATH_tdst_Vector sight = S::mv_Facing(self), from = S::mv_FromTarget(self);
        // The sign of the dot product tells whether the soldier faces along mv_FromTarget or
        // against it, and directions 1 and 2 swap their actions between the two cases. Having no
        // target counts as facing against it.
        if (!HurtTarget() || sight.x * from.x + sight.y * from.y + sight.z * from.z < 0.0f) {
            const int32_t targetAction = HurtTarget() ? AI_EvalFunc_ACTCurrentActionGet_C(HurtTarget()) : kHurtNoAction;
            const bool sweep = targetAction == 450 || targetAction == 451;
            *out = HurtRegistered(soldier, direction == 1 ? 28 : direction == 2 ? 27 : sweep ? 122 : 23);
        } else {
            *out = HurtRegistered(soldier, direction == 1 ? 27 : direction == 2 ? 28 : 24);
        }
        return;
    }
    if (S::mi_TurnReactions(self) > 0) {
        VellMan_fn_GetTurnHitAction(soldier, out);
    } else if (type == kGuardBreak) {
        AIModel_Trace("Should Ignore All Hurt Message");
    } else if (special == kSpecial9) {
        *out = HurtRegistered(soldier, 74);
    } else if (type == kStrongAttack || special == kFalling) {
        // A soldier already in action 87 or 88 gets 88, so a further blow does not start the fall
        // 87 over again.
        const int32_t current = AI_EvalFunc_ACTCurrentActionGet_C(soldier);
        *out = HurtRegistered(soldier, current == 88 || current == 87 ? 88 : 87);
    } else if (special == 1 && S::mi_TurnReactions(self) == 0 && S::mf_DissolveDeath(self) == 0.0f) {
        *out = HurtRegistered(soldier, 121);
    } else if (special == 0 || special == 1) {
        VellMan_fn_GetTurnHitAction(soldier, out);
    }
}

void VellMan_fn_PickAttackerTarget(OBJ_tdst_GameObject *soldier, uint32_t *out, uint32_t attacker) {
    S::Procedure scope(soldier);
    g_hurtRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = S::mo_Target(self);
    OBJ_tdst_GameObject *given = AIModel_ResolveRef(attacker);
    OBJ_tdst_GameObject *combat = g_hurtRefs.Object(kHurtKeyCombat);
    // The result already holds the present target, so each early return here means that the target
    // is kept.
    if (!given || given == HurtTarget() || !combat) return;
    uint32_t candidate = attacker;
    // An attacker the manager refuses is replaced by its alternative, which must itself be
    // accepted. If there is none, the target stays as it is.
    if (!HurtAccepts(candidate)) {
        OBJ_tdst_GameObject *standIn = nullptr;
        ActorModel_fn_GetAlternative(combat, &standIn, attacker);
        candidate = standIn ? AIModel_Ref(standIn) : 0;
        if (!candidate || !HurtAccepts(candidate)) return;
    }
    CombatMgr_fn_ChooseTarget(combat, out, candidate, S::mo_Target(self));
}

// Leaves a blank message with id 0 when nobody is named or there is no combat manager. Interrupt
// calls this only for a soldier without a target, so there the flag or the sender decides.
void VellMan_fn_BuildAttackerOrder(OBJ_tdst_GameObject *soldier, AI_tdst_Message *out, const AI_tdst_Message *hurt) {
    S::Procedure scope(soldier);
    g_hurtRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = AI_tdst_Message{};
    OBJ_tdst_GameObject *combat = g_hurtRefs.Object(kHurtKeyCombat);
    OBJ_tdst_GameObject *sender = AIModel_ResolveRef(hurt->st_Sender.ul_Word);
    const uint32_t hero = Main(0) ? AIModel_Ref(Main(0)) : 0, companion = Main(1) ? AIModel_Ref(Main(1)) : 0;
    uint32_t named = 0;
    // A blow by the companion's weapon does not name her directly: the combat manager chooses
    // between the hero and the companion.
    auto chooseMain = [&] {
        if (combat) CombatMgr_fn_ChooseTarget(combat, &named, hero, companion);
    };
    if (S::mi_ActorFlags(self) & kOptionsAimAtHero) {
        if (HurtTarget() != Main(0)) named = hero;
    } else if (HurtTarget()) {
        if (Is(sender, kKeyCompanionWeapon))
            chooseMain();
        else
            named = hero;
    } else if (sender && sender == Main(0)) {
        named = hero;
    } else if (Is(sender, kKeyCompanionWeapon)) {
        chooseMain();
    }
    if (named && combat) CombatOrder_fn_BuildKind3(combat, out, named);
}

// Builds the kind of message that VellMan_fn_DecodeHurtMessage unpacks: attackType arrives there
// as mi_BlockMode, strengthClass as mi_HurtStrength and damage as mf_DamageAmount. A target that
// does not resolve gets no message.
void VellMan_fn_SendHurtMessage(OBJ_tdst_GameObject *soldier, uint32_t target, int32_t attackType, int32_t b,
                                int32_t direction, int32_t d, int32_t breakClass, int32_t strengthClass,
                                float damage, const MATH_tdst_Vector *vector, float delay) {
    S::Procedure scope(soldier);
    OBJ_tdst_GameObject *to = AIModel_ResolveRef(target);
    if (!to) return;
    AI_tdst_Message m{};
    // The sender is the weapon's owner, the same reference the decoding side compares with its own
    // to recognise its own blow.
    m.st_Sender.ul_Word = S::mo_WeaponOwner(Self());
    m.i_Id = 1;
    Hurt_tdst_Word w;
    w.i_Type = kBlow;
    w.i_SubCode = 1;
    w.i_Strength = attackType;
    w.i_Direction = direction;
    w.i_ParamB = b;
    w.i_ParamD = d;
    w.i_BlockType = breakClass;
    m.i_Int1 = Hurt_WordPack(w);
    Hurt_tdst_Word2 w2;
    w2.i_StrengthClass = strengthClass;
    m.i_Int2 = Hurt_Word2Pack(w2);
    m.f_Float1 = damage;
    if (vector) {
        m.af_Vector2[0] = vector->x;
        m.af_Vector2[1] = vector->y;
        m.af_Vector2[2] = vector->z;
    }
    if (delay != 0.0f)
        AI_EvalFunc_MSGSendDelayed_C(to, &m, delay);
    else
        AI_EvalFunc_MSGSend_C(to, &m);
}

void VellMan_fn_SendAttackFromAction(OBJ_tdst_GameObject *soldier, uint32_t target) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // The blow is put together from two items: attack type, d and break class come from the next
    // item's flags, direction and b from the current item's.
    const int32_t next = S::mi_NextItemFlags(self), current = S::mi_ItemFlags(self);
    int32_t attackType = 0;
    VellMan_fn_FilterByGlobalMask(soldier, &attackType, AI_BitFieldGet(next, 4, 3));
    const int32_t direction = AI_BitFieldGet(current, 3, 3);
    // Both checks only log, and the message is sent regardless. A soldier that receives direction
    // 0 replaces it by 3 when decoding.
    if (direction < 1 || direction > 7) AIModel_Trace("Invalid Attack Direction");
    if (S::mi_Busy(self)) AIModel_Trace("AI Error: DEAD MAN - Message");
    const MATH_tdst_Vector all{1.0f, 1.0f, 1.0f};
    // The damage is the product of factor and attack damage, so 1.5 and 20 send 30. The delay of 0
    // makes the message go out at once.
    VellMan_fn_SendHurtMessage(soldier, target, attackType, AI_BitFieldGet(current, 1, 2), direction,
                               AI_BitFieldGet(next, 7, 3), AI_BitFieldGet(next, 10, 2), S::mi_StrengthClass(self),
                               S::mf_DamageFactor(self) * S::mf_AttackDamage(self), &all, 0.0f);
}
