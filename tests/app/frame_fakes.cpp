/*
 * Supplies the globals and functions the main loop links against, so that a frame can run with no
 * window, device, sound or world. ResetFakes copies a FakeWorld into g_world and derives the
 * loop's globals from it; during the frame the query fakes answer from that copy, while most
 * others only leave their name in g_trace. All of this is global and carries over from one test to
 * the next, so ResetFakes has to run before the loop does. The tick source setters keep what they
 * are given in g_tickSources for the test to inspect.
 */
#include "frame_fakes.h"

#include "ai/ai.h"
#include "app/app_state.h"
#include "app/object_log.h"
#include "app/frame_clock.h"
#include "sdk/INOut/INOjoystick.h"
#include "sdk/MATHs/MATHrand.h"
#include "app/main_loop.h"
#include "app/video.h"
#include "app/window.h"
#include "app/world_reset.h"
#include "engine/WORld/WORframe.h"
#include "engine/DynamicLoading/cLoader.h"
#include "engine/time_recorder.h"
#include "engine/world.h"
#include "graphics/display.h"
#include "graphics/effects/effect_element.h"
#include "graphics/textures/texture_anim.h"
#include "graphics/textures/texture_procedural.h"
#include "menus/ingame/OVL_Links.h"
#include "menus/menus.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/containers/ptrtable.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"

std::vector<std::string> g_trace;
// ResetFakes leaves this alone; a test that checks the sources has to clear it itself.
FakeTickSources g_tickSources;

namespace {
// A copy: changing the test's own FakeWorld has no effect until it is passed to ResetFakes again.
FakeWorld g_world;
DisplayData g_display{};
// Raised by the fake pause and lowered by the fake resume, which return the new level;
// AI_gi_TimePauseCount is not moved by them.
int g_pauseLevels = 0;
CTimeRecorder g_recorder;
PCMenuManager g_pcMenus;
// Stands for the in-game menu manager: the main loop only calls its Update, which the fakes answer.
alignas(CGameMenuManager) unsigned char g_gameMenusStorage[sizeof(CGameMenuManager)];
CSoundEventManager g_soundEvents;
CVoiceManager g_voices;
// Only its address is used, as a main actor that is not null. There is no object behind it, so no
// fake may read through the pointer.
int g_actorStorage;
// Stands for the loader: the main loop only asks it the two questions the fakes answer.
alignas(cLoader) unsigned char g_loaderStorage[sizeof(cLoader)];
void Trace(const char *name) { g_trace.push_back(name); }
} // namespace

void ResetFakes(const FakeWorld &world) {
    g_world = world;
    g_trace.clear();
    g_pauseLevels = 0;
    APP_gpst_Display = world.displayExists ? &g_display : nullptr;
    SNDITF_SoundOn = world.soundOn;
    SNDITF_SoundDisabled = 0;
    g_pTimeRecorder = &g_recorder;
    AI_gpst_MainActors[0] = world.mainActor ? reinterpret_cast<OBJ_tdst_GameObject *>(&g_actorStorage) : nullptr;
    g_pPCMenuManager = &g_pcMenus;
    // No constructor ever runs on this storage. That holds only as long as the fake Update touches
    // no member; the loader's storage below follows the same rule.
    g_pGameMenuManager = world.gameMenus ? reinterpret_cast<CGameMenuManager *>(g_gameMenusStorage) : nullptr;
    VIDEO_gb_Playing = world.moviePlaying;
    // The pause flags are cleared together: a leftover APP_guc_PauseApplied would make the next
    // test's first frame look like one that leaves a pause.
    APP_gi_Pause = 0;
    APP_guc_PauseApplied = 0;
    APP_gi_RecorderStoppedByPause = 0;
    ENG_gi_ResetRequest = 0;
    APP_gi_Quit = 0;
    // Rendering and input go through the main loop's own functions, so the calls inside them reach
    // the trace; the engine frame is replaced whole by a single entry.
    APP_gpfn_Render = APP_RenderFrame;
    APP_gpfn_InputHook = APP_InputHook;
    APP_gpfn_EngineFrame = [](CGameMenuManager *) { Trace("ENG_OneFrame"); };
    // With 255 the loop has no world to start or reset before its first frame. The tests set 254
    // to have one started and 20 to have the view world reset.
    WOR_guc_WorldState = 255;
    WOR_gpst_ViewWorld = nullptr;
    LOA_gb_SpeedMode = world.speedMode;
    g_pLoader = world.loader ? reinterpret_cast<cLoader *>(g_loaderStorage) : nullptr;
    // Zero is well before the fake loader's 60 s, so compaction stays off unless a test moves the
    // time.
    TIM_gull_GameTime = 0;
}

// Script engine
int AI_gi_TimePauseCount = 0;
OBJ_tdst_GameObject *AI_gpst_MainActors[2] = {nullptr, nullptr};
int AI_EvalFunc_TIMEPause_C() { Trace("AI_EvalFunc_TIMEPause_C"); return ++g_pauseLevels; }
int AI_EvalFunc_TIMEResume_C() { Trace("AI_EvalFunc_TIMEResume_C"); return --g_pauseLevels; }
void AI_EvalFunc_WORObjectsDisable_C(int, int) { Trace("AI_EvalFunc_WORObjectsDisable_C"); }
void AI_EvalFunc_WORObjectsEnable_C(int, int) { Trace("AI_EvalFunc_WORObjectsEnable_C"); }
void AI_ResetGlobals() { Trace("AI_ResetGlobals"); }
void AI_ReinitWorldInstance() { Trace("AI_ReinitWorldInstance"); }
void AI_Factory_ResetKeyMap() { Trace("AI_Factory_ResetKeyMap"); }

// Application
int32_t APP_GetErrorCode() { return 0; }
float TIM_gf_FrameDelta = 0.0f;
void TIM_WaitForFrameStep() { Trace("TIM_WaitForFrameStep"); }
void TIM_UpdateFrameTime() { Trace("TIM_UpdateFrameTime"); }
// Leaves no entry, so a fixed frame step does not change the expected lists.
void TIM_SetFixedElapsed(int64_t) {}
// Reads the value at each call, so a test can set fixedSeconds after the loop has returned and
// then query the sources the loop installed.
bool TIM_GetFixedSeconds(double *seconds) {
    *seconds = g_tickSources.fixedSeconds;
    return true;
}
void OVL_SetTickSource(OVL_TickSource source, uint64_t perSecond, uint64_t perMillisecond) {
    g_tickSources.menus = source;
    g_tickSources.menusPerSecond = perSecond;
    g_tickSources.menusPerMillisecond = perMillisecond;
}
void EffectAnimator_SetTickSource(uint64_t (*source)(), uint64_t perSecond) {
    g_tickSources.effects = source;
    g_tickSources.effectsPerSecond = perSecond;
}
// The seed is part of the entry, as in "MATH_srand 7", so a test can tell which value arrived and
// not only that a call was made.
void MATH_srand(uint32_t seed) { g_trace.push_back("MATH_srand " + std::to_string(seed)); }
void INO_UpdateButtons() { Trace("INO_UpdateButtons"); }
std::atomic<bool> VIDEO_gb_Playing{false};
void VIDEO_Step() { Trace("VIDEO_Step"); }
void VIDEO_MainThreadFrame() {}
bool PCVideoIntro::IsThreadActive() { return g_world.movieThreadActive; }
DisplayData *APP_gpst_Display = nullptr;
plat::Window *APP_gpo_RenderWindow = nullptr;
void APP_PumpMessages() {
    Trace("APP_PumpMessages");
    // The flag changes in the middle of the frame, after the point where a pause is entered. With
    // -1 it keeps the value the test gave it.
    if (g_world.pumpSetsPause >= 0) APP_gi_Pause = g_world.pumpSetsPause;
}
void ENG_ResetWorlds() { Trace("ENG_ResetWorlds"); }
void ENG_ResetWorld(WOR_tdst_World *, int) { Trace("ENG_ResetWorld"); }

// Engine
cLoader *g_pLoader = nullptr;
bool cLoader::IsIdle() const { return true; }
// In microseconds of game time, so 60 s. As the loader is always idle here, only speed mode, the
// loader's presence and this time decide about compaction.
uint64_t cLoader::NextCompactionTime() const { return 60000000u; }
uint64_t TIM_gull_GameTime = 0;
bool LOA_gb_SpeedMode = false;
BIG_tdst_BigFile BIG_gst;
void PtrTable_CompactAll() { Trace("PtrTable_CompactAll"); }
CTimeRecorder *g_pTimeRecorder = nullptr;
// g_recorder and g_pcMenus are real objects, unlike the raw storage above, so their constructors
// and destructors must exist for the test to link.
CTimeRecorder::CTimeRecorder() {}
CTimeRecorder::~CTimeRecorder() {}
bool CTimeRecorder::IsRecording() const { return g_world.recording; }
bool CTimeRecorder::IsPaused() const { return false; }
void CTimeRecorder::Pause() { Trace("CTimeRecorder::Pause"); }
void CTimeRecorder::Resume() { Trace("CTimeRecorder::Resume"); }
void CTimeRecorder::RecordStep() { Trace("CTimeRecorder::RecordStep"); }
uint8_t WOR_guc_WorldState = 255;
int ENG_gi_ResetRequest = 0;
WOR_tdst_World *WOR_gpst_ViewWorld = nullptr;
void WOR_StartFromKey(uint32_t) { Trace("WOR_StartFromKey"); }
void WOR_Render(WOR_tdst_World *, DisplayData *) { Trace("WOR_Render"); }
void WOR_PortalCrossing(OBJ_tdst_GameObject *, int) { Trace("WOR_PortalCrossing"); }
void WOR_FlushDeferredDestroys(int) { Trace("WOR_FlushDeferredDestroys"); }

// Graphics kit
int Display_AttachWorld(DisplayData *, WOR_tdst_World *) {
    Trace("Display_AttachWorld");
    return 1;
}
void Display_BeginFrame(DisplayData *) { Trace("Display_BeginFrame"); }
void Display_EndFrame(DisplayData *) { Trace("Display_EndFrame"); }
void GFX_UpdateDynamicTextures(DisplayData *) { Trace("GFX_UpdateDynamicTextures"); }
void TEX_Anim_Step(float) { Trace("TEX_Anim_Step"); }

// Menus
PCMenuManager *g_pPCMenuManager = nullptr;
CGameMenuManager *g_pGameMenuManager = nullptr;
void MNU_PageStack_Update(float) { Trace("MNU_PageStack_Update"); }
PCMenuManager::~PCMenuManager() = default;
bool PCMenuManager::HasPendingClose() const { return g_world.pendingClose; }
void PCMenuManager::Update() { Trace("PCMenuManager::Update"); }
bool CGameMenuManager::Update() {
    Trace("CGameMenuManager::Update");
    return false;
}

// Sound
int SNDITF_SoundOn = 0;
int SNDITF_SoundDisabled = 0;
void SNDITF_PauseAll() { Trace("SNDITF_PauseAll"); }
void SNDITF_ResumeAll() { Trace("SNDITF_ResumeAll"); }
void SNDITF_StopAll() { Trace("SNDITF_StopAll"); }
void SNDITF_UpdateGlobalLevel() { Trace("SNDITF_UpdateGlobalLevel"); }
void SNDITF_ExpireEffects() { Trace("SNDITF_ExpireEffects"); }
void SND_fn_vSynchroSound() { Trace("SND_fn_vSynchroSound"); }
void SND_fn_vUpdateBankLoading() { Trace("SND_fn_vUpdateBankLoading"); }
CSoundEventManager *CSoundEventManager::GetInstance() { return &g_soundEvents; }
void CSoundEventManager::Update() { Trace("CSoundEventManager::Update"); }
CVoiceManager *CVoiceManager::GetInstance() { return &g_voices; }
void CVoiceManager::Update() { Trace("CVoiceManager::Update"); }

// The object-position hook stays off.
std::vector<APP_tdst_ObjectLogEntry> APP_ObjectLogKeys() { return {}; }
void APP_LogObjects(const std::vector<APP_tdst_ObjectLogEntry> &, long) {}
