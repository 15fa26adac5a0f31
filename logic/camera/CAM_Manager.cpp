/*
 * Runs a camera state machine on script track 2 and keeps the array of zones the camera may use.
 * Other code sets State or a scripted path; the track then running passes the change to
 * CAM_Manager_fn_ApplyState, which informs the camera and installs the next track. In the normal
 * state, zones are either scanned for the followed actor or held on a forced selection. A scripted
 * path takes over until it finishes, then control goes back through
 * CAM_Manager_fn_EndScriptedPath, at once or after a timed wait. Everything is shared through the
 * manager's instance slots, so Init must clear the zone array before zones register.
 */
#include "logic/camera/CAM_Manager.h"

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "CineTriggerLayout.h"
#include "GlobalStateLayout.h"
#include "ScriptedPathLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/hero/Vantor.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {
using C = SlotsCamera;
using P = SlotsScriptedPath;

// Indexes into g_refs, in the same order as its rows; kKeys stays last because it is the row
// count. A new key must be added at the same position in both lists.
enum { kCamera, kHero, kGlobalState, kVcr, kManager, kMessageTrack, kNormalTrack, kIdleTrack, kPathTrack, kStop,
       kPathEndWait, kKeys };
RefCache<kKeys> g_refs({{{'(', Camera_C_ObjectKey},
                         {'(', AIModel_C_Key_Hero},
                         {'(', AIModel_C_Key_GlobalState},
                         {'(', AIModel_C_Key_RewindManager},
                         {'(', CAM_Manager_C_ObjectKey},
                         {'\'', CAM_Manager_C_MessageTrackKey},
                         {'\'', CAM_Manager_C_NormalTrackKey},
                         {'\'', CAM_Manager_C_IdleTrackKey},
                         {'\'', CAM_Manager_C_PathTrackKey},
                         {'\'', CAM_Manager_C_StopKey},
                         {'\'', CAM_Manager_C_PathEndWaitTrackKey}}});

constexpr int32_t kStateRequest = 114;
constexpr int32_t kZoneSwitch = 112;
constexpr int32_t kStartPath = 110;
constexpr int32_t kTriggerWaitsForEnd = 6;

// Compares the objects two references resolve to, not their words. Two references that resolve to
// nothing do not count as the same, so an empty slot never matches a missing zone.
bool Same(uint32_t a, uint32_t b) {
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(a);
    return object && object == AIModel_ResolveRef(b);
}

// The message starts zeroed, so fields not filled here go out as 0. A null target is dropped
// quietly, which lets callers pass a camera that was not found.
void Send(OBJ_tdst_GameObject *target, int32_t id, uint32_t sender, uint32_t second, int32_t int1) {
    if (!target) return;
    AI_tdst_Message message{};
    message.st_Sender.ul_Word = sender;
    message.st_Second.ul_Word = second;
    message.i_Int1 = int1;
    message.i_Id = id;
    AI_EvalFunc_MSGSend_C(target, &message);
}

void SetState(AI_tdst_Instance *state, int32_t present) {
    if (state) SlotsGlobalState::mi_CameraManagerPresent(state) = present;
}

// Position of a zone among the first ZoneCount entries, or -1 when it is absent or no longer
// resolves. It reads Self(), so it must run with the manager as the current instance.
int32_t IndexOf(uint32_t zone) {
    for (int32_t i = 0; i < SlotsCAM_Manager::ZoneCount(Self()); ++i)
        if (Same(SlotsCAM_Manager::Zones(Self(), i), zone)) return i;
    return -1;
}

// Turns the stored index into a zone reference. An index outside the array gives 0, so the
// unselected value -1 reads as no zone.
uint32_t SelectedZone() {
    const int32_t i = SlotsCAM_Manager::SelectedZone(Self());
    return i >= 0 && i < CAM_Manager_C_MaxZones ? SlotsCAM_Manager::Zones(Self(), i) : 0;
}

// The followed actor back from PreviousActor when that still exists; the camera follows it.
void RestoreFollowedActor() {
    AI_tdst_Instance *self = Self();
    if (AIModel_ResolveRef(SlotsCAM_Manager::PreviousActor(self)))
        SlotsCAM_Manager::FollowedActor(self) = SlotsCAM_Manager::PreviousActor(self);
    else
        AIModel_Trace("CAM_Manager: the previous actor is gone, the followed actor stays");
    // Done on both paths above: when the previous actor is gone, the camera is given the current
    // followed actor again.
    if (OBJ_tdst_GameObject *camera = g_refs.Object(kCamera)) Camera_fn_SetFollowedActor(camera, SlotsCAM_Manager::FollowedActor(self));
    // With the force lifted, CAM_Manager_NormalTrack goes back to scanning zones.
    SlotsCAM_Manager::ZoneForced(self) = 0;
}

} // namespace

int CAM_Manager_Init() {
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // The instance is checked before its slots are touched; the tracks below open with the same
    // test and leave without effect when it fails.
    if (!SlotsCAM_Manager::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    AI_EvalFunc_MSGEnable_C(manager);
    AI_EvalFunc_AIByteSet_C(manager, 30);
    for (int32_t i = 0; i < CAM_Manager_C_MaxZones; ++i) SlotsCAM_Manager::Zones(self, i) = 0;
    // The count goes with the array: a stale count would append behind empty entries.
    SlotsCAM_Manager::ZoneCount(self) = 0;
    SlotsCAM_Manager::ScanCursor(self) = 0;
    if (manager != g_refs.Object(kManager)) AIModel_Trace("CAM_Manager_Init");
    // Marks the manager as present in the global state; CAM_Manager_Stop takes the mark back.
    SetState(AI_InstanceOf(g_refs.Object(kGlobalState)), 1);
    return AIModel_C_TrackDone;
}

int CAM_Manager_Start() {
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsCAM_Manager::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    if (OBJ_tdst_GameObject *camera = AIModel_ResolveRef(SlotsCAM_Manager::CameraObject(self)))
        Camera_fn_SetFollowedActor(camera, SlotsCAM_Manager::FollowedActor(self));
    AI_EvalFunc_AIKeyedEntryAdd_C(manager, manager, 6, g_refs.Function(kStop));
    // Track 0 handles messages while track 2 holds the current state's function. ApplyState is
    // called with index 2 throughout this code, so it replaces the idle function set here.
    CameraModel_SetTrack(0, g_refs.Function(kMessageTrack));
    CameraModel_SetTrack(2, g_refs.Function(kIdleTrack));
    return AIModel_C_TrackDone;
}

int CAM_Manager_Stop() {
    if (!SlotsCAM_Manager::Fits(Self())) return AIModel_C_TrackDone;
    g_refs.Refresh();
    SetState(AI_InstanceOf(g_refs.Object(kGlobalState)), 0);
    return AIModel_C_TrackDone;
}

// Empties the queue in one run. A request is accepted only when its sender resolves to the manager
// itself; other messages are dropped. If several requests wait, each is applied in turn and the
// last one fetched decides the final state.
int CAM_Manager_MessageTrack() {
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsCAM_Manager::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    // The loop ends only because fetching a message lowers the count, so the fetch must stay ahead
    // of the continue.
    while (AI_EvalFunc_MSGCount_C(manager) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(manager);
        if (message.i_Id != kStateRequest || AIModel_ResolveRef(message.st_Sender.ul_Word) != manager) continue;
        SlotsCAM_Manager::State(self) = message.i_Int1;
        CAM_Manager_fn_ApplyState(manager, nullptr, 2);
    }
    return AIModel_C_TrackDone;
}

// Track 2 is left running only when both the camera object and the followed actor resolve and
// KeepStateTrack is non-zero; in the other cases it is cleared.
int CAM_Manager_WatchTrack() {
    AI_tdst_Instance *self = Self();
    if (!SlotsCAM_Manager::Fits(self)) return AIModel_C_TrackDone;
    if (AIModel_ResolveRef(SlotsCAM_Manager::CameraObject(self)) && AIModel_ResolveRef(SlotsCAM_Manager::FollowedActor(self))) {
        if (SlotsCAM_Manager::KeepStateTrack(self) == 0) AI_EvalFunc_AITrackClear_C(2);
        return AIModel_C_TrackDone;
    }
    AIModel_Trace("CAM_Manager: no camera object or no followed actor");
    AI_EvalFunc_AITrackClear_C(2);
    return AIModel_C_TrackDone;
}

int CAM_Manager_IdleTrack() {
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsCAM_Manager::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    // A stored path takes precedence over the state requested so far: State is overwritten with 4
    // before it is applied.
    if (SlotsCAM_Manager::ScriptedPath(self)) {
        SlotsCAM_Manager::State(self) = 4;
        int32_t changed = 0;
        CAM_Manager_fn_ApplyState(manager, &changed, 2);
        if (changed) CameraModel_SetTrack(2, g_refs.Function(kPathTrack));
    }
    CAM_Manager_fn_ApplyState(manager, nullptr, 2);
    return AIModel_C_TrackDone;
}

int CAM_Manager_NormalTrack() {
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsCAM_Manager::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    int32_t changed = 0;
    CAM_Manager_fn_ApplyState(manager, &changed, 2);
    // ApplyState has already installed the track for the new state, so the zone work is left to a
    // later run.
    if (changed) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *camera = g_refs.Object(kCamera);
    // Without a forced zone the followed actor's position among the zones decides. With one, the
    // scan is skipped and the code below holds the camera on the selected zone.
    if (SlotsCAM_Manager::ZoneForced(self) == 0) {
        CAM_Manager_fn_ScanZones(manager);
        if (SlotsCAM_Manager::DebugDisplay(self) == 1 && camera) {
            uint32_t follow = 0;
            Camera_fn_GetFollowZone(camera, &follow);
            if (OBJ_tdst_GameObject *zone = AIModel_ResolveRef(follow)) CamZone_fn_DebugDisplay(zone);
        }
        SlotsCAM_Manager::ScanCleared(self) = 0;
        return AIModel_C_TrackDone;
    }
    if (!camera) return AIModel_C_TrackDone;
    uint32_t follow = 0;
    Camera_fn_GetFollowZone(camera, &follow);
    const uint32_t selected = SelectedZone();
    // Repeated on each run until the camera's follow zone is the selected one. Resolved objects
    // are compared, so if neither resolves nothing is sent.
    if (AIModel_ResolveRef(follow) != AIModel_ResolveRef(selected)) Send(camera, kZoneSwitch, selected, selected, 0);
    return AIModel_C_TrackDone;
}

// While Finished is 0, a path that is not playing is asked to start if it reports running, and the
// hero's controls are switched off; a path that is playing is left alone. Once Finished is set, or
// the path object is gone, the path is ended.
int CAM_Manager_PathTrack() {
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsCAM_Manager::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    OBJ_tdst_GameObject *pathObject = AIModel_ResolveRef(SlotsCAM_Manager::ScriptedPath(self));
    AI_tdst_Instance *path = pathObject ? AI_InstanceOf(pathObject) : nullptr;
    int32_t playing = 0;
    if (path) ScriptedPath_fn_IsPlaying(pathObject, &playing);
    if (path && playing == 0 && P::mi_Finished(path) == 0) {
        int32_t running = 0;
        ScriptedPath_fn_IsRunning(pathObject, &running);
        if (running) Send(pathObject, kStartPath, AIModel_Ref(manager), 0, 0);
        if (OBJ_tdst_GameObject *hero = g_refs.Object(kHero)) Vantor_fn_EnableControls(hero, 0);
        return AIModel_C_TrackDone;
    }
    if (path && P::mi_Finished(path) == 0) return AIModel_C_TrackDone; // the path is finishing
    CAM_Manager_fn_EndScriptedPath(manager);
    return AIModel_C_TrackDone;
}

// Leaves the scripted path and picks what follows on track 2. It copes with a path that no longer
// resolves: the starter then counts as 0, and the controls are not handed back here.
void CAM_Manager_fn_EndScriptedPath(OBJ_tdst_GameObject *manager) {
    SlotsCAM_Manager::Procedure scope(manager);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *pathObject = AIModel_ResolveRef(SlotsCAM_Manager::ScriptedPath(self));
    AI_tdst_Instance *path = pathObject ? AI_InstanceOf(pathObject) : nullptr;

    OBJ_tdst_GameObject *camera = g_refs.Object(kCamera);
    // State returns to 1 when the path does not keep its field of view or was skipped. Otherwise
    // State is left alone, and the field of view of the camera's active zone is set instead.
    if (path && (P::mi_KeepFov(path) == 0 || P::mi_Skipped(path) != 0)) {
        SlotsCAM_Manager::State(self) = 1;
    } else if (SlotsCAM_Manager::PathFovApplied(self) == 0) {
        // Set before the zone is looked up, so repeated calls do not set the field of view again.
        SlotsCAM_Manager::PathFovApplied(self) = 1;
        OBJ_tdst_GameObject *zone = camera ? AIModel_ResolveRef(C::ActiveZone(AI_InstanceOf(camera))) : nullptr;
        if (zone) {
            float fov = 0.0f;
            fnf_GetCameraParamA(zone, &fov);
            AI_EvalFunc_VIEWFovSet_C(0, fov);
        }
    }
    const uint32_t starterWord = path ? P::mo_Starter(path) : 0;
    OBJ_tdst_GameObject *starter = AIModel_ResolveRef(starterWord);
    AI_tdst_Instance *trigger = starter ? AI_InstanceOf(starter) : nullptr;
    // A trigger in this state delays the return to normal. The start time and the trigger's own
    // delay are stored for CAM_Manager_PathEndWaitTrack, since the path reference is cleared
    // before that track runs.
    if (trigger && SlotsCineTrigger::mi_TriggerState(trigger) == kTriggerWaitsForEnd) {
        SlotsCAM_Manager::PathEndTime(self) = AI_EvalFunc_TIMEGet_C();
        SlotsCAM_Manager::PathEndDelay(self) = SlotsCineTrigger::mf_EndDelay(trigger);
        if (camera) {
            // Both camera states are written directly. When the wait ends with State at 1,
            // ApplyState then finds state, applied state and camera request all equal to 1 and has
            // nothing to change.
            C::AppliedCameraState(AI_InstanceOf(camera)) = 1;
            C::RequestedCameraState(AI_InstanceOf(camera)) = 1;
        }
        CameraModel_SetTrack(2, g_refs.Function(kPathEndWait));
    } else {
        int32_t changed = 0;
        CAM_Manager_fn_ApplyState(manager, &changed, 2);
        OBJ_tdst_GameObject *hero = g_refs.Object(kHero);
        // Gives back the controls CAM_Manager_PathTrack took, but only if a state change was
        // applied and the path names a starter. The word is tested, so a starter that has since
        // been removed still counts.
        if (changed && starterWord != 0 && hero) Vantor_fn_EnableControls(hero, 1);
    }
    if (OBJ_tdst_GameObject *vcr = g_refs.Object(kVcr)) VCR_Manager_fn_DrainRewindBudget(vcr, 1.0f);
    if (camera) AI_EvalFunc_OBJHierarchyDetach_C(camera);
    // From here CAM_Manager_IdleTrack finds no path to start and CAM_Manager_fn_GetPathCameraMode
    // answers 0.
    SlotsCAM_Manager::ScriptedPath(self) = 0;
}

int CAM_Manager_PathEndWaitTrack() {
    AI_tdst_Instance *self = Self();
    if (!SlotsCAM_Manager::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    if (!AI_EvalFunc_TIMEElapsed_C(SlotsCAM_Manager::PathEndTime(self), SlotsCAM_Manager::PathEndDelay(self))) return AIModel_C_TrackDone;
    // Written directly instead of through ApplyState, because CAM_Manager_fn_EndScriptedPath has
    // already set the camera's side to 1.
    SlotsCAM_Manager::AppliedState(self) = 1;
    CameraModel_SetTrack(2, g_refs.Function(kNormalTrack));
    return AIModel_C_TrackDone;
}

void CAM_Manager_fn_GetState(OBJ_tdst_GameObject *manager, int32_t *out) {
    SlotsCAM_Manager::Procedure scope(manager);
    *out = SlotsCAM_Manager::State(Self());
}

// Stores the zone's index, not its reference, so the zone must be registered first. On a missing
// or unregistered zone the earlier selection stays.
void CAM_Manager_fn_SetSelectedZone(OBJ_tdst_GameObject *manager, uint32_t zone) {
    SlotsCAM_Manager::Procedure scope(manager);
    if (!AIModel_ResolveRef(zone)) {
        AIModel_Trace("CAM_Manager: fn_SetSelectedZone(), Trying to set a NULL zone");
        return;
    }
    const int32_t i = IndexOf(zone);
    if (i < 0) {
        AIModel_Trace("CAM_Manager: fn_SetSelectedZone(), Invalid Index");
        return;
    }
    SlotsCAM_Manager::SelectedZone(Self()) = i;
}

// Works only in state 1. It records what CAM_Manager_fn_DeactivateZone needs, the zone to return
// to and the actor followed before, then selects the zone and takes over its actor if it has one.
// With bNoSwitch set, the selection and actor change but the zone is not forced and the camera
// gets no switch request.
void CAM_Manager_fn_ActivateZone(OBJ_tdst_GameObject *manager, uint32_t zone, int32_t bNoSwitch) {
    SlotsCAM_Manager::Procedure scope(manager);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *zoneObject = AIModel_ResolveRef(zone);
    if (!zoneObject || SlotsCAM_Manager::State(self) != 1) return;
    // Must come before the new selection, or SelectedZone() would already give the new zone. With
    // A selected and B activated, the return zone is A; if B has ReturnOnActivate set, it is B,
    // and deactivation stays there.
    SlotsCAM_Manager::ReturnZone(self) = SlotsCamZone::mi_ReturnOnActivate(AI_InstanceOf(zoneObject)) ? zone : SelectedZone();
    CAM_Manager_fn_SetSelectedZone(manager, zone);
    SlotsCAM_Manager::PreviousActor(self) = SlotsCAM_Manager::FollowedActor(self);
    uint32_t actor = 0;
    CamZone_fn_GetActor(zoneObject, &actor);
    OBJ_tdst_GameObject *camera = g_refs.Object(kCamera);
    if (AIModel_ResolveRef(actor)) {
        SlotsCAM_Manager::FollowedActor(self) = actor;
        if (camera) Camera_fn_SetFollowedActor(camera, actor);
    } else {
        SlotsCAM_Manager::FollowedActor(self) = SlotsCAM_Manager::PreviousActor(self);
    }
    if (bNoSwitch) return;
    SlotsCAM_Manager::ZoneForced(self) = 1;
    // Read back instead of using the argument, because the selection may have been refused above.
    const uint32_t selected = SelectedZone();
    if (camera) Camera_fn_RequestZoneSwitch(camera, selected, selected, 1);
}

void CAM_Manager_fn_DeactivateZone(OBJ_tdst_GameObject *manager, int32_t bNoSwitch) {
    SlotsCAM_Manager::Procedure scope(manager);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    // With no zone to return to, only the actor and the scanning are restored; the selection and
    // the camera's zone stay.
    if (!SlotsCAM_Manager::ReturnZone(self)) {
        RestoreFollowedActor();
        return;
    }
    // Taken before the selection changes, since the switch request needs both the zone being left
    // and the new one.
    const uint32_t left = SelectedZone();
    CAM_Manager_fn_SetSelectedZone(manager, SlotsCAM_Manager::ReturnZone(self));
    RestoreFollowedActor();
    OBJ_tdst_GameObject *camera = g_refs.Object(kCamera);
    if (!bNoSwitch && camera) Camera_fn_RequestZoneSwitch(camera, SelectedZone(), left, 0);
}

// Only records the request. The next ApplyState sees 4 against the applied state, sends it to the
// camera and installs the path track.
void CAM_Manager_fn_StartScriptedPath(OBJ_tdst_GameObject *manager, uint32_t path) {
    SlotsCAM_Manager::Procedure scope(manager);
    SlotsCAM_Manager::ScriptedPath(Self()) = path;
    SlotsCAM_Manager::State(Self()) = 4;
}

void CAM_Manager_fn_GetPathCameraMode(OBJ_tdst_GameObject *manager, int32_t *out) {
    SlotsCAM_Manager::Procedure scope(manager);
    OBJ_tdst_GameObject *path = AIModel_ResolveRef(SlotsCAM_Manager::ScriptedPath(Self()));
    AI_tdst_Instance *instance = path ? AI_InstanceOf(path) : nullptr;
    *out = instance ? P::mi_CameraMode(instance) : 0;
}

// Gives the first registered zone of the freecam type in array order, or 0 when there is none.
// Entries that no longer resolve are skipped.
void CAM_Manager_fn_FindFreecamZone(OBJ_tdst_GameObject *manager, uint32_t *out) {
    SlotsCAM_Manager::Procedure scope(manager);
    *out = 0;
    for (int32_t i = 0; i < SlotsCAM_Manager::ZoneCount(Self()); ++i) {
        OBJ_tdst_GameObject *zone = AIModel_ResolveRef(SlotsCAM_Manager::Zones(Self(), i));
        if (!zone) continue;
        int32_t type = 0;
        fni_GetCameraParamB(zone, &type);
        if (type == CamZone_C_TypeFreecam) {
            *out = SlotsCAM_Manager::Zones(Self(), i);
            return;
        }
    }
}

// Offers the camera the zones that hold the followed actor. If nothing is selected, the first such
// zone also becomes the selection; later ones in the same pass are then treated as additions.
void CAM_Manager_fn_ScanZones(OBJ_tdst_GameObject *manager) {
    SlotsCAM_Manager::Procedure scope(manager);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    const uint32_t actor = SlotsCAM_Manager::FollowedActor(self);
    const int32_t count = SlotsCAM_Manager::ZoneCount(self);
    if (!actor || count <= 0) return;
    OBJ_tdst_GameObject *camera = AIModel_ResolveRef(SlotsCAM_Manager::CameraObject(self));
    for (int32_t i = 0; i < count; ++i) {
        SlotsCAM_Manager::ScanCursor(self) = i;
        const uint32_t zone = SlotsCAM_Manager::Zones(self, i);
        if (zone && Camera_ZoneHoldsActor(zone, actor)) {
            int32_t added = 0;
            if (SlotsCAM_Manager::SelectedZone(self) == -1) {
                SlotsCAM_Manager::SelectedZone(self) = i;
                if (camera) Camera_fn_AddZoneSlot(camera, &added, zone);
            } else if (camera) {
                uint32_t follow = 0;
                Camera_fn_GetFollowZone(camera, &follow);
                OBJ_tdst_GameObject *followObject = AIModel_ResolveRef(follow);
                int32_t linked = 0;
                if (followObject && followObject != AIModel_ResolveRef(zone))
                    CamZone_fn_IsLinkedZone(followObject, &linked, zone);
                // A zone linked to the one the camera follows is not added. When the camera
                // follows no zone, or follows this very one, linked stays 0 and the zone is passed
                // on.
                if (!linked) Camera_fn_AddZoneSlot(camera, &added, zone);
            }
        }
        // Wraps to 0 after the last zone: with three zones, index 2 gives (2 + 1) mod 3 = 0.
        SlotsCAM_Manager::ScanCursor(self) = AI_EvalFunc_MATHIntMod_C(SlotsCAM_Manager::ScanCursor(self) + 1, count);
    }
}

// Brings the camera and the given track in line with State. The optional changed result is 1 when
// a known state was applied and 0 when nothing differed or the state is unknown.
void CAM_Manager_fn_ApplyState(OBJ_tdst_GameObject *manager, int32_t *changed, int32_t trackIndex) {
    SlotsCAM_Manager::Procedure scope(manager);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *camera = g_refs.Object(kCamera);
    AI_tdst_Instance *cameraVars = camera ? AI_InstanceOf(camera) : nullptr;
    const int32_t state = SlotsCAM_Manager::State(self), applied = SlotsCAM_Manager::AppliedState(self);
    int32_t result = 0;
    // The camera's own request is compared too, so a camera that drifted from the applied state is
    // set again. Without a camera the test always passes, and a known state is reapplied on each
    // call.
    if (state != applied || !cameraVars || applied != C::RequestedCameraState(cameraVars)) {
        result = 1;
        switch (state) {
        case 0:
            SlotsCAM_Manager::AppliedState(self) = 0;
            CameraModel_SetTrack(trackIndex, g_refs.Function(kIdleTrack));
            break;
        case 1:
            SlotsCAM_Manager::AppliedState(self) = 1;
            // State 1 is set on the camera by a direct call, while states 2 to 4 go to it as a
            // message.
            if (camera) Camera_fn_SetRequestedState(camera, 1);
            CameraModel_SetTrack(trackIndex, g_refs.Function(kNormalTrack));
            break;
        case 2:
        case 3:
        case 4:
            SlotsCAM_Manager::AppliedState(self) = state;
            Send(camera, kStateRequest, SlotsCAM_Manager::CameraObject(self), AIModel_Ref(manager), state);
            CameraModel_SetTrack(trackIndex, g_refs.Function(state == 4 ? kPathTrack : kIdleTrack));
            break;
        default:
            // An unknown state leaves the applied state and the track as they were and is reported
            // as no change.
            result = 0;
            break;
        }
    }
    if (changed) *changed = result;
}

void CAM_Manager_fn_RegisterZone(OBJ_tdst_GameObject *manager, uint32_t zone) {
    if (!manager) return; // a level without a camera manager
    SlotsCAM_Manager::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *zoneObject = AIModel_ResolveRef(zone);
    if (!zoneObject) return;
    int32_t usedAs = 0;
    CamZone_fn_GetZoneUsedAs(zoneObject, &usedAs);
    // Alternative zones stay out of the array, and a zone already listed is not added twice, so
    // registering again is harmless.
    if (usedAs == CamZone_C_UsedAsAlternative || IndexOf(zone) >= 0) return;
    int32_t &count = SlotsCAM_Manager::ZoneCount(self);
    if (count >= CAM_Manager_C_MaxZones) {
        AIModel_Trace("Zone array is full. Resize the array for more zones, and set the mi_ZoneUsedAs to "
                      "'Alternative' for zones used as alternative cams");
        return;
    }
    SlotsCAM_Manager::Zones(self, count++) = zone;
}

void CAM_Manager_fn_UnregisterZone(OBJ_tdst_GameObject *manager, uint32_t zone) {
    if (!manager) return; // a level without a camera manager, or one removed before the zone
    SlotsCAM_Manager::Procedure scope(manager);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    // Done before the lookup, so a return zone is forgotten even if it is not in the array.
    if (Same(SlotsCAM_Manager::ReturnZone(self), zone)) SlotsCAM_Manager::ReturnZone(self) = 0;
    const int32_t at = IndexOf(zone);
    if (at < 0) return;
    if (OBJ_tdst_GameObject *camera = g_refs.Object(kCamera)) {
        Camera_fn_RemoveZone(camera, zone, 1);
        Camera_fn_RemoveZoneFromHistory(camera, zone);
    }
    const int32_t last = --SlotsCAM_Manager::ZoneCount(self);
    // The last entry fills the gap, so the array stays dense but its order is not kept. Removing
    // index 1 of 5 moves entry 4 to 1 and clears slot 4; removing index 4 just clears it.
    if (at != last) SlotsCAM_Manager::Zones(self, at) = SlotsCAM_Manager::Zones(self, last);
    SlotsCAM_Manager::Zones(self, last) = 0;
}

namespace {

// Pairs each script key with its compiled function. Tracks are installed through g_refs by key, so
// the keys used there must match these rows.
const AI_tdst_CompiledRow kRows[] = {
    {CAM_Manager_C_MessageTrackKey, CAM_Manager_MessageTrack},
    {CAM_Manager_C_WatchTrackKey, CAM_Manager_WatchTrack},
    {CAM_Manager_C_NormalTrackKey, CAM_Manager_NormalTrack},
    {CAM_Manager_C_IdleTrackKey, CAM_Manager_IdleTrack},
    {CAM_Manager_C_PathTrackKey, CAM_Manager_PathTrack},
    {CAM_Manager_C_InitKey, CAM_Manager_Init},
    {CAM_Manager_C_StartKey, CAM_Manager_Start},
    {CAM_Manager_C_StopKey, CAM_Manager_Stop},
    {CAM_Manager_C_PathEndWaitTrackKey, CAM_Manager_PathEndWaitTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, SlotsCAM_Manager::Info().ul_Words};

} // namespace

// g_list has static storage, so the pointer passed here stays valid after the call.
void CAM_Manager_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
