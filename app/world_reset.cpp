// The world reset; see world_reset.h.
#include "app/world_reset.h"

#include "ai/ai.h"
#include "ai/ai_objects.h"
#include "ai/ai_sector.h"
#include "app/frame_clock.h"
#include "engine/collision/COLreportindex.h"
#include "engine/WORld/WORview.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/GRId/GRI_load.h"
#include "engine/OBJects/OBJsoundslots.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/world.h"
#include "engine/world_objects_reset.h"
#include "graphics/graphic_object.h"
#include "sdk/MATHs/MATHscalar.h"
#include "sdk/INOut/INOjoystick.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"

int ENG_gi_Resetting = 0;

void ENG_ResetWorld(WOR_tdst_World *world, int mode) {
    if (!world) return;
    ENG_gi_Resetting = 1;
    TIM_gf_ScriptTimeFactor = 1.0f;
    // The pass counters start again from 0: every object the reset takes back
    // is marked unhandled against the new count. Mode 20 keeps them: the
    // objects it leaves alone hold marks made against the old count, and a
    // count restarted at another parity would read them as handled for a pass.
    if (mode != ENG_C_ResetDisabledOnly) world->ul_AICounter = world->ul_DynCounter = world->ul_HierarchyCounter = 0;
    AI_gpst_MainActors[0] = AI_gpst_MainActors[1] = nullptr;
    ENG_gi_FullResortRequest = 1;
    GRI_gai_PathOptions[0] = GRI_gai_PathOptions[1] = 0;
    AI_ResetGlobals();
    AI_ResetSectors();
    world->l_NbReports = 0;
    COL_ReportRowsRewritten(world, 0);
    WOR_View_KeepFirst(world);

    ENG_ReinitWorldObjects(world, mode);

    NET_ComputeLengths(world);
    GRI_ResetWorldGrids(world);
    GFX_DestroyWorldEffects(world, mode);
    COL_BroadPhaseReset(world);
    MATH_gf_Epsilon = MATH_Cf_EpsilonStart;
    INO_ResetMasks();
    WOR_View_SetFlags(world, WOR_C_ViewFlag_Reset);
    SNDITF_StopAll();
    if (SNDITF_SoundOn && SNDITF_SoundDisabled != 1) {
        if (CSoundEventManager *states = CSoundEventManager::GetInstance()) states->Reset();
        if (CObjectSlotTable *slots = CObjectSlotTable::GetInstance()) slots->Reset();
        if (CVoiceManager *voices = CVoiceManager::GetInstance()) voices->Reset();
    }
    SNDITF_SetGlobalLevelTarget(1.0f, 0);
    ENG_gi_Resetting = 0;
}
