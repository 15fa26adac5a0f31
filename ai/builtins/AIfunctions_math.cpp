// Maths built-ins on single numbers: trigonometry and logarithms, signs,
// bounds, interpolation, remainders, rounding to a step, near-zero tests,
// bits of flag words and random numbers from the shared generator.
#include <climits>
#include <cmath>

#include "ai/AIerror.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AImaths.h"
#include "sdk/MATHs/MATHrand.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

// Held as a float so RandSteps divides in floating point; the integer draw over the integer
// maximum would truncate to 0 for nearly every draw.
constexpr float kRandMax = float(MATH_RAND_MAX);

// There is no domain check here or in Log: a negative x gives NaN, which goes back to the script
// as the result.
float Sqrt(float x) { return std::sqrt(x); }
float Log(float x) { return std::log(x); }
float Abs(float x) { return std::fabs(x); }
// Negating in unsigned arithmetic avoids signed overflow for INT_MIN, which wraps to itself, so
// that one input still comes back negative.
int32_t IntAbs(int32_t n) { return n < 0 ? int32_t(0u - uint32_t(n)) : n; }
// A comparison with NaN is false, so Min and Max return b when either argument is NaN: Min(NaN, 3)
// is 3, but Min(3, NaN) is NaN.
float Min(float a, float b) { return a <= b ? a : b; }
float Max(float a, float b) { return a >= b ? a : b; }
// The comparison is strict, so a tolerance of 0 rejects even x = 0, and a NaN x counts as not
// zero.
int32_t IsZeroEps(float x, float tolerance) { return std::fabs(x) < tolerance ? 1 : 0; }
// Changes the shared tolerance for later calls of AI_EvalFunc_MATHFloatIsZero_C; the tests that
// take their own tolerance are unaffected.
void EpsilonSet(float x) { MATH_gf_Epsilon = x; }
float EpsilonGet() { return MATH_gf_Epsilon; }
// The mask keeps the shift below 32, where it is defined. Bit numbers therefore wrap: 33 selects
// bit 1 and -1 selects bit 31.
uint32_t Bit(int32_t bit) { return 1u << (uint32_t(bit) & 31u); }
int32_t BitSet(int32_t n, int32_t bit) { return int32_t(uint32_t(n) | Bit(bit)); }
int32_t BitClear(int32_t n, int32_t bit) { return int32_t(uint32_t(n) & ~Bit(bit)); }
int32_t BitToggle(int32_t n, int32_t bit) { return int32_t(uint32_t(n) ^ Bit(bit)); }
// Returns 1 rather than the masked word, so testing bit 31 does not yield a negative number.
int32_t BitTest(int32_t n, int32_t bit) { return (uint32_t(n) & Bit(bit)) ? 1 : 0; }

// A multiple of step above the minimum: n trials each adding step with the
// chance k / n, so the expected value is the mean.
float RandSteps(float mean, float step, float maximum, float minimum) {
    // With mean 3, step 0.5, maximum 5 and minimum 1, k is 4 and n is 8: eight trials at chance
    // 0.5 add 2 on average, giving 1 + 2 = 3.
    float k = (mean - minimum) / step;
    // Truncation drops a partial last step, so a range of 1.9 with step 0.5 gets three trials and
    // reaches at most minimum + 1.5.
    int32_t n = int32_t((maximum - minimum) / step);
    // A range shorter than one step returns here without taking a number from the shared
    // generator.
    if (n < 1) return minimum;
    float sum = 0.0f;
    // Each trial takes its own draw, so one call advances the shared generator n times.
    for (int32_t i = 0; i < n; ++i)
        if (float(n) * (float(MATH_rand()) / kRandMax) < k) sum += step;
    return minimum + sum;
}

// The evaluator's interpolation: a NaN t counts as 1.
float LerpLimited(float a, float b, float t) { return AI_EvalFunc_MATHLerp_C(a, b, t <= 1.0f ? t : 1.0f); }

} // namespace

float AI_EvalFunc_MATHSin_C(float x) { return std::sin(x); }
float AI_EvalFunc_MATHCos_C(float x) { return std::cos(x); }
float AI_EvalFunc_MATHAcos_C(float x) { return std::acos(x); }
float AI_EvalFunc_MATHLog10_C(float x) { return std::log10(x); }
float AI_EvalFunc_MATHPow_C(float a, float b) { return std::pow(a, b); }
// Zero counts as positive here, and so does NaN, whereas the integer version returns 0 for zero.
float AI_EvalFunc_MATHSign_C(float x) { return x < 0.0f ? -1.0f : 1.0f; }
int32_t AI_EvalFunc_MATHIntSign_C(int32_t n) { return n < 0 ? -1 : (n > 0 ? 1 : 0); }

float AI_EvalFunc_MATHClamp_C(float x, float low, float high) {
    // The upper bound is tested first, which decides crossed bounds: with low 10 and high 3, x = 5
    // gives 3 while x = 2 gives 10. A NaN x passes both tests and is returned.
    if (x > high) return high;
    if (x < low) return low;
    return x;
}

float AI_EvalFunc_MATHLerp_C(float a, float b, float t) {
    // A NaN t fails both tests and makes the result NaN; the script row avoids that by going
    // through LerpLimited.
    if (t < 0.0f) t = 0.0f;
    else if (t > 1.0f) t = 1.0f;
    // Weighting both ends gives exactly b at t = 1 for finite values, which a + t * (b - a) may
    // miss through rounding.
    return (1.0f - t) * a + t * b;
}

int32_t AI_EvalFunc_MATHIntMod_C(int32_t n, int32_t m) {
    if (m == 0) {
        AI_ScriptError("integer remainder by zero");
        return 0;
    }
    // The quotient would not fit in 32 bits, which makes the % undefined, although the true
    // remainder is 0.
    if (n == INT_MIN && m == -1) return 0;
    // The result takes the sign of n: -7 and 3 give -1.
    return n % m;
}

// Truncating the quotient gives the result the sign of a: -7.5 and 2 give -7.5 + 6 = -1.5. A zero
// b raises no script error and gives NaN.
float AI_EvalFunc_MATHFloatMod_C(float a, float b) { return a - b * std::trunc(a / b); }

// In the default rounding mode halves go to the even multiple, so 2.5 with step 1 gives 2. A zero
// step gives NaN.
float AI_EvalFunc_MATHRoundTo_C(float a, float step) { return step * std::nearbyint(a * (1.0f / step)); }

int32_t AI_EvalFunc_MATHFloatIsZero_C(float x) { return IsZeroEps(x, MATH_gf_Epsilon); }

int32_t AI_EvalFunc_MATHFloatNear_C(float a, float b, float tolerance) { return IsZeroEps(a - b, tolerance); }

float AI_EvalFunc_MATHRandFloat_C(float a, float b) { return a == b ? a : Math_RandomFloat(a, b); }

int32_t AI_EvalFunc_MATHRandInt_C(int32_t n, int32_t m) {
    // Without this return, equal bounds would reach the last line with result == m and give m - 1.
    if (n == m) return n;
    // 32-bit arithmetic that wraps rather than overflows, as the engine computes it.
    int32_t scaled = int32_t(uint32_t(MATH_rand()) * (uint32_t(m) - uint32_t(n)));
    int32_t result = int32_t(uint32_t(n) + uint32_t(scaled / MATH_RAND_MAX));
    // Keeps m out of the range: for 2 and 6, a draw of MATH_RAND_MAX scales to 4 and lands on 6,
    // so 5 is returned.
    return result == m ? m - 1 : result;
}

AI_tdst_Node *AI_EvalFunc_MATHSin(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHSin_C, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHCos(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHCos_C, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHAcos(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHAcos_C, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHSqrt(AI_tdst_Node *node) { return MakePlainEvaluator<&Sqrt, AI_ArgFloat>(node); }
AI_tdst_Node *AI_EvalFunc_MATHLog(AI_tdst_Node *node) { return MakePlainEvaluator<&Log, AI_ArgFloat>(node); }
AI_tdst_Node *AI_EvalFunc_MATHLog10(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHLog10_C, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHPow(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHPow_C, AI_ArgFloat, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHAbs(AI_tdst_Node *node) { return MakePlainEvaluator<&Abs, AI_ArgFloat>(node); }
AI_tdst_Node *AI_EvalFunc_MATHIntAbs(AI_tdst_Node *node) { return MakePlainEvaluator<&IntAbs, AI_ArgInt>(node); }
AI_tdst_Node *AI_EvalFunc_MATHSign(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHSign_C, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHIntSign(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHIntSign_C, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHClamp(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHClamp_C, AI_ArgFloat, AI_ArgFloat, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHMin(AI_tdst_Node *node) { return MakePlainEvaluator<&Min, AI_ArgFloat, AI_ArgFloat>(node); }
AI_tdst_Node *AI_EvalFunc_MATHMax(AI_tdst_Node *node) { return MakePlainEvaluator<&Max, AI_ArgFloat, AI_ArgFloat>(node); }
AI_tdst_Node *AI_EvalFunc_MATHLerp(AI_tdst_Node *node) {
    return MakePlainEvaluator<&LerpLimited, AI_ArgFloat, AI_ArgFloat, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHIntMod(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHIntMod_C, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHFloatMod(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHFloatMod_C, AI_ArgFloat, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHRoundTo(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHRoundTo_C, AI_ArgFloat, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHFloatIsZero(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHFloatIsZero_C, AI_ArgFloat>(node);
}
// Takes the tolerance from the script and leaves MATH_gf_Epsilon out of the test.
AI_tdst_Node *AI_EvalFunc_MATHFloatIsZeroEps(AI_tdst_Node *node) {
    return MakePlainEvaluator<&IsZeroEps, AI_ArgFloat, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHFloatNear(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHFloatNear_C, AI_ArgFloat, AI_ArgFloat, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHEpsilonSet(AI_tdst_Node *node) { return MakePlainEvaluator<&EpsilonSet, AI_ArgFloat>(node); }
AI_tdst_Node *AI_EvalFunc_MATHEpsilonGet(AI_tdst_Node *node) { return MakePlainEvaluator<&EpsilonGet>(node); }
AI_tdst_Node *AI_EvalFunc_MATHBitSet(AI_tdst_Node *node) { return MakePlainEvaluator<&BitSet, AI_ArgInt, AI_ArgInt>(node); }
AI_tdst_Node *AI_EvalFunc_MATHBitClear(AI_tdst_Node *node) {
    return MakePlainEvaluator<&BitClear, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHBitToggle(AI_tdst_Node *node) {
    return MakePlainEvaluator<&BitToggle, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHBitTest(AI_tdst_Node *node) {
    return MakePlainEvaluator<&BitTest, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHRandFloat(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHRandFloat_C, AI_ArgFloat, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHRandInt(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHRandInt_C, AI_ArgInt, AI_ArgInt>(node);
}
// The script passes maximum before minimum, in the order of RandSteps' parameters.
AI_tdst_Node *AI_EvalFunc_MATHRandSteps(AI_tdst_Node *node) {
    return MakePlainEvaluator<&RandSteps, AI_ArgFloat, AI_ArgFloat, AI_ArgFloat, AI_ArgFloat>(node);
}
