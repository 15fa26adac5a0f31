// The combat manager's accessors, the actor-model dispatchers, the hovering
// flyer's interaction handler, the attacker slots and the attack-stamp upkeep.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TaliseLayout.h"
#include "VantorLayout.h"
#include "VellManLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/HoverFlyer.h"
#include "logic/hero/VantorCombat.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/combat_arena.h"

namespace {

using CM = SlotsCombatMgr;
using HF = SlotsHoverFlyer;

// Base fixture for the manager tests. Results are read back through out parameters that start at
// -1, a value these calls are not expected to give, so a call that writes nothing fails the check
// instead of passing as 0.
class CombatManagerTest : public CombatArena {
protected:
    AI_tdst_Instance *Mgr() const { return Vars(combatManager); }
    // The manager stores and receives objects as 32-bit reference words, not pointers, so slot
    // contents are compared with Ref(object). Small numbers work as codes as well: 1 stands for
    // the hero.
    uint32_t Ref(OBJ_tdst_GameObject *o) const { return AIModel_Ref(o); }
    int32_t Life(OBJ_tdst_GameObject *actor) {
        int32_t out = -1;
        ActorModel_fn_GetLife(combatManager, &out, Ref(actor));
        return out;
    }
    // Asks the same actor the second life question. The two answers differ by model: the hero has
    // 70 life but 0 enemy life, and a soldier's enemy life leaves out his reserve points.
    int32_t EnemyLife(OBJ_tdst_GameObject *actor) {
        int32_t out = -1;
        ActorModel_fn_GetEnemyLife(combatManager, &out, Ref(actor));
        return out;
    }
};

// SetOwner stores an object and a flag, and bIsOwnerGlobalActor needs both to fit: hero with flag
// 0 gives 0, hero with flag 1 gives 1, companion with flag 1 gives 0.
TEST_F(CombatManagerTest, AccessorsReadTheManagersWords) {
    int32_t out = -1;
    CombatManager_fn_SetOwner(combatManager, hero, 0);
    CombatManager_fn_bIsOwnerGlobalActor(combatManager, &out);
    EXPECT_EQ(out, 0) << "the hero owns it but the flag is 0";
    CombatManager_fn_SetOwner(combatManager, hero, 1);
    CombatManager_fn_bIsOwnerGlobalActor(combatManager, &out);
    EXPECT_EQ(out, 1);
    CombatManager_fn_GetVar1032(combatManager, &out);
    EXPECT_EQ(out, 1);
    OBJ_tdst_GameObject *owner = nullptr;
    CombatManager_fn_GetOwner(combatManager, &owner);
    EXPECT_EQ(owner, hero);
    CombatManager_fn_SetOwner(combatManager, companion, 1);
    CombatManager_fn_bIsOwnerGlobalActor(combatManager, &out);
    EXPECT_EQ(out, 0) << "the companion is not the hero";

    // The near point is asked twice, before and after the fight state is set. The distance is the
    // same both times, so the change from 0 to 1 comes from the state alone.
    const MATH_tdst_Vector near{0, 14.9f, 0}, far{0, 15.0f, 0};
    CombatManager_fn_bIsHeroNearPoint(combatManager, &out, &near);
    EXPECT_EQ(out, 0) << "no fight on";
    CM::mi_FightState(Mgr()) = 3;
    CombatManager_fn_GetState(combatManager, &out);
    EXPECT_EQ(out, 3);
    CombatManager_fn_bIsHeroNearPoint(combatManager, &out, &near);
    EXPECT_EQ(out, 1);
    CombatManager_fn_bIsHeroNearPoint(combatManager, &out, &far);
    EXPECT_EQ(out, 0) << "closer than 15, strictly";

    CombatManager_fn_GetState(nullptr, &out);
    EXPECT_EQ(out, 0) << "a level without a manager";
}

// A spawned actor is alive while enabled and, for a model with its own life, with life left.
TEST_F(CombatManagerTest, aSpawnedActorIsAliveWhileEnabledWithLifeLeft) {
    // The soldier's model has a life the check can read. The stranger's model is one the
    // dispatchers don't know, so only its enabled state can decide.
    OBJ_tdst_GameObject *soldier = Enemy({0, 5, 0}), *stranger = NativeObject({}, WordModel(64));
    auto Alive = [](OBJ_tdst_GameObject *actor) {
        int32_t out = -1;
        SpawnedActor_fn_bIsAlive(actor, &out);
        return out;
    };
    struct Case {
        OBJ_tdst_GameObject *actor;
        int32_t life;
        bool disabled;
        int32_t alive;
        const char *what;
    } cases[] = {
        {soldier, 30, false, 1, "life left"},
        {soldier, 0, false, 0, "no life left"},
        {soldier, 30, true, 0, "disabled"},
        {stranger, 0, false, 1, "a model without a life of its own: enabled is enough"},
        {stranger, 0, true, 0, "a disabled one"},
        {nullptr, 0, false, 0, "no actor"},
    };
    // GetLife traces an error for an unknown model, as LifeAndSideByModel shows. An unchanged
    // trace count after the loop therefore means the alive check settled the stranger without
    // going through that path.
    const uint32_t traces = AIModel_gul_TraceCount;
    for (const Case &c : cases) {
        SlotsVellMan::mi_Life(Vars(soldier)) = c.life;
        // A soldier's GetLife answer is his life plus his reserve points, so the reserve is set to
        // 0 to make c.life the whole of what he has left.
        SlotsVellMan::mi_ReservePoints(Vars(soldier)) = 0;
        if (c.actor) AI_EvalFunc_OBJDisable_C(c.actor, c.disabled);
        EXPECT_EQ(Alive(c.actor), c.alive) << c.what;
        if (c.actor) AI_EvalFunc_OBJDisable_C(c.actor, 0);
    }
    EXPECT_EQ(AIModel_gul_TraceCount, traces) << "the unknown model is not asked";
}

TEST_F(CombatManagerTest, LifeAndSideByModel) {
    OBJ_tdst_GameObject *flyer = Flyer({0, 3, 0}), *soldier = Enemy({0, 5, 0});
    OBJ_tdst_GameObject *morrak = ModelObject<SlotsMorrak>(0);
    // The dispatcher picks its answer by model, and this ties the object's model to the key it is
    // recognised by. Unbound, it would count as an unknown model, as the stranger does.
    BindModel(0x6c0000d0, AI_InstanceOf(morrak)->pst_Model);
    OBJ_tdst_GameObject *stranger = NativeObject({}, WordModel(64));
    // The three numbers differ so that a wrong source shows up. The soldier's total must be 30 +
    // 10 = 40, while his enemy life must be 30 without the reserve.
    SlotsVantor::mi_Health(Vars(hero)) = 70;
    SlotsVellMan::mi_Life(Vars(soldier)) = 30;
    SlotsVellMan::mi_ReservePoints(Vars(soldier)) = 10;
    struct Case {
        OBJ_tdst_GameObject *actor;
        float flyerLife;
        int32_t life, enemyLife;
        const char *what;
    } cases[] = {
        {hero, 0.0f, 70, 0, "the hero's word 103; never an enemy"},
        {morrak, 0.0f, 1, 0, "Morrak: 1 and 0, so never the companion's target"},
        {flyer, 2.5f, 2, 2, "2.5 rounds to the even 2"},
        {flyer, 2.6f, 3, 3, "2.6 rounds to 3"},
        {soldier, 0.0f, 40, 30, "the soldier's own answers"},
        {nullptr, 0.0f, 0, 0, "no actor"},
        {stranger, 0.0f, 0, 0, "an unknown model"},
    };
    // The flyer keeps its life as a float and the answer is an integer. The pair 2.5 and 2.6
    // settles the rounding: cutting off the fraction would turn 2.6 into 2, and rounding halves up
    // would turn 2.5 into 3.
    for (const Case &c : cases) {
        HF::mf_Param19(Vars(flyer)) = c.flyerLife;
        EXPECT_EQ(Life(c.actor), c.life) << c.what;
        EXPECT_EQ(EnemyLife(c.actor), c.enemyLife) << c.what;
    }
    EXPECT_EQ(Traces("AI Error: Unknown actor model to use"), 1) << "only GetLife traces the stranger";

    SlotsTalise::mi_LifeLevel(Vars(companion)) = 2;
    EXPECT_EQ(Life(companion), 2) << "the companion's life gauge, the one her hits and her HUD gauge use";
    int32_t out = -1;
    // The last two arguments are the bits to set and the bits to clear. Flag 0x20 is raised here
    // and cleared before the third call, which repeats the second one's side 0, so only the flag
    // can turn its answer from 1 to 0.
    AI_EvalFunc_OBJIdentityFlagsSetMask_C(hero, 0x20, 0);
    ActorModel_fn_Dispatch4(combatManager, &out, 1, 2);
    EXPECT_EQ(out, 0) << "the hero against side 2";
    ActorModel_fn_Dispatch4(combatManager, &out, 1, 0);
    EXPECT_EQ(out, 1) << "and against side 0";
    AI_EvalFunc_OBJIdentityFlagsSetMask_C(hero, 0, 0x20);
    ActorModel_fn_Dispatch4(combatManager, &out, 1, 0);
    EXPECT_EQ(out, 0) << "without identity flag 0x20";
}

// The hero answers the dispatch with the code of his behaviour state (the
// one his enemies' reactions and blades read: 70 guarding, 230 blocking on
// the ground, 20 in class 9), not with the kind of his sword.
TEST_F(CombatManagerTest, TheHeroAnswersTheDispatchWithHisBehaviourCode) {
    // Sword kinds are mixed in to show they have no say: state 1103 gives 70 even with sword 3,
    // and state 0 with the same sword gives 0. Class 9 outranks the state, so 1107 gives 20 there
    // instead of 70, and a state without a code, such as 1106, gives 0.
    struct Case {
        int32_t bhvClass, bhvId, swordKind, code;
    } const cases[] = {
        {10, 1107, 0, 70}, {10, 1103, 3, 70}, {10, 1120, 0, 70}, {18, 1806, 0, 230}, {10, 1101, 2, 50},
        {9, 1107, 0, 20},  {10, 1106, 2, 0},  {0, 0, 3, 0},
    };
    for (const Case &c : cases) {
        SlotsVantor::mi_BhvClass(Vars(hero)) = c.bhvClass;
        SlotsVantor::mi_BhvId(Vars(hero)) = c.bhvId;
        SlotsVantor::mi_SwordKind(Vars(hero)) = c.swordKind;
        int32_t out = -1;
        ActorModel_fn_Dispatch(combatManager, &out, Ref(hero));
        EXPECT_EQ(out, c.code) << "class " << c.bhvClass << ", state " << c.bhvId << ", sword " << c.swordKind;
    }
}

TEST_F(CombatManagerTest, StatusAndInteractionsNeedAnActorRunningAi) {
    OBJ_tdst_GameObject *flyer = Flyer({0, 3, 0}, 0x80);
    OBJ_tdst_GameObject *stranger = NativeObject({}, WordModel(64));
    // Control flag 0x40000 marks an actor that runs AI. The stranger needs it to get past that
    // check, otherwise Dispatch2 would answer 0 before reaching the unknown-model trace expected
    // below.
    stranger->ul_ControlFlags |= 0x40000;
    int32_t out = -1;
    ActorModel_fn_Dispatch2(combatManager, &out, Ref(flyer));
    EXPECT_EQ(out, 0x80) << "the flyer's state word";
    flyer->ul_ControlFlags &= ~0x40000u;
    ActorModel_fn_Dispatch2(combatManager, &out, Ref(flyer));
    EXPECT_EQ(out, 0) << "an actor that does not run AI";
    // On a flyer that runs AI this request sets PerchBlocked to 1, as the first row of
    // HoverFlyerInteractionTable shows. The word staying 0 proves the handler was not entered,
    // which the result of 0 alone would not.
    ActorModel_fn_Dispatch3(combatManager, &out, Ref(flyer), C_ActorInteraction_Retrieve_Request, 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(HF::mi_PerchBlocked(Vars(flyer)), 0) << "nothing performed";

    // Code 1 names the hero in place of a reference. Interactions aimed at him are refused with a
    // trace and a result of 0.
    ActorModel_fn_Dispatch3(combatManager, &out, 1, C_ActorInteraction_Counter, 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(Traces("Error. No Vantor intearction allowed"), 1);
    ActorModel_fn_Dispatch2(combatManager, &out, Ref(stranger));
    EXPECT_EQ(out, 0);
    EXPECT_EQ(Traces("AI Error: Unknown actor model to use"), 1);
    EXPECT_EQ(Traces("Actor "), 1) << "the actor's own trace first";

    // The vector starts at 1, 1, 1 so that a zero can only come from the call. This call and the
    // Dispatch on actor 0 after it each leave one Invalid Actor trace, which makes the 2 expected
    // below.
    MATH_tdst_Vector aim{1, 1, 1};
    ActorModel_fn_GetTargetPosition(combatManager, 0, &aim);
    EXPECT_EQ(aim.x, 0.0f) << "a null actor: the origin";
    ActorModel_fn_Dispatch(combatManager, &out, 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(Traces("Invalid Actor"), 2);
    // The flyer's AI flag is still cleared from above. GetTargetPosition and Dispatch5 answer all
    // the same, so unlike Dispatch2 and Dispatch3 they do not depend on it.
    ActorModel_fn_GetTargetPosition(combatManager, Ref(flyer), &aim);
    EXPECT_EQ(aim.y, 3.0f) << "the flyer aims at itself";

    GetActorPriority(combatManager, &out, 2);
    EXPECT_EQ(out, 128);
    ActorModel_fn_Dispatch5(combatManager, &out, Ref(flyer));
    EXPECT_EQ(out, 3);

    // The result says the hurt was handled and the message count says how: the message lands in
    // the companion's own queue, since her model has no hurt procedure to call.
    AI_tdst_Message hurt{};
    hurt.i_Id = 1;
    ActorModel_fn_DeliverHurt(combatManager, &out, Ref(companion), &hurt);
    EXPECT_EQ(out, 1) << "a model without a hurt procedure gets the message";
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(companion), 1);
}

TEST_F(CombatManagerTest, HoverFlyerInteractionTable) {
    OBJ_tdst_GameObject *flyer = Flyer({0, 3, 0});
    // The three track keys are bound without code. The test only compares which function ends up
    // in track 2, so distinct entries are enough and none of them has to run.
    AI_tdst_Function *walling = BindFunction(HoverFlyer_C_WallingTrackKey, nullptr);
    AI_tdst_Function *retrieve = BindFunction(HoverFlyer_C_RetrieveTrackKey, nullptr);
    AI_tdst_Function *standing = BindFunction(HoverFlyer_C_RetrieveStandingTrackKey, nullptr);
    // The order of the rows matters. PerchBlocked is not reset between them, so the request leaves
    // it at 1 and the cancel row shows it going back to 0, where the later rows expect it to stay.
    struct Case {
        int32_t type, state, result, perch;
        AI_tdst_Function *track2;
        const char *trace;
    } cases[] = {
        {C_ActorInteraction_Retrieve_Request, 0, 1, 1, nullptr, "C_ActorInteraction_Retrieve_Request"},
        {C_ActorInteraction_Retrieve_Cancel, 0, 1, 0, nullptr, "C_ActorInteraction_Retrieve_Cancel"},
        {C_ActorInteraction_Frozen_Status, 8, 1, 0, nullptr, "C_ActorInteraction_Frozen_Status"},
        {C_ActorInteraction_Frozen_Status, 4, 0, 0, nullptr, "C_ActorInteraction_Frozen_Status"},
        {C_ActorInteraction_RetrieveStanding_Cancel, 0, 1, 0, nullptr, "C_ActorInteraction_RetrieveStanding_Cancel"},
        {C_ActorInteraction_Retrieve, 0, 1, 0, retrieve, "C_ActorInteraction_Retrieve"},
        {C_ActorInteraction_RetrieveStanding, 0, 1, 0, standing, "C_ActorInteraction_RetrieveStanding"},
        {C_ActorInteraction_WallingAttack, 0, 1, 0, walling, "C_ActorInteraction_WallingAttack"},
        {99, 0, 0, 0, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        ResetTraces();
        // Track 2 is emptied before each row, because several rows expect it untouched. The
        // unknown type 99 would otherwise still find the walling track from the row before it.
        Vars(flyer)->apst_TrackFunction[2] = nullptr;
        HF::mi_AttackMode(Vars(flyer)) = c.state;
        int32_t out = -1;
        ActorModel_fn_Dispatch3(combatManager, &out, Ref(flyer), c.type, 0);
        EXPECT_EQ(out, c.result);
        EXPECT_EQ(HF::mi_PerchBlocked(Vars(flyer)), c.perch);
        EXPECT_EQ(Vars(flyer)->apst_TrackFunction[2], c.track2);
        if (c.trace) {
            EXPECT_EQ(Traces(c.trace), 1);
        }
        // Both carrying interactions start from attack mode 0 and must leave mode 4, the mode in
        // which the Frozen_Status row above answers 0.
        if (c.track2 == retrieve || c.track2 == standing) {
            EXPECT_EQ(HF::mi_AttackMode(Vars(flyer)), 4) << "carried off";
        }
    }
    ResetTraces();
    int32_t out = -1;
    ActorModel_fn_Dispatch3(combatManager, &out, Ref(flyer), C_ActorInteraction_Counter, 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(Traces("C_ACT_Attack_Repulsion"), 1) << "the counter repulses the flyer";
}

class AttackerSlots : public CombatManagerTest {
protected:
    // Puts the hero in target 0 and the companion in target 1, each with five slots in use. The
    // base set-up runs first because Mgr() needs its manager. The slot counts matter because
    // several walks stop there: with a count of 0 they would see no attackers at all.
    void SetUp() override {
        CombatManagerTest::SetUp();
        CM::mt_Targets(Mgr(), 0) = Ref(hero);
        CM::mt_Targets(Mgr(), 1) = Ref(companion);
        for (int t = 0; t < 2; ++t) CM::mt_RingSlotCount(Mgr(), 0, t) = 5;
    }
    // Takes the target first and the slot second, the reverse of mt_Attackers, whose last index is
    // the target. The middle index is fixed at 0. It returns a reference, so tests both fill and
    // read slots through it.
    uint32_t &Slot(int target, int slot) const { return CM::mt_Attackers(Mgr(), slot, 0, target); }
};

TEST_F(AttackerSlots, FindTargetCountNearAndFreeSlots) {
    int32_t out = 0;
    // The answer is an index into the manager's targets, not an object: code 2 gives index 1,
    // where SetUp stored the companion, and -1 means the target was not found.
    Vantor_fn_iFindTarget(combatManager, &out, 2);
    EXPECT_EQ(out, 1) << "a reference code finds the stored object";
    // Code 1 is resolved through the global hero, so clearing that global leaves the code with
    // nothing to find. It is put back two steps later because the calls below use code 1 for the
    // hero again.
    AI_EvalFunc_AIGlobalSet_C(nullptr, 0);
    Vantor_fn_iFindTarget(combatManager, &out, 1);
    EXPECT_EQ(out, -1) << "code 1 without a hero";
    AI_EvalFunc_AIGlobalSet_C(hero, 0);

    OBJ_tdst_GameObject *atFour = Enemy({0, 4.0f, 0}), *beyond = Enemy({0, 4.01f, 0});
    // The marker stands at 1 m, well inside the near limit, so distance cannot be what keeps it
    // out of the count. Only its entry as the blocked-slot marker does.
    OBJ_tdst_GameObject *marker = Enemy({0, 1, 0});
    Slot(0, 0) = Ref(atFour);
    Slot(0, 1) = Ref(beyond);
    Slot(0, 2) = Ref(marker);
    CM::mo_BlockedSlotMarker(Mgr()) = Ref(marker);
    CombatMgr_fn_iCountAttackersNear(combatManager, &out, 1);
    EXPECT_EQ(out, 1) << "exactly 4.0 is near; the marker never counts";
    // The five slots hold atFour, beyond, the marker and two zeros. For beyond, the two empty
    // slots and the one it already holds are usable, which makes 3; slots held by another fighter
    // or by the marker are not.
    CombatMgr_fn_iCountSlotsFreeFor(combatManager, &out, 1, Ref(beyond));
    EXPECT_EQ(out, 3) << "two free and its own";
    // With two slots in use the walk sees only atFour and beyond. The empty slots 3 and 4 drop out
    // and beyond's own slot is all that is left.
    CM::mt_RingSlotCount(Mgr(), 0, 0) = 2;
    CombatMgr_fn_iCountSlotsFreeFor(combatManager, &out, 1, Ref(beyond));
    EXPECT_EQ(out, 1) << "the walk stops at the slots in use";
    CombatMgr_fn_iCountAttackersNear(combatManager, &out, Ref(atFour));
    EXPECT_EQ(out, 0) << "not a target";

    // The attack is booked on the slot the attacker holds: beyond sits in slot 1 of target 0, so
    // two calls bring the count at slot 1, target 0 to 2.
    CombatMgr_fn_CountAttack(combatManager, Ref(beyond), 1);
    CombatMgr_fn_CountAttack(combatManager, Ref(beyond), 1);
    EXPECT_EQ(CM::mt_AttackCount(Mgr(), 1, 0, 0), 2);
}

// The hero's ratings of his attackers, run on the manager: near attackers per ring capacity, the nearest
// other attacker, and when an enemy may teleport at him.
class AttackerCrowd : public AttackerSlots {
protected:
    // The hero is moved to the origin so that each enemy's coordinate is its distance from him: 2,
    // 3, 4, 4.5 and 1 m for the marker. The slot order follows the ring array, which later tests
    // rely on when they shorten the ring or replace single slots.
    void SetUp() override {
        AttackerSlots::SetUp();
        const MATH_tdst_Vector origin{0, 0, 0};
        AI_EvalFunc_OBJPosSet_C(hero, &origin);
        near2 = Enemy({0, 2.0f, 0});
        near3 = Enemy({3.0f, 0, 0});
        atFour = Enemy({0, -4.0f, 0});
        beyond = Enemy({0, 4.5f, 0});
        marker = Enemy({0, 1.0f, 0});
        OBJ_tdst_GameObject *const ring[] = {near2, near3, atFour, beyond, marker};
        for (int slot = 0; slot < 5; ++slot) Slot(0, slot) = Ref(ring[slot]);
        CM::mo_BlockedSlotMarker(Mgr()) = Ref(marker);
    }
    float Crowding(OBJ_tdst_GameObject *actor, int32_t action) {
        float out = -5.0f;
        Vantor_fn_fGetCrowding(combatManager, &out, actor, action);
        return out;
    }
    // Starts from -5 because -1 is a real answer here, given for an invalid target index, and 9999
    // is the answer for a target with no other attacker.
    float Nearest(int32_t index, OBJ_tdst_GameObject *excluded) {
        float out = -5.0f;
        Vantor_fn_fGetGroupNearestDist(combatManager, &out, index, excluded);
        return out;
    }
    OBJ_tdst_GameObject *near2 = nullptr, *near3 = nullptr, *atFour = nullptr, *beyond = nullptr, *marker = nullptr;
};

TEST_F(AttackerCrowd, CrowdingIsTheNearAttackersPerRingCapacity) {
    int32_t count = 0;
    Vantor_fn_iCountGroupNear(combatManager, &count, hero);
    EXPECT_EQ(count, 3) << "2, 3 and exactly 4 m; not 4.5 m nor the marker";
    // Three attackers are near. The rating is 3 divided by the capacity in integers, so capacity 2
    // gives 1 and capacity 4 gives 0. Actions 220 and 230 then take off 0.5, with 0 as the floor:
    // capacity 1 with 230 gives 2.5 and capacity 4 gives 0. Action 221 takes nothing off.
    const struct {
        int32_t capacity, action;
        float crowding;
    } cases[] = {
        {1, 0, 3.0f}, {2, 0, 1.0f} /* integer division */, {4, 0, 0.0f},  {2, 220, 0.5f},
        {1, 230, 2.5f}, {4, 230, 0.0f} /* not below 0 */,  {2, 221, 1.0f},
    };
    for (const auto &c : cases) {
        CM::mt_RingCapacity(Mgr(), 0) = c.capacity;
        EXPECT_FLOAT_EQ(Crowding(hero, c.action), c.crowding) << c.capacity << " " << c.action;
    }
    // At capacity 1 the hero would rate 3, so the two zeros below come from who is asked about and
    // not from the integer division.
    CM::mt_RingCapacity(Mgr(), 0) = 1;
    EXPECT_EQ(Crowding(near2, 0), 0.0f) << "an actor no target";
    EXPECT_EQ(Crowding(companion, 0), 0.0f) << "a target with no attackers";
    ResetTraces();
    CM::mt_RingCapacity(Mgr(), 0) = 0;
    EXPECT_EQ(Crowding(hero, 0), 0.0f) << "no capacity: no division";
    EXPECT_EQ(Traces("AI Error: Crowding asked of a ring without capacity"), 1);
}

TEST_F(AttackerCrowd, TheNearestOtherAttackerOfATarget) {
    EXPECT_FLOAT_EQ(Nearest(0, nullptr), 2.0f) << "the marker at 1 m is no attacker";
    EXPECT_FLOAT_EQ(Nearest(0, near2), 3.0f) << "the asking enemy left out";
    EXPECT_EQ(Nearest(1, nullptr), 9999.0f) << "the companion has none";
    EXPECT_EQ(Nearest(-1, nullptr), -1.0f) << "no index";
    EXPECT_EQ(Nearest(2, nullptr), -1.0f) << "an index past the two targets";
    // Only slot 0 is walked now, and it holds near2, the enemy being left out. The others still
    // stand in their slots but are past the count, so the answer is that there is none.
    CM::mt_RingSlotCount(Mgr(), 0, 0) = 1;
    EXPECT_EQ(Nearest(0, near2), 9999.0f) << "only the slots in use";
}

TEST_F(AttackerCrowd, ATeleportAttackWaitsForTheFightsStamps) {
    // The clock starts well above the largest offset used below, so that a stamp such as now - 20
    // stays clear of 0.0, which counts as a first hit that has not happened.
    GameTime = 100.0f;
    const float now = AI_EvalFunc_TIMEGet_C();
    auto allowed = [&](OBJ_tdst_GameObject *actor, OBJ_tdst_GameObject *asking) {
        int32_t out = -1;
        Vantor_fn_bTeleportAttackAllowed(combatManager, &out, actor, asking);
        return out;
    };
    // Both stamps already meet their limits, so the first refusal can only come from the hero not
    // standing on the ground. The companion is grounded too before she is asked about, which
    // leaves her not being the hero as the reason.
    CM::mf_EventStampB(Mgr()) = now - 15.0f;
    CM::mf_FirstHitTime(Mgr()) = now - 20.0f;
    EXPECT_EQ(allowed(hero, atFour), 0) << "the hero in the air";
    OnGround(hero, 0);
    OnGround(companion, 0);
    EXPECT_EQ(allowed(companion, atFour), 0) << "only the hero";
    // Empties every slot but the asker's own. The asking enemy does not count as company, so this
    // is the case with nobody else near the hero.
    for (int slot = 0; slot < 4; ++slot) Slot(0, slot) = slot == 2 ? Ref(atFour) : 0;
    EXPECT_EQ(allowed(hero, atFour), 1) << "alone near him, the first hit 20 s old";
    CM::mf_EventStampB(Mgr()) = now - 14.9f;
    EXPECT_EQ(allowed(hero, atFour), 0) << "the second stamp not 15 s old";
    CM::mf_EventStampB(Mgr()) = now - 15.0f;

    // Nobody else within 5 m: the first hit must be set and 15 s old.
    const struct {
        float firstHit;
        int32_t allowed;
    } far[] = {{0.0f, 0}, {-15.0f, 1}, {-14.9f, 0}};
    for (const auto &c : far) {
        // The rows hold offsets from now, except 0.0, which is stored as it is because it stands
        // for a first hit that was never set.
        CM::mf_FirstHitTime(Mgr()) = c.firstHit == 0.0f ? 0.0f : now + c.firstHit;
        EXPECT_EQ(allowed(hero, atFour), c.allowed) << c.firstHit;
    }

    // Another attacker within 5 m: the first stamp 10 s old and the last hit less than 15 s.
    Slot(0, 1) = Ref(near3);
    CM::mf_FirstHitTime(Mgr()) = now - 20.0f;
    const struct {
        // Each refused row breaks one condition only. In the second the first stamp is 9.9 s old,
        // just short of 10, while the last hit is recent; in the third the stamp is old enough but
        // the last hit is exactly 15 s old, which is already too late.
        float stampA, lastHit;
        int32_t allowed;
    } crowded[] = {{-10.0f, -14.9f, 1}, {-9.9f, -5.0f, 0}, {-12.0f, -15.0f, 0}};
    for (const auto &c : crowded) {
        ResetTraces();
        CM::mf_EventStampA(Mgr()) = now + c.stampA;
        CM::mf_LastHitTime(Mgr()) = now + c.lastHit;
        EXPECT_EQ(allowed(hero, atFour), c.allowed) << c.stampA << " " << c.lastHit;
        // The trace is written only when the attack is granted, so the expected count is the same
        // 1 or 0 as the answer.
        EXPECT_EQ(Traces("Teleport Attack"), c.allowed);
    }
}

TEST_F(AttackerSlots, RemovingAnAttackerClearsEverySlotAndResetsTheSelectionOnce) {
    OBJ_tdst_GameObject *a = Enemy({0, 2, 0}), *other = Enemy({0, 3, 0});
    // The selection's reset puts the wave attack back to idle; a wave state of 1 shows whether it ran.
    int32_t &wave = CM::mi_WaveState(Mgr());
    wave = 1;
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 5; ++s) Slot(t, s) = Ref(other);
    Slot(0, 1) = Ref(a);
    Slot(1, 4) = Ref(a);
    // These words run parallel to the attacker slots, indexed by slot, 0 and target. They belong
    // to the two places a holds, slot 1 of target 0 and slot 4 of target 1, and must be cleared
    // with them so that the next holder does not inherit them.
    CM::mt_SlotFlag(Mgr(), 1, 0, 0) = 1;
    CM::mt_SlotFlagTime(Mgr(), 4, 0, 1) = 2.0f;
    CM::mt_AttackCount(Mgr(), 4, 0, 1) = 3;
    CombatMgr_fn_RemoveAttacker(combatManager, Ref(a));
    EXPECT_EQ(Slot(0, 1), 0u);
    EXPECT_EQ(Slot(1, 4), 0u);
    EXPECT_EQ(CM::mt_SlotFlag(Mgr(), 1, 0, 0), 0);
    EXPECT_EQ(CM::mt_SlotFlagTime(Mgr(), 4, 0, 1), 0.0f);
    EXPECT_EQ(CM::mt_AttackCount(Mgr(), 4, 0, 1), 0);
    EXPECT_EQ(Slot(0, 0), Ref(other));
    EXPECT_EQ(wave, 0) << "the selection was reset";
    EXPECT_EQ(CM::mi_WaveSlot(Mgr()), -1);
    // Raised again to see whether a second removal resets the selection. The attacker no longer
    // holds a slot, so the wave state must stay 1.
    wave = 1;
    CombatMgr_fn_RemoveAttacker(combatManager, Ref(a));
    EXPECT_EQ(wave, 1) << "nothing held: no reset";

    // Slot 1 of target 0 was freed above and holds 0, the same word as an absent actor. Removing
    // actor 0 therefore matches the free slots, clears their counts and resets the selection,
    // besides tracing the invalid actor.
    CM::mt_AttackCount(Mgr(), 1, 0, 0) = 5;
    CombatMgr_fn_RemoveAttacker(combatManager, 0);
    EXPECT_EQ(Traces("Invalid Actor"), 1);
    EXPECT_EQ(CM::mt_AttackCount(Mgr(), 1, 0, 0), 0) << "actor 0 clears the free slots";
    EXPECT_EQ(wave, 0);
}

TEST_F(AttackerSlots, MessagesToAttackersAndActors) {
    OBJ_tdst_GameObject *a = Enemy({0, 2, 0}), *b = Enemy({0, 3, 0});
    Slot(0, 0) = Ref(a);
    Slot(0, 3) = Ref(b);
    // With three slots in use, a in slot 0 is reached and b in slot 3 is not. The second send
    // names target -1 and adds nothing, so a's count stays at 1.
    CM::mt_RingSlotCount(Mgr(), 0, 0) = 3;
    AI_tdst_Message m{};
    m.i_Id = 77;
    CombatMgr_fn_SendToAttackers(combatManager, 0, &m);
    CombatMgr_fn_SendToAttackers(combatManager, -1, &m);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(a), 1);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(b), 0) << "beyond the slots in use";

    // The actors list is separate from the attacker slots, so b is reached here although its slot
    // is past the count. The first and last arguments change places on the way: 34 arrives in
    // i_Int1 and 12 in i_Int2.
    CM::mt_Actors(Mgr(), 4) = Ref(b);
    CombatMgr_fn_NotifyActors(combatManager, 12, 1, 34);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(b), 1);
    const AI_tdst_Message last = *AI_EvalFunc_MSGGetLast_C(b); // taken off the list
    EXPECT_EQ(last.i_Id, 2);
    EXPECT_EQ(last.i_Int1, 34);
    EXPECT_EQ(last.i_Int2, 12);
    EXPECT_EQ(AIModel_ResolveRef(last.st_Sender.ul_Word), combatManager);
    CombatMgr_fn_NotifyActors(combatManager, 12, 2, 34);
    EXPECT_EQ(Traces("AI Error: Notification NOT supported"), 1);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(b), 0) << "kind 2 sends nothing";

    CM::mt_Actors(Mgr(), 5) = Ref(Flyer({0, 9, 0}));
    MakeGrid();
    const MATH_tdst_Vector cell{8.5f, 8.5f, 1.0f};
    // The soldier carries his own mark: the cell's position and the value it had before. Raising
    // the marks writes 32 into the cell, and lowering them writes the saved 3 back, so the saved
    // value must be right before either call.
    SlotsVellMan::mi_GridUse(Vars(b)) = 1;
    SlotsVellMan::mi_GridMarked(Vars(b)) = 1;
    SlotsVellMan::mv_MarkedCell(Vars(b)) = cell;
    SlotsVellMan::mi_SavedCellValue(Vars(b)) = 3;
    CombatMgr_fn_SetActorGridMarks(combatManager, 1, 1);
    EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&cell), 32) << "the soldier's marked cell (the flyer is no soldier)";
    CombatMgr_fn_SetActorGridMarks(combatManager, 2, 0);
    EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&cell), 32) << "kind 1 only";
    CombatMgr_fn_SetActorGridMarks(combatManager, 1, 0);
    EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&cell), 3) << "its saved value back";

    int32_t id = 0;
    CM::mt_RingCapacity(Mgr(), 0) = 5;
    CombatMgr_fn_iGetSlotDebugId(combatManager, &id, 1, 3, 1);
    EXPECT_EQ(id, 1 * 2 + 3 * 5 + 1);
    // The slots' debug display has nothing to show them on: the ring's walk changes none of the manager's words.
    std::vector<int32_t> before;
    for (uint32_t w = 0; w < CombatMgrLayout::Words; ++w) before.push_back(AIModel_UnlaidWords::i32(Mgr(), w));
    CombatMgr_fn_DebugShowRing(combatManager, 0, 0, 4);
    for (uint32_t w = 0; w < CombatMgrLayout::Words; ++w) EXPECT_EQ(AIModel_UnlaidWords::i32(Mgr(), w), before[w]) << w;
}

TEST_F(AttackerSlots, TargetGridMark) {
    const MATH_tdst_Vector none{};
    hero->ul_ControlFlags |= 0x40000;
    CombatMgr_fn_UpdateTargetGridMark(combatManager, 0);
    EXPECT_EQ(CM::mi_TargetCellValue(Mgr(), 0), 32) << "no grid gives 32 and writes nothing";
    // A position other than zero is stored first, because an all-zero position is how the manager
    // records that no cell is marked.
    CM::mt_TargetMarkPos(Mgr(), 0) = {1, 1, 0};
    CombatMgr_fn_UpdateTargetGridMark(combatManager, 0);
    EXPECT_TRUE(AIModel_VecEqual(&CM::mt_TargetMarkPos(Mgr(), 0), &none)) << "no grid clears the mark";

    MakeGrid();
    // The value reported is what the cell held before marking. In the second step cell 3 holds 16,
    // so 16 is reported and 8 is written; the third step then reads that 8. Clearing a mark writes
    // 0, not the former value, which is why cell 3 ends at 0 and not 16.
    struct Step {
        float x, y;
        int32_t value; // the target's cell value after the step
        int cells[4];  // cells (1..4, 1) after the step
        const char *what;
    } steps[] = {
        {1.5f, 1.5f, 0x20, {0x20, 0x18, 16, 32}, "a cell with 0x20 is never marked"},
        {3.5f, 1.5f, 16, {0x20, 0x18, 8, 32}, "the new cell is marked, the 0x20 cell is not cleared"},
        {3.5f, 1.5f, 8, {0x20, 0x18, 8, 32}, "unmoved: nothing written, the value refreshed"},
        {2.5f, 1.5f, 0x18, {0x20, 8, 0, 32}, "the old mark cleared, the new one set"},
        {-5.0f, -5.0f, 32, {0x20, 0, 0, 32}, "off the grid: the mark cleared"},
    };
    for (const Step &s : steps) {
        Place(hero, {s.x, s.y, 0.0f});
        CombatMgr_fn_UpdateTargetGridMark(combatManager, 0);
        EXPECT_EQ(CM::mi_TargetCellValue(Mgr(), 0), s.value) << s.what;
        // Only the low six bits of each cell are compared; higher bits are left out of the check.
        for (int x = 1; x <= 4; ++x) EXPECT_EQ(Cell(x, 1) & 0x3f, s.cells[x - 1]) << s.what << ", cell " << x;
    }
    EXPECT_TRUE(AIModel_VecEqual(&CM::mt_TargetMarkPos(Mgr(), 0), &none));
}

class AttackTimers : public AttackerSlots {};

TEST_F(AttackTimers, StampsExpireByTargetAndSlotFlagsDropAfterASecond) {
    RealStep = 0.01f;
    for (int i = 0; i < 1000; ++i) Frame(); // 10 s of game time
    const float now = AI_EvalFunc_TIMEGet_C();
    // This value does not last: the upkeep writes 1.75 before it uses the window, as the final
    // check shows. The stamps below are therefore measured against 1.75 s and not 2.
    CM::mf_AttackWindow(Mgr()) = 2.0f;
    CM::mt_AttackLimit(Mgr(), 0) = 4;
    // Target 1 has a limit of 1 and no stamps. If the stamps of both targets were counted
    // together, the four of target 0 would bar it too.
    CM::mt_AttackLimit(Mgr(), 1) = 1;
    for (int k = 0; k < 4; ++k) CM::mt_AttackStamps(Mgr(), 0, k) = now;
    CombatMgr_fn_ExpireAttackTimers(combatManager);
    EXPECT_EQ(CM::mt_MayAttack(Mgr(), 0), 0) << "four stamps with limit 4";
    EXPECT_EQ(CM::mt_MayAttack(Mgr(), 1), 1) << "target 1 counts its own stamps only";
    // At 2 s old this stamp is past the 1.75 s window and is set to 0.0, the mark of a free stamp.
    // Three of four remain, so the target may be attacked again without waiting for another call.
    CM::mt_AttackStamps(Mgr(), 0, 2) = now - 2.0f;
    CombatMgr_fn_ExpireAttackTimers(combatManager);
    EXPECT_EQ(CM::mt_AttackStamps(Mgr(), 0, 2), 0.0f) << "freed";
    EXPECT_EQ(CM::mt_MayAttack(Mgr(), 0), 1) << "on the same upkeep";

    OBJ_tdst_GameObject *a = Enemy({0, 2, 0}), *idle = Enemy({0, 3, 0});
    idle->ul_ControlFlags &= ~0x40000u;
    // A flag drops once it is a full second old, provided it has a time and its attacker runs AI.
    // The last row is 5 s old, so only the missing AI flag can be what keeps it raised.
    struct Flag {
        OBJ_tdst_GameObject *attacker;
        float raised;
        int32_t after;
        const char *what;
    } flags[] = {
        {a, 0.0f, 1, "a flag time of 0.0 is never lowered"},
        {a, now - 0.99f, 1, "0.99 s ago stays"},
        {a, now - 1.0f, 0, "1.0 s drops"},
        {idle, now - 5.0f, 1, "an attacker that does not run AI keeps its flag"},
    };
    for (int s = 0; s < 4; ++s) {
        Slot(1, s) = Ref(flags[s].attacker);
        CM::mt_SlotFlag(Mgr(), s, 0, 1) = 1;
        CM::mt_SlotFlagTime(Mgr(), s, 0, 1) = flags[s].raised;
    }
    CM::mt_RingSlotCount(Mgr(), 0, 1) = 0; // all five slots are walked all the same
    CombatMgr_fn_ExpireAttackTimers(combatManager);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(CM::mt_SlotFlag(Mgr(), s, 0, 1), flags[s].after) << flags[s].what;
        // Dropping the flag leaves its time as it was, so a time other than 0.0 does not mean that
        // the flag is still up.
        EXPECT_EQ(CM::mt_SlotFlagTime(Mgr(), s, 0, 1), flags[s].raised) << "the time stays";
    }
    EXPECT_EQ(CM::mf_AttackWindow(Mgr()), 1.75f) << "every upkeep sets the window first";
}

} // namespace
