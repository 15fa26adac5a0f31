/*
 * Keeps the camera's zones and decides which function runs on its track 2. Zones wait in a set of
 * slots; Camera_ZoneDispatcher weighs them against the active zone, makes the winner active and
 * starts the track that fits the zone's type or the relation between the two zones. State requests
 * go through fn_UpdateCameraState and direct zone switches through Camera_fn_RequestZoneSwitch,
 * and both act by setting or clearing tracks 2 and 3. All of them share the camera's instance
 * slots, where a zone word of 0 means empty, so Camera_Init has to zero the lists first. The key
 * table g_cameraRefs is refreshed by each entry point before its rows are read.
 */
#include "logic/camera/Camera.h"

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "GlobalStateLayout.h"
#include "ScriptedPathLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/CameraMessages.h"
#include "logic/camera/CameraPlacement.h"
#include "logic/camera/CameraRequests.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;
using M = SlotsCAM_Manager;

// Row numbers of g_cameraRefs. The order must match the initialiser below entry for entry, and
// kCameraKeys stays last because it gives the table its size.
enum {
    kCameraManager, kCameraHero, kCameraGlobalState, kDispatcher, kCameraMessageTrack, kRailTrack, kFollowTrack, kTargetTrack,
    kTransitionTrack, kCameraPathTrack, kState2Track, kPadFreeTrack, kCombatTrack, kBehaviourTrack, kFramingTrack, kCameraKeys
};
// Rows marked '(' are read as game objects through Object(), rows marked '\'' as track functions
// through Function(). A row inserted in one list but not the other shifts every later lookup to
// the wrong key.
RefCache<kCameraKeys> g_cameraRefs({{{'(', CAM_Manager_C_ObjectKey},
                         {'(', AIModel_C_Key_Hero},
                         {'(', AIModel_C_Key_GlobalState},
                         {'\'', Camera_C_ZoneDispatcherKey},
                         {'\'', Camera_C_MessageTrackKey},
                         {'\'', Camera_C_RailTrackKey},
                         {'\'', Camera_C_FollowTrackKey},
                         {'\'', Camera_C_TargetTrackKey},
                         {'\'', Camera_C_ZoneTransitionTrackKey},
                         {'\'', Camera_C_ScriptedPathTrackKey},
                         {'\'', Camera_C_State2TrackKey},
                         {'\'', Camera_C_PadFreeModeTrackKey},
                         {'\'', Camera_C_CombatTrackKey},
                         {'\'', Camera_C_BehaviourModeTrackKey},
                         {'\'', Camera_C_FramingTrackKey}}});

// Compared with the hero's mi_BhvId in Camera_fn_IsActorInLedgeAction.
constexpr int32_t kLedgeState = 1092;
// Values of ViewMode. In either of these two modes the dispatcher does not put the zone's own
// track back when the active zone simply stays.
constexpr int32_t kViewRecentre = 1;
constexpr int32_t kViewZoneTarget = 2;

// Compares the resolved objects, not the reference words. Two references that resolve to nothing
// are not the same, so an empty slot never matches a zone that is gone.
bool CameraSame(uint32_t a, uint32_t b) {
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(a);
    return object && object == AIModel_ResolveRef(b);
}

// True when track 2 of the camera runs the function of the row (a row that names nothing never matches).
bool Track2Runs(int row) {
    AI_tdst_Function *function = g_cameraRefs.Function(row);
    return function && Self()->apst_TrackFunction[2] == function;
}

// Neither this nor Track2Runs refreshes the table, so a caller must have run
// g_cameraRefs.Refresh() before.
AI_tdst_Instance *ManagerVars() { return AI_InstanceOf(g_cameraRefs.Object(kCameraManager)); }

// The result stays 0 when the zone does not resolve, so callers may pass an empty zone word.
int32_t ZoneType(uint32_t zone) {
    int32_t type = 0;
    if (OBJ_tdst_GameObject *object = AIModel_ResolveRef(zone)) fni_GetCameraParamB(object, &type);
    return type;
}

AI_tdst_Instance *ZoneVars(uint32_t zone) { return AI_InstanceOf(AIModel_ResolveRef(zone)); }

// Slots zones have gone from: the track clears itself when no slot is left.
void ClearWhenNoSlots(OBJ_tdst_GameObject *camera) {
    int32_t count = 0;
    Camera_fn_CountZoneSlots(camera, &count);
    if (count) return;
    S::ZoneSlotsChanged(Self()) = 0;
    // Clears the track that is executing now, which need not be track 2. The caller still finishes
    // its own steps afterwards.
    AI_EvalFunc_AITrackCurClear_C();
}

// Track 2 gets whatever Camera_fn_GetZoneTrack picks for the active zone, so the active zone must
// be set before this is called. With no followed actor the word stays 0.
void SetZoneTrack(OBJ_tdst_GameObject *camera) {
    uint32_t track = 0;
    Camera_fn_GetZoneTrack(camera, &track);
    CameraModel_SetTrack(2, Mem_WordTo<AI_tdst_Function>(track));
}

} // namespace

int Camera_Init() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // The instance must be large enough for the slot layout before any slot is touched; otherwise
    // nothing is initialised.
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_cameraRefs.Refresh();
    AI_EvalFunc_MSGEnable_C(camera);
    AI_EvalFunc_AIByteSet_C(camera, 35);
    // Zero is what Camera_fn_AddZoneSlot and Camera_fn_PushZoneHistory look for as a free place,
    // so both lists must be zeroed before the first zone arrives.
    for (int32_t i = 0; i < Camera_C_ZoneSlots; ++i) S::ZoneSlots(self, i) = 0;
    for (int32_t i = 0; i < Camera_C_ZoneHistory; ++i) S::ZoneHistory(self, i) = 0;
    Camera_fn_ResetRayCache(camera);
    S::ZoneEntry(self) = 1;
    S::ActiveZone(self) = 0;
    MATH_tdst_Vector sight;
    AI_EvalFunc_OBJSightGet_C(camera, &sight);
    // All three copies start from the camera's present sight, so they agree until something moves
    // one of them.
    S::Sight(self) = S::mv_InitialSight1(self) = S::mv_InitialSight2(self) = sight;
    // fn_UpdateCameraState acts only on a difference from this value. A request for state 0 right
    // after the initialisation therefore does nothing.
    S::AppliedCameraState(self) = 0;
    S::LookAtChangeTime(self) = 0.0f;
    S::ZoneEnterTime(self) = 0.0f;
    AI_EvalFunc_COLZoneTagSet_C(camera, 0, 32);
    for (int32_t flag : {64, 8, 4, 0x3000}) AI_EvalFunc_COLZoneFlagsSetMask_C(camera, flag, 0);
    AI_tdst_Instance *state = AI_InstanceOf(g_cameraRefs.Object(kCameraGlobalState));
    // Falls back to a frequency of 0 when the global state object has no instance.
    Camera_fn_SetInsertFrequency(camera, state ? SlotsGlobalState::mi_InsertFrequency(state) : 0);
    // Only track 0 is started here. Track 2 gets its function later, from a state request, a zone
    // switch or the dispatcher.
    CameraModel_SetTrack(0, g_cameraRefs.Function(kCameraMessageTrack));
    return AIModel_C_TrackDone;
}

// Brings the applied state in line with the requested one. Each case records the new state and
// then swaps tracks, so repeating a request does not restart a running track. The track to fill is
// a parameter, but the tests on what ran before look at track 2.
void fn_UpdateCameraState(OBJ_tdst_GameObject *camera, int32_t trackIndex) {
    S::Procedure scope(camera);
    g_cameraRefs.Refresh();
    AI_tdst_Instance *self = Self();
    const int32_t requested = S::RequestedCameraState(self);
    if (requested == S::AppliedCameraState(self)) return;
    switch (requested) {
    case 0:
        S::AppliedCameraState(self) = 0;
        AI_EvalFunc_AITrackClear_C(3);
        AI_EvalFunc_AITrackClear_C(trackIndex);
        break;
    case 1: {
        S::AppliedCameraState(self) = 1;
        int32_t pathMode = 0;
        OBJ_tdst_GameObject *manager = g_cameraRefs.Object(kCameraManager);
        // Must be read before CameraModel_SetTrack below replaces the function on track 2, since
        // the choice depends on what was running until now.
        const bool onPath = Track2Runs(kCameraPathTrack);
        // pathMode keeps its 0 when there is no manager, and is then handled like a reported mode
        // 0.
        if (onPath && manager) CAM_Manager_fn_GetPathCameraMode(manager, &pathMode);
        if (ZoneType(S::ActiveZone(self)) == CamZone_C_TypeFreecam) {
            if (onPath) {
                AI_tdst_Instance *managerVars = ManagerVars();
                AI_tdst_Instance *path = managerVars ? ZoneVars(M::ScriptedPath(managerVars)) : nullptr;
                // Coming off a scripted path into a freecam zone, mode 0 or a skipped path counts
                // as a fresh zone entry, while mode 1 with an unskipped path asks for a placement
                // instead. Other modes set neither flag.
                if (pathMode == 0 || (path && SlotsScriptedPath::mi_Skipped(path)))
                    S::ZoneEntry(self) = 1;
                else if (pathMode == 1)
                    S::PlacePending(self) = 1;
            } else if (Track2Runs(kCombatTrack)) {
                // Coming from the combat track the camera is placed anew, but not as a zone entry,
                // hence the explicit 0.
                S::ZoneEntry(self) = 0;
                S::PlacePending(self) = 1;
                S::ReplaceRequest(self) = 1;
            }
            CameraModel_SetTrack(trackIndex, g_cameraRefs.Function(kFollowTrack));
        } else {
            // Here a skipped path makes no difference: only mode 0 marks a zone entry.
            if (onPath && pathMode == 0) S::ZoneEntry(self) = 1;
            CameraModel_SetTrack(trackIndex, g_cameraRefs.Function(kRailTrack));
        }
        break;
    }
    case 2:
        S::AppliedCameraState(self) = 2;
        AI_EvalFunc_AITrackClear_C(3);
        S::mi_NoZoneFlag(self) = 1;
        CameraModel_SetTrack(trackIndex, g_cameraRefs.Function(kState2Track));
        break;
    case 3:
        S::AppliedCameraState(self) = 3;
        AI_EvalFunc_AITrackClear_C(3);
        CameraModel_SetTrack(trackIndex, g_cameraRefs.Function(kPadFreeTrack));
        break;
    case 4:
        // The special view flags are dropped before the path track takes over, and are left
        // untouched when no special view is active.
        if (S::SpecialViewActive(self)) {
            S::mi_SpecialViewFlag(self) = 0;
            S::SpecialViewActive(self) = 0;
        }
        S::AppliedCameraState(self) = 4;
        AI_EvalFunc_AITrackClear_C(3);
        CameraModel_SetTrack(trackIndex, g_cameraRefs.Function(kCameraPathTrack));
        break;
    // An unknown state changes no track and leaves AppliedCameraState as it was.
    default:
        break;
    }
}

// Stores the request and applies it at once on track 2, so the tracks have already changed when
// this returns.
void Camera_fn_SetRequestedState(OBJ_tdst_GameObject *camera, int32_t state) {
    S::Procedure scope(camera);
    S::RequestedCameraState(Self()) = state;
    fn_UpdateCameraState(camera, 2);
}

void Camera_fn_SetFollowedActor(OBJ_tdst_GameObject *camera, uint32_t actor) {
    S::Procedure scope(camera);
    if (S::FollowedActor(Self()) != actor) S::FollowedActor(Self()) = actor;
}

// The word is stored even if it does not resolve, but such a zone does not enter the history.
void Camera_fn_SetActiveZone(OBJ_tdst_GameObject *camera, uint32_t zone) {
    S::Procedure scope(camera);
    S::ActiveZone(Self()) = zone;
    Camera_fn_PushZoneHistory(camera, zone);
}

// The history runs from oldest to newest with the free places at the end. When it is full the
// oldest entry falls out: with room for three, A B C followed by D becomes B C D. A zone may
// appear more than once.
void Camera_fn_PushZoneHistory(OBJ_tdst_GameObject *camera, uint32_t zone) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    if (!AIModel_ResolveRef(zone)) return;
    for (int32_t i = 0; i < Camera_C_ZoneHistory; ++i)
        if (S::ZoneHistory(self, i) == 0) {
            S::ZoneHistory(self, i) = zone;
            return;
        }
    for (int32_t i = 0; i + 1 < Camera_C_ZoneHistory; ++i) S::ZoneHistory(self, i) = S::ZoneHistory(self, i + 1);
    S::ZoneHistory(self, Camera_C_ZoneHistory - 1) = zone;
}

// Removes the oldest matching entry only; a second visit to the same zone stays in the list. The
// later entries move down so that the free places remain at the end, as Camera_fn_PushZoneHistory
// expects.
void Camera_fn_RemoveZoneFromHistory(OBJ_tdst_GameObject *camera, uint32_t zone) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    if (!AIModel_ResolveRef(zone)) return;
    for (int32_t i = 0; i < Camera_C_ZoneHistory; ++i) {
        if (!CameraSame(S::ZoneHistory(self, i), zone)) continue;
        for (int32_t j = i; j + 1 < Camera_C_ZoneHistory; ++j) S::ZoneHistory(self, j) = S::ZoneHistory(self, j + 1);
        // After the shift the last two places hold the same word, so the last is cleared. When the
        // match was the last entry itself, the shift does nothing and this line alone removes it.
        S::ZoneHistory(self, Camera_C_ZoneHistory - 1) = 0;
        return;
    }
}

// The active zone is reported only while state 1 is applied; in other states the answer is 0 even
// if a zone is active.
void Camera_fn_GetFollowZone(OBJ_tdst_GameObject *camera, uint32_t *out) {
    S::Procedure scope(camera);
    *out = S::AppliedCameraState(Self()) == 1 ? S::ActiveZone(Self()) : 0;
}

// Adds a waiting zone. It is refused, with *added left at 0, when it does not resolve, is already
// active, is already waiting, or no slot is free.
void Camera_fn_AddZoneSlot(OBJ_tdst_GameObject *camera, int32_t *added, uint32_t zone) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    *added = 0;
    if (!AIModel_ResolveRef(zone) || CameraSame(S::ActiveZone(self), zone)) return;
    // The first free slot is remembered while the scan goes on to the end, because slots can have
    // holes. With A, 0, B in the slots, adding B finds slot 1 free but then meets B in slot 2 and
    // returns without a duplicate.
    int32_t free = -1;
    for (int32_t i = 0; i < Camera_C_ZoneSlots; ++i) {
        if (CameraSame(S::ZoneSlots(self, i), zone)) return;
        if (free < 0 && S::ZoneSlots(self, i) == 0) free = i;
    }
    if (free < 0) return;
    S::ZoneSlots(self, free) = zone;
    S::ZoneSlotsChanged(self) = 1;
    *added = 1;
}

// Looks at the waiting slots, not at ActiveZone. It tests the raw words, so a zone that no longer
// resolves still counts.
void fni_HasActiveZone(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    *out = 0;
    for (int32_t i = 0; i < Camera_C_ZoneSlots && !*out; ++i) *out = S::ZoneSlots(Self(), i) != 0;
}

// Empties the zone's slots in place and leaves holes, which Camera_fn_AddZoneSlot fills again.
// With bForget the active, previous and switch-from words are cleared too; without it a zone can
// leave the slots and stay active. The history is not touched.
void Camera_fn_RemoveZone(OBJ_tdst_GameObject *camera, uint32_t zone, int32_t bForget) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < Camera_C_ZoneSlots; ++i)
        if (CameraSame(S::ZoneSlots(self, i), zone)) S::ZoneSlots(self, i) = 0;
    if (!bForget) return;
    for (uint32_t *word : {&S::ActiveZone(self), &S::PreviousZone(self), &S::SwitchFromZone(self)})
        if (CameraSame(*word, zone)) *word = 0;
}

// Switches straight to newZone when the relation is a cut or bForce is set, but only if fromZone
// resolves; otherwise the dispatcher is put on track 2 to choose. Track 3 is cleared in both
// cases.
void Camera_fn_RequestZoneSwitch(OBJ_tdst_GameObject *camera, uint32_t newZone, uint32_t fromZone, int32_t bForce) {
    S::Procedure scope(camera);
    g_cameraRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *from = AIModel_ResolveRef(fromZone);
    int32_t relation = 0;
    if (from) CamZone_fn_GetRelationType(from, &relation, newZone);
    if (from && (relation == CamZone_C_RelationCut || bForce)) {
        Camera_fn_SetActiveZone(camera, newZone);
        // The zone left behind is kept in SwitchFromZone; PreviousZone is not changed on this
        // route.
        S::SwitchFromZone(self) = fromZone;
        if (OBJ_tdst_GameObject *manager = g_cameraRefs.Object(kCameraManager)) CAM_Manager_fn_SetSelectedZone(manager, newZone);
        CameraModel_SetTrack(2, g_cameraRefs.Function(kTransitionTrack));
        S::mi_ZoneSwitchRequested(self) = 1;
    } else {
        // newZone is not stored here, so the dispatcher may settle on a different zone.
        CameraModel_SetTrack(2, g_cameraRefs.Function(kDispatcher));
    }
    AI_EvalFunc_AITrackClear_C(3);
}

// Leaves no transition running: the active flag and speed go to 0, while mf_TransitionT and
// SightBlend rest at 1. The dispatcher calls it for cuts, scripted paths and unknown relations,
// but not for a normal relation, which may blend.
void fn_ResetCameraModel(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    S::TransitionActive(self) = 0;
    S::mf_TransitionSpeed(self) = 0.0f;
    S::mf_TransitionT(self) = 1.0f;
    S::SightBlend(self) = 1.0f;
}

// Maps the active zone's type to a track word: target and freecam zones have their own, and every
// other type, including a missing zone's 0, falls to the rail track unless it equals one of those
// two. Without a followed actor the answer is 0.
void Camera_fn_GetZoneTrack(OBJ_tdst_GameObject *camera, uint32_t *out) {
    S::Procedure scope(camera);
    g_cameraRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    if (!AIModel_ResolveRef(S::FollowedActor(self))) return;
    const int32_t type = ZoneType(S::ActiveZone(self));
    *out = g_cameraRefs.Value(type == CamZone_C_TypeTarget    ? kTargetTrack
                        : type == CamZone_C_TypeFreecam ? kFollowTrack
                                                        : kRailTrack);
}

// Needs both the hero's ledge behaviour and an action from 253 to 255 or 261 to 267. In that
// behaviour action 254 gives 1 and 258 gives 0. The action number comes from the camera's own
// slot, not from the hero.
void Camera_fn_IsActorInLedgeAction(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    g_cameraRefs.Refresh();
    *out = 0;
    AI_tdst_Instance *hero = AI_InstanceOf(g_cameraRefs.Object(kCameraHero));
    if (!hero || SlotsVantor::mi_BhvId(hero) != kLedgeState) return;
    const int32_t action = S::ActorAction(Self());
    *out = (action >= 253 && action <= 255) || (action >= 261 && action <= 267);
}

// Picks the zone for the followed actor in numbered steps, each of which may end the run early.
// Steps 2 to 5 find a candidate and may reject it, steps 6 to 8 update the zone bookkeeping, and
// step 9 starts the track. The relation is worked out before the active zone is overwritten,
// because it describes the way from old to new.
int Camera_ZoneDispatcher() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_cameraRefs.Refresh();
    const uint32_t actor = S::FollowedActor(self);
    if (!AIModel_ResolveRef(actor)) return AIModel_C_TrackDone;
    AI_tdst_Instance *managerVars = ManagerVars();
    OBJ_tdst_GameObject *manager = g_cameraRefs.Object(kCameraManager);
    // A reevaluation passes over the forced-zone stop and the minimum stay, and may return to the
    // previous zone. The slot is cleared only in step 8, so a run that ends earlier leaves the
    // request standing.
    const bool reevaluate = S::Reevaluate(self) != 0;
    if (!reevaluate && managerVars && M::ZoneForced(managerVars) != 0) {
        AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    // Manager state 4 holds back even a reevaluation, and the dispatcher stays on its track.
    if (managerVars && M::State(managerVars) == 4) return AIModel_C_TrackDone;

    // 2. The candidate.
    uint32_t candidate = 0;
    bool missingActive = false;
    const uint32_t active = S::ActiveZone(self);
    // While the actor is still inside the active zone, only a zone found against that zone's
    // priority can replace it. Once the actor has left, or no zone is active, Camera_fn_ChooseZone
    // decides freely.
    if (AIModel_ResolveRef(active) && Camera_ZoneHoldsActor(active, actor)) {
        int32_t priority = 0;
        CamZone_fn_GetPriority(AIModel_ResolveRef(active), &priority);
        Camera_fn_FindHigherPriorityZone(camera, &candidate, priority);
        if (!candidate) {
            const int32_t view = S::ViewMode(self);
            // The zone stays the same, but the dispatcher itself occupies track 2, so the zone's
            // own track has to be put back. If another function runs there, it is left alone.
            if (Track2Runs(kDispatcher) && view != kViewRecentre && view != kViewZoneTarget) {
                SetZoneTrack(camera);
                // The zone track replaces this one on track 2; another track running the dispatcher stops.
                if (AI_gi_CurrentTrackIndex != 2) AI_EvalFunc_AITrackCurClear_C();
            }
            return AIModel_C_TrackDone;
        }
    } else {
        // Tells having no active zone at all apart from an actor who walked out of one; step 9
        // uses it to skip the placement request for a first zone.
        missingActive = !AIModel_ResolveRef(active);
        Camera_fn_ChooseZone(camera, &candidate);
    }

    // 3. No candidate: only a reevaluation goes back to the previous zone.
    if (!AIModel_ResolveRef(candidate)) {
        if (!reevaluate) return AIModel_C_TrackDone;
        candidate = S::PreviousZone(self);
        if (!AIModel_ResolveRef(candidate)) AIModel_Trace("Camera_ZoneDispatcher : no zone to return to");
        // As the previous zone becomes active already here, step 4 takes the relation of that zone
        // to itself, and step 6, when it runs, records it as the previous zone too.
        Camera_fn_SetActiveZone(camera, candidate);
    }

    // 4. The relation from the active zone (or the candidate itself) to the candidate.
    int32_t relation = 0;
    const uint32_t fromZone = AIModel_ResolveRef(S::ActiveZone(self)) ? S::ActiveZone(self) : candidate;
    if (OBJ_tdst_GameObject *from = AIModel_ResolveRef(fromZone)) CamZone_fn_GetRelationType(from, &relation, candidate);

    // 5. No flip-flop back to the zone just left before the active zone's minimum stay.
    if (!reevaluate && CameraSame(candidate, S::PreviousZone(self))) {
        if (!Camera_ZoneHoldsActor(candidate, actor)) {
            Camera_fn_RemoveZone(camera, S::ActiveZone(self), 0);
            ClearWhenNoSlots(camera);
            return AIModel_C_TrackDone;
        }
        if (OBJ_tdst_GameObject *current = AIModel_ResolveRef(S::ActiveZone(self))) {
            float stay = 0.0f;
            CamZone_fn_GetMinStayTime(current, &stay);
            // Example: the actor went from A to B, and B has a minimum stay of 2. A candidate A is
            // turned down until 2 has passed since ZoneEnterTime, while a third zone C never
            // reaches this test.
            if (!AI_EvalFunc_TIMEElapsed_C(S::ZoneEnterTime(self), stay)) return AIModel_C_TrackDone;
        }
    }

    // 6, 7. The change, unless the actor hangs on a ledge.
    int32_t ledge = 0;
    Camera_fn_IsActorInLedgeAction(camera, &ledge);
    // Hanging on a ledge delays a change only if there is an active zone to stay in; a camera
    // without one takes the candidate anyway. Steps 8 and 9 are still reached when the change is
    // held back.
    if (!(ledge && AIModel_ResolveRef(S::ActiveZone(self)))) {
        // Has to come before Camera_fn_SetActiveZone, which overwrites the zone being left.
        S::PreviousZone(self) = S::ActiveZone(self);
        Camera_fn_SetActiveZone(camera, candidate);
        AI_tdst_Instance *previous = ZoneVars(S::PreviousZone(self));
        AI_tdst_Instance *next = ZoneVars(S::ActiveZone(self));
        // Both zones share the same alternative zone, so the zone-target view can carry on with
        // the framing track. ZoneChanged is not set on this route, so it does not itself trigger
        // step 9. Two zones without an alternative do not match, since CameraSame rejects empty
        // references.
        if (previous && next && S::ViewMode(self) == kViewZoneTarget &&
            CameraSame(SlotsCamZone::mo_AlternativeZone(previous), SlotsCamZone::mo_AlternativeZone(next))) {
            // Tested before the framing track replaces the function on track 2; only a running
            // behaviour track needs the camera placed first.
            if (Track2Runs(kBehaviourTrack)) {
                S::TransitionProgress(self) = 1.0f;
                int32_t placed = 0;
                Camera_fn_PlaceForMode(camera, &placed, 2.0f);
            }
            CameraModel_SetTrack(2, g_cameraRefs.Function(kFramingTrack));
        } else {
            S::ZoneChanged(self) = 1;
        }
        S::ZoneEnterTime(self) = S::ZoneEnterTime2(self) = AI_EvalFunc_TIMEGet_C();
        S::LookAtChangeTime(self) = 0.0f;
        // The new active zone leaves the waiting slots, in keeping with Camera_fn_AddZoneSlot,
        // which refuses the active zone. Passing 0 keeps ActiveZone itself from being cleared.
        Camera_fn_RemoveZone(camera, S::ActiveZone(self), 0);
        ClearWhenNoSlots(camera);
        Camera_fn_PruneZoneSlots(camera);
    }

    // 8. A reevaluation ends here; the active zone's linked zones leave the slots.
    if (reevaluate) {
        S::Reevaluate(self) = 0;
        if (OBJ_tdst_GameObject *zone = AIModel_ResolveRef(S::ActiveZone(self)))
            for (int32_t i = 0; i < Camera_C_ZoneSlots; ++i) {
                int32_t linked = 0;
                CamZone_fn_IsLinkedZone(zone, &linked, S::ZoneSlots(self, i));
                if (linked) S::ZoneSlots(self, i) = 0;
            }
    }

    // 9. The behaviour for the relation.
    OBJ_tdst_GameObject *zone = AIModel_ResolveRef(S::ActiveZone(self));
    if (!S::ZoneChanged(self) || !zone) return AIModel_C_TrackDone;
    Camera_fn_ResetRayCache(camera);
    if (manager) CAM_Manager_fn_SetSelectedZone(manager, S::ActiveZone(self));
    switch (relation) {
    case CamZone_C_RelationCut:
        fn_ResetCameraModel(camera);
        CameraModel_SetTrack(2, g_cameraRefs.Function(kTransitionTrack));
        AI_EvalFunc_AITrackClear_C(3);
        break;
    case CamZone_C_RelationScriptedPath: {
        AI_tdst_Instance *previous = ZoneVars(S::PreviousZone(self));
        // The path belongs to the zone being left, not the one entered; 0 is passed when there is
        // no previous zone.
        if (manager) CAM_Manager_fn_StartScriptedPath(manager, previous ? SlotsCamZone::mo_PathOnLeave(previous) : 0);
        fn_ResetCameraModel(camera);
        CameraModel_SetTrack(2, g_cameraRefs.Function(kCameraPathTrack));
        AI_EvalFunc_AITrackClear_C(3);
        break;
    }
    case CamZone_C_RelationNormal: {
        const int32_t type = ZoneType(S::ActiveZone(self));
        const uint32_t previousZone = S::PreviousZone(self);
        const bool hasPrevious = AIModel_ResolveRef(previousZone) != nullptr;
        const int32_t previousType = hasPrevious ? ZoneType(previousZone) : 0;
        AI_tdst_Instance *next = ZoneVars(S::ActiveZone(self));
        // A freecam zone asks for a placement when the actor comes from another type of zone, or
        // when the zone imposes its direction. From one freecam zone to another, only a non-zero
        // UseZoneDirection does so.
        if (!missingActive && type == CamZone_C_TypeFreecam &&
            ((hasPrevious && previousType != CamZone_C_TypeFreecam) || SlotsCamZone::UseZoneDirection(next) != 0.0f))
            S::PlacePending(self) = 1;
        // A blend needs a zone to come from. Two reference zones store the start position with
        // time 0, two zones of another common type store it only if their settings differ, and a
        // change of type uses the new zone's blend time.
        if (hasPrevious) {
            float blendTime = 0.0f;
            CamZone_fn_GetBlendTime(zone, &blendTime);
            if (type == CamZone_C_TypeReference && previousType == CamZone_C_TypeReference) {
                fn_StoreInitialPosition(camera, 0.0f);
            } else if (type == previousType) {
                int32_t share = 0;
                Camera_fn_ZonesShareSettings(camera, &share);
                if (!share) fn_StoreInitialPosition(camera, blendTime);
            } else {
                fn_StoreInitialPosition(camera, blendTime);
            }
        }
        // Replaces the function on track 2 according to the type of the zone made active in step
        // 6.
        SetZoneTrack(camera);
        AI_EvalFunc_AITrackClear_C(3);
        break;
    }
    // Tracks 2 and 3 keep their functions here; only the transition values are reset.
    default:
        fn_ResetCameraModel(camera);
        AIModel_Trace("Camera_ZoneDispatcher : relation type outside 1..3");
        break;
    }
    return AIModel_C_TrackDone;
}

namespace {

// Pairs each script key with the C++ function that runs for it. The track keys looked up in
// g_cameraRefs need a row here with the same key constant.
const AI_tdst_CompiledRow kCameraRows[] = {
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
};
// The row count comes from the array, so a new row needs no other edit. The last field takes the
// word count from the SlotsCamera layout.
AI_tdst_CompiledList g_cameraList{kCameraRows, int32_t(std::size(kCameraRows)), nullptr, SlotsCamera::Info().ul_Words};

} // namespace

// Hands over the address of g_cameraList, which has static storage and so stays valid until the
// program ends.
void Camera_RegisterTracks() { AI_RegisterCompiledList(&g_cameraList); }
