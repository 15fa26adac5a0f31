// The hero on a pole or a rope: the pole's radius bound, the climb that
// stops 1.1 before an end no line continues, the actor he may stand on, the
// rope's attach, drop, jump by button 5 and jump asked from outside with its
// impulse, the pole's jump away and the orbit about the pole it hands over
// to, and the release from a pole or a column.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CameraLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLevent.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLstruct.h"
#include "engine/modifiers/MDFrope.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorPoleRope.h"
#include "logic/hero/VantorRows.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"
#include "support/particle_holder.h"
#include "support/rope_rig.h"

namespace hero_pole_rope_test {

using HV = SlotsVantor;

class HeroPoleRope : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        INO_ButtonMask = {0, 0};
        GameTime = 10.0f;
        RealStep = 0.05f;
        WidenActionKit(640);
        movement = BindFunction(0xbb000013, StayingTrack);
        airborne = BindFunction(0xbb000016, StayingTrack);
        track = BindFunction(0xbb000024, Vantor_trk_PoleAndRope);
        HV::i_ClimbAction1(Vars()) = 200;
        HV::i_ClimbAction2(Vars()) = 201;
        HV::i_ClimbAction3(Vars()) = 202;
        HV::i_ClimbAction4(Vars()) = 203;
        HV::i_ClimbAction5(Vars()) = 204;
        HV::i_ClimbAction9(Vars()) = 209;
        HV::h_SlideSound(Vars()) = -2;
        // Facing +y the hero's first axis is -x: his grip is 1 m to his left.
        PlaceHero({1.0f, -0.9f, 0.0f}, {0.0f, 1.0f, 0.0f});
    }
    void TearDown() override {
        INO_ButtonMask = {0, 0};
        HeroTestWorld::TearDown();
    }
    // A pole of the radius from the bottom up to the height at x (0 by default: 0.9 ahead of the hero).
    OBJ_tdst_GameObject *Pole(float radius, float bottom = 0.0f, float height = 6.0f, float x = 0.0f) {
        OBJ_tdst_GameObject *owner = Upright(kPoleFlags, {x, 0.0f, bottom}, height);
        COL_GetFirstCobEventLines(owner)->dpst_Lines[0]->f_Length = radius;
        return owner;
    }
    void Hold(int32_t state) {
        HV::i_BehaviourMode(Vars()) = 9;
        HV::i_BehaviourState(Vars()) = state;
        Vars()->apst_TrackFunction[2] = track;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    void Stick(float x, float y, float amount) {
        HV::v_Stick(Vars()) = {x, y, 0.0f};
        HV::f_StickAmount(Vars()) = amount;
    }
    COL_tdst_Report &Report(uint32_t flags, OBJ_tdst_GameObject *other = nullptr) {
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.pst_B = other;
        row.st_Normal = {0.0f, 0.0f, 1.0f};
        row.ul_Flags = flags;
        return row;
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    // The hero's grip point: his position plus his first axis (his side).
    MATH_tdst_Vector Grip() const {
        MATH_tdst_Vector side;
        AI_EvalFunc_OBJAxisGetB_C(hero, &side);
        return VectorOps::AddScaled(VectorOps::PositionOf(hero), side, 1.0f);
    }

    AI_tdst_Function *movement = nullptr, *airborne = nullptr, *track = nullptr;
};

TEST_F(HeroPoleRope, aPoleOfRadiusPointFourIsHeldAndPointFourOneOnlyTraced) {
    const float radii[] = {0.4f, 0.41f};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(radii[i]);
        const float x = 10.0f * float(i); // each pole far from the other's grip
        Pole(radii[i], 0.0f, 6.0f, x);
        PlaceHero({x + 1.0f, -0.9f, 0.0f}, {0.0f, 1.0f, 0.0f});
        Hold(1091);
        const uint32_t traces = AIModel_gul_TraceCount;
        Frame();
        const bool traced = AIModel_gul_TraceCount > traces &&
                            std::string(AIModel_LastTrace()).find("radius") != std::string::npos;
        EXPECT_EQ(traced, i == 1);
        EXPECT_EQ(Track2(), track) << "the hold goes on";
        EXPECT_NEAR(HV::f_PoleRadius(Vars()), radii[i], 1e-6f);
        // The grip lands on the hold point: radius + 0.5 from the pole.
        const MATH_tdst_Vector g = Grip();
        EXPECT_NEAR(std::hypot(g.x - x, g.y), radii[i] + 0.5f, 1e-3f);
    }
}

TEST_F(HeroPoleRope, theClimbStopsOnePointOneBeforeAnEndNoLineContinues) {
    const struct {
        float grip;
        bool continued;
        int32_t action;
    } cases[] = {{4.0f, false, 201}, {5.5f, false, 200}, {5.5f, true, 201}};
    // The grip lands 0.8 from the pole's axis: at 5.5 it is 0.94 from the top, at 4.0 2.15.
    for (int i = 0; i < 3; ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(testing::Message() << c.grip << (c.continued ? " continued" : ""));
        const float x = 10.0f * float(i);
        Pole(0.3f, 0.0f, 6.0f, x);
        if (c.continued) Pole(0.3f, 6.0f, 3.0f, x);
        PlaceHero({x + 1.0f, -0.8f, c.grip}, {0.0f, 1.0f, 0.0f});
        Hold(1091);
        AI_EvalFunc_ACTActionSet_C(hero, 200);
        Stick(0.0f, -1.0f, 1.0f);
        Frame();
        EXPECT_EQ(Action(), c.action);
    }
}

TEST_F(HeroPoleRope, anActorOfTheStandingModelUnderTheHeroKeepsTheHold) {
    AI_tdst_Model *standable = WordModel(4);
    BindModel(0x33000a8d, standable);
    Pole(0.3f);
    OBJ_tdst_GameObject *actor = SolidActor({0.0f, -2.0f, -1.0f}, standable, 0);
    AI_EvalFunc_OBJIdentityFlagsSetMask_C(actor, 32, 0);
    Hold(1091);
    Report(64, actor);
    Frame();
    EXPECT_EQ(Track2(), track) << "stood on, the pole is kept";
    EXPECT_EQ(Action(), 200);
    World->l_NbReports = 0;
    Report(64, nullptr);
    Frame();
    EXPECT_EQ(Track2(), movement) << "other ground lands him";
}

TEST_F(HeroPoleRope, theLandingIsTheFastOneAboveEightMetresASecondDown) {
    HV::i_ClimbAction7(Vars()) = 207;
    HV::i_ClimbAction8(Vars()) = 208;
    const struct {
        float speed;
        int32_t action;
    } cases[] = {{-9.0f, 207}, {-5.0f, 208}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.speed);
        Pole(0.3f);
        Hold(1091);
        AI_EvalFunc_ACTActionSet_C(hero, 202);
        const MATH_tdst_Vector v{0.0f, 0.0f, c.speed};
        AI_EvalFunc_DYNSpeedSet_C(hero, &v);
        World->l_NbReports = 0;
        Report(64, nullptr);
        Frame();
        EXPECT_EQ(Action(), c.action);
        EXPECT_NE(Track2(), track) << "off the pole";
    }
}

// A hero who lost the line (none near the grip) is still handled: each
// frame traces the loss, then a jump-off asked, the ground and the attack
// take him off as on a line; with none of them he stays on the track.
TEST_F(HeroPoleRope, withNoLineNearTheGripTheHeroStillLandsJumpsOffAndStrikes) {
    AI_tdst_Function *const jumpOff = BindFunction(0x33000641, StayingTrack);
    AI_tdst_Function *const lineAttack = BindFunction(0x33000926, StayingTrack);
    HV::i_ClimbAction8(Vars()) = 208;
    const struct {
        const char *what;
        bool ground, request;
        uint32_t pressed;
        AI_tdst_Function *after;
        int32_t action;
    } cases[] = {
        {"the ground lands him", true, false, 0, movement, 208},
        {"a jump-off asked", false, true, 0, jumpOff, 264},
        {"button 2 strikes", false, false, 1u << 2, lineAttack, 209},
        {"nothing keeps the hold", false, false, 0, track, 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Hold(1091);
        AI_EvalFunc_ACTActionSet_C(hero, 200);
        World->l_NbReports = 0;
        if (c.ground) Report(64, nullptr);
        HV::b_LeaveLineRequest(Vars()) = c.request;
        INO_ButtonMask = {c.pressed, 0};
        const uint32_t traces = AIModel_gul_TraceCount;
        Frame();
        EXPECT_GT(AIModel_gul_TraceCount, traces) << "the lost line is traced";
        EXPECT_EQ(Track2(), c.after);
        EXPECT_EQ(Action(), c.action);
    }
}

TEST_F(HeroPoleRope, releaseFromAPoleOrAColumnFallsByTheStateAndElsewhereOnlyTraces) {
    const struct {
        int32_t state;
        bool falls;
    } cases[] = {{1091, true}, {1093, true}, {1092, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        Hold(c.state);
        HV::o_LineOwner(Vars()) = AIModel_Ref(hero);
        const uint32_t traces = AIModel_gul_TraceCount;
        Vantor_fn_ReleaseFromColumn(hero, -2);
        EXPECT_EQ(HV::o_LineOwner(Vars()), 0u);
        EXPECT_EQ(Track2() == airborne, c.falls);
        EXPECT_EQ(AIModel_gul_TraceCount > traces, !c.falls);
    }
}

// A rope of three bones hanging from a top 6 m up; the middle bone's line is held.
class HeroOnRope : public HeroPoleRope {
  protected:
    void SetUp() override {
        HeroPoleRope::SetUp();
        jumpOff = BindFunction(0x33000641, StayingTrack);
        top = ScriptObjectAt({0.0f, 0.0f, 6.0f});
        bone = Upright(kRopeFlags, {0.0f, 0.0f, 1.0f}, 3.0f);
        OBJ_tdst_GameObject *low = ScriptObjectAt({0.0f, 0.0f, 1.0f});
        rope = RigRope(top, {ScriptObjectAt({0.0f, 0.0f, 5.0f}), bone, low}, 1.0f);
        HV::v_RopeSwingDir(Vars()) = {0.0f, 1.0f, 0.0f};
        PlaceHero({1.0f, -0.2f, 1.5f}, {0.0f, 1.0f, 0.0f});
        Hold(1092);
    }
    OBJ_tdst_GameObject *ScriptObjectAt(const MATH_tdst_Vector &at) {
        OBJ_tdst_GameObject *o = NativeObject({});
        AI_EvalFunc_OBJPosSet_C(o, &at);
        return o;
    }
    OBJ_tdst_GameObject *top = nullptr, *bone = nullptr;
    MDF_tdst_RopeData *rope = nullptr;
    AI_tdst_Function *jumpOff = nullptr;
};

TEST_F(HeroOnRope, attachingRidesTheBoneWithTheSwingPlaneChosen) {
    Frame();
    EXPECT_EQ(HV::o_LineOwner(Vars()), AIModel_Ref(bone));
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(hero), bone);
    EXPECT_TRUE(rope->ul_Flags & (MDF_C_Rope_AxisX | MDF_C_Rope_AxisY)) << "the swing direction chose a plane";
    EXPECT_EQ(HV::b_RopeImpulseDone(Vars()), 0);
}

TEST_F(HeroOnRope, buttonOneDropsAndButtonFiveJumpsOff) {
    Frame();
    INO_ButtonMask = {1u << 1, 0};
    Frame();
    EXPECT_EQ(Action(), 259);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(hero), nullptr);
    EXPECT_EQ(Track2(), airborne);

    INO_ButtonMask = {0, 0};
    Hold(1092);
    HV::o_LineOwner(Vars()) = 0;
    AI_EvalFunc_ACTActionSet_C(hero, 200);
    Frame();
    INO_ButtonMask = {1u << 5, 1u << 5};
    Stick(0.0f, 0.0f, 0.0f);
    Frame();
    EXPECT_EQ(Action(), 266);
    EXPECT_EQ(Track2(), jumpOff);
    EXPECT_EQ(HV::f_JumpOffFactor(Vars()), 1.0f);
    EXPECT_EQ(HV::b_RopeImpulseDone(Vars()), 1);
}

// Climbing a rope shakes it: every eleventh AI frame a new random force in
// -20..20 across (none up), the same from the same seed.
TEST_F(HeroOnRope, climbingPicksANewWobbleEveryEleventhFrame) {
    std::vector<std::vector<MATH_tdst_Vector>> runs;
    for (int run = 0; run < 2; ++run) {
        Seed(7);
        HV::v_RopeWobble(Vars()) = {0.0f, 0.0f, 0.0f};
        Stick(0.0f, -1.0f, 1.0f);
        std::vector<MATH_tdst_Vector> seen;
        std::vector<int> changedAt;
        MATH_tdst_Vector last = HV::v_RopeWobble(Vars());
        for (int frame = 0; frame < 30; ++frame) {
            Frame();
            ASSERT_EQ(Track2(), track);
            const MATH_tdst_Vector w = HV::v_RopeWobble(Vars());
            if (w.x != last.x || w.y != last.y) {
                changedAt.push_back(frame);
                seen.push_back(w);
            }
            last = w;
        }
        ASSERT_GE(changedAt.size(), 2u);
        for (size_t i = 1; i < changedAt.size(); ++i) EXPECT_EQ(changedAt[i] - changedAt[i - 1], 11);
        for (const MATH_tdst_Vector &w : seen) {
            EXPECT_LE(std::fabs(w.x), 20.0f);
            EXPECT_LE(std::fabs(w.y), 20.0f);
            EXPECT_EQ(w.z, 0.0f);
        }
        runs.push_back(seen);
        PlaceHero({1.0f, -0.2f, 1.5f}, {0.0f, 1.0f, 0.0f});
    }
    // The eleventh frames fall by the AI frame count, so the runs may see
    // a different number of them; the forces drawn come in the same order.
    for (size_t i = 0; i < std::min(runs[0].size(), runs[1].size()); ++i) {
        EXPECT_EQ(runs[0][i].x, runs[1][i].x) << "seeded";
        EXPECT_EQ(runs[0][i].y, runs[1][i].y);
    }
}

TEST_F(HeroOnRope, aJumpOffAskedFromOutsideGivesTheRopeItsImpulse) {
    Frame();
    rope->st_Swing.m_fAngle = 0.5f;
    HV::b_LeaveLineRequest(Vars()) = 1;
    Frame();
    EXPECT_EQ(Action(), 264);
    EXPECT_EQ(Track2(), jumpOff);
    EXPECT_EQ(HV::b_LeaveLineRequest(Vars()), 0);
    EXPECT_EQ(HV::f_JumpOffFactor(Vars()), 2.0f);
    // s = clamp(0.75 x reach coefficient, 0.4, 0.75); the swing angle over a quarter of pi.
    const float scale = std::fabs(rope->st_Swing.m_fTimeScale);
    EXPECT_GE(scale, 0.4f * 0.5f / 0.785398f - 1e-5f);
    EXPECT_LE(scale, 0.75f * 0.5f / 0.785398f + 1e-5f);
}

// The jump away from a pole (button 0 just pressed): its direction J is the
// pole's axis nearest the horizontal sight, or, with the stick held, minus
// the one nearest the stick's direction; the jump's animation starts at
// min(k, 0.5) of its frames and the turn to J takes (1 - k) of action 249,
// k = 1 - the angle from the sight to J over pi. The hero faces +y on the pole.
TEST_F(HeroPoleRope, theJumpAwayTakesItsDirectionFromTheStickOrTheSight) {
    BindFunction(0x33000bb9, StayingTrack);
    const struct {
        const char *what;
        MATH_tdst_Vector stick;
        MATH_tdst_Vector j;
        float startFraction, turnFraction;
    } cases[] = {
        {"no stick: along the sight, k = 1", {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.5f, 0.0f},
        {"stick ahead: away behind, k = 0", {0.0f, -1.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, 0.0f, 1.0f},
        // The stick's x runs along the camera's first axis, -x here.
        {"stick mostly aside: the other side, k = 0.5", {0.9f, -0.3f, 1.0f}, {1.0f, 0.0f, 0.0f}, 0.5f, 0.5f},
        {"a stick under the dead zone counts as none", {0.0f, -0.2f, 0.2f}, {0.0f, 1.0f, 0.0f}, 0.5f, 0.0f},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.what);
        const float x = 10.0f * float(i);
        OBJ_tdst_GameObject *pole = Pole(0.3f, 0.0f, 6.0f, x);
        PlaceHero({x + 1.0f, -0.9f, 0.0f}, {0.0f, 1.0f, 0.0f});
        HV::o_LinkedObject(Vars()) = AIModel_Ref(pole);
        Stick(0.0f, 0.0f, 0.0f);
        PressedAgo(0, 1.0f); // the last case's press is long past
        Hold(1091);
        Frame();
        Stick(c.stick.x, c.stick.y, c.stick.z);
        PressedAgo(0, 0.05f);
        Frame();
        ASSERT_EQ(Action(), 249);
        const MATH_tdst_Vector j = HV::av_OrientSight(Vars(), 0);
        EXPECT_NEAR(j.x, c.j.x, 1e-4f);
        EXPECT_NEAR(j.y, c.j.y, 1e-4f);
        EXPECT_NEAR(j.z, 0.0f, 1e-4f);
        const float frames = float(AI_EvalFunc_ANIPlayerFrameCountGet_C(hero, 0));
        ASSERT_GT(frames, 0.0f);
        EXPECT_NEAR(AI_EvalFunc_ANIPlayerFrameGet_C(hero, 0), frames * c.startFraction, 1e-3f);
        EXPECT_NEAR(HV::af_OrientTime(Vars(), 0), c.turnFraction * AI_EvalFunc_ACTActionDurationGet_C(hero, 249), 1e-4f);
        EXPECT_EQ(HV::o_LinkedObject(Vars()), 0u);
        EXPECT_EQ(HV::b_FallStarted(Vars()), 0);
    }
}

// Sliding down a pole of surface kind 2 adds a particle at the pole every
// 0.1 s (every other 0.05 s frame); a plain pole adds none.
TEST_F(HeroPoleRope, slidingDownASurfaceOfKindTwoThrowsAParticleEveryTenthOfASecond) {
    OBJ_tdst_GameObject *dust = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, -20.0f});
    ASSERT_TRUE(AIModel_BindKey(0x2e004f22, AIModel_Ref(dust)));
    ParticleGenerator *generator = GiveParticleGenerator(dust);
    for (const int32_t kind : {2, 1}) {
        SCOPED_TRACE(kind);
        ++generator->l_ChangeStamp; // a fresh state: no instance yet
        const float x = kind == 2 ? 0.0f : 10.0f;
        Pole(0.3f, 0.0f, 6.0f, x);
        PlaceHero({x + 1.0f, -0.9f, 3.0f}, {0.0f, 1.0f, 0.0f});
        Hold(1091);
        HV::i_PoleSurfaceKind(Vars()) = kind;
        HV::f_ParticleTime(Vars()) = 0.0f;
        Stick(0.0f, 1.0f, 1.0f);
        for (int i = 0; i < 6; ++i) Frame();
        EXPECT_EQ(Action(), 202) << "sliding";
        const std::vector<MATH_tdst_Vector> added = AddedInstances(dust);
        ASSERT_EQ(added.size(), kind == 2 ? 3u : 0u);
        for (const MATH_tdst_Vector &at : added) {
            EXPECT_NEAR(at.x, x, 1e-4f) << "on the pole";
            EXPECT_NEAR(at.y, 0.0f, 1e-4f);
        }
    }
}

// The jump away hands the hero to the orbit by the row's own key: he turns
// about the pole's axis (at his height), 0.7 from it, from his sight to the
// jump's direction over the turn's time, then is let go into the air and the
// camera gets the hero request.
TEST_F(HeroPoleRope, aJumpAwayOrbitsThePoleAndReleasesTheHeroIntoTheAir) {
    const Vantor_tdst_Row *row = Vantor_FindRow("Vantor_bhv_OrbitAndRelease");
    ASSERT_NE(row, nullptr);
    AI_tdst_Function *orbit = BindFunction(row->ul_Key, row->pfn_Native);
    OBJ_tdst_GameObject *cameraModel = ModelObject<SlotsCamera>(0);
    ASSERT_TRUE(AIModel_BindKey(kCameraKey, AIModel_Ref(cameraModel)));
    OBJ_tdst_GameObject *pole = Pole(0.3f);
    HV::o_LinkedObject(Vars()) = AIModel_Ref(pole);
    Hold(1091);
    Frame();
    ASSERT_NE(HV::v_CameraHint(Vars()).z, 0.0f) << "the hold aims the camera below the grip";
    // The stick mostly aside: the jump goes to +x, a quarter turn taking half of action 249.
    Stick(0.9f, -0.3f, 1.0f);
    PressedAgo(0, 0.05f);
    Frame();
    ASSERT_EQ(Track2(), orbit);
    EXPECT_EQ(Action(), 249);
    EXPECT_EQ(HV::i_BehaviourMode(Vars()), 4);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1043);
    const float start = HV::mf_HangPhaseTime(Vars()), duration = HV::mt_OrientTimes(Vars(), 0);
    ASSERT_NEAR(duration, 0.5f * AI_EvalFunc_ACTActionDurationGet_C(hero, 249), 1e-5f);
    const MATH_tdst_Vector anchor = HV::mv_OrientStartPos(Vars());
    EXPECT_NEAR(anchor.x, 0.0f, 1e-4f) << "on the pole's axis";
    EXPECT_NEAR(anchor.y, 0.0f, 1e-4f);
    int turning = 0;
    for (int frame = 0; frame < 40 && Track2() == orbit; ++frame) {
        Frame();
        const float t = std::min((AI_EvalFunc_TIMEGet_C() - start) / duration, 1.0f);
        SCOPED_TRACE(t);
        const MATH_tdst_Vector d{std::sin(t * 1.5707964f), std::cos(t * 1.5707964f), 0.0f};
        MATH_tdst_Vector sight;
        AI_EvalFunc_OBJSightGet_C(hero, &sight);
        AI_Test_ExpectVec(sight, d, "facing");
        AI_Test_ExpectVec(VectorOps::PositionOf(hero), VectorOps::AddScaled(anchor, d, -0.7f), "0.7 before the axis");
        if (t < 1.0f) {
            ++turning;
            EXPECT_EQ(SlotsCamera::SlowMotionRequestA(AI_InstanceOf(cameraModel)), 0) << "no request while turning";
        }
    }
    EXPECT_GT(turning, 3) << "the turn takes frames";
    EXPECT_EQ(Track2(), airborne) << "let go into the air";
    EXPECT_EQ(SlotsCamera::SlowMotionRequestA(AI_InstanceOf(cameraModel)), 1);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(hero), nullptr);
    const MATH_tdst_Vector hint = HV::v_CameraHint(Vars());
    EXPECT_EQ(hint.x == 0.0f && hint.y == 0.0f && hint.z == 0.0f, true) << "the target offset cleared";
}

} // namespace hero_pole_rope_test
