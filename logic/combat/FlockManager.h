// The flock manager: makes up to 25 members (duplicates of template
// 0x3200181f) under the ceiling or in a sphere around its source object,
// keeps them in its list with a leader, sends them their spawn orders, wakes
// them when the hero comes near and then leads them against him: it hurts
// him while enough of the flock is close, scatters when he swings his sword
// and regroups 5 s later; it releases the flock on a map change or when
// fewer than a quarter of its members remain.
//
// Its members are flock flyers or other creature models; one table of
// member rows says where each kind takes its start signal and keeps its
// state, and whether it takes the flock's motion parameters (a flock flyer
// keeps its flags and sight in those words, so it takes none). Word 38 is
// read both as the members' start mode and the generator (0: under the
// ceiling, waiting; 1: in a sphere, wandering).
//   FlockManager_fn_GenerateA, _GenerateB   FlockManager_fn_GenerateUnderCeiling, _GenerateInSphere
//   (FlockManager_fn_GenerateB the sphere)
//   FlockManager_fn_Disband                 FlockManager_fn_ReleaseAll
//   FlockManager_Track644                   FlockManager_ProximityTrack
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t FlockManager_C_TemplateKey = 0x3200181f, FlockManager_C_InitKey = 0x0a00060e,
                   FlockManager_C_ControlKey = 0x0a00061c, FlockManager_C_MessagesKey = 0x0a000668,
                   FlockManager_C_GenerateKey = 0x33000ac1, FlockManager_C_ProximityKey = 0x33000abc;
constexpr int32_t FlockManager_C_Members = 25;

// A creature's place around the centre: a random level offset of a random
// length in [0.3, radius] (ceiling) or [0.1, 1.0] (sphere); under the ceiling
// the point rises to the ceiling a ray 20 up meets. False (and the trace)
// when no ceiling is found.
bool Flock_ScatterPoint(OBJ_tdst_GameObject *caster, const MATH_tdst_Vector &centre, float radius, bool ceiling,
                        MATH_tdst_Vector *out);

void FlockManager_fn_GenerateUnderCeiling(OBJ_tdst_GameObject *flock, int32_t *out, int32_t wanted);
void FlockManager_fn_GenerateInSphere(OBJ_tdst_GameObject *flock, int32_t *out, int32_t wanted);
void FlockManager_fn_CreateMember(OBJ_tdst_GameObject *flock, const MATH_tdst_Vector *position);
void FlockManager_fn_PlaceMember(OBJ_tdst_GameObject *flock, OBJ_tdst_GameObject *member, const MATH_tdst_Vector *position);
// Refuses (0) a 26th member or one already listed; else appends it, the leader unless noLeader.
void FlockManager_fn_AddMember(OBJ_tdst_GameObject *flock, int32_t *out, OBJ_tdst_GameObject *member, int32_t noLeader);
void FlockManager_fn_ReleaseAll(OBJ_tdst_GameObject *flock);

int FlockManager_Init();
int FlockManager_Messages();
int FlockManager_Generate();
int FlockManager_ProximityTrack();
int FlockManager_Control();
void FlockManager_RegisterTracks();
