/*
 * Exercises the vector and scalar helpers with small numbers that can be checked by hand, and with
 * the inputs where a formula would divide by zero, lose a sign or round badly. Most calls write
 * through an output pointer, and several tests fill that output with a marker first, so that a
 * skipped write is told apart from a written zero.
 */
#include "sdk/MATHs/MATHscalar.h"
#include "sdk/MATHs/MATHvector.h"
#include "tests/sdk/maths_expect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using mathtest::ExpectVec;

TEST(Vector, BasicOperationsAllowTheDestinationToBeAnInput) {
    MATH_tdst_Vector a = {1, 2, 3}, b = {4, -5, 6}, v;
    Vec3_Add(&v, &a, &b);
    ExpectVec(v, 5, -3, 9);
    // Here a is both input and destination. Its new value feeds the in-place call that follows, so
    // these steps build on one another.
    Vec3_Sub(&a, &a, &b);
    ExpectVec(a, -3, 7, -3);
    EXPECT_EQ(Vec3_SubInPlace(&a, &b), &a);
    ExpectVec(a, -7, 12, -9);
    Vec3_AddScaled(&v, &b, &b, 0.5f);
    ExpectVec(v, 6, -7.5f, 9);
    Vec3_Cross(&v, &MATH_gst_BaseVectorI, &MATH_gst_BaseVectorJ);
    ExpectVec(v, 0, 0, 1);
    EXPECT_FLOAT_EQ(Vec3_Dot(&b, &b), 77.0f);
    EXPECT_FLOAT_EQ(Vec3_Distance(&MATH_gst_ZeroVector, &b), std::sqrt(77.0f));
}

TEST(Vector, NegFlipsSignBits) {
    MATH_tdst_Vector v = {0.0f, -2.0f, 3.0f}, n;
    Vec3_Neg(&n, &v);
    // A tolerance check cannot tell -0 from 0, so the sign bit is read directly.
    EXPECT_TRUE(std::signbit(n.x)) << "0 becomes -0";
    ExpectVec(n, 0, 2, -3);
    EXPECT_TRUE(Vec3_IsNull(&(const MATH_tdst_Vector &)MATH_tdst_Vector{-0.0f, 0.0f, -0.0f}));
    // The square of 1e-30 underflows to 0 in a float, so a test on squared length would wrongly
    // call this vector null.
    EXPECT_FALSE(Vec3_IsNull(&(const MATH_tdst_Vector &)MATH_tdst_Vector{0.0f, 1e-30f, 0.0f}));
}

TEST(Vector, NullVectorsStayNull) {
    // The nines show that the null result is really written and not just left over.
    MATH_tdst_Vector zero = {0, 0, 0}, out = {9, 9, 9};
    Vec3_Normalize(&out, &zero);
    ExpectVec(out, 0, 0, 0);
    EXPECT_EQ(Vec3_Length(&zero), 0.0f);
    EXPECT_EQ(Vec3_InverseLength(&zero), 0.0f);
    Vec3_SetLength(&out, &zero, 5.0f);
    ExpectVec(out, 0, 0, 0);
    MATH_tdst_Vector v = {3, 0, 4};
    Vec3_SetLength(&out, &v, 10.0f);
    ExpectVec(out, 6, 0, 8, 1e-5f);
    Vec3_NormalizeInPlace(&v);
    ExpectVec(v, 0.6f, 0, 0.8f);
}

TEST(Vector, LerpClampsAndHitsTheEndsExactly) {
    MATH_tdst_Vector a = {1, 2, 3}, b = {0.1f, 0.7f, -5}, out;
    struct Case {
        float t;
        const MATH_tdst_Vector *exact;
    } cases[] = {{0.0f, &a}, {-1.0f, &a}, {1.0f, &b}, {1.5f, &b}};
    for (const Case &c : cases) {
        Vec3_Lerp(&out, &a, &b, c.t);
        // Compared bit by bit, because a + (b - a) * t can miss b by a rounding error at t = 1.
        EXPECT_EQ(std::memcmp(&out, c.exact, sizeof out), 0) << c.t;
    }
    Vec3_Lerp(&out, &a, &b, 0.25f);
    ExpectVec(out, 0.775f, 1.675f, 1.0f);
}

TEST(Vector, Round4) {
    MATH_tdst_Vector v = {1.23456f, -0.99995001f, 2.00004f};
    Vec3_Round4(&v);
    ExpectVec(v, 1.2346f, -1.0f, 2.0f, 1e-7f);
    // A number too large to have decimals to round, or no number at all, stays.
    MATH_tdst_Vector edges = {0.00004f, 5.0e5f, std::nanf("")};
    // Floats near 5.0e5 are 1/32 apart, so there is no fourth decimal to keep.
    Vec3_Round4(&edges);
    EXPECT_EQ(edges.x, 0.0f);
    EXPECT_EQ(edges.y, 5.0e5f);
    EXPECT_TRUE(std::isnan(edges.z));
}

TEST(Vector, SignedAngle) {
    // The lengths differ on purpose, as the angle must not depend on them. The third argument only
    // decides the sign.
    MATH_tdst_Vector x = {2, 0, 0}, y = {0, 3, 0}, z = {0, 0, 1}, minusZ = {0, 0, -1}, minusX = {-1, 0, 0};
    EXPECT_NEAR(Vec3_SignedAngle(&x, &y, &z), 1.5707964f, 1e-6f);
    EXPECT_NEAR(Vec3_SignedAngle(&x, &y, &minusZ), -1.5707964f, 1e-6f);
    EXPECT_EQ(Vec3_SignedAngle(&x, &x, &z), 0.0f);
    // Opposite vectors have a null cross product, which cannot give a sign, and the positive half
    // turn is expected.
    EXPECT_NEAR(Vec3_SignedAngle(&x, &minusX, &z), 3.1415927f, 1e-6f);
}

TEST(Vector, LinePlaneIntersection) {
    MATH_tdst_Vector p = {1, 2, 5}, n = {0, 0, 1}, d = {0, 1, -1}, out = {7, 7, 7};
    // The plane passes through the origin. From z = 5 the line needs five steps of d to reach z =
    // 0, which takes y from 2 to 7.
    Vec3_LinePlaneIntersect(&out, &p, &n, &d);
    ExpectVec(out, 1, 7, 0);
    MATH_tdst_Vector parallel = {1, 1, 0};
    out = {7, 7, 7};
    Vec3_LinePlaneIntersect(&out, &p, &n, &parallel);
    // A line parallel to the plane has no single crossing, and the output keeps its old value, so
    // callers must set it beforehand.
    ExpectVec(out, 7, 7, 7);
    // n and d the same numbers: g is taken as 1.
    Vec3_LinePlaneIntersect(&out, &p, &n, &n);
    ExpectVec(out, 1, 2, 0);
    MATH_tdst_Vector q = {0, 0, 2};
    // The plane now passes through q at z = 2, so three steps of d are enough and y ends at 5.
    Vec3_ProjectAlongOnPlane(&out, &p, &q, &n, &d);
    ExpectVec(out, 1, 5, 2);
}

TEST(Vector, ClosestPointsOnSegments) {
    MATH_tdst_Vector a = {0, 0, 0}, b = {10, 0, 0}, out;
    struct Case {
        MATH_tdst_Vector p;
        float r;
        MATH_tdst_Vector onSegment, inside;
    } cases[] = {
        {{4, 3, 0}, 1, {4, 0, 0}, {4, 0, 0}},
        {{-5, 1, 0}, 1, {0, 0, 0}, {1, 0, 0}},
        {{15, 1, 2}, 2, {10, 0, 0}, {8, 0, 0}},
        {{0.5f, 1, 0}, 1, {0.5f, 0, 0}, {1, 0, 0}},
        {{9, 1, 0}, 3, {9, 0, 0}, {5, 0, 0}}, // 2r > half the length: the middle
    };
    for (const Case &c : cases) {
        Vec3_ClosestPointOnSegment(&out, &c.p, &a, &b);
        ExpectVec(out, c.onSegment.x, c.onSegment.y, c.onSegment.z);
        // The radius r keeps the point away from both ends: with r = 1 on a segment of length 10,
        // x is held between 1 and 9. With r = 3, twice r is 6, above the half length 5, so the
        // middle is returned.
        Vec3_ClosestPointInsideSegment(&out, &c.p, &a, &b, c.r);
        ExpectVec(out, c.inside.x, c.inside.y, c.inside.z);
    }
    MATH_tdst_Vector p = {3, 4, 0};
    // Both ends coincide, so the length to divide by is 0 and the common point is the answer.
    Vec3_ClosestPointOnSegment(&out, &p, &a, &a);
    ExpectVec(out, 0, 0, 0);
}

TEST(Scalar, MinMaxCbrtAndMod4) {
    EXPECT_EQ(Math_FMin3(3, -1, 2), -1.0f);
    EXPECT_EQ(Math_FMax3(3, -1, 5), 5.0f);
    EXPECT_NEAR(Math_Cbrt(27.0f), 3.0f, 1e-6f);
    EXPECT_NEAR(Math_Cbrt(-8.0f), -2.0f, 1e-6f);
    EXPECT_EQ(Math_Cbrt(0.0f), 0.0f);
    for (uint32_t n : {0u, 1u, 5u, 0x101u}) EXPECT_TRUE(Math_IsZeroOrOneMod4(n)) << n;
    // Go by these cases and not by the name: 0 is accepted above, yet 4 and 8 are refused.
    for (uint32_t n : {2u, 3u, 4u, 6u, 8u}) EXPECT_FALSE(Math_IsZeroOrOneMod4(n)) << n;
}

// Solves x^3 + a x^2 + b x + c = 0. The returned count is of distinct roots, but all three slots
// are filled: a double root appears twice and a lone real root three times.
TEST(Scalar, SolvePoly3FindsTheRoots) {
    struct Case {
        float a, b, c;
        int count;
        float roots[3];
    } cases[] = {
        {0, 0, 0, 1, {0, 0, 0}},
        {-6, 11, -6, 3, {1, 2, 3}},        // (x-1)(x-2)(x-3)
        {0, 0, -8, 1, {2, 2, 2}},          // x^3 = 8
        {-4, 5, -2, 2, {1, 1, 2}},         // (x-1)^2 (x-2)
        {1, 1, 1, 1, {-1, -1, -1}},        // (x+1)(x^2+1)
    };
    for (const Case &c : cases) {
        // 99 is no root of these cases, so a slot left unwritten makes the comparison fail.
        float roots[3] = {99, 99, 99};
        EXPECT_EQ(Math_SolvePoly3(c.a, c.b, c.c, roots), c.count) << c.a << " " << c.b << " " << c.c;
        // The solver's order of roots is not part of what is tested, so they are sorted to line up
        // with the ascending lists.
        std::sort(roots, roots + 3);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(roots[i], c.roots[i], 2e-3f) << c.a << " " << c.b << " " << c.c;
    }
}

} // namespace
