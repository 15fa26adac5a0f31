/*
 * Turns a node list into an array of steps parallel to it and registers the result in a doubly
 * linked list. Each node is decoded from itself and the few nodes after it, then a backward pass
 * counts runs of parameter takes. Every registration or removal changes the stamp, which makes
 * AI_DynFunctionDecoded search again instead of using a stored pointer. Nodes must stay in place
 * and unchanged while their list is registered, since lookups go by address and the steps are not
 * decoded again.
 */
#include "ai/AIdecode.h"

#include <cstring>

#include "ai/AIinterp.h"
#include "ai/AItables.h"
#include "base/memory/allocator.h"

uint32_t AI_gul_DecodedStamp = 1;

namespace {

AI_tdst_Decoded *g_first = nullptr;

void Restamp() {
    // Zero is skipped when the counter wraps, so a function holding stamp 0 always looks its list
    // up.
    if (++AI_gul_DecodedStamp == 0) AI_gul_DecodedStamp = 1;
}

// The operand checks that depend on the node alone: a word constant, or a
// local of a plain row at an offset not negative. Gives its size.
bool StaticOperand(const AI_tdst_Node &n, bool &local, uint32_t &size) {
    if (n.uc_Category == AI_C_CategRow_Constant) {
        local = false;
        size = 4;
        // The unsigned comparison also refuses negative rows.
        return uint32_t(n.w_Param) <= uint32_t(AI_C_Row_Float);
    }
    if (n.uc_Category != AI_C_CategRow_Local || uint32_t(n.w_Param) > uint32_t(AI_C_Row_Vector) || n.l_Value < 0)
        return false;
    local = true;
    size = n.w_Param == AI_C_Row_Vector ? 12 : 4;
    return true;
}

bool IsKeyword(const AI_tdst_Node &n, uint16_t row) {
    return n.uc_Category == AI_C_CategRow_Keyword && uint16_t(n.w_Param) == row;
}

// A jump from node at by distance, kept when it lands inside the list (the
// end node included); target is its distance from the step's node, step.
bool Target(uint32_t step, uint32_t at, int32_t distance, uint32_t count, int32_t &target) {
    // The distance counts from the node holding the jump, the result from the step's node: for a
    // step at 10 with its jump at 13, a distance of -5 lands on 8 and is stored as -2.
    int64_t to = int64_t(at) + distance;
    if (to < 0 || to > int64_t(count)) return false;
    target = int32_t(to - int64_t(step));
    return true;
}

// The distance from the call at i to the end of its arguments when they are
// only operand pushes (so a call can move them without the parameter stack),
// else 0.
int32_t PushedArguments(const AI_tdst_Node *first, uint32_t i, uint32_t count) {
    bool local;
    uint32_t size;
    uint32_t j = i + 1;
    // Each argument is a pair of operand and push. A call at 4 with two pairs has its end node at
    // 9 and gives 5; a call without arguments gives 1, so 0 is free to mean that the arguments
    // cannot be moved.
    for (uint32_t args = 0; args < AI_C_MovedArguments && j + 1 < count && StaticOperand(first[j], local, size) &&
                            IsKeyword(first[j + 1], AI_C_KwRow_ParamPush);
         ++args)
        j += 2;
    return j < count && first[j].uc_Category == AI_C_CategRow_EndOfArgs ? int32_t(j - i) : 0;
}

// The step of node i; the list's end node sits at count, so the nodes a
// sequence reads past a keyword or an operand are there to read.
AI_tdst_Step Decode(const AI_tdst_Node *first, uint32_t i, uint32_t count) {
    // The zeroed step is AI_C_Step_None, so a return before a kind is set marks a node that starts
    // no fused sequence.
    AI_tdst_Step step{};
    const AI_tdst_Node &node = first[i];
    if (node.uc_Category == AI_C_CategRow_CallDynFunction) {
        step.uc_Kind = AI_C_Step_Call;
        step.l_Target = PushedArguments(first, i, count);
        return step;
    }
    if (node.uc_Category != AI_C_CategRow_Constant && node.uc_Category != AI_C_CategRow_Local &&
        node.uc_Category != AI_C_CategRow_Keyword) {
        step.uc_Kind = AI_C_Step_Leave;
        return step;
    }
    if (IsKeyword(node, AI_C_KwRow_Jump)) {
        // A jump out of the list stays without a step kind.
        if (Target(i, i, node.l_Value, count, step.l_Target)) step.uc_Kind = AI_C_Step_Jump;
        return step;
    }
    if (IsKeyword(node, AI_C_KwRow_ParamPush)) {
        step.uc_Kind = AI_C_Step_PushTop;
        return step;
    }
    bool localA, localB;
    uint32_t sizeA, sizeB;
    if (!StaticOperand(node, localA, sizeA)) return step;
    step.uc_Operands = localA ? AI_C_StepLocalA : 0;
    step.uw_SizeA = uint16_t(sizeA);
    const AI_tdst_Node &second = first[i + 1];
    if (second.uc_Category == AI_C_CategRow_Keyword) {
        switch (uint16_t(second.w_Param)) {
        case AI_C_KwRow_Assign + 3:
            // The sequence writes to its operand, so a constant gets no step.
            if (localA) step.uc_Kind = AI_C_Step_Increment;
            break;
        case AI_C_KwRow_Assign + 4:
            if (localA) step.uc_Kind = AI_C_Step_Decrement;
            break;
        case AI_C_KwRow_ParamPush: step.uc_Kind = AI_C_Step_PushParam; break;
        case AI_C_KwRow_ParamTake:
            if (localA && IsKeyword(first[i + 2], AI_C_KwRow_Assign)) step.uc_Kind = AI_C_Step_TakeParam;
            break;
        default: break;
        }
        return step;
    }
    // The fused two-operand sequences work on single words; a vector on either side leaves the
    // node undecoded.
    if (!StaticOperand(second, localB, sizeB) || sizeA != 4 || sizeB != 4) return step;
    const AI_tdst_Node &op = first[i + 2];
    if (op.uc_Category != AI_C_CategRow_Keyword) return step;
    step.uc_Operands |= localB ? AI_C_StepLocalB : 0;
    const int kw = uint16_t(op.w_Param) - AI_C_KwRow_Assign;
    switch (kw) {
    case 0: case 1: case 2: case 5:
        if (localA) step.uc_Kind = kw == 0 ? AI_C_Step_Assign
                                 : kw == 1 ? AI_C_Step_AssignAdd
                                 : kw == 2 ? AI_C_Step_AssignSub
                                           : AI_C_Step_AssignMul;
        break;
    case 9: case 10: case 11: case 12: case 13: case 14: {
        const AI_tdst_Node &jump = first[i + 3];
        // The six comparisons keep their keyword order in the step kinds: kw 11 gives 2, which is
        // added to the first kind of whichever group applies. Reordering AI_tde_StepKind breaks
        // this sum.
        uint8_t compare = uint8_t(kw - 9);
        if (IsKeyword(jump, AI_C_KwRow_Jump + 3) || IsKeyword(jump, AI_C_KwRow_Jump + 4)) {
            // The jump sits three nodes after the step's own node, hence the two different
            // positions. A target outside the list drops the whole sequence, comparison included.
            if (!Target(i, i + 3, jump.l_Value, count, step.l_Target)) break;
            step.uc_Kind = uint8_t((IsKeyword(jump, AI_C_KwRow_Jump + 3) ? AI_C_Step_CompareJumpIfZero
                                                                         : AI_C_Step_CompareJumpIfNonZero) +
                                   compare);
        } else {
            step.uc_Kind = uint8_t(AI_C_Step_Compare + compare);
        }
        break;
    }
    case 15: case 16: case 17:
        // Kinds follow keyword order here too: kw 16 gives AI_C_Step_Add, or AI_C_Step_AddPush
        // when a parameter push follows.
        step.uc_Kind = uint8_t((IsKeyword(first[i + 3], AI_C_KwRow_ParamPush) ? AI_C_Step_SubPush : AI_C_Step_Sub) +
                               (kw - 15));
        break;
    default: break;
    }
    return step;
}

} // namespace

AI_tdst_Decoded *AI_DecodeList(AI_tdst_Node *first) {
    if (!first) return nullptr;
    uint32_t count = 0;
    while (first[count].uc_Category != AI_C_Category_End) ++count;
    auto *decoded = static_cast<AI_tdst_Decoded *>(Allocator::Allocate(Mem_GetDefaultAllocator(),
                                                                      sizeof(AI_tdst_Decoded)));
    // One step more than the nodes before the end, so that a jump to the end node finds a step as
    // well.
    auto *steps = static_cast<AI_tdst_Step *>(
        Allocator::Allocate(Mem_GetDefaultAllocator(), uint32_t((count + 1) * sizeof(AI_tdst_Step))));
    for (uint32_t i = 0; i < count; ++i) steps[i] = Decode(first, i, count);
    // Runs of parameter takes, counted from their end.
    for (uint32_t i = count; i-- > 0;) {
        if (steps[i].uc_Kind != AI_C_Step_TakeParam) continue;
        // A take spans three nodes, so the next one starts at i + 3 and, going backwards, already
        // has its count: takes at 0, 3 and 6 get 3, 2 and 1. The bound matters because
        // steps[count] is not filled yet.
        const bool more = i + 3 < count && steps[i + 3].uc_Kind == AI_C_Step_TakeParam;
        steps[i].l_Target = 1 + (more ? steps[i + 3].l_Target : 0);
    }
    steps[count] = {AI_C_Step_Leave, 0, 0, 0};
    *decoded = {first, count, g_first, nullptr, steps};
    if (g_first) g_first->pst_Prev = decoded;
    g_first = decoded;
    Restamp();
    return decoded;
}

void AI_FreeDecoded(AI_tdst_Decoded *decoded) {
    if (!decoded) return;
    // A list without a predecessor is the head, so g_first moves on instead.
    if (decoded->pst_Prev) decoded->pst_Prev->pst_Next = decoded->pst_Next;
    else g_first = decoded->pst_Next;
    if (decoded->pst_Next) decoded->pst_Next->pst_Prev = decoded->pst_Prev;
    // Script-defined functions may still point at this list; the new stamp makes them search again
    // before their next use through AI_DynFunctionDecoded. A pst_Decoded held by an
    // AI_tdst_Function is not cleared here.
    Restamp();
    Mem_Free(decoded->ast_Steps);
    Mem_Free(decoded);
}

void AI_DecodeFunction(AI_tdst_Function *function) {
    if (function && function->pst_Nodes && !function->pst_Decoded)
        function->pst_Decoded = AI_DecodeList(function->pst_Nodes);
}

const AI_tdst_Decoded *AI_FindDecoded(const AI_tdst_Node *node) {
    for (const AI_tdst_Decoded *d = g_first; d; d = d->pst_Next)
        if (uintptr_t(node) - uintptr_t(d->pst_First) < uintptr_t(d->ul_Count) * sizeof(AI_tdst_Node)) return d;
    return nullptr;
}
