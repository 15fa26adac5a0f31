// Ray and sphere casts against objects; see COLcast.h.
#include "engine/collision/COLcast.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/memory/allocator.h"

#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLpartition.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/GEOprimitives.h"
#include "graphics/geometry.h"

namespace {

// The drawn-object cast asks for kActive alone; the collision-map casts and the sphere collection
// ask for kActive and kListed together.
constexpr uint32_t kActive = OBJ_C_ControlFlag_ActiveThisFrame;
constexpr uint32_t kListed = OBJ_C_ControlFlag_InActiveList;
// Bits of a material's flags that Filtered looks at only when the caller turned on the matching
// filter; the low 16 bits of the same word are the zone bits.
constexpr uint32_t kMaterialFlag1000 = 0x1000, kMaterialFlag200000 = 0x200000;
constexpr uint8_t kVisualHasGeometry = 0x08; // bit 3 of the visual record's flag byte

// One cast in progress.
struct Cast {
    WOR_tdst_World *world;
    OBJ_tdst_GameObject *caster;
    MATH_tdst_Vector origin, direction;
    // best starts at maxDistance and falls with each hit taken. It is the reach handed to every
    // later test, so whatever lies beyond the nearest hit so far is turned away early.
    float maxDistance, best;
    // Null for a nearest-hit cast. Otherwise Begin sets it to 1 and TakeHit sets it to 0 at the
    // first triangle met, which also ends the cast.
    int *occlusion;
    bool ended = false; // an occlusion test met a triangle
    // The object of the last hit recorded, the same one RecordHit leaves in the world's cast
    // block.
    OBJ_tdst_GameObject *result = nullptr;
    // Compared with the low 16 bits of a material's flags; 0 lets every material through the zone
    // filter.
    uint16_t zoneFlags = 0;
    bool zoneFilter = false, filter1000 = false, filter200000 = false;
    bool cobMaterials = true; // the first caster records no material
};

// The ray carried into an object's space by carry's inverse.
struct LocalRay {
    // The matrix that takes a local hit point back to the world. It may lack the object's scale,
    // so points must go back through this one and not through the object's own matrix.
    MATH_tdst_Matrix carry;
    MATH_tdst_Vector origin, direction;
};

// The ray as the slab test of the cast tree's nodes reads it: per axis the
// origin and the inverse of the direction, a level axis (a direction of 0)
// taken as a huge inverse, so that an origin between the node's sides spans
// the whole ray on that axis and one outside them none of it.
struct Slab {
    float o[3], inverse[3];

    // Example with a level axis and a node from 0 to 10: an origin at 5 gives about -5e30 and
    // 5e30, which spans any ray, while an origin at 12 gives two negative distances, which leaves
    // nothing. The inverse is huge but finite because an origin exactly on a side gives 0 times
    // it, which must be 0; with an infinite inverse it would not be a number.
    explicit Slab(const LocalRay &ray) {
        for (int axis = 0; axis < 3; ++axis) {
            const float d = (&ray.direction.x)[axis];
            o[axis] = (&ray.origin.x)[axis];
            inverse[axis] = d == 0.0f ? 1e30f : 1.0f / d;
        }
    }
    // True when the ray between 0 and reach meets the node, with the distance
    // at which it enters it (0 from inside); a ray that is not a number meets every node.
    bool Enters(const COL_tdst_CastNode &n, float reach, float &at) const {
        // The interval starts as the whole ray and each axis cuts it down. Example with reach 10:
        // one axis gives 2 to 6 and another 4 to 12, so the ray is inside from 4 to 6 and enters
        // at 4. Had the second given 7 to 12, 7 would exceed 6 and the node is missed.
        float from = 0.0f, to = reach;
        for (int axis = 0; axis < 3; ++axis) {
            const float t1 = (n.af_Lo[axis] - o[axis]) * inverse[axis], t2 = (n.af_Hi[axis] - o[axis]) * inverse[axis];
            // The order of the arguments matters: std::max and std::min return their first
            // argument when the second is not a number, so such an axis leaves the interval as it
            // was and cannot turn a node away.
            from = std::max(from, std::min(t1, t2));
            to = std::min(to, std::max(t1, t2));
        }
        at = from;
        return from <= to;
    }
};

// Each link from the caster to its zone set may be missing, and the caster itself may be null; in
// those cases the caller's fallback is used.
uint16_t CasterZoneFlags(OBJ_tdst_GameObject *caster, uint16_t otherwise) {
    if (caster && (caster->ul_IdentityFlags & OBJ_C_IdentityFlag_ZoneSetA) && caster->pst_Extended &&
        caster->pst_Extended->pst_Collision && caster->pst_Extended->pst_Collision->pst_ZoneSet)
        return caster->pst_Extended->pst_Collision->pst_ZoneSet->uw_ZoneFlags;
    return otherwise;
}

// True when the material makes the cast ignore what carries it. Any one filter is enough, and
// something without a material is never ignored. Example: with the zone filter on and zone flags
// 0x0006, a material with 0x0004 is ignored and one with 0x0008 is kept.
bool Filtered(const Cast &c, const COL_tdst_Material *m) {
    if (!m) return false;
    return (c.zoneFilter && (m->ul_Flags & 0xffff & c.zoneFlags)) || (c.filter1000 && (m->ul_Flags & kMaterialFlag1000)) ||
           (c.filter200000 && (m->ul_Flags & kMaterialFlag200000));
}


// Through carry's inverse when it turns or scales, else by its translation only.
LocalRay CarryRay(const Cast &c, const MATH_tdst_Matrix &carry) {
    // The direction copied here stays as it is when the carry only translates, since moving the
    // space does not turn a ray.
    LocalRay ray{carry, c.origin, c.direction};
    if (carry.lType & MATH_Ci_Has33) {
        MATH_tdst_Matrix inverse;
        Matrix_Invert(&inverse, &carry);
        Matrix_TransformVertex(&ray.origin, &inverse, &c.origin);
        Matrix_TransformVector(&ray.direction, &inverse, &c.direction);
        // Scale in the carry changes the direction's length, so it is made a unit again. Distances
        // along the local ray are then in the object's units: under a scale of 2, a local 5 is 10
        // in the world.
        Vec3_NormalizeInPlace(&ray.direction);
    } else {
        Vec3_Sub(&ray.origin, &c.origin, &carry.T);
    }
    return ray;
}

void RecordHit(Cast &c, OBJ_tdst_GameObject *o, const MATH_tdst_Vector &point, const MATH_tdst_Vector &normal,
            int element, int triangle, int number, COL_tdst_Material *material) {
    // Each nearer hit overwrites the block, so at the end it describes the nearest. Begin does not
    // clear these fields, so after a cast that hit nothing they still hold an earlier hit; the
    // returned object tells whether they are current.
    COL_tdst_LastCast &block = c.world->st_LastCast;
    block.pst_HitObject = o;
    block.st_HitPoint = point;
    block.st_HitNormal = normal;
    block.l_Element = element;
    block.l_Triangle = triangle;
    block.l_TriangleNumber = number;
    block.pst_Material = material;
    c.result = o;
}

// True when the triangle a, b, v lies wholly beyond the ray's segment from
// its origin to reach on some axis.
bool BeyondSegment(const LocalRay &ray, float reach, const MATH_tdst_Vector &a, const MATH_tdst_Vector &b,
                   const MATH_tdst_Vector &v) {
    // Example: from x 0 along +x with reach 10, a triangle spanning x 11 to 14 is beyond and one
    // spanning 9 to 14 is not. On an axis where the direction is 0 the end equals the origin, so
    // the second form of the test asks whether the triangle straddles that coordinate.
    MATH_tdst_Vector end;
    Vec3_AddScaled(&end, &ray.origin, &ray.direction, reach);
    const float *o3 = &ray.origin.x, *e3 = &end.x, *d3 = &ray.direction.x;
    const float *p0 = &a.x, *p1 = &b.x, *p2 = &v.x;
    for (int axis = 0; axis < 3; ++axis) {
        const float x0 = p0[axis], x1 = p1[axis], x2 = p2[axis];
        const float lo = x0 < x1 ? (x0 < x2 ? x0 : x2) : (x1 < x2 ? x1 : x2);
        const float hi = x0 > x1 ? (x0 > x2 ? x0 : x2) : (x1 > x2 ? x1 : x2);
        if (d3[axis] > 0 ? (hi < o3[axis] || lo > e3[axis]) : (lo > o3[axis] || hi < e3[axis])) return true;
    }
    return false;
}

// The triangle a, b, v against the ray in the object's space up to reach:
// false for a triangle wholly beyond the segment to reach on some axis, a
// back face or a miss; else t and the hit point in the object's space.
bool HitTriangle(const LocalRay &ray, float reach, const MATH_tdst_Vector &a, const MATH_tdst_Vector &b,
                 const MATH_tdst_Vector &v, const MATH_tdst_Vector &normal, float &t, MATH_tdst_Vector &hit) {
    // The cheap range test comes first because it spares most distant triangles the full
    // intersection. Passing it proves no hit; it only rules out triangles that cannot have one.
    if (BeyondSegment(ray, reach, a, b, v)) return false;
    // Only the sign of the product counts, so the normal need not have unit length; VisualMesh
    // relies on this. An edge-on triangle, with a product of 0, goes on to the intersection.
    if (Vec3_Dot(&normal, &ray.direction) > 0) return false; // back face
    return GEO_RayIntersectTriangle(&ray.origin, &ray.direction, &a, &b, &v, &t, &hit, 0);
}

// A hit nearer than the best, at t: an occlusion test ends there (true);
// else the hit, carried into the world, becomes the best.
bool TakeHit(Cast &c, OBJ_tdst_GameObject *o, const LocalRay &ray, float t, const MATH_tdst_Vector &hit,
             const MATH_tdst_Vector &normal, int element, int triangle, int number, COL_tdst_Material *material) {
    // The caller must already have found t to be nearer; nothing is compared here.
    c.best = t;
    if (c.occlusion) {
        *c.occlusion = 0;
        c.ended = true;
        c.result = nullptr;
        return true;
    }
    MATH_tdst_Vector point, n;
    // The point goes back by the matrix that brought the ray in, but the normal goes through the
    // object's full matrix and is made a unit afterwards, as that matrix may scale.
    Matrix_TransformVertex(&point, &ray.carry, &hit);
    Matrix_TransformVector(&n, OBJ_pst_GetAbsoluteMatrix(o), &normal);
    // A triangle without area can give a zero normal, which has no length to divide by and is left
    // at zero.
    if (Vec3_SquaredLength(&n) > 0) Vec3_NormalizeInPlace(&n);
    RecordHit(c, o, point, n, element, triangle, number, material);
    return false;
}

// One triangle against the ray in the object's space; true when the cast ends.
bool TestTriangle(Cast &c, OBJ_tdst_GameObject *o, const LocalRay &ray, const MATH_tdst_Vector &a,
                  const MATH_tdst_Vector &b, const MATH_tdst_Vector &v, const MATH_tdst_Vector &normal, bool visualScaled,
                  int element, int triangle, int number, COL_tdst_Material *material) {
    float t;
    MATH_tdst_Vector hit;
    if (!HitTriangle(ray, c.best, a, b, v, normal, t, hit)) return false;
    // Here t is in the object's units while c.best is a world distance. The stretch from the ray's
    // origin to the hit is carried out as a vector, without translation, and its length is used
    // instead: 3 units along an axis scaled by 2 become 6.
    if (visualScaled) {
        MATH_tdst_Vector along, world;
        Vec3_Sub(&along, &hit, &ray.origin);
        Matrix_TransformVector(&world, OBJ_pst_GetAbsoluteMatrix(o), &along);
        t = Vec3_Length(&world);
    }
    // Written as a negated less-than so that a distance that is not a number is refused as well.
    // An equal distance is refused too, so of two triangles equally far the one walked first
    // stays.
    if (!(t < c.best)) return false;
    return TakeHit(c, o, ray, t, hit, normal, element, triangle, number, material);
}

// Room for the boxes a query of the partition gives.
std::vector<int, MemAllocator<int>> &NearbyRoom(const COL_tdst_Partition *partition) {
    // One buffer is kept between calls, so memory is asked for only when a larger partition than
    // before comes along. Its contents last until the next call: a query must finish reading its
    // boxes before another one begins.
    static std::vector<int, MemAllocator<int>> nearby;
    nearby.resize(size_t(partition->l_NbBoxes) * 2);
    return nearby;
}

// The triangles of a mesh, element by element. Mesh gives Count(e), Index(e,
// k), Normal(e, k, number) and Material(e); a filtered element's triangles
// are skipped but still numbered.
template <class Mesh>
void WalkMesh(Cast &c, OBJ_tdst_GameObject *o, const LocalRay &ray, const MATH_tdst_Vector *points, uint32_t elements,
              bool visualScaled, Mesh &mesh) {
    // Counts triangles across all the elements and indexes the cob's face normals, so a filtered
    // element must still add its count. With elements of 4, 3 and 5 triangles, the third element's
    // first triangle is number 7 whether or not the second was filtered.
    int number = 0;
    for (uint32_t e = 0; e < elements; ++e) {
        COL_tdst_Material *material = mesh.Material(e);
        if (Filtered(c, material)) {
            number += mesh.Count(e);
            continue;
        }
        for (int k = 0; k < mesh.Count(e); ++k, ++number) {
            const uint16_t *i = mesh.Index(e, k);
            // The material goes along only when the cast records materials; filtering has already
            // used it above in either case.
            if (TestTriangle(c, o, ray, points[i[0]], points[i[1]], points[i[2]], mesh.Normal(e, k, number),
                             visualScaled, int(e), k, number, c.cobMaterials ? material : nullptr))
                return;
        }
    }
}

// A partitioned cob's triangles through its cast tree, the nearer child
// first, so that the first hits found pass over the nodes beyond them; a
// node the ray enters beyond the best hit holds no nearer triangle. Of the
// hits at the nearest distance the one first in box order is kept, as a
// walk of the boxes in their order keeps it. The tests are those of
// HitTriangle; those that read the triangle's record only for a crossing
// nearer than the best.
void WalkTree(Cast &c, OBJ_tdst_GameObject *o, const LocalRay &ray, COL_tdst_Cob *cob,
              const COL_tdst_IndexedTriangles *tri, const COL_tdst_CastTree *tree) {
    const COL_tdst_CastTriangle *triangles = tree->dst_Triangles;
    const COL_tdst_CastRecord *records = tree->dst_Records;
    // A local copy: c.best and the world's block stay untouched during the walk and are written
    // once, by take, for the triangle finally kept.
    float best = c.best;
    int32_t kept = -1; // the triangle of the nearest hit so far
    auto material = [&](uint16_t element) {
        return cob->pst_MaterialList ? COL_GetMaterialRecord(cob, &tri->dst_Element[element]) : nullptr;
    };
    // The hit on triangle i, taken as the cast's.
    auto take = [&](int32_t i) {
        const COL_tdst_CastRecord &r = records[i];
        float t;
        MATH_tdst_Vector hit;
        // The walk works out only the distance of a crossing. The full intersection is run again
        // on the chosen triangle to get its hit point, so this cost is paid once per cob and not
        // for each candidate.
        GEO_RayIntersectTriangle(&ray.origin, &ray.direction, &triangles[i].st_A, &r.st_B, &r.st_C, &t, &hit, 0);
        // An occlusion test records nothing, so the material is not looked up for it.
        COL_tdst_Material *m = c.occlusion || !c.cobMaterials ? nullptr : material(r.uw_Element);
        return TakeHit(c, o, ray, t, hit, r.st_Normal, r.uw_Element, r.uw_Triangle, r.l_Number, m);
    };
    // Triangle i against the ray; true when the cast ends there.
    auto test = [&](int32_t i) {
        const COL_tdst_CastTriangle &p = triangles[i];
        float u, v, t;
        // Reads only the compact triangle, which turns most candidates away before their larger
        // record is touched. The negated comparison drops crossings behind the origin and
        // distances that are not numbers.
        if (!GEO_RayCrossesTriangle(&ray.origin, &ray.direction, &p.st_A, &p.st_AB, &p.st_AC, &u, &v, &t) ||
            !(t >= 0.0f))
            return false;
        const COL_tdst_CastRecord &r = records[i];
        // Nearer wins; at an equal distance the smaller place wins, because the tree's order
        // differs from the box order. Example: two triangles at distance 5 with places 12 and 7
        // leave 7 kept, whichever is met first. While nothing is kept yet, a crossing exactly at
        // the starting best is refused.
        if (!(t < best) && !(kept >= 0 && t == best && r.ull_Place < records[kept].ull_Place)) return false;
        if (Vec3_Dot(&r.st_Normal, &ray.direction) > 0) return false; // back face
        // The material lookup comes last, so it is made only for triangles that have passed every
        // geometric test.
        if (BeyondSegment(ray, best, p.st_A, r.st_B, r.st_C) || Filtered(c, material(r.uw_Element))) return false;
        // An occlusion test ends at any triangle nearer than the best.
        if (c.occlusion) return take(i);
        // Lowering best here is what shortens the slab tests of the nodes still to come.
        best = t;
        kept = i;
        return false;
    };
    const Slab slab(ray);
    // Nodes put aside with the distance at which the ray enters them.
    struct Pending {
        int32_t node;
        float at;
    } stack[128];
    // Going down, an inner node puts aside at most one child, so the entries in use never
    // outnumber the levels above the current node. The depth of the tree must therefore stay
    // within the array; no push checks for room.
    int top = 0;
    float at = 0.0f;
    // -1 means there is no node to visit. A tree without nodes, or a ray that misses the root,
    // skips the loop but still reaches the triangles tested after it.
    int32_t node = tree->l_NbNodes && slab.Enters(tree->dst_Nodes[0], best, at) ? 0 : -1;
    while (node >= 0) {
        const COL_tdst_CastNode &n = tree->dst_Nodes[node];
        // A count other than 0 marks a leaf, whose l_Data is its first triangle. In an inner node
        // l_Data is the left child, and the right child is the node just after it.
        if (n.l_Count) {
            for (int32_t i = n.l_Data; i < n.l_Data + n.l_Count; ++i)
                if (test(i)) return;
            node = -1;
        } else {
            float atLeft, atRight;
            // Passing the current best as the reach drops a child that the ray enters beyond the
            // nearest hit. A child entered exactly at that distance still passes, as ties need it.
            const bool inLeft = slab.Enters(tree->dst_Nodes[n.l_Data], best, atLeft),
                       inRight = slab.Enters(tree->dst_Nodes[n.l_Data + 1], best, atRight);
            if (inLeft && inRight) {
                // Example: with the left child entered at 6 and the right at 2, the right is
                // walked first and the left waits with 6. If the right yields a hit at 4, the left
                // is dropped when it comes off the stack.
                const bool leftFirst = atLeft <= atRight;
                stack[top++] = leftFirst ? Pending{n.l_Data + 1, atRight} : Pending{n.l_Data, atLeft};
                node = leftFirst ? n.l_Data : n.l_Data + 1;
            } else {
                node = inLeft ? n.l_Data : inRight ? n.l_Data + 1 : -1;
            }
        }
        // The best hit may have come nearer since a node was put aside.
        while (node < 0 && top) {
            const Pending pending = stack[--top];
            // The comparison includes equality: a node entered exactly at the best distance may
            // hold an equally near triangle with an earlier place. Refused entries are simply
            // popped, and the loop goes on until one passes or the stack is empty.
            if (pending.at <= best) node = pending.node;
        }
    }
    // Triangles from l_TreeTriangles on are tested one by one. They come after the nodes so that
    // best is already low, and the comparison by place keeps ties independent of this order.
    for (int32_t i = tree->l_TreeTriangles; i < tree->l_NbTriangles; ++i)
        if (test(i)) return;
    // Reached only by a nearest-hit cast with a candidate, since an occlusion test returns at its
    // first accepted triangle.
    if (kept >= 0) take(kept);
}

struct CobMesh {
    COL_tdst_Cob *cob;
    COL_tdst_IndexedTriangles *tri;
    int Count(uint32_t e) const { return tri->dst_Element[e].uw_NbTriangles; }
    const uint16_t *Index(uint32_t e, int k) const { return tri->dst_Element[e].dst_Triangle[k].auw_Index; }
    // Face normals are stored in one run for the whole cob, so the running number is used and not
    // the element and its triangle.
    MATH_tdst_Vector Normal(uint32_t, int, int number) const { return tri->dst_FaceNormal[number]; }
    COL_tdst_Material *Material(uint32_t e) const {
        return cob->pst_MaterialList ? COL_GetMaterialRecord(cob, &tri->dst_Element[e]) : nullptr;
    }
};

// A drawn geometry's triangles: the first three indices of each 16-byte triangle,
// the face normal worked out from its points; no materials.
struct VisualMesh {
    const Geometry *geometry;
    int Count(uint32_t e) const {
        const GeometryElement &element = geometry->dst_Element[e];
        // An element without triangles stored reports 0, so the walk never calls Index or Normal
        // on it.
        return element.dst_Triangle ? element.l_NbTriangles : 0;
    }
    const uint16_t *Index(uint32_t e, int k) const { return geometry->dst_Element[e].dst_Triangle[k].auw_Index; }
    MATH_tdst_Vector Normal(uint32_t e, int k, int) const {
        const uint16_t *i = Index(e, k);
        const MATH_tdst_Vector *p = geometry->dst_Point;
        MATH_tdst_Vector u, v, n;
        Vec3_Sub(&u, &p[i[1]], &p[i[0]]);
        Vec3_Sub(&v, &p[i[2]], &p[i[0]]);
        Vec3_Cross(&n, &u, &v);
        // Left without normalisation, as HitTriangle needs only its sign and TakeHit makes it a
        // unit. The order of the indices decides the front: points (0,0,0), (1,0,0), (0,1,0) give
        // (0,0,1), so a ray going down z meets the front.
        return n;
    }
    COL_tdst_Material *Material(uint32_t) const { return nullptr; }
};

void CastTriangleCob(Cast &c, OBJ_tdst_GameObject *o, COL_tdst_Cob *cob) {
    auto *tri = static_cast<COL_tdst_IndexedTriangles *>(cob->p_Geometry);
    if (!tri || !tri->dst_Element) return;
    // The ray is carried without the object's scale, so local distances equal world distances and
    // can be compared with c.best directly. This is why WalkMesh below is told that nothing is
    // scaled.
    const LocalRay ray = CarryRay(c, COL_MatrixWithoutScale(OBJ_pst_GetAbsoluteMatrix(o)));
    // Moving points (a saved copy) may have left the partition's boxes.
    if (COL_tdst_Partition *partition = tri->dst_PointCopy ? nullptr : tri->pst_Partition) {
        WalkTree(c, o, ray, cob, tri, COL_PartitionCastTree(partition, tri));
        return;
    }
    CobMesh mesh{cob, tri};
    WalkMesh(c, o, ray, tri->dst_Point, tri->ul_NbElements, false, mesh);
}

// A geometry record has no box partition: every triangle of every element is tested.
void CastVisual(Cast &c, OBJ_tdst_GameObject *o) {
    const auto *visual = static_cast<const OBJ_tdst_Visual *>(o->pst_Base ? o->pst_Base->pst_Visual : nullptr);
    if (!visual || !(visual->ul_VisualFlags & kVisualHasGeometry)) return;
    const Geometry *geometry = COL_VisualGeometry(o);
    if (!geometry || geometry->l_NbPoints <= 0 || geometry->l_NbElements <= 0) return;
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(o);
    // The full matrix is used here, scale included, because the drawn points are in the object's
    // unscaled space. The local distances may then differ from the world's, which the scale flag
    // passed to WalkMesh makes TestTriangle correct.
    const LocalRay ray = CarryRay(c, *m);
    VisualMesh mesh{geometry};
    WalkMesh(c, o, ray, geometry->dst_Point, uint32_t(geometry->l_NbElements), m->lType & MATH_Ci_Scale, mesh);
}

// The box, sphere and cylinder cobs of the map whose bit is set, nearest first kept.
void CastShapes(Cast &c, OBJ_tdst_GameObject *o, COL_tdst_ColMap *map) {
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(o);
    const LocalRay ray = CarryRay(c, *m);
    for (int i = 0; i < map->uc_NbCobs; ++i) {
        COL_tdst_Cob *cob = map->dpst_Cob[i];
        // Bit i of uc_Active switches cob i on; empty slots and cobs without geometry are passed
        // over.
        if (!(map->uc_Active & (1u << i)) || !cob || !cob->p_Geometry) continue;
        if (cob->uc_Type != COL_C_CobBox && cob->uc_Type != COL_C_CobSphere && cob->uc_Type != COL_C_CobCylinder) continue;
        // A shape has no elements, so the lookup gets none and one material stands for the whole
        // cob.
        COL_tdst_Material *material = cob->pst_MaterialList ? COL_GetMaterialRecord(cob, nullptr) : nullptr;
        if (Filtered(c, material)) continue;
        const void *data = static_cast<const COL_tdst_Shape *>(cob->p_Geometry)->p_Data;
        MATH_tdst_Vector local, point, normal;
        float d;
        if (cob->uc_Type == COL_C_CobBox) {
            const auto *box = static_cast<const COL_tdst_BoxShape *>(data);
            const float record[6] = {box->st_Min.x, box->st_Min.y, box->st_Min.z, box->st_Max.x, box->st_Max.y, box->st_Max.z};
            const int face = GEO_RayIntersectAABB(&ray.origin, &ray.direction, record, &local, c.best, &d);
            // face is 0 for a miss, else the axis hit counted from 1, which is why 1 is taken off
            // to index the normal. Example: face 3 with the ray going down z gives the normal (0,
            // 0, 1), facing the ray's origin.
            if (!face || !(d < c.best)) continue;
            Matrix_TransformVertex(&point, m, &local);
            // The face's normal in the object's space, carried into the world.
            MATH_tdst_Vector faceNormal{0, 0, 0};
            (&faceNormal.x)[face - 1] = (&ray.direction.x)[face - 1] > 0 ? -1.0f : 1.0f;
            Matrix_TransformVectorNoScale(&normal, m, &faceNormal);
        } else if (cob->uc_Type == COL_C_CobSphere) {
            const auto *sphere = static_cast<const COL_tdst_SphereShape *>(data);
            float record[4];
            // The sphere is tested in the world, with its centre carried out and its radius used
            // as stored, whereas the box and cylinder are tested with the ray in the object's
            // space. Its hit point therefore needs no carrying back.
            Matrix_TransformVertex(reinterpret_cast<MATH_tdst_Vector *>(record), m, &sphere->st_Center);
            record[3] = sphere->f_Radius;
            if (!GEO_RayIntersectSphere(&c.origin, &c.direction, record, &point, c.best, &d) || !(d < c.best)) continue;
            // A negative distance is reported as a hit at the ray's start. It also becomes the
            // best, so no later hit at 0 or more can replace it.
            if (d < 0) point = c.origin;
            // A sphere's hit records this fixed upward normal wherever it was met; a cylinder's
            // records the ray's direction reversed.
            normal = {0, 0, 1};
        } else {
            const auto *cylinder = static_cast<const COL_tdst_CylinderShape *>(data);
            const MATH_tdst_Vector up{0, 0, 1};
            // The axis is z in the object's own space, so the cylinder turns with its object,
            // unlike the bounding cylinder, which stays vertical.
            if (!GEO_RayIntersectCylinder(&ray.origin, &ray.direction, &cylinder->st_Center, &up, cylinder->f_Radius,
                                          cylinder->f_HalfHeight, c.best, &d, &local, nullptr) ||
                !(d < c.best))
                continue;
            Matrix_TransformVertex(&point, m, &local);
            Vec3_Neg(&normal, &c.direction);
        }
        // A shape does not end an occlusion test: it lowers the best and is recorded like any
        // other hit, and the walk goes on.
        c.best = d;
        // The three -1 values tell a reader of the block that the hit was on a shape and that
        // there is no element or triangle to look up.
        RecordHit(c, o, point, normal, -1, -1, -1, c.cobMaterials ? material : nullptr);
    }
}

// Measured against c.best, not the full reach, so once something is hit the objects whose volumes
// lie farther are skipped whole. The distance found is dropped; only yes or no matters here. Any
// type other than sphere or cylinder is read as a box.
bool BVHit(const Cast &c, OBJ_tdst_GameObject *o) {
    float d;
    switch (OBJ_BV_GetType(o->pst_BV)) {
    case OBJ_C_BV_Sphere: return COL_RayHitsSphereBV(&c.origin, &c.direction, o, &d, c.best);
    case OBJ_C_BV_Cylinder: return COL_RayHitsCylinderBV(&c.origin, &c.direction, o, &d, c.best);
    default: return COL_RayHitsBoxBV(&c.origin, &c.direction, o, &d, c.best);
    }
}

void Gather(Cast &c, OBJ_tdst_GameObject *o) {
    COL_tdst_LastCast &block = c.world->st_LastCast;
    // When the list is full the count stays at COL_C_MaxCrossed and each further object replaces
    // the last entry, so the earlier entries keep the first objects met.
    if (block.l_NbCrossed < COL_C_MaxCrossed)
        block.apst_Crossed[block.l_NbCrossed++] = o;
    else
        block.apst_Crossed[COL_C_MaxCrossed - 1] = o;
}

// A collision-map object of the second and third casters that passes the
// filter. The volume test goes first: it turns away most objects, for less
// than the filter costs.
void CastCollisionMap(Cast &c, OBJ_tdst_GameObject *o, bool gather, uint32_t setMask, uint32_t clearMask, int kind) {
    if (!BVHit(c, o) || !OBJ_FilterTest(o, setMask, clearMask, kind)) return;
    // Such an object is listed on its volume alone and cannot stop the ray. As the volume is
    // measured against the best hit so far, the list depends on the walk's order: an object beyond
    // a hit already found is not listed.
    if (gather && (o->ul_ControlFlags & COL_C_ControlFlag_CastSkip)) {
        Gather(c, o);
        return;
    }
    COL_tdst_ColMap *map = COL_MapOf(o);
    if (!map || !map->uc_NbCobs || !map->dpst_Cob || !map->dpst_Cob[0]) return;
    // The first cob's type decides for the whole map. A map that starts with triangles has only
    // that first cob cast; any other map has its shapes cast.
    if (map->dpst_Cob[0]->uc_Type != COL_C_CobTriangles)
        CastShapes(c, o, map);
    else if (map->uc_Active & 1)
        CastTriangleCob(c, o, map->dpst_Cob[0]);
}

Cast Begin(WOR_tdst_World *world, OBJ_tdst_GameObject *caster, const MATH_tdst_Vector *origin,
           const MATH_tdst_Vector *direction, float maxDistance, int *occlusion) {
    // maxDistance is given twice: as the reach asked for and as the starting best.
    Cast c{world, caster, *origin, *direction, maxDistance, maxDistance, occlusion};
    world->st_LastCast.l_NbCrossed = 0;
    // 1 stands until a triangle is met, so a cast that finds nothing, or returns early after this
    // point, reports the way as clear.
    if (occlusion) *occlusion = 1;
    return c;
}

// The ray's end must not lie beyond the box on an axis the ray runs along.
bool AxisReject(const MATH_tdst_Vector *origin, const MATH_tdst_Vector *direction, const MATH_tdst_Vector *min,
                const MATH_tdst_Vector *max, float maxDistance) {
    // Example on one axis: for a box from 10 to 12 and a ray from 0 going up, a reach of 8 ends at
    // 8, short of 10, and is rejected, while a reach of 11 is not. Where the direction is 0, start
    // and end coincide and must lie between the two sides.
    MATH_tdst_Vector end;
    Vec3_AddScaled(&end, origin, direction, maxDistance);
    const float *o = &origin->x, *d = &direction->x, *e = &end.x, *lo = &min->x, *hi = &max->x;
    for (int axis = 0; axis < 3; ++axis)
        if (d[axis] > 0 ? (o[axis] > hi[axis] || lo[axis] > e[axis]) : (lo[axis] > o[axis] || e[axis] > hi[axis]))
            return true;
    return false;
}

} // namespace

int COL_RayHitsSphereBV(const MATH_tdst_Vector *origin, const MATH_tdst_Vector *direction, OBJ_tdst_GameObject *object,
                        float *distance, float maxDistance) {
    // A bounding sphere is stored as its centre in the object's space, then its radius. The centre
    // follows the object's full matrix; the radius is used as stored.
    const float *bv = object->pst_BV;
    const MATH_tdst_Vector local{bv[0], bv[1], bv[2]};
    float sphere[4];
    Matrix_TransformVertex(reinterpret_cast<MATH_tdst_Vector *>(sphere), OBJ_pst_GetAbsoluteMatrix(object), &local);
    sphere[3] = bv[3];
    // The sphere's farthest corner along the ray behind the origin: all of it is behind.
    const MATH_tdst_Vector corner{sphere[0] + (direction->x > 0 ? bv[3] : -bv[3]),
                                  sphere[1] + (direction->y > 0 ? bv[3] : -bv[3]),
                                  sphere[2] + (direction->z > 0 ? bv[3] : -bv[3])};
    MATH_tdst_Vector toCorner;
    Vec3_Sub(&toCorner, &corner, origin);
    // Example along +x with the centre 5 behind the origin: radius 2 puts the corner at -3, a
    // miss, while radius 6 puts it at +1 and leaves the answer to the exact test. The corner is
    // that of the cube around the sphere, so this can only let too much through.
    if (Vec3_Dot(&toCorner, direction) < 0) return 0;
    return GEO_RayIntersectSphere(origin, direction, sphere, nullptr, maxDistance, distance);
}

int COL_RayHitsBox(const MATH_tdst_Vector *origin, const MATH_tdst_Vector *direction, const MATH_tdst_Vector *min,
                   const MATH_tdst_Vector *max, float *distance, float maxDistance) {
    // A rejection here returns before the distance is written, so a caller that reads it must
    // check the result or set a value beforehand.
    if (AxisReject(origin, direction, min, max, maxDistance)) return 0;
    const float box[6] = {min->x, min->y, min->z, max->x, max->y, max->z};
    return GEO_RayIntersectAABB(origin, direction, box, nullptr, maxDistance, distance) != 0;
}

int COL_RayHitsBoxBV(const MATH_tdst_Vector *origin, const MATH_tdst_Vector *direction, OBJ_tdst_GameObject *object,
                     float *distance, float maxDistance) {
    const float *bv = object->pst_BV;
    const MATH_tdst_Vector &at = OBJ_pst_GetAbsoluteMatrix(object)->T;
    // Only the object's translation places the box. Its corners stay aligned with the world
    // however the object turns, so the stored extents are used without rotation or scale.
    const MATH_tdst_Vector min{at.x + bv[0], at.y + bv[1], at.z + bv[2]}, max{at.x + bv[3], at.y + bv[4], at.z + bv[5]};
    return COL_RayHitsBox(origin, direction, &min, &max, distance, maxDistance);
}

int COL_RayHitsCylinderBV(const MATH_tdst_Vector *origin, const MATH_tdst_Vector *direction,
                          OBJ_tdst_GameObject *object, float *, float maxDistance) {
    const float *bv = object->pst_BV;
    const MATH_tdst_Vector local{bv[0], bv[1], bv[2]}, up{0, 0, 1};
    MATH_tdst_Vector centre;
    Matrix_TransformVertex(&centre, OBJ_pst_GetAbsoluteMatrix(object), &local);
    const float dx = origin->x - centre.x, dy = origin->y - centre.y;
    // An origin within the cylinder's circle seen from above counts as a hit at any height and in
    // any direction. For the casts this is only a first sieve, and the object's own geometry
    // decides afterwards. The distance parameter is left unwritten on every path.
    if (dx * dx + dy * dy < bv[3] * bv[3]) return 1;
    float d;
    return GEO_RayIntersectCylinder(origin, direction, &centre, &up, bv[3], bv[4], maxDistance, &d, nullptr, nullptr);
}

int COL_SphereTouchesObjectBV(const MATH_tdst_Vector *centre, float radius, OBJ_tdst_GameObject *object) {
    // The values are read as in the ray tests: centre, radius and, for a cylinder, half height,
    // carried by the full matrix; for a box, two corners moved by the translation only.
    const float *bv = object->pst_BV;
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(object);
    const MATH_tdst_Vector local{bv[0], bv[1], bv[2]};
    MATH_tdst_Vector c;
    switch (OBJ_BV_GetType(bv)) {
    case OBJ_C_BV_Sphere:
        Matrix_TransformVertex(&c, m, &local);
        return GEO_SphereIntersectSphere(&c, bv[3], centre, radius);
    case OBJ_C_BV_Cylinder:
        Matrix_TransformVertex(&c, m, &local);
        return GEO_SphereIntersectCylinder(&c, bv[3], bv[4], centre, radius);
    default: {
        const MATH_tdst_Vector min{m->T.x + bv[0], m->T.y + bv[1], m->T.z + bv[2]},
            max{m->T.x + bv[3], m->T.y + bv[4], m->T.z + bv[5]};
        return GEO_SphereIntersectAABB(centre, radius, &min, &max);
    }
    }
}

OBJ_tdst_GameObject *COL_RayCastObjects(WOR_tdst_World *world, OBJ_tdst_GameObject *caster,
                                        const MATH_tdst_Vector *origin, const MATH_tdst_Vector *direction,
                                        float maxDistance, uint32_t setMask, uint32_t clearMask, int kind,
                                        int *occlusion, int skip) {
    // Without a world nothing at all is written, the occlusion result included.
    if (!world) return nullptr;
    Cast c = Begin(world, caster, origin, direction, maxDistance, occlusion);
    c.zoneFlags = CasterZoneFlags(caster, 0);
    c.zoneFilter = true;
    c.cobMaterials = false;
    WOR_ForEachListed(&world->st_ActivObjects, [&](OBJ_tdst_GameObject *o) {
        // The list walk cannot be broken off from inside, so once the cast has ended each
        // remaining object is turned away here.
        if (c.ended || o == caster || !(o->ul_ControlFlags & kActive)) return;
        if (!(o->ul_IdentityFlags & (OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims))) return;
        if ((skip && (o->ul_ControlFlags & COL_C_ControlFlag_CastSkip)) || !OBJ_FilterTest(o, setMask, clearMask, kind))
            return;
        if (!BVHit(c, o)) return;
        // Drawn geometry takes precedence: an object with both flags is cast by its triangles
        // only. One with the animation flag alone is cast by its collision shapes, and not at all
        // if its first cob holds triangles.
        if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) {
            CastVisual(c, o);
            return;
        }
        COL_tdst_ColMap *map = COL_MapOf(o);
        if (map && map->uc_NbCobs && map->dpst_Cob && map->dpst_Cob[0] && map->dpst_Cob[0]->uc_Type != COL_C_CobTriangles)
            CastShapes(c, o, map);
    });
    return c.ended ? nullptr : c.result;
}

OBJ_tdst_GameObject *COL_RayCastCollisionMaps(WOR_tdst_World *world, OBJ_tdst_GameObject *caster,
                                              const MATH_tdst_Vector *origin, const MATH_tdst_Vector *direction,
                                              float maxDistance, uint32_t setMask, uint32_t clearMask, int kind,
                                              int *occlusion, int gather, int zoneFilter, int filter1000,
                                              int filter200000) {
    if (!world) return nullptr;
    Cast c = Begin(world, caster, origin, direction, maxDistance, occlusion);
    c.zoneFlags = CasterZoneFlags(caster, 0);
    c.zoneFilter = zoneFilter, c.filter1000 = filter1000, c.filter200000 = filter200000;
    WOR_ForEachListed(&world->st_ColMapList, [&](OBJ_tdst_GameObject *o) {
        // Both bits must be set; comparing with the whole mask, and not just with 0, refuses an
        // object that has only one of them.
        if (c.ended || o == caster || (o->ul_ControlFlags & (kActive | kListed)) != (kActive | kListed)) return;
        CastCollisionMap(c, o, gather, setMask, clearMask, kind);
    });
    return c.ended ? nullptr : c.result;
}

OBJ_tdst_GameObject *COL_RayCastOverlapList(WOR_tdst_World *world, OBJ_tdst_GameObject *caster,
                                            const MATH_tdst_Vector *origin, const MATH_tdst_Vector *direction,
                                            float maxDistance, uint32_t setMask, uint16_t clearMask, int kind,
                                            uint16_t zoneFlags, OBJ_tdst_GameObject *excluded, int *occlusion,
                                            int gather, int zoneFilter, int filter1000, int filter200000) {
    if (!world) return nullptr;
    Cast c = Begin(world, caster, origin, direction, maxDistance, occlusion);
    const OBJ_tdst_DetectionList *list = caster && caster->pst_Extended && caster->pst_Extended->pst_Collision
                                             ? caster->pst_Extended->pst_Collision->pst_Detection
                                             : nullptr;
    // Begin has already run, so a caster without a detection list still leaves the crossed count
    // at 0 and the occlusion result at 1.
    if (!list) return nullptr;
    // The zone flags given by the caller apply only when the caster has no zone set of its own.
    c.zoneFlags = CasterZoneFlags(caster, zoneFlags);
    c.zoneFilter = zoneFilter, c.filter1000 = filter1000, c.filter200000 = filter200000;
    for (uint32_t i = 0; i < list->ul_Count && !c.ended; ++i) {
        // Entries are stored as words and turned back into pointers here. They can be null, and an
        // object without a collision map can be among them, so both are checked before the cast.
        OBJ_tdst_GameObject *o = Mem_WordTo<OBJ_tdst_GameObject>(list->pul_Entries[i]);
        if (!o || o == excluded || o == caster || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap)) continue;
        if ((o->ul_ControlFlags & (kActive | kListed)) != (kActive | kListed)) continue;
        CastCollisionMap(c, o, gather, setMask, clearMask, kind);
    }
    return c.ended ? nullptr : c.result;
}

OBJ_tdst_GameObject *COL_RayFirstObjectByBV(const PtrTable *list, const MATH_tdst_Vector *origin,
                                            const MATH_tdst_Vector *direction, float maxDistance, uint32_t setMask,
                                            uint32_t clearMask, int kind, int skip) {
    OBJ_tdst_GameObject *first = nullptr;
    WOR_ForEachListed(list, [&](OBJ_tdst_GameObject *o) {
        if (!(o->ul_ControlFlags & kActive) || (skip && (o->ul_ControlFlags & COL_C_ControlFlag_CastSkip))) return;
        if (!OBJ_FilterTest(o, setMask, clearMask, kind)) return;
        // -1 marks a distance that was never written.
        float d = -1;
        const int hit = OBJ_BV_GetType(o->pst_BV) == OBJ_C_BV_Sphere
                            ? COL_RayHitsSphereBV(origin, direction, o, &d, maxDistance)
                            : COL_RayHitsBoxBV(origin, direction, o, &d, maxDistance);
        if (!hit || d == -1) return; // a ray starting inside the volume
        // Shrinking the reach makes each later volume beat the one kept. Example: with a reach of
        // 50 and a hit at 20, a volume entered at 30 is now out of reach, so the last object kept
        // is the nearest.
        maxDistance = d;
        first = o;
    });
    return first;
}

int COL_SphereCollectObjects(WOR_tdst_World *world, OBJ_tdst_GameObject *caster, const MATH_tdst_Vector *centre,
                             float radius, uint32_t setMask, uint32_t clearMask, int kind, int options,
                             OBJ_tdst_GameObject **out, int capacity) {
    if (!world) return 0;
    // No ray is cast: this only carries the filter settings in the form Filtered takes, and the
    // centre and zeros just fill the ray's fields.
    Cast filter{world, caster, *centre, *centre, 0, 0, nullptr};
    filter.zoneFlags = CasterZoneFlags(caster, 0);
    // The bits of options: 1 leaves out objects flagged CastSkip, 2 turns on the zone filter, 4
    // the 0x1000 filter and 8 the 0x200000 filter. Example: 6 filters by zone and by 0x1000.
    filter.zoneFilter = options & 2, filter.filter1000 = options & 4, filter.filter200000 = options & 8;
    int count = 0;
    auto touch = [&](OBJ_tdst_GameObject *o) {
        // Counting goes on past the capacity while writing stops. With room for 4 and 7 touches, 4
        // entries are written and 7 is returned, so the caller must limit its reading to the
        // capacity. An object is entered once for every cob or triangle touched and can fill
        // several places.
        if (count < capacity) out[count] = o;
        ++count;
    };
    WOR_ForEachListed(&world->st_ColMapList, [&](OBJ_tdst_GameObject *o) {
        if (o == caster || (o->ul_ControlFlags & (kActive | kListed)) != (kActive | kListed)) return;
        if ((options & 1) && (o->ul_ControlFlags & COL_C_ControlFlag_CastSkip)) return;
        if (!OBJ_FilterTest(o, setMask, clearMask, kind) || !COL_SphereTouchesObjectBV(centre, radius, o)) return;
        COL_tdst_ColMap *map = COL_MapOf(o);
        if (!map || !map->uc_NbCobs || !map->dpst_Cob || !map->dpst_Cob[0]) return;
        const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(o);
        MATH_tdst_Matrix inverse;
        Matrix_Invert(&inverse, m);
        MATH_tdst_Vector local;
        // The centre in the object's space with its scale undone, for the box and cylinder cobs.
        // The sphere cob is instead carried out and compared in the world.
        Matrix_TransformVertex(&local, &inverse, centre);
        if (map->dpst_Cob[0]->uc_Type != COL_C_CobTriangles) {
            for (int i = 0; i < map->uc_NbCobs; ++i) {
                COL_tdst_Cob *cob = map->dpst_Cob[i];
                if (!(map->uc_Active & (1u << i)) || !cob || !cob->p_Geometry) continue;
                if (Filtered(filter, cob->pst_MaterialList ? COL_GetMaterialRecord(cob, nullptr) : nullptr)) continue;
                const void *data = static_cast<const COL_tdst_Shape *>(cob->p_Geometry)->p_Data;
                bool touches = false;
                if (cob->uc_Type == COL_C_CobBox) {
                    const auto *box = static_cast<const COL_tdst_BoxShape *>(data);
                    touches = GEO_SphereIntersectAABB(&local, radius, &box->st_Min, &box->st_Max);
                } else if (cob->uc_Type == COL_C_CobSphere) {
                    const auto *sphere = static_cast<const COL_tdst_SphereShape *>(data);
                    MATH_tdst_Vector c;
                    Matrix_TransformVertexNoScale(&c, m, &sphere->st_Center);
                    touches = GEO_SphereIntersectSphere(&c, sphere->f_Radius, centre, radius);
                } else if (cob->uc_Type == COL_C_CobCylinder) {
                    const auto *cylinder = static_cast<const COL_tdst_CylinderShape *>(data);
                    touches = GEO_SphereIntersectCylinder(&cylinder->st_Center, cylinder->f_Radius,
                                                          cylinder->f_HalfHeight, &local, radius);
                }
                if (touches) touch(o);
            }
            return;
        }
        if (!(map->uc_Active & 1)) return;
        COL_tdst_Cob *cob = map->dpst_Cob[0];
        auto *tri = static_cast<COL_tdst_IndexedTriangles *>(cob->p_Geometry);
        if (!tri) return;
        const MATH_tdst_Matrix unscaled = COL_MatrixWithoutScale(m);
        MATH_tdst_Matrix unscaledInverse;
        Matrix_Invert(&unscaledInverse, &unscaled);
        // Replaces the centre worked out above, since triangle points are compared without the
        // object's scale. It must come before the lambda below runs, as that reads local by
        // reference.
        Matrix_TransformVertex(&local, &unscaledInverse, centre);
        auto triangle = [&](uint32_t e, int k) {
            const COL_tdst_Element &el = tri->dst_Element[e];
            if (Filtered(filter, cob->pst_MaterialList ? COL_GetMaterialRecord(cob, &el) : nullptr)) return;
            const uint16_t *i = el.dst_Triangle[k].auw_Index;
            if (GEO_SphereIntersectTriangle(&local, radius, &tri->dst_Point[i[0]], &tri->dst_Point[i[1]],
                                            &tri->dst_Point[i[2]]))
                touch(o);
        };
        // Without usable boxes every triangle is tested; the condition matches the one
        // CastTriangleCob uses to choose between tree and mesh.
        if (!tri->pst_Partition || tri->dst_PointCopy) {
            for (uint32_t e = 0; e < tri->ul_NbElements; ++e)
                for (int k = 0; k < tri->dst_Element[e].uw_NbTriangles; ++k) triangle(e, k);
            return;
        }
        // The boxes the sphere's bounds reach, in box order.
        const MATH_tdst_Vector lo{local.x - radius, local.y - radius, local.z - radius},
            hi{local.x + radius, local.y + radius, local.z + radius};
        std::vector<int, MemAllocator<int>> &nearby = NearbyRoom(tri->pst_Partition);
        const int near = COL_PartitionBoxesNear(tri->pst_Partition, &lo, &hi, nearby.data());
        for (int n = 0; n < near; ++n) {
            const COL_tdst_PartitionBox &box = tri->pst_Partition->dst_Boxes[nearby[size_t(n)]];
            // The query used the cube around the sphere, which reaches farther at its corners.
            // Example: with radius 1 at the origin, a box starting at (0.9, 0.9, 0.9) meets the
            // cube, but its nearest point is about 1.56 away and it is skipped.
            if (!GEO_SphereIntersectAABB(&local, radius, &box.st_Min, &box.st_Max)) continue;
            // Each entry of a box names one element and lists some of that element's triangles by
            // their number within it; an entry whose element lies outside the mesh is passed over.
            for (int n = 0; n < box.l_NbEntries; ++n)
                for (int t = 0; t < box.dst_Entries[n].uw_NbTriangles; ++t)
                    if (box.dst_Entries[n].uw_Element < tri->ul_NbElements)
                        triangle(box.dst_Entries[n].uw_Element, box.dst_Entries[n].puw_Triangles[t]);
        }
    });
    return count;
}
