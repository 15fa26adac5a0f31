// Sorted key lists: the mute list a world file names. The file holds keys in
// ascending order, each followed by a reserved word in the normal layout.
// A record is read for each world that names the list (never shared through
// the key loader), and the world frees it. A list whose keys are not in
// ascending order is refused with a logged error.
//
// The hero's mute list is the mute list of the world of the object the first
// main actor touches (a collision report with flag 0x40): sounds of the worlds
// it names are not heard (the effects group's audibility callback asks for
// every source but the two main actors). It is looked up at most once per
// value of the game time and kept until another report gives another. Engine
// thread.
#pragma once

#include <cstdint>

struct WOR_tdst_KeyList {
    uint32_t ul_Count;
    uint32_t *pul_Keys;
};

// The loader callback; null for an empty or refused file.
void *WOR_ReadKeyList(uint32_t position);
// Forgets the list when it is the hero's, then frees it.
void WOR_FreeKeyList(WOR_tdst_KeyList *list);
// The hero's mute list, or null.
WOR_tdst_KeyList *WOR_GetHeroMuteList();
// 0 when the hero's mute list names the world key, else 1.
int WOR_IsWorldAudible(uint32_t worldKey);
