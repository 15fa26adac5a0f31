// Network built-ins: the links between the waypoint objects of a network
// (flags, flag byte, cost), a network's root, an object's first network, the
// node before or after one, the members reachable from one, the member
// nearest the calling object and the cheapest path between two members.
// Networks and objects come as raw words (codes are not resolved); a missing
// member or link gives 0 or does nothing. 9500, 9502, 9503, 9506, 9507 and
// 9514 reset the called pair; the others leave it.
//
// The walks share the engine's visited registry, so they are main-thread only
// and not reentrant. Arrays are written only inside the variable block they
// lie in: a list longer than its array is a script error and writes nothing
// past it.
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

// Next node: 0 first link, 1 a random one, 2 the cheapest, 3/4/5 the one best
// along the caller's sight, the root's sight or the caller's speed (its sight
// without dynamics), 6 link n.
OBJ_tdst_GameObject *AI_EvalFunc_NETNextGet_C(OBJ_tdst_GameObject *object, NET_tdst_Network *network,
                                              OBJ_tdst_GameObject *node, int32_t mode, int32_t value);
// The member nearest the object that passes the filter.
OBJ_tdst_GameObject *AI_EvalFunc_NETSearch_C(OBJ_tdst_GameObject *object, NET_tdst_Network *network, int32_t setMask,
                                             int32_t clearMask, int32_t kind);
// The cheapest path over the links the object may use, end first, into the
// script array path; 0 when the end is out of reach, more than the work lists'
// 1000 members are reached or the path does not fit the array.
int32_t AI_EvalFunc_NETPathFind_C(OBJ_tdst_GameObject *object, NET_tdst_Network *network, uint32_t *path,
                                  OBJ_tdst_GameObject *start, OBJ_tdst_GameObject *end);
// The entries of each of the path search's open and closed lists.
constexpr int32_t AI_C_NetPathListSize = 1000;

AI_tdst_Node *AI_EvalFunc_NETNextGet(AI_tdst_Node *node);           // 9500
AI_tdst_Node *AI_EvalFunc_NETMembersGet(AI_tdst_Node *node);        // 9501
AI_tdst_Node *AI_EvalFunc_NETSearch(AI_tdst_Node *node);            // 9502
AI_tdst_Node *AI_EvalFunc_NETPathFind(AI_tdst_Node *node);          // 9503
AI_tdst_Node *AI_EvalFunc_NETLinkFlagsSetMask(AI_tdst_Node *node);  // 9504
AI_tdst_Node *AI_EvalFunc_NETLinkFlagsGet(AI_tdst_Node *node);      // 9505
AI_tdst_Node *AI_EvalFunc_NETSearchExcluding(AI_tdst_Node *node);   // 9506
AI_tdst_Node *AI_EvalFunc_NETFirstGet(AI_tdst_Node *node);          // 9507
AI_tdst_Node *AI_EvalFunc_NETLinkByteSetMask(AI_tdst_Node *node);   // 9508
AI_tdst_Node *AI_EvalFunc_NETLinkByteGet(AI_tdst_Node *node);       // 9509
AI_tdst_Node *AI_EvalFunc_NETRootGet(AI_tdst_Node *node);           // 9510
AI_tdst_Node *AI_EvalFunc_NETLinkCountGet(AI_tdst_Node *node);      // 9511
AI_tdst_Node *AI_EvalFunc_NETLinkCostSet(AI_tdst_Node *node);       // 9512
AI_tdst_Node *AI_EvalFunc_NETLinkCostGet(AI_tdst_Node *node);       // 9513
AI_tdst_Node *AI_EvalFunc_NETPreviousGet(AI_tdst_Node *node);       // 9514
AI_tdst_Node *AI_EvalFunc_NETLinkExists(AI_tdst_Node *node);        // 9515
