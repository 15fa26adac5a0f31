// The hero on a column: over the top (294 through its hand's transition,
// state 1095), the climb held back by the object of AI global entry 1 just
// above, the jump back whose side follows the hand phase, a climbing action
// without a hand flag (traced, kept), and the attack combo by the stick.
#include <cmath>

#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorColumn.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"

namespace hero_column_test {

using HV = SlotsVantor;

// A column at the origin, its first axis up, its top 5 m up; the hero holds
// it from 0.55 m away facing +y, his hold point on its axis.
class HeroColumn : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        INO_ButtonMask = {0, 0};
        GameTime = 10.0f;
        RealStep = 0.05f;
        WidenActionKit(400);
        airborne = BindFunction(0xbb000016, StayingTrack);
        movement = BindFunction(0xbb000013, StayingTrack);
        column = BindFunction(0x057cc848, Vantor_trk_Column);
        attack = BindFunction(0x33000b82, Vantor_trk_ColumnAttack);
        pillar = NativeObject({});
        const MATH_tdst_Vector sight{0.0f, 1.0f, 0.0f}, banking{1.0f, 0.0f, 0.0f};
        AI_EvalFunc_OBJSightBankingSet_C(pillar, &sight, &banking);
        HV::o_LinkedObject(Vars()) = AIModel_Ref(pillar);
        HV::f_ColumnTopZ(Vars()) = 5.0f;
        HV::i_PoleSurfaceKind(Vars()) = 1;
        At(1.0f);
        Run(column, 1093);
    }
    void TearDown() override {
        INO_ButtonMask = {0, 0};
        AI_EvalFunc_AIGlobalClear_C(1);
        HeroTestWorld::TearDown();
    }
    void At(float height) { PlaceHero({0.0f, -0.55f, height}, {0.0f, 1.0f, 0.0f}); }
    void Run(AI_tdst_Function *track, int32_t state) {
        HV::i_BehaviourMode(Vars()) = 9;
        HV::i_BehaviourState(Vars()) = state;
        Vars()->apst_TrackFunction[2] = track;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    // The stick latched to the kind (1 up, 2 down) at the amount.
    void Stick(int32_t kind, float amount) {
        HV::i_HeldButton(Vars()) = kind;
        HV::f_StickAmount(Vars()) = amount;
    }
    void Play(int32_t action, uint8_t flags) { PlayAction(action, flags, true); }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }

    OBJ_tdst_GameObject *pillar = nullptr;
    AI_tdst_Function *airborne = nullptr, *movement = nullptr, *column = nullptr, *attack = nullptr;
};

TEST_F(HeroColumn, nearTheTopTheClimbGoesOverItByTheHandsTransition) {
    // The column's top ahead of the hero, not over his head.
    Quad({-1.0f, 0.3f, 5.0f}, {1.0f, 0.3f, 5.0f}, {1.0f, 2.0f, 5.0f}, {-1.0f, 2.0f, 5.0f});
    At(3.5f);
    Play(287, 64);
    Stick(1, 1.0f);
    Frame();
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1095);
    EXPECT_EQ(Action(), 292) << "the first hand's transition into 294";
}

TEST_F(HeroColumn, theObjectOfGlobalEntryOneJustAboveHoldsTheClimb) {
    const struct {
        float above, across;
        int32_t action;
    } cases[] = {{2.0f, 0.0f, 284}, {3.6f, 0.0f, 287}, {2.0f, 0.9f, 287}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.above << " " << c.across);
        OBJ_tdst_GameObject *blocker = NativeObject({});
        const MATH_tdst_Vector at{c.across, 0.0f, 1.0f + c.above};
        AI_EvalFunc_OBJPosSet_C(blocker, &at);
        AI_EvalFunc_AIGlobalSet_C(blocker, 1);
        Run(column, 1093);
        Play(285, 64);
        Stick(1, 0.8f);
        Frame();
        EXPECT_EQ(Action(), c.action);
        AI_EvalFunc_AIGlobalClear_C(1);
    }
}

TEST_F(HeroColumn, theJumpBackAlternatesItsSideWithTheHandPhase) {
    const struct {
        uint8_t hand;
        int32_t action, side;
    } cases[] = {{64, 218, 0}, {128, 217, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.hand));
        Run(column, 1093);
        Play(284, c.hand);
        PressedAgo(0, 0.05f);
        Frame();
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(HV::b_WallKickSide(Vars()), c.side);
        EXPECT_EQ(Track2(), airborne);
        EXPECT_EQ(HV::i_BehaviourState(Vars()), 1043);
        EXPECT_EQ(HV::o_LinkedObject(Vars()), 0u);
        HV::o_LinkedObject(Vars()) = AIModel_Ref(pillar);
        PressedAgo(0, 5.0f);
    }
}

TEST_F(HeroColumn, aClimbingActionWithoutAHandFlagIsTracedAndKept) {
    Play(250, 0);
    Stick(0, 0.0f);
    const uint32_t traces = AIModel_gul_TraceCount;
    Frame();
    EXPECT_EQ(Action(), 250);
    EXPECT_GT(AIModel_gul_TraceCount, traces);
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor->trk_Column : the action has no hand flag");
    EXPECT_EQ(Track2(), column);
}

TEST_F(HeroColumn, theAttackComboFollowsTheStick) {
    const struct {
        int32_t kind, combo;
    } cases[] = {{1, 316}, {0, 317}, {2, 318}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        Run(attack, 1094);
        Play(313, 0);
        HV::b_JumpLatched(Vars()) = 1;
        Stick(c.kind, c.kind ? 1.0f : 0.0f);
        Frame();
        EXPECT_EQ(Action(), c.combo);
        EXPECT_EQ(HV::b_JumpLatched(Vars()), 0);
        EXPECT_EQ(Track2(), attack);
    }
    Play(317, 0);
    PressedAgo(1, 0.05f);
    Frame();
    EXPECT_EQ(Track2(), column) << "button 1 goes back to the hold";
    EXPECT_EQ(Action(), 285);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1093);
}

} // namespace hero_column_test
