// bench_game_frame: the whole engine frame (ENG_OneFrame: the script models,
// animation, the collision pass, the casts, the combat manager; nothing is
// drawn) of the demo, started as the game starts it, with the hero at the
// arena's centre and 1, 4, 16 and 48 soldiers fighting him: the arena's
// crowd (tools/mkdemo/demo_crowd.h).
// For each count the world is loaded afresh, the soldiers are made and fight
// for ten seconds of game time, which must show at 16 and 48 soldiers some of
// them closing in from beyond 6 m to within 3 m, one throwing a combo and a
// blow taking some of the hero's health (else the bench fails: it must not
// time idle soldiers); then rounds of frames are timed by the thread's CPU
// clock. Prints each count's median frame cost, the cost per soldier and what
// the fight showed, then "ratio frame budget vs 48 soldiers: X", X the 60 Hz
// frame (16.7 ms) over the frame cost at 48.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/WORld/WORworld.h"
#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/wow_start_world.h"
#include "tools/mkdemo/demo_crowd.h"
#include "tools/mkdemo/demo_folder.h"

namespace {

constexpr int kCounts[] = {1, 4, 16, 48};
constexpr int kFightFrames = 600, kRounds = 7, kRoundFrames = 30;
constexpr double kBudget = 16.7e-3;
// From kCheckedFrom soldiers on, at least kClosing must close in, one must throw a combo (his blow) and a blow
// must take some of the hero's health.
constexpr int kClosing = 2, kCheckedFrom = 16;

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// How many of the soldiers stand within 6 m of the hero.
int Near(const std::vector<OBJ_tdst_GameObject *> &soldiers) {
    const MATH_tdst_Vector &hero = mkdemo::DemoCrowdHero()->pst_Matrices->T;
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
        const mkdemo::DemoCrowdFight fight = mkdemo::DemoCrowdStart(archive, count, kFightFrames);
        const std::vector<OBJ_tdst_GameObject *> &soldiers = fight.soldiers;
        if (int(soldiers.size()) != count || !mkdemo::DemoCrowdHero()) {
            std::fprintf(stderr, "bench_game_frame: %zu of %d soldiers made\n", soldiers.size(), count);
            mkdemo::DemoCrowdClose();
            std::filesystem::remove(archive);
            return 1;
        }
        std::vector<double> rounds;
        for (int r = 0; r < kRounds; ++r) {
            const double start = ThreadSeconds();
            for (int f = 0; f < kRoundFrames; ++f) mkdemo::DemoCrowdFrame();
            rounds.push_back((ThreadSeconds() - start) / kRoundFrames);
        }
        const double frame = Median(rounds);
        // Still the arena's fight: the level flow has not moved on to the next map.
        if (!mkdemo::DemoCrowdHero()) {
            std::fprintf(stderr, "bench_game_frame: the hero left during the timing of %d soldiers\n", count);
            mkdemo::DemoCrowdClose();
            std::filesystem::remove(archive);
            return 1;
        }
        std::printf("%2d soldiers: %.3f ms a frame, %.1f us a soldier (median of %d rounds of %d frames); in %d s of "
                    "fight %d closed in from beyond %.0f m to within %.0f m, %d threw combos, the hero lost %d "
                    "health; %d within 6 m of him\n",
                    count, frame * 1e3, frame * 1e6 / count, kRounds, kRoundFrames, kFightFrames / 60, fight.closing,
                    mkdemo::kDemoCrowdFar, mkdemo::kDemoCrowdClose, fight.striking, fight.healthLost, Near(soldiers));
        std::fflush(stdout);
        if (count >= kCheckedFrom && (fight.closing < kClosing || fight.striking < 1 || fight.healthLost <= 0)) {
            std::fprintf(stderr,
                         "bench_game_frame: at %d soldiers the fight did not happen (%d closed in, %d threw combos, "
                         "%d health lost)\n",
                         count, fight.closing, fight.striking, fight.healthLost);
            idle = true;
        }
        if (count == 48) at48 = frame;
        mkdemo::DemoCrowdClose();
    }
    if (idle) {
        std::filesystem::remove(archive);
        return 1;
    }
    std::filesystem::remove(archive);
    std::printf("ratio frame budget vs 48 soldiers: %.2f\n", kBudget / at48);
    return 0;
}
