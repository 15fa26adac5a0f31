// The performance counter: a monotonic tick count that never goes backwards,
// read without a system call on Linux (the vDSO serves CLOCK_MONOTONIC).
#pragma once

#include <cstdint>

namespace plat {

constexpr uint64_t kPerformanceTicksPerMicrosecond = 1000; // ticks are nanoseconds

uint64_t PerformanceCounter();

} // namespace plat
