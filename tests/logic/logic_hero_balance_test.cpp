// The hero in balance on a narrow line: the steering latch, standing, the
// jumps off backwards and up to a hang point, the step down onto a beam, the
// walk's rate, its stops at the end and at a joint, the fall where the line
// ends over nothing, and the strikes chained there.
#include <cmath>

#include "GlobalLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorBalance.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"

namespace hero_balance_test {

using HV = SlotsVantor;

// Stands in for each track the hero can be handed to. It only reports itself done, so a test
// checks which entry sits in track slot 2 by comparing pointers, and nothing of the receiving
// track runs.
int OtherTrack() { return AIModel_C_TrackDone; }

// Only the balance walk and the balance attack are bound to their real behaviours here. A test
// sets action, stick, buttons and lines, runs a frame, then reads the track slot, the action and
// the hero's variables.
class HeroBalance : public HeroTestWorld {
  protected:
    // The order matters: side is read from the hero's axis only once he is placed, and AlongSide
    // builds its lines from it. The 0.1 s step is part of the expected numbers, such as the walk
    // blend's 0.2 after one frame.
    void SetUp() override {
        HeroTestWorld::SetUp();
        RealStep = 0.1f;
        GameTime = 10.0f;
        WidenActionKit(640);
        INO_ButtonMask = {0, 0};
        airborne = BindFunction(0xbb000016, OtherTrack);
        movement = BindFunction(0xbb000013, OtherTrack);
        landing = BindFunction(0xBB000100 + 400, OtherTrack);
        beamWalk = BindFunction(0x057cca46, OtherTrack);
        orient = BindFunction(0xbb000014, OtherTrack);
        attack = BindFunction(0xBB000100 + 407, Vantor_bhv_BalanceAttack);
        PlaceHero({0.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
        AI_EvalFunc_OBJAxisGetB_C(hero, &side);
        walk = BindFunction(0x4e000910, Vantor_bhv_BalanceWalk);
        Vars()->apst_TrackFunction[2] = walk;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
        // No angle in radians comes near -1000, so the first push of the stick differs enough from
        // it to be latched.
        HV::mf_HangSteerScreenAngle(Vars()) = -1000.0f;
    }
    // The button mask is global, so a button still held would carry over into the next test. Some
    // tests also call this and SetUp for each case; the calls must stay paired, as the framework
    // adds its own pair around the test.
    void TearDown() override {
        INO_ButtonMask = {0, 0};
        HeroTestWorld::TearDown();
    }
    // The stick pushed by the amount at the angle off the facing (screen angle as given).
    void Stick(float angle, float amount, float screen = 0.0f) {
        // The two angles play different parts: the latch compares the screen angle to decide on
        // renewal, but what it stores for steering is the angle off the facing.
        HV::mf_StickRawMagnitude(Vars()) = HV::mf_StickMagnitude(Vars()) = amount;
        HV::mf_StickAngle(Vars()) = angle;
        HV::mf_StickScreenAngle(Vars()) = screen;
    }
    // The button stays down over later frames until the mask is cleared. Button 2, for example,
    // sets both words to 4.
    void HoldButton(int button) { INO_ButtonMask = {1u << button, 1u << button}; }
    // A line of the flags from the hero's feet along his side, the end the distance away (negative: the other side).
    MATH_tdst_Vector AlongSide(float distance) const {
        // The height is the 2.0 at which SetUp places the hero, so the two must change together.
        return {side.x * distance, side.y * distance, 2.0f};
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }

    MATH_tdst_Vector side{};
    AI_tdst_Function *airborne = nullptr, *movement = nullptr, *landing = nullptr, *beamWalk = nullptr,
                     *orient = nullptr, *attack = nullptr, *walk = nullptr;
};

TEST_F(HeroBalance, theLatchHoldsASteadyStickAndRenewsPastTenDegreesAcrossTheWrap) {
    PlayAction(197, 1, false);
    // The steps share one latch and depend on their order. From 3.10 to -3.133 a plain difference
    // is 6.233 rad, but across the wrap it is only about 0.05, so the latch holds. -2.90 is 3.383
    // after adding a full turn, about 0.28 rad or 16 degrees from 3.10, which is past the ten.
    const struct {
        float screen, angle, latched;
    } steps[] = {
        {3.10f, 1.0f, 1.0f},   // latched
        {3.05f, 1.5f, 1.0f},   // 3 degrees: kept
        {-3.133f, 1.7f, 1.0f}, // across the wrap, 5 degrees from the latch: kept
        {-2.90f, 2.0f, 2.0f},  // across the wrap, 21 degrees: renewed
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.screen);
        Stick(s.angle, 0.6f, s.screen);
        Frame();
        EXPECT_FLOAT_EQ(HV::mf_HangSteerAngle(Vars()), s.latched);
    }
    // Both values go back to their starting state, so an old direction cannot steer him once he is
    // on the line.
    PlayAction(202, 1, false); // stepping onto the line: the stick is ignored
    Frame();
    EXPECT_EQ(HV::mf_HangSteerAngle(Vars()), 0.0f);
    EXPECT_EQ(HV::mf_HangSteerScreenAngle(Vars()), -1000.0f);
}

TEST_F(HeroBalance, theStickPulledBackWithNoBeamNearOnlyStands) {
    PlayAction(199, 8, true);
    // Starting from the walk's 199 makes the change to 197 visible in both the action and the move
    // class.
    HV::mi_MoveClass(Vars()) = 199;
    Stick(3.05f, 0.8f);
    Frame();
    EXPECT_EQ(Track2(), walk);
    EXPECT_EQ(Action(), 197);
    EXPECT_EQ(HV::mi_MoveClass(Vars()), 197);
}

TEST_F(HeroBalance, jumpingWithTheStickFarBackJumpsOffBackwardsEvenBelowAHangPoint) {
    // The line hangs 2.5 above the feet and 0.5 ahead, where the next test's jump takes it. With
    // the stick at 2.2 rad, about 126 degrees off the facing, the backward jump has to win over
    // it.
    EventLine(0x1, {-1.0f, 0.5f, 4.5f}, {1.0f, 0.5f, 4.5f}, {0.0f, -1.0f, 0.0f});
    PlayAction(197, 8, true);
    Stick(2.2f, 0.8f);
    HoldButton(0);
    Frame();
    EXPECT_EQ(Track2(), airborne);
    EXPECT_EQ(Action(), 218);
    EXPECT_EQ(HV::mi_BhvClass(Vars()), 4);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1043);
    EXPECT_NEAR(VectorOps::PositionOf(hero).y, -0.01f, 1e-5f) << "moved back a centimetre";
    EXPECT_FLOAT_EQ(HV::mf_FallStartHeight(Vars()), 2.0f);
}

TEST_F(HeroBalance, jumpingUpTakesAHangPointAheadOrDropsOntoTheLanding) {
    // The behaviour puts the chosen hang point on this bound object, and the test reads it back
    // from there.
    OBJ_tdst_GameObject *marker = NativeObject({});
    ASSERT_TRUE(AIModel_BindKey(0xbb0000dd, AIModel_Ref(marker)));
    PlayAction(197, 8, true);
    Stick(0.0f, 0.0f);
    HoldButton(0);
    Frame();
    EXPECT_EQ(Track2(), landing) << "no hang point: the drop";
    EXPECT_EQ(Action(), 206);

    // The line is added only after the first jump, which needs to find nothing overhead. The
    // button is still held, but the track slot must be set back because the drop replaced the
    // walk.
    EventLine(0x1, {-1.0f, 0.5f, 4.5f}, {1.0f, 0.5f, 4.5f}, {0.0f, -1.0f, 0.0f});
    HV::mi_HangType(Vars()) = 1;
    Vars()->apst_TrackFunction[2] = walk;
    PlayAction(197, 8, true);
    Frame();
    EXPECT_EQ(Action(), 121);
    EXPECT_EQ(HV::mb_JumpHangPending(Vars()), 1);
    const MATH_tdst_Vector hang = VectorOps::PositionOf(marker), offset = HV::mv_HangOffset(Vars());
    EXPECT_NEAR(hang.z, 4.5f, 1e-4f);
    const MATH_tdst_Vector land = HV::mv_JumpLandPos(Vars());
    EXPECT_NEAR(land.z, 4.5f - offset.z, 1e-4f);
    EXPECT_NEAR(land.y, hang.y - offset.y * HV::mv_JumpLineVector(Vars()).y, 1e-4f);
}

TEST_F(HeroBalance, theStickBackOverABeamWithinThirtyCentimetresStepsDownOntoIt) {
    for (const float start : {0.4f, 0.1f}) {
        SCOPED_TRACE(start);
        // A fresh fixture for each pass puts the hero and his track slot back, so the 0.4 case
        // cannot affect the 0.1 one. The two starts lie on either side of the 0.3 limit.
        TearDown();
        SetUp();
        EventLine(0x400, {0.0f, start, 2.0f}, {0.0f, 3.0f, 2.0f});
        PlayAction(197, 8, true);
        Stick(3.05f, 0.8f);
        Frame();
        if (start > 0.3f) {
            EXPECT_EQ(Track2(), walk);
            continue;
        }
        EXPECT_EQ(Track2(), orient);
        EXPECT_EQ(Action(), 329);
        EXPECT_EQ(HV::mi_BhvClass(Vars()), 15);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 1501);
    }
}

TEST_F(HeroBalance, walkingToAnEndOverADropFallsAndOverGroundStops) {
    const struct {
        float angle, end;
        int32_t walking, transition;
        bool ground;
    } cases[] = {{-1.5f, 0.4f, 199, 204, false}, {1.5f, -0.4f, 200, 205, false}, {-1.5f, 0.4f, 199, 197, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.walking);
        TearDown();
        SetUp();
        // A floor level with the line is all that separates the third case from the first: he then
        // stands at the end instead of falling.
        if (c.ground) Floor(2.0f);
        // The far end gets the opposite sign, so an end of 0.4 gives a line from -3 to 0.4 and an
        // end of -0.4 one from 3 to -0.4. Either way, only 0.4 is left in the direction he walks.
        EventLine(0x1000a, AlongSide(-3.0f * c.end / std::fabs(c.end)), AlongSide(c.end));
        PlayAction(c.walking, 0, false);
        HV::mi_MoveClass(Vars()) = c.walking;
        Stick(c.angle, 0.8f);
        Frame();
        if (c.ground) {
            EXPECT_EQ(Track2(), walk);
            EXPECT_EQ(Action(), 197);
            continue;
        }
        EXPECT_EQ(Track2(), movement);
        EXPECT_EQ(Action(), c.transition);
        EXPECT_EQ(HV::mi_BhvClass(Vars()), 3);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 1031);
        // Action 199 walks towards positive side and 200 towards negative side, so the expected
        // sight flips with the action.
        const float along = c.walking == 199 ? 1.0f : -1.0f;
        AI_Test_ExpectVec(HV::mv_Sight(Vars()), VectorOps::Scale(side, along), "facing the way he walked");
    }
}

TEST_F(HeroBalance, theWalkStopsBeforeAJointThatTurnsAndGoesOnAlongAStraightOne) {
    for (const float turn : {90.0f, 0.0f}) {
        SCOPED_TRACE(turn);
        TearDown();
        SetUp();
        const float a = turn * 3.14159265f / 180.0f;
        const MATH_tdst_Vector joint = AlongSide(1.0f);
        const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
        // This is side crossed with up, a level direction at right angles to the line. A turn of
        // 90 degrees runs the second piece 3 m along it; a turn of 0 carries the line straight on
        // to 4 m from the hero.
        const MATH_tdst_Vector across{side.y * up.z, -side.x * up.z, 0.0f};
        const MATH_tdst_Vector beyond{joint.x + 3.0f * (std::cos(a) * side.x + std::sin(a) * across.x),
                                      joint.y + 3.0f * (std::cos(a) * side.y + std::sin(a) * across.y), 2.0f};
        LineChain(0x1000a, {AlongSide(-3.0f), joint, beyond});
        PlayAction(199, 0, false);
        HV::mi_MoveClass(Vars()) = 199;
        Stick(-1.5f, 1.0f);
        Frame();
        EXPECT_EQ(Track2(), walk);
        EXPECT_EQ(Action(), turn > 0.0f ? 197 : 199);
    }
}

TEST_F(HeroBalance, theWalkRateFollowsTheBlendFromFiveToTwenty) {
    // Five metres either way keep both ends far off, so no stop at an end disturbs the rate.
    EventLine(0x1000a, AlongSide(-5.0f), AlongSide(5.0f));
    PlayAction(199, 0, false);
    HV::mi_MoveClass(Vars()) = 199;
    HV::mf_WalkBlend(Vars()) = 0.0f;
    Stick(-1.5f, 1.0f);
    Frame();
    EXPECT_EQ(Action(), 199);
    EXPECT_NEAR(HV::mf_WalkBlend(Vars()), 0.2f, 1e-5f) << "towards 1 at 2 x frame time";
    // The rate is 5 plus 15 times the blend: 8 at a blend of 0.2, and 20 at the full blend set
    // below.
    EXPECT_NEAR(AI_EvalFunc_ANIPlayerRateGet_C(hero, 0), 5.0f + 15.0f * 0.2f, 1e-4f);
    MATH_tdst_Vector facing;
    AI_EvalFunc_OBJSightGet_C(hero, &facing);
    AI_Test_ExpectVec(facing, {0.0f, 1.0f, 0.0f}, "still facing across the line");
    HV::mf_WalkBlend(Vars()) = 1.0f;
    HV::mi_MoveClass(Vars()) = 200;
    PlayAction(200, 0, false);
    // With the old screen angle of 0, the latch would keep steering by -1.5, against the walk of
    // action 200.
    Stick(1.5f, 1.0f, 3.0f); // a new screen angle renews the latch
    Frame();
    EXPECT_EQ(Action(), 200);
    EXPECT_NEAR(AI_EvalFunc_ANIPlayerRateGet_C(hero, 0), 20.0f, 1e-4f);
    AI_EvalFunc_OBJSightGet_C(hero, &facing);
    AI_Test_ExpectVec(facing, {0.0f, 1.0f, 0.0f}, "walking the other way, still facing across");
}

TEST_F(HeroBalance, strikesChainOnButtonTwoWithinAFifthOfASecondAndEndOnButtonOneOrZero) {
    PlayAction(197, 8, true);
    HoldButton(2);
    Frame();
    EXPECT_EQ(Track2(), attack);
    EXPECT_EQ(Action(), 209);
    EXPECT_EQ(HV::mi_StrikeItemFlags(Vars()), 8);
    EXPECT_EQ(HV::mb_WeaponDrawn(Vars()), 1);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1082);
    // Releasing the button shows that the second strike comes from the press already queued, not
    // from a held button.
    INO_ButtonMask = {0, 0};
    SetActionFinished(true);
    Frame();
    EXPECT_EQ(Action(), 212) << "the queued strike";
    PlayAction(212, 1, true);
    Frame();
    EXPECT_EQ(Action(), 211) << "no press: the strike's idle";
    PlayAction(211, 1, true);
    PressedAgo(2, 0.19f);
    Frame();
    EXPECT_EQ(Action(), 212) << "a press 0.19 s old strikes again";
    PlayAction(212, 1, true);
    // Button 2 is aged past the fifth of a second so that it cannot chain another strike, leaving
    // the fresh press of button 1 to end the attack.
    PressedAgo(2, 0.5f);
    PressedAgo(1, 0.1f);
    Frame();
    EXPECT_EQ(Track2(), walk);
    EXPECT_EQ(Action(), 213) << "the transition into standing";
    EXPECT_EQ(HV::mi_MoveClass(Vars()), 197);
    EXPECT_EQ(HV::mb_WeaponDrawn(Vars()), 0);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1081);
}

} // namespace hero_balance_test
