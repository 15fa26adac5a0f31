// The soldier's pursuit track on the arena's grid: nothing while fights are
// paused, it is held, not present or the combat manager is busy; without a
// target it takes the combat manager's nearest one within its engage radius
// and height band; on its way it follows its path, walks and plans again when
// its path ends away from its place; at the end it takes the fight in its
// layout place, or plans again, whether or not its target was left alone.
#include <gtest/gtest.h>

#include <cmath>

#include "CombatActorLayout.h"
#include "CombatMgrLayout.h"
#include "GlobalLayout.h"
#include "VellManLayout.h"
#include "ai/AItime.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManPursue.h"
#include "logic/shared/AIModel.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;
using Vec = MATH_tdst_Vector;

class SoldierPursue : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        MakeGrid();
        GameTime = 20.0f;
        soldier = Soldier({10.5f, 10.5f, 0.0f});
        vars = Vars(soldier);
        VM::mv_Position(vars) = {10.5f, 10.5f, 0.0f};
        VM::mi_PresenceState(vars) = 2;
        VM::mo_Target(vars) = AIModel_Ref(hero);
        Place(hero, {30.5f, 10.5f, 0.0f});
    }
    void Run() {
        ContextScope scope(soldier);
        VellMan_Pursue();
    }
    // A path of one point at the destination, or none when the soldier stands at it.
    void Heading(const Vec &destination, int32_t index) {
        VM::mv_OrderPoint(vars) = destination;
        VM::mv_Path(vars, 0) = destination;
        VM::mi_PathIndex(vars) = index;
    }
    int32_t Orders() const { return VM::mi_OrderCount(vars); }
    // The hero among the combat manager's targets; the soldier's band round the zone reference at the floor.
    void HeroIsATarget() {
        int32_t added = 0;
        CombatMgr_fn_bAddActor(combatManager, &added, 2, hero);
        ASSERT_EQ(SlotsCombatMgr::mt_Targets(Vars(combatManager), 0), AIModel_Ref(hero));
        OBJ_tdst_GameObject *floor = Enemy({10.5f, 12.5f, 0.0f});
        VM::mo_ZoneReference(vars) = AIModel_Ref(floor);
        VM::mf_ZoneLow(vars) = -1.0f;
        VM::mf_ZoneHigh(vars) = 4.0f;
    }
    OBJ_tdst_GameObject *soldier = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(SoldierPursue, NothingWhilePausedHeldAbsentOrWithTheManagerBusy) {
    struct Case {
        const char *what;
        int32_t pause, hold, presence, busy;
    } const cases[] = {
        {"paused", 1, 0, 2, 0},
        {"held", 0, 1, 2, 0},
        {"appearing", 0, 0, 4, 0},
        {"the combat manager busy", 0, 0, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Heading({20.5f, 10.5f, 0.0f}, 0);
        VM::mi_OnPath(vars) = 0;
        SlotsGlobal::mi_CinematicCount(Vars(global)) = c.pause;
        VM::mi_EventHold(vars) = c.hold;
        VM::mi_PresenceState(vars) = c.presence;
        SlotsCombatMgr::mi_FrameOf8(Vars(combatManager)) = c.busy;
        Run();
        EXPECT_EQ(VM::mi_OnPath(vars), 0) << "not following";
        EXPECT_EQ(Orders(), 0);
    }
}

TEST_F(SoldierPursue, OnItsWayItFollowsThePath) {
    VM::mv_LayoutPosition(vars) = {20.5f, 10.5f, 0.0f};
    Heading({20.5f, 10.5f, 0.0f}, 0);
    Run();
    EXPECT_EQ(VM::mi_OnPath(vars), 1);
    EXPECT_FLOAT_EQ(VM::mv_FacePoint(vars).x, 20.5f) << "aiming at its point";
    EXPECT_EQ(VM::mi_PathIndex(vars), 0);
    EXPECT_EQ(Orders(), 0);
}

TEST_F(SoldierPursue, InItsLayoutPlaceItOrdersItselfIntoTheFight) {
    Heading({10.5f, 10.5f, 0.0f}, -1);
    VM::mv_LayoutPosition(vars) = {10.5f, 11.01f, 0.0f};
    Run();
    EXPECT_EQ(Orders(), 0) << "0.51 from its place";

    VM::mv_LayoutPosition(vars) = {10.5f, 11.0f, 0.0f};
    Heading({10.5f, 10.5f, 0.0f}, -1);
    Run();
    EXPECT_EQ(Orders(), 0) << "0.5 from its place: the order taken at once";
    const AI_tdst_Message &current = SlotsCombatActor::mm_CurrentOrder(vars);
    EXPECT_EQ(current.i_Id, 2048);
    EXPECT_EQ(current.i_Int1, 2) << "the fight order";
    EXPECT_EQ(current.st_Second.ul_Word, AIModel_Ref(hero));

    VM::mo_Target(vars) = 0;
    SlotsCombatActor::mm_CurrentOrder(vars) = {};
    Heading({10.5f, 10.5f, 0.0f}, -1);
    Run();
    EXPECT_EQ(Orders(), 0) << "without a target there is no fight to order";
    EXPECT_EQ(SlotsCombatActor::mm_CurrentOrder(vars).i_Id, 0);
}

// Away from its layout place at its path's end, the soldier plans its way again: to its order point without a
// target, else to its layout place, also when its target was left alone (not attacked) for more than 2 s and may
// be attacked now. Standing there instead would leave it short of the place it strikes from.
TEST_F(SoldierPursue, AtItsPathsEndAwayFromItsPlaceItPlansAgainEvenWhenItsTargetWasLeftAlone) {
    VM::mo_Target(vars) = 0;
    Heading({20.5f, 10.5f, 0.0f}, -1);
    VM::mv_Path(vars, 0) = {};
    Run();
    EXPECT_GE(VM::mi_PathIndex(vars), 0) << "without a target, a new plan";
    EXPECT_FLOAT_EQ(VM::mv_Path(vars, 0).x, 20.5f) << "to its order point";

    HeroIsATarget();
    Place(companion, {30.5f, 14.5f, 0.0f});
    struct Case {
        const char *what;
        bool hero;
        float since;
    } const cases[] = {
        {"attacked a second ago", true, 1.0f},
        {"attacked 2 s ago", true, 2.0f},
        {"left alone 2.5 s", true, 2.5f},
        {"not a target of its layout", false, 2.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_tdst_GameObject *target = c.hero ? hero : companion;
        VM::mo_Target(vars) = AIModel_Ref(target);
        CombatMgr_fn_StampTargetAttacked(combatManager, AIModel_Ref(target));
        GameTime += c.since;
        VM::mv_LayoutPosition(vars) = {30.5f, 12.5f, 0.0f};
        VM::mf_NoActionSince(vars) = 0.0f;
        Heading({20.5f, 10.5f, 0.0f}, -1);
        Run();
        EXPECT_GE(VM::mi_PathIndex(vars), 0) << "a new plan";
        EXPECT_FLOAT_EQ(VM::mv_Path(vars, 0).x, 30.5f) << "to its layout place";
        EXPECT_FLOAT_EQ(VM::mv_Path(vars, 0).y, 12.5f);
        EXPECT_EQ(VM::mf_NoActionSince(vars), 0.0f) << "no chooser's wait";
        EXPECT_EQ(Orders(), 0);
    }
}

TEST_F(SoldierPursue, WithoutATargetItTakesTheNearestWithinItsEngageRadiusAndBandAndHeadsForIt) {
    struct Case {
        const char *what;
        float radius, heroHeight;
        bool taken;
    } const cases[] = {
        {"20 away, within 25", 25.0f, 0.0f, true},
        {"beyond 15", 15.0f, 0.0f, false},
        {"above the band", 25.0f, 4.5f, false},
        {"below the band", 25.0f, -1.5f, false},
    };
    HeroIsATarget();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VM::mo_Target(vars) = 0;
        Heading({10.5f, 10.5f, 0.0f}, -1);
        VM::mf_EngageRadius(vars) = c.radius;
        Place(hero, {30.5f, 10.5f, c.heroHeight});
        Run();
        EXPECT_EQ(VM::mo_Target(vars), c.taken ? AIModel_Ref(hero) : 0u);
        if (!c.taken) continue;
        ASSERT_GE(VM::mi_PathIndex(vars), 0) << "a way planned";
        EXPECT_NEAR(VM::mv_Path(vars, 0).x, 30.5f, 0.5f) << "to him, without a layout place yet";
        EXPECT_NEAR(VM::mv_Path(vars, 0).y, 10.5f, 0.5f);
    }
    VM::mo_Target(vars) = 0;
    VM::mi_EventHold(vars) = 1;
    Run();
    EXPECT_EQ(VM::mo_Target(vars), 0u) << "held";
}

TEST_F(SoldierPursue, OnItsWayToATargetItWalksAndPlansAgainWhenItsPathEndsAwayFromItsPlace) {
    VellMan_fn_RegisterActions(soldier);
    VM::mv_LayoutPosition(vars) = {20.5f, 11.0f, 0.0f};
    Heading({20.5f, 10.5f, 0.0f}, 0);
    Run();
    EXPECT_EQ(VM::mi_PathIndex(vars), 0) << "within 1 of its place: the same way";
    EXPECT_FLOAT_EQ(VM::mv_Path(vars, 0).y, 10.5f);
    const int32_t walk = VM::mi_RequestedAction(vars) & 0xffff;
    EXPECT_TRUE(walk == 3 || walk == 94) << "walking (3, or 94 to a point): " << walk;

    VM::mv_LayoutPosition(vars) = {20.5f, 14.5f, 0.0f};
    Heading({20.5f, 10.5f, 0.0f}, 0);
    Run();
    ASSERT_GE(VM::mi_PathIndex(vars), 0);
    EXPECT_NEAR(VM::mv_Path(vars, 0).y, 14.5f, 0.5f) << "4 from its place: planned again to it";

    VM::mo_Target(vars) = 0;
    VM::mi_RequestedAction(vars) = -1;
    Heading({20.5f, 10.5f, 0.0f}, 0);
    Run();
    EXPECT_EQ(VM::mi_RequestedAction(vars), -1) << "without a target it only follows its path";
    EXPECT_FLOAT_EQ(VM::mv_Path(vars, 0).y, 10.5f);
}

} // namespace
