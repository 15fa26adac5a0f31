// The soldier's engage track: nothing while it plays actions 4 or 5, is
// busy or fights are paused; nothing more than its idle action while the
// combat manager is busy; otherwise readied for the fight against the ordered target (weapons,
// attached once and marked for the frame update's fight step, mode 2, home forgotten for a new
// target) with its behaviour track handed to the melee decisions; put on the
// transient track by an order, it leaves that track once it has handed over.
#include <gtest/gtest.h>

#include "CombatMgrLayout.h"
#include "GlobalLayout.h"
#include "VellManLayout.h"
#include "logic/combat/VellManActionTracks.h"
#include "logic/combat/VellManDecisions.h"
#include "logic/combat/VellManEngage.h"
#include "logic/shared/AIModel.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;

class SoldierEngage : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        melee = BindFunction(VellMan_C_MeleeDecisionKey, [] { return 1000; });
        soldier = Soldier({10.0f, 10.0f, 0.0f});
        vars = Vars(soldier);
        VM::mo_OrderTarget(vars) = AIModel_Ref(hero);
        VM::mv_HomePosition(vars) = {4.0f, 4.0f, 0.0f};
    }
    void Run() {
        ContextScope scope(soldier);
        VellMan_Engage();
    }
    bool Engaged() const { return vars->apst_TrackFunction[2] == melee; }
    AI_tdst_Function *melee = nullptr;
    OBJ_tdst_GameObject *soldier = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(SoldierEngage, NothingWhileItPlaysFourOrFiveIsBusyOrFightsArePaused) {
    struct Case {
        const char *what;
        int32_t action, busy, pause;
    } const cases[] = {{"action 5", 5, 0, 0}, {"action 4", 4, 0, 0}, {"busy", 0, 1, 0}, {"paused", 0, 0, 1}};
    for (const Case &c : cases) {
        VM::mi_RequestedAction(vars) = c.action;
        VM::mi_Busy(vars) = c.busy;
        SlotsGlobal::mi_CinematicCount(Vars(global)) = c.pause;
        Run();
        EXPECT_FALSE(Engaged()) << c.what;
        EXPECT_EQ(VM::mi_WeaponsAttached(vars), 0) << c.what;
        EXPECT_EQ(VM::mi_WeaponsReady(vars), 0) << c.what;
    }
}

TEST_F(SoldierEngage, WithTheCombatManagerBusyItIsNotReadied) {
    SlotsCombatMgr::mi_FrameOf8(Vars(combatManager)) = 1;
    Run();
    EXPECT_FALSE(Engaged());
    EXPECT_EQ(VM::mi_WeaponsAttached(vars), 0);
}

TEST_F(SoldierEngage, ReadiedForTheOrderedTargetItHandsOverToTheMeleeDecisions) {
    Place(hero, {13.0f, 14.0f, 0.0f});
    VM::mv_Position(vars) = {10.0f, 10.0f, 0.0f};
    Run();
    EXPECT_TRUE(Engaged());
    EXPECT_EQ(VM::mi_WeaponsAttached(vars), 1);
    EXPECT_EQ(VM::mi_WeaponsReady(vars), 1) << "marked attached: the frame update's fight step runs";
    EXPECT_EQ(VM::mi_Mode(vars), 2) << "engaged";
    EXPECT_EQ(VM::mv_HomePosition(vars).x, 0.0f) << "a new target: its home forgotten";
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_Target(vars)), hero) << "its target vectors taken against the ordered target";
    EXPECT_FLOAT_EQ(VM::mv_ToTarget(vars).x, 3.0f);
    EXPECT_FLOAT_EQ(VM::mv_ToTarget(vars).y, 4.0f);

    vars->apst_TrackFunction[2] = nullptr;
    VM::mo_Target(vars) = AIModel_Ref(hero);
    VM::mv_HomePosition(vars) = {4.0f, 4.0f, 0.0f};
    Run();
    EXPECT_TRUE(Engaged());
    EXPECT_EQ(VM::mv_HomePosition(vars).x, 4.0f) << "the same target: its home kept";

    vars->apst_TrackFunction[2] = nullptr;
    VM::mo_OrderTarget(vars) = 0;
    Run();
    EXPECT_FALSE(Engaged()) << "no ordered target";
}

// An order puts the engage track on the transient track (4). Left there, it
// would engage the soldier anew whenever the manager is free, marking the
// action he plays replaceable, so a combo would give way to his next choice.
TEST_F(SoldierEngage, OnceEngagedItLeavesTheTransientTrackAnOrderPutItOn) {
    AI_tdst_Function *engage = BindFunction(VellMan_C_EngageTrackKey, [] { return VellMan_Engage(); });
    AI_tdst_Function *other = BindFunction(VellMan_C_ReplaceableTrackKey, [] { return 1000; });
    struct Case {
        const char *what;
        AI_tdst_Function *transient;
        bool busy;
        AI_tdst_Function *after;
    } const cases[] = {{"engaged from the transient track", engage, false, nullptr},
                       {"the manager busy: not engaged yet, it stays", engage, true, engage},
                       {"engaged from the behaviour track: another transient track stays", other, false, other}};
    for (const Case &c : cases) {
        vars->apst_TrackFunction[2] = nullptr;
        vars->apst_TrackFunction[4] = c.transient;
        VM::mi_WeaponsReady(vars) = 0;
        SlotsCombatMgr::mi_FrameOf8(Vars(combatManager)) = c.busy ? 1 : 0;
        Run();
        EXPECT_EQ(Engaged(), !c.busy) << c.what;
        EXPECT_EQ(vars->apst_TrackFunction[4], c.after) << c.what;
    }
}

// A soldier whose weapons were attached for the fight before (an earlier order) has them left as they are.
TEST_F(SoldierEngage, ItsWeaponsAreAttachedOnlyOnce) {
    VM::mi_WeaponsReady(vars) = 1;
    Run();
    EXPECT_TRUE(Engaged());
    EXPECT_EQ(VM::mi_WeaponsAttached(vars), 0) << "not attached again";
}

} // namespace
