// The hero on beams and hanging from lines: how two lines of a walk meet and
// the sword strikes chained while hanging and on a beam.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// How line n continues line m of a set, the four line-end markers placed at
// their ends: 0 no next line (n = -1), 1 steep or turning
// by more than 1.580796 rad, 2 turning by 0.785398 rad or more, 3 nearly straight;
// 0 also for a next line without a horizontal direction (traced).
void Vantor_fn_iClassifyBeamJunction(OBJ_tdst_GameObject *hero, int32_t *out, int32_t set, int32_t lineM,
                                     int32_t lineN);
// 1 when a walk along the line must stop where the next line joins it: the
// junction is steep or turns by 45 degrees or more (codes 1 and 2).
void Vantor_fn_bStopAtLineJoint(OBJ_tdst_GameObject *hero, int32_t *out, int32_t set, int32_t line, int32_t nextLine);

// Every frame on track 2 while the hero strikes hanging from a line: the
// strikes chain while button 2 keeps being pressed, a side push (once the
// stick was released) or button 0 or 1 returns to the hang; returns 1000.
int Vantor_bhv_HangAttack();
// Every frame on track 2 while the hero strikes on a beam, in the stick's
// direction at the press; a pushed stick or the strike's end returns to the
// beam walk; returns 1000.
int Vantor_bhv_BeamAttack();
// Every frame on track 2 while the hero is on a beam (lines 0x80400): he
// walks it, turns round, keeps his balance (a random wobble, or a lean the
// stick pushes), grabs the beam when the balance is lost or button 1 drops
// him, jumps off or up, strikes, and steps off its ends onto the ground or a
// balance line; returns 1000.
int Vantor_bhv_BeamWalk();
