/*
 * Brings the engine's modules up and down and joins them to the application through tables of
 * function and variable pointers. ENG_InitModules fills the links of file reading, sound and
 * graphics around the module starts; ENG_InitApplication then connects the game clock, display,
 * saves and menus and starts sound and input. The links let engine code reach application state
 * without calling the shell by name. The close functions release the objects made here and clear
 * their global pointers, so the order of steps matters on both sides.
 */
#include "app/engine_start.h"

#include "ai/ai_module.h"
#include "app/frame_clock.h"
#include "app/input/key_prompt.h"
#include "app/video.h"
#include "sdk/INOut/INOjoystick.h"
#include "app/main_loop.h"
#include "app/saves.h"
#include "app/script_frontend.h"
#include "app/window.h"
#include "app/world_reset.h"
#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/collision/collision.h"
#include "engine/WORld/WORshapelist.h"
#include "engine/modifiers/modifiers.h"
#include "engine/WORld/WORnetwork.h"
#include "app/local_settings.h"
#include "engine/Text/TEXTload.h"
#include "engine/time_recorder.h"
#include "engine/OBJects/OBJsound.h"
#include "engine/sound/SNDITFstart.h"
#include "engine/world.h"
#include "graphics/display.h"
#include "graphics/display_links.h"
#include "logic/logic.h"
#include "menus/binding/MNU_SystemQuarn.h"
#include "menus/menus.h"
#include "app/menu_links.h"
#include "app/overlay_links.h"
#include "sdk/BIGfiles/BIGindex.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/MATHs/MATHtables.h"
#include "sdk/containers/ptrtable.h"
#include "sdk/stubs.h"
#include "sound/sound_interface.h"

#include <cstring>
#include <new>

char ENG_gsz_CurrentPath[260];
void *ENG_gah_WindowHandles[2];
uint32_t ENG_gul_DisplayOption = 0;

namespace {
bool QuitRequested() { return APP_gi_Quit != 0; }
int64_t SoundGameTime() { return int64_t(TIM_gull_GameTime); }
float SoundFrameDelta() { return TIM_gf_FrameDelta; }
void SoundStreamOpened() { SNDITF_EditorIdsInUse = 1; }
// The link is installed before the recorder is created and outlives it, so a missing recorder must
// count as not playing back.
bool SoundPlayingBack() { return g_pTimeRecorder && g_pTimeRecorder->IsPlayingBack(); }
} // namespace

void ENG_InitModules() {
    std::memset(ENG_gsz_CurrentPath, 0, sizeof ENG_gsz_CurrentPath);
    ENG_gah_WindowHandles[0] = ENG_gah_WindowHandles[1] = nullptr;
    WOR_gpst_ViewWorld = nullptr;
    ENG_gul_DisplayOption = 0;
    GFX_gpst_CurrentDisplay = nullptr;

    // These links are set before the first module starts, so a callback made during a start finds
    // them.
    BIG_gst_Links.pfnb_QuitRequested = QuitRequested;
    BIG_gst_Links.pfnv_StreamOpened = SoundStreamOpened;
    // The list is positional, so its order must match the fields of the link structure.
    SNDITF_gst_Links = {SoundGameTime, SoundFrameDelta, OBJ_SoundRecordValue, SoundPlayingBack};
    LOA_Init();
    Stub_Nop();
    AI_InitModule();
    LOGIC_RegisterModels();
    NET_InitModule();
    MATH_InitModule();
    PtrTable_InitRegistry();
    // What the kit asks of the shell: open menu pages, a playing movie, key names, the running loop.
    GFX_gst_AppLinks.pfnul_MenuPageCount = MNU_PageStack_GetPageCount;
    GFX_gst_AppLinks.pfnb_MoviePlaying = [] { return VIDEO_gb_Playing.load(); };
    GFX_gst_AppLinks.pfnpsz_KeyPromptText = KEY_GetPromptText;
    // Graphics gets the address, not the value, and so sees the loop flag change later.
    GFX_gst_AppLinks.pi_LoopRunning = &APP_gi_LoopRunning;
    GFX_Init();
    MDF_InitTypes();
    COL_gf_ResponseRate2 = -3.0f;
    COL_gf_ResponseRate1 = -10.0f;
    COL_gf_ResponseRateOther = -1.0f;
    // Without local settings the text module gets null in place of a language name.
    TEXT_InitLanguage(g_pLocalSettings ? g_pLocalSettings->GetText("General", "Language") : nullptr);
    COL_gf_GlobalFloat = 0.5f;
    WOR_InitModule();
    // The recorder is built by placement new in memory from the default allocator, so plain delete
    // must not be used on it; ENG_CloseModules runs the destructor and Mem_Free separately.
    void *recorder = Allocator::Allocate(Mem_GetDefaultAllocator(), sizeof(CTimeRecorder));
    g_pTimeRecorder = new (recorder) CTimeRecorder();
    MDF_Type27List_Create();
    APP_InstallOverlayLinks();
    g_pGameMenuManager = CGameMenuManager::Create();
    BIG_InitDiskCache();
    LOA_InitStreamIndex(0);
}

void ENG_CloseModules() {
    // The menu texts' object goes while the engine that removes objects is whole.
    APP_ReleaseOverlayText();
    WOR_CloseModule();
    TEXT_Close();
    MDF_Type27List_Free();
    MDF_CloseTypes();
    if (g_pGameMenuManager) OVL_Destroy();
    LOG_Close();
    LOA_Close();
    Stub_Nop();
    BIG_FreeTempBuffers();
    AI_CloseModule();
    PtrTable_CloseRegistry();
    GFX_Close();
    NET_CloseModule();
    SNDITF_Close();
    // Sound is closed before this point, so its playback query can still reach the recorder while
    // it shuts down. The local copy keeps the pointer until the global is cleared.
    if (CTimeRecorder *recorder = g_pTimeRecorder) {
        recorder->Close();
        recorder->~CTimeRecorder();
        Mem_Free(recorder);
        g_pTimeRecorder = nullptr;
    }
}

void ENG_InitMenuLibrary() {
    APP_InstallMenuLinks();
    // A failed allocation leaves the pointer null instead of throwing; the delete in
    // ENG_CloseApplication accepts that.
    g_pMenuSystem = new (std::nothrow) MNU_CSystemQuarn();
}

// The engine receives addresses of the clock's own variables, so both sides share one live state.
// It can write through them as well as read, and the variables must keep static lifetime.
void ENG_LinkGameClock(int32_t *loopRunning) {
    ENG_tdst_AppLinks &links = ENG_gst_AppLinks;
    links.pi_LoopRunning = loopRunning;
    links.pf_GameTime = &TIM_gf_GameTime;
    links.pull_GameTime = &TIM_gull_GameTime;
    links.pull_PlayTimeStart = &TIM_gull_PlayTimeStart;
    links.pull_PlayTimeStop = &TIM_gull_PlayTimeStop;
    links.pfnv_ResetPlayTime = TIM_ResetPlayTime;
    links.pi_RepeatDelta = &TIM_gi_RepeatDelta;
    links.pll_FrameDelta = &TIM_gll_FrameDelta;
    links.pfnv_SetGameTime = TIM_SetGameTime;
}

void APP_LinkDisplayWorld() {
    ENG_gst_AppLinks.pb_ForceDisplayAttach = &APP_gb_ForceDisplayAttach;
    ENG_gst_AppLinks.pfnv_AttachDisplayWorld = [] {
        // The display is looked up when the link is called, not when it is set, so it may be
        // created later; until then the call does nothing.
        if (APP_gpst_Display) APP_AttachDisplayWorld(APP_gpst_Display);
    };
}

void ENG_InitApplication() {
    APP_gpfn_EngineFrame = ENG_OneFrame;
    ENG_tdst_AppLinks &links = ENG_gst_AppLinks;
    links.pfnv_ResetWorld = ENG_ResetWorld;
    ENG_LinkGameClock(&APP_gi_LoopRunning);
    APP_LinkDisplayWorld();
    links.pfnv_UpdateButtons = INO_UpdateButtons;
    PCHD_LinkScriptSaves();
    APP_LinkScriptFrontEnd();
    ENG_gi_FullResortRequest = 1;
    // The window handle must be in place before SNDITF_Init runs.
    SNDITF_gh_Window = APP_gpo_MainWindow;
    SNDITF_Init();
    ENG_InitMenuLibrary();
    g_pPCMenuManager = new PCMenuManager();
    // The global is assigned before Init, so code reached from Init can already find the manager.
    g_pPCMenuManager->Init();
    TIM_InitFrameClock();
    // TIM_Reset repeats the clock start and also clears the rounding carry, which
    // TIM_InitFrameClock leaves alone.
    TIM_Reset();
    INO_Init(APP_gpo_MainWindow);
    WOR_guc_WorldState = 254;
}

void ENG_CloseApplication() {
    // The manager goes before the menu system, the reverse of their creation.
    delete g_pPCMenuManager;
    g_pPCMenuManager = nullptr;
    delete g_pMenuSystem;
    g_pMenuSystem = nullptr;
    INO_Close();
}
