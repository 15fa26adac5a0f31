// The network mover: an object that travels a waypoint network, makes copies
// of its templates where it stands and raises the hero's glow as he comes
// near. As the network carrier (NetworkCarrier.cpp) it is placed on its
// start node, starts travelling on its first notification (message 110) and
// goes from node to node for good, its copies carried along.
//
// Name map (the carrier's names for the mover's procedures):
//   NetworkCarrier_fn_Save    = NetworkMover_CleanUpTrack (0x32002ee0)
//   NetworkCarrier_fn_Prepare = NetworkMover_fn_SpawnCopies
//   NetworkCarrier_fn_Step    = NetworkMover_fn_FeedHeroProximity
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
inline constexpr auto &NetworkCarrier_fn_Save = NetworkMover_CleanUpTrack;
inline constexpr auto &NetworkCarrier_fn_Prepare = NetworkMover_fn_SpawnCopies;
inline constexpr auto &NetworkCarrier_fn_Step = NetworkMover_fn_FeedHeroProximity;

constexpr uint32_t NetworkCarrier_C_StartKey = 0x010000a2, NetworkCarrier_C_MessagesKey = 0x010000a3,
                   NetworkCarrier_C_TravelKey = 0x010000a4, NetworkCarrier_C_BeginTravelKey = 0x320029c1;
// Placed on its start node facing the next one; messages on track 0; a restored started carrier travels again.
int NetworkCarrier_Start();
// 110 starts the travel once; a save request (7 with 5) runs the save at once; a save requested by the word
// makes the copies.
int NetworkCarrier_Messages();
// Makes the copies, registers the save again and travels.
int NetworkCarrier_BeginTravel();
// One frame of travel: pauses, the next node, the speed phases, the motion with its carried objects, arrival.
int NetworkCarrier_Travel();

void NetworkMover_RegisterTracks();
