// Detection zones; see COLzone.h.
#include "engine/collision/COLzone.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/GEOprimitives.h"

namespace {
// The p_Shape pointer is untyped and uc_Type says what it points to, so a zone must have been
// compared with one of these two values before Box or Sphere casts it. A zone of another type has
// to be turned away before that point.
constexpr uint8_t kBox = 1, kSphere = 2;

// The larger; a that is not a number loses.
float Larger(float a, float b) { return a > b ? a : b; }

// The slot of zone number n; -1 without one.
int SlotOf(const COL_tdst_ZoneSet *set, int n) {
    if (!set || !set->pst_List || !set->dpst_Slot || n < 0 || n >= COL_C_MaxZones) return -1;
    const int slot = set->pst_List->puc_IndexMap[n];
    return slot < set->uc_NbSlots && set->dpst_Slot[slot] ? slot : -1;
}

// The zone of number n when it may be tested: active, flag 0x04, a box or sphere with a shape.
const COL_tdst_Zone *TestedZone(OBJ_tdst_GameObject *o, int n) {
    COL_tdst_ZoneSet *set = COL_ZoneSetOfZoned(o);
    const int slot = SlotOf(set, n);
    // The order matters: the slot must be known to exist before the active bit is looked up and
    // dpst_Slot is read.
    if (slot < 0 || !COL_ZoneIsActive(set, slot)) return nullptr;
    const COL_tdst_Zone *zone = set->dpst_Slot[slot];
    if (!(zone->uc_Flags & COL_C_ZoneTested) || !zone->p_Shape) return nullptr;
    return zone->uc_Type == kBox || zone->uc_Type == kSphere ? zone : nullptr;
}

// Gate for the two setters. It asks neither for the active bit nor for flag 0x04, so a zone that
// is switched off can still be resized or moved.
COL_tdst_Zone *OwnZone(OBJ_tdst_GameObject *o, int n) {
    COL_tdst_ZoneSet *set = COL_ZoneSetOfZoned(o);
    const int slot = SlotOf(set, n);
    // uw_OwnMask is indexed by slot, while uw_ActiveMask is indexed by zone number. With number 3
    // mapped to slot 1, ownership is bit 1 here and activity is bit 3 in COL_ZoneIsActive.
    if (slot < 0 || !(set->uw_OwnMask & (1u << slot))) return nullptr;
    COL_tdst_Zone *zone = set->dpst_Slot[slot];
    return zone->p_Shape && (zone->uc_Type == kBox || zone->uc_Type == kSphere) ? zone : nullptr;
}


const COL_tdst_BoxShape &Box(const COL_tdst_Zone *z) { return *static_cast<const COL_tdst_BoxShape *>(z->p_Shape); }
const COL_tdst_SphereShape &Sphere(const COL_tdst_Zone *z) {
    return *static_cast<const COL_tdst_SphereShape *>(z->p_Shape);
}

// True when the matrix's scale is to be applied to the zone's shape: the matrix must carry one and
// the zone must not opt out of it.
bool Scaled(const COL_tdst_Zone *zone, const MATH_tdst_Matrix *m) {
    return (m->lType & MATH_Ci_Scale) && !(zone->uc_Flags & COL_C_ZoneNoScale);
}

// A sphere zone's world centre and radius.
void SphereInWorld(const COL_tdst_Zone *zone, OBJ_tdst_GameObject *o, MATH_tdst_Vector *centre, float *radius) {
    MATH_tdst_Vector b;
    COL_ZoneGetWorldExtents(zone, o, centre, &b);
    *radius = b.x;
}


// Shared by the two public point tests. The point is taken in world space; a box is tested in its
// owner's frame, where its sides are axis-aligned again, and a sphere in world space.
int PointInZone(OBJ_tdst_GameObject *zoneOwner, int n, OBJ_tdst_GameObject *pointOwner, bool centre) {
    if (!OBJ_IsPlaced(zoneOwner) || !OBJ_IsPlaced(pointOwner)) return 0;
    const COL_tdst_Zone *zone = TestedZone(zoneOwner, n);
    if (!zone) return 0;
    MATH_tdst_Vector p;
    if (centre)
        OBJ_GetBVCenterGlobal(pointOwner, &p);
    else
        p = OBJ_pst_GetAbsoluteMatrix(pointOwner)->T;
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(zoneOwner);
    if (zone->uc_Type == kBox) {
        const COL_tdst_BoxShape &box = Box(zone);
        // A box that is flat along an axis holds no point.
        if (box.st_Min.x == box.st_Max.x || box.st_Min.y == box.st_Max.y || box.st_Min.z == box.st_Max.z) return 0;
        // The scale counts only for a zone that says it ignores it elsewhere.
        const MATH_tdst_Matrix frame = (zone->uc_Flags & COL_C_ZoneNoScale) ? *m : COL_MatrixWithoutScale(m);
        MATH_tdst_Vector l;
        Matrix_InvTransformVertex(&l, &frame, &p);
        // The comparisons are strict, so a point exactly on a face is outside: with x from 0 to 2,
        // x = 2 fails and x = 1.99 passes.
        return box.st_Min.x < l.x && l.x < box.st_Max.x && box.st_Min.y < l.y && l.y < box.st_Max.y &&
               box.st_Min.z < l.z && l.z < box.st_Max.z;
    }
    if (Sphere(zone).f_Radius == 0) return 0;
    MATH_tdst_Vector c, d;
    float r;
    SphereInWorld(zone, zoneOwner, &c, &r);
    Vec3_Sub(&d, &p, &c);
    // Comparing squares saves a square root. A point exactly on the surface is outside, as with
    // the box.
    return Vec3_SquaredLength(&d) < r * r;
}

} // namespace

// Each link is checked in turn, so an object without the records yields null, which SlotOf and
// COL_ZoneIsActive accept.
COL_tdst_ZoneSet *COL_ZoneSetOfZoned(OBJ_tdst_GameObject *o) {
    if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ZoneSets) || !o->pst_Extended || !o->pst_Extended->pst_Collision) return nullptr;
    return o->pst_Extended->pst_Collision->pst_ZoneSet;
}

COL_tdst_Zone *COL_ZoneOf(OBJ_tdst_GameObject *o, int n) {
    COL_tdst_ZoneSet *set = COL_ZoneSetOfZoned(o);
    const int slot = SlotOf(set, n);
    return slot < 0 ? nullptr : set->dpst_Slot[slot];
}

int COL_ZoneIsActive(const COL_tdst_ZoneSet *set, int slot) {
    if (!set || !set->pst_List) return 0;
    // The mask is read at the zone number, not at the slot. If numbers 2 and 7 both map to slot 5,
    // the search stops at 2, so bit 2 decides for both and bit 7 has no effect.
    for (int j = 0; j < COL_C_MaxZones; ++j)
        if (set->pst_List->puc_IndexMap[j] == slot) return (set->uw_ActiveMask >> j) & 1;
    return 0;
}

// The outputs are left untouched for a null zone, a missing shape or another shape type, so
// callers check these first or initialise the vectors.
void COL_ZoneGetWorldExtents(const COL_tdst_Zone *zone, OBJ_tdst_GameObject *object, MATH_tdst_Vector *a,
                             MATH_tdst_Vector *b) {
    if (!zone || !zone->p_Shape) return;
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(object);
    const bool scaled = Scaled(zone, m);
    if (zone->uc_Type == kBox) {
        const COL_tdst_BoxShape &box = Box(zone);
        MATH_tdst_Vector c, h, C, H;
        Vec3_Add(&c, &box.st_Max, &box.st_Min);
        Vec3_Scale(&c, 0.5f);
        // h runs from the centre to the maximum corner. It is carried as a vector, without the
        // translation, while the centre is carried as a point.
        Vec3_Sub(&h, &box.st_Max, &c);
        if (scaled) {
            Matrix_TransformVertex(&C, m, &c);
            Matrix_TransformVector(&H, m, &h);
        } else {
            Matrix_TransformVertexNoScale(&C, m, &c);
            Matrix_TransformVectorNoScale(&H, m, &h);
        }
        // Turning can make components negative, and the absolute values keep a's components from
        // exceeding b's. A half-diagonal (1, 2, 3) after a quarter turn about z is (-2, 1, 3) or
        // (2, -1, 3), and both give a spread of (2, 1, 3). Just this one diagonal is carried, not
        // all eight corners.
        const MATH_tdst_Vector spread{std::fabs(H.x), std::fabs(H.y), std::fabs(H.z)};
        Vec3_Sub(a, &C, &spread);
        Vec3_Add(b, &C, &spread);
    } else if (zone->uc_Type == kSphere) {
        const COL_tdst_SphereShape &sphere = Sphere(zone);
        if (scaled)
            Matrix_TransformVertex(a, m, &sphere.st_Center);
        else
            Matrix_TransformVertexNoScale(a, m, &sphere.st_Center);
        // A sphere stays a sphere under uneven scale by taking the largest one: radius 2 with
        // scales 1, 3 and 2 becomes 6. The y and z of b are not written.
        b->x = sphere.f_Radius * (scaled ? Matrix_GetMaxScale(m) : 1.0f);
    }
}

// This test and COL_PositionInZone differ only in the last argument: the centre of the bounding
// volume here, the object's translation there.
int COL_BVCenterInZone(OBJ_tdst_GameObject *a, int n, OBJ_tdst_GameObject *b, int which) {
    return which ? PointInZone(b, n, a, true) : PointInZone(a, n, b, true);
}

int COL_PositionInZone(OBJ_tdst_GameObject *a, int n, OBJ_tdst_GameObject *b, int which) {
    return which ? PointInZone(b, n, a, false) : PointInZone(a, n, b, false);
}

// The volume's type chooses the test. The zone's world extents serve the sphere cases, while a box
// zone against a cylinder or a box passes its local corners together with the owner's matrix, so
// its turn is taken into account.
int COL_ZoneMeetsBV(OBJ_tdst_GameObject *a, int n, OBJ_tdst_GameObject *b, int swap) {
    if (!OBJ_IsPlaced(a) || !OBJ_IsPlaced(b)) return 0;
    OBJ_tdst_GameObject *owner = swap ? b : a, *other = swap ? a : b;
    const COL_tdst_Zone *zone = TestedZone(owner, n);
    if (!zone) return 0;
    MATH_tdst_Vector za, zb;
    COL_ZoneGetWorldExtents(zone, owner, &za, &zb);
    const MATH_tdst_Matrix *zm = OBJ_pst_GetAbsoluteMatrix(owner), *vm = OBJ_pst_GetAbsoluteMatrix(other);
    const float *bv = other->pst_BV;
    const bool boxZone = zone->uc_Type == kBox;
    MATH_tdst_Vector centre, closest;
    switch (OBJ_BV_GetType(bv)) {
    case OBJ_C_BV_Sphere: {
        OBJ_GetBVCenterGlobal(other, &centre);
        // A sphere volume grows with its object's largest scale. The cylinder and box cases below
        // use their stored sizes unscaled.
        const float radius = bv[3] * Matrix_GetMaxScale(vm);
        // The zone's world extents, not its two corners carried by a turned matrix.
        return boxZone ? GEO_SphereAABBClosestPoint(&centre, radius, &za, &zb, &closest)
                       : GEO_SphereIntersectSphere(&za, zb.x, &centre, radius);
    }
    case OBJ_C_BV_Cylinder: {
        OBJ_GetBVCenterGlobal(other, &centre);
        const float radius = bv[3], half = bv[4];
        if (!boxZone) return GEO_SphereIntersectCylinder(&centre, radius, half, &za, zb.x);
        // Against a box zone the cylinder is replaced by the upright box round it. Radius 1 and
        // half height 2 give a box from (-1, -1, -2) to (1, 1, 2) about the centre, so a zone that
        // touches just a corner region such as (0.9, 0.9, 0) counts as met, though that point is
        // about 1.27 from the axis.
        const MATH_tdst_Vector extent{radius, radius, half};
        MATH_tdst_Vector lo, hi;
        Vec3_Sub(&lo, &centre, &extent);
        Vec3_Add(&hi, &centre, &extent);
        return GEO_AABBIntersectTransformedBox(&lo, &hi, &Box(zone).st_Min, &Box(zone).st_Max, zm);
    }
    case OBJ_C_BV_AABBox: {
        const MATH_tdst_Vector bmin{bv[0], bv[1], bv[2]}, bmax{bv[3], bv[4], bv[5]};
        MATH_tdst_Vector lo, hi;
        // The volume is moved by the translation alone; its object's rotation and scale do not
        // enter. A minimum of (-1, -1, 0) at translation (10, 0, 0) becomes (9, -1, 0).
        Vec3_Add(&lo, &vm->T, &bmin);
        Vec3_Add(&hi, &vm->T, &bmax);
        return boxZone ? GEO_AABBIntersectTransformedBox(&lo, &hi, &Box(zone).st_Min, &Box(zone).st_Max, zm)
                       : GEO_AABBNearPoint(&za, zb.x, &lo, &hi);
    }
    default:
        ERR_AssertFailed(0, "COLMain", __LINE__, "", "Unknown BV type", nullptr, 1);
    }
}

// The zone lies within a sphere round the owner's translation: its centre
// offset and half-diagonal (or radius) carried by the 3x3 part, whose stretch
// is bounded by the square root of its largest row sum times its largest
// column sum of absolute values (at least 1, for a matrix whose 3x3 part the
// transforms skip), and by the largest scale (at least 1, for the tests that
// leave the scale out). A sphere's radius counts sqrt(3) times for the tests
// that compare it axis by axis. The margin covers the rounding of both sides.
// Out of reach only on finite figures.
int COL_ZoneMayReachBox(OBJ_tdst_GameObject *o, int n, const MATH_tdst_Vector *lo, const MATH_tdst_Vector *hi) {
    COL_tdst_ZoneSet *set = COL_ZoneSetOfZoned(o);
    const int slot = SlotOf(set, n);
    // No slot means there is nothing to reach. The active bit and flag 0x04 are not consulted, so
    // a 1 promises nothing and the exact test must still follow.
    if (slot < 0) return 0;
    const COL_tdst_Zone *zone = set->dpst_Slot[slot];
    if (!zone->p_Shape || (zone->uc_Type != kBox && zone->uc_Type != kSphere)) return 0;
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(o);
    // A coordinate that is not a number counts as inside.
    float gap = 0;
    for (int i = 0; i < 3; ++i) {
        const float t = (&m->T.x)[i];
        // Distance from the translation to the box along one axis, 0 when it lies between the two
        // sides. For T = (5, 0, 0) and a box from (0, 0, 0) to (2, 2, 2), x gives 3 and y and z
        // give 0, so gap, which holds the squared distance, ends at 9.
        const float d = Larger(Larger((&lo->x)[i] - t, t - (&hi->x)[i]), 0.0f);
        gap += d * d;
    }
    // The owner inside the box, or far beyond any figure: the exact tests decide.
    if (!(gap > 0) || !std::isfinite(gap)) return 1;
    // Bounds how far the 3x3 part can lengthen a vector without finding its true maximum. For a
    // turn of 45 degrees about z the largest row and column sums are both 1.414, so the bound is
    // 1.414 where the true stretch is 1. It may be too large but not too small, which is the side
    // that keeps a 0 correct.
    float rowSum = 0, columnSum = 0;
    for (int i = 0; i < 3; ++i) {
        const float *row = &m->Ix + 4 * i;
        rowSum = Larger(std::fabs(row[0]) + std::fabs(row[1]) + std::fabs(row[2]), rowSum);
        columnSum = Larger(std::fabs((&m->Ix)[i]) + std::fabs((&m->Jx)[i]) + std::fabs((&m->Kx)[i]), columnSum);
    }
    float stretch = Larger(std::sqrt(rowSum * columnSum), 1.0f);
    // The scale is stored apart from the 3x3 part, so its largest absolute value multiplies the
    // bound.
    if (m->lType & MATH_Ci_Scale)
        stretch *= Larger(Larger(std::fabs(m->Sx), 1.0f), Larger(std::fabs(m->Sy), std::fabs(m->Sz)));
    float reach;
    if (zone->uc_Type == kBox) {
        const COL_tdst_BoxShape &box = Box(zone);
        const MATH_tdst_Vector middle{(box.st_Max.x + box.st_Min.x) * 0.5f, (box.st_Max.y + box.st_Min.y) * 0.5f,
                                      (box.st_Max.z + box.st_Min.z) * 0.5f},
            half{box.st_Max.x - middle.x, box.st_Max.y - middle.y, box.st_Max.z - middle.z};
        // No point of the box is farther from the local origin than the length of its centre plus
        // that of its half-diagonal. A box from (1, 0, 0) to (3, 2, 2) has centre (2, 1, 1) and
        // half (1, 1, 1), giving 2.449 + 1.732 = 4.181 before the stretch.
        reach = (std::sqrt(Vec3_Dot(&middle, &middle)) + std::sqrt(Vec3_Dot(&half, &half))) * stretch;
    } else {
        const COL_tdst_SphereShape &sphere = Sphere(zone);
        reach = (std::sqrt(Vec3_Dot(&sphere.st_Center, &sphere.st_Center)) + 1.7320508f * std::fabs(sphere.f_Radius)) *
                stretch;
    }
    const float size = Larger(Larger(std::fabs(m->T.x), std::fabs(m->T.y)), std::fabs(m->T.z)) + std::sqrt(gap);
    // The last term grows with the coordinates because float rounding does. A reach of 10 at a
    // size of 1000 becomes 10.01 + 0.001 + 0.01 = 10.021.
    reach = reach * 1.001f + 1e-3f + 1e-5f * size;
    // gap is already squared, so reach is squared to match. If that square overflows to infinity
    // the comparison fails and the answer is 1, leaving the decision to the exact test.
    return !(std::isfinite(reach) && gap > reach * reach);
}

int COL_ZonesMeet(OBJ_tdst_GameObject *a, int n, int m, OBJ_tdst_GameObject *b) {
    if (!OBJ_IsPlaced(a) || !OBJ_IsPlaced(b)) return 0;
    const COL_tdst_Zone *za = TestedZone(a, n), *zb = TestedZone(b, m);
    if (!za || !zb) return 0;
    const MATH_tdst_Matrix *ma = OBJ_pst_GetAbsoluteMatrix(a), *mb = OBJ_pst_GetAbsoluteMatrix(b);
    if (za->uc_Type == kBox && zb->uc_Type == kBox) {
        MATH_tdst_Matrix inverse, relative;
        Matrix_Invert(&inverse, ma);
        // relative takes b's local space through the world into a's, where a's box is axis-aligned
        // and can be tested with its stored corners.
        Matrix_Mul(&relative, mb, &inverse);
        return GEO_AABBIntersectTransformedBox(&Box(za).st_Min, &Box(za).st_Max, &Box(zb).st_Min, &Box(zb).st_Max,
                                               &relative);
    }
    if (za->uc_Type == kSphere && zb->uc_Type == kSphere) {
        MATH_tdst_Vector ca, cb;
        float ra, rb;
        SphereInWorld(za, a, &ca, &ra);
        SphereInWorld(zb, b, &cb, &rb);
        return GEO_SphereIntersectSphere(&ca, ra, &cb, rb);
    }
    // A box and a sphere, in the box owner's frame.
    const bool boxFirst = za->uc_Type == kBox;
    const COL_tdst_Zone *boxZone = boxFirst ? za : zb, *sphereZone = boxFirst ? zb : za;
    const MATH_tdst_Matrix *bm = boxFirst ? ma : mb, *sm = boxFirst ? mb : ma;
    const COL_tdst_SphereShape &sphere = Sphere(sphereZone);
    MATH_tdst_Vector lo = Box(boxZone).st_Min, hi = Box(boxZone).st_Max, centre, local, closest;
    float radius = sphere.f_Radius;
    // With a scaled box owner the scale moves from the matrix into the box's corners, and the
    // sphere is brought in through a frame without scale. Distances then stay in world units, so
    // the sphere's radius remains comparable: a box from -1 to 1 with Sx = 2 becomes -2 to 2.
    if (bm->lType & MATH_Ci_Scale) {
        if (!(boxZone->uc_Flags & COL_C_ZoneNoScale)) {
            lo = {lo.x * bm->Sx, lo.y * bm->Sy, lo.z * bm->Sz};
            hi = {hi.x * bm->Sx, hi.y * bm->Sy, hi.z * bm->Sz};
        }
        const bool sphereScaled = !(sphereZone->uc_Flags & COL_C_ZoneNoScale);
        if (sphereScaled)
            Matrix_TransformVertex(&centre, sm, &sphere.st_Center);
        else
            Matrix_TransformVertexNoScale(&centre, sm, &sphere.st_Center);
        const MATH_tdst_Matrix frame = COL_MatrixWithoutScale(bm);
        Matrix_InvTransformVertex(&local, &frame, &centre);
        // The radius follows the same flag as the centre above; scaling one without the other
        // would misplace the sphere's surface.
        if (sphereScaled) radius *= Matrix_GetMaxScale(sm);
    } else {
        Matrix_TransformVertex(&centre, sm, &sphere.st_Center);
        Matrix_InvTransformVertex(&local, bm, &centre);
    }
    return GEO_SphereAABBClosestPoint(&local, radius, &lo, &hi, &closest);
}

int COL_SegmentCrossesZone(OBJ_tdst_GameObject *a, const MATH_tdst_Vector *p0, const MATH_tdst_Vector *p1,
                           OBJ_tdst_GameObject *b, int n) {
    COL_tdst_ZoneSet *set = COL_ZoneSetOfZoned(a);
    // Without a matrix copy there is no earlier place to sweep from, so nothing counts as crossed.
    if (!set || !set->pst_MatrixCopy || !OBJ_IsPlaced(a) || !OBJ_IsPlaced(b)) return 0;
    const COL_tdst_Zone *zone = TestedZone(b, n);
    if (!zone) return 0;
    MATH_tdst_Matrix inverse;
    // Only b's present matrix is used, so b is treated as standing still while the segment moves.
    Matrix_Invert(&inverse, OBJ_pst_GetAbsoluteMatrix(b));
    MATH_tdst_Vector e, f, g, h, w;
    // Takes a point of a's frame to the world by the given matrix, then into b's frame, where the
    // zone's stored shape can be used as it is.
    auto carry = [&](MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *p) {
        Matrix_TransformVertex(&w, m, p);
        Matrix_TransformVertex(out, &inverse, &w);
    };
    // e and f are the old ends of the segment, g and h the new ones. With both matrices unturned,
    // b at the origin and a moved by (0, 2, 0), the segment (0, 0, 0)-(1, 0, 0) gives e = (0, 0,
    // 0), f = (1, 0, 0), g = (0, 2, 0) and h = (1, 2, 0). Triangles e-f-h and g-e-h share the
    // diagonal e-h and fill that 1 by 2 rectangle.
    carry(&e, set->pst_MatrixCopy, p0);
    carry(&f, set->pst_MatrixCopy, p1);
    carry(&g, OBJ_pst_GetAbsoluteMatrix(a), p0);
    carry(&h, OBJ_pst_GetAbsoluteMatrix(a), p1);
    // Two triangles cover the quadrilateral swept by the old segment and its first point's path.
    if (zone->uc_Type == kBox) {
        const COL_tdst_BoxShape &box = Box(zone);
        return GEO_TriangleIntersectAABB(&box.st_Min, &box.st_Max, &e, &f, &h) ||
               GEO_TriangleIntersectAABB(&box.st_Min, &box.st_Max, &g, &e, &h);
    }
    const COL_tdst_SphereShape &sphere = Sphere(zone);
    return GEO_SphereIntersectTriangle(&sphere.st_Center, sphere.f_Radius, &e, &f, &h) ||
           GEO_SphereIntersectTriangle(&sphere.st_Center, sphere.f_Radius, &g, &e, &h);
}

int COL_CollectObjectsOnSegment(WOR_tdst_World *world, OBJ_tdst_GameObject *a, const MATH_tdst_Vector *p0,
                                const MATH_tdst_Vector *p1, int n, uint32_t setMask, uint32_t clearMask, int kind,
                                OBJ_tdst_GameObject **out, int max) {
    // a itself must carry the flag of the list that is searched; otherwise the result is empty.
    if (!world || max <= 0 || !a || !(a->ul_IdentityFlags & OBJ_C_IdentityFlag_ZoneSetB)) return 0;
    int count = 0;
    WOR_ForEachListed(&world->st_ZoneSetBList, [&](OBJ_tdst_GameObject *o) {
        // The return leaves the callback for this one object, not the walk. Checking count first
        // keeps writes within the max entries that out must hold, and the cheap filter runs before
        // the swept test.
        if (count >= max || o == a || !OBJ_FilterTest(o, setMask, clearMask, kind)) return;
        if (COL_SegmentCrossesZone(a, p0, p1, o, n)) out[count++] = o;
    });
    return count;
}

// size holds full extents for a box but the radius, in x, for a sphere. Both are in the object's
// own units, before its matrix.
void COL_ZoneSetSize(OBJ_tdst_GameObject *object, int n, const MATH_tdst_Vector *size) {
    COL_tdst_Zone *zone = OwnZone(object, n);
    if (!zone) return;
    if (zone->uc_Type == kSphere) {
        static_cast<COL_tdst_SphereShape *>(zone->p_Shape)->f_Radius = size->x;
        return;
    }
    auto &box = *static_cast<COL_tdst_BoxShape *>(zone->p_Shape);
    MATH_tdst_Vector centre, half;
    Vec3_Add(&centre, &box.st_Min, &box.st_Max);
    Vec3_Scale(&centre, 0.5f);
    // The centre is kept and the sides move evenly: an extent of 0 to 2 given size 4 has centre 1
    // and half 2, so it becomes -1 to 3.
    Vec3_ScaledCopy(&half, size, 0.5f);
    Vec3_Sub(&box.st_Min, &centre, &half);
    Vec3_Add(&box.st_Max, &centre, &half);
}

// point is in the object's own frame, unlike the result of COL_ZoneGetCenter, which has been
// through the matrix; the two agree just when that matrix changes nothing.
void COL_ZoneSetCenter(OBJ_tdst_GameObject *object, int n, const MATH_tdst_Vector *point) {
    COL_tdst_Zone *zone = OwnZone(object, n);
    if (!zone) return;
    if (zone->uc_Type == kSphere) {
        static_cast<COL_tdst_SphereShape *>(zone->p_Shape)->st_Center = *point;
        return;
    }
    auto &box = *static_cast<COL_tdst_BoxShape *>(zone->p_Shape);
    MATH_tdst_Vector centre, move;
    Vec3_Add(&centre, &box.st_Min, &box.st_Max);
    Vec3_Scale(&centre, 0.5f);
    // Both corners are shifted by the same amount, so the size is kept: an extent of 0 to 2 moved
    // to centre 5 shifts by 4 and becomes 4 to 6.
    Vec3_Sub(&move, point, &centre);
    Vec3_AddInPlace(&box.st_Min, &move);
    Vec3_AddInPlace(&box.st_Max, &move);
}

float COL_ZoneGetRadius(OBJ_tdst_GameObject *object, int n) {
    const COL_tdst_Zone *zone = COL_ZoneOf(object, n);
    if (!zone || !zone->p_Shape) return 0;
    if (zone->uc_Type == kSphere) return Sphere(zone).f_Radius;
    if (zone->uc_Type != kBox) return 0;
    const COL_tdst_BoxShape &box = Box(zone);
    // This is the longest full side, not half of it: sides of 2, 4 and 1 give 4. No scale is
    // applied, for the sphere's radius either.
    return std::max({box.st_Max.x - box.st_Min.x, box.st_Max.y - box.st_Min.y, box.st_Max.z - box.st_Min.z});
}

void COL_ZoneGetCenter(OBJ_tdst_GameObject *object, int n, MATH_tdst_Vector *out) {
    *out = {0, 0, 0};
    const COL_tdst_Zone *zone = COL_ZoneOf(object, n);
    if (!zone || !zone->p_Shape) return;
    MATH_tdst_Vector centre;
    if (zone->uc_Type == kSphere) {
        centre = Sphere(zone).st_Center;
    } else if (zone->uc_Type == kBox) {
        Vec3_Add(&centre, &Box(zone).st_Min, &Box(zone).st_Max);
        Vec3_Scale(&centre, 0.5f);
    } else {
        return;
    }
    // The early returns above leave the zero vector written at the start, so a zero result can
    // also be a real centre at the world origin.
    Matrix_TransformVertex(out, OBJ_pst_GetAbsoluteMatrix(object), &centre);
}
