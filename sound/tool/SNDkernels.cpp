// Grouped sample loops: each group computes four (or eight) lanes with the
// same operation so the compiler keeps them in packed registers.
#include "sound/tool/SNDkernels.h"

#include <cstring>

namespace {

// Four lanes: 16-bit samples as loaded and stored, 32-bit while computed.
typedef int16_t Lanes16 __attribute__((vector_size(8)));
typedef int32_t Lanes32 __attribute__((vector_size(16)));

Lanes32 Load16(const int16_t *p) {
    Lanes16 v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, Lanes32);
}

Lanes32 Clamp16(Lanes32 v) {
    const Lanes32 low = {-32768, -32768, -32768, -32768}, high = {32767, 32767, 32767, 32767};
    v = v < low ? low : v;
    return v > high ? high : v;
}

void Store16(int16_t *p, Lanes32 v) {
    Lanes16 narrow = __builtin_convertvector(Clamp16(v), Lanes16);
    std::memcpy(p, &narrow, sizeof narrow);
}

Lanes32 Load32(const int32_t *p) {
    Lanes32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Eight 16-bit lanes, as loaded and stored eight at a time.
typedef int16_t Lanes16x8 __attribute__((vector_size(16)));

// Saturates eight 32-bit sums to 16 bits: the low halves of the clamped lanes.
void Store16x8(int16_t *p, Lanes32 low, Lanes32 high) {
    Lanes16x8 narrow = __builtin_shufflevector(reinterpret_cast<Lanes16x8>(Clamp16(low)),
                                               reinterpret_cast<Lanes16x8>(Clamp16(high)), 0, 2, 4, 6, 8, 10, 12, 14);
    std::memcpy(p, &narrow, sizeof narrow);
}

} // namespace

void SND_fn_vAddSaturate16(int16_t *dst, const int16_t *src, uint32_t samples) {
    uint32_t groups = samples & ~3u;
    for (uint32_t i = 0; i < groups; i += 4) Store16(dst + i, Load16(dst + i) + Load16(src + i));
    for (uint32_t i = groups; i < samples; ++i) dst[i] = SND_fn_wSaturate16(int32_t(dst[i]) + src[i]);
}

namespace {

// Eight 32-bit lanes: one register on AVX2, two on the SSE2 baseline.
typedef int32_t Lanes32x8 __attribute__((vector_size(32)));
typedef int16_t Lanes16x16 __attribute__((vector_size(32)));

// sum += the eight samples at p, sign-extended: each sample paired with
// itself in a 32-bit lane and shifted down, two instructions a register where
// a conversion takes up to six on the baseline.
[[gnu::always_inline]] inline void AddWidened(Lanes32x8 &sum, const int16_t *p) {
    Lanes16x8 v;
    std::memcpy(&v, p, sizeof v);
    Lanes16x16 paired = __builtin_shufflevector(v, v, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
    sum += reinterpret_cast<Lanes32x8>(paired) >> 16;
}

template <uint32_t Count, bool Add>
[[gnu::always_inline]] inline void Sum16To32(int32_t *acc, const int16_t *const *sources, uint32_t samples) {
    // Local copies: stores to acc could otherwise alias the pointer array.
    const int16_t *src[Count];
    for (uint32_t k = 0; k < Count; ++k) src[k] = sources[k];
    uint32_t eights = samples & ~7u;
    for (uint32_t i = 0; i < eights; i += 8) {
        Lanes32x8 sum{};
        if (Add) std::memcpy(&sum, acc + i, sizeof sum);
        for (uint32_t k = 0; k < Count; ++k) AddWidened(sum, src[k] + i);
        std::memcpy(acc + i, &sum, sizeof sum);
    }
    for (uint32_t i = eights; i < samples; ++i) {
        int32_t v = Add ? acc[i] : 0;
        for (uint32_t k = 0; k < Count; ++k) v += src[k][i];
        acc[i] = v;
    }
}

} // namespace

// Built for AVX2 processors too, picked when the program starts (see
// MATHmatrixMul.cpp for why not under clang or ThreadSanitizer).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(VANTOR_TSAN)
__attribute__((target_clones("avx2", "default")))
#endif
void SND_fn_vSum16To32(int32_t *acc, const int16_t *const *sources, uint32_t count, uint32_t samples, bool add) {
    switch (count * 2 + add) {
    case 2: return Sum16To32<1, false>(acc, sources, samples);
    case 3: return Sum16To32<1, true>(acc, sources, samples);
    case 4: return Sum16To32<2, false>(acc, sources, samples);
    case 5: return Sum16To32<2, true>(acc, sources, samples);
    case 6: return Sum16To32<3, false>(acc, sources, samples);
    case 7: return Sum16To32<3, true>(acc, sources, samples);
    case 8: return Sum16To32<4, false>(acc, sources, samples);
    case 9: return Sum16To32<4, true>(acc, sources, samples);
    default: return;
    }
}

void SND_fn_vClamp32To16(int16_t *dst, const int32_t *acc, uint32_t samples) {
    uint32_t eights = samples & ~7u, groups = samples & ~3u;
    for (uint32_t i = 0; i < eights; i += 8) Store16x8(dst + i, Load32(acc + i), Load32(acc + i + 4));
    for (uint32_t i = eights; i < groups; i += 4) Store16(dst + i, Load32(acc + i));
    for (uint32_t i = groups; i < samples; ++i) dst[i] = SND_fn_wSaturate16(acc[i]);
}

namespace {

// The plain formula for one output frame.
void PlainFrame(const int16_t *in, int32_t channels, uint64_t position, int16_t *out) {
    const int16_t *a = in + (position >> 12) * uint64_t(channels);
    int32_t f = int32_t(position & 4095);
    for (int32_t c = 0; c < channels; ++c) out[c] = int16_t(a[c] + (((int32_t(a[c + channels]) - a[c]) * f) >> 12));
}

// One interpolated lane of a group: a + 2 x ((d x 8f) >> 16).
int16_t GroupLane(int16_t a, int16_t b, int32_t f) {
    int32_t d = SND_fn_wSaturate16(int32_t(b) - a);
    return SND_fn_wSaturate16(a + 2 * ((d * (8 * f)) >> 16));
}

} // namespace

uint64_t SND_fn_ullResampleInterpolate(const int16_t *in, int32_t channels, uint64_t position, uint32_t step,
                                       int16_t *out, uint32_t frames, bool nearest) {
    uint32_t k = 0;
    if (channels == 1 || channels == 2) {
        uint32_t perGroup = nearest ? 2 : 4 / uint32_t(channels);
        for (; k + perGroup <= frames; k += perGroup) {
            for (uint32_t j = 0; j < perGroup; ++j, position += step) {
                int16_t *o = out + (k + j) * uint32_t(channels);
                if (nearest) {
                    const int16_t *frame = in + ((position + 2048) >> 12) * uint64_t(channels);
                    for (int32_t c = 0; c < channels; ++c) o[c] = frame[c];
                    continue;
                }
                const int16_t *a = in + (position >> 12) * uint64_t(channels);
                int32_t f = int32_t(position & 4095);
                for (int32_t c = 0; c < channels; ++c) o[c] = GroupLane(a[c], a[c + channels], f);
            }
        }
    }
    for (; k < frames; ++k, position += step) PlainFrame(in, channels, position, out + k * uint32_t(channels));
    return position;
}

uint64_t SND_fn_ullResampleFast(const int16_t *in, int32_t channels, uint64_t position, uint32_t step, int16_t *out,
                                uint32_t frames) {
    for (uint32_t k = 0; k < frames; ++k, position += step) {
        const int16_t *a = in + (position >> 12) * uint64_t(channels);
        int32_t phase = int32_t(position & 4095);
        for (int32_t c = 0; c < channels; ++c) {
            int32_t d = SND_fn_wSaturate16(int32_t(a[c + channels]) - a[c]);
            int32_t add = phase == 3072 ? (d >> 2) + (d >> 1) : (d * phase) >> 12;
            out[k * uint32_t(channels) + c] = SND_fn_wSaturate16(a[c] + add);
        }
    }
    return position;
}

uint64_t SND_fn_ullResampleIntegerStep(const int16_t *in, int32_t channels, uint64_t position, uint32_t step,
                                       int16_t *out, uint32_t frames) {
    for (uint32_t k = 0; k < frames; ++k, position += step) {
        const int16_t *frame = in + (position >> 12) * uint64_t(channels);
        for (int32_t c = 0; c < channels; ++c) out[k * uint32_t(channels) + c] = frame[c];
    }
    return position;
}

void SND_fn_vGainMonoToStereo(int16_t *out, const int16_t *in, uint32_t frames, int32_t left, int32_t right) {
    uint32_t groups = frames & ~3u;
    for (uint32_t i = 0; i < groups; i += 4)
        for (uint32_t lane = 0; lane < 4; ++lane) {
            int32_t s = in[i + lane];
            out[2 * (i + lane)] = int16_t(((s * left) >> 16) << 2);
            out[2 * (i + lane) + 1] = int16_t(((s * right) >> 16) << 2);
        }
    for (uint32_t i = groups; i < frames; ++i) {
        int32_t s = in[i];
        out[2 * i] = int16_t((s * left) >> 14);
        out[2 * i + 1] = int16_t((s * right) >> 14);
    }
}

void SND_fn_vGainStereo(int16_t *out, const int16_t *in, uint32_t frames, int32_t left, int32_t right) {
    uint32_t samples = frames * 2;
    for (uint32_t i = 0; i < samples; i += 2) {
        out[i] = int16_t(((int32_t(in[i]) * left) >> 16) << 2);
        out[i + 1] = int16_t(((int32_t(in[i + 1]) * right) >> 16) << 2);
    }
}
