/*
 * Checks how a game object's bounding volume is converted, merged and computed from lights,
 * geometry, collision triangles, bones or the unit volume. The volume is a run of floats: a box
 * keeps minimum and maximum in floats 0 to 5 and the same pair again in 6 to 11, a sphere keeps
 * centre and radius in 0 to 3, and the large box, where the identity asks for one, starts at float
 * 12. The first tests write these floats by hand. The later ones build an object with a source,
 * call OBJ_ComputeBV and read the floats back, in the object's own frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJorient.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/GRPgroup.h"
#include "engine/collision/COLcob.h"
#include "graphics/engine_links.h"
#include "graphics/graphic_object.h"
#include "graphics/light.h"
#include "support/mesh_geometry.h"

namespace {

// Two objects with no identity bits, made afresh for each test by the member initialisers and
// removed by the destructor even when an assertion fails.
struct BVFixture : testing::Test {
    OBJ_tdst_GameObject *a = OBJ_GameObject_Create(0);
    OBJ_tdst_GameObject *b = OBJ_GameObject_Create(0);
    ~BVFixture() override {
        OBJ_GameObject_Remove(a);
        OBJ_GameObject_Remove(b);
    }
    // Writes the box twice, since a box volume carries its stored pair in floats 6 to 11. Filling
    // one half alone would leave the two in disagreement.
    static void SetBox(float *bv, float x0, float y0, float z0, float x1, float y1, float z1) {
        const float box[6] = {x0, y0, z0, x1, y1, z1};
        std::memcpy(bv, box, sizeof box);
        std::memcpy(bv + 6, box, sizeof box);
    }
};

// A new object's volume counts as a box before a marker is set. Setting a marker changes the kind
// without touching the extents, so the volume is still empty as a cylinder until float 3 becomes
// non-zero.
TEST_F(BVFixture, markerWordDecidesTheKind) {
    EXPECT_EQ(OBJ_BV_GetType(a->pst_BV), OBJ_C_BV_AABBox);
    OBJ_BV_SetMarker(a->pst_BV, OBJ_C_BV_Sphere);
    EXPECT_EQ(OBJ_BV_GetType(a->pst_BV), OBJ_C_BV_Sphere);
    OBJ_BV_SetMarker(a->pst_BV, OBJ_C_BV_Cylinder);
    EXPECT_EQ(OBJ_BV_GetType(a->pst_BV), OBJ_C_BV_Cylinder);
    EXPECT_TRUE(OBJ_BV_IsEmpty(a));
    a->pst_BV[3] = 2.0f;
    EXPECT_FALSE(OBJ_BV_IsEmpty(a));
}

// The box has its centre at (1, 0, -1) and half sides of 2, so the sphere's radius is half the
// diagonal, sqrt(12), about 3.46. Going back gives the box around that sphere, which is larger
// than the first one: x runs from about -2.46 to 4.46 instead of -1 to 3. The way back must also
// fill the stored pair.
TEST_F(BVFixture, boxToSphereAndBack) {
    SetBox(a->pst_BV, -1, -2, -3, 3, 2, 1);
    OBJ_BV_Convert(a->pst_BV, OBJ_C_BV_Sphere);
    EXPECT_EQ(OBJ_BV_GetType(a->pst_BV), OBJ_C_BV_Sphere);
    EXPECT_FLOAT_EQ(a->pst_BV[0], 1.0f);
    EXPECT_FLOAT_EQ(a->pst_BV[1], 0.0f);
    EXPECT_FLOAT_EQ(a->pst_BV[2], -1.0f);
    EXPECT_FLOAT_EQ(a->pst_BV[3], std::sqrt(4.0f + 4.0f + 4.0f));
    OBJ_BV_Convert(a->pst_BV, OBJ_C_BV_AABBox);
    float r = std::sqrt(12.0f);
    const float expected[6] = {1 - r, -r, -1 - r, 1 + r, r, -1 + r};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(a->pst_BV[i], expected[i]);
        EXPECT_FLOAT_EQ(a->pst_BV[6 + i], expected[i]);
    }
}

// With 3 in float 3 and 4 in float 4 the farthest point of the cylinder is its rim, at sqrt(9 +
// 16) = 5 from the centre. The way back puts the sphere's radius in float 4, so the 4 is not
// recovered.
TEST_F(BVFixture, cylinderToSphereReachesTheRim) {
    float *bv = a->pst_BV;
    bv[3] = 3.0f;
    bv[4] = 4.0f;
    OBJ_BV_SetMarker(bv, OBJ_C_BV_Cylinder);
    OBJ_BV_Convert(bv, OBJ_C_BV_Sphere);
    EXPECT_FLOAT_EQ(bv[3], 5.0f);
    OBJ_BV_Convert(bv, OBJ_C_BV_Cylinder);
    EXPECT_FLOAT_EQ(bv[4], 5.0f);
    EXPECT_EQ(OBJ_BV_GetType(bv), OBJ_C_BV_Cylinder);
}

// Asking for the kind the volume already has, for the current kind or for an unknown number must
// leave all twelve floats alone. They are compared as bytes, so even a rewrite with slightly
// different rounding would show.
TEST_F(BVFixture, refusedConversionsLeaveTheVolume) {
    SetBox(a->pst_BV, -1, -1, -1, 1, 1, 1);
    float before[12];
    std::memcpy(before, a->pst_BV, sizeof before);
    for (int target : {OBJ_C_BV_AABBox, OBJ_C_BV_Current, 7}) {
        OBJ_BV_Convert(a->pst_BV, target);
        EXPECT_EQ(std::memcmp(before, a->pst_BV, sizeof before), 0) << target;
    }
}

// The box of b, moved by (5, 0, -3), spans x 4 to 6, y -1 to 1 and z -4 to -2. Joined with the box
// of a this gives a maximum x of 6 and a minimum z of -4, while the other four sides stay.
TEST_F(BVFixture, mergeGrowsTheBoxInTheObjectsFrame) {
    SetBox(a->pst_BV, -1, -1, -1, 1, 1, 1);
    SetBox(b->pst_BV, -1, -1, -1, 1, 1, 1);
    b->pst_Matrices->T = {5, 0, -3};
    EXPECT_EQ(OBJ_MergeBVs(a, b), 1);
    const float expected[6] = {-1, -1, -4, 6, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(a->pst_BV[i], expected[i]);
    // A sphere merged into a box and a cylinder merged into a box change nothing.
    for (int kind : {OBJ_C_BV_Sphere, OBJ_C_BV_Cylinder}) {
        // A 9 in float 3 would push the maximum x of a well past 6 if the volume were merged after
        // all, so an unchanged box shows that the merge was refused.
        b->pst_BV[3] = 9.0f;
        OBJ_BV_SetMarker(b->pst_BV, kind);
        EXPECT_EQ(OBJ_MergeBVs(a, b), 0);
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(a->pst_BV[i], expected[i]);
    }
}

// An axis whose minimum equals its maximum gets a minimum lower by 0.01, so that the box has some
// thickness there: y goes from 2 to 1.99 and z from -1 to -1.01. The x axis already has a length
// and is left alone.
TEST_F(BVFixture, flatAxisIsLowered) {
    float minimum[3] = {0, 2, -1}, maximum[3] = {1, 2, -1};
    OBJ_BV_FlatAxisRule(minimum, maximum);
    EXPECT_FLOAT_EQ(minimum[0], 0.0f);
    EXPECT_FLOAT_EQ(minimum[1], 1.99f);
    EXPECT_FLOAT_EQ(minimum[2], -1.01f);
}

// The local centre is the middle of the box, (1, 2, 3), and the translation is added to it.
TEST_F(BVFixture, centreOfABoxIsOffsetByTheTranslation) {
    SetBox(a->pst_BV, 0, 0, 0, 2, 4, 6);
    a->pst_Matrices->T = {10, 20, 30};
    MATH_tdst_Vector c;
    OBJ_GetBVCenterGlobal(a, &c);
    EXPECT_FLOAT_EQ(c.x, 11.0f);
    EXPECT_FLOAT_EQ(c.y, 22.0f);
    EXPECT_FLOAT_EQ(c.z, 33.0f);
}

// The second argument decides what happens to a filled volume: with 1 it is kept and at most
// converted, with 0 it is computed again. The result is 1 when a volume was computed and 0
// otherwise, so a mere conversion also returns 0.
TEST(BVCompute, unitVolumeOnlyWhenEmptyOrAsked) {
    OBJ_tdst_GameObject *o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_UnitVolume);
    EXPECT_EQ(OBJ_ComputeBV(o, 1, OBJ_C_BV_Current), 1);
    EXPECT_FLOAT_EQ(o->pst_BV[3], 1.0f);
    EXPECT_FLOAT_EQ(o->pst_BV[8], -1.0f);
    // Not empty and another kind asked: only converted.
    EXPECT_EQ(OBJ_ComputeBV(o, 1, OBJ_C_BV_Sphere), 0);
    EXPECT_EQ(OBJ_BV_GetType(o->pst_BV), OBJ_C_BV_Sphere);
    // The sphere around the cube from -1 to 1 has half its diagonal as radius, sqrt(3). This
    // differs from the unit volume's 1, so the checks below can tell a kept volume from a
    // recomputed one.
    EXPECT_FLOAT_EQ(o->pst_BV[3], std::sqrt(3.0f));
    // A fixed volume is not recomputed.
    o->ul_ControlFlags |= OBJ_C_ControlFlag_FixedBV;
    EXPECT_EQ(OBJ_ComputeBV(o, 0, OBJ_C_BV_Current), 0);
    EXPECT_FLOAT_EQ(o->pst_BV[3], std::sqrt(3.0f));
    // The same call as before now computes, which shows that the fixed bit alone had held it back.
    o->ul_ControlFlags &= ~OBJ_C_ControlFlag_FixedBV;
    EXPECT_EQ(OBJ_ComputeBV(o, 0, OBJ_C_BV_Current), 1);
    EXPECT_FLOAT_EQ(o->pst_BV[3], 1.0f);
    OBJ_GameObject_Remove(o);
}

} // namespace

namespace {

// A matrix turning x into y (a quarter turn about z) with scale 2 on every axis.
MATH_tdst_Matrix QuarterTurnScaled() {
    MATH_tdst_Matrix m;
    Matrix_SetIdentity(&m);
    m.Ix = 0, m.Iy = 1, m.Jx = -1, m.Jy = 0;
    m.Sx = m.Sy = m.Sz = 2.0f;
    // A translation this large would be obvious in the results if it were ever added to a turned
    // vector.
    m.T = {100, 100, 100};
    m.lType = MATH_Ci_Rotation | MATH_Ci_Scale | MATH_Ci_Translation;
    return m;
}

} // namespace

// The turned vector is taken as a point the box must reach, not as a length added to its sides: y
// grows from 0.5 to 1, not to 1.5, and z goes down from 0 to -1. With the scale of 2 the same
// sides reach 2 and -2.
TEST(BVExtend, growsTheBoxByTheTurnedVectorWithOrWithoutScale) {
    const MATH_tdst_Matrix m = QuarterTurnScaled();
    const MATH_tdst_Vector v{1, 0, -1};
    struct Case {
        int noScale;
        float expected[6];
    } cases[] = {
        {1, {0, 0, -1, 0.5f, 1, 0.5f}}, // (0, 1, -1): y and z grow, no translation
        {0, {0, 0, -2, 0.5f, 2, 0.5f}}, // (0, 2, -2)
    };
    for (const Case &c : cases) {
        float box[6] = {0, 0, 0, 0.5f, 0.5f, 0.5f};
        BV_ExtendBoxByVector(box, &m, &v, c.noScale);
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(box[i], c.expected[i]) << "noScale " << c.noScale << " float " << i;
    }
    // This box already holds the turned vector (0, 2, -2), so no side may move, and above all none
    // may shrink.
    float inside[6] = {-5, -5, -5, 5, 5, 5};
    BV_ExtendBoxByVector(inside, &m, &v, 0);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(inside[i], i < 3 ? -5.0f : 5.0f);
}

namespace {

constexpr uint32_t kShown = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu;
constexpr uint32_t kBone = OBJ_C_IdentityFlag_Bone | OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy;

// Compares as many floats as the list holds, so a list of four checks a sphere and ignores what
// lies behind it, and an empty list checks nothing. The caller must make sure that the actual
// array is at least as long as the list.
void ExpectFloats(const float *actual, std::initializer_list<float> expected, const std::string &what) {
    int i = 0;
    for (float e : expected) {
        EXPECT_NEAR(actual[i], e, 1e-5f) << what << ", float " << i;
        ++i;
    }
}

// The list must hold exactly six floats: the second copy starts at float 6 whatever its length, so
// a shorter list would leave gaps in both halves.
void SetBox(float *bv, std::initializer_list<float> box) {
    std::copy(box.begin(), box.end(), bv);
    std::copy(box.begin(), box.end(), bv + 6);
}

// The type bit is added to those already there, so a rotation or scale set earlier stays in force.
void Translate(MATH_tdst_Matrix *m, MATH_tdst_Vector t) {
    m->T = t;
    m->lType |= MATH_Ci_Translation;
}

// Objects made by a test and removed after it, with the graphics kit's rows
// for geometries and lights.
struct BVSources : testing::Test {
    std::vector<OBJ_tdst_GameObject *> made;
    BVSources() {
        // The type table is global and outlives each test, so it is filled only when its geometry
        // row does not yet carry its own type number, and the light is registered only while its
        // row has no load function. The table has to be filled before the rows are looked at or
        // registered.
        if (GFX_gast_TypeTable[GRO_C_TypeGeometry].l_Type != GRO_C_TypeGeometry) GFX_InitTypeTable();
        GEO_Register();
        if (!GFX_gast_TypeTable[GRO_C_TypeLight].pfn_Load) Light_Register();
    }
    // Runs after the test body has returned, when meshes and graphic objects that were locals of
    // the test are already gone.
    ~BVSources() override {
        for (OBJ_tdst_GameObject *o : made) OBJ_GameObject_Remove(o);
    }
    OBJ_tdst_GameObject *Make(uint32_t identity) { return made.emplace_back(OBJ_GameObject_Create(identity)); }
    OBJ_tdst_GameObject *Showing(const MeshGeometry &mesh, uint32_t more = 0) {
        OBJ_tdst_GameObject *o = Make(kShown | more);
        mesh.DrawOn(o);
        return o;
    }
    // A graphic object the test owns, shown without a use of its own: taken
    // back before the object goes.
    static void Lend(OBJ_tdst_GameObject *o, GraphicObject *g) { OBJ_pst_GetVisual(o)->pst_GraphicObject = g; }
};

// The volume is a sphere around the light's own origin whichever kind is asked for. Its radius is
// f_Far for an omni light and 0 for the other kinds listed. The object's translation does not
// enter, and the unit bit, set on every object here, does not replace the sphere.
TEST_F(BVSources, aLightIsAlwaysASphereOfItsRange) {
    struct Case {
        uint32_t kind;
        int asked;
        float radius;
    } cases[] = {
        {LIGHT_C_Kind_Omni, OBJ_C_BV_AABBox, 7.0f},
        {LIGHT_C_Kind_Omni, OBJ_C_BV_Cylinder, 7.0f},
        {LIGHT_C_Kind_Directional, OBJ_C_BV_AABBox, 0.0f},
        {LIGHT_C_Kind_Spot, OBJ_C_BV_Current, 0.0f},
        {LIGHT_C_Kind_FogZone, OBJ_C_BV_AABBox, 0.0f},
    };
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *o = Make(OBJ_C_IdentityFlag_Lights | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_UnitVolume);
        Light *light = Light_Create();
        light->ul_Flags = (light->ul_Flags & ~LIGHT_C_KindMask) | c.kind;
        light->f_Far = 7.0f;
        o->pst_Extended->pst_Light = light;
        // The pointer is set by hand, so the use it stands for is counted by hand as well.
        GRO_AddRef(light);
        Translate(o->pst_Matrices, {5, 6, 7});
        EXPECT_EQ(OBJ_ComputeBV(o, 1, c.asked), 1);
        EXPECT_EQ(OBJ_BV_GetType(o->pst_BV), OBJ_C_BV_Sphere) << "kind " << c.kind;
        ExpectFloats(o->pst_BV, {0, 0, 0, c.radius}, "light kind " + std::to_string(c.kind));
    }
    // A light of another kind leaves a filled volume as it was, unit bit or not.
    OBJ_tdst_GameObject *o = Make(OBJ_C_IdentityFlag_Lights | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_UnitVolume);
    Light *other = Light_Create();
    other->ul_Flags = (other->ul_Flags & ~LIGHT_C_KindMask) | 5;
    o->pst_Extended->pst_Light = other;
    GRO_AddRef(other);
    SetBox(o->pst_BV, {-3, -3, -3, 3, 3, 3});
    // The 0 asks for a fresh computation, yet this light gives no volume, and the box written
    // above must survive.
    EXPECT_EQ(OBJ_ComputeBV(o, 0, OBJ_C_BV_Current), 0);
    ExpectFloats(o->pst_BV, {-3, -3, -3, 3, 3, 3}, "light kind 5");
}

TEST_F(BVSources, scalingAGeometryObjectScalesItsVolumeUnlessItIsFixed) {
    const MeshGeometry mesh = MeshGeometry::Box({-1, -2, -3}, {1, 2, 3});
    OBJ_tdst_GameObject *o = Showing(mesh);
    Translate(o->pst_Matrices, {10, 20, 30});
    EXPECT_EQ(OBJ_ComputeBV(o, 1, OBJ_C_BV_Current), 1);
    ExpectFloats(o->pst_BV, {-1, -2, -3, 1, 2, 3, -1, -2, -3, 1, 2, 3}, "unscaled, with its stored pair");
    ExpectFloats(mesh.get()->af_LastVolume, {-1, -2, -3, 1, 2, 3}, "remembered by the geometry");
    const MATH_tdst_Vector twice{2, 2, 2}, four{4, 4, 4};
    // Setting the scale recomputes a volume that is already filled, with no call to OBJ_ComputeBV
    // by the test. The translation of (10, 20, 30) again leaves no trace in the box.
    OBJ_SetScale(o, &twice);
    ExpectFloats(o->pst_BV, {-2, -4, -6, 2, 4, 6, -2, -4, -6, 2, 4, 6}, "scale 2");
    ExpectFloats(mesh.get()->af_LastVolume, {-2, -4, -6, 2, 4, 6}, "remembered again");
    // Turned a quarter about z (x goes to y), the box swaps its x and y extents.
    o->pst_Matrices->Ix = 0, o->pst_Matrices->Iy = 1, o->pst_Matrices->Jx = -1, o->pst_Matrices->Jy = 0;
    o->pst_Matrices->lType |= MATH_Ci_Rotation;
    // Writing the matrix fields directly does not touch the volume. Setting the scale, here back
    // to 1, is what brings the box in line with the turn.
    OBJ_SetUniformScale(o, 1.0f);
    ExpectFloats(o->pst_BV, {-2, -1, -3, 2, 1, 3}, "turned, scale dropped");
    o->ul_ControlFlags |= OBJ_C_ControlFlag_FixedBV;
    OBJ_SetScale(o, &four);
    ExpectFloats(o->pst_BV, {-2, -1, -3, 2, 1, 3}, "a fixed volume keeps the old one");

    // A sphere grows over the points in the scaled frame, unturned.
    OBJ_tdst_GameObject *round = Showing(mesh);
    // The marker goes in before the computation, because the current kind is what OBJ_C_BV_Current
    // then asks for.
    OBJ_BV_SetMarker(round->pst_BV, OBJ_C_BV_Sphere);
    EXPECT_EQ(OBJ_ComputeBV(round, 1, OBJ_C_BV_Current), 1);
    ASSERT_EQ(OBJ_BV_GetType(round->pst_BV), OBJ_C_BV_Sphere);
    const float radius = round->pst_BV[3];
    for (const MATH_tdst_Vector &p : std::vector<MATH_tdst_Vector>(mesh.get()->dst_Point, mesh.get()->dst_Point + 8)) {
        const float dx = p.x - round->pst_BV[0], dy = p.y - round->pst_BV[1], dz = p.z - round->pst_BV[2];
        EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), radius * 1.0001f);
    }
    // The box has half sides 1, 2 and 3, so its tightest sphere has radius sqrt(14), about 3.74,
    // and the limit is about 7.48. The computed sphere need not be the tightest, but it must hold
    // all eight corners.
    EXPECT_LT(radius, 2 * std::sqrt(14.0f)) << "no looser than twice the tightest sphere";
    OBJ_SetScale(round, &twice);
    EXPECT_NEAR(round->pst_BV[3], 2 * radius, 1e-4f);
}

// The triangle is flat in z, so just its minimum z drops to -0.01. The line is flat in x and z,
// giving 0.99 and 3.99, and keeps its y from 0 to 5. The large box follows the same rule.
TEST_F(BVSources, aFlatGeometryGetsItsMinimumLoweredOnTheFlatAxis) {
    const MeshGeometry flat({{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}, {{{0, 1, 2}}});
    const MeshGeometry line({{1, 0, 4}, {1, 5, 4}}, {});
    struct Case {
        const MeshGeometry &mesh;
        uint32_t more;
        std::initializer_list<float> box, large;
    } cases[] = {
        {flat, 0, {0, 0, -0.01f, 2, 3, 0}, {}},
        {flat, OBJ_C_IdentityFlag_LargeBV, {0, 0, -0.01f, 2, 3, 0}, {0, 0, -0.01f, 2, 3, 0}},
        {line, 0, {0.99f, 0, 3.99f, 1, 5, 4}, {}},
    };
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *o = Showing(c.mesh, c.more);
        EXPECT_EQ(OBJ_ComputeBV(o, 1, OBJ_C_BV_AABBox), 1);
        ExpectFloats(o->pst_BV, c.box, "box");
        ExpectFloats(o->pst_BV + 6, c.box, "stored pair");
        // Without the large box bit the object is not expected to have floats from 12 on, so they
        // are read only when the case sets it.
        if (c.more) ExpectFloats(o->pst_BV + 12, c.large, "large box");
    }
}

// The points scaled by 0.5 span (0, 0, 0) to (1, 2, 3), and that is the large box. The turn sends
// x to y and y to -x, so the ordinary box has x from -2 to 0 and y from 0 to 1.
TEST_F(BVSources, theLargeBoxHoldsTheScaledPointsAndGivesTheTurnedBoxOrTheSphere) {
    const MeshGeometry mesh = MeshGeometry::Box({0, 0, 0}, {2, 4, 6});
    OBJ_tdst_GameObject *o = Showing(mesh, OBJ_C_IdentityFlag_LargeBV);
    MATH_tdst_Matrix *m = o->pst_Matrices;
    m->Ix = 0, m->Iy = 1, m->Jx = -1, m->Jy = 0;
    m->lType |= MATH_Ci_Rotation;
    const MATH_tdst_Vector half{0.5f, 0.5f, 0.5f};
    OBJ_SetScale(o, &half);
    ExpectFloats(o->pst_BV + 12, {0, 0, 0, 1, 2, 3}, "large box, scaled and unturned");
    ExpectFloats(o->pst_BV, {-2, 0, 0, 0, 1, 3, -2, 0, 0, 0, 1, 3}, "box of the turned large box");
    // Clearing the three maximum floats makes the volume count as empty. Otherwise the call with 1
    // would convert the turned box instead of computing from the large one.
    o->pst_BV[3] = o->pst_BV[4] = o->pst_BV[5] = 0;
    EXPECT_EQ(OBJ_ComputeBV(o, 1, OBJ_C_BV_Sphere), 1);
    ASSERT_EQ(OBJ_BV_GetType(o->pst_BV), OBJ_C_BV_Sphere);
    // The centre (0.5, 1, 1.5) is the middle of the large box, so the turn is not in it, and the
    // radius is half its diagonal, sqrt(3.5).
    ExpectFloats(o->pst_BV, {0.5f, 1, 1.5f, std::sqrt(0.25f + 1 + 2.25f)}, "sphere of the large box");
}

// Both identities lack a graphic object; the second merely has the visual that could hold one. The
// collision sphere is placed at x 50, so it would stretch the box visibly if it were counted.
TEST_F(BVSources, theCollisionPointsGiveTheVolumeOfAnObjectWithoutAGraphicObject) {
    const MeshGeometry wall({{4, -1, 0}, {6, -1, 0}, {4, 1, 2}, {6, 1, 2}}, {{{0, 1, 2}, {1, 3, 2}}});
    const MATH_tdst_Vector far{50, 0, 0};
    constexpr uint32_t kColMap = OBJ_C_IdentityFlag_ColMap | OBJ_C_IdentityFlag_ExtendedObject;
    for (uint32_t identity : {kColMap, kColMap | kShown}) {
        OBJ_tdst_GameObject *o = Make(identity);
        COL_CobAdd(o, COL_C_CobSphere, nullptr, nullptr, &far);
        COL_CobAdd(o, COL_C_CobTriangles, nullptr, wall.get(), nullptr);
        Translate(o->pst_Matrices, {100, 0, 0});
        EXPECT_EQ(OBJ_ComputeBV(o, 1, OBJ_C_BV_Current), 1) << identity;
        ExpectFloats(o->pst_BV, {4, -1, 0, 6, 1, 2, 4, -1, 0, 6, 1, 2}, "triangle points only");
        // The triangles hold the scale they were made with: a scale given
        // later is not laid on them a second time.
        const MATH_tdst_Vector twice{2, 2, 2};
        OBJ_SetScale(o, &twice);
        ExpectFloats(o->pst_BV, {4, -1, 0, 6, 1, 2}, "unscaled");
    }
    // A collision map of spheres only gives nothing; the unit bit then does not apply either.
    OBJ_tdst_GameObject *spheres = Make(kColMap | OBJ_C_IdentityFlag_UnitVolume);
    COL_CobAdd(spheres, COL_C_CobSphere, nullptr, nullptr, &far);
    // With only spheres in the map there is no triangle point to use, so the result is 0 and the
    // volume stays empty.
    EXPECT_EQ(OBJ_ComputeBV(spheres, 1, OBJ_C_BV_Current), 0);
    EXPECT_TRUE(OBJ_BV_IsEmpty(spheres));
}

// The geometry spans -1 to 1 and the wall reaches x 6 and z 2, so the joined box ends at (6, 1,
// 2). The result must be the same with and without the large box.
TEST_F(BVSources, aGeometryVolumeTakesTheCollisionPointsIn) {
    const MeshGeometry mesh = MeshGeometry::Box({-1, -1, -1}, {1, 1, 1});
    const MeshGeometry wall({{4, -1, 0}, {6, -1, 0}, {4, 1, 2}}, {{{0, 1, 2}}});
    const MATH_tdst_Vector twice{2, 2, 2};
    for (uint32_t large : {0u, OBJ_C_IdentityFlag_LargeBV}) {
        OBJ_tdst_GameObject *o = Showing(mesh, OBJ_C_IdentityFlag_ColMap | OBJ_C_IdentityFlag_ExtendedObject | large);
        COL_CobAdd(o, COL_C_CobTriangles, nullptr, wall.get(), nullptr);
        EXPECT_EQ(OBJ_ComputeBV(o, 1, OBJ_C_BV_Current), 1);
        ExpectFloats(o->pst_BV, {-1, -1, -1, 6, 1, 2}, large ? "through the large box" : "box");
        // Triangles made on the scaled object hold its scale once.
        OBJ_tdst_GameObject *scaled = Showing(mesh, OBJ_C_IdentityFlag_ColMap | OBJ_C_IdentityFlag_ExtendedObject | large);
        // The scale must be in the matrix before the triangles are added, as they take it in when
        // they are made. The wall's x of 6 then becomes 12; scaling it a second time would give
        // 24.
        Matrix_SetScale(scaled->pst_Matrices, &twice);
        COL_CobAdd(scaled, COL_C_CobTriangles, nullptr, wall.get(), nullptr);
        EXPECT_EQ(OBJ_ComputeBV(scaled, 1, OBJ_C_BV_Current), 1);
        ExpectFloats(scaled->pst_BV, {-2, -2, -2, 12, 2, 4}, large ? "scaled, through the large box" : "scaled box");
    }
}

// The set has no points of its own and passes on the volume of its level's geometry. The value
// holder gives a cube from -0.5 to 0.5, or a sphere of radius 0.5, which is half the side and not
// the half diagonal of about 0.87 that converting the cube would give.
TEST_F(BVSources, aLevelOfDetailSetTakesItsGeometrysVolumeAndAValueHolderTheFixedOne) {
    const MeshGeometry mesh = MeshGeometry::Box({-1, -2, -3}, {4, 5, 6});
    GraphicObjectLOD set{};
    GraphicObject_Init(&set.st_Header, GRO_C_TypeLOD);
    set.uc_NbLevels = 1;
    set.apst_Level[0] = &mesh.get()->st_Header;
    GraphicObject values{};
    GraphicObject_Init(&values, GRO_C_TypeValues);
    struct Case {
        GraphicObject *shown;
        uint32_t more;
        int kind;
        std::initializer_list<float> volume, large;
    } cases[] = {
        {&set.st_Header, 0, OBJ_C_BV_AABBox, {-1, -2, -3, 4, 5, 6, -1, -2, -3, 4, 5, 6}, {}},
        {&values, 0, OBJ_C_BV_AABBox, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f, -0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}, {}},
        {&values, OBJ_C_IdentityFlag_LargeBV, OBJ_C_BV_Sphere, {0, 0, 0, 0.5f}, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *o = Make(kShown | c.more);
        Lend(o, c.shown);
        EXPECT_EQ(OBJ_ComputeBV(o, 1, c.kind), 1);
        EXPECT_EQ(OBJ_BV_GetType(o->pst_BV), c.kind);
        ExpectFloats(o->pst_BV, c.volume, "type " + std::to_string(GRO_GetType(c.shown)));
        if (c.more) ExpectFloats(o->pst_BV + 12, c.large, "large box");
        // The set and the value holder live on the stack of this test, while the object is removed
        // later by the fixture. The pointer is cleared so that the removal does not reach them.
        Lend(o, nullptr);
    }
    ExpectFloats(mesh.get()->af_LastVolume, {-1, -2, -3, 4, 5, 6}, "the level remembers it");
}

// The unit bit wins over the geometry's own box of -3 to 3, and it also serves an object with no
// source at all. An object that has a visual but shows nothing gets no volume, even with the bit.
TEST_F(BVSources, theUnitVolumeFollowsAGraphicObjectOrNoSource) {
    const MeshGeometry mesh = MeshGeometry::Box({-3, -3, -3}, {3, 3, 3});
    struct Case {
        uint32_t identity;
        bool geometry;
        int result;
        std::initializer_list<float> volume;
    } cases[] = {
        {OBJ_C_IdentityFlag_UnitVolume, false, 1, {-1, -1, -1, 1, 1, 1, -1, -1, -1, 1, 1, 1}},
        {OBJ_C_IdentityFlag_UnitVolume | kShown, true, 1, {-1, -1, -1, 1, 1, 1}},
        {OBJ_C_IdentityFlag_UnitVolume | kShown, false, 0, {0, 0, 0, 0, 0, 0}},
        {OBJ_C_IdentityFlag_UnitVolume | OBJ_C_IdentityFlag_LargeBV, false, 1, {0, 0, 0, 0, 0, 0}},
        {kShown, false, 0, {0, 0, 0, 0, 0, 0}},
        {0, false, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *o = Make(c.identity);
        if (c.geometry) mesh.DrawOn(o);
        EXPECT_EQ(OBJ_ComputeBV(o, 1, OBJ_C_BV_Current), c.result) << std::hex << c.identity;
        ExpectFloats(o->pst_BV, c.volume, "identity " + std::to_string(c.identity));
        // With a large box the unit volume goes there, and the ordinary box stays at zero although
        // the result is 1.
        if (c.identity & OBJ_C_IdentityFlag_LargeBV) ExpectFloats(o->pst_BV + 12, {-1, -1, -1, 1, 1, 1}, "large box");
    }
}

// The volume must be there as soon as the object is handed over, since the test never calls
// OBJ_ComputeBV. The object is not in the fixture's list, so it has to be given back through the
// same links.
TEST_F(BVSources, anObjectTheKitMakesToDrawAGeometryHasItsVolume) {
    const MeshGeometry mesh = MeshGeometry::Box({-1, 0, 2}, {3, 4, 5});
    OBJ_tdst_GameObject *o = GFX_gst_EngineLinks.pfnpst_CreateDrawObject(&mesh.get()->st_Header);
    ASSERT_NE(o, nullptr);
    ExpectFloats(o->pst_BV, {-1, 0, 2, 3, 4, 5, -1, 0, 2, 3, 4, 5}, "draw object");
    GFX_gst_EngineLinks.pfnv_RemoveObject(o);
}

// An owner whose skeleton is a chain of three bones, each one up from the one
// before (the first from the owner); the last has a large box.
struct SkeletonBV : BVSources {
    OBJ_tdst_GameObject *owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_BaseObject);
    OBJ_tdst_GameObject *bones[3] = {};
    SkeletonBV() {
        GRP_tdst_Group *group = GRP_Create();
        for (int i = 0; i < 3; ++i) {
            bones[i] = OBJ_GameObject_Create(kBone | OBJ_C_IdentityFlag_ExtendedObject |
                                             (i == 2 ? OBJ_C_IdentityFlag_LargeBV : 0));
            // The order of adding gives the bones their numbers, so bone 1 in the last test is
            // bones[1].
            GRP_AddObject(group, bones[i]);
        }
        ANI_tdst_Anim *anim = ANI_ObjectAnim(owner);
        anim->pst_SkeletonModel = anim->pst_Skeleton = group;
        // The group is entered above both as the model and as the skeleton, without any call that
        // counts, so its two users are written here.
        group->l_NbUsers = 2;
        ANI_AttachSkeleton(group, owner);
        for (int i = 0; i < 3; ++i) {
            OBJ_tdst_Hierarchy *h = bones[i]->pst_Base->pst_Hierarchy;
            // The first bone is skipped and keeps the father it got when the skeleton was
            // attached.
            if (i) h->pst_Father = h->pst_InitialFather = bones[i - 1];
            Translate(&h->st_LocalMatrix, {0, 0, 1});
        }
        SetBox(bones[0]->pst_BV, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f});
        SetBox(bones[1]->pst_BV, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f});
        const float large[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 1.5f};
        // Only the large box of the last bone is filled. Its ordinary box stays empty, so a test
        // can see it being derived.
        std::copy(std::begin(large), std::end(large), bones[2]->pst_BV + 12);
    }
    // Runs before the base fixture's destructor, so the owner goes before the objects in the list.
    ~SkeletonBV() override { OBJ_GameObject_Remove(owner); }
};

// Seen from the owner, the bones stand at (0, 0, 1), (3, 0, 1 + 1) and (3, 0, 3). The middle
// bone's box reaches x 3.5 and the last one's reaches z 3 + 1.5 = 4.5. The lowest bone box starts
// at z 0.5, but the expected minimum is 0, so the owner's own origin is inside too.
TEST_F(SkeletonBV, theSkeletonsBoxHoldsEveryBoneAfterAFatherMoved) {
    Translate(owner->pst_Matrices, {10, 0, 0});
    // The middle bone moves; no global matrix is brought up to date yet.
    Translate(&bones[1]->pst_Base->pst_Hierarchy->st_LocalMatrix, {3, 0, 1});
    EXPECT_EQ(OBJ_ComputeBV(owner, 1, OBJ_C_BV_Sphere), 1);
    EXPECT_EQ(OBJ_BV_GetType(owner->pst_BV), OBJ_C_BV_AABBox) << "a skeleton's volume is always a box";
    // World positions, owner included: computing the volume must first bring the bones' global
    // matrices up to date, father before son, or the last bone would miss the move of the middle
    // one.
    const MATH_tdst_Vector at[3] = {{10, 0, 1}, {13, 0, 2}, {13, 0, 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(bones[i]->pst_Matrices->T.x, at[i].x) << "bone " << i;
        EXPECT_FLOAT_EQ(bones[i]->pst_Matrices->T.z, at[i].z) << "bone " << i;
    }
    ExpectFloats(bones[2]->pst_BV, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 1.5f}, "the last bone's box from its large box");
    ExpectFloats(owner->pst_BV, {-0.5f, -0.5f, 0, 3.5f, 0.5f, 4.5f, -0.5f, -0.5f, 0, 3.5f, 0.5f, 4.5f},
                 "owner's box with its stored pair");
}

TEST_F(SkeletonBV, aBoneTakingAnotherVisualGetsItsVolume) {
    const MeshGeometry mesh = MeshGeometry::Box({-2, -2, 0}, {2, 2, 8});
    GRP_tdst_Group *visuals = GRP_Create();
    GRP_AddObject(visuals, Showing(mesh));
    GRP_ObjAttachGroup(bones[1], visuals);
    // Bone 1 already has a filled box of half side 0.5 from the fixture, so taking the visual must
    // replace the volume and not merely fill an empty one.
    ANI_SetBoneVisual(owner, 1, 0, 0);
    EXPECT_EQ(OBJ_pst_GetVisual(bones[1])->pst_GraphicObject, mesh.get());
    ExpectFloats(bones[1]->pst_BV, {-2, -2, 0, 2, 2, 8}, "the geometry's box");
}

} // namespace
