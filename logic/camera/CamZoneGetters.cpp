// The zone procedures the camera's tracks read a zone through: plain
// getters, the relation and link lookups, the target and reference points,
// clamping and axis locks, and the offset and blend interpolated over the
// zone's range of the camera's distance shift.
#include <cmath>

#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "ScriptedPathLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace {
using C = SlotsCamera;

enum { kCamZoneGettersCamera };
// Only the offset and blend procedures at the end need the camera, and both refresh this cache
// before reading it.
RefCache<1> g_camZoneGettersRefs(std::array<AIModel_tdst_Key, 1>{{{'(', Camera_C_ObjectKey}}});

constexpr float kTopMargin = 0.2f;
constexpr float kCameraDistance = 8.0f;
// Given by CamZone_fn_GetTargetPosition when it finds no point. It is an ordinary position, so a
// caller cannot tell it from a real one.
constexpr MATH_tdst_Vector kNoPoint{1.0f, 1.0f, 1.0f};

// Compares the resolved objects, not the reference words, so two different codes for one object
// match. A reference that resolves to nothing matches nothing, not even another such reference;
// unused link slots therefore give no false hits.
bool CamZoneGettersSame(uint32_t a, uint32_t b) {
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(a);
    return object && object == AIModel_ResolveRef(b);
}

// The test relies on types 2, 3 and 4 being consecutive; a new type placed between or beside them
// needs a decision here.
bool HasReferenceType(int32_t type) { return type >= CamZone_C_TypeReference && type <= CamZone_C_TypeFreecam; }

} // namespace

// The pattern of the plain getters: the scope makes the zone current, then Self() yields its
// block. Self() must therefore not be called before the scope exists.
void fnf_GetCameraParamA(OBJ_tdst_GameObject *zone, float *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mf_Fov(Self());
}

void fni_GetCameraParamB(OBJ_tdst_GameObject *zone, int32_t *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mi_ZoneType(Self());
}

void CamZone_fn_GetCombatFov(OBJ_tdst_GameObject *zone, float *out) {
    SlotsCamZone::Procedure scope(zone);
    // The combat value needs both the flag and a value above 0. With the flag set but a combat
    // field of view of 0, the zone's normal one is given.
    const bool own = SlotsCamZone::mi_HasCombatParams(Self()) && SlotsCamZone::mf_CombatFov(Self()) > 0.0f;
    *out = own ? SlotsCamZone::mf_CombatFov(Self()) : SlotsCamZone::mf_Fov(Self());
}

void CamZone_fn_GetActor(OBJ_tdst_GameObject *zone, uint32_t *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mo_Actor(Self());
}

void CamZone_fn_GetVolumeKind(OBJ_tdst_GameObject *object, int32_t *out) {
    // A plain context scope instead of the zone's own Procedure, because the object may be of any
    // model.
    ContextScope scope(object);
    const AI_tdst_Instance *self = Self();
    const AI_tdst_VarsDesc *desc = self && self->pst_Model ? self->pst_Model->pst_VarsDesc : nullptr;
    // The block must be long enough to hold the word: word 7 takes bytes 28 to 31, so a block of
    // 28 bytes gives 0 and one of 32 bytes is read.
    constexpr uint32_t word = CamZoneLayout::mi_VolumeKind;
    *out = desc && self->pc_VarsBuffer && desc->ul_Size >= 4 * (word + 1)
               ? reinterpret_cast<const int32_t *>(self->pc_VarsBuffer)[word]
               : 0;
}

void CamZone_fn_GetBlendTime(OBJ_tdst_GameObject *zone, float *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mf_BlendTime(Self());
}

void CamZone_fn_GetLookAtOffset(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mv_LookAtOffset(Self());
}

void CamZone_fn_GetPriority(OBJ_tdst_GameObject *zone, int32_t *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mi_Priority(Self());
}

void CamZone_fn_GetMinStayTime(OBJ_tdst_GameObject *zone, float *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mf_MinStayTime(Self());
}

void CamZone_fn_GetFovSpeed(OBJ_tdst_GameObject *zone, float *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mf_FovSpeed(Self());
}

void CamZone_fn_GetAcceleration(OBJ_tdst_GameObject *zone, float *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mf_Acceleration(Self());
}

void CamZone_fn_GetZShiftLinear(OBJ_tdst_GameObject *zone, float *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mf_ZShiftLinear(Self());
}

void CamZone_fn_GetZShiftExponent(OBJ_tdst_GameObject *zone, float *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mf_ZShiftExponent(Self());
}

void CamZone_fn_GetVector0(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mv_ZoneVector(Self());
}

void CamZone_fn_GetZoneUsedAs(OBJ_tdst_GameObject *zone, int32_t *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mi_ZoneUsedAs(Self());
}

void CamZone_fn_GetSpeed(OBJ_tdst_GameObject *zone, float *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mf_Speed(Self());
}

void CamZone_fn_GetEntryMaxSpeeds(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mv_EntryMaxSpeeds(Self());
}

void CamZone_fn_GetMaxSpeeds(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out) {
    SlotsCamZone::Procedure scope(zone);
    // The fallback to mf_Speed needs all three axes to be exactly 0. A setting of (0, 5, 0) is
    // given as it stands, with its two zero axes.
    const MATH_tdst_Vector &v = SlotsCamZone::mv_MaxSpeeds(Self());
    const float speed = SlotsCamZone::mf_Speed(Self());
    *out = v.x == 0.0f && v.y == 0.0f && v.z == 0.0f ? MATH_tdst_Vector{speed, speed, speed} : v;
}

void CamZone_fn_GetSightSlerpRate(OBJ_tdst_GameObject *zone, float *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mf_SightSlerpRate(Self());
}

void CamZone_fn_GetFollowSpeeds(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mv_FollowSpeeds(Self());
}

void CamZone_fn_GetTurnRate(OBJ_tdst_GameObject *zone, float *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mf_TurnRate(Self());
}

void CamZone_fn_GetAccel(OBJ_tdst_GameObject *zone, float *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mf_Accel(Self());
}

void CamZone_fn_GetEntryAccel(OBJ_tdst_GameObject *zone, float *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mf_EntryAccel(Self());
}

void CamZone_fn_GetLookAtBlendTime(OBJ_tdst_GameObject *zone, float *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mf_LookAtBlendTime(Self());
}

// Gives mo_Reference, the same object whose axes serve the axis lock. CamZone_fn_GetTargetPosition
// looks at mo_Target first, so the two can speak of different objects.
void CamZone_fn_GetTarget(OBJ_tdst_GameObject *zone, uint32_t *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mo_Reference(Self());
}

void CamZone_fn_bLookAtActor(OBJ_tdst_GameObject *zone, int32_t *out) {
    // Any non-zero word is reduced to 1, so callers may compare the result with 1.
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mi_LookAtActor(Self()) != 0;
}

void ScriptedPath_fn_GetFinished(OBJ_tdst_GameObject *path, int32_t *out) {
    // This one goes through the scripted path's layout, so it must be given a path, not a zone.
    SlotsScriptedPath::Procedure scope(path);
    *out = SlotsScriptedPath::mi_Finished(Self());
}

void CamZone_fn_IsLinkedZone(OBJ_tdst_GameObject *zone, int32_t *out, uint32_t other) {
    SlotsCamZone::Procedure scope(zone);
    *out = 0;
    // The loop condition tests *out, so the search ends at the first match.
    for (int32_t i = 0; i < CamZone_C_LinkedZones && !*out; ++i) *out = CamZoneGettersSame(SlotsCamZone::ao_LinkedZones(Self(), i), other);
}

void CamZone_fn_GetRelationType(OBJ_tdst_GameObject *zone, int32_t *out, uint32_t other) {
    SlotsCamZone::Procedure scope(zone);
    *out = SlotsCamZone::mi_DefaultRelation(Self());
    // The first matching neighbour wins, so order matters if an object is listed twice. Its
    // relation replaces the default even when it is 0; the default stays only when no neighbour
    // matches.
    for (int32_t i = 0; i < CamZone_C_Neighbours; ++i) {
        if (!CamZoneGettersSame(SlotsCamZone::ao_Neighbours(Self(), i), other)) continue;
        *out = SlotsCamZone::ai_Relations(Self(), i);
        if (*out >= 4) AIModel_Trace("Unknown Relation Type");
        return;
    }
}

// The target takes precedence over the reference for types 2 and 4. Type 3 uses the target only,
// and without one it gives (1, 1, 1) with no trace.
void CamZone_fn_GetTargetPosition(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out) {
    SlotsCamZone::Procedure scope(zone);
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(SlotsCamZone::mo_Target(Self()));
    const int32_t type = SlotsCamZone::mi_ZoneType(Self());
    *out = kNoPoint;
    if (type == CamZone_C_TypeReference || type == CamZone_C_TypeFreecam) {
        if (target) {
            const MATH_tdst_Vector p = VectorOps::PositionOf(target);
            // The look-at offset is added in world axes and only to the target; the reference's
            // position is given without it.
            Vec3_Add(out, &p, &SlotsCamZone::mv_LookAtOffset(Self()));
        } else if (OBJ_tdst_GameObject *reference = AIModel_ResolveRef(SlotsCamZone::mo_Reference(Self()))) {
            *out = VectorOps::PositionOf(reference);
        } else {
            AIModel_Trace("CamZone : fn_GetTargetPosition, the zone has neither target nor reference");
        }
    } else if (type == CamZone_C_TypeTarget && target) {
        *out = VectorOps::PositionOf(target);
    }
}

// The result starts as a copy of the point, so each early return gives the point unclamped. After
// that copy only out is used, which means out and point may be the same vector.
void CamZone_fn_ClampToZone(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out, const MATH_tdst_Vector *point) {
    SlotsCamZone::Procedure scope(zone);
    AI_tdst_Instance *self = Self();
    *out = *point;
    const int32_t type = SlotsCamZone::mi_ZoneType(self);
    if (!HasReferenceType(type)) return;
    // Only a trace: the clamp works from the box, not the reference, so it still goes ahead.
    if (type == CamZone_C_TypeReference && SlotsCamZone::mo_Reference(self) == 0)
        AIModel_Trace("CamZone : fn_ClampToZone, no reference associated with the zone");
    if (!SlotsCamZone::mi_ClampToBox(self)) return;
    const MATH_tdst_Vector &lo = SlotsCamZone::mv_BoxMin(self), &hi = SlotsCamZone::mv_BoxMax(self), &m = SlotsCamZone::mv_ClampMargin(self);
    // A positive margin widens the box. With bounds 8 and 13 and a margin of 1, x = 20 becomes 14
    // and x = 3 becomes 7. The upper bound is applied last, so it wins if a negative margin makes
    // the bounds cross.
    out->x = std::fmin(std::fmax(out->x, lo.x - m.x), hi.x + m.x);
    out->y = std::fmin(std::fmax(out->y, lo.y - m.y), hi.y + m.y);
    out->z = std::fmin(std::fmax(out->z, lo.z - m.z), hi.z + m.z);
}

// Mixing the axes in the reference's local frame is what lets the lock follow a turned reference.
// When the reference does not resolve, origin is left untouched, so it holds its local form only
// after a successful projection.
void CamZone_fn_ProjectOnAxes(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out, uint32_t reference,
                              const MATH_tdst_Vector *point, MATH_tdst_Vector *origin, int32_t kind) {
    SlotsCamZone::Procedure scope(zone);
    OBJ_tdst_GameObject *axes = AIModel_ResolveRef(reference);
    if (!axes) {
        // Without axes to lock to, the point stays where it is.
        AIModel_Trace("No reference associated with the zone");
        *out = *point;
        return;
    }
    MATH_tdst_Vector localPoint, localOrigin;
    // Both vectors go through the same conversion, so their components can be exchanged axis by
    // axis.
    AI_EvalFunc_MATHVecToLocal_C(axes, point, &localPoint);
    AI_EvalFunc_MATHVecToLocal_C(axes, origin, &localOrigin);
    *origin = localOrigin;
    // Which axes come from origin, by kind: x, y, z.
    static constexpr bool kFromOrigin[7][3] = {{true, true, true},  {false, true, true}, {true, false, true},
                                               {true, true, false}, {false, false, true}, {true, false, false},
                                               {false, true, false}};
    // A kind outside 0 to 6 picks no axis from origin, so the point goes to local axes and back
    // without being locked.
    const bool *pick = kind >= 0 && kind < 7 ? kFromOrigin[kind] : nullptr;
    // For kind 3, a local origin of (1, 2, 3) and a local point of (7, 8, 9) give (1, 2, 9): x and
    // y are locked and z stays free.
    const MATH_tdst_Vector local{pick && pick[0] ? localOrigin.x : localPoint.x,
                                 pick && pick[1] ? localOrigin.y : localPoint.y,
                                 pick && pick[2] ? localOrigin.z : localPoint.z};
    AI_EvalFunc_MATHVecTransform_C(axes, &local, out);
}

// Locks the point to lines or planes through the reference's position. The two failures differ: a
// type outside 2 to 4 gives (0, 0, 0), while a reference that does not resolve gives the point
// unchanged.
void CamZone_fn_ConstrainPoint(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out, const MATH_tdst_Vector *point) {
    SlotsCamZone::Procedure scope(zone);
    AI_tdst_Instance *self = Self();
    *out = {0.0f, 0.0f, 0.0f};
    if (!HasReferenceType(SlotsCamZone::mi_ZoneType(self))) return;
    const uint32_t reference = SlotsCamZone::mo_Reference(self);
    OBJ_tdst_GameObject *axes = AIModel_ResolveRef(reference);
    // A local copy is needed because CamZone_fn_ProjectOnAxes overwrites origin. The zero vector
    // is only a filler, since without axes that procedure returns before reading it.
    MATH_tdst_Vector origin = axes ? VectorOps::PositionOf(axes) : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    CamZone_fn_ProjectOnAxes(zone, out, reference, point, &origin, SlotsCamZone::mi_AxisLock(self));
}

void CamZone_fn_GetReferencePosition(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out) {
    SlotsCamZone::Procedure scope(zone);
    *out = {0.0f, 0.0f, 0.0f};
    OBJ_tdst_GameObject *reference = AIModel_ResolveRef(SlotsCamZone::mo_Reference(Self()));
    // A missing reference gives (0, 0, 0) just as a wrong type does, without a trace.
    if (HasReferenceType(SlotsCamZone::mi_ZoneType(Self())) && reference) *out = VectorOps::PositionOf(reference);
}

// Below the range the bottom offset holds, above it the top offset, and between them the result
// moves linearly with the camera's distance shift.
void fnv_GetCameraOffset(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out) {
    SlotsCamZone::Procedure scope(zone);
    g_camZoneGettersRefs.Refresh();
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector &r = SlotsCamZone::mv_OffsetTop(self), &s = SlotsCamZone::mv_OffsetBottom(self);
    *out = s;
    // Offsets that agree within 0.00001 on each axis need no interpolation, so the camera and the
    // range are not read, and an empty range causes no trace.
    if (std::fabs(r.x - s.x) <= 0.00001f && std::fabs(r.y - s.y) <= 0.00001f && std::fabs(r.z - s.z) <= 0.00001f)
        return;
    AI_tdst_Instance *camera = AI_InstanceOf(g_camZoneGettersRefs.Object(kCamZoneGettersCamera));
    // Without a camera the shift counts as 0, and the range is then applied to that value as
    // usual.
    const float h = camera ? C::DistanceShift(camera) : 0.0f;
    const float top = SlotsCamZone::mf_RangeTop(self) - kTopMargin, bottom = SlotsCamZone::mf_RangeBottom(self);
    if (h > top) {
        *out = r;
        return;
    }
    if (h < bottom) return;
    // Past the two tests above, h lies between bottom and top, so this is true only when all three
    // are equal. It keeps the division below from dividing by 0.
    if (top == bottom) {
        AIModel_Trace("CamZone : fnv_GetCameraOffset, empty range, the bottom offset is used");
        return;
    }
    // k runs from 0 at the top to 1 at the bottom. With mf_RangeTop 5.2, top is 5; with bottom 1
    // and h = 2, k is 3 / 4 = 0.75, so offsets of 10 at the top and 2 at the bottom give 10 - 8 *
    // 0.75 = 4.
    const float k = (top - h) / (top - bottom);
    *out = {r.x - (r.x - s.x) * k, r.y - (r.y - s.y) * k, r.z - (r.z - s.z) * k};
}

void fnf_GetCameraBlend(OBJ_tdst_GameObject *zone, float *out, float distance, int32_t bFromCamera) {
    SlotsCamZone::Procedure scope(zone);
    g_camZoneGettersRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0.0f;
    if (SlotsCamZone::mi_ZoneType(self) != CamZone_C_TypeFreecam) return;
    // The comparison is exact, so a caller cannot pass a true distance of -1.0: it would be
    // replaced by the measured one.
    if (distance == -1.0f) {
        OBJ_tdst_GameObject *camera = g_camZoneGettersRefs.Object(kCamZoneGettersCamera);
        MATH_tdst_Vector from{0.0f, 0.0f, 0.0f}, to{0.0f, 0.0f, 0.0f};
        // Without a camera both points stay at 0, and the distance comes out as 0 - 8 = -8.
        if (camera) {
            Camera_fn_GetActorReference(camera, &from);
            to = bFromCamera ? VectorOps::PositionOf(camera) : C::TargetPos(AI_InstanceOf(camera));
        }
        // The z difference is dropped, so height does not count: only the horizontal distance is
        // measured.
        MATH_tdst_Vector d{to.x - from.x, to.y - from.y, 0.0f};
        // The measured distance is taken relative to 8: points 11 apart give 3. A distance passed
        // in by the caller is used as it is, without this subtraction.
        distance = Vec3_Length(&d) - kCameraDistance;
    }
    // The blend runs from mf_BlendTop at the range's bottom to mf_BlendBottom at its far end. With
    // a range of 1 to 5.2, range is 4; for blends of 10 (top) and 2 (bottom), distance 1 gives 10,
    // 3 gives 6 and 5 gives 2. Unlike the offset, the result is not held at the ends: distance 7
    // gives -2.
    const float bottom = SlotsCamZone::mf_BlendBottom(self), range = SlotsCamZone::mf_RangeTop(self) - SlotsCamZone::mf_RangeBottom(self) - kTopMargin;
    // Only a range of exactly 0 is caught here, to keep it out of the division; a negative one is
    // still used.
    if (range == 0.0f) {
        AIModel_Trace("CamZone : fnf_GetCameraBlend, empty range, the bottom blend is used");
        *out = bottom;
        return;
    }
    *out = bottom + (SlotsCamZone::mf_BlendTop(self) - bottom) * (1.0f - (distance - SlotsCamZone::mf_RangeBottom(self)) / range);
}

void CamZone_fn_GetRelationColour(OBJ_tdst_GameObject *zone, uint32_t *out, int32_t relation) {
    SlotsCamZone::Procedure scope(zone);
    // Entry 0 serves relations outside 1 to 3, so the index cannot leave the table.
    static constexpr uint32_t kColours[4] = {0xffffffffu, 0xff0000ffu, 0xff00ff00u, 0xffff0000u};
    *out = relation >= 1 && relation <= 3 ? kColours[relation] : kColours[0];
}

// The display draws debug lines, which this build has no channel for: no effect.
void CamZone_fn_DebugDisplay(OBJ_tdst_GameObject *) {}
