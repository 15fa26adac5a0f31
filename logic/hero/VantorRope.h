// The hero on a rope: the orbit about an anchor that lets him go.
#pragma once

// Every frame on track 2: turns the hero about the anchor (0.7 m from it)
// from the start facing to the end facing over the orient step's time, then
// lets him go into the air; returns 1000.
int Vantor_bhv_OrbitAndRelease();
