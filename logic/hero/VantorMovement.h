// The hero on the ground: the movement track (row 360) with its jump start,
// and the landing search a running jump runs inline.
#pragma once

// Stands, walks and runs under the stick, turns, leans, idles, walks to a
// scripted target and starts what the buttons ask for; always 1000.
int Vantor_bhv_Movement();
// The running jump's landing point in mv_JumpLandPos: the nearest edge the
// hero can catch ahead when he stands at an edge (none within 2 m leaves the
// no-position marker), else as far as the longest jump goes. Always 1000.
int Vantor_bhv_FindJumpLanding();
// The same search under other acceptance rules, always giving a point; only
// its row of the compiled table reaches it.
int Vantor_bhv_FindJumpLandingAlt();
