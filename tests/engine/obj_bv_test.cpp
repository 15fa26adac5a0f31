#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJcreate.h"

namespace {

struct BVFixture : testing::Test {
    OBJ_tdst_GameObject *a = OBJ_GameObject_Create(0);
    OBJ_tdst_GameObject *b = OBJ_GameObject_Create(0);
    ~BVFixture() override {
        OBJ_GameObject_Remove(a);
        OBJ_GameObject_Remove(b);
    }
    static void SetBox(float *bv, float x0, float y0, float z0, float x1, float y1, float z1) {
        const float box[6] = {x0, y0, z0, x1, y1, z1};
        std::memcpy(bv, box, sizeof box);
        std::memcpy(bv + 6, box, sizeof box);
    }
};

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

TEST_F(BVFixture, refusedConversionsLeaveTheVolume) {
    SetBox(a->pst_BV, -1, -1, -1, 1, 1, 1);
    float before[12];
    std::memcpy(before, a->pst_BV, sizeof before);
    for (int target : {OBJ_C_BV_AABBox, OBJ_C_BV_Current, 7}) {
        OBJ_BV_Convert(a->pst_BV, target);
        EXPECT_EQ(std::memcmp(before, a->pst_BV, sizeof before), 0) << target;
    }
}

TEST_F(BVFixture, mergeGrowsTheBoxInTheObjectsFrame) {
    SetBox(a->pst_BV, -1, -1, -1, 1, 1, 1);
    SetBox(b->pst_BV, -1, -1, -1, 1, 1, 1);
    b->pst_Matrices->T = {5, 0, -3};
    EXPECT_EQ(OBJ_MergeBVs(a, b), 1);
    const float expected[6] = {-1, -1, -4, 6, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(a->pst_BV[i], expected[i]);
    // A sphere merged into a box and a cylinder merged into a box change nothing.
    for (int kind : {OBJ_C_BV_Sphere, OBJ_C_BV_Cylinder}) {
        b->pst_BV[3] = 9.0f;
        OBJ_BV_SetMarker(b->pst_BV, kind);
        EXPECT_EQ(OBJ_MergeBVs(a, b), 0);
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(a->pst_BV[i], expected[i]);
    }
}

TEST_F(BVFixture, flatAxisIsLowered) {
    float minimum[3] = {0, 2, -1}, maximum[3] = {1, 2, -1};
    OBJ_BV_FlatAxisRule(minimum, maximum);
    EXPECT_FLOAT_EQ(minimum[0], 0.0f);
    EXPECT_FLOAT_EQ(minimum[1], 1.99f);
    EXPECT_FLOAT_EQ(minimum[2], -1.01f);
}

TEST_F(BVFixture, centreOfABoxIsOffsetByTheTranslation) {
    SetBox(a->pst_BV, 0, 0, 0, 2, 4, 6);
    a->pst_Matrices->T = {10, 20, 30};
    MATH_tdst_Vector c;
    OBJ_GetBVCenterGlobal(a, &c);
    EXPECT_FLOAT_EQ(c.x, 11.0f);
    EXPECT_FLOAT_EQ(c.y, 22.0f);
    EXPECT_FLOAT_EQ(c.z, 33.0f);
}

TEST(BVCompute, unitVolumeOnlyWhenEmptyOrAsked) {
    OBJ_tdst_GameObject *o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_UnitVolume);
    EXPECT_EQ(OBJ_ComputeBV(o, 1, OBJ_C_BV_Current), 1);
    EXPECT_FLOAT_EQ(o->pst_BV[3], 1.0f);
    EXPECT_FLOAT_EQ(o->pst_BV[8], -1.0f);
    // Not empty and another kind asked: only converted.
    EXPECT_EQ(OBJ_ComputeBV(o, 1, OBJ_C_BV_Sphere), 0);
    EXPECT_EQ(OBJ_BV_GetType(o->pst_BV), OBJ_C_BV_Sphere);
    EXPECT_FLOAT_EQ(o->pst_BV[3], std::sqrt(3.0f));
    // A fixed volume is not recomputed.
    o->ul_ControlFlags |= OBJ_C_ControlFlag_FixedBV;
    EXPECT_EQ(OBJ_ComputeBV(o, 0, OBJ_C_BV_Current), 0);
    EXPECT_FLOAT_EQ(o->pst_BV[3], std::sqrt(3.0f));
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
    m.T = {100, 100, 100};
    m.lType = MATH_Ci_Rotation | MATH_Ci_Scale | MATH_Ci_Translation;
    return m;
}

} // namespace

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
    float inside[6] = {-5, -5, -5, 5, 5, 5};
    BV_ExtendBoxByVector(inside, &m, &v, 0);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(inside[i], i < 3 ? -5.0f : 5.0f);
}
