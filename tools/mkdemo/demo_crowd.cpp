// The arena's crowd; see demo_crowd.h.
#include "tools/mkdemo/demo_crowd.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "SpawnerLayout.h"
#include "VantorLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AIreference.h"
#include "ai/builtins/AIobjmove.h"
#include "app/engine_start.h"
#include "app/frame_clock.h"
#include "app/saves.h"
#include "base/memory/address32.h"
#include "engine/WORld/WORworld.h"
#include "engine/frame_time.h"
#include "engine/world.h"
#include "engine/world_change.h"
#include "logic/combat/Spawner.h"
#include "logic/demo/demo_scripts.h"
#include "logic/shared/AIModel.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/MATHs/MATHrand.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tools/mkdemo/demo_arena.h"
#include "tools/mkdemo/demo_hero.h"
#include "tools/mkdemo/demo_soldier_actions.h"
#include "tools/mkdemo/demo_soldiers.h"

namespace mkdemo {

namespace {

constexpr int kChildren = 40; // the spawner's children list
constexpr int64_t kFrameMicroseconds = 16667;
constexpr int kSpawnFrames = 3600;
constexpr uint32_t kSeed = 1;
// The spiral the soldiers start on: the first kSpiralNear m from the hero, each next one kSpiralStep m farther
// and a golden angle round; so they reach him one after the other, as a spawner's waves would send them, not
// all at once into one crowd that stands in its own way.
constexpr float kSpiralNear = 6.5f, kSpiralStep = 0.5f, kGoldenAngle = 2.3999632f;

int32_t g_loopRunning = 1;

OBJ_tdst_GameObject *ObjectOfKey(uint32_t key) {
    const uint32_t word = AI_ResolveReference('(', key);
    return word == key || word == AI_C_RefNotLoaded ? nullptr : Mem_WordTo<OBJ_tdst_GameObject>(word);
}

// The hero stands at the arena's centre (the trigger then releases the soldiers).
void HeroAtCentre(OBJ_tdst_GameObject *hero) {
    const MATH_tdst_Vector centre{kDemoArenaCenter.x, kDemoArenaCenter.y, hero->pst_Matrices->T.z};
    AI_EvalFunc_OBJPosSet_C(hero, &centre);
}

float HorizontalDistance(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

void DemoCrowdFrame() {
    TIM_UpdateFrameTime();
    ENG_OneFrame(nullptr);
}

OBJ_tdst_GameObject *DemoCrowdHero() { return ObjectOfKey(kDemoHeroKey); }

void DemoCrowdClose() {
    DEMO_UnregisterCompiledScripts();
    LOA_gb_SpeedMode = false;
    ENG_CloseModules();
}

void DemoGameStart(const std::filesystem::path &archive) {
    // The engine's modules as the game starts them, with the scripts' saves, a running loop and the game's
    // frame clock (without it the scripts' time stands still, and so do the soldiers).
    ENG_InitModules();
    ENG_LinkGameClock(&g_loopRunning);
    PCHD_LinkScriptSaves();
    BIG_Open(archive.c_str());
    LOA_gb_SpeedMode = true;
    DEMO_RegisterCompiledScripts();
    AI_ResetGlobals();
    WOR_StartFromKey(BIG_gst.st_ToSave.ul_StartKey);
    TIM_InitFrameClock();
    TIM_SetFixedElapsed(kFrameMicroseconds);
    MATH_srand(kSeed); // the same run whatever ran before
}

DemoCrowdFight DemoCrowdStart(const std::filesystem::path &archive, int count, int frames) {
    DemoCrowdFight fight;
    std::vector<OBJ_tdst_GameObject *> &soldiers = fight.soldiers;
    DemoGameStart(archive);
    for (int frame = 0; frame < 10 && !ObjectOfKey(kDemoSpawnerKey); ++frame) DemoCrowdFrame();
    OBJ_tdst_GameObject *hero = DemoCrowdHero(), *spawner = ObjectOfKey(kDemoSpawnerKey);
    AI_tdst_Instance *vars = spawner ? AI_InstanceOf(spawner) : nullptr;
    AI_tdst_Instance *heroVars = hero ? AI_InstanceOf(hero) : nullptr;
    if (!hero || !vars || !SlotsSpawner::Fits(vars) || !heroVars || !SlotsVantor::Fits(heroVars)) return fight;
    // The spawner makes one child for each entry of its templates list (counted by its first track, which has
    // run): the demo's two templates in turn.
    const uint32_t templates[2] = {SlotsSpawner::ao_Templates(vars, 0), SlotsSpawner::ao_Templates(vars, 1)};
    const int listed = std::min(count, kChildren);
    for (int i = 0; i < listed; ++i) SlotsSpawner::ao_Templates(vars, i) = templates[i % 2];
    SlotsSpawner::mi_Capacity(vars) = listed;
    SlotsSpawner::mi_MaxAlive(vars) = listed;
    HeroAtCentre(hero);
    for (int frame = 0; frame < kSpawnFrames && SlotsSpawner::mi_Alive(vars) < listed; ++frame) DemoCrowdFrame();
    for (int i = 0; i < SlotsSpawner::mi_Alive(vars) && i < kChildren; ++i)
        if (OBJ_tdst_GameObject *child = AIModel_ResolveRef(SlotsSpawner::ao_Children(vars, i))) soldiers.push_back(child);
    for (int extra = 0; int(soldiers.size()) < count; ++extra) {
        OBJ_tdst_GameObject *spot = AIModel_ResolveRef(SlotsSpawner::ao_Spots(vars, extra % kDemoSpawnSpots));
        OBJ_tdst_GameObject *source = AIModel_ResolveRef(templates[extra % 2]);
        OBJ_tdst_GameObject *actor = nullptr;
        Spawner_fn_CreateActor(spawner, &actor, source, spawner, spot, 0);
        if (!actor) break;
        soldiers.push_back(actor);
    }
    // Each on his place of the spiral, on the arena's floor, inside the arena.
    const MATH_tdst_Vector centre = hero->pst_Matrices->T;
    for (size_t i = 0; i < soldiers.size(); ++i) {
        const float radius = kSpiralNear + kSpiralStep * float(i), angle = kGoldenAngle * float(i);
        const MATH_tdst_Vector at{std::clamp(centre.x + radius * std::sin(angle), kDemoArenaMin.x + 1, kDemoArenaMax.x - 1),
                                  std::clamp(centre.y + radius * std::cos(angle), kDemoArenaMin.y + 1, kDemoArenaMax.y - 1),
                                  kDemoArenaMin.z};
        AI_EvalFunc_OBJPosSet_C(soldiers[i], &at);
    }
    std::vector<uint32_t> refs;
    for (OBJ_tdst_GameObject *soldier : soldiers) refs.push_back(AIModel_Ref(soldier));
    std::vector<bool> far(soldiers.size()), closed(soldiers.size()), struck(soldiers.size());
    const int health = SlotsVantor::mi_Health(heroVars);
    for (int frame = 0; frame < frames; ++frame) {
        DemoCrowdFrame();
        for (size_t i = 0; i < refs.size(); ++i) {
            OBJ_tdst_GameObject *soldier = AIModel_ResolveRef(refs[i]);
            AI_tdst_Instance *soldierVars = soldier ? AI_InstanceOf(soldier) : nullptr;
            if (!soldierVars || !SlotsVellMan::Fits(soldierVars)) continue;
            const float d = HorizontalDistance(soldier->pst_Matrices->T, hero->pst_Matrices->T);
            far[i] = far[i] || d > kDemoCrowdFar;
            closed[i] = closed[i] || (far[i] && d < kDemoCrowdClose);
            const int action = SlotsVellMan::mi_RequestedAction(soldierVars) & 0xffff;
            struck[i] = struck[i] || std::find(std::begin(kDemoSoldierCombos), std::end(kDemoSoldierCombos), action) !=
                                         std::end(kDemoSoldierCombos);
        }
    }
    fight.striking = int(std::count(struck.begin(), struck.end(), true));
    fight.closing = int(std::count(closed.begin(), closed.end(), true));
    fight.healthLost = health - SlotsVantor::mi_Health(heroVars);
    return fight;
}

} // namespace mkdemo
