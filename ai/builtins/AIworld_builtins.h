// World built-ins: worlds are addressed by their index in the world table
// (an index without a world is a logged script error). They address no
// object and leave the called pair, except the portal ones, which work on the
// called object. The object class switches the main loop calls around a
// pause (AI_EvalFunc_WORObjectsDisable_C and _Enable_C) are in ai/ai.h.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct OBJ_tdst_GameObject;

// Sets the entry's active bit; the display world becomes the first active world from n.
void AI_EvalFunc_WORActivate_C(int32_t n);
// Loads the world list of the key: 0, or -1 (logged) when the archive lacks
// the key or none of the worlds the list names is loaded or loads (the worlds
// there stay).
int32_t AI_EvalFunc_WORListLoad_C(int32_t key);
// Name map: AI_EvalFunc_WORResetRequest_C = AI_EvalFunc_WORReinit_C.
// Asks for the reset of every loaded world before the next scripts run.
void AI_EvalFunc_WORReinit_C();
// The word of the address the key's file is loaded at, -1 when it is not loaded.
int32_t AI_EvalFunc_LOAKeyToAddress_C(int32_t key);
// A portal for the object (which must have a sphere) in its world; the first
// count words of the array name the objects told when the portal is passed.
void AI_EvalFunc_AddPortal_C(OBJ_tdst_GameObject *object, int32_t worldKey, int32_t listKey, const uint32_t *words,
                             int32_t count, int32_t loaderValue);
void AI_EvalFunc_WORPortalRemove_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_CAMCurrentParamSet_C(float value);
float AI_EvalFunc_CAMCurrentParamGet_C();

// Name map: AI_EvalFunc_WORLoad_C = the body of AI_EvalFunc_WORLoad.
AI_tdst_Node *AI_EvalFunc_WORLoad(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_WORActivate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_WORDeactivate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_WORObjectGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_WORCurrentIndex(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_WORListLoad(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_WORReinit(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_WORObjectsDisable(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_WORObjectsEnable(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_WORWordSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_WORWordGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_LOAKeyToAddress(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_AddPortal(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_WORPortalRemove(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_CAMCurrentParamSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_CAMCurrentParamGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_WORMainActorWorldKey(AI_tdst_Node *node);
