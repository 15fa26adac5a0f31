// Category handlers: constants, dispatch to the keyword, built-in and field
// tables, locals, instance variables, array elements and calls of
// script-defined functions. Every local offset and array index is checked:
// a refused access is a script error and designates a zeroed scratch cell.
#include <cstring>

#include "ai/AIerror.h"
#include "ai/AIarray.h"
#include "ai/AIcall.h"
#include "ai/AIdecode.h"
#include "ai/AIinterp.h"
#include "ai/AIkeywords.h"
#include "ai/AItables.h"
#include "base/log.h"
#include "engine/events/EVEplay.h"

AI_tdst_Node *AI_Node_Skip(AI_tdst_Node *node) { return node + 1; }

AI_tdst_Node *AI_Categ_Constant(AI_tdst_Node *node) {
    if (AI_TypeSize(node->w_Param) <= 4) {
        AI_PushValue(&node->l_Value, node->w_Param);
    } else {
        // A node holds one word: wider types get it followed by zeros.
        alignas(16) uint8_t value[AI_C_StackCellSize] = {};
        std::memcpy(value, &node->l_Value, 4);
        AI_PushValue(value, node->w_Param);
    }
    return node + 1;
}

AI_tdst_Node *AI_Categ_Keyword(AI_tdst_Node *node) { return AI_RunNode(node); }
AI_tdst_Node *AI_Categ_Function(AI_tdst_Node *node) { return AI_RunNode(node); }
AI_tdst_Node *AI_Categ_Field(AI_tdst_Node *node) {
    // Unsigned, so a negative parameter becomes a large row instead of an index before the table.
    uint16_t row = uint16_t(node->w_Param);
    return row < AI_C_NbFields ? AI_gast_FieldTable[row].pfn_Handler(node) : AI_BadNode(node);
}

AI_tdst_Node *AI_BadNode(AI_tdst_Node *) {
    AI_ScriptError("a node outside the node tables");
    return AI_Code(AI_C_Code_LeaveTrack);
}

// Inside a called function, the frame extent grows to cover end (an offset from the frame base).
static inline void TouchFrame(uint64_t end) {
    // AI_PushCallFrame places the next frame at base + extent + gap, so a local left out of the
    // extent could be overwritten by a callee. At level 0 the first call frame has a fixed base
    // and needs no extent.
    if (AI_gi_FunctionStackLevel > 0 && end > AI_gul_SizeLocalFrame) AI_gul_SizeLocalFrame = uint32_t(end);
}

// The local of the node, size bytes from its offset, inside the local stack; else the scratch cell.
static inline uint8_t *LocalAddress(const AI_tdst_Node *node, uint32_t size) {
    uint8_t *local = AI_LocalSlot(node->l_Value, size, AI_gul_SizeLocalStack);
    if (!local) [[unlikely]] {
        AI_ScriptError("local offset beyond the local stack");
        return static_cast<uint8_t *>(AI_ScratchCell());
    }
    // The extent takes the end of the local, not its start: 12 bytes at offset 8 raise it to at
    // least 20.
    TouchFrame(uint64_t(node->l_Value) + size);
    return local;
}

static inline void PushReference(int16_t row, void *address) {
    AI_tdst_StackEntry entry{row, address};
    AI_PushTyped(&entry);
}

AI_tdst_Node *AI_Categ_Local(AI_tdst_Node *node) {
    PushReference(node->w_Param, LocalAddress(node, AI_TypeSize(node->w_Param)));
    return node + 1;
}

// Takes dims indices off the stack (the last on top) and pushes the element of the array at base.
static void PushElement(const AI_tdst_Node *node, void *base, const AI_tdst_Bounds *block, int dims) {
    int32_t index[3] = {0, 0, 0};
    // The top of the stack is the last index, so the array fills from its end: with i pushed
    // before j, j lands in index[1] and i in index[0], which AI_ArrayElement checks against the
    // first dimension word.
    for (int d = dims - 1; d >= 0; --d) index[d] = int32_t(AI_TakeEntryWord());
    PushReference(node->w_Param, AI_ArrayElement(node->w_Param, base, dims, index, block));
}

void AI_PushArrayElem1D(const AI_tdst_Node *node, void *array, const AI_tdst_Bounds *block) {
    PushElement(node, array, block, 1);
}
void AI_PushArrayElem2D(const AI_tdst_Node *node, void *array, const AI_tdst_Bounds *block) {
    PushElement(node, array, block, 2);
}
void AI_PushArrayElem3D(const AI_tdst_Node *node, void *array, const AI_tdst_Bounds *block) {
    PushElement(node, array, block, 3);
}
using PushArrayElem = void (*)(const AI_tdst_Node *, void *, const AI_tdst_Bounds *);
static constexpr PushArrayElem kPushArrayElem[3] = {AI_PushArrayElem1D, AI_PushArrayElem2D, AI_PushArrayElem3D};

static AI_tdst_Node *LocalArray(AI_tdst_Node *node, int dims) {
    // Only the dimension words are checked and touched here; the element gets its own check
    // against the block once the indices are known.
    uint8_t *base = LocalAddress(node, 4 * dims);
    AI_tdst_Bounds block{AI_gac_LocalStack + AI_gul_SizeLocalStack, AI_gac_LocalStack + AI_C_LocalStackSize};
    // A refused local gave the scratch cell, which lies outside the local stack, so the block
    // becomes that cell. Its zeroed dimension words then refuse every index.
    if (base < AI_gac_LocalStack || base >= block.pc_End) block = {base, base + AI_C_StackCellSize};
    uint8_t *before = AI_gac_LocalStack + AI_gul_SizeLocalStack;
    kPushArrayElem[dims - 1](node, base, &block);
    // The pushers return nothing, so the element's address is read back from the entry just
    // pushed. The extent grows to the end of that element, not of the whole array, and a scratch
    // address does not count.
    const AI_tdst_StackEntry *top = AI_TopEntry();
    auto *element = static_cast<uint8_t *>(top->p_Value);
    if (element >= before && element < block.pc_End) TouchFrame(uint64_t(element - before) + AI_TypeSize(node->w_Param));
    return node + 1;
}

AI_tdst_Node *AI_Categ_LocalArray1D(AI_tdst_Node *node) { return LocalArray(node, 1); }
AI_tdst_Node *AI_Categ_LocalArray2D(AI_tdst_Node *node) { return LocalArray(node, 2); }
AI_tdst_Node *AI_Categ_LocalArray3D(AI_tdst_Node *node) { return LocalArray(node, 3); }

// The noted called instance's working block, checked to hold size bytes at the node's offset.
static uint8_t *InstanceAddress(const AI_tdst_Node *node, uint32_t size, AI_tdst_Bounds *block) {
    AI_tdst_Instance *instance = AI_gpst_CalledInstance;
    // Reset before the checks, so a refused access uses up the called pair too and the next node
    // does not inherit it.
    AI_ResetCalledPair();
    const AI_tdst_VarsDesc *desc = instance && instance->pst_Model ? instance->pst_Model->pst_VarsDesc : nullptr;
    if (!instance || !instance->pc_VarsBuffer || !desc) {
        AI_ScriptError("a variable of an object without AI");
    } else if (node->l_Value < 0 || uint64_t(node->l_Value) + size > desc->ul_Size) {
        AI_ScriptError("variable offset beyond the variable block");
    } else {
        *block = {instance->pc_VarsBuffer, instance->pc_VarsBuffer + desc->ul_Size};
        return instance->pc_VarsBuffer + node->l_Value;
    }
    // The block must match the address handed back, or the array handlers would check the scratch
    // cell against an instance's bounds.
    auto *scratch = static_cast<uint8_t *>(AI_ScratchCell());
    *block = {scratch, scratch + AI_C_StackCellSize};
    return scratch;
}

AI_tdst_Node *AI_Categ_InstanceVar(AI_tdst_Node *node) {
    AI_tdst_Bounds block;
    PushReference(node->w_Param, InstanceAddress(node, AI_TypeSize(node->w_Param), &block));
    return node + 1;
}

static AI_tdst_Node *InstanceArray(AI_tdst_Node *node, int dims) {
    AI_tdst_Bounds block;
    // The size covers the dimension words alone; AI_ArrayElement checks the element itself against
    // the instance's whole variable block.
    uint8_t *base = InstanceAddress(node, 4 * dims, &block);
    kPushArrayElem[dims - 1](node, base, &block);
    return node + 1;
}

AI_tdst_Node *AI_Categ_InstanceArray1D(AI_tdst_Node *node) { return InstanceArray(node, 1); }
AI_tdst_Node *AI_Categ_InstanceArray2D(AI_tdst_Node *node) { return InstanceArray(node, 2); }
AI_tdst_Node *AI_Categ_InstanceArray3D(AI_tdst_Node *node) { return InstanceArray(node, 3); }

AI_tdst_Node *AI_Categ_TextConstant(AI_tdst_Node *node) {
    // Here w_Param is the second word of the value and not a type row, so the row pushed is a
    // fixed one.
    int32_t value[2] = {node->l_Value, node->w_Param};
    AI_PushValue(value, AI_C_Row_TextRef);
    return node + 1;
}

AI_tdst_Node *AI_FillFromStack(AI_tdst_Node *node, uint8_t *destination, uint32_t room) {
    int32_t count = int32_t(AI_TakeEntryWord());
    // The count itself is already off the stack, so AI_gi_StackLevel is what remains for the
    // words. The product is taken in 64 bits so that a large count cannot wrap below room.
    if (count < 0 || uint64_t(count) * 4 > room || count > AI_gi_StackLevel) {
        AI_ScriptError("local fill beyond the local stack");
        // A refused fill still takes its words off, as far as there are that many, so that later
        // nodes do not find them: a count of 5 with 3 values left drops 3, a negative count drops
        // none.
        AI_DropValues(count < 0 ? 0 : (count > AI_gi_StackLevel ? AI_gi_StackLevel : count));
        return node + 1;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Pushing a, b, c and then the count 3 stores c, b, a in rising addresses.
        uint32_t word = AI_TakeEntryWord();
        std::memcpy(destination + 4 * i, &word, 4);
    }
    return node + 1;
}

AI_tdst_Node *AI_Categ_LocalFill(AI_tdst_Node *node) {
    uint8_t *local = LocalAddress(node, 4);
    // Room runs from the local to the end of the local stack. The scratch cell lies outside it and
    // offers one word, so a count above 1 is refused there.
    uint32_t room = local >= AI_gac_LocalStack && local < AI_gac_LocalStack + AI_C_LocalStackSize
                        ? uint32_t(AI_gac_LocalStack + AI_C_LocalStackSize - local)
                        : 4;
    AI_tdst_Node *next = AI_FillFromStack(node, local, room);
    return next;
}

AI_tdst_Node *AI_Categ_EventValue(AI_tdst_Node *node) {
    alignas(16) uint8_t value[AI_C_StackCellSize] = {};
    // Without a played value the zeros are pushed. The buffer is a whole cell, so a row wider than
    // a word reads zeros after its first word.
    if (const uint32_t *played = EVE_CurrentPlayValue()) std::memcpy(value, played, 4);
    AI_PushValue(value, node->w_Param);
    return node + 1;
}

AI_tdst_Node *AI_Categ_NotCalled(AI_tdst_Node *) {
    ERR_AssertFailed(0, "Libraries\\AIinterp\\Sources\\Categs\\AIcateg", __LINE__, "0", "DEBUG",
                     "Not suppose to be called", 1);
}

AI_tdst_Node *AI_AfterArguments(AI_tdst_Node *node) {
    AI_tdst_Node *n = node + 1;
    while (n->uc_Category != AI_C_CategRow_EndOfArgs && n->uc_Category != AI_C_Category_End) ++n;
    // The list's end node is returned itself, not the node after it, so a list without an
    // end-of-arguments node is not left.
    return n->uc_Category == AI_C_CategRow_EndOfArgs ? n + 1 : n;
}

// The arguments sit in the list of the running script-defined function,
// or of the track function.
AI_tdst_Node *AI_Categ_CallDynFunction(AI_tdst_Node *node) {
    // The steps must belong to the list being run, as a step is found by its node's position in
    // that list. For a function running its nodes, AI_CloseCall brought pst_Decoded up to date
    // through AI_DynFunctionDecoded as the body began.
    return AI_CallDynFunction(node, AI_gi_FunctionStackLevel > 0
                                        ? AI_gapst_FunctionStack[AI_gi_FunctionStackLevel - 1]->pst_Decoded
                                    : AI_gpst_CurrentFunction ? AI_gpst_CurrentFunction->pst_Decoded
                                                              : nullptr);
}

AI_tdst_Node *AI_CallDynFunction(AI_tdst_Node *node, const AI_tdst_Decoded *callerNodes) {
    AI_tdst_OpenCall call;
    // The counters are read before the arguments run, so the close also discards whatever the
    // arguments leave on the value stack.
    if (AI_tdst_Node *skip = AI_OpenCall(node, call, AI_gul_StackOffset, AI_gi_StackLevel)) return skip;
    return AI_CloseCall(node, AI_RunArguments(node + 1, callerNodes), call);
}

AI_tdst_Node *AI_RunArguments(AI_tdst_Node *n, const AI_tdst_Decoded *callerNodes) {
    for (;;) {
        // The inline runner goes as far as it can, then the node tables run the one node it
        // stopped at, and the loop hands back to it. The end-of-arguments node is returned unrun,
        // because AI_CloseCall continues at the node after it.
        n = AI_RunInline(n, callerNodes);
        if (AI_IsCode(n) || n->uc_Category == AI_C_CategRow_EndOfArgs) return n;
        n = AI_RunNode(n);
        if (AI_IsCode(n)) return n;
    }
}

AI_tdst_Node *AI_UnknownCall(AI_tdst_Node *node) {
    // AI_OpenCall gets here before it takes any context slots, so there is nothing to close and
    // the script simply goes on after the call.
    AI_ScriptError("call of an unknown script function");
    return AI_AfterArguments(node);
}

void AI_LocalStackFull() {
    // AI_PushCallFrame raises this before it puts the function on the function stack, and relies
    // on it not returning.
    ERR_AssertFailed(0, __FILE__, __LINE__, "(AI_gul_SizeLocalStack + 200) < 10024",
                     "AI Engine Error: DynAIFunction:Local Dynamic stack is full", nullptr, 1);
}
