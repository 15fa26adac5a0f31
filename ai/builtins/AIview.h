// View built-ins: view n is record n of the current world's view array (an
// index beyond it is a logged script error). Without a current world they do
// nothing and answer none, 0 or the zero vector (12501 answers -1). Each
// evaluator resets the called pair.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct DisplayCamera;
struct OBJ_tdst_GameObject;
struct WOR_tdst_View;

// Attaches the object to view n; the object attached before.
// The view's display camera placed at the view's camera matrix with its
// frustum set up for culling tests; the view must have a display.
DisplayCamera *AI_PrepareViewCamera(WOR_tdst_View *view);

OBJ_tdst_GameObject *AI_EvalFunc_VIEWObjectSet_C(OBJ_tdst_GameObject *object, int32_t n);
OBJ_tdst_GameObject *AI_EvalFunc_VIEWObjectGet_C(int32_t n);
// A new value runs the view's callback and reaches the display's camera.
void AI_EvalFunc_VIEWFovSet_C(int32_t n, float angle);
float AI_EvalFunc_VIEWFovGet_C(int32_t n);
// b, or inside a playing event the value between a and b its progress reaches.
void AI_EvalFunc_VIEWFovBlendSet_C(int32_t n, float a, float b);
void AI_EvalFunc_VIEWOriginSet_C(int32_t n, const MATH_tdst_Vector *origin);
void AI_EvalFunc_VIEWSizeSet_C(int32_t n, const MATH_tdst_Vector *size);
// 0..1 across the viewport and 1 / depth; 2^31 three times behind the eye.
void AI_EvalFunc_VIEWPosToScreen_C(int32_t n, const MATH_tdst_Vector *position, MATH_tdst_Vector *out);
// The world position of a screen point (0..1 across the viewport, depth).
void AI_EvalFunc_VIEWScreenToPos_C(int32_t n, const MATH_tdst_Vector *point, MATH_tdst_Vector *out);
// 1 when the object's volume lies wholly outside view n's volume.
int32_t AI_EvalFunc_VIEWObjectIsCulled_C(OBJ_tdst_GameObject *object, int32_t n);
// 1 when the object's volume meets view n's volume; 0 without a view, a
// display or an object.
int32_t AI_EvalFunc_VIEWObjectIsVisible_C(OBJ_tdst_GameObject *object, int32_t n);

AI_tdst_Node *AI_EvalFunc_VIEWObjectSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_VIEWAdd(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_VIEWClose(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_VIEWObjectGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_VIEWFovSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_VIEWFovGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_VIEWOriginSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_VIEWOriginGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_VIEWSizeSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_VIEWSizeGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_VIEWPosToScreen(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_VIEWDisplayWidth(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_VIEWObjectIsCulled(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_VIEWScreenToPos(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_VIEWFovBlendSet(AI_tdst_Node *node);
