// The operator cores shared by the keyword handlers and the inline runner:
// value helpers, and the cores that work on the value-stack counters held in
// registers. Binary operators work on the raw words of the two top cells and
// leave their result in the deeper cell; assignments write through the
// address of the left entry. Integer arithmetic wraps (it is done on unsigned
// words); integer division by 0 gives 0 and INT_MIN / -1 gives INT_MIN, as the
// host would otherwise raise a signal.
#pragma once

#include <climits>
#include <cstring>

#include "ai/AIerror.h"
#include "ai/AIinterp.h"
#include "ai/AItables.h"
#include "sdk/MATHs/MATHvector.h"

namespace AIkw {


// The handlers outside the inline runner work on the globals.
inline uint8_t *Cell(int depth) { return AI_tdst_StackRegs::Load().Cell(depth); }
inline AI_tdst_StackEntry &Entry(int depth) { return AI_tdst_StackRegs::Load().Entry(depth); }

// True when n entries are on the stack; else a script error (the caller leaves the track).
inline bool Need(AI_tdst_StackRegs &s, int n) {
    if (s.Holds(n)) [[likely]] return true;
    s.Store();
    AI_ScriptError("operator with too few values on the stack");
    return false;
}
inline bool Need(int n) {
    AI_tdst_StackRegs s = AI_tdst_StackRegs::Load();
    return Need(s, n);
}
inline void Drop(int n) {
    AI_tdst_StackRegs s = AI_tdst_StackRegs::Load();
    s.Drop(n);
    s.Store();
}

inline int32_t I(const void *p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline float F(const void *p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void SetI(void *p, int32_t v) { std::memcpy(p, &v, 4); }
inline void SetF(void *p, float v) { std::memcpy(p, &v, 4); }

// A word as a float or an integer of its row.
inline float AsFloat(int16_t row, const void *p) { return row == AI_C_Row_Float ? F(p) : float(I(p)); }
inline int32_t AsInt(int16_t row, const void *p) { return row == AI_C_Row_Float ? AI_RoundToInt(F(p)) : I(p); }

inline int32_t Divide(int32_t l, int32_t r) {
    if (r == 0) {
        AI_ScriptError("integer division by zero");
        return 0;
    }
    if (l == INT_MIN && r == -1) return INT_MIN;
    return l / r;
}

inline int32_t IntOp(int id, int32_t l, int32_t r) {
    uint32_t ul = uint32_t(l), ur = uint32_t(r);
    switch (id) {
    case 2215: case 2202: return int32_t(ul - ur);
    case 2216: case 2201: return int32_t(ul + ur);
    case 2217: case 2205: return int32_t(ul * ur);
    case 2218: case 2206: return Divide(l, r);
    case 2222: case 2219: return l | r;
    case 2223: case 2220: return l & r;
    case 2224: case 2221: return l ^ r;
    case 2225: case 2227: return int32_t(ul << (ur & 31));
    case 2226: case 2228: return l >> (ur & 31);
    }
    return 0;
}

constexpr bool IsFloatArith(int id) {
    return id == 2215 || id == 2216 || id == 2217 || id == 2218 || id == 2201 || id == 2202 || id == 2205 ||
           id == 2206;
}

inline float FloatOp(int id, float l, float r) {
    switch (id) {
    case 2215: case 2202: return l - r;
    case 2216: case 2201: return l + r;
    case 2217: case 2205: return l * r;
    default: return l / r;
    }
}

inline MATH_tdst_Vector Vec(const void *p) {
    MATH_tdst_Vector v;
    std::memcpy(&v, p, 12);
    return v;
}

// A value read through its copy operation into a cell-sized buffer.
inline void ReadValue(const AI_tdst_StackEntry &entry, void *out) { AI_CopyTyped(entry.w_TypeRow, entry.p_Value, out); }

// The first word of a value read through its copy operation; the rows up to
// the vector copy plain bytes, so their word is read in place.
inline uint32_t FirstWord(const AI_tdst_StackEntry &entry) {
    uint32_t word;
    if (uint32_t(entry.w_TypeRow) <= uint32_t(AI_C_Row_Vector)) {
        std::memcpy(&word, entry.p_Value, 4);
        return word;
    }
    alignas(16) uint8_t value[AI_C_StackCellSize] = {};
    ReadValue(entry, value);
    std::memcpy(&word, value, 4);
    return word;
}

// The comparison keyword Id applied to two values of one kind.
template <int Id, class T> bool CompareAs(T a, T b) {
    switch (Id) {
    case 2209: return a == b;
    case 2214: return a != b;
    case 2210: return a >= b;
    case 2212: return a > b;
    case 2211: return a <= b;
    default: return a < b;
    }
}

// The arithmetic keyword Id on the words l and r of rows lr and rr: writes
// the result to out (which may be l) and returns its row.
template <int Id> [[gnu::always_inline]] inline int16_t ArithValues(int16_t lr, const void *l, int16_t rr, const void *r,
                                                                    void *out) {
    if (lr == AI_C_Row_Float || rr == AI_C_Row_Float) {
        float fl = AsFloat(lr, l), fr = AsFloat(rr, r);
        if constexpr (IsFloatArith(Id))
            SetF(out, FloatOp(Id, fl, fr));
        else
            SetF(out, float(IntOp(Id, AI_RoundToInt(fl), AI_RoundToInt(fr))));
        return AI_C_Row_Float;
    }
    SetI(out, IntOp(Id, I(l), I(r)));
    return AI_C_Row_Int;
}

template <int Id> [[gnu::always_inline]] inline AI_tdst_Node *Arith(AI_tdst_StackRegs &s, AI_tdst_Node *node) {
    if (!Need(s, 2)) return AI_Code(AI_C_Code_LeaveTrack);
    uint8_t *l = s.Cell(2);
    int16_t row = ArithValues<Id>(s.Entry(2).w_TypeRow, l, s.Entry(1).w_TypeRow, s.Cell(1), l);
    s.Drop(1);
    s.Entry(1) = {row, l};
    return node + 1;
}

// The comparison keyword Id on the first words l and r of rows lr and rr.
template <int Id> [[gnu::always_inline]] inline bool CompareValues(int16_t lr, uint32_t l, int16_t rr, uint32_t r) {
    if (lr == AI_C_Row_Float) return CompareAs<Id>(F(&l), rr == AI_C_Row_Float ? F(&r) : float(I(&r)));
    return CompareAs<Id>(I(&l), (lr == AI_C_Row_Int && rr == AI_C_Row_Float) ? AI_RoundToInt(F(&r)) : I(&r));
}

template <int Id> [[gnu::always_inline]] inline AI_tdst_Node *Compare(AI_tdst_StackRegs &s, AI_tdst_Node *node) {
    if (!Need(s, 2)) return AI_Code(AI_C_Code_LeaveTrack);
    bool result = CompareValues<Id>(s.Entry(2).w_TypeRow, FirstWord(s.Entry(2)), s.Entry(1).w_TypeRow,
                                    FirstWord(s.Entry(1)));
    s.Drop(1);
    uint8_t *cell = s.Cell(1);
    SetI(cell, result ? 1 : 0);
    s.Entry(1) = {AI_C_Row_Bool, cell};
    return node + 1;
}

// The assignment keyword Id: the variable v of row vr takes the word r of row rr.
template <int Id> [[gnu::always_inline]] inline void AssignValue(int16_t vr, void *v, int16_t rr, const void *r) {
    if constexpr (Id == 2200) {
        if (vr == AI_C_Row_Float)
            SetF(v, AsFloat(rr, r));
        else if (vr == AI_C_Row_Int)
            SetI(v, AsInt(rr, r));
        else
            std::memcpy(v, r, 4);
    } else if constexpr (IsFloatArith(Id)) {
        if (vr == AI_C_Row_Float)
            SetF(v, FloatOp(Id, F(v), AsFloat(rr, r)));
        else
            SetI(v, IntOp(Id, I(v), vr == AI_C_Row_Int ? AsInt(rr, r) : I(r)));
    } else {
        if (vr == AI_C_Row_Float)
            SetF(v, float(IntOp(Id, AI_RoundToInt(F(v)), AsInt(rr, r))));
        else
            SetI(v, IntOp(Id, I(v), vr == AI_C_Row_Int ? AsInt(rr, r) : I(r)));
    }
}

template <int Id> [[gnu::always_inline]] inline AI_tdst_Node *Assign(AI_tdst_StackRegs &s, AI_tdst_Node *node) {
    if (!Need(s, 2)) return AI_Code(AI_C_Code_LeaveTrack);
    AI_tdst_StackEntry var = s.Entry(2);
    AssignValue<Id>(var.w_TypeRow, var.p_Value, s.Entry(1).w_TypeRow, s.Cell(1));
    s.Drop(2);
    return node + 1;
}

// Steps a plain variable (a row up to the vector) of row vr by Step.
template <int Step> [[gnu::always_inline]] inline void IncrementPlain(int16_t vr, void *v) {
    if (vr == AI_C_Row_Float)
        SetF(v, F(v) + float(Step));
    else
        SetI(v, int32_t(uint32_t(I(v)) + uint32_t(Step)));
}

template <int Step> [[gnu::always_inline]] inline AI_tdst_Node *Increment(AI_tdst_StackRegs &s, AI_tdst_Node *node) {
    if (!Need(s, 1)) return AI_Code(AI_C_Code_LeaveTrack);
    AI_tdst_StackEntry var = s.Entry(1);
    s.Drop(1);
    if (uint32_t(var.w_TypeRow) <= uint32_t(AI_C_Row_Vector)) {
        IncrementPlain<Step>(var.w_TypeRow, var.p_Value);
    } else {
        // Other rows go through their copy operation, which may read the globals.
        s.Store();
        alignas(16) uint8_t value[AI_C_StackCellSize] = {};
        AI_CopyTyped(var.w_TypeRow, var.p_Value, value);
        SetI(value, int32_t(uint32_t(I(value)) + uint32_t(Step)));
        AI_CopyTyped(var.w_TypeRow, value, var.p_Value);
    }
    return node + 1;
}

template <int Id> [[gnu::always_inline]] inline AI_tdst_Node *Jump(AI_tdst_StackRegs &s, AI_tdst_Node *node) {
    if constexpr (Id == 2300) {
        return node + node->l_Value;
    } else if constexpr (Id == 2306) {
        s.PushWord("\0\0\0", AI_C_Row_Bool);
        return node + node->l_Value;
    } else {
        if (!Need(s, 1)) return AI_Code(AI_C_Code_LeaveTrack);
        bool zero = I(s.Cell(1)) == 0;
        if constexpr (Id == 2301 || Id == 2302) {
            AI_tdst_StackEntry &top = s.Entry(1);
            top = {AI_C_Row_Int, s.Cell(1)};
        } else {
            s.Drop(1);
        }
        bool jump = (Id == 2301 || Id == 2304) ? zero : !zero;
        return jump ? node + node->l_Value : node + 1;
    }
}

template <int Id> [[gnu::always_inline]] inline AI_tdst_Node *Vector(AI_tdst_StackRegs &s, AI_tdst_Node *node) {
    constexpr int operands = Id == 2409 ? 1 : 2;
    if (!Need(s, operands)) return AI_Code(AI_C_Code_LeaveTrack);
    if constexpr (Id == 2409) {
        MATH_tdst_Vector v = Vec(s.Cell(1));
        v = {-v.x, -v.y, -v.z};
        std::memcpy(s.Cell(1), &v, 12);
        s.Entry(1) = {AI_C_Row_Vector, s.Cell(1)};
        return node + 1;
    } else if constexpr (Id >= 2400 && Id <= 2404) {
        AI_tdst_StackEntry r = s.Entry(1), var = s.Entry(2);
        uint8_t *rc = s.Cell(1);
        s.Drop(2);
        MATH_tdst_Vector v = Vec(var.p_Value);
        if constexpr (Id == 2400) {
            v = Vec(rc);
        } else if constexpr (Id == 2401 || Id == 2402) {
            MATH_tdst_Vector w = Vec(rc);
            float sign = Id == 2401 ? 1.0f : -1.0f;
            v = {v.x + sign * w.x, v.y + sign * w.y, v.z + sign * w.z};
        } else {
            float s = AsFloat(r.w_TypeRow, rc);
            if constexpr (Id == 2404) s = 1.0f / s;
            v = {v.x * s, v.y * s, v.z * s};
        }
        std::memcpy(var.p_Value, &v, 12);
        return node + 1;
    } else {
        alignas(16) uint8_t lv[AI_C_StackCellSize] = {}, rv[AI_C_StackCellSize] = {};
        AI_tdst_StackEntry le = s.Entry(2), re = s.Entry(1);
        if constexpr (Id == 2407 || Id == 2408 || Id == 2412) {
            ReadValue(le, lv);
            ReadValue(re, rv);
        } else {
            std::memcpy(lv, s.Cell(2), 12);
            std::memcpy(rv, s.Cell(1), 12);
        }
        s.Drop(1);
        uint8_t *out = s.Cell(1);
        MATH_tdst_Vector v{};
        if constexpr (Id == 2405 || Id == 2406) {
            MATH_tdst_Vector a = Vec(lv), b = Vec(rv);
            float sign = Id == 2406 ? 1.0f : -1.0f;
            v = {a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z};
        } else if constexpr (Id == 2410 || Id == 2411) {
            MATH_tdst_Vector a = Vec(lv), b = Vec(rv);
            bool equal = a.x == b.x && a.y == b.y && a.z == b.z;
            SetI(out, (Id == 2410) == equal ? 1 : 0);
            s.Entry(1) = {AI_C_Row_Int, out};
            return node + 1;
        } else if constexpr (Id == 2412) {
            float s = AsFloat(le.w_TypeRow, lv);
            MATH_tdst_Vector b = Vec(rv);
            v = {b.x * s, b.y * s, b.z * s};
        } else {
            bool leftVector = le.w_TypeRow == AI_C_Row_Vector;
            MATH_tdst_Vector a = leftVector ? Vec(lv) : Vec(rv);
            float s = leftVector ? AsFloat(re.w_TypeRow, rv) : AsFloat(le.w_TypeRow, lv);
            if constexpr (Id == 2408) s = 1.0f / s;
            v = {a.x * s, a.y * s, a.z * s};
        }
        std::memcpy(out, &v, 12);
        s.Entry(1) = {AI_C_Row_Vector, out};
        return node + 1;
    }
}

// The value rows whose copies are plain bytes: their nodes need no call out.
inline bool PlainRow(int16_t row) { return uint32_t(row) <= uint32_t(AI_C_Row_Vector); }
// Copies a plain value of 4 or 12 bytes with fixed-size moves.
inline void CopyPlain(void *destination, const void *source, uint32_t size) {
    if (size == 12)
        std::memcpy(destination, source, 12);
    else
        std::memcpy(destination, source, 4);
}
inline bool PlainTop(const AI_tdst_StackRegs &s, int n) {
    if (!s.Holds(n)) return false;
    for (int d = 1; d <= n; ++d)
        if (!PlainRow(s.Entry(d).w_TypeRow)) return false;
    return true;
}

} // namespace AIkw
