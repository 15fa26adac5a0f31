// The sphere-zone test of a cob; see COLspherecob.h.
#include "engine/collision/COLspherecob.h"

#include <algorithm>
#include <cmath>

#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/DYNspeed.h"
#include "engine/collision/GEOcontact.h"
#include "engine/frame_time.h"
#include "engine/script_links.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

constexpr uint8_t kZoneThroughMarked = 0x10, kZoneIgnoresMarkedCobs = 0x80;
constexpr uint8_t kCobIgnorable = 0x10, kCobNoCull = 0x04;
constexpr uint32_t kMaterialMarked = 0x200000;
constexpr float kSmall = 0.00001f;
// Below this radius the first main actor gets a sideways normal on edge contacts; see
// COL_SphereTriangleTest.
constexpr float kMainActorEdgeRadius = 0.4f;

// Speed and up of A; true when the test must be a moving one (a falling child).
bool PrepareSpeed(COL_tdst_Context *context) {
    OBJ_tdst_GameObject *a = context->pst_ZoneObject;
    DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(a);
    context->pv_Up = &MATH_gst_BaseVectorK;
    context->st_LocalSpeed = MATH_gst_ZeroVector;
    // The defaults set just above then stand: no speed and up (0, 0, 1), with a static test.
    if (!COL_DynActive(dyn)) return false;
    bool moving = false;
    MATH_tdst_Vector speed;
    AI_DYNSpeedVectorGet(dyn, &speed);
    const DYN_tdst_Forces *forces = (dyn->ul_DynFlags & DYN_C_HasForces) ? dyn->pst_Forces : nullptr;
    if (forces && !Vec3_IsNull(&forces->st_Gravity)) {
        // A child under gravity is tested with zero speed after its global matrix has been
        // refreshed. The true result forces the moving test, which WantsMovingTest could not find
        // from a zero speed.
        if (COL_IsChild(a)) {
            OBJ_HierarchyUpdateGlobal(a);
            speed = MATH_gst_ZeroVector;
            moving = true;
        }
        // With this flag up stays (0, 0, 1), even when a gravity vector is set.
        if (!(dyn->ul_DynFlags & DYN_C_NoGravity)) {
            Vec3_Neg(&context->st_UpStore, &forces->st_Gravity);
            Vec3_NormalizeIfNotNull(&context->st_UpStore);
            // pv_Up points into the context's own store, so it holds only as long as the context
            // lives and st_UpStore is not rewritten.
            context->pv_Up = &context->st_UpStore;
        }
    }
    // Without gravity the speed is A's own with up (0, 0, 1), not a previous test's.
    Matrix_TransformVectorNoScale(&context->st_LocalSpeed, &context->st_InvCobMatrix, &speed);
    return moving;
}

bool WantsMovingTest(const COL_tdst_Context *context, bool forced) {
    OBJ_tdst_GameObject *a = context->pst_ZoneObject;
    const DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(a);
    if (!COL_DynActive(dyn) || forced) return forced;
    float dt = TIM_gf_FrameDelta;
    // For a body that ignores the time factor the step is divided by it: 0.01 at factor 0.5 counts
    // as 0.02. A factor of zero leaves the step alone, which avoids dividing by zero.
    if ((dyn->ul_DynFlags & DYN_C_IgnoreTimeFactor) && TIM_gf_ScriptTimeFactor != 0.0f) dt /= TIM_gf_ScriptTimeFactor;
    // A sphere that travels further than its radius in one step can pass a face without touching
    // it at either end. Radius 0.5 at speed 40 and a step of 0.02 covers 0.8, so it needs the
    // sweep.
    if (Vec3_Length(&context->st_LocalSpeed) * dt > context->f_Radius) return true;
    const MATH_tdst_Matrix *copy = context->pst_OldMatrix;
    // Catches a change of position that the speed does not show, by comparing with the old matrix.
    // Without an old matrix this test is left out.
    return copy && Vec3_Distance(&a->pst_Matrices[0].T, &copy->T) > context->f_Radius;
}

void WalkTriangles(COL_tdst_Context *context, bool moving) {
    // The query box must enclose the whole path in a moving test, so it is built from the sweep
    // sphere. Built from the present sphere it would cull triangles that were crossed on the way.
    const MATH_tdst_Vector &centre = moving ? context->st_SweepCenter : context->st_Center;
    const float radius = moving ? context->f_SweepRadius : context->f_Radius;
    const MATH_tdst_Vector qMin{centre.x - radius, centre.y - radius, centre.z - radius};
    const MATH_tdst_Vector qMax{centre.x + radius, centre.y + radius, centre.z + radius};
    COL_WalkCobTriangles(context, [&](COL_tdst_Triangle *triangle, MATH_tdst_Vector *normal, int e, int t) {
        COL_SphereTriangleBounds(context, triangle, normal, e, t, &qMin, &qMax, moving);
    });
}

// The contact step and a report for a contact on a box, sphere or cylinder cob.
int HandPrimitive(COL_tdst_Context *context, const MATH_tdst_Vector &point, const MATH_tdst_Vector &normal,
                  uint32_t flags) {
    // These cobs have no elements or triangles. Clearing the pointers keeps those of an earlier
    // triangle walk out of this contact, and -1 stands for both numbers.
    context->pst_Element = nullptr;
    context->pst_Triangle = nullptr;
    MATH_tdst_Vector worldPoint, worldNormal, correction;
    if (COL_SphereTriangleContact(&point, &normal, &worldPoint, &worldNormal, &correction, &flags, -1, -1, context,
                                  nullptr))
        COL_AddReport(&worldPoint, &worldNormal, &correction, 0.0f, flags, -1, -1, context);
    // 1 means that a contact was found, even when the contact step turned it down and no report
    // was added.
    return 1;
}

// B's scale per axis; (1, 1, 1) without scale.
MATH_tdst_Vector CobScale(const COL_tdst_Context *context) {
    const MATH_tdst_Matrix *m = context->pst_CobMatrix;
    // Without the scale flag the scale fields are not read.
    if (!(m->lType & MATH_Ci_Scale)) return {1, 1, 1};
    return {m->Sx, m->Sy, m->Sz};
}

// For box, sphere and cylinder cobs only: the geometry pointer of a triangle cob is a
// COL_tdst_IndexedTriangles.
const COL_tdst_Shape *Shape(const COL_tdst_Context *context) {
    return static_cast<const COL_tdst_Shape *>(context->pst_Cob->p_Geometry);
}

} // namespace

void COL_ClearSmall(MATH_tdst_Vector *v) {
    for (float *f : {&v->x, &v->y, &v->z})
        if (std::fabs(*f) < kSmall) *f = 0.0f;
}

bool COL_TriangleMeetsBox(const COL_tdst_Context *context, const COL_tdst_Triangle *triangle,
                          const MATH_tdst_Vector *queryMin, const MATH_tdst_Vector *queryMax) {
    const auto *geometry = static_cast<const COL_tdst_IndexedTriangles *>(context->pst_Cob->p_Geometry);
    const uint16_t *index = triangle->auw_Index;
    // The indices are checked before any point is read.
    for (int k = 0; k < 3; ++k)
        if (index[k] >= geometry->ul_NbVertices) return false;
    const MATH_tdst_Vector &p0 = geometry->dst_Point[index[0]], &p1 = geometry->dst_Point[index[1]],
                           &p2 = geometry->dst_Point[index[2]];
    const float lo[3] = {std::min({p0.x, p1.x, p2.x}), std::min({p0.y, p1.y, p2.y}), std::min({p0.z, p1.z, p2.z})};
    const float hi[3] = {std::max({p0.x, p1.x, p2.x}), std::max({p0.y, p1.y, p2.y}), std::max({p0.z, p1.z, p2.z})};
    const float qLo[3] = {queryMin->x, queryMin->y, queryMin->z}, qHi[3] = {queryMax->x, queryMax->y, queryMax->z};
    // One axis on which the boxes lie apart is enough to rule the triangle out. Equal bounds pass,
    // so a flat triangle lying on the border of the query box is kept.
    for (int axis = 0; axis < 3; ++axis)
        if (hi[axis] < qLo[axis] || lo[axis] > qHi[axis]) return false;
    return true;
}

int COL_SkipElement(const COL_tdst_Material *material, const COL_tdst_Context *context) {
    const uint8_t zone = context->pst_Zone->uc_Flags;
    if (material && (material->ul_Flags & kMaterialMarked) && !(zone & kZoneThroughMarked)) return 1;
    return (zone & kZoneIgnoresMarkedCobs) && (context->pst_Cob->uc_Flags & kCobIgnorable) ? 1 : 0;
}

int COL_SphereCobTest(COL_tdst_Context *context) {
    COL_tdst_Cob *cob = context->pst_Cob;
    // The same cob rule as in COL_SkipElement, asked here because primitive cobs do not go through
    // the triangle walk that calls it.
    if ((context->pst_Zone->uc_Flags & kZoneIgnoresMarkedCobs) && (cob->uc_Flags & kCobIgnorable)) return 0;
    // Must run before the shape tests: the facing culls and the choice of a moving test read the
    // up vector and the local speed it fills in.
    const bool forced = PrepareSpeed(context);
    COL_ClearSmall(&context->st_LocalSpeed);
    switch (cob->uc_Type) {
    case COL_C_CobBox: COL_SphereCobBox(context); break;
    case COL_C_CobSphere: COL_SphereCobSphere(context); break;
    case COL_C_CobCylinder: COL_SphereCobCylinder(context); break;
    case COL_C_CobTriangles:
        // Cleared as soon as such a cob is tested, whether or not a triangle is touched.
        if ((cob->uc_Flags & kCobNoCull) && context->pst_ZoneSet)
            context->pst_ZoneSet->uw_PassFlags &= ~COL_C_PassStill;
        // Taken before the walk, so that rows from this number on are the ones this triangle test
        // adds.
        context->l_PairFirstReport = context->pst_World->l_NbReports;
        WalkTriangles(context, WantsMovingTest(context, forced));
        break;
    default: break;
    }
    return 0;
}

int COL_SphereTriangleBounds(COL_tdst_Context *context, COL_tdst_Triangle *triangle, MATH_tdst_Vector *faceNormal,
                             int element, int triangleNumber, const MATH_tdst_Vector *queryMin,
                             const MATH_tdst_Vector *queryMax, int moving) {
    // The pointer leads to the cob's stored normal, so the cleared values stay in the geometry. A
    // normal with all components below the limit becomes zero, and the triangle is dropped as
    // having no direction.
    COL_ClearSmall(faceNormal);
    if (Vec3_IsNull(faceNormal)) return 0;
    const MATH_tdst_Vector &N = *faceNormal;
    OBJ_tdst_GameObject *a = context->pst_ZoneObject;
    // Facing culls need a body that moves by its dynamics and a cob without the no-cull flag;
    // otherwise both sides of a face can give contacts.
    if (COL_DynActive(AI_EvalFunc_DYNGet_C(a)) && !(context->pst_Cob->uc_Flags & kCobNoCull)) {
        // The cob's z axis points along world z, so x and y in its frame are horizontal.
        const bool upright = std::fabs(context->pst_CobMatrix->Kz - 1.0f) < 0.001f;
        const bool wallFace = std::fabs(Vec3_Dot(&N, context->pv_Up)) < context->f_GroundLimit;
        const MATH_tdst_Vector &v = context->st_LocalSpeed;
        // A child is judged by its local speed, not by how its centre moved. A child under gravity
        // has zero speed from PrepareSpeed, so no face is culled for it here.
        if (COL_IsChild(a) && !context->l_InIteration) {
            if ((!upright || !wallFace || N.x * v.x + N.y * v.y > 0.0f) && Vec3_Dot(&v, &N) > 0.0f) return 0;
        } else {
            MATH_tdst_Vector M;
            Vec3_Sub(&M, &context->st_Center, &context->st_OldCenter);
            const bool away = Vec3_Dot(&M, &N) > 0.0f;
            // On an upright wall face the horizontal movement must lead away as well. With N about
            // (0.995, 0, -0.1) and a fall of (-0.01, 0, -1) the full product is positive, yet the
            // body still presses into the wall, so the face is kept.
            if (upright && wallFace ? (M.x * N.x + M.y * N.y > 0.0f && away) : away) return 0;
        }
    }
    // Besides culling, this rejects point indices out of range, and COL_SphereTriangleTest reads
    // the points without a check of its own.
    if (!COL_TriangleMeetsBox(context, triangle, queryMin, queryMax)) return 0;
    // Here the triangle number goes before the element number, the reverse of this function's own
    // parameters.
    return COL_SphereTriangleTest(context, triangle, triangle->auw_Index, faceNormal, triangleNumber, element, moving);
}

// Tries the sweep first when moving, then the sphere at its present place if the sweep found
// nothing. Both ways end in the same contact step, with point and normal still in the cob's frame.
int COL_SphereTriangleTest(COL_tdst_Context *context, COL_tdst_Triangle *triangle, const uint16_t *points,
                           const MATH_tdst_Vector *faceNormal, int triangleNumber, int element, int moving) {
    const auto *geometry = static_cast<const COL_tdst_IndexedTriangles *>(context->pst_Cob->p_Geometry);
    const MATH_tdst_Vector *p0 = &geometry->dst_Point[points[0]], *p1 = &geometry->dst_Point[points[1]],
                           *p2 = &geometry->dst_Point[points[2]];
    const MATH_tdst_Vector &N = *faceNormal, &C = context->st_Center;
    const float r = context->f_Radius;
    const bool movingAway = Vec3_Dot(&context->st_MoveDir, &N) > 0.0f;
    uint32_t flags = 0;
    MATH_tdst_Vector point, normal = N;
    bool found = false;
    // An edge contact without the face bit is the one case where the face normal may be replaced
    // by the direction from the point to the centre.
    auto faceNormalApplies = [](uint32_t f) { return !(f & COL_C_ReportEdges) || (f & COL_C_ReportFace); };
    auto toCentre = [&](MATH_tdst_Vector *out) {
        Vec3_Sub(out, &C, &point);
        // The centre lies exactly on the contact point, which gives no direction, so the face
        // normal is used.
        if (Vec3_IsNull(out)) *out = N;
        else Vec3_Normalize(out, out);
    };
    if (moving) {
        MATH_tdst_Vector hit;
        uint32_t feature = 0;
        if (GEO_SweptSphereTriangleTest(&context->st_SweepCenter, context->f_SweepRadius, &C, r,
                                        &context->st_MoveDir, p0, p1, p2, &N, &hit, &feature)) {
            uint32_t now = 0;
            // The sweep only tells that the path meets the triangle. If the sphere touches it at
            // its present place too, that contact is preferred; otherwise the point of the sweep
            // is used and marked as swept.
            if (GEO_SphereTriangleContactPoint(&C, r, p0, p1, p2, &N, &point, &now)) {
                flags = now | COL_C_ReportSphere;
            } else {
                point = hit;
                flags = feature | COL_C_ReportSwept;
            }
            // While approaching, an edge contact keeps the face normal. Moving away, it pushes
            // from the edge towards the centre, and only if the centre is in front of the face.
            if (!faceNormalApplies(flags) && movingAway) {
                toCentre(&normal);
                if (!(Vec3_Dot(&normal, &N) > 0.0f)) return 0;
            }
            found = true;
        }
    }
    if (!found) {
        uint32_t now = 0;
        if (!GEO_SphereTriangleContactPoint(&C, r, p0, p1, p2, &N, &point, &now)) return 0;
        flags = now | COL_C_ReportSphere;
        // For the first main actor with a small radius, an edge contact pushes only sideways: N =
        // (0.6, 0, 0.8) becomes (1, 0, 0). A level face leaves nothing of the normal, so its edges
        // give no contact.
        if ((flags & COL_C_ReportEdges) && context->pst_ZoneObject == ENG_gst_ScriptLinks.ppst_MainActors[0] &&
            r < kMainActorEdgeRadius) {
            normal = {N.x, N.y, 0.0f};
            if (Vec3_IsNull(&normal)) return 0;
            Vec3_Normalize(&normal, &normal);
        } else if (!faceNormalApplies(flags) && !(moving && !movingAway)) {
            toCentre(&normal);
            MATH_tdst_Vector fromOld;
            Vec3_Sub(&fromOld, &context->st_OldCenter, &point);
            // The old centre must lie on the same side of the contact point as the present one;
            // otherwise the new direction would push the sphere on through the edge.
            if (!(Vec3_Dot(&normal, &fromOld) > 0.0f)) return 0;
        }
    }
    // Set before the contact step and the report, as both are handed the context.
    context->pst_Triangle = triangle;
    MATH_tdst_Vector worldPoint, worldNormal, correction;
    // The contact step can turn the contact down, and it may change the flags that go into the
    // report.
    if (!COL_SphereTriangleContact(&point, &normal, &worldPoint, &worldNormal, &correction, &flags, triangleNumber,
                                   element, context, faceNormal))
        return 0;
    COL_AddReport(&worldPoint, &worldNormal, &correction, 0.0f, flags, triangleNumber, element, context);
    return 1;
}

int COL_SphereCobSphere(COL_tdst_Context *context) {
    const auto *sphere = static_cast<const COL_tdst_SphereShape *>(Shape(context)->p_Data);
    const MATH_tdst_Vector s = CobScale(context);
    // The cob's frame leaves out its scale, so the shape's own sizes are scaled here before they
    // are compared with the zone's sphere.
    const MATH_tdst_Vector centre{sphere->st_Center.x * s.x, sphere->st_Center.y * s.y, sphere->st_Center.z * s.z};
    // The scaled shape is still treated as a sphere, so the largest factor is used: radius 1 with
    // scale (1, 2, 1) becomes 2 in all directions.
    const float radius = sphere->f_Radius * std::max({s.x, s.y, s.z});
    MATH_tdst_Vector normal, point;
    if (!GEO_SphereSphereContact(&context->st_Center, context->f_Radius, &centre, radius, &normal, &point)) return 0;
    // The flags are fixed for this shape, while the box and cylinder tests hand back a kind that
    // tells what was touched.
    return HandPrimitive(context, point, normal, COL_C_ReportSphereCob | COL_C_ReportSphere);
}

int COL_SphereCobBox(COL_tdst_Context *context) {
    const auto *box = static_cast<const COL_tdst_BoxShape *>(Shape(context)->p_Data);
    const MATH_tdst_Vector s = CobScale(context);
    const MATH_tdst_Vector lo{box->st_Min.x * s.x, box->st_Min.y * s.y, box->st_Min.z * s.z};
    const MATH_tdst_Vector hi{box->st_Max.x * s.x, box->st_Max.y * s.y, box->st_Max.z * s.z};
    MATH_tdst_Vector normal, point;
    uint32_t kind = 0;
    // The old centre and the move direction are passed along with the present sphere, so the test
    // can take the path into account.
    if (!GEO_MovingSphereAABBContact(&context->st_Center, context->f_Radius, &lo, &hi, &context->st_OldCenter,
                                     &context->st_MoveDir, &normal, &point, &kind))
        return 0;
    return HandPrimitive(context, point, normal, kind);
}

int COL_SphereCobCylinder(COL_tdst_Context *context) {
    const auto *cylinder = static_cast<const COL_tdst_CylinderShape *>(Shape(context)->p_Data);
    const MATH_tdst_Vector s = CobScale(context);
    const MATH_tdst_Vector centre{cylinder->st_Center.x * s.x, cylinder->st_Center.y * s.y,
                                  cylinder->st_Center.z * s.z};
    MATH_tdst_Vector normal, point;
    uint32_t kind = 0;
    // The cylinder stands along z: its radius takes the larger of the x and y factors, so that it
    // stays round, and its half height takes the z factor alone.
    if (!GEO_MovingSphereCylinderContact(&context->st_Center, context->f_Radius, &centre,
                                         cylinder->f_Radius * std::max(s.x, s.y), cylinder->f_HalfHeight * s.z,
                                         &context->st_OldCenter, &context->st_MoveDir, &normal, &point, &kind))
        return 0;
    return HandPrimitive(context, point, normal, kind);
}
