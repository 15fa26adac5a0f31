// The base library's lock. A critical section is recursive: the thread that
// holds it may enter it again, which lets an allocator call itself (a tagged
// operation wrapping the plain one) and lets a constructor that runs under the
// singleton lock ask for other singletons. Entry is one atomic exchange and
// leaving is a plain release store, so no fence waits on the stores made
// inside the section; a contended thread spins, then yields, then naps (the
// holder never has to wake anyone). It satisfies BasicLockable, so std::lock_guard holds it for a scope.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace zyl {

class CriticalSection {
public:
    void Enter() {
        uintptr_t self = Self();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_uiDepth;
            return;
        }
        if (m_state.exchange(kLocked, std::memory_order_acquire) != kFree) Wait();
        m_owner.store(self, std::memory_order_relaxed);
        m_uiDepth = 1;
    }
    void Leave() {
        if (--m_uiDepth) return;
        m_owner.store(0, std::memory_order_relaxed);
        m_state.store(kFree, std::memory_order_release);
    }
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    static constexpr uint32_t kFree = 0, kLocked = 1;
    static uintptr_t Self() {
        static thread_local char tag;
        return reinterpret_cast<uintptr_t>(&tag);
    }
    void Wait();

    std::atomic<uint32_t> m_state{kFree};
    std::atomic<uintptr_t> m_owner{0};
    uint32_t m_uiDepth = 0;
};

using CriticalSectionLock = std::lock_guard<CriticalSection>;

} // namespace zyl
