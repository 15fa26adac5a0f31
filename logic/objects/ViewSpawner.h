// The view-bound spawner (IO_ViewSpawner): up to 5 groups, each of up to 5
// objects and up to 20 points. While it runs, every frame the objects of a
// group stand on those of its points the camera sees: an object whose point
// leaves the view is disabled and hidden, a free visible point takes a free
// object, or else the object standing farthest from the camera when the
// free point is nearer.
#pragma once

#include <cstdint>

constexpr uint32_t IO_ViewSpawner_C_InitKey = 0x70000152;
constexpr uint32_t IO_ViewSpawner_C_MessageKey = 0x70000151;
constexpr uint32_t IO_ViewSpawner_C_RunKey = 0x70000153;

int IO_ViewSpawner_InitTrack();
int IO_ViewSpawner_MessageTrack();
int IO_ViewSpawner_RunTrack();
void IO_ViewSpawner_RegisterTracks();
