// The hero holding and turning a rotating lever: the hold by button 5, the
// push and pull the latched stick asks for, the quarter-turn lever handed to
// the turning track and back at its stop, the blocked lever that still holds
// the hero at its grab point, and the letting go.
#include <cmath>

#include "IO_RotatingLeverLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorGrabs.h"
#include "logic/hero/VantorLever.h"
#include "logic/objects/RotatingLever.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/level_object_scene.h"

namespace hero_lever_test {

using HV = SlotsVantor;
using L = SlotsIO_RotatingLever;

// Each test starts with the lever initialised at the origin, the hero at its side with button 5
// down, and the hold running in track 2. From there a test sets the latched stick, the lever's
// kind or its flags, runs frames, and reads back the action, the track and the lever's angle.
class HeroLever : public LevelObjectScene {
  protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        // Bit 5 is set in both words, so the hold sees its button down from the first frame.
        // Without it the hold would let go, as the last test shows by clearing the mask.
        INO_ButtonMask = {1u << 5, 1u << 5};
        RealStep = 0.05f;
        WidenActionKit(400);
        BindFunction(IO_RotatingLever_C_MessageKey, IO_RotatingLever_MessageTrack);
        // The movement key gets a stand-still track, so a release shows as a change of the track
        // pointer while no real movement disturbs the hero.
        movement = BindFunction(0xbb000013, StayingTrack);
        hold = BindFunction(0xbb00001a, Vantor_trk_HoldLever);
        push = BindFunction(0x330009f6, Vantor_trk_PushLever);
        lever = ModelObject<SlotsIO_RotatingLever>(0, {IO_RotatingLever_InitTrack});
        AI_EvalFunc_OBJPosSet_C(lever, &kLeverAt);
        Frame(); // the lever's initialisation
        PlaceHero({1.2f, -0.6f, 0.0f}, {0.0f, 1.0f, 0.0f});
        HV::o_LinkedObject(Vars()) = AIModel_Ref(lever);
        // The grab value matches the hero's x of 1.2, so the grab point the lever works out agrees
        // with where the hero was placed.
        HV::i_LeverGrabValue(Vars()) = 1.2f;
        Run(hold);
    }
    // The button mask is a global that outlives the fixture. Left set, it would hold button 5 down
    // in whichever test runs next.
    void TearDown() override {
        INO_ButtonMask = {0, 0};
        LevelObjectScene::TearDown();
    }
    // Function and node are replaced as a pair, so the new track does not resume from a position
    // that belonged to the one before.
    void Run(AI_tdst_Function *track) {
        Vars()->apst_TrackFunction[2] = track;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    AI_tdst_Instance *Lever() const { return AI_InstanceOf(lever); }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    // The hero stands 1.2 along the bar and 0.6 off it: 1.342 from the pivot.
    float ReachFromPivot() const {
        const MATH_tdst_Vector d = VectorOps::Sub(VectorOps::PositionOf(hero), kLeverAt);
        return std::sqrt(d.x * d.x + d.y * d.y);
    }

    static constexpr MATH_tdst_Vector kLeverAt{0.0f, 0.0f, 0.0f};
    OBJ_tdst_GameObject *lever = nullptr;
    AI_tdst_Function *movement = nullptr, *hold = nullptr, *push = nullptr;
};

TEST_F(HeroLever, theLatchedStickPushesOrPullsAFreeLeverAndTheHoldKeepsIt) {
    const struct {
        int32_t latched, action;
    } cases[] = {{1, 278}, {2, 279}, {0, 277}};
    Frame(); // the lever puts the hero at its grab point, facing the bar
    float turned[3]{};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].latched);
        // The angle is read anew in each pass because the lever keeps what it has turned. The
        // difference is therefore the turn of a single frame.
        const float before = L::mf_Angle(Lever());
        HV::i_LatchedButton2(Vars()) = cases[i].latched;
        Frame();
        EXPECT_EQ(Action(), cases[i].action);
        EXPECT_EQ(Track2(), hold) << "a free lever stays in the hold";
        turned[i] = L::mf_Angle(Lever()) - before;
        EXPECT_NEAR(ReachFromPivot(), std::sqrt(1.2f * 1.2f + 0.6f * 0.6f), 1e-3f);
    }
    EXPECT_NE(turned[0], 0.0f);
    EXPECT_FLOAT_EQ(turned[1], -turned[0]) << "push and pull turn the lever opposite ways";
    EXPECT_EQ(turned[2], 0.0f) << "no latch, no turn";
}

TEST_F(HeroLever, aQuarterTurnLeverTurnsOnInTheTurningTrackUntilItsStop) {
    L::mi_LeverKind(Lever()) = 1;
    HV::i_LatchedButton2(Vars()) = 2;
    Frame();
    EXPECT_EQ(Track2(), push);
    EXPECT_EQ(HV::i_LeverPushDir(Vars()), 5);
    // The loop gives up after 200 frames, so a lever that misses its stop fails the next check
    // instead of hanging the run.
    for (int i = 0; i < 200 && Track2() == push; ++i) Frame();
    EXPECT_EQ(Track2(), hold) << "back to the hold at the stop";
    EXPECT_EQ(HV::i_LeverPushDir(Vars()), -1);
    EXPECT_TRUE(L::mi_LeverFlags(Lever()) & IO_Lever_C_AtStop);
    EXPECT_NEAR(std::fabs(L::mf_Angle(Lever())), 1.570796f, 1e-3f) << "a quarter turn";
}

TEST_F(HeroLever, aBlockedLeverTurnsNothingButHoldsTheHeroAtItsGrabPoint) {
    IO_RotatingLever_fn_SetLocked(lever, 1);
    HV::i_LeverPushDir(Vars()) = 4;
    // The hero starts 3.606 from the pivot (the root of 9 + 4) and must end at 1.342, so the check
    // on the reach proves that the turning track moved him.
    PlaceHero({3.0f, -2.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    Run(push);
    Frame();
    EXPECT_EQ(L::mf_Angle(Lever()), 0.0f);
    EXPECT_NEAR(ReachFromPivot(), std::sqrt(1.2f * 1.2f + 0.6f * 0.6f), 1e-3f);
    EXPECT_EQ(Track2(), push) << "no stop reached";
    // On a free lever this latch gives action 278. Here the lock has to win and leave 277.
    HV::i_LatchedButton2(Vars()) = 1;
    Run(hold);
    Frame();
    EXPECT_EQ(Action(), 277) << "a lever that cannot turn is only held";
}

TEST_F(HeroLever, lettingGoOfButtonFiveReleasesTheLeverAndABusySecondPlayerOnlyHolds) {
    AI_EvalFunc_ACTPlayerActionSet_C(hero, 3);
    HV::i_LatchedButton2(Vars()) = 1;
    Frame();
    EXPECT_EQ(Action(), 277);
    EXPECT_EQ(L::mf_Angle(Lever()), 0.0f) << "the second player's action holds the turn";
    AI_EvalFunc_ACTPlayerStop_C(hero, 0);

    // The held flag is set by hand, so the check below sees the release clear it and not a flag
    // that was off all along.
    L::mi_LeverFlags(Lever()) |= IO_Lever_C_Held;
    INO_ButtonMask = {0, 0};
    Frame();
    EXPECT_EQ(L::mi_LeverFlags(Lever()) & IO_Lever_C_Held, 0) << "the lever let go";
    EXPECT_EQ(HV::o_LinkedObject(Vars()), 0u);
    EXPECT_EQ(Track2(), movement);
}

} // namespace hero_lever_test
