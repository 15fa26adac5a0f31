#include "base/clock.h"

#include "base/singleton.h"

#include <chrono>
#include <x86intrin.h>

namespace zyl {

Clock *Clock::GetInstance() { return Singleton<Clock>::GetInstance(); }

uint64_t Clock::ReadTicks() { return __rdtsc(); }

namespace {

// A tick count and the monotonic time read together. A preemption between the
// two reads would pair a tick count with a later time, so the pair is read
// again until both came within a few microseconds of each other.
struct Stamp {
    uint64_t ticks;
    std::chrono::steady_clock::time_point time;
};

Stamp ReadStamp() {
    using namespace std::chrono;
    Stamp best{};
    auto bestGap = steady_clock::duration::max();
    for (int attempt = 0; attempt < 100 && bestGap > microseconds(10); ++attempt) {
        auto before = steady_clock::now();
        uint64_t ticks = Clock::ReadTicks();
        auto after = steady_clock::now();
        if (after - before < bestGap) {
            bestGap = after - before;
            best = {ticks, before + (after - before) / 2};
        }
    }
    return best;
}

} // namespace

// Unprivileged Linux processes cannot raise their scheduling priority, so a
// preemption can fall anywhere in the window: the ticks are divided by the
// time the window really took, read together with them, rather than by the
// 100 ms it was meant to last.
Clock::Clock() {
    using namespace std::chrono;
    const auto window = milliseconds(100);
    Stamp start = ReadStamp();
    while (steady_clock::now() - start.time < window) {
    }
    Stamp end = ReadStamp();
    double elapsed = duration<double>(end.time - start.time).count();
    *this = Clock(uint64_t(double(end.ticks - start.ticks) * duration<double>(window).count() / elapsed));
}

Clock::Clock(uint64_t ticks) {
    m_ulTicksPerSecond = (ticks * 10 + 50000) / 100000 * 100000;
    m_ulTicksPerMillisecond = m_ulTicksPerSecond / 1000;
    m_ulTicksPerMicrosecond = m_ulTicksPerSecond / 1000000;
}

Clock Clock::FromTicksPer100Ms(uint64_t ticks) { return Clock(ticks); }

} // namespace zyl
