// The soldier's melee decision track: the approach order it posts itself
// when it cannot strike (by distance and layout row), and the frames in
// which it decides nothing (fights paused, no life left, not present);
// defending and guarding, which tell the combat manager it may defend.
#include <gtest/gtest.h>

#include "GlobalLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "logic/combat/VellManDecisions.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;

class SoldierDecisions : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        zone = Zoned({0.0f, 0.0f, 0.0f}, {});
        Fresh();
    }
    // A new soldier in play, present and alive, with the hero as its target (its order queue empty), free to
    // engage him (within its engage distance, its height inside its zone band) but out of its blocking reach.
    void Fresh() {
        soldier = Soldier({20.0f, 10.0f, 0.0f});
        vars = Vars(soldier);
        VM::mi_PresenceState(vars) = 2;
        VM::mi_Life(vars) = 5;
        VM::mo_Target(vars) = AIModel_Ref(hero);
        VM::mf_EngageDistance(vars) = 100.0f;
        VM::mo_ZoneReference(vars) = AIModel_Ref(zone);
        VM::mf_HeightBelow(vars) = -1.0f;
        VM::mf_HeightAbove(vars) = 1.0f;
        VM::mf_TargetDistance(vars) = 1.0f;
    }
    // Its block test answers yes (the target inside its reach) or no.
    void BlockPossible(bool possible) { VM::mf_AttackReach(vars) = possible ? 5.0f : 0.0f; }
    static AIModel_tdst_Stub &Stub(const char *name) { return *AIModel_FindStub(name); }
    void Run(int (*track)() = VellMan_MeleeDecisionTrack) {
        ContextScope scope(soldier);
        track();
    }
    bool OrderedApproach() const {
        return (VM::mi_BehaviourFlags(vars) & 0x40) != 0 && VM::mo_OrderTarget(vars) == AIModel_Ref(hero);
    }
    OBJ_tdst_GameObject *soldier = nullptr, *zone = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(SoldierDecisions, AnApproachOrderBeyondSixOrTenWithoutALayoutRow) {
    struct Case {
        int32_t row;
        float distance;
        bool ordered;
    } const cases[] = {
        {0, 5.9f, false}, {0, 6.1f, true}, {-1, 6.1f, false}, {-1, 9.9f, false}, {-1, 10.1f, true},
    };
    for (const Case &c : cases) {
        Fresh();
        VM::mi_LayoutRow(vars) = c.row;
        VM::mf_Distance(vars) = c.distance;
        Run();
        EXPECT_EQ(OrderedApproach(), c.ordered) << "row " << c.row << " distance " << c.distance;
    }

    // Near, yet unable to engage: the order goes out all the same; a soldier that can block never orders.
    Fresh();
    VM::mi_LayoutRow(vars) = 0;
    VM::mf_Distance(vars) = 2.0f;
    VM::mf_HeightAbove(vars) = -0.5f; // out of its zone band: it may not engage
    Run();
    EXPECT_TRUE(OrderedApproach());
    EXPECT_EQ(VM::mi_NoBlockMark(vars), 1);
    Fresh();
    VM::mi_LayoutRow(vars) = 0;
    VM::mf_Distance(vars) = 2.0f;
    BlockPossible(true);
    Run();
    EXPECT_FALSE(OrderedApproach());
}

TEST_F(SoldierDecisions, ASoldierFreeToEngageTauntsOrTakesTheHerosOrderBeforeAnyApproach) {
    AIModel_tdst_Stub &keepOut = Stub("CombatMgr_fn_bMustKeepOut");
    keepOut.i_Answer = 0;
    VM::mi_LayoutRow(vars) = 0;
    VM::mf_Distance(vars) = 20.0f;
    VM::mf_Action41Chance(vars) = 0.0f;
    const uint32_t layouts = Stub("VellMan_fn_GoToLayoutPosition").ul_Calls;
    Run();
    EXPECT_FALSE(OrderedApproach()) << "the frame ends with the hero's order";
    EXPECT_EQ(Stub("VellMan_fn_GoToLayoutPosition").ul_Calls, layouts);
    EXPECT_EQ(Stub("VellEnemy_fn_FindBlocker").ul_Calls, 1u) << "the way is checked first";

    Fresh();
    VM::mf_Distance(vars) = 20.0f;
    VM::mf_Action41Chance(vars) = 100.0f;
    ResetTraces();
    Run();
    EXPECT_EQ(Traces("AI Error: No taunt registered (action 41)"), 1) << "a sure taunt with none registered";
    EXPECT_FALSE(OrderedApproach());
}

TEST_F(SoldierDecisions, NothingIsDecidedWhilePausedDeadOrAbsent) {
    struct Case {
        const char *what;
        int32_t pause, life, presence;
    } const cases[] = {{"paused", 1, 5, 2}, {"no life left", 0, 0, 2}, {"not present", 0, 5, 1}};
    for (const Case &c : cases) {
        Fresh();
        VM::mi_LayoutRow(vars) = 0;
        VM::mf_Distance(vars) = 20.0f;
        SlotsGlobal::mi_CinematicCount(Vars(global)) = c.pause;
        VM::mi_Life(vars) = c.life;
        VM::mi_PresenceState(vars) = c.presence;
        const uint32_t paths = Stub("VellMan_fn_FollowPath").ul_Calls;
        Run();
        EXPECT_FALSE(OrderedApproach()) << c.what;
        EXPECT_EQ(VM::mi_OrderCount(vars), 0) << c.what;
        EXPECT_EQ(Stub("VellMan_fn_FollowPath").ul_Calls, paths) << c.what << ": not even the path step";
    }
    SlotsGlobal::mi_CinematicCount(Vars(global)) = 0;
    VM::mi_Life(vars) = 5;
    VM::mi_PresenceState(vars) = 2;
    Run();
    EXPECT_TRUE(OrderedApproach()) << "the soldier back in play orders itself";
}

TEST_F(SoldierDecisions, DefendingAndGuardingMarkTheSoldierReadyOnlyWhenItMayBlock) {
    struct Case {
        const char *what;
        int32_t canBlock, noBlockMark, flags;
        bool target, ready;
    } const cases[] = {
        {"may block", 1, 0, 0x1000, true, true},      {"cannot block", 0, 0, 0x1000, true, false},
        {"marked unable", 1, 1, 0x1000, true, false}, {"no block flag", 1, 0, 0, true, false},
        {"no target", 1, 0, 0x1000, false, false},
    };
    for (int (*track)() : {VellMan_GuardingTrack, VellMan_DefendingTrack})
        for (const Case &c : cases) {
            Fresh();
            BlockPossible(c.canBlock);
            VM::mi_NoBlockMark(vars) = c.noBlockMark;
            VM::mi_BehaviourFlags(vars) = c.flags;
            if (!c.target) VM::mo_Target(vars) = 0;
            const uint32_t marks = Stub("CombatMgr_fn_SetDefendReady").ul_Calls;
            Run(track);
            EXPECT_EQ(Stub("CombatMgr_fn_SetDefendReady").ul_Calls - marks, c.ready ? 1u : 0u) << c.what;
            EXPECT_EQ(VM::mi_BehaviourDone(vars), 1) << c.what;
        }

    // Defending under a class that keeps its action holds the behaviour while the action runs.
    Fresh();
    VM::mi_WaveComboByte(vars) = 0x02;
    Run(VellMan_DefendingTrack);
    EXPECT_EQ(VM::mi_BehaviourDone(vars), AI_EvalFunc_ACTActionFinished_C(soldier) ? 1 : 0);
}

} // namespace
