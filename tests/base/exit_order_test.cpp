// A static object built before any allocator is destroyed after them at exit;
// giving its engine memory back then must be quiet. The process would end with
// a fatal report (a failing exit code) otherwise.
#include "base/memory/allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

std::vector<int, MemAllocator<int>> *g_late = nullptr;

void FreeAfterTheAllocators() { delete g_late; }

const bool g_registered = [] { return std::atexit(FreeAfterTheAllocators) == 0; }();

TEST(ExitOrder, BlocksFreedAfterTheAllocatorsAreIgnored) {
    ASSERT_TRUE(g_registered);
    g_late = new std::vector<int, MemAllocator<int>>(1000, 7);
    EXPECT_EQ(Mem_GetOwnerAllocator(g_late->data()), Mem_GetAllocator(1));
}

} // namespace
