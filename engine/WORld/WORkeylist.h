// Sorted key lists: the mute list a world file names. The file holds keys in
// ascending order, each followed by a reserved word in the normal layout.
// A record is read for each world that names the list (never shared through
// the key loader), and the world frees it. A list whose keys are not in
// ascending order is refused with a logged error. Engine thread.
#pragma once

#include <cstdint>

struct WOR_tdst_KeyList {
    uint32_t ul_Count;
    uint32_t *pul_Keys;
};

// The loader callback; null for an empty or refused file.
void *WOR_ReadKeyList(uint32_t position);
void WOR_FreeKeyList(WOR_tdst_KeyList *list);
