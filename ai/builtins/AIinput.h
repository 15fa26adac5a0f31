// Input built-ins (7000-7019) over the engine's input layer: button tests on
// pad 0's current and previous masks, the two sticks, the input word table
// (word 0 the enable mask, word 1 the script value, word 2 the auxiliary
// value), the flush and the stored values. Any pad but 0 reads as nothing
// pressed and a zero stick.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"

struct MATH_tdst_Vector;

int AI_EvalFunc_INOCurrentCodeIs_C(int32_t code);
// 255 while the button is down.
int AI_EvalFunc_INOButtonDown_C(int32_t pad, int32_t button);
int AI_EvalFunc_INOButtonPressed_C(int32_t pad, int32_t button);
int AI_EvalFunc_INOButtonReleased_C(int32_t pad, int32_t button);
void AI_EvalFunc_INOStick1Get_C(int32_t pad, MATH_tdst_Vector *out);
void AI_EvalFunc_INOStick2Get_C(int32_t pad, MATH_tdst_Vector *out);
void AI_EvalFunc_INOFlush_C(int32_t value);
void AI_EvalFunc_INOValueSet_C(int32_t value);
int AI_EvalFunc_INOValueGet_C();
void AI_EvalFunc_INOSettingSet_C(int32_t value);

AI_tdst_Node *AI_EvalFunc_INOCurrentCodeIs(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_INOButtonDown(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_INOButtonPressed(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_INOButtonReleased(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_INOStick1Get(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_INOStick2Get(AI_tdst_Node *node);
// 7009 (word, disabled mask): stores the mask's complement in the word and
// pushes the complement of what it held; a word outside 0-2 is a script
// error that writes nothing and pushes 0.
AI_tdst_Node *AI_EvalFunc_INODisableMask(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_INOFlush(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_INOValueSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_INOValueGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_INOAuxValueSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_INOSettingSet(AI_tdst_Node *node);
