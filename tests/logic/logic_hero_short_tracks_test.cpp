// The hero's short tracks: the dash stopped only by a wall met nearly
// head-on, and the edge recovery's hang or fall by the ground ahead.
#include <cmath>

#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIdynamics.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "logic/hero/VantorShortTracks.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"

namespace hero_short_tracks_test {

using HV = SlotsVantor;

int OtherTrack() { return AIModel_C_TrackDone; }

class HeroShortTracks : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        RealStep = 0.02f;
        GameTime = 10.0f;
        WidenActionKit(640);
        for (int action = 0; action < 640; ++action) SetItemWord(action, 0);
        movement = BindFunction(0xbb000013, OtherTrack);
        airborne = BindFunction(0xbb000016, OtherTrack);
        hang = BindFunction(0xbb000019, OtherTrack);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    }
    void Run(AI_tdpfn_Native native, uint32_t key) {
        Vars()->apst_TrackFunction[2] = BindFunction(key, native);
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }

    AI_tdst_Function *movement = nullptr, *airborne = nullptr, *hang = nullptr;
};

TEST_F(HeroShortTracks, aDashEndsOnlyAtAWallWithinFortyDegreesOfHeadOn) {
    const struct {
        float degrees;
        bool ends;
    } cases[] = {{0.0f, true}, {39.0f, true}, {41.0f, false}, {80.0f, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.degrees);
        const float a = c.degrees * 3.14159265f / 180.0f;
        HV::v_TargetSight(Vars()) = {0.0f, 1.0f, 0.0f};
        HV::f_DashTime(Vars()) = GameTime;
        Run(Vantor_trk_ShortDash, 0x33000f20);
        AI_tdst_Function *dash = Track2();
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.st_Normal = {std::sin(a), -std::cos(a), 0.0f};
        row.ul_Flags = 128;
        Frame();
        World->l_NbReports = 0;
        if (c.ends) {
            EXPECT_EQ(Track2(), movement);
        } else {
            EXPECT_EQ(Track2(), dash);
            MATH_tdst_Vector speed;
            AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
            EXPECT_FLOAT_EQ(speed.y, 5.0f);
        }
    }
}

TEST_F(HeroShortTracks, theEdgeRecoveryFallsOntoGroundJustBelowTheEdge) {
    Floor(-1.0f);
    HV::b_EdgeHangRequest(Vars()) = 1;
    HV::f_EdgeStartTime(Vars()) = GameTime - 1.0f;
    AI_EvalFunc_ACTActionSet_C(hero, 1);
    SetActionFinished(true);
    Run(Vantor_trk_EdgeRecovery, 0x0a0001fa);
    Frame();
    EXPECT_EQ(Track2(), airborne);
    EXPECT_EQ(HV::b_EdgeHangRequest(Vars()), 0);
}

TEST_F(HeroShortTracks, theEdgeRecoveryHangsOverADeepDrop) {
    HV::b_EdgeHangRequest(Vars()) = 1;
    HV::f_EdgeStartTime(Vars()) = GameTime - 1.0f;
    AI_EvalFunc_ACTActionSet_C(hero, 1);
    SetActionFinished(true);
    Run(Vantor_trk_EdgeRecovery, 0x0a0001fa);
    Frame();
    EXPECT_EQ(Track2(), hang);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 372);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1073);
    EXPECT_EQ(HV::i_BehaviourMode(Vars()), 7);
}

} // namespace hero_short_tracks_test
