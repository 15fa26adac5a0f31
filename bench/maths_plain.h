// The peer of bench_maths: a straightforward 4x4 float matrix, its product,
// its point transform and a textbook quaternion slerp, compiled apart like our
// library functions so both sides pay the same call.
#pragma once

struct Plain4x4 {
    float m[4][4];
};

struct PlainQuat {
    float x, y, z, w;
};

void PlainMul(Plain4x4 *dst, const Plain4x4 *a, const Plain4x4 *b);
void PlainTransformPoint(float out[3], const Plain4x4 *m, const float p[3]);
void PlainSlerp(PlainQuat *out, const PlainQuat *a, const PlainQuat *b, float t);
