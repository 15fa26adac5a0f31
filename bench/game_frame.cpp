// bench_game_frame: the whole engine frame (ENG_OneFrame: the script models,
// animation, the collision pass, the casts, the combat manager; nothing is
// drawn) of the demo, started as the game starts it (the archive's start
// world, whose level flow brings in the start map), with the hero at the
// arena's centre and 1, 4, 16 and 48 soldiers. The soldiers come as the
// demo's come: the demo's spawner makes them from its two templates at its
// spots on the soldier's model, one for each entry of its templates list
// (which holds 40: past that the bench asks the spawner's own creation
// procedure for the rest, at its spots in turn). The hero within reach of the
// centre releases them into the fight. For each count the world is loaded
// afresh, the soldiers are made and run for ten seconds of game time; then
// rounds of frames are timed by the thread's CPU clock. Prints each count's
// median frame cost, the cost per soldier and how many soldiers stand within
// 6 m of the hero, then "ratio frame budget vs 48 soldiers: X", X the 60 Hz
// frame (16.7 ms) over the frame cost at 48.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "SpawnerLayout.h"
#include "VantorLayout.h"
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
#include "tools/mkdemo/demo_soldiers.h"

namespace {

constexpr int kCounts[] = {1, 4, 16, 48};
constexpr int kChildren = 40; // the spawner's children list
constexpr int64_t kFrameMicroseconds = 16667;
constexpr int kSpawnFrames = 3600, kFightFrames = 600, kRounds = 7, kRoundFrames = 30;
constexpr double kBudget = 16.7e-3;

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

// The engine's modules as the game starts them, with the scripts' saves and a running loop.
void Open() {
    ENG_InitModules();
    ENG_gst_AppLinks.pi_LoopRunning = &g_loopRunning;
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

// Loads the start world and brings count soldiers into the fight: the soldiers made.
std::vector<OBJ_tdst_GameObject *> Arena(const std::filesystem::path &archive, int count) {
    std::vector<OBJ_tdst_GameObject *> soldiers;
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
    if (!hero || !vars || !SlotsSpawner::Fits(vars)) return soldiers;
    // The spawner makes one child for each entry of its templates list (counted by its first track, which has
    // run): the demo's two templates in turn.
    const uint32_t templates[2] = {SlotsSpawner::ao_Templates(vars, 0), SlotsSpawner::ao_Templates(vars, 1)};
    const int listed = std::min(count, kChildren);
    for (int i = 0; i < listed; ++i) SlotsSpawner::ao_Templates(vars, i) = templates[i % 2];
    SlotsSpawner::mi_Capacity(vars) = listed;
    SlotsSpawner::mi_MaxAlive(vars) = listed;
    HeroAtCentre(hero);
    for (int frame = 0; frame < kSpawnFrames && SlotsSpawner::mi_Alive(vars) < std::min(count, kChildren); ++frame)
        Frame();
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
    for (int frame = 0; frame < kFightFrames; ++frame) Frame();
    return soldiers;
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
    for (int count : kCounts) {
        const std::vector<OBJ_tdst_GameObject *> soldiers = Arena(archive, count);
        if (int(soldiers.size()) != count) {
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
        std::printf("%2d soldiers: %.3f ms a frame, %.1f us a soldier (median of %d rounds of %d frames); %d within 6 m "
                    "of the hero\n",
                    count, frame * 1e3, frame * 1e6 / count, kRounds, kRoundFrames, Near(soldiers));
        std::fflush(stdout);
        if (count == 48) at48 = frame;
        Close();
    }
    std::filesystem::remove(archive);
    std::printf("ratio frame budget vs 48 soldiers: %.2f\n", kBudget / at48);
    return 0;
}
