// The room registry: the rooms of the visibility scripts register their
// object here when they start and leave when they end. An entry is the room
// object alone; the built-ins that cull a room's content work on its group
// owner's group, and an entry's own object list stays empty because nothing
// in the game fills it. The registry is bounded: a full one refuses with a
// logged line and index -1. Leaving moves the last entry into the freed
// place. Main thread.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr int32_t OBJ_C_RoomRegistrySize = 64;

// The room's index: the one it already has, else a new entry; -1 when full.
int32_t OBJ_Room_Register(OBJ_tdst_GameObject *room);
// Removes the room's entry; nothing when it has none.
void OBJ_Room_Unregister(OBJ_tdst_GameObject *room);
// The room of an entry; null for -1, 0xffff or any index past the last entry.
OBJ_tdst_GameObject *OBJ_Room_Get(int32_t index);
int32_t OBJ_Room_Count();
// Forgets every entry (a world closes, a test starts).
void OBJ_Room_Clear();
