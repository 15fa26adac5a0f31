// The interpreter's process-wide state and its stack operations.
//
// The context globals tell every handler and built-in which instance and
// object run (current) and which ones the next variable or built-in access
// aims at (called). Values move through the value stack: fixed cells large
// enough for every type, and a parallel array of {type row, address} entries;
// the parameter stack is a second typed stack that keywords use to pass call
// arguments; the local stack holds the locals of every running function, one
// frame after the other. Every capacity is checked: running past one ends the
// program with a report naming the stack. Compiled scripts read and write
// these globals directly. Main thread only.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"
#include "ai/AItables.h"
#include "engine/OBJects/OBJstruct.h"


// Fixed type rows (the operators test them by number).
constexpr int16_t AI_C_Row_Bool = 0;
constexpr int16_t AI_C_Row_Int = 1;
constexpr int16_t AI_C_Row_Float = 2;
constexpr int16_t AI_C_Row_Vector = 3;
constexpr int16_t AI_C_Row_String = 4;
constexpr int16_t AI_C_Row_Function = 5;
constexpr int16_t AI_C_Row_Object = 6;
constexpr int16_t AI_C_Row_Message = 7;
constexpr int16_t AI_C_Row_TextRef = 10;

// Value stack: cells large enough for the largest type (a 52-byte message).
constexpr uint32_t AI_C_StackCellSize = 64;
constexpr uint32_t AI_C_StackEntries = 4096;
constexpr uint32_t AI_C_LocalStackSize = 10024;
constexpr uint32_t AI_C_ParamStackBytes = 1024;
constexpr uint32_t AI_C_ParamStackEntries = 1024;
constexpr uint32_t AI_C_CallContexts = 4096;
constexpr uint32_t AI_C_FunctionStackSlots = 4096;
// The first frame of a script-defined call, the gap between frames and the
// reserve before the end of the local stack.
constexpr uint32_t AI_C_FirstCallFrame = 7168;
constexpr uint32_t AI_C_CallFrameGap = 128;
constexpr uint32_t AI_C_CallFrameReserve = 200;

struct alignas(16) AI_tdst_StackCell {
    uint8_t ac_Bytes[AI_C_StackCellSize];
};

struct AI_tdst_ParamStack {
    alignas(16) uint8_t ac_Values[AI_C_ParamStackBytes];
    AI_tdst_StackEntry ast_Entries[AI_C_ParamStackEntries];
};

struct AI_tdst_CallContext {
    AI_tdst_Function *pst_CurrentFunction;
    AI_tdst_Instance *pst_CurrentInstance;
    AI_tdst_Instance *pst_CalledInstance;
    AI_tdst_Node **ppst_CurrentTrack;
    OBJ_tdst_GameObject *pst_CurrentGameObject;
    OBJ_tdst_GameObject *pst_CalledGameObject;
};

// Context.
extern AI_tdst_Instance *AI_gpst_CurrentInstance;
extern AI_tdst_Instance *AI_gpst_CalledInstance;
extern OBJ_tdst_GameObject *AI_gpst_CurrentGameObject;
extern OBJ_tdst_GameObject *AI_gpst_CalledGameObject;
extern AI_tdst_Function *AI_gpst_CurrentFunction;
extern AI_tdst_Node **AI_gpul_CurrentTrack;
extern int32_t AI_gi_CurrentTrackIndex;

// Value stack.
extern AI_tdst_StackCell AI_gast_StackCells[AI_C_StackEntries];
extern AI_tdst_StackEntry AI_gast_StackTypes[AI_C_StackEntries];
extern uint32_t AI_gul_StackOffset; // bytes: the next free cell
extern int32_t AI_gi_StackLevel;    // entries

// Parameter stack (the push stack of the keywords).
extern AI_tdst_ParamStack AI_gst_ParamStack;
extern uint32_t AI_gul_PushOffset;
extern int32_t AI_gi_PushLevel;

// Local stack: the current frame's base, and how many bytes of it a called
// function touched (the frame extent, also known as AI_gi_LocalFrameExtent).
alignas(16) extern uint8_t AI_gac_LocalStack[AI_C_LocalStackSize];
extern uint32_t AI_gul_SizeLocalStack;
extern uint32_t AI_gul_SizeLocalFrame;

// Calls of script-defined functions.
extern int32_t AI_gi_FunctionStackLevel;
extern AI_tdst_DynAIFunction *AI_gapst_FunctionStack[AI_C_FunctionStackSlots];
extern AI_tdst_CallContext AI_gast_CallContexts[AI_C_CallContexts];
extern int32_t AI_gi_CallContextLevel;
// The called-function records that category-27 nodes index, and their count.
extern AI_tdst_DynAIFunction *AI_gpast_DynAIFunctionTT;
extern int32_t AI_gi_DynAIFunctionCount;

extern int32_t AI_gi_ExecuteDepth;
extern uint8_t AI_guc_FrameCounter;
// On: functions with a native function run it instead of their nodes.
extern uint32_t AI_gul_UseCompiledFunctions;

void AI_ResetGlobals();


// Stops the program with the fatal report of a stack that ran out.
[[noreturn]] void AI_StackFull(const char *stack);

// The value-stack counters as a running loop keeps them in registers:
// loaded from the globals, and stored back before anything outside the loop
// may read them. The global operations below work through a loaded copy.
struct AI_tdst_StackRegs {
    uint32_t ul_Offset; // bytes: the next free cell
    int32_t i_Level;    // entries

    static AI_tdst_StackRegs Load() { return {AI_gul_StackOffset, AI_gi_StackLevel}; }
    void Store() const {
        AI_gul_StackOffset = ul_Offset;
        AI_gi_StackLevel = i_Level;
    }
    uint8_t *Cell(int depth) const {
        return reinterpret_cast<uint8_t *>(AI_gast_StackCells) + ul_Offset - depth * AI_C_StackCellSize;
    }
    AI_tdst_StackEntry &Entry(int depth) const { return AI_gast_StackTypes[i_Level - depth]; }
    bool Holds(int n) const { return i_Level >= n && ul_Offset >= uint32_t(n) * AI_C_StackCellSize; }
    // Room for n more entries in both arrays.
    bool HasRoom(int n = 1) const {
        return ul_Offset + uint32_t(n - 1) * AI_C_StackCellSize <= (AI_C_StackEntries - 1) * AI_C_StackCellSize &&
               uint32_t(i_Level + n - 1) < AI_C_StackEntries;
    }
    void Drop(int n) {
        ul_Offset -= n * AI_C_StackCellSize;
        i_Level -= n;
    }
    // The next free cell, checked against both arrays.
    uint8_t *Next() const {
        if (!HasRoom()) {
            Store();
            AI_StackFull("value stack");
        }
        return Cell(0);
    }
    void Record(int16_t row, void *address) {
        AI_gast_StackTypes[i_Level] = {row, address};
        ul_Offset += AI_C_StackCellSize;
        i_Level += 1;
    }
    // Pushes a bool, integer or float word.
    void PushWord(const void *value, int16_t row) {
        uint8_t *cell = Next();
        __builtin_memcpy(cell, value, 4);
        Record(row, cell);
    }
};

// The local at offset from the frame base, size bytes long, or null when it
// would leave the local stack.
inline uint8_t *AI_LocalSlot(int32_t offset, uint32_t size, uint32_t base) {
    uint64_t at = uint64_t(base) + uint64_t(int64_t(offset));
    if (offset < 0 || at + size > AI_C_LocalStackSize) [[unlikely]] return nullptr;
    return AI_gac_LocalStack + at;
}

// The parameter-stack counters, kept in registers the same way.
struct AI_tdst_ParamRegs {
    uint32_t ul_Offset; // bytes
    int32_t i_Level;    // entries

    static AI_tdst_ParamRegs Load() { return {AI_gul_PushOffset, AI_gi_PushLevel}; }
    void Store() const {
        AI_gul_PushOffset = ul_Offset;
        AI_gi_PushLevel = i_Level;
    }
    bool HasRoom(uint32_t size) const {
        return ul_Offset + size <= AI_C_ParamStackBytes && uint32_t(i_Level) < AI_C_ParamStackEntries;
    }
    // Copies a value of size bytes, checked by HasRoom, on top.
    void Push(int16_t row, const void *value, uint32_t size) {
        uint8_t *slot = AI_gst_ParamStack.ac_Values + ul_Offset;
        AI_CopyTyped(row, value, slot);
        Record(row, slot, size);
    }
    // Makes the value of size bytes already copied at slot the top entry.
    void Record(int16_t row, uint8_t *slot, uint32_t size) {
        AI_gst_ParamStack.ast_Entries[i_Level] = {row, slot};
        ul_Offset += size;
        i_Level += 1;
    }
    // Removes the top entry (there is one) and returns it; its value stays until the next push.
    const AI_tdst_StackEntry &Take(uint32_t size) {
        i_Level -= 1;
        ul_Offset -= size;
        return AI_gst_ParamStack.ast_Entries[i_Level];
    }
    const AI_tdst_StackEntry &Top() const { return AI_gst_ParamStack.ast_Entries[i_Level - 1]; }
};

// Value stack operations. The pushes are inline: every node pushes or takes.
inline uint8_t *AI_NextCell() { return AI_tdst_StackRegs::Load().Next(); }
inline void AI_RecordPush(int16_t row, void *address) {
    AI_tdst_StackRegs s = AI_tdst_StackRegs::Load();
    s.Record(row, address);
    s.Store();
}
inline void AI_PushValue(const void *value, int16_t typeRow) {
    uint8_t *cell = AI_NextCell();
    AI_CopyTyped(typeRow, value, cell);
    AI_RecordPush(typeRow, cell);
}
inline void AI_PushInt(int32_t value) {
    uint8_t *cell = AI_NextCell();
    __builtin_memcpy(cell, &value, 4);
    AI_RecordPush(1, cell);
}
inline void AI_PushFloat(float value) {
    uint8_t *cell = AI_NextCell();
    __builtin_memcpy(cell, &value, 4);
    AI_RecordPush(2, cell);
}
inline void AI_PushTyped(const AI_tdst_StackEntry *entry) {
    uint8_t *cell = AI_NextCell();
    AI_CopyTyped(entry->w_TypeRow, entry->p_Value, cell);
    AI_RecordPush(entry->w_TypeRow, entry->p_Value);
}
int32_t AI_TakeNumber();
float AI_StackGetFloat();
const char *AI_TakeString();
// Removes the top entry and returns it (its address stays readable until the next push).
AI_tdst_StackEntry AI_TakeEntry();
// Takes the top value and returns its raw first word.
uint32_t AI_TakeEntryWord();
// Removes count entries without reading them.
void AI_DropValues(int32_t count);
// The top entry, for handlers that work on it in place.
AI_tdst_StackEntry *AI_TopEntry();

// Parameter stack operations.
void AI_ParamPush(const AI_tdst_StackEntry *entry);
void AI_ParamTake();

// Call contexts: inline, as every call of a script-defined function takes several.
// The six context globals as a record, and set back from one.
inline AI_tdst_CallContext AI_CurrentCallContext() {
    return {AI_gpst_CurrentFunction,   AI_gpst_CurrentInstance,   AI_gpst_CalledInstance,
            AI_gpul_CurrentTrack,      AI_gpst_CurrentGameObject, AI_gpst_CalledGameObject};
}
inline void AI_SetCallContext(const AI_tdst_CallContext &c) {
    AI_gpst_CurrentFunction = c.pst_CurrentFunction;
    AI_gpst_CurrentInstance = c.pst_CurrentInstance;
    AI_gpst_CalledInstance = c.pst_CalledInstance;
    AI_gpul_CurrentTrack = c.ppst_CurrentTrack;
    AI_gpst_CurrentGameObject = c.pst_CurrentGameObject;
    AI_gpst_CalledGameObject = c.pst_CalledGameObject;
}

inline void AI_SaveCallContext() {
    if (uint32_t(AI_gi_CallContextLevel) >= AI_C_CallContexts) AI_StackFull("call context stack");
    AI_gast_CallContexts[AI_gi_CallContextLevel++] = AI_CurrentCallContext();
}

inline void AI_ReloadCallContext() { AI_SetCallContext(AI_gast_CallContexts[AI_gi_CallContextLevel - 1]); }

inline void AI_RestoreCallContext() {
    AI_ReloadCallContext();
    AI_gi_CallContextLevel -= 1;
}

// Float to integer as the engine rounds: nearest, halves to even (adding
// 1.5 x 2^52 in double precision and keeping the low 32 bits of the result).
inline int32_t AI_RoundToInt(float value) {
    double shifted = double(value) + 6755399441055744.0;
    uint64_t bits;
    __builtin_memcpy(&bits, &shifted, 8);
    return int32_t(uint32_t(bits));
}

// The frame step in seconds, as the frame clock gives it.
float AI_FrameTime();

// Empties the value and parameter stacks and puts the frame base at 0.
inline void AI_ClearStackCounters() {
    AI_gul_SizeLocalStack = 0;
    AI_gul_StackOffset = 0;
    AI_gi_StackLevel = 0;
    AI_gul_PushOffset = 0;
    AI_gi_PushLevel = 0;
}

// The script instance of an object, or null (no object, no extended record, no instance).
inline AI_tdst_Instance *AI_InstanceOf(const OBJ_tdst_GameObject *object) {
    return object && object->pst_Extended ? static_cast<AI_tdst_Instance *>(object->pst_Extended->pst_AI) : nullptr;
}

// Sets the called pair back to the current pair.
inline void AI_ResetCalledPair() {
    AI_gpst_CalledGameObject = AI_gpst_CurrentGameObject;
    AI_gpst_CalledInstance = AI_gpst_CurrentInstance;
}

