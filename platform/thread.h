// Threads and critical sections. A critical section may be entered again by
// the thread that holds it (each Enter needs its Leave), as callers written
// for Windows critical sections expect. A Thread runs one function with one
// argument; Join waits for it and gives its result.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace plat {

class CriticalSection {
public:
    void Enter() { m_mutex.lock(); }
    bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

class Thread {
public:
    using Function = unsigned (*)(void *argument);

    ~Thread();
    // False when a thread is already running in this object.
    bool Start(Function function, void *argument);
    // Waits for the thread to end and answers its result (0 when none ran).
    unsigned Join();
    bool IsStarted() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
    unsigned m_result = 0;
};

// A counting semaphore with a maximum, as Windows semaphores are: a release
// that would pass the maximum fails and changes nothing.
class Semaphore {
public:
    Semaphore(int initial, int maximum) : m_count(initial), m_max(maximum) {}
    bool Release();
    // Waits without time-out for a count, then takes it.
    void Wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    int m_count;
    int m_max;
};

void Sleep(unsigned milliseconds);

// Raises the calling thread one step above normal; false when the system refuses.
bool RaiseThreadPriority();

} // namespace plat
