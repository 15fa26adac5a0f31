#include "engine/modifiers/MDFnoise.h"

#include "sdk/MATHs/MATHtables.h"

float MDF_Noise1D(float x) {
    const float a = x + 4096.0f;
    const int i = int(a);
    const float f = a - float(i);
    const auto &t = Math_NoiseTables;
    const float u = f * t.g1[t.p[i & 255]];
    const float v = (f - 1.0f) * t.g1[t.p[(i + 1) & 255]];
    return u + (v - u) * f * f * (3.0f - 2.0f * f);
}

void Vec3_NormalizeOrZero(MATH_tdst_Vector *out, const MATH_tdst_Vector *v) {
    if (v->x == 0.0f && v->y == 0.0f && v->z == 0.0f)
        *out = {0, 0, 0};
    else
        Vec3_Normalize(out, v);
}
