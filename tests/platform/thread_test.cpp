/*
 * Checks the platform layer's threads, recursive lock and semaphore with real concurrent threads.
 * A worker gets its shared state through the void pointer and answers through its return value,
 * which Join hands to the test. The shared objects live on the test's stack, so the workers must
 * be joined before the test returns.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

struct Shared {
    plat::CriticalSection lock;
    int counter = 0;
};

unsigned AddMany(void *argument) {
    Shared *shared = static_cast<Shared *>(argument);
    // Two workers run 10000 rounds each on a plain int, so an update lost to a weak lock would
    // leave the total below 20000.
    for (int i = 0; i < 10000; ++i) {
        shared->lock.Enter();
        shared->lock.Enter(); // the holder may enter again
        ++shared->counter;
        shared->lock.Leave();
        shared->lock.Leave();
    }
    return 7;
}

TEST(Threads, shouldRunAndJoinWithTheResultUnderARecursiveLock) {
    Shared shared;
    plat::Thread a, b;
    ASSERT_TRUE(a.Start(AddMany, &shared));
    ASSERT_TRUE(b.Start(AddMany, &shared));
    // Refused while the first run is still unjoined; an accepted start would also push the counter
    // past 20000.
    EXPECT_FALSE(a.Start(AddMany, &shared)) << "one thread per object at a time";
    EXPECT_EQ(a.Join(), 7u);
    EXPECT_EQ(b.Join(), 7u);
    EXPECT_EQ(shared.counter, 20000);
    EXPECT_EQ(plat::Thread().Join(), 0u);
}

unsigned TryFromOtherThread(void *argument) {
    plat::CriticalSection *lock = static_cast<plat::CriticalSection *>(argument);
    if (!lock->TryEnter()) return 0;
    lock->Leave();
    return 1;
}

TEST(Threads, shouldRefuseTryEnterFromAnotherThreadWhileHeld) {
    plat::CriticalSection lock;
    lock.Enter();
    plat::Thread other;
    other.Start(TryFromOtherThread, &lock);
    EXPECT_EQ(other.Join(), 0u);
    lock.Leave();
    // The joined object takes a second run, and with the lock now free the worker returns 1.
    other.Start(TryFromOtherThread, &lock);
    EXPECT_EQ(other.Join(), 1u);
}

} // namespace

// The world loader's hand-off relies on the maximum: a release past it fails,
// so an extra release never lets two waits through.
TEST(Threads, semaphoreRefusesReleasesPastItsMaximumAndWakesOneWaiterPerCount) {
    plat::Semaphore semaphore(0, 1);
    EXPECT_TRUE(semaphore.Release());
    EXPECT_FALSE(semaphore.Release()) << "count already at the maximum";
    semaphore.Wait();
    std::atomic<int> passed{0};
    std::thread waiter([&] {
        semaphore.Wait();
        ++passed;
        semaphore.Wait();
        ++passed;
    });
    EXPECT_TRUE(semaphore.Release());
    while (passed.load() < 1) std::this_thread::yield();
    // Gives the waiter time to slip through its second wait before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(passed.load(), 1) << "one count lets one wait through";
    EXPECT_TRUE(semaphore.Release());
    waiter.join();
    EXPECT_EQ(passed.load(), 2);
}
