// The hero holding a movable level object with both hands (o_LinkedObject,
// mode 25): a box (kind 1, state 2501) attached to him and carried along by
// his moves, a pull object (kind 9, state 2502) or an object of kind 14 held
// unattached. The grab itself and the letting go are in VantorGrabs.h and
// Vantor.h.
#pragma once

// Row 379: one frame of holding: the stick chooses push (4, action 278),
// pull (5, 279), a side step (2 or 3, 281 or 282) or holding still (6, 277)
// as the object allows; button 5 let go releases the object.
int Vantor_bhv_PushPull();
// Row 410, the keyed entry a box grab registers on the hero: while the hero
// pushes or pulls, puts him on the box's grab line and makes the box his
// child; with no grab line near, the box is let go.
int Vantor_bhv_BoxGrabSnap();
