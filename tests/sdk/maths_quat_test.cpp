/*
 * Checks the quaternion, matrix and vector interpolation helpers, then two curve helpers, against
 * values worked out by hand or through a second route. Rotations are mostly built from an axis and
 * an angle, turned into quaternions and back, and compared entry by entry. Some calls carry state:
 * spherical interpolation may flip the sign of its second quaternion, a caller-owned arc is reused
 * between calls, and matrix interpolation remembers its last pair. The order of calls inside those
 * tests therefore matters.
 */
#include "sdk/MATHs/MATHcurve.h"
#include "sdk/MATHs/MATHquat.h"
#include "sdk/MATHs/MATHtables.h"
#include "tests/sdk/maths_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265f;

// Takes the axis by value and normalises that copy, so callers may pass any non-null length.
// Starting from the identity gives defined values to whatever the axis-angle call leaves alone.
MATH_tdst_Matrix AxisRotation(MATH_tdst_Vector axis, float angle) {
    MATH_tdst_Matrix m = MATH_IdentityMatrix;
    Vec3_Normalize(&axis, &axis);
    Matrix_FromAxisAngle(&m, &axis, angle, nullptr, true);
    return m;
}

// Compares signed components, so q and -q count as different here although they describe the same
// rotation.
void ExpectQuat(const MATH_tdst_Quaternion &q, float x, float y, float z, float w, float tolerance = 1e-6f) {
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
    EXPECT_NEAR(q.w, w, tolerance);
}

using mathtest::ExpectVec;

TEST(Quaternion, FromMatrixNamedCases) {
    MATH_tdst_Quaternion q;
    Quat_FromMatrix(&q, &MATH_IdentityMatrix);
    ExpectQuat(q, 0, 0, 0, 1);
    MATH_tdst_Matrix halfTurnX = MATH_IdentityMatrix;
    // With diagonal (1, -1, -1) the trace is -1, so w is 0 and cannot serve as the divisor for the
    // other components. This forces the path that starts from x.
    halfTurnX.Jy = halfTurnX.Kz = -1;
    Quat_FromMatrix(&q, &halfTurnX);
    ExpectQuat(q, 1, 0, 0, 0);
}

TEST(Quaternion, RoundTripThroughEveryBranch) {
    // Positive trace, then half turns whose largest diagonal is x, y or z.
    struct Case {
        // The trace is 1 + 2 cos(angle): 2.0 rad still gives about 0.17, while 3.0 rad gives about
        // -0.98. The last case has a negative trace and an axis that makes the three diagonal
        // entries equal, up to rounding.
        MATH_tdst_Vector axis;
        float angle;
    } cases[] = {{{1, 2, 3}, 0.5f},     {{0.3f, -0.2f, 0.9f}, 2.0f}, {{1, 0.1f, 0.1f}, 3.0f},
                 {{0.1f, 1, 0.2f}, 3.1f}, {{0.1f, -0.2f, 1}, 3.14f},  {{1, 1, 1}, -2.5f}};
    for (const Case &c : cases) {
        MATH_tdst_Matrix m = AxisRotation(c.axis, c.angle), back = MATH_IdentityMatrix;
        MATH_tdst_Quaternion q;
        Quat_FromMatrix(&q, &m);
        // The conversion must give a unit quaternion by itself, as nothing normalises it before it
        // goes back to a matrix.
        EXPECT_NEAR(1.0f / Quat_InverseLength(&q), 1.0f, 1e-6f);
        Matrix_FromQuat(&back, &q);
        EXPECT_EQ(back.lType, MATH_Ci_Rotation);
        // Walks twelve consecutive floats from Ix in both matrices, which relies on the layout of
        // the matrix struct. Comparing matrices rather than quaternions also makes the sign of q
        // irrelevant.
        const float *a = &m.Ix, *b = &back.Ix;
        for (int i = 0; i < 12; i++) EXPECT_NEAR(a[i], b[i], 2e-6f) << c.angle << " entry " << i;
    }
}

TEST(Quaternion, FromAxisAngleStoresTheQuaternion) {
    MATH_tdst_Matrix m = MATH_IdentityMatrix;
    MATH_tdst_Vector axis = {0, 0, 1};
    MATH_tdst_Quaternion q;
    Matrix_FromAxisAngle(&m, &axis, kPi / 2, &q, false);
    ExpectQuat(q, 0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    // Pins the direction of the turn: x must go to +y, where a transposed matrix would send it to
    // -y.
    MATH_tdst_Vector x = {1, 0, 0}, out;
    Matrix_TransformVector(&out, &m, &x);
    ExpectVec(out, 0, 1, 0, 1e-5f);
}

TEST(Quaternion, SlerpCases) {
    MATH_tdst_Quaternion identity = {0, 0, 0, 1}, out;
    MATH_tdst_Quaternion quarterZ = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
    // The quaternion holds half the turn, so halfway to a quarter turn is an eighth of a turn,
    // with sine and cosine of pi / 8.
    Quat_Slerp(&out, &identity, &quarterZ, 0.5f, true);
    ExpectQuat(out, 0, 0, std::sin(kPi / 8), std::cos(kPi / 8));

    // The other hemisphere: the caller's quaternion changes sign.
    MATH_tdst_Quaternion negated = {0, 0, -std::sqrt(0.5f), -std::sqrt(0.5f)};
    // The dot product with the identity is about -0.71, so the second quaternion is negated in
    // place and the result equals that of the previous call.
    Quat_Slerp(&out, &identity, &negated, 0.5f, true);
    ExpectQuat(negated, 0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    ExpectQuat(out, 0, 0, std::sin(kPi / 8), std::cos(kPi / 8));

    // A separate copy is passed because the second quaternion is writable. Equal inputs must give
    // back the exact bits, whatever t is.
    MATH_tdst_Quaternion same = quarterZ;
    Quat_Slerp(&out, &quarterZ, &same, 0.7f, true);
    EXPECT_EQ(std::memcmp(&out, &quarterZ, sizeof out), 0);

    // Without shortest: a blend that assumes a quarter turn.
    Quat_Slerp(&out, &identity, &quarterZ, 0.0f, false);
    // Only the ends are checked without shortest, since they are right whatever angle the blend
    // assumes.
    ExpectQuat(out, 0, 0, 0, 1);
    Quat_Slerp(&out, &identity, &quarterZ, 1.0f, false);
    ExpectQuat(out, quarterZ.x, quarterZ.y, quarterZ.z, quarterZ.w, 1e-5f);
}

// Runs each pair through three routes, the plain call, the call with a kept arc, and the arc made
// first and then applied, and asks for identical bits from all of them.
TEST(Quaternion, SlerpWithArcIsSlerpToTheBitAndKeepsTheArc) {
    const float h = std::sqrt(0.5f);
    struct Case {
        const char *name;
        MATH_tdst_Quaternion q0, q1;
    } cases[] = {
        {"general", {0, 0, 0, 1}, {0.1f, 0.2f, h, h}},
        {"other hemisphere", {0, 0, 0, 1}, {0, 0, -h, -h}},
        {"same pair", {0, 0, h, h}, {0, 0, h, h}},
        // Cosine 0: a zeroed arc must not pass for the arc of this pair.
        {"orthogonal", {0, 0, 0, 1}, {1, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        // Lives across both values of t, so the first pass fills the arc and the second can reuse
        // it.
        MATH_tdst_SlerpArc arc = {};
        for (float t : {0.25f, 0.6f}) {
            // Every route gets a fresh copy of q1, because a sign flip left by one call would
            // change the input of the next.
            MATH_tdst_Quaternion plainQ1 = c.q1, arcQ1 = c.q1, expected, got;
            Quat_Slerp(&expected, &c.q0, &plainQ1, t, true);
            Quat_SlerpWithArc(&got, &c.q0, &arcQ1, t, &arc);
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << c.name << " at " << t;
            EXPECT_EQ(std::memcmp(&arcQ1, &plainQ1, sizeof arcQ1), 0) << c.name;
            // The arc made apart, then the interpolation: the same bits.
            MATH_tdst_Quaternion splitQ1 = c.q1, split;
            MATH_tdst_SlerpArc made;
            // Must come before the interpolation: it fills the arc, which starts uninitialised,
            // and may negate splitQ1, which the next call then needs in its new sign.
            Quat_MakeArc(&c.q0, &splitQ1, &made);
            Quat_SlerpCore(&split, t, &c.q0, &splitQ1, made.f_Angle, made.f_InvSin);
            EXPECT_EQ(std::memcmp(&split, &expected, sizeof split), 0) << c.name << " split at " << t;
            EXPECT_EQ(std::memcmp(&splitQ1, &plainQ1, sizeof splitQ1), 0) << c.name;
        }
    }
    // A kept arc is taken as it is for the cosine it was made for, and made
    // again for another pair.
    MATH_tdst_Quaternion q0 = {0, 0, 0, 1}, q1 = {0, 0, h, h}, out;
    MATH_tdst_SlerpArc arc = {};
    Quat_SlerpWithArc(&out, &q0, &q1, 0.5f, &arc);
    // The cosine of the pair is sqrt(0.5), hence an arc of pi / 4, half of the quarter turn it
    // stands for.
    EXPECT_FLOAT_EQ(arc.f_Angle, kPi / 4);
    // An arc of angle 0 gives q0 whatever t: proof that the kept one is used.
    arc.f_Angle = 0;
    Quat_SlerpWithArc(&out, &q0, &q1, 0.5f, &arc);
    EXPECT_EQ(std::memcmp(&out, &q0, sizeof out), 0);
    // Its cosine with q0 is 0 instead of about 0.71, so the spoiled arc no longer matches. Had the
    // zero angle been kept, the result would be q0 again.
    MATH_tdst_Quaternion other = {0, 0, 1, 0};
    Quat_SlerpWithArc(&out, &q0, &other, 0.5f, &arc);
    EXPECT_EQ(arc.f_Cos, 0.0f);
    ExpectQuat(out, 0, 0, h, h);
}

TEST(Quaternion, SetRotationRowsKeepsScaleTranslationAndType) {
    MATH_tdst_Matrix m = AxisRotation({1, 0, 0}, 1.0f);
    m.Sx = 2, m.Sy = 3, m.Sz = 4;
    m.T = {5, 6, 7};
    // The rotation flag is left out on purpose, so the final check would show it if setting the
    // rows added it.
    m.lType = MATH_Ci_Translation | MATH_Ci_Scale;
    const MATH_tdst_Quaternion quarterZ = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
    MATH_tdst_Matrix whole = MATH_IdentityMatrix;
    Matrix_FromQuat(&whole, &quarterZ);
    Matrix_SetRotationRows(&m, &quarterZ);
    for (int row = 0; row < 3; row++) {
        MATH_tdst_Vector got = Matrix_GetRow(&m, row), expected = Matrix_GetRow(&whole, row);
        // Tolerance 0: both functions must produce the same numbers from the same quaternion.
        ExpectVec(got, expected.x, expected.y, expected.z, 0);
    }
    EXPECT_EQ(m.Sx, 2);
    EXPECT_EQ(m.Sy, 3);
    EXPECT_EQ(m.Sz, 4);
    ExpectVec(m.T, 5, 6, 7, 0);
    EXPECT_EQ(m.lType, MATH_Ci_Translation | MATH_Ci_Scale);
}

TEST(Quaternion, InterpolateMatricesUsesTheCachedPair) {
    MATH_tdst_Matrix a = MATH_IdentityMatrix, b = AxisRotation({0, 0, 1}, kPi / 2), m = MATH_IdentityMatrix;
    m.T = {4, 5, 6};
    m.lType = MATH_Ci_Translation;
    // Recompute is true, so the pair is converted and remembered. Half of a quarter turn about z
    // is pi / 4, and the translation of m has to survive.
    Matrix_Interpolate(&m, &a, &b, 0.5f, true);
    MATH_tdst_Matrix expected = AxisRotation({0, 0, 1}, kPi / 4);
    const float *fm = &m.Ix, *fe = &expected.Ix;
    for (int i = 0; i < 12; i++) EXPECT_NEAR(fm[i], fe[i], 1e-6f) << i;
    EXPECT_EQ(m.lType, MATH_Ci_Translation | MATH_Ci_Rotation);
    EXPECT_EQ(m.T.y, 5.0f);

    // Without recompute the pair of the previous call is used.
    MATH_tdst_Matrix other = AxisRotation({1, 0, 0}, 1.0f);
    // The matrices passed here are ignored: t = 1 on the remembered pair gives b. Another
    // interpolation placed between the two calls would break this.
    Matrix_Interpolate(&m, &other, &other, 1.0f, false);
    for (int i = 0; i < 12; i++) EXPECT_NEAR(fm[i], (&b.Ix)[i], 1e-6f) << i;

    // Equal matrices: the first is returned.
    Matrix_Interpolate(&m, &other, &other, 0.3f, true);
    for (int i = 0; i < 12; i++) EXPECT_NEAR(fm[i], (&other.Ix)[i], 1e-6f) << i;
}

// Direction turns while length blends linearly: lengths 1 and 2 at t = 0.5 give 1.5, at 45
// degrees. A null vector has no direction, so the other one's is used: length 4 towards 0 at t =
// 0.25 leaves 3.
TEST(Quaternion, VectorSlerpCases) {
    struct Case {
        MATH_tdst_Vector a, b;
        float t;
        MATH_tdst_Vector expected;
    } cases[] = {
        {{1, 0, 0}, {0, 2, 0}, 0.5f, {1.5f * std::sqrt(0.5f), 1.5f * std::sqrt(0.5f), 0}},
        {{1, 0, 0}, {3, 0, 0}, 0.5f, {2, 0, 0}},  // parallel: a with the blended length
        {{0, 0, 0}, {0, 2, 0}, 0.25f, {0, 0.5f, 0}},
        {{0, 0, 4}, {0, 0, 0}, 0.25f, {0, 0, 3}},
        {{1, 0, 0}, {0, 2, 0}, 7.0f, {0, 2, 0}},  // t clamped
        {{0, 0, 0}, {0, 0, 0}, 0.5f, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        MATH_tdst_Vector out;
        Vec3_Slerp(&c.a, &c.b, c.t, &out);
        ExpectVec(out, c.expected.x, c.expected.y, c.expected.z, 1e-5f);
    }
    // Opposite directions turn about an axis perpendicular to x.
    MATH_tdst_Vector a = {1, 0, 0}, b = {-2, 0, 0}, out;
    Vec3_Slerp(&a, &b, 0.5f, &out);
    // The choice of perpendicular axis is open, so only the blended length and the vanished x are
    // checked.
    EXPECT_NEAR(Vec3_Length(&out), 1.5f, 1e-5f);
    EXPECT_NEAR(out.x, 0.0f, 1e-5f);
}

TEST(Curve, ClosestPointOnParabola) {
    MATH_tdst_Vector out, p = {3, 7, 9};
    // With a zero square coefficient the curve is the line y = 2, so x is kept, and z drops to 0.
    Math_ClosestPointOnParabola(&out, &p, 0.0f, 2.0f);
    ExpectVec(out, 3, 2, 0, 1e-5f);
    p = {0, 5, 0};
    Math_ClosestPointOnParabola(&out, &p, 1.0f, 0.0f);
    // On y = x^2 the squared distance from (0, 5) is 25 at the apex but 4.5 + 0.25 = 4.75 where
    // x^2 = 4.5. Both signs of x are equally near, hence the fabs.
    EXPECT_NEAR(std::fabs(out.x), std::sqrt(4.5f), 1e-3f) << "not the apex";
    EXPECT_NEAR(out.y, 4.5f, 1e-3f);
    p = {2, 0, 0};
    Math_ClosestPointOnParabola(&out, &p, 0.5f, 1.0f);
    // One real root: the nearest point satisfies the normal condition.
    float x = out.x;
    EXPECT_NEAR((x - 2) + 2 * 0.5f * x * (1 + 0.5f * x * x), 0.0f, 1e-4f);
}

TEST(Curve, CornerArcPassesThroughItsEndsAndApex) {
    MATH_tdst_Vector a = {-10, 0, 0}, b = {0, 10, 0}, c = {0, 0, 0}, pos, tangent, cross;
    MATH_tdst_Vector startA = {-2, 0, 0};
    Math_CurveThroughPoints(&pos, &tangent, &startA, &a, &b, &c, 2.0f);
    ExpectVec(pos, -2, 0, 0, 1e-4f);
    // A null cross product accepts a tangent pointing either way along the leg.
    MATH_tdst_Vector legA = {-1, 0, 0};
    Vec3_Cross(&cross, &tangent, &legA);
    EXPECT_NEAR(Vec3_Length(&cross), 0.0f, 1e-4f) << "tangent to the leg towards A";

    Math_CurveThroughPoints(&pos, &tangent, &c, &a, &b, &c, 2.0f);
    // The corner maps to the point midway between itself and (-1, 1), the middle of the chord from
    // (-2, 0) to (0, 2). A circular arc touching both legs there would pass at about (-0.59,
    // 0.59).
    ExpectVec(pos, -0.5f, 0.5f, 0, 1e-4f);
}

} // namespace
