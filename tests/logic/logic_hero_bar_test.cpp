// The hero's swing on a bar. The swing-bar track: the swing cycle, the jump
// off asked ahead of its moment, the let-go that keeps the body's speed at
// any frame rate, the turns by the stick and the throw-off by the stick at
// the swing's items. The bar swing: the hands kept on the bar line (only the
// height under item flag 8), a swing pole followed, the return to the hang
// when button 5 is let go, the jump off by a press latched ahead, towards a
// line to catch, the turn, the drop and a frame without a bar line.
#include <cmath>

#include "GlobalLayout.h"
#include "SwingPoleLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/animation/ANIstruct.h"
#include "logic/hero/VantorBar.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"

namespace hero_bar_test {

using HV = SlotsVantor;

int OtherTrack() { return AIModel_C_TrackDone; }

class HeroBar : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        RealStep = 1.0f / 30.0f;
        GameTime = 10.0f;
        WidenActionKit(640, 3); // a swing's items 0, 1 and 2
        hang = BindFunction(0xbb000019, OtherTrack);
        airborne = BindFunction(0xbb000016, OtherTrack);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        AimCamera({0.0f, -1.0f, 0.0f}); // the camera's axes are the world's: the stick reads as it is
        swing = BindFunction(0x057cc9cb, Vantor_trk_SwingBar);
        Vars()->apst_TrackFunction[2] = swing;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    // The hero plays the action at the item with the flags (action and item flags alike).
    void Play(int32_t action, int item, uint8_t flags, bool finished) {
        AI_EvalFunc_ACTActionSet_C(hero, action);
        ANI_ObjectAnim(hero)->uc_CurrentItem = uint8_t(item);
        SetFlags(action, flags);
        SetActionFinished(finished);
    }
    void SetFlags(int32_t action, uint8_t flags) const {
        for (int item = 0; item < 3; ++item) Item(action, item).uc_ItemFlags = flags;
    }
    // The stick pushed by the amount at the angle (radians) off the hero's facing.
    void Stick(float angle, float amount) {
        SetStick(0, 0, {amount, 0.0f, 0.0f});
        SlotsGlobal::mf_Stick1Norm(AI_InstanceOf(global), 0) = amount;
        HV::v_Stick(Vars()) = {std::sin(angle), std::cos(angle), 0.0f};
        HV::f_StickAmount(Vars()) = amount;
        HV::f_CamRefTime(Vars()) = GameTime + RealStep;
    }
    void PressJump(float age = 0.0f) const { PressedAgo(0, age); }
    void Step() {
        HV::f_CamRefTime(Vars()) = GameTime + RealStep;
        Frame();
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }

    AI_tdst_Function *hang = nullptr, *airborne = nullptr, *swing = nullptr;
};

TEST_F(HeroBar, theSwingCycleStepsWhenAnActionEnds) {
    const struct {
        int32_t action, request, next, requestAfter;
    } cases[] = {
        // With the swing asked for: up from the hang and the low swings, over the top again.
        {152, 1, 349, 1}, {352, 1, 349, 1}, {353, 1, 349, 1}, {349, 1, 350, 1}, {351, 1, 350, 1},
        {350, 1, 348, 0}, {348, 1, 348, 0}, {355, 1, 348, 0}, {354, 1, 354, 1},
        // Without it: down to the hang.
        {348, 0, 351, 0}, {349, 0, 350, 0}, {351, 0, 352, 0}, {352, 0, 152, 0}, {354, 0, 152, 0},
        {350, 0, 348, 0}, {355, 0, 348, 0}, {152, 0, 152, 0}, {353, 0, 353, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " request " << c.request);
        Play(c.action, 0, 0, true);
        HV::mb_SwingButton(Vars()) = c.request;
        Step();
        EXPECT_EQ(Action(), c.next);
        EXPECT_EQ(HV::mb_SwingButton(Vars()), c.requestAfter);
        EXPECT_EQ(Track2(), swing);
    }
    // An action of flag 1 still playing holds the cycle.
    Play(348, 0, 1, false);
    Step();
    EXPECT_EQ(Action(), 348);
}

TEST_F(HeroBar, aBackwardJumpAskedAtTheFirstItemWaitsForTheSecond) {
    Play(348, 1, 16, false);
    PressJump();
    Step();
    EXPECT_EQ(HV::mi_HangMoveRequest(Vars()), 2);
    EXPECT_EQ(Action(), 348);
    Step();
    EXPECT_EQ(Track2(), swing) << "item 1 is not the item asked for";
    Play(351, 2, 0, false);
    Step();
    EXPECT_EQ(Track2(), airborne);
    EXPECT_EQ(Action(), 357);
    EXPECT_EQ(HV::mi_HangMoveRequest(Vars()), -1);
}

TEST_F(HeroBar, aForwardJumpAskedStartsTheTopAgainWhenItsActionEnds) {
    Play(350, 2, 4, false);
    PressJump();
    Step();
    EXPECT_EQ(HV::mi_HangMoveRequest(Vars()), 1);
    Play(350, 2, 4, true);
    Step();
    EXPECT_EQ(Action(), 348);
    ANI_ObjectAnim(hero)->uc_CurrentItem = 1;
    Step();
    EXPECT_EQ(Action(), 356);
    EXPECT_EQ(Track2(), airborne);
}

TEST_F(HeroBar, theJumpButtonWaitsWhileTheHandsHoldAndIsOnlyThreeTenthsOfASecondFresh) {
    for (const uint8_t hold : {uint8_t(0x20), uint8_t(0x40)}) {
        SCOPED_TRACE(int(hold));
        Play(350, 1, uint8_t(hold | 1), false);
        PressJump();
        Step();
        EXPECT_EQ(Track2(), swing);
        EXPECT_EQ(Action(), 350);
        SetFlags(350, 1); // the next item lets go
        Step();
        EXPECT_EQ(Track2(), airborne);
        EXPECT_EQ(Action(), 59);
        Vars()->apst_TrackFunction[2] = swing;
    }
    Play(350, 1, 0, false);
    PressJump(0.31f);
    Step();
    EXPECT_EQ(Track2(), swing) << "a press 0.31 s old";
}

TEST_F(HeroBar, theLetGoKeepsTheBodysSpeedAtThirtyAndSixtyFramesASecond) {
    OBJ_tdst_GameObject *body = Entry(hero, 3);
    ASSERT_NE(body, nullptr);
    for (const float rate : {30.0f, 60.0f}) {
        SCOPED_TRACE(rate);
        RealStep = 1.0f / rate;
        Vars()->apst_TrackFunction[2] = swing;
        Play(350, 1, 0, false);
        // The body swung at 3 m/s along +y over the last frame.
        const MATH_tdst_Vector at = VectorOps::PositionOf(body);
        HV::mv_BodyPos(Vars()) = {at.x, at.y - 3.0f / rate, at.z};
        PressJump();
        Step();
        ASSERT_EQ(Track2(), airborne);
        MATH_tdst_Vector speed;
        AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
        // 1000 x frame time per unit of displacement at 30 frames a second.
        EXPECT_NEAR(speed.y, 1000.0f / 30.0f * 0.1f, 1e-3f);
        EXPECT_NEAR(speed.x, 0.0f, 1e-5f);
    }
}

TEST_F(HeroBar, theStickTurnsTheHangingHeroRoundOrSidewaysOntoTheBar) {
    Play(152, 0, 0, true);
    Stick(2.5f, 0.6f);
    Step();
    EXPECT_EQ(Action(), 354) << "over 135 degrees";
    Play(354, 0, 0, true);
    Step();
    EXPECT_EQ(Action(), 152) << "the turn ends hanging";
    EXPECT_EQ(Track2(), swing);
    Play(353, 0, 0, true);
    Stick(1.6f, 0.6f);
    HV::i_PoleValue1136(Vars()) = HV::i_PoleValue1352(Vars()) = 5;
    Step();
    EXPECT_EQ(Track2(), hang);
    EXPECT_EQ(Action(), 152);
    EXPECT_EQ(HV::mi_BhvClass(Vars()), 7);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1073);
    EXPECT_EQ(HV::i_PoleValue1136(Vars()), 0);
    EXPECT_EQ(HV::i_PoleValue1352(Vars()), 0);
}

TEST_F(HeroBar, theStickThrowsOffAheadAtTheFirstItemAndSidewaysAtTheSecond) {
    const struct {
        int32_t action;
        int item;
        float angle, amount;
        int32_t jump; // 0: stays
    } cases[] = {
        {348, 1, 0.78537f, 0.5f, 356}, {351, 1, 0.0f, 0.5f, 356},    {348, 1, 0.78540f, 0.5f, 0},
        {348, 2, 0.78540f, 0.5f, 357}, {351, 2, 2.35614f, 0.5f, 357}, {348, 2, 2.35617f, 0.5f, 0},
        {348, 2, 0.78537f, 0.5f, 0},   {348, 1, 0.0f, 0.2f, 0},       {350, 1, 0.0f, 0.5f, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " item " << c.item << " at " << c.angle);
        Vars()->apst_TrackFunction[2] = swing;
        HV::mi_LastHangItem(Vars()) = 0;
        Play(c.action, c.item, 1, false);
        Stick(c.angle, c.amount);
        Step();
        if (c.jump) {
            EXPECT_EQ(Track2(), airborne);
            EXPECT_EQ(Action(), c.jump);
        } else {
            EXPECT_EQ(Track2(), swing);
            EXPECT_EQ(Action(), c.action);
        }
    }
    // The item seen last frame throws nothing off.
    Vars()->apst_TrackFunction[2] = swing;
    Play(348, 1, 1, false);
    HV::mi_LastHangItem(Vars()) = 1;
    Stick(0.0f, 0.5f);
    Step();
    EXPECT_EQ(Track2(), swing);
}

TEST_F(HeroBar, aStickPushedDuringAnActionOfFlag32SwingsFromIt) {
    Play(349, 0, 32 | 1, false);
    Stick(0.0f, 0.5f);
    Step();
    EXPECT_EQ(Action(), 355);
    Play(349, 0, 32, true);
    Stick(0.0f, 0.1f);
    Step();
    EXPECT_EQ(Action(), 349) << "an ended action of flag 32 waits";
}

// The bar swing: a bar line 2.4 m up along x over the hero, the hands 2.4 m
// above his feet.
class HeroBarSwing : public HeroBar {
  protected:
    void SetUp() override {
        HeroBar::SetUp();
        INO_ButtonMask = {0, 0};
        EventLine(0x1000, {-3.0f, 0.0f, 2.4f}, {3.0f, 0.0f, 2.4f}, {0.0f, -1.0f, 0.0f});
        HV::mv_HangOffset(Vars()) = {0.0f, 0.0f, 2.4f};
        PlaceHero({0.3f, 0.2f, -0.5f}, {0.0f, 1.0f, 0.0f});
        barSwing = BindFunction(0xBB000100 + 370, Vantor_bhv_BarSwing);
        Swing();
    }
    void TearDown() override {
        INO_ButtonMask = {0, 0};
        HeroBar::TearDown();
    }
    void Swing() {
        Vars()->apst_TrackFunction[2] = barSwing;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    void Hold(std::initializer_list<int> buttons) {
        uint32_t mask = 0;
        for (int b : buttons) mask |= 1u << b;
        INO_ButtonMask = {mask, mask};
    }
    AI_tdst_Function *barSwing = nullptr;
};

TEST_F(HeroBarSwing, theHandsStayOnTheBarAndUnderItemFlagEightOnlyTheHeightFollows) {
    Play(152, 0, 1, false);
    Step();
    AI_Test_ExpectVec(VectorOps::PositionOf(hero), {0.3f, 0.0f, 0.0f}, "hands on the bar");
    PlaceHero({0.3f, 0.2f, -0.5f}, {0.0f, 1.0f, 0.0f});
    Play(152, 0, 8 | 1, false);
    Step();
    AI_Test_ExpectVec(VectorOps::PositionOf(hero), {0.3f, 0.2f, 0.0f}, "only the height");
    EXPECT_EQ(Track2(), barSwing);
}

TEST_F(HeroBarSwing, lettingGoOfTheSwingButtonHandsBackToTheHang) {
    Play(350, 0, 0, true);
    Hold({5});
    Step();
    EXPECT_EQ(Track2(), barSwing);
    EXPECT_EQ(Action(), 348) << "held: over the top";
    Play(350, 0, 0, true);
    Hold({});
    Step();
    EXPECT_EQ(Track2(), hang);
    EXPECT_EQ(Action(), 351);
    EXPECT_EQ(HV::mi_BhvClass(Vars()), 7);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1073);
}

TEST_F(HeroBarSwing, aJumpPressLatchedWithinThreeTenthsOfASecondJumpsOffAtItemOne) {
    for (const float age : {0.299f, 0.31f}) {
        SCOPED_TRACE(age);
        Swing();
        HV::mi_SwingStep(Vars()) = 0;
        Hold({5});
        Play(348, 0, 4 | 1, false);
        PressJump(age);
        Step();
        PressJump(5.0f);
        ANI_ObjectAnim(hero)->uc_CurrentItem = 1;
        Step();
        if (age < 0.3f) {
            EXPECT_EQ(Track2(), airborne);
            EXPECT_EQ(Action(), 356);
        } else {
            EXPECT_EQ(Track2(), barSwing);
        }
    }
}

TEST_F(HeroBarSwing, aLineToCatchWithinFourMetresAheadMakesTheJumpReachForIt) {
    for (const float ahead : {3.9f, 4.0f}) {
        SCOPED_TRACE(ahead);
        TearDown();
        SetUp();
        EventLine(0x1, {-2.0f, ahead, 2.5f}, {2.0f, ahead, 2.5f}, {0.0f, -1.0f, 0.0f});
        Hold({5});
        HV::mi_SwingStep(Vars()) = 1;
        HV::mi_LastHangItem(Vars()) = 0;
        Play(351, 1, 4 | 1, false);
        PlaceHero({0.3f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        Step();
        EXPECT_EQ(Track2(), airborne);
        EXPECT_EQ(Action(), ahead < 3.95f ? 357 : 356);
    }
}

TEST_F(HeroBarSwing, theStickBeyondHundredAndTwentyDegreesTurnsDuringAnItemOfFlag32) {
    for (const float angle : {2.2f, -2.2f, 2.0f}) {
        SCOPED_TRACE(angle);
        Swing();
        Hold({5});
        Play(349, 0, 32 | 1, false);
        HV::mf_StickRawMagnitude(Vars()) = 0.5f;
        HV::mf_StickAngle(Vars()) = angle;
        Step();
        EXPECT_EQ(Action(), std::fabs(angle) > 2.1f ? 355 : 349);
    }
}

TEST_F(HeroBarSwing, aSwingPolesAxisSetsTheTargetOffsetAndHearsOfTheBody) {
    OBJ_tdst_GameObject *pole = ModelObject<SlotsSwingPole>(0);
    BindModel(0x33000f88, AI_InstanceOf(pole)->pst_Model);
    const MATH_tdst_Vector at{0.0f, 0.5f, 3.0f};
    AI_EvalFunc_OBJPosSet_C(pole, &at);
    AI_EvalFunc_OBJSightGet_C(pole, &SlotsSwingPole::mv_RestSight(AI_InstanceOf(pole)));
    HV::mo_LinkObject(Vars()) = AIModel_Ref(pole);
    Play(152, 0, 1, false);
    const MATH_tdst_Vector from = VectorOps::PositionOf(hero);
    MATH_tdst_Vector axis; // the axis the hero reads before the pole leans
    AI_EvalFunc_OBJAxisGetB_C(pole, &axis);
    Step();
    const float t = VectorOps::Dot(VectorOps::Sub(from, at), axis);
    MATH_tdst_Vector toAxis = VectorOps::Sub(VectorOps::AddScaled(at, axis, t), from);
    toAxis.z -= 2.4f;
    AI_Test_ExpectVec(HV::v_CameraHint(Vars()), toAxis, "to the foot on the pole's axis, less the hands' height");
    EXPECT_GT(SlotsSwingPole::mf_Lean(AI_InstanceOf(pole)), 0.0f) << "the pole leans towards the body";
}

TEST_F(HeroBarSwing, buttonOneWithoutTheSwingButtonDropsAndNoBarLineLetsGo) {
    Play(152, 0, 1, false);
    HV::mb_SwingButton(Vars()) = 0;
    Hold({1});
    Step();
    EXPECT_EQ(Track2(), airborne);
    EXPECT_EQ(Action(), 362) << "upright: the drop action";
    EXPECT_FLOAT_EQ(HV::mf_BarDropTime(Vars()), GameTime);

    Hold({5});
    Swing();
    PlaceHero({0.3f, 10.0f, 0.0f}, {0.0f, 1.0f, 0.0f}); // no bar within reach of the hands
    Play(152, 0, 1, false);
    Step();
    EXPECT_EQ(Track2(), airborne);
}

} // namespace hero_bar_test
