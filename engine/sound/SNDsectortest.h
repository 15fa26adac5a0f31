// What the sound's sector test reads of the hero's sector: the sectors out
// of reach of the sector he stands in (the script engine's sectors, reached
// through the script links), in ascending order. Worked out once per game
// time value and kept until the clock moves. Main thread.
#pragma once

#include <cstdint>

// The sorted sector numbers the hero cannot hear from his sector; null when
// there is no list (no hero, or a hero in no sector).
const int32_t *SectorTestData_HeroSectors(int32_t *count);
