// The hero's small tracks: the side landing probe gives the zero vector
// when the sideways or forward ray hits, or when the ground below is only
// the held object; the balance landing waits for its action; the scripted
// walk's end sheathes with flag 0x10 and clears its track in every case; the
// button-3 release spends Vell on the burst only after 0.7 s held.
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJorient.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorShortTracks.h"
#include "logic/shared/AIModel.h"
#include "sdk/INOut/INOjoystick.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "support/hero_test_world.h"

namespace hero_small_tracks_test {

using HV = SlotsVantor;

int OtherTrack() { return AIModel_C_TrackDone; }

class HeroSmallTracks : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        GameTime = 8.0f;
        WidenActionKit(600);
        balanceWalk = BindFunction(Vantor_C_BalanceWalkKey, OtherTrack);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    }
    // Runs the track on track 2 for one frame; what is on track 2 after it.
    AI_tdst_Function *RunOnTrack2(AI_tdst_Function *track) {
        Vars()->apst_TrackFunction[2] = track;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
        Frame();
        return Vars()->apst_TrackFunction[2];
    }
    MATH_tdst_Vector Probe(float stickX) {
        HV::mv_StickRaw(Vars()) = {stickX, 0.0f, 0.0f};
        HV::mv_SideLandingPoint(Vars()) = {9.0f, 9.0f, 9.0f};
        ContextScope scope(hero);
        Vantor_bhv_SideLandingProbe();
        return HV::mv_SideLandingPoint(Vars());
    }
    AI_tdst_Function *balanceWalk = nullptr;
};

TEST_F(HeroSmallTracks, theSideProbeFindsGroundBesideAndAheadOnTheSticksSide) {
    Floor(-0.3f);
    const MATH_tdst_Vector right = Probe(1.0f), left = Probe(-1.0f), none = Probe(0.0f);
    EXPECT_NEAR(std::fabs(right.x), 1.0f, 1e-4f);
    EXPECT_NEAR(right.y, 0.5f, 1e-4f) << "0.5 m ahead";
    EXPECT_NEAR(right.z, -0.3f, 1e-4f) << "on the floor";
    EXPECT_NEAR(left.x, -right.x, 1e-4f) << "a negative stick: the other side";
    EXPECT_NEAR(none.x, right.x, 1e-4f) << "a centred stick counts as positive";
}

TEST_F(HeroSmallTracks, theSideProbeGivesZeroWhenARayHitsOrTheGroundIsTheHeldObject) {
    const struct {
        const char *what;
        MATH_tdst_Vector ball;
    } blocked[] = {{"sideways", {1.5f, 0.0f, 1.0f}}, {"forward", {1.0f, 1.2f, 1.0f}}};
    for (const auto &b : blocked) {
        SCOPED_TRACE(b.what);
        HeroTestWorld::TearDown();
        SetUp();
        Floor(-0.3f);
        const float side = Probe(1.0f).x > 0.0f ? 1.0f : -1.0f;
        Obstacle({side * b.ball.x, b.ball.y, b.ball.z});
        const MATH_tdst_Vector p = Probe(1.0f);
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
    }
    HeroTestWorld::TearDown();
    SetUp();
    OBJ_tdst_GameObject *held = Floor(-0.3f);
    HV::mo_LinkObject(Vars()) = AIModel_Ref(held);
    const MATH_tdst_Vector p = Probe(1.0f);
    EXPECT_EQ(p.x, 0.0f) << "only the held object below";
    EXPECT_EQ(p.z, 0.0f);
}

// Button 3 held (id 1141): released before 0.7 s the plain blow and combat;
// at 0.7 s the burst, 2 Vell spent (none from 1 or less) and the second
// weapon scaled to 3; 0.35 s after the burst, combat. A block attack while
// held goes to combat at once.
TEST_F(HeroSmallTracks, theButton3ReleaseGivesTheBlowOrTheBurstByTheHoldTime) {
    AI_tdst_Function *button3 = BindFunction(Vantor_RowKey(380), Vantor_bhv_Button3Action);
    AI_tdst_Function *combat = BindFunction(0x057ccb4d, OtherTrack);
    OBJ_tdst_GameObject *weapon = NativeObject({});
    HV::mo_SecondWeapon(Vars()) = AIModel_Ref(weapon);
    const struct {
        float held;
        int32_t vell, action, id, vellAfter;
        bool toCombat;
    } cases[] = {{0.69f, 5, 450, 1106, 5, true}, {0.701f, 5, 458, 1142, 3, false}, {0.701f, 1, 458, 1142, 1, false},
                 {0.701f, 2, 458, 1142, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.held << " s, " << c.vell << " Vell");
        const MATH_tdst_Vector one{1.0f, 1.0f, 1.0f};
        OBJ_SetScaleAndUpdate(weapon, &one);
        HV::mi_BhvId(Vars()) = 1141;
        HV::mi_Vell(Vars()) = c.vell;
        AI_EvalFunc_ACTActionSet_C(hero, 1);
        const float start = GameTime + RealStep - c.held;
        HV::mf_Button3Time(Vars()) = start;
        INO_ButtonMask = {0, 1u << 3};
        AI_tdst_Function *after = RunOnTrack2(button3);
        INO_ButtonMask = {0, 0};
        EXPECT_EQ(after, c.toCombat ? combat : button3);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), c.action);
        EXPECT_EQ(HV::mi_BhvId(Vars()), c.id);
        EXPECT_EQ(HV::mi_Vell(Vars()), c.vellAfter);
        MATH_tdst_Vector scale{};
        Matrix_GetScale(&scale, weapon->pst_Matrices);
        EXPECT_FLOAT_EQ(scale.x, c.toCombat ? 1.0f : 3.0f) << "the second weapon grown for the burst";
        EXPECT_EQ(HV::mf_Button3Time(Vars()), c.toCombat ? start : AI_EvalFunc_TIMEGet_C());
    }

    // After the burst: nothing until 0.35 s have passed, then back to combat.
    HV::mf_Button3Time(Vars()) = GameTime + RealStep - 0.34f;
    EXPECT_EQ(RunOnTrack2(button3), button3);
    HV::mf_Button3Time(Vars()) = GameTime + RealStep - 0.351f;
    EXPECT_EQ(RunOnTrack2(button3), combat);

    // Held and nothing released: the track waits; a block attack takes over.
    HV::mi_BhvId(Vars()) = 1141;
    EXPECT_EQ(RunOnTrack2(button3), button3);
    HV::mf_EvadeTime(Vars()) = GameTime;
    PressedAgo(5, 0.1f);
    PressedAgo(2, 0.1f);
    EXPECT_EQ(RunOnTrack2(button3), combat);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 580) << "the sword's block attack";

    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    OBJ_SetScaleAndUpdate(weapon, &zero);
    EXPECT_FALSE(weapon->pst_Matrices->lType & MATH_Ci_Scale) << "a zero scale is no scale";
}

TEST_F(HeroSmallTracks, theBalanceLandingWaitsForItsAction) {
    AI_tdst_Function *landing = BindFunction(Vantor_RowKey(400), Vantor_bhv_BalanceLanding);
    AI_EvalFunc_ACTActionSet_C(hero, 206);
    SetActionFinished(false);
    EXPECT_EQ(RunOnTrack2(landing), landing);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 206) << "not finished: nothing";
    for (int32_t alt : {1, 0}) {
        HV::mb_BalanceLandAlt(Vars()) = alt;
        AI_EvalFunc_ACTActionSet_C(hero, 206);
        SetActionFinished(true);
        EXPECT_EQ(RunOnTrack2(landing), landing);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), alt ? 208 : 207);
        EXPECT_EQ(HV::mb_BalanceLandAlt(Vars()), 0);
    }
    SetActionFinished(true);
    EXPECT_EQ(RunOnTrack2(landing), balanceWalk);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 197);
}

TEST_F(HeroSmallTracks, theScriptedWalkEndSheathesWithFlagTenAndAlwaysClearsItsTrack) {
    AI_tdst_Function *end = BindFunction(Vantor_RowKey(414), Vantor_bhv_EndScriptedWalk);
    for (int32_t flags : {0x10, 0x2, 0x0}) {
        SCOPED_TRACE(flags);
        HV::mi_MoveToFlags(Vars()) = flags;
        HV::mb_MoveToActive(Vars()) = 1;
        HV::mb_MoveToDone(Vars()) = 0;
        HV::mo_LinkObject(Vars()) = AIModel_Ref(hero);
        HV::mi_MoveClass(Vars()) = HV::mi_PrevMoveClass(Vars()) = 4;
        HV::b_CombatStance(Vars()) = 1;
        EXPECT_EQ(RunOnTrack2(end), nullptr);
        EXPECT_EQ(HV::mb_MoveToActive(Vars()), 0);
        EXPECT_EQ(HV::mb_MoveToDone(Vars()), 1);
        EXPECT_EQ(HV::mo_LinkObject(Vars()), 0u);
        EXPECT_EQ(HV::mi_MoveClass(Vars()), 0);
        EXPECT_EQ(HV::mi_PrevMoveClass(Vars()), 0);
        EXPECT_EQ(HV::b_CombatStance(Vars()), flags & 0x10 ? 0 : 1) << "sheathed only with 0x10";
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 1);
    }
}

} // namespace hero_small_tracks_test
