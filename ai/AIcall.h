// Calls of script-defined functions in three parts: the opening, the
// arguments, and the close that runs the body. The category handler runs the
// three in a row; the inline runner opens and closes a call from its step and
// runs the parameter pushes of its arguments itself. Inline, as each call
// takes all three.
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

// Opens the call at node with the value-stack counters the close puts back:
// null, or for an unknown function the node after its arguments, which then
// do not run. The arguments run with the called pair reset.
inline AI_tdst_Node *AI_OpenCall(AI_tdst_Node *node, AI_tdst_OpenCall &call, uint32_t stackOffset,
                                 int32_t stackLevel) {
    if (!AI_gpast_DynAIFunctionTT || node->w_Param < 0 || node->w_Param >= AI_gi_DynAIFunctionCount) [[unlikely]]
        return AI_UnknownCall(node);
    call.pst_Function = &AI_gpast_DynAIFunctionTT[node->w_Param];
    // The caller's context and the reset one are kept in the call: they take
    // two slots of the context stack's depth.
    if (uint32_t(AI_gi_CallContextLevel) + 2 > AI_C_CallContexts) [[unlikely]] AI_StackFull("call context stack");
    AI_gi_CallContextLevel += 2;
    call.st_Caller = AI_CurrentCallContext();
    AI_ResetCalledPair();
    call.ul_StackOffset = stackOffset;
    call.i_StackLevel = stackLevel;
    return nullptr;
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
        uint32_t newBase = AI_gi_FunctionStackLevel == 0 ? AI_C_FirstCallFrame : base + extent + AI_C_CallFrameGap;
        if (uint64_t(newBase) + AI_C_CallFrameReserve >= AI_C_LocalStackSize) [[unlikely]] AI_LocalStackFull();
        if (uint32_t(AI_gi_FunctionStackLevel) >= AI_C_FunctionStackSlots) [[unlikely]]
            AI_StackFull("function stack");
        AI_gul_SizeLocalStack = newBase;
        AI_gapst_FunctionStack[AI_gi_FunctionStackLevel++] = function;

        // The body runs in the caller's context, on its called pair when it named one.
        AI_SetCallContext(caller);
        AI_gpst_CurrentInstance = caller.pst_CalledInstance;
        AI_gpst_CurrentGameObject = caller.pst_CalledGameObject;
        if (AI_gul_UseCompiledFunctions && function->pfn_Native) {
            AI_tdst_Node *native = function->pfn_Native();
            if (AI_IsCode(native)) result = native;
        } else if (function->pst_Nodes) {
            const AI_tdst_Decoded *bodyNodes = AI_DynFunctionDecoded(function);
            for (AI_tdst_Node *b = function->pst_Nodes + 1;;) {
                b = AI_RunInlineInCall(b, bodyNodes);
                if (!AI_IsCode(b)) {
                    if (b->uc_Category == AI_C_CategRow_BodyEnd || b->uc_Category == AI_C_Category_End) break;
                    b = AI_RunNode(b);
                }
                if (AI_IsCode(b)) {
                    // A stop or suspension inside the body ends the call; the track stops.
                    result = b == AI_Code(AI_C_Code_Suspend) ? AI_Code(AI_C_Code_Stop) : b;
                    break;
                }
            }
        }
        AI_gi_FunctionStackLevel -= 1;
        AI_gapst_FunctionStack[AI_gi_FunctionStackLevel] = nullptr;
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
