// The main loop waits for a whole millisecond of the frame clock between
// frames (TIM_WaitForFrameStep); the device's presentation interval sets the
// swap interval (immediate: 0, default and one: 1 where the driver can).
// scripts/run-demo checks an X display with xdpyinfo before anything else and
// pins SDL to x11; the tests also run it under xvfb-run at 1280 x 1024. The
// test hooks the loop reads (VANTOR_EXIT_AFTER_FRAMES, VANTOR_FRAME_TIME_US,
// VANTOR_RANDOM_SEED, VANTOR_OBJECT_LOG and the input script) are listed in
// the README.

#include "app/main_loop.h"

#include "app/object_log.h"

#include "ai/ai.h"
#include "app/app_state.h"
#include "app/frame_clock.h"
#include "sdk/INOut/INOjoystick.h"
#include "app/video.h"
#include "app/window.h"
#include "app/world_reset.h"
#include "engine/WORld/WORdestroy.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORview.h"
#include "engine/DynamicLoading/cLoader.h"
#include "engine/time_recorder.h"
#include "engine/world.h"
#include "graphics/display.h"
#include "graphics/effects/effect_element.h"
#include "graphics/textures/texture_anim.h"
#include "menus/ingame/OVL_Links.h"
#include "menus/menus.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/MATHs/MATHrand.h"
#include "sdk/containers/ptrtable.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int32_t APP_gi_Quit = 0;
int32_t APP_gi_Pause = 0;
uint8_t APP_guc_PauseApplied = 0;
int32_t APP_gi_RecorderStoppedByPause = 0;
int32_t APP_gi_LoopRunning = 0;
APP_EngineFrameCallback APP_gpfn_EngineFrame = nullptr;
APP_RenderCallback APP_gpfn_Render = nullptr;
APP_InputHookCallback APP_gpfn_InputHook = nullptr;
bool APP_gb_ForceDisplayAttach = false;

namespace {

constexpr uint8_t kNoWorldStart = 255;
constexpr uint8_t kFirstWorldStart = 254;
constexpr int kAllObjects = -1;

char g_displayWorldName[60] = "";

// A test hook's whole number from the environment; -1 when unset or not a number.
long EnvironmentCount(const char *name) {
    const char *text = std::getenv(name);
    if (!text || !*text) return -1;
    char *end = nullptr;
    long count = std::strtol(text, &end, 10);
    return (*end == 0 && count >= 0) ? count : -1;
}

// The fixed steps' clock in microseconds, for the clocks of a scripted run.
uint64_t FixedMicroseconds() {
    double seconds = 0.0;
    TIM_GetFixedSeconds(&seconds);
    return uint64_t(seconds * 1e6 + 0.5);
}

// A run on fixed steps times the menus' fades and the effects' flash timers
// by those steps too: on the processor clock they would run at the machine's
// pace, and a scripted run would see another picture under load.
void FollowFixedSteps(bool fixed) {
    constexpr uint64_t kPerSecond = 1000000, kPerMillisecond = 1000;
    OVL_SetTickSource(fixed ? FixedMicroseconds : nullptr, fixed ? kPerSecond : 0, fixed ? kPerMillisecond : 0);
    EffectAnimator_SetTickSource(fixed ? FixedMicroseconds : nullptr, fixed ? kPerSecond : 0);
}

void PauseEntry() {
    SNDITF_PauseAll();
    SND_fn_vSynchroSound();
    if (AI_EvalFunc_TIMEPause_C() == 1) {
        AI_EvalFunc_WORObjectsDisable_C(0, kAllObjects);
        if (g_pTimeRecorder && g_pTimeRecorder->IsRecording() && !g_pTimeRecorder->IsPaused()) {
            g_pTimeRecorder->Pause();
            APP_gi_RecorderStoppedByPause = 1;
        }
    }
    APP_guc_PauseApplied = 1;
}

void PauseExit() {
    if (AI_EvalFunc_TIMEResume_C() == 0) {
        AI_EvalFunc_WORObjectsEnable_C(0, kAllObjects);
        if (APP_gi_RecorderStoppedByPause) {
            g_pTimeRecorder->Resume();
            APP_gi_RecorderStoppedByPause = 0;
        }
    }
    SND_fn_vSynchroSound();
    SNDITF_ResumeAll();
    APP_guc_PauseApplied = 0;
}

void MenusAndEngine() {
    MNU_PageStack_Update(TIM_gf_FrameDelta);
    if (g_pPCMenuManager && g_pPCMenuManager->HasPendingClose()) g_pPCMenuManager->Update();
    if (g_pGameMenuManager) g_pGameMenuManager->Update();
    if (APP_gpfn_EngineFrame && APP_gi_Pause == 0) APP_gpfn_EngineFrame(g_pGameMenuManager);
}

void SoundUpdate() {
    if (!SNDITF_SoundOn || SNDITF_SoundDisabled) return;
    if (CSoundEventManager *events = CSoundEventManager::GetInstance()) events->Update();
    if (CVoiceManager *voices = CVoiceManager::GetInstance()) voices->Update();
    SNDITF_UpdateGlobalLevel();
    SND_fn_vSynchroSound();
    SNDITF_ExpireEffects();
}

} // namespace

void APP_MainLoop() {
    APP_gi_LoopRunning = 1;
    APP_gi_Quit = 0;
    APP_gi_Pause = 0;
    // VANTOR_EXIT_AFTER_FRAMES=N: the loop sets its quit flag after N frames.
    long framesLeft = EnvironmentCount("VANTOR_EXIT_AFTER_FRAMES");
    // VANTOR_FRAME_TIME_US=N: every frame steps N µs of game time.
    const long fixedStep = std::max(EnvironmentCount("VANTOR_FRAME_TIME_US"), 0L);
    TIM_SetFixedElapsed(fixedStep);
    FollowFixedSteps(fixedStep > 0);
    // VANTOR_RANDOM_SEED=N: the random generator starts the loop from N, not
    // from the clock the sound library seeded it with, so a scripted run
    // draws the same numbers every time.
    if (long seed = EnvironmentCount("VANTOR_RANDOM_SEED"); seed >= 0) MATH_srand(uint32_t(seed));
    const std::vector<APP_tdst_ObjectLogEntry> logged = APP_ObjectLogKeys();
    long frame = 0;
    while (APP_gi_Quit == 0 && APP_GetErrorCode() == 0) {
        uint8_t state = WOR_guc_WorldState;
        APP_gpfn_Render = APP_RenderFrame;
        APP_gpfn_InputHook = APP_InputHook;
        if (state != kNoWorldStart) {
            if (state == kFirstWorldStart) {
                AI_ResetGlobals();
                WOR_StartFromKey(BIG_gst.st_ToSave.ul_StartKey);
            } else {
                AI_ReinitWorldInstance();
                ENG_ResetWorld(WOR_gpst_ViewWorld, state);
            }
            WOR_guc_WorldState = kNoWorldStart;
        }
        APP_OneFrame();
        if (!logged.empty()) APP_LogObjects(logged, ++frame);
        if (framesLeft > 0 && --framesLeft == 0) APP_gi_Quit = 1;
    }
    SNDITF_StopAll();
    AI_Factory_ResetKeyMap();
    APP_gi_LoopRunning = 0;
}

void APP_OneFrame() {
    if (APP_gi_Pause == 1 && APP_guc_PauseApplied == 0) PauseEntry();
    APP_PumpMessages();
    TIM_WaitForFrameStep();
    TIM_UpdateFrameTime();
    // One request, shared with the engine frame, which applies it when it is raised later in a frame.
    if (ENG_gi_ResetRequest) ENG_ResetWorlds();
    ENG_gi_ResetRequest = 0;
    if (APP_gpfn_InputHook) APP_gpfn_InputHook();

    bool moviePlaying = VIDEO_gb_Playing;
    VIDEO_MainThreadFrame();
    if (!moviePlaying || PCVideoIntro::IsThreadActive()) MenusAndEngine();
    else VIDEO_Step();

    DisplayData *display = APP_gpst_Display;
    if (APP_gpfn_Render && display && !moviePlaying) APP_gpfn_Render(APP_gpo_RenderWindow, display);
    if (g_pTimeRecorder && g_pTimeRecorder->IsRecording()) g_pTimeRecorder->RecordStep();
    if (display && !moviePlaying) {
        SoundUpdate();
        GFX_UpdateDynamicTextures(display);
        TEX_Anim_Step(TIM_gf_FrameDelta);
    }
    if (AI_gpst_MainActors[0]) WOR_PortalCrossing(AI_gpst_MainActors[0], 1);
    SND_fn_vUpdateBankLoading();
    WOR_FlushDeferredDestroys(0);
    if (LOA_gb_SpeedMode && g_pLoader && g_pLoader->IsIdle() && TIM_gull_GameTime >= g_pLoader->NextCompactionTime())
        PtrTable_CompactAll();
    if (APP_gi_Pause == 0 && APP_guc_PauseApplied == 1) PauseExit();
}

void APP_RenderFrame(plat::Window *, DisplayData *display) {
    APP_AttachDisplayWorld(display);
    Display_BeginFrame(display);
    display->pst_World = WOR_gpst_ViewWorld;
    if (WOR_tdst_World *world = display->pst_World) {
        if (world->ul_NbViews) world->pst_View[0].pst_Display = display;
        WOR_Render(world, display);
    }
    Display_EndFrame(display);
}

void APP_AttachDisplayWorld(DisplayData *display) {
    WOR_tdst_World *world = WOR_gpst_ViewWorld;
    if (!world) return;
    if (display->pst_World == world && std::strncmp(world->sz_Name, g_displayWorldName, sizeof g_displayWorldName) == 0 &&
        !APP_gb_ForceDisplayAttach)
        return;
    APP_gb_ForceDisplayAttach = false;
    std::snprintf(g_displayWorldName, sizeof g_displayWorldName, "%.*s", int(sizeof world->sz_Name), world->sz_Name);
    Display_AttachWorld(display, world);
    display->pst_World = world;
}

void APP_InputHook() { INO_UpdateButtons(); }
