/*
 * Runs the AI module through its opening and closing and checks the globals it owns. The first
 * test dirties those globals before AI_InitModule, the second hangs nodes on the delayed list by
 * hand before AI_CloseModule. Both end with the module closed and the list pointer null.
 */
#include "ai/ai_module.h"

#include "ai/AIsave.h"
#include "ai/ai.h"

#include "base/memory/allocator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(AIModule, shouldStartWithAnEmptyDelayedListAndAZeroedStateBlock) {
    // Nonzero values go in first, so the zeros checked below must come from AI_InitModule and not
    // from static initialization.
    AI_gi_FunctionStackLevel = 9;
    std::memset(&AI_gst_SaveBlock, 0xAB, sizeof AI_gst_SaveBlock);
    AI_gul_FactoryPoolCount = 3;
    static int s_actor;
    AI_gpst_MainActors[1] = reinterpret_cast<OBJ_tdst_GameObject *>(&s_actor);
    AI_InitModule();
    EXPECT_EQ(AI_gpst_MainActors[1], nullptr);
    ASSERT_NE(AI_gpst_DelayedMessages, nullptr);
    AI_tdst_DelayedNode *sentinel = AI_gpst_DelayedMessages->pst_Head;
    ASSERT_NE(sentinel, nullptr);
    // An empty circular list: the sentinel is its own neighbour on both sides.
    EXPECT_EQ(sentinel->pst_Next, sentinel);
    EXPECT_EQ(sentinel->pst_Prev, sentinel);
    EXPECT_EQ(AI_gpst_DelayedMessages->ul_Count, 0u);
    EXPECT_EQ(AI_gi_FunctionStackLevel, 0);
    EXPECT_EQ(AI_gul_FactoryPoolCount, 0u);
    const auto *block = reinterpret_cast<const uint8_t *>(&AI_gst_SaveBlock);
    for (size_t i = 0; i < sizeof AI_gst_SaveBlock; ++i) ASSERT_EQ(block[i], 0) << i;
    AI_CloseModule();
    EXPECT_EQ(AI_gpst_DelayedMessages, nullptr);
}

// Closing frees every pending node with the list (the leak checker of the
// sanitizer build sees any node left behind).
TEST(AIModule, shouldFreeEveryPendingDelayedMessageOnClose) {
    AI_InitModule();
    AI_tdst_DelayedList *list = AI_gpst_DelayedMessages;
    AI_tdst_DelayedNode *sentinel = list->pst_Head;
    for (int i = 0; i < 3; ++i) {
        auto *node = static_cast<AI_tdst_DelayedNode *>(
            Allocator::Allocate(Mem_GetDefaultAllocator(), sizeof(AI_tdst_DelayedNode)));
        // Appends at the tail, just before the sentinel. The sentinel's pst_Prev changes last,
        // because the steps before it still read the old tail.
        node->pst_Prev = sentinel->pst_Prev;
        node->pst_Next = sentinel;
        sentinel->pst_Prev->pst_Next = node;
        sentinel->pst_Prev = node;
        ++list->ul_Count;
    }
    AI_CloseModule();
    EXPECT_EQ(AI_gpst_DelayedMessages, nullptr);
    AI_CloseModule(); // a second close finds nothing to free
}

} // namespace
