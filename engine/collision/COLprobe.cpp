// The ground-probe pass; see COLprobe.h.
#include "engine/collision/COLprobe.h"

#include <cmath>
#include <initializer_list>

#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIobject.h"
#include "engine/collision/COLpass.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLreportindex.h"
#include "engine/collision/DYNspeed.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

// Sets the start of the sweep back against the probe direction, so that a face the zone already
// touches, or overlaps by less than this, still lies ahead of it.
constexpr float kBehind = 0.075f;
// Compared with the move's component along the normal, so it is a length and not an angle. Flatter
// approaches are left to the edge and corner tests.
constexpr float kFaceParallel = -0.0001f;
constexpr uint32_t kEdgeOrVertex = 14;

float Component(const MATH_tdst_Vector &v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The two axes the face is projected on: all but the normal's largest.
void ProjectionAxes(const MATH_tdst_Vector &n, int *a, int *b) {
    // Dropping the axis the normal favours keeps the projected triangle as large as possible and
    // its determinant away from zero. Normal (0, 0, 1) gives x and y.
    const float x = std::fabs(n.x), y = std::fabs(n.y), z = std::fabs(n.z);
    if (x > y && x > z) {
        *a = 1, *b = 2;
    } else if (z >= y) {
        *a = 0, *b = 1;
    } else {
        *a = 0, *b = 2;
    }
}

bool InsideTriangle(const MATH_tdst_Vector &x, const MATH_tdst_Vector &p0, const MATH_tdst_Vector &p1,
                    const MATH_tdst_Vector &p2, const MATH_tdst_Vector &n) {
    int a, b;
    ProjectionAxes(n, &a, &b);
    const float e1a = Component(p1, a) - Component(p0, a), e1b = Component(p1, b) - Component(p0, b);
    const float e2a = Component(p2, a) - Component(p0, a), e2b = Component(p2, b) - Component(p0, b);
    const float wa = Component(x, a) - Component(p0, a), wb = Component(x, b) - Component(p0, b);
    // Solves x - p0 = s * e1 + t * e2 on the two axes. With p0 (0, 0), p1 (4, 0), p2 (0, 4) and x
    // (1, 2), det is 16, s is 0.25 and t is 0.5, so x is inside. The border counts as inside; a
    // triangle without projected area holds no point.
    const float det = e1a * e2b - e1b * e2a;
    if (det == 0.0f) return false;
    const float s = (wa * e2b - wb * e2a) / det, t = (e1a * wb - e1b * wa) / det;
    return s >= 0.0f && t >= 0.0f && s + t <= 1.0f;
}

uint32_t KindOf(float z, float limit) {
    // Both bounds belong to the upper kind: with a limit of 0.7, a z of 0.7 is ground, -0.7 is
    // still wall and -0.8 is ceiling.
    if (z >= limit) return COL_C_ReportGround;
    if (z >= -limit) return COL_C_ReportWall;
    return COL_C_ReportCeiling;
}

bool Probes(OBJ_tdst_GameObject *a) {
    if (!(a->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList) ||
        (a->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive) ||
        !(a->ul_ControlFlags & OBJ_C_ControlFlag_HasDetection))
        return false;
    const DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(a);
    // A true result guarantees dynamics, which COL_ProbePass and COL_ProbeApply then read without
    // a check.
    return dyn && (dyn->ul_DynFlags & DYN_C_GroundProbe);
}

} // namespace

void COL_ProbeMatrices(const MATH_tdst_Vector *direction, float length, const MATH_tdst_Matrix *matrix,
                       MATH_tdst_Matrix *start, MATH_tdst_Matrix *end) {
    *start = *matrix;
    *end = *matrix;
    // Both matrices keep the object's rotation and scale, so a zone's centre is shifted just as
    // the object is. At z 10 with direction (0, 0, -1) and length 2, the probe runs from z 10.075
    // to z 8.
    Vec3_AddScaled(&start->T, &matrix->T, direction, -kBehind);
    Vec3_AddScaled(&end->T, &matrix->T, direction, length);
    start->lType |= MATH_Ci_Translation;
    end->lType |= MATH_Ci_Translation;
}

void COL_ProbePass(WOR_tdst_World *world) {
    if (!world || !world->dst_Reports) return;
    COL_tdst_Context *context = &COL_gst_Context;
    context->pst_World = world;
    context->l_NbReports = world->l_NbReports;
    WOR_ForEachListed(&world->st_ZoneSetAList, [&](OBJ_tdst_GameObject *a) {
        // Rows from this index on are the object's own. COL_ProbeApply searches only those,
        // leaving the contacts of the frame's pass and of objects probed before it alone.
        const int first = world->l_NbReports;
        if (!Probes(a)) return;
        COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(a);
        if (COL_FirstCollidingSlot(zoneSet) < 0 || !COL_CollisionOf(a)->pst_Detection ||
            !COL_CollisionOf(a)->pst_Detection->ul_Count)
            return;
        zoneSet->uw_PassFlags = 0;
        if (a->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) OBJ_HierarchyUpdateGlobal(a);
        const DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(a);
        MATH_tdst_Matrix start, end;
        COL_ProbeMatrices(&dyn->st_ProbeDir, dyn->f_ProbeLength, &a->pst_Matrices[0], &start, &end);
        COL_ForEachCobOwner(a, [&](OBJ_tdst_GameObject *b) {
            COL_ContextSetPair(context, a, b);
            COL_ProbePair(context, &start, &end);
        });
        COL_ProbeApply(a, first, &start, &end, context);
    });
}

void COL_ProbePair(COL_tdst_Context *context, const MATH_tdst_Matrix *start, const MATH_tdst_Matrix *end) {
    // Only triangle cobs are probed.
    COL_ForEachZoneCob(context, [&] { COL_ProbePrepareZone(context, start, end); }, [&] {
        if (context->pst_Cob->uc_Type == COL_C_CobTriangles) COL_ProbeCob(context);
    });
}

void COL_ProbePrepareZone(COL_tdst_Context *context, const MATH_tdst_Matrix *start, const MATH_tdst_Matrix *end) {
    // The start matrix takes the place of the old one, so st_MoveDir becomes the probe's direction
    // in B's frame instead of the object's own motion.
    COL_PrepareZoneSweep(context, start, end);
}

void COL_ProbeCob(COL_tdst_Context *context) {
    const MATH_tdst_Vector &c = context->st_SweepCenter;
    const float r = context->f_SweepRadius;
    const MATH_tdst_Vector qMin{c.x - r, c.y - r, c.z - r}, qMax{c.x + r, c.y + r, c.z + r};
    context->l_PairFirstReport = context->pst_World->l_NbReports;
    COL_WalkCobTriangles(context, [&](COL_tdst_Triangle *triangle, MATH_tdst_Vector *normal, int e, int t) {
        COL_ProbeTriangleBounds(context, triangle, normal, e, t, &qMin, &qMax);
    });
}

int COL_ProbeTriangleBounds(COL_tdst_Context *context, COL_tdst_Triangle *triangle, MATH_tdst_Vector *faceNormal,
                            int element, int triangleNumber, const MATH_tdst_Vector *queryMin,
                            const MATH_tdst_Vector *queryMax) {
    COL_ClearSmall(faceNormal);
    // A degenerate face has no usable normal, and one that does not look against the probe cannot
    // stop it. The negated comparison also turns away a product that is not a number.
    if (Vec3_IsNull(faceNormal) || !(Vec3_Dot(faceNormal, &context->st_MoveDir) < 0.0f)) return 0;
    if (!COL_TriangleMeetsBox(context, triangle, queryMin, queryMax)) return 0;
    return COL_ProbeTriangle(context, triangle, faceNormal, element, triangleNumber);
}

int COL_ProbeTriangle(COL_tdst_Context *context, COL_tdst_Triangle *triangle, const MATH_tdst_Vector *faceNormal,
                      int element, int triangleNumber) {
    const auto *geometry = static_cast<const COL_tdst_IndexedTriangles *>(context->pst_Cob->p_Geometry);
    const uint16_t *index = triangle->auw_Index;
    float fraction = 0.0f;
    MATH_tdst_Vector point, normal;
    uint32_t flags = 0;
    if (!COL_SweptSphereTriangle(&context->st_OldCenter, &context->st_Center, context->f_Radius,
                                 &geometry->dst_Point[index[0]], &geometry->dst_Point[index[1]],
                                 &geometry->dst_Point[index[2]], faceNormal, &fraction, &point, &normal, &flags))
        return 0;
    // Added after the sweep test, because that test assigns the flags anew when it hits.
    flags |= COL_C_ReportSwept;
    context->pst_Triangle = triangle;
    MATH_tdst_Vector worldPoint, worldNormal;
    if (!COL_ProbeContactToWorld(context, &point, &normal, &worldPoint, &worldNormal, &flags)) return 0;
    COL_AddReport(&worldPoint, &worldNormal, &MATH_gst_ZeroVector, fraction, flags, triangleNumber, element, context);
    return 1;
}

int COL_ProbeContactToWorld(COL_tdst_Context *context, const MATH_tdst_Vector *point, const MATH_tdst_Vector *normal,
                            MATH_tdst_Vector *worldPoint, MATH_tdst_Vector *worldNormal, uint32_t *flags) {
    const COL_tdst_Element *element = context->pst_Element;
    if (element && (element->ul_MaterialId == 11 || element->ul_MaterialId == 12)) return 0;
    // The face passed this check already, but a contact on an edge brings its own normal, which
    // may not oppose the probe.
    if (!(Vec3_Dot(normal, &context->st_MoveDir) < 0.0f)) return 0;
    Matrix_TransformVectorNoScale(worldNormal, context->pst_CobMatrix, normal);
    Matrix_TransformVertexNoScale(worldPoint, context->pst_CobMatrix, point);
    *flags |= COL_C_ReportProbe | KindOf(worldNormal->z, context->f_GroundLimit);
    return 1;
}

void COL_ProbeApply(OBJ_tdst_GameObject *object, int firstReport, const MATH_tdst_Matrix *start,
                    const MATH_tdst_Matrix *end, COL_tdst_Context *context) {
    WOR_tdst_World *world = context->pst_World;
    const DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(object);
    // The wanted surface looks back along the probe: direction (0, 0, -1) gives 1 and asks for
    // ground, a level direction gives 0 and asks for a wall.
    const uint32_t wanted = KindOf(-dyn->st_ProbeDir.z, context->f_GroundLimit);
    int chosen = -1;
    for (int i = firstReport; i < world->l_NbReports; ++i) {
        const COL_tdst_Report &row = world->dst_Reports[i];
        if (!(row.ul_Flags & wanted) || (row.ul_Flags & COL_C_ReportMaterialMatch)) continue;
        if (chosen < 0 || row.f_Fraction < world->dst_Reports[chosen].f_Fraction) chosen = i;
    }
    if (chosen < 0) return;
    const float f = world->dst_Reports[chosen].f_Fraction;
    // At fraction zero, as with no suitable row, the object stays where it is and its rows stay in
    // the table.
    if (!(f > 0.0f)) return;
    // The object's rows shrink to the chosen one. Both counts are cut together so that the next
    // report follows it directly, and the report index is told afterwards.
    world->dst_Reports[firstReport] = world->dst_Reports[chosen];
    world->l_NbReports = context->l_NbReports = firstReport + 1;
    COL_ReportRowsRewritten(world, firstReport);
    MATH_tdst_Vector position, move;
    // The fraction counts from the set-back start, not from the object's position. From z 10.075
    // to 8, f 0.4 gives 9.245, a move of -0.755 for an object at 10.
    Vec3_Lerp(&position, &start->T, &end->T, f);
    Vec3_Sub(&move, &position, &object->pst_Matrices[0].T);
    object->pst_Matrices[0].T = position;
    OBJ_HierarchyComputeLocal(object);
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) OBJ_MoveExtraAndPose(object, &move, OBJ_C_MoveExtraAndPose);
}

int COL_SweptSphereFaceTest(const MATH_tdst_Vector *start, const MATH_tdst_Vector *move, float radius,
                            const MATH_tdst_Vector *p0, const MATH_tdst_Vector *p1, const MATH_tdst_Vector *p2,
                            const MATH_tdst_Vector *normal, float *fraction, MATH_tdst_Vector *point) {
    const float dn = Vec3_Dot(move, normal);
    if (dn > kFaceParallel) return 0;
    MATH_tdst_Vector leading, toFace;
    Vec3_AddScaled(&leading, start, normal, -radius);
    Vec3_Sub(&toFace, p0, &leading);
    const float e = Vec3_Dot(&toFace, normal);
    // Keeps t between 0 and 1: below dn the plane lies beyond the move, above 0 the leading point
    // starts behind it. For a face at z 0 looking up, start z 5, radius 1 and move -8, the leading
    // point is at 4, e is -4, dn is -8 and t is 0.5.
    if (e < dn || e > 0.0f) return 0;
    const float t = e / dn;
    MATH_tdst_Vector crossing;
    Vec3_AddScaled(&crossing, &leading, move, t);
    if (!InsideTriangle(crossing, *p0, *p1, *p2, *normal)) return 0;
    *fraction = t;
    *point = crossing;
    return 1;
}

int COL_SweptSphereTriangle(const MATH_tdst_Vector *start, const MATH_tdst_Vector *end, float radius,
                            const MATH_tdst_Vector *p0, const MATH_tdst_Vector *p1, const MATH_tdst_Vector *p2,
                            const MATH_tdst_Vector *normal, float *fraction, MATH_tdst_Vector *point,
                            MATH_tdst_Vector *outNormal, uint32_t *flags) {
    MATH_tdst_Vector d;
    Vec3_Sub(&d, end, start);
    // The face goes first because the sphere reaches its plane no later than an edge or corner
    // lying in it.
    if (COL_SweptSphereFaceTest(start, &d, radius, p0, p1, p2, normal, fraction, point)) {
        *outNormal = *normal;
        *flags = COL_C_ReportFace;
        return 1;
    }
    const float length = Vec3_Length(&d);
    if (length <= 0.0f) return 0;
    MATH_tdst_Vector dir;
    Vec3_ScaledCopy(&dir, &d, 1.0f / length);
    const MATH_tdst_Vector *edges[3][2] = {{p0, p1}, {p1, p2}, {p2, p0}};
    float best = length;
    bool hit = false;
    for (const auto &edge : edges) {
        MATH_tdst_Vector axis;
        Vec3_Sub(&axis, edge[1], edge[0]);
        const float edgeLength = Vec3_Length(&axis);
        if (edgeLength <= 0.0f) continue;
        Vec3_Scale(&axis, 1.0f / edgeLength);
        float distance, axial;
        MATH_tdst_Vector at;
        // A sphere touches an edge when its centre comes within the radius of it, so the centre is
        // cast as a ray against a cylinder around the edge. The nearest edge wins, the earlier one
        // on a tie.
        if (!GEO_RayIntersectCylinderFromBase(start, &dir, edge[0], &axis, radius, edgeLength, length, &distance,
                                              &at, &axial) ||
            (hit && distance >= best))
            continue;
        hit = true;
        best = distance;
        *point = at;
        MATH_tdst_Vector onEdge;
        Vec3_AddScaled(&onEdge, edge[0], &axis, axial);
        Vec3_Sub(outNormal, &at, &onEdge);
        Vec3_NormalizeIfNotNull(outNormal);
    }
    // The cast measures lengths along the path, while callers expect a share of it: 3 out of 12
    // becomes 0.25.
    if (hit) {
        *fraction = best / length;
        *flags = kEdgeOrVertex;
        return 1;
    }
    // Corners are tried only when face and edges are missed, and the first one met in the order
    // p0, p1, p2 is returned.
    for (const MATH_tdst_Vector *vertex : {p0, p1, p2}) {
        float t1 = 0.0f, t2 = 0.0f;
        const int crossings = GEO_SegmentIntersectSphere(start, end, vertex, radius, &t1, &t2, nullptr, nullptr);
        if (!crossings) continue;
        *fraction = crossings == 2 ? std::fmin(t1, t2) : t1;
        *point = *vertex;
        // The normal is the reversed motion, so a corner contact opposes the probe and passes the
        // direction check in COL_ProbeContactToWorld.
        Vec3_Neg(outNormal, &dir);
        *flags = kEdgeOrVertex;
        return 1;
    }
    return 0;
}
