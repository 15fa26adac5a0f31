// Processor and system tests. The library runs on x86-64 Linux, where the
// processor has CPUID, MMX and SSE, and on no other system it once told apart.
#include "sound/library/SNDmaths.h"

#include "platform/audio/audio_format.h"

#if defined(__x86_64__) || defined(__i386__)
int32_t SND_Is_SSE_Supported() { return __builtin_cpu_supports("sse") ? 1 : 0; }
int32_t SND_fn_bTestSnd_CpuId() { return 1; }
int32_t SND_fn_bTestSnd_MMX() { return __builtin_cpu_supports("mmx") ? 1 : 0; }
#else
int32_t SND_Is_SSE_Supported() { return 0; }
int32_t SND_fn_bTestSnd_CpuId() { return 0; }
int32_t SND_fn_bTestSnd_MMX() { return 0; }
#endif

int32_t SND_fn_bTestSnd_WaveFormat(const SND_tdstWaveFormat *format) {
    return format && format->uw_FormatTag == 1 &&
           plat::audio::PlaysFormat(format->ul_SamplesPerSec, format->uw_Channels, format->uw_BitsPerSample);
}

int32_t SND_fn_bTestSnd_Platform() { return 1; }

int32_t SND_fn_bTestSnd_LegacySystem() { return 0; }
