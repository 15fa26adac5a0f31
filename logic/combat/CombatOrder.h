// The messages through which the combat logic orders enemies about: the
// combat orders (id 2048; the kind in the first integer, the time of issue
// in the first float) of kinds 1 (move to a point), 2 and 3 (about an
// object) and 7, and the id-9345 message (a point and a direction). The
// builders clear the buffer first and run under the given object's context;
// the caller posts the order into an enemy's queue.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;
struct MATH_tdst_Vector;

constexpr int32_t CombatOrder_C_Id = 2048, CombatOrder_C_Message9345 = 9345;

// Kind 1: the sender is the actor the order is about, the vectors its destination and a direction.
void CombatOrder_fn_BuildKind1(OBJ_tdst_GameObject *object, AI_tdst_Message *message, const MATH_tdst_Vector *first,
                               const MATH_tdst_Vector *second, uint32_t actor);
void CombatOrder_fn_BuildKind2(OBJ_tdst_GameObject *object, AI_tdst_Message *message, uint32_t target);
void CombatOrder_fn_BuildKind3(OBJ_tdst_GameObject *object, AI_tdst_Message *message, uint32_t target);
void CombatOrder_fn_BuildKind7(OBJ_tdst_GameObject *object, AI_tdst_Message *message);
// Name map: fn_BuildMessage9345 = fn_SendMessage9345.
// Sends the target (1 and 2: the main actors) the id-9345 message with the two vectors, at once.
void fn_SendMessage9345(OBJ_tdst_GameObject *object, uint32_t target, const MATH_tdst_Vector *first,
                        const MATH_tdst_Vector *second);

// Delivers the message to the actor, tracing one that is not a combat order.
void fn_SendCombatOrder(OBJ_tdst_GameObject *actor, AI_tdst_Message *message);
inline constexpr auto &Enemy_fn_SendCombatOrder = fn_SendCombatOrder;
// The order of the kind for the actor: kind 1 leads to the next navigation node from the node, kind 3 needs an
// attack slot (a and b its request) and is an attack on the target the slot belongs to, else it is built as
// kind 1. An actor that does not run AI, an invalid kind or no node to go to leave the message cleared.
void fn_BuildCombatOrder(OBJ_tdst_GameObject *manager, AI_tdst_Message *out, uint32_t actor, uint32_t node, int32_t a,
                         int32_t kind, int32_t b);
// The next node the node's network root gives on the way, or null.
void CombatManager_fn_GetNavigationNode(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, uint32_t actor,
                                        uint32_t node);
// The same order builder under the name the hero's procedures give it.
inline void CombatOrder_fn_BuildOrder(OBJ_tdst_GameObject *manager, AI_tdst_Message *message, int32_t actor,
                                      int32_t node, int32_t a, int32_t kind, int32_t b) {
    fn_BuildCombatOrder(manager, message, uint32_t(actor), uint32_t(node), a, kind, b);
}
