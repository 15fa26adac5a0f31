// The hero walking in balance on a narrow line that is not a beam (wall
// tops, narrow ledges: event lines 0x1000a), and his sword strikes there.
#pragma once

// Every frame on track 2: steps along the line, turns, jumps to a hang
// point ahead or off backwards, steps down onto a beam, falls where the
// line ends over nothing; button 2 strikes. Returns 1000.
int Vantor_bhv_BalanceWalk();
// Every frame on track 2 while the hero strikes on the line: the strikes
// chain while button 2 keeps being pressed, button 0 or 1 returns to the walk.
int Vantor_bhv_BalanceAttack();
