// The base library's lock. A critical section is recursive: the thread that
// holds it may enter it again, which lets an allocator call itself (a tagged
// operation wrapping the plain one) and lets a constructor that runs under the
// singleton lock ask for other singletons. It keeps a state word (free or
// locked), the holder's thread tag with its depth, and a count of sleeping
// waiters. Entry is one compare-and-swap; leaving is a plain release store
// followed by a look at the sleeper count, with a wake-up only when someone
// sleeps. A contended thread spins for a while (the sections are short), then
// counts itself as a sleeper and sleeps on the state word. The store and the
// look in Leave are ordered only for the compiler; the thread about to sleep
// pays for the ordering instead, with a process-wide barrier (membarrier) that
// makes every running thread's earlier stores visible, so either the leaving
// thread sees the sleeper or the sleeper sees the lock free: no wake-up is
// lost. It satisfies BasicLockable, so std::lock_guard holds it for a scope.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace zyl {

class CriticalSection {
public:
    void Enter() {
        if (m_owner.load(std::memory_order_relaxed) == Self()) {
            ++m_uiDepth;
            return;
        }
        if (!TryEnterBrief()) [[unlikely]]
            Wait();
        Claim();
    }
    // Enters without waiting when the section is free or already the caller's.
    bool TryEnter() {
        if (m_owner.load(std::memory_order_relaxed) == Self()) {
            ++m_uiDepth;
            return true;
        }
        if (!TryEnterBrief()) return false;
        Claim();
        return true;
    }
    void Leave() {
        if (--m_uiDepth) return;
        m_owner.store(0, std::memory_order_relaxed);
        LeaveBrief();
    }
    // A brief entry, for a stretch of code that calls nothing which could
    // enter again: it records no holder, so it is either left with
    // LeaveBrief or turned into an ordinary entry with Claim before the
    // holder calls out.
    bool TryEnterBrief() {
        uint32_t expected = kFree;
        return m_state.compare_exchange_strong(expected, kLocked, std::memory_order_acquire,
                                               std::memory_order_relaxed);
    }
    void Claim() {
        m_owner.store(Self(), std::memory_order_relaxed);
        m_uiDepth = 1;
    }
    void LeaveBrief() {
        m_state.store(kFree, std::memory_order_release);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (m_sleepers.load(std::memory_order_relaxed)) [[unlikely]]
            Wake();
    }
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    static constexpr uint32_t kFree = 0, kLocked = 1;
    static uintptr_t Self() {
        static thread_local char tag;
        return reinterpret_cast<uintptr_t>(&tag);
    }
    bool TryTake() {
        uint32_t expected = kFree;
        return m_state.load(std::memory_order_relaxed) == kFree &&
               m_state.compare_exchange_strong(expected, kLocked, std::memory_order_acquire,
                                               std::memory_order_relaxed);
    }
    void Wait();
    void Wake();

    std::atomic<uint32_t> m_state{kFree};
    std::atomic<uint32_t> m_sleepers{0};
    std::atomic<uintptr_t> m_owner{0};
    uint32_t m_uiDepth = 0;
};

using CriticalSectionLock = std::lock_guard<CriticalSection>;

} // namespace zyl
