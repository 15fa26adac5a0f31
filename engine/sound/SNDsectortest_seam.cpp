// Not built: the hero's list of sectors heard from his own, until the hero's audible sectors. No list: every object passes the sound's sector test.
#include "engine/sound/SNDsectortest.h"

const int32_t *SectorTestData_HeroSectors(int32_t *count) {
    *count = 0;
    return nullptr;
}
