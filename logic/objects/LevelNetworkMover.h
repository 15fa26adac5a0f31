// The level's network mover (IO_NetworkMover): an object that travels the
// nodes of its network (the engine word of its network in word 25), its
// path around each node a quadratic curve from the middle of the leg before
// to the middle of the leg after (from the first node itself, to the last
// node itself). Its start track registers it in list 14 of the object
// registry and puts the run track on track 0; while it is moving (word 29)
// the run track pushes it along its own +y (which it keeps turned along its
// path: its sight, the object's -y, looks back) one unit a second.
// At the last node it tells its end targets and stops for good. It never
// restores a stopped state, so it saves nothing.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr uint32_t IO_NetworkMover_C_InitKey = 0x320028ef, IO_NetworkMover_C_RunKey = 0x320028f1,
                   IO_NetworkMover_C_StartKey = 0x320028f0;

// Always 0; a trace without an owner key.
void NetworkMover_fn_GetState(OBJ_tdst_GameObject *mover, int32_t *out);
// Entries 1 and 2 of the mover into words 38 and 24.
void NetworkMover_fn_Start(OBJ_tdst_GameObject *mover);
// The quadratic curve through a, b, c at t: a at 0, c at 1.
void NetworkMover_fn_Place(OBJ_tdst_GameObject *mover, MATH_tdst_Vector *out, float t, const MATH_tdst_Vector *a,
                           const MATH_tdst_Vector *b, const MATH_tdst_Vector *c);
// Each end target that is set gets 104 naming itself (word 28 set) or 110
// naming the mover, the mover as second object in both.
void NetworkMover_fn_End(OBJ_tdst_GameObject *mover);
// Saves nothing; a trace without an owner key.
void NetworkMover_fn_SaveState(OBJ_tdst_GameObject *mover);
// One step of the move vector along the path: out 1 while it may go on, 0
// when the mover's sight is more than 30 degrees off the move or the path
// ended (the end run, the mover stopped, tracks 0 and 2 cleared).
void fn_FollowNetworkPath(OBJ_tdst_GameObject *mover, int32_t *out, const MATH_tdst_Vector *move);

int IO_NetworkMover_InitTrack();
int IO_NetworkMover_RunTrack();
int IO_NetworkMover_StartTrack();
void IO_NetworkMover_RegisterTracks();
