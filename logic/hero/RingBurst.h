// The ring burst effect object (its own model): a one-second burst of five
// rings shrinking onto it from scale 35 and fading one after another, a
// radial screen effect (17) pulsing three times around its screen position,
// a hurt message to every AI object, then its teardown.
#pragma once

#include <cstdint>

constexpr uint32_t RingBurst_C_StartKey = 0x057ccbaf, RingBurst_C_AnimateKey = 0x057ccbb0,
                   RingBurst_C_TeardownKey = 0x33000154;

// Sets the rings, the halo, the screen effect and the zone up once, sends
// the hurt message and hands over to the animation; a burst that is not a
// run-time copy clears its track instead. Returns 1000.
int RingBurst_trk_Start();
// One frame of the burst by its elapsed time; past 1.05 s the teardown
// takes the track. Returns 1000.
int RingBurst_trk_Animate();
// Hides the template ring, removes the copies and then the burst itself;
// the code of the removal that stopped it (6 when the running object went).
int PostFx_bhv_Teardown();
// Adds the three tracks to the compiled-function table; at start.
void RingBurst_RegisterTracks();
