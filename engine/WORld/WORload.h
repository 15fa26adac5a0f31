// World files (".wow" version 3) and object-list files.
//
// WOR_LoadWorld queues the world file with the key loader and resolves: the
// world reader builds a light world record and queues its object list, whose
// reader appends one slot per object key to the world's object table and
// queues the ".gao" file into it; a mute list named by the file is read into
// the world. Grids, networks and text banks are not followed yet. Once
// resolved, the objects are activated and enter the world for play. A
// wrong magic, a wrong version or a truncated file gives a null world with a
// logged error. Engine thread, or the loader thread while the main thread
// waits.
#pragma once

#include <cstdint>

#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"

constexpr uint32_t WOR_C_WowMagic = 0x776F772E; // ".wow" as stored
constexpr uint32_t WOR_C_WowVersion = 3;

void *WOR_ReadWorldFile(uint32_t position);
// Why the archive's file of the key is not a world file that reads (only its
// header is looked at, nothing is loaded), or null when it is one.
const char *WOR_WorldFileRefusal(uint32_t key);
void *WOR_ReadObjectList(uint32_t position);
// Queues the world file of the key with the key loader and resolves at once;
// each object of the world counts it as a holder. Null when the file is refused.
WOR_tdst_World *WOR_ResolveWorld(uint32_t key);
// The world of the key, loaded once; each object not yet held by the
// SuperWorld enters it (OBJ_EnterWorld, prepared and registered), with its
// post-load step when initialise. Null for -1 or a refused file.
WOR_tdst_World *WOR_LoadWorld(uint32_t key, int initialise);
// Name map: WOR_LoadByKey = WOR_LoadAndRegister.
// WOR_LoadWorld, then the world is readied for its first frame and entered,
// inactive, in the world table when it is not there yet.
WOR_tdst_World *WOR_LoadAndRegister(uint32_t key, int spare, int initialise);
// Name map: WOR_ClearObjectCaches = WOR_ClearVisualCaches.
// For every object of the table (pairs): a visual with flag 0x10 forgets its
// first lighting array, with flag 0x20 its second; an animation record
// forgets its cached values.
void WOR_ClearVisualCaches(PtrTable *table);
// An object entering a world: placement and visuals reset, borrowed bone
// matrices linked, collision map attached (identity 0x700), skeleton set up
// (identity 0x2); prepared for the world when prepare, its post-load step
// when initialise.
void OBJ_EnterWorld(WOR_tdst_World *world, OBJ_tdst_GameObject *object, int initialise, int prepare);
// Readies an object for play in the world (registered in its table and lists
// when asked): a group flag without a group is dropped, the object takes one
// use of each shared record it holds (OBJ_RetainSharedRecords), its father is
// marked as one, a particle visual's state matches its generator, an animated
// object starts action 0 of its kit or, playing lists without one, refreshes
// its pose, the world's broad phase is to be rebuilt, and the object is
// marked prepared.
void OBJ_PrepareForWorld(WOR_tdst_World *world, OBJ_tdst_GameObject *object, int registerObject);
