// The camera's placement procedures (the eight-direction probe, the close
// view, the blended placement) and the pad free mode.
#include <cmath>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "VantorLayout.h"
#include "ai/AIreference.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraPlacement.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/AIModel.h"
#include "support/camera_scene.h"

namespace {

using CS = SlotsCamera;
using ZS = SlotsCamZone;
using V = MATH_tdst_Vector;

constexpr float kPi = 3.14159265f;

// Puts the hero's sight along +y and the camera 8 units behind him, with one active zone. Nothing
// runs on track 2, so a test changes the camera's slots and then calls one procedure at a time.
class CameraPlacement : public CameraScene {
protected:
    void SetUp() override {
        CameraScene::SetUp();
        zone = Zone({});
        AI_tdst_Instance *c = CamVars();
        CS::ActiveZone(c) = Ref(zone);
        c->apst_TrackFunction[2] = nullptr; // the procedures are called by hand
        // Shows up in the expected values: a wall hit shortens the distance to the hit by this
        // radius as well.
        CS::CollisionRadius(c) = 0.3f;
        Look(hero, {0.0f, 1.0f, 0.0f});
        const V at{0.0f, -8.0f, 2.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &at);
        Look(camera, {0.0f, 1.0f, 0.0f});
    }
    // Turns an object with the world's z as up. The sight need not have unit length: the tests
    // pass {0.2, 1, 0}.
    static void Look(OBJ_tdst_GameObject *object, const V &sight) {
        const V up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJRotationSet_C(object, &sight, &up);
    }
    static V Sight(OBJ_tdst_GameObject *object) {
        V s{};
        AI_EvalFunc_OBJSightGet_C(object, &s);
        return s;
    }
    // Returns what the probe reports, 1 for a free direction and 0 for a blocked one. The start
    // value -1 is neither, so a result that was not written fails the test. The point found is
    // left in WorkPos and the shortening in DistanceShift.
    int32_t Probe(int32_t direction, int32_t update = 1) {
        int32_t free = -1;
        Camera_fn_ProbeDirection(camera, &free, direction, 0, update);
        return free;
    }
    // One call is one step of the placement; the result is 1 once the camera has arrived, and -1
    // would mean that nothing was written.
    int32_t Place(float speed) {
        int32_t done = -1;
        Camera_fn_PlaceForMode(camera, &done, speed);
        return done;
    }
    // Unit balls on a circle around the hero, one on each probe direction.
    void Ring(float radius) {
        // Steps of 45 degrees about the origin, where the hero must stand: with radius 3, k = 1
        // puts a ball at about (2.12, 2.12, 0.6).
        for (int k = 0; k < 8; ++k)
            Ball({radius * std::cos(float(k) * kPi / 4.0f), radius * std::sin(float(k) * kPi / 4.0f), 0.6f});
    }
    OBJ_tdst_GameObject *zone = nullptr;
};

TEST_F(CameraPlacement, aWallBehindShortensTheDistanceAndTheProbeMirrorsWithTheHeading) {
    AI_tdst_Instance *c = CamVars();
    EXPECT_EQ(Probe(0), 1);
    EXPECT_NEAR(CS::WorkPos(c).x, 0.0f, 1e-4f);
    EXPECT_NEAR(CS::WorkPos(c).y, -8.0f, 1e-4f) << "direction 0 is behind the hero";

    Ball({0.0f, -6.0f, 1.0f});
    CS::DistanceShift(c) = 0.0f;
    EXPECT_EQ(Probe(0), 1);
    // Reads back the point the probe's own ray struck, so the expectation follows the real hit and
    // not an assumed ball surface. A hit 5 units away would give a shift of 5 - 0.3 - 8 = -3.3 and
    // a work position at y = -4.7.
    V hit{};
    AI_EvalFunc_COLRayHitPointGet_C(camera, &hit);
    const float h = std::hypot(hit.x, hit.y);
    EXPECT_LT(h, 6.0f);
    EXPECT_NEAR(CS::DistanceShift(c), h - 0.3f - 8.0f, 1e-4f) << "hit - radius - 8";
    EXPECT_NEAR(CS::WorkPos(c).y, -(h - 0.3f), 1e-4f);

    // Direction 2 lies on the hero's other side when his heading angle changes sign.
    CS::DistanceShift(c) = 0.0f;
    Look(hero, {0.2f, 1.0f, 0.0f});
    Probe(2);
    const float first = CS::WorkPos(c).x;
    Look(hero, {-0.2f, 1.0f, 0.0f});
    Probe(2);
    // More than 7 of the 8 units lie along x, so direction 2 is a view from the side; the negative
    // product below then needs the two x values to have opposite signs.
    EXPECT_GT(std::fabs(first), 7.0f);
    EXPECT_LT(first * CS::WorkPos(c).x, 0.0f) << "mirrored";
}

TEST_F(CameraPlacement, aBlockedDirectionRestoresTheShiftAndAllEightBlockedGiveSlotEight) {
    AI_tdst_Instance *c = CamVars();
    Ring(3.0f);
    // Not 0, so that a shift put back can be told from one merely cleared.
    CS::DistanceShift(c) = 1.0f;
    for (int32_t d = 0; d < Camera_C_ProbeDirections; ++d) {
        EXPECT_EQ(Probe(d), 0) << "direction " << d;
        EXPECT_EQ(CS::DistanceShift(c), 1.0f) << "the old shift is back";
    }
    CS::Mode(c) = 2;
    CS::TransitionProgress(c) = 0.0f;
    Place(1.0f);
    // One past the directions 0 to 7: no direction was free, and the position comes from the zone
    // instead.
    EXPECT_EQ(CS::PlacementSlot(c), 8);
    EXPECT_NEAR(CS::WorkPos(c).y, -8.0f, 1e-4f) << "the zone trajectory toward the camera";
    EXPECT_NEAR(CS::PlacementPoint(c).x, CS::WorkPos(c).x, 1e-4f);
    EXPECT_NEAR(CS::PlacementPoint(c).y, CS::WorkPos(c).y, 1e-4f) << "the last free work position";
}

TEST_F(CameraPlacement, thePlacementReportsDoneOnlyAtExactlyOne) {
    AI_tdst_Instance *c = CamVars();
    Frame(); // a frame's time for the blend
    CS::Mode(c) = 5;
    // Start and destination differ in position, sight and field of view, so the checks can see
    // each of them arrive.
    CS::StartPos(c) = {0.0f, -8.0f, 2.0f};
    CS::PlacementPoint(c) = {4.0f, -4.0f, 3.0f};
    CS::TransitionStartSight(c) = {0.0f, 1.0f, 0.0f};
    CS::DestSight(c) = {1.0f, 0.0f, 0.0f};
    CS::StartFov(c) = 1.0f;
    CS::TargetFov(c) = 0.5f;
    CS::TransitionProgress(c) = 1.0f;
    EXPECT_EQ(Place(1.0f), 1) << "already at 1.0: placed at once";
    const V at = CameraModel_Position(camera);
    EXPECT_NEAR(at.x, 4.0f, 1e-4f);
    EXPECT_NEAR(at.z, 3.0f, 1e-4f);
    EXPECT_NEAR(Sight(camera).x, 1.0f, 1e-4f);
    EXPECT_NEAR(AI_EvalFunc_VIEWFovGet_C(0), 0.5f, 1e-5f);

    CS::TransitionProgress(c) = 0.0f;
    int calls = 0;
    // Done must agree with the progress after every call, not just at the end. The limit of 50
    // calls keeps a blend that does not finish from hanging the test.
    for (int32_t done = 0; !done && calls < 50; ++calls) {
        done = Place(1.0f);
        EXPECT_EQ(done, CS::TransitionProgress(c) == 1.0f ? 1 : 0);
    }
    EXPECT_GT(calls, 1) << "a blend over several calls";
    EXPECT_EQ(CS::TransitionProgress(c), 1.0f);

    CS::TransitionProgress(c) = 0.0f;
    const V start = CS::StartPos(c);
    // The camera still stands at the destination of the last blend, so it is put back to the start
    // before the wall goes in.
    AI_EvalFunc_OBJPosSet_C(camera, &start);
    // The midpoint of the way from (0, -8, 2) to (4, -4, 3), so the ball sits squarely across the
    // glide.
    Ball({2.0f, -6.0f, 2.5f});
    EXPECT_EQ(Place(1.0f), 1) << "a wall before the destination ends the glide at once";
}

TEST_F(CameraPlacement, theCloseViewPullsBackByTheHerosState) {
    AI_tdst_Instance *c = CamVars(), *h = Vars(hero);
    CS::ReferencePos(c) = {0.0f, 0.0f, 0.0f};
    struct Case {
        int32_t state;
        bool wall;
        float y;
    };
    // The hero looks along +y, so a negative y is a pull back. States 1091 and 1092 pull back
    // without a wall, and 1093 keeps its -0.25 before one; in state 0 the wall alone decides
    // between 0 and -0.75.
    const Case cases[] = {{1091, false, -0.5f}, {1092, false, -0.25f}, {1093, true, -0.25f}, {0, false, 0.0f},
                          {0, true, -0.75f}};
    OBJ_tdst_GameObject *wall = nullptr;
    for (const Case &k : cases) {
        SlotsVantor::mi_BhvId(h) = k.state;
        // Just one ball is made and then moved: the third case creates it, the fourth sends it far
        // off and the fifth brings it back. A new ball for each case would leave the old one
        // standing in the way.
        if (k.wall && !wall) wall = Ball({0.0f, 1.3f, 1.5f});
        if (!k.wall && wall) PlaceAt(wall, {50.0f, 50.0f, 50.0f});
        if (k.wall && wall) PlaceAt(wall, {0.0f, 1.3f, 1.5f});
        int32_t out = -1;
        Camera_fn_PrepareCloseView(camera, &out);
        EXPECT_EQ(out, 1);
        EXPECT_NEAR(CS::PlacementPoint(c).y, k.y, 1e-4f) << "state " << k.state << (k.wall ? " before a wall" : "");
        EXPECT_NEAR(CS::PlacementPoint(c).z, 1.5f, 1e-4f);
    }
    CS::ActiveZone(c) = 0;
    int32_t out = -1;
    Camera_fn_PrepareCloseView(camera, &out);
    EXPECT_EQ(out, 0) << "no active zone";
}

// Calls the pad free mode directly, on the placement fixture's scene.
class CameraFreeMode : public CameraPlacement {
protected:
    // Equal masks mean buttons that are held, and a bit in now alone means one just pressed. The
    // track function takes no argument, so the scope has to make the camera the current object for
    // the length of the call. The function must report itself done on each call.
    void Run(uint32_t now = 0, uint32_t before = 0) {
        Buttons(0, now, before);
        ContextScope scope(camera);
        EXPECT_EQ(Camera_PadFreeModeTrack(), AIModel_C_TrackDone);
    }
    // Angle in the ground plane from +x, so a sight along +y reads as half of pi, which the tests
    // take off.
    static float Heading(const V &s) { return std::atan2(s.y, s.x); }
};

TEST_F(CameraFreeMode, theSticksTurnByTheResponseOnBothSidesOfTheDeadZone) {
    AI_tdst_Instance *c = CamVars();
    const float r = CS::SpeedFactor(c) * CS::OrbitSpeed(c);
    float turned[2];
    for (int i = 0; i < 2; ++i) {
        // Each pass starts from the same sight, otherwise the second turn would only undo the
        // first.
        Look(camera, {0.0f, 1.0f, 0.0f});
        Sticks(0, {i == 0 ? 0.5f : -0.5f, 0.0f, 0.0f}, {});
        Run();
        turned[i] = Heading(Sight(camera)) - kPi / 2.0f;
    }
    // A deflection of 0.5 counts as 0.2 and one of 0.29 as nothing, which agrees with 0.3 being
    // taken off the deflection. The turn is an amount per call, with no frame time in it.
    EXPECT_NEAR(std::fabs(turned[0]), r * 0.2f, 1e-4f);
    EXPECT_NEAR(turned[1], -turned[0], 1e-5f) << "-0.5 turns as far as +0.5, the other way";
    Look(camera, {0.0f, 1.0f, 0.0f});
    Sticks(0, {0.29f, 0.0f, 0.0f}, {});
    Run();
    EXPECT_NEAR(Heading(Sight(camera)), kPi / 2.0f, 1e-6f) << "inside the dead zone";
}

TEST_F(CameraFreeMode, buttonsOneAndSevenAndTheScriptedPath) {
    // Both sticks are fully over while button 1 goes down, so any stick movement added to the
    // reset would spoil the exact position below.
    Sticks(0, {1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f});
    PlaceHero({1.0f, 2.0f, 0.0f});
    Run(1u << 1);
    const V at = CameraModel_Position(camera);
    // The reset puts the camera at the actor plus (6, 3, 4.5): from (1, 2, 0) that is (7, 5, 4.5).
    // The sight runs back along that offset, so its x is -6 / sqrt(65.25), about -0.743.
    EXPECT_NEAR(at.x, 7.0f, 1e-4f);
    EXPECT_NEAR(at.y, 5.0f, 1e-4f);
    EXPECT_NEAR(at.z, 4.5f, 1e-4f) << "only the reset beside the actor";
    const V sight = Sight(camera);
    EXPECT_NEAR(sight.x, -6.0f / std::sqrt(36.0f + 9.0f + 20.25f), 1e-4f) << "looking at the actor";

    Sticks(0, {}, {});
    const uint32_t held = (1u << 7) | (1u << 4) | (1u << 5) | (1u << 12) | (1u << 14);
    Run(held, held);
    const V still = CameraModel_Position(camera);
    EXPECT_NEAR(still.z, 4.5f, 1e-5f) << "with button 7 held the buttons do nothing";
    EXPECT_NEAR(Sight(camera).x, sight.x, 1e-5f);
    // The same button 12 without button 7 does lift the camera, so it was button 7 that held it
    // still before.
    Run(1u << 12, 1u << 12);
    EXPECT_GT(CameraModel_Position(camera).z, 4.5f) << "button 12 lifts";

    SlotsCAM_Manager::State(MgrVars()) = 4;
    const V before = CameraModel_Position(camera);
    Run(1u << 1);
    EXPECT_NEAR(CameraModel_Position(camera).x, before.x, 1e-6f) << "manager state 4: nothing";
}

} // namespace
