/*
 * Pins down the matrix functions on hand-picked inputs: which numbers they write, which lType bits
 * they set, clear or leave, and where values close to 0 or 1 are snapped. Inputs come from
 * Rotation, from MATH_IdentityMatrix or from literals, and the 3x3 results go mostly through
 * ExpectRowsNear or, for a right-handed unit frame, ExpectOrthonormal. Bits and numbers disagree
 * on purpose in several inputs, because some functions go by the bits and others by the numbers,
 * and the tests fix which.
 */
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHtables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// The axis has unit length (0.2304 + 0.36 + 0.4096 = 1) and no zero component, so a swapped or
// missing entry is not hidden by zeros.
MATH_tdst_Matrix Rotation(float angle) {
    MATH_tdst_Matrix m = MATH_IdentityMatrix;
    MATH_tdst_Vector axis = {0.48f, 0.6f, 0.64f};
    Matrix_FromAxisAngle(&m, &axis, angle, nullptr, true);
    return m;
}

void ExpectRowsNear(const MATH_tdst_Matrix &a, const MATH_tdst_Matrix &b, float tolerance = 1e-6f) {
    const float *fa = &a.Ix, *fb = &b.Ix;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_NEAR(fa[i * 4 + j], fb[i * 4 + j], tolerance) << i << "," << j;
}

void ExpectOrthonormal(const MATH_tdst_Matrix &m) {
    MATH_tdst_Vector i = Matrix_GetRow(&m, 0), j = Matrix_GetRow(&m, 1), k = Matrix_GetRow(&m, 2), ixj;
    EXPECT_NEAR(Vec3_Length(&i), 1.0f, 1e-5f);
    EXPECT_NEAR(Vec3_Length(&j), 1.0f, 1e-5f);
    EXPECT_NEAR(Vec3_Dot(&i, &j), 0.0f, 1e-5f);
    Vec3_Cross(&ixj, &i, &j);
    EXPECT_NEAR(Vec3_Dot(&ixj, &k), 1.0f, 1e-5f) << "right-handed";
}

// The tests walk the rows from &Ix with a stride of four floats, which works only while each scale
// directly follows its row.
TEST(Matrix, LayoutIs68Bytes) {
    EXPECT_EQ(offsetof(MATH_tdst_Matrix, Sx), 12u);
    EXPECT_EQ(offsetof(MATH_tdst_Matrix, T), 48u);
    EXPECT_EQ(offsetof(MATH_tdst_Matrix, lType), 64u);
}

TEST(Matrix, MulAlwaysMultipliesTheNumbersAndOnlyScaleChoosesThePath) {
    // A rotation's numbers under a type of 0 are still multiplied; flag 4 stays clear.
    MATH_tdst_Matrix a = Rotation(0.7f), b = MATH_IdentityMatrix, d;
    a.lType = 0;
    Matrix_Mul(&d, &a, &b);
    ExpectRowsNear(d, a);
    EXPECT_EQ(d.lType, 0u);

    // Scaled by (2, 2, 2) times its inverse: no scale flag and unit rows.
    MATH_tdst_Matrix s = Rotation(1.1f), inverse;
    s.T = {1, 2, 3};
    s.lType |= MATH_Ci_Translation;
    Matrix_SetUniformScale(&s, 2.0f);
    Matrix_Invert(&inverse, &s);
    Matrix_Mul(&d, &s, &inverse);
    // The rows come out with length 2 x 0.5 = 1, so the scale flag of the factors must not
    // survive.
    EXPECT_EQ(d.lType & MATH_Ci_Scale, 0u);
    EXPECT_EQ(d.Sx, 0.0f);
    ExpectRowsNear(d, MATH_IdentityMatrix, 1e-5f);
    EXPECT_NEAR(Vec3_Length(&d.T), 0.0f, 1e-5f);

    // Row lengths that round to 1 carry no scale.
    MATH_tdst_Matrix slightly = MATH_IdentityMatrix;
    slightly.Sx = slightly.Sy = slightly.Sz = 1.00002f;
    slightly.lType = MATH_Ci_Scale;
    Matrix_Mul(&d, &slightly, &MATH_IdentityMatrix);
    EXPECT_EQ(d.lType, 0u);

    // A scale too large for 4 decimals survives whole, and the product's
    // scale is the one Matrix_ExtractScale reads from the scaled rows.
    MATH_tdst_Matrix huge = Rotation(0.4f), applied;
    // Floats near 3e5 are 0.03125 apart and near 7e6 half a unit, so there is no fourth decimal to
    // round to. Multiplied by 10,000, these two would also leave the range of a 32-bit integer.
    const MATH_tdst_Vector large = {3.0e5f, 2.5f, 7.0e6f};
    Matrix_SetScale(&huge, &large);
    Matrix_Mul(&d, &huge, &MATH_IdentityMatrix);
    ASSERT_EQ(d.lType & MATH_Ci_Scale, MATH_Ci_Scale);
    Matrix_ApplyScale(&applied, &huge);
    MATH_tdst_Vector extracted;
    Matrix_ExtractScale(&extracted, &applied);
    EXPECT_EQ(d.Sx, extracted.x);
    EXPECT_EQ(d.Sy, extracted.y);
    EXPECT_EQ(d.Sz, extracted.z);
    EXPECT_NEAR(d.Sx, 3.0e5f, 0.1f);
    EXPECT_FLOAT_EQ(d.Sy, 2.5f);
    EXPECT_NEAR(d.Sz, 7.0e6f, 1.0f);
}

TEST(Matrix, SetScaleClearsNearOneAndNearZero) {
    // A scale is dropped when all three components are close to 1 or all are close to 0. 1.00005
    // goes, 1.0002 stays, and (1, 1, 0) stays because it is neither.
    struct Case {
        MATH_tdst_Vector scale;
        bool kept;
    } cases[] = {
        {{1.00005f, 1, 1}, false}, {{1.0002f, 1, 1}, true}, {{0, 0, 0}, false},
        {{0.00005f, 0, 0}, false}, {{2, 2, 2}, true},       {{1, 1, 0}, true},
    };
    for (const Case &c : cases) {
        MATH_tdst_Matrix m = MATH_IdentityMatrix;
        m.Sx = 7;
        Matrix_SetScale(&m, &c.scale);
        EXPECT_EQ((m.lType & MATH_Ci_Scale) != 0, c.kept) << c.scale.x << " " << c.scale.z;
        EXPECT_EQ(m.Sx, c.kept ? c.scale.x : 0.0f);
        MATH_tdst_Vector got;
        // Once the scale is dropped its slots hold 0, yet the scale reported has to be 1.
        Matrix_GetScale(&got, &m);
        EXPECT_EQ(got.x, c.kept ? c.scale.x : 1.0f);
        EXPECT_EQ(Matrix_GetMaxScale(&m), c.kept ? std::max({c.scale.x, c.scale.y, c.scale.z}) : 1.0f);
    }
    MATH_tdst_Matrix m = MATH_IdentityMatrix;
    Matrix_SetUniformScale(&m, 0.99995f);
    EXPECT_EQ(m.lType, 0u);
    Matrix_SetUniformScale(&m, 3.0f);
    EXPECT_EQ(m.lType, MATH_Ci_Scale);
    EXPECT_EQ(m.Sz, 3.0f);
}

TEST(Matrix, ApplyScaleMakesAPlain4x4) {
    MATH_tdst_Matrix m = Rotation(0.3f), dst = MATH_IdentityMatrix;
    MATH_tdst_Vector scale = {2, 3, 4};
    Matrix_SetScale(&m, &scale);
    m.T = {5, 6, 7};
    m.lType |= MATH_Ci_Translation;
    // The scaled copy leaves dst's type as it was, so m's rotation and translation bits do not
    // arrive either, although the scaled rows and T do.
    dst.lType = 0x10;
    Matrix_ApplyScale(&dst, &m);
    EXPECT_EQ(dst.lType, 0x10u) << "dst's other flags are its own";
    EXPECT_FLOAT_EQ(dst.Ix, m.Ix * 2);
    EXPECT_FLOAT_EQ(dst.Kz, m.Kz * 4);
    EXPECT_EQ(dst.Sy, 0.0f);
    EXPECT_EQ(dst.T.y, 6.0f);
    MATH_tdst_Vector extracted;
    Matrix_ExtractScale(&extracted, &dst);
    EXPECT_FLOAT_EQ(extracted.y, 3.0f);

    Matrix_ApplyScale(&m, &m);
    EXPECT_EQ(m.lType, MATH_Ci_Rotation | MATH_Ci_Translation) << "in place";
    MATH_tdst_Matrix plain = Rotation(0.3f);
    // With no scale to apply, the source is copied whole, type included, so dst loses its 0x10.
    Matrix_ApplyScale(&dst, &plain);
    EXPECT_EQ(std::memcmp(&dst, &plain, sizeof dst), 0);

    MATH_tdst_Matrix halved = plain;
    Matrix_Scale33(&halved, &plain, 0.5f);
    EXPECT_EQ(halved.Jy, plain.Jy * 0.5f);
    EXPECT_EQ(halved.Kx, plain.Kx * 0.5f);
    EXPECT_EQ(halved.lType, plain.lType);
}

TEST(Matrix, TransformWithoutA3x3PartCopiesTheVector) {
    MATH_tdst_Matrix m = Rotation(1.0f);
    // The rotation's numbers stay in place under a cleared flag. Unlike Matrix_Mul, the transforms
    // go by the flag, so v passes through unrotated and only T is added: z becomes 5 + 1 = 6.
    m.lType = MATH_Ci_Translation;
    m.T = {1, 1, 1};
    MATH_tdst_Vector v = {3, 4, 5}, out;
    Matrix_TransformVector(&out, &m, &v);
    EXPECT_EQ(std::memcmp(&out, &v, sizeof v), 0);
    Matrix_TransformVertex(&out, &m, &v);
    EXPECT_EQ(out.z, 6.0f);
}

TEST(Matrix, ComputeTypeSnapsNearAxesAndOrthonormalizesTheRest) {
    struct Case {
        const char *name;
        MATH_tdst_Matrix m;
        uint32_t type;
    } cases[] = {
        {"near identity", {1.00005f, 0.00003f, 0, 0, -0.00009f, 1, 0, 0, 0, 0, 0.99993f, 0, {0, 0, 0}, 1, 14}, 0},
        {"tiny translation", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, {1e-10f, 0, 0}, 1, 0}, 0},
        {"small translation", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, {0, 1e-8f, 0}, 1, 0}, 2},
        {"scale near one", {1, 0, 0, 1.00005f, 0, 1, 0, 1, 0, 0, 1, 0.99996f, {0, 0, 0}, 1, 0}, 0},
        {"scale", {1, 0, 0, 2, 0, 1, 0, 1, 0, 0, 1, 1, {0, 0, 0}, 1, 0}, 8},
        {"rotation", {0, 1.01f, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, {5, 0, 0}, 1, 0}, 6},
    };
    for (Case &c : cases) {
        // Matrix_ComputeType may change the rows but only returns the type, so the stored one has
        // to be the same afterwards.
        uint32_t stored = c.m.lType;
        EXPECT_EQ(Matrix_ComputeType(&c.m), c.type) << c.name;
        EXPECT_EQ(c.m.lType, stored) << c.name;
        if (c.type & MATH_Ci_Rotation) ExpectOrthonormal(c.m);
        else ExpectRowsNear(c.m, MATH_IdentityMatrix, 0.0f);
        EXPECT_EQ(Matrix_IsTypeCorrect(&c.m), c.type == stored) << c.name;
    }
    MATH_tdst_Matrix m = cases[3].m;
    Matrix_UpdateType(&m);
    EXPECT_EQ(m.lType, 0u);
    EXPECT_EQ(m.Sx, 0.0f) << "no scale flag, no scale numbers";
}

TEST(Matrix, RotationsAboutParentAndOwnAxesAreProductsWithAxisRotations) {
    const float angle = 0.37f;
    typedef void (*Rotate)(MATH_tdst_Matrix *, float);
    typedef void (*Set)(MATH_tdst_Matrix *, float, bool);
    // The names do not line up across the axes: Matrix_RotateX and Matrix_RotateY turn about the
    // matrix's own axes, but Matrix_RotateZ turns about the parent's z, and Matrix_RotateLocalZ
    // about its own.
    struct Case {
        const char *name;
        Rotate rotate;
        Set axis;
        bool parent;
    } cases[] = {
        {"parent x", Matrix_RotateParentX, Matrix_SetRotationX, true},
        {"parent y", Matrix_RotateParentY, Matrix_SetRotationY, true},
        {"parent z", Matrix_RotateZ, Matrix_SetRotationZ, true},
        {"own x", Matrix_RotateX, Matrix_SetRotationX, false},
        {"own y", Matrix_RotateY, Matrix_SetRotationY, false},
        {"own z", Matrix_RotateLocalZ, Matrix_SetRotationZ, false},
    };
    for (const Case &c : cases) {
        MATH_tdst_Matrix m = Rotation(0.9f), r = MATH_IdentityMatrix, expected = MATH_IdentityMatrix;
        c.axis(&r, angle, true);
        // With row vectors the left factor acts first: a turn about an own axis comes before m,
        // one about a parent axis after it.
        Matrix_Mul33(&expected, c.parent ? &m : &r, c.parent ? &r : &m, false);
        m.T = {1, 2, 3};
        // Flag 4 is off to show that the rows are turned regardless and that the flag is added.
        m.lType = MATH_Ci_Translation;
        c.rotate(&m, angle);
        SCOPED_TRACE(c.name);
        ExpectRowsNear(m, expected);
        EXPECT_EQ(m.lType, MATH_Ci_Translation | MATH_Ci_Rotation);
        EXPECT_EQ(m.T.z, 3.0f);
    }
}

TEST(Matrix, SetRotationResetClearsScaleAndTranslation) {
    MATH_tdst_Matrix m = MATH_IdentityMatrix;
    m.T = {1, 2, 3};
    m.Sx = m.Sy = m.Sz = 2;
    m.lType = MATH_Ci_Translation | MATH_Ci_Scale;
    // The last argument is the reset: false leaves T, the scale and their flags alone, true clears
    // them.
    Matrix_SetRotationZ(&m, 0.5f, false);
    EXPECT_EQ(m.lType, MATH_Ci_Translation | MATH_Ci_Scale | MATH_Ci_Rotation);
    EXPECT_FLOAT_EQ(m.Iy, std::sin(0.5f));
    Matrix_SetRotationY(&m, 0.5f, true);
    EXPECT_EQ(m.lType, MATH_Ci_Rotation);
    EXPECT_EQ(m.T.x, 0.0f);
    EXPECT_EQ(m.Sx, 0.0f);
    EXPECT_FLOAT_EQ(m.Iz, -std::sin(0.5f));
}

TEST(Matrix, RotationAroundPointLeavesThePointInPlace) {
    for (bool scaled : {false, true}) {
        MATH_tdst_Matrix m = MATH_IdentityMatrix;
        if (scaled) Matrix_SetUniformScale(&m, 1.5f);
        MATH_tdst_Vector point = {3, -2, 7}, axis = {0, 0.6f, 0.8f}, out;
        // T has to make up for whatever the 3x3 part, with any scale, does to the point, so it
        // equals the point minus its image under that part.
        Matrix_RotationAroundPoint(&m, &point, &axis, 1.2f, nullptr, false);
        EXPECT_EQ(m.lType & (MATH_Ci_Rotation | MATH_Ci_Translation), MATH_Ci_Rotation | MATH_Ci_Translation);
        Matrix_TransformVertex(&out, &m, &point);
        EXPECT_NEAR(out.x, point.x, 1e-5f);
        EXPECT_NEAR(out.y, point.y, 1e-5f);
        EXPECT_NEAR(out.z, point.z, 1e-5f);
    }
}

TEST(Matrix, SightAndUpFrames) {
    // In five of the seven pairs sight and up are parallel or opposite. Their cross product is
    // null, so the frame needs a substitute direction and must still come out orthonormal.
    struct Case {
        MATH_tdst_Vector sight, up;
    } cases[] = {{{0, 5, 0}, {0, 0, 1}}, {{1, 2, 3}, {0, 0, 1}}, {{0, 0, 2}, {0, 0, 1}},  {{0, 0, -1}, {0, 0, 3}},
                 {{2, 0, 0}, {1, 0, 0}}, {{-1, 0, 0}, {3, 0, 0}}, {{0, 4, 0}, {0, -1, 0}}}; // the last three: sight along up
    for (const Case &c : cases) {
        MATH_tdst_Matrix m = MATH_IdentityMatrix;
        Matrix_SetSightEx(&m, &c.sight, &c.up, true);
        ExpectOrthonormal(m);
        MATH_tdst_Vector j = Matrix_GetRow(&m, 1), sight;
        Vec3_Normalize(&sight, &c.sight);
        EXPECT_NEAR(Vec3_Dot(&j, &sight), -1.0f, 1e-5f) << "J looks against the sight";
        EXPECT_EQ(m.lType, MATH_Ci_Rotation);

        // The same vectors with the other priority: Matrix_SetSightEx holds J exactly to the
        // sight, while Matrix_SetUpEx holds K exactly to up.
        Matrix_SetUpEx(&m, &c.sight, &c.up, false);
        ExpectOrthonormal(m);
        MATH_tdst_Vector k = Matrix_GetRow(&m, 2), up;
        Vec3_Normalize(&up, &c.up);
        EXPECT_NEAR(Vec3_Dot(&k, &up), 1.0f, 1e-6f) << "K is up";
    }
    // Without an up vector the current K row completes the frame.
    MATH_tdst_Matrix m = MATH_IdentityMatrix;
    MATH_tdst_Vector sight = {1, 0, 0};
    Matrix_SetSight(&m, &sight, nullptr);
    ExpectOrthonormal(m);
    EXPECT_NEAR(m.Kz, 1.0f, 1e-6f);
    // J is (-1, 0, 0) from the sight (1, 0, 0) set above, so this check depends on the earlier
    // call.
    Matrix_SetUp(&m, nullptr, &MATH_gst_BaseVectorK);
    EXPECT_NEAR(m.Jx, -1.0f, 1e-6f) << "the current J is kept";
}

TEST(Matrix, OrthonormalizeKeepsTheChosenRow) {
    typedef void (*Keep)(MATH_tdst_Matrix *, bool);
    Keep keeps[] = {Matrix_OrthonormalizeKeepX, Matrix_OrthonormalizeKeepY, Matrix_OrthonormalizeKeepZ};
    for (int row = 0; row < 3; row++) {
        MATH_tdst_Matrix m = {2, 0.1f, 0.2f, 0, 0.3f, 3, -0.1f, 0, 0.2f, 0.1f, 0.5f, 0, {1, 1, 1}, 1, 2};
        MATH_tdst_Vector kept = Matrix_GetRow(&m, row), after;
        keeps[row](&m, true);
        ExpectOrthonormal(m);
        after = Matrix_GetRow(&m, row);
        Vec3_Normalize(&kept, &kept);
        EXPECT_NEAR(Vec3_Dot(&after, &kept), 1.0f, 1e-6f) << row;
        EXPECT_EQ(m.lType, MATH_Ci_Rotation);

        MATH_tdst_Matrix null = MATH_IdentityMatrix;
        // A null row has no direction to keep, so it must be restored to fit the other two. The
        // negative zero has to count as zero.
        MATH_tdst_Vector zero = {-0.0f, 0, 0};
        Matrix_SetRow(&null, row, &zero);
        keeps[row](&null, false);
        ExpectRowsNear(null, MATH_IdentityMatrix);
    }
    MATH_tdst_Matrix m = {2, 0.1f, 0.2f, 0, 0.3f, 3, -0.1f, 0, 0.2f, 0.1f, 0.5f, 0, {0, 0, 0}, 1, 0};
    Matrix_Orthonormalize(&m);
    ExpectOrthonormal(m);
    EXPECT_EQ(m.lType, 0u);
}

TEST(Matrix, TransposeAndGeneralInverseOf3x3) {
    // The determinant is 25 and the rows are not orthonormal, so a mere transpose would fail as an
    // inverse. The 9s fill the scale slots, which the transpose must leave alone.
    MATH_tdst_Matrix m = {2, 1, 0, 9, 0, 3, 1, 9, 1, 0, 4, 9, {5, 5, 5}, 1, 0}, inverse = MATH_IdentityMatrix, product;
    Matrix_Invert33(&inverse, &m);
    // Matrix_Mul33 copies one factor when the other's type shows no 3x3 part, so both need the
    // flag for a real product.
    inverse.lType = m.lType = MATH_Ci_Rotation;
    Matrix_Mul33(&product, &m, &inverse, false);
    ExpectRowsNear(product, MATH_IdentityMatrix, 1e-6f);
    MATH_tdst_Matrix t = m;
    Matrix_Transpose33InPlace(&t);
    EXPECT_EQ(t.Iy, m.Jx);
    EXPECT_EQ(t.Kx, m.Iz);
    EXPECT_EQ(t.Jz, m.Ky);
    EXPECT_EQ(t.Sx, 9.0f);
}

TEST(Matrix, IdentityCopyAndCopyRotation) {
    MATH_tdst_Matrix m = Rotation(0.4f), copy;
    m.T = {1, 2, 3};
    m.lType |= MATH_Ci_Translation | 0x40;
    Matrix_Copy(&copy, &m);
    EXPECT_EQ(std::memcmp(&copy, &m, sizeof m), 0);
    Matrix_SetIdentity(&copy);
    // Matrix_SetIdentity clears the rotation bit but leaves the translation bit and 0x40 as they
    // were, even though T is now null.
    EXPECT_EQ(copy.lType, MATH_Ci_Translation | 0x40u);
    ExpectRowsNear(copy, MATH_IdentityMatrix, 0.0f);
    EXPECT_EQ(copy.T.x, 0.0f);
    Matrix_CopyRotation(&copy, &m);
    ExpectRowsNear(copy, m, 0.0f);
    EXPECT_EQ(copy.lType, MATH_Ci_Translation | MATH_Ci_Rotation | 0x40u);
    EXPECT_EQ(copy.T.x, 0.0f);
}

} // namespace
