// bench_game_frame: the whole engine frame (ENG_OneFrame: the script models,
// animation, the collision pass, the casts, the combat manager; nothing is
// drawn) of the demo, started as the game starts it (the archive's start
// world, whose level flow brings in the start map) on the game's frame clock,
// with the hero at the arena's centre and 1, 4, 16 and 48 soldiers fighting
// him. The soldiers come as the demo's come: the demo's spawner makes them
// from its two templates on the soldier's model (on the arena's network,
// with the centre for home and no behaviour under way), one for each entry of
// its templates list (which holds 40: past that the bench asks the spawner's
// own creation procedure for the rest). Its three spots would stack them, so
// the bench stands each on a spiral round the centre, 6.5 m and more from
// the hero, as waves would bring them in; from there they seek him through
// the combat manager, walk up, take their places and turns in his layout and
// strike.
// For each count the world is loaded afresh, the soldiers are made and fight
// for ten seconds of game time, which must show at 16 and 48 soldiers some of
// them closing in from beyond 6 m to within 3 m, one throwing a combo and a
// blow taking some of the hero's health (else the bench fails: it must not
// time idle soldiers); then rounds of frames are timed by the thread's CPU
// clock. Prints each count's median frame cost, the cost per soldier and what
// the fight showed, then "ratio frame budget vs 48 soldiers: X", X the 60 Hz
// frame (16.7 ms) over the frame cost at 48.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "SpawnerLayout.h"
#include "VantorLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AIreference.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/ai_module.h"
#include "app/engine_start.h"
#include "app/frame_clock.h"
#include "app/saves.h"
#include "base/memory/address32.h"
#include "engine/WORld/WORworld.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/world.h"
#include "engine/world_change.h"
#include "graphics/display.h"
#include "logic/combat/Spawner.h"
#include "logic/demo/demo_scripts.h"
#include "logic/logic.h"
#include "logic/shared/AIModel.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tools/datakit/wow_start_world.h"
#include "tools/mkdemo/demo_arena.h"
#include "tools/mkdemo/demo_folder.h"
#include "tools/mkdemo/demo_hero.h"
#include "tools/mkdemo/demo_soldier_actions.h"
#include "tools/mkdemo/demo_soldiers.h"

namespace {

constexpr int kCounts[] = {1, 4, 16, 48};
constexpr int kChildren = 40; // the spawner's children list
constexpr int64_t kFrameMicroseconds = 16667;
constexpr int kSpawnFrames = 3600, kFightFrames = 600, kRounds = 7, kRoundFrames = 30;
constexpr double kBudget = 16.7e-3;
// The spiral the soldiers start on: the first kSpiralNear m from the hero, each next one kSpiralStep m farther
// and a golden angle round; so they reach him one after the other, as a spawner's waves would send them, not
// all at once into one crowd that stands in its own way.
constexpr float kSpiralNear = 6.5f, kSpiralStep = 0.5f, kGoldenAngle = 2.3999632f;
// Closing in: from beyond kFar to within kClose of the hero. From kCheckedFrom soldiers on, at least kClosing
// must close in, one must throw a combo (his blow) and a blow must take some of the hero's health.
constexpr float kFar = 6.0f, kClose = 3.0f;
constexpr int kClosing = 2, kCheckedFrom = 16;

int32_t g_loopRunning = 1;

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

OBJ_tdst_GameObject *ObjectOfKey(uint32_t key) {
    const uint32_t word = AI_ResolveReference('(', key);
    return word == key || word == AI_C_RefNotLoaded ? nullptr : Mem_WordTo<OBJ_tdst_GameObject>(word);
}

// One frame of a 60 Hz game clock.
void Frame() {
    TIM_UpdateFrameTime();
    ENG_OneFrame(nullptr);
}

// The engine's modules as the game starts them, with the scripts' saves, a running loop and the game's frame
// clock (without it the scripts' time stands still, and so do the soldiers).
void Open() {
    ENG_InitModules();
    ENG_LinkGameClock(&g_loopRunning);
    PCHD_LinkScriptSaves();
}

void Close() {
    DEMO_UnregisterCompiledScripts();
    LOA_gb_SpeedMode = false;
    ENG_CloseModules();
}

// The hero stands at the arena's centre (the trigger then releases the soldiers).
void HeroAtCentre(OBJ_tdst_GameObject *hero) {
    const MATH_tdst_Vector centre{mkdemo::kDemoArenaCenter.x, mkdemo::kDemoArenaCenter.y, hero->pst_Matrices->T.z};
    AI_EvalFunc_OBJPosSet_C(hero, &centre);
}

float HorizontalDistance(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) { return std::hypot(a.x - b.x, a.y - b.y); }

// What the fight showed: the soldiers made, how many closed in on the hero, how many threw a combo at him and
// how much health he lost.
struct Fight {
    std::vector<OBJ_tdst_GameObject *> soldiers;
    int closing = 0, striking = 0, healthLost = 0;
};

// Loads the start world, brings count soldiers into the fight and lets them fight for kFightFrames.
Fight Arena(const std::filesystem::path &archive, int count) {
    Fight fight;
    std::vector<OBJ_tdst_GameObject *> &soldiers = fight.soldiers;
    Open();
    BIG_Open(archive.c_str());
    LOA_gb_SpeedMode = true;
    DEMO_RegisterCompiledScripts();
    // As the game starts: the archive's start world (the persistent objects), whose level flow brings in the start map.
    AI_ResetGlobals();
    WOR_StartFromKey(BIG_gst.st_ToSave.ul_StartKey);
    TIM_InitFrameClock();
    TIM_SetFixedElapsed(kFrameMicroseconds);
    for (int frame = 0; frame < 10 && !ObjectOfKey(mkdemo::kDemoSpawnerKey); ++frame) Frame();
    OBJ_tdst_GameObject *hero = ObjectOfKey(mkdemo::kDemoHeroKey), *spawner = ObjectOfKey(mkdemo::kDemoSpawnerKey);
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
    for (int frame = 0; frame < kSpawnFrames && SlotsSpawner::mi_Alive(vars) < listed; ++frame) Frame();
    for (int i = 0; i < SlotsSpawner::mi_Alive(vars) && i < kChildren; ++i)
        if (OBJ_tdst_GameObject *child = AIModel_ResolveRef(SlotsSpawner::ao_Children(vars, i))) soldiers.push_back(child);
    for (int extra = 0; int(soldiers.size()) < count; ++extra) {
        OBJ_tdst_GameObject *spot = AIModel_ResolveRef(SlotsSpawner::ao_Spots(vars, extra % mkdemo::kDemoSpawnSpots));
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
        const MATH_tdst_Vector at{
            std::clamp(centre.x + radius * std::sin(angle), mkdemo::kDemoArenaMin.x + 1, mkdemo::kDemoArenaMax.x - 1),
            std::clamp(centre.y + radius * std::cos(angle), mkdemo::kDemoArenaMin.y + 1, mkdemo::kDemoArenaMax.y - 1),
            mkdemo::kDemoArenaMin.z};
        AI_EvalFunc_OBJPosSet_C(soldiers[i], &at);
    }
    std::vector<uint32_t> refs;
    for (OBJ_tdst_GameObject *soldier : soldiers) refs.push_back(AIModel_Ref(soldier));
    std::vector<bool> far(soldiers.size()), closed(soldiers.size()), struck(soldiers.size());
    const int health = SlotsVantor::mi_Health(heroVars);
    for (int frame = 0; frame < kFightFrames; ++frame) {
        Frame();
        for (size_t i = 0; i < refs.size(); ++i) {
            OBJ_tdst_GameObject *soldier = AIModel_ResolveRef(refs[i]);
            AI_tdst_Instance *soldierVars = soldier ? AI_InstanceOf(soldier) : nullptr;
            if (!soldierVars || !SlotsVellMan::Fits(soldierVars)) continue;
            const float d = HorizontalDistance(soldier->pst_Matrices->T, hero->pst_Matrices->T);
            far[i] = far[i] || d > kFar;
            closed[i] = closed[i] || (far[i] && d < kClose);
            const int action = SlotsVellMan::mi_RequestedAction(soldierVars) & 0xffff;
            struck[i] = struck[i] || std::find(std::begin(mkdemo::kDemoSoldierCombos),
                                               std::end(mkdemo::kDemoSoldierCombos), action) !=
                                         std::end(mkdemo::kDemoSoldierCombos);
        }
    }
    fight.striking = int(std::count(struck.begin(), struck.end(), true));
    fight.closing = int(std::count(closed.begin(), closed.end(), true));
    fight.healthLost = health - SlotsVantor::mi_Health(heroVars);
    return fight;
}

// How many of the soldiers stand within 6 m of the hero.
int Near(const std::vector<OBJ_tdst_GameObject *> &soldiers) {
    const MATH_tdst_Vector &hero = ObjectOfKey(mkdemo::kDemoHeroKey)->pst_Matrices->T;
    int near = 0;
    for (OBJ_tdst_GameObject *soldier : soldiers) {
        MATH_tdst_Vector to;
        Vec3_Sub(&to, &soldier->pst_Matrices->T, &hero);
        near += Vec3_Length(&to) <= 6.0f;
    }
    return near;
}

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

} // namespace

int main() {
    const std::filesystem::path archive =
        std::filesystem::temp_directory_path() / ("bench_game_frame_" + std::to_string(getpid()) + ".bf");
    if (!mkdemo::DemoArchive(datakit::ScriptLayout::Speed).Write(archive.string())) {
        std::fprintf(stderr, "bench_game_frame: the demo archive could not be written\n");
        return 1;
    }
    double at48 = 0;
    bool idle = false;
    for (int count : kCounts) {
        const Fight fight = Arena(archive, count);
        const std::vector<OBJ_tdst_GameObject *> &soldiers = fight.soldiers;
        if (int(soldiers.size()) != count || !ObjectOfKey(mkdemo::kDemoHeroKey)) {
            std::fprintf(stderr, "bench_game_frame: %zu of %d soldiers made\n", soldiers.size(), count);
            Close();
            std::filesystem::remove(archive);
            return 1;
        }
        std::vector<double> rounds;
        for (int r = 0; r < kRounds; ++r) {
            const double start = ThreadSeconds();
            for (int f = 0; f < kRoundFrames; ++f) Frame();
            rounds.push_back((ThreadSeconds() - start) / kRoundFrames);
        }
        const double frame = Median(rounds);
        // Still the arena's fight: the level flow has not moved on to the next map.
        if (!ObjectOfKey(mkdemo::kDemoHeroKey)) {
            std::fprintf(stderr, "bench_game_frame: the hero left during the timing of %d soldiers\n", count);
            Close();
            std::filesystem::remove(archive);
            return 1;
        }
        std::printf("%2d soldiers: %.3f ms a frame, %.1f us a soldier (median of %d rounds of %d frames); in %d s of "
                    "fight %d closed in from beyond %.0f m to within %.0f m, %d threw combos, the hero lost %d "
                    "health; %d within 6 m of him\n",
                    count, frame * 1e3, frame * 1e6 / count, kRounds, kRoundFrames, kFightFrames / 60, fight.closing,
                    kFar, kClose, fight.striking, fight.healthLost, Near(soldiers));
        std::fflush(stdout);
        if (count >= kCheckedFrom && (fight.closing < kClosing || fight.striking < 1 || fight.healthLost <= 0)) {
            std::fprintf(stderr,
                         "bench_game_frame: at %d soldiers the fight did not happen (%d closed in, %d threw combos, "
                         "%d health lost)\n",
                         count, fight.closing, fight.striking, fight.healthLost);
            idle = true;
        }
        if (count == 48) at48 = frame;
        Close();
    }
    if (idle) {
        std::filesystem::remove(archive);
        return 1;
    }
    std::filesystem::remove(archive);
    std::printf("ratio frame budget vs 48 soldiers: %.2f\n", kBudget / at48);
    return 0;
}
