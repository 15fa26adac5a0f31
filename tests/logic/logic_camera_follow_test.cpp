// The follow track of a Freecam zone (minimum -2, maximum 4, look-at offset
// (0, 0, 1.5)) around the hero stand-in: the distance that belongs to the
// height, the camera stick's orbit and its dead zone, the invert option, the
// wall bump at the lowest height, the blocked-view hand-overs, the turns it
// forces to keep the companion on screen, off a touched wall and away from a
// wall behind a hero facing the camera, the idle re-centring, a zone of no
// height range and the frames it leaves alone.
#include <cmath>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "GlobalStateLayout.h"
#include "VantorLayout.h"
#include "ai/AIreference.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "ai/builtins/AIworld_builtins.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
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
    // The turn of one frame around the target (radians, counter-clockwise seen from above).
    float TurnOfFrame() {
        const float before = Bearing();
        Frame();
        return Wrap(Bearing() - before);
    }
    // The camera placed afresh behind the hero, as on entering the zone.
    void Replace() {
        CS::ZoneEntry(CamVars()) = 1;
        Frames(2);
    }
    void Face(const V &direction) {
        const V up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJRotationSet_C(hero, &direction, &up);
    }
    static constexpr V north{0.0f, 1.0f, 0.0f}, south{0.0f, -1.0f, 0.0f};
    void Invert(int32_t on) { SlotsGlobalState::mi_InvertCameraX(Vars(globalState)) = on; }
    // The point at the distance from the camera along one of its own axes.
    V Along(const V &local, float distance) const {
        V axis{};
        AI_EvalFunc_MATHVecTransform_C(camera, &local, &axis);
        const V at = CameraModel_Position(camera);
        return {at.x + axis.x * distance, at.y + axis.y * distance, at.z + axis.z * distance};
    }
    // This frame's wall report of the camera: the normal points from the wall to the camera.
    void Touch(const V &normal, uint32_t surface, OBJ_tdst_GameObject *wall) {
        material.ul_Flags = surface;
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = camera;
        row.pst_B = wall;
        const V at = CameraModel_Position(camera);
        row.st_Point = {at.x - normal.x * 0.5f, at.y - normal.y * 0.5f, at.z - normal.z * 0.5f};
        row.st_Normal = normal;
        row.pst_Material = &material;
        row.ul_Flags = 0x80;
    }
    // The screen x of the object raised by 1.5 on view 0, the view put where the camera stands.
    float ScreenX(OBJ_tdst_GameObject *object) {
        AimView();
        const V p = CameraModel_Position(object), head{p.x, p.y, p.z + 1.5f};
        V screen{};
        AI_EvalFunc_VIEWPosToScreen_C(0, &head, &screen);
        return screen.x;
    }
    OBJ_tdst_GameObject *zone = nullptr;
    COL_tdst_Material material{};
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
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_BehaviourModeTrackKey)) << "handed to the mode track";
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
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_BehaviourModeTrackKey)) << "handed to the mode track";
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

TEST_F(CameraFollow, aCompanionOffScreenTurnsTheCameraUntilSheIsInView) {
    AI_tdst_Instance *c = CamVars();
    ShowView();
    OBJ_tdst_GameObject *companion = NativeObject({});
    AI_EvalFunc_AIGlobalSet_C(companion, 1);
    const float full = 2.0f * RealStep * CS::OrbitSpeed(c);
    struct Case {
        float side; // her place west (-1) or east (1) of the hero
        int32_t invert;
    };
    const Case cases[] = {{-1.0f, 0}, {1.0f, 0}, {-1.0f, 1}, {1.0f, 1}};
    float turns[2][2] = {};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "side " << k.side << " invert " << k.invert);
        Invert(k.invert);
        Replace();
        PlaceAt(companion, {k.side * 20.0f, 1.0f, 0.0f});
        const float x0 = ScreenX(companion);
        ASSERT_TRUE(k.side < 0.0f ? x0 < 0.15f : x0 > 0.85f) << "off screen at " << x0;
        CS::FrameCompanion(c) = 1;
        Frame();
        EXPECT_NEAR(std::fabs(CS::OrbitStep(c)), full, 1e-5f) << "a full turn";
        EXPECT_LT(std::fabs(ScreenX(companion) - 0.5f), std::fabs(x0 - 0.5f)) << "towards the middle";
        EXPECT_EQ(CS::FrameCompanion(c), 1);
        turns[k.side > 0.0f][k.invert] = CS::OrbitStep(c);
        // The flag drops on the first frame that starts with her within 0.15..0.85.
        for (int i = 0; i < 40 && CS::FrameCompanion(c); ++i) {
            const float x = ScreenX(companion);
            Frame();
            EXPECT_EQ(CS::FrameCompanion(c) == 0, x >= 0.15f && x <= 0.85f) << "at " << x;
        }
        EXPECT_EQ(CS::FrameCompanion(c), 0);
    }
    EXPECT_LT(turns[0][0] * turns[1][0], 0.0f) << "each side its own way";
    EXPECT_EQ(turns[0][0], turns[0][1]) << "the invert option leaves the forced turn";
    EXPECT_EQ(turns[1][0], turns[1][1]);
}

TEST_F(CameraFollow, theCompanionFlagDropsWhenSheCannotBeProjectedOrIsGone) {
    AI_tdst_Instance *c = CamVars();
    ShowView();
    Frames(2);
    OBJ_tdst_GameObject *companion = NativeObject({});
    AI_EvalFunc_AIGlobalSet_C(companion, 1);
    PlaceAt(companion, {0.0f, -30.0f, 0.0f});
    ASSERT_GE(ScreenX(companion), 2147399936.0f) << "behind the camera";
    CS::FrameCompanion(c) = 1;
    Frame();
    EXPECT_EQ(CS::OrbitStep(c), 0.0f) << "no turn for a point that cannot be projected";
    EXPECT_EQ(CS::FrameCompanion(c), 0);
    AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
    CS::FrameCompanion(c) = 1;
    Frame();
    EXPECT_EQ(CS::OrbitStep(c), 0.0f);
    EXPECT_EQ(CS::FrameCompanion(c), 0) << "no companion";
}

TEST_F(CameraFollow, aTouchedWallNudgesTheCameraAwayFromIt) {
    AI_tdst_Instance *c = CamVars();
    OBJ_tdst_GameObject *wall = Ball({1000.0f, 1000.0f, 1000.0f});
    const float halved = RealStep * CS::OrbitSpeed(c); // a full turn, halved in contact
    struct Case {
        V normal; // from the wall to the camera
        uint32_t surface;
        int32_t cobFlag2, invert;
        float away; // the camera's motion along world x: -1 west, 1 east, 0 none
    };
    const Case cases[] = {
        {{-1.0f, 0.0f, 0.0f}, 0x2, 0, 0, -1.0f},   {{1.0f, 0.0f, 0.0f}, 0x2, 0, 0, 1.0f},
        {{-1.0f, 0.0f, 0.0f}, 0x4, 0, 1, -1.0f},   {{1.0f, 0.0f, 0.0f}, 0x8, 0, 1, 1.0f},
        {{-1.0f, 0.0f, 0.0f}, 0x200, 0, 0, -1.0f}, {{1.0f, 0.0f, 0.0f}, 0x0, 1, 0, 1.0f},
        {{-1.0f, 0.0f, 0.0f}, 0x1, 0, 0, 0.0f},    {{-1.0f, 0.0f, 0.0f}, 0x400, 0, 0, 0.0f},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "normal x " << k.normal.x << " surface " << k.surface << " cob "
                                        << k.cobFlag2 << " invert " << k.invert);
        Invert(k.invert);
        World->l_NbReports = 0;
        Replace();
        AI_EvalFunc_COLCobFlagsSetMask_C(wall, k.cobFlag2 ? 2 : 0, 2);
        Touch(k.normal, k.surface, wall);
        const float x0 = CameraModel_Position(camera).x;
        const float turn = TurnOfFrame();
        const float moved = CameraModel_Position(camera).x - x0;
        if (k.away == 0.0f) {
            EXPECT_NEAR(turn, 0.0f, 1e-5f) << "a surface the nudge ignores";
            EXPECT_EQ(CS::NudgeTime(c), 0.0f);
            continue;
        }
        EXPECT_GT(moved * k.away, 0.0f) << "away from the wall";
        EXPECT_NEAR(std::fabs(turn), halved, 1e-3f);
        EXPECT_EQ(CS::NudgeTime(c), GameTime) << "the nudge's start";
    }
    World->l_NbReports = 0;
}

TEST_F(CameraFollow, aWallNudgeLastsFiveHundredthsOfASecondThenRaisesTheOcclusionLatch) {
    AI_tdst_Instance *c = CamVars();
    Frames(2);
    RealStep = 0.02f;
    Touch({-1.0f, 0.0f, 0.0f}, 0x2, Ball({1000.0f, 1000.0f, 1000.0f}));
    // Nudges at 0, 0.02 and 0.04 s after the first; at 0.06 s a frame
    // without one raises the latch; the next frame starts a new nudge.
    const bool nudges[] = {true, true, true, false, true, true};
    float started = 0.0f;
    for (size_t i = 0; i < std::size(nudges); ++i) {
        CS::ForceOcclusion(c) = 0;
        const float turn = TurnOfFrame();
        if (i == 0 || i == 4) started = GameTime;
        EXPECT_EQ(turn != 0.0f, nudges[i]) << "frame " << i;
        EXPECT_EQ(CS::ForceOcclusion(c), nudges[i] ? 0 : 1) << "frame " << i;
        EXPECT_EQ(CS::NudgeTime(c), nudges[i] ? started : 0.0f) << "frame " << i;
    }
    World->l_NbReports = 0;
}

TEST_F(CameraFollow, aWallBehindTheCameraFacingTheHeroLowersItOrTurnsItToTheFartherSide) {
    AI_tdst_Instance *c = CamVars(), *h = Vars(hero);
    OBJ_tdst_GameObject *behind = Ball({1000.0f, 1000.0f, 1000.0f}), *side = Ball({-1000.0f, 1000.0f, 1000.0f});
    const float full = 2.0f * RealStep * CS::OrbitSpeed(c);
    struct Case {
        const char *what;
        float shift;  // at the frame's start; the range is -2..4
        float wallAt; // the side wall along the camera's first axis (1) or against it (-1); 0 none
        bool wallBehind, heroFacesCamera;
        float moveInput;
        int32_t invert;
        float shiftAfter;
        float sx; // the camera stick the check forces: the turn is OrbitStep = sx x 2 x dt x OrbitSpeed
    };
    // The nearer wall on the -x side forces sx = +1, on the +x side -1.
    const Case cases[] = {
        {"exactly the middle of the range is not above it", 1.0f, -1.0f, true, true, 1.0f, 0, 1.0f, 1.0f},
        {"the wall on the other side", 1.0f, 1.0f, true, true, 1.0f, 0, 1.0f, -1.0f},
        {"the invert option leaves the forced turn", 1.0f, -1.0f, true, true, 1.0f, 1, 1.0f, 1.0f},
        {"equally open sides", 1.0f, 0.0f, true, true, 1.0f, 0, 1.0f, 0.0f},
        {"above the middle: lowered by 0.5", 1.5f, -1.0f, true, true, 1.0f, 0, 1.0f, 0.0f},
        {"nothing behind the camera", 1.0f, -1.0f, false, true, 1.0f, 0, 1.0f, 0.0f},
        {"the hero looks the camera's way", 1.0f, -1.0f, true, false, 1.0f, 0, 1.0f, 0.0f},
        {"the hero's slot 341 is 0", 1.0f, -1.0f, true, true, 0.0f, 0, 1.0f, 0.0f},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Invert(k.invert);
        PlaceAt(behind, {1000.0f, 1000.0f, 1000.0f});
        PlaceAt(side, {-1000.0f, 1000.0f, 1000.0f});
        SlotsVantor::mf_MoveInput(h) = 0.0f;
        Face(north);
        Replace();
        ASSERT_EQ(Shift(), 1.0f);
        if (k.heroFacesCamera) Face(south);
        SlotsVantor::mf_MoveInput(h) = k.moveInput;
        if (k.wallBehind) PlaceAt(behind, Along({0.0f, 1.0f, 0.0f}, 1.6f)); // the ray backwards is 1 m long
        if (k.wallAt != 0.0f) PlaceAt(side, Along({k.wallAt, 0.0f, 0.0f}, 4.0f));
        CS::DistanceShift(c) = k.shift;
        Camera_fn_ResetRayCache(camera);
        Frame();
        EXPECT_EQ(Shift(), k.shiftAfter);
        EXPECT_NEAR(CS::OrbitStep(c), k.sx * full, 1e-5f);
        if (k.shift != k.shiftAfter) {
            EXPECT_EQ(CS::Distance(c), 8.0f + k.shiftAfter);
        }
    }
    Invert(0);
}

TEST_F(CameraFollow, theFacingCheckInAZoneOfNoRangeTurnsInsteadOfLowering) {
    AI_tdst_Instance *c = CamVars(), *z = Vars(zone), *h = Vars(hero);
    ZS::mf_RangeTop(z) = 7.0f; // entered at the middle, 2.5
    Frames(2);
    ASSERT_EQ(Shift(), 2.5f);
    ZS::mf_RangeBottom(z) = ZS::mf_RangeTop(z) = 1.0f;
    Face(south);
    SlotsVantor::mf_MoveInput(h) = 1.0f;
    Ball(Along({0.0f, 1.0f, 0.0f}, 1.6f));
    Ball(Along({-1.0f, 0.0f, 0.0f}, 4.0f));
    // The hero's stick measures the height afresh from the camera's
    // distance, 2.5 above a minimum that is also the maximum.
    Sticks(0, {0.0f, 1.0f, 0.0f}, {});
    Camera_fn_ResetRayCache(camera);
    Frame();
    EXPECT_NEAR(Shift(), 2.5f, 1e-3f) << "not lowered";
    EXPECT_NEAR(CS::OrbitStep(c), 2.0f * RealStep * CS::OrbitSpeed(c), 1e-5f) << "turned from the nearer wall";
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
