// Sound timers: a start count and a pause count on the tick counter.
#include "sound/library/SNDmaths.h"
#include "sound/library/SNDplatform.h"

#include <chrono>

namespace {

uint64_t SteadyTicks() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

SND_tdpfn_Ticks g_pfnTicks = SteadyTicks;
uint64_t g_ullPerSecond = 1000000000;

bool Valid(SND_tdhTimer timer) { return timer && timer != SND_C_InvalidTimer; }

} // namespace

void SND_SetTickSource(SND_tdpfn_Ticks ticks, uint64_t perSecond) {
    // Source and rate change together: a null source brings back the steady clock at 1000000000
    // ticks per second and ignores perSecond.
    g_pfnTicks = ticks ? ticks : SteadyTicks;
    g_ullPerSecond = ticks ? perSecond : 1000000000;
}

SND_tdhTimer SND_fn_lCreateTimer() {
    auto *timer = static_cast<SND_tdst_Timer *>(SND_fn_pvMallocSnd_Real(sizeof(SND_tdst_Timer), nullptr));
    if (!timer) return SND_C_InvalidTimer;
    *timer = {0, g_pfnTicks(), 0};
    return timer;
}

void SND_fn_vResetTimer(SND_tdhTimer timer) {
    if (!Valid(timer)) return;
    timer->ull_Start = g_pfnTicks();
    timer->i_Paused = 0;
}

void SND_fn_vPauseTimer(SND_tdhTimer timer) {
    // A second pause is ignored, since it would move the pause count and add the time in between.
    if (!Valid(timer) || timer->i_Paused) return;
    timer->ull_Pause = g_pfnTicks();
    timer->i_Paused = 1;
}

void SND_fn_vResumeTimer(SND_tdhTimer timer) {
    if (!Valid(timer) || !timer->i_Paused) return;
    timer->i_Paused = 0;
    // Moves the start by the length of the pause. Start 100, pause 150, resume 180 gives start
    // 130; at 200 the timer shows 70, which is 50 + 20.
    timer->ull_Start += g_pfnTicks() - timer->ull_Pause;
}

SND_tdstReal SND_fn_rGetCurrentTime(SND_tdhTimer timer) {
    // Ticks in 1/65536 second, rounded down: 1000000000 gives 15258, so one second reads 65539. A
    // source slower than 65536 ticks per second gives 0, which must not reach the division.
    uint64_t unit = g_ullPerSecond >> 16;
    if (!Valid(timer) || unit == 0) return 0;
    uint64_t now = timer->i_Paused ? timer->ull_Pause : g_pfnTicks();
    int64_t elapsed = int64_t(now - timer->ull_Start) / int64_t(unit);
    // From 2^31 units, about 32768 seconds, the time no longer fits a positive real.
    if (elapsed >= (int64_t(1) << 31)) return -2;
    return SND_tdstReal(uint32_t(uint64_t(elapsed)));
}

void SND_fn_vDestroyTimer(SND_tdhTimer timer) {
    if (Valid(timer)) SND_fn_vFreeSnd(timer);
}
