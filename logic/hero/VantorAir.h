// The hero between leaving the ground and touching it again: the take-off
// (row 374), which turns him to the jump's sight while the take-off action's
// transition is pending, launches him and hands over to the airborne track
// (row 363, installed by every behaviour change without a take-off), and the
// airborne behaviour of row 382, which only the table reaches and which
// shares the airborne track's landing; and the dying track (row 364).
#pragma once

// Turns, launches and hands over to the airborne track; returns 1000.
int Vantor_trk_TakeOff();
// Every frame on track 2 while in the air (state 1042) or against a wall in
// the air (1043): rise, apex, wall contact and kicks, bar and ledge catches,
// air attacks and the landing by the fall height; returns 1000.
int Vantor_trk_Airborne();
// The same flight under the table's second airborne row (state 1042 only);
// returns 1000.
int Vantor_bhv_AirborneAlt();
// The death from a fatal blow or fall (row 364, states 2101 to 2104), open
// to the rewind while recorded time remains; returns 1000.
int Vantor_trk_Dying();
