// The double's life cycle: registration, the set-up of its two weapon copies
// (a first copy on entry 30, the sword on entry 10), the message track that
// sorts the manager's orders, its own results and the weapon switches, the
// sense track that keeps positions and reads the hero's fight state every
// frame, the death and removal tracks, and the small procedures the
// antagonist and the drone manager call.
//
// The sense track counts a hit on its target with the combat manager every
// frame, as the hovering flyer counts the hero: while a double fights, the
// manager's hit reset never runs out.
#include "logic/combat/MorrakBoss.h"

#include <array>
#include <cmath>
#include <iterator>

#include "Morrak_BossLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImodifier_builtins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/Morrak.h"
#include "logic/combat/MorrakCombatManager.h"
#include "logic/hero/VantorHealth.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/EnemyUtilities.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using B = SlotsMorrak_Boss;

// List 1 is the actor manager's list that the init track joins and the remove track leaves, so
// both must use this one constant. 64 is the activity value the death track sets in its first
// phase and the message track tests before it sorts anything.
constexpr int32_t kBossActorList = 1, kBossDying = 64;
// 110 and 2 are message ids. The 200 and 213 groups are not ids: they travel as the first integer
// of a message with id 2 and end up in BossWeaponSwitch.
constexpr int32_t kBossEngage = 110, kBossSwitch = 2, kBossWeaponOn = 213, kBossWeaponOff = 214,
                  kBossReactionsOff = 200, kBossReactionsOn = 201;
// The timed order carries this number both as its id and as its first integer.
constexpr int32_t kBossOrder = 500000;
constexpr int32_t kBossFirstHand = 30, kBossSwordHand = 10, kBossCarrier = 3;
// The death plays in two actions: first 45 or 51, chosen by the hero's attack phase, then 52 for
// the wait before the destroy.
constexpr int32_t kBossDeathFront = 45, kBossDeathOther = 51, kBossDeathLast = 52;
constexpr float kBossDestroyAfter = 5.0f;

// Row numbers into g_bossRefs. Their order must match the initialiser below entry for entry, and
// kBossKeys must stay last because it gives the array its size.
enum {
    kBossKeyActors,
    kBossKeyCombat,
    kBossKeyHero,
    kBossKeyFirstCopy,
    kBossKeySword,
    kBossKeySetup,
    kBossKeyMessage,
    kBossKeySense,
    kBossKeyBehaviour,
    kBossKeys
};
// The '(' rows are read with Object and the '\'' rows with Function. Each entry point that uses
// the table calls Refresh first; the helper BossWeaponCopy does not and relies on its caller
// having done so.
RefCache<kBossKeys> g_bossRefs(std::array<AIModel_tdst_Key, kBossKeys>{{{'(', AIModel_C_Key_ActorManager},
                                                                       {'(', AIModel_C_Key_CombatManager},
                                                                       {'(', AIModel_C_Key_Hero},
                                                                       {'(', Morrak_Boss_C_FirstCopyKey},
                                                                       {'(', Morrak_Boss_C_SwordKey},
                                                                       {'\'', Morrak_Boss_C_SetupKey},
                                                                       {'\'', Morrak_Boss_C_MessageKey},
                                                                       {'\'', Morrak_Boss_C_SenseKey},
                                                                       {'\'', Morrak_Boss_C_BehaviourKey}}});

OBJ_tdst_GameObject *BossObject(uint32_t ref) { return AIModel_ResolveRef(ref); }

// Switches the type-9 modifiers 0 and 1 of the sword together. They go on with the weapon, and off
// at set-up, at weapon off and at death.
void BossSwordTrails(OBJ_tdst_GameObject *sword, int32_t on) {
    AI_EvalFunc_MDFType9Enable_C(sword, 0, on);
    AI_EvalFunc_MDFType9Enable_C(sword, 1, on);
}

// A copy of the template at the double, hung on the entry with the given local axes; null without a template.
OBJ_tdst_GameObject *BossWeaponCopy(OBJ_tdst_GameObject *me, int templateRow, OBJ_tdst_GameObject *hand,
                                    const MATH_tdst_Vector (&axes)[3]) {
    OBJ_tdst_GameObject *source = g_bossRefs.Object(templateRow);
    if (!source) {
        AIModel_Trace("Morrak_Boss : no weapon template");
        return nullptr;
    }
    // The copy is created at the double's position and then hung on the entry. The local matrix
    // has to come after the attachment, since the zero offset and the axes are meant relative to
    // the entry.
    const MATH_tdst_Vector at = VectorOps::PositionOf(me), origin{};
    OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(source, &at, me);
    if (!copy) return nullptr;
    if (hand) AI_EvalFunc_OBJHierarchyAttach_C(copy, hand);
    AI_EvalFunc_OBJLocalMatrixSet_C(copy, &origin, &axes[0], &axes[1], &axes[2]);
    return copy;
}

// Carries out the first integer of a switch message; a code outside the four known ones changes
// nothing.
void BossWeaponSwitch(AI_tdst_Instance *self, int32_t code) {
    OBJ_tdst_GameObject *sword = BossObject(B::mo_Sword(self));
    switch (code) {
    case kBossWeaponOn:
    case kBossWeaponOff: {
        const bool on = code == kBossWeaponOn;
        if (sword) {
            // The two masks trade places: on passes every bit in the first and none in the second,
            // off the reverse.
            AI_EvalFunc_COLInstanceFlags_C(sword, on ? -1 : 0, on ? 0 : -1);
            BossSwordTrails(sword, on);
        }
        // Set outside the sword check, so the flag follows the order even when no sword copy
        // exists.
        B::mi_WeaponActive(self) = on;
        break;
    }
    case kBossReactionsOff: B::mi_ReactionsOn(self) = 0; break;
    case kBossReactionsOn: B::mi_ReactionsOn(self) = 1; break;
    default: break;
    }
}

// Destroys the copy of the word after unhooking it; false when the destroy answered other than 1000 (its code in
// *code).
bool BossDropCopy(uint32_t &word, int *code) {
    // A word that no longer resolves counts as done, so a repeated call is harmless. The word is
    // zeroed only after the destroy answered 1000; with any other code it still names the copy,
    // and the next call tries again.
    OBJ_tdst_GameObject *copy = BossObject(word);
    if (!copy) return true;
    AI_EvalFunc_OBJHierarchyDetach_C(copy);
    *code = OBJ_Destroy_C(copy);
    if (*code != AIModel_C_TrackDone) return false;
    word = 0;
    return true;
}

} // namespace

// Writes straight into the object's variables without opening a procedure scope, and does nothing
// for an object that has none.
void fn_SetAlertFlag(OBJ_tdst_GameObject *object) {
    if (AI_tdst_Instance *vars = AI_InstanceOf(object)) B::mi_ReactionsOn(vars) = 1;
}

// Action tracks keep their progress in this word, so it must be back at 1 before another one
// starts. A track that calls this in mid-run, as the death track does, must set its own phase
// again afterwards.
void Morrak_Boss_fn_ResetActionPhase(OBJ_tdst_GameObject *boss) {
    B::Procedure scope(boss);
    B::mi_ActionPhase(Self()) = 1;
}

// Kept as a reference word and resolved only when the double dies, to tell the spawner which
// double it lost.
void Morrak_Boss_fn_SetSpawner(OBJ_tdst_GameObject *boss, OBJ_tdst_GameObject *spawner) {
    B::Procedure scope(boss);
    B::mo_Spawner(Self()) = AIModel_Ref(spawner);
}

void Morrak_Boss_fn_SetSpawnValue(OBJ_tdst_GameObject *boss, int32_t value) {
    B::Procedure scope(boss);
    B::mi_SpawnValue(Self()) = value;
}

void Morrak_Boss_fn_GetWeaponCopy(OBJ_tdst_GameObject *boss, OBJ_tdst_GameObject **out) {
    B::Procedure scope(boss);
    *out = BossObject(B::mo_FirstCopy(Self()));
}

// Hands out the answer of the last Perceive pass; nothing is worked out here.
void Morrak_Boss_fn_IsHeroTarget(OBJ_tdst_GameObject *boss, int32_t *out) {
    B::Procedure scope(boss);
    *out = B::mi_HeroTargetsMe(Self());
}

// Called at the end of each sense pass, so a block set by another track lasts no longer than the
// next pass.
void Morrak_Boss_fn_ClearReactionBlock(OBJ_tdst_GameObject *boss) {
    B::Procedure scope(boss);
    B::mi_ReactionBlock(Self()) = 0;
}

// The entry is looked up anew on each call. Without an entry 3 the word becomes a null reference
// and no modifier is touched.
void Morrak_Boss_fn_DisableModifiers(OBJ_tdst_GameObject *boss) {
    B::Procedure scope(boss);
    OBJ_tdst_GameObject *carrier = AI_EvalFunc_FindEntry_C(boss, kBossCarrier);
    B::mo_ModifierCarrier(Self()) = AIModel_Ref(carrier);
    if (carrier) AI_EvalFunc_MDFType23KeyEnable_C(carrier, AI_C_Type23EveryKey, 0);
}

void Morrak_Boss_fn_InitEffects(OBJ_tdst_GameObject *boss) {
    B::Procedure scope(boss);
    OBJ_tdst_GameObject *carrier = AI_EvalFunc_FindEntry_C(boss, kBossCarrier);
    B::mo_EffectOwner(Self()) = AIModel_Ref(carrier);
    if (carrier) AI_EvalFunc_MDFType23KeyEnable_C(carrier, AI_C_Type23EveryKey, 1);
}

// Starts the fight: takes the target from global 0, puts the behaviour back to 0 and starts the
// sense track on track 0 and the behaviour track on track 2. It can be called from set-up, from a
// message or from outside, hence its own Refresh.
void Morrak_Boss_fn_Engage(OBJ_tdst_GameObject *boss) {
    B::Procedure scope(boss);
    g_bossRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *target = AI_EvalFunc_AIGlobalGet_C(0);
    B::mo_Target(self) = AIModel_Ref(target);
    B::mi_Behaviour(self) = 0;
    AI_EvalFunc_AITrackChange_C(0, g_bossRefs.Function(kBossKeySense));
    AI_EvalFunc_AITrackChange_C(2, g_bossRefs.Function(kBossKeyBehaviour));
    // Seeds the samples and positions, so that the first comparison in Perceive measures movement
    // since the engagement and not from stale values.
    B::mv_SamplePosition(self) = VectorOps::PositionOf(target);
    if (target) AI_EvalFunc_OBJSightGet_C(target, &B::mv_SampleSight(self));
    AI_EvalFunc_OBJSightGet_C(boss, &B::mv_Sight(self));
    B::mv_Position(self) = VectorOps::PositionOf(boss);
}

// Lets a double attack without its manager. The order goes directly into the manager's message
// slot, because a message sent to itself would be sorted into the self-message slot. The slot
// holds one message, so this order replaces one still waiting there.
void Morrak_Boss_fn_TimedOrder(OBJ_tdst_GameObject *boss) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    const int32_t behaviour = B::mi_Behaviour(self);
    if (behaviour != 11 && behaviour != 12 && behaviour != 16) return;
    // Strictly later than start plus delay: with a start of 12.0 and a delay of 1.5, the order
    // comes on the first frame whose time is above 13.5. The start is not moved here, so the order
    // is written again each frame until the behaviour or the timing words change.
    if (!(AI_EvalFunc_TIMEGet_C() > B::mf_OrderStart(self) + B::mf_OrderDelay(self))) return;
    AI_tdst_Message &order = B::mm_ManagerMessage(self);
    AI_EvalFunc_MSGClear_C(&order);
    order.st_Sender.ul_Word = AIModel_Ref(boss);
    order.i_Int1 = kBossOrder;
    order.i_Id = kBossOrder;
    B::mi_ManagerMessageNew(self) = 1;
}

// Turns the hero's fight state into flags for the behaviour code each frame, and compares the
// target's movement on every fifth frame. It reads the positions stored in the instance, so the
// sense track must refresh them first.
void Morrak_Boss_fn_Perceive(OBJ_tdst_GameObject *boss) {
    B::Procedure scope(boss);
    g_bossRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *hero = g_bossRefs.Object(kBossKeyHero);
    int32_t state = 0;
    bool targetsMe = false;
    // Without a hero the state stays 0 and the double counts as not targeted, while the hero's
    // weak flag keeps its last value.
    if (hero) {
        const AI_tdst_Instance *heroVars = AI_InstanceOf(hero);
        B::mi_HeroWeak(self) = SlotsVantor::mi_Health(heroVars) < 1;
        Vantor_fn_GetFightState(hero, &state);
        targetsMe = BossObject(SlotsVantor::mo_CombatTarget(heroVars)) == boss;
    }
    B::mi_HeroFightState(self) = state;
    if (targetsMe) {
        B::mi_HeroTargetsMe(self) = 1;
        // States 50 and 131 start an attack at phase 1. In another state, the attack stays up only
        // if the phase has meanwhile been moved to 2 to 5 and is not yet answered. Example: state
        // 50 gives phase 1; if the next frame has state 0 and the phase is still 1, the attack is
        // dropped, the phase returns to 0 and the answered flag is set. This procedure does not
        // clear that flag.
        int32_t &phase = B::mi_HeroAttackPhase(self);
        if (state == 50 || state == 131) {
            phase = 1;
            B::mi_HeroAttacks(self) = 1;
        } else if (B::mi_Answered(self)) {
            B::mi_HeroAttacks(self) = 0;
            phase = 0;
        } else if (phase >= 2 && phase <= 5) {
            B::mi_HeroAttacks(self) = 1;
        } else {
            B::mi_HeroAttacks(self) = 0;
            phase = 0;
            B::mi_Answered(self) = 1;
        }
    } else {
        B::mi_HeroTargetsMe(self) = 0;
        B::mi_HeroAttacks(self) = 0;
        B::mi_HeroAttackPhase(self) = 0;
        // Only a double with a manager loses its engageable flag here; one without keeps it.
        if (B::mo_Manager(self)) B::mi_Engageable(self) = 0;
    }
    // These three states count as guarding. In 70 and 230 the guard overrides an attack flag set
    // above, while 190 lets it stand.
    if (state == 70 || state == 190 || state == 230) {
        B::mi_HeroGuarding(self) = 1;
        if (state != 190) B::mi_HeroAttacks(self) = 0;
        // 0.0 marks that no guard is running, so the time is taken on the first guarding frame
        // only and holds the start of the guard.
        if (B::mf_GuardingSince(self) == 0.0f) B::mf_GuardingSince(self) = AI_EvalFunc_TIMEGet_C();
    } else {
        B::mi_HeroGuarding(self) = 0;
        B::mf_GuardingSince(self) = 0.0f;
    }
    // The samples below are therefore five frames apart, and the flags derived from them keep
    // their values in between.
    if (!AI_EvalFunc_AIEvery5Frames_C(boss)) return;
    const MATH_tdst_Vector target = B::mv_TargetPosition(self), own = B::mv_Position(self);
    const MATH_tdst_Vector old = B::mv_SamplePosition(self);
    B::mv_Displacement(self) = {target.x - old.x, target.y - old.y, 0.0f};
    float a = 0.0f, b = 0.0f;
    // Both distances start from the double's present position, so its own steps do not count as
    // movement of the target. With the double at (0,0) and the target going from (5,0) to (3,0), a
    // is 25 and b is 9: it came closer. Equal distances clear both flags.
    Enemy_fn_DistanceSquared2D(boss, &a, &own, &old);
    Enemy_fn_DistanceSquared2D(boss, &b, &own, &target);
    if (a > b) {
        B::mi_TargetCameCloser(self) = 1;
        B::mi_TargetMovedAway(self) = 0;
    } else {
        B::mi_TargetMovedAway(self) = a < b;
        B::mi_TargetCameCloser(self) = 0;
    }
    const MATH_tdst_Vector u = VectorOps::Sub(old, own), v = VectorOps::Sub(target, own);
    // The z part of the cross product of the old and new directions to the target gives the sense
    // of turn. From (5,0) to (4,3) it is 5*3 - 0*4 = 15, anticlockwise; zero, a target on the same
    // line, clears both flags.
    const float z = u.x * v.y - u.y * v.x;
    if (z > 0.0f) {
        B::mi_TurnedAnticlockwise(self) = 1;
        B::mi_TurnedClockwise(self) = 0;
    } else {
        B::mi_TurnedClockwise(self) = z < 0.0f;
        B::mi_TurnedAnticlockwise(self) = 0;
    }
    // Has to stay last: the comparisons above need the old sample.
    B::mv_SamplePosition(self) = target;
    B::mv_SampleSight(self) = B::mv_TargetSight(self);
}

// Each registration is skipped if its manager is absent. The remove track undoes the same three,
// so an addition here needs its counterpart there. The weapon copies are left to the set-up on
// track 4.
int Morrak_Boss_InitTrack() {
    g_bossRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (OBJ_tdst_GameObject *manager = BossObject(B::mo_Manager(self)))
        Morrak_Combat_Manager_fn_RegisterDrone(manager, me);
    if (OBJ_tdst_GameObject *actors = g_bossRefs.Object(kBossKeyActors)) Actor_Manager_AddActor(actors, kBossActorList, me);
    if (OBJ_tdst_GameObject *combat = g_bossRefs.Object(kBossKeyCombat)) CombatMgr_fn_AddRemaining(combat, 1);
    AI_EvalFunc_AITrackChange_C(4, g_bossRefs.Function(kBossKeySetup));
    return AIModel_C_TrackDone;
}

int Morrak_Boss_SetupTrack() {
    g_bossRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // The first copy's x axis lies on the entry's z and its z on the entry's x, with y reversed.
    // The reversal keeps this a pure rotation, a half turn; without it the copy would be mirrored.
    // The sword keeps the entry's own axes.
    static constexpr MATH_tdst_Vector kFirstAxes[3] = {{0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    static constexpr MATH_tdst_Vector kSwordAxes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    OBJ_tdst_GameObject *firstHand = AI_EvalFunc_FindEntry_C(me, kBossFirstHand);
    B::mo_FirstHand(self) = AIModel_Ref(firstHand);
    B::mo_FirstCopy(self) = AIModel_Ref(BossWeaponCopy(me, kBossKeyFirstCopy, firstHand, kFirstAxes));
    OBJ_tdst_GameObject *swordHand = AI_EvalFunc_FindEntry_C(me, kBossSwordHand);
    B::mo_SwordHand(self) = AIModel_Ref(swordHand);
    OBJ_tdst_GameObject *sword = BossWeaponCopy(me, kBossKeySword, swordHand, kSwordAxes);
    B::mo_Sword(self) = AIModel_Ref(sword);
    // The trails stay off until a weapon-on switch arrives.
    if (sword) BossSwordTrails(sword, 0);
    if (B::mi_EngageAtOnce(self)) Morrak_Boss_fn_Engage(me);
    AI_EvalFunc_AITrackChange_C(1, g_bossRefs.Function(kBossKeyMessage));
    // Messages are enabled only once the copies exist and the message track is set, so a weapon
    // switch finds its sword in place.
    AI_EvalFunc_MSGEnable_C(me);
    // The track clears itself; a second run would make another pair of copies.
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

// Empties the queue into two single slots, one for the manager and one for the double's own
// results. Of several messages for one slot in the same pass, the last one read remains.
int Morrak_Boss_MessageTrack() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        // A dying double stops sorting at once, so neither orders nor an engage message can
        // restart its tracks.
        if (B::mi_Activity(self) == kBossDying) break;
        OBJ_tdst_GameObject *sender = BossObject(message.st_Sender.ul_Word);
        OBJ_tdst_GameObject *manager = BossObject(B::mo_Manager(self));
        // The check for a manager comes first so that a message whose sender resolves to null does
        // not pass as the order of an absent manager. Everything from the manager goes to its
        // slot, even ids 110 and 2, which are not acted on here.
        if (manager && sender == manager) {
            B::mm_ManagerMessage(self) = message;
            B::mi_ManagerMessageNew(self) = 1;
        } else if (sender != me || message.i_Id == kBossSwitch) {
            // Reached by messages from other senders and by the double's own switch messages; ids
            // other than these two are dropped.
            if (message.i_Id == kBossEngage) Morrak_Boss_fn_Engage(me);
            if (message.i_Id == kBossSwitch) BossWeaponSwitch(self, message.i_Int1);
        } else {
            B::mm_SelfMessage(self) = message;
            B::mi_SelfMessageNew(self) = 1;
        }
    }
    return AIModel_C_TrackDone;
}

// The order matters: positions and sights first, then Perceive, which reads them, then the timed
// order, and the reaction block is cleared last. Without a target, the target's sight keeps its
// last value.
int Morrak_Boss_SenseTrack() {
    g_bossRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *target = BossObject(B::mo_Target(self));
    B::mv_Position(self) = VectorOps::PositionOf(me);
    B::mv_TargetPosition(self) = VectorOps::PositionOf(target);
    AI_EvalFunc_OBJSightGet_C(me, &B::mv_Sight(self));
    if (target) AI_EvalFunc_OBJSightGet_C(target, &B::mv_TargetSight(self));
    if (OBJ_tdst_GameObject *combat = g_bossRefs.Object(kBossKeyCombat))
        CombatMgr_fn_RegisterHit(combat, B::mo_Target(self));
    Morrak_Boss_fn_Perceive(me);
    Morrak_Boss_fn_TimedOrder(me);
    Morrak_Boss_fn_ClearReactionBlock(me);
    return AIModel_C_TrackDone;
}

int Morrak_Boss_RemoveTrack() {
    g_bossRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    int code = AIModel_C_TrackDone;
    // The copies go first. If a destroy does not answer 1000, the track leaves before touching the
    // registrations, so a further run picks up at the remaining copy and the counts are not taken
    // down twice.
    if (!BossDropCopy(B::mo_FirstCopy(self), &code)) return code;
    if (!BossDropCopy(B::mo_Sword(self), &code)) return code;
    if (OBJ_tdst_GameObject *manager = BossObject(B::mo_Manager(self)))
        Morrak_Combat_Manager_fn_UnregisterDrone(manager, me);
    if (OBJ_tdst_GameObject *actors = g_bossRefs.Object(kBossKeyActors))
        Actor_Manager_RemoveActor(actors, kBossActorList, me);
    if (OBJ_tdst_GameObject *combat = g_bossRefs.Object(kBossKeyCombat)) {
        int32_t remaining = 0;
        CombatMgr_fn_GetRemaining(combat, &remaining);
        // Keeps the remaining count from falling below zero if it has already been emptied
        // elsewhere.
        if (remaining > 0) CombatMgr_fn_SubRemaining(combat, 1);
    }
    return AIModel_C_TrackDone;
}

// Runs one phase per call, from 1 to 4, in the shared action phase word, which must be 1 on entry;
// a value outside 1 to 4 does nothing.
int Morrak_Boss_DeathTrack() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    int32_t &phase = B::mi_ActionPhase(self);
    switch (phase) {
    case 1:
        fn_SetAlertFlag(me);
        AI_EvalFunc_COLInstanceFlags_C(me, 0, 255);
        AI_EvalFunc_COLCobFlagsSetMask_C(me, 0, -1);
        // The spawner is told in the first phase, long before the object goes, so it still
        // receives a valid double.
        if (OBJ_tdst_GameObject *spawner = BossObject(B::mo_Spawner(self))) Morrak_fn_OnDoubleDeath(spawner, me);
        if (OBJ_tdst_GameObject *sword = BossObject(B::mo_Sword(self))) BossSwordTrails(sword, 0);
        B::mi_Activity(self) = kBossDying;
        phase = 2;
        break;
    case 2: {
        // The target position is the one stored by the sense track, which is not cleared until
        // phase 3; the double's own position is read fresh.
        const MATH_tdst_Vector target = B::mv_TargetPosition(self), own = VectorOps::PositionOf(me);
        Enemy_fn_FacePoint(me, AIModel_Ref(me), &target, &own);
        const int32_t attack = B::mi_HeroAttackPhase(self);
        // Attack phases 2 and 3 select action 45 and all others 51, so a death in phase 4 or
        // outside an attack plays 51.
        AI_EvalFunc_ACTActionSet_C(me, attack == 2 || attack == 3 ? kBossDeathFront : kBossDeathOther);
        phase = 3;
        break;
    }
    case 3:
        if (!AI_EvalFunc_ACTActionFinished_C(me)) break;
        // Puts the phase word at 1; since phase refers to that same word, the 4 written below must
        // come after this call.
        Morrak_Boss_fn_ResetActionPhase(me);
        // Stops sensing, behaviour and set-up, so that none of them replaces the last action. The
        // message track stays until the destroy.
        AI_EvalFunc_AITrackClear_C(0);
        AI_EvalFunc_AITrackClear_C(2);
        AI_EvalFunc_AITrackClear_C(4);
        AI_EvalFunc_ACTActionSet_C(me, kBossDeathLast);
        // The order's start time is reused as the start of the wait; the timed order no longer
        // runs, as its track has just been cleared.
        B::mf_OrderStart(self) = AI_EvalFunc_TIMEGet_C();
        phase = 4;
        break;
    case 4:
        if (!AI_EvalFunc_TIMEElapsed_C(B::mf_OrderStart(self), kBossDestroyAfter)) break;
        AI_EvalFunc_AITrackClear_C(3);
        AI_EvalFunc_AITrackClear_C(1);
        // The answer of the destroy is passed on as the track's own result. The phase stays at 4.
        return OBJ_Destroy_C(me);
    default: break;
    }
    return AIModel_C_TrackDone;
}

namespace {

// Binds each script-function key to its C++ track. A new track needs its key in the header and a
// row here; the count below follows by itself.
const AI_tdst_CompiledRow kMorrakBossRows[] = {
    {Morrak_Boss_C_InitKey, Morrak_Boss_Init},
    {Morrak_Boss_C_InitTrackKey, Morrak_Boss_InitTrack},
    {Morrak_Boss_C_SetupKey, Morrak_Boss_SetupTrack},
    {Morrak_Boss_C_MessageKey, Morrak_Boss_MessageTrack},
    {Morrak_Boss_C_SenseKey, Morrak_Boss_SenseTrack},
    {Morrak_Boss_C_BehaviourKey, Morrak_Boss_BehaviourTrack},
    {Morrak_Boss_C_RemoveKey, Morrak_Boss_RemoveTrack},
    {Morrak_Boss_C_DeathKey, Morrak_Boss_DeathTrack},
    {Morrak_Boss_C_GuardTrackKey, Morrak_Boss_GuardTrack},
    {Morrak_Boss_C_AttackCloseKey, Morrak_Boss_AttackCloseTrack},
    {Morrak_Boss_C_ComboKey, Morrak_Boss_ComboTrack},
    {Morrak_Boss_C_CounterKey, Morrak_Boss_CounterTrack},
    {Morrak_Boss_C_RiposteKey, Morrak_Boss_RiposteTrack},
    {Morrak_Boss_C_StrafeKey, Morrak_Boss_StrafeTrack},
    {Morrak_Boss_C_RecoilKey, Morrak_Boss_RecoilTrack},
    {Morrak_Boss_C_CounterSpecialKey, Morrak_Boss_CounterSpecialTrack},
    {Morrak_Boss_C_StunnedKey, Morrak_Boss_StunnedTrack},
    {Morrak_Boss_C_NavToAttackKey, Morrak_Boss_NavToAttackTrack},
    {Morrak_Boss_C_IdleKey, Morrak_Boss_Track484},
    {Morrak_Boss_C_CircleKey, Morrak_Boss_bhv_TurnAndAdvance},
    {Morrak_Boss_C_MoveKey, Morrak_Boss_bhv_Move},
    {Morrak_Boss_C_HurtKey, Morrak_Boss_bhv_HitReaction},
    {Morrak_Boss_C_ApproachKey, Morrak_Boss_bhv_CloseIn},
    {Morrak_Boss_C_BlockedKey, Morrak_Boss_Track494},
    {Morrak_Boss_C_EndKey, Morrak_Boss_bhv_End},
};
// Registration is given the address of this list, so it must live as long as the program, as must
// the rows it points to.
AI_tdst_CompiledList g_morrakBossList{kMorrakBossRows, int32_t(std::size(kMorrakBossRows)), nullptr,
                                      B::Info().ul_Words};

} // namespace

void Morrak_Boss_RegisterTracks() { AI_RegisterCompiledList(&g_morrakBossList); }

const AI_tdst_CompiledList &Morrak_Boss_CompiledList() { return g_morrakBossList; }
