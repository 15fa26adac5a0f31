// Products, inverses and transforms against a double-precision 4x4 reference,
// on 10,000 random inputs covering every combination of type bits.
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHtables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>

namespace {

using Mat4 = std::array<std::array<double, 4>, 4>;
using Vec4 = std::array<double, 4>;

// Entries may differ from the reference by this much relative to the largest
// magnitude in their row (float rounding through a few products).
constexpr double kTolerance = 2e-6;

// The 4x4 transform a matrix stands for: absent parts count as identity.
Mat4 Reference(const MATH_tdst_Matrix &m) {
    // Vectors are rows multiplied from the left, so rows 0 to 2 hold the axes and row 3 the
    // translation.
    Mat4 r = {};
    const float *f = &m.Ix;
    for (int i = 0; i < 3; i++) {
        // The scale of row i sits in its fourth float, f[i * 4 + 3], and multiplies the whole row,
        // so scale acts before rotation.
        double scale = (m.lType & MATH_Ci_Scale) ? f[i * 4 + 3] : 1.0;
        for (int j = 0; j < 3; j++) r[i][j] = (m.lType & MATH_Ci_Has33) ? f[i * 4 + j] * scale : (i == j);
    }
    // T is taken whether or not flag 2 is set, so stray numbers in T show up as a mismatch.
    r[3] = {m.T.x, m.T.y, m.T.z, 1.0};
    return r;
}

// With row vectors, a times b applies a first and then b.
Mat4 Multiply(const Mat4 &a, const Mat4 &b) {
    Mat4 r = {};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            for (int k = 0; k < 4; k++) r[i][j] += a[i][k] * b[k][j];
    return r;
}

Vec4 Apply(const Vec4 &v, const Mat4 &m) {
    Vec4 r = {};
    for (int j = 0; j < 4; j++)
        for (int k = 0; k < 4; k++) r[j] += v[k] * m[k][j];
    return r;
}

// translationMagnitude: the size of the translations the result was computed
// from, when the result's own translation row is small.
::testing::AssertionResult Near(const Mat4 &actual, const Mat4 &expected, double translationMagnitude = 1.0) {
    for (int i = 0; i < 4; i++) {
        // Row 3 may be the small remainder of large terms: translations of 100 that cancel to 0
        // keep a rounding error of their own size, so 2e-4 is allowed there instead of 2e-6.
        double magnitude = i == 3 ? translationMagnitude : 1.0;
        for (int j = 0; j < 4; j++) magnitude = std::max(magnitude, std::fabs(expected[i][j]));
        for (int j = 0; j < 4; j++) {
            if (std::fabs(actual[i][j] - expected[i][j]) > kTolerance * magnitude) {
                return ::testing::AssertionFailure() << "entry " << i << "," << j << ": " << actual[i][j] << " vs "
                                                     << expected[i][j];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Near(const MATH_tdst_Vector &actual, const Vec4 &expected, double floor = 1.0) {
    // The three components share one magnitude, since each can be a sum of large terms that
    // cancel: a result near 0 beside one of 100 may be off by 2e-4.
    double magnitude = std::max({floor, std::fabs(expected[0]), std::fabs(expected[1]), std::fabs(expected[2])});
    const float a[3] = {actual.x, actual.y, actual.z};
    for (int j = 0; j < 3; j++) {
        if (std::fabs(a[j] - expected[j]) > kTolerance * magnitude)
            return ::testing::AssertionFailure() << "component " << j << ": " << a[j] << " vs " << expected[j];
    }
    return ::testing::AssertionSuccess();
}

// Builds matrices and vectors from one seeded generator, so a failing sample comes back on the
// next run. Samples depend on the order of the draws: an extra draw anywhere changes those after
// it.
class RandomMatrices {
public:
    explicit RandomMatrices(uint32_t seed) : m_random(seed) {}

    // A matrix whose numbers agree with its type: identity rows without flag 4,
    // scale column 0 without flag 8, null T without flag 2.
    MATH_tdst_Matrix Make(uint32_t type, bool uniformScale = false) {
        MATH_tdst_Matrix m = MATH_IdentityMatrix;
        m.lType = type;
        if (type & MATH_Ci_Rotation) SetRandomRotation(&m);
        if (type & MATH_Ci_Scale) {
            // Staying at 0.2 or above keeps the reciprocals in the inverse tests at 5 or less.
            std::uniform_real_distribution<float> scale(0.2f, 3.0f);
            m.Sx = scale(m_random);
            m.Sy = uniformScale ? m.Sx : scale(m_random);
            m.Sz = uniformScale ? m.Sx : scale(m_random);
        }
        if (type & MATH_Ci_Translation) m.T = Vector(100.0f);
        return m;
    }

    MATH_tdst_Vector Vector(float range) {
        std::uniform_real_distribution<float> c(-range, range);
        return {c(m_random), c(m_random), c(m_random)};
    }

private:
    // Four normal draws brought to unit length give a quaternion with no preferred direction. Its
    // matrix is worked out in double and rounded to float once, on storing.
    void SetRandomRotation(MATH_tdst_Matrix *m) {
        std::normal_distribution<double> n;
        double x = n(m_random), y = n(m_random), z = n(m_random), w = n(m_random);
        double inverse = 1.0 / std::sqrt(x * x + y * y + z * z + w * w);
        x *= inverse, y *= inverse, z *= inverse, w *= inverse;
        // Laid out for row vectors. With z and w both at the square root of 1/2, a quarter turn
        // about z, the first row becomes (0, 1, 0), so x goes to y.
        double rows[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
                             {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
                             {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)}};
        float *f = &m->Ix;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) f[i * 4 + j] = static_cast<float>(rows[i][j]);
    }

    std::mt19937 m_random;
};

// Every combination of the translation, rotation and scale bits.
constexpr uint32_t kTypes[] = {0, 2, 4, 6, 8, 10, 12, 14};
constexpr int kSamples = 10000;

TEST(MatrixReference, ProductsAgreeOnEveryTypeCombination) {
    RandomMatrices random(1);
    int scaledResults = 0;
    for (int n = 0; n < kSamples; n++) {
        // The two indices step through all 64 pairs of types every 64 samples, about 156 rounds in
        // all.
        uint32_t typeA = kTypes[n % 8], typeB = kTypes[(n / 8) % 8];
        MATH_tdst_Matrix a = random.Make(typeA), b = random.Make(typeB), d;
        Matrix_Mul(&d, &a, &b);
        ASSERT_TRUE(Near(Reference(d), Multiply(Reference(a), Reference(b)))) << "types " << typeA << " x " << typeB;
        ASSERT_EQ(d.w, 1.0f);
        ASSERT_EQ(d.lType & MATH_Ci_Rotation, (typeA | typeB) & MATH_Ci_Rotation);
        // The translation flag has to follow the resulting T and not the flags of the factors.
        bool translated = d.T.x != 0 || d.T.y != 0 || d.T.z != 0;
        ASSERT_EQ((d.lType & MATH_Ci_Translation) != 0, translated);
        if (!(d.lType & MATH_Ci_Scale)) {
            ASSERT_EQ(d.Sx, 0.0f);
            ASSERT_EQ(d.Sz, 0.0f);
        } else {
            scaledResults++;
            // Scale leaves the rows: each has unit length but for the rounding
            // of its scale to 4 decimals.
            const float scales[3] = {d.Sx, d.Sy, d.Sz};
            for (int i = 0; i < 3; i++) {
                MATH_tdst_Vector row = Matrix_GetRow(&d, i);
                ASSERT_NEAR(Vec3_Length(&row), 1.0f, 0.51e-4f / scales[i] + 1e-6f);
                // A scale times 10,000 must be whole. The largest possible product scale is 3 x 3
                // = 9, and floats near 90,000 lie about 0.008 apart, hence the slack of 0.01.
                ASSERT_NEAR(std::round(scales[i] * 10000.0f), scales[i] * 10000.0f, 0.01f);
            }
        }
    }
    // Guards against the scaled branch going untested unnoticed: 48 of the 64 pairs have a scale
    // bit, which makes about 7,500 samples.
    EXPECT_GT(scaledResults, kSamples / 2);
}

TEST(MatrixReference, TransformsAgreeOnEveryType) {
    RandomMatrices random(2);
    for (int n = 0; n < kSamples; n++) {
        uint32_t type = kTypes[n % 8];
        MATH_tdst_Matrix m = random.Make(type);
        MATH_tdst_Vector v = random.Vector(50.0f), out;
        Mat4 r = Reference(m);
        // A fourth component of 1 picks up the translation row; 0 leaves it out.
        Vec4 point = Apply({v.x, v.y, v.z, 1.0}, r), direction = Apply({v.x, v.y, v.z, 0.0}, r);

        Matrix_TransformVertex(&out, &m, &v);
        ASSERT_TRUE(Near(out, point)) << "type " << type;
        Matrix_TransformVector(&out, &m, &v);
        ASSERT_TRUE(Near(out, direction)) << "type " << type;

        MATH_tdst_Matrix unscaled = m;
        // Only the reference drops the scale. The functions still get m with its scale flag and
        // numbers and have to ignore both.
        unscaled.lType &= ~MATH_Ci_Scale;
        Mat4 ru = Reference(unscaled);
        Matrix_TransformVertexNoScale(&out, &m, &v);
        ASSERT_TRUE(Near(out, Apply({v.x, v.y, v.z, 1.0}, ru))) << "type " << type;
        Matrix_TransformDirection(&out, &m, &v);
        ASSERT_TRUE(Near(out, Apply({v.x, v.y, v.z, 0.0}, ru))) << "type " << type;

        out = v;
        // Source and destination are the same vector, so the function must have read all three
        // components before it overwrites one that it still needs.
        Matrix_TransformVertex(&out, &m, &out);
        ASSERT_TRUE(Near(out, point)) << "in place, type " << type;
    }
}

TEST(MatrixReference, InversesUndoTheTransformWithoutOrWithUniformScale) {
    RandomMatrices random(3);
    Mat4 identity = {};
    for (int i = 0; i < 4; i++) identity[i][i] = 1.0;
    for (int n = 0; n < kSamples; n++) {
        uint32_t type = kTypes[n % 8];
        // Uniform scale commutes with rotation, so transposing the rotation and inverting the
        // scale gives the true inverse, and the product with m can be held against the identity.
        MATH_tdst_Matrix m = random.Make(type, true), inverse;
        inverse.w = 1.0f;
        Matrix_Invert(&inverse, &m);
        ASSERT_EQ(inverse.lType, m.lType);
        double translations = std::max(Vec3_Length(&m.T), Vec3_Length(&inverse.T));
        ASSERT_TRUE(Near(Multiply(Reference(m), Reference(inverse)), identity, translations)) << "type " << type;

        MATH_tdst_Vector p = random.Vector(50.0f), moved, back;
        Matrix_TransformVertex(&moved, &m, &p);
        Matrix_InvTransformVertex(&back, &m, &moved);
        ASSERT_TRUE(Near(back, {p.x, p.y, p.z, 1.0}, Vec3_Length(&moved))) << "type " << type;
    }
}

TEST(MatrixReference, InverseWithNonUniformScaleTransposesAndInvertsEachFactor) {
    RandomMatrices random(4);
    for (int n = 0; n < kSamples / 10; n++) {
        MATH_tdst_Matrix m = random.Make(14), inverse;
        Matrix_Invert(&inverse, &m);
        // diag(1 / S) R^T, with T' = -T put through it.
        Mat4 expected = {};
        const float *f = &m.Ix;
        const float s[3] = {m.Sx, m.Sy, m.Sz};
        // Row i of the transposed rotation is divided by s[i]. The algebraic inverse of diag(S) R
        // divides the columns instead, so with unequal scales the product with m is in general not
        // the identity, and the result is held against this formula.
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) expected[i][j] = f[j * 4 + i] / double(s[i]);
        // T goes through the finished 3x3 part, so this row is filled last; its fourth entry comes
        // out as 0 and is set afterwards.
        expected[3] = Apply({-m.T.x, -m.T.y, -m.T.z, 0.0}, expected);
        expected[3][3] = 1.0;
        ASSERT_TRUE(Near(Reference(inverse), expected));

        // The inverse direction transform leaves the reciprocal scale out.
        MATH_tdst_Vector v = random.Vector(10.0f), out;
        Matrix_InvTransformVector(&out, &m, &v);
        Vec4 rotatedBack = {};
        for (int j = 0; j < 3; j++)
            for (int k = 0; k < 3; k++) rotatedBack[j] += (&v.x)[k] * f[j * 4 + k];
        ASSERT_TRUE(Near(out, rotatedBack));
    }
}

TEST(MatrixReference, Mul33MultipliesOrCopiesByTypeBits) {
    RandomMatrices random(5);
    for (int n = 0; n < kSamples; n++) {
        uint32_t typeA = kTypes[n % 8], typeB = kTypes[(n / 8) % 8];
        MATH_tdst_Matrix a = random.Make(typeA), b = random.Make(typeB);
        MATH_tdst_Matrix d = random.Make(2);
        MATH_tdst_Vector keptT = d.T;
        // 3 and 64 share no factor, so over the run each pair of types meets both values of
        // setFlag.
        bool setFlag = n % 3 != 0;
        Matrix_Mul33(&d, &a, &b, setFlag);
        Mat4 expected = {};
        bool aHas = typeA & MATH_Ci_Has33, bHas = typeB & MATH_Ci_Has33;
        const float *fa = &a.Ix, *fb = &b.Ix, *fd = &d.Ix;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                // Only the rows are multiplied; the scale slots take no part. If one 3x3 part is
                // missing the other's rows are copied, and if both are missing, b's are.
                if (aHas && bHas) {
                    for (int k = 0; k < 3; k++) expected[i][j] += double(fa[i * 4 + k]) * fb[k * 4 + j];
                } else {
                    expected[i][j] = (aHas ? fa : fb)[i * 4 + j];
                }
                ASSERT_NEAR(fd[i * 4 + j], expected[i][j], kTolerance) << typeA << " x " << typeB;
            }
        // A copy keeps the rotation flag of the matrix it came from whatever setFlag says; a
        // product carries one only if setFlag asks for it.
        uint32_t expectedRotation = aHas && bHas ? (setFlag ? (typeA | typeB) & MATH_Ci_Rotation : 0)
                                                 : ((aHas ? typeA : typeB) & MATH_Ci_Rotation);
        ASSERT_EQ(d.lType & MATH_Ci_Rotation, expectedRotation) << typeA << " x " << typeB;
        ASSERT_EQ(std::memcmp(&d.T, &keptT, sizeof keptT), 0);
    }
}

} // namespace
