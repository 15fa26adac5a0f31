/*
 * Holds the interpreter's shared state and the basic operations on its value and parameter stacks.
 * The value stack is two parallel arrays, raw cells and typed entries, addressed by a byte offset
 * and a level that must move together. Values are taken off through TakeTop, which keeps both
 * counters in step. The inline runner works on register copies of these counters, so the globals
 * are current only once it has stored them back.
 */
#include <cstring>

#include "ai/AIerror.h"
#include "ai/AIinterp.h"
#include "ai/AItables.h"
#include "ai/builtins/AItext.h"
#include "base/log.h"
#include "base/memory/address32.h"

AI_tdst_Instance *AI_gpst_CurrentInstance = nullptr;
AI_tdst_Instance *AI_gpst_CalledInstance = nullptr;
OBJ_tdst_GameObject *AI_gpst_CurrentGameObject = nullptr;
OBJ_tdst_GameObject *AI_gpst_CalledGameObject = nullptr;
AI_tdst_Function *AI_gpst_CurrentFunction = nullptr;
AI_tdst_Node **AI_gpul_CurrentTrack = nullptr;
int32_t AI_gi_CurrentTrackIndex = 0;

AI_tdst_StackCell AI_gast_StackCells[AI_C_StackEntries];
// An entry's p_Value may point at its own cell or, for a local, at the variable itself, so that an
// assignment can write it.
AI_tdst_StackEntry AI_gast_StackTypes[AI_C_StackEntries];
uint32_t AI_gul_StackOffset = 0;
int32_t AI_gi_StackLevel = 0;

AI_tdst_ParamStack AI_gst_ParamStack;
uint32_t AI_gul_PushOffset = 0;
int32_t AI_gi_PushLevel = 0;

alignas(16) uint8_t AI_gac_LocalStack[AI_C_LocalStackSize];
uint32_t AI_gul_SizeLocalStack = 0;
// Bytes of the running frame in use, widened as locals are reached: a 12-byte vector at offset 8
// makes it at least 20.
uint32_t AI_gul_SizeLocalFrame = 0;

// Above zero means a call is running, and AI_RunInline then picks the runner that tracks the
// frame's extent.
int32_t AI_gi_FunctionStackLevel = 0;
AI_tdst_DynAIFunction *AI_gapst_FunctionStack[AI_C_FunctionStackSlots];
AI_tdst_CallContext AI_gast_CallContexts[AI_C_CallContexts];
int32_t AI_gi_CallContextLevel = 0;
AI_tdst_DynAIFunction *AI_gpast_DynAIFunctionTT = nullptr;
int32_t AI_gi_DynAIFunctionCount = 0;

int32_t AI_gi_ExecuteDepth = 0;
uint8_t AI_guc_FrameCounter = 0;
// Zero makes quick calls run a function's nodes even when it has a native version.
uint32_t AI_gul_UseCompiledFunctions = 1;

void AI_ResetGlobals() {
    AI_ClearStackCounters();
    AI_gpst_CurrentFunction = nullptr;
    AI_gpst_CurrentInstance = nullptr;
    AI_gpst_CalledInstance = nullptr;
    AI_gpst_CurrentGameObject = nullptr;
    AI_gpst_CalledGameObject = nullptr;
    AI_gi_ExecuteDepth = 0;
    AI_gi_CurrentTrackIndex = 0;
    AI_gul_SizeLocalFrame = 0;
    AI_gi_FunctionStackLevel = 0;
    AI_gi_CallContextLevel = 0;
}

void AI_StackFull(const char *stack) {
    ERR_AssertFailed(0, __FILE__, __LINE__, "", "AI Engine Error: stack is full", stack, 1);
}

// The top entry taken off; an empty stack is a script error that reads a zeroed cell.
static inline AI_tdst_StackEntry TakeTop(uint8_t **cell) {
    if (AI_gi_StackLevel <= 0 || AI_gul_StackOffset < AI_C_StackCellSize) {
        AI_ScriptError("value taken from an empty stack");
        *cell = static_cast<uint8_t *>(AI_ScratchCell());
        return {AI_C_Row_Int, *cell};
    }
    // Both counters drop before they are used as indexes: at level 3 the taken entry is number 2.
    AI_gul_StackOffset -= AI_C_StackCellSize;
    AI_gi_StackLevel -= 1;
    *cell = reinterpret_cast<uint8_t *>(AI_gast_StackCells) + AI_gul_StackOffset;
    return AI_gast_StackTypes[AI_gi_StackLevel];
}

AI_tdst_StackEntry AI_TakeEntry() {
    uint8_t *cell;
    return TakeTop(&cell);
}

AI_tdst_StackEntry *AI_TopEntry() {
    if (AI_gi_StackLevel <= 0) {
        AI_ScriptError("value read from an empty stack");
        static AI_tdst_StackEntry s_empty;
        s_empty = {AI_C_Row_Int, AI_ScratchCell()};
        return &s_empty;
    }
    return &AI_gast_StackTypes[AI_gi_StackLevel - 1];
}

// Reads the cell, not p_Value, so a local pushed by the inline runner gives the value it had when
// pushed.
uint32_t AI_TakeEntryWord() {
    uint8_t *cell;
    TakeTop(&cell);
    uint32_t word;
    std::memcpy(&word, cell, 4);
    return word;
}

void AI_DropValues(int32_t count) {
    for (int32_t i = 0; i < count; ++i) AI_TakeEntry();
}

// Only a float row is rounded; other rows give their four bytes unchanged.
int32_t AI_TakeNumber() {
    uint8_t *cell;
    AI_tdst_StackEntry entry = TakeTop(&cell);
    if (entry.w_TypeRow == AI_C_Row_Float) {
        float f;
        std::memcpy(&f, cell, 4);
        return AI_RoundToInt(f);
    }
    int32_t word;
    std::memcpy(&word, cell, 4);
    return word;
}

// Only an int row is converted, so 3 gives 3.0; other rows have their bits read as a float.
float AI_StackGetFloat() {
    uint8_t *cell;
    AI_tdst_StackEntry entry = TakeTop(&cell);
    if (entry.w_TypeRow == AI_C_Row_Int) {
        int32_t i;
        std::memcpy(&i, cell, 4);
        return float(i);
    }
    float f;
    std::memcpy(&f, cell, 4);
    return f;
}

const char *AI_TakeString() {
    uint8_t *cell;
    AI_tdst_StackEntry entry = TakeTop(&cell);
    if (entry.w_TypeRow == AI_gw_TypeRowString) {
        uint32_t word;
        // The text's address is kept as a 32-bit word, which has to be widened to a pointer.
        std::memcpy(&word, entry.p_Value, 4);
        return Mem_WordTo<const char>(word);
    }
    if (entry.w_TypeRow != AI_C_Row_TextRef) {
        AI_ScriptError("a value that is not a text taken as a text");
        return nullptr;
    }
    AI_tdst_TextRef reference;
    std::memcpy(&reference, entry.p_Value, sizeof reference);
    return AI_GetTextString(&reference);
}

void AI_ParamPush(const AI_tdst_StackEntry *entry) {
    uint32_t size = AI_TypeSize(entry->w_TypeRow);
    AI_tdst_ParamRegs p = AI_tdst_ParamRegs::Load();
    if (!p.HasRoom(size)) AI_StackFull("parameter stack");
    p.Push(entry->w_TypeRow, entry->p_Value, size);
    p.Store();
}

void AI_ParamTake() {
    if (AI_gi_PushLevel <= 0) {
        AI_ScriptError("value taken from an empty parameter stack");
        // The zero keeps the value stack one entry higher, as a successful take would.
        AI_PushInt(0);
        return;
    }
    AI_tdst_ParamRegs p = AI_tdst_ParamRegs::Load();
    AI_gi_PushLevel -= 1;
    const AI_tdst_StackEntry &entry = p.Top();
    AI_PushValue(entry.p_Value, entry.w_TypeRow);
    p.Take(AI_TypeSize(entry.w_TypeRow));
    p.Store();
}
