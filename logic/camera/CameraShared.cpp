/*
 * Works out where the camera looks, how far it is raised, how it glides to its target and how wide
 * its view is, from its slots and the active zone's settings. Results mostly go through an out
 * pointer, often set to a default before a reference can fail to resolve. fn_StoreInitialPosition
 * records the start of a glide, and CameraModel_StepTransitionAbout moves it on a step per call
 * until it reports done. Glides and zooms step by fnf_GetTimeScale, so slow motion does not slow
 * them. Procedures that use g_sharedRefs refresh it first, because SharedTrack2Runs reads it as it
 * stands.
 */
#include "logic/camera/CameraShared.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "GlobalLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/combat/CombatManager.h"
#include "logic/hero/Vantor.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;
using Z = SlotsCamZone;

// These values index g_sharedRefs, so their order has to match the initializer below and their
// number its size of 6.
enum { kSharedHero, kSharedCombatManager, kSharedHeroModel, kRailTrack, kSharedCombatTrack, kGlobal };
RefCache<6> g_sharedRefs({{{'(', AIModel_C_Key_Hero},
                     {'(', Camera_C_CombatManagerKey},
                     {'*', Camera_C_HeroModelKey},
                     {'\'', Camera_C_RailTrackKey},
                     {'\'', Camera_C_CombatTrackKey},
                     {'(', AIModel_C_Key_Global}}});

// The base horizontal distance. Distance shifts are measured from it: a point 10 away has a shift
// of 2 in Camera_fn_GetCombatBlend.
constexpr float kCameraDistance = 8.0f;
// Taken off the combat range so that the blend reaches its bottom value 0.2 before the range's
// maximum.
constexpr float kTopMargin = 0.2f;
constexpr float kDefaultAcceleration = 5.0f;
constexpr int32_t kHeroModeHanging = 7;

AI_tdst_Instance *ActiveZoneVars() { return AI_InstanceOf(AIModel_ResolveRef(S::ActiveZone(Self()))); }

bool SharedTrack2Runs(int row) {
    AI_tdst_Function *function = g_sharedRefs.Function(row);
    return function && Self()->apst_TrackFunction[2] == function;
}

// Compares axis by axis rather than by distance; one axis off by more than epsilon is enough.
bool Differs(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b, float epsilon) {
    return std::fabs(a.x - b.x) > epsilon || std::fabs(a.y - b.y) > epsilon || std::fabs(a.z - b.z) > epsilon;
}

// Height is dropped, so an actor who jumps or climbs does not change the measured distance.
float HorizontalLength(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to) {
    MATH_tdst_Vector d{to.x - from.x, to.y - from.y, 0.0f};
    return Vec3_Length(&d);
}

// The point t of the way from a to b swung round the pivot: bearing (the
// shorter way) and horizontal radius blend about the pivot, height linearly.
// A glide between two points on a circle round the pivot stays on it instead
// of cutting across the chord; points on one bearing blend in a straight line.
MATH_tdst_Vector SwingBlend(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b, const MATH_tdst_Vector &pivot,
                            float t) {
    const float ax = a.x - pivot.x, ay = a.y - pivot.y, bx = b.x - pivot.x, by = b.y - pivot.y;
    const float ra = std::hypot(ax, ay), rb = std::hypot(bx, by);
    const float to = std::atan2(by, bx);
    // A point on the pivot has no bearing: it takes the other end's.
    const float from = ra > 1e-6f ? std::atan2(ay, ax) : to;
    // remainder folds the turn into -pi..pi, which picks the shorter way: from 170 to -170 degrees
    // the raw difference is -340 and the turn becomes +20. When b lies on the pivot the turn is 0
    // and only the radius and height change.
    const float turn = rb > 1e-6f ? std::remainder(to - from, 2.0f * std::numbers::pi_v<float>) : 0.0f;
    // t is not clamped here, so a step past 1 overshoots b; CameraModel_StepTransitionAbout then
    // sets the camera on the target itself.
    const float bearing = from + t * turn, radius = ra + t * (rb - ra);
    return {pivot.x + radius * std::cos(bearing), pivot.y + radius * std::sin(bearing), a.z + t * (b.z - a.z)};
}

} // namespace

MATH_tdst_Vector CameraModel_Stick(int32_t stick, int32_t player) {
    g_sharedRefs.Refresh();
    AI_tdst_Instance *global = AI_InstanceOf(g_sharedRefs.Object(kGlobal));
    // Only entries 0 and 1 are read, so another player index gives a centred stick, as does a
    // Global object without an instance.
    if (!global || player < 0 || player > 1) return {0.0f, 0.0f, 0.0f};
    return stick == 0 ? SlotsGlobal::mv_Stick1(global, player) : SlotsGlobal::mv_Stick2(global, player);
}

bool CameraModel_Deflected(float v) { return std::fabs(v) >= 0.3f; }

// Expects a value that passed CameraModel_Deflected. -0.65 gives -(0.35 / 0.7) = -0.5 and a full 1
// gives 1, but 0.1 would give about -0.29, against the stick.
float CameraModel_Response(float v) {
    const float k = (std::fabs(v) - 0.3f) / 0.7f;
    return v < 0.0f ? -k : k;
}

MATH_tdst_Vector CameraModel_TurnZ(const MATH_tdst_Vector &v, float angle) {
    MATH_tdst_Vector axis{0.0f, 0.0f, 1.0f}, out;
    AI_EvalFunc_MATHVecRotate_C(&v, &axis, angle, &out);
    return out;
}

float CameraModel_AngleZ(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    return AI_EvalFunc_MATHVecAngle_C(&a, &b, &up);
}

MATH_tdst_Vector CameraModel_Position(OBJ_tdst_GameObject *object) { return VectorOps::PositionOf(object); }

MATH_tdst_Vector CameraModel_Unit(const MATH_tdst_Vector &v) {
    MATH_tdst_Vector out;
    Vec3_Normalize(&out, &v);
    return out;
}

MATH_tdst_Vector CameraModel_ZoneDirection(OBJ_tdst_GameObject *zone, float h) {
    const MATH_tdst_Vector x{1.0f, 0.0f, 0.0f};
    MATH_tdst_Vector axis = x, out;
    AI_EvalFunc_MATHVecTransform_C(zone, &x, &axis);
    AI_tdst_Instance *vars = AI_InstanceOf(zone);
    axis = CameraModel_TurnZ(axis, (vars ? Z::mf_FixedYaw(vars) : 0.0f) * VectorOps::kOneDegree);
    // fabs keeps the length positive when h goes below -8: h = -10 gives 2, not -2.
    Vec3_SetLength(&out, &axis, std::fabs(kCameraDistance + h));
    return out;
}

void CameraModel_SendRecentreEnded() {
    if (OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(0)) AI_EvalFunc_MSGSendInts_C(hero, 2, 234, 1);
}

void CameraModel_SetTrack(int32_t track, AI_tdst_Function *function) {
    if (function)
        AI_EvalFunc_AITrackChange_C(track, function);
    else
        AI_EvalFunc_AITrackClear_C(track);
}

AI_tdst_Function *CameraModel_Track(OBJ_tdst_GameObject *object, int32_t track) {
    AI_tdst_Instance *instance = AI_InstanceOf(object);
    return instance ? instance->apst_TrackFunction[track] : nullptr;
}

void CameraModel_RestartTrack() { Self()->apst_TrackNode[AI_gi_CurrentTrackIndex] = AI_NativePosition(); }

int32_t Camera_ZoneHoldsActor(uint32_t zone, uint32_t actor) {
    OBJ_tdst_GameObject *zoneObject = AIModel_ResolveRef(zone), *actorObject = AIModel_ResolveRef(actor);
    if (!zoneObject || !actorObject) return 0;
    // Starting at -1 means a kind that is not filled in matches neither test, and the answer is 0.
    int32_t kind = -1;
    CamZone_fn_GetVolumeKind(zoneObject, &kind);
    if (kind == 0) return AI_EvalFunc_COLObjectsCollide_C(actorObject, zoneObject) ? 1 : 0;
    if (kind == 1) return AI_EvalFunc_COLZonesTest_C(actorObject, zoneObject, 2, 2) ? 1 : 0;
    return 0;
}

void fnv_GetLookAtPoint(OBJ_tdst_GameObject *camera, MATH_tdst_Vector *out, const MATH_tdst_Vector *defaultPoint) {
    S::Procedure scope(camera);
    g_sharedRefs.Refresh();
    AI_tdst_Instance *self = Self(), *zone = ActiveZoneVars();
    // The zone's offset replaces the default point only in camera state 1 and with an active zone
    // that has an instance.
    if (S::AppliedCameraState(self) != 1 || !zone) {
        *out = *defaultPoint;
        return;
    }
    *out = Z::mv_LookAtOffset(zone);
    AI_tdst_Instance *hero = AI_InstanceOf(g_sharedRefs.Object(kSharedHero));
    // The minimum height applies only while the zone asks for it, the rail function is not on
    // track 2 and the hero is in mode 7; otherwise the zone's offset stands unchanged.
    if (!Z::mi_RaiseLookAt(zone) || SharedTrack2Runs(kRailTrack) || !hero || SlotsVantor::mi_BhvClass(hero) != kHeroModeHanging)
        return;
    const int32_t action = S::ActorAction(self);
    const bool climbing = action >= 149 && action <= 177 && action != 157;
    // This only raises: an offset z of 2.0 becomes 2.75 at action 160 but stays 2.0 at action 157,
    // where the floor is 1.75.
    out->z = std::max(out->z, climbing ? 2.75f : 1.75f);
}

// Adds a straight part, 3 units over the whole range, to a power curve that, for a positive
// exponent, steepens toward the top. With bottom 0, top 10, linear 1, exponent 2 and a distance
// shift of 5, the result is 1.5 + 1/36 - 1/121, about 1.52.
void fnf_ComputeZShift(OBJ_tdst_GameObject *camera, float *out, float, int32_t source) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    *out = 0.0f;
    float top, bottom, linear, exponent;
    if (source == 0) {
        OBJ_tdst_GameObject *zoneObject = AIModel_ResolveRef(S::ActiveZone(self));
        AI_tdst_Instance *zone = AI_InstanceOf(zoneObject);
        if (!zone) {
            AIModel_Trace("Cam Warning:fnf_ComputeZShift() No active zones, can't evaluate ZShift");
            return;
        }
        top = Z::mf_RangeTop(zone);
        bottom = Z::mf_RangeBottom(zone);
        CamZone_fn_GetZShiftLinear(zoneObject, &linear);
        CamZone_fn_GetZShiftExponent(zoneObject, &exponent);
    } else if (source == 1) {
        // The combat parameters (CombatParams) the state track copies from the zone.
        top = S::CombatTrajMax(self);
        bottom = S::CombatTrajMin(self);
        linear = S::mf_CombatZShiftLinear(self);
        exponent = S::mf_CombatZShiftExponent(self);
    } else {
        AIModel_Trace("Cam Error:fnf_ComputeZShift() Unknown ZShift type, trying to recuperate");
        return;
    }
    // Each guard is checked on its own (a trace names it), then the range.
    const float h = S::DistanceShift(self);
    // At h = bottom, g equals full and the two powers cancel, so the result grows from 0 without a
    // jump at the lower end.
    const float g = (top - h) + linear, full = (top - bottom) + linear, range = top - bottom;
    // The negated comparison rejects an inverted range and a NaN along with an empty range.
    if (!(range > 0.0f)) {
        AIModel_Trace("Cam Error:fnf_ComputeZShift() Division by 0 (empty range)");
        return;
    }
    if (!(full > 0.0f)) {
        AIModel_Trace("Cam Error:fnf_ComputeZShift() Division by 0 (range and linear part)");
        return;
    }
    if (!(g > 0.0f)) {
        AIModel_Trace("Cam Error:fnf_ComputeZShift() Division by 0 (height above the curve's end)");
        return;
    }
    // Both ends are excluded and give 0. An h at or above top + linear has already returned at the
    // guard above, with a trace.
    if (!(bottom < h && h < top)) return;
    *out = (h - bottom) / range * 3.0f + AI_EvalFunc_MATHPow_C(1.0f / g, exponent) -
           AI_EvalFunc_MATHPow_C(1.0f / full, exponent);
}

void fnv_GetReferencePosition(OBJ_tdst_GameObject *camera, MATH_tdst_Vector *out, uint32_t object) {
    S::Procedure scope(camera);
    g_sharedRefs.Refresh();
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(object);
    *out = {0.0f, 0.0f, 0.0f};
    if (!target) return;
    // A target with the hero's model gets the reference point stored on the camera, another target
    // its own position. If the model's key resolves to nothing, the position is used too.
    const auto *heroModel = Mem_WordTo<AI_tdst_Model>(g_sharedRefs.Value(kSharedHeroModel));
    *out = heroModel && AI_EvalFunc_AIModelIs_C(target, heroModel) ? S::ReferencePos(Self()) : VectorOps::PositionOf(target);
}

void Camera_fn_GetActorReference(OBJ_tdst_GameObject *camera, MATH_tdst_Vector *out) {
    S::Procedure scope(camera);
    g_sharedRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_sharedRefs.Object(kSharedHero);
    *out = {0.0f, 0.0f, 0.0f};
    if (!hero) return;
    if (S::mi_UseStoredReference(Self()))
        Vantor_fn_GetReferencePoint(hero, out);
    else
        *out = VectorOps::PositionOf(hero);
}

// Falls linearly from the top value at the range's minimum to the bottom value near its maximum.
// With minimum 0, maximum 4.2, top 1 and bottom 0.5, an actor 10 away gives d = 2, halfway through
// the range of 4, so 0.75. Distances outside the range are not clamped and run past the two
// values.
void Camera_fn_GetCombatBlend(OBJ_tdst_GameObject *camera, float *out, const MATH_tdst_Vector *point) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector actor = VectorOps::PositionOf(AIModel_ResolveRef(S::FollowedActor(self)));
    const bool toCamera = point->x == 0.0f && point->y == 0.0f && point->z == 0.0f;
    const float d = HorizontalLength(actor, toCamera ? VectorOps::PositionOf(camera) : *point) - kCameraDistance;
    const float bottom = S::mf_CombatBlendBottom(self), low = S::CombatTrajMin(self);
    const float range = S::CombatTrajMax(self) - low - kTopMargin;
    if (range == 0.0f) {
        AIModel_Trace("Camera_fn_GetCombatBlend : empty combat range, the bottom blend is used");
        *out = bottom;
        return;
    }
    *out = bottom + (S::mf_CombatBlendTop(self) - bottom) * (1.0f - (d - low) / range);
}

void Camera_fn_ClampDistanceShift(OBJ_tdst_GameObject *camera, int32_t *out, float minimum, float maximum) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    float &shift = S::DistanceShift(self);
    // The maximum holds at every call, while the minimum applies only on zone entry or with a
    // placement pending, the cases that report 1.
    shift = std::min(shift, maximum);
    *out = 0;
    if (!S::ZoneEntry(self) && !S::PlacePending(self)) return;
    // When the minimum is above the maximum the raise is dropped: with 6 and 5, a shift of 1 stays
    // at 1 instead of breaking the upper limit.
    if (const float raised = std::max(shift, minimum); raised <= maximum) shift = raised;
    *out = 1;
}

void Camera_fn_GetZoneVector(OBJ_tdst_GameObject *camera, MATH_tdst_Vector *out) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *zone = AIModel_ResolveRef(S::ActiveZone(self));
    *out = S::mv_DefaultZoneVector(self);
    if (!AI_InstanceOf(zone) || !AIModel_ResolveRef(S::FollowedActor(self))) return;
    MATH_tdst_Vector v{};
    CamZone_fn_GetVector0(zone, &v);
    // A zero vector counts as none given by the zone, so the camera's default stays.
    if (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f) *out = v;
}

void Camera_fn_IsTarget(OBJ_tdst_GameObject *camera, int32_t *out, uint32_t object) {
    S::Procedure scope(camera);
    OBJ_tdst_GameObject *wanted = AIModel_ResolveRef(object);
    *out = 0;
    // Resolved objects are compared, not reference words. The null check on wanted keeps a slot
    // that resolves to nothing from matching an object that does not resolve either.
    for (int32_t i = 0; wanted && i < 8 && !*out; ++i) *out = AIModel_ResolveRef(S::Targets(Self(), i)) == wanted;
}

void fn_StoreInitialPosition(OBJ_tdst_GameObject *camera, float startProgress) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    // A zone change during a glide moves its start to the present position and sight, while
    // progress and speed carry on, because the return below skips setting them.
    const bool copy = S::ZoneChanged(self) || S::TransitionActive(self) == 0;
    if (copy) {
        S::mv_TransitionStart(self) = VectorOps::PositionOf(camera);
        S::mv_TransitionStartSight(self) = S::Sight(self);
    }
    if (S::TransitionActive(self)) return;
    S::TransitionActive(self) = 1;
    S::mf_TransitionT(self) = startProgress;
    float scale = 0.0f;
    fnf_GetTimeScale(camera, &scale);
    // The first speed is the start progress scaled by the frame's time, so a glide started at 0
    // begins at rest.
    S::mf_TransitionSpeed(self) = scale * startProgress;
}

void Camera_fn_StepTransition(OBJ_tdst_GameObject *camera, int32_t *done) {
    CameraModel_StepTransitionAbout(camera, nullptr, done);
}

void CameraModel_StepTransitionAbout(OBJ_tdst_GameObject *camera, const MATH_tdst_Vector *pivot, int32_t *done) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector &target = S::TargetPos(self);
    // A glide whose start already lies on the target has nothing to blend, so it skips the step
    // and goes on to the reset and the final placing below.
    const bool moving = Differs(S::mv_TransitionStart(self), target, 0.0001f);
    if (S::TransitionActive(self) && moving) {
        AI_tdst_Instance *zone = ActiveZoneVars();
        const float speed = zone ? Z::mf_Acceleration(zone) : kDefaultAcceleration;
        float dt = 0.0f;
        fnf_GetTimeScale(camera, &dt);
        // Speed grows before progress: with acceleration 5 and a step of 0.02, from rest, progress
        // is 0.002 after one call and 0.006 after two.
        S::mf_TransitionSpeed(self) += speed * dt;
        S::mf_TransitionT(self) += dt * S::mf_TransitionSpeed(self);
        S::SightBlend(self) = S::mf_TransitionT(self);
        MATH_tdst_Vector at;
        if (pivot)
            at = SwingBlend(S::mv_TransitionStart(self), target, *pivot, S::mf_TransitionT(self));
        else
            AI_EvalFunc_MATHVecBlend_C(&S::mv_TransitionStart(self), &target, S::mf_TransitionT(self), &at);
        AI_EvalFunc_OBJPosSet_C(camera, &at);
        // A progress of exactly 1 still counts as under way. Past 1 the position just set
        // overshoots, and the code below corrects it.
        if (S::mf_TransitionT(self) <= 1.0f) {
            *done = 0;
            return;
        }
    }
    if (S::mf_TransitionT(self) > 1.0f || !moving) fn_ResetCameraModel(camera);
    // The call that snaps the camera onto the target still reports 0; done becomes 1 only when a
    // call finds the camera already there.
    if (Differs(VectorOps::PositionOf(camera), target, 0.000001f)) {
        S::SightBlend(self) = 1.0f;
        AI_EvalFunc_OBJPosSet_C(camera, &target);
        *done = 0;
        return;
    }
    *done = 1;
}

// The object, its collision zone offset and the CameraPos slot have to move together. The ray
// cache is dropped because its results were taken before the move.
void fn_SetPositionAndUpdate(OBJ_tdst_GameObject *camera, const MATH_tdst_Vector *position) {
    S::Procedure scope(camera);
    AI_EvalFunc_OBJPosSet_C(camera, position);
    AI_EvalFunc_COLZoneOffsetSet_C(camera, position);
    S::CameraPos(Self()) = *position;
    Camera_fn_ResetRayCache(camera);
}

void fn_SetCameraTimeScale(OBJ_tdst_GameObject *camera, float factor, int32_t keepBlend) {
    S::Procedure scope(camera);
    g_sharedRefs.Refresh();
    const float current = AI_EvalFunc_TIMEFactorGet_C();
    // Asking again for the factor already in force does nothing, so the combat manager and the
    // hero are told only on a change.
    if (current == factor) return;
    OBJ_tdst_GameObject *combat = g_sharedRefs.Object(kSharedCombatManager);
    if (factor < 1.0f) {
        if (combat) CombatManager_fn_SetOwner(combat, camera, 1);
    } else if (factor == 1.0f && current < 1.0f) {
        if (combat) CombatManager_fn_SetOwner(combat, camera, 0);
        if (OBJ_tdst_GameObject *hero = g_sharedRefs.Object(kSharedHero)) Vantor_fn_ResetBlendState(hero, keepBlend);
        return;
    }
    AI_EvalFunc_TIMEFactorSet_C(factor);
}

void fnf_GetTimeScale(OBJ_tdst_GameObject *camera, float *out) {
    S::Procedure scope(camera);
    // The frame's time already contains the time factor, and dividing by it restores the unslowed
    // step: 0.005 at a factor of 0.25 gives 0.02.
    const float factor = AI_EvalFunc_TIMEFactorGet_C();
    if (factor == 0.0f) {
        // Frozen time: no camera time passes.
        AIModel_Trace("Camera : fnf_GetTimeScale, time factor 0");
        *out = 0.0f;
        return;
    }
    *out = AI_EvalFunc_TIMEGetDt_C() / factor;
}

void Camera_fn_UpdateFov(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    g_sharedRefs.Refresh();
    OBJ_tdst_GameObject *zone = AIModel_ResolveRef(S::ActiveZone(Self()));
    if (!zone) return;
    const float current = AI_EvalFunc_VIEWFovGet_C(0);
    float target = 0.0f;
    if (SharedTrack2Runs(kSharedCombatTrack))
        CamZone_fn_GetCombatFov(zone, &target);
    else
        fnf_GetCameraParamA(zone, &target);
    // The last step below lands exactly on the target, so this equality is met and the zoom stops.
    if (current == target) return;
    float speed = 0.0f, scale = 0.0f;
    CamZone_fn_GetFovSpeed(zone, &speed);
    fnf_GetTimeScale(camera, &scale);
    const float step = speed * scale;
    // Each direction stops at the target: from 1.4 toward 1.1 with a step of 0.2, the values are
    // 1.2 and then 1.1, not 1.0.
    const float value = current > target ? std::min(std::max(current - step, target), 999999.0f)
                                         : std::max(std::min(current + step, target), 0.0f);
    AI_EvalFunc_VIEWFovSet_C(0, value);
}

void Camera_fn_ZonesShareSettings(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    AI_tdst_Instance *a = ActiveZoneVars();
    AI_tdst_Instance *b = AI_InstanceOf(AIModel_ResolveRef(S::PreviousZone(Self())));
    *out = 0;
    if (!a || !b) return;
    auto sw = [](float word) { return AIModel_FloatSwitch(word); };
    if (Z::mf_RangeTop(a) != Z::mf_RangeTop(b) || Z::mf_RangeBottom(a) != Z::mf_RangeBottom(b) ||
        Z::mf_ZShiftExponent(a) != Z::mf_ZShiftExponent(b) || Z::mf_ZShiftLinear(a) != Z::mf_ZShiftLinear(b))
        return;
    if (sw(Z::UseZoneDirection(a)) != sw(Z::UseZoneDirection(b)) ||
        sw(Z::KeepZoneDirection(a)) != sw(Z::KeepZoneDirection(b)) ||
        sw(Z::HeightOnly(a)) != sw(Z::HeightOnly(b)))
        return;
    // The yaw matters only when the direction comes from the zone and is not limited to height.
    // Both switches already match between the zones, so testing those of a is enough.
    if (sw(Z::UseZoneDirection(a)) != 0 && sw(Z::HeightOnly(a)) == 0 && Z::mf_FixedYaw(a) != Z::mf_FixedYaw(b))
        return;
    *out = 1;
}
