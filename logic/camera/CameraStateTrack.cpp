/*
 * Decides which function runs on the camera's track 2 and in which view mode, from the hero's
 * state, the active zone, the pads and pending requests. Camera_StateTrack first copies the hero's
 * and camera's data into the camera's own words, then walks numbered steps; some hand over and
 * return, others set track 2 and let a later step replace it. A change of Mode reaches the
 * behaviour-mode track through the words Mode and ModeChanged. The public helpers answer single
 * questions through out and share those words. Functions that look up objects or tracks refresh
 * g_stateTrackRefs first, because the small local helpers read it without refreshing.
 */
#include "logic/camera/CameraStateTrack.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "Actor_ManagerLayout.h"
#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "GlobalStateLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIworld_builtins.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraRequests.h"
#include "logic/camera/CameraShared.h"
#include "logic/hero/Vantor.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;
using Z = SlotsCamZone;
using H = SlotsVantor;
using G = SlotsGlobalState;

// These names are row numbers into g_stateTrackRefs, so both lists must keep the same order. A
// name inserted here without its entry at the same place would shift each later lookup to the
// wrong object or function. The last name is the count and sizes the cache.
enum {
    kStateTrackManager, kStateTrackHero, kStateTrackGlobalState, kActorManager, kZoneModel, kStateTrackDispatcher, kStateTrackBehaviourTrack,
    kSpecialViewTrack, kOutsideTrack, kStateTrackPathTrack, kStateTrackRailTrack, kStateTrackCombatTrack, kPadFreeTrack, kState2Track,
    kTransitionTrack, kWeapon, kCarried1, kCarried2, kStateTrackKeys
};
RefCache<kStateTrackKeys> g_stateTrackRefs({{{'(', CAM_Manager_C_ObjectKey},
                         {'(', AIModel_C_Key_Hero},
                         {'(', AIModel_C_Key_GlobalState},
                         {'(', Camera_C_ActorManagerKey},
                         {'*', CamZone_C_ModelKey},
                         {'\'', Camera_C_ZoneDispatcherKey},
                         {'\'', Camera_C_BehaviourModeTrackKey},
                         {'\'', Camera_C_SpecialViewTrackKey},
                         // A camera function outside the compiled table: only compared with track 2.
                         {'\'', 0x5500011b},
                         {'\'', Camera_C_ScriptedPathTrackKey},
                         {'\'', Camera_C_RailTrackKey},
                         {'\'', Camera_C_CombatTrackKey},
                         {'\'', Camera_C_PadFreeModeTrackKey},
                         {'\'', Camera_C_State2TrackKey},
                         {'\'', Camera_C_ZoneTransitionTrackKey},
                         {'(', 0x130033fd},
                         {'(', 0x330005ec},
                         {'(', 0x3f000e2f}}});

// Measured in the ground plane and exclusive: an actor at exactly 6.0 is not a target.
constexpr float kTargetRange = 6.0f;
// The values of the camera's ViewMode word. They are separate from Mode, which carries the number
// handed to the behaviour-mode track.
constexpr int32_t kViewFollow = 0, kStateTrackViewRecentre = 1, kViewZoneTarget = 2, kViewNoZone = 3;
constexpr int32_t kStateTrackHeroModeHanging = 7;

bool StateTrackTrack2Runs(int row) {
    // A row that doesn't resolve gives null. Without the null test it would compare equal to an
    // empty track 2 and report a track as running when none is.
    AI_tdst_Function *function = g_stateTrackRefs.Function(row);
    return function && Self()->apst_TrackFunction[2] == function;
}

bool Track2RunsAny(std::initializer_list<int> rows) {
    for (int row : rows)
        if (StateTrackTrack2Runs(row)) return true;
    return false;
}

void SetTrack2(int row) { CameraModel_SetTrack(2, g_stateTrackRefs.Function(row)); }

// Null when the object can't be found, so callers test the result before reading a word through
// it.
AI_tdst_Instance *StateTrackHeroVars() { return AI_InstanceOf(g_stateTrackRefs.Object(kStateTrackHero)); }
AI_tdst_Instance *StateVars() { return AI_InstanceOf(g_stateTrackRefs.Object(kStateTrackGlobalState)); }
AI_tdst_Instance *StateTrackZoneVars() { return AI_InstanceOf(AIModel_ResolveRef(S::ActiveZone(Self()))); }

// Without a hero both getters give 0, which none of the state and mode comparisons here look for,
// so the special cases simply don't apply.
int32_t StateTrackHeroState() { return StateTrackHeroVars() ? H::mi_BhvId(StateTrackHeroVars()) : 0; }
int32_t StateTrackHeroMode() { return StateTrackHeroVars() ? H::mi_BhvClass(StateTrackHeroVars()) : 0; }

int32_t StateTrackZoneType() {
    // Stays 0 when there is no active zone, so tests for the free-camera or reference type then
    // need no zone check of their own.
    int32_t type = 0;
    if (OBJ_tdst_GameObject *zone = AIModel_ResolveRef(S::ActiveZone(Self()))) fni_GetCameraParamB(zone, &type);
    return type;
}

bool Pressed(int32_t pad, int32_t button) { return AI_EvalFunc_INOButtonPressed_C(pad, button) != 0; }

// The camera's word 137, the kind of the running combat insert: while it is
// set, the recentre button and the occlusion test leave the shot alone.
bool RecentreLocked() { return S::mi_RecentreLocked(Self()) != 0; }

// Each axis is tested alone, so this is a box and not a distance. With tolerance 0.1 a step of
// 0.09 in both x and y, about 0.127 long, doesn't count as movement, while 0.11 in x alone does.
bool MovedSince(const MATH_tdst_Vector &last, float tolerance) {
    const MATH_tdst_Vector at = CameraModel_Position(g_stateTrackRefs.Object(kStateTrackHero));
    return std::fabs(at.x - last.x) > tolerance || std::fabs(at.y - last.y) > tolerance ||
           std::fabs(at.z - last.z) > tolerance;
}

void AlignHero() {
    OBJ_tdst_GameObject *hero = g_stateTrackRefs.Object(kStateTrackHero);
    if (!hero) return;
    // Only there to receive the call's result, which nobody reads.
    int32_t turned = 0;
    MATH_tdst_Vector sight{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJSightGet_C(AI_gpst_CurrentGameObject, &sight);
    Vantor_fn_AlignToCameraSight(hero, &turned, &sight);
}

// Ends the recentre view: the event to the hero, who turns to the camera's sight.
void EndRecentre() {
    CameraModel_SendRecentreEnded();
    AlignHero();
}

// Hands a new Mode to the behaviour-mode track.
void StateTrackHandOver(int32_t mode) {
    // ModeChanged is raised without comparing the old and new number, so handing over the Mode
    // that is already set still counts as a new one.
    S::Mode(Self()) = mode;
    S::ModeChanged(Self()) = 1;
    SetTrack2(kStateTrackBehaviourTrack);
}

// Mode back to following: 2, 13 in a type-2 zone, 16 for the hanging hero in a zone without word 75.
int32_t FollowMode(bool alsoState1093) {
    // With alsoState1093 set, hero state 1093 also leads to 16, and that case needs no zone. Only
    // the toggle in step 15 asks for it. Choosing 16 also raises a flag on the camera, so call
    // this only when the result is really handed over.
    AI_tdst_Instance *zone = StateTrackZoneVars();
    if ((StateTrackHeroMode() == kStateTrackHeroModeHanging && zone && Z::NoHeroRayInMode7(zone) == 0) ||
        (alsoState1093 && StateTrackHeroState() == 1093)) {
        S::mi_Mode16Started(Self()) = 1;
        return 16;
    }
    return StateTrackZoneType() == CamZone_C_TypeReference ? 13 : 2;
}

// Both ends count. These actions raise the start of the occlusion ray by a further 1.0 and make
// step 20 choose Mode 16 instead of 7.
bool InClimbActions(int32_t action) { return action >= 149 && action <= 177; }

// The camera sends the message to itself, as the current object. The words not filled in here go
// out as zero.
void SendToCamera(int32_t id, float first, float second) {
    AI_tdst_Message message{};
    message.i_Id = id;
    message.f_Float1 = first;
    message.f_Float2 = second;
    AI_EvalFunc_MSGSend_C(AI_gpst_CurrentGameObject, &message);
}

// True while slow motion is already running. Code that wants to start it therefore tests for
// false, and code that wants to stop it tests for true.
bool SlowMotionMayRun(OBJ_tdst_GameObject *camera) {
    int32_t running = 0;
    Camera_fn_bIsSlowMotionRunning(camera, &running);
    return running != 0;
}

} // namespace

void fn_UpdateFollowedActor(OBJ_tdst_GameObject *camera, int32_t bVisible) {
    S::Procedure scope(camera);
    g_stateTrackRefs.Refresh();
    // Cleared for showing and hiding alike, and even when no hero is found. One call is thus
    // enough to end the head-distance test in step 3 of the track.
    S::ActorHidden(Self()) = 0;
    OBJ_tdst_GameObject *hero = g_stateTrackRefs.Object(kStateTrackHero);
    AI_tdst_Instance *h = StateTrackHeroVars();
    if (!hero || !h) return;
    Vantor_fn_SetVisible(hero, bVisible);
    const int32_t hidden = bVisible ? 0 : 1;
    AI_EvalFunc_OBJHiddenSet_C(hero, hidden);
    // Gear the hero isn't using becomes null here and is skipped below. Otherwise showing the hero
    // would also reveal, for example, a weapon while his weapon kind is 0.
    OBJ_tdst_GameObject *carried[] = {
        H::i_WeaponKind(h) > 0 ? g_stateTrackRefs.Object(kWeapon) : nullptr,
        H::mb_SecondWeapon(h) ? AIModel_ResolveRef(H::mo_SecondWeapon(h)) : nullptr,
        H::mb_SwordShown(h) ? AIModel_ResolveRef(H::mo_Sword(h)) : nullptr,
        g_stateTrackRefs.Object(kCarried1),
        g_stateTrackRefs.Object(kCarried2),
    };
    for (OBJ_tdst_GameObject *object : carried)
        if (object) AI_EvalFunc_OBJHiddenSet_C(object, hidden);
}

// Rebuilds the list of nearby actors, then chooses the combat framing values. It must run before
// the steps that read TargetCount, such as the placement request and the entry into combat.
void fnv_UpdateTargetList(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    g_stateTrackRefs.Refresh();
    AI_tdst_Instance *self = Self();
    // All slots are emptied, not just the used ones, so no reference from an earlier, longer list
    // survives behind the new count.
    for (int32_t i = 0; i < Camera_C_MaxTargets; ++i) S::Targets(self, i) = 0;
    S::TargetCount(self) = 0;
    if (AI_tdst_Instance *actors = AI_InstanceOf(g_stateTrackRefs.Object(kActorManager))) {
        const MATH_tdst_Vector &from = S::ReferencePos(self);
        const int32_t count = SlotsActor_Manager::mi_ActiveCount(actors, 1);
        // At most 50 entries of the active list are read, whatever count the manager reports.
        for (int32_t i = 0; i < count && i < 50; ++i) {
            OBJ_tdst_GameObject *actor = AIModel_ResolveRef(SlotsActor_Manager::mo_ActiveActors(actors, i, 1));
            if (!actor || !AI_EvalFunc_OBJInWorldTable_C(actor)) {
                AIModel_Trace("Invalid gao in fnv_UpdateTargetList() of Camera, enemy list not valid");
                continue;
            }
            const MATH_tdst_Vector at = CameraModel_Position(actor);
            const float dx = at.x - from.x, dy = at.y - from.y;
            // Height is ignored: an actor 3 and 4 away on the ground is at distance 5 and is taken
            // even from a floor above. The count test keeps the write below inside the target
            // slots; once they are full, the remaining actors are only checked for validity.
            if (std::sqrt(dx * dx + dy * dy) >= kTargetRange || S::TargetCount(self) >= Camera_C_MaxTargets) continue;
            S::Targets(self, S::TargetCount(self)++) = AIModel_Ref(actor);
        }
    }

    AI_tdst_Instance *zone = StateTrackZoneVars();
    const int32_t state = StateTrackHeroState();
    // With no target, no zone or the hero in one of these states, the combat values stay as they
    // were last set; they are not put back to the defaults.
    if (!S::TargetCount(self) || !zone || state == 1042 || (state >= 1601 && state <= 1603) ||
        (state >= 2201 && state <= 2203))
        return;
    struct Params {
        float trajMax, trajMin, exponent, linear, blendTop, blendBottom;
        MATH_tdst_Vector offset;
    };
    // Both words must be set before the zone's own values are used. If either is 0, the fixed set
    // below applies.
    const bool fromZone = Z::mi_HasCombatParams(zone) != 0 && Z::mi_CombatValues(zone) != 0;
    const Params wanted = fromZone ? Params{Z::mf_Combat_TrajMax(zone), Z::mf_Combat_TrajMin(zone),
                                            Z::mf_CombatZShiftExponent(zone), Z::mf_CombatZShiftLinear(zone),
                                            Z::mf_CombatBlendTop(zone), Z::mf_CombatBlendBottom(zone),
                                            Z::mv_CombatOffset(zone)}
                                   : Params{4.0f, -4.0f, 1.5f, 0.2f, 1.2f, 3.0f, {0.0f, 0.0f, 2.0f}};
    // Compared value by value so that CombatParamsChanged isn't raised on each call while the same
    // values hold.
    const bool differs = S::CombatTrajMax(self) != wanted.trajMax || S::CombatTrajMin(self) != wanted.trajMin ||
                         S::mf_CombatZShiftExponent(self) != wanted.exponent ||
                         S::mf_CombatZShiftLinear(self) != wanted.linear ||
                         S::mf_CombatBlendTop(self) != wanted.blendTop ||
                         S::mf_CombatBlendBottom(self) != wanted.blendBottom ||
                         !AIModel_VecEqual(&S::mv_CombatOffset(self), &wanted.offset);
    // A new zone with its own values counts as a change even if its numbers equal the current
    // ones. With the fixed set a zone change alone does nothing.
    if (!differs && !(fromZone && S::ZoneChanged(self))) return;
    S::CombatTrajMax(self) = wanted.trajMax;
    S::CombatTrajMin(self) = wanted.trajMin;
    S::mf_CombatZShiftExponent(self) = wanted.exponent;
    S::mf_CombatZShiftLinear(self) = wanted.linear;
    S::mf_CombatBlendTop(self) = wanted.blendTop;
    S::mf_CombatBlendBottom(self) = wanted.blendBottom;
    S::mv_CombatOffset(self) = wanted.offset;
    S::CombatParamsChanged(self) = 1;
    S::KeepShift(self) = 1;
    if (!fromZone) return;
    // Used up here only when the values come from the zone; on the other paths the flag stays up
    // for whoever reads it next. This runs before step 13 of the track, which also looks at it.
    S::ZoneChanged(self) = 0;
    // The swap works on the camera's copies and leaves the zone's words alone. A maximum of -4
    // with a minimum of 4 becomes 4 and -4.
    if (S::CombatTrajMax(self) < S::CombatTrajMin(self)) {
        std::swap(S::CombatTrajMax(self), S::CombatTrajMin(self));
        AIModel_Trace("=====> Error in cam zone, mf_Combat_TrajMax < mf_Combat_TrajMin. Inverting but may crash "
                      "soon or have strange behavior <");
    }
}

void Camera_fn_UpdateCollisionRadius(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    const float radius = S::RadiusLow(Self());
    // The stored radius and the size of collision zone 0 are written together so that they agree.
    // The size is the same on all three axes.
    S::CollisionRadius(Self()) = radius;
    const MATH_tdst_Vector size{radius, radius, radius};
    AI_EvalFunc_COLZoneSizeSet_C(camera, 0, &size);
}

// Buttons 0, 2, 4 and 5 count at any time; 1 and 3 count only while the hero's weapon-drawn word
// is exactly 1. Without a hero the first four still work.
void Camera_fn_HasCombatInput(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    g_stateTrackRefs.Refresh();
    AI_tdst_Instance *h = StateTrackHeroVars();
    *out = Pressed(0, 0) || Pressed(0, 2) || Pressed(0, 4) || Pressed(0, 5) ||
           (h && H::mb_WeaponDrawn(h) == 1 && (Pressed(0, 1) || Pressed(0, 3)));
}

void Camera_fn_HasTargets(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    *out = S::TargetCount(Self()) != 0;
}

// Answers 1 only if the weapon is drawn, a target is listed, no excluded track owns the camera,
// the zone allows it and the hero is in a fighting state. The result is 0 from the start, so each
// early return means no.
void Camera_fn_ShouldEnterCombat(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    g_stateTrackRefs.Refresh();
    AI_tdst_Instance *self = Self(), *h = StateTrackHeroVars(), *zone = StateTrackZoneVars();
    *out = 0;
    if (!h || !H::mb_WeaponDrawn(h) || !S::TargetCount(self)) return;
    // The combat track is itself in this list, so a running fight isn't started again on each
    // frame.
    if (Track2RunsAny({kStateTrackCombatTrack, kPadFreeTrack, kState2Track, kStateTrackBehaviourTrack, kTransitionTrack, kStateTrackDispatcher,
                       kStateTrackPathTrack, kStateTrackRailTrack}))
        return;
    // A zone can forbid combat only if it also has combat values: its EndsCombat word is ignored
    // while HasCombatParams is 0.
    if (!zone || (Z::mi_HasCombatParams(zone) != 0 && Z::mi_EndsCombat(zone) != 0)) return;
    if (S::ViewMode(self) == kStateTrackViewRecentre || S::ViewMode(self) == kViewZoneTarget) return;
    const int32_t s = H::mi_BhvId(h);
    // The gaps between the ranges are deliberate cases: 1121 and 1124 count as fighting, 1122 and
    // 1123 don't. Action 140 is enough by itself, whatever the state.
    const bool fighting = s == 1101 || (s >= 1110 && s <= 1113) || s == 1120 || s == 1121 ||
                          (s >= 1124 && s <= 1132) || s == 1136 || (s >= 1139 && s <= 1145) || s == 1502 ||
                          (s >= 1601 && s <= 1603);
    *out = fighting || S::ActorAction(self) == 140;
}

// Tests whether something stands between the hero and the camera. A 1 in out comes with a flip of
// OcclusionToggle, so successive answers alternate that word.
void Camera_fn_CheckOcclusion(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    g_stateTrackRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    if (S::ForceOcclusion(self)) {
        // A forced request is good for one call. It is taken before the recentre lock, the zone
        // type and the ray, so none of them can hold it back.
        S::ForceOcclusion(self) = 0;
        S::OcclusionToggle(self) ^= 1;
        *out = 1;
        return;
    }
    if (RecentreLocked() || StateTrackTrack2Runs(kStateTrackBehaviourTrack)) return;
    // One of the three collision reports is enough. It acts as a cheap filter: without any of them
    // the ray isn't cast at all.
    const bool reported = AI_EvalFunc_COLReportExists_C(camera, 128) || AI_EvalFunc_COLReportExists_C(camera, 0x100000) ||
                          AI_EvalFunc_COLReportExists_C(camera, 64);
    // Losing any of these conditions resets the timer, so blocked time from before an interruption
    // isn't carried over.
    if (StateTrackZoneType() != CamZone_C_TypeFreecam || S::ViewMode(self) != kViewFollow || !reported) {
        S::OcclusionTime(self) = 0.0f;
        return;
    }
    MATH_tdst_Vector from = S::ReferencePos(self);
    from.z += InClimbActions(S::ActorAction(self)) ? 2.5f : 1.5f;
    const MATH_tdst_Vector at = CameraModel_Position(camera);
    const MATH_tdst_Vector v{at.x - from.x, at.y - from.y, at.z - from.z};
    // How far the ray's start is moved from the hero towards the camera; state 1091 needs ten
    // times the usual gap.
    const float s = StateTrackHeroState() == 1091 ? 1.0f : 0.1f;
    const MATH_tdst_Vector unit = CameraModel_Unit(v);
    const MATH_tdst_Vector origin{from.x + unit.x * s, from.y + unit.y * s, from.z + unit.z * s};
    // Shortened by the same amount the start was moved, so the ray still ends at the camera. With
    // the start at (0, 0, 1.5), the camera at (0, -4, 1.5) and s = 0.1, the origin is (0, -0.1,
    // 1.5) and the vector (0, -3.9, 0), which again ends at y = -4.
    const MATH_tdst_Vector vector{v.x - unit.x * s, v.y - unit.y * s, v.z - unit.z * s};
    int32_t hit = 0;
    Camera_fn_RayTestCached(camera, &hit, -1, &origin, &vector, -1, 0, 0, 0x60);
    if (!hit) {
        S::OcclusionTime(self) = 0.0f;
        return;
    }
    float dt = 0.0f;
    fnf_GetTimeScale(camera, &dt);
    S::OcclusionTime(self) += dt;
    if (S::OcclusionTime(self) < 0.0f) return;
    S::OcclusionToggle(self) ^= 1;
    *out = 1;
}

void Camera_fn_CheckSlowMotionRequests(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    g_stateTrackRefs.Refresh();
    AI_tdst_Instance *self = Self(), *state = StateVars(), *h = StateTrackHeroVars();
    *out = 0;
    if (!state) return;
    // Three outcomes while a level is set. If the hero holds it, slow motion is started unless it
    // runs already. If he doesn't and it runs, the level is cleared and the stop is sent. If he
    // doesn't and it isn't running, the level stays set and the single requests below are looked
    // at.
    if (G::mi_SlowMotionLevel(state)) {
        const bool heroHolds = h && H::mi_BhvClass(h) == 5 && H::mb_WallCheckAbove(h) == 0;
        if (!heroHolds && SlowMotionMayRun(camera)) {
            G::mi_SlowMotionLevel(state) = 0;
            SendToCamera(118, 0.0f, 0.0f);
            *out = 1;
            return;
        }
        if (heroHolds) {
            if (!SlowMotionMayRun(camera)) SendToCamera(117, 10.0f, 0.0f);
            *out = 1;
            return;
        }
    }
    // References, so that the loop writes the results back into the camera's request words and the
    // global state's permission words.
    struct Request {
        int32_t &asked, &allowed;
    };
    const Request requests[] = {{S::SlowMotionRequestA(self), G::mi_SlowMotionAllowedA(state)},
                                {S::SlowMotionRequestB(self), G::mi_SlowMotionAllowedB(state)}};
    for (const Request &r : requests) {
        if (!r.asked) continue;
        // The permission is spent only when a start is really sent. If slow motion is already
        // running, it is kept for a later request.
        if (r.allowed && !SlowMotionMayRun(camera)) {
            SendToCamera(117, 5.0f, 0.0f);
            r.allowed = 0;
        }
        // The request is dropped even if it was refused, so it doesn't wait for a permission that
        // comes later.
        r.asked = 0;
    }
}

// Each call advances the timer, so it should be called once a frame. With a duration of 5, a time
// of 4.98 and a step of 0.04 the sum is 5.02 and the answer is 1. A duration of 0 or less sets no
// time limit; then only the stopped flag ends it.
void Camera_fn_IsSlowMotionOver(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    *out = 0;
    if (S::SlowMotionDuration(self) > 0.0f) {
        float dt = 0.0f;
        fnf_GetTimeScale(camera, &dt);
        S::SlowMotionTime(self) += dt;
        if (S::SlowMotionTime(self) >= S::SlowMotionDuration(self)) *out = 1;
    }
    if (S::SlowMotionStopped(self)) *out = 1;
}

// The order of the steps is their priority. An early return also skips step 18, so the hero's last
// position and the target request are then carried over to the next run.
int Camera_StateTrack() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // Leaves before any word is touched if the instance doesn't fit the layout used here.
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_stateTrackRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_stateTrackRefs.Object(kStateTrackHero);
    AI_tdst_Instance *state = StateVars();

    // 1. The frame's copies.
    Camera_fn_GetActorReference(camera, &S::ReferencePos(self));
    // Without a hero the sight and action keep their values from the last run.
    if (hero) {
        AI_EvalFunc_OBJSightGet_C(hero, &S::ActorSight(self));
        S::ActorAction(self) = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    }
    S::CameraPos(self) = CameraModel_Position(camera);
    S::mi_FrameCleared(self) = 0;

    // 2. A re-evaluation does only the reset.
    if (S::Reevaluate(self)) {
        // In the recentre view the actor isn't shown at once: the flag leaves it to step 3, which
        // waits until the camera is away from his head. In any other view he is shown right away.
        if (S::ViewMode(self) == kStateTrackViewRecentre)
            S::ActorHidden(self) = 1;
        else
            fn_UpdateFollowedActor(camera, 1);
        S::ViewMode(self) = kViewFollow;
        for (int32_t i = 0; i < Camera_C_ZoneSlots; ++i) S::ZoneSlots(self, i) = 0;
        S::ActiveZone(self) = 0;
        // The scan comes after the slots and the active zone are emptied, so no zone from before
        // the reset is left when it starts.
        if (OBJ_tdst_GameObject *manager = g_stateTrackRefs.Object(kStateTrackManager)) CAM_Manager_fn_ScanZones(manager);
        SetTrack2(kStateTrackDispatcher);
        return AIModel_C_TrackDone;
    }

    // 3. The actor shown again once the camera left his head.
    const MATH_tdst_Vector heroAt = CameraModel_Position(hero);
    if (S::ActorHidden(self)) {
        // The head is taken as 1.5 above the hero's position. At a distance of 0.15 he stays
        // hidden, at 0.25 he is shown.
        const MATH_tdst_Vector head{heroAt.x, heroAt.y, heroAt.z + 1.5f};
        if (Vec3_Distance(&S::CameraPos(self), &head) > 0.2f) fn_UpdateFollowedActor(camera, 1);
    }

    // 4, 5. Targets, collision radius and the collision element.
    fnv_UpdateTargetList(camera);
    for (int32_t i = 0; i < 8; ++i) S::FrameScratch(self, i) = 0;
    Camera_fn_UpdateCollisionRadius(camera);
    // Read once here and used down to step 21, so the steps below all judge the same zone.
    AI_tdst_Instance *zone = StateTrackZoneVars();
    const int32_t type = StateTrackZoneType();
    // A free-camera zone has collision unless one of the general conditions forbids it; a
    // reference zone must also ask for it with its own word at 1. Hero mode 1 switches it off in
    // both.
    const bool collide = S::AppliedCameraState(self) == 1 && StateTrackHeroMode() != 1 && S::mi_CollisionOff(self) == 0 &&
                         zone &&
                         (type == CamZone_C_TypeFreecam ||
                          (type == CamZone_C_TypeReference && Z::mi_CollisionInZone(zone) == 1));
    if (collide)
        AI_EvalFunc_COLCobFlagsSetMask_C(camera, -1, 0);
    else
        AI_EvalFunc_COLCobFlagsSetMask_C(camera, 0, -1);

    // 6. Post effect 4 off outside the behaviour-mode track, except in a special view of kind 7.
    if (!StateTrackTrack2Runs(kStateTrackBehaviourTrack) && AI_EvalFunc_CAMCurrentParamGet_C() == 0.0f &&
        !(S::SpecialViewActive(self) && S::SpecialViewKind(self) == 7))
        AI_EvalFunc_GFXPostFXSet_C(4, 0, 0, 0.0f);

    // 7. A special view holds the camera.
    if (S::SpecialViewActive(self)) {
        // Set again on each frame while the view is active. The return keeps the pad, the
        // slow-motion timer and the other steps from acting during it.
        SetTrack2(kSpecialViewTrack);
        return AIModel_C_TrackDone;
    }

    // 8. Slow motion.
    int32_t flag = 0;
    Camera_fn_bIsSlowMotionRunning(camera, &flag);
    if (flag) {
        // The flag is reused: it comes in as running and goes out as over. Asking only while slow
        // motion runs keeps its timer from advancing at other times.
        Camera_fn_IsSlowMotionOver(camera, &flag);
        if (flag) Camera_fn_StopSlowMotion(camera);
    }
    Camera_fn_CheckSlowMotionRequests(camera, &flag);

    // 9. The recentre button.
    const bool freeCameraPad = state && G::mi_DebugSwitch(state) != 0;
    if (!freeCameraPad && Pressed(0, 10) &&
        !Track2RunsAny({kSpecialViewTrack, kOutsideTrack, kStateTrackBehaviourTrack, kStateTrackPathTrack, kStateTrackRailTrack}) &&
        !RecentreLocked()) {
        // 16 is the starting choice and stays for the following and no-zone views. The recentre
        // view changes it to 3, the zone-target view to 2, or back to 16 for a hanging hero.
        // Unlike FollowMode, this gives 2 in a reference zone too. There is no return, so the
        // later steps still run in this frame.
        S::Mode(self) = 16;
        S::ModeChanged(self) = 1;
        S::mi_Mode16Started(self) = 1;
        fn_UpdateFollowedActor(camera, 1);
        if (S::ViewMode(self) == kStateTrackViewRecentre) {
            S::Mode(self) = 3;
            EndRecentre();
        } else if (S::ViewMode(self) == kViewZoneTarget) {
            S::TargetViewTimer(self) = 0.0f;
            CameraModel_SendRecentreEnded();
            S::Mode(self) = 2;
            if (StateTrackHeroMode() == kStateTrackHeroModeHanging && zone && Z::NoHeroRayInMode7(zone) == 0) {
                S::mi_Mode16Started(self) = 1;
                S::Mode(self) = 16;
            }
            S::ModeChanged(self) = 1;
        }
        S::ViewMode(self) = kViewFollow;
        SetTrack2(kStateTrackBehaviourTrack);
    }

    // 10. Did the actor move?
    const MATH_tdst_Vector stick = CameraModel_Stick(0, S::PlayerIndex(self));
    // A deflected stick is enough. The hero's own displacement counts only in a zone without a
    // fixed point and outside state 1092, so being carried there doesn't end or prevent a recentre
    // view.
    const bool moved = CameraModel_Deflected(stick.x) || CameraModel_Deflected(stick.y) ||
                       (StateTrackHeroState() != 1092 && zone && Z::mi_FixedPoint(zone) == 0 &&
                        MovedSince(S::ActorLastPos(self), 0.1f));

    // 11. A placement request.
    if (S::PlacementRequest(self)) {
        fn_UpdateFollowedActor(camera, 1);
        // Cleared before the tests, so a request gets one attempt. If the place is blocked or the
        // view isn't right, it is not tried again.
        S::PlacementRequest(self) = 0;
        if (S::TargetCount(self) == 0 && S::ViewMode(self) == kViewFollow && !StateTrackTrack2Runs(kStateTrackCombatTrack)) {
            MATH_tdst_Vector sight{0.0f, 0.0f, 0.0f};
            AI_EvalFunc_OBJSightGet_C(camera, &sight);
            const float a = CameraModel_AngleZ(sight, S::PlacementDir(self));
            // The sign of the angle between the camera's sight and the wanted direction picks the
            // side, and the same sign picks LookAside below, so turn and look must be changed
            // together.
            const float turn = a < 0.0f ? -0.8f : 0.5f;
            MATH_tdst_Vector d;
            // The length of the given direction doesn't matter: (2, 0, 0) becomes (0.8, 0, 0)
            // before it is turned.
            Vec3_SetLength(&d, &S::PlacementDir(self), 0.8f);
            d = CameraModel_TurnZ(d, turn);
            const MATH_tdst_Vector &base = S::PlacementPos(self);
            const MATH_tdst_Vector origin{base.x, base.y, base.z + 0.75f};
            const MATH_tdst_Vector p{base.x + d.x, base.y + d.y, base.z + d.z + 0.75f};
            const MATH_tdst_Vector toP{p.x - S::CameraPos(self).x, p.y - S::CameraPos(self).y,
                                       p.z - S::CameraPos(self).z};
            // Starts as blocked, so only a ray call that writes 0 lets the placement go on. The
            // first ray checks the way from the raised base to the new point, the second the way
            // from the camera to it, and that one is cast only if the first is free.
            int32_t hit = 1;
            Camera_fn_RayTestCached(camera, &hit, -1, &origin, &d, -1, 0, 0, 0x61);
            if (!hit) Camera_fn_RayTestCached(camera, &hit, -1, &S::CameraPos(self), &toP, -1, 0, 0, 0x63);
            if (!hit) {
                S::LookAside(self) = {0.0f, 0.0f, a < 0.0f ? -30.0f : 30.0f};
                S::mi_Mode9Cleared(self) = 0;
                S::PlacementPoint(self) = p;
                StateTrackHandOver(9);
                return AIModel_C_TrackDone;
            }
        }
    }

    // 12. The actor moved during a placement.
    if (S::Mode(self) == 9 && MovedSince(S::ActorLastPos(self), 0.01f)) S::ActorMovedInPlacement(self) = 1;

    // 13. The recentre and zone-target views end.
    if (S::ViewMode(self) == kStateTrackViewRecentre) {
        int32_t combatInput = 0;
        Camera_fn_HasCombatInput(camera, &combatInput);
        // Button 7 also starts this view in step 14. The return below keeps the press that ends
        // the view from reaching that test.
        if (moved || combatInput || Pressed(0, 7)) {
            EndRecentre();
            if (Pressed(0, 5)) fn_UpdateFollowedActor(camera, 1);
            S::ViewMode(self) = kViewFollow;
            StateTrackHandOver(3);
            return AIModel_C_TrackDone;
        }
    } else if (S::ViewMode(self) == kViewZoneTarget && !StateTrackTrack2Runs(kSpecialViewTrack) &&
               (S::TargetViewTimer(self) > 10.0f || S::ZoneChanged(self) || S::TargetRequest(self) == 2)) {
        // The timer goes back to 0 so that the next zone-target view doesn't begin with the time
        // of this one. The hero gets the event but isn't turned to the camera's sight, as he is
        // after a recentre view.
        S::TargetViewTimer(self) = 0.0f;
        CameraModel_SendRecentreEnded();
        S::ViewMode(self) = kViewFollow;
        StateTrackHandOver(FollowMode(false));
        return AIModel_C_TrackDone;
    }

    // 14. The recentre view starts (button 7 with the actor still).
    AI_tdst_Instance *managerVars = AI_InstanceOf(g_stateTrackRefs.Object(kStateTrackManager));
    if (Pressed(0, 7) && !moved && !Track2RunsAny({kStateTrackPathTrack, kOutsideTrack, kSpecialViewTrack, kStateTrackBehaviourTrack}) &&
        S::ViewMode(self) != kStateTrackViewRecentre && zone && Z::mi_NoRecentre(zone) == 0 &&
        !(managerVars && SlotsCAM_Manager::ZoneForced(managerVars) != 0) && hero) {
        int32_t accepts = 0;
        Vantor_fn_CanRecentre(hero, &accepts);
        if (accepts) {
            // A zone is required above, so the no-zone view here means that one has been found
            // again. Button 7 then leads back to following with Mode 3 and doesn't open the
            // recentre view.
            if (S::ViewMode(self) == kViewNoZone) {
                EndRecentre();
                S::ViewMode(self) = kViewFollow;
                S::Mode(self) = 3;
            } else {
                // The Mode tells where the recentre view was entered from: 4 from the zone-target
                // view, 0 from following.
                S::Mode(self) = S::ViewMode(self) == kViewZoneTarget ? 4 : 0;
                S::RecentrePos(self) = heroAt;
                S::ViewMode(self) = kStateTrackViewRecentre;
                S::IdleTime(self) = 0.0f;
            }
            StateTrackHandOver(S::Mode(self));
            return AIModel_C_TrackDone;
        }
    }

    // 15. The zone-target view toggles.
    const bool pathAllowed = !StateTrackTrack2Runs(kStateTrackPathTrack) || (managerVars && SlotsCAM_Manager::PathFovApplied(managerVars));
    if ((S::TargetRequest(self) == 1 || Pressed(0, 6)) && pathAllowed &&
        !Track2RunsAny({kOutsideTrack, kSpecialViewTrack, kStateTrackBehaviourTrack})) {
        OBJ_tdst_GameObject *target = zone ? AIModel_ResolveRef(Z::mo_AlternativeZone(zone)) : nullptr;
        const auto *zoneModel = Mem_WordTo<AI_tdst_Model>(g_stateTrackRefs.Value(kZoneModel));
        // The alternative object must itself use the zone model. Without such a target the
        // recentre and following views ignore the button, while the zone-target and no-zone views
        // can still be left.
        const bool targetIsZone = target && zoneModel && AI_EvalFunc_AIModelIs_C(target, zoneModel);
        const int32_t view = S::ViewMode(self);
        if (view == kStateTrackViewRecentre && targetIsZone) {
            EndRecentre();
            S::ViewMode(self) = kViewZoneTarget;
            StateTrackHandOver(1);
            return AIModel_C_TrackDone;
        }
        if (view == kViewFollow && targetIsZone) {
            S::ViewMode(self) = kViewZoneTarget;
            StateTrackHandOver(5);
            return AIModel_C_TrackDone;
        }
        if (view == kViewZoneTarget || view == kViewNoZone) {
            S::ViewMode(self) = kViewFollow;
            StateTrackHandOver(FollowMode(true));
            return AIModel_C_TrackDone;
        }
    }

    // 16. Combat.
    Camera_fn_ShouldEnterCombat(camera, &flag);
    if (flag) {
        // Raised even if the values haven't changed, so the combat track begins with them marked
        // as new.
        S::CombatParamsChanged(self) = 1;
        SetTrack2(kStateTrackCombatTrack);
    }

    // 17. The second pad's free camera.
    if (freeCameraPad && AI_EvalFunc_INOButtonPressed_C(1, 6)) {
        // Toggles between the two players' sticks, which step 10 reads through the same index.
        // Going back clears AppliedCameraState before the state is applied again, as step 21 does.
        // An index other than 0 or 1 is left alone.
        if (S::PlayerIndex(self) == 1) {
            S::PlayerIndex(self) = 0;
            S::ZoneEntry(self) = 1;
            S::AppliedCameraState(self) = 0;
            fn_UpdateCameraState(camera, 2);
        } else if (S::PlayerIndex(self) == 0) {
            S::PlayerIndex(self) = 1;
            SetTrack2(kPadFreeTrack);
        }
    }

    // 18.
    S::ActorLastPos(self) = heroAt;
    S::TargetRequest(self) = 0;

    // 19. No active zone: the no-zone track.
    if (!zone) {
        // The flag is raised only on the change into the no-zone view, whereas the track is set on
        // each frame without a zone.
        if (S::ViewMode(self) != kViewNoZone) {
            S::ViewMode(self) = kViewNoZone;
            S::mi_NoZoneFlag(self) = 1;
        }
        SetTrack2(kState2Track);
    }

    // 20. A view blocked for long.
    Camera_fn_CheckOcclusion(camera, &flag);
    if (flag) {
        // Climbing actions and states 1093 to 1095 get Mode 16, the rest 7; both start flags are
        // raised either way. As this comes after step 19, a forced request without a zone replaces
        // the track chosen there.
        const int32_t s = StateTrackHeroState();
        S::mi_Mode16Started(self) = 1;
        S::mi_Mode7Started(self) = 1;
        StateTrackHandOver(InClimbActions(S::ActorAction(self)) || (s >= 1093 && s <= 1095) ? 16 : 7);
    }

    // 21. An empty track 2 re-applies the camera state.
    if (zone) {
        if (!self->apst_TrackFunction[2]) {
            S::AppliedCameraState(self) = 0;
            fn_UpdateCameraState(camera, 2);
        }
        const MATH_tdst_Vector &ref = S::mv_ReferenceVector(self);
        // An all-zero reference vector means none is set, and the offset then keeps its old value.
        // Otherwise it is the distance on each axis without sign: camera (2, -3, 5) and reference
        // (5, 1, 5) give (3, 4, 0).
        if (ref.x != 0.0f || ref.y != 0.0f || ref.z != 0.0f) {
            const MATH_tdst_Vector &at = S::CameraPos(self);
            S::mv_AbsoluteOffset(self) = {std::fabs(at.x - ref.x), std::fabs(at.y - ref.y), std::fabs(at.z - ref.z)};
        }
    }
    return AIModel_C_TrackDone;
}
