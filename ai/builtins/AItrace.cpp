/*
 * Three evaluators that each answer the following node: one flags that node, one pushes a zero
 * vector, one takes a stack entry and copies its value into a local buffer.
 */
#include "ai/builtins/AIbuiltins.h"
#include "sdk/MATHs/MATHvector.h"

AI_tdst_Node *AI_EvalFunc_DBGMarkNextNode(AI_tdst_Node *node) {
    node[1].uc_Flags |= 2;
    return node + 1;
}

AI_tdst_Node *AI_EvalFunc_DBGZeroVector(AI_tdst_Node *node) {
    AI_ResetCalledPair();
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    AI_PushValue(&zero, AI_C_Row_Vector);
    return node + 1;
}

AI_tdst_Node *AI_EvalFunc_DBGReadValue(AI_tdst_Node *node) {
    AI_tdst_StackEntry entry = AI_TakeEntry();
    alignas(16) uint8_t value[AI_C_StackCellSize] = {};
    AI_CopyTyped(entry.w_TypeRow, entry.p_Value, value);
    return node + 1;
}
