// Script-call events: their node lists are resolved once when the list is
// linked and run inside a nested script context when the player fires them.
#pragma once

#include "engine/events/EVEstruct.h"

// While a script call of a track runs: set, with the time reached in the
// event (seconds) and its duration (1/60 s), for the built-ins that blend by them.
extern bool EVE_gb_Interpolating;
extern float EVE_gf_InterpolatingTime;
extern uint16_t EVE_guw_InterpolatingDuration;

// Resolves the event's node list (references, parameter and category rows);
// a list already resolved, or none, is left alone.
void EVE_ResolveAIEventNodes(EVE_tdst_Event *event);
// Runs the event's nodes for the play context's track: on the track object
// (the owner without one) or on gizmo g of it. A value the nodes leave goes
// to the run's second word, which the scripts read back as the event value.
// Gives that value (0 when none was left or nothing ran).
uint32_t EVE_RunAIEvent(EVE_tdst_Event *event);
