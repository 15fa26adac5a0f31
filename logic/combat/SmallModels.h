// Small pieces of the enemy table's models: a sound played every frame, a
// track that ends itself, and the removal of an object from an owner's list.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t LoopSound_C_TrackKey = 0x330057fb, LoopSound_C_EventKey = 0xf00500ee;
constexpr uint32_t SelfRemoving_C_TrackKey = 0x70005da8;

// Every entry of the owner's list that designates the object becomes 0.
void NodeListOwner_fn_RemoveListed(OBJ_tdst_GameObject *owner, uint32_t object);
// While the object is not silenced, plays its sound on itself every frame, also with game sounds off.
int LoopSound_Track();
// Removes itself from its track.
int SelfRemoving_Track();
void SmallModels_RegisterTracks();
