// The hint triggers with logic of their own: combat lessons that follow the
// hero through a fight, the rewind lessons, lessons that count the right
// moves and stop, and switches that disable other hints. Each is a main
// track under its key over the helpers of HintTriggers.h.
#pragma once

#include <cstdint>

int HintTrigger_Member0b004663(); // 33, 34, 35: an action-state lesson with a fall
int HintTrigger_Member0b00477b(); // 11, 12: the rewind lesson
int HintTrigger_Member0b0047b1(); // 79, 80: button 5 in sword combat
int HintTrigger_Member0b0047bb(); // 13: a combat lesson with the companion's remarks
int HintTrigger_Member0b0047bd(); // 14, 77, 78: the actor lesson
int HintTrigger_Member0b0047e6(); // 1 to 5: the combat lessons
int HintTrigger_Member0b0047eb(); // switches entries 1 to 3 off
int HintTrigger_Member0b0047f4(); // 81: until two special attacks
int HintTrigger_Member0b0047f5(); // 82
int HintTrigger_Member8a00060e(); // 67, 68: after a rewind
int HintTrigger_Member8a000620(); // 4, 22, 62, 63: the sword-combat cycle
int HintTrigger_Member8a000602(); // 71: switches other lessons off
int HintTrigger_Member8a000621(); // 21, 49
void HintTriggerMembers_RegisterTracks();
