// Calls of script-defined functions in three parts: the opening, the
// arguments, and the close that runs the body. The category handler runs the
// three in a row; the inline runner opens and closes a call from its step and
// runs the parameter pushes of its arguments itself, and runs a call made on
// the running object itself, whose body has steps, with no context saved
// (AIinline.cpp). The frame, function-stack and body helpers here serve both.
// Inline, as each call takes all three.
#pragma once

#include "ai/AIdecode.h"
#include "ai/AIinterp.h"
#include "ai/AIkeywords.h"
#include "ai/AItables.h"

// A call between its opening and its close: the caller's context and the
// value-stack counters the close puts back.
struct AI_tdst_OpenCall {
    AI_tdst_DynAIFunction *pst_Function;
    AI_tdst_CallContext st_Caller;
    uint32_t ul_StackOffset;
    int32_t i_StackLevel;
};

// The node after the end of the argument list that starts after node.
AI_tdst_Node *AI_AfterArguments(AI_tdst_Node *node);
// A call of an unknown function: a script error; the node after its arguments.
AI_tdst_Node *AI_UnknownCall(AI_tdst_Node *node);
[[noreturn]] void AI_LocalStackFull();
// Runs the arguments from node on; gives their end node or a track code.
AI_tdst_Node *AI_RunArguments(AI_tdst_Node *node, const AI_tdst_Decoded *callerNodes);

// The function a call node names, or null when the table has none at its index.
inline AI_tdst_DynAIFunction *AI_CalledFunction(const AI_tdst_Node *node) {
    if (!AI_gpast_DynAIFunctionTT || node->w_Param < 0 || node->w_Param >= AI_gi_DynAIFunctionCount) [[unlikely]]
        return nullptr;
    return &AI_gpast_DynAIFunctionTT[node->w_Param];
}

// The caller's context and the reset one are kept in the call: they take
// two slots of the context stack's depth.
inline void AI_TakeCallContexts() {
    if (uint32_t(AI_gi_CallContextLevel) + 2 > AI_C_CallContexts) [[unlikely]] AI_StackFull("call context stack");
    AI_gi_CallContextLevel += 2;
}

// Opens the call at node with the value-stack counters the close puts back:
// null, or for an unknown function the node after its arguments, which then
// do not run. The arguments run with the called pair reset.
inline AI_tdst_Node *AI_OpenCall(AI_tdst_Node *node, AI_tdst_OpenCall &call, uint32_t stackOffset,
                                 int32_t stackLevel) {
    call.pst_Function = AI_CalledFunction(node);
    if (!call.pst_Function) [[unlikely]] return AI_UnknownCall(node);
    AI_TakeCallContexts();
    call.st_Caller = AI_CurrentCallContext();
    AI_ResetCalledPair();
    call.ul_StackOffset = stackOffset;
    call.i_StackLevel = stackLevel;
    return nullptr;
}

// Puts the called function's frame after the caller's (base, extent) and
// the function on the function stack; gives the frame's base.
inline uint32_t AI_PushCallFrame(AI_tdst_DynAIFunction *function, uint32_t base, uint32_t extent) {
    const int32_t depth = AI_gi_FunctionStackLevel;
    const uint32_t newBase = depth == 0 ? AI_C_FirstCallFrame : base + extent + AI_C_CallFrameGap;
    if (uint64_t(newBase) + AI_C_CallFrameReserve >= AI_C_LocalStackSize) [[unlikely]] AI_LocalStackFull();
    if (uint32_t(depth) >= AI_C_FunctionStackSlots) [[unlikely]] AI_StackFull("function stack");
    AI_gapst_FunctionStack[depth] = function;
    AI_gi_FunctionStackLevel = depth + 1;
    return newBase;
}

inline void AI_PopCallFrame() {
    AI_gi_FunctionStackLevel -= 1;
    AI_gapst_FunctionStack[AI_gi_FunctionStackLevel] = nullptr;
}

// Runs a body from node b (or from the code a call in it ended with) with
// the stacks and the context in the globals: null at its end node, else the
// code that ended it (a stop or suspension inside a body stops the track).
inline AI_tdst_Node *AI_RunBodyNodes(AI_tdst_Node *b, const AI_tdst_Decoded *bodyNodes) {
    for (;;) {
        if (AI_IsCode(b)) return b == AI_Code(AI_C_Code_Suspend) ? AI_Code(AI_C_Code_Stop) : b;
        b = AI_RunInlineInCall(b, bodyNodes);
        if (AI_IsCode(b)) continue;
        if (b->uc_Category == AI_C_CategRow_BodyEnd || b->uc_Category == AI_C_Category_End) return nullptr;
        b = AI_RunNode(b);
    }
}

// Runs the body of the call at node once its arguments ended at end (their
// end node or a track code) and closes it: the node after the call, or a track code.
inline AI_tdst_Node *AI_CloseCall(AI_tdst_Node *node, AI_tdst_Node *end, const AI_tdst_OpenCall &call) {
    AI_tdst_DynAIFunction *function = call.pst_Function;
    const AI_tdst_CallContext &caller = call.st_Caller;
    // A code ends the call unrun; the suspension's code, null, does not.
    AI_tdst_Node *result = AI_IsCode(end) ? end : nullptr;
    const bool ran = !result;
    const uint32_t extent = AI_gul_SizeLocalFrame, base = AI_gul_SizeLocalStack;
    if (ran) {
        AI_gul_SizeLocalFrame = 0;
        AI_gul_SizeLocalStack = AI_PushCallFrame(function, base, extent);

        // The body runs in the caller's context, on its called pair when it named one.
        AI_SetCallContext(caller);
        AI_gpst_CurrentInstance = caller.pst_CalledInstance;
        AI_gpst_CurrentGameObject = caller.pst_CalledGameObject;
        if (AI_gul_UseCompiledFunctions && function->pfn_Native) {
            AI_tdst_Node *native = function->pfn_Native();
            if (AI_IsCode(native)) result = native;
        } else if (function->pst_Nodes) {
            result = AI_RunBodyNodes(function->pst_Nodes + 1, AI_DynFunctionDecoded(function));
        }
        AI_PopCallFrame();
    }
    // A call whose arguments stopped the track leaves the caller's context as
    // it was; a run call leaves the called pair reset.
    AI_SetCallContext(caller);
    if (ran) {
        AI_gpst_CalledInstance = caller.pst_CurrentInstance;
        AI_gpst_CalledGameObject = caller.pst_CurrentGameObject;
    }
    AI_gi_CallContextLevel -= 2;
    AI_gul_StackOffset = call.ul_StackOffset;
    AI_gi_StackLevel = call.i_StackLevel;
    AI_gul_SizeLocalFrame = extent;
    AI_gul_SizeLocalStack = base;
    if (result) return result;
    return AI_IsCode(end) ? AI_AfterArguments(node) : end + 1;
}
