/*
 * Tests that zyl::Singleton builds its instance once under concurrent first use, can be asked
 * again after a constructor throws, and answers null with a fatal message once the instance is
 * destroyed. Each test has its own class, so no instance carries over between them.
 */
#include "base/singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_built{0};

struct Counted {
    static constexpr const char *kClassName = "Counted";
    static constexpr bool kOnHeap = false;
    Counted() {
        ++g_built;
        // Holds construction open long enough for the other threads to arrive while it is still
        // running.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

TEST(Singleton, ThreadsAskingAtOnceShareOneInstanceBuiltOnce) {
    std::vector<std::thread> threads;
    // Sized up front, so each thread writes its own element and nothing is reallocated.
    std::vector<Counted *> seen(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = zyl::Singleton<Counted>::GetInstance(); });
    for (auto &t : threads) t.join();
    EXPECT_EQ(g_built.load(), 1);
    for (Counted *p : seen) EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(zyl::Singleton<Counted>::Peek(), seen[0]);
}

int g_failures = 1;

struct FailsOnce {
    static constexpr const char *kClassName = "FailsOnce";
    static constexpr bool kOnHeap = true;
    int value = 42;
    FailsOnce() {
        // The count starts at 1: the first construction throws and leaves 0, so the second
        // succeeds.
        if (g_failures-- > 0) throw std::runtime_error("not yet");
    }
};

TEST(Singleton, ConstructorThatThrowsLeavesItRetryable) {
    EXPECT_THROW(zyl::Singleton<FailsOnce>::GetInstance(), std::runtime_error);
    EXPECT_EQ(zyl::Singleton<FailsOnce>::Peek(), nullptr);
    FailsOnce *p = zyl::Singleton<FailsOnce>::GetInstance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->value, 42);
}

struct Probed {
    static constexpr const char *kClassName = "Probed";
    static constexpr bool kOnHeap = false;
};

// Registered before the singleton exists, so it runs after its destruction.
void AskAfterDestruction() { std::_Exit(zyl::Singleton<Probed>::GetInstance() == nullptr ? 7 : 8); }

// Exit handlers and static destructors run in reverse order, so the handler finds the singleton
// gone. Code 7 reports null, 8 an instance.
TEST(SingletonDeathTest, UseAfterDestructionShowsFatalBoxAndGivesNull) {
    EXPECT_EXIT(
        {
            zyl::InstanceManager::GetInstance();
            std::atexit(AskAfterDestruction);
            zyl::Singleton<Probed>::GetInstance();
            std::exit(0);
        },
        testing::ExitedWithCode(7),
        "FATAL SINGLETON ERROR: The program is trying to get the singleton instance for class Probed but the "
        "instance is NULL. Probably that you are trying to access it after it has been deinitialized!!!");
}

} // namespace
