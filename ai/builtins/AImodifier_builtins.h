// The modifier built-ins (AIfunctions_modifiers.cpp): the trail (type 9),
// bone-chain (type 10) and chain-IK (type 25) twins, and the evaluators of
// every modifier row, each over one twin. A twin given an object without the
// modifier does nothing and its reader answers 0 (-1 for the trail material).
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"
#include "ai/builtins/AIsurfacesprites.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// The trails (type 9) of the identifier (-1: every trail) on the object and
// on each bone of its skeleton: switched on (enable not 0) or off.
void AI_EvalFunc_MDFType9Enable_C(OBJ_tdst_GameObject *object, int32_t identifier, int32_t enable);
// On the same trails, every element of the attachment index (-1: every element) takes the width.
void AI_EvalFunc_MDFType9WidthSet_C(OBJ_tdst_GameObject *object, int32_t identifier, int32_t index, float width);
// The material key of the first such trail; -1 when there is none.
int32_t AI_EvalFunc_MDFType9MaterialGet_C(OBJ_tdst_GameObject *object, int32_t identifier);

// The bone chains (type 10) a point object hangs in: those of its father,
// in chain order; nothing without a hierarchy record or a father.
void AI_EvalFunc_MDFBoneChainWeightImpulse_C(OBJ_tdst_GameObject *point, const MATH_tdst_Vector *impulse,
                                             float weight);
void AI_EvalFunc_MDFBoneChainImpulse_C(OBJ_tdst_GameObject *point, const MATH_tdst_Vector *impulse);
void AI_EvalFunc_MDFBoneChainWeight_C(OBJ_tdst_GameObject *point, float weight);
void AI_EvalFunc_MDFBoneChainWeightsClear_C(OBJ_tdst_GameObject *point);
// The modifier flag words of the object's bone chains and its father's:
// the bits, with every other flag but the disabled one kept.
void AI_EvalFunc_MDFBoneChainFlagsSet_C(OBJ_tdst_GameObject *object, int32_t bits);

// The translation of the end pose of the object's first chain IK (type 25); zero without one.
void AI_EvalFunc_MDFType25PoseGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);

AI_tdst_Node *AI_EvalFunc_MDFRopeStart(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeProgressGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeTravelRatioGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeRatioGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType9Enable(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType9ValueSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType10Disable(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType10Hit(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType10Push(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType10Drain(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType10Clear(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType18ObjectGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeSignedGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeMove(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeSimWordGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeOrient(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeGrab(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeRelease(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeStateGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeNull(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeNull2(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeGripState(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeReset(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeLengthGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeValueGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeIntSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeGripWithin(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeHold(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeFloatGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFRopeGripOffsetAdd(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType23FlagSet(AI_tdst_Node *node);
// Type 11: one of the five script parameters (15721, 15726-15729), a layer
// record's float (15723-15725) or material number (15722).
template <AI_tdeType11Value V> AI_tdst_Node *AI_EvalFunc_MDFType11WordSet(AI_tdst_Node *node);
template <AI_tdeType11Value V> AI_tdst_Node *AI_EvalFunc_MDFType11GroupSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType11GroupIntSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType23ParamSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType23Param2Set(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType9ResultGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType18MeanOffset(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType29ObjectAdd(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType28ParamSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType28ValueSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType28FlagSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType28Start(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType28ObjectSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType31ParamSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType31MatrixSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType31IntSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType31ObjectSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType31IntGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType31ObjectGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType31WordGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType28ParamGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType28MatrixSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType18VectorsSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType18Reset(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJTeleport(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJPosSetOther(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFType25VectorGet(AI_tdst_Node *node);
