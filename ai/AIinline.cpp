// The inline runner: runs plain nodes with the value-stack and parameter-stack
// counters held in registers, and runs the commonest short node sequences of
// compiled scripts as one step each (a local stepped by one, a comparison
// feeding a conditional jump, an operator or assignment on two plain
// operands, a parameter pushed or taken into a local). A fused step leaves
// the stacks, the variables and the call frame exactly as its nodes would.
#include <cstring>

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

// Reads n as an operand; a local widens the call frame as pushing it would.
[[gnu::always_inline]] inline bool ReadOperand(const AI_tdst_Node *n, uint32_t base, bool inCall, uint32_t &frame,
                                               Operand &o) {
    const int16_t row = n->w_Param;
    if (n->uc_Category == AI_C_CategRow_Constant) {
        if (uint32_t(row) > uint32_t(AI_C_Row_Float)) return false;
        o = {row, 4, reinterpret_cast<uint8_t *>(const_cast<int32_t *>(&n->l_Value)), false};
        return true;
    }
    if (n->uc_Category != AI_C_CategRow_Local || !PlainRow(row)) return false;
    uint32_t size = row == AI_C_Row_Vector ? 12 : 4;
    uint8_t *local = AI_LocalSlot(n->l_Value, size, base);
    if (!local) return false;
    if (inCall && uint32_t(n->l_Value) + size > frame) frame = uint32_t(n->l_Value) + size;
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

} // namespace

AI_tdst_Node *AI_RunInline(AI_tdst_Node *node) {
    AI_tdst_StackRegs s = AI_tdst_StackRegs::Load();
    const uint32_t base = AI_gul_SizeLocalStack;
    const bool inCall = AI_gi_FunctionStackLevel > 0;
    uint32_t frame = AI_gul_SizeLocalFrame;
    AI_tdst_ParamRegs p = AI_tdst_ParamRegs::Load();
    auto read = [&](const AI_tdst_Node *n, Operand &o) { return ReadOperand(n, base, inCall, frame, o); };
    for (;;) {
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
            case AI_C_KwRow_ParamPush: {
                if (!PlainTop(s, 1)) goto leave;
                const AI_tdst_StackEntry &top = s.Entry(1);
                uint32_t size = top.w_TypeRow == AI_C_Row_Vector ? 12 : 4;
                if (!p.HasRoom(size)) goto leave;
                s.Drop(1);
                p.Push(top.w_TypeRow, top.p_Value, size);
                next = node + 1;
                break;
            }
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
    AI_gul_SizeLocalFrame = frame;
    return node;
}
