// The hero holding a rotating lever (o_LinkedObject): the hold that turns it
// with the stick while button 5 is held, the quarter turn played out to the
// lever's stop, and the letting go.
#pragma once

struct OBJ_tdst_GameObject;

// Row 366: pushes (278) or pulls (279) the lever the way the stick latched,
// holds (277) otherwise; a quarter-turn lever that starts to turn goes on in
// the turning track. Button 5 let go: the lever is released.
int Vantor_trk_HoldLever();
// Row 362: turns the lever i_LeverPushDir's way until its stop, then back to the hold.
int Vantor_trk_PushLever();
