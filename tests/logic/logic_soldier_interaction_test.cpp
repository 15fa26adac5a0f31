// The soldier's interaction handler, reached as the hero's moves reach it,
// through the combat manager's dispatcher: the refusals (busy, no creator,
// out of the fight), what every interaction first does (the creator woken,
// the attack stamped or a kind-3 order posted), and the twelve types.
#include <gtest/gtest.h>

#include <functional>

#include "CameraLayout.h"
#include "SpawnerLayout.h"
#include "VCR_ManagerLayout.h"
#include "VellManLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "logic/combat/ActorModel.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/EnemyUtilities.h"
#include "logic/shared/WellKnown.h"
#include "support/effect_holder.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;

// Two separate bits of mi_CombatFlags, so a soldier can carry both at once, as two of the cancel
// and end cases below set up. Checks mask them out of Flags() one at a time.
constexpr int32_t kGroundRetrieve = 0x40000, kStandingRetrieve = 0x8000;

// One soldier with a creator, a target and a pelvis, standing two units from the hero. The tests
// change single fields of this soldier and send interactions through Interact(), so a changed
// answer can be traced to the field that was changed.
class SoldierInteraction : public CombatArena {
protected:
    // The base set-up runs first because the hero and the combat manager used here come from it.
    void SetUp() override {
        CombatArena::SetUp();
        // A non-zero clock makes a time stamp visible: the checks of mf_Action88Start expect
        // exactly 50, which can't be confused with the 0 it is reset to.
        GameTime = 50.0f;
        rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
        camera = MainCamera({0.0f, 0.0f, 5.0f}, {0.0f, 1.0f, 0.0f});
        creator = ModelObject<SlotsSpawner>(0);
        // Room for three keeps the soldier from counting as the creator's last; one retrieve
        // request case lowers this to 1 to get that branch.
        SlotsSpawner::mi_Capacity(Vars(creator)) = 3;
        soldier = Soldier({10.0f, 10.0f, 0.0f});
        vars = Vars(soldier);
        // The effect has to be attached to the pelvis before its dissolve part can be pointed at.
        // The pointer is kept for the whole test, so checks read what the handler wrote straight
        // from the modifier.
        pelvis = NativeObject({});
        effect = &GiveObjectEffect(pelvis)->st_Dissolve;
        VM::mo_Spawner(vars) = AIModel_Ref(creator);
        VM::mo_Target(vars) = AIModel_Ref(hero);
        VM::mo_Pelvis(vars) = AIModel_Ref(pelvis);
        VM::mv_Position(vars) = {10.0f, 10.0f, 0.0f};
        Place(hero, {10.0f, 8.0f, 0.0f});
    }
    // The answer starts at -1, which no test expects, so a dispatch that never writes its result
    // fails instead of passing as a 0. The hero goes along as the last argument, in the form of an
    // integer reference.
    int32_t Interact(int32_t type) {
        int32_t out = -1;
        ActorModel_fn_Dispatch3(combatManager, &out, AIModel_Ref(soldier), type, int32_t(AIModel_Ref(hero)));
        return out;
    }
    int32_t Flags() const { return VM::mi_CombatFlags(vars); }
    // The time held by the rewind manager, which the retrieve end cases use to tell whether the
    // hero's gain was paid out: 3 for a plain soldier, 0 for a guard.
    float Drained() const { return SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)); }
    OBJ_tdst_GameObject *rewind = nullptr, *camera = nullptr, *creator = nullptr, *soldier = nullptr,
                        *pelvis = nullptr;
    AI_tdst_Instance *vars = nullptr;
    MDF_tdst_EffectDissolve *effect = nullptr; // the pelvis's type-28 modifier
};

// Three refusals times twelve types gives 36 dispatches. A refusal has to come before the type is
// looked at, so the outcome must not vary with the type.
TEST_F(SoldierInteraction, ABusySoldierACreatorGoneOrOneOutOfTheFightAnswersNothing) {
    struct Case {
        const char *what;
        int32_t busy;
        bool creator;
        // base goes into mi_CombatModeBase; errors is the number of "AI Error" traces each
        // dispatch must leave. Being out of the fight is an ordinary refusal and stays silent,
        // while the other two report one error.
        int32_t base, errors;
    } const cases[] = {
        {"busy", 1, true, 0, 1},
        {"no creator", 0, false, 0, 1},
        {"out of the fight", 0, true, 64, 0},
    };
    for (const Case &c : cases) {
        for (int32_t type = 1; type <= 12; ++type) {
            SCOPED_TRACE(testing::Message() << c.what << ", type " << type);
            // The three refusal fields are written on each pass, so that one case's reason to
            // refuse can't linger and hide the next one's.
            VM::mi_Busy(vars) = c.busy;
            VM::mo_Spawner(vars) = c.creator ? AIModel_Ref(creator) : 0;
            VM::mi_CombatModeBase(vars) = c.base;
            // With both slow fields set, a frozen status would answer 1 if it got through, so the
            // expected 0 does prove the refusal for that type.
            VM::mi_SlowCount(vars) = 1;
            VM::mi_Slowed(vars) = 1;
            // A marker: an accepted interaction clears mi_Strafing, as the next test shows, so a 1
            // left here means the handler stopped before its common first steps.
            VM::mi_Strafing(vars) = 1;
            ResetTraces();
            EXPECT_EQ(Interact(type), 0);
            EXPECT_EQ(VM::mi_Strafing(vars), 1) << "nothing done";
            EXPECT_EQ(Traces("AI Error"), c.errors);
        }
    }
}

TEST_F(SoldierInteraction, EveryInteractionWakesTheCreatorOfTheHerosFoeOrOrdersAnAttackWithoutATarget) {
    VM::mi_Strafing(vars) = 1;
    // Frozen status suits this test because it answers 0 for an unslowed soldier, which leaves the
    // common first steps as the thing to observe. It also shows that those steps run even when the
    // answer is 0.
    EXPECT_EQ(Interact(C_ActorInteraction_Frozen_Status), 0);
    EXPECT_EQ(AIModel_UnlaidWords::i32(Vars(creator), 9), 1) << "its state word";
    EXPECT_EQ(VM::mi_Strafing(vars), 0);
    EXPECT_EQ(VM::mi_OrderCount(vars), 0) << "with a target, no order";

    // Put back to 0 so that the second dispatch would be caught if it woke the creator again.
    Enemy_fn_SetStateWord(creator, 0);
    // Without a target the soldier is no longer the hero's foe, which switches the handler from
    // waking the creator to posting an order.
    VM::mo_Target(vars) = 0;
    EXPECT_EQ(Interact(C_ActorInteraction_Frozen_Status), 0);
    EXPECT_EQ(AIModel_UnlaidWords::i32(Vars(creator), 9), 0) << "not the hero's foe";
    EXPECT_EQ(SlotsCombatActor::mm_CurrentOrder(vars).i_Int1, 3) << "a kind-3 order, taken at once";
    // mo_Target is 0 by now, so the hero can't have come from there; the reference is the argument
    // that Interact() sends.
    EXPECT_EQ(VM::mo_OrderTarget(vars), AIModel_Ref(hero)) << "about the object passed on";
}

// Each type by the soldier's state: its answer and what it did.
TEST_F(SoldierInteraction, TheTypesAnswerByTheSoldiersState) {
    // The item in the hero's second hand. The standing retrieve done case needs it, since the
    // pelvis effect is framed on it.
    OBJ_tdst_GameObject *held = NativeObject({});
    SlotsVantor::mo_SecondWeapon(Vars(hero)) = AIModel_Ref(held);
    // The table is built before anything runs, so the work sits in two callbacks: set runs after
    // the loop's common reset and changes what the case needs, check runs after the dispatch. Both
    // capture by reference and are used inside this test, while the locals still live.
    struct Case {
        const char *what;
        int32_t type;
        std::function<void()> set;
        int32_t answer;
        std::function<void()> check;
    } const cases[] = {
        {"counter", C_ActorInteraction_Counter, [&] { SlotsCombatActor::mf_AttackDelay(vars) = 2.0f; }, 1,
         [&] { EXPECT_EQ(SlotsCombatActor::mf_AttackDelay(vars), 0.0f); }},
        {"walling attack in special state 2", C_ActorInteraction_WallingAttack,
         [&] { VM::mi_SpecialState(vars) = 2; }, 0, [] {}},
        {"walling attack: a side step or the chooser", C_ActorInteraction_WallingAttack,
         [&] { VM::mi_BlocksInRow(vars) = 3; }, 1, [&] { EXPECT_EQ(VM::mi_BlocksInRow(vars), 0) << "room made"; }},
        {"retrieve, not dissolving", C_ActorInteraction_Retrieve, [] {}, 0, [] {}},
        {"retrieve", C_ActorInteraction_Retrieve, [&] { VM::mf_DissolveDeath(vars) = 0.5f; }, 1,
         [&] { EXPECT_TRUE(Flags() & kGroundRetrieve) << "its ground retrieve starts"; }},
        {"retrieve request off the ground", C_ActorInteraction_Retrieve_Request,
         [&] { VM::mi_CombatModeBase(vars) = 256; }, 0, [&] { EXPECT_EQ(VM::mf_Action88Start(vars), 0.0f); }},
        {"retrieve request of a frozen soldier, the creator's last", C_ActorInteraction_Retrieve_Request,
         [&] {
             VM::mi_CombatModeBase(vars) = 256;
             // With room for one, this soldier is the creator's last, and the camera is then asked
             // to reevaluate the combat.
             SlotsSpawner::mi_Capacity(Vars(creator)) = 1;
             OnGround(soldier, 0);
         },
         1,
         [&] {
             EXPECT_EQ(VM::mf_Action88Start(vars), 50.0f);
             EXPECT_TRUE(Flags() & kGroundRetrieve);
             EXPECT_EQ(SlotsCamera::CombatReevaluate(Vars(camera)), 1);
         }},
        {"retrieve request of a slowed frozen soldier", C_ActorInteraction_Retrieve_Request,
         [&] {
             VM::mi_CombatModeBase(vars) = 256;
             // Being slowed turns the answer to 0, but the start time is still stamped: a 0 from
             // this type doesn't mean that nothing was written.
             VM::mi_Slowed(vars) = 1;
             OnGround(soldier, 0);
         },
         0, [&] { EXPECT_EQ(VM::mf_Action88Start(vars), 50.0f) << "stamped all the same"; }},
        {"retrieve request 1.5 below the hero", C_ActorInteraction_Retrieve_Request,
         [&] {
             VM::mi_CombatModeBase(vars) = 256;
             // The soldier stands at height 0, so raising the hero to 1.5 is what makes this
             // otherwise acceptable request fail.
             Place(hero, {10.0f, 8.0f, 1.5f});
             OnGround(soldier, 0);
         },
         0, [] {}},
        {"retrieve cancel on the ground", C_ActorInteraction_Retrieve_Cancel,
         [&] {
             VM::mi_CombatFlags(vars) = kGroundRetrieve;
             VM::mf_DissolveDeath(vars) = 0.5f;
             VM::mi_Life(vars) = 3;
         },
         1,
         [&] {
             EXPECT_EQ(VM::mi_Life(vars), 0) << "its death effects";
             EXPECT_FALSE(Flags() & kGroundRetrieve);
         }},
        {"retrieve cancel standing, with a fall", C_ActorInteraction_Retrieve_Cancel,
         [&] {
             VM::mi_CombatFlags(vars) = kStandingRetrieve;
             // A non-zero mf_DieWith88 selects the fall, seen below as action 121.
             VM::mf_DieWith88(vars) = 1.0f;
         },
         1,
         [&] {
             EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 121);
             EXPECT_FALSE(Flags() & kStandingRetrieve);
         }},
        {"retrieve cancel of nothing", C_ActorInteraction_Retrieve_Cancel, [] {}, 0, [] {}},
        {"frozen status, not slowing", C_ActorInteraction_Frozen_Status, [&] { VM::mi_Slowed(vars) = 1; }, 0,
         [] {}},
        {"frozen status, slowed", C_ActorInteraction_Frozen_Status,
         [&] {
             // Both fields are needed for a 1: the case before sets mi_Slowed alone and gets 0.
             VM::mi_SlowCount(vars) = 1;
             VM::mi_Slowed(vars) = 1;
         },
         1, [] {}},
        {"standing retrieve, not dissolving", C_ActorInteraction_RetrieveStanding, [] {}, 0, [] {}},
        {"standing retrieve against the guard", C_ActorInteraction_RetrieveStanding,
         [&] {
             VM::mf_DissolveDeath(vars) = 0.5f;
             // The guard's bit lies in mi_SpecialFlags, a different word from mi_CombatFlags, and
             // has one more zero than kStandingRetrieve.
             VM::mi_SpecialFlags(vars) = 0x80000;
             VM::mi_ComboState(vars) = 0x20000000; // the retrieve's combo event 2 adds 0x40000
         },
         0, [&] { EXPECT_EQ(VM::mi_HurtDirection(vars), 5) << "it blocks"; }},
        {"standing retrieve", C_ActorInteraction_RetrieveStanding,
         [&] {
             VM::mf_DissolveDeath(vars) = 0.5f;
             VM::mi_BoneEffect(vars) = 1;
         },
         1,
         [&] {
             EXPECT_EQ(VM::mf_Action88Start(vars), 50.0f);
             // The loop zeroes the whole effect before each case, so 0.75 must have been written
             // by this dispatch.
             EXPECT_FLOAT_EQ(effect->f_Duration, 0.75f) << "the carried object let go: its parameter 0";
         }},
        {"standing cancel while standing", C_ActorInteraction_RetrieveStanding_Cancel,
         [&] { VM::mi_CombatFlags(vars) = kStandingRetrieve | kGroundRetrieve; }, 1,
         [&] { EXPECT_FALSE(Flags() & (kStandingRetrieve | kGroundRetrieve)); }},
        {"standing cancel of a guard", C_ActorInteraction_RetrieveStanding_Cancel,
         [&] { VM::mi_SpecialFlags(vars) = 0x80000; }, 0, [&] { EXPECT_EQ(VM::mi_HurtDirection(vars), 5); }},
        {"standing cancel on the ground", C_ActorInteraction_RetrieveStanding_Cancel,
         [&] {
             VM::mi_CombatFlags(vars) = kGroundRetrieve;
             VM::mf_DissolveDeath(vars) = 0.5f;
         },
         1, [&] { EXPECT_FALSE(Flags() & kGroundRetrieve); }},
        {"interrupt of a kind that cannot be", C_ActorInteraction_Interrupt, [] {}, 0, [] {}},
        {"interrupt", C_ActorInteraction_Interrupt,
         [&] {
             // Kind 10 can be interrupted; the kind 0 left by the reset can't, which is what the
             // case before relies on.
             VM::mi_BehaviourKind(vars) = 10;
             VM::mi_BlocksInRow(vars) = 3;
         },
         1, [&] { EXPECT_EQ(VM::mi_BlocksInRow(vars), 0) << "room made"; }},
        {"standing retrieve done", C_ActorInteraction_RetrieveStanding_Done,
         [&] { VM::mi_CombatFlags(vars) = kStandingRetrieve; }, 1,
         [&] {
             EXPECT_NE(effect->st_Placement.lType, 0u) << "framed on his item";
             EXPECT_FALSE(Flags() & kStandingRetrieve);
         }},
        {"standing retrieve done by a guard", C_ActorInteraction_RetrieveStanding_Done,
         [&] {
             VM::mi_CombatFlags(vars) = kStandingRetrieve;
             VM::mi_SpecialFlags(vars) = 0x80000;
         },
         0, [&] { EXPECT_TRUE(Flags() & kStandingRetrieve); }},
        {"retrieve done, no bone effect", C_ActorInteraction_Retrieve_Done,
         [&] {
             VM::mi_CombatFlags(vars) = kGroundRetrieve;
             VM::mf_DissolveDeath(vars) = 0.5f;
         },
         1,
         [&] {
             EXPECT_EQ(effect->st_Placement.lType, 0u);
             EXPECT_FALSE(Flags() & kGroundRetrieve);
         }},
        {"retrieve end on the ground", C_ActorInteraction_Retrieve_End,
         [&] {
             VM::mi_CombatFlags(vars) = kGroundRetrieve;
             VM::mi_Life(vars) = 3;
             // Action 84 is accepted for a ground retrieve, hence no "ERROR: NOT" trace. The next
             // case keeps action 0 from the reset and gets one, yet still answers 1: the wrong
             // action is reported, not refused.
             AI_EvalFunc_ACTActionSet_C(soldier, 84);
         },
         1,
         [&] {
             EXPECT_EQ(VM::mi_Life(vars), 0);
             EXPECT_FLOAT_EQ(Drained(), 3.0f);
             EXPECT_EQ(Traces("ERROR: NOT"), 0);
         }},
        {"retrieve end standing, in the wrong action", C_ActorInteraction_Retrieve_End,
         [&] {
             VM::mi_CombatFlags(vars) = kGroundRetrieve | kStandingRetrieve;
             VM::mi_Life(vars) = 3;
         },
         1, [&] { EXPECT_EQ(Traces("ERROR: NOT a Retrieve Standing Action"), 1); }},
        {"retrieve end of a guard", C_ActorInteraction_Retrieve_End,
         [&] {
             VM::mi_CombatFlags(vars) = kGroundRetrieve;
             VM::mi_SpecialFlags(vars) = 0x80000;
             VM::mi_Life(vars) = 3;
         },
         1,
         [&] {
             // A guard also answers 1, but keeps his life and leaves the rewind time at 0, so the
             // answer alone doesn't tell whether he died.
             EXPECT_EQ(VM::mi_Life(vars), 3);
             EXPECT_EQ(Drained(), 0.0f);
         }},
        {"retrieve end off the ground retrieve", C_ActorInteraction_Retrieve_End, [] {}, 0, [] {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one soldier, so what they change is put back here. mi_BlocksInRow,
        // mi_Life and mf_AttackDelay are not in this list: a case that checks one of them has to
        // set it first, and a new field used in the table needs a line here or the same care.
        VM::mi_CombatFlags(vars) = 0;
        VM::mi_SpecialState(vars) = 0;
        VM::mi_SpecialFlags(vars) = 0;
        VM::mi_ComboState(vars) = 0;
        VM::mi_CombatModeBase(vars) = 0;
        VM::mi_BehaviourKind(vars) = 0;
        VM::mi_Slowed(vars) = 0;
        VM::mi_SlowCount(vars) = 0;
        VM::mi_BoneEffect(vars) = 0;
        VM::mi_HurtDirection(vars) = 0;
        VM::mf_DissolveDeath(vars) = 0.0f;
        VM::mf_DieWith88(vars) = 0.0f;
        VM::mf_Action88Start(vars) = 0.0f;
        SlotsSpawner::mi_Capacity(Vars(creator)) = 3;
        SlotsCamera::CombatReevaluate(Vars(camera)) = 0;
        SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)) = 0.0f;
        // Undoes the height of 1.5 from the retrieve request case; otherwise the hero would stay
        // raised for the cases after it.
        Place(hero, {10.0f, 8.0f, 0.0f});
        AI_EvalFunc_ACTActionSet_C(soldier, 0);
        World->l_NbReports = 0;
        *effect = {};
        // Traces are cleared after the reset and before set, so the counts in check cover this
        // case alone.
        ResetTraces();
        c.set();
        EXPECT_EQ(Interact(c.type), c.answer);
        c.check();
    }
}

} // namespace
