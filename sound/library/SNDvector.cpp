// Vector functions on three 16.16 words, shared by the 3D conversions and the
// renderer.
#include "sound/library/SNDmaths.h"

// Works on 16.16 vectors of three words: squared length, a quicker length estimate, dot products
// and a cross product, with the products left to the shared multiply functions. The squared length
// is never rooted: dropping 8 bits from each component first leaves squares with 16 fraction bits,
// so (3.0, 4.0, 0) gives 0x90000 + 0x100000 = 0x190000, which is 25.0. The sums are added
// unsigned, so an overflow wraps.
SND_tdstReal SND_fn_rNormeVectorSnd(const SND_tdstReal *v) {
    // Squares wrap as the 32-bit words they are.
    uint32_t x = uint32_t(v[0] >> 8), y = uint32_t(v[1] >> 8), z = uint32_t(v[2] >> 8);
    return SND_tdstReal(x * x + y * y + z * z);
}

SND_tdstReal SND_fn_rPseudoNormeVectorSnd(const SND_tdstReal *v) { return SND_fn_rPseudoNormeRealSnd(v[0], v[1], v[2]); }

SND_tdstReal SND_fn_rScalaireVectorSnd(const SND_tdstReal *a, const SND_tdstReal *b) {
    return SND_tdstReal(uint32_t(SND_fn_rMulRealRealSnd(a[2], b[2])) + uint32_t(SND_fn_rMulRealRealSnd(a[1], b[1])) +
                        uint32_t(SND_fn_rMulRealRealSnd(a[0], b[0])));
}

SND_tdstReal SND_fn_rPseudoScalaireNormeVectorSnd(const SND_tdstReal *a, const SND_tdstReal *b) {
    return SND_tdstReal(uint32_t(SND_fn_rMulRealRealQuickSnd(a[2], b[2])) +
                        uint32_t(SND_fn_rMulRealRealQuickSnd(a[1], b[1])) +
                        uint32_t(SND_fn_rMulRealRealQuickSnd(a[0], b[0])));
}

void SND_fn_vProduitVectorSnd(const SND_tdstReal *a, const SND_tdstReal *b, SND_tdstReal *out) {
    SND_tdstReal x = SND_fn_rMulRealRealSnd(a[1], b[2]) - SND_fn_rMulRealRealSnd(a[2], b[1]);
    SND_tdstReal y = SND_fn_rMulRealRealSnd(a[2], b[0]) - SND_fn_rMulRealRealSnd(a[0], b[2]);
    SND_tdstReal z = SND_fn_rMulRealRealSnd(a[0], b[1]) - SND_fn_rMulRealRealSnd(a[1], b[0]);
    // Written only after all three products are taken, so out may be the same array as a or b.
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
