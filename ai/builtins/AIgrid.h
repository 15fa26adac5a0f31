// Grid built-ins: cells of the grid of the current world holding a position
// (read, write, add, snap), groups of cells, a free position towards a
// target, the path search and the option words. A position that no grid
// holds (a world without grids) is a logged script error with no effect.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// The C twins compiled scripts call, with the evaluators' arguments and results.
void AI_EvalFunc_GRIDCellSet_C(const MATH_tdst_Vector *position, int32_t value);
int32_t AI_EvalFunc_GRIDCellGet_C(const MATH_tdst_Vector *position);
int32_t AI_EvalFunc_GRIDPosIsOnGrid_C(const MATH_tdst_Vector *position);
// The path as vectors into the array (at most the waypoint limit and the array's length), target first.
int32_t AI_EvalFunc_GRIDPathFind_C(OBJ_tdst_GameObject *object, uint32_t *path, const MATH_tdst_Vector *start,
                                   const MATH_tdst_Vector *target, int32_t option, int32_t count, float maxDistance,
                                   int32_t range, int32_t limit);
// The cell centre at the grid's height; 1 when the position lay within the grid.
int32_t AI_EvalFunc_GRIDPosSnap_C(const MATH_tdst_Vector *position, MATH_tdst_Vector *out);
void AI_EvalFunc_GRIDCellAdd_C(const MATH_tdst_Vector *position, int32_t amount);
void AI_EvalFunc_GRIDPathOption1Set_C(int32_t value);
void AI_EvalFunc_GRIDPathOption2Set_C(int32_t value);
void AI_EvalFunc_GRIDFlagsSet_C(int32_t value);
int32_t AI_EvalFunc_GRIDRectAdd_C(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, int32_t amount);
int32_t AI_EvalFunc_GRIDCountGet_C();

AI_tdst_Node *AI_EvalFunc_GRIDWindowCenter(AI_tdst_Node *node);    // 12650
AI_tdst_Node *AI_EvalFunc_GRIDCellSet(AI_tdst_Node *node);         // 12651
AI_tdst_Node *AI_EvalFunc_GRIDCellGet(AI_tdst_Node *node);         // 12652
AI_tdst_Node *AI_EvalFunc_GRIDPosIsOnGrid(AI_tdst_Node *node);     // 12653
AI_tdst_Node *AI_EvalFunc_GRIDPathFind(AI_tdst_Node *node);        // 12654
AI_tdst_Node *AI_EvalFunc_GRIDPosSnap(AI_tdst_Node *node);         // 12655
AI_tdst_Node *AI_EvalFunc_GRIDCellAdd(AI_tdst_Node *node);         // 12656
AI_tdst_Node *AI_EvalFunc_GRIDPatternAdd(AI_tdst_Node *node);      // 12657
AI_tdst_Node *AI_EvalFunc_GRIDLastReachable(AI_tdst_Node *node);   // 12658
AI_tdst_Node *AI_EvalFunc_GRIDTowardsAdd(AI_tdst_Node *node);      // 12659
AI_tdst_Node *AI_EvalFunc_GRIDPathOption1Set(AI_tdst_Node *node);  // 12660
AI_tdst_Node *AI_EvalFunc_GRIDPathOption2Set(AI_tdst_Node *node);  // 12661
AI_tdst_Node *AI_EvalFunc_GRIDFlagsSet(AI_tdst_Node *node);        // 12662
AI_tdst_Node *AI_EvalFunc_GRIDFreePosTowards(AI_tdst_Node *node);  // 12663
AI_tdst_Node *AI_EvalFunc_GRIDAroundPointAdd(AI_tdst_Node *node);  // 12664
AI_tdst_Node *AI_EvalFunc_GRIDObjectCheck(AI_tdst_Node *node);     // 12665
AI_tdst_Node *AI_EvalFunc_GRIDRectAdd(AI_tdst_Node *node);         // 12666
AI_tdst_Node *AI_EvalFunc_GRIDCountGet(AI_tdst_Node *node);        // 12667
