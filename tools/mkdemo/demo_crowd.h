// The arena's crowd: the demo started as the game starts it (the engine's
// modules, the archive's start world, whose level flow brings in the start
// map, on the game's frame clock, the random generator from seed 1), with the hero at the arena's centre and
// a number of soldiers fighting him. The soldiers come as the demo's come:
// the demo's spawner makes them from its two templates on the soldier's
// model (on the arena's network, with the centre for home and no behaviour
// under way), one for each entry of its templates list (which holds 40: past
// that its own creation procedure makes the rest). Its three spots would
// stack them, so each stands on a spiral round the centre, 6.5 m and more
// from the hero, as waves would bring them in; from there they seek him
// through the combat manager, walk up, take their places and turns in his
// layout and strike. What the fight shows: how many closed in on the hero
// from beyond 6 m to within 3 m, how many threw a combo at him and how much
// health he lost.
#pragma once

#include <filesystem>
#include <vector>

struct OBJ_tdst_GameObject;

namespace mkdemo {

constexpr float kDemoCrowdFar = 6.0f, kDemoCrowdClose = 3.0f; // m

struct DemoCrowdFight {
    std::vector<OBJ_tdst_GameObject *> soldiers;
    int closing = 0, striking = 0, healthLost = 0;
};

// Starts the demo of the archive as the game starts it, without a fight: no
// frame has run yet. DemoCrowdFrame steps it, DemoCrowdClose ends it.
void DemoGameStart(const std::filesystem::path &archive);
// Starts the demo of the archive with count soldiers in the fight and lets them fight for the frames (60 a
// second); the soldiers made are listed even when the fight cannot start (then fewer than asked). The engine
// stays open for more frames until DemoCrowdClose.
DemoCrowdFight DemoCrowdStart(const std::filesystem::path &archive, int count, int frames);
// One frame of the game's 60 Hz clock.
void DemoCrowdFrame();
// The hero, or null once he has left (the level flow moved on).
OBJ_tdst_GameObject *DemoCrowdHero();
void DemoCrowdClose();

} // namespace mkdemo
