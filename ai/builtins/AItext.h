// Text references (script type 44): the key of a text bank and a string
// index in it, turned into a string only when shown or compared. The
// interpreter, the front end and compiled scripts read them through these
// functions; the string built-ins 13501-13507 and 13600-13602 are in the
// function table.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"

struct AI_tdst_TextRef {
    uint32_t ul_Key; // 0xFFFFFFFF: no text
    uint32_t ul_Index;
};
static_assert(sizeof(AI_tdst_TextRef) == 8);
constexpr uint32_t AI_C_NoText = 0xFFFFFFFFu;

// "" for key -1; null when the bank is not loaded, has no strings or the
// index is not below its count.
const char *AI_GetTextString(const AI_tdst_TextRef *reference);
// The texts from the index to the bank's end; 0 when there are none.
uint32_t AI_GetTextRemaining(const AI_tdst_TextRef *reference);
// {key, index} when a bank of the key is loaded, else {-1, 0}.
void AI_MakeTextReference(uint32_t key, uint32_t index, AI_tdst_TextRef *out);
uint32_t AI_StringLength(const char *string);

AI_tdst_Node *AI_EvalFunc_TXTGetString(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TXTRemaining(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TXTIsNone(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TXTLanguageSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TXTMake(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TXTLanguageGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TXTLanguageCount(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_STRCompare(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_STRLength(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_STRCharAt(AI_tdst_Node *node);
