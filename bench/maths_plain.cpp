/*
 * Scalar matrix and quaternion routines on plain structs, with points taken as row vectors and the
 * translation read from row 3.
 */
#include "maths_plain.h"

#include <cmath>

void PlainMul(Plain4x4 *dst, const Plain4x4 *a, const Plain4x4 *b) {
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) sum += a->m[i][k] * b->m[k][j];
            // Stored while a and b are still being read, so dst must be neither of them.
            dst->m[i][j] = sum;
        }
    }
}

void PlainTransformPoint(float out[3], const Plain4x4 *m, const float p[3]) {
    for (int j = 0; j < 3; j++) out[j] = p[0] * m->m[0][j] + p[1] * m->m[1][j] + p[2] * m->m[2][j] + m->m[3][j];
}

void PlainSlerp(PlainQuat *out, const PlainQuat *a, const PlainQuat *b, float t) {
    float c = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
    float sign = c < 0.0f ? -1.0f : 1.0f;
    c *= sign;
    float k0 = 1.0f - t, k1 = t * sign;
    // At or above this limit the linear weights stay, since dividing by sin(0) would fail.
    if (c < 0.9999999f) {
        float angle = std::acos(c), inverseSin = 1.0f / std::sin(angle);
        k0 = std::sin(k0 * angle) * inverseSin;
        k1 = std::sin(t * angle) * inverseSin * sign;
    }
    out->x = a->x * k0 + b->x * k1;
    out->y = a->y * k0 + b->y * k1;
    out->z = a->z * k0 + b->z * k1;
    out->w = a->w * k0 + b->w * k1;
}
