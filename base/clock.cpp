#include "base/clock.h"

#include "base/singleton.h"

#include <chrono>
#include <x86intrin.h>

namespace zyl {

Clock *Clock::GetInstance() { return Singleton<Clock>::GetInstance(); }

uint64_t Clock::ReadTicks() { return __rdtsc(); }

// Unprivileged Linux processes cannot raise their scheduling priority, so the
// window is measured on the monotonic clock as it comes; a preemption during
// the 100 ms only moves the result by a fraction of the 100 kHz rounding.
Clock::Clock() {
    using namespace std::chrono;
    const auto window = milliseconds(100);
    uint64_t before = ReadTicks();
    auto start = steady_clock::now();
    while (steady_clock::now() - start < window) {
    }
    *this = Clock(ReadTicks() - before);
}

Clock::Clock(uint64_t ticks) {
    m_ulTicksPerSecond = (ticks * 10 + 50000) / 100000 * 100000;
    m_ulTicksPerMillisecond = m_ulTicksPerSecond / 1000;
    m_ulTicksPerMicrosecond = m_ulTicksPerSecond / 1000000;
}

Clock Clock::FromTicksPer100Ms(uint64_t ticks) { return Clock(ticks); }

} // namespace zyl
