// The hero holding a vertical line: a pole (line flag 32, state 1091) he
// grips at arm's length, climbs, slides down and jumps away from, or a rope
// (flag 64, state 1092) he rides, climbs, turns and swings.
#pragma once

// Row 372: one frame on the held line; see VantorPoleRope.cpp.
int Vantor_trk_PoleAndRope();
