// The follow track of a Freecam zone (minimum -2, maximum 4, look-at offset
// (0, 0, 1.5)) around the hero stand-in: the distance that belongs to the
// height, the camera stick's orbit and its dead zone, the invert option, the
// wall bump at the lowest height, the blocked-view hand-overs, the idle
// re-centring, a zone of no height range and the frames it leaves alone.
#include <cmath>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "GlobalStateLayout.h"
#include "VantorLayout.h"
#include "ai/AIreference.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIworld_builtins.h"
#include "graphics/display.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraFollow.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/camera_scene.h"

namespace {

using CS = SlotsCamera;
using ZS = SlotsCamZone;
using V = MATH_tdst_Vector;

class CameraFollow : public CameraScene {
protected:
    void SetUp() override {
        CameraScene::SetUp();
        zone = Zone({.min = {-50.0f, -50.0f, -5.0f}, .max = {50.0f, 50.0f, 10.0f}});
        AI_tdst_Instance *z = Vars(zone), *c = CamVars();
        ZS::mf_RangeBottom(z) = -2.0f;
        ZS::mf_RangeTop(z) = 4.0f;
        ZS::mv_LookAtOffset(z) = {0.0f, 0.0f, 1.5f};
        CS::ActiveZone(c) = Ref(zone);
        CS::ZoneEntry(c) = 1;
        c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
        const V at{0.0f, -9.0f, 3.0f}, north{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &at);
        AI_EvalFunc_OBJRotationSet_C(hero, &north, &up); // the hero faces +y
    }
    // Frames with the follow track on track 2 (the dispatcher left aside).
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    V Target() const {
        const V p = CameraModel_Position(hero);
        return {p.x, p.y, p.z + 1.5f};
    }
    float HorizontalDistance() const {
        const V c = CameraModel_Position(camera), t = Target();
        return std::hypot(c.x - t.x, c.y - t.y);
    }
    float Bearing() const {
        const V c = CameraModel_Position(camera), t = Target();
        return std::atan2(c.y - t.y, c.x - t.x);
    }
    static float Wrap(float a) { return std::remainder(a, 2.0f * 3.14159265f); }
    float Shift() const { return CS::DistanceShift(CamVars()); }
    OBJ_tdst_GameObject *zone = nullptr;
};

TEST_F(CameraFollow, theWalkingHeroIsKeptAtTheDistanceOfTheHeight) {
    Frames(2);
    EXPECT_EQ(Shift(), 1.0f) << "the first frame takes the middle of the range";
    for (int i = 1; i <= 20; ++i) {
        PlaceHero({0.0f, 0.3f * float(i), 0.0f});
        Frame();
        EXPECT_NEAR(HorizontalDistance(), 8.0f + Shift(), 1e-3f) << "frame " << i;
        EXPECT_GT(CameraModel_Position(camera).z, Target().z) << "above the target";
    }
    EXPECT_LT(CameraModel_Position(camera).y, Target().y) << "behind the hero";
    EXPECT_EQ(CS::FollowDone(CamVars()), 1);
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_FollowTrackKey));
}

TEST_F(CameraFollow, theCameraStickOrbitsFromThreeTenthsAndTheInvertOptionMirrorsIt) {
    AI_tdst_Instance *c = CamVars();
    Frames(2);
    const float rate = 2.0f * CS::OrbitSpeed(c) * RealStep;
    float before = Bearing();
    Sticks(0, {}, {1.0f, 0.0f, 0.0f});
    Frame();
    const float full = Wrap(Bearing() - before);
    EXPECT_NEAR(std::fabs(full), rate, 1e-3f) << "2 x OrbitSpeed rad/s at full deflection";
    EXPECT_NEAR(HorizontalDistance(), 8.0f + Shift(), 1e-3f);

    SlotsGlobalState::mi_InvertCameraX(Vars(globalState)) = 1;
    before = Bearing();
    Frame();
    EXPECT_NEAR(Wrap(Bearing() - before), -full, 1e-3f) << "the invert option mirrors the player's turn";
    SlotsGlobalState::mi_InvertCameraX(Vars(globalState)) = 0;

    Sticks(0, {}, {0.2999f, 0.0f, 0.0f});
    Frames(3);
    EXPECT_GT(CS::IdleTime(c), 0.25f) << "0.2999 is idle";
    Sticks(0, {}, {0.3f, 0.0f, 0.0f});
    before = Bearing();
    Frame();
    EXPECT_EQ(CS::IdleTime(c), 0.0f) << "0.3 counts";
    EXPECT_NEAR(Wrap(Bearing() - before), 0.0f, 1e-4f) << "and turns from 0";
}

TEST_F(CameraFollow, aForcedTurnIgnoresTheInvertOption) {
    OBJ_tdst_GameObject *companion = NativeObject({});
    AI_EvalFunc_AIGlobalSet_C(companion, 1);
    float turns[2];
    for (int invert = 0; invert < 2; ++invert) {
        SlotsGlobalState::mi_InvertCameraX(Vars(globalState)) = invert;
        CS::ZoneEntry(CamVars()) = 1;
        Frames(2);
        // The companion's head right beside the camera: the track turns away from her.
        const V at = CameraModel_Position(camera);
        PlaceAt(companion, {at.x - 0.3f, at.y, at.z - 1.8f});
        const float before = Bearing();
        Frame();
        turns[invert] = Wrap(Bearing() - before);
        PlaceAt(companion, {40.0f, 40.0f, 0.0f});
    }
    AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
    EXPECT_NE(turns[0], 0.0f);
    EXPECT_NEAR(turns[0], turns[1], 1e-3f) << "the same way with and without the option";
}

TEST_F(CameraFollow, theHeldLowStickBumpsTheCameraAroundAndHandsOverWithModeEight) {
    AI_tdst_Instance *c = CamVars();
    Frames(2);
    Sticks(0, {}, {0.0f, -1.0f, 0.0f});
    Frames(8);
    EXPECT_EQ(Shift(), -2.0f) << "down to the minimum";
    EXPECT_NEAR(HorizontalDistance(), 6.0f, 1e-3f);
    Sticks(0, {}, {});
    Frame();
    const V work = CS::WorkPos(c), t = Target();
    Sticks(0, {}, {0.0f, -1.0f, 0.0f}); // a new push at the minimum arms the bump
    Frames(8);
    EXPECT_EQ(CS::Mode(c), 0) << "not before 0.75 s";
    Frame();
    EXPECT_EQ(CS::Mode(c), 8);
    EXPECT_EQ(AIModel_gast_Stubs[AIModel_Stub_Camera_BehaviourModeTrack].i_LastInt, 8);
    const V to = CS::PlacementPoint(c);
    const float turned = Wrap(std::atan2(to.y - t.y, to.x - t.x) - std::atan2(work.y - t.y, work.x - t.x));
    EXPECT_NEAR(std::fabs(turned), 0.3f, 1e-3f) << "0.3 rad around the target";
    EXPECT_NEAR(std::hypot(to.x - t.x, to.y - t.y), 6.0f, 1e-3f);
    EXPECT_EQ(CS::WallBumpTimer(c), -1.5f);
}

TEST_F(CameraFollow, theNextBumpWaitsLongerOnlyWhenTheStickMovesAgainAtOnce) {
    AI_tdst_Instance *c = CamVars();
    Frames(2);
    Sticks(0, {}, {0.0f, -1.0f, 0.0f});
    Frames(8);
    Sticks(0, {}, {});
    Frame();
    // Frames until the next bump, after which the follow track is put back on track 2: its time.
    auto bump = [&] {
        while (CS::Mode(c) != 8 && GameTime < 60.0f) Frame();
        c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
        CS::Mode(c) = 0;
        return GameTime;
    };
    Sticks(0, {}, {0.0f, -1.0f, 0.0f});
    const float bumped = bump();
    Sticks(0, {}, {0.0f, -0.5f, 0.0f}); // a new movement on the very next frame
    Frame();
    EXPECT_NEAR(bump() - bumped, 0.1f + 2.25f, 0.15f) << "the timer goes on from -1.5";
    Frame(); // the stick stays: the bump is disarmed
    Sticks(0, {}, {});
    Frame();
    Sticks(0, {}, {0.0f, -1.0f, 0.0f});
    const float pushed = GameTime;
    EXPECT_NEAR(bump() - pushed, 0.75f + 0.1f, 0.15f) << "the next push starts its timer from 0";
}

TEST_F(CameraFollow, aBlockedViewHandsOverWithModeSeven) {
    AI_tdst_Instance *c = CamVars();
    Frames(2);
    const V at = CameraModel_Position(camera), t = Target();
    // A camera-blocking surface halfway: no dodging, the hand-over after 0.75 s.
    Ball({(at.x + t.x) / 2.0f, (at.y + t.y) / 2.0f, (at.z + t.z + 0.5f) / 2.0f}, 0x400);
    while (CS::BlockedSince(c) == 0.0f && GameTime < 1.0f) Frame();
    const float since = CS::BlockedSince(c);
    ASSERT_NE(since, 0.0f);
    while (CS::Mode(c) == 0 && GameTime < since + 2.0f) Frame();
    EXPECT_EQ(CS::Mode(c), 7);
    EXPECT_GT(GameTime - since, 0.75f);
    EXPECT_LT(GameTime - since, 0.75f + RealStep + 1e-3f) << "as soon as 0.75 s have passed";
    EXPECT_EQ(CS::ModeChanged(c), 1);
    EXPECT_EQ(CS::BlockedSince(c), 0.0f);
    Frame();
    EXPECT_EQ(AIModel_gast_Stubs[AIModel_Stub_Camera_BehaviourModeTrack].i_LastInt, 7) << "handed to the mode track";
}

TEST_F(CameraFollow, aBlockedViewInStateTenFortyTwoHandsOverAtOnceAndClimbingGivesSixteen) {
    AI_tdst_Instance *c = CamVars(), *h = Vars(hero);
    Frames(2);
    // Frames until the hand-over: in state 1042 it comes with the first blocked frame.
    auto handOver = [&] {
        const V at = CameraModel_Position(camera), t = Target();
        Ball({(at.x + t.x) / 2.0f, (at.y + t.y) / 2.0f, (at.z + t.z + 0.5f) / 2.0f});
        for (int i = 0; i < 5 && CS::Mode(c) == 0; ++i) {
            Frame();
            EXPECT_EQ(CS::BlockedSince(c), 0.0f) << "never waiting";
        }
        return CS::Mode(c);
    };
    SlotsVantor::mi_BhvId(h) = 1042;
    EXPECT_EQ(handOver(), 7);
    c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
    CS::Mode(c) = 0;
    CS::ActorAction(c) = 150;
    EXPECT_EQ(handOver(), 16) << "climbing actions";
}

TEST_F(CameraFollow, afterTheIdleDelayTheCameraDropsAndCirclesUntilADirectionIsBlocked) {
    AI_tdst_Instance *c = CamVars();
    CS::IdleDelay(c) = 0.5f;
    Frames(7);
    EXPECT_EQ(Shift(), -2.0f) << "dropped to the minimum";
    Frames(10); // the glide down ends
    const float step = 2.0f * RealStep * CS::OrbitSpeed(c) * 0.1f / 0.7f;
    float before = Bearing();
    Frame();
    EXPECT_NEAR(std::fabs(Wrap(Bearing() - before)), step, 1e-3f) << "as at stick 0.4";
    EXPECT_NEAR(std::fabs(CS::OrbitStep(c)), step, 1e-5f);

    SlotsVantor::mi_BhvClass(Vars(hero)) = 7;
    Frame();
    EXPECT_EQ(CS::IdleTime(c), 0.0f) << "hero mode 7 never re-centres";
    SlotsVantor::mi_BhvClass(Vars(hero)) = 0;
    Frames(6);
    EXPECT_GE(CS::IdleTime(c), CS::IdleDelay(c));
    Ball({0.0f, 4.0f, 1.0f}); // in front of the hero: direction 1 is blocked
    Frame();
    EXPECT_EQ(CS::IdleTime(c), 0.0f) << "a blocked direction restarts the idle time";
}

TEST_F(CameraFollow, aZoneWithoutHeightRangeKeepsTheMinimum) {
    AI_tdst_Instance *z = Vars(zone);
    ZS::mf_RangeBottom(z) = 3.8f;
    ZS::mf_RangeTop(z) = 4.0f;
    Frames(2);
    for (float y : {1.0f, -1.0f}) {
        Sticks(0, {}, {0.0f, y, 0.0f});
        Frames(3);
        EXPECT_EQ(Shift(), 3.8f);
        EXPECT_NEAR(HorizontalDistance(), 11.8f, 1e-3f);
    }
}

TEST_F(CameraFollow, theTrackLeavesTheCameraAlone) {
    Frames(2);
    const V at = CameraModel_Position(camera);
    // The track alone, the manager's own track not run.
    auto unmoved = [&] {
        PlaceHero({3.0f, 3.0f, 0.0f});
        ContextScope scope(camera);
        EXPECT_EQ(Camera_FollowTrack(), AIModel_C_TrackDone);
        const V now = CameraModel_Position(camera);
        PlaceHero({0.0f, 0.0f, 0.0f});
        return now.x == at.x && now.y == at.y && now.z == at.z;
    };
    SlotsCAM_Manager::State(MgrVars()) = 4;
    EXPECT_TRUE(unmoved()) << "manager state 4";
    SlotsCAM_Manager::State(MgrVars()) = 1;
    DisplayData *display = Display_Create(), *saved = GFX_gpst_CurrentDisplay;
    GFX_gpst_CurrentDisplay = display; // the engine camera parameter lives on the display
    AI_EvalFunc_CAMCurrentParamSet_C(1.0f);
    EXPECT_TRUE(unmoved()) << "another camera controller";
    GFX_gpst_CurrentDisplay = saved;
    Display_Destroy(display);
    CS::FollowedActor(CamVars()) = Ref(vcr);
    EXPECT_TRUE(unmoved()) << "a followed actor other than the hero";
    CS::FollowedActor(CamVars()) = Ref(hero);
    EXPECT_FALSE(unmoved()) << "the hero again";
}

TEST_F(CameraFollow, theAimIgnoresAZeroDirection) {
    AI_tdst_Instance *c = CamVars();
    Frames(2);
    V sight{};
    AI_EvalFunc_OBJSightGet_C(camera, &sight);
    CS::SightBlend(c) = 1.0f;
    const V point = CS::TargetPos(c);
    Camera_fn_AimAt(camera, &point);
    V after{};
    AI_EvalFunc_OBJSightGet_C(camera, &after);
    EXPECT_EQ(after.x, sight.x) << "a point on the camera's target leaves the orientation";
    EXPECT_EQ(after.y, sight.y);
    EXPECT_TRUE(std::isfinite(CS::Sight(c).x));
}

} // namespace
