// The hero's list for the sound's sector test; see SNDsectortest.h.
#include "engine/sound/SNDsectortest.h"

#include "engine/script_links.h"
#include "engine/world_change.h"

namespace {

// The script engine keeps at most 50 sectors.
constexpr int32_t kCapacity = 50;

int32_t g_sectors[kCapacity];
int32_t g_count = -1;
float g_time = -1.0f;

} // namespace

const int32_t *SectorTestData_HeroSectors(int32_t *count) {
    const float now = ENG_gst_AppLinks.pf_GameTime ? *ENG_gst_AppLinks.pf_GameTime : 0.0f;
    if (now != g_time) {
        g_time = now;
        OBJ_tdst_GameObject *hero = ENG_gst_ScriptLinks.ppst_MainActors[0];
        g_count = hero ? ENG_gst_ScriptLinks.pfni_SectorsOutOfReach(hero, g_sectors, kCapacity) : -1;
    }
    *count = g_count < 0 ? 0 : g_count;
    return g_count < 0 ? nullptr : g_sectors;
}
