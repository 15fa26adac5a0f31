// The hero on a rope, over the real rope modifier: the jump off in the
// first half second of a backward swing and only ahead of the rope's
// vertical, the bump's pause and reversal, the steering by the stick's
// quadrant, the drop once button 5 is let go after the hold; the strike by
// the stick's screen direction (or the
// column's strike), the return to the rope hang, a column owner letting him
// go; the orbit about a rope's anchor: the turn's placement and facing over
// time, the release into the air, a start still to come and a turn of no time.
#include <cmath>

#include "CameraLayout.h"
#include "GlobalLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIropes.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorRope.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/VectorOps.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFrope.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"
#include "support/rope_rig.h"

namespace hero_rope_test {

using HV = SlotsVantor;

// Stands in for the tracks the hero may switch to. It is bound under their keys, so a test
// recognises the switch by comparing the function in track slot 2, and the track itself ends at
// once without touching the hero.
int OtherTrack() { return AIModel_C_TrackDone; }

// Runs the orbit behaviour in the hero's track slot 2 with a quarter second a frame. A test writes
// the turn into the hero's slots through Orbit, steps frames, and checks the placement with
// ExpectAt and the end of the turn with Released.
class HeroOrbit : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        GameTime = 10.0f;
        RealStep = 0.25f;
        airborne = BindFunction(0xbb000016, OtherTrack);
        cameraModel = ModelObject<SlotsCamera>(0);
        // The release asks for slow motion on the camera found under this key, so the request can
        // be read back from this model's instance.
        ASSERT_TRUE(AIModel_BindKey(kCameraKey, AIModel_Ref(cameraModel)));
        PlaceHero({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        father = NativeObject({});
        // Released wants the hero without a father; he needs one beforehand for the detaching to
        // show.
        AI_EvalFunc_OBJHierarchyAttach_C(hero, father);
    }
    // A turn about the anchor from +x to +y over the duration from the start.
    void Orbit(float start, float duration) {
        HV::mf_HangPhaseTime(Vars()) = start;
        HV::mt_OrientTimes(Vars(), 0) = duration;
        HV::mv_OrientStartSight(Vars()) = {1.0f, 0.0f, 0.0f};
        HV::mt_OrientDirs(Vars(), 0) = {0.0f, 1.0f, 0.0f};
        HV::mv_OrientStartPos(Vars()) = kAnchor;
        // Set away from zero so that the release's clearing of the hint can be seen.
        HV::v_CameraHint(Vars()) = {1.0f, 1.0f, 1.0f};
        orbit = BindFunction(kOrbitKey, Vantor_bhv_OrbitAndRelease);
        // Function and node of the slot are set as a pair, as the Start helpers of the other
        // fixtures do, so that the next frame runs the behaviour.
        Vars()->apst_TrackFunction[2] = orbit;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    MATH_tdst_Vector Facing() const {
        MATH_tdst_Vector s;
        AI_EvalFunc_OBJSightGet_C(hero, &s);
        return s;
    }
    // The hero hangs 0.7 behind the anchor against his facing. Facing +y, for example, he is at
    // (1, 2 - 0.7, 3) = (1, 1.3, 3), and facing +x at (0.3, 2, 3).
    void ExpectAt(const MATH_tdst_Vector &facing, const char *what) const {
        AI_Test_ExpectVec(Facing(), facing, what);
        AI_Test_ExpectVec(VectorOps::PositionOf(hero), VectorOps::AddScaled(kAnchor, facing, -0.7f), what);
    }
    // True when the whole release has happened: the airborne track in slot 2, the slow motion
    // request, no father and a cleared camera hint. A false result tells only that some part is
    // lacking, so the tests of a running turn also compare the track.
    bool Released() const {
        return Vars()->apst_TrackFunction[2] == airborne &&
               SlotsCamera::SlowMotionRequestA(AI_InstanceOf(cameraModel)) == 1 && !AI_EvalFunc_OBJFatherGet_C(hero) &&
               HV::v_CameraHint(Vars()).x == 0.0f && HV::v_CameraHint(Vars()).y == 0.0f &&
               HV::v_CameraHint(Vars()).z == 0.0f;
    }

    static constexpr uint32_t kOrbitKey = 0x33000bb9;
    static constexpr MATH_tdst_Vector kAnchor{1.0f, 2.0f, 3.0f};
    AI_tdst_Function *airborne = nullptr, *orbit = nullptr;
    OBJ_tdst_GameObject *cameraModel = nullptr, *father = nullptr;
};

TEST_F(HeroOrbit, halfWayTheHeroFacesBetweenAndAtTheEndHeIsLetGo) {
    // The turn starts at 10 and lasts 0.5 s. The first frame is at 10.25, half of the turn, and
    // the second at 10.5, its end.
    Orbit(GameTime, 0.5f);
    Frame();
    // Half way between +x and +y is 45 degrees, whose sine and cosine are both the root of one
    // half.
    const float h = std::sqrt(0.5f);
    ExpectAt({h, h, 0.0f}, "a quarter second in");
    EXPECT_EQ(Vars()->apst_TrackFunction[2], orbit);
    EXPECT_FALSE(Released());
    Frame();
    ExpectAt({0.0f, 1.0f, 0.0f}, "at the end");
    EXPECT_TRUE(Released());
}

TEST_F(HeroOrbit, aStartStillToComeKeepsTheStartFacing) {
    // The frame runs at 10.25 and the start lies at 15, so the elapsed part is negative. It must
    // be held at 0, or the hero would be turned backwards past his start facing.
    Orbit(GameTime + 5.0f, 0.5f);
    Frame();
    ExpectAt({1.0f, 0.0f, 0.0f}, "before the start");
    EXPECT_EQ(Vars()->apst_TrackFunction[2], orbit);
}

TEST_F(HeroOrbit, aTurnOfNoTimeEndsAtOnce) {
    // The start of 10.1 is passed by the time the frame runs at 10.25. With a duration of 0 there
    // is no share of the turn to divide out, and the end has to be taken directly.
    Orbit(GameTime + 0.1f, 0.0f);
    Frame();
    ExpectAt({0.0f, 1.0f, 0.0f}, "the end facing at once");
    EXPECT_TRUE(Released());
}

// Runs the rope strike in track slot 2 on a plain object without rope data. The hang action tells
// the behaviour whether the hero is on a rope, and button press times drive the choice between
// striking, returning to the hang and idling.
class HeroRopeStrike : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        GameTime = 10.0f;
        RealStep = 0.05f;
        // The kit has to reach the action numbers played here, which go up to 274.
        WidenActionKit(640);
        ropeHang = BindFunction(0xbb000024, OtherTrack);
        strike = BindFunction(0x33000926, Vantor_bhv_RopeAttack);
        rope = NativeObject({});
        HV::mo_LinkObject(Vars()) = AIModel_Ref(rope);
        HV::mi_RopeHangAction(Vars()) = 228;
        HV::mi_RopeHangPlayerAction(Vars()) = 9;
        HV::mi_RopeIdleAction(Vars()) = 243;
        Start();
    }
    // Puts the strike back into its slot. A test that runs several cases needs it, because leaving
    // for the hang replaces the function there.
    void Start() {
        Vars()->apst_TrackFunction[2] = strike;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }

    AI_tdst_Function *ropeHang = nullptr, *strike = nullptr;
    OBJ_tdst_GameObject *rope = nullptr;
};

TEST_F(HeroRopeStrike, theStrikeFollowsTheStickOnTheScreenOnARopeAndIsTheColumnsElsewhere) {
    const struct {
        int32_t hold, screen, strikeAction;
    } cases[] = {{228, 1, 240}, {228, 2, 242}, {228, 0, 241}, {228, 3, 241}, {230, 1, 274}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hold << " screen " << c.screen);
        HV::mi_RopeHangAction(Vars()) = c.hold;
        HV::i_HeldButton(Vars()) = c.screen;
        // A count other than 0 shows that the strike resets it.
        HV::mi_AttackCount(Vars()) = 2;
        PlayAction(243, 1, true);
        PressedAgo(2, 0.15f);
        Frame();
        EXPECT_EQ(Action(), c.strikeAction);
        EXPECT_EQ(HV::mi_AttackCount(Vars()), 0);
        EXPECT_EQ(Vars()->apst_TrackFunction[2], strike);
    }
}

TEST_F(HeroRopeStrike, buttonOneOrAFreshButtonZeroReturnsToTheRopeHang) {
    const struct {
        int button;
        float age;
        bool leaves;
    } cases[] = {{1, 0.19f, true}, {0, 0.09f, true}, {0, 0.15f, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " " << c.age);
        Start();
        // Presses left from the case before would count here too: button 1 from the first case
        // would make the hero leave in the later ones.
        for (int button : {0, 1, 2}) SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), button, 0) = 0.0f;
        HV::mb_WeaponDrawn(Vars()) = 1;
        PlayAction(241, 1, true);
        PressedAgo(c.button, c.age);
        Frame();
        if (!c.leaves) {
            EXPECT_EQ(Vars()->apst_TrackFunction[2], strike);
            EXPECT_EQ(Action(), 243) << "the idle replayed";
            continue;
        }
        EXPECT_EQ(Vars()->apst_TrackFunction[2], ropeHang);
        EXPECT_EQ(Action(), 228);
        EXPECT_EQ(AI_EvalFunc_ACTPlayerActionGet_C(hero), 9);
        EXPECT_EQ(HV::mb_WeaponDrawn(Vars()), 0);
    }
}

TEST_F(HeroRopeStrike, onAColumnsOwnerTheHeroIsReleasedFromTheColumn) {
    AI_tdst_Function *airborne = BindFunction(0xbb000016, OtherTrack);
    // The flag on the linked object, together with the state and the line owner below, makes it a
    // column that holds the hero. The assertion makes sure that the flag was really taken before
    // the result is judged.
    AI_EvalFunc_OBJFlagsSetMask_C(rope, 8, 0);
    ASSERT_TRUE(AI_EvalFunc_OBJFlagsTest_C(rope, 8));
    HV::i_BehaviourState(Vars()) = 1093;
    HV::o_LineOwner(Vars()) = AIModel_Ref(rope);
    PlayAction(243, 1, true);
    // A strike press is pending, so the test also shows that the release from the column goes
    // before the strike.
    PressedAgo(2, 0.1f);
    Frame();
    EXPECT_EQ(HV::o_LineOwner(Vars()), 0u) << "released";
    EXPECT_EQ(Vars()->apst_TrackFunction[2], airborne) << "the column's fall";
    EXPECT_NE(Action(), 274) << "no strike";
}

// A rope of 4 m from a pivot 6 m up at the origin, the hero holding its bone
// half a metre ahead of the vertical, facing +y.
class HeroRopeSwing : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        GameTime = 10.0f;
        RealStep = 0.1f;
        WidenActionKit(640);
        INO_ButtonMask = {0, 0};
        airborne = BindFunction(0xbb000016, OtherTrack);
        ropeHang = BindFunction(0xbb000024, OtherTrack);
        pivot = NativeObject({});
        // The grip is 4 m below the pivot and 0.5 m ahead of it. The hero hangs 0.2 m under the
        // grip, on the forward side where the jump is allowed.
        const MATH_tdst_Vector top{0.0f, 0.0f, 6.0f}, grip{0.0f, 0.5f, 2.0f};
        AI_EvalFunc_OBJPosSet_C(pivot, &top);
        bone = NativeObject({});
        AI_EvalFunc_OBJPosSet_C(bone, &grip);
        rope = RigRope(pivot, {bone}, 4.0f);
        HV::mo_LinkObject(Vars()) = AIModel_Ref(pivot);
        HV::mo_RopeBone(Vars()) = AIModel_Ref(bone);
        HV::mb_RopeSwingActive(Vars()) = 1;
        // A hold of one second from now keeps the swing going in tests that run a few frames with
        // button 5 up.
        HV::mf_RopeHoldDuration(Vars()) = 1.0f;
        HV::mf_RopeHoldStart(Vars()) = GameTime;
        HV::mi_RopeSwingDir(Vars()) = 1;
        PlaceHero({0.0f, 0.5f, 1.8f}, {0.0f, 1.0f, 0.0f});
        AimCamera({0.0f, -1.0f, 0.0f}); // the camera's axes are the world's: the stick reads as it is
        swing = BindFunction(0x33000641, Vantor_bhv_RopeSwing);
        Start();
        AI_EvalFunc_ACTActionSet_C(hero, 261);
    }
    // The button mask and the frame delta are globals that outlive the fixture, so both are put
    // back before the world goes. Tests with several cases call TearDown and SetUp themselves to
    // get a fresh rope and hero for each case; the framework's own last TearDown then matches the
    // last SetUp.
    void TearDown() override {
        INO_ButtonMask = {0, 0};
        TIM_gf_FrameDelta = m_frameDelta;
        HeroTestWorld::TearDown();
    }
    void Start() {
        Vars()->apst_TrackFunction[2] = swing;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    // The swing moving forwards (+1) or backwards (-1) this frame.
    void Moving(int direction) {
        // The rope's speed depends on the frame delta as well as on the two angles, so it must be
        // set before the speed is read.
        TIM_gf_FrameDelta = RealStep;
        rope->st_Swing.m_fPrevAngle = 0.0f;
        rope->st_Swing.m_fAngle = 0.0f;
        const float step = 0.1f * float(direction);
        rope->st_Swing.m_fAngle = step;
        // Which sign of the angle step means forwards is left to the speed getter: if it reports
        // the other direction, the step is turned round.
        if ((AI_EvalFunc_MDFRopeSwingSpeedGet_C(bone) < 0.0f) != (direction < 0)) rope->st_Swing.m_fAngle = -step;
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }

    AI_tdst_Function *airborne = nullptr, *ropeHang = nullptr, *swing = nullptr;
    OBJ_tdst_GameObject *pivot = nullptr, *bone = nullptr;
    MDF_tdst_RopeData *rope = nullptr;

  private:
    // Read when the fixture is built, before a test changes the global, so repeated SetUp and
    // TearDown calls within one test still restore the first value.
    float m_frameDelta = TIM_gf_FrameDelta;
};

TEST_F(HeroRopeSwing, theEndOfThePumpStartsTheSwingBackwards) {
    AI_EvalFunc_ACTActionSet_C(hero, 266);
    SetItemFlags(266, 1);
    SetActionFinished(true);
    // A quarter of pi, the amplitude from which the new time scale and acceleration time are
    // derived. The test holds these to ranges, not to exact values.
    rope->st_Swing.m_fAmplitude = 0.785398f;
    Frame();
    EXPECT_EQ(Action(), 267);
    EXPECT_EQ(HV::mi_RopeSwingDir(Vars()), -1);
    EXPECT_FLOAT_EQ(HV::mf_RopeSwingChangeTime(Vars()), GameTime);
    EXPECT_GE(rope->st_Swing.m_fTimeScale, 0.4f);
    EXPECT_LE(rope->st_Swing.m_fTimeScale, 0.75f);
    EXPECT_GE(rope->st_Swing.m_fAccelarationTime, 2.0f);
    EXPECT_LE(rope->st_Swing.m_fAccelarationTime, 5.0f);
}

TEST_F(HeroRopeSwing, aJumpPressInTheFirstHalfSecondOfABackwardSwingJumpsOff) {
    const struct {
        int direction;
        float backFor;
        bool jumps;
    } cases[] = {{-1, 0.0f, true}, {-1, 0.45f, true}, {-1, 0.6f, false}, {1, 5.0f, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " " << c.backFor);
        TearDown();
        SetUp();
        Moving(c.direction);
        // The frame runs one step later, so the step is added first: for 0.45 the stored time is
        // 10 + 0.1 - 0.45 = 9.65, and at 10.1 exactly 0.45 s have passed. -1 means that no
        // backward swing is recorded.
        HV::mf_RopeBackSwingTime(Vars()) = c.backFor > 0.0f ? GameTime + RealStep - c.backFor : -1.0f;
        INO_ButtonMask = {1, 0};
        Frame();
        // A backward swing leaves a recorded time and a forward one resets it to a negative value.
        ASSERT_EQ(HV::mf_RopeBackSwingTime(Vars()) < 0.0f, c.direction > 0);
        if (!c.jumps) {
            EXPECT_EQ(Track2(), swing);
            continue;
        }
        EXPECT_EQ(Track2(), airborne);
        EXPECT_EQ(Action(), 268);
        EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(hero), nullptr);
        EXPECT_EQ(HV::mi_RopeSoundHandle(Vars()), -2);
    }
}

TEST_F(HeroRopeSwing, behindTheRopesVerticalTheJumpDoesNothing) {
    // Half a metre behind the pivot, seen along the facing. The swing goes forwards and the press
    // is the same as in the jumping case above, so the position is what forbids the jump.
    PlaceHero({0.0f, -0.5f, 1.8f}, {0.0f, 1.0f, 0.0f});
    Moving(1);
    INO_ButtonMask = {1, 0};
    Frame();
    EXPECT_EQ(Track2(), swing);
    EXPECT_EQ(Action(), 261);
}

TEST_F(HeroRopeSwing, aBumpPausesTheSwingForFourTenthsOfASecondAndReversesIt) {
    // Stands ahead of the hero in the direction he swings, close enough to be bumped into in the
    // first frame.
    Obstacle({0.0f, 1.8f, 2.0f});
    Moving(1);
    Frame();
    EXPECT_EQ(HV::mb_RopeSwingPaused(Vars()), 1);
    EXPECT_EQ(Action(), 269) << "the bump's transition";
    const float bumped = HV::mf_RopeSwingChangeTime(Vars());
    EXPECT_FLOAT_EQ(bumped, GameTime);
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_EQ(HV::mb_RopeSwingPaused(Vars()), 1) << "0.3 s";
    // The fourth frame brings 0.4 s, but rounding in the summed time may leave it just short, so a
    // fifth is allowed. The tolerance of 0.11 covers both.
    for (int frame = 0; frame < 2 && HV::mb_RopeSwingPaused(Vars()); ++frame) Frame();
    EXPECT_NEAR(GameTime - bumped, 0.4f, 0.11f);
    EXPECT_EQ(HV::mb_RopeSwingPaused(Vars()), 0);
    EXPECT_EQ(HV::mi_RopeSwingDir(Vars()), -1);
    EXPECT_EQ(HV::mf_RopeSwingChangeTime(Vars()), -1.0f);
}

TEST_F(HeroRopeSwing, theStickSteersTheSwingsPlaneByItsQuadrant) {
    const float h = std::sqrt(0.5f);
    const struct {
        MATH_tdst_Vector stick, axis;
        // Along the facing line the axis is the stick's own direction, while to the sides it is
        // the opposite one: stick +x gives axis -x.
        int32_t action;
    } cases[] = {
        {{0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 265}, // against the facing: the turn
        {{h, -h, 0.0f}, {0.0f, -1.0f, 0.0f}, 265},       // a quarter of pi: still the first range
        {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 261},
        {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 261},
        {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 261},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stick.x << "," << c.stick.y);
        TearDown();
        SetUp();
        Moving(1);
        HV::mv_StickRaw(Vars()) = c.stick;
        HV::mf_StickRawMagnitude(Vars()) = 1.0f;
        // The angle is set apart from the stick's vector. At 2 radians it lies outside the 45
        // degrees in which nothing is steered, so even the case with the stick along the facing is
        // steered.
        HV::mf_StickAngle(Vars()) = 2.0f;
        Frame();
        AI_Test_ExpectVec(HV::mv_PoleFaceDir(Vars()), c.axis, "the swing's axis");
        EXPECT_EQ(Action(), c.action);
        // The expected axes lie along x or y, so the size of x alone tells which of the rope's
        // axis flags must be set.
        const bool alongX = std::fabs(c.axis.x) > 0.5f;
        EXPECT_TRUE(rope->ul_Flags & (alongX ? MDF_C_Rope_AxisX : MDF_C_Rope_AxisY)) << "the rope swings in the plane";
    }
    TearDown();
    SetUp();
    Moving(1);
    // A marker no steering would give, since the steered axes have length 1.
    HV::mv_PoleFaceDir(Vars()) = {7.0f, 7.0f, 7.0f};
    HV::mv_StickRaw(Vars()) = {1.0f, 0.0f, 0.0f};
    HV::mf_StickRawMagnitude(Vars()) = 1.0f;
    HV::mf_StickAngle(Vars()) = 0.7f; // within 45 degrees of the facing
    Frame();
    AI_Test_ExpectVec(HV::mv_PoleFaceDir(Vars()), {7.0f, 7.0f, 7.0f}, "not steered");
}

TEST_F(HeroRopeSwing, buttonFiveLetGoKeepsTheSwingForTheHoldThenDropsIntoTheRopeHang) {
    // Half a second of the one second hold has passed when the frame runs. Button 5 is up already,
    // but the swing has to stay.
    HV::mf_RopeHoldStart(Vars()) = GameTime + RealStep - 0.5f;
    Frame();
    EXPECT_EQ(Track2(), swing);
    // Now 1.5 s have passed, more than the hold, so that button 5 alone keeps the hero swinging
    // until it is let go.
    HV::mf_RopeHoldStart(Vars()) = GameTime + RealStep - 1.5f;
    INO_ButtonMask = {1u << 5, 1u << 5};
    Frame();
    EXPECT_EQ(Track2(), swing) << "button 5 held";
    INO_ButtonMask = {0, 0};
    Frame();
    EXPECT_EQ(Track2(), ropeHang);
    EXPECT_EQ(Action(), 253);
    EXPECT_EQ(HV::mb_RopeSwingActive(Vars()), 0);
}

} // namespace hero_rope_test
