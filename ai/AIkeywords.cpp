// Keyword evaluators: control flow, target selection, wait countdown, the
// parameter stack and the operators, whose cores (shared with the inline
// runner) live in AIkwcore.h.
#include "ai/AIkeywords.h"

#include <cstring>

#include "ai/AIerror.h"
#include "ai/AIinterp.h"
#include "ai/AIkwcore.h"
#include "ai/AIref32.h"
#include "ai/AItables.h"
#include "base/log.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"

using namespace AIkw;

namespace {

// The current track's node slot; a null slot (no track running) is a scratch word.
AI_tdst_Node **TrackSlot() {
    static AI_tdst_Node *s_none;
    return AI_gpul_CurrentTrack ? AI_gpul_CurrentTrack : &s_none;
}

// Runs a core on the global counters.
template <AI_tdst_Node *(*Core)(AI_tdst_StackRegs &, AI_tdst_Node *)> AI_tdst_Node *OnGlobals(AI_tdst_Node *node) {
    // The core works on a copy of the counters, and Store then overwrites the globals with it: a
    // push made on the globals inside a core would be lost unless the core loaded them again.
    AI_tdst_StackRegs s = AI_tdst_StackRegs::Load();
    AI_tdst_Node *next = Core(s, node);
    s.Store();
    return next;
}

} // namespace

// Stores where the track resumes, l_Value nodes from this one (3 passes over the next two), and
// returns the suspend code in place of a node. The function level is checked first, so a refused
// suspension leaves the track slot as it was.
AI_tdst_Node *AI_Kw_Suspend(AI_tdst_Node *node) {
    if (AI_gi_FunctionStackLevel > 0) {
        // The resume node lies inside a called body that the track cannot re-enter.
        AI_ScriptError("suspension inside a called function");
        return AI_Code(AI_C_Code_Stop);
    }
    *TrackSlot() = node + node->l_Value;
    return AI_Code(AI_C_Code_Suspend);
}

// Takes one object word and aims the called pair at it. An object without a script instance gives
// a null called instance; a null object reports an error, leaves the pair unchanged and lets the
// script go on.
AI_tdst_Node *AI_Kw_SelectTarget(AI_tdst_Node *node) {
    uint8_t *cell;
    if (!Need(1)) return AI_Code(AI_C_Code_LeaveTrack);
    cell = Cell(1);
    uint32_t word = uint32_t(I(cell));
    Drop(1);
    // The world's instance is selected without an object, so its word has to be recognised before
    // the word is looked up as an object.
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

// The timer counts up from a negative start: after a wait of 0.05 s, frames of 0.02 s bring it to
// -0.03, -0.01 and then 0.01, which is set to 0 and ends the wait. Returns 1 while waiting. The
// caller must have checked the instance and the track index, as WaitInstance does.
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
    // This overwrites the called instance, so it must follow the read above. It also runs on the
    // error path, which leaves the next access aimed at the current pair.
    AI_ResetCalledPair();
    if (!instance || AI_gi_CurrentTrackIndex < 0 || AI_gi_CurrentTrackIndex >= AI_C_NbTracks) {
        AI_ScriptError("wait countdown without an instance track");
        return nullptr;
    }
    return instance;
}

AI_tdst_Node *AI_Kw_WaitTest(AI_tdst_Node *node) {
    AI_tdst_Instance *instance = WaitInstance();
    // 1 means still waiting, 0 elapsed; an error answers 0 too, so a result is pushed either way.
    AI_PushInt(instance ? AI_WaitTimerStep(instance) : 0);
    return node + 1;
}

AI_tdst_Node *AI_Kw_WaitStart(AI_tdst_Node *node) {
    AI_tdst_Instance *instance = WaitInstance();
    // Taken even without an instance, so the stack stays balanced.
    float seconds = AI_StackGetFloat();
    if (instance) instance->af_TrackTimer[AI_gi_CurrentTrackIndex] = -seconds;
    return node + 1;
}

AI_tdst_Node *AI_Kw_Return(AI_tdst_Node *node) {
    if (AI_gi_FunctionStackLevel == 0) {
        *TrackSlot() = nullptr;
        return AI_Code(AI_C_Code_LeaveTrack);
    }
    // Inside a called function the track slot is left alone and the node that closes the body
    // becomes the next one. The scan has no limit, so a body must end with one of the two
    // categories.
    AI_tdst_Node *end = node;
    while (end->uc_Category != AI_C_CategRow_BodyEnd && end->uc_Category != AI_C_Category_End) ++end;
    return end;
}

AI_tdst_Node *AI_Kw_ParamPush(AI_tdst_Node *node) {
    if (!Need(1)) return AI_Code(AI_C_Code_LeaveTrack);
    // Nothing may be pushed on the value stack between these two calls: the taken entry can still
    // point into the cell just freed.
    AI_tdst_StackEntry entry = AI_TakeEntry();
    AI_ParamPush(&entry);
    return node + 1;
}

AI_tdst_Node *AI_Kw_ParamTake(AI_tdst_Node *node) {
    AI_ParamTake();
    return node + 1;
}

// Index 0 is the top: with three values, 0 reads entry 2 and 2 reads entry 0, while 3 is an error.
// The entry stays on the parameter stack, and an error pushes 0 so that the following nodes still
// find a value.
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
    // Here n may equal the level, which empties the stack. Outside the range it is clamped: with
    // two values, 5 drops both and -1 drops none.
    if (n < 0 || n > AI_gi_PushLevel) {
        AI_ScriptError("parameter stack dropped beyond its values");
        n = n < 0 ? 0 : AI_gi_PushLevel;
    }
    // Values are packed by size, so the byte offset has to go back entry by entry, each time by
    // the size of that entry's type.
    for (int32_t i = 0; i < n; ++i) {
        AI_gi_PushLevel -= 1;
        AI_gul_PushOffset -= AI_TypeSize(AI_gst_ParamStack.ast_Entries[AI_gi_PushLevel].w_TypeRow);
    }
    return node + 1;
}

// Unlike AI_Kw_Return, this clears the track slot even from inside a called function.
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


template <int Id> AI_tdst_Node *AI_Kw_Arith(AI_tdst_Node *node) { return OnGlobals<Arith<Id>>(node); }



template <int Id> AI_tdst_Node *AI_Kw_Compare(AI_tdst_Node *node) { return OnGlobals<Compare<Id>>(node); }


template <int Id> AI_tdst_Node *AI_Kw_Assign(AI_tdst_Node *node) { return OnGlobals<Assign<Id>>(node); }


template <int Step> AI_tdst_Node *AI_Kw_Increment(AI_tdst_Node *node) { return OnGlobals<Increment<Step>>(node); }

// A one-operand keyword: change rewrites the top cell (given its entry);
// the entry then designates the cell.
template <typename Change> static AI_tdst_Node *Unary(AI_tdst_Node *node, Change change) {
    if (!Need(1)) return AI_Code(AI_C_Code_LeaveTrack);
    AI_tdst_StackEntry &top = Entry(1);
    uint8_t *cell = Cell(1);
    change(top, cell);
    // The entry may have pointed at a variable while the cell held a copy; a later read through it
    // would then miss the result.
    top.p_Value = cell;
    return node + 1;
}

// The type row is kept: float 0 becomes 1.0 and 2.5 becomes 0.0, while integer 0 becomes 255 and 5
// becomes 0.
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

// The unsigned subtraction wraps where signed negation would overflow, so -2147483648 stays as it
// is.
AI_tdst_Node *AI_Kw_Negate(AI_tdst_Node *node) {
    return Unary(node, [](AI_tdst_StackEntry &top, uint8_t *cell) {
        if (top.w_TypeRow == AI_C_Row_Float)
            SetF(cell, -F(cell));
        else
            SetI(cell, int32_t(0u - uint32_t(I(cell))));
    });
}

// The row becomes integer only after AsInt has used the old one to read the cell. An integer 5
// gives -6.
AI_tdst_Node *AI_Kw_Complement(AI_tdst_Node *node) {
    return Unary(node, [](AI_tdst_StackEntry &top, uint8_t *cell) {
        SetI(cell, ~AsInt(top.w_TypeRow, cell));
        top.w_TypeRow = AI_C_Row_Int;
    });
}

// The words are compared after resolving, not as they lie on the stack. Both cells are read before
// the push, which puts the result where L was.
AI_tdst_Node *AI_Kw_SameObject(AI_tdst_Node *node) {
    if (!Need(2)) return AI_Code(AI_C_Code_LeaveTrack);
    uint32_t r = AI_ResolveObjectWord(uint32_t(I(Cell(1))));
    uint32_t l = AI_ResolveObjectWord(uint32_t(I(Cell(2))));
    Drop(2);
    AI_PushInt(l == r ? 1 : 0);
    return node + 1;
}


template <int Id> AI_tdst_Node *AI_Kw_Jump(AI_tdst_Node *node) { return OnGlobals<Jump<Id>>(node); }


template <int Id> AI_tdst_Node *AI_Kw_Vector(AI_tdst_Node *node) { return OnGlobals<Vector<Id>>(node); }

// Takes R and L, reads L's value through its copy operation, lets change
// edit it (with R's entry and raw cell), then writes it back into L's
// variable, or pushes it with L's type when Push.
template <bool Push, typename Change> static AI_tdst_Node *RewriteLeft(AI_tdst_Node *node, Change change) {
    if (!Need(2)) return AI_Code(AI_C_Code_LeaveTrack);
    const uint8_t *r = Cell(1);
    AI_tdst_StackEntry re = Entry(1), l = Entry(2);
    // From here r points at a freed cell and the next push lands in L's cell, so change has to
    // run, on a local buffer, before anything is pushed.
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

// R fills the buffer by its own type, but the write-back goes by L's type row.
AI_tdst_Node *AI_Kw_AssignWhole(AI_tdst_Node *node) {
    return RewriteLeft<false>(node, [](uint8_t *value, const AI_tdst_StackEntry &re, const uint8_t *) {
        ReadValue(re, value);
    });
}

// With L holding the words 7 and 10, adding 3 pushes 7 and 13; L's variable is not written.
AI_tdst_Node *AI_Kw_TextRefAdd(AI_tdst_Node *node) {
    return RewriteLeft<true>(node, [](uint8_t *value, const AI_tdst_StackEntry &, const uint8_t *r) {
        SetI(value + 4, int32_t(uint32_t(I(value + 4)) + uint32_t(I(r))));
    });
}

// R's raw word is stored without conversion and the rest of L is kept: words 7 and 10 assigned 3
// become 3 and 10.
AI_tdst_Node *AI_Kw_AssignFirstWord(AI_tdst_Node *node) {
    return RewriteLeft<false>(node, [](uint8_t *value, const AI_tdst_StackEntry &, const uint8_t *r) {
        SetI(value, I(r));
    });
}

// The instantiations the keyword table names.
template AI_tdst_Node *AI_Kw_Arith<2215>(AI_tdst_Node *);
// The templates are defined in this source file, so the table can link only to arguments
// instantiated here; a new id needs its own line.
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
// These two are told apart by their step, not by a keyword id.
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
