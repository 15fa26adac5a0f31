// The edge catch in the air against single lines along x at y = 0 and the
// height 0 (the hero below them, facing +y): the hurt's lock, the hard
// landing of a long fall, the reach above the feet, a one-sided line seen
// from behind, a bar's swing by the speed across it, and a box's room.
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorRows.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"

namespace hero_edge_catch_test {

using HV = SlotsVantor;
constexpr uint32_t kOrientKey = 0xbb000014;

int OtherTrack() { return AIModel_C_TrackDone; }

class HeroEdgeCatch : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        GameTime = 10.0f;
        WidenActionKit(640);
        for (int action = 0; action < 640; ++action) SetItemWord(action, 0);
        orient = BindFunction(kOrientKey, OtherTrack);
    }
    // A line of the case along x at y = 0 and height 0, 4 long, round x = 10 x case (one per case).
    void Line(uint32_t flags, const MATH_tdst_Vector &vector) {
        x = 10.0f * float(++lines);
        EventLine(flags, {x - 2.0f, 0.0f, 0.0f}, {x + 2.0f, 0.0f, 0.0f}, vector);
    }
    // The hero in the air at (x, y, -dz) facing +y, falling for long, in the fall action.
    void InAir(float y, float dz, float fallen = 1.0f, int32_t action = 59) {
        PlaceHero({x, y, -dz}, {0.0f, 1.0f, 0.0f});
        AI_EvalFunc_ACTActionSet_C(hero, action);
        HV::i_CurrentAction(Vars()) = action;
        HV::i_BehaviourMode(Vars()) = 4;
        HV::i_BehaviourState(Vars()) = 1042;
        HV::b_FallStarted(Vars()) = 1;
        HV::mf_FallStartHeight(Vars()) = -dz + fallen;
        HV::mf_FallStartTime(Vars()) = GameTime - 1.0f;
        HV::mf_HurtFallTime(Vars()) = -10.0f;
    }
    int32_t Catch() {
        int32_t out = -1;
        Vantor_fn_bTryCatchEdge(hero, &out);
        return out;
    }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }

    AI_tdst_Function *orient = nullptr;
    int lines = 0;
    float x = 0.0f;
};

TEST_F(HeroEdgeCatch, aLedgeIsTakenWithinReachAndAfterTheHurt) {
    const struct {
        const char *what;
        float dz, fallen, hurtAgo;
        int32_t current;
        int32_t caught, action;
    } cases[] = {
        {"at the hands", 1.0f, 1.0f, 10.0f, 59, 1, 182},
        {"0.3 s after a hurt", 1.0f, 1.0f, 0.3f, 59, 0, 59},
        {"0.36 s after a hurt", 1.0f, 1.0f, 0.36f, 59, 1, 182},
        {"exactly 2.0 above the feet", 2.0f, 1.0f, 10.0f, 59, 1, 179},
        {"2.01 above the feet", 2.01f, 1.0f, 10.0f, 59, 0, 59},
        {"2.01 above in action 150", 2.01f, 1.0f, 10.0f, 150, 1, 179},
        {"after a fall of 7.01", 1.0f, 7.01f, 10.0f, 59, 1, 73}, // the hard landing through its transition
        {"after a fall of exactly 7", 1.0f, 7.0f, 10.0f, 59, 1, 182},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Line(0x1, {0.0f, -1.0f, 0.0f});
        InAir(-0.5f, c.dz, c.fallen, c.current);
        HV::mf_HurtFallTime(Vars()) = GameTime - c.hurtAgo;
        EXPECT_EQ(Catch(), c.caught);
        EXPECT_EQ(Action(), c.action);
        if (c.caught && c.action != 73) {
            EXPECT_EQ(HV::i_BehaviourState(Vars()), 1073);
            EXPECT_EQ(HV::i_BehaviourMode(Vars()), 7);
            EXPECT_EQ(Vars()->apst_TrackFunction[2], orient);
        }
        if (c.action == 73) {
            MATH_tdst_Vector speed;
            AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
            EXPECT_EQ(speed.z, 0.0f);
            EXPECT_EQ(HV::i_BehaviourState(Vars()), 1042) << "no hang";
        }
    }
}

TEST_F(HeroEdgeCatch, aOneSidedLineSeenFromBehindIsTakenOnlyByTheReverseCatch) {
    const struct {
        const char *what;
        MATH_tdst_Vector vector;
        float y;
        int32_t caught, action;
    } cases[] = {
        {"from behind, the line ahead", {0.0f, 1.0f, 0.0f}, -0.5f, 0, 59},
        {"from behind, the line behind", {0.0f, 1.0f, 0.0f}, 0.3f, 1, 187},
        {"from the front, the line behind", {0.0f, -1.0f, 0.0f}, 0.3f, 0, 59},
        {"from the front, the line ahead", {0.0f, -1.0f, 0.0f}, -0.5f, 1, 183},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Line(0x4, c.vector);
        InAir(c.y, 1.0f);
        EXPECT_EQ(Catch(), c.caught);
        EXPECT_EQ(Action(), c.action);
    }
}

TEST_F(HeroEdgeCatch, aBarCaughtAtSpeedAcrossItStartsASwing) {
    const struct {
        float across;
        int32_t action;
        bool swing;
    } cases[] = {{1.5f, 359, true}, {0.9f, 181, false}, {0.4f, 180, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.across);
        Line(0x1000, {0.0f, -1.0f, 0.0f});
        InAir(-0.5f, 1.0f);
        const MATH_tdst_Vector speed{3.0f, c.across, 0.0f}; // along the bar does not count
        AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
        EXPECT_EQ(Catch(), 1);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(HV::i_BehaviourState(Vars()), 1073);
        EXPECT_EQ(HV::mi_HangMoveRequest(Vars()), -1);
        EXPECT_EQ(HV::mb_SwingButton(Vars()), 1);
    }
}

} // namespace hero_edge_catch_test
