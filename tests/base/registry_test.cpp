/*
 * Covers the numbered, process-wide allocators and the functions in front of them: lookup by
 * number, allocation that throws instead of giving null, the container adapter, and Mem_Free,
 * which finds the owner from the address alone. Number 2 is the default; it passes requests of up
 * to 256 bytes to number 0 and larger ones to number 1, so its blocks are recorded under those
 * two. The registry lasts as long as the process, so tests share its allocators. Fatal exits are
 * checked in child processes.
 */
#include "base/memory/allocator.h"

#include "base/errormanager.h"
#include "base/exceptions.h"
#include "base/memory/address32.h"
#include "base/memory/pagemanager.h"
#include "base/memory/pagemanagernative.h"
#include "null_allocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Registry, NumbersThreeAndFiveAreNothing) {
    EXPECT_EQ(Mem_CreateAllocator(3), nullptr);
    EXPECT_EQ(Mem_CreateAllocator(5), nullptr);
    EXPECT_EQ(Mem_GetAllocator(-1), nullptr);
}

TEST(Registry, DefaultAllocatorComesWithItsMembersOnce) {
    Allocator *hybrid = Mem_GetDefaultAllocator();
    ASSERT_NE(hybrid, nullptr);
    EXPECT_EQ(Mem_GetAllocator(2), hybrid);
    // Creating a number that already exists returns the same allocator instead of a second one.
    EXPECT_EQ(Mem_CreateAllocator(2), hybrid);
    Allocator *pool = Mem_GetAllocator(0), *packed = Mem_GetAllocator(1);
    EXPECT_EQ(pool->GetMaxAllocSize(), 256u);
    EXPECT_EQ(packed->GetMaxAllocSize(), 0xFFFFFFFFu);
    EXPECT_EQ(Mem_GetSystemAllocator(), Mem_GetAllocator(4));
    ErrorManager *errors = ErrorManager::GetInstance();
    EXPECT_STREQ(errors->GetChannelName(Mem_GetLogChannel()), "Memory");
    EXPECT_EQ(errors->GetChannelParent(Mem_GetLogChannel()), ErrorManager::kBaseChannel);
    EXPECT_STREQ(errors->GetChannelName(pool->GetLogChannel()), "PoolAllocator-");
    EXPECT_STREQ(errors->GetChannelName(packed->GetLogChannel()), "BigAlloc");
    EXPECT_EQ(errors->GetChannelParent(packed->GetLogChannel()), Mem_GetLogChannel());
    // The default allocator has no channel of its own and logs on the parent channel "Memory".
    EXPECT_EQ(hybrid->GetLogChannel(), Mem_GetLogChannel());
}

TEST(Registry, EngineBlocksLieInTheLowArena) {
    uint8_t *low, *high;
    PageManagerNative::GetInstance()->GetAddressRange(&low, &high);
    for (int number : {0, 1, 2}) {
        for (uint32_t size : {1u, 200u, 256u, 5000u, 300000u}) {
            Allocator *a = Mem_GetAllocator(number);
            // The pool takes at most 256 bytes, so 5000 and 300000 are tried only on numbers 1 and
            // 2.
            if (size > a->GetMaxAllocSize()) continue;
            auto *p = static_cast<uint8_t *>(Allocator::Allocate(a, size));
            EXPECT_GE(p, low);
            EXPECT_LE(p + size, high);
            EXPECT_LT(reinterpret_cast<uintptr_t>(p), 0x80000000u);
            Allocator *owner = number == 2 ? Mem_GetAllocator(size <= 256 ? 0 : 1) : a;
            EXPECT_EQ(Mem_GetOwnerAllocator(p), owner);
            Mem_Free(p);
        }
    }
}

TEST(FrontEnd, FailureThrowsMemoryException) {
    try {
        // The request is close to 4 GiB, more than the whole arena below 2^31 could hold.
        Allocator::Allocate(Mem_GetDefaultAllocator(), 0xFFFFFFFFu);
        FAIL() << "no exception";
    } catch (const zyl::MemoryException &e) {
        EXPECT_STREQ(e.GetMessage(), "There is not enough memory!");
    }
    void *p = Allocator::Allocate(Mem_GetDefaultAllocator(), 10);
    EXPECT_THROW(Allocator::Reallocate(Mem_GetDefaultAllocator(), p, 0xFFFFFFFFu), zyl::MemoryException);
    // A failed Reallocate leaves the old block allocated, so p is still valid and has to be freed
    // here.
    Mem_Free(p);
    Mem_Free(nullptr);
}

TEST(FrontEnd, ContainersAllocateFromTheDefaultAllocator) {
    std::vector<int, MemAllocator<int>> numbers;
    for (int i = 0; i < 1000; ++i) numbers.push_back(i);
    EXPECT_TRUE(Mem_FitsWord(numbers.data()));
    // A thousand ints take at least 4000 bytes, too much for the pool, while a list node below is
    // small enough for it.
    EXPECT_EQ(Mem_GetOwnerAllocator(numbers.data()), Mem_GetAllocator(1));
    std::list<std::string, MemAllocator<std::string>> names{"a", "b"};
    EXPECT_EQ(Mem_GetOwnerAllocator(&names.front()), Mem_GetAllocator(0));
    MemAllocator<uint64_t> adapter;
    // 2^30 elements of 8 bytes are 2^33 bytes, which would wrap to 0 in 32 bits. The adapter must
    // throw rather than allocate the wrapped size.
    EXPECT_THROW(adapter.allocate(size_t(1) << 30), zyl::MemoryException);
}

// Gives null for every request, so the copy helper's failure paths show.
class Failing final : public NullAllocator {
public:
    using NullAllocator::Free;
    // Counts releases, so the test can show that a failed copy leaves the old block alone.
    void Free(void *) override { ++frees; }
    int frees = 0;
};

TEST(ReallocByCopy, FailureGivesNullWhenGrowingAndTheBlockWhenShrinking) {
    Failing failing;
    char block[64];
    EXPECT_EQ(Mem_ReallocByCopy(&failing, block, 32, 64), nullptr);
    // When shrinking, the old block is already large enough, so it can stand in for the copy that
    // could not be made.
    EXPECT_EQ(Mem_ReallocByCopy(&failing, block, 64, 32), block);
    EXPECT_EQ(failing.frees, 0);
    auto *p = static_cast<char *>(Allocator::Allocate(Mem_GetAllocator(1), 100));
    std::strcpy(p, "kept");
    // On success the helper has released p, so only q is freed afterwards.
    auto *q = static_cast<char *>(Mem_ReallocByCopy(Mem_GetAllocator(1), p, 100, 3000));
    EXPECT_STREQ(q, "kept");
    Mem_Free(q);
}

TEST(OwnerLookupDeathTest, AddressesNoAllocatorOwnsAreFatal) {
    // Static data, the stack and a very low address all lie outside the pages the allocators own.
    static int outside;
    int local;
    struct Case {
        const void *address;
    } cases[] = {{&outside}, {&local}, {reinterpret_cast<void *>(0x1000)}};
    for (const Case &c : cases)
        EXPECT_EXIT(Mem_Free(const_cast<void *>(c.address)), testing::ExitedWithCode(255),
                    "Unable to find an allocator owner for allocation at address: 0x[0-9A-F]{8}");
    uint8_t *low, *high;
    PageManagerNative::GetInstance()->GetAddressRange(&low, &high);
    // This address is inside the arena, 16 MiB above its start, and relies on no allocator having
    // taken that page.
    EXPECT_EXIT(Mem_Free(low + 4096 * 4096), testing::ExitedWithCode(255), "Unable to find an allocator owner");
}

// A C heap block no pointer leads to: a leak check at exit would report it and
// end with its own code (or, with a thread faulting meanwhile, never end).
std::atomic<uintptr_t> g_hiddenBlock{0};

[[noreturn]] void FreeUnknownOnAThreadWhileAnotherAllocates() {
    // Storing the complement keeps the block's real address out of memory, where a leak checker's
    // scan would find it.
    g_hiddenBlock = ~reinterpret_cast<uintptr_t>(std::malloc(64));
    std::atomic<bool> started{false};
    std::thread busy([&] {
        for (;;) {
            Mem_Free(Mem_Allocate(256));
            started = true;
        }
    });
    // The loop never ends, so the thread cannot be joined. Its reference to started stays valid
    // because this function never returns.
    busy.detach();
    while (!started) std::this_thread::yield();
    std::thread([] {
        int local;
        Mem_Free(&local);
    }).join();
    // Reached only if the free came back; aborting ends without code 255 and so fails the test.
    std::abort();
}

TEST(OwnerLookupDeathTest, AFatalErrorOnAThreadEndsWithItsCodeBeforeAnyLeakCheck) {
    EXPECT_EXIT(FreeUnknownOnAThreadWhileAnotherAllocates(), testing::ExitedWithCode(255),
                "Unable to find an allocator owner");
}

} // namespace
