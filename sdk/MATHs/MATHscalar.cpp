/*
 * Draws random floats from the shared generator, takes real cube roots and solves cubics by
 * removing the square term, branching on the discriminant and shifting the roots back.
 */
#include "sdk/MATHs/MATHscalar.h"

#include "sdk/MATHs/MATHrand.h"

float MATH_gf_Epsilon = MATH_Cf_EpsilonStart;

float Math_RandomFloat(float a, float b) {
    return a + (b - a) * static_cast<float>(MATH_rand()) / static_cast<float>(MATH_RAND_MAX);
}

float Math_Cbrt(float x) {
    constexpr float third = 1.0f / 3.0f;
    if (x == 0.0f) return 0.0f;
    // std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken off
    // first.
    if (x < 0.0f) return -static_cast<float>(std::pow(double(-x), double(third)));
    return static_cast<float>(std::pow(double(x), double(third)));
}

int Math_SolvePoly3(float a, float b, float c, float roots[3]) {
    constexpr float twoOver27 = 2.0f / 27.0f;
    constexpr float third = 1.0f / 3.0f;
    constexpr float piOver3 = 1.0471976f;
    constexpr float epsilon = 1e-5f;

    // With x = y - a / 3 the equation becomes y^3 + 3 p y + 2 q = 0. For a = -6, b = 11, c = -6: q
    // = 0, p = -1/3, d = -1/27, hence the roots 3, 2, 1.
    float q = (twoOver27 * a * a * a - a * b * third + c) * 0.5f;
    float p = (b - a * a * third) * third;
    float d = q * q + p * p * p;
    int count;
    if (std::fabs(d) < epsilon) {
        if (std::fabs(q) < epsilon) {
            roots[0] = roots[1] = roots[2] = 0.0f;
            count = 1;
        } else {
            float u = Math_Cbrt(-q);
            roots[0] = 2.0f * u;
            roots[1] = roots[2] = -u;
            count = 2;
        }
    } else if (d < 0.0f) {
        // Rounding can push the cosine a hair outside -1..1.
        float cosine = Math_FMax(-1.0f, Math_FMin(1.0f, -q / std::sqrt(-p * p * p)));
        float phi = std::acos(cosine) * third;
        float r = 2.0f * std::sqrt(-p);
        roots[0] = r * std::cos(phi);
        roots[1] = -r * std::cos(phi + piOver3);
        roots[2] = -r * std::cos(phi - piOver3);
        count = 3;
    } else {
        float s = std::sqrt(d);
        // The other two roots are complex, so the real one fills all three slots.
        roots[0] = roots[1] = roots[2] = Math_Cbrt(s - q) - Math_Cbrt(s + q);
        count = 1;
    }
    float shift = a * third;
    for (int i = 0; i < 3; i++) roots[i] -= shift;
    return count;
}
