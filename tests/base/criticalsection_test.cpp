#include "base/criticalsection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(CriticalSection, HolderMayEnterAgain) {
    zyl::CriticalSection lock;
    lock.Enter();
    lock.Enter();
    lock.Leave();
    std::atomic<bool> otherGotIt{false};
    std::thread other([&] {
        zyl::CriticalSectionLock hold(lock);
        otherGotIt = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(otherGotIt);
    lock.Leave();
    other.join();
    EXPECT_TRUE(otherGotIt);
}

TEST(CriticalSection, ThreadsTakeTurns) {
    zyl::CriticalSection lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50000; ++i) {
                zyl::CriticalSectionLock hold(lock);
                zyl::CriticalSectionLock again(lock);
                ++counter;
            }
        });
    for (auto &t : threads) t.join();
    EXPECT_EQ(counter, 200000);
}

// A brief entry shuts everyone out, its own thread included, until it is
// left or claimed; once claimed the holder may enter again.
TEST(CriticalSection, BriefEntryExcludesUntilLeftOrClaimed) {
    zyl::CriticalSection lock;
    ASSERT_TRUE(lock.TryEnterBrief());
    EXPECT_FALSE(lock.TryEnterBrief());
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = lock.TryEnterBrief(); }).join();
    EXPECT_FALSE(otherGotIt);
    lock.LeaveBrief();
    ASSERT_TRUE(lock.TryEnterBrief());
    lock.Claim();
    lock.Enter();
    lock.Leave();
    EXPECT_FALSE(lock.TryEnterBrief());
    lock.Leave();
    EXPECT_TRUE(lock.TryEnterBrief());
    lock.LeaveBrief();
}

// Waiters kept out long enough to go to sleep stay out until the holder has
// left every level it entered, then each gets the lock in turn.
TEST(CriticalSection, SleepingWaitersWaitForTheOutermostLeave) {
    zyl::CriticalSection lock;
    long counter = 0;
    lock.Enter();
    lock.Enter();
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                zyl::CriticalSectionLock hold(lock);
                ++counter;
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    lock.Leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(counter, 0);
    lock.Leave();
    for (auto &t : threads) t.join();
    EXPECT_EQ(counter, 3000);
}

} // namespace
