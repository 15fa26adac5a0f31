/*
 * Joins the monotonic clock's seconds and nanoseconds into one 64-bit nanosecond count.
 */
#include "platform/perf_counter.h"

#include <time.h>

namespace plat {

uint64_t PerformanceCounter() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

} // namespace plat
