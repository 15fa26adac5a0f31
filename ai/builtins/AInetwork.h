// Network built-ins: the links between the waypoint objects of a network
// (flags, flag byte, cost), a network's root, an object's first network and
// the node before one. Networks and objects come as raw words (codes are not
// resolved); a missing member or link gives 0 or does nothing. 9507 and 9514
// reset the called pair; the others leave it.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct NET_tdst_Network;
struct OBJ_tdst_GameObject;

// The C twins compiled scripts call, with the evaluators' arguments and results.
OBJ_tdst_GameObject *AI_EvalFunc_NETRootGet_C(NET_tdst_Network *network);
NET_tdst_Network *AI_EvalFunc_NETFirstGet_C(OBJ_tdst_GameObject *object);
int32_t AI_EvalFunc_NETLinkCountGet_C(NET_tdst_Network *network, OBJ_tdst_GameObject *object);
int32_t AI_EvalFunc_NETLinkExists_C(NET_tdst_Network *network, OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b);
int32_t AI_EvalFunc_NETLinkFlagsGet_C(NET_tdst_Network *network, OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b);
void AI_EvalFunc_NETLinkFlagsSetMask_C(NET_tdst_Network *network, OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b,
                                       int32_t setMask, int32_t clearMask);
// The twin does not use the calling object; it comes first as for the others.
OBJ_tdst_GameObject *AI_EvalFunc_NETPreviousGet_C(OBJ_tdst_GameObject *object, NET_tdst_Network *network,
                                                  OBJ_tdst_GameObject *node);

AI_tdst_Node *AI_EvalFunc_NETLinkFlagsSetMask(AI_tdst_Node *node);  // 9504
AI_tdst_Node *AI_EvalFunc_NETLinkFlagsGet(AI_tdst_Node *node);      // 9505
AI_tdst_Node *AI_EvalFunc_NETFirstGet(AI_tdst_Node *node);          // 9507
AI_tdst_Node *AI_EvalFunc_NETLinkByteSetMask(AI_tdst_Node *node);   // 9508
AI_tdst_Node *AI_EvalFunc_NETLinkByteGet(AI_tdst_Node *node);       // 9509
AI_tdst_Node *AI_EvalFunc_NETRootGet(AI_tdst_Node *node);           // 9510
AI_tdst_Node *AI_EvalFunc_NETLinkCountGet(AI_tdst_Node *node);      // 9511
AI_tdst_Node *AI_EvalFunc_NETLinkCostSet(AI_tdst_Node *node);       // 9512
AI_tdst_Node *AI_EvalFunc_NETLinkCostGet(AI_tdst_Node *node);       // 9513
AI_tdst_Node *AI_EvalFunc_NETPreviousGet(AI_tdst_Node *node);       // 9514
AI_tdst_Node *AI_EvalFunc_NETLinkExists(AI_tdst_Node *node);        // 9515
