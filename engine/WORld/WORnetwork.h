// Path networks: graphs laid over a world's objects.
//
// A world owns its networks record (loaded from the network list its world
// file names): an array of network records, each the network's root object
// and a flag word. An object of a network keeps, in its link record (identity
// 0x40000), one entry per network it belongs to, with its links to other
// objects: two state words of flags (current and initial), the length to the
// target (computed when the world is prepared), the target, and a second pair
// of state bytes. The SuperWorld's record lists the networks of every merged
// world; a world's networks leave it with the world.
//
// Walks over a network visit each object once (a registry of visited objects
// emptied before each walk) and go on iteratively, so a long chain needs no
// deep stack (the world loader's thread runs them too).
//
// The file forms: a network list (one word key per entry, plus a reserved
// word in the normal layout), a network (root object key, flag word) and an
// object's links (an entry count, then per entry the network key, the link
// count k and k links of 9 bytes: state half-word, target key, second state
// byte, a kept half-word). A file whose counts run past its end is refused
// whole with a logged error.
//
// The SuperWorld's networks record only lists its merged worlds' networks and
// frees none of them. tools/datakit's network_writer writes the stored form.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct OBJ_tdst_Links;
struct WOR_tdst_World;

constexpr uint32_t NET_C_FlagMergedBefore = 4; // already in the SuperWorld when a world was merged

struct NET_tdst_Network {
    OBJ_tdst_GameObject *pst_Root;
    uint32_t ul_Flags;
};

struct NET_tdst_Networks {
    NET_tdst_Network **dpst_Networks; // null entries are networks that could not be loaded
    uint32_t ul_Count;
};

struct NET_tdst_Link {
    uint16_t uw_State;
    uint16_t uw_InitialState;
    float f_Length;
    OBJ_tdst_GameObject *pst_Target;
    uint8_t uc_State2;
    uint8_t uc_InitialState2;
    uint16_t uw_Kept;
};

struct NET_tdst_Entry {
    NET_tdst_Network *pst_Network;
    NET_tdst_Link *dst_Links;
    uint32_t ul_NbLinks;
};

// The visited registry.
void NET_InitModule();
void NET_CloseModule();

// Loader callbacks.
void *NET_ReadNetworkList(uint32_t position);
void *NET_ReadNetwork(uint32_t position);
void *NET_ReadLinks(uint32_t position);

// A world's networks record and its networks (null accepted).
void NET_FreeNetworks(NET_tdst_Networks *networks);
// An object's link record (null accepted).
void NET_FreeObjectLinks(OBJ_tdst_Links *links);
// Every link takes back its initial states.
void NET_ResetLinks(OBJ_tdst_Links *links);
// The length of every link reachable from each network's root.
void NET_ComputeLengths(WOR_tdst_World *world);
void NET_ComputeFrom(NET_tdst_Network *network, OBJ_tdst_GameObject *object);

// Walks depth first from the start, in preorder, following the links of the
// object's entries for the network in their stored order and each object
// once: enter runs when an object is first reached, follow for each link with
// a target before the walk goes on from that target (either may be null).
// Objects stay in the visited registry until it is emptied.
using NET_tdst_EnterFn = void (*)(OBJ_tdst_GameObject *object, void *context);
using NET_tdst_LinkFn = void (*)(OBJ_tdst_GameObject *from, NET_tdst_Link *link, void *context);
void NET_Walk(NET_tdst_Network *network, OBJ_tdst_GameObject *start, NET_tdst_EnterFn enter, NET_tdst_LinkFn follow,
              void *context);
void NET_ClearVisited();
NET_tdst_Entry *OBJ_FindKeyedEntry(OBJ_tdst_GameObject *object, NET_tdst_Network *network);
NET_tdst_Link *OBJ_FindKeyedRecord(NET_tdst_Entry *entry, OBJ_tdst_GameObject *target);

// Merging and removing a world's networks in the SuperWorld.
void NET_MergeNetworks(WOR_tdst_World *superWorld, WOR_tdst_World *world);
void NET_RemoveNetworks(WOR_tdst_World *superWorld, WOR_tdst_World *world);

// The object linked to the given one by a link of the world's networks whose
// state holds all of a (at once), else the last one whose state holds all of
// b; links with 0x3000 (unless a has 0x2000) or 0x80040000 are skipped.
OBJ_tdst_GameObject *WOR_FindLinkedObject(OBJ_tdst_GameObject *object, WOR_tdst_World *world, uint32_t a, uint32_t b);

// Lists the object in the world's frame-modifier list (a modifier with flag
// 0x4000000) and modifier list (0x8000000), once each.
void WOR_RegisterModifierLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
