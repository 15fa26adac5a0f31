/*
 * Checks which addresses can be kept in a 32-bit word and come back unchanged. Memory from the
 * default allocator, the program's own data and code, and null must fit; stack and C heap
 * addresses must not. Converting a refused address ends the process, so those calls run in a child
 * process through EXPECT_EXIT.
 */
#include "base/memory/address32.h"

#include "base/memory/allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

int g_static = 5;

TEST(Address32, EngineMemoryAndTheExecutableFit) {
    void *block = Allocator::Allocate(Mem_GetDefaultAllocator(), 40);
    const char *literal = "literal";
    for (const void *p : {static_cast<const void *>(block), static_cast<const void *>(&g_static), static_cast<const void *>(literal),
                          reinterpret_cast<const void *>(&Mem_PtrToWordChecked), static_cast<const void *>(nullptr)}) {
        EXPECT_TRUE(Mem_FitsWord(p)) << p;
        EXPECT_EQ(Mem_WordToPtr(Mem_PtrToWord(p)), p);
    }
    EXPECT_EQ(Mem_WordTo<int>(Mem_PtrToWord(&g_static)), &g_static);
    Mem_Free(block);
}

TEST(Address32DeathTest, StackAddressIsRefused) {
    int local = 0;
    EXPECT_FALSE(Mem_FitsWord(&local));
    // The exit code must be 255, so dying from a signal would fail the test.
    EXPECT_EXIT(Mem_PtrToWord(&local), testing::ExitedWithCode(255), "cannot be kept in a 32-bit word");
}

TEST(Address32DeathTest, CHeapAddressIsRefused) {
    void *heap = std::malloc(16);
    std::memset(heap, 0, 16);
    EXPECT_FALSE(Mem_FitsWord(heap));
    EXPECT_EXIT(Mem_PtrToWord(heap), testing::ExitedWithCode(255), "cannot be kept in a 32-bit word");
    std::free(heap);
}

} // namespace
