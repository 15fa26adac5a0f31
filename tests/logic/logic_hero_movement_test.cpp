// The hero's ground movement: the class and action from the stick, the
// running U-turns, walls pushed into and slid along, the jump start's
// standing jump and roll, the sword buttons' pause and the scripted walk.
// The hero stands on a floor at the origin facing +y; the stick's readings
// are written as the pad processing would.
#include <cmath>

#include "GlobalStateLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "logic/hero/VantorMovement.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorRows.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;

constexpr uint32_t kMoveKey = 0xbb000013, kOrientTrack = 0xbb000014, kTakeOffTrackKey = 0xbb000028;
constexpr uint32_t kSplashKey = 0x33000d47;
constexpr float kHalfTurn = 3.1415927f;

// Two stubs that end at once, one for the take-off and one for the end of a scripted walk. The
// tests check that these tracks were entered, without the jump or the walk's end being played out.
int MovementTakeOff() { return AIModel_C_TrackDone; }
int MovementWalkEnd() { return AIModel_C_TrackDone; }

// The tests drive the real movement track on a real floor and replace just the inputs: the stick
// readings, the buttons and the contact reports. A frame then turns them into a move class, an
// action and, for jumps and scripted walks, a change of track 2.
class HeroMovement : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        // A frame steps the clock by 0.05 s, which the timed tests below count on when they run up
        // to a limit or set a time stamp ahead of a frame.
        RealStep = 0.05f;
        WidenActionKit(640); // every action number the hero plays
        floor = Floor(0.0f);
        movement = BindFunction(kMoveKey, Vantor_bhv_Movement);
        takeOff = BindFunction(kTakeOffTrackKey, MovementTakeOff);
        // The real orientation track is bound here, not a stub, because the scripted walk with
        // flags 8 and 1 is checked by where that track leaves the hero.
        BindFunction(kOrientTrack, Vantor_bhv_OrientToObject);
        walkEnd = BindFunction(Vantor_RowKey(414), MovementWalkEnd);
        for (int action = 0; action < kActions; ++action) SetItemWord(action, 0);
        Vars()->apst_TrackFunction[2] = movement;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
        INO_ButtonMask = {0, 0};
    }
    void Stick(float magnitude, float angle = 0.0f) {
        HV::mf_StickMagnitude(Vars()) = magnitude;
        HV::mf_StickAngleFiltered(Vars()) = angle;
    }
    // One frame with the hero's pad-0 buttons pressed this frame.
    void FrameWith(uint32_t pressed) {
        INO_ButtonMask = {pressed, 0};
        Frame();
        INO_ButtonMask = {0, 0};
    }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    int32_t MoveClass() const { return HV::mi_MoveClass(Vars()); }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    // Adds a contact row whose normal points back at a hero facing +y. One call lasts a whole
    // test: the wall tests run many frames on a single row, so a second call would add another
    // contact and not refresh the first.
    void WallAhead() {
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.st_Normal = {0.0f, -1.0f, 0.0f};
        row.ul_Flags = 128;
    }

    AI_tdst_Function *movement = nullptr, *takeOff = nullptr, *walkEnd = nullptr;
    OBJ_tdst_GameObject *floor = nullptr;
};

TEST_F(HeroMovement, theStickGivesWaitWalkAndRunWithTheirActions) {
    const struct {
        float stick;
        int32_t posture, moveClass, action;
    } script[] = {{0.0f, 0, 0, 1}, {0.5f, 0, 1, 3}, {1.0f, 0, 2, 4}, {1.0f, 1, 2, 5}, {0.1f, 1, 0, 2}};
    for (const auto &s : script) {
        SCOPED_TRACE(testing::Message() << "stick " << s.stick << " posture " << s.posture);
        HV::mb_WeaponDrawn(Vars()) = s.posture == 1;
        // An action is chosen when the move class changes. From the third to the fourth step the
        // class stays 2 and only the posture changes, so without this reset the hero would go on
        // playing 4 instead of 5.
        if (HV::mi_Posture(Vars()) != s.posture) HV::mi_PrevMoveClass(Vars()) = -2; // a posture change re-chooses
        HV::mi_Posture(Vars()) = s.posture;
        Stick(s.stick);
        Frame();
        Frame();
        EXPECT_EQ(MoveClass(), s.moveClass);
        // The action is compared with the hero's own table and then with a fixed number, so both a
        // wrong lookup and a wrongly filled table show up.
        EXPECT_EQ(Action(), HV::mt_MoveActions(Vars(), s.moveClass, s.posture));
        EXPECT_EQ(Action(), s.action);
        EXPECT_EQ(Track2(), movement);
    }
    EXPECT_FLOAT_EQ(HV::mf_MoveInput(Vars()), 0.0f) << "inside the dead zone";
}

TEST_F(HeroMovement, aRunningReversalTurnsRoundAndASecondWithinSevenTenthsIsQuick) {
    Stick(1.0f);
    Frame();
    const struct {
        float speed, wait;
        int32_t action;
    } reversals[] = {{4.0f, 1.0f, 11}, {4.0f, 0.1f, 14}, {4.0f, 1.0f, 11}, {2.0f, 1.0f, 7}};
    for (const auto &r : reversals) {
        SCOPED_TRACE(testing::Message() << r.speed << " m/s after " << r.wait << " s");
        GameTime += r.wait;
        // The pass before left the hero in a turn, so the running action, the speed and the old
        // facing are written again to make each pass a fresh reversal out of a run.
        HV::mi_CurrentAction(Vars()) = 4;
        HV::mv_Sight(Vars()) = {0.0f, -1.0f, 0.0f}; // last frame's facing: the stick points back
        HV::mf_SmoothedSpeed(Vars()) = r.speed;
        Frame();
        EXPECT_EQ(Action(), r.action);
        EXPECT_EQ(MoveClass(), -2);
        EXPECT_EQ(HV::mi_PrevMoveClass(Vars()), -2) << "the next decision chooses anew";
    }
    // Below 3.3 m/s the class at hand turns (undecided counts as wait, above); walking, the walk's.
    HV::mi_MoveClass(Vars()) = 1;
    HV::mv_Sight(Vars()) = {0.0f, -1.0f, 0.0f};
    HV::mf_SmoothedSpeed(Vars()) = 2.0f;
    Frame();
    EXPECT_EQ(Action(), HV::mt_UTurnActions(Vars(), 1));
}

TEST_F(HeroMovement, runningIntoAWallWalksAfterOneSecondAndWaitsAfterTwo) {
    Stick(1.0f);
    Frame();
    ASSERT_EQ(MoveClass(), 2);
    WallAhead();
    Frame();
    EXPECT_EQ(HV::mb_PushingWall(Vars()), 1);
    // The limits are measured from the time the hero stored when the push began, not from the
    // test's own start. The checks stand 0.1 s to either side of a limit, two frames, so rounding
    // in the clock cannot tip them.
    const float start = HV::mf_PushWallTime(Vars());
    while (GameTime - start < 0.9f) Frame();
    EXPECT_EQ(MoveClass(), 2);
    while (GameTime - start < 1.1f) Frame();
    EXPECT_EQ(MoveClass(), 1);
    while (GameTime - start < 2.1f) Frame();
    EXPECT_EQ(MoveClass(), 0);
    EXPECT_EQ(Action(), 17) << "a stop from a full walk plays its transition";
}

TEST_F(HeroMovement, aWallTouchedAtSixtyDegreesIsSlidAlong) {
    WallAhead();
    // The wanted direction is (0.866, 0.5). Taking out the part that runs into the wall leaves
    // (0.866, 0), which is brought back to length 1 and gives (1, 0). At this angle the contact
    // counts as sliding, so the push flag stays 0.
    Stick(1.0f, 1.047198f); // wanted: 60 degrees to the right of the wall's normal
    Frame();
    EXPECT_EQ(HV::mb_PushingWall(Vars()), 0);
    AI_Test_ExpectVec(HV::mv_WantedDir(Vars()), {1.0f, 0.0f, 0.0f}, "along the wall, to the stick's side");
    // The first half may have turned the hero, and the stick's angle is relative to him, so he is
    // put back before the mirrored case. The contact row from the start is still in use.
    PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    Stick(1.0f, -1.047198f);
    Frame();
    AI_Test_ExpectVec(HV::mv_WantedDir(Vars()), {-1.0f, 0.0f, 0.0f}, "the other way");
}

TEST_F(HeroMovement, theJumpButtonStandingWithNoHangPointJumpsOnTheSpot) {
    // A frame without buttons lets the movement settle into standing first, so the press is judged
    // from the wait class and not from the state left by the set-up.
    Frame();
    FrameWith(0x1);
    EXPECT_EQ(Action(), 48);
    EXPECT_EQ(Track2(), takeOff);
    EXPECT_EQ(HV::mb_JumpToHang(Vars()), 0);
    EXPECT_EQ(AI_EvalFunc_ACTPlayerActionGet_C(hero), 437) << "the sword sheathed";
}

TEST_F(HeroMovement, theJumpButtonUnderAHangPointJumpsToIt) {
    EventLine(0x1, {-2.0f, 1.0f, 2.8f}, {2.0f, 1.0f, 2.8f}, {0.0f, -1.0f, 0.0f});
    Frame();
    FrameWith(0x1);
    EXPECT_EQ(Action(), 121) << "a low hang";
    EXPECT_EQ(HV::mb_JumpToHang(Vars()), 1);
    AI_Test_ExpectVec(HV::mv_JumpTarget(Vars()), {0.0f, 1.0f, 2.8f}, "the hang point");
    // The landing place comes from the hang point: 0.5 back along the line's vector gives y 1 -
    // 0.5 = 0.5, and 1.4 down gives z 2.8 - 1.4 = 1.4.
    AI_Test_ExpectVec(HV::mv_JumpLandPos(Vars()), {0.0f, 0.5f, 1.4f}, "the body under it, on the hero's side");
    EXPECT_EQ(AI_EvalFunc_ACTPlayerActionGet_C(hero), 438);
}

TEST_F(HeroMovement, runningAtAnEdgeTheJumpButtonJumpsLongToTheEdgeAhead) {
    // A ledge ending half a metre ahead instead of the floor.
    const MATH_tdst_Vector gone{0.0f, 0.0f, -50.0f};
    AI_EvalFunc_OBJPosSet_C(floor, &gone);
    // With the floor gone, this ball is what carries the hero. It sits slightly behind him, so the
    // ground ends ahead, where the first event line marks the edge.
    Obstacle({0.0f, -0.3f, -1.0f});
    // The vectors tell the two lines apart: the edge under the run faces away from the hero and
    // the one to catch faces him. The landing place must therefore come from the second.
    EventLine(0x1, {-2.0f, 0.5f, 0.0f}, {2.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f});  // the edge run up to
    EventLine(0x1, {-2.0f, 4.0f, 0.3f}, {2.0f, 4.0f, 0.3f}, {0.0f, -1.0f, 0.0f}); // the edge to catch
    Stick(1.0f);
    Frame();
    Frame();
    ASSERT_EQ(MoveClass(), 2);
    // The value must come through the jump start bit for bit, so a conversion between integer and
    // float on the way would show up in the check below.
    HV::mi_JumpParamSource(Vars()) = 0x3FC00000;
    FrameWith(0x1);
    EXPECT_EQ(Action(), 54);
    EXPECT_EQ(Track2(), takeOff);
    EXPECT_EQ(HV::mi_JumpParam(Vars()), 0x3FC00000) << "the word copied, not converted";
    AI_Test_ExpectVec(HV::mv_JumpLandPos(Vars()), {0.0f, 4.0f, 0.3f}, "the edge ahead");
}

TEST_F(HeroMovement, runningOnOpenGroundTheJumpButtonRollsAndSoilsOrCleans) {
    OBJ_tdst_GameObject *splash = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, -30.0f});
    ASSERT_TRUE(AIModel_BindKey(kSplashKey, AIModel_Ref(splash)));
    for (int32_t water : {0, 1}) {
        SCOPED_TRACE(water);
        HV::mb_InWater(Vars()) = water;
        Stick(1.0f);
        Frame();
        Frame();
        ASSERT_EQ(MoveClass(), 2);
        // A start of 100 leaves room both ways. In water every layer drops to 50, and on dry
        // ground a layer may gain up to 70.
        for (int i = 0; i < 6; ++i) HV::af_LayerLevels(Vars(), i) = 100.0f;
        FrameWith(0x1);
        EXPECT_EQ(Action(), 42);
        EXPECT_EQ(MoveClass(), 2);
        // The class is still the run, but the previous class is reset, so the movement picks an
        // action again after the roll instead of taking the run as already playing.
        EXPECT_EQ(HV::mi_PrevMoveClass(Vars()), -2);
        float sum = 0.0f;
        for (int i = 0; i < 6; ++i) {
            const float level = HV::af_LayerLevels(Vars(), i);
            sum += level;
            if (water) {
                EXPECT_FLOAT_EQ(level, 50.0f) << "every level cleaned by 50, layer " << i;
            } else {
                EXPECT_TRUE(level >= 100.0f && level <= 170.0f) << "soiled, never cleaned, layer " << i << ": " << level;
            }
        }
        if (!water) {
            // A single layer may stay at 100, so the total is what proves the soiling: six layers
            // start at 600 and the sum has to pass it.
            EXPECT_GT(sum, 600.0f) << "the clothes soiled";
        }
        // The roll is marked as finished so that the second pass can return to the run. Otherwise
        // the wet roll would begin while the dry one still plays.
        SetActionFinished(true);
    }
}

// The roll turns zone 0 on and the head and chest zones off in the zones'
// active mask; the hero's cobs keep their flags.
TEST_F(HeroMovement, theRollLowersTheHeadAndChestZonesAndLeavesTheCobsAlone) {
    const COL_tdst_Cob *cob = GiveHeroCob(0x0A);
    Stick(1.0f);
    Frame();
    Frame();
    ASSERT_EQ(MoveClass(), 2);
    // 0x16 has bits 1, 2 and 4 set. The roll adds bit 0 and clears 1 and 4, which leaves bits 0
    // and 2, or 0x05. Bit 2 is there to show that other zones keep their state.
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0x16, -1); // zone 0 off before
    FrameWith(0x1);
    ASSERT_EQ(Action(), 42);
    EXPECT_EQ(ZoneMask(), 0x05) << "zone 0 on, zones 1 and 4 off, zone 2 kept";
    EXPECT_EQ(cob->uc_Flags, 0x0A);
}

TEST_F(HeroMovement, theSwordButtonsWaitTwoTenthsAfterADrawOrSheathe) {
    HV::mb_SwordShown(Vars()) = 1;
    Frame();
    const struct {
        float since;
        uint32_t map;
        int32_t drawn;
    } cases[] = {{0.1f, 0, 0}, {0.25f, 0x0b0044c9, 0}, {0.25f, 0, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.since << " s, map " << std::hex << c.map);
        HV::mb_WeaponDrawn(Vars()) = 0;
        SlotsGlobalState::mi_CurrentMap(AI_InstanceOf(globalState)) = c.map;
        // The frame moves the clock on by RealStep before the buttons are looked at. Adding the
        // step here makes the elapsed time equal to c.since at that moment.
        HV::mf_WeaponToggleTime(Vars()) = GameTime + RealStep - c.since;
        FrameWith(0x4); // button 2
        EXPECT_EQ(HV::mb_WeaponDrawn(Vars()), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(AI_EvalFunc_ACTPlayerActionGet_C(hero), 440);
            EXPECT_EQ(HV::mi_Posture(Vars()), 1);
            // A draw stamps the current time, which starts the 0.2 s wait over for the next press.
            EXPECT_FLOAT_EQ(HV::mf_WeaponToggleTime(Vars()), GameTime);
        }
    }
}

TEST_F(HeroMovement, aScriptedWalkOfFlags8And1TurnsOntoItsTargetThenEnds) {
    OBJ_tdst_GameObject *target = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.3f, 0.0f});
    HV::mo_LinkObject(Vars()) = AIModel_Ref(target);
    HV::mi_MoveToFlags(Vars()) = 8 | 1;
    HV::mv_MoveToSight(Vars()) = {1.0f, 0.0f, 0.0f};
    // The active flag is raised last, once the target, the flags and the wanted facing are in
    // place, since the next frame reads them together.
    HV::mb_MoveToActive(Vars()) = 1;
    Frame();
    EXPECT_NE(Track2(), movement) << "the orientation runs";
    // Eight frames are 0.4 s, enough for the orientation track to cover the 0.3 m and the quarter
    // turn and hand over to the track that ends the walk.
    for (int frame = 0; frame < 8; ++frame) Frame();
    EXPECT_EQ(Track2(), walkEnd);
    MATH_tdst_Vector at, sight;
    AI_EvalFunc_OBJPosGet_C(hero, &at);
    AI_EvalFunc_OBJSightGet_C(hero, &sight);
    AI_Test_ExpectVec(at, {0.0f, 0.3f, 0.0f}, "on the target");
    AI_Test_ExpectVec(sight, {1.0f, 0.0f, 0.0f}, "facing as asked");
}

TEST_F(HeroMovement, aScriptedWalkOfFlag8PlacesTheHeroAndAVanishedTargetEndsIt) {
    OBJ_tdst_GameObject *target = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 3.0f, 0.0f});
    HV::mo_LinkObject(Vars()) = AIModel_Ref(target);
    HV::mi_MoveToFlags(Vars()) = 8;
    HV::mv_MoveToSight(Vars()) = {-1.0f, 0.0f, 0.0f};
    HV::mb_MoveToActive(Vars()) = 1;
    Frame();
    // Without flag 1 the hero walks by himself: the stick is left at 0, so the input of 0.7 and
    // the direction come from the script.
    EXPECT_FLOAT_EQ(HV::mf_MoveInput(Vars()), 0.7f) << "walking to the target";
    AI_Test_ExpectVec(HV::mv_WantedDir(Vars()), {0.0f, 1.0f, 0.0f}, "towards it");
    // The target is brought within reach instead of letting the hero walk the 3 m. The next frame
    // then places him on it, sets the asked facing and swaps the active flag for the done one.
    const MATH_tdst_Vector near{0.0f, 0.2f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(target, &near);
    Frame();
    EXPECT_EQ(HV::mb_MoveToActive(Vars()), 0);
    EXPECT_EQ(HV::mb_MoveToDone(Vars()), 1);
    EXPECT_EQ(Action(), 1);
    MATH_tdst_Vector at;
    AI_EvalFunc_OBJPosGet_C(hero, &at);
    AI_Test_ExpectVec(at, near, "placed on the target");
    AI_Test_ExpectVec(HV::mv_Sight(Vars()), {-1.0f, 0.0f, 0.0f}, "facing as asked");

    HV::mo_LinkObject(Vars()) = 0;
    // The done flag is still 1 from the walk above, so it is cleared first. Otherwise the last
    // check would pass without the frame doing anything.
    HV::mb_MoveToDone(Vars()) = 0;
    HV::mb_MoveToActive(Vars()) = 1;
    Frame();
    EXPECT_EQ(HV::mb_MoveToActive(Vars()), 0);
    EXPECT_EQ(HV::mb_MoveToDone(Vars()), 1) << "no target: the walk ends at once";
}

} // namespace
