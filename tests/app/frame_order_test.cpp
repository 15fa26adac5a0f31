/*
 * Runs the main loop against the recording fakes and compares the names of the calls it makes with
 * lists joined from the phases below. Each test describes the surroundings in a FakeWorld,
 * installs it with ResetFakes, runs a single frame, the renderer or the whole loop, and then
 * checks g_trace. Tests that run several frames clear the trace in between but keep the loop's
 * state, which is how they see what happens once and what repeats. The MainLoop tests steer the
 * loop by environment variables and unset them afterwards, so that later tests do not inherit
 * them.
 */
#include "app/main_loop.h"

#include "app/frame_clock.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORview.h"
#include "engine/world.h"
#include "graphics/display.h"
#include "frame_fakes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using CallTrace = std::vector<std::string>;

// The wait comes before the clock update, so the new frame time includes it; input is read after
// both.
const CallTrace kFrameStart = {"APP_PumpMessages", "TIM_WaitForFrameStep", "TIM_UpdateFrameTime", "INO_UpdateButtons"};
// The first call is unconditional within this phase; the second needs a pending close and the
// third an in-game menu manager.
const CallTrace kMenus = {"MNU_PageStack_Update", "PCMenuManager::Update", "CGameMenuManager::Update"};
// This is the drawing of a frame without a view world; with one, WOR_Render stands between the two
// calls.
const CallTrace kRender = {"Display_BeginFrame", "Display_EndFrame"};
const CallTrace kSound = {"CSoundEventManager::Update", "CVoiceManager::Update", "SNDITF_UpdateGlobalLevel",
                      "SND_fn_vSynchroSound", "SNDITF_ExpireEffects"};
const CallTrace kTextures = {"GFX_UpdateDynamicTextures", "TEX_Anim_Step"};
// The portal check needs a main actor. The other two calls run even with no display, sound or
// actor, and during a movie.
const CallTrace kFrameEnd = {"WOR_PortalCrossing", "SND_fn_vUpdateBankLoading", "WOR_FlushDeferredDestroys"};
// Sound stops first here and resumes last in kPauseExit, so it is silent for the whole time
// scripts and objects are held.
const CallTrace kPauseEntry = {"SNDITF_PauseAll", "SND_fn_vSynchroSound", "AI_EvalFunc_TIMEPause_C",
                           "AI_EvalFunc_WORObjectsDisable_C", "CTimeRecorder::Pause"};
const CallTrace kPauseExit = {"AI_EvalFunc_TIMEResume_C", "AI_EvalFunc_WORObjectsEnable_C", "CTimeRecorder::Resume",
                          "SND_fn_vSynchroSound", "SNDITF_ResumeAll"};

// Keeps the order of the parts; a braced list with one name puts a single call between two phases.
CallTrace Join(std::initializer_list<CallTrace> parts) {
    CallTrace all;
    for (const CallTrace &part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(FrameOrder, shouldRunANormalFrameInOrder) {
    ResetFakes({});
    APP_OneFrame();
    EXPECT_EQ(g_trace, Join({kFrameStart, kMenus, {"ENG_OneFrame"}, kRender, {"CTimeRecorder::RecordStep"}, kSound,
                             kTextures, kFrameEnd}));
}

TEST(FrameOrder, shouldEnterPauseOnceSkipTheEngineAndLeaveAtTheFrameEnd) {
    ResetFakes({});
    APP_gi_Pause = 1;
    APP_OneFrame();
    const CallTrace paused =
        Join({kFrameStart, kMenus, kRender, {"CTimeRecorder::RecordStep"}, kSound, kTextures, kFrameEnd});
    // The pause is entered before the message pump. A paused frame differs from a normal one only
    // in lacking ENG_OneFrame: menus, drawing and sound go on.
    EXPECT_EQ(g_trace, Join({kPauseEntry, paused}));
    g_trace.clear();
    APP_OneFrame();
    EXPECT_EQ(g_trace, paused) << "pause entry runs once";
    g_trace.clear();
    APP_gi_Pause = 0;
    APP_OneFrame();
    // Leaving happens after the frame's last call, so the engine already runs once in this frame
    // while the sound is still paused.
    EXPECT_EQ(g_trace, Join({kFrameStart, kMenus, {"ENG_OneFrame"}, kRender, {"CTimeRecorder::RecordStep"}, kSound,
                             kTextures, kFrameEnd, kPauseExit}));
}

TEST(FrameOrder, shouldRunNeitherPauseStepWhenPauseComesAndGoesInsideOneFrame) {
    FakeWorld world;
    world.pumpSetsPause = 1; // deactivated during the pump: the engine is skipped at once
    ResetFakes(world);
    APP_OneFrame();
    EXPECT_EQ(g_trace, Join({kFrameStart, kMenus, kRender, {"CTimeRecorder::RecordStep"}, kSound, kTextures, kFrameEnd}));
    // The pump raised the flag after the entry step had been passed, so the engine is skipped
    // although no pause was applied, and there is nothing for the frame end to undo.
    EXPECT_EQ(APP_guc_PauseApplied, 0);
}

TEST(FrameOrder, shouldLetAFullScreenMovieReplaceMenusEngineRenderAndSound) {
    FakeWorld world;
    world.moviePlaying = true;
    ResetFakes(world);
    APP_OneFrame();
    // The movie step takes the place of everything between input and frame end except recording;
    // the texture updates are dropped too.
    EXPECT_EQ(g_trace, Join({kFrameStart, {"VIDEO_Step", "CTimeRecorder::RecordStep"}, kFrameEnd}));

    world.movieThreadActive = true; // the movie thread steps it: menus and engine go on
    ResetFakes(world);
    APP_OneFrame();
    // With the movie thread active the loop no longer steps the movie itself, but drawing, sound
    // and textures still stay off.
    EXPECT_EQ(g_trace, Join({kFrameStart, kMenus, {"ENG_OneFrame", "CTimeRecorder::RecordStep"}, kFrameEnd}));
}

TEST(FrameOrder, shouldSkipWhatIsMissing) {
    FakeWorld world;
    world.displayExists = false;
    world.soundOn = false;
    world.recording = false;
    world.mainActor = false;
    world.pendingClose = false;
    world.gameMenus = false;
    ResetFakes(world);
    APP_OneFrame();
    // Without a display both drawing and the texture updates go; the recorder exists but is not
    // recording, so RecordStep is missing as well.
    EXPECT_EQ(g_trace, Join({kFrameStart, {"MNU_PageStack_Update", "ENG_OneFrame"},
                             {"SND_fn_vUpdateBankLoading", "WOR_FlushDeferredDestroys"}}));
}

TEST(FrameOrder, shouldCompactPointerTablesOnlyInSpeedModeWithAnIdleLoaderWhenDue) {
    struct Case {
        bool speedMode, loader;
        uint64_t gameTime;
        bool compacts;
    } cases[] = {
        {true, true, 60000000, true},
        {true, true, 59999999, false},
        {false, true, 60000000, false},
        {true, false, 60000000, false},
    };
    for (const Case &c : cases) {
        FakeWorld world;
        world.speedMode = c.speedMode;
        world.loader = c.loader;
        ResetFakes(world);
        TIM_gull_GameTime = c.gameTime;
        APP_OneFrame();
        // Compaction would be the last call of the frame, so a trace that ends in kFrameEnd proves
        // it did not happen.
        CallTrace tail = c.compacts ? Join({kFrameEnd, {"PtrTable_CompactAll"}}) : kFrameEnd;
        EXPECT_EQ(CallTrace(g_trace.end() - long(tail.size()), g_trace.end()), tail) << c.gameTime;
    }
}

TEST(FrameOrder, shouldApplyAResetRequestBeforeTheInputHook) {
    FakeWorld world;
    world.displayExists = false;
    ResetFakes(world);
    ENG_gi_ResetRequest = 1;
    APP_OneFrame();
    ASSERT_GE(g_trace.size(), 5u);
    EXPECT_EQ(CallTrace(g_trace.begin(), g_trace.begin() + 5),
              (CallTrace{"APP_PumpMessages", "TIM_WaitForFrameStep", "TIM_UpdateFrameTime", "ENG_ResetWorlds",
                     "INO_UpdateButtons"}));
    // The request is cleared once served; otherwise the worlds would be reset again in the next
    // frame.
    EXPECT_EQ(ENG_gi_ResetRequest, 0);
}

TEST(FrameOrder, shouldAttachAndDrawTheViewWorldOnlyWhenItChanged) {
    ResetFakes({});
    WOR_tdst_World world{};
    WOR_tdst_View view{};
    world.pst_View = &view;
    world.ul_NbViews = 1;
    std::strcpy(world.sz_Name, "Start");
    // This points at a local, so it is valid only in this test; the ResetFakes that opens the next
    // one sets it back to null.
    WOR_gpst_ViewWorld = &world;
    DisplayData display{};
    APP_RenderFrame(nullptr, &display);
    EXPECT_EQ(g_trace, (CallTrace{"Display_AttachWorld", "Display_BeginFrame", "WOR_Render", "Display_EndFrame"}));
    EXPECT_EQ(view.pst_Display, &display);
    g_trace.clear();
    APP_RenderFrame(nullptr, &display);
    // The same world on the same display is not attached again.
    EXPECT_EQ(g_trace, (CallTrace{"Display_BeginFrame", "WOR_Render", "Display_EndFrame"}));
    g_trace.clear();
    // Forces a new attach although neither the world nor the display has changed.
    APP_gb_ForceDisplayAttach = true;
    APP_RenderFrame(nullptr, &display);
    EXPECT_EQ(g_trace.front(), "Display_AttachWorld");
}

TEST(MainLoop, shouldStartThePendingWorldFirstAndStopAfterTheFramesAsked) {
    FakeWorld world;
    world.displayExists = false;
    ResetFakes(world);
    // State 254 asks for a world start, which has to come before the first message pump; the state
    // is 255 afterwards.
    WOR_guc_WorldState = 254;
    setenv("VANTOR_EXIT_AFTER_FRAMES", "3", 1);
    APP_MainLoop();
    unsetenv("VANTOR_EXIT_AFTER_FRAMES");
    size_t frames = 0;
    // The pump runs once in each frame, so its entries count the frames.
    for (const std::string &call : g_trace) frames += call == "APP_PumpMessages";
    EXPECT_EQ(frames, 3u);
    EXPECT_EQ(CallTrace(g_trace.begin(), g_trace.begin() + 3),
              (CallTrace{"AI_ResetGlobals", "WOR_StartFromKey", "APP_PumpMessages"}));
    EXPECT_EQ(CallTrace(g_trace.end() - 2, g_trace.end()), (CallTrace{"SNDITF_StopAll", "AI_Factory_ResetKeyMap"}));
    EXPECT_EQ(WOR_guc_WorldState, 255);
    EXPECT_EQ(APP_gi_LoopRunning, 0);
}

TEST(MainLoop, shouldSeedTheRandomGeneratorBeforeTheFirstFrameOnlyWhenASeedIsGiven) {
    struct Case {
        const char *seed;
        CallTrace expected;
    };
    // Zero is a seed like any other and differs from no seed at all. Text that is not a plain
    // unsigned number, such as "seven" or "-3", is ignored.
    const Case cases[] = {
        {"7", {"MATH_srand 7"}},
        {"0", {"MATH_srand 0"}},
        {nullptr, {}},
        {"seven", {}},
        {"-3", {}},
    };
    for (const Case &c : cases) {
        FakeWorld world;
        world.displayExists = false;
        ResetFakes(world);
        WOR_guc_WorldState = 255;
        if (c.seed) setenv("VANTOR_RANDOM_SEED", c.seed, 1);
        setenv("VANTOR_EXIT_AFTER_FRAMES", "2", 1);
        APP_MainLoop();
        unsetenv("VANTOR_EXIT_AFTER_FRAMES");
        unsetenv("VANTOR_RANDOM_SEED");
        CallTrace seeds;
        for (const std::string &call : g_trace) {
            // rfind from position 0 matches only at the start, which makes it a prefix test that
            // leaves the seed in the entry.
            if (call.rfind("MATH_srand", 0) == 0) seeds.push_back(call);
        }
        EXPECT_EQ(seeds, c.expected) << (c.seed ? c.seed : "unset");
        if (!c.expected.empty()) {
            EXPECT_EQ(g_trace.front(), c.expected.front()) << "before the first frame";
        }
    }
}

// On fixed frame steps the menus' fades and the effects' flash timers read
// the steps' clock, so a scripted run shows the same picture at any machine
// speed; otherwise both read the processor clock.
TEST(MainLoop, shouldTimeTheMenusAndTheEffectsByTheFixedStepsOnlyWhenStepsAreFixed) {
    // The cast gives both elements the type const char *; a bare nullptr would leave the list
    // without a common type.
    for (const char *step : {"17000", static_cast<const char *>(nullptr)}) {
        FakeWorld world;
        world.displayExists = false;
        ResetFakes(world);
        g_tickSources = {};
        g_tickSources.menus = g_tickSources.effects = [] { return uint64_t(1); }; // stale sources the loop must replace
        WOR_guc_WorldState = 255;
        if (step) setenv("VANTOR_FRAME_TIME_US", step, 1);
        setenv("VANTOR_EXIT_AFTER_FRAMES", "1", 1);
        APP_MainLoop();
        unsetenv("VANTOR_EXIT_AFTER_FRAMES");
        unsetenv("VANTOR_FRAME_TIME_US");
        if (!step) {
            // Null must be installed explicitly, or the stale source set above would still be
            // there.
            EXPECT_EQ(g_tickSources.menus, nullptr);
            EXPECT_EQ(g_tickSources.effects, nullptr);
            continue;
        }
        ASSERT_NE(g_tickSources.menus, nullptr);
        ASSERT_NE(g_tickSources.effects, nullptr);
        // The installed sources read the fixed clock when called, even after the loop has ended:
        // 1.5 s at 1000000 ticks a second is 1500000.
        g_tickSources.fixedSeconds = 1.5;
        EXPECT_EQ(g_tickSources.menus(), 1500000u);
        EXPECT_EQ(g_tickSources.menusPerSecond, 1000000u);
        EXPECT_EQ(g_tickSources.menusPerMillisecond, 1000u);
        EXPECT_EQ(g_tickSources.effects(), 1500000u);
        EXPECT_EQ(g_tickSources.effectsPerSecond, 1000000u);
    }
}

TEST(MainLoop, shouldResetTheViewWorldWithTheStateAsMode) {
    FakeWorld world;
    world.displayExists = false;
    ResetFakes(world);
    WOR_guc_WorldState = 20;
    setenv("VANTOR_EXIT_AFTER_FRAMES", "1", 1);
    APP_MainLoop();
    unsetenv("VANTOR_EXIT_AFTER_FRAMES");
    // Both calls come before the first frame, and the scripts are reinitialised before the world
    // is reset. The trace holds names only, so this compares order and not arguments.
    EXPECT_EQ(CallTrace(g_trace.begin(), g_trace.begin() + 2), (CallTrace{"AI_ReinitWorldInstance", "ENG_ResetWorld"}));
}

} // namespace
