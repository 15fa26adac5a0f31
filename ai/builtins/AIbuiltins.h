// The built-in evaluators the function table names: track and execution
// built-ins, trace built-ins and the built-ins without effect, with the C
// twins that compiled scripts call.
//
// Notes on the other families: text references (AItext.h) read the text banks
// through TEXT_FindBank and TEXT_GetString (engine/text_banks.cpp: a bank's
// string block starts with one 32-bit offset per text, each checked against
// the block). The instance built-ins spread work over frames by the object's
// creation serial (ul_Serial), not its address, and the global object table is
// AI_gpst_MainActors. The input built-ins (AIinput.h) call the button mask in
// sdk/INOut, which reads the shell's input manager through INO_gst_InputLinks.
// The object-flag built-ins (AIobjflags.h) hide and disable through
// OBJ_SetControlFlags (engine/OBJects/OBJcontrol.h), read the user bits from
// uc_KindBits and return the time factor as a float from the evaluator and its
// twin. For field nodes (AIfields.h), a slot, word or letter index outside its
// table or string and a designer field without record are script errors that
// write nothing and give zero.
#pragma once

#include "ai/AIinterp.h"
#include "ai/AItables.h"

// Track and execution built-ins (the target is the called instance).
int AI_EvalFunc_AITrackIs_C(int32_t track, AI_tdst_Function *function);
int AI_EvalFunc_AIExecute_C(AI_tdst_Function *function);
void AI_EvalFunc_AITrackChange_C(int32_t track, AI_tdst_Function *function);
void AI_EvalFunc_AITrackClear_C(int32_t track);
void AI_EvalFunc_AITrackCurChange_C(AI_tdst_Function *function);
int AI_EvalFunc_AITrackCurClear_C();
int AI_EvalFunc_AITrackCurChangeNow_C(AI_tdst_Function *function);
AI_tdst_Function *AI_EvalFunc_AITrackGet_C(int32_t track);

AI_tdst_Node *AI_EvalFunc_AITrackIs(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AIExecute(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AITrackChange(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AITrackClear(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AITrackCurChange(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AITrackCurClear(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AITrackCurChangeNow(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AITrackGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AITrackCurGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AITrackCurIndexGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AIWorldReinit(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AIReinit(AI_tdst_Node *node);

// Trace built-ins: they take their arguments and print nothing.
// 4100: marks the next node (flag 2) and goes on with it.
AI_tdst_Node *AI_EvalFunc_DBGMarkNextNode(AI_tdst_Node *node);
// 4106: resets the called pair and pushes the zero vector.
AI_tdst_Node *AI_EvalFunc_DBGZeroVector(AI_tdst_Node *node);
// 4115: takes one value, read through its copy operation.
AI_tdst_Node *AI_EvalFunc_DBGReadValue(AI_tdst_Node *node);

// Drops Values values, then resets the called pair when Reset.
template <int Values, bool Reset> AI_tdst_Node *AI_EvalFunc_Trace(AI_tdst_Node *node) {
    AI_DropValues(Values);
    if constexpr (Reset) AI_ResetCalledPair();
    return node + 1;
}

// Takes a text (the last argument), then drops Values values.
template <int Values> AI_tdst_Node *AI_EvalFunc_TraceText(AI_tdst_Node *node) {
    AI_TakeString();
    AI_DropValues(Values);
    return node + 1;
}

// Built-ins without effect: they take Args values, reset the called pair when
// Reset and push Result in their place (NullString: a string value, type row
// 4, holding no string).
enum class AI_Default { None, IntMinus1, Int0, Int1, Float0, NullString };
template <int Args, AI_Default Result, bool Reset> AI_tdst_Node *AI_EvalFunc_NoEffect(AI_tdst_Node *node) {
    AI_DropValues(Args);
    if constexpr (Reset) AI_ResetCalledPair();
    if constexpr (Result == AI_Default::IntMinus1) AI_PushInt(-1);
    if constexpr (Result == AI_Default::Int0) AI_PushInt(0);
    if constexpr (Result == AI_Default::Int1) AI_PushInt(1);
    if constexpr (Result == AI_Default::Float0) AI_PushFloat(0.0f);
    if constexpr (Result == AI_Default::NullString) {
        const uint32_t none = 0;
        AI_PushValue(&none, AI_C_Row_String);
    }
    return node + 1;
}
