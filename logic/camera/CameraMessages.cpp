// The camera's message track and its small tracks. The message track takes
// every pending message from the end of the list and turns it into writes
// of the camera's block or calls of its request procedures: level events
// 206, 207 and 217, scene notices 7/2 (a scripted path started) and 7/5,
// the manager's zone switch (112), zone offer (113) and state request
// (114), the shake (115), the companion framing (116), the slow motion (117,
// 118) and the special views (120, 121). The small tracks make the camera
// view 0's camera and the sound listener, cut to a forced zone, hold the
// camera still during a scripted path or a hold, and clear the behaviour
// tracks.
#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "ai/builtins/AIview.h"
#include "ai/builtins/AIworld_builtins.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraCinematic.h"
#include "logic/camera/CameraMessages.h"
#include "logic/camera/CameraRequests.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/CameraStateTrack.h"
#include "logic/combat/CombatManager.h"
#include "logic/hero/VantorPad.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;
using V = MATH_tdst_Vector;
using namespace VectorOps;

// These names are positions in the table below, so the two must change together: a new name needs
// its row at the same place, before kMessagesKeys, which gives the table its size.
enum { kMessagesManager, kMessagesHero, kMessagesCombat, kMessagesDispatcher, kMessagesTransition, kMessagesDeactivate,
       kMessagesKeys };
// Rows marked '(' are read through Object and rows marked ' through Function. The helpers below
// read the table without refreshing it, so each track that leads to them calls Refresh first.
RefCache<kMessagesKeys> g_messagesRefs({{{'(', CAM_Manager_C_ObjectKey},
                                         {'(', AIModel_C_Key_Hero},
                                         {'(', Camera_C_CombatManagerKey},
                                         {'\'', Camera_C_ZoneDispatcherKey},
                                         {'\'', Camera_C_ZoneTransitionTrackKey},
                                         {'\'', Camera_C_DeactivateKey}}});

// These and the ids below are compared with a message's i_Id. For these two, i_Int1 then carries
// the event or notice number, such as 206 or 5.
constexpr int32_t kLevelEvent = 2, kSceneNotice = 7;
constexpr int32_t kZoneSwitch = 112, kZoneOffer = 113, kStateRequest = 114, kShake = 115, kFrameCompanion = 116,
                  kSlowMotion = 117, kStopSlowMotion = 118, kCompanionView = 120, kShoulderView = 121;
constexpr int32_t kActivated = 110;
constexpr float kEngineParam = 0.13964f;
constexpr V kUp{0.0f, 0.0f, 1.0f};

V Vector(const float (&v)[3]) { return {v[0], v[1], v[2]}; }

// The answer starts at 0, so a check that writes nothing counts as a refusal.
bool CanStartSpecialView(OBJ_tdst_GameObject *camera) {
    int32_t can = 0;
    Camera_fn_bCanStartSpecialView(camera, &can);
    return can != 0;
}

// Event 206 opens a placement request and clears ActorMovedInPlacement; 207 sets it again. The
// mode track holds mode 9 until that flag is set, so 206 must clear what an earlier placement left
// there.
void LevelEvent(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self, const AI_tdst_Message &m) {
    switch (m.i_Int1) {
    case 206:
        S::PlacementRequest(self) = 1;
        S::ActorMovedInPlacement(self) = 0;
        S::PlacementDir(self) = Vector(m.af_Vector1);
        S::PlacementPos(self) = Vector(m.af_Vector2);
        break;
    case 207:
        S::ActorMovedInPlacement(self) = 1;
        break;
    case 217:
        // A refused view is dropped, not kept for later: the message has already been taken from
        // the list.
        if (!CanStartSpecialView(camera)) break;
        S::SpecialViewActive(self) = 1;
        // Zero gives kind 1 and all other values give kind 2, so an i_Int2 of 5 is stored as 2.
        S::SpecialViewKind(self) = m.i_Int2 ? 2 : 1;
        S::SpecialViewDirection(self) = Vector(m.af_Vector1);
        S::SpecialViewPoint(self) = Vector(m.af_Vector2);
        break;
    default:
        break;
    }
}

void SceneNotice(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self, int32_t notice) {
    if (notice == 2) {
        Camera_fn_EnterCinematicMode(camera);
        return;
    }
    if (notice != 5) return;
    // Zones, slots and the requested state are all cleared before fn_UpdateCameraState runs, so
    // the update does not start from a zone of the scene that has ended.
    S::ActiveZone(self) = S::ZoneSlotsChanged(self) = S::PreviousZone(self) = 0;
    for (int32_t i = 0; i < Camera_C_ZoneSlots; ++i) S::ZoneSlots(self, i) = 0;
    // The camera may hang on another object at this point; it is detached when it has a father, so
    // that it no longer moves with it.
    if (AI_EvalFunc_OBJFatherGet_C(camera)) AI_EvalFunc_OBJHierarchyDetach_C(camera);
    S::RequestedCameraState(self) = 0;
    fn_UpdateCameraState(camera, 2);
}

// A zone of 0 is traced but still carried through: camera and manager both receive it, and the
// transition track then ends early because no active zone resolves.
void ZoneSwitch(OBJ_tdst_GameObject *camera, uint32_t zone) {
    if (!zone) AIModel_Trace("Camera : message 112 without a zone");
    Camera_fn_SetActiveZone(camera, zone);
    if (OBJ_tdst_GameObject *manager = g_messagesRefs.Object(kMessagesManager)) CAM_Manager_fn_SetSelectedZone(manager, zone);
    CameraModel_SetTrack(2, g_messagesRefs.Function(kMessagesTransition));
    // Track 3 is where a zone offer puts its dispatcher. Clearing it here keeps an earlier offer
    // from competing with the forced switch.
    AI_EvalFunc_AITrackClear_C(3);
}

void SlowMotion(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self, const AI_tdst_Message &m) {
    // The request is ignored while the combat manager reports an owner or a state other than 0.
    // When the manager does not resolve, the check is skipped and the slow motion goes ahead.
    if (OBJ_tdst_GameObject *combat = g_messagesRefs.Object(kMessagesCombat)) {
        int32_t owner = 0, state = 0;
        CombatManager_fn_GetOwnerFlag(combat, &owner);
        CombatManager_fn_GetState(combat, &state);
        if (owner || state) return;
    }
    S::SlowMotionDuration(self) = m.f_Float1;
    // A factor of zero or less means none was given and becomes 0.25; a factor of 0.5 is passed on
    // as it is.
    Camera_fn_StartSlowMotion(camera, m.f_Float2 > 0.0f ? m.f_Float2 : 0.25f, 0);
}

// Each message is handled by its id alone, and ids without a case are dropped. Zones arrive as raw
// reference words in st_Second, not as object pointers.
void Handle(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self, const AI_tdst_Message &m) {
    switch (m.i_Id) {
    case kLevelEvent:
        LevelEvent(camera, self, m);
        break;
    case kSceneNotice:
        SceneNotice(camera, self, m.i_Int1);
        break;
    case kZoneSwitch:
        ZoneSwitch(camera, m.st_Second.ul_Word);
        break;
    case kZoneOffer: {
        int32_t added = 0;
        Camera_fn_AddZoneSlot(camera, &added, m.st_Second.ul_Word);
        // The dispatcher is started whatever the call above reports in added.
        CameraModel_SetTrack(3, g_messagesRefs.Function(kMessagesDispatcher));
        break;
    }
    case kStateRequest:
        // The request is stored first, so that the update on the next line already finds it.
        S::RequestedCameraState(self) = m.i_Int1;
        fn_UpdateCameraState(camera, 2);
        break;
    case kShake:
        // The first component of the second vector travels as a float but is used as a whole
        // number: the cast cuts off the fraction, so 2.9 becomes 2.
        Camera_fn_StartShake(camera, m.af_Vector1[0], m.af_Vector1[1], m.af_Vector1[2], int32_t(m.af_Vector2[0]),
                             m.af_Vector2[1], m.af_Vector2[2]);
        break;
    case kFrameCompanion: {
        int32_t type = 0;
        if (OBJ_tdst_GameObject *zone = AIModel_ResolveRef(S::ActiveZone(self))) fni_GetCameraParamB(zone, &type);
        // The companion framing is taken in a freecam zone; in zones of other types the message
        // has no effect.
        if (type == CamZone_C_TypeFreecam) S::FrameCompanion(self) = 1;
        break;
    }
    case kSlowMotion:
        SlowMotion(camera, self, m);
        break;
    case kStopSlowMotion: {
        int32_t running = 0;
        Camera_fn_bIsSlowMotionRunning(camera, &running);
        if (running) Camera_fn_StopSlowMotion(camera);
        break;
    }
    case kCompanionView:
        if (!CanStartSpecialView(camera)) break;
        S::SpecialViewActive(self) = 1;
        S::SpecialViewKind(self) = 7;
        // Here the point comes in the first vector and the direction in the second, the reverse of
        // level event 217. Swapping them to match would aim the view wrongly.
        S::SpecialViewPoint(self) = Vector(m.af_Vector1);
        S::SpecialViewDirection(self) = Vector(m.af_Vector2);
        S::SpecialViewWiden(self) = m.i_Int1;
        break;
    case kShoulderView:
        Camera_fn_RequestSpecialView8(camera);
        break;
    default:
        break;
    }
}

} // namespace

void Camera_fn_StartSlowMotion(OBJ_tdst_GameObject *camera, float factor, int32_t flag) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    // SlowMotionStopped is the gate: it is 0 while a slow motion runs, and a second start then
    // returns without touching the elapsed time or the factor.
    if (!S::SlowMotionStopped(self)) return;
    S::SlowMotionStopped(self) = 0;
    S::SlowMotionTime(self) = 0.0f;
    fn_SetCameraTimeScale(camera, factor, flag);
}

int Camera_MessageTrack() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // Slots must not be read from an instance that does not fit the layout, so the track ends
    // before its first access. The other tracks here that use slots do the same.
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_messagesRefs.Refresh();
    // The count is read again on each turn, so a message that reaches the camera while another is
    // being handled is taken in the same run.
    while (AI_EvalFunc_MSGCount_C(camera) > 0) {
        // Handle works on a copy, so nothing a handler does to the message list can change the
        // message it is still reading.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(camera);
        Handle(camera, self, message);
    }
    return AIModel_C_TrackDone;
}

int Camera_Activate() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_messagesRefs.Refresh();
    AI_EvalFunc_MSGSendSimple_C(camera, kActivated, 0);
    AI_EvalFunc_VIEWFovSet_C(0, S::ActivationFov(Self()));
    AI_EvalFunc_VIEWObjectSet_C(camera, 0);
    AI_EvalFunc_SNDListenerSet_C(camera);
    AI_EvalFunc_SNDListenerPosSet_C(camera);
    // This registers Camera_Deactivate on the camera itself, which is how the listener set above
    // is given up again. The function comes from the table, hence the Refresh above.
    AI_EvalFunc_AIKeyedEntryAdd_C(camera, camera, 6, g_messagesRefs.Function(kMessagesDeactivate));
    return AIModel_C_TrackDone;
}

// The listener is released, while view 0 keeps its object and field of view.
int Camera_Deactivate() {
    AI_EvalFunc_SNDListenerSet_C(nullptr);
    AI_EvalFunc_SNDListenerPosSet_C(nullptr);
    return AIModel_C_TrackDone;
}

int Camera_ClearTracks() {
    AI_EvalFunc_AITrackClear_C(2);
    AI_EvalFunc_AITrackClear_C(3);
    return AIModel_C_TrackDone;
}

int Camera_ZoneTransitionTrack() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_messagesRefs.Refresh();
    AI_tdst_Instance *manager = AI_InstanceOf(g_messagesRefs.Object(kMessagesManager));
    // While the manager's State is 4 nothing is written, so a pending zone switch request stays
    // set for a later run.
    if (manager && SlotsCAM_Manager::State(manager) == 4) return AIModel_C_TrackDone;
    if (S::mi_ZoneSwitchRequested(self)) {
        // The engine parameter follows the zone being left, not the one being entered. A zone that
        // is missing or does not fit the layout gives 0.
        AI_tdst_Instance *from = AIModel_GetRefInstance(S::SwitchFromZone(self));
        AI_EvalFunc_CAMCurrentParamSet_C(from && SlotsCamZone::Fits(from) && SlotsCamZone::mi_EngineParamFlag(from) ? kEngineParam
                                                                                                                 : 0.0f);
        S::mi_ZoneSwitchRequested(self) = 0;
    }
    // Without an active zone (a switch to no zone) there is nothing to cut to.
    OBJ_tdst_GameObject *zone = AIModel_ResolveRef(S::ActiveZone(self));
    if (!zone) return AIModel_C_TrackDone;
    V at;
    CamZone_fn_GetReferencePosition(zone, &at);
    fn_SetPositionAndUpdate(camera, &at);
    // The camera has just jumped, so ray results kept from its old place no longer apply.
    Camera_fn_ResetRayCache(camera);
    S::ModeEntryCleared(self) = S::TransitionCleared(self) = S::AxisVelocity(self) = {0.0f, 0.0f, 0.0f};
    // With the previous position equal to the new one, the cut does not look like a very fast
    // movement to code that compares the two.
    S::PreviousPosition(self) = at;
    V target;
    CamZone_fn_GetTargetPosition(zone, &target);
    const V direction = Sub(target, at);
    // When the target lies on the camera position there is no direction to normalise, so the
    // rotation and Sight stay as they were.
    if (!IsZero(direction)) {
        const V unit = Unit(direction);
        AI_EvalFunc_OBJRotationSet_C(camera, &unit, &kUp);
        S::Sight(self) = unit;
    }
    float fov = 0.0f;
    fnf_GetCameraParamA(zone, &fov);
    AI_EvalFunc_VIEWFovSet_C(0, fov);
    if (OBJ_tdst_GameObject *hero = g_messagesRefs.Object(kMessagesHero)) Vantor_fn_ResetControlState(hero);
    S::ZoneEntry(self) = 1;
    uint32_t track = 0;
    Camera_fn_GetZoneTrack(camera, &track);
    AI_tdst_Function *next = Mem_WordTo<AI_tdst_Function>(track);
    if (!next) return AIModel_C_TrackDone; // no followed actor: no behaviour to hand to yet
    // The current track is changed to the zone's behaviour at once, and its result is passed on. A
    // result of AIModel_C_TrackDone is turned into 0, so this track does not report itself done on
    // the behaviour's behalf.
    const int result = AI_EvalFunc_AITrackCurChangeNow_C(next);
    return result == AIModel_C_TrackDone ? 0 : result;
}

int Camera_ScriptedPathTrack() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    S::Sight(self) = {0.0f, 0.0f, 0.0f};
    S::ZoneChanged(self) = 0;
    fn_UpdateCameraState(camera, 2);
    return AIModel_C_TrackDone;
}

int Camera_HoldTrack() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_messagesRefs.Refresh();
    S::Reevaluate(self) = 1;
    // The hero's head is taken as 1.5 above his position. A camera more than 0.2 from that point
    // passes 1 to the update, a nearer one 0.
    const V head = Add(PositionOf(g_messagesRefs.Object(kMessagesHero)), {0.0f, 0.0f, 1.5f});
    fn_UpdateFollowedActor(camera, Distance(PositionOf(camera), head) > 0.2f ? 1 : 0);
    if (S::HoldFovTarget(self) != S::HoldFov(self)) {
        float dt = 0.0f;
        fnf_GetTimeScale(camera, &dt);
        // The blend grows by the time step and stops at 1, where the interpolation reaches the
        // target.
        S::HoldFovBlend(self) = S::HoldFovBlend(self) + dt > 1.0f ? 1.0f : S::HoldFovBlend(self) + dt;
        // The result becomes the next start, so the change is faster than a straight line. From
        // 1.0 to 2.0 with steps of 0.1, the first run gives 1.1 and the second 1.1 + 0.9 * 0.2 =
        // 1.28.
        S::HoldFov(self) = AI_EvalFunc_MATHLerp_C(S::HoldFov(self), S::HoldFovTarget(self), S::HoldFovBlend(self));
    } else {
        // Once the target is reached the blend goes back to 0, so the next change of target starts
        // slowly again.
        S::HoldFovBlend(self) = 0.0f;
    }
    AI_EvalFunc_VIEWFovSet_C(0, S::HoldFov(self));
    return AIModel_C_TrackDone;
}

int Camera_DebugTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    // DebugMarker remembers that the trace was written, so a switch left on does not repeat it on
    // each run.
    if (S::DebugSwitch(self) && !S::DebugMarker(self)) {
        S::DebugMarker(self) = 1;
        AIModel_Trace("Camera : debug switch on");
    }
    return AIModel_C_TrackDone;
}

int Camera_DebugFrustumTrack() {
    // The frustum drawing has no sink in this build: only its trace remains.
    AIModel_Trace("Camera : frustum display");
    return AIModel_C_TrackDone;
}
