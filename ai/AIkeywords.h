// Keyword and operator evaluators: the script language's control flow,
// expression operators, target selection, wait countdown and the parameter
// stack. Each takes its node and returns the next node or a track code.
#pragma once

#include "ai/AIstruct.h"

AI_tdst_Node *AI_Kw_Suspend(AI_tdst_Node *node);
AI_tdst_Node *AI_Kw_SelectTarget(AI_tdst_Node *node);
AI_tdst_Node *AI_Kw_WaitTest(AI_tdst_Node *node);
AI_tdst_Node *AI_Kw_WaitStart(AI_tdst_Node *node);
AI_tdst_Node *AI_Kw_Return(AI_tdst_Node *node);
AI_tdst_Node *AI_Kw_ParamPush(AI_tdst_Node *node);
AI_tdst_Node *AI_Kw_ParamTake(AI_tdst_Node *node);
AI_tdst_Node *AI_Kw_ParamPeek(AI_tdst_Node *node);
AI_tdst_Node *AI_Kw_ParamDrop(AI_tdst_Node *node);
AI_tdst_Node *AI_Kw_Stop(AI_tdst_Node *node);
AI_tdst_Node *AI_Kw_ReturnTrack(AI_tdst_Node *node);

// Scalar operators, by keyword ID.
template <int Id> AI_tdst_Node *AI_Kw_Arith(AI_tdst_Node *node);   // 2215-2218, 2222-2226
template <int Id> AI_tdst_Node *AI_Kw_Compare(AI_tdst_Node *node); // 2209-2214
template <int Id> AI_tdst_Node *AI_Kw_Assign(AI_tdst_Node *node);  // 2200-2202, 2205, 2206, 2219-2221, 2227, 2228
template <int Step> AI_tdst_Node *AI_Kw_Increment(AI_tdst_Node *node); // 2203 (+1), 2204 (-1)
AI_tdst_Node *AI_Kw_Not(AI_tdst_Node *node);
AI_tdst_Node *AI_Kw_Negate(AI_tdst_Node *node);
AI_tdst_Node *AI_Kw_Complement(AI_tdst_Node *node);
AI_tdst_Node *AI_Kw_SameObject(AI_tdst_Node *node);

// Jumps, by keyword ID (2300-2302, 2304-2306).
template <int Id> AI_tdst_Node *AI_Kw_Jump(AI_tdst_Node *node);

// Vector operators, by keyword ID (2400-2412).
template <int Id> AI_tdst_Node *AI_Kw_Vector(AI_tdst_Node *node);

// Whole-value keywords.
// 2500 (message) and 2550 (text reference): the right value copied whole into the left variable.
AI_tdst_Node *AI_Kw_AssignWhole(AI_tdst_Node *node);
AI_tdst_Node *AI_Kw_TextRefAdd(AI_tdst_Node *node);
AI_tdst_Node *AI_Kw_AssignFirstWord(AI_tdst_Node *node);

// Runs from node on the nodes it can run with the value-stack counters held
// in registers: plain constants and locals, and the assignment, increment,
// comparison, arithmetic, jump and vector keywords on plain values. Returns
// the first node it leaves to the node tables (unrun), or a track code; the
// globals are stored back before it returns. The nodes of the decoded list
// (null: none) run by their steps.
AI_tdst_Node *AI_RunInline(AI_tdst_Node *node, const AI_tdst_Decoded *decoded = nullptr);
// The same inside a called function's body.
AI_tdst_Node *AI_RunInlineInCall(AI_tdst_Node *node, const AI_tdst_Decoded *decoded);

// The countdown step of 2055 on an instance's current track: 1 while waiting.
int AI_WaitTimerStep(AI_tdst_Instance *instance);
