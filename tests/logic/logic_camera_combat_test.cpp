// The combat track of the main camera: its distance and stick, the blocked
// view's hand-over, its exits, and the zone and wall checks.
#include <algorithm>
#include <cmath>

#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "CombatMgrLayout.h"
#include "VantorLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraCombat.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/camera_scene.h"

namespace {

using CS = SlotsCamera;
using ZS = SlotsCamZone;
using HS = SlotsVantor;
using V = MATH_tdst_Vector;

// The hero fighting at the origin with two enemies listed as targets, the
// camera 10.0 behind him on -y on the combat track, its distance asked anew.
class CombatTrack : public CameraScene {
protected:
    // Builds a fight that a single Frame can run: the camera on its track, the hero armed and two
    // targets ahead of him. The camera's stored sight and work position have to agree with the
    // placed object, or the first frame would start from somewhere else.
    void SetUp() override {
        CameraScene::SetUp();
        AI_tdst_Instance *c = CamVars();
        c->apst_TrackFunction[2] = Bound(Camera_C_CombatTrackKey);
        const V at{0.0f, -10.0f, 2.0f}, sight{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &at);
        AI_EvalFunc_OBJRotationSet_C(camera, &sight, &up);
        CS::Sight(c) = sight;
        CS::WorkPos(c) = {0.0f, -10.0f, 0.0f};
        CS::ZoneEntry(c) = 0;
        // This request makes the first frame choose the distance again. Tests that set a distance
        // or shift of their own therefore run one Frame first, so the request is spent before they
        // write their values.
        CS::CombatParamsChanged(c) = 1;
        CS::mv_CombatOffset(c) = {};
        HS::mb_WeaponDrawn(Vars(hero)) = 1;
        // The two enemies stand as mirror images, 2.0 to each side and 3.0 ahead. Having two of
        // them keeps the single-target rule from turning the camera during tests of other things.
        CS::Targets(c, 0) = Ref(Enemy({-2.0f, 3.0f, 0.0f}));
        CS::Targets(c, 1) = Ref(Enemy({2.0f, 3.0f, 0.0f}));
        CS::TargetCount(c) = 2;
    }
    bool OnCombatTrack() const { return TrackOf(camera, 2) == Bound(Camera_C_CombatTrackKey); }
    // Distance from the origin with the height ignored. It equals the distance to the hero because
    // he stands there in these tests.
    float Horizontal(const V &p) const { return std::hypot(p.x, p.y); }
};

TEST_F(CombatTrack, enteringWithTheDefaultRangeTakesTheMiddleDistance) {
    AI_tdst_Instance *c = CamVars();
    Frame();
    EXPECT_EQ(CS::DistanceShift(c), 0.0f) << "(-4.0 + 4.0) / 2";
    EXPECT_EQ(CS::Distance(c), 8.0f);
    // The destination is already at 8.0 after one frame, although the camera started 10.0 away.
    EXPECT_NEAR(Horizontal(CS::TargetPos(c)), 8.0f, 1e-4f);
    EXPECT_EQ(CS::CombatParamsChanged(c), 0);
    EXPECT_EQ(CS::CombatCameraActive(c), 1);
    EXPECT_TRUE(OnCombatTrack());
}

TEST_F(CombatTrack, aCameraStraightAboveTheHeroKeepsItsWorkPosition) {
    AI_tdst_Instance *c = CamVars();
    const V above{0.0f, 0.0f, 10.0f};
    AI_EvalFunc_OBJPosSet_C(camera, &above);
    // The camera has no horizontal offset from the hero, so the direction has to come from this
    // earlier point. Its length of 5.0 is stretched to 8.0, giving about (4.8, -6.4) with the
    // ratio unchanged.
    CS::WorkPos(c) = {3.0f, -4.0f, 0.0f};
    Frame();
    const V w = CS::WorkPos(c);
    EXPECT_NEAR(w.x / w.y, 3.0f / -4.0f, 1e-5f) << "no horizontal direction to take: the previous side stays";
    EXPECT_NEAR(std::hypot(w.x, w.y), 8.0f, 1e-4f);
    const V at = CameraModel_Position(camera), sight = CS::Sight(c);
    // Normalising a horizontal offset of zero length would divide by zero, and the result would
    // show up here as NaN.
    EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.z) || std::isnan(sight.x) || std::isnan(sight.z));
}

TEST_F(CombatTrack, theStickZoomsBetweenTheRangesEndsAndCountsFromThreeTenths) {
    AI_tdst_Instance *c = CamVars();
    Frame();
    Sticks(0, {}, {0.0f, 1.0f, 0.0f});
    // Forty frames are more than the zoom needs, so the later ones also show that it stays at the
    // end of its range.
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_NEAR(CS::DistanceShift(c), 3.8f, 1e-5f) << "zooming out stops 0.2 short of the top";
    EXPECT_NEAR(CS::Distance(c), 11.8f, 1e-4f);
    EXPECT_NEAR(Horizontal(CS::WorkPos(c)), 11.8f, 1e-3f);
    Sticks(0, {}, {0.0f, -1.0f, 0.0f});
    for (int i = 0; i < 40; ++i) Frame();
    // The two ends differ: the near end is reached exactly at -4.0, while zooming out stops at 3.8
    // instead of 4.0.
    EXPECT_EQ(CS::DistanceShift(c), -4.0f);
    EXPECT_NEAR(CS::Distance(c), 4.0f, 1e-4f);

    // The zooming above counted as input. Clearing the flag and moving the clock past the
    // seven-second hold keeps that old input from affecting the next checks.
    CS::ManualOrbit(c) = 0;
    GameTime += 10.0f; // long after the last input
    // Together the two axes have a length of about 0.41, above the threshold, yet the input does
    // not count. The dead zone is therefore applied to each axis by itself.
    Sticks(0, {}, {0.29f, -0.29f, 0.0f});
    Frame();
    EXPECT_EQ(CS::ManualOrbit(c), 0) << "0.29 is inside the dead zone";
    Sticks(0, {}, {0.3f, 0.0f, 0.0f});
    Frame();
    EXPECT_EQ(CS::ManualOrbit(c), 1) << "0.3 counts";
}

TEST_F(CombatTrack, zoomAndOrbitKeepTheirRealSpeedInSlowMotion) {
    AI_tdst_Instance *c = CamVars();
    Frame();
    // Runs one frame with the stick pushed on both axes and returns the change of shift and the
    // turn about the hero. The remainder keeps a turn across the half-circle border small.
    auto step = [&] {
        const float shift = CS::DistanceShift(c);
        const V before = CS::WorkPos(c);
        Sticks(0, {}, {1.0f, 0.5f, 0.0f});
        Frame();
        const V after = CS::WorkPos(c);
        return std::pair{CS::DistanceShift(c) - shift,
                         std::remainder(std::atan2(after.y, after.x) - std::atan2(before.y, before.x), 6.2831853f)};
    };
    const auto [zoom, turn] = step();
    // The stick's 0.5 loses the dead zone of 0.3, and the remaining 0.2 is scaled by the 0.7 left
    // above it, giving about 0.286. At 5.0 a second that is a zoom of about 1.43 a second.
    EXPECT_NEAR(zoom, RealStep * 5.0f * (0.2f / 0.7f), 1e-5f);
    // The other axis is at full deflection, where the scaling gives (1.0 - 0.3) / 0.7 = 1, so the
    // orbit speed enters with just its factor of 2.0.
    EXPECT_NEAR(std::fabs(turn), RealStep * CS::OrbitSpeed(c) * 2.0f, 1e-4f);
    // With game time at a quarter, a step based on it would give a quarter of the zoom and turn.
    // Equal results show that real time is used.
    AI_EvalFunc_TIMEFactorSet_C(0.25f);
    const auto [slowZoom, slowTurn] = step();
    EXPECT_NEAR(slowZoom, zoom, 1e-5f);
    EXPECT_NEAR(slowTurn, turn, 1e-4f);
}

TEST_F(CombatTrack, theManualOrbitEndsSevenSecondsAfterTheLastInput) {
    AI_tdst_Instance *c = CamVars();
    Frame();
    Sticks(0, {}, {1.0f, 0.0f, 0.0f});
    Frame();
    // The time is taken after the frame that saw the stick, since that frame is the last input the
    // hold counts from.
    const float last = GameTime;
    Sticks(0, {}, {});
    while (CS::ManualOrbit(c) && GameTime < last + 10.0f) Frame();
    EXPECT_GT(GameTime - last, 7.0f);
    // The flag is tested once a frame, so it may drop up to one step after the seven seconds. The
    // loop's limit of ten seconds keeps a flag that stays set from hanging the test.
    EXPECT_LT(GameTime - last, 7.0f + RealStep + 1e-3f);
}

TEST_F(CombatTrack, aViewBlockedForThreeQuartersOfASecondHandsOverUnlessTheStickIsHeld) {
    AI_tdst_Instance *c = CamVars();
    Frame();
    Ball({0.0f, -2.0f, 1.0f}); // between the hero's chest and the camera at any zoom
    Sticks(0, {}, {0.0f, 0.5f, 0.0f}); // zooming out keeps the camera behind the ball
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(OnCombatTrack()) << "a held stick never hands over";
    // The block is timed even while the stick is held; the stick just keeps the hand-over from
    // happening.
    EXPECT_NE(CS::BlockedSince(c), 0.0f);

    Sticks(0, {}, {});
    // Zero means that no block is being timed. Clearing it makes the wait start anew now that the
    // stick is released, and the loop below stops at the frame that records the new start.
    CS::BlockedSince(c) = 0.0f;
    while (CS::BlockedSince(c) == 0.0f && GameTime < 100.0f) Frame();
    const float since = CS::BlockedSince(c);
    // A field of view set just before the hand-over lets the later check show that the camera
    // stores the view's current value.
    AI_EvalFunc_VIEWFovSet_C(0, 1.1f);
    while (OnCombatTrack() && GameTime < since + 2.0f) Frame();
    EXPECT_GT(GameTime - since, 0.75f);
    // The hand-over comes in the first frame past 0.75 seconds, so it can be late by one step at
    // most.
    EXPECT_LT(GameTime - since, 0.75f + RealStep + 1e-3f);
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_BehaviourModeTrackKey));
    EXPECT_EQ(CS::Mode(c), 6);
    EXPECT_EQ(CS::ModeChanged(c), 1) << "the mode track waits for a zone to start";
    EXPECT_FLOAT_EQ(CS::InsertFov(c), 1.1f);
    EXPECT_GT(Horizontal(CS::ReturnPos(c)), 1.0f) << "the return placement was made";
    EXPECT_NEAR(Vec3_Length(&CS::ReturnSight(c)), 1.0f, 1e-4f);
}

TEST_F(CombatTrack, theExitsFollowTheHeroTheTargetsAndTheZone) {
    AI_tdst_Instance *c = CamVars(), *h = Vars(hero);
    Frame();
    // Hero mode 20 ends a running insert and gives the slow motion back.
    CS::InsertKind(c) = 1;
    HS::mi_BhvId(h) = 1143;
    fn_SetCameraTimeScale(camera, 0.25f, 0);
    // The test cannot go on unless the camera holds the slow motion, since the later check for 0
    // would pass without anything having been given back.
    ASSERT_EQ(SlotsCombatMgr::mi_OwnerFlag(Vars(combat)), 1);
    HS::f_TimePowerValue3320(Vars(hero)) = 0.5f; // the hero's blend word: only his reset writes it
    HS::mi_BhvClass(h) = 20;
    // Both flags are set to 1 beforehand, so the zeros checked after the frame show that the exit
    // cleared them.
    CS::InsertRefused(c) = 1;
    CS::ManualOrbit(c) = 1;
    Frame();
    EXPECT_FALSE(OnCombatTrack());
    EXPECT_EQ(SlotsCombatMgr::mi_OwnerFlag(Vars(combat)), 0) << "the camera gives the slow motion back";
    EXPECT_EQ(HS::f_TimePowerValue3320(Vars(hero)), 1.0f) << "the hero restores the factor";
    EXPECT_EQ(CS::AppliedCameraState(c), 1) << "the camera state is applied again";
    EXPECT_EQ(CS::InsertRefused(c), 0);
    EXPECT_EQ(CS::InsertKind(c), 1) << "the insert's kind stays";
    EXPECT_EQ(CS::ManualOrbit(c), 0);

    // With an insert running, losing the targets does not end the track.
    HS::mi_BhvClass(h) = 0;
    // The exit replaced the track in slot 2, so it has to be bound again by hand before the next
    // case.
    c->apst_TrackFunction[2] = Bound(Camera_C_CombatTrackKey);
    CS::InsertKind(c) = 3;
    HS::mi_BhvId(h) = 1601;
    CS::InsertPos(c) = {3.0f, -3.0f, 2.0f};
    CS::InsertSight(c) = {0.0f, 1.0f, 0.0f};
    // The targets are removed while the insert still runs. The next frame has to keep the track,
    // and the same frame without an insert has to leave it.
    CS::TargetCount(c) = 0;
    Frame();
    EXPECT_TRUE(OnCombatTrack());
    const V at = CameraModel_Position(camera);
    // The comparison is exact because a held shot puts the camera at the insert's own position,
    // without gliding or correction.
    EXPECT_EQ(at.x, 3.0f) << "the shot is held";
    CS::InsertKind(c) = 0;
    Frame();
    EXPECT_FALSE(OnCombatTrack()) << "without an insert, no targets end it";

    // An active zone of camera mode 2 leaves through the zone-transition track.
    c->apst_TrackFunction[2] = Bound(Camera_C_CombatTrackKey);
    // With targets present again and no insert running, the zone is the one remaining reason to
    // leave the track.
    CS::TargetCount(c) = 2;
    ZoneSpec spec;
    spec.type = 2;
    CS::ActiveZone(c) = Ref(Zone(spec));
    Frame();
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_ZoneTransitionTrackKey));
}

TEST_F(CombatTrack, reenteringAFightEndsAStaleInsertIntoTheReturnFlight) {
    AI_tdst_Instance *c = CamVars(), *h = Vars(hero);
    Frame();
    CS::InsertKind(c) = 1; // an insert running when the hero left the fight
    HS::mi_BhvId(h) = 1143;
    HS::mi_BhvClass(h) = 20;
    Frame();
    ASSERT_FALSE(OnCombatTrack());
    // Leaving the fight does not clear the insert's kind. This leftover is what the second half of
    // the test enters the track with.
    EXPECT_EQ(CS::InsertKind(c), 1);
    HS::mi_BhvClass(h) = 0;
    HS::mi_BhvId(h) = 0;
    c->apst_TrackFunction[2] = Bound(Camera_C_CombatTrackKey);
    // The hero no longer has the state that belonged to the insert, so this one frame both clears
    // the kind and passes control to the behaviour-mode track.
    Frame();
    EXPECT_EQ(CS::InsertKind(c), 0);
    EXPECT_EQ(CS::Mode(c), 6) << "the stale insert ends at once";
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_BehaviourModeTrackKey));
}

TEST_F(CombatTrack, theLookAtHeightHoldsWhileTheHeroWallsOrGrabs) {
    AI_tdst_Instance *c = CamVars(), *h = Vars(hero);
    Frame();
    // 1600 and 2204 lie just outside the two held ranges, so the list checks their borders as well
    // as their members.
    for (int32_t state : {1042, 1601, 1602, 1603, 2201, 2202, 2203, 1600, 2204, 0}) {
        HS::mi_BhvId(h) = state;
        CS::InsertClock(c) = 0.0f;
        // The point starts away from the hero on all axes. In a held state the height stays at
        // 5.0, while x still returns to the hero's 0, so the hold concerns the height alone.
        CS::LookAtPoint(c) = {9.0f, 9.0f, 5.0f};
        Frame();
        const bool held = state == 1042 || (state >= 1601 && state <= 1603) || (state >= 2201 && state <= 2203);
        EXPECT_EQ(CS::LookAtPoint(c).z, held ? 5.0f : 0.0f) << "hero state " << state;
        EXPECT_EQ(CS::LookAtPoint(c).x, 0.0f);
    }
}

TEST_F(CombatTrack, tooCloseTheCameraTakesItsRealDistanceOrBacksOff) {
    AI_tdst_Instance *c = CamVars();
    Frame();
    // Puts the camera 3.0 from the hero with matching values, 8.0 - 5.0 = 3.0, which is nearer
    // than the range's end at 4.0. The rays are renewed because the camera has jumped and a ball
    // may have been added. The sticks have to be set before the call, since it runs the frame
    // itself.
    auto closeUp = [&] {
        const V at{0.0f, -3.0f, 2.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &at);
        CS::WorkPos(c) = {0.0f, -3.0f, 0.0f};
        CS::DistanceShift(c) = -5.0f;
        CS::Distance(c) = 3.0f;
        Camera_fn_ResetRayCache(camera);
        Frame();
    };
    Sticks(0, {0.0f, 0.5f, 0.0f}, {});
    closeUp();
    // The camera is 3.0 back and 2.0 up, so its real distance is the root of 13, about 3.61, and
    // the shift becomes about -4.39. The stored 3.0 left out the height.
    EXPECT_NEAR(CS::Distance(c), std::sqrt(9.0f + 4.0f), 1e-4f) << "moving: the real 3-D distance";
    EXPECT_NEAR(CS::DistanceShift(c), std::sqrt(13.0f) - 8.0f, 1e-4f);
    Sticks(0, {}, {});
    closeUp();
    EXPECT_NEAR(CS::Distance(c), 3.15f, 1e-5f) << "idle with room behind: back by 0.15";
    EXPECT_NEAR(CS::DistanceShift(c), 3.15f - 8.0f, 1e-5f);
    Ball({0.0f, -4.0f, 2.0f}); // right behind the camera
    closeUp();
    // With the ball behind it the camera can neither back off nor, with the hero idle, take its
    // real distance, so both values stay as they were.
    EXPECT_EQ(CS::Distance(c), 3.0f);
    EXPECT_EQ(CS::DistanceShift(c), -5.0f);
}

// One target behind the camera lies outside the single-target band: the
// framing turns the work point round the hero a tenth of a radian a frame,
// faster than the camera glides to it. The camera keeps to its circle.
TEST_F(CombatTrack, theFramingTurnsTheCameraRoundTheHeroNotThroughHim) {
    AI_tdst_Instance *c = CamVars();
    CS::Targets(c, 0) = Ref(Enemy({0.0f, -12.0f, 0.0f}));
    CS::Targets(c, 1) = 0;
    CS::TargetCount(c) = 1;
    // The nearest distance starts far too large, so the first frame on the circle replaces it.
    float nearest = 1e9f, first = 0.0f, bearing = 0.0f;
    bool onCircle = false;
    for (int f = 0; f < 40; ++f) {
        Frame();
        const V at = CameraModel_Position(camera);
        // The camera starts 10.0 away and needs some frames to reach 8.0. Measuring begins at the
        // frame where it arrives, and its bearing there is the start of the turn.
        if (!onCircle && std::fabs(Horizontal(at) - 8.0f) < 1e-3f) onCircle = true, first = std::atan2(at.y, at.x);
        if (!onCircle) continue;
        nearest = std::min(nearest, Horizontal(at));
        bearing = std::atan2(at.y, at.x);
    }
    ASSERT_TRUE(onCircle) << "the camera reached its distance";
    // A positive value is a counter-clockwise turn. The remainder lies within half a circle, so a
    // turn of more than that would read as negative.
    EXPECT_GT(std::remainder(bearing - first, 6.2831853f), 1.5f) << "turned well round the hero";
    // Cutting straight across a quarter of the circle would bring the camera to 8.0 * cos(45
    // degrees), about 5.66, from the hero. The limit therefore catches a glide along the chord.
    EXPECT_GT(nearest, 8.0f - 1e-3f) << "never nearer the hero than its distance";
}

TEST_F(CombatTrack, aHigherZoneWithCombatParametersTakesOverDuringTheFight) {
    AI_tdst_Instance *c = CamVars();
    ZoneSpec low, high;
    low.priority = 1;
    high.priority = 5;
    OBJ_tdst_GameObject *a = Zone(low), *b = Zone(high);
    CS::ActiveZone(c) = Ref(a);
    CS::ZoneSlots(c, 0) = Ref(b);
    // Zone b has the higher priority, 5 against 1, and waits in a slot, yet it is refused. Setting
    // its combat parameters below is the one change before the second call.
    Camera_fn_CheckZoneChange(camera);
    EXPECT_EQ(CS::ActiveZone(c), Ref(a)) << "a zone without its own combat parameters is not taken";
    ZS::mi_HasCombatParams(Vars(b)) = 1;
    Camera_fn_CheckZoneChange(camera);
    EXPECT_EQ(CS::ActiveZone(c), Ref(b));
    EXPECT_EQ(CS::PreviousZone(c), Ref(a));
    EXPECT_EQ(CS::ZoneChanged(c), 1);
    // A zone that becomes active gives up its waiting slot, so the same zone is not held in both
    // places.
    EXPECT_EQ(CS::ZoneSlots(c, 0), 0u) << "the new zone leaves the slots";
}

TEST_F(CombatTrack, eachWallRaySetsItsOwnFlag) {
    AI_tdst_Instance *c = CamVars();
    struct Case {
        V direction;
        int32_t posX, negY, negX, posY;
    } cases[] = {{{1, 0, 0}, 1, 0, 0, 0}, {{0, -1, 0}, 0, 1, 0, 0}, {{-1, 0, 0}, 0, 0, 1, 0}, {{0, 1, 0}, 0, 0, 0, 1}};
    for (const Case &k : cases) {
        OBJ_tdst_GameObject *wall = Wall(k.direction);
        // The rays of the previous case would otherwise still report its wall.
        Camera_fn_ResetRayCache(camera);
        Camera_fn_ProbeWalls(camera);
        EXPECT_EQ(CS::WallPosX(c), k.posX);
        EXPECT_EQ(CS::WallNegY(c), k.negY);
        EXPECT_EQ(CS::WallNegX(c), k.negX);
        EXPECT_EQ(CS::WallPosY(c), k.posY);
        // The wall is moved far away after its case, so the next one finds a single wall near the
        // hero and each flag can be checked by itself.
        PlaceAt(wall, {100.0f, 100.0f, 100.0f});
    }
}

} // namespace
