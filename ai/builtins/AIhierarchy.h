// Object hierarchy, skeleton and type-4 table built-ins. A link made here
// has no initial father (a run-time link); the type-4 table is the object's
// first morph modifier (engine/modifiers/MDFmorph.h): its bound is the target
// count, its rows the channels with their entries, x the weight and y the
// position. An absent morph or a row or column out of range does nothing or
// answers 0.
// Each evaluator resets the called pair.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct OBJ_tdst_GameObject;

OBJ_tdst_GameObject *AI_EvalFunc_OBJFatherGet_C(OBJ_tdst_GameObject *object);
// Links the object below the father where it stands; the previous father.
OBJ_tdst_GameObject *AI_EvalFunc_OBJHierarchyAttach_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *father);
// Drops any link, the level's too; the object stays where it is.
void AI_EvalFunc_OBJHierarchyDetach_C(OBJ_tdst_GameObject *object);
// Gizmo n is bone n of the object's skeleton. The attached object hangs on it
// at the gizmo's own placement, in place of what hung there; without one,
// every object hanging there is detached where it stands. Nothing happens
// when the object has no gizmo n.
void AI_EvalFunc_OBJGizmoAttach_C(OBJ_tdst_GameObject *object, int32_t gizmo, OBJ_tdst_GameObject *attached);
// The local matrix from a position and three axes (the second is minus the sight).
void AI_EvalFunc_OBJLocalMatrixSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position,
                                     const MATH_tdst_Vector *first, const MATH_tdst_Vector *sight,
                                     const MATH_tdst_Vector *third);
// Places the middle joint between root and end; a length of 0 is the bone's rest length.
void AI_EvalFunc_OBJTwoBoneIK_C(OBJ_tdst_GameObject *end, OBJ_tdst_GameObject *root, OBJ_tdst_GameObject *middle,
                                float rootToMiddle, float middleToEnd);
// The low bits of mode choose the limit set, the four top bits the options.
void AI_EvalFunc_OBJLookAt_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *target, float blend, int32_t mode);
void AI_EvalFunc_MDFType4EntrySetOn_C(OBJ_tdst_GameObject *object, int32_t entry, int32_t row, int32_t column,
                                      int32_t value);
void AI_EvalFunc_MDFType4RowClear_C(OBJ_tdst_GameObject *object, int32_t entry, int32_t row);
void AI_EvalFunc_MDFType4RowFill_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *target, int32_t entry,
                                   int32_t row, int32_t first, int32_t second);
void AI_EvalFunc_MDFType4RowPlace_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *target, int32_t entry,
                                    int32_t row);
// With a holder that has a group the bone of the entry takes that group and
// is fitted to it; otherwise it leaves its group and drops its visual's
// graphic object, material and lighting (and the visual itself when the shape
// gives the entry none).
void AI_EvalFunc_OBJBoneGroupSet_C(OBJ_tdst_GameObject *object, int32_t entry, OBJ_tdst_GameObject *holder);
// Shared rows and entries; an entry not below the destination's bound arrives as -1.
void AI_EvalFunc_MDFType4Copy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source);
// The animated position of a rig target: the translation of the end pose of
// the object's first type-25 modifier; the object's own position without one.
void AI_EvalFunc_MDFType25PointGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);

AI_tdst_Node *AI_EvalFunc_OBJFatherGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJHierarchyAttach(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJHierarchyDetach(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJChildrenGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJInitMatrixRestore(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJLocalMatrixSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJLocalPosGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJLocalSightGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJLocalAxisFirstGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJLocalAxisThirdGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJTwoBoneIK(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJTwoBoneIKAuto(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJLookAt(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType4BoundGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType4RowCountGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType4RowXGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType4RowXSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType4RowYGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType4RowYSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType4EntryGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType4EntrySet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType4EntrySetOn(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType4RowClear(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType4RowFill(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType4RowPlace(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType4Copy(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJBoneGroupSet(AI_tdst_Node *node);
