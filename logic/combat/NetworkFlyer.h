// The network flyer: a flying creature that, once told to start (message 2,
// 550), heads for a node of its waypoint network at a random height inside
// the node's volume, steers there at a clamped speed, banks into its turns,
// beats its wings faster as it climbs, and picks a random linked node within
// 5 m. Other models slow it down (bit 1 of word 15, start in word 3).
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

constexpr uint32_t NetworkFlyer_C_MainKey = 0x6c000303, NetworkFlyer_C_SetupKey = 0x6c000305,
                   NetworkFlyer_C_FlyKey = 0x6c000306;

// 550 starts flying (the network of the message's object, else the one kept), 527 hides and stops; out 0.
void NetworkFlyer_fn_OnCommand(OBJ_tdst_GameObject *flyer, int32_t *out, const AI_tdst_Message *message);
// The pull towards the target: (target - position) clamped to 0.25, times dt x 60.
void NetworkFlyer_fn_Steer(OBJ_tdst_GameObject *flyer, MATH_tdst_Vector *out, const MATH_tdst_Vector *target);
void NetworkFlyer_fn_AnimateWings(OBJ_tdst_GameObject *flyer);

int NetworkFlyer_SetupTrack();
int NetworkFlyer_MainTrack();
int NetworkFlyer_FlyTrack();
void NetworkFlyer_RegisterTracks();
