// Bounding-volume queries; see COLbv.h.
#include "engine/collision/COLbv.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/collision/COLcast.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/COLzone.h"
#include "engine/collision/GEOprimitives.h"
#include "engine/modifiers/MDFwindzone.h"

namespace {

constexpr float kBVFar = 3.402822e38f;

// Does not return, which is why the switches below can end in it without a result.
[[noreturn]] void Fatal(const char *message) { ERR_AssertFailed(0, "COLMain", __LINE__, "", message, nullptr, 1); }

// A volume in world position: box corners, or a centre with radius and half-height.
struct Volume {
    int type;
    MATH_tdst_Vector min, max, centre;
    float radius, half;
};

// Adds the object's translation to the stored volume; rotation and scale play no part. For a box,
// radius and half merely hold two of its corner figures and are not to be used.
Volume WorldVolume(OBJ_tdst_GameObject *o) {
    const float *bv = o->pst_BV;
    const MATH_tdst_Vector &t = OBJ_pst_GetAbsoluteMatrix(o)->T;
    Volume v{OBJ_BV_GetType(bv), {}, {}, {}, bv[3], bv[4]};
    if (v.type == OBJ_C_BV_AABBox) {
        v.min = {t.x + bv[0], t.y + bv[1], t.z + bv[2]};
        v.max = {t.x + bv[3], t.y + bv[4], t.z + bv[5]};
    } else {
        v.centre = {t.x + bv[0], t.y + bv[1], t.z + bv[2]};
    }
    return v;
}


// Strictly inside; flat boxes and empty spheres and cylinders hold nothing.
int VolumeContains(const Volume &v, const MATH_tdst_Vector &p) {
    switch (v.type) {
    case OBJ_C_BV_AABBox:
        // A box without thickness on any one axis is refused outright.
        if (v.min.x == v.max.x || v.min.y == v.max.y || v.min.z == v.max.z) return 0;
        return v.min.x < p.x && p.x < v.max.x && v.min.y < p.y && p.y < v.max.y && v.min.z < p.z && p.z < v.max.z;
    case OBJ_C_BV_Sphere: {
        if (v.radius == 0) return 0;
        MATH_tdst_Vector d;
        Vec3_Sub(&d, &p, &v.centre);
        return Vec3_SquaredLength(&d) < v.radius * v.radius;
    }
    case OBJ_C_BV_Cylinder: {
        if (v.radius == 0) return 0;
        const float dx = p.x - v.centre.x, dy = p.y - v.centre.y;
        // A point exactly on the side passes this step: with radius 2 and dx 2, 4 is not greater
        // than 4. The height test that follows is strict, so a cylinder with half-height 0 holds
        // nothing.
        if (dx * dx + dy * dy > v.radius * v.radius) return 0;
        return std::fabs(p.z - v.centre.z) < v.half;
    }
    default:
        Fatal("Unknown BV type.");
    }
}


// The large variant's oriented box, in the object's frame.
void LargeBox(const OBJ_tdst_GameObject *o, MATH_tdst_Vector *min, MATH_tdst_Vector *max) {
    *min = {o->pst_BV[12], o->pst_BV[13], o->pst_BV[14]};
    *max = {o->pst_BV[15], o->pst_BV[16], o->pst_BV[17]};
}

// The world box of q against p's oriented box placed by p's unscaled matrix.
int WorldBoxAgainstLarge(OBJ_tdst_GameObject *p, OBJ_tdst_GameObject *q) {
    // q's volume stays aligned to the world axes, while p's large box becomes a centre, three axes
    // from the matrix rows and half extents. Corners at -1 and 3 on an axis give a middle of 1 and
    // a half extent of 2. Leaving the scale out keeps those extents at their stored size.
    const Volume box = WorldVolume(q);
    MATH_tdst_Vector min, max, middle, centre, half;
    LargeBox(p, &min, &max);
    Vec3_Add(&middle, &min, &max);
    Vec3_Scale(&middle, 0.5f);
    Vec3_Sub(&half, &max, &min);
    Vec3_Scale(&half, 0.5f);
    const MATH_tdst_Matrix m = COL_MatrixWithoutScale(OBJ_pst_GetAbsoluteMatrix(p));
    Matrix_TransformVertex(&centre, &m, &middle);
    const MATH_tdst_Vector i = Matrix_GetRow(&m, 0), j = Matrix_GetRow(&m, 1), k = Matrix_GetRow(&m, 2);
    if (box.type != OBJ_C_BV_AABBox) {
        // A round volume's box: centre grown by the radius (and half-height).
        const MATH_tdst_Vector r{box.radius, box.radius, box.type == OBJ_C_BV_Cylinder ? box.half : box.radius};
        MATH_tdst_Vector lo, hi;
        // The box is larger than the round volume it encloses, so a large box that reaches just a
        // corner of it counts as meeting.
        Vec3_Sub(&lo, &box.centre, &r);
        Vec3_Add(&hi, &box.centre, &r);
        return GEO_AABBIntersectOBB(&lo, &hi, &centre, &i, &j, &k, &half);
    }
    return GEO_AABBIntersectOBB(&box.min, &box.max, &centre, &i, &j, &k, &half);
}

int LargeAgainstLarge(OBJ_tdst_GameObject *p, OBJ_tdst_GameObject *q) {
    const MATH_tdst_Matrix mp = COL_MatrixWithoutScale(OBJ_pst_GetAbsoluteMatrix(p)), mq = COL_MatrixWithoutScale(OBJ_pst_GetAbsoluteMatrix(q));
    MATH_tdst_Matrix inverse, relative;
    Matrix_Invert(&inverse, &mp);
    // Takes a point from q's frame to the world and on into p's frame. There p's box is aligned to
    // the axes, and the same box test as for a world box can be used.
    Matrix_Mul(&relative, &mq, &inverse);
    MATH_tdst_Vector pmin, pmax, qmin, qmax, middle, centre, half;
    LargeBox(p, &pmin, &pmax);
    LargeBox(q, &qmin, &qmax);
    Vec3_Add(&middle, &qmin, &qmax);
    Vec3_Scale(&middle, 0.5f);
    Vec3_Sub(&half, &qmax, &qmin);
    Vec3_Scale(&half, 0.5f);
    Matrix_TransformVertex(&centre, &relative, &middle);
    const MATH_tdst_Vector i = Matrix_GetRow(&relative, 0), j = Matrix_GetRow(&relative, 1), k = Matrix_GetRow(&relative, 2);
    return GEO_AABBIntersectOBB(&pmin, &pmax, &centre, &i, &j, &k, &half);
}

// A world box holding every point of the object's volume that a zone test
// may reach (radii and extents taken whatever their sign); false when the
// volume has no such box (a type the tests refuse, figures not finite).
bool VolumeReach(OBJ_tdst_GameObject *o, MATH_tdst_Vector *lo, MATH_tdst_Vector *hi) {
    const float *bv = o->pst_BV;
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(o);
    MATH_tdst_Vector centre, extent;
    switch (OBJ_BV_GetType(bv)) {
    case OBJ_C_BV_Sphere: {
        OBJ_GetBVCenterGlobal(o, &centre);
        // The largest scale of the matrix is applied so that the box covers the sphere at its
        // widest; the cylinder's figures below are taken unscaled.
        const float r = std::fabs(bv[3] * Matrix_GetMaxScale(m));
        extent = {r, r, r};
        break;
    }
    case OBJ_C_BV_Cylinder:
        OBJ_GetBVCenterGlobal(o, &centre);
        extent = {std::fabs(bv[3]), std::fabs(bv[3]), std::fabs(bv[4])};
        break;
    case OBJ_C_BV_AABBox:
        for (int i = 0; i < 3; ++i) {
            const float a = (&m->T.x)[i] + bv[i], b = (&m->T.x)[i] + bv[3 + i];
            (&lo->x)[i] = std::min(a, b);
            (&hi->x)[i] = std::max(a, b);
        }
        // One sum tests six figures: an infinity or a NaN in any of them leaves the sum not
        // finite. A sum that overflows also gives false, which costs the shortcut but no result.
        return std::isfinite(lo->x + lo->y + lo->z + hi->x + hi->y + hi->z);
    default:
        return false;
    }
    Vec3_Sub(lo, &centre, &extent);
    Vec3_Add(hi, &centre, &extent);
    return std::isfinite(lo->x + lo->y + lo->z + hi->x + hi->y + hi->z);
}

} // namespace

// Chooses the test by the two volume types. The helpers for mixed pairs take their shapes in a
// fixed order, so A and B change places where needed. The volumes come from WorldVolume, hence
// unrotated and unscaled.
int COL_BVOverlap(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b) {
    const Volume A = WorldVolume(a), B = WorldVolume(b);
    switch (A.type) {
    case OBJ_C_BV_AABBox:
        switch (B.type) {
        case OBJ_C_BV_AABBox:
            // Boxes that just touch overlap: a maximum of 2 against a minimum of 2 is not less, so
            // that axis does not part them.
            return !(A.min.x > B.max.x || A.max.x < B.min.x || A.min.y > B.max.y || A.max.y < B.min.y ||
                     A.min.z > B.max.z || A.max.z < B.min.z);
        case OBJ_C_BV_Sphere: return GEO_AABBNearPoint(&B.centre, B.radius, &A.min, &A.max);
        case OBJ_C_BV_Cylinder: return GEO_CylinderIntersectAABB(&B.centre, B.radius, B.half, &A.min, &A.max);
        default: Fatal("Cannot intersect AABBox BV with that type.");
        }
    case OBJ_C_BV_Sphere:
        switch (B.type) {
        case OBJ_C_BV_AABBox: return GEO_AABBNearPoint(&A.centre, A.radius, &B.min, &B.max);
        case OBJ_C_BV_Sphere: return GEO_SphereIntersectSphere(&A.centre, A.radius, &B.centre, B.radius);
        case OBJ_C_BV_Cylinder: return GEO_SphereIntersectCylinder(&B.centre, B.radius, B.half, &A.centre, A.radius);
        default: Fatal("Cannot intersect spherical BV with that type.");
        }
    case OBJ_C_BV_Cylinder:
        switch (B.type) {
        case OBJ_C_BV_AABBox: return GEO_CylinderIntersectAABB(&A.centre, A.radius, A.half, &B.min, &B.max);
        case OBJ_C_BV_Sphere: return GEO_SphereIntersectCylinder(&A.centre, A.radius, A.half, &B.centre, B.radius);
        case OBJ_C_BV_Cylinder:
            return GEO_CylinderIntersectCylinder(&A.centre, A.radius, A.half, &B.centre, B.radius, B.half);
        default: Fatal("Cannot intersect cylinder BV with that type.");
        }
    default:
        Fatal("Unknown BV type");
    }
}

int COL_ObjectsCollide(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b, int useLargeA, int useLargeB, int useBroadPhase) {
    constexpr uint32_t kInBroadPhase = OBJ_C_ControlFlag_HasCobMap, kKeepsList = OBJ_C_ControlFlag_HasDetection;
    COL_tdst_BroadPhase *bp = WOR_gpst_CurrentWorld ? WOR_gpst_CurrentWorld->pst_BroadPhase : nullptr;
    // The pair bits can stand in for the volume test only if both objects have an index and at
    // least one of them keeps an overlap list. Otherwise the request is dropped and the volumes
    // are compared directly.
    if (!bp || !(a->ul_ControlFlags & kInBroadPhase) || !(b->ul_ControlFlags & kInBroadPhase) ||
        a->uw_BroadPhaseIndex == COL_C_NoBroadPhaseIndex || b->uw_BroadPhaseIndex == COL_C_NoBroadPhaseIndex ||
        !((a->ul_ControlFlags | b->ul_ControlFlags) & kKeepsList))
        useBroadPhase = 0;
    // LargeBox reads figures 12 to 17 of the volume, so the large test is allowed only for an
    // object flagged as having them.
    if (!(a->ul_IdentityFlags & OBJ_C_IdentityFlag_LargeBV)) useLargeA = 0;
    if (!(b->ul_IdentityFlags & OBJ_C_IdentityFlag_LargeBV)) useLargeB = 0;
    // The object that keeps an overlap list becomes p, and the large flags are swapped along with
    // the objects. If both keep one, a is p.
    const bool aFirst = a->ul_ControlFlags & kKeepsList;
    OBJ_tdst_GameObject *p = aFirst ? a : b, *q = aFirst ? b : a;
    const int largeP = aFirst ? useLargeA : useLargeB, largeQ = aFirst ? useLargeB : useLargeA;
    // The bits date from the last sort and compare intervals per axis, which is coarser than
    // COL_BVOverlap. Spheres of radius 1 at (0,0,0) and (1.9,1.9,0) overlap on the three axes and
    // pass here, though their centres are about 2.69 apart.
    if (useBroadPhase) {
        for (COL_tdst_BroadPhaseAxis *axis : bp->apst_Axes) {
            uint32_t word, bit;
            if (!COL_PairBitTestPair(axis->aul_PairBits, p->uw_BroadPhaseIndex, q->uw_BroadPhaseIndex,
                                     COL_C_BroadPhaseIndexes, &word, &bit))
                return 0;
        }
    } else if (!COL_BVOverlap(p, q)) {
        return 0;
    }
    // Reached once the ordinary volumes meet; the large boxes can then only turn a yes into a no.
    // The object with the large box is passed first.
    if (largeP && largeQ) return LargeAgainstLarge(p, q);
    if (largeP) return WorldBoxAgainstLarge(p, q);
    if (largeQ) return WorldBoxAgainstLarge(q, p);
    return 1;
}

// With which non-zero a's position is tested against b's volume, otherwise b's position against
// a's. An object that is not placed gives 0.
int COL_ObjectPositionInBV(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b, int which) {
    if (!OBJ_IsPlaced(a) || !OBJ_IsPlaced(b)) return 0;
    OBJ_tdst_GameObject *owner = which ? b : a, *point = which ? a : b;
    return VolumeContains(WorldVolume(owner), OBJ_pst_GetAbsoluteMatrix(point)->T);
}

int COL_PointInObjectBV(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *point) {
    const Volume v = WorldVolume(object);
    // For a box with the large variant, that oriented box replaces the plain one. The point is
    // brought into the object's frame, where the large box is aligned to the axes and
    // VolumeContains can be used unchanged.
    if (v.type != OBJ_C_BV_AABBox || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_LargeBV)) return VolumeContains(v, *point);
    Volume large{OBJ_C_BV_AABBox, {}, {}, {}, 0, 0};
    LargeBox(object, &large.min, &large.max);
    MATH_tdst_Vector local;
    Matrix_InvTransformVertex(&local, OBJ_pst_GetAbsoluteMatrix(object), point);
    return VolumeContains(large, local);
}

int COL_CollectIntersectingObjects(OBJ_tdst_GameObject *z, uint32_t setMask, uint32_t clearMask, int kind, int zone,
                                   WOR_tdst_World *world, OBJ_tdst_GameObject **out, int mode, int capacity) {
    if (!z || !world || capacity <= 0) return 0;
    // Modes that need a zone on the other object walk the shorter-purpose zone set list instead of
    // the list of world objects.
    const bool zoneTable = mode == COL_C_CollectCentreInOtherZone || mode == COL_C_CollectPositionInOtherZone ||
                           mode == COL_C_CollectOtherZoneMeetsBV || (mode >= 0 && mode < 238) ||
                           (mode >= 240 && mode < 250);
    // In these ranges the mode is itself a number, handed to COL_ZonesMeet by the default case
    // below. Since z's own zone takes part, z must have the zone set flag.
    const bool zonesMeet = (mode >= 0 && mode < 238) || (mode >= 240 && mode < 250);
    if (mode < 0 || mode > 255 || (zonesMeet && !(z->ul_IdentityFlags & OBJ_C_IdentityFlag_ZoneSetB))) return 0;
    // The other's zone against this volume: zones out of the volume's reach are passed over cheaply.
    MATH_tdst_Vector lo, hi;
    // False means that no shortcut applies, not that nothing meets: the objects then go straight
    // to the filter and the full test.
    const bool reach = mode == COL_C_CollectOtherZoneMeetsBV && OBJ_IsPlaced(z) && VolumeReach(z, &lo, &hi);
    int count = 0;
    WOR_ForEachListed(zoneTable ? &world->st_ZoneSetBList : &world->st_AllWorldObjects, [&](OBJ_tdst_GameObject *o) {
        // The walk is not broken off at capacity; the remaining objects are just turned away here,
        // so out keeps the first matches in list order.
        if (count >= capacity || o == z || !(o->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame)) return;
        if (reach && !COL_ZoneMayReachBox(o, zone, &lo, &hi)) return;
        if (!OBJ_FilterTest(o, setMask, clearMask, kind)) return;
        int meets;
        switch (mode) {
        case COL_C_CollectCentreInOtherZone: meets = COL_BVCenterInZone(z, zone, o, 1); break;
        case COL_C_CollectOtherCentreInZone: meets = COL_BVCenterInZone(z, zone, o, 0); break;
        case COL_C_CollectPositionInOtherZone: meets = COL_PositionInZone(z, zone, o, 1); break;
        case COL_C_CollectOtherPositionInZone: meets = COL_PositionInZone(z, zone, o, 0); break;
        case COL_C_CollectPositionInOtherBV: meets = COL_ObjectPositionInBV(z, o, 1); break;
        case COL_C_CollectOtherPositionInBV: meets = COL_ObjectPositionInBV(z, o, 0); break;
        case COL_C_CollectOtherZoneMeetsBV: meets = COL_ZoneMeetsBV(z, zone, o, 1); break;
        case COL_C_CollectZoneMeetsOtherBV: meets = COL_ZoneMeetsBV(z, zone, o, 0); break;
        default: meets = COL_ZonesMeet(z, zone, mode, o); break;
        }
        if (meets) out[count++] = o;
    });
    return count;
}

// Gives the first match in list order, not the nearest one. The distance is strict, so a distance
// of 0 finds nothing.
OBJ_tdst_GameObject *COL_FindObjectNearPoint(WOR_tdst_World *world, const MATH_tdst_Vector *point, float distance,
                                             uint32_t setMask, uint32_t clearMask, int kind) {
    if (!world) return nullptr;
    OBJ_tdst_GameObject *found = nullptr;
    WOR_ForEachListed(&world->st_AllWorldObjects, [&](OBJ_tdst_GameObject *o) {
        if (found || !OBJ_FilterTest(o, setMask, clearMask, kind)) return;
        MATH_tdst_Vector d;
        Vec3_Sub(&d, &OBJ_pst_GetAbsoluteMatrix(o)->T, point);
        if (Vec3_SquaredLength(&d) < distance * distance) found = o;
    });
    return found;
}

int COL_CollectListedObjects(WOR_tdst_World *world, uint32_t setMask, uint32_t clearMask, int kind,
                             OBJ_tdst_GameObject **out, int capacity) {
    // The display list is read only for a world marked full; another world gives 0 objects.
    if (!world || !world->b_Full) return 0;
    int count = 0;
    for (List_tdst_Node *node = world->st_DisplayList.pst_Head; node && count < capacity; node = node->pst_Next) {
        auto *o = static_cast<OBJ_tdst_GameObject *>(node->p_Data);
        if (o && o->uc_DisplaySize && OBJ_FilterTest(o, setMask, clearMask, kind)) out[count++] = o;
    }
    return count;
}

// Tells whether the zone reaches the object: its volume centre must lie in front of the zone and
// within its width and depth, and a ray cast back towards the zone must leave occlusion at 1.
// Outside the zone distance stays at kBVFar, but a blocked object still gets its distance.
int MDF_Type27Shape_TestObject(const MDF_tdst_WindZone *zone, OBJ_tdst_GameObject *object, float *distance) {
    if (distance) *distance = kBVFar;
    if (!zone->pst_Owner) return 0;
    MATH_tdst_Vector c, l;
    OBJ_GetBVCenterGlobal(object, &c);
    Matrix_TransformVertex(&l, &zone->st_InvMatrix, &c);
    // In the zone's frame y runs along the blowing direction, so a negative y is behind it. There
    // is no upper limit on y here; how far the zone works is left to the caller through distance.
    if (l.y < 0 || std::fabs(l.x) > zone->f_HalfWidth || std::fabs(l.z) > zone->f_HalfDepth) return 0;
    const MATH_tdst_Vector n = Matrix_GetRow(OBJ_pst_GetAbsoluteMatrix(zone->pst_Owner), 1);
    const float *bv = object->pst_BV;
    float size;
    if (OBJ_BV_GetType(bv) == OBJ_C_BV_AABBox) {
        const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        // Picks the world axis closest to the zone's direction, with ties going to z. For n =
        // (0.1, 0.9, 0.2) it is 1, and a box from -1 to 3 on y gives size 2.
        const int axis = ay < ax ? (az >= ax ? 2 : 0) : (az >= ay ? 2 : 1);
        size = (bv[3 + axis] - bv[axis]) / 2;
    } else {
        size = bv[3];
    }
    MATH_tdst_Vector back, start = c;
    Vec3_Neg(&back, &n);
    float length = l.y;
    // Starts the ray nearer to the zone by half of size, and shortens it to match. With l.y 5 and
    // size 2 it starts 1 back and runs 4. Closer than that the ray would begin behind the zone, so
    // the centre is used with the full length.
    if (l.y >= size / 2) {
        Vec3_AddScaled(&start, &c, &back, size / 2);
        length = l.y - size / 2;
    }
    // Without a current world there is nothing to cast against, and the object counts as reached.
    int occlusion = 1;
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    if (world)
        COL_RayCastCollisionMaps(world, object, &start, &back, length, 0xFFFFFFFFu, 0, 0, &occlusion, 1, 1, 1, 0);
    if (distance && length < *distance) *distance = length;
    return occlusion == 1;
}
