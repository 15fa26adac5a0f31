// The hero's body rig: mode blends of the feet and hands, the feet on the
// ground with the body lowered between them, the hands on their grip points.
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorRig.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;

// Gives the hero two feet and a body as plain placed objects, so a test can move them by hand as
// an animation would and then read where the feet or hands pass leaves them. The blend state
// itself lives in the hero's slots: the Start calls write it, and it advances as frames go by.
class HeroRig : public HeroTestWorld {
protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        footA = Target({0.2f, 0.0f, 0.0f});
        footB = Target({-0.2f, 0.0f, 0.0f});
        body = Target({0.0f, 0.0f, 1.0f});
        HV::o_FootA(Vars()) = AIModel_Ref(footA);
        HV::o_FootB(Vars()) = AIModel_Ref(footB);
        HV::o_Body(Vars()) = AIModel_Ref(body);
        // With this step a blend of rate 5 moves 0.05 x 5 = 0.25 a frame, and the body's drop
        // closes half of its remaining gap a frame. The expected numbers below depend on it.
        RealStep = 0.05f;
    }
    OBJ_tdst_GameObject *Target(const MATH_tdst_Vector &at) {
        return PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy, at);
    }
    static MATH_tdst_Vector At(OBJ_tdst_GameObject *o) {
        MATH_tdst_Vector p;
        AI_EvalFunc_OBJPosGet_C(o, &p);
        return p;
    }
    static void Put(OBJ_tdst_GameObject *o, const MATH_tdst_Vector &p) { AI_EvalFunc_OBJPosSet_C(o, &p); }
    // A frame of the feet pass with the body back at its animated place first.
    void FeetFrame() {
        Frame();
        // The pass lowers the body from where it finds it, so without this the drop would be taken
        // off again in the next frame and the body would keep sinking. The feet are not put back:
        // they stay where the test or the last pass left them.
        Put(body, {0.0f, 0.0f, 1.0f});
        Vantor_fn_AdaptFeetToGround(hero);
    }
    OBJ_tdst_GameObject *footA = nullptr, *footB = nullptr, *body = nullptr;
};

TEST_F(HeroRig, modeChangesRecordTheOffsetsAndBlendAtTheirRate) {
    HV::v_FootAOffset(Vars()) = {1, 2, 3};
    Vantor_fn_StartModeBlend(hero, 1, 5.0f, 0.0f);
    EXPECT_EQ(HV::i_BlendMode(Vars()), 1);
    EXPECT_EQ(HV::f_ModeBlend(Vars()), 0.0f);
    AI_Test_ExpectVec(HV::v_FootAStartOffset(Vars()), {1, 2, 3}, "start offset recorded");
    // A changed offset and a different rate make a second recording visible: a restart in the same
    // mode would store 7, 7, 7 and 0.5.
    HV::v_FootAOffset(Vars()) = {7, 7, 7};
    Vantor_fn_StartModeBlend(hero, 1, 0.5f, 3.0f);
    EXPECT_EQ(HV::f_ModeBlendRate(Vars()), 5.0f) << "the same mode changes nothing";
    AI_Test_ExpectVec(HV::v_FootAStartOffset(Vars()), {1, 2, 3}, "kept");
    for (int i = 0; i < 3; ++i) {
        FeetFrame();
        EXPECT_NEAR(HV::f_ModeBlend(Vars()), i < 3 ? 0.25f * float(i + 1) : 1.0f, 1e-5f) << "frame " << i;
    }
    FeetFrame();
    EXPECT_EQ(HV::f_ModeBlend(Vars()), 1.0f) << "rate 5: 0.2 s";
    Vantor_fn_StartModeBlend(hero, 2, 0.0f, 0.0f);
    EXPECT_EQ(HV::f_ModeBlend(Vars()), 1.0f) << "rate 0: at once";
    // A rate below zero still changes the mode, but 1 is stored in its place.
    Vantor_fn_StartModeBlend(hero, 3, -1.0f, 0.0f);
    EXPECT_EQ(HV::i_BlendMode(Vars()), 3);
    EXPECT_EQ(HV::f_ModeBlendRate(Vars()), 1.0f);
    HV::b_ModeBlendEnabled(Vars()) = 0;
    Vantor_fn_StartModeBlend(hero, 0, 5.0f, 0.0f);
    EXPECT_EQ(HV::i_BlendMode(Vars()), 3) << "switches off: no mode change";
}

TEST_F(HeroRig, theBodyDropsByHowFarOneFootStandsAboveTheOther) {
    Vantor_fn_StartModeBlend(hero, 1, 0.0f, 0.0f);
    HV::v_PelvisDrop(Vars()) = {0.0f, 0.0f, 0.4f};
    // The drop halves its distance to the target in a frame, so 40 frames take 0.4 down to far
    // below the tolerance.
    for (int i = 0; i < 40; ++i) FeetFrame();
    EXPECT_NEAR(HV::v_PelvisDrop(Vars()).z, 0.0f, 1e-4f) << "level feet: the drop tends to 0";
    EXPECT_NEAR(At(body).z, 1.0f, 1e-4f);
    // A gap of 1 between the feet gives a target drop of 0.5. The next frame covers half of the
    // way from 0, which is 0.25, and the frames after it close the rest, leaving the body at 1 -
    // 0.5 = 0.5.
    Put(footA, {0.0f, 0.0f, 1.0f});
    Put(footB, {0.0f, 0.0f, 0.0f});
    FeetFrame();
    EXPECT_NEAR(HV::v_PelvisDrop(Vars()).z, 0.25f, 1e-4f) << "half way at frame time x 10 = 0.5";
    for (int i = 0; i < 40; ++i) FeetFrame();
    EXPECT_NEAR(HV::v_PelvisDrop(Vars()).z, 0.5f, 1e-4f) << "one foot above the other";
    EXPECT_NEAR(At(body).z, 0.5f, 1e-4f);
    AI_Test_ExpectVec(HV::v_PelvisOffset(Vars()), {0.0f, 0.0f, 0.5f}, "body offset");
}

TEST_F(HeroRig, aFootOverGroundStandsOnItAndOneWithoutKeepsItsAnimatedPlace) {
    Obstacle({0.2f, 0.1f, -1.2f}); // its top at -0.2 under foot A's probe
    // Foot B is moved well to the side, away from the obstacle, so that it finds no ground.
    Put(footB, {-3.0f, 0.0f, 0.0f});
    Vantor_fn_StartModeBlend(hero, 1, 0.0f, 0.0f);
    HV::i_FootprintMask(Vars()) = 3;
    FeetFrame();
    EXPECT_NEAR(At(footA).z, -0.2f, 1e-3f) << "on the ground it found";
    AI_Test_ExpectVec(At(footB), {-3.0f, 0.0f, 0.0f}, "no ground: the animated place");
    AI_Test_ExpectVec(HV::v_FootBOffset(Vars()), {-3.0f, 0.0f, 0.0f}, "offset of foot B");
    EXPECT_NEAR(HV::v_FootAOffset(Vars()).z, -0.2f, 1e-3f);
}

TEST_F(HeroRig, modeZeroBlendsBackToTheAnimationThenLeavesIt) {
    HV::v_FootAOffset(Vars()) = {0.2f, 0.0f, 0.5f};
    // Mode 1 has to be entered first, because a Start call for the mode already set does nothing.
    // The second call then records the 0.5 height as the point the blend to mode 0 sets out from.
    Vantor_fn_StartModeBlend(hero, 1, 0.0f, 0.0f);
    Vantor_fn_StartModeBlend(hero, 0, 10.0f, 0.0f);
    Frame();
    Vantor_fn_AdaptFeetToGround(hero);
    EXPECT_NEAR(HV::f_ModeBlend(Vars()), 0.5f, 1e-5f);
    EXPECT_NEAR(At(footA).z, 0.25f, 1e-4f) << "half way from the recorded offset to the animation";
    Frame();
    // The pass before left the foot at 0.25. It is put back at its animated height to show that a
    // finished blend in mode 0 no longer moves it.
    Put(footA, {0.2f, 0.0f, 0.0f});
    Vantor_fn_AdaptFeetToGround(hero);
    EXPECT_EQ(HV::f_ModeBlend(Vars()), 1.0f);
    EXPECT_EQ(At(footA).z, 0.0f) << "at 1 the animation has the feet";
}

TEST_F(HeroRig, handsGripTheirPointsAndFreezeWhenNoLedgeWasFound) {
    HV::f_HandsDisabled(Vars()) = 1.0f;
    Vantor_fn_PlaceHands(hero);
    AI_Test_ExpectVec(HV::v_HandAOffsetNow(Vars()), {0.3f, 0.0f, 1.0f}, "offsets follow the hands");
    HV::v_HandAOffset(Vars()) = {1.0f, 0.0f, 2.0f};
    HV::v_HandBOffset(Vars()) = {-1.0f, 0.0f, 2.0f};
    // Rate 0 completes the blend at once, so the next pass puts the hand fully on its grip: x
    // comes from the offset, and z is the offset's 2 plus the hand's own height of 1.
    Vantor_fn_StartHandBlend(hero, 1, 0.0f);
    Vantor_fn_PlaceHands(hero);
    AI_Test_ExpectVec(At(handA), {1.0f, -0.06f, 3.0f}, "grip point, behind the hero, at the hand's height over the ledge",
                      1e-4f);
    // With this flag the hand goes from 0.06 to 0.06 + 0.15 = 0.21 behind the hero.
    HV::i_HandFlags(Vars()) = 0x400;
    Vantor_fn_PlaceHands(hero);
    EXPECT_NEAR(At(handB).y, -0.21f, 1e-4f) << "0.15 further back";

    HV::f_HandsDisabled(Vars()) = -100000.0f;
    // The 9s and 5s are markers: the pass must neither record the hand's offset nor move the hand
    // while the value above is set.
    HV::v_HandAOffsetNow(Vars()) = {9, 9, 9};
    Put(handA, {5, 5, 5});
    Vantor_fn_PlaceHands(hero);
    AI_Test_ExpectVec(HV::v_HandAOffsetNow(Vars()), {9, 9, 9}, "frozen");
    AI_Test_ExpectVec(At(handA), {5, 5, 5}, "not placed");
    Vantor_fn_StartHandIkBlend(hero, 1, 2.0f);
    EXPECT_EQ(HV::f_HandBlend(Vars()), 1.0f) << "the same mode: nothing";
    HV::b_HandBlendEnabled(Vars()) = 0;
    Vantor_fn_StartHandBlend(hero, 0, 2.0f);
    EXPECT_EQ(HV::i_HandMode(Vars()), 1);
}

} // namespace
