// The hero's sword stance (row 390, the track the draw and every blow's end
// hand over to) and the combat time power it starts: every enemy frozen while
// the hero strikes one target after another for up to 15 seconds.
#pragma once

// One frame of the stance: target upkeep and marker, lock-on, strafing, the
// attacks, the time power's start, the facing and the way out.
int Vantor_bhv_Combat();
// One frame of the combat time power (class 23).
int Vantor_bhv_CombatTimePower();
