// The creature double: started by a message of its creature, it plays the
// creature's action at the creature's time factor, moved by a stack of
// time-factor ramps, then waits and is destroyed.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t CreatureDouble_C_MessageKey = 0x3200180b, CreatureDouble_C_InitKey = 0x3200180c,
                   CreatureDouble_C_RestartKey = 0x3200180d, CreatureDouble_C_PlayingKey = 0x32001812,
                   CreatureDouble_C_EndingKey = 0x32001f83;

void CreatureDouble_fn_SetTimeFactor(OBJ_tdst_GameObject *creatureDouble, float value);
// One step of the ramp stack: ended ramps give their target at once; the running one blends towards its target.
void CreatureDouble_fn_UpdateTimeFactor(OBJ_tdst_GameObject *creatureDouble);
// Messages on, time factor 1, its body entry's material its own, action 0, the message track on track 0.
int CreatureDouble_InitTrack();
// The message track back on track 0, action 0 and the playing track on track 2.
int CreatureDouble_RestartTrack();
// Keeps its messenger (code 551) and starts on code 554 (a kept double starts its body's effect); other
// messages are dropped.
int CreatureDouble_MessageTrack();
// The ramps, then the end of the action (hidden unless kept) hands over to the ending track.
int CreatureDouble_PlayingTrack();
// Drops every message; destroys the double 15 s after the action ended.
int CreatureDouble_EndingTrack();
void CreatureDouble_RegisterTracks();
