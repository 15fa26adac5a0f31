// The camera manager: applying the requested state, the state messages,
// zone activation and release, the zone scan, the idle track with a pending
// path, the scripted path's hand-back and the init, start, stop and watch
// tracks.
#include "CineTriggerLayout.h"
#include "GlobalStateLayout.h"
#include "ScriptedPathLayout.h"
#include "VCR_ManagerLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/OBJects/OBJaccess.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraMessages.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/camera_scene.h"

namespace {

using ZS = SlotsCamZone;
using MS = SlotsCAM_Manager;
using CS = SlotsCamera;

// Runs the manager's tracks one at a time or through Frame, and reads what they send by emptying
// the camera's message queue. Many tests first clear a track slot or a word by hand, so that what
// stands there afterwards has to come from the call under test.
class CameraManager : public CameraScene {
protected:
    // Calls a track function directly, outside a frame. Such a function works on the current
    // object and the current track index, so both are set around the call: the scope supplies the
    // object, and the index is put back afterwards so that later code does not run with this one's
    // slot number.
    static int RunTrack(OBJ_tdst_GameObject *object, AI_tdpfn_Native track, int index = 2) {
        ContextScope scope(object);
        const int32_t saved = AI_gi_CurrentTrackIndex;
        AI_gi_CurrentTrackIndex = index;
        const int result = track();
        AI_gi_CurrentTrackIndex = saved;
        return result;
    }
    // Messages waiting at the camera, newest first, taken out.
    std::vector<AI_tdst_Message> CameraMessages() {
        // Each message is copied before the next is fetched. The loop ends because MSGGetLast also
        // removes what it returns; calling this and ignoring the result simply empties the queue.
        std::vector<AI_tdst_Message> out;
        while (AI_EvalFunc_MSGCount_C(camera) > 0) out.push_back(*AI_EvalFunc_MSGGetLast_C(camera));
        return out;
    }
};

TEST_F(CameraManager, applyingTheRequestedState) {
    struct Case {
        // The first three are the starting words: the state asked of the manager, the one it last
        // applied, and the camera's own requested state. The rest is what the call must leave
        // behind.
        int32_t state, applied, camera33;
        int32_t changed, appliedAfter;
        uint32_t managerTrack; // key, 0: unchanged
        int32_t message;       // state the camera is sent, -1: none
    };
    // Row one matches everywhere, so nothing happens. Row two has the manager's two words equal at
    // 2 but the camera still at 1, and the state is applied again. State 1 sends no message, as
    // the camera is switched directly; 5 is no known state and leaves the applied one at 0.
    const Case cases[] = {
        {1, 1, 1, 0, 1, 0, -1},
        {2, 2, 1, 1, 2, CAM_Manager_C_IdleTrackKey, 2},
        {0, 1, 1, 1, 0, CAM_Manager_C_IdleTrackKey, -1},
        {1, 0, 0, 1, 1, CAM_Manager_C_NormalTrackKey, -1},
        {2, 0, 0, 1, 2, CAM_Manager_C_IdleTrackKey, 2},
        {3, 0, 0, 1, 3, CAM_Manager_C_IdleTrackKey, 3},
        {4, 0, 0, 1, 4, CAM_Manager_C_PathTrackKey, 4},
        {5, 0, 0, 0, 0, 0, -1},
    };
    for (const Case &k : cases) {
        AI_tdst_Instance *m = MgrVars(), *c = CamVars();
        MS::State(m) = k.state;
        MS::AppliedState(m) = k.applied;
        CS::RequestedCameraState(c) = k.camera33;
        CS::AppliedCameraState(c) = 0;
        // Emptied so that a null afterwards means the call left the track alone; the queue is
        // emptied next so that it holds this case's messages only.
        m->apst_TrackFunction[2] = nullptr;
        CameraMessages();
        int32_t changed = -1;
        CAM_Manager_fn_ApplyState(manager, &changed, 2);
        const std::string what = "state " + std::to_string(k.state) + " applied " + std::to_string(k.applied);
        EXPECT_EQ(changed, k.changed) << what;
        EXPECT_EQ(MS::AppliedState(m), k.appliedAfter) << what;
        EXPECT_EQ(TrackOf(manager, 2), k.managerTrack ? Bound(k.managerTrack) : nullptr) << what;
        const std::vector<AI_tdst_Message> sent = CameraMessages();
        ASSERT_EQ(sent.size(), k.message < 0 ? 0u : 1u) << what;
        if (k.message >= 0) {
            EXPECT_EQ(sent[0].i_Id, 114);
            EXPECT_EQ(sent[0].i_Int1, k.message);
            EXPECT_EQ(sent[0].st_Sender.ul_Word, Ref(camera)) << "the sender word is the camera object word";
            EXPECT_EQ(sent[0].st_Second.ul_Word, Ref(manager));
        }
        if (k.state == 1 && k.changed) {
            EXPECT_EQ(CS::RequestedCameraState(c), 1);
            EXPECT_EQ(CS::AppliedCameraState(c), 1) << "the camera applies state 1 at once";
            EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_RailTrackKey)) << "no active zone: the zone follow track";
        }
    }
}

TEST_F(CameraManager, stateMessagesCountOnlyFromTheManagerItself) {
    MS::State(MgrVars()) = MS::AppliedState(MgrVars()) = 0;
    // The message track goes into slot 0 by hand, and slot 2 starts empty, so the idle track found
    // there at the end was put in by the accepted message.
    MgrVars()->apst_TrackFunction[0] = Bound(CAM_Manager_C_MessageTrackKey);
    MgrVars()->apst_TrackNode[0] = AI_NativePosition();
    MgrVars()->apst_TrackFunction[2] = nullptr;
    const MATH_tdst_Vector none{};
    // 114 carries the wanted state, 3, as its first integer. The two sends differ only in the
    // sender, hero against manager.
    AI_EvalFunc_MSGSendFull_C(manager, 114, hero, nullptr, &none, &none, 0.0f, 0.0f, 3, 0);
    Frame();
    EXPECT_EQ(MS::State(MgrVars()), 0) << "from another object: dropped";
    AI_EvalFunc_MSGSendFull_C(manager, 114, manager, nullptr, &none, &none, 0.0f, 0.0f, 3, 0);
    Frame();
    EXPECT_EQ(MS::State(MgrVars()), 3);
    EXPECT_EQ(MS::AppliedState(MgrVars()), 3);
    EXPECT_EQ(TrackOf(manager, 2), Bound(CAM_Manager_C_IdleTrackKey));
}

TEST_F(CameraManager, activationFollowsTheZoneActorAndReleaseRestoresIt) {
    OBJ_tdst_GameObject *home = Zone({}), *forced = Zone({});
    OBJ_tdst_GameObject *actor = NativeObject({});
    // SelectedZone is an index into the manager's list: home was registered first and is 0, forced
    // is 1.
    CAM_Manager_fn_SetSelectedZone(manager, Ref(home));
    AI_tdst_Instance *m = MgrVars();

    MS::State(m) = 2;
    ZS::mo_Actor(Vars(forced)) = Ref(actor);
    CAM_Manager_fn_ActivateZone(manager, Ref(forced), 0);
    EXPECT_EQ(MS::SelectedZone(m), 0) << "outside state 1 not even the selection changes";
    EXPECT_EQ(MS::FollowedActor(m), Ref(hero));
    EXPECT_EQ(MS::ZoneForced(m), 0);
    EXPECT_EQ(MS::ReturnZone(m), 0u);

    MS::State(m) = 1;
    // The same call as before, now in state 1, runs the whole change: the old selection goes to
    // ReturnZone, the old actor to PreviousActor, and the camera gets the zone and its actor.
    CAM_Manager_fn_ActivateZone(manager, Ref(forced), 0);
    EXPECT_EQ(MS::SelectedZone(m), 1);
    EXPECT_EQ(MS::ReturnZone(m), Ref(home));
    EXPECT_EQ(MS::PreviousActor(m), Ref(hero));
    EXPECT_EQ(MS::FollowedActor(m), Ref(actor));
    EXPECT_EQ(CS::FollowedActor(CamVars()), Ref(actor));
    EXPECT_EQ(MS::ZoneForced(m), 1);
    EXPECT_EQ(CS::ActiveZone(CamVars()), Ref(forced));
    EXPECT_EQ(CS::SwitchFromZone(CamVars()), Ref(forced));
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_ZoneTransitionTrackKey));

    // Goes back through the two saved words: ReturnZone gives index 0 again, and PreviousActor
    // gives the hero again, to manager and camera alike.
    CAM_Manager_fn_DeactivateZone(manager, 0);
    EXPECT_EQ(MS::SelectedZone(m), 0);
    EXPECT_EQ(MS::FollowedActor(m), Ref(hero));
    EXPECT_EQ(CS::FollowedActor(CamVars()), Ref(hero));
    EXPECT_EQ(MS::ZoneForced(m), 0);
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_ZoneDispatcherKey)) << "relation 3: the dispatcher decides";

    ZS::mo_Actor(Vars(forced)) = 0;
    // With this word set the zone becomes its own ReturnZone, although home is the selected one at
    // this moment.
    ZS::mi_ReturnOnActivate(Vars(forced)) = 1;
    MS::FollowedActor(m) = Ref(actor);
    CAM_Manager_fn_ActivateZone(manager, Ref(forced), 1);
    EXPECT_EQ(MS::FollowedActor(m), Ref(actor)) << "a zone without actor keeps the followed actor";
    EXPECT_EQ(MS::ReturnZone(m), Ref(forced));
    EXPECT_EQ(MS::ZoneForced(m), 0) << "no switch asked";

    MS::PreviousActor(m) = AI_C_Ref_MainActor1; // the second main actor, absent here
    CAM_Manager_fn_DeactivateZone(manager, 1);
    EXPECT_EQ(MS::FollowedActor(m), Ref(actor)) << "a vanished previous actor keeps the current one";
}

TEST_F(CameraManager, theScanOffersHoldingZonesExceptOtherKindsAndLinkedZones) {
    ZoneSpec far;
    // The far box begins at 20 on x and y, away from the default box that the offered zones use;
    // the other zone has the default box but volume kind 2.
    far.min = {20.0f, 20.0f, 0.0f};
    far.max = {30.0f, 30.0f, 3.0f};
    ZoneSpec other;
    other.volumeKind = 2;
    Zone(far);
    Zone(other);
    OBJ_tdst_GameObject *follow = Zone({}), *linked = Zone({}), *plain = Zone({});
    AI_tdst_Instance *c = CamVars();
    // Index 2 is follow, after far and other, so the selected zone and the camera's active zone
    // agree.
    MS::SelectedZone(MgrVars()) = 2;
    CS::ActiveZone(c) = Ref(follow);
    // Entry 4, not the first, so the link is found only if the scan looks further into the list.
    ZS::ao_LinkedZones(Vars(follow), 4) = Ref(linked);
    CAM_Manager_fn_ScanZones(manager);
    EXPECT_EQ(CS::ZoneSlots(c, 0), Ref(plain)) << "only the plain zone is offered";
    for (int i = 1; i < 8; ++i) EXPECT_EQ(CS::ZoneSlots(c, i), 0u);
    EXPECT_EQ(MS::ScanCursor(MgrVars()), 0) << "the cursor wraps after the last zone";

    CS::ZoneSlots(c, 0) = 0;
    // In camera state 2 the active zone no longer counts as a follow zone, so its links hide
    // nothing. follow itself still does not take slot 0, though it is registered before linked.
    CS::AppliedCameraState(c) = 2;
    CAM_Manager_fn_ScanZones(manager);
    EXPECT_EQ(CS::ZoneSlots(c, 0), Ref(linked)) << "without a follow zone the linked zone is offered";
    EXPECT_EQ(CS::ZoneSlots(c, 1), Ref(plain));
}

TEST_F(CameraManager, theIdleTrackWithAPendingPathAppliesTheStateTwice) {
    OBJ_tdst_GameObject *path = ModelObject<SlotsScriptedPath>(0);
    AI_tdst_Instance *m = MgrVars();
    MS::State(m) = MS::AppliedState(m) = 0;
    MS::ScriptedPath(m) = Ref(path);
    m->apst_TrackFunction[2] = Bound(CAM_Manager_C_IdleTrackKey);
    Frame();
    // Only one Frame has run, so both messages were sent within it.
    const std::vector<AI_tdst_Message> sent = CameraMessages();
    ASSERT_EQ(sent.size(), 2u);
    for (const AI_tdst_Message &message : sent) EXPECT_EQ(message.i_Int1, 4);
    EXPECT_EQ(TrackOf(manager, 2), Bound(CAM_Manager_C_PathTrackKey));
}

TEST_F(CameraManager, aHandBackWaitsForTheTriggerAndAlwaysDrainsTheRewindBudget) {
    OBJ_tdst_GameObject *path = ModelObject<SlotsScriptedPath>(0);
    OBJ_tdst_GameObject *trigger = ModelObject<SlotsCineTrigger>(0);
    AI_tdst_Instance *m = MgrVars(), *p = Vars(path);
    MS::State(m) = MS::AppliedState(m) = 4;
    // The camera's word agrees with the manager's, as a difference would make the state be applied
    // again (row two of the state table above).
    CS::RequestedCameraState(CamVars()) = 4;
    MS::ScriptedPath(m) = Ref(path);
    m->apst_TrackFunction[2] = Bound(CAM_Manager_C_PathTrackKey);

    // The path's three words are raised one after another, a frame apart: armed alone, or armed
    // and playing, keeps the camera with the path, and finished on top gives it back.
    SlotsScriptedPath::mi_Armed(p) = 1;
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(path), 1) << "a running path is told to go on";
    EXPECT_EQ(SlotsVantor::b_ControlsEnabled(Vars(hero)), 0) << "the hero's controls are off";
    EXPECT_FLOAT_EQ(SlotsVCR_Manager::mf_LockOutTime(Vars(vcr)), 0.0f) << "no lock-out yet";

    SlotsScriptedPath::mi_Playing(p) = 1;
    Frame();
    EXPECT_EQ(MS::ScriptedPath(m), Ref(path)) << "a stopped path still finishing keeps the camera";

    SlotsScriptedPath::mi_Finished(p) = 1;
    SlotsScriptedPath::mo_Starter(p) = Ref(trigger);
    // State 6 with an end delay on the starter is what sends the manager to the wait track; with
    // state 0 further down it goes straight to the normal track.
    SlotsCineTrigger::mi_TriggerState(Vars(trigger)) = 6;
    SlotsCineTrigger::mf_EndDelay(Vars(trigger)) = 1.0f;
    AI_EvalFunc_OBJHierarchyAttach_C(camera, vcr);
    ASSERT_EQ(OBJ_GetHierarchyFather(camera), vcr);
    Frame();
    EXPECT_EQ(OBJ_GetHierarchyFather(camera), nullptr) << "the camera is detached";
    // Read after the frame: PathEndTime equals it, so the time was stamped in this very frame and
    // the wait is measured from here.
    const float handed = GameTime;
    EXPECT_EQ(MS::State(m), 1);
    EXPECT_FLOAT_EQ(MS::PathEndTime(m), handed);
    EXPECT_EQ(CS::AppliedCameraState(CamVars()), 1);
    EXPECT_EQ(CS::RequestedCameraState(CamVars()), 1);
    EXPECT_EQ(TrackOf(manager, 2), Bound(CAM_Manager_C_PathEndWaitTrackKey));
    EXPECT_EQ(MS::ScriptedPath(m), 0u);
    EXPECT_FLOAT_EQ(SlotsVCR_Manager::mf_LockOutTime(Vars(vcr)), 1.0f) << "the rewind is locked out for 1 s";
    // The wait track must hold through every frame that starts less than 0.85 s after the
    // hand-back; the three frames afterwards carry it over its end.
    while (GameTime - handed < 0.85f) {
        Frame();
        ASSERT_EQ(TrackOf(manager, 2), Bound(CAM_Manager_C_PathEndWaitTrackKey)) << "waiting at " << GameTime;
    }
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(MS::AppliedState(m), 1);
    EXPECT_EQ(TrackOf(manager, 2), Bound(CAM_Manager_C_NormalTrackKey));

    // A path that keeps no field of view hands back at once, and the starter gets the controls back.
    SlotsVCR_Manager::mf_LockOutTime(Vars(vcr)) = 0.0f;
    // The path's words are still those of a finished path, so putting the manager and camera back
    // to 4 is enough for a second hand-back in a single frame. The lock-out was zeroed so that its
    // 1.0 must be written anew.
    MS::State(m) = MS::AppliedState(m) = 4;
    CS::RequestedCameraState(CamVars()) = 4;
    SlotsCineTrigger::mi_TriggerState(Vars(trigger)) = 0;
    MS::ScriptedPath(m) = Ref(path);
    m->apst_TrackFunction[2] = Bound(CAM_Manager_C_PathTrackKey);
    Frame();
    EXPECT_EQ(MS::AppliedState(m), 1);
    EXPECT_EQ(TrackOf(manager, 2), Bound(CAM_Manager_C_NormalTrackKey));
    EXPECT_EQ(SlotsVantor::b_ControlsEnabled(Vars(hero)), 1) << "the starter gives the controls back";
    EXPECT_FLOAT_EQ(SlotsVCR_Manager::mf_LockOutTime(Vars(vcr)), 1.0f);
}

TEST_F(CameraManager, initStartStopAndTheWatchTrack) {
    AI_tdst_Instance *m = MgrVars();
    // A stale entry with the count at 8: Init has to clear both, since a count left standing would
    // put the next zone behind empty entries.
    MS::Zones(m, 7) = Ref(hero);
    MS::ZoneCount(m) = 8;
    SlotsGlobalState::mi_CameraManagerPresent(Vars(globalState)) = 0;
    RunTrack(manager, CAM_Manager_Init);
    EXPECT_EQ(MS::Zones(m, 7), 0u);
    EXPECT_EQ(MS::ZoneCount(m), 0) << "the count goes with the cleared array";
    EXPECT_EQ(SlotsGlobalState::mi_CameraManagerPresent(Vars(globalState)), 1);
    OBJ_tdst_GameObject *zone = Zone({});
    EXPECT_EQ(MS::Zones(m, 0), Ref(zone)) << "a new zone lands in the first entry";

    CS::FollowedActor(CamVars()) = 0;
    m->apst_TrackFunction[0] = m->apst_TrackFunction[2] = nullptr;
    RunTrack(manager, CAM_Manager_Start);
    EXPECT_EQ(CS::FollowedActor(CamVars()), Ref(hero));
    EXPECT_EQ(TrackOf(manager, 0), Bound(CAM_Manager_C_MessageTrackKey));
    EXPECT_EQ(TrackOf(manager, 2), Bound(CAM_Manager_C_IdleTrackKey));
    RunTrack(manager, CAM_Manager_Stop);
    EXPECT_EQ(SlotsGlobalState::mi_CameraManagerPresent(Vars(globalState)), 0);

    struct Case {
        bool camera, actor;
        int32_t keep;
        bool cleared;
    };
    // The state track survives only when the camera, the followed actor and the keep word are all
    // set; the other three rows take away one each.
    const Case cases[] = {{true, true, 1, false}, {true, true, 0, true}, {false, true, 1, true}, {true, false, 1, true}};
    for (const Case &k : cases) {
        MS::CameraObject(m) = k.camera ? Ref(camera) : 0;
        MS::FollowedActor(m) = k.actor ? Ref(hero) : 0;
        MS::KeepStateTrack(m) = k.keep;
        m->apst_TrackFunction[2] = Bound(CAM_Manager_C_NormalTrackKey);
        RunTrack(manager, CAM_Manager_WatchTrack, 1);
        EXPECT_EQ(TrackOf(manager, 2) == nullptr, k.cleared) << k.camera << k.actor << k.keep;
    }
}

TEST_F(CameraManager, aForcedZoneIsSentToTheCameraWhileItFollowsAnother) {
    OBJ_tdst_GameObject *a = Zone({}), *b = Zone({});
    AI_tdst_Instance *m = MgrVars();
    CAM_Manager_fn_SetSelectedZone(manager, Ref(b));
    MS::ZoneForced(m) = 1;
    CS::ActiveZone(CamVars()) = Ref(a);
    CamVars()->apst_TrackFunction[2] = nullptr;
    Frame();
    std::vector<AI_tdst_Message> sent = CameraMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].i_Id, 112);
    EXPECT_EQ(sent[0].st_Sender.ul_Word, Ref(b));
    EXPECT_EQ(sent[0].st_Second.ul_Word, Ref(b));
    CS::ActiveZone(CamVars()) = Ref(b);
    Frame();
    EXPECT_TRUE(CameraMessages().empty()) << "following the selected zone: nothing to send";

    // Counted relative to this point, as earlier calls may have traced already; the two bad
    // selections must add two.
    const uint32_t traces = AIModel_gul_TraceCount;
    CAM_Manager_fn_SetSelectedZone(manager, 0);
    CAM_Manager_fn_SetSelectedZone(manager, Ref(hero));
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 2);
    EXPECT_EQ(MS::SelectedZone(m), 1) << "a null or unlisted zone changes nothing";
}

TEST(CameraRows, theManagerCameraAndZoneRowsReachTheCompiledTable) {
    // Registration fills the table that is searched below, so it comes first; no scene is needed,
    // hence no fixture.
    CAM_Manager_RegisterTracks();
    Camera_RegisterTracks();
    CamZone_RegisterTracks();
    // Each key is paired with the function it must lead to. As the functions differ, two keys with
    // the same value would make one of their rows fail.
    const std::pair<uint32_t, AI_tdpfn_Native> rows[] = {
        {CAM_Manager_C_MessageTrackKey, CAM_Manager_MessageTrack},
        {CAM_Manager_C_WatchTrackKey, CAM_Manager_WatchTrack},
        {CAM_Manager_C_NormalTrackKey, CAM_Manager_NormalTrack},
        {CAM_Manager_C_IdleTrackKey, CAM_Manager_IdleTrack},
        {CAM_Manager_C_PathTrackKey, CAM_Manager_PathTrack},
        {CAM_Manager_C_InitKey, CAM_Manager_Init},
        {CAM_Manager_C_StartKey, CAM_Manager_Start},
        {CAM_Manager_C_StopKey, CAM_Manager_Stop},
        {CAM_Manager_C_PathEndWaitTrackKey, CAM_Manager_PathEndWaitTrack},
        {Camera_C_InitKey, Camera_Init},
        {Camera_C_ZoneDispatcherKey, Camera_ZoneDispatcher},
        {Camera_C_StateTrackKey, Camera_StateTrack},
        {Camera_C_FollowTrackKey, Camera_FollowTrack},
        {Camera_C_State2TrackKey, Camera_State2Track},
        {Camera_C_RecentreViewTrackKey, Camera_RecentreViewTrack},
        {Camera_C_PadFreeModeTrackKey, Camera_PadFreeModeTrack},
        {Camera_C_CombatTrackKey, Camera_CombatTrack},
        {Camera_C_BehaviourModeTrackKey, Camera_BehaviourModeTrack},
        {Camera_C_TargetTrackKey, Camera_TargetTrack},
        {Camera_C_RailTrackKey, Camera_RailTrack},
        {Camera_C_ShakeTrackKey, Camera_ShakeTrack},
        {Camera_C_FramingTrackKey, Camera_FramingTrack},
        {Camera_C_MessageTrackKey, Camera_MessageTrack},
        {Camera_C_ActivateKey, Camera_Activate},
        {Camera_C_DeactivateKey, Camera_Deactivate},
        {Camera_C_ClearTracksKey, Camera_ClearTracks},
        {Camera_C_ZoneTransitionTrackKey, Camera_ZoneTransitionTrack},
        {Camera_C_ScriptedPathTrackKey, Camera_ScriptedPathTrack},
        {Camera_C_HoldTrackKey, Camera_HoldTrack},
        {Camera_C_DebugTrackKey, Camera_DebugTrack},
        {Camera_C_DebugFrustumTrackKey, Camera_DebugFrustumTrack},
        {Camera_C_SpecialViewTrackKey, Camera_SpecialViewTrack},
        {CamZone_C_InitKey, CamZone_Init},
        {CamZone_C_MessageTrackKey, CamZone_MessageTrack},
        {CamZone_C_SetupBoxKey, CamZone_SetupBox},
        {CamZone_C_RegisterKey, CamZone_Register},
        {CamZone_C_StopKey, CamZone_Stop},
        {CamZone_C_UnregisterKey, CamZone_Unregister},
    };
    for (const auto &[key, native] : rows) EXPECT_EQ(AI_FindCompiledFunction(key), native) << std::hex << key;
}

} // namespace
