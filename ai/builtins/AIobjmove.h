// Object position, orientation and scale built-ins. Moves and turns made
// from an event's script call are spread over the event (this frame's share
// of the amount; the twins of 8100 and 8180 write the share back into the
// caller's vector). A child in a hierarchy is placed through its global
// matrix and its local matrix recomputed; turned about its own axes it keeps
// its place on the father. Each evaluator resets the called pair.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct OBJ_tdst_GameObject;

void AI_EvalFunc_OBJTranslate_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *v);
// Moves by v along the object's own axes.
void AI_EvalFunc_OBJTranslateLocal_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *v);
// Name map: AI_EvalFunc_OBJRotateEuler_C = AI_EvalFunc_OBJRotateLocal_C.
void AI_EvalFunc_OBJRotateLocal_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *angles);
void AI_EvalFunc_OBJRotateLocalX_C(OBJ_tdst_GameObject *object, float angle);
void AI_EvalFunc_OBJRotateLocalY_C(OBJ_tdst_GameObject *object, float angle);
void AI_EvalFunc_OBJRotateLocalZ_C(OBJ_tdst_GameObject *object, float angle);
void AI_EvalFunc_OBJRotateAround_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *angles);
void AI_EvalFunc_OBJRotateAroundX_C(OBJ_tdst_GameObject *object, float angle);
void AI_EvalFunc_OBJRotateAroundY_C(OBJ_tdst_GameObject *object, float angle);
void AI_EvalFunc_OBJRotateAroundZ_C(OBJ_tdst_GameObject *object, float angle);
// Name map: AI_EvalFunc_OBJTurnAxis_C = AI_EvalFunc_OBJRotateAxis_C.
// Turns about the axis taken in the object's own coordinates, through its position.
void AI_EvalFunc_OBJRotateAxis_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *axis, float angle);
// The pose is refreshed only outside the event pass.
void AI_EvalFunc_OBJPosSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position);
// The same scale on the three axes.
void AI_EvalFunc_OBJScaleUniformSet_C(OBJ_tdst_GameObject *object, float scale);
void AI_EvalFunc_OBJPosCopy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source);
void AI_EvalFunc_OBJMatrixCopy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source);
void AI_EvalFunc_OBJRotationSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *sight,
                                  const MATH_tdst_Vector *up);
void AI_EvalFunc_OBJSightSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *sight);
void AI_EvalFunc_OBJSightBankingSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *sight,
                                      const MATH_tdst_Vector *banking);
void AI_EvalFunc_OBJBankingSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *banking);
void AI_EvalFunc_OBJTurnToObject_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *target);
void AI_EvalFunc_OBJPosGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
void AI_EvalFunc_OBJSightGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
void AI_EvalFunc_OBJInitPosGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
// Without an initial matrix: the sight of the matrix.
void AI_EvalFunc_OBJInitSightGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
void AI_EvalFunc_OBJAxisGetA_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
void AI_EvalFunc_OBJAxisGetB_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
// The axis neither A nor B gives (the second, normalised).
void AI_EvalFunc_OBJAxisGetC_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
// The matrices as they stand (no hierarchy update).
float AI_EvalFunc_OBJDistSquared_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other);
float AI_EvalFunc_OBJDistSquared2D_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other);
// One dynamics step and one collision pass of the object inside the script
// pass, then the responses of only the reports this pass wrote (the frame's
// earlier reports keep theirs). Nothing without a current world.
void AI_OBJPhysicsStep(OBJ_tdst_GameObject *object);

AI_tdst_Node *AI_EvalFunc_OBJTranslate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJTranslateLocal(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJRotateLocal(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJRotateLocalX(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJRotateLocalY(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJRotateLocalZ(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJRotateAround(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJRotateAroundX(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJRotateAroundY(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJRotateAroundZ(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJRotateAxis(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJPosSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJPosCopy(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJMatrixCopy(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJRotationSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJSightSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJSightBankingSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJBankingSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJTurnToObject(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJScaleSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJScaleUniformSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJPosGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJSightGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJInitPosGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJInitSightGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJAxisGetA(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJAxisGetB(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJScaleGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJScaleMaxGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJDistSquared(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJDistSquared2D(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJPhysicsStep(AI_tdst_Node *node);
