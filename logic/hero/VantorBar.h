// The hero on a horizontal bar: the swing cycle he runs while hanging from
// it and the jump or fall that ends it.
#pragma once

// Every frame on track 2 while the hero swings on a bar; returns 1000.
int Vantor_trk_SwingBar();
// The same track under the name the behaviour family gives it.
inline int Vantor_bhv_BarSwingRelease() { return Vantor_trk_SwingBar(); }
