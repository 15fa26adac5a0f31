// The hero's hold on the world's lines: the hang behaviour (row 365) with its
// shimmy, corners, junctions, climb, jump back and letting go, and the climb
// onto a ledge (row 389), which holds the hero while the climb action plays.
#pragma once

// Every frame on track 2 while the hero hangs by the hands; returns 1000.
int Vantor_bhv_Hang();
// Holds the hero still (no speed, no gravity) until the climb action ends,
// then returns him to movement by the stick; returns 1000.
int Vantor_bhv_ClimbUp();
