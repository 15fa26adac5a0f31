#include "base/criticalsection.h"

#include <ctime>
#include <immintrin.h>
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zyl {

namespace {

// A short spin covers a section held by a running thread; yielding then lets
// a holder that lost its processor finish; only then does the thread sleep.
constexpr int kPauses = 100;
constexpr int kSpins = 200;
// The bound on a sleep whose wake-up was missed.
constexpr long kMaxSleepNanoseconds = 1000000;

} // namespace

void CriticalSection::Wait() {
    for (int spin = 0; spin < kSpins; ++spin) {
        if (spin < kPauses) _mm_pause();
        else sched_yield();
        if (TryTake()) return;
    }
    m_sleepers.fetch_add(1, std::memory_order_seq_cst);
    const timespec bound{0, kMaxSleepNanoseconds};
    while (!TryTake())
        syscall(SYS_futex, reinterpret_cast<uint32_t *>(&m_state), FUTEX_WAIT_PRIVATE, kLocked, &bound, nullptr, 0);
    m_sleepers.fetch_sub(1, std::memory_order_relaxed);
}

void CriticalSection::Wake() {
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(&m_state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

} // namespace zyl
