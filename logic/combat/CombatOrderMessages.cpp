// The combat orders and the id-9345 message, their delivery, and the order
// the combat manager builds for an actor from a navigation node.
#include "logic/combat/CombatOrder.h"

#include <cstdio>

#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/combat/CombatMgrWords.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/VellManQueries.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatOrders.h"

namespace {

using namespace CombatMgrWords;

constexpr int32_t kMove = 1, kAbout = 2, kAttack = 3, kKind7 = 7, kMessage9345Code = 6235;
constexpr int32_t kZoneActive = 2;
constexpr uint32_t kRadiusZoneModel = 0x08002881;
// The move orders made by BuildMove carry this fixed direction.
constexpr MATH_tdst_Vector kAlongX{1.0f, 0.0f, 0.0f};

RefCache<1> g_combatOrderMessagesRefs(std::array<AIModel_tdst_Key, 1>{{{'*', kRadiusZoneModel}}});

// A null vector leaves the words as they were, which is zero once the message has been cleared.
void SetVector(float *to, const MATH_tdst_Vector *v) {
    if (!v) return;
    to[0] = v->x;
    to[1] = v->y;
    to[2] = v->z;
}

// The order's common words: cleared, the kind, the time of issue and the id.
void Order(OBJ_tdst_GameObject *object, AI_tdst_Message *message, int32_t kind) {
    ContextScope scope(object);
    // Clearing comes first, so the builders must call Order before they write their own words.
    AI_EvalFunc_MSGClear_C(message);
    message->i_Int1 = kind;
    message->f_Float1 = AI_EvalFunc_TIMEGet_C();
    message->i_Id = CombatOrder_C_Id;
}

void TraceObject(const char *what, uint32_t ref) {
    // Room for a label of 38 characters beside the space, eight digits and the terminator;
    // snprintf cuts a longer one.
    char text[48];
    std::snprintf(text, sizeof text, "%s %08X", what, ref);
    AIModel_Trace(text);
}

bool IsRadiusZone(OBJ_tdst_GameObject *node) {
    g_combatOrderMessagesRefs.Refresh();
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_combatOrderMessagesRefs.Value(0));
    return node && model && AI_EvalFunc_AIModelIs_C(node, model);
}

// Kind 1 towards the node: a free place in an active radius zone, else the next node on the way. False when
// there is nowhere to go.
bool BuildMove(OBJ_tdst_GameObject *manager, AI_tdst_Message *out, uint32_t actor, uint32_t node) {
    // A missing node is only traced here. It is no radius zone, so the call goes on to
    // GetNavigationNode, which gives no next node, and the result is false.
    OBJ_tdst_GameObject *nodeObject = AIModel_ResolveRef(node);
    if (!nodeObject) AIModel_Trace("AI Error: Navigation Node is NULL. What is the root node?");
    // Stays 0 for a node that is not a radius zone, which sends the move on to the next node.
    int32_t zoneState = 0;
    if (IsRadiusZone(nodeObject)) CAM_Manager_fn_GetState(nodeObject, &zoneState);
    if (zoneState == kZoneActive) {
        const MATH_tdst_Vector position = PositionOf(AIModel_ResolveRef(actor));
        MATH_tdst_Vector place{};
        RadiusZone_fn_FindPlace(nodeObject, &place, &position);
        // The zero vector is read as no place found. This is traced and the order is still built.
        const MATH_tdst_Vector origin{};
        if (AIModel_VecEqual(&place, &origin)) {
            TraceObject("Node", node);
            AIModel_Trace("AI Error: Cannot find a good Position in the radius for the actor");
        }
        // The order is about the node, so the node's reference goes in as the sender, not that of
        // the actor who moves.
        CombatOrder_fn_BuildKind1(manager, out, &place, &kAlongX, node);
        return true;
    }
    OBJ_tdst_GameObject *next = nullptr;
    CombatManager_fn_GetNavigationNode(manager, &next, actor, node);
    if (!next) {
        TraceObject("Actor", actor);
        AIModel_Trace("AI Error: Cannot find a good node to use");
        return false;
    }
    // Traced only; the order to the same node is still built.
    if (next == nodeObject) AIModel_Trace("AI Error: Cannot be the same object. we are already there. Looping...");
    const MATH_tdst_Vector at = PositionOf(next);
    CombatOrder_fn_BuildKind1(manager, out, &at, &kAlongX, AIModel_Ref(next));
    return true;
}

} // namespace

// A move order keeps its reference in the sender word; kinds 2 and 3 use the second word.
void CombatOrder_fn_BuildKind1(OBJ_tdst_GameObject *object, AI_tdst_Message *message, const MATH_tdst_Vector *first,
                               const MATH_tdst_Vector *second, uint32_t actor) {
    Order(object, message, kMove);
    message->st_Sender.ul_Word = actor;
    SetVector(message->af_Vector1, first);
    SetVector(message->af_Vector2, second);
}

void CombatOrder_fn_BuildKind2(OBJ_tdst_GameObject *object, AI_tdst_Message *message, uint32_t target) {
    Order(object, message, kAbout);
    message->st_Second.ul_Word = target;
}

void CombatOrder_fn_BuildKind3(OBJ_tdst_GameObject *object, AI_tdst_Message *message, uint32_t target) {
    Order(object, message, kAttack);
    message->st_Second.ul_Word = target;
}

void CombatOrder_fn_BuildKind7(OBJ_tdst_GameObject *object, AI_tdst_Message *message) {
    Order(object, message, kKind7);
}

// Unlike the combat order builders, this sends the message itself, from a local one that starts as
// zeros, so a null vector goes out as zeros. A receiver that does not resolve is passed over
// without a trace.
void fn_SendMessage9345(OBJ_tdst_GameObject *object, uint32_t target, const MATH_tdst_Vector *first,
                        const MATH_tdst_Vector *second) {
    OBJ_tdst_GameObject *receiver = AIModel_ResolveRef(target);
    if (!receiver) return;
    ContextScope scope(object);
    AI_tdst_Message message{};
    SetVector(message.af_Vector1, first);
    SetVector(message.af_Vector2, second);
    message.i_Int1 = kMessage9345Code;
    message.i_Id = CombatOrder_C_Message9345;
    AI_EvalFunc_MSGSend_C(receiver, &message);
}

void fn_SendCombatOrder(OBJ_tdst_GameObject *actor, AI_tdst_Message *message) {
    if (!actor) {
        AIModel_Trace("AI Error: Invalid Actor to give the order to");
        return;
    }
    // A message with another id is traced but still delivered.
    if (message->i_Id != CombatOrder_C_Id) AIModel_Trace("Not a valid message");
    AI_EvalFunc_MSGSend_C(actor, message);
}

// The attack slot's request takes one value: a (b is not asked for).
void fn_BuildCombatOrder(OBJ_tdst_GameObject *manager, AI_tdst_Message *out, uint32_t actor, uint32_t node, int32_t a,
                         int32_t kind, int32_t) {
    // Cleared before the checks, so that each early return leaves the caller an empty message.
    AI_EvalFunc_MSGClear_C(out);
    if (!manager || !Active(AIModel_ResolveRef(actor))) return;
    SlotsCombatMgr::Procedure scope(manager);
    // The order is put together here and copied to out at the end, so a failed build does not
    // reach the caller.
    AI_tdst_Message order{};
    switch (kind) {
    case kMove:
        if (!BuildMove(manager, &order, actor, node)) return;
        break;
    case kAbout: CombatOrder_fn_BuildKind2(manager, &order, 0); break;
    case kAttack: {
        int32_t slot = 0;
        // Must come before GetLayoutTarget, which depends on the slot taken here.
        CombatActor::fn_TakeLayoutSlot(manager, &slot, actor, a);
        // The attack is on the target whose slot the actor took (the node only leads a move).
        if (slot)
            CombatOrder_fn_BuildKind3(manager, &order, CombatActor::fn_GetLayoutTarget(actor));
        else if (!BuildMove(manager, &order, actor, node))
            return;
        break;
    }
    case kKind7: CombatOrder_fn_BuildKind7(manager, &order); break;
    default: AIModel_Trace("AI Error: Invalid Order"); return;
    }
    *out = order;
}

// Asks the root of the node's network for the node that follows. A missing node, network or root
// is traced and leaves out null, which BuildMove takes as nowhere to go.
void CombatManager_fn_GetNavigationNode(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, uint32_t actor,
                                        uint32_t node) {
    *out = nullptr;
    OBJ_tdst_GameObject *nodeObject = AIModel_ResolveRef(node);
    // An invalid actor is only traced, since the search below does not use it.
    if (!AIModel_ResolveRef(actor)) AIModel_Trace("AI Error: Invalid Actor");
    if (!nodeObject) {
        AIModel_Trace("AI Error: Invalid Node");
        return;
    }
    ContextScope scope(manager);
    NET_tdst_Network *network = AI_EvalFunc_NETFirstGet_C(nodeObject);
    if (!network) {
        TraceObject("Node", node);
        AIModel_Trace("AI Error: Invalid Network. Check if the WP is part of a Network, or has it AI");
        return;
    }
    OBJ_tdst_GameObject *root = Network_fn_Root(network);
    if (!root) {
        AIModel_Trace("AI Error: Invalid Network Root");
        return;
    }
    // The root is given the current node and writes its answer straight to out; a null answer is
    // traced and passed on.
    Network_fn_GetNextNode(root, out, nodeObject);
    if (!*out) AIModel_Trace("AI Error: No next node on the network");
}
