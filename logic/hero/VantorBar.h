// The hero on a horizontal bar: the swing cycle he runs while hanging from
// it and the jump or fall that ends it.
#pragma once

// Every frame on track 2 while the hero hangs from a bar line and swings on
// it: the hands kept on the bar (a swing pole following), button 5 swings,
// button 1 drops, a jump press jumps off at the swing's first item (to a
// line to catch ahead when one is near); returns 1000.
int Vantor_bhv_BarSwing();
// Every frame on track 2 while the hero swings on a bar; returns 1000.
int Vantor_trk_SwingBar();
// The same track under the name the behaviour family gives it.
inline int Vantor_bhv_BarSwingRelease() { return Vantor_trk_SwingBar(); }
