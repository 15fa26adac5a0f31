// 16.16 fixed-point operations: quick ones that drop low bits, exact ones, and
// the twin word of two 8.8 values.
#include "sound/library/SNDmaths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Does arithmetic on 16.16 values, where 65536 stands for 1.0. The exact operations work on
// unsigned magnitudes or doubles, the quick ones shift low bits away first to stay within 32 bits.
// Division by zero gives the limit with the dividend's sign, or 0 for 0. The functions share no
// state.
SND_tdstReal Saturated(int32_t a) { return a > 0 ? INT32_MAX : a < 0 ? INT32_MIN : 0; }

// Negating as unsigned keeps INT32_MIN defined: it gives 2147483648.
uint32_t Magnitude(int32_t a) { return a < 0 ? 0u - uint32_t(a) : uint32_t(a); }

} // namespace

SND_tdstReal SND_fn_rMulRealRealQuickSnd(SND_tdstReal a, SND_tdstReal b) {
    // Each factor loses its low 8 bits: 1.5 x 2.5 is 384 x 640 = 245760, or 3.75. A positive
    // factor below 256 counts as zero.
    return SND_tdstReal(uint32_t(a >> 8) * uint32_t(b >> 8));
}

SND_tdstReal SND_fn_rMulRealRealSnd(SND_tdstReal a, SND_tdstReal b) {
    uint32_t ua = Magnitude(a), ub = Magnitude(b);
    uint32_t aLow = ua & 0xFFFF, aHigh = ua >> 16, bLow = ub & 0xFFFF, bHigh = ub >> 16;
    // Sums the partial products of the 16-bit halves; a product too large for 32 bits wraps rather
    // than saturating.
    uint32_t product = ((aLow * bLow) >> 16) + ((aHigh * bHigh) << 16) + aHigh * bLow + aLow * bHigh;
    return (a < 0) != (b < 0) ? SND_tdstReal(0u - product) : SND_tdstReal(product);
}

SND_tdstReal SND_fn_rDivRealRealSnd(SND_tdstReal a, SND_tdstReal b) {
    if (b == 0) return Saturated(a);
    double quotient = std::trunc(double(a) / double(b) * 65536.0);
    return SND_tdstReal(std::clamp(quotient, double(INT32_MIN), double(INT32_MAX)));
}

SND_tdstReal SND_fn_rDivRealRealQuickSnd(SND_tdstReal a, SND_tdstReal b) {
    if (b == 0) return Saturated(a);
    uint32_t ua = Magnitude(a), ub = Magnitude(b);
    if (ua < 32768) return SND_tdstReal(uint32_t(a) << 16) / b;
    // A divisor below 256 shifts to nothing (or to -1): the exact quotient serves it.
    if (ub < 256) return SND_fn_rDivRealRealSnd(a, b);
    // The shifts share out the 16 fraction bits so the dividend cannot overflow: 2.0 / 0.5 is
    // (131072 << 8) / 128 = 262144, or 4.0.
    if (ua < 8388608) return SND_tdstReal(uint32_t(a) << 8) / (b >> 8);
    if (ub <= 32768) return SND_tdstReal(uint32_t(a / b) << 16);
    return SND_tdstReal(uint32_t(a / (b >> 8)) << 8);
}

SND_tdstReal SND_fn_rAbsRealSnd(SND_tdstReal a) { return SND_tdstReal(Magnitude(a)); }

SND_tdstReal SND_fn_rPseudoNormeRealSnd(SND_tdstReal x, SND_tdstReal y, SND_tdstReal z) {
    uint32_t a = Magnitude(x), b = Magnitude(y), c = Magnitude(z);
    // Larger plus half the smaller approximates the length without a root: 3, 4, 0 gives 5.5.
    uint32_t d = std::max(a, b) + (std::min(a, b) >> 1);
    return SND_tdstReal(std::max(d, c) + (std::min(d, c) >> 1));
}

void SND_fn_vSndRealTwinToSndReal(SND_tdstRealTwin twin, SND_tdstReal *first, SND_tdstReal *second) {
    *first = (twin >> 8) & ~0xFF;
    *second = SND_tdstReal(uint32_t(twin) << 16) >> 8;
}

SND_tdstRealTwin SND_fn_rtSndRealToSndRealTwin(SND_tdstReal first, SND_tdstReal second) {
    return SND_tdstRealTwin(((uint32_t(first) >> 8 & 0xFFFF) << 16) | (uint32_t(second) >> 8 & 0xFFFF));
}

SND_tdstReal SND_fn_rAddVolumeSnd(SND_tdstReal a, SND_tdstReal b) {
    // The 64-bit sum cannot overflow before it is clamped.
    return SND_tdstReal(std::clamp<int64_t>(int64_t(a) + b, SND_C_SilenceDb, INT32_MAX));
}

SND_tdstReal SND_fn_rFloatToRealSnd(float seconds) {
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(seconds)) return 0;
    return SND_tdstReal(std::clamp(std::trunc(double(seconds) * 65536.0), double(INT32_MIN), double(INT32_MAX)));
}
