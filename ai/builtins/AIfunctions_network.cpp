// Network built-ins over the membership tables the world loader fills.
#include "ai/AIref32.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AInetwork.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORnetwork.h"

namespace {

using Obj = OBJ_tdst_GameObject;
using Net = NET_tdst_Network;

// The network (type 43) row of the type table.
constexpr int16_t kRowNetwork = 9;

NET_tdst_Link *LinkOf(Net *network, Obj *a, Obj *b) {
    return network && a ? OBJ_FindKeyedRecord(OBJ_FindKeyedEntry(a, network), b) : nullptr;
}

// The link of A to B, else that of B to A.
NET_tdst_Link *CostLink(Net *network, Obj *a, Obj *b) {
    NET_tdst_Link *link = LinkOf(network, a, b);
    return link ? link : LinkOf(network, b, a);
}

// set mask OR (old AND NOT clear mask), in the width of the field.
template <typename T> void SetMask(T *field, int32_t setMask, int32_t clearMask) {
    *field = T(uint32_t(setMask) | (*field & ~uint32_t(clearMask)));
}

int32_t ByteGet(Net *network, Obj *a, Obj *b) {
    NET_tdst_Link *link = LinkOf(network, a, b);
    return link ? int32_t(int8_t(link->uc_State2)) : 0;
}

void ByteSetMask(Net *network, Obj *a, Obj *b, int32_t setMask, int32_t clearMask) {
    if (NET_tdst_Link *link = LinkOf(network, a, b)) SetMask(&link->uc_State2, setMask, clearMask);
}

float CostGet(Net *network, Obj *a, Obj *b) {
    NET_tdst_Link *link = CostLink(network, a, b);
    return link ? link->f_Length : 0.0f;
}

void CostSet(Net *network, Obj *a, Obj *b, float cost) {
    if (NET_tdst_Link *link = CostLink(network, a, b)) link->f_Length = cost;
}

// Raw words: object codes are not resolved here.
struct ArgNet {
    using Type = Net *;
    static Type Take() { return Mem_WordTo<Net>(AI_TakeEntryWord()); }
};
struct ArgObj {
    using Type = Obj *;
    static Type Take() { return Mem_WordTo<Obj>(AI_TakeEntryWord()); }
};
using Int = AI_ArgInt;

} // namespace

// Networks go out with their own row (found by the evaluator adapter).
void AI_PushResult(NET_tdst_Network *network) {
    uint32_t word = network ? Ref32::Of(network).ul_Word : 0;
    AI_PushValue(&word, kRowNetwork);
}

Obj *AI_EvalFunc_NETRootGet_C(Net *network) { return network ? network->pst_Root : nullptr; }

Net *AI_EvalFunc_NETFirstGet_C(Obj *object) {
    if (!object || !object->pst_Extended || !object->pst_Extended->pst_Links) return nullptr;
    OBJ_tdst_Links *links = object->pst_Extended->pst_Links;
    return links->ul_Count ? links->dst_Entries[0].pst_Network : nullptr;
}

int32_t AI_EvalFunc_NETLinkCountGet_C(Net *network, Obj *object) {
    NET_tdst_Entry *entry = network && object ? OBJ_FindKeyedEntry(object, network) : nullptr;
    return entry ? int32_t(entry->ul_NbLinks) : 0;
}

int32_t AI_EvalFunc_NETLinkExists_C(Net *network, Obj *a, Obj *b) { return LinkOf(network, a, b) != nullptr; }

int32_t AI_EvalFunc_NETLinkFlagsGet_C(Net *network, Obj *a, Obj *b) {
    NET_tdst_Link *link = LinkOf(network, a, b);
    return link ? link->uw_State : 0;
}

void AI_EvalFunc_NETLinkFlagsSetMask_C(Net *network, Obj *a, Obj *b, int32_t setMask, int32_t clearMask) {
    if (NET_tdst_Link *link = LinkOf(network, a, b)) SetMask(&link->uw_State, setMask, clearMask);
}

Obj *AI_EvalFunc_NETPreviousGet_C(Obj *, Net *network, Obj *node) {
    if (!node) return network ? network->pst_Root : nullptr;
    NET_tdst_Entry *entry = network ? OBJ_FindKeyedEntry(node, network) : nullptr;
    if (!entry || !entry->dst_Links) return nullptr;
    for (uint32_t j = 0; j < entry->ul_NbLinks; ++j)
        if (entry->dst_Links[j].pst_Target == node) return j ? entry->dst_Links[j - 1].pst_Target : nullptr;
    return nullptr;
}

AI_tdst_Node *AI_EvalFunc_NETLinkFlagsSetMask(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_NETLinkFlagsSetMask_C, ArgNet, ArgObj, ArgObj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_NETLinkFlagsGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_NETLinkFlagsGet_C, ArgNet, ArgObj, ArgObj>(node);
}
AI_tdst_Node *AI_EvalFunc_NETFirstGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_NETFirstGet_C, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_NETLinkByteSetMask(AI_tdst_Node *node) {
    return MakePlainEvaluator<&ByteSetMask, ArgNet, ArgObj, ArgObj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_NETLinkByteGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&ByteGet, ArgNet, ArgObj, ArgObj>(node);
}
AI_tdst_Node *AI_EvalFunc_NETRootGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_NETRootGet_C, ArgNet>(node);
}
AI_tdst_Node *AI_EvalFunc_NETLinkCountGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_NETLinkCountGet_C, ArgNet, ArgObj>(node);
}
AI_tdst_Node *AI_EvalFunc_NETLinkCostSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&CostSet, ArgNet, ArgObj, ArgObj, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_NETLinkCostGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&CostGet, ArgNet, ArgObj, ArgObj>(node);
}
AI_tdst_Node *AI_EvalFunc_NETPreviousGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_NETPreviousGet_C, AI_ArgCalledObject, ArgNet, ArgObj>(node);
}
AI_tdst_Node *AI_EvalFunc_NETLinkExists(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_NETLinkExists_C, ArgNet, ArgObj, ArgObj>(node);
}
