// The camera's shake and look track beside the follow track of a Freecam
// zone: the shake's fade-in, full level and fade-out, the look button's
// state cycle through the real manager and what blocks it, the pull back of
// a camera carried through a wall, and the two close-range procedures.
#include <cmath>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "GlobalStateLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraRequests.h"
#include "logic/camera/CameraShake.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "support/camera_scene.h"

namespace {

using CS = SlotsCamera;
using V = MATH_tdst_Vector;

// Fixture with one camera in an active zone, the shake track in slot 1 and slot 2 empty, so a
// frame shows what the shake track does without a behaviour track moving the camera as well. The
// tests set the camera's slots by hand, run a frame or call a procedure directly, then read back
// the slots and the object's own position and sight.
class CameraShake : public CameraScene {
protected:
    void SetUp() override {
        CameraScene::SetUp();
        // An eighth is exact in binary, so an elapsed time set one step early lands on the wanted
        // time with next to no rounding.
        RealStep = 0.125f;
        zone = Zone({.min = {-50.0f, -50.0f, -5.0f}, .max = {50.0f, 50.0f, 10.0f}, .registered = false});
        AI_tdst_Instance *c = CamVars();
        CS::ActiveZone(c) = Ref(zone);
        c->apst_TrackFunction[1] = Bound(Camera_C_ShakeTrackKey);
        c->apst_TrackNode[1] = AI_NativePosition();
        c->apst_TrackFunction[2] = nullptr;
        const V at{0.0f, -9.0f, 3.0f}, north{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &at);
        AI_EvalFunc_OBJRotationSet_C(camera, &north, &up);
        CS::Sight(c) = north;
    }
    // Reads the sight off the object, jitter included; CS::Sight is the kept sight that the jitter
    // must not reach.
    V Sight() const {
        V s;
        AI_EvalFunc_OBJSightGet_C(camera, &s);
        return s;
    }
    OBJ_tdst_GameObject *zone = nullptr;
};

// The shake lasts 1 with a fade-in of 0.2 and a fade-out of 0.3, so the level is elapsed / 0.2 at
// first, 1 up to 0.7, then (1 - elapsed) / 0.3. That gives 0.5 at 0.1 and 0.5 again at 0.85, on a
// roll of 2 and a sight shake of 4.
TEST_F(CameraShake, theShakeFadesInHoldsFadesOutAndStops) {
    AI_tdst_Instance *c = CamVars();
    Camera_fn_StartShake(camera, 1.0f, 2.0f, 4.0f, 1, 0.2f, 0.3f);
    ASSERT_EQ(CS::ShakeActive(c), 1);
    struct Case {
        float at, level;
    } cases[] = {{0.1f, 0.5f}, {0.2f, 1.0f}, {0.45f, 1.0f}, {0.7f, 1.0f}, {0.85f, 0.5f}};
    for (const Case &k : cases) {
        // The frame adds its step before the level is taken, hence the step subtracted here.
        CS::ShakeElapsed(c) = k.at - RealStep;
        Frame();
        EXPECT_NEAR(CS::ShakeRollCurrent(c), 2.0f * k.level, 1e-4f) << "at " << k.at;
        EXPECT_NEAR(CS::ShakeSightCurrent(c), 4.0f * k.level, 1e-4f) << "at " << k.at;
        const V s = Sight();
        // The sideways bound shrinks with the level: about 0.044 at full shake, 0.022 at half.
        EXPECT_LE(std::fabs(s.x), 0.011f * 4.0f * k.level + 1e-4f) << "jitter within the level";
        EXPECT_EQ(CS::Sight(c).y, 1.0f) << "the kept sight is not changed";
    }
    // Set to a non-zero vector so that the zero check below proves the end of the shake clears it.
    CS::ShakeUp(c) = {0.0f, 1.0f, 0.0f};
    CS::ShakeElapsed(c) = 1.0f - RealStep;
    Frame();
    EXPECT_EQ(CS::ShakeActive(c), 0) << "off at the duration";
    EXPECT_TRUE(VectorOps::IsZero(CS::ShakeUp(c)));
}

// How a level object ends its shake: a forced one of no duration replaces it.
TEST_F(CameraShake, aForcedShakeOfNoDurationReplacesTheRunningOneAndEndsOnTheNextFrame) {
    AI_tdst_Instance *c = CamVars();
    Camera_fn_StartShake(camera, 5.0f, 2.0f, 4.0f, 1, 0.2f, 0.3f);
    Frame();
    // The fourth argument is the force switch; at 0 a call made during a shake changes nothing.
    Camera_fn_StartShake(camera, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f);
    EXPECT_EQ(CS::ShakeDuration(c), 5.0f) << "not forced: the running shake stays";
    Camera_fn_StartShake(camera, 0.0f, 0.0f, 0.0f, 1, 0.0f, 0.0f);
    EXPECT_EQ(CS::ShakeActive(c), 1);
    EXPECT_EQ(CS::ShakeDuration(c), 0.0f);
    // The forced call itself leaves the shake active; it takes the track's next pass to find the
    // duration of 0 used up and switch it off.
    Frame();
    EXPECT_EQ(CS::ShakeActive(c), 0);
    EXPECT_EQ(CS::ShakeRollCurrent(c), 0.0f);
}

TEST_F(CameraShake, noShakePlaysInAnotherManagerStateOrWhileSuppressed) {
    AI_tdst_Instance *c = CamVars();
    Camera_fn_StartShake(camera, 1.0f, 2.0f, 4.0f, 1, 0.2f, 0.3f);
    SlotsCAM_Manager::State(MgrVars()) = 3;
    Frame();
    EXPECT_EQ(CS::ShakeSightCurrent(c), 0.0f) << "state 3: the time runs, nothing shakes";
    EXPECT_NEAR(CS::ShakeElapsed(c), RealStep, 1e-6f);
    // Back to state 1, so that suppression is the one thing left to stop the shake. The elapsed
    // time must then stay at 0.125 instead of reaching 0.25.
    SlotsCAM_Manager::State(MgrVars()) = 1;
    CS::ShakeSuppressed(c) = 1;
    Frame();
    EXPECT_NEAR(CS::ShakeElapsed(c), RealStep, 1e-6f) << "suppressed: the time stands";
}

// Three rounds walk the manager from 1 to 2, 3 and back to 1. In each the hero gets message 2 with
// 234 and a flag, which is 0 just for state 3.
TEST_F(CameraShake, theLookButtonCyclesTheManagerThroughItsStatesAndTellsTheHero) {
    AI_tdst_Instance *m = MgrVars();
    m->apst_TrackFunction[0] = Bound(CAM_Manager_C_MessageTrackKey);
    m->apst_TrackNode[0] = AI_NativePosition();
    SlotsGlobalState::mi_LookButtonOn(Vars(globalState)) = 1;
    const uint32_t look = 1u << 12;
    const int32_t expected[][2] = {{2, 1}, {3, 0}, {1, 1}};
    for (const auto &[state, flag] : expected) {
        // Emptied each round, so the last message read below belongs to this round and not to an
        // earlier one.
        AI_EvalFunc_MSGClearAll_C(hero);
        Buttons(0, look, 0);
        Frame();
        Buttons(0, 0, look);
        Frame(); // the manager takes the request at its next pass
        EXPECT_EQ(SlotsCAM_Manager::State(m), state);
        const AI_tdst_Message *told = AI_EvalFunc_MSGGetLast_C(hero);
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->i_Id, 2);
        EXPECT_EQ(told->i_Int1, 234);
        EXPECT_EQ(told->i_Int2, flag);
    }
}

TEST_F(CameraShake, theLookButtonDoesNothingWhenBlocked) {
    AI_tdst_Instance *m = MgrVars();
    SlotsGlobalState::mi_LookButtonOn(Vars(globalState)) = 1;
    OBJ_tdst_GameObject *interface = ModelObject<SlotsCamZone>(AIModel_C_Key_Interface);
    const uint32_t look = 1u << 12, hold = 1u << 7;
    // Each row departs in one respect from a setup of state 1, switch on, interface word 0 and the
    // look button alone, so a failing row names the block that broke.
    struct Case {
        const char *what;
        int32_t state, lookOn, interfaceWord;
        uint32_t buttons;
    } cases[] = {
        {"state 4", 4, 1, 0, look},
        {"state 0", 0, 1, 0, look},
        {"button 7 held", 1, 1, 0, look | hold},
        {"the interface's word 7", 1, 1, 1, look},
        {"the switch off", 1, 0, 0, look},
    };
    for (const Case &k : cases) {
        AI_EvalFunc_MSGClearAll_C(manager);
        AI_EvalFunc_MSGClearAll_C(hero);
        SlotsCAM_Manager::State(m) = k.state;
        SlotsGlobalState::mi_LookButtonOn(Vars(globalState)) = k.lookOn;
        // The interface object is read through the zone's slot layout here; mi_VolumeKind stands
        // for its word 7.
        SlotsCamZone::mi_VolumeKind(Vars(interface)) = k.interfaceWord;
        Buttons(0, k.buttons, 0);
        Frame();
        EXPECT_EQ(AI_EvalFunc_MSGCount_C(manager), 0) << k.what;
        EXPECT_EQ(AI_EvalFunc_MSGCount_C(hero), 0) << k.what;
    }
}

TEST_F(CameraShake, aCameraCarriedThroughAWallGoesBackToItsLastPlace) {
    struct Case {
        uint32_t surface;
        bool back;
    } cases[] = {{0, true}, {4, false}};
    for (const Case &k : cases) {
        AI_tdst_Instance *c = CamVars();
        // The ball sits at y -12, between the stored place at -9 and the new one at -15, so the
        // way between them crosses it. Surface 0 stops the camera, surface 4 lets it pass.
        OBJ_tdst_GameObject *wall = Ball({0.0f, -12.0f, 3.0f}, k.surface);
        // The follow track is bound for the direct call and taken off again before the frame.
        c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
        CS::ForceOcclusion(c) = 0;
        CS::CameraPos(c) = {0.0f, -9.0f, 3.0f};
        const V through{0.0f, -15.0f, 3.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &through);
        int32_t result = 0;
        Camera_fn_bWentThroughWall(camera, &result);
        EXPECT_EQ(result, k.back ? 1 : 0) << "surface " << k.surface;
        EXPECT_EQ(CS::ForceOcclusion(c), k.back ? 1 : 0);
        // Cleared so that the frame has to find the wall by itself.
        CS::ForceOcclusion(c) = 0;
        c->apst_TrackFunction[2] = nullptr; // the shake track alone moves the camera
        Frame();
        EXPECT_EQ(CameraModel_Position(camera).y, k.back ? -9.0f : -15.0f) << "surface " << k.surface;
        // Out of the way, or this ball would still stand in the path of the next case.
        PlaceAt(wall, {100.0f, 100.0f, -100.0f});
    }
}

TEST_F(CameraShake, theCloseRangeProceduresLiftAndTurnOnlyWithinTwo) {
    AI_tdst_Instance *c = CamVars();
    // Distances are taken across the ground from this point, and heights from it too: 1.5 up
    // normally, 2.5 for action 150. In the second case the distance is 1.5 and the camera 1 below
    // the height, so half of that is made up and 0.5 becomes 1.0.
    CS::ReferencePos(c) = {0.0f, 0.0f, 0.0f};
    struct Case {
        V at;
        int32_t action;
        float z;
        int32_t lifted;
    } cases[] = {
        {{0.0f, -0.5f, 1.5f}, 0, 2.0f, 1},   // within 1: raised by 1 - d
        {{0.0f, -1.5f, 0.5f}, 0, 1.0f, 1},   // between 1 and 2: eased towards the height
        {{0.0f, -2.5f, 1.5f}, 0, 1.5f, 0},   // beyond 2: left alone
        {{0.0f, -0.5f, 2.5f}, 150, 3.0f, 1}, // a climbing action's head height 2.5
    };
    for (const Case &k : cases) {
        CS::ActorAction(c) = k.action;
        AI_EvalFunc_OBJPosSet_C(camera, &k.at);
        int32_t out = -1;
        Camera_fn_KeepAboveActor(camera, &out);
        EXPECT_EQ(out, k.lifted) << k.at.y << ", " << k.at.z;
        EXPECT_NEAR(CameraModel_Position(camera).z, k.z, 1e-4f) << k.at.y << ", " << k.at.z;
    }
    // The far point is 2.1 away, just past the limit. From the near one the way to (0, 0, 1.5) is
    // (0, 0.5, -0.5), whose unit vector has a z of -0.707. The action is still 150 from the last
    // case, yet the point looked at stays 1.5 up, not 2.5.
    const V north{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f}, far{0.0f, -2.1f, 1.5f}, near{0.0f, -0.5f, 2.0f};
    AI_EvalFunc_OBJRotationSet_C(camera, &north, &up);
    AI_EvalFunc_OBJPosSet_C(camera, &far);
    int32_t turned = -1;
    Camera_fn_LookAtActorWhenClose(camera, &turned);
    EXPECT_EQ(turned, 0);
    EXPECT_NEAR(Sight().z, 0.0f, 1e-5f) << "not turned beyond 2";
    AI_EvalFunc_OBJPosSet_C(camera, &near);
    Camera_fn_LookAtActorWhenClose(camera, &turned);
    EXPECT_EQ(turned, 1);
    EXPECT_NEAR(Sight().z, -std::sqrt(0.5f), 1e-4f) << "looks down at the point 1.5 above the hero";
}

} // namespace
