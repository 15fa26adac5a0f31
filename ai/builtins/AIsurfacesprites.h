// Built-ins of the surface-sprites modifier (type 11). The value setter works
// on the object's first type-11 modifier and does nothing without one; the
// path setter gives every type-11 modifier of the object the network its
// points follow in path mode (the path is built again at the next draw).
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct NET_tdst_Network;
struct OBJ_tdst_GameObject;

// The values the setter writes; the layer values take a layer 0 to 3 (others
// change nothing) and the material number is the value truncated.
enum AI_tdeType11Value : int32_t {
    AI_C_Type11_Height,
    AI_C_Type11_LayerMaterial,
    AI_C_Type11_LayerSize,
    AI_C_Type11_LayerSizeVariance,
    AI_C_Type11_LayerSecond,
    AI_C_Type11_Size,
    AI_C_Type11_SecondScale,
    AI_C_Type11_Jitter,
    AI_C_Type11_OffsetAmount
};

void AI_EvalFunc_MDFType11ValueSet_C(OBJ_tdst_GameObject *object, int32_t value, int32_t layer, float amount);
// Name map: AI_EvalFunc_MDFType11ObjectSet_C = AI_EvalFunc_MDFType11PathSet_C,
//           AI_EvalFunc_MDFType11ObjectSet = AI_EvalFunc_MDFType11PathSet (ID 8482).
void AI_EvalFunc_MDFType11PathSet_C(OBJ_tdst_GameObject *object, NET_tdst_Network *network);

// The reference the script gives is read as the network record.
AI_tdst_Node *AI_EvalFunc_MDFType11PathSet(AI_tdst_Node *node);
