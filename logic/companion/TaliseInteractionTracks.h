// The companion's tracks at the end of an order: working an object she was
// sent to (at once, or after standing somewhere for the object's delay), the
// slow-motion point, and the wrapper that hands over once an orientation
// behaviour has carried her to where she works.
#pragma once

#include <cstdint>

constexpr uint32_t Talise_C_ApproachTrackKey = 0x0a0004d9;
constexpr uint32_t Talise_C_ShortWorkTrackKey = 0x0a0004e2;
constexpr uint32_t Talise_C_WorkWaitTrackKey = 0x0a00050a;
constexpr uint32_t Talise_C_OrientBehaviourKey = 0x6400744b;

// Works the interaction target once the orientation behaviour has placed her:
// an object whose word 0 names a place waits there first (the wait track);
// otherwise its word 4's object is told (id 2, code 206), a kind-1 point
// serving it is done, its event (word 2) is broadcast, and she goes back to
// her movement.
int Talise_ApproachTrack();
// The same without the wait.
int Talise_ShortWorkTrack();
// After the target's delay (word 5, seconds) she stands 2 m in front of the
// object of its word 0, facing it, plays the work action (word 3) and works it.
int Talise_WorkWaitTrack();
// A point of kind 7: she stands out its wait, then the game's time factor
// follows the point's mode over its stay; at the end the point is done and
// the time factor is 1 again.
int Talise_PointSpecialTrack();
// Waits for the orientation behaviour; then, after the walk to an object
// (code 7000), works it when the edge at her approach point is the object's,
// and otherwise (the edge gone, or the ladder and hurt uses) resumes her movement.
int Talise_OrientBehaviourTrack();
