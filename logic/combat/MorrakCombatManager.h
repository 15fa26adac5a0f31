// The antagonist's drone manager (Morrak_Combat_Manager): up to five doubles
// in registration order and a formation point for each on a ring 2.5 m
// around the centre that the manager's own script track keeps.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// The manager's own track (an interpreted script function) that registration starts on its track 3.
constexpr uint32_t Morrak_Combat_Manager_C_TrackKey = 0x7000137c;
constexpr int32_t Morrak_Combat_Manager_C_MaxDrones = 5;

// Appends the drone and starts the manager's track; a sixth is refused with a trace.
void Morrak_Combat_Manager_fn_RegisterDrone(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *drone);
// Removes the drone, keeping the list and the per-drone vectors packed; the last one out clears track 3.
void Morrak_Combat_Manager_fn_UnregisterDrone(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *drone);
void Morrak_Combat_Manager_fn_GetDroneCount(OBJ_tdst_GameObject *manager, int32_t *out);
// The drone's index, -1 with a trace when it is not registered.
void fni_Find_Drone_Index(OBJ_tdst_GameObject *manager, int32_t *out, OBJ_tdst_GameObject *drone);
// The drone's formation point, recomputed once the centre has moved squared 2 or more.
void Morrak_Combat_Manager_fn_GetDronePoint(OBJ_tdst_GameObject *manager, MATH_tdst_Vector *out,
                                            OBJ_tdst_GameObject *drone, const MATH_tdst_Vector *previous);
void Morrak_Combat_Manager_fn_ComputeFormation(OBJ_tdst_GameObject *manager, MATH_tdst_Vector *out, int32_t index);
// The names the doubles' turn-and-advance gives the manager as its navigation guide.
inline constexpr auto &NavGuide_fn_GetState = Morrak_Combat_Manager_fn_GetDroneCount;
inline constexpr auto &NavGuide_fn_GetNextPoint = Morrak_Combat_Manager_fn_GetDronePoint;
