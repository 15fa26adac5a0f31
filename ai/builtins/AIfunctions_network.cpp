// Network built-ins over the membership tables the world loader fills.
#include <vector>

#include "ai/AIerror.h"
#include "ai/AIref32.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AInetwork.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/collision/DYNspeed.h"
#include "sdk/MATHs/MATHrand.h"

namespace {

using GameObject = OBJ_tdst_GameObject;
using Net = NET_tdst_Network;

// The network (type 43) row of the type table.
constexpr int16_t kRowNetwork = 9;

// B is looked up among the links of A's own entry for this network, so the result is directed: A
// to B may exist while B to A does not. A null network or A gives null, which the callers treat as
// no link.
NET_tdst_Link *LinkOf(Net *network, GameObject *a, GameObject *b) {
    return network && a ? OBJ_FindKeyedRecord(OBJ_FindKeyedEntry(a, network), b) : nullptr;
}

// The link of A to B, else that of B to A.
NET_tdst_Link *CostLink(Net *network, GameObject *a, GameObject *b) {
    // The forward link wins when both exist. With just a B to A link of length 5, asking for A to
    // B also gives 5.
    NET_tdst_Link *link = LinkOf(network, a, b);
    return link ? link : LinkOf(network, b, a);
}

// set mask OR (old AND NOT clear mask), in the width of the field.
template <typename T> void SetMask(T *field, int32_t setMask, int32_t clearMask) {
    *field = T(uint32_t(setMask) | (*field & ~uint32_t(clearMask)));
}

int32_t ByteGet(Net *network, GameObject *a, GameObject *b) {
    NET_tdst_Link *link = LinkOf(network, a, b);
    // The byte is sign-extended: a stored 0xFF reads as -1 and 0x80 as -128. A missing link reads
    // 0 as well, so a script has to ask NETLinkExists to tell the two apart.
    return link ? int32_t(int8_t(link->uc_State2)) : 0;
}

void ByteSetMask(Net *network, GameObject *a, GameObject *b, int32_t setMask, int32_t clearMask) {
    // A bit present in both masks ends up set, because the clear is applied first. Old 0x0F with
    // set 0x11 and clear 0x03 gives 0x0C | 0x11 = 0x1D.
    if (NET_tdst_Link *link = LinkOf(network, a, b)) SetMask(&link->uc_State2, setMask, clearMask);
}

float CostGet(Net *network, GameObject *a, GameObject *b) {
    NET_tdst_Link *link = CostLink(network, a, b);
    // A missing link reads 0.0, the same as a link of length 0.
    return link ? link->f_Length : 0.0f;
}

void CostSet(Net *network, GameObject *a, GameObject *b, float cost) {
    // This writes the link that CostGet would read. When both directions exist, B to A keeps its
    // own length, and when neither does, no link is created.
    if (NET_tdst_Link *link = CostLink(network, a, b)) link->f_Length = cost;
}

// The object must not be null: NETNextGet and NearestMember rule that out before they get here.
const MATH_tdst_Vector &Position(GameObject *object) { return OBJ_pst_GetAbsoluteMatrix(object)->T; }

// The calling object's 16-bit extended flag word: a link with flags may be
// used only by an object sharing one of them.
bool MayUse(const NET_tdst_Link &link, const GameObject *object) {
    // An object without an extended record counts as having no flags, so just the links with a
    // zero flag word are open to it. A link with 0x6 admits an object with 0x4 but not one with
    // 0x1.
    uint16_t own = object && object->pst_Extended ? object->pst_Extended->uw_CustomBits : 0;
    return link.uw_State == 0 || (link.uw_State & own) != 0;
}

// Starting value for the minimum in Cheapest; a length at or above it cannot win.
constexpr float kNoCost = 3.402822e38f;

// The entry must have at least one link, which NETNextGet checks, because index 0 is returned when
// no length beats kNoCost. The strict comparison keeps the first of equals: lengths 4, 2, 2 pick
// index 1. Link flags play no part here.
GameObject *Cheapest(const NET_tdst_Entry &entry) {
    uint32_t best = 0;
    float cost = kNoCost;
    for (uint32_t l = 0; l < entry.ul_NbLinks; ++l)
        if (entry.dst_Links[l].f_Length < cost) {
            cost = entry.dst_Links[l].f_Length;
            best = l;
        }
    return entry.dst_Links[best].pst_Target;
}

// The link whose direction from the object best follows the direction, among
// those before the first link without a target that share a bit with mask (any when 0).
GameObject *AlongDirection(GameObject *object, const NET_tdst_Entry &entry, const MATH_tdst_Vector &direction,
                           uint32_t mask) {
    GameObject *best = nullptr;
    // The dot product of two unit vectors is not below -1, so starting at -2 lets even a link
    // pointing straight backwards win when nothing better qualifies.
    float bestScore = -2.0f;
    for (uint32_t l = 0; l < entry.ul_NbLinks && entry.dst_Links[l].pst_Target; ++l) {
        const NET_tdst_Link &link = entry.dst_Links[l];
        if (mask && !(link.uw_State & mask)) continue;
        MATH_tdst_Vector v;
        Vec3_Sub(&v, &Position(link.pst_Target), &Position(object));
        Vec3_Normalize(&v, &v);
        float score = Vec3_Dot(&v, &direction);
        if (score > bestScore) {
            bestScore = score;
            best = link.pst_Target;
        }
    }
    return best;
}

// The direction modes 3, 4 and 5 follow.
MATH_tdst_Vector Direction(GameObject *object, Net *network, int32_t mode) {
    // The zero start matters for mode 4 in a network without a root, where nothing is written to
    // it. The scores in AlongDirection then tie at 0 and the first link that passes the mask is
    // chosen.
    MATH_tdst_Vector direction{};
    GameObject *root = network->pst_Root;
    // In mode 5 an object without dynamics ends in the last branch and uses its own sight, as mode
    // 3 does.
    DYN_tdst_Dynamics *dyn = mode == 5 ? AI_EvalFunc_DYNGet_C(object) : nullptr;
    if (dyn) {
        AI_DYNSpeedVectorGet(dyn, &direction);
        Vec3_Normalize(&direction, &direction);
    } else if (mode == 4) {
        if (root) OBJ_GetSight(root, &direction);
    } else {
        OBJ_GetSight(object, &direction);
    }
    return direction;
}

// Members written into a script array, as far as it reaches.
struct MemberList {
    uint32_t *words;
    int32_t room;
    int32_t count;
    // Set at the first member that does not fit, so the script error is raised once per walk and
    // not again for later members.
    bool refused;
};

// The nearest-member walk's filter and its best so far.
struct Nearest {
    MATH_tdst_Vector from;
    GameObject *excluded;
    uint32_t setMask, clearMask;
    int32_t kind;
    GameObject *best;
    // Has a meaning only once best is set. The callback tests best first, so the initial 0.0 does
    // not shut out the first candidate.
    float distance;
};

// Dijkstra over the directed links: the open and closed lists hold at most
// AI_C_NetPathListSize entries each, taken from the default allocator.
struct PathEntry {
    GameObject *node;
    float cost;
    int32_t parent; // index in the closed list, -1 for the start
};
using PathList = std::vector<PathEntry, MemAllocator<PathEntry>>;

// An index into the closed list stays valid, as entries are only appended there. One into the open
// list holds just until the next removal, which moves the last entry.
int32_t Find(const PathList &list, const GameObject *node) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].node == node) return int32_t(i);
    return -1;
}

// The closed index of the end, -1 when it cannot be reached, -2 when the
// lists would overflow.
int32_t Search(GameObject *object, Net *network, GameObject *start, GameObject *end, PathList &closed) {
    PathList open;
    // The size checks below keep both lists within this capacity, so the later push_back calls do
    // not reallocate.
    open.reserve(AI_C_NetPathListSize);
    closed.reserve(AI_C_NetPathListSize);
    open.push_back({start, 0.0f, -1});
    while (!open.empty()) {
        size_t lowest = 0;
        for (size_t i = 1; i < open.size(); ++i)
            if (open[i].cost < open[lowest].cost) lowest = i;
        // This comes before the append, so the search gives up on a full closed list even if the
        // end would have been the next entry taken.
        if (closed.size() == size_t(AI_C_NetPathListSize)) return -2;
        closed.push_back(open[lowest]);
        // The last entry fills the gap, which is cheap and allowed because the scan above looks at
        // the whole open list, whatever its order. The entry must already have been copied to
        // closed, since this overwrites it.
        open[lowest] = open.back();
        open.pop_back();
        const PathEntry current = closed.back();
        const auto index = int32_t(closed.size() - 1);
        // The end is accepted when it is taken as the cheapest open entry, not when a link first
        // reaches it. With a direct link of 10 and a detour of 3 + 4, the end is first opened at
        // 10, then lowered to 7 before it is taken.
        if (current.node == end) return index;
        NET_tdst_Entry *entry = OBJ_FindKeyedEntry(current.node, network);
        for (uint32_t l = 0; entry && l < entry->ul_NbLinks; ++l) {
            const NET_tdst_Link &link = entry->dst_Links[l];
            // Members already closed are not reopened. Their cost is final as long as link lengths
            // are not negative.
            if (!link.pst_Target || !MayUse(link, object) || Find(closed, link.pst_Target) >= 0) continue;
            float cost = current.cost + link.f_Length;
            int32_t at = Find(open, link.pst_Target);
            if (at < 0) {
                if (open.size() == size_t(AI_C_NetPathListSize)) return -2;
                open.push_back({link.pst_Target, cost, index});
            } else if (open[size_t(at)].cost > cost) {
                // Cost and parent are replaced together, so the chain of parents still describes
                // the route that has this cost.
                open[size_t(at)] = {link.pst_Target, cost, index};
            }
        }
    }
    return -1;
}

// Every member reached from the root is a candidate, those failing the filter
// included in the walk; of equal distances the first visited stays.
GameObject *NearestMember(GameObject *object, Net *network, int32_t setMask, int32_t clearMask, int32_t kind,
                          GameObject *excluded) {
    // The marks are cleared before the arguments are tested, so this happens even when the call
    // returns null at once.
    NET_ClearVisited();
    if (!object || !network) return nullptr;
    Nearest nearest{Position(object), excluded, uint32_t(setMask), uint32_t(clearMask), kind, nullptr, 0.0f};
    NET_Walk(
        network, network->pst_Root,
        [](GameObject *member, void *context) {
            Nearest &n = *static_cast<Nearest *>(context);
            // Returning here drops the member as a candidate but does not stop the walk, so
            // members behind it can still be found.
            if (member == n.excluded || !OBJ_FilterTest(member, n.setMask, n.clearMask, n.kind)) return;
            float d = Vec3_Distance(&Position(member), &n.from);
            if (!n.best || d < n.distance) {
                n.best = member;
                n.distance = d;
            }
        },
        nullptr, &nearest);
    return nearest.best;
}

// An exclusion count of 1 or more leaves the object out; 0 or below, nothing.
GameObject *SearchExcluding(GameObject *object, Net *network, int32_t setMask, int32_t clearMask, int32_t kind,
                            GameObject *excluded, int32_t exclusions) {
    return NearestMember(object, network, setMask, clearMask, kind, exclusions > 0 ? excluded : nullptr);
}

int32_t MembersGet(Net *network, GameObject *start, uint32_t *array) {
    if (!network) return 0;
    // The room is taken from the script array itself, and the callback checks it before each
    // write.
    MemberList list{array, AI_ArrayRoom(array), 0, false};
    NET_ClearVisited();
    NET_Walk(
        network, start ? start : network->pst_Root,
        [](GameObject *member, void *context) {
            auto *out = static_cast<MemberList *>(context);
            // The walk cannot be ended from here, so members beyond the room are skipped one by
            // one. With room for 4 and 6 members, 4 words are written, one error is raised and the
            // result is 4.
            if (out->count >= out->room) {
                if (!out->refused) AI_ScriptError("network members beyond their array");
                out->refused = true;
                return;
            }
            out->words[out->count++] = Ref32::Of(member).ul_Word;
        },
        nullptr, &list);
    // Cleared again so that no marks of this walk are left for a later one.
    NET_ClearVisited();
    return list.count;
}

// Raw words: object codes are not resolved here.
struct ArgNet {
    using Type = Net *;
    static Type Take() { return Mem_WordTo<Net>(AI_TakeEntryWord()); }
};
struct ArgObj {
    using Type = GameObject *;
    static Type Take() { return Mem_WordTo<GameObject>(AI_TakeEntryWord()); }
};
using Int = AI_ArgInt;

} // namespace

// Networks go out with their own row (found by the evaluator adapter).
void AI_PushResult(NET_tdst_Network *network) {
    // A null network is still pushed with the network row, as word 0, so the script gets a value
    // of the same type either way.
    uint32_t word = network ? Ref32::Of(network).ul_Word : 0;
    AI_PushValue(&word, kRowNetwork);
}

GameObject *AI_EvalFunc_NETRootGet_C(Net *network) { return network ? network->pst_Root : nullptr; }

Net *AI_EvalFunc_NETFirstGet_C(GameObject *object) {
    // Tests the whole chain down to the membership table; an object that lacks one of its parts
    // belongs to no network here.
    if (!object || !object->pst_Extended || !object->pst_Extended->pst_Links) return nullptr;
    OBJ_tdst_Links *links = object->pst_Extended->pst_Links;
    return links->ul_Count ? links->dst_Entries[0].pst_Network : nullptr;
}

int32_t AI_EvalFunc_NETLinkCountGet_C(Net *network, GameObject *object) {
    NET_tdst_Entry *entry = network && object ? OBJ_FindKeyedEntry(object, network) : nullptr;
    return entry ? int32_t(entry->ul_NbLinks) : 0;
}

int32_t AI_EvalFunc_NETLinkExists_C(Net *network, GameObject *a, GameObject *b) {
    return LinkOf(network, a, b) != nullptr;
}

int32_t AI_EvalFunc_NETLinkFlagsGet_C(Net *network, GameObject *a, GameObject *b) {
    NET_tdst_Link *link = LinkOf(network, a, b);
    return link ? link->uw_State : 0;
}

void AI_EvalFunc_NETLinkFlagsSetMask_C(Net *network, GameObject *a, GameObject *b, int32_t setMask, int32_t clearMask) {
    if (NET_tdst_Link *link = LinkOf(network, a, b)) SetMask(&link->uw_State, setMask, clearMask);
}

// A null node asks for the root. The called object is not used, but the evaluator passes it, so it
// has to stay in the signature.
GameObject *AI_EvalFunc_NETPreviousGet_C(GameObject *, Net *network, GameObject *node) {
    if (!node) return network ? network->pst_Root : nullptr;
    NET_tdst_Entry *entry = network ? OBJ_FindKeyedEntry(node, network) : nullptr;
    if (!entry || !entry->dst_Links) return nullptr;
    for (uint32_t j = 0; j < entry->ul_NbLinks; ++j)
        if (entry->dst_Links[j].pst_Target == node) return j ? entry->dst_Links[j - 1].pst_Target : nullptr;
    return nullptr;
}

GameObject *AI_EvalFunc_NETNextGet_C(GameObject *object, Net *network, GameObject *node, int32_t mode, int32_t value) {
    if (!network) return nullptr;
    // A null node starts the traversal at the root, whatever the mode.
    if (!node) return network->pst_Root;
    NET_tdst_Entry *entry = OBJ_FindKeyedEntry(node, network);
    if (!entry || !entry->dst_Links) return nullptr;
    const uint32_t n = entry->ul_NbLinks;
    switch (mode) {
    case 0: return n ? entry->dst_Links[0].pst_Target : nullptr;
    case 1: {
        if (!n) return nullptr;
        // Scales the draw to 0..n in 64 bits, so the product cannot overflow 32. The largest draw,
        // MATH_RAND_MAX, gives n itself and is pulled back on the next line: with 4 links, 4
        // becomes 3.
        auto r = uint32_t((uint64_t(MATH_rand()) * n) / MATH_RAND_MAX);
        return entry->dst_Links[r == n ? n - 1 : r].pst_Target;
    }
    case 2: return n ? Cheapest(*entry) : nullptr;
    case 3:
    case 4:
    // In these modes value is a mask on the link flags, where 0 admits all links; in mode 6 it is
    // a link index instead.
    case 5: return object ? AlongDirection(object, *entry, Direction(object, network, mode), uint32_t(value)) : nullptr;
    // The unsigned comparison also rejects negative values: -1 becomes 0xFFFFFFFF, which is not
    // below n.
    case 6: return uint32_t(value) < n ? entry->dst_Links[value].pst_Target : nullptr;
    default: return nullptr;
    }
}

GameObject *AI_EvalFunc_NETSearch_C(GameObject *object, Net *network, int32_t setMask, int32_t clearMask,
                                    int32_t kind) {
    return NearestMember(object, network, setMask, clearMask, kind, nullptr);
}

int32_t AI_EvalFunc_NETPathFind_C(GameObject *object, Net *network, uint32_t *path, GameObject *start,
                                  GameObject *end) {
    if (!network || !start || !end) return 0;
    PathList closed;
    int32_t at = Search(object, network, start, end, closed);
    // Just the overflow is reported. An end that cannot be reached gives 0 without an error.
    if (at == -2) AI_ScriptError("network path search reached more members than its lists hold");
    if (at < 0) return 0;
    int32_t length = 0;
    // The length is counted before anything is written, so an array that is too short is left
    // untouched instead of holding part of a path.
    for (int32_t i = at; i >= 0; i = closed[size_t(i)].parent) ++length;
    if (length > AI_ArrayRoom(path)) {
        AI_ScriptError("network path longer than its array");
        return 0;
    }
    int32_t written = 0;
    // The parents lead from the end back to the start, so the path is stored in reverse: A to B to
    // C is written as C, B, A and returns 3. A start equal to the end gives a path of one member.
    for (int32_t i = at; i >= 0; i = closed[size_t(i)].parent) path[written++] = Ref32::Of(closed[size_t(i)].node).ul_Word;
    return written;
}

AI_tdst_Node *AI_EvalFunc_NETNextGet(AI_tdst_Node *node) {
    // The argument types follow the order of the function's parameters. The evaluators that take
    // the called object put it first and use MakeEvaluator; those without it use
    // MakePlainEvaluator.
    return MakeEvaluator<&AI_EvalFunc_NETNextGet_C, AI_ArgCalledObject, ArgNet, ArgObj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_NETMembersGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&MembersGet, ArgNet, ArgObj, AI_ArgArray>(node);
}
AI_tdst_Node *AI_EvalFunc_NETSearch(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_NETSearch_C, AI_ArgCalledObject, ArgNet, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_NETPathFind(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_NETPathFind_C, AI_ArgCalledObject, ArgNet, AI_ArgArray, ArgObj, ArgObj>(node);
}
AI_tdst_Node *AI_EvalFunc_NETSearchExcluding(AI_tdst_Node *node) {
    return MakeEvaluator<&SearchExcluding, AI_ArgCalledObject, ArgNet, Int, Int, Int, ArgObj, Int>(node);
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
