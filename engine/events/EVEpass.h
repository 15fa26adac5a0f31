// The world frame's event-track pass.
#pragma once

struct WOR_tdst_World;

// Plays the tracks of every active object of the world that owns event data
// and is active this frame and not disabled (nor, with extended flag 0x0004,
// of display size 0), each by the frame step times its own time factor.
void EVE_PlayWorldTracks(WOR_tdst_World *world);
