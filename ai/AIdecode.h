// Decoded node lists. A resolved list is decoded once: every node that starts
// one of the inline runner's fused sequences gets a step saying which
// sequence it is, with the parts of its checks that depend only on the nodes
// already made (rows, operand kinds, keywords, jump targets inside the list).
// The inline runner then runs such a node without reading the sequence
// again; it still makes the checks that depend on the stacks and the frame,
// and a step that fails them runs the way an undecoded node does.
//
// Decoded lists are registered so that a script-defined function, whose
// nodes sit inside another function's list, finds its list's steps; the
// registration stamp changes whenever a decoded list comes or goes.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"

enum AI_tde_StepKind : uint8_t {
    AI_C_Step_None,
    AI_C_Step_Leave,     // a node the inline runner leaves to the node tables
    AI_C_Step_Increment, // local, ++
    AI_C_Step_Decrement, // local, --
    AI_C_Step_PushParam, // operand, push parameter
    AI_C_Step_TakeParam, // local, take parameter, assign; l_Target: how many such steps follow in a row, this one included
    AI_C_Step_Jump,      // unconditional jump
    AI_C_Step_PushTop,   // push parameter: the value on top of the value stack
    AI_C_Step_Call,      // a call of a script-defined function, run from the step; when its
                         // arguments are only operand pushes, l_Target: the distance to their end node
    // operand, operand, keyword: assignments, arithmetic, comparisons left as
    // a bool, and comparisons feeding a jump if zero or a jump if non-zero
    AI_C_Step_Assign, AI_C_Step_AssignAdd, AI_C_Step_AssignSub, AI_C_Step_AssignMul,
    AI_C_Step_Sub, AI_C_Step_Add, AI_C_Step_Mul,
    AI_C_Step_SubPush, AI_C_Step_AddPush, AI_C_Step_MulPush, // the same, the result pushed as a parameter
    AI_C_Step_Compare,                         // six kinds, 2209-2214 in order
    AI_C_Step_CompareJumpIfZero = AI_C_Step_Compare + 6,
    AI_C_Step_CompareJumpIfNonZero = AI_C_Step_CompareJumpIfZero + 6,
    AI_C_Step_Count = AI_C_Step_CompareJumpIfNonZero + 6,
};

// Operand flags of a step: which of its first two nodes are locals.
constexpr uint8_t AI_C_StepLocalA = 0x01;
constexpr uint8_t AI_C_StepLocalB = 0x02;

// The most arguments a call moves straight into its body's locals.
constexpr uint32_t AI_C_MovedArguments = 8;

struct AI_tdst_Step {
    uint8_t uc_Kind;
    uint8_t uc_Operands;
    uint16_t uw_SizeA;  // bytes of the first operand
    int32_t l_Target;   // jumps: the distance in nodes from the step's node to the node jumped to
};
// A step lies at a fixed distance from its node.
static_assert(sizeof(AI_tdst_Step) == 8 && sizeof(AI_tdst_Step) == sizeof(AI_tdst_Node));

struct AI_tdst_Decoded {
    AI_tdst_Node *pst_First;
    uint32_t ul_Count; // nodes before the end node
    AI_tdst_Decoded *pst_Next;
    AI_tdst_Decoded *pst_Prev;
    AI_tdst_Step *ast_Steps;
};

// Changes whenever a decoded list is made or freed; never 0.
extern uint32_t AI_gul_DecodedStamp;

// Decodes a resolved list (null: none) and registers it.
AI_tdst_Decoded *AI_DecodeList(AI_tdst_Node *first);
void AI_FreeDecoded(AI_tdst_Decoded *decoded);
// The function's own list decoded (once).
void AI_DecodeFunction(AI_tdst_Function *function);
// The registered decoded list holding the node, or null.
const AI_tdst_Decoded *AI_FindDecoded(const AI_tdst_Node *node);
// The script-defined function's list, looked up again after the stamp changed.
inline const AI_tdst_Decoded *AI_DynFunctionDecoded(AI_tdst_DynAIFunction *function) {
    if (function->ul_DecodedStamp != AI_gul_DecodedStamp) [[unlikely]] {
        function->pst_Decoded = AI_FindDecoded(function->pst_Nodes);
        function->ul_DecodedStamp = AI_gul_DecodedStamp;
    }
    return function->pst_Decoded;
}
