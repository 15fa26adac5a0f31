// The messages a game object holds for its script: the message record the
// script engine reads and writes (ai/AImsg.cpp) and the object's list of slots.
// The engine allocates and frees the list with the object.
#pragma once

#include <cstdint>

#include "base/memory/address32.h"

// A script message (type 41): 52 bytes, 13 words in variable files.
struct AI_tdst_Message {
    Ref32 st_Sender; // the current object fills a sender of 0 at sending
    Ref32 st_Second;
    float af_Vector1[3];
    float af_Vector2[3];
    float f_Float1;
    float f_Float2;
    int32_t i_Int1;
    int32_t i_Int2;
    int32_t i_Id;
};
static_assert(sizeof(AI_tdst_Message) == 52);
constexpr uint32_t AI_C_MessageSlots = 5;

struct OBJ_tdst_MessageList {
    AI_tdst_Message ast_Messages[AI_C_MessageSlots]; // slots at and past the count hold stale data
    uint32_t ul_Count;
};
