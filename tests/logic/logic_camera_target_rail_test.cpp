// The target and rail tracks of the main camera around the hero stand-in:
// the target track's goal on the line from the target through the hero
// (clamped 5..15 from the target), its per-axis approach (growth, caps,
// braking, a still axis, the switch to the later speeds), the rail track's
// box clamp, its sight held while the stick moves, the stick orbit's dead
// band and limits, and the glide of a running transition.
#include <cmath>

#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/CameraTargetRail.h"
#include "logic/shared/VectorOps.h"
#include "support/camera_scene.h"

namespace {

using CS = SlotsCamera;
using ZS = SlotsCamZone;
using V = MATH_tdst_Vector;

class CameraTargetRail : public CameraScene {
protected:
    // A zone of the type (3 target, 2 rail) that the manager does not offer, made the camera's active zone.
    void UseZone(int32_t type, uint32_t track) {
        zone = Zone({.min = {-50.0f, -50.0f, -5.0f}, .max = {50.0f, 50.0f, 10.0f}, .type = type, .registered = false});
        AI_tdst_Instance *c = CamVars();
        CS::ActiveZone(c) = Ref(zone);
        // With the entry flag at 1 the next frame puts the camera straight on its goal and clears
        // the flag. At 0 the target track would step towards the goal instead, so a test that
        // wants direct placement sets the flag again.
        CS::ZoneEntry(c) = 1;
        c->apst_TrackFunction[2] = Bound(track);
        c->apst_TrackNode[2] = AI_NativePosition();
    }
    AI_tdst_Instance *ZoneVars() const { return Vars(zone); }
    void Hero(const V &at) {
        PlaceHero(at);
        CS::ReferencePos(CamVars()) = at;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    V CameraAt() const { return CameraModel_Position(camera); }
    OBJ_tdst_GameObject *zone = nullptr;
};

// The goal distance is the hero's distance from the target plus 0.5, clamped to 5..15. Target at
// -8: 8.5, so x = 0.5. At -2: 2.5 is raised to 5, so x = 3. At -20: 20.5 is cut to 15, so x = -5.
TEST_F(CameraTargetRail, theTargetTrackKeepsTheCameraOnTheLineFromTheTargetThroughTheHero) {
    struct Case {
        float targetX, expectedX;
        const char *what;
    } cases[] = {
        {-2.0f, 3.0f, "2 m: the lower clamp, 5 m from the target, 3 m past the hero"},
        {-20.0f, -5.0f, "20 m: the upper clamp, 15 m from the target, short of the hero"},
        {-8.0f, 0.5f, "8 m: 0.5 beyond the hero"},
    };
    UseZone(CamZone_C_TypeTarget, Camera_C_TargetTrackKey);
    OBJ_tdst_GameObject *target = Ball({0.0f, 0.0f, 0.0f});
    ZS::mo_Reference(ZoneVars()) = Ref(target);
    ZS::mo_Target(ZoneVars()) = Ref(target);
    ZS::mv_ZoneVector(ZoneVars()) = {0.0f, 0.0f, 2.0f};
    Hero({0.0f, 0.0f, 0.0f});
    for (const Case &c : cases) {
        PlaceAt(target, {c.targetX, 0.0f, 0.0f});
        CS::ZoneEntry(CamVars()) = 1;
        Frame();
        const V at = CameraAt();
        EXPECT_NEAR(at.x, c.expectedX, 1e-4f) << c.what;
        EXPECT_NEAR(at.y, 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(at.z, 2.0f, 1e-4f) << c.what << ": the hero's height plus the zone's vector";
        EXPECT_EQ(CS::ZoneEntry(CamVars()), 0) << c.what;
        V sight;
        AI_EvalFunc_OBJSightGet_C(camera, &sight);
        EXPECT_LT(sight.x, 0.0f) << c.what << ": the camera looks back at the target";
    }
}

// Starts with the camera resting on its goal, so that Off can push it away and the next frames
// show how it returns. The 0.1 s step gives round numbers: a limit of 100 allows 10 per frame.
class CameraTargetApproach : public CameraTargetRail {
protected:
    void SetUp() override {
        CameraTargetRail::SetUp();
        RealStep = 0.1f;
        UseZone(CamZone_C_TypeTarget, Camera_C_TargetTrackKey);
        target = Ball({-40.0f, 0.0f, 0.0f});
        ZS::mo_Reference(ZoneVars()) = Ref(target);
        ZS::mo_Target(ZoneVars()) = Ref(target);
        AI_tdst_Instance *z = ZoneVars();
        ZS::mf_EntryAccel(z) = 10.0f; // a x dt = 1 per frame
        ZS::mv_EntryMaxSpeeds(z) = {100.0f, 100.0f, 100.0f};
        // The later values differ from the entry values, so a test can tell which set a frame
        // used: acceleration 2 adds 0.2 per frame against 1, and the x limit 7 allows 0.7 against
        // 10.
        ZS::mf_Accel(z) = 2.0f;
        ZS::mv_MaxSpeeds(z) = {7.0f, 8.0f, 9.0f};
        Hero({-30.0f, 0.0f, 0.0f}); // the goal: 10.5 from the target, at x = -29.5
        Frame();                   // the zone's first frame puts the camera on it
        ASSERT_NEAR(CameraAt().x, -29.5f, 1e-4f);
        CS::ZoneEnterTime2(CamVars()) = AI_EvalFunc_TIMEGet_C();
    }
    // The camera moved off its goal along x.
    void Off(float dx) {
        const V at{-29.5f + dx, 0.0f, 0.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &at);
    }
    // A magnitude towards the goal: it is positive although the camera, pushed to larger x, moves
    // back to smaller x.
    float Velocity() const { return CS::AxisVelocity(CamVars()).x; }
    OBJ_tdst_GameObject *target = nullptr;
};

// A frame adds 1 to the last velocity and caps it at a fifth of the distance left. The distances
// 40, 39, 37, 34, 30 and 25 give caps of 8, 7.8, 7.4, 6.8, 6 and 5, so the cap first bites in the
// sixth frame, where 5 + 1 is cut to 5.
TEST_F(CameraTargetApproach, theStepGrowsByTheAccelerationUpToAFifthOfTheRemainingDistance) {
    Off(40.0f);
    const float expected[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 5.0f};
    float remaining = 40.0f;
    for (float v : expected) {
        Frame();
        EXPECT_NEAR(Velocity(), v, 1e-4f) << "at " << remaining;
        remaining -= v;
        EXPECT_NEAR(CameraAt().x, -29.5f + remaining, 1e-3f) << "the camera steps by the velocity towards the goal";
    }
    EXPECT_NEAR(CS::GlideSpeed(CamVars()).x, 50.0f, 1e-3f) << "the velocity per second";
    Frame();
    EXPECT_NEAR(Velocity(), 4.0f, 1e-4f) << "close to the goal the step decays by 0.8 on x";
}

TEST_F(CameraTargetApproach, theStepNeverExceedsTheSpeedLimitAndBrakesWhenItWouldOvershoot) {
    ZS::mv_EntryMaxSpeeds(ZoneVars()) = {20.0f, 100.0f, 100.0f}; // 2 per frame
    Off(40.0f);
    Frames(4);
    EXPECT_NEAR(Velocity(), 2.0f, 1e-4f) << "dt x the x limit";

    Off(2.0f);
    // A step of 7.1 with 2 left would overshoot, so the track takes off 0.5 x 10 x 0.1 = 0.5 and
    // 6.6 remains. Braking is gradual: the cap of a fifth, 0.4 here, does not apply. The limit is
    // raised to 10 per frame so that it cannot cause the drop.
    CS::AxisVelocity(CamVars()) = {1.9f + 5.0f + 0.2f, 0.0f, 0.0f};
    ZS::mv_EntryMaxSpeeds(ZoneVars()) = {100.0f, 100.0f, 100.0f};
    Frame();
    EXPECT_NEAR(Velocity(), 7.1f - 0.5f, 1e-4f) << "brakes by half a x dt";
}

TEST_F(CameraTargetApproach, anAxisWithoutErrorKeepsItsVelocity) {
    // Values other than 0 make a reset visible. Off leaves y and z on the goal, so both velocities
    // must come out exactly as set.
    CS::AxisVelocity(CamVars()) = {0.0f, 0.7f, 0.3f};
    Off(40.0f);
    Frame();
    EXPECT_EQ(CS::AxisVelocity(CamVars()).y, 0.7f);
    EXPECT_EQ(CS::AxisVelocity(CamVars()).z, 0.3f);
}

TEST_F(CameraTargetApproach, reachingTheGoalEarlyTakesTheLaterSpeedsFromTheNextFrame) {
    const float entered = CS::ZoneEnterTime2(CamVars());
    Off(40.0f);
    Frame();
    EXPECT_EQ(CS::AxisSpeeds(CamVars()).x, 100.0f) << "the entry limits in the first 5 s";
    // A distance of 0.0005 counts as arrival. The track then moves the stored entry time back by 5
    // s, which ends the entry period at once.
    Off(0.0005f);
    Frame();
    EXPECT_NEAR(CS::ZoneEnterTime2(CamVars()), entered - 5.0f, 1e-4f);
    Off(40.0f);
    // Starting from 0, one frame shows the acceleration alone: 2 x 0.1 = 0.2, below both the 0.7
    // limit and a fifth of 40.
    CS::AxisVelocity(CamVars()) = {0.0f, 0.0f, 0.0f};
    Frame();
    const V limits = CS::AxisSpeeds(CamVars());
    EXPECT_EQ(limits.x, 7.0f) << "the later limits";
    EXPECT_EQ(limits.y, 8.0f);
    EXPECT_NEAR(Velocity(), 0.2f, 1e-4f) << "the later acceleration";
}

// The hero moves the camera along the rail, the reference fixes the locked axis, and a separate
// look point gives the sight. A hero at (4, 3, 0) puts the camera at (4, 0, 2).
class CameraRail : public CameraTargetRail {
protected:
    void SetUp() override {
        CameraTargetRail::SetUp();
        RealStep = 0.1f;
        UseZone(CamZone_C_TypeReference, Camera_C_RailTrackKey);
        AI_tdst_Instance *z = ZoneVars();
        axes = Ball({0.0f, 0.0f, 0.0f});
        look = Ball({0.0f, 6.0f, 0.0f});
        ZS::mo_Reference(z) = Ref(axes);
        ZS::mo_Target(z) = Ref(look);
        ZS::mi_AxisLock(z) = 6; // y from the reference: the rail runs along x
        ZS::mv_ZoneVector(z) = {0.0f, -6.0f, 2.0f};
        ZS::mi_ClampToBox(z) = 1;
        ZS::mv_BoxMin(z) = {-10.0f, -10.0f, -1.0f};
        ZS::mv_BoxMax(z) = {10.0f, 10.0f, 5.0f};
        ZS::mf_SightSlerpRate(z) = 2.0f;
    }
    V Sight() const {
        V s;
        AI_EvalFunc_OBJSightGet_C(camera, &s);
        return s;
    }
    OBJ_tdst_GameObject *axes = nullptr, *look = nullptr;
};

TEST_F(CameraRail, theRailPositionIsClampedIntoTheBox) {
    Hero({4.0f, 3.0f, 0.0f});
    Frame();
    V at = CameraAt();
    EXPECT_NEAR(at.x, 4.0f, 1e-4f);
    EXPECT_NEAR(at.y, 0.0f, 1e-4f) << "locked to the rail";
    EXPECT_NEAR(at.z, 2.0f, 1e-4f);
    Hero({20.0f, 3.0f, 0.0f});
    CS::ZoneEntry(CamVars()) = 1;
    Frame();
    at = CameraAt();
    EXPECT_NEAR(at.x, 10.0f, 1e-4f) << "the box's edge";
    const V s = Sight(), to = VectorOps::Unit(VectorOps::Sub({0.0f, 6.0f, 0.0f}, at));
    EXPECT_NEAR(s.x, to.x, 1e-3f) << "the first frame looks at the zone's look point";
    EXPECT_NEAR(s.y, to.y, 1e-3f);
}

TEST_F(CameraRail, theSightHoldsWhileTheCameraStickIsDeflected) {
    Hero({0.0f, 3.0f, 0.0f});
    Frame();
    const V before = Sight();
    // The look point moves aside so that the sight has something to turn to; otherwise an
    // unchanged sight would prove nothing.
    PlaceAt(look, {8.0f, 6.0f, 0.0f});
    Sticks(0, {}, {0.0f, 0.3f, 0.0f});
    Frames(3);
    EXPECT_NEAR(Sight().x, before.x, 1e-5f) << "the stick holds the sight";
    Sticks(0, {}, {0.0f, 0.29f, 0.0f});
    Frame();
    EXPECT_GT(Sight().x, before.x + 0.05f) << "released, it turns towards the look point";
}

TEST_F(CameraRail, theStickOrbitsBeyondHalfWithinTheZoneLimits) {
    AI_tdst_Instance *z = ZoneVars(), *c = CamVars();
    ZS::mi_StickOrbit(z) = 1;
    ZS::mf_OrbitMin(z) = -10.0f;
    ZS::mf_OrbitMax(z) = 12.0f;
    Hero({0.0f, 3.0f, 0.0f});
    Frame();
    Sticks(0, {}, {0.5f, 0.0f, 0.0f});
    Frame();
    EXPECT_EQ(CS::OrbitAngle(c), 0.0f) << "0.5 is inside the dead band";
    EXPECT_NEAR(CameraAt().x, 0.0f, 1e-4f);
    // The expected step has no factor for the deflection: 0.51 already turns by the whole step. A
    // positive stick x lowers the angle.
    const float step = 0.1f * CS::OrbitSpeed(c) * 50.0f;
    Sticks(0, {}, {0.51f, 0.0f, 0.0f});
    Frame();
    EXPECT_NEAR(CS::OrbitAngle(c), -step, 1e-4f);
    const V at = CameraAt(), r{0.0f, 3.0f, 0.0f};
    EXPECT_NEAR(std::atan2(at.y - r.y, at.x - r.x), std::atan2(-3.0f, 0.0f) - step * VectorOps::kOneDegree, 1e-3f)
        << "turned about the hero from the rail position";
    // Together with the frame before, this makes four steps, so the orbit speed has to give at
    // least 2.5 degrees per frame for the limit of -10 to be reached.
    Frames(3);
    EXPECT_EQ(CS::OrbitAngle(c), -10.0f) << "the zone's minimum";
    Sticks(0, {}, {-1.0f, 0.0f, 0.0f});
    Frames(6);
    EXPECT_EQ(CS::OrbitAngle(c), 12.0f) << "the zone's maximum";
}

TEST_F(CameraRail, theGlideAcceleratesAlongTheTransitionAndEndsOnTheTarget) {
    AI_tdst_Instance *c = CamVars();
    Hero({0.0f, 3.0f, 0.0f});
    Frame(); // a frame's step for the glide
    const V start{0.0f, 0.0f, 0.0f}, goal{10.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(camera, &start);
    CS::ZoneChanged(c) = 1;
    // Takes the camera's present position as the start of the glide, so the camera has to be moved
    // to the origin before this call.
    fn_StoreInitialPosition(camera, 0.0f);
    ZS::mf_Acceleration(ZoneVars()) = 5.0f;
    V at{};
    Camera_fn_GlideTo(camera, &at, &goal);
    // Speed is 5 x 0.1 = 0.5 and progress 0.5 x 0.1 = 0.05; that share of the 10 units from start
    // to goal is 0.5.
    EXPECT_NEAR(CS::GlideProgress(c), 0.05f, 1e-5f) << "speed a x dt, progress speed x dt";
    EXPECT_NEAR(at.x, 0.5f, 1e-4f);
    EXPECT_NEAR(CS::SightBlend(c), 0.05f, 1e-5f);
    EXPECT_NEAR(CameraAt().x, 0.5f, 1e-4f);
    // The bound of 30 keeps a transition that does not end from hanging the test; the check below
    // fails instead.
    for (int i = 0; i < 30 && CS::TransitionActive(c); ++i) Camera_fn_GlideTo(camera, &at, &goal);
    EXPECT_EQ(CS::TransitionActive(c), 0) << "past 1.0 the transition ends";
    EXPECT_EQ(at.x, 10.0f);
    EXPECT_EQ(CS::SightBlend(c), 1.0f);
    const V elsewhere{3.0f, 0.0f, 0.0f};
    Camera_fn_GlideTo(camera, &at, &elsewhere);
    EXPECT_EQ(CameraAt().x, 3.0f) << "without a transition the camera is put on the target";
}

} // namespace
