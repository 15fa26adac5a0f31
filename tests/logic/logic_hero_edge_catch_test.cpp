// The edge catch in the air against single lines along x at y = 0 and the
// height 0 (the hero below them, facing +y): the hurt's lock, the hard
// landing of a long fall, the reach above the feet, a one-sided line seen
// from behind, a bar's swing by the speed across it and a box's room; the
// landing on a balance line at the feet and the push off a touched actor.
#include <cmath>

#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorRows.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"

namespace hero_edge_catch_test {

using HV = SlotsVantor;
constexpr uint32_t kOrientKey = 0xbb000014;

// Stands in for the track bound to kOrientKey. The tests only compare the pointer in slot 2 with
// it, so a catch can be recognised without playing the movement that follows.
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
        // Lines of earlier cases stay in the world. The first spans x = 8 to 12 and the second 18
        // to 22, so a gap of 6 keeps the hero of one case out of reach of the others' lines.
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
        // The fall is measured from this height down to the hero. With dz = 1 and fallen = 7.01 it
        // starts at 6.01, and the hero at -1 has fallen 7.01.
        HV::mf_FallStartHeight(Vars()) = -dz + fallen;
        HV::mf_FallStartTime(Vars()) = GameTime - 1.0f;
        // At GameTime 10 this puts the last hurt 20 s back, well outside the lock. A case about
        // the hurt must therefore write its own time after InAir().
        HV::mf_HurtFallTime(Vars()) = -10.0f;
    }
    int32_t Catch() {
        // Starting at -1 tells a refusal that wrote 0 from a call that left the result alone.
        int32_t out = -1;
        Vantor_fn_bTryCatchEdge(hero, &out);
        return out;
    }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }

    AI_tdst_Function *orient = nullptr;
    int lines = 0;
    float x = 0.0f;
};

// The limits come in pairs of rows. The hurt's lock ends between 0.3 and 0.36 s, a reach of
// exactly 2.0 still counts in action 59 while 2.01 needs action 150, and a fall of exactly 7 still
// hangs while 7.01 lands hard.
TEST_F(HeroEdgeCatch, aLedgeIsTakenWithinReachAndAfterTheHurt) {
    const struct {
        const char *what;
        float dz, fallen, hurtAgo;
        int32_t current;
        // The default state 1073 is the hang, so only the row that climbs on at the chest has to
        // name another.
        int32_t caught, action, state = 1073;
    } cases[] = {
        {"at the hands", 1.0f, 1.0f, 10.0f, 59, 1, 182},
        {"0.3 s after a hurt", 1.0f, 1.0f, 0.3f, 59, 0, 59},
        {"0.36 s after a hurt", 1.0f, 1.0f, 0.36f, 59, 1, 182},
        {"exactly 2.0 above the feet", 2.0f, 1.0f, 10.0f, 59, 1, 179},
        {"2.01 above the feet", 2.01f, 1.0f, 10.0f, 59, 0, 59},
        {"2.01 above in action 150", 2.01f, 1.0f, 10.0f, 150, 1, 179},
        {"after a fall of 7.01", 1.0f, 7.01f, 10.0f, 59, 1, 73}, // the hard landing through its transition
        {"after a fall of exactly 7", 1.0f, 7.0f, 10.0f, 59, 1, 182},
        // Below the hands: at the chest he climbs on (1071) unless he fell far.
        {"at the chest", 0.1f, 1.0f, 10.0f, 59, 1, 184, 1071},
        {"at the chest after a fall of 3.2", 0.1f, 3.2f, 10.0f, 59, 1, 182},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Line(0x1, {0.0f, -1.0f, 0.0f});
        InAir(-0.5f, c.dz, c.fallen, c.current);
        HV::mf_HurtFallTime(Vars()) = GameTime - c.hurtAgo;
        EXPECT_EQ(Catch(), c.caught);
        EXPECT_EQ(Action(), c.action);
        if (c.caught && c.action != 73) {
            EXPECT_EQ(HV::i_BehaviourState(Vars()), c.state);
            EXPECT_EQ(HV::i_BehaviourMode(Vars()), 7);
            EXPECT_EQ(Vars()->apst_TrackFunction[2], orient);
        }
        // The hard landing reports a catch (1) but never enters the hang: the fall's state 1042
        // stays and the vertical speed is zero, so the checks for mode 7 and the orient track do
        // not apply to it.
        if (c.action == 73) {
            MATH_tdst_Vector speed;
            AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
            EXPECT_EQ(speed.z, 0.0f);
            EXPECT_EQ(HV::i_BehaviourState(Vars()), 1042) << "no hang";
        }
    }
}

// The hero faces +y in all four rows, and a catch happens exactly when he is on the side the
// line's vector points to. At y = 0.3 with the vector along +y he is on that side but has his back
// to the line, which gives the reverse catch 187; at y = -0.5 with the same vector he is refused.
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
        // The total speed is above 3 in each case, so a catch that measured it whole would choose
        // the same action three times. Only the y part tells them apart: 1.5 gives 359, 0.9 gives
        // 181 and 0.4 gives 180.
        const MATH_tdst_Vector speed{3.0f, c.across, 0.0f}; // along the bar does not count
        AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
        EXPECT_EQ(Catch(), 1);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(HV::i_BehaviourState(Vars()), 1073);
        EXPECT_EQ(HV::mi_HangMoveRequest(Vars()), -1);
        EXPECT_EQ(HV::mb_SwingButton(Vars()), 1);
    }
}

// Taking hold of a ledge or a bar sets zone flag 0x20 (hanging) and clears
// 0x200 (against a wall).
TEST_F(HeroEdgeCatch, everyCatchSetsTheHangZoneFlagAndClearsTheWallFlag) {
    const struct {
        const char *what;
        uint32_t flags;
        float y, dz;
        int32_t action;
    } cases[] = {
        {"a ledge", 0x1, -0.5f, 1.0f, 182},
        {"a bar", 0x1000, -0.5f, 1.0f, 180},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Line(c.flags, {0.0f, -1.0f, 0.0f});
        InAir(c.y, c.dz);
        // The flags start the other way round, with 0x200 set and 0x20 clear, so both changes have
        // to come from the catch. The mask 0x220 below then checks the two bits together and
        // ignores the rest.
        AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0x200, 0x20);
        EXPECT_EQ(Catch(), 1);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(AI_EvalFunc_COLZoneFlagsGet_C(hero) & 0x220, 0x20);
    }
}

TEST_F(HeroEdgeCatch, aBoxEdgeNeedsTwoMetresOfRoomBelowIt) {
    AI_tdst_Model *box = WordModel(16);
    BindModel(0xb6002471, box);
    // Both passes build the same scene, and only the model of the line's owner differs. The
    // obstacle below leaves the plain ledge catchable (182), while the box's edge is refused and
    // the hero stays in action 59.
    for (bool onBox : {false, true}) {
        SCOPED_TRACE(onBox ? "a box's edge" : "a plain ledge");
        x = 10.0f * float(++lines);
        // Line() cannot be used here because it passes no owner for the line; the spacing by case
        // is kept by hand.
        EventLine(0x1, {x - 2.0f, 0.0f, 0.0f}, {x + 2.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, onBox ? box : nullptr);
        // Between 1.5 and 2.0 below the edge, under where the body would hang.
        Obstacle({x, -0.68f, -2.75f});
        InAir(-0.5f, 1.0f);
        EXPECT_EQ(Catch(), onBox ? 0 : 1);
        EXPECT_EQ(Action(), onBox ? 59 : 182);
    }
}

TEST_F(HeroEdgeCatch, aBalanceLineAtTheFeetIsLandedOnAndWalkedByTheStickSide) {
    const struct {
        const char *what;
        uint32_t flags;
        float offset, stick;
        int32_t landed, action;
    } cases[] = {
        {"a balance line, the stick right", 0xa, 0.0f, 0.5f, 1, 198},
        {"a balance line, the stick left", 0xa, 0.0f, -0.5f, 1, 197},
        {"a balance line 0.25 aside", 0xa, 0.25f, 0.5f, 1, 198},
        {"a balance line 0.4 aside", 0xa, 0.4f, 0.5f, 0, 59},
        {"a ledge line", 0x1, 0.0f, 0.5f, 0, 59},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        x = 10.0f * float(++lines);
        // This line runs along y, the way the hero faces, so the offset in x is his distance from
        // it sideways: 0.25 is still landed on, 0.4 is not.
        EventLine(c.flags, {x + c.offset, -2.0f, 0.0f}, {x + c.offset, 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        InAir(0.0f, 0.0f);
        // The sign of the angle picks the side of the first move: 0.5 gives 198 and -0.5 gives
        // 197. It is set after InAir() and right before the call that reads it.
        HV::f_StickAngle(Vars()) = c.stick;
        int32_t out = -1;
        Vantor_fn_bLandOnBeam(hero, &out);
        EXPECT_EQ(out, c.landed);
        EXPECT_EQ(Action(), c.action);
        if (c.landed) {
            EXPECT_EQ(HV::i_BehaviourMode(Vars()), 8);
            EXPECT_EQ(HV::i_BehaviourState(Vars()), 1081);
            EXPECT_EQ(HV::i_LandingMove(Vars()), c.action);
            EXPECT_EQ(Vars()->apst_TrackFunction[2], orient);
        }
    }
}

TEST_F(HeroEdgeCatch, anActorOfEitherModelPushesTheHeroOffByTwo) {
    // Two of the three models are bound to keys and the third is not, so the last row shows that a
    // touch alone does not push.
    AI_tdst_Model *first = WordModel(16), *second = WordModel(16), *other = WordModel(16);
    BindModel(0x08001415, first);
    BindModel(0x0a000691, second);
    const struct {
        const char *what;
        AI_tdst_Model *model;
        MATH_tdst_Vector actorAt;
        int32_t pushed;
        MATH_tdst_Vector speed;
    } cases[] = {
        {"the first model, off its axis", first, {2.0f, 0.0f, 0.0f}, 1, {-2.0f, 0.0f, 0.0f}},
        {"the second model, beside its sight", second, {0.0f, 1.0f, 0.0f}, 1, {0.0f, 0.0f, 0.0f}},
        {"another model", other, {2.0f, 0.0f, 0.0f}, 0, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_tdst_GameObject *actor = NativeObject({}, c.model);
        AI_EvalFunc_OBJPosSet_C(actor, &c.actorAt);
        const MATH_tdst_Vector along{0.0f, 1.0f, 0.0f};
        const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJRotationSet_C(actor, &along, &up);
        InAir(0.0f, 0.0f);
        const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
        // With the hero at rest beforehand, the speed read back afterwards is the push alone.
        AI_EvalFunc_DYNSpeedSet_C(hero, &still);
        // The row names the hero as A and the actor as B, with the same flag 64 that the call
        // below passes. Actors of earlier cases are still in the world, but their rows are gone
        // because l_NbReports returns to 0 after each case.
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.pst_B = actor;
        row.st_Normal = {0.0f, 0.0f, 1.0f};
        row.ul_Flags = 64;
        int32_t out = -1;
        Vantor_fn_bPushOffTouchedActors(hero, &out, 64);
        EXPECT_EQ(out, c.pushed);
        MATH_tdst_Vector speed;
        AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
        EXPECT_NEAR(speed.x, c.speed.x, 1e-4f);
        // The length is checked apart from x. In the first row the push is (-2, 0), straight away
        // from the actor at x = 2; in the second x is 0 with a length of 2, so the whole push lies
        // along y.
        EXPECT_NEAR(std::hypot(speed.x, speed.y), c.pushed ? 2.0f : 0.0f, 1e-4f);
        World->l_NbReports = 0;
    }
}

} // namespace hero_edge_catch_test
