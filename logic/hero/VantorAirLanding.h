// What the two airborne behaviours share: the landing-feedback pulses, the
// repulse and banking of every frame in the air, the reach-out probe, the
// apex and fall height, and the landing by the fall height.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// A timed pulse of the duration with both strengths on the landing-feedback object.
void VantorAir_Pulse(OBJ_tdst_GameObject *hero, float duration, float strength);
// Repulses actors around the hero (unless the action has flag 8 or is 48 or
// 479) and, in actions 259 and 268, banks him back towards up.
void VantorAir_RepulseAndBank(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *centre);
// With the jump button pressed, once a fall: a ray 4 sights ahead from 1 above
// the hero; a hit on a plain surface more than 1 away plays the reach-out 222
// on the second action player.
void VantorAir_ReachOutProbe(OBJ_tdst_GameObject *hero);
// At the apex (the vertical speed no longer above 0, or below 0 when strict)
// records the fall's start height; answers the fall height.
float VantorAir_Apex(OBJ_tdst_GameObject *hero, bool strict);

// The landing by the fall height once the ground is reached: death above
// 8.75, a roll or a hard landing above 6.25, the stunned, air-attack and
// combat landings or back to movement. Without control (a landing item
// follows) the landings are the uncontrolled ones; the table's second
// airborne row (alt) dies through action 426 then, plays no deadly-landing
// sound, keeps the speed, pulses its combat entries alike and leaves the
// landing movement to the stick.
void VantorAir_Land(OBJ_tdst_GameObject *hero, float drop, bool control, bool alt);
