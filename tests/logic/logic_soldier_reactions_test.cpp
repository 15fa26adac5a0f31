// The soldier's small reactions: the spawn reset's death action by its
// dissolving death, the stun's slowdown, its rewind cost outside a fight
// only and the carried pelvis's modifier, the release of the pelvis, and
// being carried by the companion on her head entry and put down.
#include <gtest/gtest.h>

#include "CombatMgrLayout.h"
#include "TaliseLayout.h"
#include "VCR_ManagerLayout.h"
#include "VellManLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIhierarchy.h"
#include "logic/combat/VellManReactions.h"
#include "logic/combat/VellManTime.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/effect_holder.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;

// Each test gets a fresh arena, a soldier at (10, 10, 0) and that soldier's variables. The tests
// set fields, call one reaction and read back fields, action, effect state and time-factor stack.
// The rewind manager is fetched as well, because what a reaction costs is visible only in that
// object's lock-out time.
class SoldierReactions : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        soldier = Soldier({10.0f, 10.0f, 0.0f});
        vars = Vars(soldier);
        rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
    }
    static AIModel_tdst_Stub &Stub(const char *name) { return *AIModel_FindStub(name); }
    // The result is the absolute lock-out time, not a difference. It can be read as the amount
    // drained because the stun test first finds it at 0.
    float Drained() const { return SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)); }
    OBJ_tdst_GameObject *soldier = nullptr, *rewind = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

// The death effects dissolve the bones of a soldier with a bone effect: its pelvis's type-28 modifier starts.
TEST_F(SoldierReactions, TheSpawnResetDiesByItsDissolvingDeathOrTheOrdinaryOne) {
    OBJ_tdst_GameObject *pelvis = PlacedObject(0, {});
    VM::mo_Pelvis(vars) = AIModel_Ref(pelvis);
    MDF_tdst_EffectDissolve &effect = GiveObjectEffect(pelvis)->st_Dissolve;
    VM::mi_BoneEffect(vars) = 1;
    // A dissolve value above 0 selects action 95 and starts the pelvis's effect (state 1). A value
    // of 0 selects action 87 and leaves the effect at state 0.
    struct Case {
        float dissolve;
        int32_t action;
        uint32_t state;
    } const cases[] = {{0.5f, 95, 1u}, {0.0f, 87, 0u}};
    for (const Case &c : cases) {
        AIModel_ResetStubs();
        // The first case leaves the state at 1, so without this the second case could not show
        // that an ordinary death leaves the effect alone.
        effect.ul_State = 0;
        // Life, reserve points and the 88 flag start nonzero, so the zeros checked below must have
        // been written by the reset.
        VM::mi_Life(vars) = 4;
        VM::mi_ReservePoints(vars) = 2;
        VM::mf_DieWith88(vars) = 1.0f;
        VM::mf_DissolveDeath(vars) = c.dissolve;
        VM::mi_SpecialState(vars) = 0;
        VellMan_fn_ResetOnSpawn(soldier);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), c.action);
        EXPECT_EQ(effect.ul_State, c.state) << "the death effects dissolve the bones";
        EXPECT_EQ(VM::mi_Life(vars), 0);
        EXPECT_EQ(VM::mi_ReservePoints(vars), 0);
        EXPECT_EQ(VM::mf_DieWith88(vars), 0.0f);
        EXPECT_EQ(VM::mi_SpecialState(vars), 6) << "then the reset: it dies";
    }
    // Read once after both cases, this checks the final lock-out time and not the share of each
    // reset.
    EXPECT_FLOAT_EQ(Drained(), 0.3f) << "outside a fight";
}

// The stun replaces the soldier's time-factor stack: the idle entry (0.1 s at 1), the stun's length less 0.2 s
// and a 0.1 s tail, both at 0.1.
TEST_F(SoldierReactions, AStunSlowsTheSoldierAndDrainsTheRewindOnlyOutsideAFight) {
    struct Entry {
        float duration, factor;
    };
    // The array reference fixes the list at three entries, matching the count asserted first. That
    // ASSERT leaves only the lambda when it fails, so the test goes on to its later checks but no
    // entry past the count is read.
    auto expectStack = [this](const Entry (&want)[3], const char *what) {
        ASSERT_EQ(VM::mi_SlowCount(vars), 3) << what;
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(VM::mf_SlowDuration(vars, i), want[i].duration) << what << " entry " << i;
            EXPECT_FLOAT_EQ(VM::mf_SlowFactor(vars, i), want[i].factor) << what << " entry " << i;
        }
    };
    // This older entry makes the replacement visible: a stun that merely added its three entries
    // would give a count of 4.
    Enemy_fn_PushTimeFactor(soldier, 5.0f, 0.3f);
    SlotsCombatMgr::mi_FightState(Vars(combatManager)) = 1;
    // The length less the lead is 0.1 - 0.2 = -0.1, and the stack is expected to hold 0 for it,
    // never a negative duration.
    VellMan_fn_Stun(soldier, 0.1f);
    EXPECT_EQ(Drained(), 0.0f) << "in a fight";
    EXPECT_EQ(VM::mi_Slowed(vars), 1);
    expectStack({{0.1f, 1.0f}, {0.0f, 0.1f}, {0.1f, 0.1f}}, "a stun shorter than its lead: no length");

    SlotsCombatMgr::mi_FightState(Vars(combatManager)) = 0;
    // The pelvis is attached only for the second stun, so the glow state checked below can come
    // from that call alone.
    OBJ_tdst_GameObject *pelvis = PlacedObject(0, {});
    VM::mo_Pelvis(vars) = AIModel_Ref(pelvis);
    const MDF_tdst_EffectDissolve &effect = GiveObjectEffect(pelvis)->st_Dissolve;
    // Now the middle entry lasts 2.0 - 0.2 = 1.8 s. The count stays at 3 because this stun also
    // replaces the entries of the one before.
    VellMan_fn_Stun(soldier, 2.0f);
    EXPECT_FLOAT_EQ(Drained(), 0.5f);
    expectStack({{0.1f, 1.0f}, {1.8f, 0.1f}, {0.1f, 0.1f}}, "a 2 s stun");
    EXPECT_EQ(effect.ul_GlowState, 1u) << "the carried pelvis's modifier starts action 1";
}

// What the soldier carries is its pelvis: a release clears its bone range and stops and idles the soldier.
TEST_F(SoldierReactions, AReleaseLetsGoOfTheCarriedPelvisAndIdles) {
    VM::mi_BoneEffect(vars) = 1;
    VM::mf_BoneBase(vars) = 0.4f;
    OBJ_tdst_GameObject *pelvis = PlacedObject(0, {});
    MDF_tdst_ObjectEffectData *effect = GiveObjectEffect(pelvis);
    // Presetting 9 tells a parameter nobody wrote from one that was set to 0.
    for (int32_t number : {2, 3, 4}) MDF_ObjectEffect_ParamSet(effect, number, 9.0f);
    VellMan_fn_ReleaseCarried(soldier);
    EXPECT_EQ(MDF_ObjectEffect_ParamGet(effect, 4), 9.0f) << "nothing carried";

    VM::mo_Pelvis(vars) = AIModel_Ref(pelvis);
    // Two entries are pushed so that a count of 1 after the release proves both are gone and the
    // idle entry was put in their place.
    Enemy_fn_PushTimeFactor(soldier, 5.0f, 0.3f);
    Enemy_fn_PushTimeFactor(soldier, 2.0f, 0.5f);
    VellMan_fn_ReleaseCarried(soldier);
    // Only the first two parameters go to 0; the third of them, number 4, takes the bone base of
    // 0.4 set at the top.
    for (int32_t number : {2, 3}) EXPECT_EQ(MDF_ObjectEffect_ParamGet(effect, number), 0.0f) << number;
    EXPECT_FLOAT_EQ(MDF_ObjectEffect_ParamGet(effect, 4), 0.4f) << "the bone base";
    ASSERT_EQ(VM::mi_SlowCount(vars), 1) << "its time-factor stack: the idle entry alone";
    EXPECT_FLOAT_EQ(VM::mf_SlowDuration(vars, 0), 0.1f);
    EXPECT_FLOAT_EQ(VM::mf_SlowFactor(vars, 0), 1.0f);
}

// The carrying is a link in both directions: the soldier's father becomes the head object, and the
// companion's variables refer back to the soldier. Attaching must set both and detaching must
// clear both, or one side would still point at the other.
TEST_F(SoldierReactions, CarriedOnTheCompanionsHeadEntryAndPutDown) {
    // The object exists from the start, but the companion does not name it as her head entry yet.
    // The first attach must therefore change neither side of the link.
    OBJ_tdst_GameObject *head = PlacedObject(0, {0.0f, -2.0f, 1.6f});
    VellMan_fn_AttachToCompanion(soldier);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(soldier), nullptr) << "she has no head entry";
    EXPECT_EQ(SlotsTalise::mo_AttachedObject(Vars(companion)), 0u);

    SlotsTalise::mo_HeadEntry(Vars(companion)) = AIModel_Ref(head);
    VellMan_fn_AttachToCompanion(soldier);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(soldier), head);
    EXPECT_EQ(AIModel_ResolveRef(SlotsTalise::mo_AttachedObject(Vars(companion))), soldier);

    VellMan_fn_DetachFromCompanion(soldier);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(soldier), nullptr);
    EXPECT_EQ(SlotsTalise::mo_AttachedObject(Vars(companion)), 0u) << "her word 465 cleared";
}

} // namespace
