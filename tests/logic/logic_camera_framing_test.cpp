// The framing track of the zone-target view: the stick's zoom between 0.1
// and the alternative zone's field of view and its stop at the screen's
// edge, the idle count and its dead band, the framed placement at the
// alternative zone, the sight's turn to the hero as the view narrows, and
// the frames it leaves alone (a scripted path, no alternative zone).
#include <cmath>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/VectorOps.h"
#include "support/camera_scene.h"

namespace {

using CS = SlotsCamera;
using ZS = SlotsCamZone;
using V = MATH_tdst_Vector;

// Puts the framing track in the camera's track 2 and steps it 0.1 s at a time, so a rate per
// second shows up as a tenth of itself each frame. Two unregistered zones serve as the active one
// and its alternative; the tests change their words, step, and then read the camera and view 0.
class CameraFraming : public CameraScene {
protected:
    void SetUp() override {
        CameraScene::SetUp();
        RealStep = 0.1f;
        ShowView();
        active = Zone({.registered = false});
        alternative = Zone({.registered = false});
        ZS::mo_AlternativeZone(Vars(active)) = Ref(alternative);
        ZS::mf_Fov(Vars(alternative)) = 1.2f;
        AI_tdst_Instance *c = CamVars();
        CS::ActiveZone(c) = Ref(active);
        CS::FovLimit(c) = -1.0f;
        c->apst_TrackFunction[2] = Bound(Camera_C_FramingTrackKey);
        c->apst_TrackNode[2] = AI_NativePosition();
        Look({0.0f, -10.0f, 1.85f}, {0.0f, 1.0f, 0.0f});
        AI_EvalFunc_VIEWFovSet_C(0, 1.0f);
    }
    void Look(const V &at, const V &sight) {
        const V up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &at);
        AI_EvalFunc_OBJRotationSet_C(camera, &sight, &up);
        // The view is aimed last, from the placement just made: the zoom test projects the hero's
        // head right after Look, with no Step in between.
        AimView();
    }
    // A frame after the view is put where the camera stands, as the draw before it would.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Aimed again for each frame, since the frame before may have moved or turned the
            // camera.
            AimView();
            Frame();
        }
    }
    float Fov() const { return AI_EvalFunc_VIEWFovGet_C(0); }
    V Sight() const {
        V s;
        AI_EvalFunc_OBJSightGet_C(camera, &s);
        return s;
    }
    OBJ_tdst_GameObject *active = nullptr, *alternative = nullptr;
};

TEST_F(CameraFraming, theStickZoomsBetweenATenthAndTheZonesFieldOfView) {
    Sticks(0, {}, {0.0f, 1.0f, 0.0f});
    Step();
    EXPECT_NEAR(Fov(), 1.07f, 1e-4f) << "0.7 per second at full deflection";
    // 1.07 + 3 x 0.07 would be 1.28, so three frames run into the 1.2 limit.
    Step(3);
    EXPECT_NEAR(Fov(), 1.2f, 1e-5f) << "the alternative zone's field of view";
    Sticks(0, {}, {0.0f, -1.0f, 0.0f});
    Step();
    EXPECT_NEAR(Fov(), 1.13f, 1e-4f) << "narrows while the hero's head is on screen";
    // One frame of zooming in takes 0.07, and 0.12 - 0.07 = 0.05 lies under the floor.
    AI_EvalFunc_VIEWFovSet_C(0, 0.12f);
    Step();
    EXPECT_NEAR(Fov(), 0.1f, 1e-5f) << "never below 0.1";

    AI_EvalFunc_VIEWFovSet_C(0, 1.0f);
    // The camera looks 45 degrees down while the head is level with it at z 1.85, which puts the
    // head above the picture. The stick still asks to zoom in.
    Look({0.0f, -10.0f, 1.85f}, VectorOps::Unit({0.0f, 1.0f, -1.0f}));
    V head{0.0f, 0.0f, 1.85f}, screen{};
    AI_EvalFunc_VIEWPosToScreen_C(0, &head, &screen);
    ASSERT_LT(screen.y, 0.05f) << "the head beyond the screen's top edge";
    Step();
    EXPECT_EQ(Fov(), 1.0f) << "the head at the screen's edge stops the zoom in";
}

TEST_F(CameraFraming, theIdleCountRunsBelowThreeTenthsAndAStickAtThreeTenthsResetsItWithoutZooming) {
    AI_tdst_Instance *c = CamVars();
    Step(3);
    EXPECT_NEAR(CS::TargetViewTimer(c), 0.3f, 1e-5f);
    Sticks(0, {}, {0.0f, 0.3f, 0.0f});
    Step();
    EXPECT_EQ(CS::TargetViewTimer(c), 0.0f);
    EXPECT_EQ(Fov(), 1.0f) << "a change of (0.3 - 0.3) x dt";
    Sticks(0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    // No frame runs between the two calls, so an idle count of 0.1 after the next one would mean
    // the first stick was overlooked.
    Sticks(0, {0.31f, 0.0f, 0.0f}, {});
    Step();
    EXPECT_EQ(CS::TargetViewTimer(c), 0.0f) << "the first stick counts too";
}

TEST_F(CameraFraming, aFramingZoneTakesTheCameraToItsPlaceLookingAtItsTarget) {
    AI_tdst_Instance *z = Vars(alternative), *c = CamVars();
    OBJ_tdst_GameObject *statue = Ball({10.0f, 10.0f, 0.0f});
    PlaceAt(alternative, {10.0f, 0.0f, 2.0f});
    ZS::mi_FixedPoint(z) = 1;
    ZS::mo_Target(z) = Ref(statue);
    // The target at z 0 raised by 2 is (10, 10, 2), level with the camera's place (10, 0, 2), so
    // the expected sight is exactly +y.
    ZS::mv_LookAtOffset(z) = {0.0f, 0.0f, 2.0f};
    ZS::mv_OffsetTop(z) = ZS::mv_OffsetBottom(z) = {0.0f, 0.0f, 0.0f};
    Step();
    const V at = CameraModel_Position(camera);
    EXPECT_NEAR(at.x, 10.0f, 1e-4f);
    EXPECT_NEAR(at.z, 2.0f, 1e-4f);
    EXPECT_NEAR(CS::Sight(c).y, 1.0f, 1e-4f) << "towards the target raised by the look-at offset";
    EXPECT_NEAR(CS::FramingSight(c).y, 1.0f, 1e-4f);
    EXPECT_NEAR(Sight().y, 1.0f, 1e-4f);
}

TEST_F(CameraFraming, theSightTurnsFromTheFramedViewToTheHeroAsTheViewNarrows) {
    AI_tdst_Instance *c = CamVars();
    const V framed = VectorOps::Unit({1.0f, 1.0f, 0.0f});
    // From the camera at (0, -10, 1.85) to the hero's (0, 0, 1.45). The unit vector is about (0,
    // 0.999, -0.040), so only z tells it from the +y sight of the cases without a blend, and 0.04
    // is far above the 1e-3 tolerance.
    const V hero = VectorOps::Unit({0.0f, 10.0f, 1.45f - 1.85f});
    CS::FovLimit(c) = 0.5f;
    CS::FramingWideFov(c) = 1.0f;
    CS::TransitionProgress(c) = 1.0f;
    struct Case {
        float fov;
        int32_t managerState;
        V expected;
        const char *what;
    } cases[] = {
        {0.5f, 1, hero, "at FovLimit: the hero"},
        {1.0f, 1, framed, "at FramingWideFov: the framed sight"},
        {1.1f, 1, {0.0f, 1.0f, 0.0f}, "wider: no blend"},
        {0.5f, 4, {0.0f, 1.0f, 0.0f}, "a scripted path: no blend"},
    };
    for (const Case &k : cases) {
        // Set anew for each case, as the track itself writes this word when it frames a zone.
        CS::FramingSight(c) = framed;
        SlotsCAM_Manager::State(MgrVars()) = k.managerState;
        Look({0.0f, -10.0f, 1.85f}, {0.0f, 1.0f, 0.0f});
        AI_EvalFunc_VIEWFovSet_C(0, k.fov);
        Step();
        const V s = Sight();
        EXPECT_NEAR(s.x, k.expected.x, 1e-3f) << k.what;
        EXPECT_NEAR(s.y, k.expected.y, 1e-3f) << k.what;
        EXPECT_NEAR(s.z, k.expected.z, 1e-3f) << k.what;
    }
}

TEST_F(CameraFraming, withoutAnAlternativeZoneEveryFrameLeavesTheCameraAlone) {
    ZS::mo_AlternativeZone(Vars(active)) = 0;
    // A wide limit of 2.0 lies above the view's 1.0, so the limit is not what keeps the sight
    // unturned; the full stick would likewise show as 1.07 after one frame.
    CS::FramingWideFov(CamVars()) = 2.0f;
    Sticks(0, {}, {0.0f, 1.0f, 0.0f});
    for (int i = 0; i < 3; ++i) {
        Step();
        EXPECT_EQ(Fov(), 1.0f);
        EXPECT_EQ(CameraModel_Position(camera).y, -10.0f);
        EXPECT_EQ(Sight().y, 1.0f);
        EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_FramingTrackKey)) << "the track stays and starts again";
    }
}

} // namespace
