// Object-level bounding-volume queries: overlaps by kind pair, the broad-phase
// and oriented-box stages of the two-object test, strict containment, the
// collection modes, the two object searches and the type-27 visibility test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/collision/COLbv.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLzone.h"
#include "engine/modifiers/MDFwindzone.h"
#include "sdk/MATHs/MATHtables.h"
#include "tests/engine/collision/col_zone_fixture.h"
#include "tests/support/mesh_geometry.h"

namespace {

struct BVTest : ZoneFixture {
    // An object with a round volume: sphere (half 0) or cylinder.
    OBJ_tdst_GameObject *Round(MATH_tdst_Vector at, float radius, float half = 0) {
        OBJ_tdst_GameObject *o = Zoned(at, {});
        const float bv[5] = {0, 0, 0, radius, half};
        std::memcpy(o->pst_BV, bv, sizeof bv);
        OBJ_BV_SetMarker(o->pst_BV, half ? OBJ_C_BV_Cylinder : OBJ_C_BV_Sphere);
        return o;
    }
};

TEST_F(BVTest, overlapsByKindPair) {
    OBJ_tdst_GameObject *box = Zoned({0, 0, 0}, {}); // unit box, half-size 0.5
    struct Case {
        const char *name;
        MATH_tdst_Vector at;
        float radius, half; // radius 0: a unit box
        int want;
    };
    const Case cases[] = {
        {"boxes face to face", {1, 0, 0}, 0, 0, 1},
        {"boxes apart", {1.01f, 0, 0}, 0, 0, 0},
        {"sphere off a corner, within the radius on each axis", {0.9f, 0.9f, 0.9f}, 0.45f, 0, 1},
        {"sphere beyond the grown box", {1.0f, 0, 0}, 0.45f, 0, 0},
        {"cylinder at the box's edge", {0.9f, 0.5f, 0}, 0.5f, 1, 1},
        {"cylinder above it", {0, 0, 2}, 0.5f, 1, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        OBJ_tdst_GameObject *o = k.radius ? Round(k.at, k.radius, k.half) : Zoned(k.at, {});
        EXPECT_EQ(COL_BVOverlap(box, o), k.want);
        EXPECT_EQ(COL_BVOverlap(o, box), k.want);
    }
    EXPECT_EQ(COL_BVOverlap(Round({0, 0, 5}, 1), Round({1.5f, 0, 5}, 0.6f)), 1);
    EXPECT_EQ(COL_BVOverlap(Round({0, 0, 5}, 1, 1), Round({1.5f, 0, 5}, 0.6f, 1)), 1);
}

TEST_F(BVTest, containmentIsStrict) {
    OBJ_tdst_GameObject *box = Zoned({0, 0, 0}, {});
    struct Case {
        MATH_tdst_Vector at;
        int want;
    };
    for (const Case &k : {Case{{0.2f, 0.2f, 0.2f}, 1}, Case{{0.5f, 0, 0}, 0}, Case{{0.6f, 0, 0}, 0}}) {
        OBJ_tdst_GameObject *p = Zoned(k.at, {});
        EXPECT_EQ(COL_ObjectPositionInBV(p, box, 1), k.want);
        EXPECT_EQ(COL_ObjectPositionInBV(box, p, 0), k.want);
        EXPECT_EQ(COL_PointInObjectBV(box, &k.at), k.want);
    }
    OBJ_tdst_GameObject *post = Round({5, 0, 0}, 1, 2);
    const MATH_tdst_Vector inside{5.5f, 0, 1.9f}, above{5.5f, 0, 2}, beside{6.1f, 0, 0};
    EXPECT_EQ(COL_PointInObjectBV(post, &inside), 1);
    EXPECT_EQ(COL_PointInObjectBV(post, &above), 0);
    EXPECT_EQ(COL_PointInObjectBV(post, &beside), 0);
    OBJ_tdst_GameObject *empty = Round({9, 0, 0}, 0);
    const MATH_tdst_Vector centre{9, 0, 0};
    EXPECT_EQ(COL_PointInObjectBV(empty, &centre), 0);
    box->ul_ControlFlags &= ~OBJ_C_ControlFlag_InActiveList;
    const MATH_tdst_Vector origin{0, 0, 0};
    EXPECT_EQ(COL_ObjectPositionInBV(Zoned(origin, {}), box, 1), 0) << "an object out of the lists";
}

TEST_F(BVTest, objectsCollideFallsBackToVolumesAndComparesOrientedBoxes) {
    OBJ_tdst_GameObject *a = Zoned({0, 0, 0}, {}), *b = Zoned({0.9f, 0, 0}, {});
    EXPECT_EQ(COL_ObjectsCollide(a, b, 0, 0, 1), 1) << "no overlap list: the volumes decide";
    OBJ_tdst_GameObject *far = Zoned({3, 0, 0}, {});
    EXPECT_EQ(COL_ObjectsCollide(a, far, 0, 0, 1), 0);
    // Two large objects whose world boxes meet; their oriented boxes are thin
    // bars along x, the second turned a quarter about z: the bars miss.
    OBJ_tdst_GameObject *p = Zoned({10, 0, 0}, {}, 0x400 | OBJ_C_IdentityFlag_LargeBV);
    OBJ_tdst_GameObject *q = Zoned({10.9f, 0, 0}, {}, 0x400 | OBJ_C_IdentityFlag_LargeBV);
    const float bar[6] = {-0.5f, -0.05f, -0.05f, 0.5f, 0.05f, 0.05f};
    std::memcpy(p->pst_BV + 12, bar, sizeof bar);
    std::memcpy(q->pst_BV + 12, bar, sizeof bar);
    Matrix_SetRotationZ(OBJ_pst_GetAbsoluteMatrix(q), 1.5707964f, false);
    MATH_tdst_Vector scale{4, 4, 4};
    Matrix_SetScale(OBJ_pst_GetAbsoluteMatrix(p), &scale); // ignored by the oriented boxes
    EXPECT_EQ(COL_ObjectsCollide(p, q, 0, 0, 0), 1);
    EXPECT_EQ(COL_ObjectsCollide(p, q, 1, 1, 0), 0);
    EXPECT_EQ(COL_ObjectsCollide(p, q, 1, 0, 0), 1) << "p's bar reaches q's world box";
    EXPECT_EQ(COL_ObjectsCollide(q, p, 1, 0, 0), 0) << "q's bar stays short of p's world box";
    EXPECT_EQ(COL_ObjectsCollide(a, b, 1, 1, 0), 1) << "large requests dropped without the large volume";
}

TEST_F(BVTest, collectionModesPickTheirPointAndVolume) {
    OBJ_tdst_GameObject *z = Round({0, 0, 0}, 2);
    OBJ_tdst_GameObject *inside = Zoned({1, 0, 0}, {});     // its position in z's volume
    OBJ_tdst_GameObject *around = Round({10, 0, 0}, 11);    // z's position in its volume
    OBJ_tdst_GameObject *out[8];
    EXPECT_EQ(COL_CollectIntersectingObjects(z, 0x400, 0, 0, 0, world, out, COL_C_CollectOtherPositionInBV, 8), 1);
    EXPECT_EQ(out[0], inside);
    EXPECT_EQ(COL_CollectIntersectingObjects(z, 0x400, 0, 0, 0, world, out, COL_C_CollectPositionInOtherBV, 8), 1);
    EXPECT_EQ(out[0], around);
    EXPECT_EQ(COL_CollectIntersectingObjects(z, 0x400, 0, 0, 0, world, out, COL_C_CollectOtherPositionInBV, 0), 0)
        << "no room";
    inside->ul_ControlFlags &= ~OBJ_C_ControlFlag_ActiveThisFrame;
    EXPECT_EQ(COL_CollectIntersectingObjects(z, 0x400, 0, 0, 0, world, out, COL_C_CollectOtherPositionInBV, 8), 0);

    OBJ_tdst_GameObject *zoned = Zoned({20, 0, 0}, {{2, {0, 0, 0, 1}}});
    OBJ_tdst_GameObject *next = Zoned({21.5f, 0, 0}, {{2, {0, 0, 0, 1}}});
    EXPECT_EQ(COL_CollectIntersectingObjects(zoned, 0x400, 0, 0, 0, world, out, 0, 8), 1) << "zone 0 against zone 0";
    EXPECT_EQ(out[0], next);
    EXPECT_EQ(COL_CollectIntersectingObjects(zoned, 0x400, 0, 0, 0, world, out, COL_C_CollectOtherPositionInZone, 8), 0);

    EXPECT_EQ(COL_FindObjectNearPoint(world, &OBJ_pst_GetAbsoluteMatrix(next)->T, 0.1f, 0x400, 0, 0), next);
    const MATH_tdst_Vector nowhere{50, 50, 50};
    EXPECT_EQ(COL_FindObjectNearPoint(world, &nowhere, 1, 0x400, 0, 0), nullptr);
    EXPECT_EQ(COL_FindObjectNearPoint(nullptr, &nowhere, 1, 0x400, 0, 0), nullptr);
}

// The collection of zones meeting a volume against a plain walk of the zone
// list that runs the exact test on every object: random scenes of turned,
// scaled (unevenly, negatively) and skewed owners with box and sphere zones
// (inactive, untested, inverted, ignoring the scale; some owners at places
// that are not finite numbers), probed by spheres,
// cylinders and boxes, over frames in which objects move, turn, leave the
// list, come back into a freed place and join it; capacities below and above
// the hits, so that the cut at the capacity keeps the list's order.
TEST_F(BVTest, zonesMeetingAVolumeAreCollectedAsByTheWalkOfTheZoneList) {
    std::mt19937 random(20261217);
    std::uniform_real_distribution<float> unit(-1, 1), spread(-6, 6);
    auto matrix = [&](OBJ_tdst_GameObject *o, MATH_tdst_Vector at) {
        MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(o);
        m->T = at;
        m->lType = MATH_Ci_Translation;
        switch (random() % 4) {
        case 0: // unturned
            m->Ix = m->Jy = m->Kz = 1;
            m->Iy = m->Iz = m->Jx = m->Jz = m->Kx = m->Ky = 0;
            break;
        case 1: // turned about z
            Matrix_SetRotationZ(m, 3.1415927f * unit(random), false);
            m->lType |= MATH_Ci_Rotation;
            break;
        default: // any 3x3 part, or rows that a matrix without one leaves unread
            for (float *f : {&m->Ix, &m->Iy, &m->Iz, &m->Jx, &m->Jy, &m->Jz, &m->Kx, &m->Ky, &m->Kz})
                *f = 1.5f * unit(random);
            if (random() % 2) m->lType |= MATH_Ci_Rotation;
        }
        if (random() % 3 == 0) {
            m->lType |= MATH_Ci_Scale;
            m->Sx = 2 * unit(random);
            m->Sy = 2 * unit(random);
            m->Sz = 2 * unit(random);
        }
    };
    auto zones = [&] {
        std::vector<ZoneSpec> specs;
        for (int n = 0; n < 3; ++n) {
            const float c[3] = {unit(random), unit(random), unit(random)};
            ZoneSpec spec{uint8_t(1 + random() % 2), {}};
            if (spec.type == 1) {
                const float h[3] = {1.5f * unit(random), 1.5f * unit(random), 1.5f * unit(random)}; // inverted at times
                spec.shape = {c[0] + h[0], c[1] + h[1], c[2] + h[2], c[0] - h[0], c[1] - h[1], c[2] - h[2]};
            } else {
                spec.shape = {c[0], c[1], c[2], 1.5f * unit(random)};
            }
            const uint8_t flags[] = {0x05, 0x05, 0x05, 0x0D, 0x01};
            spec.flags = flags[random() % 5];
            specs.push_back(spec);
        }
        return specs;
    };
    std::vector<OBJ_tdst_GameObject *> zoned, probes;
    auto place = [&](OBJ_tdst_GameObject *o) {
        matrix(o, {spread(random), spread(random), spread(random)});
        if (random() % 40 == 0) // damaged: a translation that is not a finite number
            OBJ_pst_GetAbsoluteMatrix(o)->T.y = random() % 2 ? std::numeric_limits<float>::quiet_NaN()
                                                             : std::numeric_limits<float>::infinity();
        if (random() % 4 == 0) Set(o)->uw_ActiveMask = uint16_t(random());
        if (random() % 8 == 0) o->ul_ControlFlags &= ~OBJ_C_ControlFlag_ActiveThisFrame;
        else o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
    };
    auto newZoned = [&] {
        OBJ_tdst_GameObject *o = Zoned({0, 0, 0}, zones());
        place(o);
        zoned.push_back(o);
    };
    for (int i = 0; i < 40; ++i) newZoned();
    for (int i = 0; i < 6; ++i) {
        const float radius = 3 * unit(random);
        OBJ_tdst_GameObject *probe = i < 2 ? Round({0, 0, 0}, radius) : i < 4 ? Round({0, 0, 0}, radius, 2 * unit(random))
                                                                              : Zoned({0, 0, 0}, {});
        if (i >= 4) {
            const float box[6] = {-3 * std::fabs(unit(random)), -2, 2 * unit(random), 2, 3 * unit(random), 1};
            std::memcpy(probe->pst_BV, box, sizeof box);
        }
        probes.push_back(probe);
    }
    probes.push_back(Round({0, 0, 0}, 4)); // a wide one, that the crowd below fills
    auto walk = [&](OBJ_tdst_GameObject *z, int n, uint32_t setMask, int capacity) {
        std::vector<OBJ_tdst_GameObject *> out;
        WOR_ForEachListed(&world->st_ZoneSetBList, [&](OBJ_tdst_GameObject *o) {
            if (int(out.size()) >= capacity || o == z || !(o->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame))
                return;
            if (OBJ_FilterTest(o, setMask, 0, 0) && COL_ZoneMeetsBV(z, n, o, 1)) out.push_back(o);
        });
        return out;
    };
    int queries = 0, cut = 0, empty = 0;
    for (int frame = 0; frame < 60; ++frame) {
        for (OBJ_tdst_GameObject *probe : probes) {
            const bool crowd = frame >= 30 && frame < 33;
            matrix(probe, crowd ? MATH_tdst_Vector{0, 0, 0}
                                : MATH_tdst_Vector{spread(random) / 2, spread(random) / 2, spread(random) / 2});
            for (int n : {0, 1, 2, 5})
                for (int capacity : {4, 21, 64}) {
                    SCOPED_TRACE(testing::Message() << "frame " << frame << ", zone " << n << ", capacity " << capacity);
                    const uint32_t setMask = frame % 5 == 0 ? 0x400 | OBJ_C_IdentityFlag_LargeBV : 0x400;
                    const std::vector<OBJ_tdst_GameObject *> want = walk(probe, n, setMask, capacity);
                    OBJ_tdst_GameObject *got[64];
                    const int count = COL_CollectIntersectingObjects(probe, setMask, 0, 0, n, world, got, 
                                                                     COL_C_CollectOtherZoneMeetsBV, capacity);
                    ASSERT_EQ(std::vector<OBJ_tdst_GameObject *>(got, got + count), want);
                    ++queries;
                    cut += capacity == 21 && count == 21 && int(walk(probe, n, setMask, 64).size()) > 21;
                    empty += count == 0;
                }
        }
        // Between frames: some move and turn, some leave the list, some come back into a freed place, some join.
        for (OBJ_tdst_GameObject *o : zoned)
            if (random() % 3 == 0) place(o);
        if (frame % 4 == 1)
            for (int k = 0; k < 3; ++k) WOR_RemoveFromList(&world->st_ZoneSetBList, zoned[random() % zoned.size()]);
        if (frame % 4 == 3)
            for (int k = 0; k < 3; ++k) WOR_AddToListOnce(&world->st_ZoneSetBList, zoned[random() % zoned.size()]);
        if (frame % 10 == 5 && zoned.size() < 52) newZoned();
        if (frame == 30) // a crowd round the origin: more hits than the ally search keeps
            for (OBJ_tdst_GameObject *o : zoned) {
                MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(o);
                *m = MATH_IdentityMatrix;
                m->T = {unit(random), unit(random), unit(random)};
                m->lType = MATH_Ci_Translation;
                Set(o)->uw_ActiveMask = 0xffff;
                o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
                WOR_AddToListOnce(&world->st_ZoneSetBList, o);
            }
    }
    EXPECT_GT(cut, 0) << "some queries must find more than 21 zones";
    EXPECT_GT(empty, 0);
    EXPECT_LT(empty, queries);
}

// The zones that the exact tests find at the edge of each bound of the cheap
// test: a sphere's radius compared axis by axis, the scale, a row longer than
// 1, a matrix whose 3x3 part is zero and skipped, a box's half-diagonal.
TEST_F(BVTest, zonesAtTheEdgeOfTheirReachAreStillCollected) {
    struct Case {
        const char *name;
        ZoneSpec zone;
        MATH_tdst_Matrix matrix;       // the owner's; T placed at the case's spot
        float probeRadius;             // 0: a box probe
        MATH_tdst_Vector probe, probeMin, probeMax; // probe position (owner-relative) and box
    };
    auto rows = [](float ix, float jy, float kz, uint32_t type, float scale = 0) {
        MATH_tdst_Matrix m{};
        m.Ix = ix;
        m.Jy = jy;
        m.Kz = kz;
        m.Sx = m.Sy = m.Sz = scale;
        m.w = 1;
        m.lType = type;
        return m;
    };
    const uint32_t kTurned = MATH_Ci_Translation | MATH_Ci_Rotation;
    const Case cases[] = {
        {"a sphere zone near a box's corner on every axis", {2, {0, 0, 0, 1}}, rows(1, 1, 1, kTurned), 0,
         {0, 0, 0}, {0.99f, 0.99f, 0.99f}, {2, 2, 2}},
        {"a scaled sphere zone", {2, {1, 0, 0, 0.5f}}, rows(1, 1, 1, kTurned | MATH_Ci_Scale, 2), 1,
         {3.99f, 0, 0}, {}, {}},
        {"a long row", {2, {1, 0, 0, 0.1f}}, rows(2, 1, 1, kTurned), 0, {0, 0, 0}, {1.95f, -0.01f, -0.01f},
         {2.05f, 0.01f, 0.01f}},
        {"a zero 3x3 part, skipped", {2, {1, 0, 0, 0.1f}}, rows(0, 0, 0, MATH_Ci_Translation), 0, {0, 0, 0},
         {1.0f, -0.01f, -0.01f}, {1.05f, 0.01f, 0.01f}},
        {"a box zone's corner", {1, {1, 1, 1, -1, -1, -1}}, rows(1, 1, 1, kTurned), 0, {0, 0, 0},
         {0.99f, 0.99f, 0.99f}, {2, 2, 2}},
    };
    float x = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        x += 100;
        OBJ_tdst_GameObject *owner = Zoned({0, 0, 0}, {c.zone});
        *OBJ_pst_GetAbsoluteMatrix(owner) = c.matrix;
        OBJ_pst_GetAbsoluteMatrix(owner)->T = {x, 0, 0};
        const MATH_tdst_Vector at{x + c.probe.x, c.probe.y, c.probe.z};
        OBJ_tdst_GameObject *probe = c.probeRadius ? Round(at, c.probeRadius) : Zoned(at, {});
        if (!c.probeRadius) {
            std::memcpy(probe->pst_BV, &c.probeMin, sizeof c.probeMin);
            std::memcpy(probe->pst_BV + 3, &c.probeMax, sizeof c.probeMax);
        }
        ASSERT_EQ(COL_ZoneMeetsBV(probe, 0, owner, 1), 1) << "the exact test finds it";
        OBJ_tdst_GameObject *out[4];
        ASSERT_EQ(COL_CollectIntersectingObjects(probe, 0x400, 0, 0, 0, world, out, COL_C_CollectOtherZoneMeetsBV, 4), 1);
        EXPECT_EQ(out[0], owner);
    }
}

// A zone at the origin blowing along +y (its owner unturned): an object on
// that side (y >= 0) is in the wind unless a collision triangle lies between.
TEST_F(BVTest, windZoneIsBlockedByATriangleNotByABoxCob) {
    MDF_tdst_WindZone shape{};
    MDF_WindZone_InitDefaults(&shape);
    EXPECT_EQ(MDF_Type27Shape_TestObject(&shape, Zoned({0, 6, 0}, {}), nullptr), 0) << "a zone never reset holds nothing";
    MDF_WindZone_Init(&shape, Zoned({0, 0, 0}, {}));
    shape.f_HalfWidth = 5;
    shape.f_HalfDepth = 5;
    OBJ_tdst_GameObject *seen = Zoned({0, 6, 0}, {});
    float distance = 0;
    EXPECT_EQ(MDF_Type27Shape_TestObject(&shape, seen, &distance), 1);
    EXPECT_FLOAT_EQ(distance, 6 - 0.25f) << "started half its half size out along -N";
    OBJ_tdst_GameObject *behind = Zoned({0, -1, 0}, {});
    EXPECT_EQ(MDF_Type27Shape_TestObject(&shape, behind, &distance), 0);
    EXPECT_EQ(distance, 3.402822e38f);
    OBJ_tdst_GameObject *onPlane = Zoned({1, 0, 0}, {});
    EXPECT_EQ(MDF_Type27Shape_TestObject(&shape, onPlane, nullptr), 1) << "L.y = 0 is in front";

    // A box cob between them does not block; a wall of two triangles does.
    OBJ_tdst_GameObject *crate = Zoned({0, 2, 0}, {}, 0x100);
    COL_tdst_Cob *box = COL_CobAdd(crate, COL_C_CobSphere, nullptr, nullptr, nullptr);
    (void)box;
    EXPECT_EQ(MDF_Type27Shape_TestObject(&shape, seen, nullptr), 1);
    const MeshGeometry wall({{-2, 0, -2}, {2, 0, -2}, {-2, 0, 2}, {2, 0, 2}}, {{{0, 2, 1}, {1, 2, 3}}});
    OBJ_tdst_GameObject *blocker = Zoned({0, 4, 0}, {}, 0x100); // before the crate: a sphere hit shortens the ray
    const float big[6] = {-3, -1, -3, 3, 1, 3};
    std::memcpy(blocker->pst_BV, big, sizeof big);
    COL_CobAdd(blocker, COL_C_CobTriangles, nullptr, wall.get(), nullptr);
    EXPECT_EQ(MDF_Type27Shape_TestObject(&shape, seen, &distance), 0);
    EXPECT_FLOAT_EQ(distance, 6 - 0.25f) << "the path's length even when blocked";
    EXPECT_EQ(MDF_Type27Shape_TestObject(&shape, Zoned({5.5f, 6, 0}, {}), nullptr), 0) << "beyond the half width";
    EXPECT_EQ(MDF_Type27Shape_TestObject(&shape, Zoned({0, 6, -5.5f}, {}), nullptr), 0) << "beyond the half depth";
}

TEST_F(BVTest, listedObjectsAreTheDisplayedOnes) {
    OBJ_tdst_GameObject *shown = Zoned({0, 0, 0}, {}), *hidden = Zoned({1, 0, 0}, {});
    shown->uc_DisplaySize = 4;
    hidden->uc_DisplaySize = 0;
    List_Insert(&world->st_DisplayList, shown);
    List_Insert(&world->st_DisplayList, hidden);
    OBJ_tdst_GameObject *out[4];
    EXPECT_EQ(COL_CollectListedObjects(world, 0x400, 0, 0, out, 4), 1);
    EXPECT_EQ(out[0], shown);
    EXPECT_EQ(COL_CollectListedObjects(world, 0x400, 0, 0, out, 0), 0);
    List_Remove(&world->st_DisplayList, shown);
    List_Remove(&world->st_DisplayList, hidden);
}

} // namespace
