// The state-2 orbit around the followed actor and the recentre view's
// look-around.
#include <cmath>

#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "VantorLayout.h"
#include "ai/AIreference.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/world_change.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/camera_scene.h"

namespace {

using CS = SlotsCamera;
using ZS = SlotsCamZone;
using V = MATH_tdst_Vector;

// Runs the state-2 track function on track 2, with the camera placed 5 units from the origin and 2
// up, so each Frame() advances the orbit by one step.
class CameraOrbit : public CameraScene {
protected:
    void SetUp() override {
        CameraScene::SetUp();
        AI_tdst_Instance *c = CamVars();
        c->apst_TrackFunction[2] = Bound(Camera_C_State2TrackKey);
        // Raised before the first frame so that the orbit takes its entry without a zone; that
        // entry consumes the flag, which reads 0 one frame later.
        CS::mi_NoZoneFlag(c) = 1;
        const V at{0.0f, -5.0f, 2.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &at);
    }
    // Horizontal distance only, so the camera's height does not disturb it. It comes out as 8 plus
    // DistanceShift: -5 gives 3, 2 gives 10 and -7.5 gives 0.5.
    float Distance() const {
        const V c = CameraModel_Position(camera), h = CameraModel_Position(hero);
        return std::hypot(c.x - h.x, c.y - h.y);
    }
};

TEST_F(CameraOrbit, enteringWithoutAZoneStartsCloseAndHalfwayUp) {
    Frame();
    EXPECT_EQ(CS::DistanceShift(CamVars()), -5.0f);
    EXPECT_NEAR(Distance(), 3.0f, 1e-4f);
    EXPECT_NEAR(CameraModel_Position(camera).z, (1.5f + 3.0f) / 2.0f, 1e-4f) << "(P z + 3) / 2, P 1.5 above the hero";
    EXPECT_EQ(CS::mi_NoZoneFlag(CamVars()), 0);
}

TEST_F(CameraOrbit, theVerticalStickClampsTheDistanceAndHeroModeOneBlocksIt) {
    AI_tdst_Instance *c = CamVars();
    Frame();
    Sticks(0, {}, {0.0f, 1.0f, 0.0f});
    // Forty frames are more than the shift needs to run into its bound, so the exact compare below
    // sees the clamp and not a value on its way.
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(CS::DistanceShift(c), 2.0f);
    EXPECT_NEAR(Distance(), 10.0f, 1e-3f);
    Sticks(0, {}, {0.0f, -1.0f, 0.0f});
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(CS::DistanceShift(c), -7.5f);
    EXPECT_NEAR(Distance(), 0.5f, 1e-3f);

    BindModel(Camera_C_HeroModelKey, Vars(hero)->pst_Model);
    ++ENG_gul_ReferenceGeneration;
    // The shift stands at its lower bound and the stick now pushes it up, so an unchanged -7.5
    // shows the hero's mode at work and not the clamp.
    SlotsVantor::mi_BhvClass(Vars(hero)) = 1;
    Sticks(0, {}, {0.0f, 1.0f, 0.0f});
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(CS::DistanceShift(c), -7.5f) << "the hero's mode 1 holds the distance";
}

TEST_F(CameraOrbit, theHorizontalStickTurnsAndAZoneHandsOverToTheDispatcher) {
    AI_tdst_Instance *c = CamVars();
    Frame();
    Sticks(0, {}, {1.0f, 0.0f, 0.0f});
    const V before = CameraModel_Position(camera);
    Frame();
    const V after = CameraModel_Position(camera);
    // The remainder folds the difference into half a turn either way, so a step across the atan2
    // seam does not read as nearly a full turn. Both angles are taken about the world origin,
    // which is right only while the hero stands there.
    const float turned = std::remainder(std::atan2(after.y, after.x) - std::atan2(before.y, before.x), 6.2831853f);
    EXPECT_NEAR(std::fabs(turned), 2.0f * CS::OrbitSpeed(c) * RealStep, 1e-3f);
    // A value other than 0, so that the 0 expected below shows that the handover wrote it.
    CS::ViewMode(c) = 3;
    OBJ_tdst_GameObject *zone = Zone({});
    Frame(); // the manager offers the zone to the slots; the orbit hands over to the dispatcher on track 3
    EXPECT_EQ(CS::ViewMode(c), 0);
    EXPECT_EQ(CS::ActiveZone(c), Ref(zone)) << "the dispatcher took the zone";
    EXPECT_EQ(TrackOf(camera, 3), nullptr) << "and left track 3";
}

class RecentreView : public CameraScene {
protected:
    void SetUp() override {
        CameraScene::SetUp();
        AI_tdst_Instance *c = CamVars();
        c->apst_TrackFunction[2] = Bound(Camera_C_RecentreViewTrackKey);
        CS::ViewMode(c) = 1;
        const V at{0.0f, -5.0f, 2.0f}, north{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &at);
        AI_EvalFunc_OBJRotationSet_C(camera, &north, &up);
    }
    // Angle of the sight above the horizontal in radians, negative when looking down; the heading
    // has no influence on it.
    float Pitch() const {
        V s{};
        AI_EvalFunc_OBJSightGet_C(camera, &s);
        return std::atan2(s.z, std::hypot(s.x, s.y));
    }
};

TEST_F(RecentreView, aMoveOfPointTwoEndsItExceptInStateTenNinetyTwo) {
    AI_tdst_Instance *c = CamVars();
    SlotsVantor::mi_BhvId(Vars(hero)) = 1092;
    // The offset of 0.2 lies under the 0.25 that state 1092 asks for. The second frame ends the
    // view without a further move, so the same 0.2 is enough once the state is 0.
    PlaceHero({0.2f, 0.0f, 0.0f});
    Frame();
    EXPECT_EQ(CS::ViewMode(c), 1) << "state 1092 needs 0.25";
    SlotsVantor::mi_BhvId(Vars(hero)) = 0;
    SlotsVantor::mi_BhvClass(Vars(hero)) = 3; // standing: the turn also resumes movement (no move item, -2)
    SlotsVantor::i_MoveItem(Vars(hero)) = 5;
    Frame();
    EXPECT_EQ(CS::ViewMode(c), 0);
    EXPECT_EQ(CS::Mode(c), 3);
    EXPECT_EQ(CS::ModeChanged(c), 1);
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_BehaviourModeTrackKey));
    EXPECT_EQ(SlotsVantor::i_MoveItem(Vars(hero)), -2) << "the hero turns to the camera's sight";
}

TEST_F(RecentreView, lookingDownStopsAtTheZonesLowestPitch) {
    Sticks(0, {}, {0.0f, 1.0f, 0.0f}); // the stick's y negated: down
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_NEAR(Pitch(), 0.0f, 1e-5f) << "without a zone the pitch never changes";

    OBJ_tdst_GameObject *zone = Zone({});
    ZS::mf_LookPitchMin(Vars(zone)) = -30.0f;
    ZS::mf_LookPitchMax(Vars(zone)) = 30.0f;
    CS::ActiveZone(CamVars()) = Ref(zone);
    // Starts at the level pitch of the fixture; each frame may then only lower the pitch or hold
    // it.
    float last = 0.0f;
    for (int i = 0; i < 30; ++i) {
        Frame();
        EXPECT_LE(Pitch(), last + 1e-6f);
        last = Pitch();
    }
    // The zone's limits are in degrees and Pitch() is in radians, hence the factor: -30 is about
    // -0.524 and -45 about -0.785. The pitch comes to rest between the two.
    EXPECT_LT(last, -30.0f * 0.017453f) << "the last step passes the limit";
    EXPECT_GT(last, -45.0f * 0.017453f);
    Frame();
    EXPECT_NEAR(Pitch(), last, 1e-6f) << "and then it stops";
}

} // namespace
