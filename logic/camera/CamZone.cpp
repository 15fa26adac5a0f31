// The zone model's tracks (init, box set-up, messages, register, stop,
// unregister) and the procedures cinematic triggers call to bForce a zone.
#include "logic/camera/CamZone.h"

#include "CamZoneLayout.h"
#include "CineTriggerLayout.h"
#include "GlobalStateLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {
using T = SlotsCineTrigger;

// The names index g_camZoneRefs by position, so an entry added or moved here must be added or
// moved in its initialiser too.
enum { kCamZoneManager, kCamZoneGlobalState, kCamZoneMessageTrack, kRegister, kCamZoneStop };
// Entries tagged '(' are read with Object() and those tagged '\'' with Function(). Each procedure
// below that reads the cache calls Refresh() first.
RefCache<5> g_camZoneRefs({{{'(', CAM_Manager_C_ObjectKey},
                     {'(', AIModel_C_Key_GlobalState},
                     {'\'', CamZone_C_MessageTrackKey},
                     {'\'', CamZone_C_RegisterKey},
                     {'\'', CamZone_C_StopKey}}});

// Values of i_Int1 in message 7: 3 drops the pending messages, 5 takes the zone off the manager
// and 6 puts it back.
constexpr int32_t kSceneEnded = 3;
constexpr int32_t kSuspend = 5;
constexpr int32_t kResume = 6;
constexpr int32_t kFlagMessagesDone = 0x4000;

// The reference's own position in its axes and its sight.
void StoreReferenceData(OBJ_tdst_GameObject *reference, AI_tdst_Instance *self) {
    // Both results go straight into the zone's block through the slot references, so self must
    // already have passed Fits.
    MATH_tdst_Vector position;
    AI_EvalFunc_OBJPosGet_C(reference, &position);
    AI_EvalFunc_MATHVecToLocal_C(reference, &position, &SlotsCamZone::mv_ReferenceLocal(self));
    AI_EvalFunc_OBJSightGet_C(reference, &SlotsCamZone::mv_ReferenceSight(self));
}

} // namespace

// Only types 2 and 3 store reference data. Whatever the type, and even after a trace, the zone
// still gets its message track, so a badly set up zone can still be registered or forced by
// message.
int CamZone_Init() {
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    if (!SlotsCamZone::Fits(self)) return AIModel_C_TrackDone;
    g_camZoneRefs.Refresh();
    OBJ_tdst_GameObject *reference = AIModel_ResolveRef(SlotsCamZone::mo_Reference(self));
    switch (SlotsCamZone::mi_ZoneType(self)) {
    case CamZone_C_TypeReference:
        if (!reference) {
            AIModel_Trace("CamZone_Init : a zone of type 2 needs a reference object");
            break;
        }
        StoreReferenceData(reference, self);
        break;
    case CamZone_C_TypeTarget:
        // With a reference, type 3 is treated like type 2. Without one it falls through to the
        // default case for the trace, which type 4 passes silently.
        if (reference) {
            StoreReferenceData(reference, self);
            break;
        }
        [[fallthrough]];
    default:
        // Track 2 is cleared below for every type.
        if (SlotsCamZone::mi_ZoneType(self) != CamZone_C_TypeFreecam)
            AIModel_Trace("CamZone_Init : unknown zone type or missing reference object");
        break;
    }
    CameraModel_SetTrack(0, g_camZoneRefs.Function(kCamZoneMessageTrack));
    AI_EvalFunc_AITrackClear_C(2);
    return AIModel_C_TrackDone;
}

// The box is the bounding volume's corners plus the zone's position, with no rotation applied: a
// zone at x = 10 with corners at -2 and 3 spans 8 to 13. It is worked out only when this track
// runs, so a zone moved afterwards keeps its old box. CamZone_fn_ClampToZone reads the result.
int CamZone_SetupBox() {
    OBJ_tdst_GameObject *zone = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    if (!SlotsCamZone::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(zone);
    AI_EvalFunc_AIByteSet_C(zone, 32);
    MATH_tdst_Vector position, corner;
    AI_EvalFunc_OBJPosGet_C(zone, &position);
    AI_EvalFunc_COLBVMinGet_C(zone, &corner);
    Vec3_Add(&SlotsCamZone::mv_BoxMin(self), &position, &corner);
    AI_EvalFunc_COLBVMaxGet_C(zone, &corner);
    Vec3_Add(&SlotsCamZone::mv_BoxMax(self), &position, &corner);
    if (SlotsCamZone::mi_VolumeKind(self) == 1) AI_EvalFunc_COLZoneTagSet_C(zone, 2, 32);
    return AIModel_C_TrackDone;
}

// Here mi_Registered is a condition, not a result: a zone with 0 is not listed by this track,
// though message 110 lists it regardless. The stop track is hooked up in both cases.
int CamZone_Register() {
    OBJ_tdst_GameObject *zone = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    if (!SlotsCamZone::Fits(self)) return AIModel_C_TrackDone;
    g_camZoneRefs.Refresh();
    if (SlotsCamZone::mi_Registered(self)) CAM_Manager_fn_RegisterZone(g_camZoneRefs.Object(kCamZoneManager), AIModel_Ref(zone));
    // The suspend branch of the message track removes this entry with the same four arguments, so
    // the two calls must stay in step.
    AI_EvalFunc_AIKeyedEntryAdd_C(zone, zone, 6, g_camZoneRefs.Function(kCamZoneStop));
    return AIModel_C_TrackDone;
}

// Leaves mi_Registered as it was, which is what lets CamZone_Register list the zone again on
// resume.
int CamZone_Stop() {
    OBJ_tdst_GameObject *zone = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    if (!SlotsCamZone::Fits(self)) return AIModel_C_TrackDone;
    g_camZoneRefs.Refresh();
    AI_tdst_Instance *state = AI_InstanceOf(g_camZoneRefs.Object(kCamZoneGlobalState));
    // The manager is called only when the global state says it is present; a global state without
    // an instance counts as no manager.
    const bool managerRuns = state && SlotsGlobalState::mi_CameraManagerPresent(state);
    if (managerRuns && SlotsCamZone::mi_Registered(self)) CAM_Manager_fn_UnregisterZone(g_camZoneRefs.Object(kCamZoneManager), AIModel_Ref(zone));
    return AIModel_C_TrackDone;
}

// Unlike CamZone_Stop, this does not ask the global state whether the manager is present. It
// leaves mi_Registered unchanged as well.
int CamZone_Unregister() {
    OBJ_tdst_GameObject *zone = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    if (!SlotsCamZone::Fits(self)) return AIModel_C_TrackDone;
    g_camZoneRefs.Refresh();
    if (SlotsCamZone::mi_Registered(self)) CAM_Manager_fn_UnregisterZone(g_camZoneRefs.Object(kCamZoneManager), AIModel_Ref(zone));
    return AIModel_C_TrackDone;
}

// Empties the queue in one run. The loop relies on MSGGetLast taking the message off the queue,
// since apart from the clear for code 3 nothing here lowers the count.
int CamZone_MessageTrack() {
    OBJ_tdst_GameObject *zone = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    if (!SlotsCamZone::Fits(self)) return AIModel_C_TrackDone;
    g_camZoneRefs.Refresh();
    OBJ_tdst_GameObject *manager = g_camZoneRefs.Object(kCamZoneManager);
    const uint32_t me = AIModel_Ref(zone);
    while (AI_EvalFunc_MSGCount_C(zone) > 0) {
        // Copied by value, so the fields read below do not depend on what the handlers do to the
        // queue.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(zone);
        switch (message.i_Id) {
        case 110:
            CAM_Manager_fn_RegisterZone(manager, me);
            break;
        case 111:
            CAM_Manager_fn_UnregisterZone(manager, me);
            // Clearing the flag makes the removal last: a later suspend and resume runs
            // CamZone_Register, which then skips the zone.
            SlotsCamZone::mi_Registered(self) = 0;
            break;
        case 7:
            if (message.i_Int1 == kSceneEnded) {
                // This also discards messages that have not been read yet, including
                // registrations.
                AI_EvalFunc_MSGClearAll_C(zone);
            } else if (message.i_Int1 == kSuspend) {
                // The entry goes before the stop track is run by hand; CamZone_Register adds it
                // again on resume, so it is not added twice.
                AI_EvalFunc_AIKeyedEntryRemove_C(zone, zone, 6, g_camZoneRefs.Function(kCamZoneStop));
                // Any result other than done leaves at once, with the scene code unchanged and the
                // remaining messages still queued.
                if (int result = AI_EvalFunc_AIExecute_C(g_camZoneRefs.Function(kCamZoneStop)); result != AIModel_C_TrackDone)
                    return result;
                SlotsCamZone::mi_SceneCode(self) = kSuspend;
            } else if (message.i_Int1 == kResume) {
                // Only a resume that follows a suspend registers. For the codes 5, 6, 6 the first
                // 6 registers and stores 6, so the second finds no 5 and adds no second stop
                // entry.
                if (SlotsCamZone::mi_SceneCode(self) == kSuspend) {
                    if (int result = AI_EvalFunc_AIExecute_C(g_camZoneRefs.Function(kRegister)); result != AIModel_C_TrackDone)
                        return result;
                }
                SlotsCamZone::mi_SceneCode(self) = kResume;
            }
            break;
        case 2:
            // Level events force and release the zone with an immediate switch, without touching
            // mi_EngineParamFlag as the two procedures below may do.
            if (message.i_Int1 == 206) CAM_Manager_fn_ActivateZone(manager, me, 0);
            if (message.i_Int1 == 207) CAM_Manager_fn_DeactivateZone(manager, 0);
            break;
        default:
            break;
        }
    }
    AI_EvalFunc_OBJFlagsSetMask_C(zone, kFlagMessagesDone, 0);
    return AIModel_C_TrackDone;
}

void CamZone_fn_Activate(OBJ_tdst_GameObject *zone, uint32_t requester, int32_t bNoSwitch) {
    // The scope makes the zone the current instance, so self has to be read after it.
    SlotsCamZone::Procedure scope(zone);
    g_camZoneRefs.Refresh();
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    if (AIModel_ResolveRef(requester)) {
        const int32_t kind = T::mi_Kind(AIModel_GetRefInstance(requester));
        // Kinds 1 and 3 raise the flag. On release without keepFlag, kind 3 lowers it again
        // because it has bit 2 set, while kind 1 leaves it raised.
        if (kind == 1 || kind == 3) SlotsCamZone::mi_EngineParamFlag(self) = 1;
    }
    CAM_Manager_fn_ActivateZone(g_camZoneRefs.Object(kCamZoneManager), AIModel_Ref(zone), bNoSwitch);
}

// With keepFlag the trigger's own setting decides the flag, reduced to 0 or 1; otherwise only a
// kind with bit 2 clears it. A requester that does not resolve leaves the flag alone, but the
// manager is called all the same.
void CamZone_fn_Deactivate(OBJ_tdst_GameObject *zone, uint32_t requester, int32_t keepFlag, int32_t bNoSwitch) {
    SlotsCamZone::Procedure scope(zone);
    g_camZoneRefs.Refresh();
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    if (AIModel_ResolveRef(requester)) {
        AI_tdst_Instance *trigger = AIModel_GetRefInstance(requester);
        if (keepFlag)
            SlotsCamZone::mi_EngineParamFlag(self) = T::mi_KeepEngineParam(trigger) != 0 ? 1 : 0;
        else if (T::mi_Kind(trigger) & 2)
            SlotsCamZone::mi_EngineParamFlag(self) = 0;
    }
    // The zone is not passed: the manager goes back to its own return zone, whichever zone asked
    // for the release.
    CAM_Manager_fn_DeactivateZone(g_camZoneRefs.Object(kCamZoneManager), bNoSwitch);
}

namespace {

const AI_tdst_CompiledRow kCamZoneRows[] = {
    {CamZone_C_InitKey, CamZone_Init},           {CamZone_C_MessageTrackKey, CamZone_MessageTrack},
    {CamZone_C_SetupBoxKey, CamZone_SetupBox},   {CamZone_C_RegisterKey, CamZone_Register},
    {CamZone_C_StopKey, CamZone_Stop},           {CamZone_C_UnregisterKey, CamZone_Unregister},
};
// The list is registered by address, so it and the rows it points to need static storage.
AI_tdst_CompiledList g_camZoneList{kCamZoneRows, int32_t(std::size(kCamZoneRows)), nullptr, SlotsCamZone::Info().ul_Words};

} // namespace

void CamZone_RegisterTracks() { AI_RegisterCompiledList(&g_camZoneList); }
