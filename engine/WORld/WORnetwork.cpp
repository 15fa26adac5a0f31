// Path networks; see WORnetwork.h.
#include "engine/WORld/WORnetwork.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/modifiers/MDFobject.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

namespace {

// Reads path networks and objects' links, walks the graphs they form and searches them. The
// readers leave null pointers and queue each referenced key with the address to fill, so a graph
// is complete only after the loader has resolved the queue. A walk goes from an object to its
// entries for the network and along their links, marking what it reaches in one shared registry
// that the caller empties between independent walks. The SuperWorld's record holds copies of the
// worlds' network pointers, so a leaving world's networks are to be removed from it before they
// are freed.
constexpr uint32_t kVisitedRoom = 1000;
// Stored size of one link, 2 + 4 + 1 + 2 bytes; the record in memory is larger, so the two sizes
// must not be mixed.
constexpr uint32_t kLinkBytes = 9;
constexpr uint32_t kEntryHeaderBytes = 8;
constexpr uint8_t kNetworkOfLinkFlags = LOA_C_Required | LOA_C_OnlyIfLoaded;
constexpr uint32_t kFlagModifierList = 0x8000000;
constexpr uint32_t kFlagFrameModifierList = 0x4000000;
constexpr uint32_t kSkippedUnlessA = 0x3000;
constexpr uint32_t kKeepsSkippedWhenA = 0x2000;
constexpr uint32_t kAlwaysSkipped = 0x80040000;

// Objects a walk has reached, sorted.
std::vector<const OBJ_tdst_GameObject *, MemAllocator<const OBJ_tdst_GameObject *>> g_visited;

// False when the object was visited already.
bool Visit(const OBJ_tdst_GameObject *object) {
    // The binary search relies on the registry staying sorted by address, which inserting at the
    // found place preserves.
    auto at = std::lower_bound(g_visited.begin(), g_visited.end(), object);
    if (at != g_visited.end() && *at == object) return false;
    g_visited.insert(at, object);
    return true;
}


// Both 0 and BIG_C_NoKey stand for no reference; the pointer such a key would have filled stays
// null.
bool Queueable(uint32_t key) { return key != 0 && key != BIG_C_NoKey; }

void *RefuseNetwork(const char *what, uint32_t position) {
    LOG_Printf("NET: %s at position 0x%08X refused: runs past its end\n", what, position);
    return nullptr;
}

// Measures between the translations of the two matrices, so both objects need their pst_Matrices.
float ObjectDistance(const OBJ_tdst_GameObject *a, const OBJ_tdst_GameObject *b) {
    MATH_tdst_Vector d;
    Vec3_Sub(&d, &b->pst_Matrices->T, &a->pst_Matrices->T);
    return std::sqrt(Vec3_SquaredLength(&d));
}

// The slots are left uninitialised: the caller fills them before anything reads the record. A
// count of 0 gives a valid record with a null array.
NET_tdst_Networks *NewNetworks(uint32_t count) {
    auto *record = static_cast<NET_tdst_Networks *>(Mem_Allocate(sizeof(NET_tdst_Networks)));
    record->ul_Count = count;
    record->dpst_Networks =
        count ? static_cast<NET_tdst_Network **>(Mem_Allocate(count * sizeof(NET_tdst_Network *))) : nullptr;
    return record;
}

// Slots gained by growing are uninitialised until the caller writes them. Zero is handled apart so
// that an empty record has a null array, as NewNetworks makes it.
void Resize(NET_tdst_Networks *record, uint32_t count) {
    if (!count) {
        Mem_Free(record->dpst_Networks);
        record->dpst_Networks = nullptr;
    } else {
        record->dpst_Networks = static_cast<NET_tdst_Network **>(
            Allocator::Reallocate(Mem_GetDefaultAllocator(), record->dpst_Networks, count * sizeof(NET_tdst_Network *)));
    }
    record->ul_Count = count;
}

} // namespace

void NET_InitModule() { g_visited.reserve(kVisitedRoom); }
// Swapping with an empty temporary gives the storage back as well; clear alone would keep the
// capacity.
void NET_CloseModule() { decltype(g_visited)().swap(g_visited); }

void *NET_ReadNetworkList(uint32_t position) {
    uint32_t length = 0;
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    // The entry size follows the layout, and a partial entry at the end is dropped: 20 bytes in
    // the normal layout give 20 / 8 = 2 entries, in the streaming layout 5.
    uint32_t entry = LOA_IsStreaming() ? 4 : 8;
    uint32_t count = data ? length / entry : 0;
    if (!count) return nullptr;
    NET_tdst_Networks *record = NewNetworks(count);
    // Slots must not move once their addresses are queued.
    std::fill(record->dpst_Networks, record->dpst_Networks + count, nullptr);
    LOA_tdst_Cursor cursor = LOA_Cursor(data, count * entry);
    uint32_t queued = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t key = LOA_ReadULong(&cursor, 0);
        // The reserved word must be consumed in the normal layout to reach the next key; the flag
        // marks it as absent from a stream, where entries are 4 bytes.
        LOA_ReadULong(&cursor, LOA_C_NotInStream);
        // Slots are taken only for usable keys, so the array is packed: keys K1, 0, K2 fill slots
        // 0 and 1 and leave a count of 2. A slot whose network does not load stays null, which is
        // why users of the array test for null.
        if (Queueable(key)) LOA_AddPendingRef(key, &record->dpst_Networks[queued++], NET_ReadNetwork, LOA_C_Required);
    }
    record->ul_Count = queued;
    if (!queued) {
        Mem_Free(record->dpst_Networks);
        record->dpst_Networks = nullptr;
    }
    return record;
}

void *NET_ReadNetwork(uint32_t position) {
    LOA_tdst_Cursor cursor = LOA_FileCursor(position);
    uint32_t rootKey = LOA_ReadULong(&cursor, 0);
    uint32_t flags = LOA_ReadULong(&cursor, 0);
    // One check after both reads covers a file cut short in either word, before anything is
    // allocated or queued.
    if (cursor.b_Failed) return RefuseNetwork("network", position);
    auto *network = static_cast<NET_tdst_Network *>(Mem_Allocate(sizeof(NET_tdst_Network)));
    network->pst_Root = nullptr;
    network->ul_Flags = flags;
    if (Queueable(rootKey)) LOA_AddPendingRef(rootKey, &network->pst_Root, OBJ_ul_GameObjectCallback, LOA_C_Required);
    return network;
}

// Makes two passes over the same bytes: the first, on a copy of the cursor, only proves that the
// counts fit, the second allocates and queues. A refusal therefore has nothing to undo, and no
// queued address can point into a dropped record.
void *NET_ReadLinks(uint32_t position) {
    LOA_tdst_Cursor cursor = LOA_FileCursor(position);
    // The whole file is checked before anything is made or queued.
    LOA_tdst_Cursor check = cursor;
    uint32_t count = LOA_ReadULong(&check, 0);
    // The product is taken in 64 bits so that a huge count cannot wrap round and pass. This also
    // bounds the allocation below by the size of the file.
    if (check.b_Failed || uint64_t(count) * kEntryHeaderBytes > LOA_Remaining(&check))
        return RefuseNetwork("network links", position);
    for (uint32_t i = 0; i < count; ++i) {
        LOA_ReadULong(&check, 0);
        uint32_t links = LOA_ReadULong(&check, 0);
        if (check.b_Failed || uint64_t(links) * kLinkBytes > LOA_Remaining(&check))
            return RefuseNetwork("network links", position);
        // Steps over the links to reach the next entry header. The 32-bit product is within range
        // because the check above has bounded it. One entry with two links takes 4 + 8 + 18 = 30
        // bytes in all.
        LOA_ReadData(&check, nullptr, links * kLinkBytes, 0);
    }

    auto *record = static_cast<OBJ_tdst_Links *>(Mem_Allocate(sizeof(OBJ_tdst_Links)));
    record->ul_Count = LOA_ReadULong(&cursor, 0);
    record->dst_Entries =
        count ? static_cast<NET_tdst_Entry *>(Mem_Allocate(count * sizeof(NET_tdst_Entry))) : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        NET_tdst_Entry *entry = &record->dst_Entries[i];
        uint32_t networkKey = LOA_ReadULong(&cursor, 0);
        entry->pst_Network = nullptr;
        entry->ul_NbLinks = LOA_ReadULong(&cursor, 0);
        entry->dst_Links = entry->ul_NbLinks
                               ? static_cast<NET_tdst_Link *>(Mem_Allocate(entry->ul_NbLinks * sizeof(NET_tdst_Link)))
                               : nullptr;
        // The entry only refers to a network that a world's record owns, hence the extra flag
        // compared with the keys of the network list. NET_FreeObjectLinks accordingly leaves the
        // network alone.
        if (Queueable(networkKey)) LOA_AddPendingRef(networkKey, &entry->pst_Network, NET_ReadNetwork, kNetworkOfLinkFlags);
        for (uint32_t l = 0; l < entry->ul_NbLinks; ++l) {
            NET_tdst_Link *link = &entry->dst_Links[l];
            // The fields are read in stored order, state, target, second state, kept word; moving
            // one of these reads would shift all that follow.
            link->uw_State = link->uw_InitialState = LOA_ReadUShort(&cursor, 0);
            // The length is not in the file; it stays 0 until NET_ComputeLengths reaches the link.
            link->f_Length = 0.0f;
            link->pst_Target = nullptr;
            uint32_t target = LOA_ReadULong(&cursor, 0);
            if (Queueable(target)) LOA_AddPendingRef(target, &link->pst_Target, OBJ_ul_GameObjectCallback, LOA_C_Required);
            link->uc_State2 = link->uc_InitialState2 = LOA_ReadUChar(&cursor, 0);
            link->uw_Kept = LOA_ReadUShort(&cursor, 0);
        }
    }
    return record;
}

void NET_FreeNetworks(NET_tdst_Networks *networks) {
    if (!networks) return;
    for (uint32_t i = 0; i < networks->ul_Count; ++i) {
        if (!networks->dpst_Networks[i]) continue;
        // The loader is told to drop the address while the block still exists, since the allocator
        // may hand the same address out again once it is freed. The pointer array needs no such
        // call, as it was not returned by a loader callback.
        LOA_DeleteAddress(networks->dpst_Networks[i]);
        Mem_Free(networks->dpst_Networks[i]);
    }
    Mem_Free(networks->dpst_Networks);
    LOA_DeleteAddress(networks);
    Mem_Free(networks);
}

void NET_FreeObjectLinks(OBJ_tdst_Links *links) {
    if (!links) return;
    for (uint32_t i = 0; i < links->ul_Count; ++i) Mem_Free(links->dst_Entries[i].dst_Links);
    Mem_Free(links->dst_Entries);
    LOA_DeleteAddress(links);
    Mem_Free(links);
}

// Only the two state pairs are restored; lengths, targets and the kept word do not change in play
// through this call.
void NET_ResetLinks(OBJ_tdst_Links *links) {
    if (!links) return;
    for (uint32_t i = 0; i < links->ul_Count; ++i)
        for (uint32_t l = 0; l < links->dst_Entries[i].ul_NbLinks; ++l) {
            NET_tdst_Link *link = &links->dst_Entries[i].dst_Links[l];
            link->uw_State = link->uw_InitialState;
            link->uc_State2 = link->uc_InitialState2;
        }
}

// Compares network pointers, not keys, so it finds an entry only after the loader has filled
// pst_Network. The first match wins.
NET_tdst_Entry *OBJ_FindKeyedEntry(OBJ_tdst_GameObject *object, NET_tdst_Network *network) {
    if (!object || !object->pst_Extended || !object->pst_Extended->pst_Links) return nullptr;
    OBJ_tdst_Links *links = object->pst_Extended->pst_Links;
    for (uint32_t i = 0; i < links->ul_Count; ++i)
        if (links->dst_Entries[i].pst_Network == network) return &links->dst_Entries[i];
    return nullptr;
}

// Accepts a null entry, so the result of OBJ_FindKeyedEntry can be passed straight in.
NET_tdst_Link *OBJ_FindKeyedRecord(NET_tdst_Entry *entry, OBJ_tdst_GameObject *target) {
    for (uint32_t l = 0; entry && l < entry->ul_NbLinks; ++l)
        if (entry->dst_Links[l].pst_Target == target) return &entry->dst_Links[l];
    return nullptr;
}

void NET_ClearVisited() { g_visited.clear(); }

// A stack of (object, its membership table, entry and link to follow next):
// each link's target is walked before the next link, as a recursive walk
// would, without the recursion's depth.
void NET_Walk(NET_tdst_Network *network, OBJ_tdst_GameObject *start, NET_tdst_EnterFn enter, NET_tdst_LinkFn follow,
              void *context) {
    struct Frame {
        OBJ_tdst_GameObject *object;
        OBJ_tdst_Links *table;
        uint32_t entry;
        uint32_t next;
    };
    std::vector<Frame, MemAllocator<Frame>> stack;
    auto reach = [&](OBJ_tdst_GameObject *o) {
        // The visited test comes first and is what ends the walk on a cycle. An object without a
        // link table is still entered, but gets no frame.
        if (!o || !Visit(o)) return;
        if (enter) enter(o, context);
        OBJ_tdst_Links *table = o->pst_Extended ? o->pst_Extended->pst_Links : nullptr;
        if (table) stack.push_back({o, table, 0, 0});
    };
    reach(start);
    while (!stack.empty()) {
        // This reference is valid only until reach pushes a frame, which may move the stack's
        // storage; nothing below uses it after that call.
        Frame &top = stack.back();
        if (top.entry >= top.table->ul_Count) {
            stack.pop_back();
            continue;
        }
        NET_tdst_Entry &entry = top.table->dst_Entries[top.entry];
        // Entries of other networks are passed over, and a finished entry moves on to the next
        // with its link index back at 0.
        if (entry.pst_Network != network || top.next >= entry.ul_NbLinks) {
            ++top.entry;
            top.next = 0;
            continue;
        }
        // The index advances before the walk descends, so the frame resumes at the following link
        // when it is on top again.
        NET_tdst_Link *link = &entry.dst_Links[top.next++];
        if (!link->pst_Target) continue;
        // Runs even when the target was visited already, so links that close a cycle are followed
        // too. With A linked to B and C, and B to C, the order is enter A, A-B, enter B, B-C,
        // enter C, A-C.
        if (follow) follow(top.object, link, context);
        reach(link->pst_Target);
    }
}

// Does not empty the registry: an object already in it is skipped together with its links. The
// callback may use pst_Target freely because the walk passes it only links with a target.
void NET_ComputeFrom(NET_tdst_Network *network, OBJ_tdst_GameObject *object) {
    NET_Walk(network, object, nullptr,
             [](OBJ_tdst_GameObject *from, NET_tdst_Link *link, void *) { link->f_Length = ObjectDistance(from, link->pst_Target); },
             nullptr);
}

void NET_ComputeLengths(WOR_tdst_World *world) {
    NET_tdst_Networks *networks = world ? world->pst_Networks : nullptr;
    for (uint32_t i = 0; networks && i < networks->ul_Count; ++i) {
        // Needed for each network, since an object can belong to several: left marked by an
        // earlier walk, it would be skipped and its links in this network would keep their old
        // lengths.
        NET_ClearVisited();
        NET_tdst_Network *network = networks->dpst_Networks[i];
        if (network && network->pst_Root) NET_ComputeFrom(network, network->pst_Root);
    }
}

void NET_MergeNetworks(WOR_tdst_World *superWorld, WOR_tdst_World *world) {
    NET_tdst_Networks *own = superWorld->pst_Networks;
    NET_tdst_Networks *added = world->pst_Networks;
    bool adds = added && added->ul_Count;
    // Marks the networks present before the new ones are appended, so this merge leaves the
    // arrivals unmarked. It happens even when the world brings no networks.
    if (own)
        for (uint32_t i = 0; i < own->ul_Count; ++i)
            if (own->dpst_Networks[i]) own->dpst_Networks[i]->ul_Flags |= NET_C_FlagMergedBefore;
    if (!adds) return;
    if (!own) own = superWorld->pst_Networks = NewNetworks(0);
    // The old count is kept because Resize overwrites it: with 3 own and 2 added networks, the
    // copies land in slots 3 and 4.
    uint32_t first = own->ul_Count;
    Resize(own, first + added->ul_Count);
    std::copy(added->dpst_Networks, added->dpst_Networks + added->ul_Count, own->dpst_Networks + first);
}

// Matches by pointer, so the leaving world's record must still be intact. Each gap is filled with
// the last network, which does not preserve order, and the array is shrunk once at the end.
void NET_RemoveNetworks(WOR_tdst_World *superWorld, WOR_tdst_World *world) {
    NET_tdst_Networks *own = superWorld->pst_Networks;
    NET_tdst_Networks *leaving = world->pst_Networks;
    if (!own || !leaving) return;
    uint32_t count = own->ul_Count;
    for (uint32_t i = 0; i < leaving->ul_Count; ++i) {
        NET_tdst_Network **end = own->dpst_Networks + count;
        NET_tdst_Network **at = std::find(own->dpst_Networks, end, leaving->dpst_Networks[i]);
        if (at == end) continue;
        *at = own->dpst_Networks[--count];
    }
    Resize(own, count);
}

// A match for a returns at once, even from a later network than a match for b already found. With
// a = 1 and b = 2, states 0x2, 0x3002, 0x2, 0x5 in turn set found, are skipped, replace found, and
// return the fourth target. A mask of 0 matches any link that is not skipped.
OBJ_tdst_GameObject *WOR_FindLinkedObject(OBJ_tdst_GameObject *object, WOR_tdst_World *world, uint32_t a, uint32_t b) {
    NET_tdst_Networks *networks = world ? world->pst_Networks : nullptr;
    OBJ_tdst_GameObject *found = nullptr;
    uint32_t skipped = kAlwaysSkipped | ((a & kKeepsSkippedWhenA) ? 0 : kSkippedUnlessA);
    for (uint32_t i = 0; networks && i < networks->ul_Count; ++i) {
        NET_tdst_Entry *entry = OBJ_FindKeyedEntry(object, networks->dpst_Networks[i]);
        for (uint32_t l = 0; entry && l < entry->ul_NbLinks; ++l) {
            const NET_tdst_Link &link = entry->dst_Links[l];
            if (!link.pst_Target || (link.uw_State & skipped)) continue;
            if ((link.uw_State & a) == a) return link.pst_Target;
            if ((link.uw_State & b) == b) found = link.pst_Target;
        }
    }
    return found;
}

void WOR_RegisterModifierLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object) {
    // The flags are gathered over the object's modifier chain, so one object can enter both lists.
    uint32_t flags = MDF_ChainFlags(object);
    if (flags & kFlagModifierList) WOR_AddToListOnce(&world->st_ModifierList, object);
    if (flags & kFlagFrameModifierList) WOR_AddToListOnce(&world->st_FrameModifierList, object);
}
