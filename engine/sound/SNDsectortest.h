// What the sound's sector test reads of the hero's sector (SNDsectortest_seam.cpp).
#pragma once

#include <cstdint>

// The sorted sector numbers heard from the hero's sector; null when there is no list.
const int32_t *SectorTestData_HeroSectors(int32_t *count);
