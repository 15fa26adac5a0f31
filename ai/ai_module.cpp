/*
 * Sets up the script engine's shared state and tears it down again, the delayed list being made
 * last at the start and freed after the functions and key map at the close.
 */
#include "ai/ai_module.h"

#include "ai/AIinterp.h"
#include "ai/AIsave.h"
#include "ai/ai.h"
#include "base/memory/allocator.h"

#include <cstring>

AI_tdst_SaveBlock AI_gst_SaveBlock;
AI_tdst_DelayedList *AI_gpst_DelayedMessages = nullptr;

void AI_InitModule() {
    AI_InitNodeTables();
    AI_gi_FunctionStackLevel = 0;
    AI_gpst_MainActors[0] = AI_gpst_MainActors[1] = nullptr;
    std::memset(&AI_gst_SaveBlock, 0, sizeof AI_gst_SaveBlock);
    AI_gul_FactoryPoolCount = 0;

    AI_OpenDelayedMessages();
}

// Overwrites the list pointer without looking at it, so a list still open must be closed first.
void AI_OpenDelayedMessages() {
    Allocator *allocator = Mem_GetDefaultAllocator();
    auto *list = static_cast<AI_tdst_DelayedList *>(Allocator::Allocate(allocator, sizeof(AI_tdst_DelayedList)));
    auto *sentinel = static_cast<AI_tdst_DelayedNode *>(Allocator::Allocate(allocator, sizeof(AI_tdst_DelayedNode)));
    std::memset(sentinel, 0, sizeof *sentinel);
    // Linked to itself, the sentinel ends the close's walk at once when no message waits, with no
    // null test.
    sentinel->pst_Next = sentinel;
    sentinel->pst_Prev = sentinel;
    *list = {0, sentinel, 0};
    AI_gpst_DelayedMessages = list;
}

void AI_CloseModule() {
    AI_FreeLoadedFunctions();
    AI_Factory_ClearKeyMap(1);
    AI_CloseDelayedMessages();
    // The every-n-frames built-ins take their phase from the frame counter: a
    // game started again in this process counts from 0 as the first did.
    AI_guc_FrameCounter = 0;
}

void AI_CloseDelayedMessages() {
    AI_tdst_DelayedList *list = AI_gpst_DelayedMessages;
    if (!list) return;
    AI_tdst_DelayedNode *sentinel = list->pst_Head;
    for (AI_tdst_DelayedNode *node = sentinel->pst_Next; node != sentinel;) {
        // Read before the free, which takes the node's links with it.
        AI_tdst_DelayedNode *next = node->pst_Next;
        Mem_Free(node);
        node = next;
    }
    Mem_Free(sentinel);
    Mem_Free(list);
    // A second close then returns at the top.
    AI_gpst_DelayedMessages = nullptr;
}
