// The hero on beams and hanging from lines: how two lines of a walk meet
// (the junction code and the stop it makes), the sword put away before a
// grab, the strikes chained while hanging and on a beam, and the beam walk:
// the balance a side stick loses and the grab it ends in, the drop by button
// 1, the steps off the beam's end, the jumps off, the quick strike after a
// turn and the wobble.
#include <cmath>

#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "GlobalLayout.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorBeam.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"

namespace hero_beam_test {

using HV = SlotsVantor;

// Radians in one degree: the cases are written in degrees while the sine and cosine take radians.
constexpr float kDegree = 3.14159265f / 180.0f;

// Puts two joined lines and four marker objects before the junction functions. The functions
// report through a code, a stop value and the places of the markers, so the tests read all three.
class HeroBeam : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        PlaceHero({-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        // Consecutive keys in the order of the line ends: 0xbb0000d9 and the next one take ends 0
        // and 1 of the first line, the two after them ends 0 and 1 of the next line. Another order
        // would send the right points to the wrong markers.
        for (int i = 0; i < 4; ++i) {
            markers[i] = NativeObject({});
            ASSERT_TRUE(AIModel_BindKey(0xbb0000d9 + uint32_t(i), AIModel_Ref(markers[i])));
        }
    }
    // The index in set 0 of the line whose end 0 is the point, after a test around the origin.
    static int32_t LineAt(const MATH_tdst_Vector &end0) {
        // The index is looked up by position, so no test depends on the order in which the
        // collision test lists the lines. It works because the two lines of a junction have
        // different first ends, (-3, 0, 0) and the origin.
        for (int32_t i = 0; i < AI_EvalFunc_COLLineEvtCountGet_C(0); ++i) {
            const MATH_tdst_Vector p = Vantor::End(0, i, 0);
            // The three axis differences are summed, which leaves room for float rounding but not
            // for another line's end.
            if (std::fabs(p.x - end0.x) + std::fabs(p.y - end0.y) + std::fabs(p.z - end0.z) < 1e-4f) return i;
        }
        return -1;
    }
    // A beam from 3 m along -x to the origin and the next one on from the
    // origin, turned by the degrees about +z and rising by the degrees.
    void Junction(float turn, float rise, int32_t *m, int32_t *n) {
        const float length = 2.0f;
        // The rise shortens the horizontal part before the turn splits it. A turn of 90 with no
        // rise ends at about (0, 2, 0); no turn with a rise of 31 ends at about (1.71, 0, 1.03).
        // The point is kept in the fixture because marker 3 is compared with it later.
        next = {length * std::cos(rise * kDegree) * std::cos(turn * kDegree),
                length * std::cos(rise * kDegree) * std::sin(turn * kDegree), length * std::sin(rise * kDegree)};
        EventLine(0x400, {-3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        EventLine(0x400, {0.0f, 0.0f, 0.0f}, next);
        const MATH_tdst_Vector centre{0.0f, 0.0f, 0.0f};
        // The lines have to exist before this test, as both indices are read from its result. They
        // reach 3 m and 2 m from the origin, so 5 m takes in both.
        AI_EvalFunc_COLLineEvtTest_C(hero, 0, &centre, 5.0f);
        *m = LineAt({-3.0f, 0.0f, 0.0f});
        *n = LineAt({0.0f, 0.0f, 0.0f});
    }

    OBJ_tdst_GameObject *markers[4]{};
    MATH_tdst_Vector next{};
};

// The cases sit close on both sides of each bound: code 3 turns to 2 between 44 and 46 degrees,
// and 2 to 1 between 90.5 and 91. A rise of 31 gives code 1 whatever the turn: at 60 degrees the
// turn alone would give 2. Code 3 is the one that lets the walk go on, while 1 and 2 stop it.
TEST_F(HeroBeam, theJunctionCodeFollowsTheNextLinesTurnAndRise) {
    const struct {
        float turn, rise;
        int32_t code, stops;
    } cases[] = {
        {0.0f, 0.0f, 3, 0},    {-44.0f, 0.0f, 3, 0}, {46.0f, 0.0f, 2, 1},  {-90.0f, 0.0f, 2, 1},
        {90.5f, 0.0f, 2, 1},   {91.0f, 0.0f, 1, 1},  {180.0f, 0.0f, 1, 1}, {0.0f, 29.0f, 3, 0},
        {0.0f, 31.0f, 1, 1},   {60.0f, -31.0f, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.turn << " deg turn, " << c.rise << " deg rise");
        // Each case lays its own pair of lines from the same points. In a world kept from the case
        // before, LineAt could find the older next line.
        TearDown();
        SetUp();
        int32_t m = -1, n = -1;
        Junction(c.turn, c.rise, &m, &n);
        ASSERT_GE(m, 0);
        ASSERT_GE(n, 0);
        // Neither value is a valid answer, so a function that writes nothing fails the case.
        int32_t code = -1, stops = -1;
        Vantor_fn_iClassifyBeamJunction(hero, &code, 0, m, n);
        EXPECT_EQ(code, c.code);
        Vantor_fn_bStopAtLineJoint(hero, &stops, 0, m, n);
        EXPECT_EQ(stops, c.stops);
        AI_Test_ExpectVec(VectorOps::PositionOf(markers[0]), {-3.0f, 0.0f, 0.0f}, "end 0 of the first line");
        AI_Test_ExpectVec(VectorOps::PositionOf(markers[1]), {0.0f, 0.0f, 0.0f}, "end 1 of the first line");
        AI_Test_ExpectVec(VectorOps::PositionOf(markers[2]), {0.0f, 0.0f, 0.0f}, "end 0 of the next line");
        AI_Test_ExpectVec(VectorOps::PositionOf(markers[3]), next, "end 1 of the next line");
    }
}

// An index of -1 stands for no next line. Both functions must then answer 0 even though a real
// line does go on from the joint in this world.
TEST_F(HeroBeam, noNextLineIsCodeZeroAndNoStopWithTheMarkersLeft) {
    int32_t m = -1, n = -1;
    Junction(90.0f, 0.0f, &m, &n);
    // No line ends at this point, so a marker written by mistake would show as moved.
    const MATH_tdst_Vector away{7.0f, 7.0f, 7.0f};
    AI_EvalFunc_OBJPosSet_C(markers[0], &away);
    int32_t code = -1, stops = -1;
    Vantor_fn_iClassifyBeamJunction(hero, &code, 0, m, -1);
    Vantor_fn_bStopAtLineJoint(hero, &stops, 0, m, -1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(stops, 0);
    AI_Test_ExpectVec(VectorOps::PositionOf(markers[0]), away, "no marker moves");
}

// Action 3 is set first as a mark: it gives way to 5 only with the sword drawn. The drawn flag
// ends at 0 in both cases.
TEST_F(HeroBeam, sheathingPlaysTheActionOnlyWhenTheSwordIsDrawn) {
    for (const int32_t drawn : {1, 0}) {
        SCOPED_TRACE(drawn);
        AI_EvalFunc_ACTPlayerActionSet_C(hero, 3);
        HV::mb_WeaponDrawn(Vars()) = drawn;
        Vantor_fn_SheatheSword(hero, 5);
        EXPECT_EQ(AI_EvalFunc_ACTPlayerActionGet_C(hero), drawn ? 5 : 3);
        EXPECT_EQ(HV::mb_WeaponDrawn(Vars()), 0);
    }
}

// Bound under the keys of the tracks that the strikes and the walk hand over to. A test then sees
// the handover by comparing pointers, and the track entered does nothing that could disturb the
// action or the slots checked afterwards.
int OtherTrack() { return AIModel_C_TrackDone; }

// The strikes: the hang's action slots are 152 idle, 160 strike, 161 repeat,
// 162 the end transition and 163 the strike's idle.
class HeroStrikes : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        RealStep = 0.05f;
        GameTime = 10.0f;
        WidenActionKit(640);
        hang = BindFunction(0xbb000019, OtherTrack);
        beamWalk = BindFunction(0x057cca46, OtherTrack);
        airborne = BindFunction(0xbb000016, OtherTrack);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        HV::i_HangAction1(Vars()) = 152;
        HV::i_HangAction12(Vars()) = 160;
        HV::i_HangAction15(Vars()) = 161;
        HV::i_HangAction13(Vars()) = 162;
        HV::i_HangAction14(Vars()) = 163;
        // The hang starts now, so the let-go by ground, which needs half a second of hanging,
        // stays out of the tests that do not move this time back.
        HV::mf_HangStartTime(Vars()) = GameTime;
    }
    // Makes the behaviour under test the hero's track 2 and keeps its pointer in track, which the
    // tests compare to see whether he is still in it. A loop calls it again for each case because
    // the case before may have left the track.
    void Run(AI_tdpfn_Native native, uint32_t key) {
        track = BindFunction(key, native);
        Vars()->apst_TrackFunction[2] = track;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    // A press time of 0 lies some ten seconds back on this clock, too old to count as fresh.
    void ClearPresses() {
        for (int button : {0, 1, 2}) SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), button, 0) = 0.0f;
    }
    // The stick held in the direction (0 none, 1 forward, 2 back, 3 and 4 the sides).
    void Hold(int32_t direction) { HV::i_LatchedButton2(Vars()) = direction; }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    // Adds one contact of the hero to the world's reports. The other object stays null until a
    // test fills it in, and the row stays until the test sets the count back to 0.
    void Report(int32_t flags) {
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.ul_Flags = uint32_t(flags);
    }

    AI_tdst_Function *hang = nullptr, *beamWalk = nullptr, *airborne = nullptr, *track = nullptr;
};

TEST_F(HeroStrikes, pressesEveryFifteenHundredthsKeepTheHangingStrikeGoingAndAGapIdlesIt) {
    Run(Vantor_bhv_HangAttack, 0xBB000100 + 406);
    Hold(1);
    HV::mb_StickTapped(Vars()) = 0;
    for (int strike = 0; strike < 3; ++strike) {
        SCOPED_TRACE(strike);
        // The first strike is set again, already ended, on each pass, so every pass tests the same
        // step from 160 to 161.
        PlayAction(160, 1, true);
        PressedAgo(2, 0.15f);
        Frame();
        EXPECT_EQ(Action(), 161) << "repeated";
        EXPECT_EQ(Track2(), track);
    }
    PlayAction(161, 1, true);
    // A press 0.15 s old still repeated the strike; at 0.21 s it is too old and the strike goes to
    // its idle.
    PressedAgo(2, 0.21f);
    Frame();
    EXPECT_EQ(Action(), 163) << "the strike's idle";
    Hold(3);
    // Set by hand to the state a released stick leaves, so the side held now may cancel at once.
    HV::mb_StickTapped(Vars()) = 1;
    PlayAction(163, 1, true);
    Frame();
    EXPECT_EQ(Track2(), hang);
    EXPECT_EQ(Action(), 162) << "the end transition into the hang's idle";
    EXPECT_EQ(HV::mb_WeaponDrawn(Vars()), 0);
}

// The tapped flag separates a side held since before the strike from one pushed during it. While
// it is 0 a held side is ignored; one frame with the stick at rest sets it to 1, and the same side
// then ends the strike.
TEST_F(HeroStrikes, aSideHeldFromTheStartCancelsTheHangingStrikeOnlyAfterARelease) {
    Run(Vantor_bhv_HangAttack, 0xBB000100 + 406);
    HV::mb_StickTapped(Vars()) = 0;
    Hold(4);
    PlayAction(163, 1, true);
    Frame();
    EXPECT_EQ(Track2(), track);
    Hold(0);
    // This frame has to run with the stick at rest, since it is the behaviour itself that raises
    // the flag.
    Frame();
    EXPECT_EQ(HV::mb_StickTapped(Vars()), 1);
    Hold(4);
    PlayAction(163, 1, true);
    Frame();
    EXPECT_EQ(Track2(), hang);
}

TEST_F(HeroStrikes, buttonZeroOrOneEndsTheHangingStrikeOnlyOnceItMayBeLeft) {
    for (int button : {0, 1}) {
        SCOPED_TRACE(button);
        Run(Vantor_bhv_HangAttack, 0xBB000100 + 406);
        HV::mb_StickTapped(Vars()) = 0;
        Hold(1);
        // Otherwise the press of button 0 from the first pass could end the strike in the pass for
        // button 1.
        ClearPresses();
        PlayAction(160, 1, false);
        PressedAgo(button, 0.1f);
        Frame();
        EXPECT_EQ(Track2(), track) << "frame 0 of the strike still plays";
        PlayAction(160, 1, true);
        PressedAgo(button, 0.1f);
        Frame();
        EXPECT_EQ(Track2(), hang) << "the strike ended";
    }
}

// The let-go needs both a hang older than half a second and an action that allows it: 0.4 s is too
// soon, 0.6 s lets go, and action 372 holds on at 0.6 s too.
TEST_F(HeroStrikes, groundUnderTheHangingHeroLetsGoHalfASecondAfterTheHangStarted) {
    const struct {
        float since;
        int32_t action;
        bool letsGo;
    } cases[] = {{0.4f, 160, false}, {0.6f, 160, true}, {0.6f, 372, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.since << " s in " << c.action);
        Run(Vantor_bhv_HangAttack, 0xBB000100 + 406);
        // The frame runs one step past GameTime, so the step is added to make the age come out as
        // written: in the first case the hang starts at 9.65 and is read at 10.05.
        HV::mf_HangStartTime(Vars()) = GameTime + RealStep - c.since;
        PlayAction(c.action, 1, false);
        Report(64);
        Frame();
        // Reports add up, so a row left here would count again in the next case.
        World->l_NbReports = 0;
        EXPECT_EQ(Track2() == airborne, c.letsGo);
    }
}

TEST_F(HeroStrikes, aWallMetOnAMovingSupportLetsTheHangingHeroGoUnlessTheWallIsTheSupport) {
    OBJ_tdst_GameObject *support = NativeObject({}), *wall = NativeObject({});
    // The support must carry flag 1, which the next line confirms; without it the case would not
    // be that of a moving support.
    AI_EvalFunc_OBJFlagsSetMask_C(support, 1, 0);
    ASSERT_TRUE(AI_EvalFunc_OBJFlagsTest_C(support, 1));
    for (const bool other : {false, true}) {
        SCOPED_TRACE(other);
        Run(Vantor_bhv_HangAttack, 0xBB000100 + 406);
        AI_EvalFunc_OBJHierarchyAttach_C(hero, support);
        PlayAction(160, 1, false);
        Report(128);
        // Report leaves the other object null, so it is filled in on the row just added. With the
        // support itself there the hero holds on; with another object he lets go.
        World->dst_Reports[World->l_NbReports - 1].pst_B = other ? wall : support;
        Frame();
        World->l_NbReports = 0;
        EXPECT_EQ(Track2() == airborne, other);
    }
}

// Directions 2, 3 and 4 each have their own strike, while no direction and forward share 340. The
// attack count starts at 3 so that its return to 0 can be seen.
TEST_F(HeroStrikes, onTheBeamTheStickAtThePressPicksTheStrike) {
    const struct {
        int32_t held, strike;
    } cases[] = {{2, 341}, {3, 342}, {4, 343}, {0, 340}, {1, 340}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.held);
        Run(Vantor_bhv_BeamAttack, 0xBB000100 + 408);
        Hold(c.held);
        PlayAction(339, 1, true);
        PressedAgo(2, 0.1f);
        HV::mi_AttackCount(Vars()) = 3;
        Frame();
        EXPECT_EQ(Action(), c.strike);
        EXPECT_EQ(HV::mi_AttackCount(Vars()), 0);
        EXPECT_EQ(Track2(), track);
    }
}

// The same push is tried twice. Flag 1 on an unfinished strike keeps the hero in it, and without
// the flag he returns to the walk although the strike has not ended.
TEST_F(HeroStrikes, aPushedStickReturnsToTheBeamWalkOnceTheStrikeMayBeLeft) {
    Run(Vantor_bhv_BeamAttack, 0xBB000100 + 408);
    HV::mf_StickRawMagnitude(Vars()) = 0.5f;
    PlayAction(341, 1, false);
    Frame();
    EXPECT_EQ(Track2(), track) << "a strike of flag 1 still playing";
    PlayAction(341, 0, false);
    Frame();
    EXPECT_EQ(Track2(), beamWalk);
    EXPECT_EQ(Action(), 339);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1501);
}

// A beam of the flags along +y 2 m up, the hero on it at the origin facing +y.
class HeroBeamWalk : public HeroStrikes {
  protected:
    void SetUp() override {
        HeroStrikes::SetUp();
        // At a tenth of a second per frame, ten frames make the second in which the balance is
        // lost.
        RealStep = 0.1f;
        // The mask is global and outlives a test, so it is cleared here and again in TearDown.
        INO_ButtonMask = {0, 0};
        orient = BindFunction(0xbb000014, OtherTrack);
        jump = BindFunction(0xbb000028, OtherTrack);
        balanceWalk = BindFunction(0x4e000910, OtherTrack);
        movement = BindFunction(0xbb000013, OtherTrack);
        beamAttack = BindFunction(0xBB000100 + 408, OtherTrack);
        PlaceHero({0.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
        // A period far longer than a test keeps the wobble from choosing a new target, so it does
        // not disturb the balance the tests measure.
        HV::mf_BalancePeriod(Vars()) = 100.0f;
        HV::mf_BalanceTime(Vars()) = GameTime;
    }
    void TearDown() override {
        INO_ButtonMask = {0, 0};
        HeroStrikes::TearDown();
    }
    void Beam(uint32_t flags, float from = -3.0f, float to = 3.0f) {
        EventLine(flags, {0.0f, from, 2.0f}, {0.0f, to, 2.0f});
    }
    // Binds the real walk under the key that the strikes' fixture gave to OtherTrack. Tests of the
    // walk therefore compare with track.
    void Walk() { Run(Vantor_bhv_BeamWalk, 0x057cca46); }
    // Writes the filtered angle and the magnitude straight into the hero's slots, so a case just
    // beside a bound reaches the walk exactly as given.
    void Stick(float angle, float amount) {
        HV::mf_StickMagnitude(Vars()) = amount;
        HV::mf_StickAngleFiltered(Vars()) = angle;
    }
    // The button went down this frame.
    void Down(int button) { INO_ButtonMask = {1u << button, 0}; }

    AI_tdst_Function *orient = nullptr, *jump = nullptr, *balanceWalk = nullptr, *movement = nullptr,
                     *beamAttack = nullptr;
};

// The balance moves by the frame time, away from the sign of the angle: nine frames give 0.9, the
// tenth 1.0, and the grab is checked after one more. The beam's flags choose the pair of grab
// actions and the side chooses within the pair.
TEST_F(HeroBeamWalk, aStickHeldToTheSideLosesTheBalanceInASecondAndTheHandsGrabTheBeam) {
    const struct {
        uint32_t flags;
        float angle;
        int32_t grab;
    } cases[] = {{0x400, 1.5708f, 143}, {0x400, -1.5708f, 142}, {0x80000, 1.5708f, 175}, {0x80000, -1.5708f, 174}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << std::dec << " " << c.angle);
        TearDown();
        SetUp();
        Beam(c.flags);
        Walk();
        PlayAction(323, 0, false);
        Stick(c.angle, 0.8f);
        for (int frame = 0; frame < 9; ++frame) Frame();
        EXPECT_NEAR(HV::mf_Balance(Vars()), c.angle > 0.0f ? -0.9f : 0.9f, 1e-4f);
        EXPECT_EQ(Track2(), track);
        Frame();
        EXPECT_NEAR(std::fabs(HV::mf_Balance(Vars())), 1.0f, 1e-5f) << "lost in one second";
        Frame();
        EXPECT_EQ(Track2(), orient);
        EXPECT_EQ(Action(), c.grab);
        EXPECT_EQ(HV::mi_BhvClass(Vars()), 7);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 1073);
    }
}

TEST_F(HeroBeamWalk, buttonOneDropsOnlyWithTheBalanceUnderAHalfAndADrawnSwordIsSheathedFirst) {
    Beam(0x400);
    Walk();
    PlayAction(323, 0, false);
    HV::mf_Balance(Vars()) = 0.6f;
    Down(1);
    Frame();
    EXPECT_EQ(Track2(), track);
    HV::mf_Balance(Vars()) = 0.4f;
    // Balance and press are both set again, so this frame differs from the last only in having 0.4
    // where 0.6 refused the drop.
    Down(1);
    Frame();
    EXPECT_EQ(Track2(), orient);
    EXPECT_EQ(Action(), 145);

    Walk();
    PlayAction(339, 0, false);
    HV::mb_WeaponDrawn(Vars()) = 1;
    // A lost balance would end the walk in one frame, but the drawn sword takes that frame for
    // action 437. The buttons are cleared below so that the grab in the second frame comes from
    // the balance alone.
    HV::mf_Balance(Vars()) = 1.0f;
    INO_ButtonMask = {0, 0};
    Frame();
    EXPECT_EQ(Track2(), track) << "the sword goes first";
    EXPECT_EQ(HV::mb_WeaponDrawn(Vars()), 0);
    EXPECT_EQ(AI_EvalFunc_ACTPlayerActionGet_C(hero), 437);
    HV::mf_Balance(Vars()) = 1.0f;
    Frame();
    EXPECT_EQ(Track2(), orient);
    EXPECT_EQ(Action(), 143);
}

TEST_F(HeroBeamWalk, atTheBeamsEndTheHeroStepsOntoWhatFollows) {
    const struct {
        uint32_t beyond;
        int32_t action;
    } cases[] = {{0x1000a, 331}, {0x1, 330}, {0, 323}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.beyond);
        TearDown();
        SetUp();
        // The beam ends 0.3 m ahead of the hero, and the line beyond starts at that same point.
        // Its flags decide the step, and with no line there he stays in action 323.
        Beam(0x400, -3.0f, 0.3f);
        if (c.beyond) EventLine(c.beyond, {0.0f, 0.3f, 2.0f}, {0.0f, 3.0f, 2.0f});
        Walk();
        PlayAction(323, 0, false);
        Frame();
        EXPECT_EQ(Action(), c.action);
        if (c.action == 331) {
            EXPECT_EQ(Track2(), orient);
            EXPECT_EQ(HV::mi_BhvClass(Vars()), 8);
            EXPECT_EQ(HV::mi_BhvId(Vars()), 1081);
        } else if (c.action == 330) {
            EXPECT_EQ(Track2(), movement);
            EXPECT_EQ(HV::mi_BhvClass(Vars()), 3);
            EXPECT_EQ(HV::mi_BhvId(Vars()), 1031);
        } else {
            EXPECT_EQ(Track2(), track) << "nothing beyond: he stands";
        }
    }
}

// The bounds are 45 and 135 degrees. 0.78538 is just under the first and jumps ahead with 54,
// 0.78540 is just over it and jumps sideways with 337, and 2.35615 is still just under the second.
// A negative angle takes the other side, 336.
TEST_F(HeroBeamWalk, theJumpGoesSidewaysBetweenTheBoundsAndAheadBelowThemWhenTheWayIsFree) {
    const struct {
        float angle;
        int32_t action;
    } cases[] = {{0.78538f, 54}, {0.78540f, 337}, {-1.0f, 336}, {2.35615f, 337}, {2.0f, 337}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        TearDown();
        SetUp();
        Beam(0x400);
        Walk();
        PlayAction(323, 0, false);
        Stick(c.angle, 0.8f);
        Down(0);
        Frame();
        EXPECT_EQ(Track2(), jump);
        EXPECT_EQ(Action(), c.action);
    }
    TearDown();
    SetUp();
    Beam(0x400);
    // Stands 1.2 m ahead and 1 m above the beam. The angle of 0.3 would otherwise give the jump
    // ahead, so action 333 comes from the blocked way.
    Obstacle({0.0f, 1.2f, 3.0f});
    Walk();
    PlayAction(323, 0, false);
    Stick(0.3f, 0.8f);
    Down(0);
    Frame();
    EXPECT_EQ(Action(), 333) << "blocked ahead: the jump up";
}

// The turn, action 327, has flag 1 and is not finished, yet the press gets through: the strike
// does not wait for the turn to end.
TEST_F(HeroBeamWalk, theQuickStrikeAfterATurnTakesAPressWithinTheTurnsFirstFrames) {
    Beam(0x400);
    Walk();
    HV::mb_WeaponDrawn(Vars()) = 1;
    PlayAction(327, 1, false);
    PressedAgo(2, 0.1f);
    Frame();
    EXPECT_EQ(Track2(), beamAttack);
    EXPECT_EQ(Action(), 341);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1502);
}

TEST_F(HeroBeamWalk, theWobbleKeepsItsTargetsWithinAHalfAndItsPeriodsWithinTheirBounds) {
    // A fixed seed makes the random targets and periods the same on each run.
    Seed(7);
    Beam(0x400);
    Walk();
    // Undoes the long period from SetUp, so the first frame already has to choose a new target and
    // period.
    HV::mf_BalancePeriod(Vars()) = 0.0f;
    int renewals = 0;
    float last = -1.0f;
    for (int frame = 0; frame < 200; ++frame) {
        PlayAction(323, 0, false);
        Frame();
        ASSERT_EQ(Track2(), track);
        const float period = HV::mf_BalancePeriod(Vars()), target = HV::mf_BalanceTarget(Vars());
        EXPECT_GE(period, 0.2f);
        EXPECT_LE(period, 1.5f);
        EXPECT_GE(target, -0.5f);
        EXPECT_LE(target, 0.5f);
        EXPECT_LE(std::fabs(HV::mf_Balance(Vars())), 0.5f);
        // A renewal is seen by its new start time. The 200 frames last 20 s and a period is at
        // most 1.5 s, so more than five renewals are well within reach.
        if (HV::mf_BalanceTime(Vars()) != last) ++renewals;
        last = HV::mf_BalanceTime(Vars());
    }
    EXPECT_GT(renewals, 5);
}

} // namespace hero_beam_test
