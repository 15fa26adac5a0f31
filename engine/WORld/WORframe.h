// The engine frame and the world frame.
//
// ENG_OneFrame runs the world-level script instance, applies a pending world
// change or reset, then WOR_OneFrame for every active world of the world
// table. WOR_OneFrame is the fixed order of the passes over one world; during
// time-recorder playback the recorder's step replaces the simulation passes.
// Engine thread only.
#pragma once

#include <cstdint>

struct WOR_tdst_World;
struct PtrTable;

extern int WOR_gi_AIPassRunning;
extern int WOR_gi_EventPassRunning;
extern int ENG_gi_WorldListChangeRequest;
extern int ENG_gi_ResetRequest;

void WOR_OneFrame(WOR_tdst_World *world);
// Empties list, then walks source: each slot's value word takes its object's
// identity flags, and each object whose flags hold all of mask is appended.
void WOR_RebuildFlagList(PtrTable *list, uint32_t mask, const PtrTable *source);
// Every slot's value word takes its object's current identity flags.
void WOR_RefreshListFlags(PtrTable *list);
// Frees every slot whose value word and object's identity flags differ under mask.
void WOR_DropChangedFromList(PtrTable *list, uint32_t mask);
// Name map: WOR_SortOrderedTable = WOR_SortAIList.
// Sorts an AI list in place by the objects' AI priority bytes, lowest first
// (a counting sort; a free slot met compacts the list first).
void WOR_SortAIList(PtrTable *list);
// Objects of the hierarchy list with an ancestor that is a bone.
void WOR_RebuildAttachedList(WOR_tdst_World *world);
void OBJ_HierarchyUpdateUnderBones(WOR_tdst_World *world);
