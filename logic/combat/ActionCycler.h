// The action cycler's tracks: five timed action tracks that hand track 2 on
// by the cycle's table, its message track (command 3 restarts it) and the
// track that keeps the hero in its block. The same model is the sentinel:
// its startle, walk and rest tracks and the alert other models send it.
//
// Name map (the sentinel's names for the cycler's tracks):
//   Sentinel_Track670 (the alarm)   = ActionCycler_OpeningTrack   (0x70001aef)
//   Sentinel_Track671 (leaving)     = ActionCycler_OpenTrack      (0x70001af0)
//   Sentinel_Track672 (alerted)     = ActionCycler_ClosingTrack   (0x70001af1)
//   Partner_fn_StartTimer           = Sentinel_fn_Alert
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

int ActionCycler_OpeningTrack();   // action 4, then open (slot 2) or closed
int ActionCycler_OpenTrack();      // action 2, then open or closed
int ActionCycler_ClosingTrack();   // the delay, then action 8 (slot 2 cleared)
int ActionCycler_HoldOpenTrack();  // action 6 held slot 7 seconds
int ActionCycler_HoldClosedTrack(); // action 4 held slot 8 seconds
int ActionCycler_MessageTrack();
int ActionCycler_HeroTrack();
inline constexpr auto &Sentinel_Track670 = ActionCycler_OpeningTrack;
inline constexpr auto &Sentinel_Track671 = ActionCycler_OpenTrack;
inline constexpr auto &Sentinel_Track672 = ActionCycler_ClosingTrack;

// 0x70001af2: action 7, then alarmed with its rest pending.
int Sentinel_Startle();
// 0x70001af7: walks (action 5) and raises the alarm for a watched object within 2 m at once, within 5 m at the
// end of a walk cycle; alerted, it turns to the alerted behaviour at the end of the cycle.
int Sentinel_Walk();
// 0x70001af8: rests (action 3); a pending rest begins again once its length has passed; else alerted, or both
// watched objects beyond 8 m, it leaves.
int Sentinel_Rest();
// The alert another model sends: the alert time now, its factor 1.0 from state 0, 0.5 from state 4 (leaving),
// else 0, and the alerted flag set.
void Sentinel_fn_Alert(OBJ_tdst_GameObject *sentinel);
inline constexpr auto &Partner_fn_StartTimer = Sentinel_fn_Alert;

void ActionCycler_RegisterTracks();
