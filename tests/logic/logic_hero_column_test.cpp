// The hero on a column: over the top (294 through its hand's transition,
// state 1095), the climb held back by the object of AI global entry 1 just
// above, the jump back whose side follows the hand phase, a climbing action
// without a hand flag (traced, kept), the attack combo by the stick, the side
// jump's two spheres, the hang-line catch and the slide stop's pull onto the grid.
#include <cmath>
#include <iterator>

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

// A side jump (stick full to a side, 1 m up a 5 m column) tests two spheres
// of 0.9 beside the hero, the second 0.3 farther ahead: it goes only when
// both are free; either blocked keeps him on the column. A ball of radius 1
// at 1.95 before or behind the pair meets only the one nearer it.
TEST_F(HeroColumn, aSideJumpNeedsBothSpheresFree) {
    AI_tdst_Function *sideJump = BindFunction(0x330005a0, StayingTrack);
    OBJ_tdst_GameObject *ball = Obstacle({0.0f, 0.0f, -50.0f});
    const struct {
        const char *what;
        float stickX;
        MATH_tdst_Vector ball;
        int32_t action;
        bool jumps;
    } cases[] = {
        {"right, both free", 1.0f, {0.0f, 0.0f, -50.0f}, 308, true},
        {"left, both free", -1.0f, {0.0f, 0.0f, -50.0f}, 309, true},
        {"right, the first sphere blocked", 1.0f, {-0.5f, -1.95f, 1.9f}, 284, false},
        {"right, only the second blocked", 1.0f, {-0.5f, 1.95f, 1.9f}, 284, false},
        {"left, a ball on the right side only", -1.0f, {-0.5f, 1.95f, 1.9f}, 309, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AI_EvalFunc_OBJPosSet_C(ball, &c.ball);
        At(1.0f);
        Run(column, 1093);
        Play(284, 64);
        Stick(3, 0.95f);
        HV::f_StickX(Vars()) = c.stickX;
        Frame();
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(Track2(), c.jumps ? sideJump : column);
    }
}

// The hang-line catch: a side kind latched this frame looks for a hang line
// in a box beside the hero (here the -x side, 1.7 to 3.1 up); its up vector
// must face him (against his sight, +y). Flags of 8195 give hang type 1 and
// action 320, flags of 0x3c00c type 2 and 321.
TEST_F(HeroColumn, aHangLineBesideIsCaughtOnlyWhenItFacesTheHero) {
    const struct {
        const char *what;
        uint32_t flags;
        MATH_tdst_Vector up;
        int32_t action;
    } cases[] = {
        {"type 1", 0x1, {0.0f, -1.0f, 0.0f}, 320},
        {"type 2", 0x4, {0.0f, -1.0f, 0.0f}, 321},
        {"facing away", 0x1, {0.0f, 1.0f, 0.0f}, -1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.what);
        const float x = 20.0f * float(i);
        EventLine(c.flags, {x - 0.85f, -0.5f, 2.5f}, {x - 0.85f, 0.4f, 2.5f}, c.up);
        const MATH_tdst_Vector base{x, 0.0f, 0.0f};
        AI_EvalFunc_OBJPosSet_C(pillar, &base);
        HV::o_LinkedObject(Vars()) = AIModel_Ref(pillar);
        PlaceHero({x, -0.55f, 1.0f}, {0.0f, 1.0f, 0.0f});
        Run(column, 1093);
        Play(284, 64);
        Stick(3, 0.5f);
        HV::f_StickX(Vars()) = 1.0f;
        HV::f_HeldButtonTime(Vars()) = GameTime + RealStep; // latched in the coming frame
        const uint32_t traces = AIModel_gul_TraceCount;
        Frame();
        if (c.action < 0) {
            EXPECT_EQ(HV::i_BehaviourState(Vars()), 1093) << "still on the column";
            EXPECT_EQ(HV::o_LinkedObject(Vars()), AIModel_Ref(pillar));
            EXPECT_GT(AIModel_gul_TraceCount, traces);
            EXPECT_STREQ(AIModel_LastTrace(), "Vantor->trk_Column : no hang line to catch");
            continue;
        }
        EXPECT_EQ(HV::i_BehaviourMode(Vars()), 7);
        EXPECT_EQ(HV::i_BehaviourState(Vars()), 1073);
        EXPECT_EQ(HV::ai_OrientAction(Vars(), 0), c.action);
        EXPECT_EQ(HV::o_LinkedObject(Vars()), 0u);
    }
}

// In the slide stops 301 and 302, at their first item, the hero is pulled
// towards the 0.5 grid of the column by 10 x the frame time (here 0.5 of
// the way): the rounded height, half a metre lower after a slide start
// (298, 299) or when he is below it.
TEST_F(HeroColumn, theSlideStopsPullTheHeroOntoTheHalfMetreGrid) {
    const struct {
        int32_t action, previous;
        float height, target;
    } cases[] = {
        {301, 284, 1.2f, 1.0f},  // rounds down
        {302, 284, 1.4f, 1.0f},  // rounds up to 1.5, below it: 1.0
        {301, 298, 1.2f, 0.5f},  // after a slide start: lowered
        {302, 299, 2.0f, 1.5f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " " << c.previous << " " << c.height);
        At(c.height);
        Run(column, 1093);
        Play(c.action, 1);
        HV::i_PrevAction(Vars()) = c.previous;
        Stick(0, 0.0f);
        Frame();
        const MATH_tdst_Vector at = VectorOps::PositionOf(hero);
        EXPECT_NEAR(at.z, c.height + 0.5f * (c.target - c.height), 1e-4f);
        EXPECT_NEAR(at.y, -0.55f, 1e-4f);
    }
}

} // namespace hero_column_test
