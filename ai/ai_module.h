// Start and close of the script engine module, and the script engine globals
// they set up: the function-stack level, the saved-game block (ai/AIsave.h)
// with the factory pool count, the frame counter (0 again at the close) and
// the list of delayed messages (a
// circular doubly linked list around a sentinel node; each node holds one
// message). The list object and its nodes come from the default allocator.
// Main thread only.
#pragma once

#include <cstdint>

constexpr uint32_t AI_MESSAGE_SIZE = 52;

struct OBJ_tdst_GameObject;

// A delayed message: its receiver, a copy of it, and the AI clock times
// (microseconds) when it is due and when it was posted.
struct AI_tdst_DelayedNode {
    AI_tdst_DelayedNode *pst_Next;
    AI_tdst_DelayedNode *pst_Prev;
    OBJ_tdst_GameObject *pst_Target;
    uint8_t auc_Message[AI_MESSAGE_SIZE];
    int64_t ll_Due;
    int64_t ll_Posted;
    uint32_t ul_Delivered; // 1 once delivered in the current timeline
};

struct AI_tdst_DelayedList {
    uint32_t ul_Spare;
    AI_tdst_DelayedNode *pst_Head; // sentinel: links to itself when the list is empty
    uint32_t ul_Count;
};

extern int32_t AI_gi_FunctionStackLevel;
extern AI_tdst_DelayedList *AI_gpst_DelayedMessages;

void AI_InitModule();
void AI_CloseModule();
// The list of delayed messages alone (the module's start and close make and free it).
void AI_OpenDelayedMessages();
void AI_CloseDelayedMessages();
