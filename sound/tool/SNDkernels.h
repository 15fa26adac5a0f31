// The sample loops of the mixing graph: the mixer's saturating adds and 32-bit
// accumulation, the resampler's kernels and the gain node's scaling. Each loop
// handles whole groups of four 16-bit lanes (eight in the mixer's sum) and
// finishes the samples past the last whole group one by one; the
// results are those of the per-sample rules written beside each function.
// Pure functions over caller buffers: any thread.
#pragma once

#include <cstdint>

inline int16_t SND_fn_wSaturate16(int32_t value) {
    return int16_t(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

// dst[i] = saturate(dst[i] + src[i]).
void SND_fn_vAddSaturate16(int16_t *dst, const int16_t *src, uint32_t samples);
// acc[i] = (add ? acc[i] : 0) + sources[0][i] + ... + sources[count - 1][i],
// sign-extended and without clamping, for 1 to SND_C_SumSources sources (any
// other count leaves acc alone). Summing several sources in one pass saves
// the accumulator's loads and stores, which bound the 32-bit mix.
constexpr uint32_t SND_C_SumSources = 4;
void SND_fn_vSum16To32(int32_t *acc, const int16_t *const *sources, uint32_t count, uint32_t samples, bool add);
// dst[i] = saturate(acc[i]).
void SND_fn_vClamp32To16(int16_t *dst, const int32_t *acc, uint32_t samples);

// Resampler kernels over interleaved frames of 1 or 2 channels. Positions are
// 4.12 frame indexes into `in` (64 bits: a high step times a long request
// passes 2^31); each returns the position after the last output frame.
//
// Interpolating: outputs in whole groups (4 mono samples, 2 stereo frames)
// take a + 2 x ((d x 8f) >> 16), d = saturate(b - a), the sum saturated; the
// other outputs, and layouts other than mono and stereo, take the plain
// a + (((b - a) x f) >> 12). With `nearest`, whole groups of 2 frames take
// input frame (position + 2048) >> 12 instead.
uint64_t SND_fn_ullResampleInterpolate(const int16_t *in, int32_t channels, uint64_t position, uint32_t step,
                                       int16_t *out, uint32_t frames, bool nearest);
// Steps of 2048 and 1024 (twice and four times the rate): a, a + (d >> 2),
// a + (d >> 1), a + ((d >> 2) + (d >> 1)) by the position's quarter, each sum
// saturated, d = saturate(b - a).
uint64_t SND_fn_ullResampleFast(const int16_t *in, int32_t channels, uint64_t position, uint32_t step, int16_t *out,
                                uint32_t frames);
// A whole step from a whole position: output frame k is input frame k x (step >> 12).
uint64_t SND_fn_ullResampleIntegerStep(const int16_t *in, int32_t channels, uint64_t position, uint32_t step,
                                       int16_t *out, uint32_t frames);

// Gain node scaling with Q14 gains (16384 = 1.0). Mono to stereo: samples in
// whole groups of four give ((s x g) >> 16) << 2, the last one to three
// (s x g) >> 14. Stereo: every sample ((s x g) >> 16) << 2.
void SND_fn_vGainMonoToStereo(int16_t *out, const int16_t *in, uint32_t frames, int32_t left, int32_t right);
void SND_fn_vGainStereo(int16_t *out, const int16_t *in, uint32_t frames, int32_t left, int32_t right);
