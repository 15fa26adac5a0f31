// Material and colour built-ins. A material reference is one integer: above
// 0xFFFFFF the archive key of a loaded material, otherwise a sub-material
// number of the object's own visual material (taken modulo the sub-material
// count). A reference that resolves to no material, or a layer index past
// the layer list, leaves setters without effect and makes readers answer 0.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct OBJ_tdst_GameObject;
struct GraphicObject;

// The single or multi-material (types 5 and 4 only) the reference names; null for none.
GraphicObject *MAT_ResolveMaterial(OBJ_tdst_GameObject *object, int32_t reference);

// The layer alpha: value bits 3-7 into bits 11-15 of the layer's params (steps of 8).
void AI_EvalFunc_MATLayerBitsSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t value);
// The layer's alpha reference (bits 24-31 of its animation word) = the value's low byte.
void AI_EvalFunc_MATLayerValueSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t value);
// Flag set: the layer is drawn; clear: it is not.
void AI_EvalFunc_MATLayerActiveSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t on);
// Name map: AI_EvalFunc_MATRefSet_C = AI_EvalFunc_MATColorSet_C.
void AI_EvalFunc_MATColorSet_C(OBJ_tdst_GameObject *object, int32_t colour, int32_t material);
// The object's visual material becomes its own copy (changes to it no longer reach the objects sharing it).
void AI_EvalFunc_MATMakeUnique_C(OBJ_tdst_GameObject *object);
// Name map: AI_EvalFunc_MATShare_C = AI_EvalFunc_MATCopyFrom_C.
// The object's visual takes the source's visual material, shared with it.
void AI_EvalFunc_MATCopyFrom_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source);
// The four bytes, lowest first, each taken modulo 256.
int32_t AI_EvalFunc_RGBAPack_C(int32_t first, int32_t second, int32_t third, int32_t fourth);

AI_tdst_Node *AI_EvalFunc_MATMakeUnique(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATColorSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATColorGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATLayerActiveSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATLayerBitsGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATLayerBitsSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATLayerValueGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATLayerValueSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATFlagsChange(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATFlagsGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATSubLayerActiveSet(AI_tdst_Node *node);
// The layer texture's procedural entry as its position in the procedural list plus 1 (0: none).
AI_tdst_Node *AI_EvalFunc_MATLayerProcTexGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATGeometrySubMaterialSet(AI_tdst_Node *node);
// UV kinds: 0/1 U/V scale, 2/3 U/V offset (read: the current transform's
// offset), 4/5 U/V scroll speed (scrolling on), 6 static rotation as a
// fraction of a turn, 7 rotation speed in tenths of a degree per second.
AI_tdst_Node *AI_EvalFunc_MATLayerUVSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATLayerUVGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATLayerFlagsChange(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATCopyFrom(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RGBAPack(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RGBAFirstGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RGBASecondGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RGBAThirdGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RGBALerp(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RGBAOpaqueBlack(AI_tdst_Node *node);

