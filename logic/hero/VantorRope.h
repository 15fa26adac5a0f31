// The hero on a rope: the swing, the sword strike from the rope (or a
// column) and the orbit about an anchor that lets him go.
#pragma once

// Every frame on track 2: turns the hero about the anchor (0.7 m from it)
// from the start facing to the end facing over the orient step's time, then
// lets him go into the air; returns 1000.
int Vantor_bhv_OrbitAndRelease();
// Every frame on track 2 while the hero strikes hanging from a rope (a
// column's owner lets him go instead): strikes chain while button 2 keeps
// being pressed, button 1 or 0 returns to the rope hang; returns 1000.
int Vantor_bhv_RopeAttack();
// Every frame on track 2 while the hero swings on a rope (mo_RopeBone): the
// pump, the steering of the swing's plane by the stick, the pause after a
// bump, the jump off at the front of a swing and the drop once button 5 is
// let go after the hold; returns 1000.
int Vantor_bhv_RopeSwing();
