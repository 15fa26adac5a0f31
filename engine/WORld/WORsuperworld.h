// The SuperWorld and the world lists loaded on the main thread.
//
// The running game has one full world, the SuperWorld, entered in the world
// table. Every world file loaded for it stays a light world record of its own,
// registered with the key loader under its key, and is merged into the
// SuperWorld: its objects join the SuperWorld's object table and lists and get
// status bit 0x10. An object's ul_WorldCount counts the loaded worlds whose
// table holds it. Removing a world takes out of the SuperWorld the objects no
// other loaded world holds; destroying the world then frees them. The resident
// key vector lists the keys of the merged worlds, sorted. Loading a world list
// removes the resident worlds it no longer names, then loads and merges the
// ones it names that are missing, its main world last; world keys that the
// archive lacks and refused world files are skipped with a logged line. A
// list none of whose worlds is there or loads is refused before anything is
// removed: switching to it would leave no world, and free the objects whose
// script asked for the switch while their script runs. While
// a keyed load streams, the archive's world-list index, when it holds the
// list, names the worlds (its last key the main world), and each world is read
// from its own stream group.
// Engine thread.
#pragma once

#include <cstdint>

#include "engine/WORld/WORDynLoad.h"
#include "engine/WORld/WORstruct.h"

constexpr uint32_t WOR_C_SuperWorldCapacity = 4000;

// On in the game: the SuperWorld comes with a world loader (engine/DynamicLoading/cLoader.h),
// through which later list switches go. Tools and tests may clear it to load every
// list on the main thread.
extern bool WOR_gb_GameMode;

void WOR_SetSuperWorld(WOR_tdst_World *world);
WOR_tdst_World *WOR_GetSuperWorld();
// A full world of 4000 entries named "SuperWorld %d", entered inactive in the
// world table; in game mode with its world loader.
WOR_tdst_World *WOR_CreateSuperWorld();
// Shuts the world loader down (it purges its worlds), removes and destroys
// every resident world, then destroys the SuperWorld.
void WOR_DynamicLoadingClose();

// Reads a world file as a world of its own with the SuperWorld current and
// prepares its objects that the SuperWorld does not hold yet; null when refused.
WOR_tdst_World *WOR_LoadWorldForMerge(uint32_t worldKey);
void MergeWorld(WOR_tdst_World *superWorld, WOR_tdst_World *world);
// The world's objects that another loaded world still holds leave its table
// (and the world leaves their holders); the others leave the SuperWorld, and
// destroying the world frees them.
void WOR_RemoveWorld(WOR_tdst_World *superWorld, WOR_tdst_World *world);
// Once per object (not for run-time copies): the archive keys in words 11 to
// 14 of its design record become the addresses loaded for them; keys the
// archive lacks or that are not loaded stay.
void WOR_ResolveSubRecordKeys(WOR_tdst_World *world);

// Name map: WOR_LoadWorldList = WOR_LoadWOL.
// Makes the list's worlds resident (keyLoaded: the caller's keyed load is open);
// returns the SuperWorld. Later loads switch lists. A list none of whose
// worlds is loaded or loads (none named, none in the archive, none whose file
// reads as a world) is refused with a logged line: nothing changes and the
// answer is null.
WOR_tdst_World *WOR_LoadWOL(uint32_t listKey, int keyLoaded);
// Makes the list's worlds resident (through the world loader when there is
// one, synchronously); returns the main world when it is loaded, null when
// the list is refused as above.
WOR_tdst_World *WOR_SwitchWOL(uint32_t listKey);
// The world of the key when the key loader holds it as a world, else null.
WOR_tdst_World *WOR_FindLoadedWorld(uint32_t key);

// The keys of the merged worlds, sorted.
const WOR_tdst_KeySet &WOR_GetResidentKeys();
// The current list's main world key, 0xFFFFFFFF when none.
uint32_t WOR_GetMainWorldKey();
