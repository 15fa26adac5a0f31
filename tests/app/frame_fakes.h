// Recording stand-ins for everything the frame calls outside the main loop:
// each appends its name to the trace. The frame test compiles the main loop
// against these instead of the real subsystems.
#pragma once

#include <cstdint>

#include <string>
#include <vector>

extern std::vector<std::string> g_trace;

struct FakeWorld {
    bool displayExists = true;
    bool soundOn = true;
    bool recording = true;
    bool mainActor = true;
    bool pendingClose = true;
    bool gameMenus = true;
    bool moviePlaying = false;
    bool movieThreadActive = false;
    bool speedMode = false;
    bool loader = false; // an idle world loader whose compaction is due at 60 s of game time
    int pumpSetsPause = -1; // when 0 or 1, the message pump sets the pause flag to it
};

// Installs the fakes described by WORLD and clears the trace and the loop state.
void ResetFakes(const FakeWorld &world);

// What the loop gave the menus' and the effects' clocks (null: the processor
// clock), and the fixed steps' clock the fakes answer, in seconds.
struct FakeTickSources {
    uint64_t (*menus)() = nullptr;
    uint64_t menusPerSecond = 0, menusPerMillisecond = 0;
    uint64_t (*effects)() = nullptr;
    uint64_t effectsPerSecond = 0;
    double fixedSeconds = 0.0;
};
extern FakeTickSources g_tickSources;
