// The camera's special views: short fixed shots that interrupt its normal
// behaviour (a point of a level event, kinds 1 and 2; slow motions, 3 to 6;
// the companion, 7; the shoulder view before a hero move, 8; a high view of
// the hero, 9; a view held from outside, 10). A request raises
// SpecialViewActive with the kind; the state track puts this track on track
// 2, which saves the view to return to, places the camera for the kind,
// holds until the kind's end and puts the saved view back before asking
// for the camera state it had.
//
// Phases (SpecialViewPhase): 0 idle, 1 start, 2 hold, 3 end; the start and
// the first hold check run in the same frame, and a failed start ends at once.
#include "logic/camera/CameraSpecialViews.h"

#include <cmath>

#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraCinematic.h"
#include "logic/camera/CameraMessages.h"
#include "logic/camera/CameraPlacement.h"
#include "logic/camera/CameraRequests.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/CameraStateTrack.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorPad.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;
using V = MATH_tdst_Vector;
using namespace VectorOps;

// The start, hold and end procedures refresh this before their helpers read it; HeroAction and the
// hold helpers do not refresh it themselves.
RefCache<1> g_viewsRefs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_Hero}}});
constexpr int kViewsHero = 0;

constexpr uint32_t kFlashSound = 0xf006009c;
constexpr int32_t kSoundGroup = 2, kLevelEvent = 2, kHeroMoveEvent = 263, kHeroModeTurned = 21;
// The ray flags are sums of the Camera_C_Ray constants: 111 is 0x6f, all of them but
// Camera_C_RaySkipFirstPass, and 97 is 0x61, which also leaves out Camera_C_RayIgnoreActor,
// Camera_C_RayIgnoreTargets and Camera_C_RayRefuseSecond0x20.
constexpr int32_t kRayFlags = 111, kStartRayFlags = 97, kPostFX = 4;
constexpr V kUp{0.0f, 0.0f, 1.0f}, kDown{0.0f, 0.0f, -1.0f};

V Raised(const V &v, float h) { return {v.x, v.y, v.z + h}; }
// The axis points down, so a positive angle turns the opposite way to CameraModel_TurnZ.
V TurnedDown(const V &v, float angle) {
    V out, axis = kDown;
    AI_EvalFunc_MATHVecRotate_C(&v, &axis, angle, &out);
    return out;
}
// SpecialViewTime is set at the start and again by the shoulder view's steps, so the seconds count
// from the latest of these.
bool Elapsed(AI_tdst_Instance *self, float seconds) {
    return AI_EvalFunc_TIMEElapsed_C(S::SpecialViewTime(self), seconds) != 0;
}
int32_t HeroAction() {
    OBJ_tdst_GameObject *hero = g_viewsRefs.Object(kViewsHero);
    return hero ? AI_EvalFunc_ACTCurrentActionGet_C(hero) : 0;
}

// The camera at the place, looking along the sight (a zero sight keeps the orientation), with the field of view.
void Place(OBJ_tdst_GameObject *camera, const V &at, const V &sight, float fov) {
    fn_SetPositionAndUpdate(camera, &at);
    if (!IsZero(sight)) AI_EvalFunc_OBJRotationSet_C(camera, &sight, &kUp);
    AI_EvalFunc_VIEWFovSet_C(0, fov);
}

// Relies on SaveView having filled the three saved slots when the view started.
void PutSavedViewBack(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self) {
    Place(camera, S::SavedPos(self), S::SavedSight(self), S::SavedFov(self));
}

void Flash(OBJ_tdst_GameObject *camera) {
    AI_EvalFunc_GFXEffect25Restart_C(0xffffff, 0.0f, 0.2f, 0.3f);
    AI_EvalFunc_SNDCall_C(camera, kSoundGroup, kFlashSound);
}

void SaveView(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *zone = AIModel_ResolveRef(S::ActiveZone(self));
    // In view mode 2 with an active zone, the view to return to is not the present one: a new
    // placement is worked out, with the zone's combat field of view.
    if (S::ViewMode(self) == 2 && zone) {
        int32_t valid = 0;
        // Directions 0 to 7 are tried in order until one is valid; WorkPos is read afterwards in
        // either case.
        for (int32_t i = 0; i < 8 && !valid; ++i) Camera_fn_ProbeDirection(camera, &valid, i, 0, 1);
        float shift = 0.0f, blend = 0.0f;
        fnf_ComputeZShift(camera, &shift, S::WorkPos(self).z, 0);
        S::PlacementPoint(self) = Raised(S::WorkPos(self), shift);
        fnf_GetCameraBlend(zone, &blend, -1.0f, 1);
        // PlacementPoint has to be set by now, since the sight runs from it to the view's point,
        // raised by the blend.
        S::DestSight(self) = Unit(Raised(Sub(S::SpecialViewPoint(self), S::PlacementPoint(self)), blend));
        S::SavedPos(self) = S::PlacementPoint(self);
        S::SavedSight(self) = S::DestSight(self);
        CamZone_fn_GetCombatFov(zone, &S::SavedFov(self));
    } else {
        S::SavedPos(self) = PositionOf(camera);
        AI_EvalFunc_OBJSightGet_C(camera, &S::SavedSight(self));
        S::SavedFov(self) = AI_EvalFunc_VIEWFovGet_C(0);
    }
    // Kinds 1 and 2 hold for as long as the hero's current action equals this one.
    S::SpecialViewAction(self) = HeroAction();
}

// Kinds 1 and 2: beside point B along direction A; a blocked line from B fails the start.
int32_t StartPointView(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self) {
    const V b = S::SpecialViewPoint(self);
    // 0.87265 radians is 50 degrees: the spot lies 1.75 from B along A turned by that angle, for a
    // unit A, and 1.2 above it.
    const V candidate = Raised(AddScaled(b, TurnedDown(S::SpecialViewDirection(self), 0.87265f), 1.75f), 1.2f);
    uint32_t hit = 0;
    const V along = Sub(candidate, b);
    Camera_fn_RayTest(camera, &hit, &b, &along, -1, 0, 0, kStartRayFlags);
    // The blocker and its flags are kept in the last hit slots. Returning 2 sends the track to its
    // end phase before this view has placed the camera.
    if (OBJ_tdst_GameObject *blocker = AIModel_ResolveRef(hit)) {
        S::mi_LastSurfaceFlags(self) = AI_EvalFunc_COLReportSurfaceFlagsGet_C(blocker, 0xffff);
        S::mi_LastElementFlags(self) = AI_EvalFunc_COLFirstCobFlagsGet_C(blocker);
        S::mo_LastHitObject(self) = hit;
        return 2;
    }
    S::mi_LastSurfaceFlags(self) = S::mi_LastElementFlags(self) = 0;
    S::mo_LastHitObject(self) = 0;
    // The sight aims 0.5 above B and is then turned by 0.17453 radians, 10 degrees, which puts B
    // off the centre of the picture.
    Place(camera, candidate, TurnedDown(Raised(Sub(b, candidate), 0.5f), 0.17453f), 1.4f);
    const V bank = Unit({-0.4f, 0.0f, 1.0f});
    V banking;
    // Place has to come first: the banking vector, leaning about 22 degrees, is given in the
    // camera's own axes and is transformed by the orientation just set.
    AI_EvalFunc_MATHVecTransform_C(camera, &bank, &banking);
    AI_EvalFunc_OBJBankingSet_C(camera, &banking);
    return 1;
}

int32_t HoldShoulderView(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self) {
    // Each step waits from its own start: 1.5 seconds until the camera is placed, 0.5 until the
    // hero gets event 263, then 1.8 to the end, about 3.8 in all.
    switch (S::SpecialViewStep(self)) {
    case 1: {
        if (!Elapsed(self, 1.5f)) return 0;
        int32_t placed = 0;
        Camera_fn_PlaceShoulderView(camera, &placed);
        // A blocked spot gives up the view here, before the flash and the hero's event.
        if (!placed) return 2;
        Flash(camera);
        S::SpecialViewStep(self) = 2;
        S::SpecialViewTime(self) = AI_EvalFunc_TIMEGet_C();
        return 0;
    }
    case 2:
        if (!Elapsed(self, 0.5f)) return 0;
        // Without a hero the event is skipped, but the steps still run on to the end.
        if (OBJ_tdst_GameObject *hero = g_viewsRefs.Object(kViewsHero)) {
            const V none{0.0f, 0.0f, 0.0f};
            AI_EvalFunc_MSGSendFull_C(hero, kLevelEvent, camera, nullptr, &none, &none, 0.0f, 0.0f, kHeroMoveEvent, 0);
        }
        S::SpecialViewStep(self) = 3;
        S::SpecialViewTime(self) = AI_EvalFunc_TIMEGet_C();
        Camera_fn_StartSlowMotion(camera, 0.75f, 1);
        return 0;
    default:
        return Elapsed(self, 1.8f) ? 1 : 0;
    }
}

int32_t HoldCompanionView(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self) {
    AI_tdst_Instance *hero = AI_InstanceOf(g_viewsRefs.Object(kViewsHero));
    if ((hero && SlotsVantor::mi_BhvClass(hero) == kHeroModeTurned) || Elapsed(self, 5.0f)) return 1;
    // The view's point follows the companion at each call; without one, the last point is kept.
    if (OBJ_tdst_GameObject *companion = AI_gpst_MainActors[1]) S::SpecialViewPoint(self) = PositionOf(companion);
    int32_t placed = 0;
    // Unlike the start, the hold does not look at placed: when the candidates are all blocked, the
    // camera simply stays where it was.
    Camera_fn_PlaceCompanionView(camera, &placed);
    AI_EvalFunc_GFXPostFXSet_C(kPostFX, 0, 0, 0.0f);
    if (S::SpecialViewWiden(self) == 1) {
        // The placement above has just set the field of view to 1.1 again, so the widening does
        // not pile up: it gives 1.15 after 2.5 seconds and nears 1.2 at 5.
        const float widened = AI_EvalFunc_VIEWFovGet_C(0) + (AI_EvalFunc_TIMEGet_C() - S::SpecialViewTime(self)) / 5.0f * 0.1f;
        AI_EvalFunc_VIEWFovSet_C(0, std::fmin(std::fmax(widened, 0.0f), 2.25f));
    }
    return 0;
}

} // namespace

void Camera_fn_TestRayTo(OBJ_tdst_GameObject *camera, uint32_t *hit, int32_t cacheIndex, const MATH_tdst_Vector *from,
                         const MATH_tdst_Vector *to) {
    S::Procedure scope(camera);
    const V along = Sub(*to, *from);
    int32_t found = 0;
    // The cached test answers only yes or no, so the object is taken from the last hit slot, and
    // only after a hit.
    Camera_fn_RayTestCached(camera, &found, cacheIndex, from, &along, -1, 0, 0, kRayFlags);
    *hit = found ? S::mo_LastHitObject(Self()) : 0;
}

void Camera_fn_PlaceCompanionView(OBJ_tdst_GameObject *camera, int32_t *placed) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    const V t = S::SpecialViewPoint(self);
    *placed = 0;
    V p, sight;
    float fov = 1.4f;
    // This branch makes no ray test, so it always places the camera.
    if (S::SpecialViewWiden(self)) {
        p = AddScaled(t, S::SpecialViewDirection(self), 1.5f);
        sight = Unit(Sub(t, p));
        // Raised only after the sight is taken, so the camera looks along the reversed direction
        // instead of down at the point.
        p.z += 1.5f;
        fov = 1.1f;
    } else {
        static constexpr V kCandidates[] = {{-2.0f, -2.0f, 3.0f}, {2.0f, -2.0f, 3.0f}, {-2.0f, 2.0f, 3.0f},
                                            {2.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 3.0f}};
        bool found = false;
        // Four corners are tried before the spot straight above, and the first with a clear line
        // wins. Index -1 lies outside the ray cache, so each candidate gets its own test rather
        // than another's stored result.
        for (const V &offset : kCandidates) {
            const V candidate = Add(t, offset);
            uint32_t hit = 0;
            Camera_fn_TestRayTo(camera, &hit, -1, &t, &candidate);
            if (hit) continue;
            p = candidate;
            found = true;
            break;
        }
        if (!found) return;
        sight = Unit(Sub(t, p));
    }
    Place(camera, p, sight, fov);
    *placed = 1;
}

void Camera_fn_PlaceShoulderView(OBJ_tdst_GameObject *camera, int32_t *placed) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    const V r = S::ReferencePos(self), head = Raised(r, 1.0f);
    const V p = Raised(AddScaled(r, S::ActorSight(self), 1.75f), 1.0f);
    uint32_t hit = 0;
    Camera_fn_TestRayTo(camera, &hit, -1, &head, &p);
    *placed = 0;
    if (hit) return;
    // The camera stands along the actor's sight and looks back at a point 0.9 above his reference,
    // slightly below its own height.
    Place(camera, p, Unit(Sub(Raised(r, 0.9f), p)), 1.4f);
    *placed = 1;
}

void Camera_fn_StartSpecialView(OBJ_tdst_GameObject *camera, int32_t *result) {
    S::Procedure scope(camera);
    g_viewsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    // Has to come before the steps below move the camera or change its field of view, or the wrong
    // view would be put back at the end.
    SaveView(camera, self);
    S::SpecialViewTime(self) = AI_EvalFunc_TIMEGet_C();
    S::SpecialViewStep(self) = 1;
    Camera_fn_EnterCinematicMode(camera);
    const int32_t kind = S::SpecialViewKind(self);
    *result = 1;
    // Kinds without a branch here keep the result 1 and go on to the hold; kind 8 waits there
    // before it places the camera.
    if (kind == 1 || kind == 2) {
        *result = StartPointView(camera, self);
    } else if (kind >= 3 && kind <= 6) {
        Camera_fn_StartSlowMotion(camera, 0.25f, 0);
    } else if (kind == 7) {
        int32_t placed = 0;
        Camera_fn_PlaceCompanionView(camera, &placed);
        *result = placed ? 1 : 2;
    } else if (kind == 9) {
        // The offsets of 0.1 keep the sight from being exactly vertical and so parallel to kUp.
        const V r = S::ReferencePos(self), at = Add(r, {0.1f, 0.1f, 3.0f});
        Place(camera, at, Unit(Sub(Raised(r, 0.9f), at)), 1.4f);
    }
}

void Camera_fn_HoldSpecialView(OBJ_tdst_GameObject *camera, int32_t *result) {
    S::Procedure scope(camera);
    g_viewsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    const bool sameAction = HeroAction() == S::SpecialViewAction(self);
    switch (S::SpecialViewKind(self)) {
    case 1:
        *result = sameAction ? 0 : 1;
        break;
    case 2:
        // Moving to step 2 makes this cut happen once. The second shot is turned about 160 degrees
        // the other way, closer to the point at 0.5 and higher at 3.0.
        if (S::SpecialViewStep(self) == 1 && Elapsed(self, 1.5f)) {
            S::SpecialViewStep(self) = 2;
            const V b = S::SpecialViewPoint(self);
            const V at = Raised(AddScaled(b, TurnedDown(S::SpecialViewDirection(self), -2.79248f), 0.5f), 3.0f);
            Place(camera, at, Unit(Sub(b, at)), 1.7f);
        }
        *result = sameAction ? 0 : 1;
        break;
    case 3:
    case 4:
    case 5:
    case 6: {
        int32_t over = 0;
        Camera_fn_IsSlowMotionOver(camera, &over);
        *result = over ? 1 : 0;
        break;
    }
    case 7:
        *result = HoldCompanionView(camera, self);
        break;
    case 8:
        *result = HoldShoulderView(camera, self);
        break;
    case 9:
        *result = Elapsed(self, 20.0f) ? 1 : 0;
        break;
    case 10:
        *result = 0;
        break;
    default:
        *result = 1;
        break;
    }
}

void Camera_fn_EndSpecialView(OBJ_tdst_GameObject *camera, int32_t *result) {
    S::Procedure scope(camera);
    g_viewsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *hero = g_viewsRefs.Object(kViewsHero);
    S::SpecialViewAction(self) = 0;
    const int32_t kind = S::SpecialViewKind(self);
    if (kind == 1 || kind == 2 || kind == 7 || kind == 9) {
        AI_EvalFunc_GFXPostFXSet_C(kPostFX, 0, 0, 0.0f);
        PutSavedViewBack(camera, self);
        if (hero) Vantor_fn_ResetControlState(hero);
    } else if (kind >= 3 && kind <= 6) {
        // Kinds 3 to 6 did not place the camera, so there is no view to put back.
        Camera_fn_StopSlowMotion(camera);
    } else if (kind == 8) {
        Camera_fn_StopSlowMotion(camera);
        if (hero) Vantor_fn_EnableControls(hero, 1);
        Flash(camera);
        PutSavedViewBack(camera, self);
        // With ZoneEntry set, Camera_fn_ClampDistanceShift applies its minimum as well as its
        // maximum.
        S::ZoneEntry(self) = 1;
    }
    *result = 1;
}

int Camera_SpecialViewTrack() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self) || !S::SpecialViewActive(self)) return AIModel_C_TrackDone;
    int32_t &phase = S::SpecialViewPhase(self);
    if (phase == 0) {
        phase = 1;
        // Taken once per view, before the start runs, so that the end can ask for this state
        // again.
        S::SpecialViewCameraState(self) = S::AppliedCameraState(self);
    }
    int32_t result = 0;
    if (phase == 1) {
        Camera_fn_StartSpecialView(camera, &result);
        // Only 1 leads to the hold; a 2 from a blocked placement goes to the end phase, which
        // still cleans up.
        phase = result == 1 ? 2 : 3;
    }
    if (phase == 2) {
        Camera_fn_HoldSpecialView(camera, &result);
        if (result == 1 || result == 2) phase = 3;
    }
    if (phase == 3) {
        Camera_fn_EndSpecialView(camera, &result);
        phase = 0;
        S::SpecialViewActive(self) = 0;
        S::RequestedCameraState(self) = S::SpecialViewCameraState(self);
        // The saved state is requested and the applied one cleared before fn_UpdateCameraState
        // runs, since that call comes last and works on both as left here.
        S::AppliedCameraState(self) = 0;
        fn_UpdateCameraState(camera, 2);
    }
    return AIModel_C_TrackDone;
}
