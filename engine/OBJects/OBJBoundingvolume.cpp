// Bounding volume kinds, conversions, merge and computation; see OBJBoundingvolume.h.
#include "engine/OBJects/OBJBoundingvolume.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/animation/ANIplay.h"
#include "engine/animation/GRPgroup.h"
#include "engine/collision/COLstruct.h"
#include "engine/collision/COLutil.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/light.h"

// Computes the bounding volume of a game object and converts, merges and copies such volumes. A
// volume is a float array: floats 0-5 hold the volume in use, 6-11 a stored copy of the box that
// box-to-round conversion reads, and 12-17 a larger box in the object's own axes when the LargeBV
// flag is set. OBJ_ComputeBV picks one source (light, skeleton, visual, collision map or unit
// volume) and the helpers in the unnamed namespace fill the array from it. Code that writes a box
// into floats 0-5 must refresh the stored copy before a later OBJ_BV_Convert relies on it.
static const char *const kBVFile = "OBJBoundingvolume";

// Only logs, so the caller must still return by itself. The line printed is a fixed number passed
// in, not the place of the call.
static void BVCheckFailed(int line, const char *text, const char *detail) {
    LOG_Printf("%s(%d): %s %s\n", kBVFile, line, text, detail);
}

// Float 5 is the box's maximum z, or the type marker of a round volume. It is copied out as raw
// bits because -1 and -2 are NaN patterns as floats, which an ordinary maximum z does not match.
static int32_t MarkerWord(const float *volume) {
    int32_t word;
    std::memcpy(&word, volume + 5, 4);
    return word;
}

int OBJ_BV_GetType(const float *volume) {
    int32_t word = MarkerWord(volume);
    if (word == -1) return OBJ_C_BV_Sphere;
    if (word == -2) return OBJ_C_BV_Cylinder;
    return OBJ_C_BV_AABBox;
}

// Overwrites float 5, so it comes after whatever still needs the box's maximum z. Sphere writes -1
// and cylinder -2, the two words OBJ_BV_GetType looks for.
void OBJ_BV_SetMarker(float *volume, int type) {
    int32_t word = -type;
    std::memcpy(volume + 5, &word, 4);
}

// A round volume is empty at radius 0, and a box when its maximum corner is exactly (0, 0, 0). A
// zeroed array has marker word 0, so it reads as an empty box.
int OBJ_BV_IsEmpty(const OBJ_tdst_GameObject *object) {
    const float *bv = object->pst_BV;
    if (OBJ_BV_GetType(bv) != OBJ_C_BV_AABBox) return bv[3] == 0.0f;
    return bv[3] == 0.0f && bv[4] == 0.0f && bv[5] == 0.0f;
}

// Stored pair (floats 6-11) from a sphere or cylinder, copied to floats 0-5.
static void RoundToBox(float *bv, float halfHeight) {
    // Both corners are worked out before anything is written, since floats 0-5 are source and
    // destination. The final copy also replaces the marker with the maximum z, which is what turns
    // the type into a box. Centre (1, 2, 3) with radius and half height 2 gives (-1, 0, 1) to (3,
    // 4, 5).
    float r = bv[3];
    float minimum[3] = {bv[0] - r, bv[1] - r, bv[2] - halfHeight};
    float maximum[3] = {bv[0] + r, bv[1] + r, bv[2] + halfHeight};
    std::memcpy(bv + 6, minimum, sizeof minimum);
    std::memcpy(bv + 9, maximum, sizeof maximum);
    std::memcpy(bv, bv + 6, 6 * sizeof(float));
}

static void BoxToRound(float *bv, int type) {
    float maxY = bv[4];
    float sum[3] = {bv[6] + bv[9], bv[7] + bv[10], bv[8] + bv[11]};
    float centre[3] = {sum[0] * 0.5f, sum[1] * 0.5f, sum[2] * 0.5f};
    // The radius is the distance from the centre to the maximum corner, so the sphere encloses the
    // whole stored box. A stored box from (0, 0, 0) to (2, 4, 4) has centre (1, 2, 2) and radius
    // sqrt(1 + 4 + 4) = 3.
    float dx = bv[9] - centre[0], dy = bv[10] - centre[1], dz = bv[11] - centre[2];
    std::memcpy(bv + 6, sum, sizeof sum);
    std::memcpy(bv, centre, sizeof centre);
    bv[3] = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (type == OBJ_C_BV_Cylinder) bv[4] = maxY;
    OBJ_BV_SetMarker(bv, type);
}

// Converts in place. An unknown target, or one equal to the present type, is logged and leaves the
// volume as it was; OBJ_C_BV_Current returns silently.
void OBJ_BV_Convert(float *bv, int target) {
    if (target == OBJ_C_BV_Current) return;
    if (target > OBJ_C_BV_Current || target < 0) {
        BVCheckFailed(195, "Unknown BV type", "");
        return;
    }
    int current = OBJ_BV_GetType(bv);
    if (current == target) {
        static const struct { int line; const char *text; } same[] = {
            {177, "Cannot convert AABBox BV to that type."},
            {163, "Cannot convert spherical BV to that type."},
            {191, "Cannot convert cylinder BV to that type."},
        };
        BVCheckFailed(same[current].line, same[current].text, "");
        return;
    }
    if (current == OBJ_C_BV_AABBox) {
        BoxToRound(bv, target);
    } else if (target == OBJ_C_BV_AABBox) {
        RoundToBox(bv, current == OBJ_C_BV_Sphere ? bv[3] : bv[4]);
    } else if (target == OBJ_C_BV_Sphere) {
        // The sphere must reach the cylinder's rim: radius 3 and half height 4 give 5. In the
        // other direction the cylinder takes the sphere's radius as its half height.
        bv[3] = std::sqrt(bv[3] * bv[3] + bv[4] * bv[4]);
        OBJ_BV_SetMarker(bv, OBJ_C_BV_Sphere);
    } else {
        bv[4] = bv[3];
        OBJ_BV_SetMarker(bv, OBJ_C_BV_Cylinder);
    }
}

// Grows the object's box to hold the other's and returns 1. Both must be boxes: box with sphere is
// refused silently, other mixes with a log entry. Only floats 0-5 change, so the caller refreshes
// the stored pair.
int OBJ_MergeBVs(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other) {
    int mine = OBJ_BV_GetType(object->pst_BV), theirs = OBJ_BV_GetType(other->pst_BV);
    if (mine == OBJ_C_BV_AABBox && theirs == OBJ_C_BV_Sphere) return 0;
    if (mine != OBJ_C_BV_AABBox || theirs != OBJ_C_BV_AABBox) {
        static const int lines[3][3] = {{0, 0, 576}, {610, 613, 616}, {628, 631, 634}};
        BVCheckFailed(lines[mine][theirs], "Operation not supported", "Modify OBJ_MergeBVs");
        return 0;
    }
    const float *t = &object->pst_Matrices->T.x, *u = &other->pst_Matrices->T.x;
    float *bv = object->pst_BV;
    const float *ov = other->pst_BV;
    for (int axis = 0; axis < 3; ++axis) {
        // Boxes are offsets from their object's position along the world axes, so a shift by the
        // difference of positions is enough. With t 10, u 14 and an other box of -1 to 1, the
        // range taken in is 3 to 5; a box of -2 to 2 becomes -2 to 5.
        bv[axis] = std::fmin(bv[axis], u[axis] + ov[axis] - t[axis]);
        bv[3 + axis] = std::fmax(bv[3 + axis], u[axis] + ov[3 + axis] - t[axis]);
    }
    return 1;
}

// The source's flags decide how many floats are copied, so the copy's array must be at least that
// long.
void OBJ_CopyBV(const OBJ_tdst_GameObject *source, OBJ_tdst_GameObject *copy) {
    std::memcpy(copy->pst_BV, source->pst_BV, OBJ_BVFloats(source->ul_IdentityFlags) * sizeof(float));
}

void OBJ_BV_FlatAxisRule(float *minimum, float *maximum) {
    for (int axis = 0; axis < 3; ++axis)
        if (minimum[axis] == maximum[axis]) minimum[axis] -= 0.01f;
}

void OBJ_GetBVCenterGlobal(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    const float *bv = object->pst_BV;
    MATH_tdst_Matrix *m = object->pst_Matrices;
    // A round volume's centre is in the object's own axes with scale already applied, hence the
    // transform without scale. A box is already turned to the world axes and needs only the
    // position added.
    if (OBJ_BV_GetType(bv) != OBJ_C_BV_AABBox) {
        MATH_tdst_Vector centre{bv[0], bv[1], bv[2]};
        Matrix_TransformVertexNoScale(out, m, &centre);
        return;
    }
    *out = {(bv[0] + bv[3]) * 0.5f + m->T.x, (bv[1] + bv[4]) * 0.5f + m->T.y, (bv[2] + bv[5]) * 0.5f + m->T.z};
}

namespace {

constexpr float kFar = 3.402822e38f;
const MATH_tdst_Vector kOrigin{0.0f, 0.0f, 0.0f};

// A box (minimum then maximum) that the first point taken in replaces.
void ResetBox(float *box) {
    // Minimum above maximum marks a box with no points yet. If nothing is taken in afterwards, the
    // box stays inverted, so callers check for points first.
    for (int axis = 0; axis < 3; ++axis) {
        box[axis] = kFar;
        box[axis + 3] = -kFar;
    }
}

void TakeIn(float *box, const MATH_tdst_Vector &point) {
    const float p[3] = {point.x, point.y, point.z};
    for (int axis = 0; axis < 3; ++axis) {
        box[axis] = std::min(box[axis], p[axis]);
        box[axis + 3] = std::max(box[axis + 3], p[axis]);
    }
}

void CopyToStoredPair(float *bv) { std::memcpy(bv + 6, bv, 6 * sizeof(float)); }

// The point multiplied component by component by the scale, when there is one.
MATH_tdst_Vector Scaled(const MATH_tdst_Vector &point, const MATH_tdst_Vector *scale) {
    return scale ? MATH_tdst_Vector{point.x * scale->x, point.y * scale->y, point.z * scale->z} : point;
}

void SphereStart(float *bv, const MATH_tdst_Vector &centre, float radius) {
    bv[0] = centre.x, bv[1] = centre.y, bv[2] = centre.z;
    bv[3] = radius;
    OBJ_BV_SetMarker(bv, OBJ_C_BV_Sphere);
}

// The smallest sphere holding the old one and the point: the side away from
// the point stays where it was, the other reaches out to the point.
void SphereGrow(float *bv, const MATH_tdst_Vector &point) {
    const float dx = point.x - bv[0], dy = point.y - bv[1], dz = point.z - bv[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float r = bv[3];
    // This return also covers a point on the centre, where d is 0 and the division below would
    // fail.
    if (d <= r) return;
    // The centre moves by (d - r) / 2 towards the point. From the origin with r 1 and a point at x
    // = 3, k is 1/3, the centre goes to x = 1 and the radius to 2, spanning -1 to 3.
    const float k = (1.0f - r / d) * 0.5f;
    bv[0] += dx * k, bv[1] += dy * k, bv[2] += dz * k;
    bv[3] = (r + d) * 0.5f;
}

// Centre and half diagonal of the large box; half sides 1, 2 and 2 give radius 3. The marker is
// left to the caller.
void SphereFromLargeBox(float *bv) {
    const float *large = bv + 12;
    const float half[3] = {(large[3] - large[0]) * 0.5f, (large[4] - large[1]) * 0.5f, (large[5] - large[2]) * 0.5f};
    for (int axis = 0; axis < 3; ++axis) bv[axis] = large[axis] + half[axis];
    bv[3] = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
}

// The scale of the global matrix when it carries one, else null.
const MATH_tdst_Vector *MatrixScale(const MATH_tdst_Matrix *m, MATH_tdst_Vector *storage) {
    // The result points into the caller's storage, which must live as long as the pointer is used.
    if (!(m->lType & MATH_Ci_Scale)) return nullptr;
    Matrix_GetScale(storage, m);
    return storage;
}

COL_tdst_ColMap *CollisionMap(OBJ_tdst_GameObject *object) {
    return (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) ? COL_MapOf(object) : nullptr;
}

// Visits every point of the map's triangle collision objects, in map order;
// the number visited.
template <class F> int ForEachCollisionPoint(const COL_tdst_ColMap *map, F visit) {
    if (!map || !map->dpst_Cob) return 0;
    int visited = 0;
    for (int i = 0; i < map->uc_NbCobs; ++i) {
        const COL_tdst_Cob *cob = map->dpst_Cob[i];
        if (!cob || cob->uc_Type != COL_C_CobTriangles || !cob->p_Geometry) continue;
        const auto *mesh = static_cast<const COL_tdst_IndexedTriangles *>(cob->p_Geometry);
        if (!mesh->dst_Point) continue;
        // The visitor gets a reference into the mesh's own array, so a pointer to the point stays
        // good after the visit; CollisionVolume keeps one.
        for (uint32_t v = 0; v < mesh->ul_NbVertices; ++v, ++visited) visit(mesh->dst_Point[v]);
    }
    return visited;
}

void SetBoxOfHalfSide(float *box, float half) {
    const float corners[6] = {-half, -half, -half, half, half, half};
    std::memcpy(box, corners, sizeof corners);
}

int LightVolume(OBJ_tdst_GameObject *object, const Light *light) {
    const uint32_t kind = light->ul_Flags & LIGHT_C_KindMask;
    if (kind > LIGHT_C_Kind_FogZone) return 0;
    // A light gets a sphere whatever kind was asked for. Kinds other than omni get radius 0, which
    // OBJ_BV_IsEmpty reports as empty.
    SphereStart(object->pst_BV, kOrigin, kind == LIGHT_C_Kind_Omni ? light->f_Far : 0.0f);
    return 1;
}

int SkeletonVolume(OBJ_tdst_GameObject *object) {
    float *bv = object->pst_BV;
    // Zeroing also clears the marker, so the volume counts as a box and OBJ_MergeBVs accepts it.
    // The box starts as a point at the object's position, which therefore stays inside the result.
    std::memset(bv, 0, 6 * sizeof(float));
    const ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    for (uint32_t i = 0, n = anim ? GRP_SlotCount(anim->pst_Skeleton) : 0; i < n; ++i) {
        OBJ_tdst_GameObject *bone = ANI_Bone(anim, i);
        if (!bone) continue;
        OBJ_BoxFromLargeBox(bone);
        OBJ_HierarchyUpdateChain(bone);
        // The result is ignored: a bone whose volume is not a box adds nothing.
        OBJ_MergeBVs(object, bone);
    }
    CopyToStoredPair(bv);
    return 1;
}

// Collision points carry the object's scale already (the triangles are made
// with it baked in, and collision reads them through the matrix without
// scale), so they are taken unscaled in every volume.
int GeometryVolume(OBJ_tdst_GameObject *object, Geometry *geometry, int kind) {
    if (!geometry || geometry->l_NbPoints <= 0 || !geometry->dst_Point) return 0;
    float *bv = object->pst_BV;
    const MATH_tdst_Matrix *m = object->pst_Matrices;
    const MATH_tdst_Vector *points = geometry->dst_Point;
    const int count = geometry->l_NbPoints;
    MATH_tdst_Vector storage;
    const MATH_tdst_Vector *scale = MatrixScale(m, &storage);
    const COL_tdst_ColMap *map = CollisionMap(object);
    const bool large = object->ul_IdentityFlags & OBJ_C_IdentityFlag_LargeBV;
    // The large box is filled first because both the sphere and the box below are derived from it.
    // It is scaled but not rotated.
    if (large) {
        ResetBox(bv + 12);
        for (int i = 0; i < count; ++i) TakeIn(bv + 12, Scaled(points[i], scale));
        ForEachCollisionPoint(map, [bv](const MATH_tdst_Vector &p) { TakeIn(bv + 12, p); });
        OBJ_BV_FlatAxisRule(bv + 12, bv + 15);
    }
    if (kind == OBJ_C_BV_Sphere) {
        if (large) {
            SphereFromLargeBox(bv);
            OBJ_BV_SetMarker(bv, OBJ_C_BV_Sphere);
        } else {
            // Starts as a point and grows, so the result depends on the order of the points and
            // need not be the smallest sphere around them all.
            SphereStart(bv, Scaled(points[0], scale), 0.0f);
            for (int i = 1; i < count; ++i) SphereGrow(bv, Scaled(points[i], scale));
        }
    } else {
        if (large) {
            OBJ_BoxFromLargeBox(object);
        } else {
            ResetBox(bv);
            // The last argument separates the two sources: geometry points still need the matrix's
            // scale, collision points do not.
            for (int i = 0; i < count; ++i) BV_ExtendBoxByVector(bv, m, &points[i], 0);
            ForEachCollisionPoint(map, [bv, m](const MATH_tdst_Vector &p) { BV_ExtendBoxByVector(bv, m, &p, 1); });
        }
        OBJ_BV_FlatAxisRule(bv, bv + 3);
        CopyToStoredPair(bv);
    }
    std::memcpy(geometry->af_LastVolume, bv, sizeof geometry->af_LastVolume);
    return 1;
}

int CollisionVolume(OBJ_tdst_GameObject *object, const COL_tdst_ColMap *map, int kind) {
    float *bv = object->pst_BV;
    const MATH_tdst_Vector *first = nullptr;
    ForEachCollisionPoint(map, [&first](const MATH_tdst_Vector &p) {
        if (!first) first = &p;
    });
    // Without any collision point the volume is left untouched, large box included.
    if (!first) return 0;
    const bool large = object->ul_IdentityFlags & OBJ_C_IdentityFlag_LargeBV;
    if (large) {
        ResetBox(bv + 12);
        ForEachCollisionPoint(map, [bv](const MATH_tdst_Vector &p) { TakeIn(bv + 12, p); });
        OBJ_BV_FlatAxisRule(bv + 12, bv + 15);
    }
    if (kind == OBJ_C_BV_Sphere) {
        if (large) {
            SphereFromLargeBox(bv);
            OBJ_BV_SetMarker(bv, OBJ_C_BV_Sphere);
        } else {
            SphereStart(bv, *first, 0.0f);
            ForEachCollisionPoint(map, [bv](const MATH_tdst_Vector &p) { SphereGrow(bv, p); });
        }
        return 1;
    }
    // For a kind that is neither sphere nor box, only the large box has been refreshed, and 1 is
    // returned only if there is one.
    if (kind != OBJ_C_BV_AABBox) return large ? 1 : 0;
    const MATH_tdst_Matrix *m = object->pst_Matrices;
    ResetBox(bv);
    ForEachCollisionPoint(map, [bv, m](const MATH_tdst_Vector &p) { BV_ExtendBoxByVector(bv, m, &p, 1); });
    OBJ_BV_FlatAxisRule(bv, bv + 3);
    CopyToStoredPair(bv);
    return 1;
}

// The volume of a graphic object that is a fixed-size value holder.
void FixedVolume(OBJ_tdst_GameObject *object, int kind) {
    float *bv = object->pst_BV;
    if (kind == OBJ_C_BV_Sphere) {
        SphereStart(bv, kOrigin, 0.5f);
    } else {
        SetBoxOfHalfSide(bv, 0.5f);
        CopyToStoredPair(bv);
    }
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_LargeBV) SetBoxOfHalfSide(bv + 12, 0.5f);
}

void SetUnitVolume(OBJ_tdst_GameObject *object, int kind) {
    float *bv = object->pst_BV;
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_LargeBV) {
        SetBoxOfHalfSide(bv + 12, 1.0f);
    } else if (kind == OBJ_C_BV_Sphere) {
        SphereStart(bv, kOrigin, 1.0f);
    } else {
        SetBoxOfHalfSide(bv, 1.0f);
        CopyToStoredPair(bv);
    }
}

// The visual's graphic object gives the volume, then the unit volume may
// replace it; a visual without one takes the collision geometry's.
int VisualVolume(OBJ_tdst_GameObject *object, const OBJ_tdst_Visual *visual, int kind) {
    auto *graphicObject = static_cast<GraphicObject *>(visual->pst_GraphicObject);
    if (!graphicObject) {
        const COL_tdst_ColMap *map = CollisionMap(object);
        return map ? CollisionVolume(object, map, kind) : 0;
    }
    int computed = 0;
    switch (GRO_GetType(graphicObject)) {
    case GRO_C_TypeGeometry:
    case GRO_C_TypeLOD: computed = GeometryVolume(object, GraphicObject_GetGeometry(graphicObject), kind); break;
    case GRO_C_TypeValues:
        FixedVolume(object, kind);
        computed = 1;
        break;
    default: break;
    }
    // The unit volume flag wins over whatever was computed, and the result is 1 even when the
    // graphic object gave nothing.
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_UnitVolume)) return computed;
    SetUnitVolume(object, kind);
    return 1;
}

const Light *LightOf(const OBJ_tdst_GameObject *object) {
    void *light = object->pst_Extended ? object->pst_Extended->pst_Light : nullptr;
    // The slot is an untyped pointer, so the type is checked before the cast.
    return GRO_GetType(light) == GRO_C_TypeLight ? static_cast<const Light *>(light) : nullptr;
}

} // namespace

void OBJ_BoxFromLargeBox(OBJ_tdst_GameObject *object) {
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_LargeBV)) return;
    float *bv = object->pst_BV;
    const float *large = bv + 12;
    ResetBox(bv);
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks the minimum (set) or maximum (clear) on one axis: 0 is the maximum
        // corner, 7 the minimum. All eight are needed since rotation can make any of them the
        // extreme. Scale is already in the large box.
        const MATH_tdst_Vector corner{large[(i & 1) ? 0 : 3], large[(i & 2) ? 1 : 4], large[(i & 4) ? 2 : 5]};
        BV_ExtendBoxByVector(bv, object->pst_Matrices, &corner, 1);
    }
}

// Returns 1 when a source supplied a volume, 0 otherwise. A non-empty volume of another kind is
// only converted, before the flags are looked at, and that also returns 0.
int OBJ_ComputeBV(OBJ_tdst_GameObject *object, int onlyWhenEmpty, int kind) {
    int current = OBJ_BV_GetType(object->pst_BV);
    if (kind == OBJ_C_BV_Current) {
        kind = current;
    } else if (!OBJ_BV_IsEmpty(object) && kind != current) {
        OBJ_BV_Convert(object->pst_BV, kind);
        return 0;
    }
    // With onlyWhenEmpty 0 the volume is recomputed unless fixed; with 1 only an empty one is
    // filled, even if fixed; with other values it must be both empty and not fixed.
    if (onlyWhenEmpty != 1 && (object->ul_ControlFlags & OBJ_C_ControlFlag_FixedBV)) return 0;
    if (onlyWhenEmpty && !OBJ_BV_IsEmpty(object)) return 0;
    // The first source present decides, even if it then returns 0: an object with the Anims flag
    // never reaches its visual.
    if (const Light *light = LightOf(object)) return LightVolume(object, light);
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) return SkeletonVolume(object);
    if (const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object)) return VisualVolume(object, visual, kind);
    if (const COL_tdst_ColMap *map = CollisionMap(object)) return CollisionVolume(object, map, kind);
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_UnitVolume)) return 0;
    SetUnitVolume(object, kind);
    return 1;
}

void BV_ExtendBoxByVector(float *box, const MATH_tdst_Matrix *matrix, const MATH_tdst_Vector *vector, int noScale) {
    MATH_tdst_Vector v;
    if (noScale)
        Matrix_TransformVectorNoScale(&v, matrix, vector);
    else
        Matrix_TransformVector(&v, matrix, vector);
    // The box must have been reset or hold valid bounds before, as it is only widened here.
    TakeIn(box, v);
}
