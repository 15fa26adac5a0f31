// The object registry's own tracks: its start-up (an empty list and the
// level's registration switched on), the relay that passes trigger
// broadcasts (id 2, code 352) on to its listeners, and the removal callback
// that switches registration off again.
#pragma once

#include <cstdint>

constexpr uint32_t IOListManager_C_StartUpKey = 0x330009e5;
constexpr uint32_t IOListManager_C_RelayKey = 0xb6002476;
constexpr uint32_t IOListManager_C_RemovalKey = 0x32002f9a;

int IOListManager_StartUpTrack();
int IOListManager_RelayTrack();
int IOListManager_RemovalCallback();
void IOListManager_RegisterTracks();
