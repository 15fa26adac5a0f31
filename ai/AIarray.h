// Script arrays: one 32-bit dimension word per dimension, then the elements
// in row-major order. Element addresses are checked against the dimension
// words and against the variable block the array lies in; a refused index is
// a script error and gives the zeroed scratch cell. Compiled scripts call
// AI_ArrayElem1D/2D/3D (the last index first).
#pragma once

#include <cstdint>

#include "ai/AIerror.h"
#include "ai/AIstruct.h"

void *AI_ArrayElement(int typeRow, void *array, int dims, const int32_t index[3], const AI_tdst_Bounds *block);
void *AI_ArrayElem1D(int typeRow, void *array, int32_t i);
void *AI_ArrayElem2D(int typeRow, void *array, int32_t j, int32_t i);
void *AI_ArrayElem3D(int typeRow, void *array, int32_t k, int32_t j, int32_t i);

// The array categories' element pushers: take the indices off the value
// stack (the last on top, each its raw word) and push the element's address
// typed with the node's type row. The array's block is looked up
// (AI_ArrayBounds) when none is given.
void AI_PushArrayElem1D(const AI_tdst_Node *node, void *array, const AI_tdst_Bounds *block = nullptr);
void AI_PushArrayElem2D(const AI_tdst_Node *node, void *array, const AI_tdst_Bounds *block = nullptr);
void AI_PushArrayElem3D(const AI_tdst_Node *node, void *array, const AI_tdst_Bounds *block = nullptr);
// Category 25: takes a count, then that many raw words into destination
// (room bytes available there), the top value first.
AI_tdst_Node *AI_FillFromStack(AI_tdst_Node *node, uint8_t *destination, uint32_t room);
