// The network mover: an object that travels a waypoint network, makes copies
// of its templates where it stands and raises the hero's glow as he comes
// near. Its travelling tracks belong to the creature models that use it.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t NetworkMover_C_SetUpKey = 0x010000a1, NetworkMover_C_CleanUpKey = 0x32002ee0;

// A copy of each template whose copy word is free, at the mover, facing its sight; a live copy is kept.
void NetworkMover_fn_SpawnCopies(OBJ_tdst_GameObject *mover);
// Raises the hero's glow by his distance: full within 3 units, none beyond 10.
void NetworkMover_fn_FeedHeroProximity(OBJ_tdst_GameObject *mover);
// Messages on, no copies, the network's root kept (a trace without a network).
int NetworkMover_SetUpTrack();
// Destroys the live copies.
int NetworkMover_CleanUpTrack();
void NetworkMover_RegisterTracks();
