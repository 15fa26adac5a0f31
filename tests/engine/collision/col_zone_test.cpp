// Detection zones: world extents, the point tests with their strict bounds
// and scale rules, zones against volumes and zones, the swept segment, the
// segment collector, and resizing and moving an object's own zones.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/collision/COLzone.h"
#include "tests/engine/collision/col_zone_fixture.h"
#include "tests/engine/collision/geo_test_util.h"

namespace {

// Builds small scenes of objects with zones in numbered slots and checks what the COL zone calls
// answer about them. Zoned places an object with its zones, Set reaches its slot table, and a test
// then turns, scales or reflags that object before asking again. Object state carries over within
// a test, so the order of steps matters: a switch turned off for one check is turned on before the
// next. Queries between two objects are also made with the pair swapped, to show that the answer
// does not depend on argument order.
const ZoneSpec kUnitBox{1, {1, 1, 1, -1, -1, -1}};
// A sphere lists its centre and then its radius. The box above lists its maximum corner before its
// minimum.
const ZoneSpec kUnitSphere{2, {0, 0, 0, 1}};

using ZoneTest = ZoneFixture;

TEST_F(ZoneTest, worldExtentsOfATurnedBoxUseItsOneHalfDiagonal) {
    OBJ_tdst_GameObject *o = Zoned({5, 0, 0}, {kUnitBox, {2, {1, 0, 0, 2}}});
    Matrix_SetRotationZ(OBJ_pst_GetAbsoluteMatrix(o), 0.78539816f, false);
    MATH_tdst_Vector a, b;
    COL_ZoneGetWorldExtents(Set(o)->dpst_Slot[0], o, &a, &b);
    const float r = std::sqrt(2.0f);
    // The half-diagonal (1, 1, 1) turned by 45 degrees lies along one horizontal axis.
    EXPECT_NEAR(std::fabs(b.x - 5) + std::fabs(b.y), r, 1e-5);
    // The zero product says one horizontal extent vanishes while the sum above gives the other as
    // sqrt(2). Together they hold whichever axis the diagonal lands on.
    EXPECT_NEAR(std::fabs(b.x - 5) * std::fabs(b.y), 0, 1e-5);
    EXPECT_NEAR(b.z, 1, 1e-5);
    EXPECT_NEAR(a.z, -1, 1e-5);
    MATH_tdst_Vector scale{2, 2, 2};
    Matrix_SetScale(OBJ_pst_GetAbsoluteMatrix(o), &scale);
    COL_ZoneGetWorldExtents(Set(o)->dpst_Slot[1], o, &a, &b);
    // For a sphere b.x is the radius alone, without the object's position: 2 * 2 = 4, although the
    // object stands at x = 5.
    EXPECT_FLOAT_EQ(b.x, 4) << "a sphere's radius times the largest scale";
    // Here the flag drops the scale, the reverse of its effect in the point tests, where it brings
    // the scale in.
    Set(o)->dpst_Slot[1]->uc_Flags |= 0x08;
    COL_ZoneGetWorldExtents(Set(o)->dpst_Slot[1], o, &a, &b);
    EXPECT_FLOAT_EQ(b.x, 2) << "flag 0x08 ignores the scale";
}

TEST_F(ZoneTest, pointTestsAreStrictAndNeedAnActiveTestedZone) {
    OBJ_tdst_GameObject *owner = Zoned({0, 0, 0}, {kUnitBox, kUnitSphere, {1, {1, 0, 1, -1, 0, -1}}});
    struct Case {
        MATH_tdst_Vector at;
        int zone, want;
        const char *name;
    };
    // The third zone has y from 0 to 0, so a strict comparison leaves no room even for its own
    // centre. Slot 5 was never filled and must answer 0.
    const Case cases[] = {{{0.5f, 0.5f, 0.5f}, 0, 1, "inside the box"},
                          {{1, 0, 0}, 0, 0, "on a face"},
                          {{0.9f, 0, 0}, 1, 1, "inside the sphere"},
                          {{1, 0, 0}, 1, 0, "on the sphere"},
                          {{0, 0, 0}, 2, 0, "a flat box"},
                          {{0, 0, 0}, 5, 0, "no zone"}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        OBJ_tdst_GameObject *p = Zoned(k.at, {});
        // The last argument says which object owns the zone: 1 for the second one, 0 for the
        // first.
        EXPECT_EQ(COL_PositionInZone(p, k.zone, owner, 1), k.want);
        EXPECT_EQ(COL_PositionInZone(owner, k.zone, p, 0), k.want);
        EXPECT_EQ(COL_BVCenterInZone(p, k.zone, owner, 1), k.want);
    }
    OBJ_tdst_GameObject *inside = Zoned({0.2f, 0, 0}, {});
    Set(owner)->uw_ActiveMask &= ~1u;
    EXPECT_EQ(COL_PositionInZone(inside, 0, owner, 1), 0) << "inactive";
    // All slots are switched back on, so that the next 0 can only come from the cleared 0x04 flag.
    Set(owner)->uw_ActiveMask = 0xffff;
    Set(owner)->dpst_Slot[0]->uc_Flags &= ~0x04;
    EXPECT_EQ(COL_PositionInZone(inside, 0, owner, 1), 0) << "not tested";
    Set(owner)->dpst_Slot[0]->uc_Flags |= 0x04;
    // This flag is cleared on the object being located, not on the zone's owner, and it alone is
    // enough to give 0.
    inside->ul_ControlFlags &= ~OBJ_C_ControlFlag_InActiveList;
    EXPECT_EQ(COL_PositionInZone(inside, 0, owner, 1), 0) << "control flag 1";
}

// A box zone of half-size 1 on an object scaled by 3: the point tests count
// the scale only with flag 0x08.
TEST_F(ZoneTest, pointTestsTakeTheScaleOnlyWithFlag8) {
    OBJ_tdst_GameObject *owner = Zoned({0, 0, 0}, {kUnitBox});
    MATH_tdst_Vector scale{3, 3, 3};
    Matrix_SetScale(OBJ_pst_GetAbsoluteMatrix(owner), &scale);
    OBJ_tdst_GameObject *p = Zoned({2, 0, 0}, {});
    EXPECT_EQ(COL_PositionInZone(p, 0, owner, 1), 0);
    // Without the flag the half-size stays 1 and x = 2 is outside. With it the half-size is 1 * 3
    // = 3 and the same point is inside.
    Set(owner)->dpst_Slot[0]->uc_Flags |= 0x08;
    EXPECT_EQ(COL_PositionInZone(p, 0, owner, 1), 1);
}

TEST_F(ZoneTest, zonesAgainstVolumesAndZones) {
    OBJ_tdst_GameObject *owner = Zoned({0, 0, 0}, {kUnitBox, kUnitSphere});
    Matrix_SetRotationZ(OBJ_pst_GetAbsoluteMatrix(owner), 0.78539816f, false);
    struct Case {
        MATH_tdst_Vector at;
        int volume; // 0 box, 1 sphere, 2 cylinder
        int zone, want;
        const char *name;
    };
    // The turned box reaches sqrt(2) = 1.414 along x. The round volumes have radius 0.5, so the
    // cylinder at 1.9 starts at 1.4 and touches. A sphere volume is compared with the extents of
    // the turned half-diagonal instead, which have no width in x: at 1.8 it starts at 1.3 and
    // misses. Against the unit sphere the limit is 1 + 0.5 = 1.5, between 1.4 and 1.6.
    const Case cases[] = {
        {{1.9f, 0, 0}, 0, 0, 1, "box volume reaching the turned box's corner"},
        {{2.2f, 0, 0}, 0, 0, 0, "box volume beyond it"},
        {{1.8f, 0, 0}, 1, 0, 0, "sphere volume beside the extents, flat in x"},
        {{0.3f, 1.6f, 0}, 1, 0, 1, "sphere volume within the extents in y"},
        {{1.4f, 0, 0}, 1, 1, 1, "sphere against sphere"},
        {{1.6f, 0, 0}, 1, 1, 0, "spheres apart"},
        {{1.4f, 0, 0}, 2, 1, 1, "cylinder against sphere"},
        {{1.9f, 0, 0}, 2, 0, 1, "cylinder against the box"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        OBJ_tdst_GameObject *v = Zoned(k.at, {});
        // Volume 0 keeps the box that Zoned gave the object. The round shapes overwrite the same
        // storage and need the marker changed as well.
        if (k.volume) {
            const float round[5] = {0, 0, 0, 0.5f, 0.5f}; // centre, radius, half-height
            std::memcpy(v->pst_BV, round, sizeof round);
            OBJ_BV_SetMarker(v->pst_BV, k.volume == 1 ? OBJ_C_BV_Sphere : OBJ_C_BV_Cylinder);
        }
        EXPECT_EQ(COL_ZoneMeetsBV(owner, k.zone, v, 0), k.want);
        EXPECT_EQ(COL_ZoneMeetsBV(v, k.zone, owner, 1), k.want);
    }
    // A quarter turn crosses the carried corners over; the world extents stay a box.
    OBJ_tdst_GameObject *quarter = Zoned({10, 0, 0}, {kUnitBox});
    // The corner (1, 1, 1) is carried to (-1, 1, 1), so the carried maximum has the smaller x.
    // Unless the two are put in order again, the x range runs backwards and the ball, which starts
    // at 10.8 inside the edge at 11, is missed.
    Matrix_SetRotationZ(OBJ_pst_GetAbsoluteMatrix(quarter), 1.5707964f, false);
    OBJ_tdst_GameObject *ball = Zoned({11.3f, 0.5f, 0}, {});
    const float round[4] = {0, 0, 0, 0.5f};
    std::memcpy(ball->pst_BV, round, sizeof round);
    OBJ_BV_SetMarker(ball->pst_BV, OBJ_C_BV_Sphere);
    EXPECT_EQ(COL_ZoneMeetsBV(quarter, 0, ball, 0), 1);

    OBJ_tdst_GameObject *other = Zoned({2.3f, 0, 0}, {kUnitBox, kUnitSphere});
    // The other box starts at 2.3 - 1 = 1.3, short of the turned corner at 1.414. The two unit
    // spheres are 2.3 apart, more than 1 + 1.
    EXPECT_EQ(COL_ZonesMeet(owner, 0, 0, other), 1) << "turned box reaches the other box";
    EXPECT_EQ(COL_ZonesMeet(owner, 1, 1, other), 0);
    EXPECT_EQ(COL_ZonesMeet(owner, 0, 1, other), 1) << "box corner reaches the sphere";
    EXPECT_EQ(COL_ZonesMeet(other, 1, 0, owner), 1);
}

// A blade from (0, 0, 0) to (0, 0, 1) in a's frame moved from x = -3 to x = 3
// between frames: neither placement touches the sphere at the origin.
TEST_F(ZoneTest, aSweptSegmentFindsTheZoneItPassedThrough) {
    OBJ_tdst_GameObject *target = Zoned({0, 0, 0}, {{2, {0, 0, 0.5f, 0.5f}}, {1, {0.5f, 0.5f, 1, -0.5f, -0.5f, 0}}});
    OBJ_tdst_GameObject *sword = Zoned({-3, 0, 0}, {kUnitSphere});
    // Stores the placement at x = -3 as the previous one. It has to come before the move, since
    // the sweep runs from the stored matrix to the current one.
    COL_ZoneSetCopyMatrix(sword);
    OBJ_pst_GetAbsoluteMatrix(sword)->T = {3, 0, 0};
    const MATH_tdst_Vector p0{0, 0, 0}, p1{0, 0, 1};
    for (int zone : {0, 1}) {
        SCOPED_TRACE(zone);
        EXPECT_EQ(COL_SegmentCrossesZone(sword, &p0, &p1, target, zone), 1);
        OBJ_tdst_GameObject *found[4];
        // The filter: identity 0x400 (kind 0), or a flag no object has.
        ASSERT_EQ(COL_CollectObjectsOnSegment(world, sword, &p0, &p1, zone, 0x400, 0, 0, found, 4), 1);
        // The sword has a sphere of its own in slot 0 around the blade, yet the count of 1 leaves
        // room for the target only.
        EXPECT_EQ(found[0], target);
        EXPECT_EQ(COL_CollectObjectsOnSegment(world, sword, &p0, &p1, zone, 0x800, 0, 0, found, 4), 0);
        // With room for 0 results the count is 0, although the target matches.
        EXPECT_EQ(COL_CollectObjectsOnSegment(world, sword, &p0, &p1, zone, 0x400, 0, 0, found, 0), 0);
    }
    // Storing again makes the previous and current placements equal, so nothing is swept and the
    // blade at x = 3 is clear of the target.
    COL_ZoneSetCopyMatrix(sword);
    EXPECT_EQ(COL_SegmentCrossesZone(sword, &p0, &p1, target, 0), 0) << "standing beside it";
}

TEST_F(ZoneTest, ownZonesResizeAndMoveSharedOnesDoNot) {
    OBJ_tdst_GameObject *o = Zoned({0, 0, 0}, {kUnitBox, kUnitSphere});
    const MATH_tdst_Vector size{4, 2, 6}, to{1, 2, 3};
    COL_ZoneSetSize(o, 0, &size);
    EXPECT_FLOAT_EQ(COL_ZoneGetRadius(o, 0), 2) << "a shared zone stays";
    MakeOwn(o, 0);
    COL_ZoneSetSize(o, 0, &size);
    // A box answers with a full side, not a half: 2 for the unit box, and 6, the largest of 4, 2
    // and 6, after the resize.
    EXPECT_FLOAT_EQ(COL_ZoneGetRadius(o, 0), 6);
    COL_ZoneSetCenter(o, 0, &to);
    MATH_tdst_Vector c;
    COL_ZoneGetCenter(o, 0, &c);
    EXPECT_VEC_NEAR(c, to, 1e-6);
    const auto &box = *static_cast<COL_tdst_BoxShape *>(Set(o)->dpst_Slot[0]->p_Shape);
    // Moving keeps the size: the centre (1, 2, 3) less half of (4, 2, 6) is (-1, 1, 0).
    EXPECT_VEC_NEAR(box.st_Min, V(-1, 1, 0), 1e-6);
    MakeOwn(o, 1);
    COL_ZoneSetSize(o, 0 + 1, &size);
    EXPECT_FLOAT_EQ(COL_ZoneGetRadius(o, 1), 4) << "a sphere's radius is size.x";
    EXPECT_FLOAT_EQ(COL_ZoneGetRadius(o, 7), 0);
    // c still holds (1, 2, 3), so the zeros show that an empty slot writes the output.
    COL_ZoneGetCenter(o, 7, &c);
    EXPECT_VEC_NEAR(c, V(0, 0, 0), 0);
}

} // namespace

namespace {

// The dynamics take the sphere zones that collide with cobs for the inertia.
TEST_F(ZoneTest, sphereZonesThatCollideAreGatheredSlotBySlot) {
    OBJ_tdst_GameObject *o = Zoned({0, 0, 0}, {{2, {1, 0, 0, 1}}, kUnitBox, {2, {5, 0, 0, 1}, 0x04}, {2, {-1, 0, 0, 2}}});
    MATH_tdst_Vector centres[4];
    float radii[4];
    // Slots 0 and 3 are taken. Slot 1 is a box, and the sphere in slot 2 has only flag 0x04, which
    // is not enough. The results are packed, so slot 3 lands at index 1.
    ASSERT_EQ(COL_GatherSphereZones(o, centres, radii, 4), 2);
    EXPECT_VEC_NEAR(centres[1], V(-1, 0, 0), 0);
    EXPECT_EQ(radii[1], 2);
    // The count stops at the capacity, so it cannot tell a caller that more spheres exist.
    EXPECT_EQ(COL_GatherSphereZones(o, centres, radii, 1), 1);
}

} // namespace
