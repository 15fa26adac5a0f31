// The hero's pad queries, steering and movement choice, on the hero test
// world: readings written into the block as the pad track would, buttons
// through the input masks and Global's press times, the camera of view 0.
#include <cmath>
#include <functional>

#include "GlobalLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorPad.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;

// Tests write the hero's pad variables directly and then ask one query. Where a test needs the
// clock, the camera reference or Global's press table to move on, it calls Frame or a reset first.
class HeroPad : public HeroTestWorld {
protected:
    // The start value -7 is no valid answer, so a query that returns without writing its result
    // fails the comparison instead of passing as 0.
    int32_t Ask(const std::function<void(int32_t *)> &query) {
        int32_t out = -7;
        query(&out);
        return out;
    }
    // Runs the steering once and returns its result. The call also changes state (the stored
    // angle, the hold flag and the scale), so the number and order of Steer calls matter in the
    // tests below.
    float Steer(int32_t which = 0) {
        float out = -99.0f;
        Vantor_fn_fGetSteerAngle(hero, &out, which);
        return out;
    }
    // Vector and amount are separate variables and nothing here derives one from the other. The
    // dead zone goes by the amount, the angle by the vector.
    void PushStick(const MATH_tdst_Vector &stick, float amount) {
        HV::v_Stick(Vars()) = stick;
        HV::f_StickAmount(Vars()) = amount;
    }
    // Press times are stored on this clock, so a test makes a press older by subtracting seconds
    // from it.
    float Now() const { return AI_EvalFunc_TIMEGet_C(); }
};

TEST_F(HeroPad, withControlsOffEveryGatedQueryAnswersZero) {
    INO_ButtonMask = {0x1, 0x0}; // button 0 went down this frame and is held
    // The last and previous buttons must be the same kind for the double press to answer, so every
    // latch holds 2.
    HV::i_LastButton(Vars()) = HV::i_PrevButton(Vars()) = HV::i_HeldButton(Vars()) = HV::i_LatchedButton2(Vars()) = 2;
    // Both presses are stamped now, so age and gap are 0 and lie within the 1 s limits used below.
    HV::af_ButtonPressTimes(Vars(), 0) = HV::af_ButtonPressTimes(Vars(), 1) = HV::f_HeldButtonTime(Vars()) = Now();
    SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), 0, 0) = Now();
    // With -2 in all three, the current action is not blocked, and free control then depends on
    // the controls flag alone.
    HV::i_BlockedAction1(Vars()) = HV::i_BlockedAction2(Vars()) = HV::i_BlockedAction3(Vars()) = -2;
    HV::b_ControlsEnabled(Vars()) = 0;
    struct Case {
        const char *what;
        std::function<void(int32_t *)> query;
    } cases[] = {
        {"pressed", [&](int32_t *o) { Vantor_fn_bJoyButton(hero, o, 0, 0); }},
        {"value", [&](int32_t *o) { Vantor_fn_iJoyButtonValue(hero, o, 0, 0); }},
        {"pressed within", [&](int32_t *o) { Vantor_fn_bButtonPressedWithin(hero, o, 0, 0, 1.0f); }},
        {"matches", [&](int32_t *o) { Vantor_fn_bButtonMatches(hero, o, 1.0f, 2); }},
        {"double press", [&](int32_t *o) { Vantor_fn_bDoublePress(hero, o, 1.0f, 1.0f, 2); }},
        {"held is", [&](int32_t *o) { Vantor_fn_bHeldButtonIs(hero, o, 2); }},
        {"latched 2 is", [&](int32_t *o) { Vantor_fn_bLatchedButton2Is(hero, o, 2); }},
        {"held within", [&](int32_t *o) { Vantor_fn_bHeldButtonWithin(hero, o, 1.0f, 2); }},
        {"free control", [&](int32_t *o) { Vantor_fn_bHasFreeControl(hero, o); }},
    };
    for (const Case &c : cases) EXPECT_EQ(Ask(c.query), 0) << c.what;
    HV::b_ControlsEnabled(Vars()) = 1;
    // The same readings must answer non-zero once the flag is set. This proves that the zeros
    // above came from the gate and not from a missing reading.
    for (const Case &c : cases) EXPECT_NE(Ask(c.query), 0) << c.what << " with the controls on";
    EXPECT_EQ(Ask(cases[1].query), 255) << "a held button's value";
    // Down in the frame before and up in this one: the release edge.
    INO_ButtonMask = {0x0, 0x1};
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bJoyButtonReleased(hero, o, 0, 0); }), 1);
    HV::b_ControlsEnabled(Vars()) = 0;
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bJoyButtonReleased(hero, o, 0, 0); }), 0);
}

// Kind 5 accepts every latch except 0, while the other kinds need equality. Kind 0 therefore
// matches an empty latch, which kind 5 refuses.
TEST_F(HeroPad, buttonKindsMatchExactlyAndKindFiveAnyLatchButZero) {
    struct Case {
        int32_t latch, kind, want;
    } cases[] = {{0, 5, 0}, {3, 5, 1}, {3, 3, 1}, {3, 2, 0}, {0, 0, 1}};
    // The press is stamped now, so the 0.5 s limit cannot refuse it and only the kind decides.
    HV::af_ButtonPressTimes(Vars(), 0) = Now();
    for (const Case &c : cases) {
        // Each query reads its own latch, so all three are set to let one table of cases serve
        // them all.
        HV::i_LastButton(Vars()) = HV::i_HeldButton(Vars()) = HV::i_LatchedButton2(Vars()) = c.latch;
        const std::string what = "latch " + std::to_string(c.latch) + " kind " + std::to_string(c.kind);
        EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bButtonMatches(hero, o, 0.5f, c.kind); }), c.want) << what;
        EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bHeldButtonIs(hero, o, c.kind); }), c.want) << what;
        EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bLatchedButton2Is(hero, o, c.kind); }), c.want) << what;
        // The stick-tap names are the same procedures.
        EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bStickTappedRecently(hero, o, 0.5f, c.kind); }), c.want) << what;
        EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bStickScreenDir(hero, o, c.kind); }), c.want) << what;
        EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bStickDirection(hero, o, c.kind); }), c.want) << what;
    }
}

TEST_F(HeroPad, pressAgesAndDoublePressesCountFromTheLatchedTimes) {
    // The clock must be past 0.5 s, or the back-dated press times below would be negative.
    for (int i = 0; i < 10; ++i) Frame(); // 1 s
    HV::i_LastButton(Vars()) = HV::i_PrevButton(Vars()) = 4;
    // The newest press is in slot 0 and the one before in slot 1: the last is 0.2 s old and the
    // two are 0.3 s apart.
    HV::af_ButtonPressTimes(Vars(), 0) = Now() - 0.2f;
    HV::af_ButtonPressTimes(Vars(), 1) = Now() - 0.5f;
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bButtonMatches(hero, o, 0.3f, 4); }), 1);
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bButtonMatches(hero, o, 0.19f, 4); }), 0) << "older than the delay";
    // gap limits the time between the two presses and age limits how old the last one is. With 0.3
    // s between them, a gap of 0.4 passes and 0.3 does not; with the last 0.2 s old, an age of 0.3
    // passes and 0.1 does not. Kind 5 still needs both presses to be of one kind.
    struct Case {
        float gap, age;
        int32_t prev, kind, want;
    } cases[] = {
        {0.4f, 0.3f, 4, 4, 1}, {0.4f, 0.3f, 4, 5, 1}, {0.3f, 0.3f, 4, 4, 0} /* 0.3 apart is not less */,
        {0.4f, 0.1f, 4, 4, 0} /* the last press too old */, {0.4f, 0.3f, 3, 5, 0} /* two kinds */,
    };
    for (const Case &c : cases) {
        HV::i_PrevButton(Vars()) = c.prev;
        EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bDoublePress(hero, o, c.gap, c.age, c.kind); }), c.want)
            << "gap " << c.gap << " age " << c.age << " prev " << c.prev << " kind " << c.kind;
        EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bStickDoubleTapped(hero, o, c.gap, c.age, c.kind); }), c.want);
    }
}

TEST_F(HeroPad, heldButtonWithinZeroAnswersOnlyInThePressFrame) {
    Frame();
    HV::i_HeldButton(Vars()) = 1;
    HV::f_HeldButtonTime(Vars()) = Now();
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bHeldButtonWithin(hero, o, 0.0f, 1); }), 1);
    // A negative delay behaves like 0, and kind 5 accepts the held button 1.
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bHeldButtonWithin(hero, o, -1.0f, 5); }), 1);
    Frame();
    // The press is now one frame, 0.1 s, old. A delay of 0 accepts only the press frame itself,
    // and a positive delay must exceed the age: 0.15 does, 0.1 does not.
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bHeldButtonWithin(hero, o, 0.0f, 1); }), 0);
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bHeldButtonWithin(hero, o, 0.15f, 1); }), 1);
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bHeldButtonWithin(hero, o, 0.1f, 1); }), 0);
}

TEST_F(HeroPad, pressTimesComeFromGlobalsTableByPadAndButton) {
    Frame();
    // The first mask is the state now and the second the state of the frame before; bit 3 set only
    // in the first is a new press, which the next frame stamps.
    INO_ButtonMask = {0x8, 0x0}; // pad 0, button 3
    Frame();
    const float pressed = Now();
    // With the bit in both masks the button is held. The three frames that follow must leave the
    // stamp alone, making the press 0.3 s old.
    INO_ButtonMask = {0x8, 0x8};
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FLOAT_EQ(SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), 3, 0), pressed);
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bButtonPressedWithin(hero, o, 0, 3, 0.35f); }), 1);
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bButtonPressedRecently(hero, o, 0, 3, 0.35f); }), 1);
    // The age must be below the delay: 0.3 s lies within 0.35 but not within 0.3.
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bButtonPressedWithin(hero, o, 0, 3, 0.3f); }), 0);
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bButtonPressedWithin(hero, o, 1, 3, 0.35f); }), 0) << "pad 1 never pressed";
    const uint32_t traces = AIModel_gul_TraceCount;
    // Each pair steps just past one end of the pad or button range. The long delay of 100 s means
    // that the age of a press cannot be the reason for the 0.
    for (const std::pair<int, int> &outside : {std::pair{2, 0}, {-1, 0}, {0, 16}, {0, -1}})
        EXPECT_EQ(Ask([&](int32_t *o) {
                      Vantor_fn_bButtonPressedWithin(hero, o, outside.first, outside.second, 100.0f);
                  }),
                  0)
            << "pad " << outside.first << " button " << outside.second;
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 4) << "a pad or button outside the table is traced";
}

// The answer is the index of the highest threshold that the ratio reaches, and reaching it exactly
// counts.
TEST_F(HeroPad, movementChoiceIsTheLastThresholdReached) {
    HV::af_MoveThresholds(Vars(), 0) = 0.1f;
    HV::af_MoveThresholds(Vars(), 1) = 0.4f;
    HV::af_MoveThresholds(Vars(), 2) = 0.8f;
    struct Case {
        // With thresholds 0.1, 0.4 and 0.8, a ratio of 0.39 stays at 0 and 0.4 moves to 1. A ratio
        // below the first threshold also answers 0. A ratio of 1.5 is traced as out of range but
        // still picks the last index, 2.
        float ratio;
        int32_t want;
        bool traced;
    } cases[] = {{0.0f, 0, false}, {0.1f, 0, false},  {0.39f, 0, false}, {0.4f, 1, false},
                 {0.79f, 1, false}, {0.8f, 2, false}, {1.0f, 2, false}, {1.5f, 2, true}};
    for (const Case &c : cases) {
        const uint32_t traces = AIModel_gul_TraceCount;
        int32_t out = -1;
        Vantor_fn_iGetMovementActionBasedOnJoy(hero, &out, c.ratio);
        EXPECT_EQ(out, c.want) << c.ratio;
        EXPECT_EQ(AIModel_gul_TraceCount - traces, c.traced ? 1u : 0u) << c.ratio;
    }
}

TEST_F(HeroPad, stickForwardReadsEitherStickUngated) {
    // Switched off on purpose: these two queries read the sticks without looking at the flag.
    HV::b_ControlsEnabled(Vars()) = 0;
    HV::f_StickAmount(Vars()) = 0.6f;
    HV::f_StickAngle(Vars()) = -0.3f;
    HV::f_Stick2Amount(Vars()) = 0.2f;
    HV::f_Stick2Angle(Vars()) = 0.1f;
    // The first limit is for the angle, the second for the amount. The first stick passes with
    // |-0.3| < 0.5 and 0.6 over 0.5.
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bStickForward(hero, o, 0.5f, 0.5f, 0); }), 1);
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bStickForward(hero, o, 0.3f, 0.5f, 0); }), 0) << "|angle| not below";
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bStickForward(hero, o, 0.5f, 0.5f, 1); }), 0) << "second stick short";
    // The limits come in the same order: the second stick's angle 0.1 is below 0.5 and its amount
    // 0.2 is over 0.1.
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bStickWithin(hero, o, 0.5f, 0.1f, 1); }), 1);
}

TEST_F(HeroPad, steeringIsCameraRelativeAndZeroInTheDeadZone) {
    // Camera looking along +y, hero facing +y: pushing the stick to the side
    // steers a quarter turn; forward steers straight.
    Frame();
    // The reset takes the current camera as the reference, so the first Steer sees no cut.
    Vantor_fn_ResetPadState(hero);
    PushStick({0.0f, -1.0f, 0.0f}, 1.0f); // y negative is forward
    EXPECT_NEAR(Steer(), 0.0f, 1e-4f);
    PushStick({1.0f, 0.0f, 0.0f}, 1.0f);
    // Only the size of the turn is fixed here. The sign is read back into side, and the opposite
    // push must mirror it.
    EXPECT_NEAR(std::fabs(Steer()), 1.5707964f, 1e-3f);
    const float side = HV::f_SteerAngle(Vars());
    PushStick({-1.0f, 0.0f, 0.0f}, 1.0f);
    EXPECT_NEAR(Steer(), -side, 1e-3f) << "the other side, the other sign";
    // The vector is still at full length; the amount of 0.2 alone puts the stick in the dead zone.
    PushStick({1.0f, 0.0f, 0.0f}, 0.2f);
    EXPECT_EQ(Steer(), 0.0f) << "dead zone";
    float viaOtherName = -1.0f;
    PushStick({1.0f, 0.0f, 0.0f}, 1.0f);
    Vantor_fn_GetStickAngle(hero, &viaOtherName, 0);
    EXPECT_FLOAT_EQ(viaOtherName, side);
    MATH_tdst_Vector direction;
    Vantor_fn_GetStickDirection(hero, &direction);
    // With the camera along +y, a sideways push is a world direction along the x axis, level with
    // the ground.
    EXPECT_NEAR(std::fabs(direction.x), 1.0f, 1e-4f);
    EXPECT_NEAR(direction.z, 0.0f, 1e-6f);
}

// When the camera jumps while the stick is pushed, the old angle is kept so that the hero does not
// swerve. The hold ends when the stick moves by more than 0.1 or comes to rest.
TEST_F(HeroPad, aCameraCutHoldsTheAngleUntilTheStickMovesOrRests) {
    Frame();
    Vantor_fn_ResetPadState(hero);
    PushStick({1.0f, -1.0f, 0.0f}, 1.0f);
    const float before = Steer();
    // A cut is only recognised half a second after the camera reference was taken; earlier, the
    // turn would simply be accepted.
    for (int i = 0; i < 6; ++i) Frame(); // 0.6 s after the capture
    AimCamera({1.0f, 0.0f, 0.0f});       // the cut: a quarter turn
    EXPECT_FLOAT_EQ(Steer(), before);
    EXPECT_EQ(HV::b_SteerHold(Vars()), 1);
    EXPECT_EQ(HV::f_SteerScale(Vars()), 0.0f);
    // Both axes move by 0.05, a distance of about 0.07, which is under the limit.
    PushStick({1.05f, -0.95f, 0.0f}, 1.0f);
    EXPECT_FLOAT_EQ(Steer(), before) << "a move of 0.1 or less keeps the hold";
    // This is 0.2 away from the stick at the cut, so the hold is dropped and the angle is worked
    // out anew.
    PushStick({1.2f, -1.0f, 0.0f}, 1.0f);
    EXPECT_NE(Steer(), before) << "a larger move recomputes against the new camera";
    EXPECT_EQ(HV::b_SteerHold(Vars()), 0);

    // A second cut, then the stick back in the dead zone ends the hold.
    for (int i = 0; i < 6; ++i) Frame();
    // Back-dated by 1 s so that the next camera turn counts as a cut, however recently the
    // reference was taken.
    HV::f_CamRefTime(Vars()) = Now() - 1.0f;
    AimCamera({0.0f, 1.0f, 0.0f});
    const float held = Steer();
    EXPECT_EQ(HV::b_SteerHold(Vars()), 1);
    PushStick({0.0f, 0.0f, 0.0f}, 0.0f);
    EXPECT_EQ(Steer(), 0.0f);
    EXPECT_EQ(HV::b_SteerHold(Vars()), 0);
    // The same push as before the rest now gives a different angle, because it is measured against
    // the new camera and not taken from the hold.
    PushStick({1.2f, -1.0f, 0.0f}, 1.0f);
    EXPECT_NE(Steer(), held);
}

TEST_F(HeroPad, withinHalfASecondOfAResetNoHoldStarts) {
    Frame();
    Vantor_fn_ResetPadState(hero);
    PushStick({1.0f, -1.0f, 0.0f}, 1.0f);
    Steer();
    // Still inside the half second, so the camera turn becomes the new reference and no hold
    // starts.
    for (int i = 0; i < 4; ++i) Frame(); // 0.4 s
    AimCamera({1.0f, 0.0f, 0.0f});
    Steer();
    EXPECT_EQ(HV::b_SteerHold(Vars()), 0) << "the turn is taken as the new camera";
    Frame();
    // The half second runs from the reset, not from the turn accepted at 0.4 s: only 0.2 s after
    // that turn, a new one already starts a hold.
    Frame(); // 0.6 s after the reset: now a cut holds
    AimCamera({0.0f, 1.0f, 0.0f});
    Steer();
    EXPECT_EQ(HV::b_SteerHold(Vars()), 1);
}

TEST_F(HeroPad, aVerticalSightKeepsTheLastAngle) {
    Frame();
    Vantor_fn_ResetPadState(hero);
    PushStick({1.0f, 0.0f, 0.0f}, 1.0f);
    const float last = Steer();
    // A sight straight down has no horizontal part, so there is no heading to measure the stick
    // against. The up vector has to change as well, to stay at right angles to the sight.
    const MATH_tdst_Vector down{0.0f, 0.0f, -1.0f}, up{0.0f, 1.0f, 0.0f};
    AI_EvalFunc_OBJRotationSet_C(hero, &down, &up);
    // The opposite push would give the opposite angle if it were computed, so an unchanged result
    // shows that the last one was kept.
    PushStick({-1.0f, 0.0f, 0.0f}, 1.0f);
    const uint32_t traces = AIModel_gul_TraceCount;
    EXPECT_FLOAT_EQ(Steer(), last);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    // A NaN stored here would be handed on by every later call that keeps the last angle.
    EXPECT_FALSE(std::isnan(HV::f_SteerAngle(Vars())));
}

TEST_F(HeroPad, theResetClearsReadingsAndCapturesTheCamera) {
    // Moves the clock off 0, so that the reset's time stamps can be told from cleared values.
    for (int i = 0; i < 3; ++i) Frame();
    HV::v_Stick(Vars()) = HV::v_Stick2(Vars()) = HV::v_PadVector1800(Vars()) = {1, 2, 3};
    HV::f_StickAmount(Vars()) = HV::f_Stick2Angle(Vars()) = HV::i_PadValue448(Vars()) = 0.7f;
    HV::i_LastButton(Vars()) = HV::i_HeldButton(Vars()) = HV::i_LatchedButton2(Vars()) = HV::i_PadValue96(Vars()) = 3;
    HV::af_ButtonPressTimes(Vars(), 1) = 4.0f;
    // A scale of 0 is what a hold leaves behind; the reset must put it back to 1.
    HV::f_SteerScale(Vars()) = 0.0f;
    Vantor_fn_ResetInputState(hero);
    EXPECT_EQ(HV::v_Stick(Vars()).y, 0.0f);
    EXPECT_EQ(HV::v_PadVector1800(Vars()).z, 0.0f);
    EXPECT_EQ(HV::f_StickAmount(Vars()), 0.0f);
    EXPECT_EQ(HV::i_PadValue448(Vars()), 0.0f);
    // The OR is 0 only if all four latches are 0.
    EXPECT_EQ(HV::i_LastButton(Vars()) | HV::i_HeldButton(Vars()) | HV::i_LatchedButton2(Vars()) | HV::i_PadValue96(Vars()),
              0);
    EXPECT_EQ(HV::af_ButtonPressTimes(Vars(), 1), 0.0f);
    EXPECT_EQ(HV::f_SteerScale(Vars()), 1.0f);
    EXPECT_FLOAT_EQ(HV::f_PadResetTime(Vars()), Now());
    EXPECT_FLOAT_EQ(HV::f_CamRefTime(Vars()), Now());
    AI_Test_ExpectVec(HV::v_CamRefSight(Vars()), {0, 1, 0}, "camera sight captured");
}

TEST_F(HeroPad, freeControlIsRefusedByBlockingActionsModesAndStates) {
    // The current action must be 2, because the blocking cases below name action 2.
    AI_EvalFunc_ACTActionSet_C(hero, 2);
    struct Case {
        const char *what;
        std::function<void()> block;
    } cases[] = {
        {"blocked action 1", [&] { HV::i_BlockedAction1(Vars()) = 2; }},
        {"blocked action 3", [&] { HV::i_BlockedAction3(Vars()) = 2; }},
        {"mode 19", [&] { HV::i_BehaviourMode(Vars()) = 19; }},
        {"mode 4", [&] { HV::i_BehaviourMode(Vars()) = 4; }},
        {"state 1101", [&] { HV::i_BehaviourState(Vars()) = 1101; }},
        {"state 1074", [&] { HV::i_BehaviourState(Vars()) = 1074; }},
    };
    // Restores a state in which free control is granted: nothing blocked, mode 3, state 1031.
    // Without it, one case's block would carry over and hide the next.
    auto clear = [&] {
        HV::i_BlockedAction1(Vars()) = HV::i_BlockedAction2(Vars()) = HV::i_BlockedAction3(Vars()) = -2;
        HV::i_BehaviourMode(Vars()) = 3;
        HV::i_BehaviourState(Vars()) = 1031;
    };
    for (const Case &c : cases) {
        clear();
        // Asked before the block is set, so the refusal that follows can only come from that one
        // change.
        EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bHasFreeControl(hero, o); }), 1) << c.what;
        c.block();
        EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bHasFreeControl(hero, o); }), 0) << c.what;
    }
}

TEST_F(HeroPad, faceAndResumeTurnsTheHeroAndRestartsStandingInModeThree) {
    Frame();
    Vantor_fn_ResetPadState(hero);
    // Mode 3 is the case that does the full work: it turns the hero, restarts action 1, clears the
    // idle counters and answers 1.
    HV::i_BehaviourMode(Vars()) = 3;
    HV::b_CombatStance(Vars()) = 1;
    // Non-zero beforehand, so that the clearing can be seen.
    HV::i_IdleStep(Vars()) = HV::i_IdleRepeat(Vars()) = 4;
    const MATH_tdst_Vector east{1.0f, 0.0f, 0.0f};
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bFaceAndResume(hero, o, &east); }), 1);
    MATH_tdst_Vector sight;
    AI_EvalFunc_OBJSightGet_C(hero, &sight);
    AI_Test_ExpectVec(sight, east, "turned to the direction");
    AI_Test_ExpectVec(HV::v_TargetSight(Vars()), east, "target sight");
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 1);
    EXPECT_EQ(HV::i_LandingMove(Vars()), 0);
    EXPECT_EQ(HV::i_MoveItem(Vars()), -2);
    EXPECT_EQ(HV::i_IdleStep(Vars()) | HV::i_IdleRepeat(Vars()), 0);
    EXPECT_FLOAT_EQ(HV::f_IdleTime(Vars()), Now());

    // In mode 7 the direction is ignored and the answer is 0, so the hero must still face east.
    HV::i_BehaviourMode(Vars()) = 7;
    const MATH_tdst_Vector north{0.0f, 1.0f, 0.0f};
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bFaceAndResume(hero, o, &north); }), 0);
    AI_EvalFunc_OBJSightGet_C(hero, &sight);
    AI_Test_ExpectVec(sight, east, "other modes are not turned");

    // With the stick pushed the hero takes its sight turned by the second stick's angle.
    HV::i_BehaviourMode(Vars()) = 10;
    PushStick({0.0f, -1.0f, 0.0f}, 1.0f);
    HV::f_Stick2Angle(Vars()) = 1.5707964f;
    // The answer is 0 in mode 10 too, so 0 does not mean that nothing changed: the sight and the
    // steer scale are still set.
    EXPECT_EQ(Ask([&](int32_t *o) { Vantor_fn_bFaceAndResume(hero, o, &north); }), 0);
    AI_EvalFunc_OBJSightGet_C(hero, &sight);
    AI_Test_ExpectVec(sight, {1.0f, 0.0f, 0.0f}, "north turned by -pi/2 about z");
    EXPECT_EQ(HV::f_SteerScale(Vars()), 1.0f);
}

} // namespace
