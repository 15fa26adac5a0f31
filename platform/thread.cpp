/*
 * Wraps standard threads and a bounded counter, and adjusts Linux thread priority. The worker
 * writes m_result and Join reads it after the thread has ended, so the result needs no lock.
 */
#include "platform/thread.h"
#include "platform/crash.h"

#include <cerrno>
#include <chrono>

#include <sys/resource.h>
#include <unistd.h>

namespace plat {

Thread::~Thread() { Join(); }

bool Thread::Start(Function function, void *argument) {
    // A finished thread stays joinable, so a restart is refused until Join is called.
    if (m_thread.joinable()) return false;
    m_result = 0;
    m_thread = std::thread([this, function, argument] {
        CrashThreadStack faultStack;
        m_result = function(argument);
    });
    return true;
}

unsigned Thread::Join() {
    if (m_thread.joinable()) m_thread.join();
    return m_result;
}

bool Semaphore::Release() {
    {
        std::lock_guard lock(m_mutex);
        if (m_count >= m_max) return false;
        ++m_count;
    }
    // Notifying after unlocking lets the woken waiter take the mutex at once.
    m_ready.notify_one();
    return true;
}

void Semaphore::Wait() {
    std::unique_lock lock(m_mutex);
    m_ready.wait(lock, [this] { return m_count > 0; });
    --m_count;
}

void Sleep(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

bool RaiseThreadPriority() {
    // Linux keeps a nice value per thread; a lower one needs a privilege or a nice limit.
    const id_t thread = id_t(gettid());
    // getpriority can validly return -1, so only errno reveals a failure.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, thread);
    if (errno) return false;
    return setpriority(PRIO_PROCESS, thread, nice - 1) == 0;
}

} // namespace plat
