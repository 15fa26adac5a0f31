/*
 * Rounds a corner by working in a flat frame placed at the corner, with y along the bisector of
 * the two legs. The given point is carried into that frame, where the nearest parabola point is
 * found as a root of a cubic. Position and tangent are then carried back.
 */
#include "sdk/MATHs/MATHcurve.h"

#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHscalar.h"

#include <cmath>

void Math_ClosestPointOnParabola(MATH_tdst_Vector *out, const MATH_tdst_Vector *p, float k, float c) {
    if (std::fabs(k) < 1e-9f) {
        *out = {p->x, c, 0.0f};
        return;
    }
    // Setting the derivative of the squared distance to zero gives x^3 + m x + n = 0. Both terms
    // divide by k, hence the early exit for a nearly flat curve.
    float inverseK = 1.0f / k, halfInverseK = 1.0f / (2.0f * k);
    float m = inverseK * (halfInverseK + c - p->y);
    float n = -inverseK * halfInverseK * p->x;
    float roots[3];
    float x;
    if (Math_SolvePoly3(0.0f, m, n, roots) == 1) {
        x = roots[0];
    } else {
        float d[3];
        for (int i = 0; i < 3; i++) {
            float dx = roots[i] - p->x, dy = c + k * roots[i] * roots[i] - p->y;
            d[i] = dx * dx + dy * dy;
        }
        if (d[0] < d[1]) x = d[0] < d[2] ? roots[0] : roots[2];
        else x = d[1] < d[2] ? roots[1] : roots[2];
    }
    *out = {x, c + k * x * x, 0.0f};
}

void Math_CurveThroughPoints(MATH_tdst_Vector *outPos, MATH_tdst_Vector *outTangent, const MATH_tdst_Vector *p,
                             const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, const MATH_tdst_Vector *c, float r) {
    MATH_tdst_Vector dA, dB, x, y, z;
    Vec3_Sub(&dA, a, c);
    Vec3_Normalize(&dA, &dA);
    Vec3_Sub(&dB, b, c);
    Vec3_Normalize(&dB, &dB);
    Vec3_Sub(&x, &dB, &dA);
    Vec3_Normalize(&x, &x);
    Vec3_Add(&y, &dA, &dB);
    Vec3_Normalize(&y, &y);
    Vec3_Cross(&z, &x, &y);

    MATH_tdst_Matrix frame;
    Matrix_Build(&frame, &x, &y, &z, c, &MATH_gst_ZeroVector, MATH_Ci_Translation | MATH_Ci_Rotation);

    MATH_tdst_Vector startA, q, local;
    Vec3_AddScaled(&startA, c, &dA, r);
    Matrix_InvTransformVertex(&q, &frame, &startA);
    Matrix_InvTransformVertex(&local, &frame, p);

    // Makes the arc meet the leg at q with the leg's own slope: q = (3, 4) gives k = 2/9 and
    // offset 2, so height 4 and slope 4/3 at x = 3.
    float k = q.y / (2.0f * q.x * q.x), offset = q.y * 0.5f;
    MATH_tdst_Vector nearest;
    Math_ClosestPointOnParabola(&nearest, &local, k, offset);
    Matrix_TransformVertex(outPos, &frame, &nearest);
    MATH_tdst_Vector tangent = {1.0f, 2.0f * k * nearest.x, 0.0f};
    Matrix_TransformDirection(outTangent, &frame, &tangent);
}
