#include "base/criticalsection.h"

#include <chrono>
#include <immintrin.h>
#include <thread>

namespace zyl {

void CriticalSection::Wait() {
    for (uint32_t attempt = 0;; ++attempt) {
        if (m_state.load(std::memory_order_relaxed) == kFree &&
            m_state.exchange(kLocked, std::memory_order_acquire) == kFree)
            return;
        if (attempt < 256) _mm_pause();
        else if (attempt < 512) std::this_thread::yield();
        else std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

} // namespace zyl
