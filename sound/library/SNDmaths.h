// The sound library's numbers: 16.16 fixed point (65536 = 1.0) for seconds,
// decibels, pitch factors and distances; timers on a tick counter; the
// decibel and amplitude tables with the twelve fade curves; the random source;
// and the processor and system tests the start-up chooses code paths by.
// Nothing here is shared between threads except the random generator.
#pragma once

#include <cstdint>

using SND_tdstReal = int32_t;     // 16.16
using SND_tdstRealTwin = int32_t; // two 8.8 values, the first in the high half

constexpr SND_tdstReal SND_C_One = 65536;
constexpr SND_tdstReal SND_C_SilenceDb = -6291456; // -96 dB
constexpr int SND_C_FadeCurveCount = 12;

// Timers. A handle of -2 (SND_C_InvalidTimer) or null is no timer.
struct SND_tdst_Timer {
    int32_t i_Paused;
    uint64_t ull_Start;
    uint64_t ull_Pause;
};
using SND_tdhTimer = SND_tdst_Timer *;
inline SND_tdst_Timer *const SND_C_InvalidTimer = reinterpret_cast<SND_tdst_Timer *>(intptr_t(-2));

SND_tdhTimer SND_fn_lCreateTimer();
void SND_fn_vResetTimer(SND_tdhTimer timer);
void SND_fn_vPauseTimer(SND_tdhTimer timer);
void SND_fn_vResumeTimer(SND_tdhTimer timer);
// Seconds since the start, paused time left out; -2 past 2^31 - 1.
SND_tdstReal SND_fn_rGetCurrentTime(SND_tdhTimer timer);
void SND_fn_vDestroyTimer(SND_tdhTimer timer);
// The tick counter of the timers (ticks and ticks per second; 0 per second is
// a failing counter); null restores the steady clock.
using SND_tdpfn_Ticks = uint64_t (*)();
void SND_SetTickSource(SND_tdpfn_Ticks ticks, uint64_t perSecond);

// Fixed point.
SND_tdstReal SND_fn_rMulRealRealQuickSnd(SND_tdstReal a, SND_tdstReal b);
SND_tdstReal SND_fn_rMulRealRealSnd(SND_tdstReal a, SND_tdstReal b);
// Divisor 0 gives the largest value of a's sign, 0 for 0 / 0.
SND_tdstReal SND_fn_rDivRealRealSnd(SND_tdstReal a, SND_tdstReal b);
SND_tdstReal SND_fn_rDivRealRealQuickSnd(SND_tdstReal a, SND_tdstReal b);
SND_tdstReal SND_fn_rAbsRealSnd(SND_tdstReal a);
// An approximate length: d = max + min / 2 of |x| and |y|, then max + min / 2 of d and |z|.
SND_tdstReal SND_fn_rPseudoNormeRealSnd(SND_tdstReal x, SND_tdstReal y, SND_tdstReal z);
// Vectors of three 16.16 words. The norm is the squared length ((x >> 8)^2 + ...);
// the pseudo-norm an approximate length; the scalar products use the exact
// and the quick product.
SND_tdstReal SND_fn_rNormeVectorSnd(const SND_tdstReal *v);
SND_tdstReal SND_fn_rPseudoNormeVectorSnd(const SND_tdstReal *v);
SND_tdstReal SND_fn_rScalaireVectorSnd(const SND_tdstReal *a, const SND_tdstReal *b);
SND_tdstReal SND_fn_rPseudoScalaireNormeVectorSnd(const SND_tdstReal *a, const SND_tdstReal *b);
void SND_fn_vProduitVectorSnd(const SND_tdstReal *a, const SND_tdstReal *b, SND_tdstReal *out);
void SND_fn_vSndRealTwinToSndReal(SND_tdstRealTwin twin, SND_tdstReal *first, SND_tdstReal *second);
SND_tdstRealTwin SND_fn_rtSndRealToSndRealTwin(SND_tdstReal first, SND_tdstReal second);

// Decibels and fades.
// A sum of volumes, never below -96 dB (nor above the largest word).
SND_tdstReal SND_fn_rAddVolumeSnd(SND_tdstReal a, SND_tdstReal b);
// Seconds as 16.16: x 65536 and truncated, saturating; NaN gives 0.
SND_tdstReal SND_fn_rFloatToRealSnd(float seconds);
SND_tdstReal SND_fn_rDbToAmplitudeSnd(SND_tdstReal db);
// The amplitude with (25 - bits) of its 24 fractional bits shifted out.
int32_t SND_fn_rDbToAmplitudePrecisionSnd(SND_tdstReal db, int32_t bits);
// dB of an amplitude (16.16, 0 .. 1.0), never below -96 dB.
SND_tdstReal SND_fn_rAmplitudeToDbSnd(SND_tdstReal amplitude);
// dB of a curve at a position (16.16, 0 .. 1.0); -96 dB for a curve outside 0..11.
SND_tdstReal SND_fn_rFadeCurveSnd(SND_tdstReal position, int32_t curve);
SND_tdstReal SND_fn_rFadeVolumeSnd(SND_tdstReal position, int32_t curve, SND_tdstReal startDb, SND_tdstReal endDb);

// Random: the engine's generator (MATH_rand); the library start seeds it from the clock.
void SND_fn_vSeedRandomSnd(uint32_t seed);
// 0 .. limit in steps of limit / 256.
int32_t SND_fn_lRandomSnd(int32_t limit);

// Processor and system tests.
struct SND_tdstWaveFormat {
    uint16_t uw_FormatTag;
    uint16_t uw_Channels;
    uint32_t ul_SamplesPerSec;
    uint32_t ul_AvgBytesPerSec;
    uint16_t uw_BlockAlign;
    uint16_t uw_BitsPerSample;
    uint16_t uw_ExtraSize;
};
int32_t SND_Is_SSE_Supported();
int32_t SND_fn_bTestSnd_CpuId();
int32_t SND_fn_bTestSnd_MMX();
// Whether the audio device plays the format (8 or 16 bits, 1 or 2 channels).
int32_t SND_fn_bTestSnd_WaveFormat(const SND_tdstWaveFormat *format);
// The system the library runs on is supported.
int32_t SND_fn_bTestSnd_Platform();
// The legacy system that needed its own code paths; never this one.
int32_t SND_fn_bTestSnd_LegacySystem();
