// The creature double: started by a message of its creature, it plays the
// creature's action at the creature's time factor, moved by a stack of
// time-factor ramps, then waits and is destroyed.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t CreatureDouble_C_MessageKey = 0x3200180b, CreatureDouble_C_PlayingKey = 0x32001812,
                   CreatureDouble_C_EndingKey = 0x32001f83;

void CreatureDouble_fn_SetTimeFactor(OBJ_tdst_GameObject *creatureDouble, float value);
// One step of the ramp stack: ended ramps give their target at once; the running one blends towards its target.
void CreatureDouble_fn_UpdateTimeFactor(OBJ_tdst_GameObject *creatureDouble);
// Keeps its messenger (code 551) and starts on code 554; other messages are dropped.
int CreatureDouble_MessageTrack();
// The ramps, then the end of the action (hidden unless kept) hands over to the ending track.
int CreatureDouble_PlayingTrack();
// Drops every message; destroys the double 15 s after the action ended.
int CreatureDouble_EndingTrack();
void CreatureDouble_RegisterTracks();
