// The camera's message track (each message it handles, with the real
// manager, combat manager and hero blocks beside it), its activation as view
// 0's camera and sound listener, the zone-transition track's cut and
// hand-over, the scripted-path and hold tracks, the cinematic mode of a
// started path, and the fly camera's dead band and fast button.
#include <cmath>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "CombatMgrLayout.h"
#include "VantorLayout.h"
#include "FlyCameraLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORview.h"
#include "engine/sound/SNDITFstart.h"
#include "engine/world_change.h"
#include "sound/sound_interface.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CameraCinematic.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraMessages.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/FlyCamera.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "support/camera_scene.h"

namespace {

using CS = SlotsCamera;
using V = MATH_tdst_Vector;

// Track 0 of the camera's instance holds the message track, so one Frame handles what Send has
// queued. Each test reads the outcome straight from the camera's variable slots afterwards.
class CameraMessages : public CameraScene {
protected:
    void SetUp() override {
        CameraScene::SetUp();
        RealStep = 0.1f;
        // Both zones start outside the manager's list. A test that checks an index in that list
        // registers them itself, and so decides the order.
        zone = Zone({.registered = false});
        other = Zone({.registered = false});
        AI_tdst_Instance *c = CamVars();
        c->apst_TrackFunction[0] = Bound(Camera_C_MessageTrackKey);
        c->apst_TrackNode[0] = AI_NativePosition();
        // With track 2 empty, no movement track runs in the same frame as a message. What a test
        // reads then comes from the message track, unless the test installs another track.
        c->apst_TrackFunction[2] = nullptr;
        CS::ActiveZone(c) = Ref(zone);
    }
    // Sends the message to the camera and runs its message track once.
    void Send(int32_t id, int32_t int1 = 0, int32_t int2 = 0, const V &v1 = {}, const V &v2 = {},
              OBJ_tdst_GameObject *second = nullptr, float f1 = 0.0f, float f2 = 0.0f) {
        // The message is zeroed first, so whatever a caller leaves out arrives as 0. The message
        // without a zone and the slow motion factor of 0 both depend on plain zeros reaching the
        // camera.
        AI_tdst_Message m{};
        m.i_Id = id;
        m.i_Int1 = int1;
        m.i_Int2 = int2;
        m.af_Vector1[0] = v1.x, m.af_Vector1[1] = v1.y, m.af_Vector1[2] = v1.z;
        m.af_Vector2[0] = v2.x, m.af_Vector2[1] = v2.y, m.af_Vector2[2] = v2.z;
        m.st_Sender.ul_Word = Ref(manager);
        m.st_Second.ul_Word = second ? Ref(second) : 0;
        m.f_Float1 = f1;
        m.f_Float2 = f2;
        // The message has to be queued before the frame, because the track reads it during that
        // frame. Results can be checked as soon as Send returns.
        AI_EvalFunc_MSGSend_C(camera, &m);
        Frame();
    }
    // The manager's state as the camera reads it, the manager's own track left out (it would apply the state).
    void ManagerState(int32_t state) {
        // State and applied state get the same value, so no change is pending. The manager's track
        // 2 stays cleared after the call, and a later write to State alone is therefore not
        // applied by it.
        SlotsCAM_Manager::State(MgrVars()) = SlotsCAM_Manager::AppliedState(MgrVars()) = state;
        MgrVars()->apst_TrackFunction[2] = nullptr;
    }
    // Exact equality is intended: these vectors are expected to pass from the message into the
    // camera's slots without arithmetic, so no tolerance is needed.
    static void ExpectVector(const V &a, const V &b, const char *what) {
        EXPECT_EQ(a.x, b.x) << what;
        EXPECT_EQ(a.y, b.y) << what;
        EXPECT_EQ(a.z, b.z) << what;
    }
    OBJ_tdst_GameObject *zone = nullptr, *other = nullptr;
};

// Covers the level events 206, 207 and 217 sent under message 2, and message 120, which also
// starts a special view.
TEST_F(CameraMessages, levelEventsSetThePlacementRequestAndTheSpecialViewKinds) {
    AI_tdst_Instance *c = CamVars();
    // Set to 1 beforehand so that the 0 read after event 206 shows the event clearing it, not a
    // value left from the start.
    CS::ActorMovedInPlacement(c) = 1;
    Send(2, 206, 0, {1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f});
    EXPECT_EQ(CS::PlacementRequest(c), 1);
    EXPECT_EQ(CS::ActorMovedInPlacement(c), 0);
    ExpectVector(CS::PlacementDir(c), {1.0f, 2.0f, 3.0f}, "206: vector 1");
    ExpectVector(CS::PlacementPos(c), {4.0f, 5.0f, 6.0f}, "206: vector 2");
    Send(2, 207);
    EXPECT_EQ(CS::ActorMovedInPlacement(c), 1);

    // The second integer picks the kind: 0 gives kind 1 and 3 gives kind 2. The active flag is
    // cleared on each pass because a running special view refuses the next request.
    for (const auto &[second, kind] : {std::pair{0, 1}, std::pair{3, 2}}) {
        CS::SpecialViewActive(c) = 0;
        Send(2, 217, second, {0.0f, 1.0f, 0.0f}, {7.0f, 8.0f, 9.0f});
        EXPECT_EQ(CS::SpecialViewActive(c), 1);
        EXPECT_EQ(CS::SpecialViewKind(c), kind) << "second integer " << second;
        ExpectVector(CS::SpecialViewDirection(c), {0.0f, 1.0f, 0.0f}, "217: direction");
        ExpectVector(CS::SpecialViewPoint(c), {7.0f, 8.0f, 9.0f}, "217: point");
    }
    // The loop leaves kind 2 with direction (0, 1, 0) active. This request would give kind 1 and
    // direction (1, 0, 0), so any part of it taken over would show.
    Send(2, 217, 0, {1.0f, 0.0f, 0.0f}, {});
    EXPECT_EQ(CS::SpecialViewKind(c), 2) << "a second request during a special view is ignored";
    EXPECT_EQ(CS::SpecialViewDirection(c).y, 1.0f);

    CS::SpecialViewActive(c) = 0;
    // The vectors swap parts compared with event 217, where vector 1 is the direction and vector 2
    // the point.
    Send(120, 1, 0, {1.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    EXPECT_EQ(CS::SpecialViewKind(c), 7);
    EXPECT_EQ(CS::SpecialViewWiden(c), 1);
    ExpectVector(CS::SpecialViewPoint(c), {1.0f, 1.0f, 0.0f}, "120: vector 1 is the point");
    ExpectVector(CS::SpecialViewDirection(c), {0.0f, -1.0f, 0.0f}, "120: vector 2 the direction");
}

// Message 7 is sent with 2 for the cinematic mode and with 5 for dropping the zones. State is
// filled in by hand before each, so that the message has something to clear.
TEST_F(CameraMessages, sceneNoticesEnterTheCinematicModeOrDropEveryZone) {
    AI_tdst_Instance *c = CamVars();
    CS::ViewMode(c) = 2;
    c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
    Send(7, 2);
    EXPECT_EQ(CS::ViewMode(c), 0);
    EXPECT_EQ(TrackOf(camera, 2), nullptr) << "no cinematic function in the data: track 2 cleared";
    // The key had no function during the first message. It is bound now and the reference
    // generation raised, so the second message can find it. The check then compares the pointer in
    // track 2 with this one.
    AI_tdst_Function *cinematic = BindFunction(Camera_C_CinematicTrackKey, Camera_DebugFrustumTrack);
    ++ENG_gul_ReferenceGeneration;
    Send(7, 2);
    EXPECT_EQ(TrackOf(camera, 2), cinematic);

    // Slot 3, the previous zone and the change flag are all set here, and SetUp set the active
    // zone. Every zero checked after the message is thus a real change.
    CS::ZoneSlots(c, 3) = Ref(other);
    CS::PreviousZone(c) = Ref(other);
    CS::ZoneSlotsChanged(c) = 1;
    OBJ_tdst_GameObject *path = Ball({0.0f, 0.0f, 0.0f});
    AI_EvalFunc_OBJHierarchyAttach_C(camera, path);
    // Asserted before the message is sent: if the attachment had failed, the later check for no
    // father would pass without showing anything.
    ASSERT_EQ(AI_EvalFunc_OBJFatherGet_C(camera), path);
    Send(7, 5);
    EXPECT_EQ(CS::ActiveZone(c), 0u);
    EXPECT_EQ(CS::PreviousZone(c), 0u);
    EXPECT_EQ(CS::ZoneSlots(c, 3), 0u);
    EXPECT_EQ(CS::ZoneSlotsChanged(c), 0);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(camera), nullptr) << "detached from the path";
    EXPECT_EQ(CS::AppliedCameraState(c), 0) << "state 0 applied at once";
}

// Messages 112, 113 and 114 run in sequence on the same camera, so each part starts from the
// tracks and zones the previous one left, apart from what is reset in between.
TEST_F(CameraMessages, theManagersZoneSwitchOfferAndStateRequest) {
    AI_tdst_Instance *c = CamVars();
    // A framing track is put on track 3 so that its removal by the zone switch can be seen.
    c->apst_TrackFunction[3] = Bound(Camera_C_FramingTrackKey);
    CAM_Manager_fn_RegisterZone(manager, Ref(zone));
    // Registered second, so this zone has index 1 in the manager's list, the value expected as the
    // selected zone.
    CAM_Manager_fn_RegisterZone(manager, Ref(other));
    ManagerState(4); // the transition track waits: only the message's own work shows
    Send(112, 0, 0, {}, {}, other);
    EXPECT_EQ(CS::ActiveZone(c), Ref(other));
    EXPECT_EQ(SlotsCAM_Manager::SelectedZone(MgrVars()), 1) << "the second zone of the manager's list";
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_ZoneTransitionTrackKey));
    EXPECT_EQ(TrackOf(camera, 3), nullptr);
    SlotsCAM_Manager::State(MgrVars()) = 1;

    // The trace count is compared with its value just before the message, so traces made earlier
    // in the test do not matter.
    const uint32_t traces = AIModel_gul_TraceCount;
    Send(112);
    EXPECT_GT(AIModel_gul_TraceCount, traces) << "a switch without a zone is traced";
    EXPECT_EQ(CS::ActiveZone(c), 0u) << "and still made";

    // Removes the transition track left by the switch. The active zone is 0 at this point, so
    // finding the offered zone there shows that the offer went through within a single frame.
    c->apst_TrackFunction[2] = nullptr;
    Send(113, 0, 0, {}, {}, zone);
    EXPECT_EQ(CS::ActiveZone(c), Ref(zone)) << "the offered zone's slot, taken by the dispatcher put on track 3";

    // Requested and applied state are both 1, so the first request below asks for nothing new and
    // the second, for 0, is a real change.
    CS::RequestedCameraState(c) = CS::AppliedCameraState(c) = 1;
    c->apst_TrackFunction[3] = nullptr;
    Send(114, 1);
    EXPECT_EQ(CS::AppliedCameraState(c), 1) << "the state already applied changes nothing";
    Send(114, 0);
    EXPECT_EQ(CS::RequestedCameraState(c), 0);
    EXPECT_EQ(CS::AppliedCameraState(c), 0);
}

// The shake, the companion framing and the shoulder view each take their data from a different
// place: the message's vectors, the active zone's type and the hero's own variables.
TEST_F(CameraMessages, shakeCompanionFramingAndSpecialViewEight) {
    AI_tdst_Instance *c = CamVars();
    // Vector 1 carries duration, roll amplitude and sight amplitude; y and z of vector 2 carry the
    // fade times. A frame has already run when they are read, yet the duration slot still holds
    // the full 1.5.
    Send(115, 0, 0, {1.5f, 2.0f, 3.0f}, {1.7f, 0.2f, 0.3f});
    EXPECT_EQ(CS::ShakeActive(c), 1);
    EXPECT_EQ(CS::ShakeDuration(c), 1.5f);
    EXPECT_EQ(CS::ShakeRollAmplitude(c), 2.0f);
    EXPECT_EQ(CS::ShakeSightAmplitude(c), 3.0f);
    EXPECT_EQ(CS::ShakeFadeIn(c), 0.2f);
    EXPECT_EQ(CS::ShakeFadeOut(c), 0.3f);

    // This is the active zone from SetUp, so changing its type is enough to change the answer to
    // message 116.
    SlotsCamZone::mi_ZoneType(Vars(zone)) = CamZone_C_TypeReference;
    Send(116);
    EXPECT_EQ(CS::FrameCompanion(c), 0) << "only in a Freecam zone";
    SlotsCamZone::mi_ZoneType(Vars(zone)) = CamZone_C_TypeFreecam;
    Send(116);
    EXPECT_EQ(CS::FrameCompanion(c), 1);

    Send(121);
    EXPECT_EQ(CS::SpecialViewActive(c), 0) << "the hero without his sword ready refuses the shoulder view";
    AI_tdst_Instance *h = Vars(hero);
    // Behaviour mode 3 and the combat stance are set together before message 121 is repeated.
    // Nothing else changes between the refused request and the accepted one.
    SlotsVantor::i_BehaviourMode(h) = 3;
    SlotsVantor::b_CombatStance(h) = 1;
    Send(121);
    EXPECT_EQ(CS::SpecialViewKind(c), 8);
    EXPECT_EQ(CS::SpecialViewActive(c), 1);
}

TEST_F(CameraMessages, slowMotionStartsOnlyAfterTheLastOneStoppedAndNotWhileTheCombatManagerOwnsIt) {
    AI_tdst_Instance *c = CamVars(), *fight = Vars(combat);
    // A start is accepted only while this flag is 1. Setting it here leaves the combat manager as
    // the one reason for the two refusals that follow.
    CS::SlowMotionStopped(c) = 1;
    SlotsCombatMgr::mi_OwnerFlag(fight) = 1;
    Send(117, 0, 0, {}, {}, nullptr, 3.0f, 0.5f);
    EXPECT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 1.0f) << "the combat manager owns the slow motion";
    SlotsCombatMgr::mi_OwnerFlag(fight) = 0;
    SlotsCombatMgr::mi_FightState(fight) = 2;
    Send(117, 0, 0, {}, {}, nullptr, 3.0f, 0.5f);
    EXPECT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 1.0f) << "nor while it is in a state";
    SlotsCombatMgr::mi_FightState(fight) = 0;
    // The first float is the duration and the second the factor. The next request asks for 0.5, so
    // a factor still at 0.25 afterwards shows that it was refused.
    Send(117, 0, 0, {}, {}, nullptr, 3.0f, 0.0f);
    EXPECT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.25f) << "a factor of 0 takes 0.25";
    EXPECT_EQ(CS::SlowMotionDuration(c), 3.0f);
    EXPECT_EQ(CS::SlowMotionStopped(c), 0);
    Send(117, 0, 0, {}, {}, nullptr, 3.0f, 0.5f);
    EXPECT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.25f) << "a running slow motion is left alone";
    // Message 118 raises the stopped flag again. Without it the last request would be refused like
    // the one before it.
    Send(118);
    EXPECT_EQ(CS::SlowMotionStopped(c), 1);
    Send(117, 0, 0, {}, {}, nullptr, 3.0f, 0.5f);
    EXPECT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.5f);
    EXPECT_EQ(CS::SlowMotionStopped(c), 0);
}

TEST_F(CameraMessages, activationMakesTheCameraViewZerosObjectAndTheListener) {
    AI_tdst_Instance *c = CamVars();
    // The view starts without a camera, so the father found after the frame was put there by the
    // activation.
    World->pst_View[0].pst_Father = nullptr;
    CS::ActivationFov(c) = 0.9f;
    CSoundListener *listener = CSoundListener::Create();
    // These switches are global to the program, so their values are kept here and put back at the
    // end for the tests that follow.
    const int soundOn = SNDITF_SoundOn, soundDisabled = SNDITF_SoundDisabled;
    SNDITF_SoundOn = 1, SNDITF_SoundDisabled = 0; // the listener built-ins act only with sound on
    // The activation sits on track 1 for a single frame and is taken off right after it, so it
    // does not run again.
    c->apst_TrackFunction[1] = BindFunction(Camera_C_ActivateKey, Camera_Activate);
    c->apst_TrackNode[1] = AI_NativePosition();
    AI_tdst_Function *deactivate = BindFunction(Camera_C_DeactivateKey, Camera_Deactivate);
    ++ENG_gul_ReferenceGeneration;
    Frame();
    c->apst_TrackFunction[1] = nullptr;
    EXPECT_EQ(World->pst_View[0].pst_Father, camera);
    EXPECT_EQ(AI_EvalFunc_VIEWFovGet_C(0), 0.9f);
    EXPECT_EQ(listener->m_Object, camera);
    EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(camera)->i_Id, 110) << "the camera tells itself it is active";
    bool entered = false;
    // The list is searched instead of checked at a fixed index, since the position of the entry is
    // not part of what is tested. Both the function and kind 6 must match.
    for (int32_t i = 0; i < c->i_NbCallbacks; ++i)
        entered = entered || (c->pst_Callbacks[i].pst_Function == deactivate && c->pst_Callbacks[i].i_Kind == 6);
    EXPECT_TRUE(entered) << "the stop entry names Camera_Deactivate";
    // The world's close would run it; here it is taken out and run by hand.
    AI_EvalFunc_AIKeyedEntryRemove_C(camera, camera, 6, deactivate);
    Camera_Deactivate();
    EXPECT_EQ(listener->m_Object, nullptr);
    SNDITF_SoundOn = soundOn, SNDITF_SoundDisabled = soundDisabled;
    CSoundListener::Destroy();
}

TEST_F(CameraMessages, theZoneTransitionCutsToTheZoneAndHandsToItsTrackAtOnce) {
    AI_tdst_Instance *c = CamVars(), *z = Vars(zone);
    // The target lies 4 units from the reference along +y at the same height, so the camera's x
    // should be exactly that of the reference, 5.
    OBJ_tdst_GameObject *reference = Ball({5.0f, 5.0f, 2.0f}), *target = Ball({5.0f, 9.0f, 2.0f});
    SlotsCamZone::mi_ZoneType(z) = CamZone_C_TypeReference;
    SlotsCamZone::mo_Reference(z) = Ref(reference);
    SlotsCamZone::mo_Target(z) = Ref(target);
    SlotsCamZone::mv_LookAtOffset(z) = {0.0f, 0.0f, 0.0f};
    SlotsCamZone::mf_Fov(z) = 1.3f;
    // A velocity left over from earlier movement; the cut has to clear it, or the camera would
    // carry it into the new zone.
    CS::AxisVelocity(c) = {1.0f, 1.0f, 1.0f};
    CS::ZoneEntry(c) = 0;
    c->apst_TrackFunction[2] = Bound(Camera_C_ZoneTransitionTrackKey);
    c->apst_TrackNode[2] = AI_NativePosition();
    ManagerState(4);
    Frame();
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_ZoneTransitionTrackKey)) << "waits while a path plays";
    // Leaving state 4 releases the waiting transition. One frame then covers the cut, the
    // hand-over and the first run of the rail track.
    ManagerState(1);
    Frame();
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_RailTrackKey)) << "the type-2 zone's track";
    const V at = CameraModel_Position(camera);
    EXPECT_NEAR(at.x, 5.0f, 1e-4f) << "the rail track ran in the same frame from the reference";
    EXPECT_EQ(CS::ZoneEntry(c), 0) << "the rail track's first frame consumed the zone entry";
    EXPECT_NEAR(AI_EvalFunc_VIEWFovGet_C(0), 1.3f, 1e-6f);
    EXPECT_EQ(CS::AxisVelocity(c).x, 0.0f);

    CS::ActiveZone(c) = 0;
    // The first part left the rail track on track 2, so the transition is installed again, this
    // time with no active zone.
    c->apst_TrackFunction[2] = Bound(Camera_C_ZoneTransitionTrackKey);
    c->apst_TrackNode[2] = AI_NativePosition();
    CS::ZoneEntry(c) = 0;
    Frame();
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_ZoneTransitionTrackKey)) << "no zone: nothing to cut to";
    EXPECT_EQ(CS::ZoneEntry(c), 0);
}

TEST_F(CameraMessages, theScriptedPathAndHoldTracks) {
    AI_tdst_Instance *c = CamVars();
    // Sight and the zone-changed flag get non-zero values so that one frame of the scripted-path
    // track can be seen clearing both.
    CS::Sight(c) = {0.0f, 1.0f, 0.0f};
    CS::ZoneChanged(c) = 1;
    c->apst_TrackFunction[2] = Bound(Camera_C_ScriptedPathTrackKey);
    c->apst_TrackNode[2] = AI_NativePosition();
    Frame();
    EXPECT_TRUE(VectorOps::IsZero(CS::Sight(c)));
    EXPECT_EQ(CS::ZoneChanged(c), 0);

    c->apst_TrackFunction[2] = BindFunction(Camera_C_HoldTrackKey, Camera_HoldTrack);
    // The step of 0.1 s moves the blend from 0 to 0.1, and the field of view goes a tenth of the
    // way from 1.0 to 1.4: 1.0 + 0.1 * 0.4 = 1.04. The view receives the same value.
    CS::HoldFovTarget(c) = 1.4f;
    CS::HoldFov(c) = 1.0f;
    CS::HoldFovBlend(c) = 0.0f;
    Frame();
    EXPECT_EQ(CS::Reevaluate(c), 1);
    EXPECT_NEAR(CS::HoldFovBlend(c), 0.1f, 1e-5f);
    EXPECT_NEAR(CS::HoldFov(c), 1.04f, 1e-5f);
    EXPECT_NEAR(AI_EvalFunc_VIEWFovGet_C(0), 1.04f, 1e-5f);
    // The field of view is put on its target by hand. The next frame must notice this and reset
    // the blend to 0 instead of advancing it from 0.1.
    CS::HoldFov(c) = 1.4f;
    Frame();
    EXPECT_EQ(CS::HoldFovBlend(c), 0.0f) << "reached: the blend starts again";
}

// A fly camera object beside the usual scene, facing +y. With a step of 0.1 s and a turn speed of
// 1.0, a stick value s turns it by 0.1 * s in one frame.
class FlyCameraTest : public CameraScene {
protected:
    void SetUp() override {
        CameraScene::SetUp();
        RealStep = 0.1f;
        fly = ModelObject<SlotsFlyCamera>(0, {FlyCamera_Init});
        AI_tdst_Instance *f = Vars(fly);
        SlotsFlyCamera::mf_MoveSpeed(f) = 2.0f;
        SlotsFlyCamera::mf_TurnSpeed(f) = 1.0f;
        SlotsFlyCamera::mf_Fov(f) = 1.1f;
        BindFunction(FlyCamera_C_TrackKey, FlyCamera_Track);
        ++ENG_gul_ReferenceGeneration;
        const V north{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJRotationSet_C(fly, &north, &up);
    }
    // The angle of the sight in the ground plane. It jumps at plus or minus pi, so a difference of
    // two headings has to be wrapped before it is compared.
    float Heading() const {
        V s;
        AI_EvalFunc_OBJSightGet_C(fly, &s);
        return std::atan2(s.y, s.x);
    }
    OBJ_tdst_GameObject *fly = nullptr;
};

TEST_F(FlyCameraTest, theFirstStickTurnsBeyondItsDeadBandAndButtonSixQuadruples) {
    // This frame lets the fly camera take over the view before any heading is measured.
    Frame();
    EXPECT_EQ(World->pst_View[0].pst_Father, fly) << "the fly camera becomes the view's camera";
    EXPECT_NEAR(AI_EvalFunc_VIEWFovGet_C(0), 1.1f, 1e-6f);
    // Beyond the dead band the whole stick value counts, not just the excess: 0.31 turns by
    // -0.031. Button 6 makes that -0.124, and holding button 7 as well brings it back to -0.031.
    struct Case {
        float x;
        uint32_t buttons;
        float turn;
    } cases[] = {{0.29f, 0, 0.0f}, {0.31f, 0, -0.1f * 0.31f}, {0.31f, 1u << 6, -0.4f * 0.31f},
                 {0.31f, (1u << 6) | (1u << 7), -0.1f * 0.31f}};
    for (const Case &k : cases) {
        SetStick(0, 0, {k.x, 0.0f, 0.0f});
        Buttons(0, k.buttons, k.buttons);
        // The turns add up from case to case, so each one is measured from the heading just before
        // its own frame.
        const float before = Heading();
        Frame();
        EXPECT_NEAR(std::remainder(Heading() - before, 6.2831853f), k.turn, 1e-4f) << k.x << " buttons " << k.buttons;
    }
}

} // namespace
