// The sphere-triangle contact step; see COLtrianglecontact.h.
#include "engine/collision/COLtrianglecontact.h"

#include <cmath>

#include "engine/collision/COLcob.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/GEOprimitives.h"

namespace {

constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};
constexpr MATH_tdst_Vector kDown{0.0f, 0.0f, -1.0f};

// The neighbour across the first edge the flags name; COL_C_NoNeighbour when none.
uint16_t EdgeNeighbour(const COL_tdst_Context *context, uint32_t flags) {
    if (!(flags & COL_C_ReportEdges) || !context->pst_Triangle) return COL_C_NoNeighbour;
    int edge = (flags & 0x2) ? 0 : (flags & 0x4) ? 1 : 2;
    return context->pst_Triangle->auw_Neighbour[edge];
}

const MATH_tdst_Vector *FaceNormal(const COL_tdst_Context *context, uint16_t face) {
    const COL_tdst_Cob *cob = context->pst_Cob;
    if (face == COL_C_NoNeighbour || !cob || cob->uc_Type != COL_C_CobTriangles || !cob->p_Geometry) return nullptr;
    const auto *geometry = static_cast<const COL_tdst_IndexedTriangles *>(cob->p_Geometry);
    return face < geometry->ul_NbTriangles ? &geometry->dst_FaceNormal[face] : nullptr;
}

// Whether the surface meets the tested zone set's mask.
bool MaterialMatches(const COL_tdst_Context *context, const COL_tdst_Material *material) {
    return material && (material->ul_Flags & context->pst_ZoneSet->uw_ZoneFlags & 0xFFFF);
}

// Name map: COL_PointInTriangle = GEO_TriangleContainsPoint, which PointInTriangle runs on the face's corners.
bool PointInTriangle(const COL_tdst_Context *context, const MATH_tdst_Vector *point, const MATH_tdst_Vector *normal) {
    const auto *geometry = static_cast<const COL_tdst_IndexedTriangles *>(context->pst_Cob->p_Geometry);
    const uint16_t *index = context->pst_Triangle->auw_Index;
    return GEO_TriangleContainsPoint(point, &geometry->dst_Point[index[0]], &geometry->dst_Point[index[1]],
                                     &geometry->dst_Point[index[2]], normal, nullptr);
}

// A wall push keeps no vertical part once it has a noticeable one.
void Horizontal(MATH_tdst_Vector *v) {
    if (std::fabs(v->z) < 0.001f) return;
    v->z = 0.0f;
    Vec3_NormalizeIfNotNull(v);
}

// Depth of a sphere that touches an edge: how far along N it must move so that
// the contact point lies on its surface. Negative when it need not move.
float EdgeDepth(const MATH_tdst_Vector &N, const MATH_tdst_Vector &E, float radius, bool *none) {
    float S = Vec3_SquaredLength(&E), V = Vec3_Dot(&N, &E);
    float radicand = V * V + radius * radius - S;
    // The move along N never reaches the sphere's surface (or just grazes it).
    if (std::fabs(radius * radius - S) < 0.0001f || radicand < 0.0f) {
        *none = true;
        return 0.0f;
    }
    return std::sqrt(radicand) - V;
}

} // namespace

COL_tdst_Material *COL_ContextMaterial(COL_tdst_Context *context, uint32_t flags) {
    if (!context->pst_Cob) return nullptr;
    return COL_GetMaterialRecord(context->pst_Cob, (flags & COL_C_ReportFeatures) ? context->pst_Element : nullptr);
}

int COL_EdgeContactAllowed(const COL_tdst_Context *context, const MATH_tdst_Vector *direction, uint32_t flags) {
    const MATH_tdst_Vector *neighbour = FaceNormal(context, EdgeNeighbour(context, flags));
    if (!neighbour) return 1;
    return Vec3_Dot(neighbour, direction) > 0.99f ? 0 : 1;
}

int COL_SphereTriangleContact(const MATH_tdst_Vector *point, const MATH_tdst_Vector *normal,
                              MATH_tdst_Vector *worldPoint, MATH_tdst_Vector *worldNormal,
                              MATH_tdst_Vector *correction, uint32_t *flags, int, int, COL_tdst_Context *context,
                              const MATH_tdst_Vector *direction) {
    const MATH_tdst_Matrix *matrix = context->pst_CobMatrix;
    const float t = context->f_GroundLimit;
    COL_tdst_ZoneSet *zoneSet = context->pst_ZoneSet;

    Matrix_TransformVectorNoScale(worldNormal, matrix, normal);
    Matrix_TransformVertexNoScale(worldPoint, matrix, point);
    if (!direction) direction = worldNormal;
    if ((*flags & COL_C_ReportEdges) && !COL_EdgeContactAllowed(context, direction, *flags) && direction->z < t)
        return 0;

    const float o = worldNormal->z;
    const MATH_tdst_Vector *pushAxis = nullptr;
    if (o < t || (*flags & COL_C_ReportCylinderCob)) {
        *flags |= o < -t ? COL_C_ReportCeiling : COL_C_ReportWall;
        if ((zoneSet->uw_PassFlags & COL_C_PassMaterialMiss) &&
            !MaterialMatches(context, COL_ContextMaterial(context, *flags))) {
            COL_MarkTouchedObject(context, context->pst_ZoneObject, 16);
            *flags |= COL_C_ReportRejected | COL_C_ReportDuplicate;
            return 1;
        }
    } else {
        *flags |= COL_C_ReportGround;
        pushAxis = &kUp;
        if (o < 0.0f) {
            pushAxis = &kDown;
            zoneSet->uw_PassFlags |= COL_C_PassFollowed;
        }
    }
    const bool ground = pushAxis != nullptr, wall = (*flags & COL_C_ReportWall) != 0;

    // The depth is the current sphere's: the correction moves the zone from
    // where it is now. Where it started only says whether it came from behind.
    MATH_tdst_Vector E, fromStart;
    Vec3_Sub(&E, &context->st_Center, point);
    if (Vec3_Dot(&E, normal) <= 0.0f) {
        *flags |= COL_C_ReportRejected | COL_C_ReportDuplicate;
        return 1;
    }
    Vec3_Sub(&fromStart, &context->st_OldCenter, point);
    const bool behind = Vec3_Dot(&fromStart, normal) < 0.0f;
    const bool faceContact = !(*flags & COL_C_ReportEdges) || (*flags & COL_C_ReportFace);

    MATH_tdst_Vector N;
    if (ground) {
        Matrix_TransformVectorNoScale(&N, &context->st_InvCobMatrix, pushAxis);
        Vec3_NormalizeIfNotNull(&N);
    } else if (std::fabs(matrix->Kz - 1.0f) < 0.001f) {
        N = *normal;
        if (!faceContact && !Vec3_IsNull(&E)) Vec3_Normalize(&N, &E);
        if (wall) Horizontal(&N);
    } else {
        MATH_tdst_Vector n = *worldNormal;
        if (wall) Horizontal(&n);
        Matrix_TransformVectorNoScale(&N, &context->st_InvCobMatrix, &n);
    }

    const float radius = context->f_Radius;
    const float along = Vec3_Dot(&N, normal);
    bool none = false;
    float c;
    if ((*flags & COL_C_ReportSphere) && (*flags & (COL_C_ReportFace | 0x100 | 0x200 | 0x400))) {
        float R = Vec3_Length(&E);
        if (behind && !ground && (*flags & COL_C_ReportFace) && (*flags & COL_C_ReportEdges)) return 0;
        // A push nearly along the face (a wall push off a cylinder's top rim)
        // would need an unbounded depth: no correction then.
        if (std::fabs(along) < 0.001f) none = true;
        c = none ? 0.0f : (radius - R) / along;
        if (!none && ground && (*flags & COL_C_ReportFace) && worldNormal->z < 0.95f && context->pst_Triangle) {
            MATH_tdst_Vector reached;
            Vec3_AddScaled(&reached, &context->st_Center, normal, -radius);
            Vec3_AddScaled(&reached, &reached, &N, c);
            if (!PointInTriangle(context, &reached, normal)) c = EdgeDepth(N, E, radius, &none);
        }
    } else if (*flags & COL_C_ReportSphere) {
        c = EdgeDepth(N, E, radius, &none);
    } else {
        c = -Vec3_Dot(&N, &E);
    }

    if (none || !(c >= 0.001f)) {
        *flags |= COL_C_ReportNoPenetration;
        *correction = {0.0f, 0.0f, 0.0f};
        return 1;
    }
    MATH_tdst_Vector local;
    Vec3_ScaledCopy(&local, &N, c + 0.00001f);
    if (ground && !MaterialMatches(context, COL_ContextMaterial(context, *flags))) {
        zoneSet->uw_PassFlags |= COL_C_PassMaterialMiss;
        const MATH_tdst_Vector *neighbour = FaceNormal(context, EdgeNeighbour(context, *flags));
        if (neighbour && Vec3_Dot(neighbour, normal) < 0.95f) COL_MarkTouchedObject(context, context->pst_ZoneObject, 32);
    }
    Matrix_TransformVectorNoScale(correction, matrix, &local);
    return 1;
}
