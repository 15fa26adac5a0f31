// The projectile: its launch events and messages, the curve and its
// straight run past the end, the hurt of the first object met, the range,
// the destruction after the stop, the removal command; and the same model
// as the griffin arena's breakable prop: its breaks, its hand values and its
// registration.
#include <gtest/gtest.h>

#include <cmath>

#include "CAM_ManagerLayout.h"
#include "CameraLayout.h"
#include "ProjectileLayout.h"
#include "TaliseLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/combat/Projectile.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "support/combat_arena.h"

namespace {

using P = SlotsProjectile;

// Does no work and leaves its row in the slot. A test can therefore see which track the projectile
// switched to without that track changing the state it is about to check.
int ProjectileHold() { return AIModel_C_TrackDone; }

// Zone 3 of the projectile meets zone 2 of the objects it may hit.
const std::vector<ZoneSpec> kProjectileZones{{2, {0, 0, 50, 0.1f}}, {2, {0, 0, 50, 0.1f}}, {2, {0, 0, 50, 0.1f}},
                                             {2, {0, 0, 0, 0.5f}}};
// The index matters, as the projectile looks for zone 2. The first two zones sit at height 50, out
// of reach, so that only the last one, 0.5 in size at the body's centre, can be met.
const std::vector<ZoneSpec> kBodyZones{{2, {0, 0, 50, 0.1f}}, {2, {0, 0, 50, 0.1f}}, {2, {0, 0, 0, 0.5f}}};

// The fixture isolates one track at a time: SetUp binds every row the projectile may switch to as
// a hold, and a test puts the one real track it wants in a slot. After a frame, OnTrack2 tells
// which row that track chose, and the fields of P show what it wrote.
class ProjectileFlight : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        // The rows are kept by key for OnTrack2. A test that needs one of these tracks to do its
        // real work has to bind the key again afterwards, as the removal test does.
        for (uint32_t key : {Projectile_C_LaunchKey, Projectile_C_FlightKey, Projectile_C_StoppedKey,
                             BreakableProp_C_BreakKey, BreakableProp_C_BreakShakeKey, Projectile_C_RemovalKey})
            bound[key] = BindFunction(key, ProjectileHold);
        AIModel_ResetStubs();
    }
    // A projectile at the position facing -y, running the message track on track 0 and the track given on 2.
    OBJ_tdst_GameObject *Make(const MATH_tdst_Vector &at, AI_tdpfn_Native second = nullptr) {
        // This first object serves just to get a model with the projectile's slots; the projectile
        // itself is the second one, made with zones on that same model.
        OBJ_tdst_GameObject *model = ModelObject<SlotsProjectile>(0, {});
        OBJ_tdst_GameObject *p = Zoned(at, kProjectileZones, AI_InstanceOf(model)->pst_Model);
        Vars(p)->apst_TrackFunction[0] = NativeFunction(Projectile_MessageTrack);
        if (second) Vars(p)->apst_TrackFunction[2] = NativeFunction(second);
        // Facing -y fixes the expected directions: a target right on the projectile is moved to y
        // = -10.
        const MATH_tdst_Vector sight{0.0f, -1.0f, 0.0f};
        AI_EvalFunc_OBJSightSet_C(p, &sight);
        // Far enough that no flight here ends by its range unless a test sets a shorter one or a
        // launch message brings its own.
        P::mf_MaxDistance(Vars(p)) = 100.0f;
        return p;
    }
    // All other fields start at 0, so a test fills in just what its event carries, and an event
    // that needs more gets zeros.
    static AI_tdst_Message Event(int32_t code, OBJ_tdst_GameObject *sender) {
        AI_tdst_Message m{};
        m.i_Id = 2;
        m.i_Int1 = code;
        m.st_Sender = Ref32::Of(sender);
        return m;
    }
    bool OnTrack2(OBJ_tdst_GameObject *p, uint32_t key) const {
        // at() throws for a key that SetUp did not bind, so a mistyped key fails the test and does
        // not quietly compare with null.
        return Vars(p)->apst_TrackFunction[2] == bound.at(key);
    }
    std::map<uint32_t, AI_tdst_Function *> bound;
};

TEST_F(ProjectileFlight, EachLaunchEventFillsItsFlightAndStartsTheLaunch) {
    OBJ_tdst_GameObject *p = Make({0.0f, 0.0f, 0.0f});
    AI_tdst_Instance *v = Vars(p);
    AI_tdst_Message straight = Event(500, hero);
    // For event 500 the first vector is no position: it carries the speed, the gravity and the
    // distance after which that gravity begins.
    straight.af_Vector1[0] = 30.0f, straight.af_Vector1[1] = 25.0f, straight.af_Vector1[2] = 15.0f;
    AI_EvalFunc_MSGSend_C(p, &straight);
    Frame();
    EXPECT_EQ(P::mi_Flight(v), 0);
    EXPECT_FLOAT_EQ(P::mf_Speed(v), 30.0f);
    EXPECT_FLOAT_EQ(P::mf_Gravity(v), 25.0f);
    EXPECT_FLOAT_EQ(P::mf_GravityDistance(v), 15.0f);
    EXPECT_EQ(P::mo_Shooter(v), AIModel_Ref(hero));
    EXPECT_EQ(P::mi_DestroyWhenStopped(v), 1);
    EXPECT_TRUE(OnTrack2(p, Projectile_C_LaunchKey));

    AI_tdst_Message ballistic = Event(501, hero);
    // Event 501 uses other fields: the two floats are the gravity and the apex height, and the
    // second vector is the target point. A negative height is stored as it comes.
    ballistic.f_Float1 = 9.0f, ballistic.f_Float2 = -1.0f;
    ballistic.af_Vector2[0] = 4.0f;
    AI_EvalFunc_MSGSend_C(p, &ballistic);
    Frame();
    EXPECT_EQ(P::mi_Flight(v), 1);
    EXPECT_FLOAT_EQ(P::mf_Gravity(v), 9.0f);
    EXPECT_FLOAT_EQ(P::mf_ApexHeight(v), -1.0f);
    EXPECT_FLOAT_EQ(P::mv_TargetPoint(v).x, 4.0f);

    AI_tdst_Message start{};
    // This start is a message of its own id, not an event of id 2, and the target comes in its
    // second object reference.
    start.i_Id = 110;
    start.st_Second = Ref32::Of(companion);
    // The launch row is still there from the events before, so without clearing the slot the last
    // check would pass even if this message started nothing.
    Vars(p)->apst_TrackFunction[2] = nullptr;
    AI_EvalFunc_MSGSend_C(p, &start);
    Frame();
    EXPECT_EQ(P::mo_Target(v), AIModel_Ref(companion));
    EXPECT_TRUE(OnTrack2(p, Projectile_C_LaunchKey));
}

TEST_F(ProjectileFlight, ACurvedShotKeepsTenUnitsItsCurveHeightAndWhoGetsItDestroyed) {
    // A target nearer than 10 is pushed out to 10. (3, 4, 0) is 5 away, its direction is (0.6,
    // 0.8, 0), and ten units along it end at (6, 8, 0). A target at distance 0 has no direction,
    // so the projectile's facing, -y, is used. At 16 the target stays where it is.
    struct Case {
        const char *what;
        MATH_tdst_Vector target;
        bool fromCompanion;
        float distance;
        MATH_tdst_Vector expected;
    } cases[] = {
        {"far", {0.0f, -16.0f, 0.0f}, true, 16.0f, {0.0f, -16.0f, 0.0f}},
        {"under 10, moved along its direction", {3.0f, 4.0f, 0.0f}, false, 10.0f, {6.0f, 8.0f, 0.0f}},
        {"on the projectile, along its forward axis", {0.0f, 0.0f, 0.0f}, false, 10.0f, {0.0f, -10.0f, 0.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh scene, so no launch data or waiting message of one case reaches
        // the next.
        TearDown();
        SetUp();
        OBJ_tdst_GameObject *p = Make({0.0f, 0.0f, 0.0f});
        AI_tdst_Instance *v = Vars(p);
        AI_tdst_Message curved = Event(502, c.fromCompanion ? companion : hero);
        // Event 502 reads the same vector differently again: first the range, which replaces the
        // 100 set by Make, then the speed along the curve.
        curved.af_Vector1[0] = 40.0f, curved.af_Vector1[1] = 12.0f;
        curved.af_Vector2[0] = c.target.x, curved.af_Vector2[1] = c.target.y, curved.af_Vector2[2] = c.target.z;
        curved.i_Int2 = 3;
        AI_EvalFunc_MSGSend_C(p, &curved);
        Frame();
        EXPECT_EQ(P::mi_Flight(v), 2);
        EXPECT_FLOAT_EQ(P::mf_TargetDistance(v), c.distance);
        EXPECT_NEAR(P::mv_TargetPoint(v).x, c.expected.x, 1e-4f);
        EXPECT_NEAR(P::mv_TargetPoint(v).y, c.expected.y, 1e-4f);
        // The height comes from the corrected distance: 0.2 times the root of 16 is 0.8, while
        // both short cases use 10 and get about 0.63.
        EXPECT_FLOAT_EQ(P::mf_ApexHeight(v), 0.2f * std::sqrt(c.distance)) << "a height of 0 grows with the distance";
        EXPECT_FLOAT_EQ(P::mf_MaxDistance(v), 40.0f);
        EXPECT_FLOAT_EQ(P::mf_CurveSpeed(v), 12.0f);
        EXPECT_EQ(P::mi_Options(v), 3);
        // This holds for the curved event; the hero's straight shot in the test above is marked
        // for destruction as well.
        EXPECT_EQ(P::mi_DestroyWhenStopped(v), c.fromCompanion ? 1 : 0) << "only a soldier's or the companion's shot";
    }
}

TEST_F(ProjectileFlight, TheLaunchAimsEachFlightAndStartsIt) {
    for (int32_t flight : {0, 2}) {
        SCOPED_TRACE(flight);
        TearDown();
        SetUp();
        // Made without Make because the straight launch sets a speed, which needs an object with
        // dynamics. The flight row is a hold, so the launch result stays untouched for the checks.
        OBJ_tdst_GameObject *p = ModelObject<SlotsProjectile>(0, {nullptr, nullptr, Projectile_LaunchTrack},
                                                              OBJ_C_IdentityFlag_Dyna);
        Place(p, {1.0f, 2.0f, 0.0f});
        const MATH_tdst_Vector sight{1.0f, 0.0f, 0.0f};
        AI_EvalFunc_OBJSightSet_C(p, &sight);
        AI_tdst_Instance *v = Vars(p);
        // Filled in by hand with what the launch events would have left, so this test does not
        // depend on the message track.
        P::mi_Flight(v) = flight;
        P::mf_Speed(v) = 20.0f;
        P::mf_ApexHeight(v) = 2.0f;
        P::mi_Options(v) = 1; // no spread
        P::mo_Target(v) = AIModel_Ref(companion);
        P::mv_TargetOffset(v) = {0.0f, 0.0f, 1.0f};
        // The companion is 10 ahead along +x, the projectile's sight. With the offset of 1 in z
        // the point aimed at is (11, 2, 1).
        Place(companion, {11.0f, 2.0f, 0.0f});
        Frame();
        EXPECT_TRUE(OnTrack2(p, Projectile_C_FlightKey));
        EXPECT_FLOAT_EQ(P::mv_Start(v).x, 1.0f);
        EXPECT_FLOAT_EQ(P::mv_TargetPoint(v).x, 11.0f);
        EXPECT_FLOAT_EQ(P::mv_TargetPoint(v).z, 1.0f) << "the offset added";
        if (flight == 0) {
            MATH_tdst_Vector speed{};
            AI_EvalFunc_DYNSpeedGet_C(p, &speed);
            EXPECT_NEAR(speed.x, 20.0f, 1e-4f) << "along its sight";
            EXPECT_NEAR(speed.y, 0.0f, 1e-4f);
            // A straight flight needs no curve, so the checks below apply to flight 2 alone.
            continue;
        }
        // The sight is the object's local -y, so a target 10 ahead has the local coordinate -10.
        // The flight must therefore use the size of this value, not its sign.
        EXPECT_NEAR(P::mf_TargetDistance(v), -10.0f, 1e-3f) << "the target's forward distance in its axes";
        // The control point lies 0.65 of the way from start to target and is then raised by the
        // height: x = 1 + 6.5 = 7.5, z = 0.65 + 2 = 2.65.
        EXPECT_NEAR(P::mv_ControlPoint(v).x, 1.0f + 0.65f * 10.0f, 1e-4f);
        EXPECT_NEAR(P::mv_ControlPoint(v).z, 0.65f * 1.0f + 2.0f, 1e-4f) << "raised by the curve height";
        // The curved flight counts its progress from this moment, so a stale launch time would
        // start it part of the way along the curve.
        EXPECT_FLOAT_EQ(P::mf_LaunchTime(v), GameTime);
    }
}

// The point is the quadratic blend (1-t)²·p0 + 2t(1-t)·p1 + t²·p2. At t = 0.25, x = 0.375·5 +
// 0.0625·10 = 2.5 and z = 0.375·4 = 1.5. The curve passes through its ends but not through p1: at
// the middle z is 2, half of p1's 4.
TEST_F(ProjectileFlight, TheBezierPointTable) {
    const MATH_tdst_Vector p0{0, 0, 0}, p1{5, 0, 4}, p2{10, 0, 0};
    const struct {
        float t;
        MATH_tdst_Vector point;
    } cases[] = {{0.0f, {0, 0, 0}}, {0.5f, {5, 0, 2}}, {1.0f, {10, 0, 0}}, {0.25f, {2.5f, 0, 1.5f}}};
    for (const auto &c : cases) {
        MATH_tdst_Vector out{};
        // The object argument may be null here, as the result comes from the three points and t
        // alone.
        Projectile_fn_BezierPoint(nullptr, &out, &p0, &p1, &p2, c.t);
        EXPECT_NEAR(out.x, c.point.x, 1e-5f) << c.t;
        EXPECT_NEAR(out.z, c.point.z, 1e-5f) << c.t;
    }
}

TEST_F(ProjectileFlight, ACurvedFlightFollowsItsCurveThenFliesStraightOnInItsOwnAxes) {
    OBJ_tdst_GameObject *p = Make({0.0f, 0.0f, 0.0f}, Projectile_FlightTrack);
    AI_tdst_Instance *v = Vars(p);
    P::mi_Flight(v) = 2;
    P::mi_Options(v) = 1;
    // The previous position must match the start, because the travelled distance grows by the way
    // from there to the new position.
    P::mv_Start(v) = P::mv_PreviousPosition(v) = {0.0f, 0.0f, 0.0f};
    P::mv_ControlPoint(v) = {0.0f, -6.5f, 3.0f};
    P::mv_TargetPoint(v) = {0.0f, -10.0f, 0.0f};
    P::mf_TargetDistance(v) = -10.0f; // the local forward distance: its sign is not counted
    // A speed of 10 over a distance of 10 makes the curve last 1 s, so a frame of 0.1 s advances t
    // by 0.1.
    P::mf_CurveSpeed(v) = 10.0f;
    P::mf_LaunchTime(v) = GameTime;
    Frame(); // t = 0.1
    MATH_tdst_Vector at = VectorOps::PositionOf(p), expected{};
    // The expected point comes from the same function the table test checks against fixed numbers.
    // At t = 0.1 it is about (0, -1.27, 0.54), so about 1.38 has been travelled.
    Projectile_fn_BezierPoint(p, &expected, &P::mv_Start(v), &P::mv_ControlPoint(v), &P::mv_TargetPoint(v), 0.1f);
    EXPECT_NEAR(at.y, expected.y, 1e-3f);
    EXPECT_NEAR(at.z, expected.z, 1e-3f);
    EXPECT_NEAR(P::mf_Travelled(v), VectorOps::Length(expected), 1e-3f);
    for (int i = 0; i < 9; ++i) Frame(); // t = 1.0
    const MATH_tdst_Vector atEnd = VectorOps::PositionOf(p);
    MATH_tdst_Vector forward{};
    const MATH_tdst_Vector localForward{0.0f, 1.0f, 0.0f};
    // The axis is taken before the next frame, since the straight run must follow the direction
    // the projectile had at the end of its curve.
    AI_EvalFunc_MATHVecTransform_C(p, &localForward, &forward);
    Frame();
    const MATH_tdst_Vector moved = VectorOps::Sub(VectorOps::PositionOf(p), atEnd);
    EXPECT_NEAR(VectorOps::Length(moved), 10.0f * RealStep, 1e-3f) << "straight on at the curve's speed";
    // Along one straight line the length and this product must agree in size: 1 unit a frame, with
    // a minus sign because the projectile flies towards its local -y.
    EXPECT_NEAR(VectorOps::Dot(moved, forward), -10.0f * RealStep, 1e-3f) << "along its local -y";
    EXPECT_FALSE(OnTrack2(p, BreakableProp_C_BreakShakeKey)) << "still flying: no range, nothing met";
}

TEST_F(ProjectileFlight, TheFirstObjectMetIsHurtUnlessItIsTheShooterOrTaggedFourOrEight) {
    // The projectile overlaps both bodies at once, and body 0 is the one met first. Where body 0
    // is passed over because of its tag or as the shooter, the hurt must reach body 1 in the same
    // frame, so the search goes on past an object it refuses. With option 2 nobody is hurt, yet
    // the flight still ends.
    struct Case {
        const char *what;
        int32_t options;
        int32_t firstTag;
        bool shooterFirst;
        int hurtIndex; // -1 nobody
    } cases[] = {
        {"the first met", 0, 0, false, 0},
        {"tag 4 passed through", 0, 4, false, 1},
        {"tag 8 passed through", 0, 8, false, 1},
        {"the shooter never", 0, 0, true, 1},
        {"option bit 1: nobody, the flight ends", 2, 0, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // At 0.2 to either side with zones of 0.5, both bodies reach over the projectile at the
        // origin.
        OBJ_tdst_GameObject *bodies[2] = {Zoned({0.2f, 0.0f, 0.0f}, kBodyZones), Zoned({-0.2f, 0.0f, 0.0f}, kBodyZones)};
        for (OBJ_tdst_GameObject *b : bodies) {
            // The hurt arrives as a message, and the checks below read it from each body's queue.
            AI_EvalFunc_MSGEnable_C(b);
            b->uc_KindBits = 1; // what the projectile's overlap filter takes
        }
        // The tag sits on the very zone the projectile meets, and just on the first body.
        AI_EvalFunc_COLZoneTagSet_C(bodies[0], 2, c.firstTag);
        OBJ_tdst_GameObject *p = Make({0.0f, 0.0f, 0.0f}, Projectile_FlightTrack);
        AI_tdst_Instance *v = Vars(p);
        P::mi_Flight(v) = 1;
        P::mi_Options(v) = c.options;
        P::mf_Damage(v) = 12.0f;
        // In the other cases the shooter is the hero, who is not one of the two bodies, so both of
        // them may be hurt.
        P::mo_Shooter(v) = c.shooterFirst ? AIModel_Ref(bodies[0]) : AIModel_Ref(hero);
        P::mv_PreviousPosition(v) = VectorOps::PositionOf(p);
        Frame();
        EXPECT_TRUE(OnTrack2(p, BreakableProp_C_BreakShakeKey)) << "the end of the flight";
        for (int i = 0; i < 2; ++i) {
            const bool hurt = AI_EvalFunc_MSGCount_C(bodies[i]) > 0;
            // An index of -1 equals neither body, so this one comparison also covers the case
            // where nobody is hurt.
            EXPECT_EQ(hurt, i == c.hurtIndex) << i;
            if (!hurt) continue;
            const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(bodies[i]);
            EXPECT_EQ(m.i_Id, 1);
            // The word is packed with the same helper the game code shares, so the test names the
            // fields it expects and does not depend on how they are laid out.
            EXPECT_EQ(m.i_Int1, Hurt_WordPack({.i_Type = 4, .i_SubCode = 1, .i_Direction = 5, .i_BlockType = 2,
                                                .i_ParamB = 1, .i_ParamD = 7}));
            EXPECT_FLOAT_EQ(m.f_Float1, 12.0f);
            EXPECT_EQ(AIModel_ResolveRef(m.st_Sender.ul_Word), p);
            // The first vector tells where the hurt happened; its x of 0.2 or -0.2 is that of the
            // body that was hurt.
            EXPECT_FLOAT_EQ(m.af_Vector1[0], i == 0 ? 0.2f : -0.2f);
        }
    }
}

TEST_F(ProjectileFlight, TheRangeEndsTheFlightAndAStraightFlightFallsOnlyPastItsGravityDistance) {
    // A projectile with dynamics, meeting nothing.
    OBJ_tdst_GameObject *p = ModelObject<SlotsProjectile>(0, {nullptr, nullptr, Projectile_FlightTrack},
                                                          OBJ_C_IdentityFlag_Dyna);
    Place(p, {0.0f, 50.0f, 0.0f});
    AI_tdst_Instance *v = Vars(p);
    P::mi_Flight(v) = 0;
    P::mf_Gravity(v) = 25.0f;
    // Gravity starts at 1.5 and the range ends at 2.5, so the three travelled values 1, 2 and 2.5
    // fall before both, between them and at the end.
    P::mf_GravityDistance(v) = 1.5f;
    P::mf_MaxDistance(v) = 2.5f;
    // With the previous position equal to the present one and no speed, the first frame adds no
    // distance, and the travelled value written below is what the track compares.
    P::mv_PreviousPosition(v) = VectorOps::PositionOf(p);
    AI_EvalFunc_DYNFlagsSetMask_C(p, 0x20004, 0); // as its launch leaves them
    // Starts at zero, so the later -25 can only have been set by the flight track itself.
    const MATH_tdst_Vector none{};
    AI_EvalFunc_DYNGravitySet_C(p, &none);
    P::mf_Travelled(v) = 1.0f;
    Frame();
    MATH_tdst_Vector gravity{};
    AI_EvalFunc_DYNGravityGet_C(p, &gravity);
    EXPECT_FLOAT_EQ(gravity.z, 0.0f) << "not yet";
    P::mf_Travelled(v) = 2.0f;
    // 2.0 is past 1.5 but short of 2.5: the gravity of 25 is switched on, pointing down, and the
    // flight goes on.
    Frame();
    AI_EvalFunc_DYNGravityGet_C(p, &gravity);
    EXPECT_FLOAT_EQ(gravity.z, -25.0f);
    EXPECT_FALSE(OnTrack2(p, BreakableProp_C_BreakShakeKey)) << "short of the range";
    // Reaching the range is enough to end the flight; the travelled distance need not go beyond
    // it.
    P::mf_Travelled(v) = 2.5f;
    Frame();
    EXPECT_TRUE(OnTrack2(p, BreakableProp_C_BreakShakeKey)) << "at the range";
}

TEST_F(ProjectileFlight, AStoppedProjectileGoesFifteenSecondsLaterOnlyWhenLaunchedToGo) {
    for (int32_t destroy : {1, 0}) {
        SCOPED_TRACE(destroy);
        OBJ_tdst_GameObject *p = Make({0.0f, 0.0f, 0.0f}, Projectile_FlightTrack);
        AI_tdst_Instance *v = Vars(p);
        P::mi_DestroyWhenStopped(v) = destroy;
        // Replaces the flight track before a frame has run, so the projectile starts out stopped
        // and its flight code does not run.
        Vars(p)->apst_TrackFunction[2] = NativeFunction(Projectile_StoppedTrack);
        // The wait counts from this time, not from when the track first runs. 145 frames of 0.1 s
        // make 14.5 s, just short of 15, and ten more make 15.5.
        P::mf_StopTime(v) = GameTime;
        for (int i = 0; i < 145; ++i) Frame();
        EXPECT_FALSE(p->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive) << "14.5 s";
        for (int i = 0; i < 10; ++i) Frame();
        // The destroyed projectile is recognised by its forced inactivity. The one not launched to
        // go must still be active after the same time.
        EXPECT_EQ(bool(p->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive), destroy == 1);
    }
}

TEST_F(ProjectileFlight, TheStopCommandHidesItAndTheRemovalCommandRunsTheCallbackAtOnce) {
    OBJ_tdst_GameObject *p = Make({0.0f, 0.0f, 0.0f});
    Vars(p)->apst_TrackFunction[1] = NativeFunction(Projectile_InitTrack);
    // These two rows replace the holds of SetUp, because here the removal has to do its real work,
    // not just be chosen.
    BindFunction(Projectile_C_MessageKey, Projectile_MessageTrack);
    BindFunction(Projectile_C_RemovalKey, Projectile_RemovalTrack);
    OBJ_tdst_GameObject *father = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                                   OBJ_C_IdentityFlag_Hierarchy,
                                               {0.0f, 0.0f, 0.0f});
    AI_EvalFunc_OBJHierarchyAttach_C(p, father);
    Frame();
    // The set-up track has had its one frame; emptying the slot keeps it from running again during
    // the commands below.
    Vars(p)->apst_TrackFunction[1] = nullptr;
    // Checked first, since the father being gone is the sign that the callback ran, and this means
    // something only if the projectile is still attached now.
    ASSERT_EQ(AI_EvalFunc_OBJFatherGet_C(p), father);
    // Command 5 removes and command 7 stops. The removal must be finished after a single frame,
    // with the projectile already detached from its father.
    Send(p, 7, 5);
    Frame();
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(p), nullptr) << "the callback ran";

    Send(p, 7, 7);
    Frame();
    EXPECT_NE(p->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible, 0u) << "hidden";
    // The stopped row is still a hold, so the stop time read next is the one the command wrote.
    EXPECT_TRUE(OnTrack2(p, Projectile_C_StoppedKey));
    EXPECT_FLOAT_EQ(P::mf_StopTime(Vars(p)), GameTime);
}

// Takes over the projectile fixture as it is, because the prop runs on the same model and switches
// between the same rows.
class BreakablePropTracks : public ProjectileFlight {
protected:
    static bool Hidden(OBJ_tdst_GameObject *object) {
        return (object->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible) != 0;
    }
};

TEST_F(BreakablePropTracks, BothBreaksBurstAndStopButOnlyTheShakingOneShakesAndHidesTheBody) {
    // Both differ from 0, because 0 in a body-entry field means that the prop has no such entry.
    constexpr int32_t kEntryA = 5, kEntryB = 6;
    // The plain break shakes and hides nothing, whatever the fields say. The shaking break shakes
    // only when its word is set, and hides the body entries it has; the prop itself is hidden only
    // when both entries are 0. One entry is enough to keep the prop visible, as the last case
    // shows with just the second.
    const struct {
        const char *what;
        AI_tdpfn_Native track;
        int32_t shakeWord, entryA, entryB;
        bool shakes, hidesProp, hidesA, hidesB;
    } cases[] = {
        {"break", BreakableProp_Break, 1, 0, 0, false, false, false, false},
        {"break of a prop with body entries", BreakableProp_Break, 1, kEntryA, kEntryB, false, false, false, false},
        {"shaking break without its word", BreakableProp_BreakShake, 0, 0, 0, false, true, false, false},
        {"shaking break", BreakableProp_BreakShake, 1, 0, 0, true, true, false, false},
        {"shaking break of a prop with body entries", BreakableProp_BreakShake, 0, kEntryA, kEntryB, false, false, true,
         true},
        {"shaking break of a prop with its second entry only", BreakableProp_BreakShake, 0, 0, kEntryB, false, false,
         false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The shake is read from the main camera, so it and the camera manager must exist before
        // the break's frame runs.
        OBJ_tdst_GameObject *camera = MainCamera({0.0f, -5.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
        OBJ_tdst_GameObject *manager = ModelObject<SlotsCAM_Manager>(AIModel_C_Key_CameraManager);
        SlotsCAM_Manager::State(Vars(manager)) = 1;
        OBJ_tdst_GameObject *prop = Make({0.0f, 0.0f, 0.0f}, c.track);
        OBJ_ChangeIdentityFlags(prop, prop->ul_IdentityFlags | OBJ_C_IdentityFlag_Anims, prop->ul_IdentityFlags);
        // Both channels are made in every case, even where the fields name none, so that the test
        // can see a channel wrongly hidden.
        GiveSkeleton(prop, {kEntryA, kEntryB});
        OBJ_tdst_GameObject *channelA = AI_EvalFunc_FindEntry_C(prop, kEntryA);
        OBJ_tdst_GameObject *channelB = AI_EvalFunc_FindEntry_C(prop, kEntryB);
        // Asserted because Hidden reads the object's flags, which a null channel does not have.
        ASSERT_NE(channelA, nullptr);
        ASSERT_NE(channelB, nullptr);
        P::mi_ShakeCamera(Vars(prop)) = c.shakeWord;
        P::mi_BodyEntryA(Vars(prop)) = c.entryA;
        P::mi_BodyEntryB(Vars(prop)) = c.entryB;
        Frame();
        EXPECT_EQ(Hidden(prop), c.hidesProp) << "the prop itself";
        EXPECT_EQ(Hidden(channelA), c.hidesA) << "the first body entry";
        EXPECT_EQ(Hidden(channelB), c.hidesB) << "the second body entry";
        EXPECT_EQ(SlotsCamera::ShakeActive(Vars(camera)), c.shakes ? 1 : 0);
        if (c.shakes) {
            EXPECT_FLOAT_EQ(SlotsCamera::ShakeDuration(Vars(camera)), 0.5f);
        }
        // Both breaks end on the stopped row, the same one the projectile's stop command leads to.
        EXPECT_TRUE(OnTrack2(prop, Projectile_C_StoppedKey));
        EXPECT_FLOAT_EQ(P::mf_BreakTime(Vars(prop)), GameTime);
    }
}

TEST_F(BreakablePropTracks, HandValuesAndTheRegistrationReachTheOwner) {
    // 72 words of 4 bytes make 71 the last index, the very word in which the registration leaves
    // the prop. A smaller model would put that write outside the creature's data.
    OBJ_tdst_GameObject *creature = NativeObject({}, WordModel(72 * 4));
    OBJ_tdst_GameObject *prop = Make({0.0f, 0.0f, 0.0f}, BreakableProp_Register);
    AI_tdst_Instance *v = Vars(prop);
    P::mo_Owner(v) = AIModel_Ref(creature);
    Frame();
    EXPECT_EQ(AIModel_UnlaidWords::ref(Vars(creature), 71), AIModel_Ref(prop));

    const struct {
        // The second value decides. When it is not 0, it goes to word 35 and words 39 and 43 stay
        // untouched: {1, 2, 3} gives 2, -1, -1. When it is 0, word 35 gets that 0, the first value
        // goes to word 39 and the third to word 43: {1, 0, 3} gives 0, 1, 3.
        int32_t a, b, c;
        int32_t word35, word39, word43;
    } cases[] = {{1, 2, 3, 2, -1, -1}, {1, 0, 3, 0, 1, 3}};
    for (const auto &c : cases) {
        // Set to -1 before each case, so a word that was left alone can be told from one that was
        // written. Word 35 needs no reset: it holds 2 from the first case, so the 0 of the second
        // must have been written.
        AIModel_UnlaidWords::i32(Vars(creature), 39) = AIModel_UnlaidWords::i32(Vars(creature), 43) = -1;
        P::mi_HandValueA(v) = c.a, P::mi_HandValueB(v) = c.b, P::mi_HandValueC(v) = c.c;
        BreakableProp_fn_HandValues(prop, creature);
        EXPECT_EQ(AIModel_UnlaidWords::i32(Vars(creature), 35), c.word35);
        EXPECT_EQ(AIModel_UnlaidWords::i32(Vars(creature), 39), c.word39);
        EXPECT_EQ(AIModel_UnlaidWords::i32(Vars(creature), 43), c.word43);
    }
}

} // namespace
