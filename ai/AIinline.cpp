// The inline runner: runs plain nodes with the value-stack and parameter-stack
// counters held in registers, and runs the commonest short node sequences of
// compiled scripts as one step each (a local stepped by one, a comparison
// feeding a conditional jump, an operator or assignment on two plain
// operands, a parameter pushed or taken into a local). A fused step leaves
// the stacks, the variables and the call frame exactly as its nodes would.
// In a decoded list the sequence a node starts is already known (see
// AIdecode.h): only the checks on the stacks and the frame remain, and a
// call made on the running object runs its arguments and body from their
// steps with no context saved (RunCall).
#include <cstring>

#include "ai/AIcall.h"
#include "ai/AIdecode.h"
#include "ai/AIinterp.h"
#include "ai/AIkeywords.h"
#include "ai/AIkwcore.h"
#include "ai/AItables.h"

using namespace AIkw;

namespace {

// A node that names a plain value without running anything: a word constant
// or a local of a plain row. A local's address is the variable itself.
struct Operand {
    int16_t w_Row;
    uint32_t ul_Size;
    uint8_t *p_Value;
    bool b_Local;
};

// The running frame's locals: where they start, how many bytes of the local
// stack lie from there, the call frame's extent, kept only in calls, and the
// frame's base (a quick call's body does not write it to the globals).
template <bool InCall> struct Locals {
    uint8_t *p_Base;
    int64_t l_Room;
    uint32_t ul_Frame;
    uint32_t ul_Base;

    static Locals At(uint32_t base, uint32_t frame) {
        const bool inside = base <= AI_C_LocalStackSize;
        return {AI_gac_LocalStack + (inside ? base : 0), int64_t(AI_C_LocalStackSize) - int64_t(base), frame, base};
    }
    static Locals Load() { return At(AI_gul_SizeLocalStack, AI_gul_SizeLocalFrame); }
    void Store() const {
        AI_gul_SizeLocalStack = ul_Base;
        if constexpr (InCall) AI_gul_SizeLocalFrame = ul_Frame;
    }
    // The local at offset, size bytes long, or null when it would leave the
    // local stack; in a call it widens the frame as pushing it would.
    [[gnu::always_inline]] uint8_t *Slot(int32_t offset, uint32_t size) {
        if (offset < 0) [[unlikely]] return nullptr;
        return Decoded(offset, size);
    }
    // The same for an offset the decoding found not negative.
    [[gnu::always_inline]] uint8_t *Decoded(int32_t offset, uint32_t size) {
        if (int64_t(offset) + size > l_Room) [[unlikely]] return nullptr;
        if constexpr (InCall)
            if (uint32_t(offset) + size > ul_Frame) ul_Frame = uint32_t(offset) + size;
        return p_Base + offset;
    }
};

// Reads n as an operand.
template <bool InCall>
[[gnu::always_inline]] inline bool ReadOperand(const AI_tdst_Node *n, Locals<InCall> &locals, Operand &o) {
    const int16_t row = n->w_Param;
    if (n->uc_Category == AI_C_CategRow_Constant) {
        if (uint32_t(row) > uint32_t(AI_C_Row_Float)) return false;
        o = {row, 4, reinterpret_cast<uint8_t *>(const_cast<int32_t *>(&n->l_Value)), false};
        return true;
    }
    if (n->uc_Category != AI_C_CategRow_Local || !PlainRow(row)) return false;
    uint32_t size = row == AI_C_Row_Vector ? 12 : 4;
    uint8_t *local = locals.Slot(n->l_Value, size);
    if (!local) return false;
    o = {row, size, local, true};
    return true;
}

inline bool IsOperand(const AI_tdst_Node *n) {
    return n->uc_Category == AI_C_CategRow_Constant || n->uc_Category == AI_C_CategRow_Local;
}

inline bool IsKeyword(const AI_tdst_Node *n, uint16_t row) {
    return n->uc_Category == AI_C_CategRow_Keyword && uint16_t(n->w_Param) == row;
}

// a op b, then the conditional jump at jump when there is one, else the bool pushed.
template <int Id>
[[gnu::always_inline]] inline AI_tdst_Node *CompareRun(AI_tdst_StackRegs &s, AI_tdst_Node *node, const Operand &a,
                                                        const Operand &b) {
    uint32_t l, r;
    std::memcpy(&l, a.p_Value, 4);
    std::memcpy(&r, b.p_Value, 4);
    bool result = CompareValues<Id>(a.w_Row, l, b.w_Row, r);
    AI_tdst_Node *jump = node + 3;
    if (IsKeyword(jump, AI_C_KwRow_Jump + 3)) return result ? jump + 1 : jump + jump->l_Value;
    if (IsKeyword(jump, AI_C_KwRow_Jump + 4)) return result ? jump + jump->l_Value : jump + 1;
    s.PushWord(result ? "\1\0\0" : "\0\0\0", AI_C_Row_Bool);
    return node + 3;
}

template <int Id>
[[gnu::always_inline]] inline AI_tdst_Node *ArithRun(AI_tdst_StackRegs &s, AI_tdst_Node *node, const Operand &a,
                                                      const Operand &b) {
    uint8_t *cell = s.Cell(0);
    s.Record(ArithValues<Id>(a.w_Row, a.p_Value, b.w_Row, b.p_Value, cell), cell);
    return node + 3;
}

template <int Id>
[[gnu::always_inline]] inline AI_tdst_Node *AssignRun(AI_tdst_Node *node, const Operand &a, const Operand &b) {
    if (!a.b_Local) return nullptr;
    AssignValue<Id>(a.w_Row, a.p_Value, b.w_Row, b.p_Value);
    return node + 3;
}

// Runs the sequence that starts with operand a at node as one step; null
// when it is not one of the fused sequences or a stack lacks room.
template <typename Read>
[[gnu::always_inline]] inline AI_tdst_Node *RunFused(AI_tdst_StackRegs &s, AI_tdst_ParamRegs &p, AI_tdst_Node *node,
                                                      const Operand &a, Read &read) {
    AI_tdst_Node *second = node + 1;
    if (second->uc_Category == AI_C_CategRow_Keyword) {
        switch (uint16_t(second->w_Param)) {
        case AI_C_KwRow_Assign + 3:
        case AI_C_KwRow_Assign + 4:
            if (!a.b_Local) return nullptr;
            if (second->w_Param == AI_C_KwRow_Assign + 3)
                IncrementPlain<1>(a.w_Row, a.p_Value);
            else
                IncrementPlain<-1>(a.w_Row, a.p_Value);
            return node + 2;
        case AI_C_KwRow_ParamPush:
            if (!p.HasRoom(a.ul_Size)) return nullptr;
            p.Push(a.w_Row, a.p_Value, a.ul_Size);
            return node + 2;
        case AI_C_KwRow_ParamTake: {
            if (!a.b_Local || !IsKeyword(node + 2, AI_C_KwRow_Assign) || p.i_Level <= 0 || !s.HasRoom(2))
                return nullptr;
            const AI_tdst_StackEntry &top = p.Top();
            if (!PlainRow(top.w_TypeRow)) return nullptr;
            AssignValue<2200>(a.w_Row, a.p_Value, top.w_TypeRow, top.p_Value);
            p.Take(top.w_TypeRow == AI_C_Row_Vector ? 12 : 4);
            return node + 3;
        }
        default: return nullptr;
        }
    }
    const AI_tdst_Node *op = node + 2;
    if (!IsOperand(second) || op->uc_Category != AI_C_CategRow_Keyword || !s.HasRoom(2)) return nullptr;
    const uint16_t kw = uint16_t(op->w_Param);
    if (kw < AI_C_KwRow_Assign || kw > AI_C_KwRow_Assign + 17) return nullptr;
    Operand b;
    if (!read(second, b) || b.ul_Size != 4 || a.ul_Size != 4) return nullptr;
    switch (kw) {
    case AI_C_KwRow_Assign + 0: return AssignRun<2200>(node, a, b);
    case AI_C_KwRow_Assign + 1: return AssignRun<2201>(node, a, b);
    case AI_C_KwRow_Assign + 2: return AssignRun<2202>(node, a, b);
    case AI_C_KwRow_Assign + 5: return AssignRun<2205>(node, a, b);
    case AI_C_KwRow_Assign + 9: return CompareRun<2209>(s, node, a, b);
    case AI_C_KwRow_Assign + 10: return CompareRun<2210>(s, node, a, b);
    case AI_C_KwRow_Assign + 11: return CompareRun<2211>(s, node, a, b);
    case AI_C_KwRow_Assign + 12: return CompareRun<2212>(s, node, a, b);
    case AI_C_KwRow_Assign + 13: return CompareRun<2213>(s, node, a, b);
    case AI_C_KwRow_Assign + 14: return CompareRun<2214>(s, node, a, b);
    case AI_C_KwRow_Assign + 15: return ArithRun<2215>(s, node, a, b);
    case AI_C_KwRow_Assign + 16: return ArithRun<2216>(s, node, a, b);
    case AI_C_KwRow_Assign + 17: return ArithRun<2217>(s, node, a, b);
    default: return nullptr;
    }
}

// Moves the plain value on top of the value stack to the parameter stack;
// false when there is none or no room.
[[gnu::always_inline]] inline bool PushTopAsParam(AI_tdst_StackRegs &s, AI_tdst_ParamRegs &p) {
    if (!PlainTop(s, 1)) return false;
    const AI_tdst_StackEntry &top = s.Entry(1);
    const uint32_t size = top.w_TypeRow == AI_C_Row_Vector ? 12 : 4;
    if (!p.HasRoom(size)) return false;
    s.Drop(1);
    p.Push(top.w_TypeRow, top.p_Value, size);
    return true;
}

// The address of a decoded operand: the constant's word, or the local
// (null when it would leave the local stack).
template <bool InCall>
[[gnu::always_inline]] inline uint8_t *StepOperand(AI_tdst_Node *n, bool local, uint32_t size,
                                                   Locals<InCall> &locals) {
    if (!local) return reinterpret_cast<uint8_t *>(&n->l_Value);
    return locals.Decoded(n->l_Value, size);
}

template <int Id> [[gnu::always_inline]] inline bool CompareWords(int16_t lr, const uint8_t *l, int16_t rr,
                                                                  const uint8_t *r) {
    uint32_t lw, rw;
    std::memcpy(&lw, l, 4);
    std::memcpy(&rw, r, 4);
    return CompareValues<Id>(lr, lw, rr, rw);
}

// Arguments a quick call moves straight into its body's locals: the body
// starts with as many parameter takes as the call has parameter pushes, so
// each value goes from the caller's operand to the callee's local. The values
// are copied where the parameter stack would hold them, which the stack
// keeps above its top.
struct Moved {
    uint32_t ul_Count = 0;
    uint32_t ul_Bytes = 0;
    int16_t aw_Rows[AI_C_MovedArguments] = {};
    uint16_t auw_Sizes[AI_C_MovedArguments] = {};
};

// The step of a node of the decoded list, or null for a node outside it
// (below the first node wraps to a large offset).
inline const AI_tdst_Step *StepOf(const AI_tdst_Decoded *decoded, const AI_tdst_Node *node) {
    if (!decoded) return nullptr;
    const uintptr_t at = uintptr_t(node) - uintptr_t(decoded->pst_First);
    if (at >= uintptr_t(decoded->ul_Count) * sizeof(AI_tdst_Node)) return nullptr;
    return &decoded->ast_Steps[at / sizeof(AI_tdst_Node)];
}

// Runs the call at node, a node of the decoded list, with the counters in
// the globals; gives the node after the call or a track code.
template <bool InCall> AI_tdst_Node *RunCall(AI_tdst_Node *node, const AI_tdst_Decoded &decoded);

// Runs decoded steps; each gives the next node, or null when a check on
// the stacks or the frame fails, and the node then runs undecoded, making
// the same checks again. Between steps the value stack has room for
// StepRoom entries (RunSteps checks it on entry): the steps that push no
// more than that for a moment and leave the level as it was need no check,
// and a step that leaves a value checks room for one more.
constexpr int StepRoom = 2;

template <bool InCall> struct StepRunner {
    AI_tdst_StackRegs &s;
    AI_tdst_ParamRegs &p;
    Locals<InCall> &locals;
    const AI_tdst_Decoded &decoded;
    // Steps and nodes are both 8 bytes: a node's step lies this many bytes from it.
    const intptr_t delta;
    AI_tdst_Node *left = nullptr; // where a call left the list, or the code it ended with

    // The first operand of a step.
    [[gnu::always_inline]] uint8_t *A(AI_tdst_Node *node, const AI_tdst_Step &step) {
        return StepOperand(node, step.uc_Operands & AI_C_StepLocalA, step.uw_SizeA, locals);
    }
    // The first operand of a step the decoding made only on a local.
    [[gnu::always_inline]] uint8_t *LocalA(AI_tdst_Node *node, const AI_tdst_Step &step) {
        return locals.Decoded(node->l_Value, step.uw_SizeA);
    }
    // Both operands of an operand, operand, keyword step.
    [[gnu::always_inline]] bool AB(AI_tdst_Node *node, const AI_tdst_Step &step, uint8_t *&a, uint8_t *&b) {
        a = StepOperand(node, step.uc_Operands & AI_C_StepLocalA, 4, locals);
        if (!a) return false;
        b = StepOperand(node + 1, step.uc_Operands & AI_C_StepLocalB, 4, locals);
        return b != nullptr;
    }

    template <int Step>
    [[gnu::always_inline]] AI_tdst_Node *Increment(AI_tdst_Node *node, const AI_tdst_Step &step) {
        uint8_t *a = LocalA(node, step);
        if (!a) return nullptr;
        IncrementPlain<Step>(node->w_Param, a);
        return node + 2;
    }
    [[gnu::always_inline]] AI_tdst_Node *PushParam(AI_tdst_Node *node, const AI_tdst_Step &step) {
        uint8_t *a = A(node, step);
        if (!a || !p.HasRoom(step.uw_SizeA)) return nullptr;
        p.Push(node->w_Param, a, step.uw_SizeA);
        return node + 2;
    }
    [[gnu::always_inline]] AI_tdst_Node *PushTop(AI_tdst_Node *node) {
        return PushTopAsParam(s, p) ? node + 1 : nullptr;
    }
    [[gnu::always_inline]] AI_tdst_Node *TakeParam(AI_tdst_Node *node, const AI_tdst_Step &step) {
        uint8_t *a = LocalA(node, step);
        if (!a || p.i_Level <= 0) return nullptr;
        const AI_tdst_StackEntry &top = p.Top();
        if (!PlainRow(top.w_TypeRow)) return nullptr;
        AssignValue<2200>(node->w_Param, a, top.w_TypeRow, top.p_Value);
        p.Take(top.w_TypeRow == AI_C_Row_Vector ? 12 : 4);
        return node + 3;
    }
    template <int Id> [[gnu::always_inline]] AI_tdst_Node *Assign(AI_tdst_Node *node, const AI_tdst_Step &step) {
        uint8_t *a, *b;
        if (!AB(node, step, a, b)) return nullptr;
        AssignValue<Id>(node->w_Param, a, node[1].w_Param, b);
        return node + 3;
    }
    template <int Id> [[gnu::always_inline]] AI_tdst_Node *Arith(AI_tdst_Node *node, const AI_tdst_Step &step) {
        uint8_t *a, *b;
        if (!s.HasRoom(StepRoom + 1) || !AB(node, step, a, b)) return nullptr;
        uint8_t *cell = s.Cell(0);
        s.Record(ArithValues<Id>(node->w_Param, a, node[1].w_Param, b, cell), cell);
        return node + 3;
    }
    // The result goes to the parameter stack as the push keyword after it would move it.
    template <int Id> [[gnu::always_inline]] AI_tdst_Node *ArithPush(AI_tdst_Node *node, const AI_tdst_Step &step) {
        uint8_t *a, *b;
        if (!p.HasRoom(4) || !AB(node, step, a, b)) return nullptr;
        alignas(4) uint8_t result[4];
        const int16_t row = ArithValues<Id>(node->w_Param, a, node[1].w_Param, b, result);
        p.Push(row, result, 4);
        return node + 4;
    }
    // Then: 0 pushes the bool, 1 jumps if it is zero, 2 if it is not.
    template <int Id, int Then>
    [[gnu::always_inline]] AI_tdst_Node *Compare(AI_tdst_Node *node, const AI_tdst_Step &step) {
        uint8_t *a, *b;
        if constexpr (Then == 0)
            if (!s.HasRoom(StepRoom + 1)) return nullptr;
        if (!AB(node, step, a, b)) return nullptr;
        const bool result = CompareWords<Id>(node->w_Param, a, node[1].w_Param, b);
        if constexpr (Then == 0) {
            s.PushWord(result ? "\1\0\0" : "\0\0\0", AI_C_Row_Bool);
            return node + 3;
        } else {
            return result == (Then == 2) ? node + step.l_Target : node + 4;
        }
    }

    // A call runs out of line (a body may call again), with the counters
    // handed over in the globals. It gives the node after the call; null
    // (with left set) when that is a track code or lies outside the list.
    [[gnu::always_inline]] AI_tdst_Node *Call(AI_tdst_Node *node) {
        s.Store();
        p.Store();
        locals.Store();
        AI_tdst_Node *next = RunCall<InCall>(node, decoded);
        s = AI_tdst_StackRegs::Load();
        p = AI_tdst_ParamRegs::Load();
        locals.ul_Frame = AI_gul_SizeLocalFrame;
        if (uintptr_t(next) - uintptr_t(decoded.pst_First) > uintptr_t(decoded.ul_Count) * sizeof(AI_tdst_Node))
            [[unlikely]] {
            left = next;
            return nullptr;
        }
        return next;
    }

    // Runs the parameter pushes of a call's arguments from n; gives the
    // first node that is not one (or whose step fails its checks).
    [[gnu::always_inline]] AI_tdst_Node *Arguments(AI_tdst_Node *n) {
        for (AI_tdst_Node *pushed = n; pushed; pushed = Argument(n)) n = pushed;
        return n;
    }

    [[gnu::always_inline]] const AI_tdst_Step &At(const AI_tdst_Node *node) const {
        return *reinterpret_cast<const AI_tdst_Step *>(uintptr_t(node) + delta);
    }

    // Copies the arguments of the call at node where the parameter stack
    // would hold them when they are only operand pushes and the body, whose
    // first step is first, starts by taking them all; gives their end node,
    // or null (nothing pushed) when they run as pushes. Fixed: the count
    // of arguments when the caller knows it, else 0.
    template <uint32_t Fixed>
    [[gnu::always_inline]] AI_tdst_Node *MoveArguments(AI_tdst_Node *node, const AI_tdst_Step &first,
                                                       Moved &moved) {
        const int32_t distance = At(node).l_Target;
        const uint32_t count = Fixed ? Fixed : uint32_t(distance) / 2;
        if (!distance || (count && (first.uc_Kind != AI_C_Step_TakeParam || uint32_t(first.l_Target) < count)) ||
            p.ul_Offset + count * 12 > AI_C_ParamStackBytes || uint32_t(p.i_Level) + count > AI_C_ParamStackEntries)
            return nullptr;
        uint8_t *slot = AI_gst_ParamStack.ac_Values + p.ul_Offset;
        for (uint32_t i = 0; i < count; ++i) {
            AI_tdst_Node *argument = node + 1 + 2 * i;
            const AI_tdst_Step &step = At(argument);
            const uint8_t *value = A(argument, step);
            if (!value) return nullptr;
            CopyPlain(slot, value, step.uw_SizeA);
            moved.aw_Rows[i] = argument->w_Param;
            moved.auw_Sizes[i] = step.uw_SizeA;
            slot += step.uw_SizeA;
        }
        moved.ul_Count = count;
        moved.ul_Bytes = uint32_t(slot - (AI_gst_ParamStack.ac_Values + p.ul_Offset));
        return node + distance;
    }

    // Runs the parameter takes that start the body at node on the moved
    // arguments, the last one first, and steps node past them. When a take
    // fails its checks the arguments it and the takes after it would take
    // go onto the parameter stack, and false leaves node at that take.
    // Fixed as for MoveArguments, and the arguments were moved.
    template <uint32_t Fixed> [[gnu::always_inline]] bool TakeMoved(AI_tdst_Node *&node, const Moved &moved) {
        const uint8_t *value = AI_gst_ParamStack.ac_Values + p.ul_Offset + moved.ul_Bytes;
        for (uint32_t i = Fixed ? Fixed : moved.ul_Count; i-- > 0; node += 3) {
            value -= moved.auw_Sizes[i];
            uint8_t *local = LocalA(node, At(node));
            if (!local) [[unlikely]] {
                for (uint32_t j = 0; j <= i; ++j)
                    p.Record(moved.aw_Rows[j], AI_gst_ParamStack.ac_Values + p.ul_Offset, moved.auw_Sizes[j]);
                return false;
            }
            AssignValue<2200>(node->w_Param, local, moved.aw_Rows[i], value);
        }
        return true;
    }

    // The step of an argument that pushes a parameter, or null.
    [[gnu::always_inline]] AI_tdst_Node *Argument(AI_tdst_Node *node) {
        const AI_tdst_Step &step = At(node);
        switch (step.uc_Kind) {
        case AI_C_Step_PushParam: return PushParam(node, step);
        case AI_C_Step_PushTop: return PushTop(node);
        case AI_C_Step_SubPush: return ArithPush<2215>(node, step);
        case AI_C_Step_AddPush: return ArithPush<2216>(node, step);
        case AI_C_Step_MulPush: return ArithPush<2217>(node, step);
        default: return nullptr;
        }
    }

    [[gnu::always_inline]] AI_tdst_Node *Run(AI_tdst_Node *node, const AI_tdst_Step &step) {
        switch (step.uc_Kind) {
        case AI_C_Step_Call: return Call(node);
        case AI_C_Step_Jump: return node + step.l_Target;
        case AI_C_Step_Increment: return Increment<1>(node, step);
        case AI_C_Step_Decrement: return Increment<-1>(node, step);
        case AI_C_Step_PushParam: return PushParam(node, step);
        case AI_C_Step_PushTop: return PushTop(node);
        case AI_C_Step_TakeParam: return TakeParam(node, step);
        case AI_C_Step_Assign: return Assign<2200>(node, step);
        case AI_C_Step_AssignAdd: return Assign<2201>(node, step);
        case AI_C_Step_AssignSub: return Assign<2202>(node, step);
        case AI_C_Step_AssignMul: return Assign<2205>(node, step);
        case AI_C_Step_Sub: return Arith<2215>(node, step);
        case AI_C_Step_Add: return Arith<2216>(node, step);
        case AI_C_Step_Mul: return Arith<2217>(node, step);
        case AI_C_Step_SubPush: return ArithPush<2215>(node, step);
        case AI_C_Step_AddPush: return ArithPush<2216>(node, step);
        case AI_C_Step_MulPush: return ArithPush<2217>(node, step);
#define AI_STEP_COMPARE(n, id)                                                                                         \
    case AI_C_Step_Compare + n: return Compare<id, 0>(node, step);                                                     \
    case AI_C_Step_CompareJumpIfZero + n: return Compare<id, 1>(node, step);                                           \
    case AI_C_Step_CompareJumpIfNonZero + n: return Compare<id, 2>(node, step);
            AI_STEP_COMPARE(0, 2209)
            AI_STEP_COMPARE(1, 2210)
            AI_STEP_COMPARE(2, 2211)
            AI_STEP_COMPARE(3, 2212)
            AI_STEP_COMPARE(4, 2213)
            AI_STEP_COMPARE(5, 2214)
#undef AI_STEP_COMPARE
        case AI_C_Step_None:
        case AI_C_Step_Leave: return nullptr;
        default: __builtin_unreachable(); // the decoding makes no other kind
        }
    }
};

// Runs steps from node on; stops at a node without a step or whose step
// fails its checks, which the undecoded runner then runs, or at a node no
// runner here runs (leave set). A step leads inside the list or to its end
// node, which leaves. Checked: the value stack's room between steps is
// checked first (a quick call's body starts where its call step left it).
template <bool InCall, bool Checked = true>
[[gnu::always_inline]] inline AI_tdst_Node *RunSteps(StepRunner<InCall> &run, AI_tdst_Node *node, bool &leave) {
    if (Checked && !run.s.HasRoom(StepRoom)) [[unlikely]] {
        leave = false;
        return node;
    }
    for (;;) {
        const AI_tdst_Step &step = run.At(node);
        AI_tdst_Node *next = run.Run(node, step);
        if (!next) [[unlikely]] {
            // A call that ended the run leaves where it ended.
            const bool call = step.uc_Kind == AI_C_Step_Call;
            leave = call || step.uc_Kind == AI_C_Step_Leave;
            return call ? run.left : node;
        }
        node = next;
    }
}

inline intptr_t StepDistance(const AI_tdst_Decoded &decoded) {
    return intptr_t(uintptr_t(decoded.ast_Steps) - uintptr_t(decoded.pst_First));
}

// Runs the steps of the decoded list from node (which has one) on, with the
// counters taken from the globals and stored back.
template <bool InCall>
[[gnu::always_inline]] inline AI_tdst_Node *RunDecoded(AI_tdst_Node *node, const AI_tdst_Decoded &decoded,
                                                       bool &leave) {
    AI_tdst_StackRegs s = AI_tdst_StackRegs::Load();
    AI_tdst_ParamRegs p = AI_tdst_ParamRegs::Load();
    Locals<InCall> locals = Locals<InCall>::Load();
    StepRunner<InCall> run{s, p, locals, decoded, StepDistance(decoded)};
    node = RunSteps(run, node, leave);
    s.Store();
    p.Store();
    locals.Store();
    return node;
}

// The decoded list of a function's body when a quick call can run it:
// its nodes run (no native function takes over) and the first has a step,
// which first gives.
[[gnu::always_inline]] inline const AI_tdst_Decoded *QuickBody(AI_tdst_DynAIFunction *function,
                                                             const AI_tdst_Step *&first) {
    if ((AI_gul_UseCompiledFunctions && function->pfn_Native) || !function->pst_Nodes) return nullptr;
    const AI_tdst_Decoded *body = AI_DynFunctionDecoded(function);
    first = StepOf(body, function->pst_Nodes + 1);
    return first ? body : nullptr;
}

// The rest of a quick call's body once it left its steps at node (or at the
// code a call in it ended with): it runs on through the globals, in the
// caller's context, which is then put back with the called pair reset.
// Gives null at the body's end, else the code that ended it.
[[gnu::noinline, gnu::cold]] AI_tdst_Node *LeaveQuickBody(AI_tdst_Node *node, const AI_tdst_Decoded &body) {
    const AI_tdst_CallContext caller = AI_CurrentCallContext();
    AI_tdst_Node *result = AI_RunBodyNodes(node, &body);
    AI_SetCallContext(caller);
    AI_ResetCalledPair();
    return result;
}

// A call made on the running object itself (the called pair is the current
// pair), with only parameter pushes as arguments and a body that has steps,
// is a quick call: opening it and resetting the called pair would change no
// context, so none is saved, and its arguments and body run from their steps
// on registers; arguments that its body's first steps take move straight
// into its locals. Any other call runs as the category handler runs it, its
// parameter pushes from their steps.
template <bool InCall, uint32_t Fixed>
[[gnu::always_inline]] inline AI_tdst_Node *RunCallOf(AI_tdst_Node *node, const AI_tdst_Decoded &decoded) {
    AI_tdst_DynAIFunction *function = AI_CalledFunction(node);
    if (!function || AI_gpst_CalledInstance != AI_gpst_CurrentInstance ||
        AI_gpst_CalledGameObject != AI_gpst_CurrentGameObject) [[unlikely]]
        return AI_CallDynFunction(node, &decoded);
    AI_TakeCallContexts();
    const AI_tdst_StackRegs before = AI_tdst_StackRegs::Load();
    AI_tdst_StackRegs s = before;
    AI_tdst_ParamRegs p = AI_tdst_ParamRegs::Load();
    Locals<InCall> locals = Locals<InCall>::Load();
    StepRunner<InCall> caller{s, p, locals, decoded, StepDistance(decoded)};
    const AI_tdst_Step *first = nullptr;
    const AI_tdst_Decoded *body = QuickBody(function, first);
    Moved moved;
    AI_tdst_Node *end = body ? caller.template MoveArguments<Fixed>(node, *first, moved) : nullptr;
    if (!end) {
        end = caller.Arguments(node + 1);
        if (end->uc_Category != AI_C_CategRow_EndOfArgs) body = nullptr;
    }
    if (!body) [[unlikely]] {
        const AI_tdst_OpenCall call{function, AI_CurrentCallContext(), before.ul_Offset, before.i_Level};
        s.Store();
        p.Store();
        locals.Store();
        if (end->uc_Category != AI_C_CategRow_EndOfArgs) end = AI_RunArguments(end, &decoded);
        return AI_CloseCall(node, end, call);
    }

    const uint32_t base = AI_PushCallFrame(function, locals.ul_Base, locals.ul_Frame);
    Locals<true> frame = Locals<true>::At(base, 0);
    StepRunner<true> run{s, p, frame, *body, StepDistance(*body)};
    AI_tdst_Node *at = function->pst_Nodes + 1;
    bool leave = false;
    if (!moved.ul_Count || run.template TakeMoved<Fixed>(at, moved)) at = RunSteps<true, false>(run, at, leave);
    AI_tdst_Node *result = nullptr;
    if (!leave || AI_IsCode(at) ||
        (at->uc_Category != AI_C_CategRow_BodyEnd && at->uc_Category != AI_C_Category_End)) [[unlikely]] {
        s.Store();
        p.Store();
        frame.Store();
        result = LeaveQuickBody(at, *body);
        p = AI_tdst_ParamRegs::Load();
    }
    AI_PopCallFrame();
    AI_gi_CallContextLevel -= 2;
    // The value stack as the call found it, the parameter stack as the body
    // left it, the frame the caller's.
    before.Store();
    p.Store();
    AI_gul_SizeLocalStack = locals.ul_Base;
    AI_gul_SizeLocalFrame = locals.ul_Frame;
    return result ? result : end + 1;
}

// The commonest counts of moved arguments run unrolled.
template <bool InCall>
[[gnu::noinline]] AI_tdst_Node *RunCall(AI_tdst_Node *node, const AI_tdst_Decoded &decoded) {
    switch (reinterpret_cast<const AI_tdst_Step *>(uintptr_t(node) + StepDistance(decoded))->l_Target) {
    case 3: return RunCallOf<InCall, 1>(node, decoded);
    case 5: return RunCallOf<InCall, 2>(node, decoded);
    case 7: return RunCallOf<InCall, 3>(node, decoded);
    default: return RunCallOf<InCall, 0>(node, decoded);
    }
}

// Runs nodes undecoded from node on, the first one whatever it is; hands
// over (handover set) at the next node with a step of the decoded list.
template <bool InCall>
[[gnu::noinline]] AI_tdst_Node *RunUndecoded(AI_tdst_Node *node, const AI_tdst_Decoded *decoded, bool &handover) {
    AI_tdst_StackRegs s = AI_tdst_StackRegs::Load();
    Locals<InCall> locals = Locals<InCall>::Load();
    AI_tdst_ParamRegs p = AI_tdst_ParamRegs::Load();
    auto read = [&](const AI_tdst_Node *n, Operand &o) { return ReadOperand(n, locals, o); };
    handover = false;
    for (AI_tdst_Node *from = node;; ) {
        if (node != from) {
            if (const AI_tdst_Step *step = StepOf(decoded, node); step && step->uc_Kind != AI_C_Step_None) {
                handover = true;
                break;
            }
        }
        const int16_t param = node->w_Param;
        AI_tdst_Node *next;
        switch (node->uc_Category) {
        case AI_C_CategRow_Constant:
        case AI_C_CategRow_Local: {
            Operand a;
            if (!s.HasRoom() || !read(node, a)) goto leave;
            next = RunFused(s, p, node, a, read);
            if (next) break;
            uint8_t *cell = s.Cell(0);
            CopyPlain(cell, a.p_Value, a.ul_Size);
            // A local's entry names the variable, so an assignment writes it.
            s.Record(a.w_Row, a.b_Local ? a.p_Value : cell);
            next = node + 1;
            break;
        }
        case AI_C_CategRow_Keyword:
            switch (uint16_t(param)) {
            case AI_C_KwRow_ParamPush:
                if (!PushTopAsParam(s, p)) goto leave;
                next = node + 1;
                break;
            case AI_C_KwRow_ParamTake: {
                if (p.i_Level <= 0 || !s.HasRoom()) goto leave;
                const AI_tdst_StackEntry &top = p.Top();
                if (!PlainRow(top.w_TypeRow)) goto leave;
                uint32_t size = top.w_TypeRow == AI_C_Row_Vector ? 12 : 4;
                uint8_t *cell = s.Cell(0);
                CopyPlain(cell, top.p_Value, size);
                s.Record(top.w_TypeRow, cell);
                p.Take(size);
                next = node + 1;
                break;
            }
#define AI_INLINE_KEYWORD(row, operands, core)                                                                         \
    case row:                                                                                                          \
        if (!PlainTop(s, operands)) goto leave;                                                                        \
        next = core(s, node);                                                                                          \
        break;
                AI_INLINE_KEYWORD(AI_C_KwRow_Assign + 0, 2, Assign<2200>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Assign + 1, 2, Assign<2201>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Assign + 2, 2, Assign<2202>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Assign + 3, 1, Increment<1>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Assign + 4, 1, Increment<-1>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Assign + 5, 2, Assign<2205>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Assign + 9, 2, Compare<2209>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Assign + 10, 2, Compare<2210>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Assign + 11, 2, Compare<2211>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Assign + 12, 2, Compare<2212>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Assign + 13, 2, Compare<2213>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Assign + 14, 2, Compare<2214>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Assign + 15, 2, Arith<2215>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Assign + 16, 2, Arith<2216>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Assign + 17, 2, Arith<2217>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Jump + 0, 0, Jump<2300>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Jump + 1, 1, Jump<2301>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Jump + 2, 1, Jump<2302>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Jump + 3, 1, Jump<2304>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Jump + 4, 1, Jump<2305>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Vector + 0, 2, Vector<2400>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Vector + 1, 2, Vector<2401>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Vector + 2, 2, Vector<2402>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Vector + 3, 2, Vector<2403>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Vector + 5, 2, Vector<2405>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Vector + 6, 2, Vector<2406>)
                AI_INLINE_KEYWORD(AI_C_KwRow_Vector + 7, 2, Vector<2407>)
#undef AI_INLINE_KEYWORD
            default: goto leave;
            }
            break;
        default: goto leave;
        }
        node = next;
        if (AI_IsCode(node)) break;
    }
leave:
    s.Store();
    p.Store();
    locals.Store();
    return node;
}

// The runner, made twice: outside calls no frame extent is kept.
template <bool InCall> [[gnu::always_inline]] inline AI_tdst_Node *RunInline(AI_tdst_Node *node, const AI_tdst_Decoded *decoded) {
    for (;;) {
        if (const AI_tdst_Step *step = StepOf(decoded, node); step && step->uc_Kind != AI_C_Step_None) {
            bool leave;
            node = RunDecoded<InCall>(node, *decoded, leave);
            if (leave) return node;
        }
        bool handover;
        node = RunUndecoded<InCall>(node, decoded, handover);
        if (!handover) return node;
    }
}

} // namespace

AI_tdst_Node *AI_RunInline(AI_tdst_Node *node, const AI_tdst_Decoded *decoded) {
    return AI_gi_FunctionStackLevel > 0 ? RunInline<true>(node, decoded) : RunInline<false>(node, decoded);
}

AI_tdst_Node *AI_RunInlineInCall(AI_tdst_Node *node, const AI_tdst_Decoded *decoded) {
    return RunInline<true>(node, decoded);
}
