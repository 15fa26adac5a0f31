// Object-level bounding-volume queries: overlaps by kind pair, the broad-phase
// and oriented-box stages of the two-object test, strict containment, the
// collection modes, the two object searches and the type-27 visibility test.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/collision/COLbv.h"
#include "engine/collision/COLcob.h"
#include "engine/modifiers/MDFwindzone.h"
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
