/*
 * Fills the lookup tables behind the fast scalar functions and the gradient-noise tables.
 * MATH_InitModule seeds the shared generator before BuildNoise draws from it, which makes the
 * noise the same on every run; later callers of MATH_rand continue the sequence from where the
 * noise left it.
 */
#include "sdk/MATHs/MATHtables.h"

#include "sdk/MATHs/MATHrand.h"

#include <cmath>
#include <cstring>

uint32_t MATH_gaul_Reciprocal[1024];
uint32_t MATH_gaul_Sqrt[2048];
uint32_t MATH_gaul_InvSqrt[2048];
MATH_tdst_SinTable MATH_gst_Sin;
MATH_tdst_NoiseTables Math_NoiseTables;

namespace {

constexpr uint32_t kFraction = 0x7FFFFF;
constexpr uint32_t kOne = 0x800000;

// Sign and exponent are dropped because the fast functions work out the exponent themselves and
// add it to the table entry.
uint32_t FractionBits(double value) {
    float f = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits & kFraction;
}

// The mantissa value 1 + i / 1024 that entry i stands for.
float Mantissa(int i) { return 1.0f + static_cast<float>(i) / 1024.0f; }

float FloatSqrt(double value) { return static_cast<float>(std::sqrt(value)); }

void BuildInvSqrt() {
    float root2 = FloatSqrt(2.0);
    for (int i = 0; i < 1024; i++) {
        float root = FloatSqrt(Mantissa(i));
        // This half serves even exponent fields, where the halved exponent comes out one too low;
        // kOne makes up for it.
        MATH_gaul_InvSqrt[i] = kOne + FractionBits(double(root2) / double(root));
        MATH_gaul_InvSqrt[1024 + i] = FractionBits(2.0 / double(root));
    }
    // 2 / 1 has fraction 0 but lies one power of two higher, so the entry carries that step
    // itself.
    MATH_gaul_InvSqrt[1024] = kOne;
}

void BuildReciprocal() {
    // The reciprocal of 1 is 1, while the others fall between 0.5 and 1, one exponent lower.
    MATH_gaul_Reciprocal[0] = kOne;
    for (int i = 1; i < 1024; i++) MATH_gaul_Reciprocal[i] = FractionBits(1.0 / double(Mantissa(i)));
}

void BuildSqrt() {
    float root2 = FloatSqrt(2.0);
    for (int i = 0; i < 1024; i++) {
        float root = FloatSqrt(Mantissa(i));
        // Example: 9 = 2^3 x 1.125 reads entry 128, the fraction of sqrt(2 x 1.125) = 1.5, and the
        // exponent part supplies the 2 that makes 3.
        MATH_gaul_Sqrt[i] = FractionBits(double(root2) * double(root));
        MATH_gaul_Sqrt[1024 + i] = FractionBits(root);
    }
}

void BuildSin() {
    MATH_gst_Sin.f_Scale = MATH_Cf_SinScale;
    for (int i = 0; i < 1024; i++) {
        MATH_gst_Sin.af_Sin[i] = static_cast<float>(std::sin(double(i) * double(MATH_Cf_SinStep)));
    }
}

float NoiseComponent() {
    constexpr int b = MATH_Ci_NoiseB;
    // The remainder 0 to 511 becomes -256 to 255, so the result runs from -1 to 255/256.
    return static_cast<float>((MATH_rand() % (b + b)) - b) / b;
}

// Scales a gradient to unit length (the sequence seeded with 1 draws no null one).
void NormalizeGradient(float *g, int n) {
    float sum = 0;
    for (int j = 0; j < n; j++) sum += g[j] * g[j];
    float length = static_cast<float>(std::sqrt(double(sum)));
    for (int j = 0; j < n; j++) g[j] /= length;
}

void BuildNoise() {
    constexpr int b = MATH_Ci_NoiseB;
    MATH_tdst_NoiseTables &t = Math_NoiseTables;
    for (int i = 0; i < b; i++) {
        t.p[i] = i;
        t.g1[i] = NoiseComponent();
        for (float &g : t.g2[i]) g = NoiseComponent();
        NormalizeGradient(t.g2[i], 2);
        for (float &g : t.g3[i]) g = NoiseComponent();
        NormalizeGradient(t.g3[i], 3);
    }
    // Swapping keeps p a permutation of 0 to 255. Changing the order or number of draws here or
    // above changes the tables.
    for (int i = b - 1; i > 0; i--) {
        int j = MATH_rand() % b;
        int32_t k = t.p[i];
        t.p[i] = t.p[j];
        t.p[j] = k;
    }
    // Must run upwards: the last two passes copy entries 256 and 257, which the first two passes
    // wrote.
    for (int i = 0; i < b + 2; i++) {
        t.p[b + i] = t.p[i];
        t.g1[b + i] = t.g1[i];
        std::memcpy(t.g2[b + i], t.g2[i], sizeof t.g2[i]);
        std::memcpy(t.g3[b + i], t.g3[i], sizeof t.g3[i]);
    }
}

} // namespace

void MATH_InitModule() {
    MATH_srand(1);
    BuildInvSqrt();
    BuildReciprocal();
    BuildSqrt();
    BuildSin();
    BuildNoise();
}
