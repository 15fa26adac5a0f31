/*
 * Blends the gradients of the whole-number points around a coordinate, read from the shared
 * Math_NoiseTables; the functions keep no state, so equal input gives equal noise.
 */
#include "engine/modifiers/MDFnoise.h"

#include "sdk/MATHs/MATHtables.h"

float MDF_Noise1D(float x) {
    // The shift makes the int cast round down for x above -4096: -0.25 becomes 4095.75, so i is
    // 4095 and f 0.75.
    const float a = x + 4096.0f;
    const int i = int(a);
    const float f = a - float(i);
    const auto &t = Math_NoiseTables;
    const float u = f * t.g1[t.p[i & 255]];
    const float v = (f - 1.0f) * t.g1[t.p[(i + 1) & 255]];
    // The weight 3f^2 - 2f^3 is flat at f = 0 and 1, so neighbouring cells join without a crease.
    return u + (v - u) * f * f * (3.0f - 2.0f * f);
}

float MDF_Noise2D(float x, float y) {
    const auto &t = Math_NoiseTables;
    const float tx = x + 4096.0f, ty = y + 4096.0f;
    const int bx0 = int(tx) & 255, bx1 = (bx0 + 1) & 255, by0 = int(ty) & 255, by1 = (by0 + 1) & 255;
    const float rx0 = tx - float(int(tx)), rx1 = rx0 - 1.0f, ry0 = ty - float(int(ty)), ry1 = ry0 - 1.0f;
    const int i = t.p[bx0], j = t.p[bx1];
    const int b00 = t.p[i + by0], b10 = t.p[j + by0], b01 = t.p[i + by1], b11 = t.p[j + by1];
    const float sx = rx0 * rx0 * (3.0f - 2.0f * rx0), sy = ry0 * ry0 * (3.0f - 2.0f * ry0);
    const auto dot = [&](int b, float rx, float ry) { return t.g2[b][0] * rx + t.g2[b][1] * ry; };
    float u = dot(b00, rx0, ry0), v = dot(b10, rx1, ry0);
    const float a = u + sx * (v - u);
    u = dot(b01, rx0, ry1);
    v = dot(b11, rx1, ry1);
    const float b = u + sx * (v - u);
    return a + sy * (b - a);
}

void Vec3_NormalizeOrZero(MATH_tdst_Vector *out, const MATH_tdst_Vector *v) {
    if (v->x == 0.0f && v->y == 0.0f && v->z == 0.0f)
        *out = {0, 0, 0};
    else
        Vec3_Normalize(out, v);
}
