/*
 * Answers questions about the space around the hero with rays, sphere probes and contact reports,
 * and turns the answers into flags, directions and surface bytes. Three small helpers carry the
 * probes; the procedures build their start points from the caller's point and combine what the
 * helpers return. The two surface queries keep their result and its time in instance fields, so a
 * call inside the waiting period leaves the earlier answer standing. The contact procedures act on
 * reported objects of one model, while the plane procedures share a single crossing routine. The
 * procedures open an S::Procedure scope on the hero before they reach his fields through Self().
 */
#include "logic/hero/VantorProbes.h"

#include <cmath>

#include "ai/AIref32.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIropes.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/hero/VantorShared.h"
#include "logic/objects/IOBox.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

constexpr uint32_t kRayCaster = 0x330057fd;
constexpr uint32_t kBoxModel = 0xb6002471;
constexpr uint32_t kBumpedModel = 0x0800146e;
constexpr float kDownQueryPeriod = 3.0f;
constexpr float kBetweenQueryPeriod = 3.5f;
constexpr uint32_t kLastCastMaterial = 0xffff;

} // namespace

namespace Vantor {

// The world ray of the queries: cast by the ray caster past the hero.
OBJ_tdst_GameObject *WorldRayObject(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &origin,
                                    const MATH_tdst_Vector &reach) {
    // The cache lives across calls, so Refresh has to run before its objects are taken. Slot 0
    // casts the ray; because that is not the hero, his zone flags and he himself (slot 1) are
    // passed along separately.
    static RefCache<2> refs({{{'(', kRayCaster}, {'(', AIModel_C_Key_Hero}}});
    refs.Refresh();
    if (S::b_DebugDraw(Self())) AIModel_Trace("Vantor->probe : world ray");
    return AI_EvalFunc_COLRayCastEx_C(refs.Object(0), &origin, &reach, -1, 0, 0, 1, AI_EvalFunc_COLZoneFlagsGet_C(hero),
                                      refs.Object(1));
}

// The reach is an offset from the origin, not an end point, and its length is the caller's choice:
// 1 for the downward query, 1.2 in the search for a free direction.
bool WorldRayHits(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &origin, const MATH_tdst_Vector &reach) {
    return WorldRayObject(hero, origin, reach) != nullptr;
}

bool LocalRayHits(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &origin, const MATH_tdst_Vector &reach) {
    if (S::b_DebugDraw(Self())) AIModel_Trace("Vantor->probe : local ray");
    return AI_EvalFunc_COLRayCast_C(hero, &origin, &reach, -1, 0, 0, 1) != nullptr;
}

bool SphereFree(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &centre, float radius) {
    if (S::b_DebugDraw(Self())) AIModel_Trace("Vantor->probe : sphere");
    // The getter needs somewhere to write, so the array has the same size as the limit of 3 passed
    // to it. The entries are then dropped: a count of zero is the whole answer.
    AIModel_LocalArray found(3);
    return AI_EvalFunc_COLSphereObjectsGet_C(hero, found.Elements(), &centre, radius, -1, 0, 0, 2, 3) == 0;
}

} // namespace Vantor

namespace {

// The surface byte of the last cast's hit, or -1 without a hit.
int32_t SurfaceAlong(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &origin, const MATH_tdst_Vector &reach) {
    // The condition performs the cast, so the surface is read only after a hit and belongs to this
    // very ray.
    return WorldRayHits(hero, origin, reach) ? AI_EvalFunc_COLReportSurfaceByteGet_C(hero, kLastCastMaterial) : -1;
}

// Up to most other objects of the hero's reports that match the filter.
struct Touched {
    // The same limit sizes the array and bounds the getter, so count stays a valid bound for
    // Object().
    Touched(OBJ_tdst_GameObject *hero, int32_t most, int32_t filter) : objects(most) {
        count = AI_EvalFunc_COLReportObjectsGet_C(hero, objects.Elements(), most, filter);
    }
    // Entries are references, resolved on each call; the result may be null, and the loops below
    // test for it.
    OBJ_tdst_GameObject *Object(int32_t i) const { return AIModel_ResolveRef(objects.Elements()[i]); }
    AIModel_LocalArray objects;
    int32_t count = 0;
};

// The plane crossing of the line p0 + t (p1 - p0); false when parallel or,
// for a segment, outside it.
bool PlaneCrossing(MATH_tdst_Vector *out, const MATH_tdst_Vector &q, const MATH_tdst_Vector &n,
                   const MATH_tdst_Vector &p0, const MATH_tdst_Vector &p1, bool segment) {
    // Here q is a point of the plane and n its normal, which need not be a unit because its length
    // cancels in the division. With the plane at z = 2, n up, and a line from z = 0 to z = 8, den
    // is 8 and t is 2 / 8 = 0.25, which gives z = 2.
    MATH_tdst_Vector d, w;
    Vec3_Sub(&d, &p1, &p0);
    Vec3_Sub(&w, &q, &p0);
    const float den = Vec3_Dot(&n, &d);
    // Tested before the division. On a false return out is left unwritten, so the caller has to
    // fill it.
    if (AI_EvalFunc_MATHFloatIsZero_C(den)) return false;
    const float t = Vec3_Dot(&n, &w) / den;
    if (segment && (t < 0.0f || t > 1.0f)) return false;
    *out = {t * p1.x + (1.0f - t) * p0.x, t * p1.y + (1.0f - t) * p0.y, t * p1.z + (1.0f - t) * p0.z};
    return true;
}

} // namespace

void Vantor_fn_QueryDownward(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector *point, int32_t force) {
    S::Procedure scope(hero);
    // A skipped call keeps the stored surface as it was.
    if (!force && !AI_EvalFunc_TIMEElapsed_C(S::f_DownQueryTime(Self()), kDownQueryPeriod)) return;
    const MATH_tdst_Vector down{0.0f, 0.0f, -1.0f};
    S::i_GroundSurface(Self()) = SurfaceAlong(hero, *point, down);
    // Stamped after a miss and after a forced query too, so either one starts a new waiting
    // period.
    S::f_DownQueryTime(Self()) = AI_EvalFunc_TIMEGet_C();
}

void Vantor_fn_QueryBetween(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector *point, const MATH_tdst_Vector *reach,
                            int32_t force) {
    S::Procedure scope(hero);
    // This timer is separate from the downward one, so one query never delays the other.
    if (!force && !AI_EvalFunc_TIMEElapsed_C(S::f_BetweenQueryTime(Self()), kBetweenQueryPeriod)) return;
    S::i_BetweenSurface(Self()) = SurfaceAlong(hero, *point, *reach);
    S::f_BetweenQueryTime(Self()) = AI_EvalFunc_TIMEGet_C();
}

void Vantor_fn_FindFreeDirection(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, const MATH_tdst_Vector *point,
                                 MATH_tdst_Vector *direction, const MATH_tdst_Vector *up) {
    S::Procedure scope(hero);
    MATH_tdst_Vector side;
    // Taken while direction still has the caller's length: a horizontal unit direction puts the
    // rays 0.35 to either side, but after the scaling to 1.2 below it would be 0.42.
    AI_EvalFunc_MATHVecCross_C(direction, &C_Up, &side);
    Vec3_Scale(&side, 0.35f);
    // Together with the side offset these heights give the corners of an upright rectangle, 0.7
    // wide and 1.6 high for a unit up.
    const MATH_tdst_Vector high = Plus(*point, *up, 1.8f), low = Plus(*point, *up, 0.2f);
    const MATH_tdst_Vector starts[4] = {Plus(high, side), Plus(high, side, -1.0f), Plus(low, side),
                                        Plus(low, side, -1.0f)};
    // Captures by reference, so the second call tests the negated direction from the same four
    // starts.
    auto anyHit = [&] {
        for (const MATH_tdst_Vector &start : starts)
            if (WorldRayHits(hero, start, *direction)) return true;
        return false;
    };
    AI_EvalFunc_MATHVecSetNorm_C(direction, 1.2f);
    if (anyHit()) {
        // The flip happens in the caller's vector. If the opposite way is blocked too, the caller
        // gets it back negated and 1.2 long beside the zero result.
        Vec3_Scale(direction, -1.0f);
        if (anyHit()) {
            *out = {0.0f, 0.0f, 0.0f};
            return;
        }
    }
    // Removes the probe length of 1.2, so both out and the caller's vector end as units.
    AI_EvalFunc_MATHVecNormalize_C(direction, direction);
    *out = *direction;
}

void Vantor_fn_bHasHeadRoom(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *point) {
    S::Procedure scope(hero);
    // The sphere covers heights 0.2 to 1.0 above the point, and the ray continues from its centre
    // at 0.6 up to 1.8.
    const MATH_tdst_Vector centre{point->x, point->y, point->z + 0.6f}, reach{0.0f, 0.0f, 1.2f};
    *out = SphereFree(hero, centre, 0.4f) && !LocalRayHits(hero, centre, reach);
}

void Vantor_fn_bSidesFree(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *point,
                          const MATH_tdst_Vector *normal) {
    S::Procedure scope(hero);
    MATH_tdst_Vector side;
    // The sideways axis is the hero's own and is not derived from the normal, so the result
    // depends on how he is turned at the call.
    AI_EvalFunc_OBJAxisGetB_C(hero, &side);
    const MATH_tdst_Vector base = Plus(Plus(*point, *normal, 0.2f), {0.0f, 0.0f, 0.8f});
    MATH_tdst_Vector reach = *normal;
    // For a unit normal the rays start 0.2 in front of the point and end 0.4 behind it, so they
    // cross the surface the point lies on.
    Vec3_Scale(&reach, -0.6f);
    *out = !LocalRayHits(hero, Plus(base, side, 0.48f), reach) && !LocalRayHits(hero, Plus(base, side, -0.48f), reach);
}

void Vantor_fn_bSpaceAhead(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *point,
                           const MATH_tdst_Vector *direction) {
    // With a unit direction the sphere spans 0.3 to 0.9 ahead of the point. No height is added, so
    // the caller's point sets the level.
    S::Procedure scope(hero);
    *out = SphereFree(hero, Plus(*point, *direction, 0.6f), 0.3f);
}

void Vantor_fn_bPushTouchedBoxes(OBJ_tdst_GameObject *hero, int32_t *out, int32_t filter) {
    static RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'*', kBoxModel}}});
    S::Procedure scope(hero);
    refs.Refresh();
    *out = 0;
    const Touched touched(hero, 5, filter);
    const int32_t n = touched.count;
    // Two or more contacts push at once; a single one waits until the behaviour has run 2 s,
    // unless a push is forced. The count is taken before the model test, so one box and one other
    // object also skip the wait.
    const bool push = n > 1 || (n > 0 && (S::b_PushForced(Self()) ||
                                          AI_EvalFunc_TIMEElapsed_C(S::f_BehaviourStartTime(Self()), 2.0f)));
    if (!push) return;
    const auto *boxModel = Mem_WordTo<AI_tdst_Model>(refs.Value(0));
    MATH_tdst_Vector position;
    AI_EvalFunc_OBJPosGet_C(hero, &position);
    for (int32_t i = 0; i < n; ++i) {
        OBJ_tdst_GameObject *box = touched.Object(i);
        if (!box || !boxModel || !AI_EvalFunc_AIModelIs_C(box, boxModel)) continue;
        MATH_tdst_Vector d;
        AI_EvalFunc_OBJPosGet_C(box, &d);
        Vec3_Sub(&d, &d, &position);
        // Flattened before the length is set, so height takes no share of it: a box 3 ahead and 1
        // higher gets a push of 0.1 ahead and 0 up.
        d.z = 0.0f;
        AI_EvalFunc_MATHVecSetNorm_C(&d, 0.1f);
        IO_Box_fn_StartPush(box, &d);
        *out = 1;
    }
}

void Vantor_fn_bBumpTouchedActors(OBJ_tdst_GameObject *hero, int32_t *out, int32_t filter, int32_t needTwo) {
    static RefCache<2> refs({{{'*', kBumpedModel}, {'(', AIModel_C_Key_Hero}}});
    S::Procedure scope(hero);
    refs.Refresh();
    *out = 0;
    const Touched touched(hero, 10, filter);
    const int32_t n = touched.count;
    // With needTwo zero one contact is enough, otherwise at least two are needed. Objects of other
    // models count here as well, although they get no message.
    if (!((needTwo == 0 && n > 0) || n > 1)) return;
    const auto *bumpedModel = Mem_WordTo<AI_tdst_Model>(refs.Value(0));
    for (int32_t i = 0; i < n; ++i) {
        OBJ_tdst_GameObject *actor = touched.Object(i);
        if (!actor || !bumpedModel || !AI_EvalFunc_AIModelIs_C(actor, bumpedModel)) continue;
        // Built anew and zeroed for each receiver, so fields not set below go out as 0.
        AI_tdst_Message message{};
        message.st_Sender.ul_Word = refs.Value(1);
        message.i_Id = 1;
        message.i_Int1 = 788;
        message.f_Float1 = 1000.0f;
        AI_EvalFunc_MSGSend_C(actor, &message);
        *out = 1;
    }
}

void Vantor_fn_SegmentPlaneIntersect(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, const MATH_tdst_Vector *q,
                                     const MATH_tdst_Vector *n, const MATH_tdst_Vector *p0, const MATH_tdst_Vector *p1) {
    S::Procedure scope(hero);
    // A miss is reported as C_NoPositionVector, which callers must compare against before using
    // the point. Both ends of the segment count as hits.
    if (!PlaneCrossing(out, *q, *n, *p0, *p1, true)) *out = C_NoPositionVector;
}

void Vantor_fn_LinePlaneIntersect(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, const MATH_tdst_Vector *q,
                                  const MATH_tdst_Vector *n, const MATH_tdst_Vector *p0, const MATH_tdst_Vector *p1) {
    S::Procedure scope(hero);
    // Takes crossings beyond the two points: a line from z = 0 to z = 1 meets the plane z = 2 at t
    // = 2, which the segment version refuses.
    if (!PlaneCrossing(out, *q, *n, *p0, *p1, false)) *out = C_NoPositionVector;
}

void Vantor_fn_LineOriginPlaneIntersect(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, const MATH_tdst_Vector *p,
                                        const MATH_tdst_Vector *n, const MATH_tdst_Vector *d) {
    S::Procedure scope(hero);
    // The plane passes through the world origin, and p slides along d until its dot product with n
    // is zero: p = {3, 0, 4} with n and d both {0, 0, 1} gives {3, 0, 0}. Equal vectors take 1 as
    // their product, which relies on n being a unit.
    const float den = AIModel_VecEqual(d, n) ? 1.0f : Vec3_Dot(n, d);
    // A direction lying in the plane can never reach it, so p comes back unchanged.
    if (den == 0.0f) {
        *out = *p;
        return;
    }
    *out = Plus(*p, *d, -Vec3_Dot(p, n) / den);
}

void Vantor_fn_GetSideDirection(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, MATH_tdst_Vector *a,
                                MATH_tdst_Vector *b) {
    S::Procedure scope(hero);
    a->z = 0.0f;
    b->z = 0.0f;
    MATH_tdst_Vector d, axis = C_Up;
    Vec3_Sub(&d, b, a);
    // The segment's length drops out in the normalisation that follows; only its horizontal
    // heading counts.
    AI_EvalFunc_MATHVecRotate_C(&d, &axis, -1.570796f, out);
    AI_EvalFunc_MATHVecNormalize_C(out, out);
}

void Vantor_fn_GetNearestAxis(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, OBJ_tdst_GameObject *object,
                              MATH_tdst_Vector *direction) {
    S::Procedure scope(hero);
    AI_EvalFunc_MATHVecHorizNormalize_C(direction);
    MATH_tdst_Vector sight, side, up;
    AI_EvalFunc_OBJSightGet_C(object, &sight);
    AI_EvalFunc_OBJAxisGetB_C(object, &side);
    AI_EvalFunc_OBJAxisGetA_C(object, &up);
    // The angle is signed about the object's own axis, so the result follows the object's turn.
    // Each axis answers for a quarter turn around it: 0.5 rad picks the sight, 1.0 the negated
    // side, -1.0 the side and 3.0 the negated sight.
    const float angle = AI_EvalFunc_MATHVecAngle_C(direction, &sight, &up);
    if (std::fabs(angle) < 0.785398f)
        *out = sight;
    else if (angle > 0.785398f && angle < 2.356194f)
        Vec3_ScaledCopy(out, &side, -1.0f);
    else if (angle < -0.785398f && angle > -2.356194f)
        *out = side;
    else
        Vec3_ScaledCopy(out, &sight, -1.0f);
}

void Vantor_fn_bVecNear(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b,
                        float eps) {
    // Compares each component by itself, not the distance: with eps 0.1 a difference of 0.09 on
    // all three axes passes, though the points are about 0.156 apart.
    S::Procedure scope(hero);
    *out = std::fabs(a->x - b->x) <= eps && std::fabs(a->y - b->y) <= eps && std::fabs(a->z - b->z) <= eps;
}

void Vantor_fn_fGetCoefNormWithBoundary(OBJ_tdst_GameObject *hero, float *out, float coef, float low, float high) {
    S::Procedure scope(hero);
    *out = 0.0f;
    // A bad coefficient or reversed bounds are traced and leave 0, even when 0 lies outside the
    // bounds. Otherwise 0.25 between 10 and 50 gives 20.
    if (coef < 0.0f || coef > 1.0f)
        AIModel_Trace("Vantor->fn_fGetCoefNormWithBoundary : f_NormCoef is not normalised");
    else if (low > high)
        AIModel_Trace("Vantor->fn_fGetCoefNormWithBoundary : f_Min > f_Max");
    else
        *out = low + coef * (high - low);
}

void Vantor_fn_fGetTimeToTravelAtSpeed(OBJ_tdst_GameObject *hero, float *out, float distance, float speed) {
    S::Procedure scope(hero);
    *out = 0.0f;
    // Refused input yields 0, the same as a distance of zero, so only the trace tells them apart.
    // The lower limit on speed also keeps zero out of the division.
    if (distance < 0.0f)
        AIModel_Trace("Vantor->fn_fGetTimeToTravelAtSpeed : f_Distance is < 0");
    else if (speed < 0.001f)
        AIModel_Trace("Vantor->fn_fGetTimeToTravelAtSpeed : f_Speed is < 0.001");
    else
        *out = distance / speed;
}

void Vantor_fn_fGetRopeReachCoef(OBJ_tdst_GameObject *hero, float *out, OBJ_tdst_GameObject *rope) {
    S::Procedure scope(hero);
    const float length = AI_EvalFunc_MDFRopeLengthGet_C(rope);
    float limit = length < 3.0f ? 3.0f : length > 10.0f ? 10.0f : length;
    MATH_tdst_Vector a, b;
    AI_EvalFunc_OBJPosGet_C(hero, &a);
    AI_EvalFunc_OBJPosGet_C(rope, &b);
    const float d = Vec3_Distance(&a, &b);
    // The distance can only lower the limit. A rope of length 14 is held to 10; a hero 6 away then
    // gives 0.6, one 2 away 0.3, and one 12 away keeps 1.0.
    if (d <= limit) limit = d < 3.0f ? 3.0f : d;
    *out = limit / 10.0f;
}

void Vantor_fn_RideSupport(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *support) {
    S::Procedure scope(hero);
    if (support && AI_EvalFunc_OBJFlagsTest_C(support, 1) && !AI_EvalFunc_OBJFlagsTest_C(support, 0x10)) {
        AI_EvalFunc_OBJHierarchyAttach_C(hero, support);
        return;
    }
    // A null support also ends here. Whatever father the hero has is dropped, not just an earlier
    // support.
    if (AI_EvalFunc_OBJFatherGet_C(hero)) AI_EvalFunc_OBJHierarchyDetach_C(hero);
}

void Vantor_fn_SnapHeightToHalfUnits(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    OBJ_tdst_GameObject *linked = AIModel_ResolveRef(S::o_LinkedObject(Self()));
    if (!linked) return;
    MATH_tdst_Vector position, origin, relative, local, back;
    AI_EvalFunc_OBJPosGet_C(hero, &position);
    AI_EvalFunc_OBJPosGet_C(linked, &origin);
    // The conversions work on vectors, not points, so the object's position is taken off first and
    // added back at the end.
    Vec3_Sub(&relative, &position, &origin);
    AI_EvalFunc_MATHVecToLocal_C(linked, &relative, &local);
    // Rounding happens in the linked object's frame, so the steps of 0.5 follow its axis even when
    // it is tilted; the other two local coordinates stay as they are.
    local.z = AI_EvalFunc_MATHRoundTo_C(local.z, 0.5f);
    AI_EvalFunc_MATHVecTransform_C(linked, &local, &back);
    Vec3_Add(&position, &origin, &back);
    AI_EvalFunc_OBJPosSet_C(hero, &position);
}

void Vantor_fn_RandomHop(OBJ_tdst_GameObject *hero, float verticalSpeed, float length) {
    S::Procedure scope(hero);
    const MATH_tdst_Vector flat{length, 0.0f, 0.0f};
    MATH_tdst_Vector axis = C_Up, speed;
    AI_EvalFunc_MATHVecRotate_C(&flat, &axis, AI_EvalFunc_MATHRandFloat_C(0.0f, 6.283185f), &speed);
    // Set after the turn, so the random heading changes only the horizontal part and the caller's
    // vertical speed goes through exactly.
    speed.z = verticalSpeed;
    AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
}
