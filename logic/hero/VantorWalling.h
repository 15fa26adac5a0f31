// The hero running onto a wall: straight up a wall met head-on (state 1052,
// then 1054 over its top), sideways along one met at an angle (1056), after
// the approach (1051). The entry and the hang-point search are declared in
// VantorLines.h.
#pragma once

// Key 0xbb00001c: one frame of walling; see VantorWalling.cpp.
int Vantor_trk_Walling();
