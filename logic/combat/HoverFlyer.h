// The hovering flyer's procedures (model 0x33000908) that the actor-model
// dispatchers reach (its life, its state and its interaction handler) and
// its deactivation. Each takes the flyer first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t HoverFlyer_C_WallingTrackKey = 0x6c0001cd;
constexpr uint32_t HoverFlyer_C_RetrieveTrackKey = 0x6c0001b8;
constexpr uint32_t HoverFlyer_C_RetrieveStandingTrackKey = 0x6c0001c7;
constexpr uint32_t HoverFlyer_C_DeadTrackKey = 0x0a000652;

// Word 19 rounded to the nearest integer, halves to even.
void HoverFlyer_fn_GetLife(OBJ_tdst_GameObject *flyer, int32_t *out);
// The state word 44.
void HoverFlyer_fn_GetState(OBJ_tdst_GameObject *flyer, int32_t *out);
// 1 when the interaction type was handled (type 6: when frozen), 0 for an unknown type.
void HoverFlyer_fn_Interaction(OBJ_tdst_GameObject *flyer, int32_t *out, int32_t type);
// Out of play: dead (mode 6, code 600), action 7, hidden, still, without
// collisions, off the actor manager's list 1 and its group; its death time
// stamped and its current track the dead track.
void HoverFlyer_fn_Deactivate(OBJ_tdst_GameObject *flyer);

// Thrown back by a blocked or countered attack: a burst between the hero and
// the flyer, the repulsion sound, action 24 after a dive, else 17, and track 2
// the repulsion's end (HoverFlyerFlight.cpp).
void HoverFlyer_fn_Repulse(OBJ_tdst_GameObject *flyer);
// The flyer's own procedures not built yet (stub rows).
void HoverFlyer_fn_LeaveGroup(OBJ_tdst_GameObject *flyer);
