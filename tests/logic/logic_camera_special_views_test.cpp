// The special-view track on the camera's track 2, the state track beside it: kind 1 held while the
// hero's action stays and the saved view put back after; kind 8's flash,
// hero event and slow motion steps and its end, and a blocked shoulder view;
// kind 7 with every place blocked and its widening view; kind 9's 20 s.
#include <cmath>

#include "CameraLayout.h"
#include "VantorLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraShared.h"
#include "logic/hero/Vantor.h"
#include "logic/shared/VectorOps.h"
#include "support/camera_scene.h"

namespace {

using CS = SlotsCamera;
using V = MATH_tdst_Vector;

class CameraSpecialView : public CameraScene {
protected:
    void SetUp() override {
        CameraScene::SetUp();
        RealStep = 0.25f;
        AI_tdst_Instance *c = CamVars();
        // The state track puts the special view back on track 2 each frame: the cinematic mode takes it off.
        c->apst_TrackFunction[1] = Bound(Camera_C_StateTrackKey);
        c->apst_TrackNode[1] = AI_NativePosition();
        c->apst_TrackFunction[2] = Bound(Camera_C_SpecialViewTrackKey);
        c->apst_TrackNode[2] = AI_NativePosition();
        const V north{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &home);
        AI_EvalFunc_OBJRotationSet_C(camera, &north, &up);
        AI_EvalFunc_OBJRotationSet_C(hero, &north, &up); // the state track copies the hero's sight
        AI_EvalFunc_VIEWFovSet_C(0, 1.0f);
        CS::ReferencePos(c) = {0.0f, 0.0f, 0.0f};
        CS::ActorSight(c) = north;
        HeroAction(565);
    }
    void Start(int32_t kind, const V &direction = {1.0f, 0.0f, 0.0f}, const V &point = {0.0f, 0.0f, 0.0f}) {
        AI_tdst_Instance *c = CamVars();
        CS::SpecialViewActive(c) = 1;
        CS::SpecialViewKind(c) = kind;
        CS::SpecialViewDirection(c) = direction;
        CS::SpecialViewPoint(c) = point;
        Frame();
        started = AI_EvalFunc_TIMEGet_C(); // the clock of the frame the view began in

    }
    bool Active() const { return CS::SpecialViewActive(CamVars()) != 0; }
    // The saved view is back: the place, the sight and the field of view the camera had.
    void ExpectHome(const char *what) const {
        const V at = CameraModel_Position(camera);
        V sight;
        AI_EvalFunc_OBJSightGet_C(camera, &sight);
        EXPECT_NEAR(VectorOps::Distance(at, home), 0.0f, 1e-4f) << what;
        EXPECT_NEAR(sight.y, 1.0f, 1e-4f) << what;
        EXPECT_NEAR(AI_EvalFunc_VIEWFovGet_C(0), 1.0f, 1e-6f) << what;
    }
    // Frames until the view ends (at most n); the game seconds since the start.
    float RunToEnd(int n) {
        for (int i = 0; i < n && Active(); ++i) Frame();
        return AI_EvalFunc_TIMEGet_C() - started;
    }
    static constexpr V home{0.0f, -9.0f, 3.0f};
    float started = 0.0f;
};

TEST_F(CameraSpecialView, kindOneHoldsWhileTheHerosActionStaysThenPutsTheViewBack) {
    Start(1);
    EXPECT_TRUE(Active());
    EXPECT_NEAR(AI_EvalFunc_VIEWFovGet_C(0), 1.4f, 1e-6f);
    EXPECT_GT(VectorOps::Distance(CameraModel_Position(camera), home), 5.0f) << "placed beside the point";
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_TRUE(Active()) << "the same action holds the view";
    HeroAction(566);
    Frame();
    EXPECT_FALSE(Active());
    ExpectHome("kind 1 ended");
    EXPECT_EQ(CS::AppliedCameraState(CamVars()), 1) << "the state the camera had is applied again";
}

TEST_F(CameraSpecialView, kindEightFlashesSendsTheHeroItsMoveSlowsTimeAndEndsWithControlsBack) {
    AI_tdst_Instance *c = CamVars();
    Vantor_fn_EnableControls(hero, 0);
    AI_EvalFunc_MSGClearAll_C(hero);
    CS::SlowMotionStopped(c) = 1; // the last slow motion was stopped: a new one may start
    Start(8);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(CS::SpecialViewStep(c), 1) << "1.25 s";
    Frame();
    EXPECT_EQ(CS::SpecialViewStep(c), 2) << "1.5 s: the shoulder view";
    const V at = CameraModel_Position(camera);
    EXPECT_NEAR(at.y, 1.75f, 1e-4f);
    EXPECT_NEAR(at.z, 1.0f, 1e-4f);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(hero), 0);
    Frame();
    EXPECT_EQ(CS::SpecialViewStep(c), 2);
    Frame();
    EXPECT_EQ(CS::SpecialViewStep(c), 3) << "2.0 s";
    const AI_tdst_Message *told = AI_EvalFunc_MSGGetLast_C(hero);
    EXPECT_EQ(told->i_Id, 2);
    EXPECT_EQ(told->i_Int1, 263);
    EXPECT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.75f);
    const float end = RunToEnd(40);
    EXPECT_FALSE(Active());
    EXPECT_GE(end, 3.8f - 1e-4f);
    EXPECT_LT(end, 3.8f + 0.25f * 0.75f);
    ExpectHome("kind 8 ended");
    EXPECT_EQ(SlotsVantor::b_ControlsEnabled(Vars(hero)), 1);
    EXPECT_EQ(CS::ZoneEntry(c), 1);
}

TEST_F(CameraSpecialView, aBlockedShoulderViewEndsWithTheControlsBack) {
    Vantor_fn_EnableControls(hero, 0);
    Ball({0.0f, 1.0f, 1.0f});
    Start(8);
    const float end = RunToEnd(20);
    EXPECT_FALSE(Active());
    EXPECT_NEAR(end, 1.5f, 1e-4f) << "at the shoulder view's turn";
    ExpectHome("blocked kind 8");
    EXPECT_EQ(SlotsVantor::b_ControlsEnabled(Vars(hero)), 1);
}

TEST_F(CameraSpecialView, kindSevenWithEveryPlaceBlockedEndsAtOnce) {
    for (const V &at : {V{-1.0f, -1.0f, 1.5f}, V{1.0f, -1.0f, 1.5f}, V{-1.0f, 1.0f, 1.5f}, V{1.0f, 1.0f, 1.5f},
                        V{0.0f, 0.0f, 1.5f}})
        Ball(at);
    Start(7);
    EXPECT_FALSE(Active());
    ExpectHome("kind 7 blocked");
}

TEST_F(CameraSpecialView, kindSevenAlongItsDirectionWidensWithTheSecondsItHasRun) {
    CS::SpecialViewWiden(CamVars()) = 1;
    Start(7);
    const V at = CameraModel_Position(camera);
    EXPECT_NEAR(at.x, 1.5f, 1e-4f);
    EXPECT_NEAR(at.z, 1.5f, 1e-4f);
    for (int i = 1; i <= 8; ++i) {
        Frame();
        const float elapsed = 0.25f * float(i);
        EXPECT_NEAR(AI_EvalFunc_VIEWFovGet_C(0), 1.1f + elapsed / 5.0f * 0.1f, 1e-5f) << elapsed;
    }
    const float end = RunToEnd(40);
    EXPECT_NEAR(end, 5.0f, 1e-4f) << "five seconds at most";
}

TEST_F(CameraSpecialView, kindNineEndsAfterTwentySeconds) {
    Start(9);
    const V at = CameraModel_Position(camera);
    EXPECT_NEAR(at.z, 3.0f, 1e-4f) << "the high view";
    const float end = RunToEnd(100);
    EXPECT_NEAR(end, 20.0f, 1e-3f);
    ExpectHome("kind 9 ended");
}

} // namespace
