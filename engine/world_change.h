// The world reset and the world change that the engine frame and the main loop
// apply, and the preparation of a world for its first frame.
//
// ENG_ResetWorlds resets every world of the world table with the script reset
// mode (15), between two steps of the reference generation, then applies the
// world change while the main loop runs. ENG_ApplyWorldChange runs the
// world-change callbacks of every script object of every world (kind 5 for all,
// then kind 4) and registers every object with the time recorder. The reset of
// one world (ENG_ResetWorld) and the loop-running flag belong to the
// application shell above the engine library: it fills ENG_gst_AppLinks at
// start, and until then no world is reset, the loop counts as stopped and
// the frame step is 0.
// Main thread.
#pragma once

#include <cstdint>

struct WOR_tdst_World;

struct ENG_tdst_AppLinks {
    void (*pfnv_ResetWorld)(WOR_tdst_World *world, int mode);
    int32_t *pi_LoopRunning; // 1 while the main loop turns
    const float *pf_GameTime; // the frame clock's game time in seconds
    // The frame clock the script clock reads: game time in microseconds, the
    // play-time start and stop (all ones while play time runs) and the
    // play-time reset.
    const uint64_t *pull_GameTime;
    uint64_t *pull_PlayTimeStart;
    uint64_t *pull_PlayTimeStop;
    void (*pfnv_ResetPlayTime)();
    int *pi_RepeatDelta; // the frame clock's one-off reuse of the previous step
    void (*pfnv_UpdateButtons)(); // a fresh poll of the input buttons
    const int64_t *pll_FrameDelta; // the frame's game time in microseconds
    void (*pfnv_SetGameTime)(uint64_t microseconds); // the time recorder's rewind
    // The shell's saved games and play time, for the script engine's save
    // built-ins (app/saves.h, app/frame_clock.h); filled by PCHD_LinkScriptSaves.
    bool (*pfnb_SaveGame)(int slot, uint32_t callerValue, const void *data, uint32_t size);
    bool (*pfnb_LoadGame)(int slot, void *buffer, uint32_t size);
    void (*pfnv_RefuseLoadedGame)(); // the last load's data proved invalid after all
    void (*pfnv_SetOperationResult)(int i, bool ok);
    int (*pfni_GetOperationResult)(int i);
    int64_t (*pfnll_GetPlayTimeSeconds)();
    void (*pfnv_SetPlayTimeSeconds)(uint32_t seconds);
    // The shell's movies, save point, options word and real time, for the
    // script engine's movie and front-end built-ins (app/video.h,
    // app/game_settings.h); filled by APP_LinkScriptFrontEnd. Names are
    // relative to the movie folder. A movie request answers 1, or 0 when it
    // is refused (a numbered request of an unknown kind); the shell picks
    // the audio track.
    int32_t (*pfni_RequestMovieFile)(const char *name, bool skippable, bool loop);
    int32_t (*pfni_RequestMovieNumbered)(int kind, int number, bool skippable, bool loop);
    void (*pfnv_StartMovieThread)();
    // The movie thread stops and hands the movie it opened to the movie player.
    void (*pfnv_EndMovieThread)();
    void (*pfnv_SetNextMovie)(int kind, int number);
    void (*pfnv_SetSavePointIndex)(uint32_t index);
    int32_t (*pfni_GetOptionWord)();
    float (*pfnf_GetRealTimeSeconds)();
    // The shell's display binding (app/main_loop.h), for a world-list load:
    // the force flag makes the next binding attach again, and the binding
    // gives the shell's display the view world; filled by APP_LinkDisplayWorld.
    bool *pb_ForceDisplayAttach;
    void (*pfnv_AttachDisplayWorld)();
};
extern ENG_tdst_AppLinks ENG_gst_AppLinks;

// Changes at every world reset, world-list load and world merge: native
// script functions re-resolve their kept references when it changes.
// Name map: WOR_gul_WorldGeneration = ENG_gul_ReferenceGeneration.
extern uint32_t ENG_gul_ReferenceGeneration;

// The frame clock reuses the previous frame's step once (after a load that took long).
void ENG_RequestRepeatDelta();

void ENG_ResetWorlds();
// Nothing unless a world change or a reset is requested.
void ENG_ApplyWorldChange();
void ENG_PrepareWorld(WOR_tdst_World *world);
