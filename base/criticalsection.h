// The base library's lock. A critical section is recursive: the thread that
// holds it may enter it again, which lets an allocator call itself (a tagged
// operation wrapping the plain one) and lets a constructor that runs under the
// singleton lock ask for other singletons. It satisfies BasicLockable, so
// std::lock_guard<zyl::CriticalSection> holds it for a scope.
#pragma once

#include <mutex>

namespace zyl {

class CriticalSection {
public:
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex m_mutex;
};

using CriticalSectionLock = std::lock_guard<CriticalSection>;

} // namespace zyl
