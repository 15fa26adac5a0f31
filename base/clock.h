// The processor clock: rates of the time-stamp counter, measured once when the
// clock singleton is created (a busy wait of 100 ms against the monotonic
// clock) and read by whoever converts counter ticks to time.
#pragma once

#include <cstdint>

namespace zyl {

class Clock {
public:
    static constexpr const char *kClassName = "zyl::Clock";
    static constexpr bool kOnHeap = false;
    static Clock *GetInstance();

    Clock();
    // Rates from the tick difference measured over 100 ms: ticks per second to
    // the nearest 100 kHz, then per millisecond and per microsecond.
    static Clock FromTicksPer100Ms(uint64_t ticks);
    static uint64_t ReadTicks();

    uint64_t m_ulTicksPerSecond;
    uint64_t m_ulTicksPerMillisecond;
    uint64_t m_ulTicksPerMicrosecond;

private:
    explicit Clock(uint64_t ticksPer100Ms);
};

} // namespace zyl
