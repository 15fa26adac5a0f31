// The leap over an enemy with its air attacks (the walling attack's track,
// row 394) and the downward strike on an enemy after a landing or a grab
// (row 399). Tracks on the hero's track 2; each returns the continue code.
#pragma once

// States 1601 (leap), 1602 (over the top) and 1603 (coming down).
int Vantor_trk_EnemyVault();
// States 1143 (the strike starts) and 1144 (striking), then the stance.
int Vantor_trk_AirAttackLanding();

// The same tracks under the names the behaviour families give them.
inline int Vantor_bhv_WallingAttack() { return Vantor_trk_EnemyVault(); }
inline int Vantor_bhv_GrabEnemy() { return Vantor_trk_AirAttackLanding(); }
