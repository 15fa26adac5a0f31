// The soldier's small reactions: the spawn reset's death action by its
// dissolving death, the stun's slowdown and its rewind cost outside a fight
// only, and being carried by the companion on her head entry and put down.
#include <gtest/gtest.h>

#include "CombatMgrLayout.h"
#include "TaliseLayout.h"
#include "VCR_ManagerLayout.h"
#include "VellManLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIhierarchy.h"
#include "logic/combat/VellManReactions.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;

class SoldierReactions : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        soldier = Soldier({10.0f, 10.0f, 0.0f});
        vars = Vars(soldier);
        rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
    }
    static AIModel_tdst_Stub &Stub(const char *name) { return *AIModel_FindStub(name); }
    float Drained() const { return SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)); }
    OBJ_tdst_GameObject *soldier = nullptr, *rewind = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(SoldierReactions, TheSpawnResetDiesByItsDissolvingDeathOrTheOrdinaryOne) {
    struct Case {
        float dissolve;
        int32_t action;
        uint32_t effects;
    } const cases[] = {{0.5f, 95, 1u}, {0.0f, 87, 0u}};
    for (const Case &c : cases) {
        AIModel_ResetStubs();
        VM::mi_Life(vars) = 4;
        VM::mi_ReservePoints(vars) = 2;
        VM::mf_DieWith88(vars) = 1.0f;
        VM::mf_DissolveDeath(vars) = c.dissolve;
        VellMan_fn_ResetOnSpawn(soldier);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), c.action);
        EXPECT_EQ(Stub("Enemy_fn_StartDeathEffects").ul_Calls, c.effects);
        EXPECT_EQ(VM::mi_Life(vars), 0);
        EXPECT_EQ(VM::mi_ReservePoints(vars), 0);
        EXPECT_EQ(VM::mf_DieWith88(vars), 0.0f);
        EXPECT_EQ(Stub("VellEnemy_fn_Reset").ul_Calls, 1u);
    }
    EXPECT_FLOAT_EQ(Drained(), 0.3f) << "outside a fight";
}

TEST_F(SoldierReactions, AStunSlowsTheSoldierAndDrainsTheRewindOnlyOutsideAFight) {
    SlotsCombatMgr::mi_FightState(Vars(combatManager)) = 1;
    VellMan_fn_Stun(soldier, 0.1f);
    EXPECT_EQ(Drained(), 0.0f) << "in a fight";
    EXPECT_EQ(VM::mi_Slowed(vars), 1);
    EXPECT_FLOAT_EQ(Stub("Enemy_fn_AppendBlend").f_LastFloat, 0.1f) << "the 0.1 s tail last";
    EXPECT_EQ(Stub("Enemy_fn_AppendBlend").ul_Calls, 2u) << "the stun's length (here none) and the tail";
    EXPECT_EQ(Stub("Enemy_fn_StopAndIdle").ul_Calls, 1u);

    SlotsCombatMgr::mi_FightState(Vars(combatManager)) = 0;
    VellMan_fn_Stun(soldier, 2.0f);
    EXPECT_FLOAT_EQ(Drained(), 0.5f);
}

TEST_F(SoldierReactions, CarriedOnTheCompanionsHeadEntryAndPutDown) {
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
