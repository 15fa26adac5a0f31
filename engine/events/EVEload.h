// Reading event-track list files (the key loader's callback for list keys)
// and the interpolation keys inside them.
//
// Every count, size and offset is checked against the file and against the
// track's key buffer: a file that does not fit logs one "EVE:" line and is
// refused whole (null list), and the load goes on.
#pragma once

#include <cstdint>

#include "engine/events/EVEstruct.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

// Room the key reader writes into: a track's key buffer.
struct EVE_tdst_KeyRoom {
    uint8_t *pc_Buffer;
    uint32_t ul_Size;
};

// What the key reader keeps from key to key of one track.
struct EVE_tdst_KeyReadState {
    uint16_t uw_FirstSize;      // record size of the first key (packed keys' size)
    uint16_t uw_FirstFileFlags; // key flags of the first key as the file gave them
    bool b_HavePrevious;
    float af_Previous[4];       // rotation of the previous key (delta-coded keys' base)
};

constexpr int EVE_C_KeyMode_Packed = 0x2000;
constexpr int EVE_C_KeyMode_SharedFlags = 0x1000;

// The record size of every packed key of a track whose first key has these
// flags and size word: its key buffer holds count x (size - 4) bytes.
uint16_t EVE_PackedKeyStride(uint16_t keyFlags, uint16_t size);

// Reads one key of event index slot into the room at offset (ignored when
// packed: packed keys lie at stride x slot). Gives the bytes of room the key
// took (0 when packed), or -1 when the key does not fit the file or the room.
int EVE_LoadKeyRecord(EVE_tdst_Event *event, LOA_tdst_Cursor *cursor, const EVE_tdst_KeyRoom *room, uint32_t offset,
                      uint16_t slot, int mode, EVE_tdst_KeyReadState *state);

// Reads a script-call node list into the room at offset as a record (size
// word, nodes). Gives the bytes used (4 when the list is empty, leaving the
// event's data null), or -1 when it does not fit, lies at an offset that is
// not a multiple of 4 or does not end with its end node.
int EVE_LoadAIEventData(EVE_tdst_Event *event, LOA_tdst_Cursor *cursor, const EVE_tdst_KeyRoom *room,
                        uint32_t offset);

// Reads one events block into track (allocating its key buffer and events).
// False when the block does not fit; the track keeps what it allocated.
bool EVE_LoadTrackEvents(EVE_tdst_Track *track, LOA_tdst_Cursor *cursor, uint16_t formatBits, uint32_t keySize,
                         uint16_t listFormat);

// Parses a whole list file; null (logged) when it is empty or does not fit.
EVE_tdst_ListTracks *EVE_ReadListTracks(const void *data, uint32_t length);
// The key loader's callback for list keys.
void *EVE_LoadListTracks(uint32_t position);
