// The hero hanging by the hands from a ledge along x (its vector -y): the
// shimmy's dead band and steering latch, the corners by their angle and the
// bounds the level data was made for, the jump back's fresh press, the
// ground and lost-line let-go, the climb's hold, the drop's action and the
// approach point. He hangs facing +y, the hands 0.5 ahead and 1.4 above him.
#include <cmath>

#include "GlobalLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "logic/companion/Talise.h"
#include "logic/hero/VantorHang.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/shared/AIModel.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"

namespace hero_hang_test {

using HV = SlotsVantor;

// Keys under which the fixture binds the behaviours. The hang code switches tracks by key, and the
// tests compare the function found on track 2 with the one bound here.
constexpr uint32_t kHangKey = 0xbb000019, kAirborneKey = 0xbb000016, kMoveKey = 0xbb000013, kOrientKey = 0xbb000014;
constexpr float kPi = 3.14159265f;

// Bound for the airborne, movement and orient behaviours. It reports its track as done and does
// nothing else, so a test sees where the hang handed over without another behaviour changing the
// hero afterwards.
int HangOtherTrack() { return AIModel_C_TrackDone; }

class HeroHang : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        RealStep = 0.02f;
        GameTime = 10.0f; // every button's last press (at 0) long past
        // The kit has to be widened before the loop below writes an item for each of the 640
        // actions.
        WidenActionKit(640); // every action number the hero plays
        hang = BindFunction(kHangKey, Vantor_bhv_Hang);
        airborne = BindFunction(kAirborneKey, HangOtherTrack);
        movement = BindFunction(kMoveKey, HangOtherTrack);
        orient = BindFunction(kOrientKey, HangOtherTrack);
        climbUp = BindFunction(Vantor_RowKey(389), Vantor_bhv_ClimbUp);
        for (int action = 0; action < 640; ++action) SetItemWord(action, 0);
        Vantor_fn_SetHangActions(hero, 1);
        SetItemFlags(123, 8); // the hang idle keeps the line's height only
        INO_ButtonMask = {0, 0};
    }
    // The hero hanging from the line at the hands' point x, in the hang idle.
    void HangAt(float x) {
        // The hands are 0.5 ahead and 1.4 above the hero, so with him at (x, -0.5, -1.4) facing +y
        // they are at (x, 0, 0), on a line along the x axis.
        PlaceHero({x, -0.5f, -1.4f}, {0.0f, 1.0f, 0.0f});
        AI_EvalFunc_ACTActionSet_C(hero, 123);
        // The hero keeps his own record of the action beside the engine's. Both must say 123, or
        // the hang would start from an action that is not the idle.
        HV::mi_CurrentAction(Vars()) = 123;
        HV::mi_BhvClass(Vars()) = 7;
        HV::mi_BhvId(Vars()) = 1073;
        // -1000 stands for no latched steering and is no possible screen angle, so the first push
        // of the stick is taken over at once.
        HV::mf_HangSteerScreenAngle(Vars()) = -1000.0f;
        HV::mf_HangSteerAngle(Vars()) = 0.0f;
        HV::mi_ShimmyDir(Vars()) = 0;
        // The track is set again on each call, from the behaviour's start. In the looping tests a
        // case before may have left the airborne behaviour there.
        Vars()->apst_TrackFunction[2] = hang;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    // Writes the worked-out stick values straight into the hero's variables. The angle is measured
    // from his facing, in radians; the screen angle is separate because the steering latch watches
    // it to notice a turn.
    void Steer(float angle, float magnitude = 1.0f, float screen = 0.0f) {
        HV::mf_StickRawMagnitude(Vars()) = magnitude;
        HV::mf_StickMagnitude(Vars()) = magnitude;
        HV::mf_StickAngle(Vars()) = angle;
        HV::mf_StickScreenAngle(Vars()) = screen;
    }
    // One frame of the hang; the action it plays is the one the hero's records see next.
    void HangFrame() {
        Frame();
        HV::mi_CurrentAction(Vars()) = Action();
    }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    void GroundContact() {
        // The row is appended, so a test that loops sets the count to 0 first or the contacts pile
        // up. The upward normal makes the contact ground and not a wall.
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.st_Normal = {0.0f, 0.0f, 1.0f};
        row.ul_Flags = 64;
    }
    MATH_tdst_Vector Position() const {
        MATH_tdst_Vector p;
        AI_EvalFunc_OBJPosGet_C(hero, &p);
        return p;
    }

    AI_tdst_Function *hang = nullptr, *airborne = nullptr, *movement = nullptr, *orient = nullptr, *climbUp = nullptr;
};

TEST_F(HeroHang, aStickWithinHalfARadianOfAheadOrBehindDoesNotShimmy) {
    EventLine(0x1, {-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    // The dead band is half a radian around both ahead and behind. An angle of 2.5 is 0.64 short
    // of pi and still shimmies; 2.7 is 0.44 short and counts as behind. The sign gives the side:
    // positive plays 125, negative 124.
    const struct {
        float angle;
        int32_t action, direction;
    } cases[] = {{0.5f, 123, 0}, {-0.5f, 123, 0}, {0.6f, 125, 1}, {-0.6f, 124, -1}, {2.5f, 125, 1}, {2.7f, 123, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "the stick " << c.angle << " rad from the facing");
        HangAt(0.0f);
        Steer(c.angle);
        HangFrame();
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(HV::mi_ShimmyDir(Vars()), c.direction);
        EXPECT_EQ(Track2(), hang);
        EXPECT_NEAR(Position().z, -1.4f, 1e-4f) << "held at the line's height";
    }
}

TEST_F(HeroHang, aScreenTurnUnderTenDegreesKeepsTheLatchedSteering) {
    EventLine(0x1, {-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    HangAt(0.0f);
    // Nothing is latched yet, so both angles are stored: 0.6 to steer by and 1.0 on the screen to
    // compare with.
    Steer(0.6f, 1.0f, 1.0f);
    HangFrame();
    ASSERT_EQ(Track2(), hang);
    EXPECT_FLOAT_EQ(HV::mf_HangSteerAngle(Vars()), 0.6f);
    Steer(0.3f, 1.0f, 1.0f + 0.17f);
    HangFrame();
    EXPECT_FLOAT_EQ(HV::mf_HangSteerAngle(Vars()), 0.6f) << "9.7 degrees of camera turn";
    // The turn is measured from the latched 1.0 and not from the last frame's 1.17. That makes
    // 0.18 rad, over ten degrees, so the new angle is taken; from frame to frame it would be 0.01
    // and a slow turn would never be noticed.
    Steer(0.3f, 1.0f, 1.0f + 0.18f);
    HangFrame();
    EXPECT_FLOAT_EQ(HV::mf_HangSteerAngle(Vars()), 0.3f) << "10.3 degrees";
    Steer(0.3f, 1.0f, 1.0f + 0.18f + 2.0f * kPi - 0.1f);
    HangFrame();
    EXPECT_FLOAT_EQ(HV::mf_HangSteerAngle(Vars()), 0.3f) << "a turn across the full circle is a small one";
    // A magnitude of 0.2 counts as letting go of the stick. The latch returns to its empty values,
    // so the next push is not held to the old angle.
    Steer(0.3f, 0.2f);
    HangFrame();
    EXPECT_FLOAT_EQ(HV::mf_HangSteerAngle(Vars()), 0.0f) << "released";
    EXPECT_FLOAT_EQ(HV::mf_HangSteerScreenAngle(Vars()), -1000.0f);
}

TEST_F(HeroHang, theNextLinesAngleChoosesCornerJunctionOrStop) {
    EightChannels();
    // Shimmying right (+x) towards the corner at the origin; the next line turns away from the wall.
    const struct {
        const char *what;
        float turn, rise;
        int32_t action;
        // The expected weight of channel 1, or -1 where it is not checked. It blends the corner
        // from 0 at 45 degrees to 1 at 90: 60 degrees give 15 / 45 = 0.333, and 1.575 rad gives
        // 1.006, which is held at 1.
        float weight;
    } cases[] = {
        {"60 degrees: a corner", -60.0f, 0.0f, 136, (60.0f - 45.0f) / 45.0f},
        {"30 degrees: the shimmy goes on", -30.0f, 0.0f, 125, -1.0f},
        {"100 degrees: a stop", -100.0f, 0.0f, 123, -1.0f},
        {"0.790 rad, under the corner's 0.795398", -0.790f * 180.0f / kPi, 0.0f, 125, -1.0f},
        {"0.8 rad, over it", -0.8f * 180.0f / kPi, 0.0f, 136, (0.8f - 0.785398f) / 0.785398f},
        {"1.575 rad, under the stop's 1.580796", -1.575f * 180.0f / kPi, 0.0f, 136, 1.0f},
        {"1.586 rad, over it", -1.586f * 180.0f / kPi, 0.0f, 123, -1.0f},
        {"rising 0.5236 rad, under 0.523699", 0.0f, 0.5236f, 125, -1.0f},
        {"rising 0.5238 rad, over it", 0.0f, 0.5238f, 123, -1.0f},
    };
    OBJ_tdst_GameObject *line = nullptr, *next = nullptr;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const MATH_tdst_Vector away{0.0f, 0.0f, -500.0f};
        // The lines of the case before are moved 500 down. Left at the origin they would still
        // meet there and could be taken for the next line.
        if (line) AI_EvalFunc_OBJPosSet_C(line, &away);
        if (next) AI_EvalFunc_OBJPosSet_C(next, &away);
        line = EventLine(0x1, {-3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
        const float a = c.turn * kPi / 180.0f;
        // A negative turn leads away from the wall he faces: -60 degrees give (0.5, -0.866, 0).
        // The line's own vector is this direction turned a quarter to the right, which for no turn
        // is the -y of the first line.
        const MATH_tdst_Vector along{std::cos(a) * std::cos(c.rise), std::sin(a) * std::cos(c.rise), std::sin(c.rise)};
        next = EventLine(0x1, {0.0f, 0.0f, 0.0f}, {3.0f * along.x, 3.0f * along.y, 3.0f * along.z},
                         {along.y, -along.x, 0.0f});
        HangAt(-0.3f);
        // The weight is cleared because a corner in an earlier case has set it, and a corner that
        // forgot to write it would go unseen.
        AI_EvalFunc_ANIChannelWeightSet_C(hero, 1, 0.0f);
        // One radian to the right is well outside the dead band, so the hero moves along +x to the
        // corner 0.3 ahead of his hands.
        Steer(1.0f);
        HangFrame(); // the shimmy starts from the idle
        HangFrame(); // and looks ahead
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(Track2(), hang);
        if (c.weight >= 0.0f) {
            EXPECT_NEAR(AI_EvalFunc_ANIChannelWeightGet_C(hero, 1), c.weight, 1e-3f);
        }
    }
}

TEST_F(HeroHang, aStraightJunctionOfTheTwoHangFamiliesChangesTheHangSet) {
    const struct {
        const char *what;
        uint32_t from, to;
        int32_t action, idle;
        float x; // the junction, away from the other case's lines (the owners' boxes reach 100 m)
    } cases[] = {{"edge onto the second family", 0x1, 0x4, 156, 123, 20.0f},
                 {"back onto an edge", 0x4, 0x1, 127, 152, 60.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Corner(0.0f, c.from, c.to, {c.x, 0.0f, 0.0f});
        // The junction changes the hang set, so the second case would otherwise begin with what
        // the first one left.
        Vantor_fn_SetHangActions(hero, 1);
        SetItemFlags(123, 8);
        HangAt(c.x - 0.3f);
        Steer(1.0f);
        HangFrame(); // the shimmy starts from the idle
        HangFrame(); // and meets the junction
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(HV::i_HangAction1(Vars()), c.idle) << "the other family's set";
        // He starts 0.3 before the junction and ends 0.5 before it, so the change of set also
        // places him and does not let him go on from where he was.
        EXPECT_NEAR(Position().x, c.x - 0.5f, 1e-3f) << "half a metre back from the junction";
    }
}

TEST_F(HeroHang, theJumpBackOffTheWallNeedsAPressAtMostTwoTenthsOld) {
    EventLine(0x1, {-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    SetItemFlags(123, 0); // an idle of flag 8 takes no jump
    // One age on each side of the 0.2 s limit, with everything else the same.
    for (float age : {0.3f, 0.1f}) {
        SCOPED_TRACE(testing::Message() << "a press " << age << " s old");
        HangAt(0.0f);
        Steer(0.0f, 0.0f);
        HV::mf_StickAngleFiltered(Vars()) = 2.2f; // pulled back, beyond 120 degrees
        // The press is dated back from the time the coming frame will have, one step after
        // GameTime. An age of 0.3 gives 10.02 - 0.3 = 9.72 s.
        SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), 0, 0) = GameTime + RealStep - age;
        // The button is down in both words, so there is no new press in this frame. Whether the
        // jump is taken depends on the stored press time alone.
        INO_ButtonMask = {0x1, 0x1}; // held
        HangFrame();
        INO_ButtonMask = {0, 0};
        if (age > 0.2f) {
            EXPECT_EQ(Action(), 123);
            EXPECT_EQ(Track2(), hang);
        } else {
            EXPECT_EQ(Action(), 146);
            EXPECT_EQ(Track2(), airborne);
            EXPECT_EQ(HV::mi_BhvId(Vars()), 1043);
        }
    }
}

TEST_F(HeroHang, groundUnderTheFeetLetsGoOnlyAfterTheStartsGuardTimes) {
    EventLine(0x1, {-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    // Each row tests one guard while the other is 5 s past. The ground is ignored until 0.5 s
    // after a beam hang and until 0.8 s after an edge drop, so that the ground he has just left
    // does not end the hang at once.
    const struct {
        float sinceBeam, sinceDrop;
        bool letGo;
    } cases[] = {{0.45f, 5.0f, false}, {0.55f, 5.0f, true}, {5.0f, 0.75f, false}, {5.0f, 0.85f, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sinceBeam << " s after a beam hang, " << c.sinceDrop
                                        << " s after the edge drop");
        HangAt(0.0f);
        Steer(0.0f, 0.0f);
        HV::mf_HangStartTime(Vars()) = GameTime + RealStep - c.sinceBeam;
        HV::mf_EdgeDropTime(Vars()) = GameTime + RealStep - c.sinceDrop;
        // One contact per case: the row of the case before is dropped before the new one is added.
        World->l_NbReports = 0;
        GroundContact();
        HangFrame();
        EXPECT_EQ(Track2(), c.letGo ? airborne : hang);
    }
    World->l_NbReports = 0;
}

TEST_F(HeroHang, aLineLostFromUnderTheHandsLetsGo) {
    OBJ_tdst_GameObject *line = EventLine(0x1, {-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    HangAt(0.0f);
    HangFrame();
    EXPECT_EQ(Track2(), hang);
    const MATH_tdst_Vector away{0.0f, 0.0f, -500.0f};
    // The line object stays in the world but is far out of reach, so the hang has to look for its
    // line again each frame and not rely on having found it once.
    AI_EvalFunc_OBJPosSet_C(line, &away);
    HangFrame();
    EXPECT_EQ(Track2(), airborne);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1042) << "falling";
}

TEST_F(HeroHang, theClimbHoldsTheHeroUntilItsActionEndsThenHeStands) {
    Vars()->apst_TrackFunction[2] = climbUp;
    Vars()->apst_TrackNode[2] = AI_NativePosition();
    AI_EvalFunc_ACTActionSet_C(hero, 366);
    SetActionFinished(false);
    // An upward speed is given so that the zero after the frame is the climb's doing.
    const MATH_tdst_Vector rising{0.0f, 0.0f, 2.0f};
    AI_EvalFunc_DYNSpeedSet_C(hero, &rising);
    Frame();
    MATH_tdst_Vector speed;
    AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    AI_Test_ExpectVec(speed, {0.0f, 0.0f, 0.0f}, "held");
    EXPECT_EQ(Track2(), climbUp);
    // The end of the action is what releases him. The climb then puts the movement behaviour on
    // the track with class 3 and id 1031, the standing state.
    SetActionFinished(true);
    Frame();
    EXPECT_EQ(Track2(), movement);
    EXPECT_EQ(HV::mi_BhvClass(Vars()), 3);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1031);
}

TEST_F(HeroHang, theDropsActionComesFromTheHoldOrTheLineBelow) {
    // The hold is looked at first: on a bar the lean is played whatever the set. Otherwise the
    // hang set and the flags of the line below choose together, so a balance line gives 131 in the
    // first set and 161 in the second.
    const struct {
        const char *what;
        int32_t hangType;
        int32_t handFlags;
        uint32_t below;
        int32_t action;
    } cases[] = {
        {"on a bar: the lean", 1, 4096, 0, 362},
        {"nothing below, the edge set", 1, 1, 0, 130},
        {"a balance line below, the edge set", 1, 1, 0x2, 131},
        {"a line of 0x8000 below, the second set", 2, 1, 0x8000, 160},
        {"a line of 0x400 below, the second set", 2, 1, 0x400, 159},
        {"a balance line below, the second set", 2, 1, 0x2, 161},
    };
    OBJ_tdst_GameObject *below = nullptr;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const MATH_tdst_Vector away{0.0f, 0.0f, -500.0f};
        // Without this the line of the case before would still lie under the hero and be found as
        // the one below.
        if (below) AI_EvalFunc_OBJPosSet_C(below, &away);
        // Away from the line owners' own balls at the origin, which rays meet.
        below = c.below ? EventLine(c.below, {8.0f, 0.0f, -4.0f}, {12.0f, 0.0f, -4.0f}, {0.0f, -1.0f, 0.0f}) : nullptr;
        PlaceHero({10.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        Vantor_fn_SetHangActions(hero, c.hangType);
        HV::mi_HangLineFlags(Vars()) = c.handFlags;
        // A direction other than zero, so that the check after the drop shows it being cleared.
        HV::mv_WantedDir(Vars()) = {1.0f, 0.0f, 0.0f};
        Vantor_fn_DropFromHang(hero, -2);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(Track2(), airborne);
        EXPECT_EQ(HV::mb_FallStarted(Vars()), 1);
        AI_Test_ExpectVec(HV::mv_WantedDir(Vars()), {0.0f, 0.0f, 0.0f}, "no wanted direction");
        // He faces +y, so a centimetre back is -0.01 in y. The step goes along his facing only and
        // leaves x alone.
        EXPECT_NEAR(Position().y, -0.01f, 1e-5f) << "a centimetre back";
        EXPECT_NEAR(Position().x, 10.0f, 1e-5f);
    }
}

TEST_F(HeroHang, aMovingSupportIsAFatherOfObjectFlagOne) {
    // Starts at a value that is neither answer, so a function that wrote nothing would be noticed.
    int32_t out = -1;
    Vantor_fn_bOnMovingSupport(hero, &out);
    EXPECT_EQ(out, 0) << "no father";
    OBJ_tdst_GameObject *raft = NativeObject({});
    AI_EvalFunc_OBJHierarchyAttach_C(hero, raft);
    Vantor_fn_bOnMovingSupport(hero, &out);
    EXPECT_EQ(out, 0) << "a father without flag 1";
    // The father is the same object as before and only its flag changes, so being attached is not
    // enough by itself.
    raft->pst_Extended->uw_CustomBits = 1;
    Vantor_fn_bOnMovingSupport(hero, &out);
    EXPECT_EQ(out, 1);
    AI_EvalFunc_OBJHierarchyDetach_C(hero);
}

TEST_F(HeroHang, theApproachPointIsWhereTheLineAlongTheDirectionMeetsThePlane) {
    // The plane is given by a point at height 1 and its normal; the start lies 4 above it.
    const MATH_tdst_Vector start{1.0f, 2.0f, 5.0f}, plane{0.0f, 0.0f, 1.0f}, up{0.0f, 0.0f, 1.0f};
    const struct {
        MATH_tdst_Vector direction, expected;
    } cases[] = {{{0.0f, 0.0f, 1.0f}, {1.0f, 2.0f, 1.0f}},   // along the normal: the projection
                 {{1.0f, 0.0f, -2.0f}, {3.0f, 2.0f, 1.0f}},  // slanted
                 {{1.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 5.0f}}};  // parallel to the plane: the start
    for (const auto &c : cases) {
        MATH_tdst_Vector out{};
        Talise_fn_ComputeApproachPoint(hero, &out, &start, &plane, &up, &c.direction);
        AI_Test_ExpectVec(out, c.expected, "approach point");
    }
}

} // namespace hero_hang_test
