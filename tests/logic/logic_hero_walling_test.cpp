// The hero's walling: the hang point search (a zero direction finds nothing,
// a line above the wall is found), the entry (a full stick, a head-on wall
// whose hang line is 2.6 up walls, 2.4 does not), the bounce off a wall met
// within 2 s of the dust, the run up that catches the hang, the drop without
// button 5, the back flip, and the side run that leaves round a sharp corner.
#include <cmath>

#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorWalling.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"

namespace hero_walling_test {

using HV = SlotsVantor;

// A wall 1.5 m ahead of the hero (at the origin, facing +y) with a hang line along its face at the height.
class HeroWalling : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        INO_ButtonMask = {0, 0};
        GameTime = 10.0f;
        RealStep = 0.05f;
        WidenActionKit(400);
        orient = BindFunction(0xbb000014, StayingTrack);
        hang = BindFunction(0xbb000019, StayingTrack);
        airborne = BindFunction(0xbb000016, StayingTrack);
        movement = BindFunction(0xbb000013, StayingTrack);
        walling = BindFunction(0xbb00001c, Vantor_trk_Walling);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        HV::f_DustStartTime(Vars()) = -100.0f;
    }
    void TearDown() override {
        INO_ButtonMask = {0, 0};
        HeroTestWorld::TearDown();
    }
    void WallWithHang(float height) {
        Wall({0.0f, 1.5f, 0.0f}, {0.0f, -1.0f, 0.0f});
        EventLine(0x1, {-5.0f, 1.5f, height}, {5.0f, 1.5f, height}, {0.0f, -1.0f, 0.0f});
    }
    int32_t Entry() {
        HV::f_StickAmount(Vars()) = stick;
        int32_t out = -1;
        Vantor_fn_GotoWallingEntry(hero, &out);
        return out;
    }
    void Walling(int32_t state) {
        HV::i_BehaviourMode(Vars()) = 5;
        HV::i_BehaviourState(Vars()) = state;
        Vars()->apst_TrackFunction[2] = walling;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    void WallReport(const MATH_tdst_Vector &normal) {
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.st_Normal = normal;
        row.ul_Flags = 128;
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }

    float stick = 1.0f;
    AI_tdst_Function *orient = nullptr, *hang = nullptr, *airborne = nullptr, *movement = nullptr, *walling = nullptr;
};

TEST_F(HeroWalling, theHangPointSearchNormalisesItsDirectionAndFindsTheLineAbove) {
    WallWithHang(2.6f);
    MATH_tdst_Vector out, from{0.0f, 1.0f, 1.0f}, zero{0.0f, 0.0f, 0.0f}, along{0.0f, 3.0f, 0.0f};
    Vantor_fn_FindHangPointAbove(hero, &out, &from, &zero, 5.0f);
    EXPECT_EQ(out.x, 100000.0f) << "a zero direction finds nothing";
    EXPECT_FALSE(std::isnan(zero.x));
    Vantor_fn_FindHangPointAbove(hero, &out, &from, &along, 5.0f);
    EXPECT_FLOAT_EQ(along.y, 1.0f) << "normalised in place";
    EXPECT_NEAR(out.x, 0.0f, 1e-4f);
    EXPECT_NEAR(out.y, 1.5f, 1e-4f);
    EXPECT_NEAR(out.z, 2.6f, 1e-4f);
    Vantor_fn_FindHangPointAbove(hero, &out, &from, &along, 1.5f);
    EXPECT_EQ(out.x, 100000.0f) << "1.6 above: not less than the height";
}

TEST_F(HeroWalling, aHeadOnWallWallsOnlyWithAFullStickAndAHangLineAtLeastTwoPointFiveUp) {
    const struct {
        float stick, hang;
        int32_t started;
    } cases[] = {{1.0f, 2.6f, 1}, {0.89f, 2.6f, 0}, {1.0f, 2.4f, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const float x = 30.0f * float(i);
        Wall({x, 1.5f, 0.0f}, {0.0f, -1.0f, 0.0f});
        EventLine(0x1, {x - 5.0f, 1.5f, cases[i].hang}, {x + 5.0f, 1.5f, cases[i].hang}, {0.0f, -1.0f, 0.0f});
        PlaceHero({x, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        HV::i_BehaviourState(Vars()) = 1031;
        stick = cases[i].stick;
        EXPECT_EQ(Entry(), cases[i].started);
        EXPECT_EQ(HV::i_BehaviourState(Vars()), cases[i].started ? 1051 : 1031);
        if (cases[i].started) {
            EXPECT_EQ(HV::b_WallHeadOn(Vars()), 1);
            EXPECT_EQ(HV::i_OrientStepCount(Vars()), 2) << "standing: a step of 0.1 s, then the approach";
        }
    }
}

// A hang point found no higher than the hero is a bad detection: traced
// with its position and no walling. The hero looks 50 degrees down, so his
// probe along the sight meets the wall 1.2 m ahead 0.43 m below his feet,
// and the search up from there finds the hang line 0.2 m below them.
TEST_F(HeroWalling, aHangPointFoundBelowTheHeroIsTracedAndRejected) {
    Wall({0.0f, 1.2f, 0.0f}, {0.0f, -1.0f, 0.0f});
    EventLine(0x1, {-5.0f, 1.2f, -0.2f}, {5.0f, 1.2f, -0.2f}, {0.0f, -1.0f, 0.0f});
    const MATH_tdst_Vector down{0.0f, 0.642788f, -0.766044f}, up{0.0f, 0.766044f, 0.642788f};
    AI_EvalFunc_OBJSightBankingSet_C(hero, &down, &up);
    HV::i_BehaviourState(Vars()) = 1031;
    const uint32_t traces = AIModel_gul_TraceCount;
    EXPECT_EQ(Entry(), 0);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1031);
    EXPECT_GT(AIModel_gul_TraceCount, traces);
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor->fn_GotoWallingEntry : HangPoint found is lower than current position. "
                                      "Bad detection. Position : (0.000, 1.200, -0.200)");
}

TEST_F(HeroWalling, aWallMetWithinTwoSecondsOfTheDustBouncesIntoAFallByTheAngle) {
    const struct {
        float degrees;
        int32_t transition;
    } cases[] = {{0.0f, 88}, {40.0f, 102}, {-40.0f, 101}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.degrees);
        const float a = c.degrees * 3.14159265f / 180.0f;
        PlaceHero({0.0f, 0.0f, 0.0f}, {std::sin(a), std::cos(a), 0.0f});
        HV::f_DustStartTime(Vars()) = GameTime - 1.0f;
        Walling(1051);
        AI_EvalFunc_ACTActionSet_C(hero, 76); // the entry's action, which the fall's transition leaves
        World->l_NbReports = 0;
        WallReport({0.0f, -1.0f, 0.0f});
        Frame();
        EXPECT_EQ(Track2(), airborne) << "a fall";
        EXPECT_EQ(Action(), c.transition) << "through its transition";
    }
}

TEST_F(HeroWalling, aHeadOnRunOrientsToTheHangLineAbove) {
    WallWithHang(2.6f);
    PlaceHero({0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}); // at the wall's foot
    HV::b_WallHeadOn(Vars()) = 1;
    Walling(1051);
    WallReport({0.0f, -1.0f, 0.0f});
    Frame();
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1073);
    EXPECT_EQ(HV::i_BehaviourMode(Vars()), 7);
    EXPECT_EQ(Track2(), orient);
}

TEST_F(HeroWalling, runningUpDropsWithoutButtonFiveAndFlipsBackOnButtonZero) {
    Wall({0.0f, 1.5f, 0.0f}, {0.0f, -1.0f, 0.0f});
    PlaceHero({0.0f, 1.2f, 1.0f}, {0.0f, 1.0f, 0.0f});
    Walling(1052);
    AI_EvalFunc_ACTActionSet_C(hero, 77);
    Frame();
    EXPECT_EQ(Action(), 89) << "the drop";
    EXPECT_EQ(Track2(), airborne);

    Walling(1052);
    AI_EvalFunc_ACTActionSet_C(hero, 77);
    INO_ButtonMask = {(1u << 5) | 1u, 1u << 5};
    Frame();
    EXPECT_EQ(Action(), 219) << "the back flip";
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1043);
    EXPECT_EQ(Track2(), airborne);
}

TEST_F(HeroWalling, aSideRunRoundAnOuterCornerPastSixtyDegreesLeavesIntoTheAir) {
    PlaceHero({0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f});
    Walling(1056);
    AI_EvalFunc_ACTActionSet_C(hero, 93);
    HV::b_ActionButtonLatch(Vars()) = 1;
    HV::f_WallRunStartTime(Vars()) = GameTime;
    HV::v_BehaviourStartPos(Vars()) = {0.0f, 0.0f, 1.0f};
    HV::v_WallRunVelocity(Vars()) = {6.0f, 0.0f, 0.0f};
    // The first frame: the wall on the hero's left (its normal -y).
    WallReport({0.0f, -1.0f, 0.0f});
    Frame();
    EXPECT_EQ(Track2(), walling);
    // Round the corner: the wall's normal turned by 70 degrees.
    World->l_NbReports = 0;
    const float a = 70.0f * 3.14159265f / 180.0f;
    WallReport({std::sin(a), -std::cos(a), 0.0f});
    Frame();
    EXPECT_EQ(Track2(), airborne);
    EXPECT_EQ(Action(), 217);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1043);
    EXPECT_EQ(HV::b_WallKickSide(Vars()), 1);
}

} // namespace hero_walling_test
