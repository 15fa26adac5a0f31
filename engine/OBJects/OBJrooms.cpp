/*
 * Keeps the registered rooms packed in a fixed array, entries 0 to g_count - 1 in use and the rest
 * null, and finds a room by linear scan.
 */
#include "engine/OBJects/OBJrooms.h"

#include "base/log.h"

namespace {

OBJ_tdst_GameObject *g_rooms[OBJ_C_RoomRegistrySize];
int32_t g_count = 0;

int32_t RoomIndexOf(const OBJ_tdst_GameObject *room) {
    for (int32_t i = 0; i < g_count; ++i)
        if (g_rooms[i] == room) return i;
    return -1;
}

} // namespace

int32_t OBJ_Room_Register(OBJ_tdst_GameObject *room) {
    if (!room) return -1;
    if (const int32_t index = RoomIndexOf(room); index >= 0) return index;
    if (g_count == OBJ_C_RoomRegistrySize) {
        LOG_Printf("Room registry full: %d rooms, one more refused\n", int(OBJ_C_RoomRegistrySize));
        return -1;
    }
    g_rooms[g_count] = room;
    return g_count++;
}

void OBJ_Room_Unregister(OBJ_tdst_GameObject *room) {
    const int32_t index = RoomIndexOf(room);
    if (index < 0) return;
    // Removing A from A, B, C leaves C, B: C's index drops from 2 to 0, so an index kept across a
    // removal may name another room. Removing the last entry copies it onto itself before it is
    // cleared.
    g_rooms[index] = g_rooms[--g_count];
    g_rooms[g_count] = nullptr;
}

OBJ_tdst_GameObject *OBJ_Room_Get(int32_t index) { return index >= 0 && index < g_count ? g_rooms[index] : nullptr; }

int32_t OBJ_Room_Count() { return g_count; }

void OBJ_Room_Clear() {
    for (int32_t i = 0; i < g_count; ++i) g_rooms[i] = nullptr;
    g_count = 0;
}
