// The camera's cinematic procedures: the placed view of a zone or a path
// (mode 10), the end view (mode 11), the placement behind the hero after a
// path, the busy and kind-8 tests and the engine camera parameter.
#include <cmath>

#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "ScriptedPathLayout.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIworld_builtins.h"
#include "engine/WORld/WORstruct.h"
#include "graphics/display.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraCinematic.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/AIModel.h"
#include "support/camera_scene.h"

namespace camera_cinematic_test {

using CS = SlotsCamera;
using V = MATH_tdst_Vector;

// Checks the camera's cinematic procedures, which write a destination, a mode and a track into the
// camera's variables or place the camera at once. Each test sets up a zone, a path or the hero,
// calls one procedure and compares the stored point, sight, up axis and field of view. ExpectMode
// then checks the parts a started mode has in common. The fixture's active zone supplies the
// offset for the point looked at, so it has to exist before a view is placed. The last tests cover
// the busy and special-view answers and the engine parameter.
void ExpectNear(const V &a, const V &b, const char *what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

class CameraCinematic : public CameraScene {
protected:
    // The active zone is made after the base set-up and stored in both the fixture and the camera.
    // Its top offset lifts the point looked at by 2.0, which the first test relies on.
    void SetUp() override {
        CameraScene::SetUp();
        active = Zone({});
        CS::ActiveZone(CamVars()) = Ref(active);
        SlotsCamZone::mv_OffsetTop(Vars(active)) = {0.0f, 0.0f, 2.0f};
    }
    // A started mode needs all of these together: the mode number, the changed flag, the duration,
    // the effect and the track in slot 2. The values are compared exactly because they are passed
    // on without calculation.
    void ExpectMode(int32_t mode, float duration, int32_t effect) {
        AI_tdst_Instance *c = CamVars();
        EXPECT_EQ(CS::Mode(c), mode);
        EXPECT_EQ(CS::ModeChanged(c), 1);
        EXPECT_EQ(CS::TransitionDuration(c), duration);
        EXPECT_EQ(CS::EffectRequested(c), effect);
        EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_BehaviourModeTrackKey)) << "the behaviour-mode track plays it";
    }
    OBJ_tdst_GameObject *active = nullptr;
};

TEST_F(CameraCinematic, thePlacedViewOfAZoneLooksFromItToItsTarget) {
    // This second zone supplies the position, the object to look at and the field of view. The
    // fixture's active zone still supplies the offset, so the sight is (0, 0, 0) + (0, 0, 2) - (0,
    // -6, 2) = (0, 6, 0) before normalising.
    OBJ_tdst_GameObject *target = Zone({.type = 3, .registered = false});
    PlaceAt(target, {0.0f, -6.0f, 2.0f});
    SlotsCamZone::mo_Target(Vars(target)) = Ref(hero);
    SlotsCamZone::mf_Fov(Vars(target)) = 0.8f;
    PlaceHero({0.0f, 0.0f, 0.0f});
    Camera_fn_PlaceOnTarget(camera, target, 1.5f, 4, 1);
    AI_tdst_Instance *c = CamVars();
    ExpectNear(CS::PlacementPoint(c), {0.0f, -6.0f, 2.0f}, "from the zone's position");
    // Toward the hero plus the active zone's top offset: (0, 6, 0) from the point.
    ExpectNear(CS::DestSight(c), {0.0f, 1.0f, 0.0f}, "normalised");
    EXPECT_EQ(CS::TargetFov(c), 0.8f);
    EXPECT_EQ(CS::SwitchFromZone(c), Ref(target));
    EXPECT_EQ(CS::UpInCameraAxes(c), 1);
    ExpectMode(10, 1.5f, 4);
}

TEST_F(CameraCinematic, thePlacedViewOfAPathTakesItsSightUpAndFieldOfView) {
    OBJ_tdst_GameObject *path = ModelObject<SlotsScriptedPath>(0);
    const V at{3.0f, 4.0f, 5.0f}, sight{1.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJPosSet_C(path, &at);
    AI_EvalFunc_OBJRotationSet_C(path, &sight, &up);
    SlotsScriptedPath::mf_ViewFov(Vars(path)) = 1.2f;
    // The old zone and the sight set below are filled in beforehand, so the check for 0 and the
    // check for the path's sight both prove that the call overwrote them.
    CS::SwitchFromZone(CamVars()) = Ref(active);
    const V keep{0.0f, 1.0f, 0.0f};
    CS::DestSight(CamVars()) = keep;
    Camera_fn_PlaceOnTarget(camera, path, 0.5f, 0, 0);
    AI_tdst_Instance *c = CamVars();
    ExpectNear(CS::PlacementPoint(c), at, "the path's position");
    // The expected axes are read back from the path instead of reusing the constants, so the test
    // compares with the orientation the engine really holds.
    V pathSight{}, axis{};
    AI_EvalFunc_OBJSightGet_C(path, &pathSight);
    AI_EvalFunc_OBJAxisGetA_C(path, &axis);
    ExpectNear(CS::DestSight(c), pathSight, "the path's sight");
    ExpectNear(CS::TargetUp(c), axis, "the path's first axis");
    EXPECT_EQ(CS::TargetFov(c), 1.2f);
    EXPECT_EQ(CS::SwitchFromZone(c), 0u);
    EXPECT_EQ(CS::UpInCameraAxes(c), 0);
    ExpectMode(10, 0.5f, 0);
}

TEST_F(CameraCinematic, theEndViewStartsFromTheCamerasOwnUpAxis) {
    const V at{0.0f, -5.0f, 2.0f}, sight{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJPosSet_C(camera, &at);
    AI_EvalFunc_OBJRotationSet_C(camera, &sight, &up);
    // The arguments here are duration, effect, mode and the up setting. The mode is passed by the
    // caller, unlike in the placed view, which picks 10 itself.
    Camera_fn_StartEndView(camera, 2.0f, 4, 11, 2);
    AI_tdst_Instance *c = CamVars();
    V axis{}, local{};
    AI_EvalFunc_OBJAxisGetA_C(camera, &axis);
    // The starting up axis is stored in the camera's own frame and the final one as plain +z, so
    // the expected start has to be converted before comparing.
    AI_EvalFunc_MATHVecToLocal_C(camera, &axis, &local);
    ExpectNear(CS::StartUp(c), local, "the camera's axis in its own frame");
    ExpectNear(CS::TargetUp(c), {0.0f, 0.0f, 1.0f}, "upright at the end");
    EXPECT_EQ(CS::UpInCameraAxes(c), 2);
    ExpectMode(11, 2.0f, 4);
}

TEST_F(CameraCinematic, afterAPathTheCameraStandsBehindTheHeroAtOnce) {
    PlaceHero({0.0f, 0.0f, 0.0f});
    // The camera starts about 56.6 from the hero and looks along +x, so both its position and its
    // sight have to change for the later checks to pass.
    const V far{40.0f, 40.0f, 9.0f}, sight{1.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJPosSet_C(camera, &far);
    AI_EvalFunc_OBJRotationSet_C(camera, &sight, &up);
    AI_tdst_Instance *c = CamVars();
    // 5 is a marker. A call that returns early leaves it, while a placement overwrites it with the
    // slot it chose.
    CS::PlacementSlot(c) = 5;
    CS::ActiveZone(c) = 0;
    Camera_fn_PlaceAfterCinematic(camera);
    EXPECT_EQ(CS::PlacementSlot(c), 5) << "no active zone: nothing";
    // The zone is put back before the actor is removed, so this second early return has one cause.
    CS::ActiveZone(c) = Ref(active);
    CS::FollowedActor(c) = 0;
    Camera_fn_PlaceAfterCinematic(camera);
    EXPECT_EQ(CS::PlacementSlot(c), 5) << "no followed actor: nothing";

    CS::FollowedActor(c) = Ref(hero);
    Camera_fn_PlaceAfterCinematic(camera);
    EXPECT_EQ(CS::PlacementSlot(c), 0) << "the first free slot";
    EXPECT_EQ(CS::Mode(c), -1);
    // A progress of 1.0 means the transition counts as finished, so no glide from the old place
    // follows.
    EXPECT_EQ(CS::TransitionProgress(c), 1.0f);
    const V now = CameraModel_Position(camera);
    ExpectNear(now, CS::PlacementPoint(c), "placed at once");
    EXPECT_LT(std::hypot(now.x, now.y), 20.0f) << "near the hero, far from where the path left it";
    ExpectNear(CS::Sight(c), CS::DestSight(c), "looking where it is placed to look");
    V cameraSight{};
    AI_EvalFunc_OBJSightGet_C(camera, &cameraSight);
    // The product of the sight with the direction to the origin is positive when the camera looks
    // less than 90 degrees away from the hero, ignoring height.
    EXPECT_GT(cameraSight.x * -now.x + cameraSight.y * -now.y, 0.0f) << "toward the hero";
}

TEST_F(CameraCinematic, busyWithTargetsOrTheCombatTrackAndTheKindEightTest) {
    int32_t out = -1;
    Camera_fn_bIsBusy(camera, &out);
    EXPECT_EQ(out, 0);
    CamVars()->apst_TrackFunction[2] = Bound(Camera_C_CombatTrackKey);
    Camera_fn_bIsBusy(camera, &out);
    EXPECT_EQ(out, 1) << "the combat track";
    // The combat track is taken out again, so the target alone has to make the camera busy.
    CamVars()->apst_TrackFunction[2] = Bound(Camera_C_ZoneDispatcherKey);
    CS::TargetCount(CamVars()) = 1;
    CS::Targets(CamVars(), 0) = Ref(Enemy({0.0f, 3.0f, 0.0f}));
    Camera_fn_bIsBusy(camera, &out);
    EXPECT_EQ(out, 1) << "a target";

    struct Case {
        int32_t active, kind, free;
    };
    // The answer is 0 just when a view is active and its kind is 8. The other two rows each change
    // one of these and give 1.
    for (const Case &k : {Case{0, 8, 1}, Case{1, 8, 0}, Case{1, 7, 1}}) {
        CS::SpecialViewActive(CamVars()) = k.active;
        CS::SpecialViewKind(CamVars()) = k.kind;
        Camera_fn_bNoSpecialView8(camera, &out);
        EXPECT_EQ(out, k.free) << "active " << k.active << " kind " << k.kind;
    }
}

TEST_F(CameraCinematic, theEngineParameterIsSetOnlyWhenItDiffers) {
    ShowView();
    // The display is read from view 0, so the view has to be shown first. Both the setter and the
    // getter are used after this pointer is in place.
    GFX_gpst_CurrentDisplay = World->pst_View[0].pst_Display; // the display the parameter lives on
    Camera_fn_SetEngineParam(camera, 0.13964f);
    EXPECT_EQ(AI_EvalFunc_CAMCurrentParamGet_C(), 0.13964f);
    Camera_fn_SetEngineParam(camera, 0.13964f);
    EXPECT_EQ(AI_EvalFunc_CAMCurrentParamGet_C(), 0.13964f);
    // Zero is stored like any other value and does not mean that the parameter should be left
    // alone.
    Camera_fn_SetEngineParam(camera, 0.0f);
    EXPECT_EQ(AI_EvalFunc_CAMCurrentParamGet_C(), 0.0f);
}

} // namespace camera_cinematic_test
