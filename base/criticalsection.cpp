#include "base/criticalsection.h"

#include <ctime>
#include <immintrin.h>
#include <linux/futex.h>
#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zyl {

namespace {

// A short spin covers a section held by a running thread; yielding then lets
// a holder that lost its processor finish; only then does the thread sleep.
constexpr int kPauses = 100;
constexpr int kSpins = 200;
// Without membarrier (an old or filtered kernel) a sleep is bounded instead,
// as a leaving thread may then miss the sleeper.
constexpr long kMaxSleepNanoseconds = 1000000;

// Makes every running thread of the process pass a full memory barrier.
bool HeavyBarrier() {
    static const bool expedited = syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    if (expedited) return syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
    return syscall(SYS_membarrier, MEMBARRIER_CMD_GLOBAL, 0, 0) == 0;
}

} // namespace

void CriticalSection::Wait() {
    for (int spin = 0; spin < kSpins; ++spin) {
        if (spin < kPauses) _mm_pause();
        else sched_yield();
        if (TryTake()) return;
    }
    m_sleepers.fetch_add(1, std::memory_order_seq_cst);
    const timespec bound{0, kMaxSleepNanoseconds};
    const timespec *timeout = HeavyBarrier() ? nullptr : &bound;
    while (!TryTake())
        syscall(SYS_futex, reinterpret_cast<uint32_t *>(&m_state), FUTEX_WAIT_PRIVATE, kLocked, timeout, nullptr, 0);
    m_sleepers.fetch_sub(1, std::memory_order_relaxed);
}

void CriticalSection::Wake() {
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(&m_state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

} // namespace zyl
