// The soldier's behaviour switch and its speed factors. An action word's
// low 16 bits choose a case: the action track that track 3 runs, the
// behaviour code and class, and the case's bookkeeping with the combat
// manager; every supported case then shifts the action history words
// (before last, last, current). An unsupported action changes only the two
// words every change clears first.
#include <cstdio>
#include <iterator>

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/EnemyModifier.h"
#include "logic/combat/EnemyState.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManSupport.h"
#include "logic/combat/VellManTime.h"
#include "logic/combat/VellManVisuals.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatDecisions.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/EnemyUtilities.h"
#include "logic/shared/Global.h"
#include "logic/shared/Slots.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

// The action tracks, in the order of kTrackKeys.
enum Track {
    // Each enumerator doubles as an index into kTrackKeys and into the reference cache, so an
    // entry added or moved here must be added or moved in the key list too, or a case would run
    // another case's track.
    kIdle, kAction1, kAction3, kTeleport, kAttack, kCombo, kEvade, kActions25, kBehaviourChangeBlock, kFall, kAction4, kAction7,
    kActions34, kAction41, kFatal, kAction44, kActions74, kFallOff, kKnockDown, kAction95, kHurt, kAction130,
    kTrackCount
};
// Catches a count that differs from the key list's; a swap of two entries of equal count passes
// unnoticed.
static_assert(kTrackCount == Enemy_C_ActionTracks);
constexpr const uint32_t (&kTrackKeys)[kTrackCount] = Enemy_C_ActionTrackKeys;
constexpr uint32_t kTeleportSound = 0xf00500c7;
// The two extra keys continue the numbering after the tracks, so a Case's track value serves
// directly as its cache index.
enum { kKeyCombat = kTrackCount, kKeySound, kKeyCount };

// Fills the cache's keys at compile time: the track keys first, at their Track values, then the
// combat manager and the sound at kKeyCombat and kKeySound.
constexpr std::array<AIModel_tdst_Key, kKeyCount> Keys() {
    std::array<AIModel_tdst_Key, kKeyCount> keys{};
    for (int i = 0; i < kTrackCount; ++i) keys[i] = {'\'', kTrackKeys[i]};
    keys[kKeyCombat] = {'(', AIModel_C_Key_CombatManager};
    keys[kKeySound] = {'/', kTeleportSound};
    return keys;
}
// Shared by every change. fn_ChangeBehavior refreshes it before the steps read the sound and
// before the manager and the track are looked up.
RefCache<kKeyCount> g_behaviourChangeRefs(Keys());

constexpr int32_t kActionTrack = 3, kSoundGroup = 2, kLifeWhenWaiting = 10, kCompanionMessage = 2,
                  kCompanionValue = 336, kCompanionZone = 3, kOwnStamp = 2, kStampedCombo = 0x8,
                  kEffectModifierAction = 3;
// Both are bits of mi_ActorFlags: the first is one of the two conditions for the boosted speed
// pair, the second is cleared whenever a block starts.
constexpr int32_t kFlagBoostTable = 0x1000000, kFlagKeepBlock = 0x20000;
constexpr int32_t kDynamicsDetached = 0x40000000;
constexpr float kHitBlendCut = 0.15f, kFatalBlendCut = 0.2f, kHurtSightBlend = 0.75f, kHurtValue = 0.25f;
// Values that Special writes to mi_Scripted. The falling value 2 is also what Enemy_fn_KnockDown
// writes itself, so the two must stay equal.
constexpr int32_t kSpecialFalling = 2, kSpecialFatal13 = 13, kSpecial44 = 3, kSpecialThrown = 10,
                  kSpecialFallOff = 8, kSpecialFatal4 = 4, kSpecial95 = 9, kSpecialFallOff96 = 11,
                  kSpecialFatal12 = 12, kSpecialKnocked = 1;

// What a case's steps work on.
struct Change {
    // Filled once per change, before the steps run, so all stamps a case makes from now carry the
    // same time and the target word stays the one read at the start.
    OBJ_tdst_GameObject *actor;
    AI_tdst_Instance *self;
    OBJ_tdst_GameObject *combat;
    uint32_t target;  // the target's reference code as stored
    int32_t code;     // the action's low 16 bits
    float now;

    // Resolves the stored code anew on each call and may give null, which callers test where it
    // matters to them.
    OBJ_tdst_GameObject *Target() const { return AIModel_ResolveRef(target); }
    // The first test keeps a lost target from counting as the hero when reference 1 resolves to
    // nothing as well, since null would then equal null.
    bool TargetIsHero() const { return Target() && Target() == AIModel_ResolveRef(1); }
    // The action timer restarts.
    void Timer() const {
        // The time stamp and the combo state are reset together, so a case that calls Timer also
        // drops any combo progress.
        S::mf_StateWordTime(self) = now;
        S::mi_ComboState(self) = 0;
    }
    // Hands the manager the stored target word without checking that it still resolves; without a
    // manager nothing happens.
    void ClearSlotAttack() const {
        if (combat) CombatMgr_fn_SetSlotAttackState(combat, target, AIModel_Ref(actor), 0);
    }
    // The stricter form: when the target no longer resolves, the slot's attack state is left as it
    // is.
    void ClearSlotAttackWithTarget() const {
        if (Target()) ClearSlotAttack();
    }
    void StopIfBlending() const {
        if (S::mi_BlendCount(self) > 0) Enemy_fn_StopAndIdle(actor);
    }
    // Against the hero the actor's spawner enters state 1.
    void SpawnerRule() const {
        // Does nothing for any other target, or when the actor has no spawner that resolves.
        if (!TargetIsHero()) return;
        if (OBJ_tdst_GameObject *spawner = AIModel_ResolveRef(S::mo_Spawner(self))) Enemy_fn_SetStateWord(spawner, 1);
    }
    // A hit cuts the running time-factor entry short; the move's two entries follow it.
    void Blend() const {
        // Shortening comes first, and the entry count is read only afterwards. With 4 entries,
        // indexes 2 and 3 are overwritten; with 3, index 2 is overwritten and the second entry
        // appended; with any other count both are appended. Repeated hits thus reuse the later
        // entries instead of piling up new pairs.
        int32_t hits = 0;
        Enemy_fn_HasHits(actor, &hits);
        if (hits) Enemy_fn_ShortenBlend(actor, 1, kHitBlendCut);
        switch (S::mi_BlendCount(self)) {
        case 4:
            Enemy_fn_SetBlendEntry(actor, 2, 0.05f, 0.1f);
            Enemy_fn_SetBlendEntry(actor, 3, 0.1f, 2.0f);
            break;
        case 3:
            Enemy_fn_SetBlendEntry(actor, 2, 0.05f, 0.1f);
            Enemy_fn_AppendBlend(actor, 0.1f, 2.0f);
            break;
        default:
            Enemy_fn_AppendBlend(actor, 0.05f, 0.1f);
            Enemy_fn_AppendBlend(actor, 0.1f, 2.0f);
        }
    }
    void Sight(OBJ_tdst_GameObject *at, float blend, int32_t keepSide) const {
        VellEnemy_fn_SetSight(actor, at, blend, keepSide);
    }
    void Special(int32_t state) const { S::mi_Scripted(self) = state; }
    // Only a life of exactly 0 is raised, to 10, and the trace records that it happened; any other
    // value is kept.
    void WakeIfDead() const {
        if (S::mi_Life(self) != 0) return;
        AIModel_Trace("AI Error: Trying to go in wait when actor is dead");
        S::mi_Life(self) = kLifeWhenWaiting;
    }
    // The modifier sits on the pelvis object, not on the actor, and is started only while
    // mi_Crumbling is set.
    void StartEffectModifier(int32_t action) const {
        if (S::mi_Crumbling(self)) Enemy_StartEffectModifier(AIModel_ResolveRef(S::mo_Pelvis(self)), action);
    }
};

// The trace only reports a teleport that is not allowed; the steps after it run all the same.
void BehaviourChangeTeleport(const Change &c) {
    if (S::mi_TeleportAllowed(c.self) != 1) AIModel_Trace("AI Error: Trying to teleport, but Cannot");
    S::mi_Strafing(c.self) = 0;
    c.StopIfBlending();
    if (c.combat) CombatMgr_fn_StampTargetAttacked(c.combat, c.target);
    // The sound is skipped while the game is paused, but the state changes above still take place.
    if (!Global::fn_IsPaused()) AI_EvalFunc_SNDCall_C(c.actor, kSoundGroup, g_behaviourChangeRefs.Value(kKeySound));
}

// A missing target is only traced, so every later step has to cope with a target that does not
// resolve. The order of work is the actor's own counters, then the manager's token and count, then
// the slots and the spawner, and last the record of which combo was used.
void Combo(const Change &c) {
    AI_tdst_Instance *self = c.self;
    if (!c.Target()) AIModel_Trace("AI Error: No Target to attack. Why did I lose'it?");
    S::mi_Strafing(self) = S::mi_AttackCounter(self) = S::mi_BlocksInRow(self) = 0;
    c.Timer();
    if (c.combat) {
        // Stays 0 when the action is not among the listed combos, so the token is then taken with
        // no delay.
        float delay = 0.0f;
        fn_ComboDelay(c.actor, &delay, c.code);
        CombatMgr_fn_TakeAttackToken(c.combat, c.target, delay);
        CombatMgr_fn_CountAttack(c.combat, AIModel_Ref(c.actor), c.target);
    }
    c.ClearSlotAttack();
    // Kind 2 marks a combo: its counter goes to 0 and the other two rise by one.
    fn_UpdateActionHistory(c.actor, 2);
    CombatActor::fn_ClearCombatSlots(c.actor);
    Enemy_fn_ResetAttackState(c.actor);
    if (OBJ_tdst_GameObject *spawner = AIModel_ResolveRef(S::mo_Spawner(self))) {
        int32_t state = 0;
        fni_GetActorState(spawner, &state);
        // Only a spawner still in state 0 is moved on, and the engagement stamps are made in that
        // same case alone; an actor without a spawner makes none of them.
        if (state == 0) {
            if (c.TargetIsHero()) Enemy_fn_SetStateWord(spawner, 1);
            if (c.combat) {
                const MATH_tdst_Vector own = S::mv_Position(self);
                CombatMgr_fn_StampEngagementIfNear(c.combat, c.target, &own);
                CombatMgr_fn_StampHeroTargeted(c.combat, c.target);
            }
        }
    }
    // The message goes to reference 2, and only when the target is the hero and the attack zone is
    // 3.
    if (c.TargetIsHero() && S::mi_AttackZone(self) == kCompanionZone)
        if (OBJ_tdst_GameObject *companion = AIModel_ResolveRef(2))
            AI_EvalFunc_MSGSendInts_C(companion, kCompanionMessage, kCompanionValue, 0);
    int32_t flags = 0;
    CombatActor::fni_GetListedActionValue(c.actor, &flags, c.code);
    // A combo with bit 0x8 stamps the manager and leaves mi_LastCombo at the earlier combo; one
    // without it records its own number. A value of 0xA has the bit, 0x6 does not. The combo time
    // below is stamped either way.
    if (flags & kStampedCombo) {
        if (c.combat) CombatMgr_fn_SetStamp(c.combat, 0, kOwnStamp, c.now);
    } else {
        S::mi_LastCombo(self) = c.code;
    }
    S::mf_LastComboTime(self) = c.now;
    if (S::mi_ComboEffect(self)) Enemy_fn_SetEffectState(c.actor, 0, 1);
}

// Kind 0 clears the evasion counter of the action history and raises the other two. The rate flag
// has to be set here because fn_ChangeBehavior clears it before each case.
void BehaviourChangeEvade(const Change &c) {
    c.Timer();
    fn_UpdateActionHistory(c.actor, 0);
    c.ClearSlotAttackWithTarget();
    S::mf_LastEvasion(c.self) = c.now;
    S::mi_AttackCounter(c.self) = S::mi_BlocksInRow(c.self) = 0;
    S::mi_RateIncludesRatio(c.self) = 1;
}

// Serves 25, 39, 46 and 120; of these only 39 also updates the action timer.
void Actions25(const Change &c) {
    S::mf_TimedActionTime(c.self) = c.now;
    S::mi_Strafing(c.self) = 0;
    if (c.code == 39) CombatActor::fn_UpdateActionTimer(c.actor);
    c.Blend();
    c.Sight(c.Target(), 1.0f, 1);
    c.ClearSlotAttackWithTarget();
}

// Uses the slot clearing that does not ask for a resolved target, so a block also releases the
// slot of a target that is gone.
void Block(const Change &c) {
    S::mi_AttackCounter(c.self) = 0;
    S::mi_ActorFlags(c.self) &= ~kFlagKeepBlock;
    c.Timer();
    Enemy_fn_ResetAttackState(c.actor);
    c.ClearSlotAttack();
}

// Reaches the same track, code and class as 87 and 88, but does not go through Enemy_fn_KnockDown:
// it queues the blend entries and turns the turn reactions off itself.
void Fall121(const Change &c) {
    c.ClearSlotAttackWithTarget();
    S::mf_TimedActionTime(c.self) = c.now;
    CombatActor::fn_UpdateActionTimer(c.actor);
    c.Blend();
    c.Sight(c.Target(), 1.0f, 1);
    S::mi_TurnReactions(c.self) = 0;
    c.Special(kSpecialFalling);
}

// Keeps the position at the start of the action, before its track has run.
void StorePosition(const Change &c) { S::mv_StoredPoint(c.self) = S::mv_Position(c.self); }

// Shared by 84 and 96, told apart by the special value: 96 (value 11) turns the sight to the
// target, 84 (value 8) clears the attack counter. Enemy_fn_PrepareFall works on mf_FallStart, not
// on the mf_FallTime stamped here.
void FallOff(const Change &c, int32_t special) {
    c.StopIfBlending();
    c.SpawnerRule();
    S::mf_FallTime(c.self) = c.now;
    if (special == kSpecialFallOff96) c.Sight(c.Target(), 1.0f, 0);
    Enemy_fn_PrepareFall(c.actor);
    CombatActor::fn_UpdateActionTimer(c.actor);
    if (special == kSpecialFallOff) S::mi_AttackCounter(c.self) = 0;
    c.Special(special);
}

void BehaviourChangeHurt(const Change &c) {
    AI_tdst_Instance *self = c.self;
    // Brings an alternate-stance action back to its base number, so that offset + 23 is handled as
    // 23. Below the offset, or outside that stance, the code is used as it is.
    const int32_t n = S::mi_AltStance(self) && c.code >= CombatActor::C_AltStanceOffset
                          ? c.code - CombatActor::C_AltStanceOffset
                          : c.code;
    // 24 and 122 are the two hurts that leave the sight alone.
    const bool turns = n != 24 && n != 122;
    c.SpawnerRule();
    c.ClearSlotAttackWithTarget();
    if (n == 126) S::mi_AttackCounter(self) = 0;
    if (n == 23 || n == 27 || n == 28) VellEnemy_fn_SetValue(c.actor, kHurtValue);
    // So 23, 24, 27, 28 and 122 set the blend kind, while a number such as 126 keeps what was
    // there.
    if (n == 23 || n == 27 || n == 28 || !turns) Enemy_fn_SetBlendKind(c.actor, S::mi_BlendKind(self));
    c.Blend();
    if (turns) {
        // With a target the sight moves by a blend of 0.75; without one the order target is used
        // instead, at the full 1.0.
        if (c.Target())
            c.Sight(c.Target(), kHurtSightBlend, 0);
        else
            c.Sight(AIModel_ResolveRef(S::mo_OrderTarget(self)), 1.0f, 0);
    }
    S::mf_KnockTime(self) = c.now;
    S::mi_BlocksInRow(self) = 0;
}

// One row of the switch: track is a Track value, code goes to mi_BehaviourNumber and klass to
// mi_Stance. The klass values in use are single bits. The steps are plain function pointers, so
// their lambdas cannot capture and get everything through Change.
struct Case {
    int32_t track, code, klass;
    void (*steps)(const Change &);
};

// The cases by code; the attack, combo and hurt cases are chosen by the tests of Choose.
const Case kWait{kIdle, 10, 8192, [](const Change &c) { c.WakeIfDead(); }};
// 16, the guard the evasion blocks in and a soldier getting up stands in, waits as idle does; a soldier that got
// up with no life left stays without it.
const Case kGuardInPlace{kIdle, 10, 8192, [](const Change &) {}};
const Case kOne{kAction1, 12, 32, [](const Change &c) { S::mi_RateIncludesRatio(c.self) = 1; }};
const Case kThree{kAction3, 11, 32, [](const Change &c) { S::mi_RateIncludesRatio(c.self) = 1; }};
const Case kTeleportCase{kTeleport, 80, 32, BehaviourChangeTeleport};
// Has the class of waiting, 8192, and the same raise of a life of 0, but its own track and code.
const Case kAttackCase{kAttack, 120, 8192, [](const Change &c) {
                           S::mi_Strafing(c.self) = 0;
                           c.WakeIfDead();
                       }};
const Case kComboCase{kCombo, 50, 16, Combo};
const Case kEvadeCase{kEvade, 90, 32, BehaviourChangeEvade};
const Case k25Case{kActions25, 150, 16, Actions25};
const Case kBlockCase{kBehaviourChangeBlock, 70, 512, Block};
const Case k121Case{kFall, 155, 2, Fall121};
const Case kHurtCase{kHurt, 150, 16, BehaviourChangeHurt};

// Looks up the actions left over after the tests of Choose, and gives null for an unknown one. The
// cases are static, so the returned pointer stays valid after the call.
const Case *Listed(int32_t code) {
    static const Case k4{kAction4, 13, 32, [](const Change &c) {
                             StorePosition(c);
                             AI_EvalFunc_DYNFlagsSetMask_C(c.actor, 0, kDynamicsDetached);
                             c.Timer();
                         }};
    static const Case k7{kAction7, 14, 32, [](const Change &c) {
                             StorePosition(c);
                             c.Timer();
                             S::mi_RateIncludesRatio(c.self) = 1;
                         }};
    static const Case k34{kActions34, 15, 32, [](const Change &c) { S::mi_RateIncludesRatio(c.self) = 1; }};
    static const Case k41{kAction41, 131, 32, [](const Change &) {}};
    static const Case k42{kFatal, 34, 64, [](const Change &c) {
                              c.Special(kSpecialFatal13);
                              c.Timer();
                          }};
    static const Case k44{kAction44, 128, 128, [](const Change &c) {
                              c.StopIfBlending();
                              c.SpawnerRule();
                              c.Timer();
                              c.StartEffectModifier(kEffectModifierAction);
                              c.Special(kSpecial44);
                          }};
    // Runs the track of action 1 under the behaviour code of 41, with the hold flag set.
    static const Case k51{kAction1, 131, 32, [](const Change &c) {
                              S::mi_RateIncludesRatio(c.self) = 1;
                              S::mi_HoldFlag(c.self) = 1;
                              c.Timer();
                              // Runs before the history words shift, so it compares the action
                              // being left with the one before it, not with 51.
                              VellEnemy_fn_UpdateSpeedFactors(c.actor, 0.0f);
                          }};
    // Enemy_fn_ClearBehaviourTracks clears tracks 1, 2 and 4 but not 3, on which this case's own
    // track is started afterwards.
    static const Case k74{kActions74, 160, 2048, [](const Change &c) {
                              c.SpawnerRule();
                              c.Special(kSpecialThrown);
                              S::mi_Life(c.self) = 0;
                              S::mi_TurnReactions(c.self) = 0;
                              Enemy_fn_ClearBehaviourTracks(c.actor);
                          }};
    static const Case k84{kFallOff, 151, 4, [](const Change &c) { FallOff(c, kSpecialFallOff); }};
    // The flag 0 lets Enemy_fn_KnockDown set blend kind 5; 88 passes 1, which keeps the current
    // kind, and it leaves the sight alone.
    static const Case k87{kFall, 155, 2, [](const Change &c) {
                              Enemy_fn_KnockDown(c.actor, 0);
                              c.Sight(c.Target(), 1.0f, 0);
                              S::mi_AttackCounter(c.self) = 0;
                              c.Special(kSpecialFalling);
                          }};
    static const Case k88{kFall, 155, 2, [](const Change &c) {
                              Enemy_fn_KnockDown(c.actor, 1);
                              S::mi_AttackCounter(c.self) = 0;
                              c.Special(kSpecialFalling);
                          }};
    // Also serves 124 and 125. One time goes into both the knock and the hurt stamp, and the sight
    // moves only if the target resolves.
    static const Case k89{kKnockDown, 154, 1, [](const Change &c) {
                              c.SpawnerRule();
                              c.ClearSlotAttackWithTarget();
                              S::mf_KnockTime(c.self) = c.now;
                              S::mi_AttackCounter(c.self) = 0;
                              S::mf_HurtTime(c.self) = c.now;
                              Enemy_fn_SetBlendKind(c.actor, S::mi_BlendKind(c.self));
                              VellEnemy_fn_SetValue(c.actor, kHurtValue);
                              if (c.Target()) c.Sight(c.Target(), 1.0f, 1);
                              c.Special(kSpecialKnocked);
                          }};
    static const Case k90{kFatal, 33, 64, [](const Change &c) {
                              c.SpawnerRule();
                              c.Timer();
                              c.Special(kSpecialFatal4);
                          }};
    // Same track, code and class as 42, but it applies the spawner rule and sets no special state.
    static const Case k91{kFatal, 34, 64, [](const Change &c) {
                              c.SpawnerRule();
                              c.Timer();
                          }};
    // Ends the actor's life here: the running entry is cut to 0.2, two entries follow it, and life
    // and turn reactions go to 0.
    static const Case k95{kAction95, 157, 256, [](const Change &c) {
                              c.Timer();
                              c.SpawnerRule();
                              Enemy_fn_ShortenBlend(c.actor, 1, kFatalBlendCut);
                              Enemy_fn_AppendBlend(c.actor, 0.1f, 0.1f);
                              Enemy_fn_AppendBlend(c.actor, 0.1f, 0.75f);
                              S::mf_KnockTime(c.self) = c.now;
                              S::mi_AttackCounter(c.self) = 0;
                              c.Sight(c.Target(), 1.0f, 0);
                              Enemy_fn_SetBlendKind(c.actor, 5);
                              S::mi_Life(c.self) = 0;
                              S::mi_TurnReactions(c.self) = 0;
                              c.Special(kSpecial95);
                          }};
    static const Case k96{kFallOff, 158, 4, [](const Change &c) { FallOff(c, kSpecialFallOff96); }};
    static const Case k97{kFatal, 35, 64, [](const Change &c) {
                              c.SpawnerRule();
                              c.Timer();
                              c.Special(kSpecialFatal12);
                          }};
    // Shares the track of 25 but has class 32 instead of 16, and zeroes both values instead of
    // queueing blend entries.
    static const Case k128{kActions25, 159, 32, [](const Change &c) {
                               VellEnemy_fn_SetValue(c.actor, 0.0f);
                               VellEnemy_fn_SetValue2(c.actor, 0.0f);
                               S::mf_TimedActionTime(c.self) = c.now;
                           }};
    static const Case k130{kAction130, 5, 4096,
                           [](const Change &c) { CombatActor::fn_UpdateActionTimer(c.actor); }};
    switch (code) {
    case 4: return &k4;
    case 7: return &k7;
    case 34: case 35: return &k34;
    case 41: return &k41;
    case 42: case 43: return &k42;
    case 44: return &k44;
    case 51: return &k51;
    case 74: case 76: return &k74;
    case 84: return &k84;
    case 87: return &k87;
    case 88: return &k88;
    case 89: case 124: case 125: return &k89;
    case 90: return &k90;
    case 91: return &k91;
    case 95: return &k95;
    case 96: return &k96;
    case 97: return &k97;
    // These two take the hurt steps even though the 23 to 28 test ahead of this switch did not
    // claim them.
    case 122: case 126: return &kHurtCase;
    case 128: return &k128;
    case 130: return &k130;
    default: return nullptr;
    }
}

// The first match wins, so the order is part of the rules: the fixed codes come before the actor's
// own lists, and the lists before the evasion, block and hurt ranges. A code such as 25 that the
// actor lists as a combo therefore runs as a combo.
const Case *Choose(OBJ_tdst_GameObject *actor, int32_t code) {
    // Adapts the tests, which answer through an int pointer, to a plain bool; the answer starts at
    // 0.
    auto holds = [actor](void (*test)(OBJ_tdst_GameObject *, int32_t *, int32_t), int32_t action) {
        int32_t yes = 0;
        test(actor, &yes, action);
        return yes != 0;
    };
    if (code == 0 || code == 50) return &kWait;
    if (code == 16) return &kGuardInPlace;
    if (code == 1) return &kOne;
    if (code == 3) return &kThree;
    if (code == 94) return &kTeleportCase;
    // The allowed attacks are action numbers; a registered word carries its class byte above the number.
    if (holds(CombatActor::VellEnemy_fn_bIsActionAllowed, code)) return &kAttackCase;
    if (holds(CombatActor::fni_IsActionInList, code)) return &kComboCase;
    if (code >= 18 && code <= 21) return &kEvadeCase;
    if (code == 25 || code == 39 || code == 46 || code == 120) return &k25Case;
    if (code == 30 || (code >= 58 && code <= 60)) return &kBlockCase;
    if (code == 121) return &k121Case;
    if (holds(CombatActor::VellEnemy_fn_bIsAction23to28, code)) return &kHurtCase;
    return Listed(code);
}

} // namespace

// Picks the case, writes its code and class, runs its steps, starts its track and then shifts the
// history. out receives the action now in force: the new word, or the standing one when the action
// is refused.
void fn_ChangeBehavior(OBJ_tdst_GameObject *actor, int32_t *out, int32_t word) {
    S::Procedure scope(actor);
    // Must come before any lookup in the cache, including those the steps make.
    g_behaviourChangeRefs.Refresh();
    AI_tdst_Instance *self = Self();
    // Cleared before the choice, so only a case that sets the flag again in its steps leaves it
    // on.
    S::mi_RateIncludesRatio(self) = 0;
    S::mi_Stance(self) = 0;
    // The upper half is dropped for the choice only: 0x20032 gives 0x32, which is 50, and so
    // chooses the wait.
    const int32_t code = word & 0xffff;
    const Case *chosen = Choose(actor, code);
    // Returns before the history moves, so the requested action still names the behaviour that
    // goes on running.
    if (!chosen) {
        char text[128];
        std::snprintf(text, sizeof text, "AI Error: Behavior NOT supported in this actor. Tell An Engineer: Actor %08X, action %d",
                      AIModel_Ref(actor), word);
        AIModel_Trace(text);
        *out = S::mi_RequestedAction(self);
        return;
    }
    S::mi_BehaviourNumber(self) = chosen->code;
    S::mi_Stance(self) = chosen->klass;
    const Change change{actor, self, g_behaviourChangeRefs.Object(kKeyCombat), S::mo_Target(self), code, AI_EvalFunc_TIMEGet_C()};
    chosen->steps(change);
    // A track that is already running is not changed again, so it is not restarted. A missing one
    // is only traced, and the history below shifts regardless.
    AI_tdst_Function *track = g_behaviourChangeRefs.Function(chosen->track);
    if (!track)
        AIModel_Trace("Invalid AI Function Call");
    else if (!AI_EvalFunc_AITrackIs_C(kActionTrack, track))
        AI_EvalFunc_AITrackChange_C(kActionTrack, track);
    // Oldest first, or the values would overwrite each other: 1, 3, 50 with the new word 25
    // becomes 3, 50, 25. The whole word is stored, so readers mask it with 0xffff to get the
    // number.
    S::mi_ActionBeforeLast(self) = S::mi_PreviousAction(self);
    S::mi_PreviousAction(self) = S::mi_RequestedAction(self);
    S::mi_RequestedAction(self) = word;
    *out = word;
}

// Picks one pair of speeds by priority (combo, engaged, boosted, plain) and scales both by the
// multiplier.
void VellEnemy_fn_UpdateSpeedFactors(OBJ_tdst_GameObject *actor, float value) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    int32_t boosted = 0;
    Enemy_fn_bIsSpeedBoosted(actor, &boosted);
    const float multiplier = boosted ? 1.5f : 1.0f;
    S::mf_SpeedMultiplier(self) = multiplier;
    const int32_t current = S::mi_RequestedAction(self);
    // When the last two actions are equal, only the multiplier has been renewed; the change value
    // and both speeds keep what they had.
    if (current == S::mi_PreviousAction(self)) return;
    S::mf_ChangeValue(self) = value;
    int32_t combo = 0, engaged = 0;
    CombatActor::fni_IsActionInList(actor, &combo, current & 0xffff);
    // Asked only when the action is no combo, since a combo's speeds win over the engaged ones
    // anyway.
    if (!combo) Enemy_fn_bIsEngagedWith(actor, &engaged, S::mo_Target(self), 0);
    float first = S::mf_SpeedPlain(self), second = S::mf_SpeedPlain2(self);
    if (combo) {
        first = S::mf_SpeedCombo(self);
        second = S::mf_SpeedCombo2(self);
    } else if (engaged) {
        first = S::mf_SpeedEngaged(self);
        second = S::mf_SpeedEngaged2(self);
    } else if (S::mi_NoStrafe(self) && (S::mi_ActorFlags(self) & kFlagBoostTable)) {
        first = S::mf_SpeedBoosted(self);
        second = S::mf_SpeedBoosted2(self);
    }
    // With a first speed of 2.0 and the boost on, the stored move speed is 2.0 * 1.5 = 3.0.
    S::mf_MoveSpeed(self) = first * multiplier;
    S::mf_SpeedFactor2(self) = second * multiplier;
}
