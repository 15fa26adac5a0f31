// The hero thrown back and knocked down, run as his track 2: the landing of
// each throw once its share has played, the fall over a ledge, the block,
// strike and get-up from the ground, the fall while going down, the push on
// the enemies and the splash of a move in water.
#include <gtest/gtest.h>

#include <cmath>

#include "Actor_ManagerLayout.h"
#include "CombatMgrLayout.h"
#include "GlobalLayout.h"
#include "VellManLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/WORld/WORstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLstruct.h"
#include "logic/combat/ActorManager.h"
#include "logic/hero/VantorKnocks.h"
#include "logic/hero/VantorRows.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"
#include "support/soldier_answers.h"

namespace hero_knocks_test {

using HV = SlotsVantor;

// Runs the procedures of a thrown or fallen hero on track 2, mostly one frame per case, and checks
// which action, entry number and procedure result. A case puts an animation at a chosen point with
// Play, installs the procedure at an entry with KnockBack or KnockedDown, supplies contacts with
// Report and buttons through the mask or Press, then calls Frame. Reports stay in the world until
// their count is zeroed, so a case that reports nothing has no ground under the hero.
constexpr uint32_t kMovementKey = 0xbb000013, kAirborneKey = 0xbb000016, kCombatKey = 0x057ccb4d;
constexpr uint32_t kSoldierKey = 0x320007af;

// Movement, airborne and combat are all bound to this one body, under different keys. The tests
// tell them apart by the function pointer left on track 2; the body itself changes nothing on the
// hero.
int OtherTrack() { return AIModel_C_TrackDone; }

class HeroKnocks : public HeroTestWorld {
protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        RealStep = 0.1f;
        // A clock well away from zero keeps a stamp of the present distinct from a cleared one,
        // which the press times and the splash test rely on.
        GameTime = 50.0f;
        WidenActionKit(640);
        ModelObject<SlotsCombatMgr>(AIModel_C_Key_CombatManager);
        actorManager = ModelObject<SlotsActor_Manager>(AIModel_C_Key_ActorManager);
        soldier = WordModel(SoldierBlockBytes());
        BindModel(kSoldierKey, soldier);
        movement = BindFunction(kMovementKey, OtherTrack);
        airborne = BindFunction(kAirborneKey, OtherTrack);
        combat = BindFunction(kCombatKey, OtherTrack);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        HV::mb_ControlsEnabled(Vars()) = 1;
        HV::mi_PadIndex(Vars()) = 0;
        HV::mi_BhvClass(Vars()) = 18;
        AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
        AIModel_ResetStubs();
    }
    void TearDown() override {
        // The button mask is global and outlives the fixture; left set, it would reach the next
        // test as a held button.
        INO_ButtonMask = {0x0, 0x0};
        World->l_NbReports = 0;
        HeroTestWorld::TearDown();
    }
    void Run(AI_tdpfn_Native native, uint32_t key, int32_t entry) {
        // The procedure picks up at the entry held in this variable, so it is written before the
        // frame runs. Installing the function again for each case also undoes a switch made by the
        // case before.
        HV::mi_BhvId(Vars()) = entry;
        Vars()->apst_TrackFunction[2] = BindFunction(key, native);
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    void KnockBack(int32_t entry) { Run(Vantor_bhv_KnockBack, Vantor_RowKey(401), entry); }
    void KnockedDown(int32_t entry) { Run(Vantor_bhv_KnockedDown, 0x330008d9, entry); }
    // The action playing at the item and frame, its one item a second long (60 frames).
    void Play(int32_t action, int item = 0, float frame = 0.0f, uint8_t flags = 0) {
        SetItemLength(action, 1.0f);
        SetItemFlags(action, flags);
        // The item and frame belong to the animation being played, so the action is set first and
        // they are placed after it. The finished flag is cleared last; a test that needs a
        // finished action must set it after Play.
        AI_EvalFunc_ACTActionSet_C(hero, action);
        HV::mi_CurrentAction(Vars()) = action;
        ANI_ObjectAnim(hero)->uc_CurrentItem = uint8_t(item);
        AI_EvalFunc_ANIPlayerFrameSet_C(hero, 0, frame, 0);
        SetActionFinished(false);
    }
    // A collision report of the hero of the kinds, its surface of the flags.
    void Report(uint32_t kinds, uint32_t surfaceFlags = 0) {
        // The count goes up here, before the material is chosen: the first report uses
        // materials[1], and the array of eight has room for seven reports with a surface. Without
        // surface flags the material pointer stays null. The row points into the fixture, so it
        // must not be used after the test ends.
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.ul_Flags = kinds;
        if (surfaceFlags) {
            materials[World->l_NbReports] = {};
            materials[World->l_NbReports].ul_Flags = surfaceFlags;
            row.pst_Material = &materials[World->l_NbReports];
        }
    }
    // This marks a button as pressed at the present moment. It is separate from INO_ButtonMask,
    // which the block test uses for a button held down.
    void Press(int32_t button) const { SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), button, 0) = GameTime; }
    void Unpress() const {
        for (int32_t button = 0; button < 6; ++button)
            SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), button, 0) = 0.0f;
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    OBJ_tdst_GameObject *Enemy(const MATH_tdst_Vector &at) {
        OBJ_tdst_GameObject *o = SolidActor(at, soldier, 0);
        Actor_Manager_AddActor(actorManager, 1, o);
        SetSoldierCombatMode(o, 0);
        return o;
    }

    COL_tdst_Material materials[8]{};
    OBJ_tdst_GameObject *actorManager = nullptr;
    AI_tdst_Model *soldier = nullptr;
    AI_tdst_Function *movement = nullptr, *airborne = nullptr, *combat = nullptr;
};

// An item lasts 60 frames, so frame 30 is half of item 1 and 45 three quarters. Frame 29 of item 1
// is just short, and frame 59 of item 0 shows that a late frame does not count before item 1.
// Throw 400 has no landing action of its own, yet its entry still advances to 1802.
TEST_F(HeroKnocks, aThrowLandsOnceItemOneHasPlayedItsShareOfTheFrames) {
    struct Case {
        const char *what;
        int32_t action, item;
        float frame;
        int32_t landing, entry;
    } cases[] = {
        {"409 lands with 410", 409, 1, 30.0f, 410, 1802},
        {"411 lands with 412", 411, 1, 30.0f, 412, 1802},
        {"413 lands with 414", 413, 1, 45.0f, 414, 1802},
        {"415 lands with 416", 415, 1, 30.0f, 416, 1802},
        {"another throw keeps its action", 400, 1, 30.0f, 400, 1802},
        {"short of the blow's share", 409, 1, 29.0f, 409, 1801},
        {"in item 0", 409, 0, 59.0f, 409, 1801},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HV::mf_HitStrength(Vars()) = 0.5f;
        Play(c.action, c.item, c.frame);
        KnockBack(1801);
        Report(64);
        Frame();
        World->l_NbReports = 0;
        EXPECT_EQ(Action(), c.landing);
        EXPECT_EQ(HV::mi_BhvId(Vars()), c.entry);
    }
}

TEST_F(HeroKnocks, aThrowOverALedgeFallsOnWithItsFallStartKept) {
    for (int32_t entry : {1801, 1802}) {
        SCOPED_TRACE(entry);
        HV::mf_HitStrength(Vars()) = 0.5f;
        Play(409, 1, 30.0f);
        // A height of 7 differs from the hero's own height of 0, so a fall that stamped its start
        // afresh would show. No ground is reported before the frame, and that absence is what
        // starts the fall.
        const MATH_tdst_Vector start{1.0f, 2.0f, 7.0f};
        HV::mv_FallStartPos(Vars()) = start;
        HV::mv_WantedDir(Vars()) = {0.0f, 1.0f, 0.0f};
        KnockBack(entry);
        Frame();
        EXPECT_EQ(Track2(), airborne);
        EXPECT_EQ(Action(), 59);
        EXPECT_EQ(HV::mv_FallStartPos(Vars()).z, 7.0f);
        EXPECT_EQ(HV::mv_WantedDir(Vars()).y, 0.0f);
    }
}

TEST_F(HeroKnocks, aLineCaughtOnTheGroundEndsTheThrowsWork) {
    EventLine(0x8, {-1.0f, 0.3f, 0.0f}, {1.0f, 0.3f, 0.0f}, {0.0f, -1.0f, 0.0f});
    for (int32_t entry : {1801, 1802}) {
        SCOPED_TRACE(entry);
        HV::mf_HitStrength(Vars()) = 0.5f;
        Play(409, 1, 30.0f);
        // With ground reported, the share played and the action finished, the landing and the
        // return to the stance are both due. Action 74 therefore proves that the catch comes first
        // and ends the work of that frame.
        SetActionFinished(true);
        KnockBack(entry);
        Report(64);
        Frame();
        World->l_NbReports = 0;
        EXPECT_EQ(Track2(), airborne) << "the catch's switch";
        EXPECT_EQ(Action(), 74) << "the catch, not the landing nor the stance";
    }
}

TEST_F(HeroKnocks, aLandedThrowReturnsToTheStanceWithTheSwordDrawnElseToMovement) {
    for (int32_t drawn : {1, 0}) {
        SCOPED_TRACE(drawn);
        HV::mb_WeaponDrawn(Vars()) = drawn;
        Play(410);
        KnockBack(1802);
        Report(64);
        Frame();
        EXPECT_EQ(HV::mi_BhvId(Vars()), 1802) << "the landing plays on";
        // The ground report from the first frame is still in place, so the finished flag is the
        // one condition that changes between the two frames.
        SetActionFinished(true);
        Frame();
        World->l_NbReports = 0;
        EXPECT_EQ(Track2(), drawn ? combat : movement);
        if (drawn) {
            EXPECT_EQ(Action(), 450);
        }
    }
}

TEST_F(HeroKnocks, theBlockButtonWhileLyingNeedsTheSwordShown) {
    struct Case {
        const char *what;
        int32_t shown, drawn;
        int32_t action, entry;
    } cases[] = {
        {"the sword not shown", 0, 0, 422, 1804},
        {"the sword drawn", 1, 1, 423, 1806},
        {"the sword shown, not drawn: through the draw's transition 441", 1, 0, 441, 1806},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HV::mb_SwordShown(Vars()) = c.shown;
        HV::mb_WeaponDrawn(Vars()) = c.drawn;
        Play(422);
        KnockedDown(1804);
        // Bit 5 is set in both words while the button is held. The release further down clears the
        // first word and leaves the second.
        INO_ButtonMask = {1u << 5, 1u << 5};
        Report(64);
        Frame();
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(HV::mi_BhvId(Vars()), c.entry);
        EXPECT_EQ(HV::mb_WeaponDrawn(Vars()), c.shown ? 1 : c.drawn) << "blocking draws the sword";
        if (c.entry != 1806 || !c.drawn) continue; // a transition holds the block until it has played
        INO_ButtonMask = {0, 1u << 5};
        Frame();
        World->l_NbReports = 0;
        EXPECT_EQ(Action(), 422) << "released";
        EXPECT_EQ(HV::mi_BhvId(Vars()), 1804);
    }
}

TEST_F(HeroKnocks, aStrikeFromTheGroundTakesTheBestTargetWithinReachIntoTheStance) {
    OBJ_tdst_GameObject *far = Enemy({0.0f, 5.0f, 0.0f});
    // This enemy is about 3.16 away, the root of 9 + 1, and slightly behind the hero, who faces
    // +y. It must still replace the current target, which stands straight ahead but 5 away.
    OBJ_tdst_GameObject *near = Enemy({-3.0f, -1.0f, 0.0f});
    HV::mo_CombatTarget(Vars()) = AIModel_Ref(far);
    HV::mb_WeaponDrawn(Vars()) = 1;
    // Set beforehand so that the strike can be seen to clear it.
    HV::mb_LockOn(Vars()) = 1;
    Play(422);
    KnockedDown(1804);
    Press(2);
    Report(64);
    Frame();
    EXPECT_EQ(Action(), 551);
    EXPECT_EQ(AIModel_ResolveRef(HV::mo_CombatTarget(Vars())), near);
    EXPECT_EQ(HV::mi_BhvClass(Vars()), 10);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1808);
    EXPECT_EQ(HV::mb_LockOn(Vars()), 0);
    EXPECT_EQ(Track2(), combat);
    EXPECT_TRUE(AI_EvalFunc_DYNFlagsGet_C(hero) & 0x40000000);
}

TEST_F(HeroKnocks, theJumpOrSwordButtonGetsTheHeroUp) {
    struct Case {
        const char *what;
        int32_t drawn, shown, button;
        int32_t action;
        bool stance;
    } cases[] = {
        {"button 0, the sword drawn", 1, 1, 0, 450, true},
        {"button 0, no sword: 421 through transition 80", 0, 0, 0, 80, false},
        {"button 2, no sword", 0, 0, 2, 80, false},
        {"button 2, the sword shown: the strike attempt through 441", 0, 1, 2, 441, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HV::mb_WeaponDrawn(Vars()) = c.drawn;
        HV::mb_SwordShown(Vars()) = c.shown;
        // The hero himself serves as a target here simply because his reference is not zero, which
        // makes the clearing visible.
        HV::mo_CombatTarget(Vars()) = AIModel_Ref(hero);
        Play(422);
        KnockedDown(1804);
        AI_tdst_Function *lying = Track2();
        // The press stamped by the previous case is still recent and would count as a second
        // button.
        Unpress();
        Press(c.button);
        Frame();
        EXPECT_EQ(Action(), c.action);
        // With the sword shown but not drawn, the draw's transition has to play first, so the hero
        // stays at his entry and the checks on leaving the ground do not apply.
        if (c.action == 441) {
            EXPECT_EQ(Track2(), lying) << "still lying";
            EXPECT_EQ(HV::mi_BhvId(Vars()), 1804);
            continue;
        }
        EXPECT_EQ(Track2(), c.stance ? combat : movement);
        EXPECT_EQ(HV::mo_CombatTarget(Vars()), 0u);
    }
}

// The frame limit is strict and belongs to action 419: 4.5 falls and 4.0 does not, while 418 at
// frame 10 stays. From item 1 on, missing ground is enough whatever the frame, as 418 at frame 0
// shows.
TEST_F(HeroKnocks, goingDownWithoutGroundFallsOnPastFrameFour) {
    struct Case {
        const char *what;
        int32_t action, item;
        float frame;
        bool falls;
    } cases[] = {
        {"419 past frame 4", 419, 0, 4.5f, true},
        {"419 at frame 4", 419, 0, 4.0f, false},
        {"another action past frame 4", 418, 0, 10.0f, false},
        {"item 1 without ground", 418, 1, 0.0f, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Play(c.action, c.item, c.frame);
        KnockedDown(1803);
        Frame();
        EXPECT_EQ(Track2() == airborne, c.falls);
        EXPECT_EQ(Action(), c.falls ? 399 : c.action);
    }
}

TEST_F(HeroKnocks, goingDownOntoGroundLiesDownAtItemOne) {
    Play(419, 1, 10.0f);
    KnockedDown(1803);
    Report(64);
    Frame();
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1804);
    EXPECT_FLOAT_EQ(HV::mf_DownTime(Vars()), GameTime);
}

TEST_F(HeroKnocks, theEnemiesArePushedOffOnlyOnARepulsingSurface) {
    AI_tdst_Instance *enemy = AI_InstanceOf(Enemy({0.5f, 0.0f, 0.0f}));
    struct Case {
        const char *what;
        uint32_t kinds, surfaceFlags;
        bool pushed;
    } cases[] = {
        {"ground of flag 32", 64, 32, true},
        {"ground of other flags", 64, 16, false},
        {"a wall of flag 32, no ground", 128, 32, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The mark stays on the enemy once set, so it is cleared before each case. Every case
        // plays the same item with flag 1, which leaves the reported surface as the difference
        // between them.
        SlotsVellMan::mi_Pushing(enemy) = 0;
        Play(422, 0, 0.0f, 1);
        KnockedDown(1804);
        Report(c.kinds, c.surfaceFlags);
        Frame();
        World->l_NbReports = 0;
        EXPECT_EQ(SlotsVellMan::mi_Pushing(enemy), c.pushed ? 1 : 0);
    }
    // The ground and item flags are those of the first case, which did push. What differs is the
    // entry, 1803 instead of 1804, and its action.
    SlotsVellMan::mi_Pushing(enemy) = 0;
    Play(419, 0, 0.0f, 1);
    KnockedDown(1803);
    Report(64, 32);
    Frame();
    EXPECT_EQ(SlotsVellMan::mi_Pushing(enemy), 0) << "not while going down";
}

TEST_F(HeroKnocks, aMoveStartedInWaterStampsTheSplash) {
    for (int32_t water : {1, 0}) {
        SCOPED_TRACE(water);
        HV::mb_InWater(Vars()) = water;
        // Both passes start the same get-up, so the water flag alone decides whether the cleared
        // stamp becomes 50 or more, or stays 0.
        HV::mf_WaterSplashTime(Vars()) = 0.0f;
        Play(422);
        KnockedDown(1804);
        Unpress();
        Press(0);
        Frame();
        EXPECT_EQ(Action(), 80) << "getting up";
        EXPECT_FLOAT_EQ(HV::mf_WaterSplashTime(Vars()), water ? GameTime : 0.0f);
    }
}

} // namespace hero_knocks_test
