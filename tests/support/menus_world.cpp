/*
 * Builds the world the in-game interface tests run in. SetUp makes the model objects on top of
 * ScriptWorld, binds the native tracks under their keys and installs a menu manager and a time
 * recorder. The helpers then drive the menus object by message, button or track, and Send and
 * Press each run one frame. They work through the objects SetUp stores, so they need it to have
 * run. TearDown puts the shared globals back before the base world goes.
 */
#include "support/menus_world.h"

#include <gtest/gtest.h>

#include "CameraLayout.h"
#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "MenusLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIgfxeffects.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJstruct.h"
#include "graphics/display.h"
#include "logic/interface/Menus.h"
#include "logic/interface/MenusSaveFlows.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "menus/ingame/CGameMenuManager.h"
#include "sdk/INOut/INOjoystick.h"

namespace {

constexpr uint32_t kHudKey = 0x0e00027f;
// Button n is bit n of the mask, so button 9 is 1 << 9 = 512.
constexpr int32_t kOverlayEffect = 87, kOpacity = 23005, kPauseButtonBit = 1u << 9;

// Menus_MessageTrack is not in this table because SetUp gives it to the menus object directly, as
// its first track.
const struct {
    uint32_t key;
    AI_tdpfn_Native native;
} kTracks[] = {
    {Menus_C_FrameTrackKey, Menus_FrameTrack},
    {Menus_C_FrameTrackNoPauseKey, Menus_FrameTrackNoPause},
    {Menus_C_SoundPageTrackKey, Menus_SoundPageTrack},
    {Menus_C_TextSequenceTrackKey, Menus_TextSequenceTrack},
    {Menus_C_PauseFadeInTrackKey, Menus_PauseFadeInTrack},
    {Menus_C_PauseFadeOutTrackKey, Menus_PauseFadeOutTrack},
    {Menus_C_StatePageFadeInTrackKey, Menus_StatePageFadeInTrack},
    {Menus_C_SaveResultTrackKey, Menus_SaveResultTrack},
    {Menus_C_SaveListTrackKey, Menus_SaveListTrack},
    {Menus_C_SaveListFillTrackKey, Menus_SaveListFillTrack},
    {Menus_C_SaveListWatchTrackKey, Menus_SaveListWatchTrack},
    {Menus_C_StartUpTrackKey, Menus_StartUpTrack},
    {Menus_C_StartUpActionsTrackKey, Menus_StartUpActionsTrack},
    {Menus_C_ShutdownTrackKey, Menus_ShutdownTrack},
};

} // namespace

void MenusWorld::SetUp() {
    ScriptWorld::SetUp();
    // The manager has to exist before NewPage below, whose page belongs to it.
    g_pGameMenuManager = CGameMenuManager::Create();
    state = ModelObject<SlotsGlobalState>(AIModel_C_Key_GlobalState);
    global = ModelObject<SlotsGlobal>(AIModel_C_Key_Global);
    camera = ModelObject<SlotsCamera>(AIModel_C_Key_Camera);
    menus = ModelObject<SlotsMenus>(AIModel_C_Key_Interface, {Menus_MessageTrack});
    menus->ul_ControlFlags |= OBJ_C_ControlFlag_KeepInLists;
    hud = NativeObject({});
    if (!AIModel_BindKey(kHudKey, AIModel_Ref(hud))) ADD_FAILURE() << "the key table is full";
    for (const auto &track : kTracks) BindFunction(track.key, track.native);
    g_pTimeRecorder = &recorder;
    SlotsMenus::mi_PausePage(M()) = NewPage();
    SlotsMenus::mi_OverlayEffect(M()) = kOverlayEffect;
    // Comes last, so the test starts from reset stubs whatever the steps above called.
    AIModel_ResetStubs();
}

// Pauses are counted, so a test that left two open needs two resumes before time runs again.
void MenusWorld::TearDown() {
    while (AI_gi_TimePauseCount > 0) AI_EvalFunc_TIMEResume_C();
    AI_EvalFunc_TIMEFactorSet_C(1.0f);
    INO_ButtonMask = {0, 0};
    if (m_display) {
        // The global lets go of the display before it is destroyed, so it is not left pointing at
        // freed memory.
        GFX_gpst_CurrentDisplay = nullptr;
        Display_Destroy(m_display);
    }
    // The recorder is a member of this fixture and dies with it, so the global must not keep its
    // address.
    g_pTimeRecorder = nullptr;
    OVL_Destroy();
    ScriptWorld::TearDown();
}

AI_tdst_Instance *MenusWorld::M() const { return AI_InstanceOf(menus); }
AI_tdst_Instance *MenusWorld::G() const { return AI_InstanceOf(state); }
AIModel_tdst_Stub &MenusWorld::Stub(const char *name) { return *AIModel_FindStub(name); }
CGameMenuManager &MenusWorld::Manager() { return *g_pGameMenuManager; }

AI_tdst_Function *MenusWorld::Bound(uint32_t key) {
    return Mem_WordTo<AI_tdst_Function>(AIModel_ResolveKey('\'', key));
}

AI_tdst_Function *MenusWorld::Track(int track) const { return M()->apst_TrackFunction[track]; }

// Function and position are set together: a native function has no script node to start from, so
// the track gets the native position instead.
void MenusWorld::OnFrameTrack() {
    M()->apst_TrackFunction[2] = Bound(Menus_C_FrameTrackKey);
    M()->apst_TrackNode[2] = AI_NativePosition();
}

void MenusWorld::Send(int32_t kind, int32_t parameter) {
    Inject(menus, Menus_C_CommandMessage, kind, parameter);
    Frame();
}

// The bit is set in the first word and clear in the second, which makes it a new press. Both words
// are cleared after the frame, so the next one sees no button.
void MenusWorld::Press() {
    INO_ButtonMask = {kPauseButtonBit, 0};
    Frame();
    INO_ButtonMask = {0, 0};
}

int MenusWorld::NewPage() const { return OVL_CreatePage(int32_t(AIModel_Ref(menus))); }

bool MenusWorld::MakeOverlay() {
    // A created effect answers with the key asked for, so any answer but 87 counts as a refusal.
    if (AI_EvalFunc_GFXEffectCreate_C(menus, 23, kOverlayEffect) != kOverlayEffect) return false;
    // Transparent, as the menus' start makes it (a new panel is opaque).
    AI_EvalFunc_GFXEffectFloatSet_C(menus, kOverlayEffect, kOpacity, 0.0f);
    return true;
}

// The key is read from the menus object, not from kOverlayEffect, so this follows a model that
// changed it.
float MenusWorld::Opacity() const {
    return AI_EvalFunc_GFXEffectFloatGet_C(menus, SlotsMenus::mi_OverlayEffect(M()), kOpacity);
}

// The first call creates the display; later calls reuse it and change the strength. The fixture
// owns it until TearDown.
void MenusWorld::CinematicDisplay(float strength) {
    if (!m_display) m_display = Display_Create();
    GFX_gpst_CurrentDisplay = m_display;
    m_display->f_EffectStrength = strength;
}
