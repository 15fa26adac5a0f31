// Keyword evaluators. Binary operators work on the raw words of the two top
// cells and leave their result in the deeper cell; assignments write through
// the address of the left entry (a variable, an element or the scratch cell
// of a refused access). Integer arithmetic wraps (it is done on unsigned
// words); integer division by 0 gives 0 and INT_MIN / -1 gives INT_MIN, as
// the host would otherwise raise a signal.
#include "ai/AIkeywords.h"

#include <climits>
#include <cstring>

#include "ai/AIerror.h"
#include "ai/AIinterp.h"
#include "ai/AIref32.h"
#include "ai/AItables.h"
#include "base/log.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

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

int32_t Divide(int32_t l, int32_t r) {
    if (r == 0) {
        AI_ScriptError("integer division by zero");
        return 0;
    }
    if (l == INT_MIN && r == -1) return INT_MIN;
    return l / r;
}

int32_t IntOp(int id, int32_t l, int32_t r) {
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

float FloatOp(int id, float l, float r) {
    switch (id) {
    case 2215: case 2202: return l - r;
    case 2216: case 2201: return l + r;
    case 2217: case 2205: return l * r;
    default: return l / r;
    }
}

// The current track's node slot; a null slot (no track running) is a scratch word.
AI_tdst_Node **TrackSlot() {
    static AI_tdst_Node *s_none;
    return AI_gpul_CurrentTrack ? AI_gpul_CurrentTrack : &s_none;
}

MATH_tdst_Vector Vec(const void *p) {
    MATH_tdst_Vector v;
    std::memcpy(&v, p, 12);
    return v;
}

// Runs a core on the global counters.
template <AI_tdst_Node *(*Core)(AI_tdst_StackRegs &, AI_tdst_Node *)> AI_tdst_Node *OnGlobals(AI_tdst_Node *node) {
    AI_tdst_StackRegs s = AI_tdst_StackRegs::Load();
    AI_tdst_Node *next = Core(s, node);
    s.Store();
    return next;
}

} // namespace

AI_tdst_Node *AI_Kw_Suspend(AI_tdst_Node *node) {
    if (AI_gi_FunctionStackLevel > 0) {
        // The resume node lies inside a called body that the track cannot re-enter.
        AI_ScriptError("suspension inside a called function");
        return AI_Code(AI_C_Code_Stop);
    }
    *TrackSlot() = node + node->l_Value;
    return AI_Code(AI_C_Code_Suspend);
}

AI_tdst_Node *AI_Kw_SelectTarget(AI_tdst_Node *node) {
    uint8_t *cell;
    if (!Need(1)) return AI_Code(AI_C_Code_LeaveTrack);
    cell = Cell(1);
    uint32_t word = uint32_t(I(cell));
    Drop(1);
    if (WOR_gpst_WorldAIInstance && word == Ref32::Of(WOR_gpst_WorldAIInstance).ul_Word) {
        AI_gpst_CalledInstance = WOR_gpst_WorldAIInstance;
        AI_gpst_CalledGameObject = nullptr;
        return node + 1;
    }
    OBJ_tdst_GameObject *object = AI_ObjectFromWord(word);
    if (!object) {
        AI_ScriptError("target selection of a null object");
        return node + 1;
    }
    AI_gpst_CalledGameObject = object;
    AI_gpst_CalledInstance = AI_InstanceOf(object);
    return node + 1;
}

int AI_WaitTimerStep(AI_tdst_Instance *instance) {
    float &timer = instance->af_TrackTimer[AI_gi_CurrentTrackIndex];
    timer += AI_FrameTime();
    if (timer < 0.0f) return 1;
    timer = 0.0f;
    return 0;
}

// The instance whose current-track timer the wait keywords use; null (a
// script error) when the called instance is none or the track index is off.
static AI_tdst_Instance *WaitInstance() {
    AI_tdst_Instance *instance = AI_gpst_CalledInstance;
    AI_ResetCalledPair();
    if (!instance || AI_gi_CurrentTrackIndex < 0 || AI_gi_CurrentTrackIndex >= AI_C_NbTracks) {
        AI_ScriptError("wait countdown without an instance track");
        return nullptr;
    }
    return instance;
}

AI_tdst_Node *AI_Kw_WaitTest(AI_tdst_Node *node) {
    AI_tdst_Instance *instance = WaitInstance();
    AI_PushInt(instance ? AI_WaitTimerStep(instance) : 0);
    return node + 1;
}

AI_tdst_Node *AI_Kw_WaitStart(AI_tdst_Node *node) {
    AI_tdst_Instance *instance = WaitInstance();
    float seconds = AI_StackGetFloat();
    if (instance) instance->af_TrackTimer[AI_gi_CurrentTrackIndex] = -seconds;
    return node + 1;
}

AI_tdst_Node *AI_Kw_Return(AI_tdst_Node *node) {
    if (AI_gi_FunctionStackLevel == 0) {
        *TrackSlot() = nullptr;
        return AI_Code(AI_C_Code_LeaveTrack);
    }
    AI_tdst_Node *end = node;
    while (end->uc_Category != AI_C_CategRow_BodyEnd && end->uc_Category != AI_C_Category_End) ++end;
    return end;
}

AI_tdst_Node *AI_Kw_ParamPush(AI_tdst_Node *node) {
    if (!Need(1)) return AI_Code(AI_C_Code_LeaveTrack);
    AI_tdst_StackEntry entry = AI_TakeEntry();
    AI_ParamPush(&entry);
    return node + 1;
}

AI_tdst_Node *AI_Kw_ParamTake(AI_tdst_Node *node) {
    AI_ParamTake();
    return node + 1;
}

AI_tdst_Node *AI_Kw_ParamPeek(AI_tdst_Node *node) {
    int32_t n = AI_TakeNumber();
    if (n < 0 || n >= AI_gi_PushLevel) {
        AI_ScriptError("parameter stack read beyond its values");
        AI_PushInt(0);
        return node + 1;
    }
    const AI_tdst_StackEntry &entry = AI_gst_ParamStack.ast_Entries[AI_gi_PushLevel - 1 - n];
    AI_PushValue(entry.p_Value, entry.w_TypeRow);
    return node + 1;
}

AI_tdst_Node *AI_Kw_ParamDrop(AI_tdst_Node *node) {
    int32_t n = AI_TakeNumber();
    if (n < 0 || n > AI_gi_PushLevel) {
        AI_ScriptError("parameter stack dropped beyond its values");
        n = n < 0 ? 0 : AI_gi_PushLevel;
    }
    for (int32_t i = 0; i < n; ++i) {
        AI_gi_PushLevel -= 1;
        AI_gul_PushOffset -= AI_TypeSize(AI_gst_ParamStack.ast_Entries[AI_gi_PushLevel].w_TypeRow);
    }
    return node + 1;
}

AI_tdst_Node *AI_Kw_Stop(AI_tdst_Node *node) {
    (void)node;
    *TrackSlot() = nullptr;
    return AI_Code(AI_C_Code_Stop);
}

AI_tdst_Node *AI_Kw_ReturnTrack(AI_tdst_Node *node) {
    (void)node;
    if (AI_gi_FunctionStackLevel != 0)
        ERR_AssertFailed(0, "Libraries\\AIinterp\\Sources\\Keywords\\AIkeywords", __LINE__,
                         "AI_gi_FunctionStackLevel == 0", "The function [ReturnTrack] cannot be use inside a function",
                         nullptr, 1);
    *TrackSlot() = nullptr;
    return AI_Code(AI_C_Code_ReturnTrack);
}

template <int Id> [[gnu::always_inline]] static inline AI_tdst_Node *Arith(AI_tdst_StackRegs &s, AI_tdst_Node *node) {
    if (!Need(s, 2)) return AI_Code(AI_C_Code_LeaveTrack);
    uint8_t *l = s.Cell(2), *r = s.Cell(1);
    int16_t lr = s.Entry(2).w_TypeRow, rr = s.Entry(1).w_TypeRow;
    s.Drop(1);
    AI_tdst_StackEntry &result = s.Entry(1);
    result.p_Value = l;
    if (lr == AI_C_Row_Float || rr == AI_C_Row_Float) {
        float fl = AsFloat(lr, l), fr = AsFloat(rr, r);
        if constexpr (IsFloatArith(Id))
            SetF(l, FloatOp(Id, fl, fr));
        else
            SetF(l, float(IntOp(Id, AI_RoundToInt(fl), AI_RoundToInt(fr))));
        result.w_TypeRow = AI_C_Row_Float;
    } else {
        SetI(l, IntOp(Id, I(l), I(r)));
        result.w_TypeRow = AI_C_Row_Int;
    }
    return node + 1;
}

template <int Id> AI_tdst_Node *AI_Kw_Arith(AI_tdst_Node *node) { return OnGlobals<Arith<Id>>(node); }

// A value read through its copy operation into a cell-sized buffer.
static void ReadValue(const AI_tdst_StackEntry &entry, void *out) { AI_CopyTyped(entry.w_TypeRow, entry.p_Value, out); }

// The first word of a value read through its copy operation; the rows up to
// the vector copy plain bytes, so their word is read in place.
static inline uint32_t FirstWord(const AI_tdst_StackEntry &entry) {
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
template <int Id, class T> static bool CompareAs(T a, T b) {
    switch (Id) {
    case 2209: return a == b;
    case 2214: return a != b;
    case 2210: return a >= b;
    case 2212: return a > b;
    case 2211: return a <= b;
    default: return a < b;
    }
}

template <int Id> [[gnu::always_inline]] static inline AI_tdst_Node *Compare(AI_tdst_StackRegs &s, AI_tdst_Node *node) {
    if (!Need(s, 2)) return AI_Code(AI_C_Code_LeaveTrack);
    int16_t lr = s.Entry(2).w_TypeRow, rr = s.Entry(1).w_TypeRow;
    uint32_t l = FirstWord(s.Entry(2)), r = FirstWord(s.Entry(1));
    bool result;
    if (lr == AI_C_Row_Float) {
        result = CompareAs<Id>(F(&l), rr == AI_C_Row_Float ? F(&r) : float(I(&r)));
    } else {
        result = CompareAs<Id>(I(&l), (lr == AI_C_Row_Int && rr == AI_C_Row_Float) ? AI_RoundToInt(F(&r)) : I(&r));
    }
    s.Drop(1);
    uint8_t *cell = s.Cell(1);
    SetI(cell, result ? 1 : 0);
    s.Entry(1) = {AI_C_Row_Bool, cell};
    return node + 1;
}

template <int Id> AI_tdst_Node *AI_Kw_Compare(AI_tdst_Node *node) { return OnGlobals<Compare<Id>>(node); }

template <int Id> [[gnu::always_inline]] static inline AI_tdst_Node *Assign(AI_tdst_StackRegs &s, AI_tdst_Node *node) {
    if (!Need(s, 2)) return AI_Code(AI_C_Code_LeaveTrack);
    uint8_t *r = s.Cell(1);
    int16_t rr = s.Entry(1).w_TypeRow;
    AI_tdst_StackEntry var = s.Entry(2);
    s.Drop(2);
    void *v = var.p_Value;
    if constexpr (Id == 2200) {
        if (var.w_TypeRow == AI_C_Row_Float)
            SetF(v, AsFloat(rr, r));
        else if (var.w_TypeRow == AI_C_Row_Int)
            SetI(v, AsInt(rr, r));
        else
            std::memcpy(v, r, 4);
    } else if constexpr (IsFloatArith(Id)) {
        if (var.w_TypeRow == AI_C_Row_Float)
            SetF(v, FloatOp(Id, F(v), AsFloat(rr, r)));
        else
            SetI(v, IntOp(Id, I(v), var.w_TypeRow == AI_C_Row_Int ? AsInt(rr, r) : I(r)));
    } else {
        if (var.w_TypeRow == AI_C_Row_Float)
            SetF(v, float(IntOp(Id, AI_RoundToInt(F(v)), AsInt(rr, r))));
        else
            SetI(v, IntOp(Id, I(v), var.w_TypeRow == AI_C_Row_Int ? AsInt(rr, r) : I(r)));
    }
    return node + 1;
}

template <int Id> AI_tdst_Node *AI_Kw_Assign(AI_tdst_Node *node) { return OnGlobals<Assign<Id>>(node); }

template <int Step> [[gnu::always_inline]] static inline AI_tdst_Node *Increment(AI_tdst_StackRegs &s, AI_tdst_Node *node) {
    if (!Need(s, 1)) return AI_Code(AI_C_Code_LeaveTrack);
    AI_tdst_StackEntry var = s.Entry(1);
    s.Drop(1);
    if (var.w_TypeRow == AI_C_Row_Float) {
        SetF(var.p_Value, F(var.p_Value) + float(Step));
    } else if (uint32_t(var.w_TypeRow) <= uint32_t(AI_C_Row_Vector)) {
        SetI(var.p_Value, int32_t(uint32_t(I(var.p_Value)) + uint32_t(Step)));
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

template <int Step> AI_tdst_Node *AI_Kw_Increment(AI_tdst_Node *node) { return OnGlobals<Increment<Step>>(node); }

// A one-operand keyword: change rewrites the top cell (given its entry);
// the entry then designates the cell.
template <typename Change> static AI_tdst_Node *Unary(AI_tdst_Node *node, Change change) {
    if (!Need(1)) return AI_Code(AI_C_Code_LeaveTrack);
    AI_tdst_StackEntry &top = Entry(1);
    uint8_t *cell = Cell(1);
    change(top, cell);
    top.p_Value = cell;
    return node + 1;
}

AI_tdst_Node *AI_Kw_Not(AI_tdst_Node *node) {
    return Unary(node, [](AI_tdst_StackEntry &top, uint8_t *cell) {
        alignas(16) uint8_t value[AI_C_StackCellSize] = {};
        ReadValue(top, value);
        if (top.w_TypeRow == AI_C_Row_Float)
            SetF(cell, F(value) == 0.0f ? 1.0f : 0.0f);
        else
            SetI(cell, I(value) == 0 ? 255 : 0);
    });
}

AI_tdst_Node *AI_Kw_Negate(AI_tdst_Node *node) {
    return Unary(node, [](AI_tdst_StackEntry &top, uint8_t *cell) {
        if (top.w_TypeRow == AI_C_Row_Float)
            SetF(cell, -F(cell));
        else
            SetI(cell, int32_t(0u - uint32_t(I(cell))));
    });
}

AI_tdst_Node *AI_Kw_Complement(AI_tdst_Node *node) {
    return Unary(node, [](AI_tdst_StackEntry &top, uint8_t *cell) {
        SetI(cell, ~AsInt(top.w_TypeRow, cell));
        top.w_TypeRow = AI_C_Row_Int;
    });
}

AI_tdst_Node *AI_Kw_SameObject(AI_tdst_Node *node) {
    if (!Need(2)) return AI_Code(AI_C_Code_LeaveTrack);
    uint32_t r = AI_ResolveObjectWord(uint32_t(I(Cell(1))));
    uint32_t l = AI_ResolveObjectWord(uint32_t(I(Cell(2))));
    Drop(2);
    AI_PushInt(l == r ? 1 : 0);
    return node + 1;
}

template <int Id> [[gnu::always_inline]] static inline AI_tdst_Node *Jump(AI_tdst_StackRegs &s, AI_tdst_Node *node) {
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

template <int Id> AI_tdst_Node *AI_Kw_Jump(AI_tdst_Node *node) { return OnGlobals<Jump<Id>>(node); }

template <int Id> [[gnu::always_inline]] static inline AI_tdst_Node *Vector(AI_tdst_StackRegs &s, AI_tdst_Node *node) {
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

template <int Id> AI_tdst_Node *AI_Kw_Vector(AI_tdst_Node *node) { return OnGlobals<Vector<Id>>(node); }

// Takes R and L, reads L's value through its copy operation, lets change
// edit it (with R's entry and raw cell), then writes it back into L's
// variable, or pushes it with L's type when Push.
template <bool Push, typename Change> static AI_tdst_Node *RewriteLeft(AI_tdst_Node *node, Change change) {
    if (!Need(2)) return AI_Code(AI_C_Code_LeaveTrack);
    const uint8_t *r = Cell(1);
    AI_tdst_StackEntry re = Entry(1), l = Entry(2);
    Drop(2);
    alignas(16) uint8_t value[AI_C_StackCellSize] = {};
    ReadValue(l, value);
    change(value, re, r);
    if constexpr (Push)
        AI_PushValue(value, l.w_TypeRow);
    else
        AI_CopyTyped(l.w_TypeRow, value, l.p_Value);
    return node + 1;
}

AI_tdst_Node *AI_Kw_AssignWhole(AI_tdst_Node *node) {
    return RewriteLeft<false>(node, [](uint8_t *value, const AI_tdst_StackEntry &re, const uint8_t *) {
        ReadValue(re, value);
    });
}

AI_tdst_Node *AI_Kw_TextRefAdd(AI_tdst_Node *node) {
    return RewriteLeft<true>(node, [](uint8_t *value, const AI_tdst_StackEntry &, const uint8_t *r) {
        SetI(value + 4, int32_t(uint32_t(I(value + 4)) + uint32_t(I(r))));
    });
}

AI_tdst_Node *AI_Kw_AssignFirstWord(AI_tdst_Node *node) {
    return RewriteLeft<false>(node, [](uint8_t *value, const AI_tdst_StackEntry &, const uint8_t *r) {
        SetI(value, I(r));
    });
}

// The value rows whose copies are plain bytes: their nodes need no call out.
static inline bool PlainRow(int16_t row) { return uint32_t(row) <= uint32_t(AI_C_Row_Vector); }
// Copies a plain value of 4 or 12 bytes with fixed-size moves.
static inline void CopyPlain(void *destination, const void *source, uint32_t size) {
    if (size == 12)
        std::memcpy(destination, source, 12);
    else
        std::memcpy(destination, source, 4);
}
static inline bool PlainTop(const AI_tdst_StackRegs &s, int n) {
    if (!s.Holds(n)) return false;
    for (int d = 1; d <= n; ++d)
        if (!PlainRow(s.Entry(d).w_TypeRow)) return false;
    return true;
}

AI_tdst_Node *AI_RunInline(AI_tdst_Node *node) {
    AI_tdst_StackRegs s = AI_tdst_StackRegs::Load();
    const uint32_t base = AI_gul_SizeLocalStack;
    const bool inCall = AI_gi_FunctionStackLevel > 0;
    uint32_t frame = AI_gul_SizeLocalFrame;
    AI_tdst_ParamRegs p = AI_tdst_ParamRegs::Load();
    for (;;) {
        const int16_t param = node->w_Param;
        AI_tdst_Node *next;
        switch (node->uc_Category) {
        case AI_C_CategRow_Constant:
            if (uint32_t(param) > uint32_t(AI_C_Row_Float) || !s.HasRoom()) goto leave;
            s.PushWord(&node->l_Value, param);
            next = node + 1;
            break;
        case AI_C_CategRow_Local: {
            if (!PlainRow(param) || !s.HasRoom()) goto leave;
            uint32_t size = param == AI_C_Row_Vector ? 12 : 4;
            uint8_t *local = AI_LocalSlot(node->l_Value, size, base);
            if (!local) goto leave;
            if (inCall && uint32_t(node->l_Value) + size > frame) frame = uint32_t(node->l_Value) + size;
            uint8_t *cell = s.Cell(0);
            CopyPlain(cell, local, size);
            s.Record(param, local);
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

// The instantiations the keyword table names.
template AI_tdst_Node *AI_Kw_Arith<2215>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Arith<2216>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Arith<2217>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Arith<2218>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Arith<2222>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Arith<2223>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Arith<2224>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Arith<2225>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Arith<2226>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Compare<2209>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Compare<2210>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Compare<2211>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Compare<2212>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Compare<2213>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Compare<2214>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Assign<2200>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Assign<2201>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Assign<2202>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Assign<2205>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Assign<2206>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Assign<2219>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Assign<2220>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Assign<2221>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Assign<2227>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Assign<2228>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Increment<1>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Increment<-1>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Jump<2300>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Jump<2301>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Jump<2302>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Jump<2304>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Jump<2305>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Jump<2306>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Vector<2400>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Vector<2401>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Vector<2402>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Vector<2403>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Vector<2404>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Vector<2405>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Vector<2406>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Vector<2407>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Vector<2408>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Vector<2409>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Vector<2410>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Vector<2411>(AI_tdst_Node *);
template AI_tdst_Node *AI_Kw_Vector<2412>(AI_tdst_Node *);
