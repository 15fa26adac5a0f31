// The action cycler's tracks: five timed action tracks that hand track 2 on
// by the cycle's table, its message track (command 3 restarts it) and the
// track that keeps the hero in its block.
#pragma once

#include <cstdint>

int ActionCycler_OpeningTrack();   // action 4, then open (slot 2) or closed
int ActionCycler_OpenTrack();      // action 2, then open or closed
int ActionCycler_ClosingTrack();   // the delay, then action 8 (slot 2 cleared)
int ActionCycler_HoldOpenTrack();  // action 6 held slot 7 seconds
int ActionCycler_HoldClosedTrack(); // action 4 held slot 8 seconds
int ActionCycler_MessageTrack();
int ActionCycler_HeroTrack();
void ActionCycler_RegisterTracks();
