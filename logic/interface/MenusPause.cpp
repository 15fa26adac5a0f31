/*
 * Runs the pause of the game and the pages shown over it. Opening freezes the game, sets
 * mi_PauseMenuOpen and starts a fade track. The per-frame tracks move the overlay's opacity
 * towards the value that flag asks for, and the fade track opens its page once the opacity reaches
 * 1. Closing clears the flag, and the game resumes when the opacity is back at 0. Voices and the
 * music sample are kept as handles in slots of the menus instance, with -1 for none. The local
 * helpers use Self(), so they rely on the scope or track their caller runs in.
 */
#include <cstdint>

#include "GlobalStateLayout.h"
#include "MenusLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIoverlay.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "ai/builtins/AIworld_builtins.h"
#include "logic/combat/CombatMgr.h"
#include "logic/companion/Talise.h"
#include "logic/hero/VantorHealth.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/interface/Interface.h"
#include "logic/interface/Menus.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_interface.h"

namespace {

using S = SlotsMenus;
using GS = SlotsGlobalState;

enum {
    kHud,
    kHero,
    kCombat,
    kFadeIn,
    kFadeOut,
    kStatePageFadeIn,
    kMusicSample,
    kCloseSound,
    kKeys
};
// The entries must stay in the order of the enum above, since its names are the row numbers. Rows
// with '(' are read through Object, those with '\'' through Function and those with '/' through
// Value.
RefCache<kKeys> g_refs({{{'(', 0x0e00027f},
                         {'(', AIModel_C_Key_Hero},
                         {'(', AIModel_C_Key_CombatManager},
                         {'\'', Menus_C_PauseFadeInTrackKey},
                         {'\'', Menus_C_PauseFadeOutTrackKey},
                         {'\'', Menus_C_StatePageFadeInTrackKey},
                         {'/', 0xf0070072},
                         {'/', 0xf0070073}}});

// The two fade-ins and the fade-out all go on kWorkTrack, so closing during a fade-in replaces
// that fade instead of running beside it.
constexpr int32_t kMusicGroup = 0, kVoiceGroup = 1, kEffectsGroup = 2, kWorkTrack = 3;
constexpr int32_t kCoolDownFrames = 15, kPauseButton = 9, kCompanionGlobal = 1;
constexpr float kPauseTimer = 7.0f, kLoweredLevel = 0.5f, kOverlayStep = 0.166667f;
constexpr int32_t kOpacity = 23005;
constexpr float kInputSettingDelay = 0.2f, kInputWaitDelay = 2.5f;

void Resume() { AI_EvalFunc_TIMEResume_C(); }

// The overlay's opacity: float parameter 23005 of the effect in mi_OverlayEffect.
float Opacity(OBJ_tdst_GameObject *menus) {
    return AI_EvalFunc_GFXEffectFloatGet_C(menus, S::mi_OverlayEffect(Self()), kOpacity);
}

void PlayOnMenus(OBJ_tdst_GameObject *menus, int32_t group, int row) {
    AI_EvalFunc_SNDCall_C(menus, group, g_refs.Value(row));
}

// The voice (a 0xf00b00xx event of group 1) remembered as the state voice.
void PlayStateVoiceEvent(OBJ_tdst_GameObject *menus, uint32_t event) {
    const uint32_t word = AIModel_ResolveKey('/', event);
    // The handle is kept so that closing the menu can lower this voice later.
    S::mi_StateVoice(Self()) = AI_EvalFunc_SNDPlayRemember_C(menus, kVoiceGroup, word);
}

int32_t PlayingVoice(OBJ_tdst_GameObject *menus) {
    int32_t voice = -1;
    Interface_fn_GetPlayingVoice(menus, &voice);
    return voice;
}

// The state voice's event, or 0 for none (Interface_fn_PlayStateVoice's rules).
uint32_t ChooseStateVoice(AI_tdst_Instance *state, int32_t w, uint32_t map, float x, int32_t k, int32_t c) {
    // These are references into the global state, so each increment below outlasts the call and
    // changes which line comes next.
    int32_t &countA = GS::mi_StateVoiceCountA(state), &countB = GS::mi_StateVoiceCountB(state);
    int32_t &countC = GS::mi_StateVoiceCountC(state);
    // Both counters can start below zero. With countA = -2, countB = -2 and w = 1, two calls
    // return 0xf00b0015 and bring countA to 0; the sum is then -2, this test fails, and the next
    // call reaches the countA == 0 case below.
    if (countA + countB < -2 && (w == 1 || w == 2)) {
        ++(w == 1 ? countA : countB);
        return 0xf00b0015;
    }
    if (w == 1 && countA == 0 && map != 0x2200b5af) {
        ++countA;
        return 0xf00b001f;
    }
    if (w == 2 && countB == 0 && map == 0x2200b675) {
        ++countB;
        return 0xf00b0020;
    }
    if (w == 3 && countC < 0 && map == 0x4d0006e2) {
        // From -2 the counter gives 0xf00b000f, then 0xf00b000d at -1, and then stands at 0, which
        // ends this case. Below -2 the event is 0, so nothing plays and the counter stays put.
        const uint32_t event = countC == -2 ? 0xf00b000f : countC == -1 ? 0xf00b000d : 0;
        if (event) ++countC;
        return event;
    }
    if (w >= 4 && w <= 7) {
        if (GS::mi_StateVoiceFlag(state) != 0 || w == 7 || map == 0x4d000a1e) return x < 0.2f ? 0xf00b001b : 0xf00b0017;
        return 0xf00b0021;
    }
    // The same x serves this test and the one at 0.2. When c is set, each x below 0.5 returns
    // here, so the choice by k is reached only with c == 0.
    if (c != 0 && x < 0.5f) return 0xf00b0018;
    // On maps other than 0x4d0006e2 a negative countC climbs here too, so visits there use up the
    // two special lines.
    if (w == 3) ++countC;
    if (!(x < 0.2f)) return 0xf00b0017;
    switch (k) {
    case 0: return 0xf00b001d;
    case 1: return 0xf00b0019;
    case 2: return 0xf00b001e;
    default: return 0xf00b001a;
    }
}

// Closing and leaving share the first step: the top page closed, the cool-down.
void CloseTopPage() {
    AI_EvalFunc_OVLPageCommand_C(-1, 1);
    S::mi_PauseCoolDown(Self()) = kCoolDownFrames;
}

// PauseButton tests both times with > 0, so -1 switches them off.
void ClearPauseTimes() {
    S::mf_PauseOpenTime(Self()) = -1.0f;
    S::mf_PauseTimer(Self()) = -1.0f;
}

// The pause button's frame work and the leaving of the pause pages through the front end.
void PauseButton(OBJ_tdst_GameObject *menus) {
    AI_tdst_Instance *self = Self();
    // Stage 1 is a save in progress and a non-zero box state is a save box or one of its fades;
    // the button is ignored during both.
    const bool free = S::mi_SaveStage(self) != 1 && S::mi_BoxState(self) == 0;
    // The count drops by one per frame and the button is not read meanwhile. Set to 15, it skips
    // 15 frames and lets the button through on the sixteenth, so one press does not both open and
    // close the menu.
    if (S::mi_PauseCoolDown(self) > 0) {
        --S::mi_PauseCoolDown(self);
    } else if (!S::mi_PauseDisabled(self) && free && AI_EvalFunc_INOButtonPressed_C(0, kPauseButton)) {
        if (S::mi_PauseMenuOpen(self)) {
            if (S::mf_PauseOpenTime(self) > 0.0f) S::mf_PauseOpenTime(self) = -1.0f;
            Interface_fn_ClosePauseMenu(menus);
        } else if (AI_EvalFunc_CAMCurrentParamGet_C() <= 0.0f) {
            Interface_fn_OpenPauseMenu(menus);
        }
    }
    // Catches a page that was left by its own commands: the flag still says open, yet nothing is
    // shown. The track test is needed because the flag is set before the fade-in has opened its
    // page; without it the menu would close again at once.
    if (!AI_EvalFunc_OVLMessageShown_C() && S::mi_PauseMenuOpen(self) && !AI_EvalFunc_AITrackGet_C(kWorkTrack) &&
        S::mi_BoxState(self) == 0 && S::mi_SaveStage(self) != 1) {
        if (S::mf_PauseOpenTime(self) > 0.0f) S::mf_PauseOpenTime(self) = -1.0f;
        Interface_fn_ClosePauseMenu(menus);
    }
    // Once the time has passed, the timer goes to -1 and this test fails from then on. Opened at
    // 100 with a timer of 7, it runs out at about 107.
    if (S::mf_PauseOpenTime(self) > 0.0f && S::mf_PauseTimer(self) > 0.0f &&
        AI_EvalFunc_TIMEElapsed_C(S::mf_PauseOpenTime(self), S::mf_PauseTimer(self)))
        S::mf_PauseTimer(self) = -1.0f;
}

// The work both per-frame tracks share.
void FrameUpkeep(OBJ_tdst_GameObject *menus) {
    Menus_fn_UpdateInputSetting(menus);
    Menus_fn_UpdatePauseOverlay(menus, 0);
}

} // namespace

// Freezes time, world objects, the interface and the voice and effects groups, but leaves music to
// the caller. Each call needs a ResumeGame before the next one, because a second call would store
// the forced factor 1 over the game's own.
void Interface_fn_PauseGame(OBJ_tdst_GameObject *menus) {
    S::Procedure scope(menus);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    // The factor must be read before it is set to 1, as ResumeGame puts this value back.
    S::mf_PausedTimeFactor(self) = AI_EvalFunc_TIMEFactorGet_C();
    AI_EvalFunc_TIMEFactorSet_C(1.0f);
    AI_EvalFunc_TIMEPause_C();
    AI_EvalFunc_WORObjectsDisable_C(0, -1);
    GameInterfaceManager_fn_Deactivate(g_refs.Object(kHud));
    // A playback does not count as recording, so ResumeGame restarts the recorder only after a
    // real recording was interrupted.
    const bool recording = AI_EvalFunc_RECIsRecording_C() && !AI_EvalFunc_RECIsPlayingBack_C();
    S::mi_RecorderWasRecording(self) = recording ? 1 : 0;
    if (recording) AI_EvalFunc_RECCheckEntries_C();
    SNDITF_PauseGroup(kVoiceGroup);
    SNDITF_PauseGroup(kEffectsGroup);
}

// Undoes PauseGame. The fade-out track calls it once the overlay is gone, so the game does not
// move behind a visible menu.
void Interface_fn_ResumeGame(OBJ_tdst_GameObject *menus) {
    S::Procedure scope(menus);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    SNDITF_ResumeGroup(kVoiceGroup);
    SNDITF_ResumeGroup(kEffectsGroup);
    AI_EvalFunc_INOFlush_C(-1);
    if (S::mi_RecorderWasRecording(self)) AI_EvalFunc_RECRestart_C();
    GameInterfaceManager_fn_Activate(g_refs.Object(kHud));
    AI_EvalFunc_WORObjectsEnable_C(0, -1);
    Resume();
    AI_EvalFunc_TIMEFactorSet_C(S::mf_PausedTimeFactor(self));
    // Back to the neutral value, so that a resume without a pause before it sets a factor of 1.
    S::mf_PausedTimeFactor(self) = 1.0f;
}

// Opens no page itself: the flag makes the overlay rise, and Menus_PauseFadeInTrack opens the page
// at full opacity. Music is paused here because PauseGame does not touch it.
void Interface_fn_OpenPauseMenu(OBJ_tdst_GameObject *menus) {
    S::Procedure scope(menus);
    g_refs.Refresh();
    Interface_fn_PauseGame(menus);
    AI_tdst_Instance *self = Self();
    S::mi_PauseCoolDown(self) = kCoolDownFrames;
    S::mi_PauseMenuOpen(self) = 1;
    S::mf_PauseOpenTime(self) = AI_EvalFunc_TIMEGet_C();
    S::mf_PauseTimer(self) = kPauseTimer;
    SNDITF_PauseGroup(kMusicGroup);
    AI_EvalFunc_AITrackChange_C(kWorkTrack, g_refs.Function(kFadeIn));
}

// Takes the same path as the button but skips PauseButton's tests for a running save, a box or the
// cool-down.
void Interface_fn_DebugPause(OBJ_tdst_GameObject *interface) { Interface_fn_OpenPauseMenu(interface); }

// Starts the closing only; time and sound groups stay paused until Menus_PauseFadeOutTrack sees
// opacity 0. With the menu not open, just the page command, the cool-down, the cleared times and
// the fade-out remain.
void Interface_fn_ClosePauseMenu(OBJ_tdst_GameObject *menus) {
    S::Procedure scope(menus);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    CloseTopPage();
    if (S::mi_PauseMenuOpen(self)) {
        Interface_fn_StopMusicSample(menus);
        // This sets the sample handle to -1, so the PlayingVoice call below can report only the
        // state voice, the one whose level is then lowered.
        Interface_fn_LowerSampleVoice(menus);
        if (PlayingVoice(menus) != -1 && !AI_EvalFunc_SNDVoiceIdle_C() && S::mi_StateVoice(self) != -1)
            SNDITF_SetEventLevel(S::mi_StateVoice(self), kLoweredLevel);
        PlayOnMenus(menus, kMusicGroup, kCloseSound);
        S::mi_PauseMenuOpen(self) = 0;
    }
    ClearPauseTimes();
    AI_EvalFunc_AITrackChange_C(kWorkTrack, g_refs.Function(kFadeOut));
}

// Ends the pause at once, without a fade-out track or ResumeGame; time goes on within this call.
// The quit flow uses it right before changing the map.
void Interface_fn_AbortPause(OBJ_tdst_GameObject *menus) {
    S::Procedure scope(menus);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    CloseTopPage();
    if (S::mi_PauseMenuOpen(self)) {
        AI_EvalFunc_INOFlush_C(-1);
        PlayOnMenus(menus, kMusicGroup, kCloseSound);
        // The sample voice is not dropped first here, so the voice found playing may be the
        // sample; the state handle is therefore tested on its own.
        if (PlayingVoice(menus) != -1 && S::mi_StateVoice(self) != -1)
            SNDITF_SetEventLevel(S::mi_StateVoice(self), kLoweredLevel);
        S::mi_PauseMenuOpen(self) = 0;
        Resume();
    }
    ClearPauseTimes();
    AI_EvalFunc_SNDVoiceStop_C();
}

// The sample voice wins over the state voice. If neither plays, -1 is returned and the state
// handle is cleared too, so a finished voice is not addressed again; a stale sample handle is left
// as it is.
void Interface_fn_GetPlayingVoice(OBJ_tdst_GameObject *menus, int32_t *out) {
    S::Procedure scope(menus);
    AI_tdst_Instance *self = Self();
    const int32_t sample = S::mi_SampleVoice(self);
    int32_t &state = S::mi_StateVoice(self);
    if (sample != -1 && SNDITF_IsEventPlaying(sample))
        *out = sample;
    else if (state != -1 && SNDITF_IsEventPlaying(state))
        *out = state;
    else
        *out = state = -1;
}

// The sample is ended by playing the closing event, not by its handle. Resetting the handle lets
// the sound page start the sample afresh.
void Interface_fn_StopMusicSample(OBJ_tdst_GameObject *menus) {
    S::Procedure scope(menus);
    g_refs.Refresh();
    if (S::mi_MusicSample(Self()) == -1) return;
    PlayOnMenus(menus, kMusicGroup, kCloseSound);
    S::mi_MusicSample(Self()) = -1;
}

// The voice is turned down and forgotten, not stopped.
void Interface_fn_LowerSampleVoice(OBJ_tdst_GameObject *menus) {
    S::Procedure scope(menus);
    int32_t &voice = S::mi_SampleVoice(Self());
    if (voice == -1) return;
    SNDITF_SetEventLevel(voice, kLoweredLevel);
    voice = -1;
}

// Gathers what ChooseStateVoice needs and plays its choice. Without a state, for number 8 or for
// event 0 nothing plays and the remembered voice stays unchanged.
void Interface_fn_PlayStateVoice(OBJ_tdst_GameObject *menus) {
    S::Procedure scope(menus);
    g_refs.Refresh();
    AI_tdst_Instance *state = LevelFlow_State();
    if (!state) return;
    const int32_t w = GS::mi_StateVoiceNumber(state);
    if (w == 8) return;
    OBJ_tdst_GameObject *companion = AI_EvalFunc_AIGlobalGet_C(kCompanionGlobal);
    S::mo_VoiceCompanion(Self()) = AIModel_Ref(companion);
    const float x = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
    // Without a hero or companion these stay 0, which selects the k == 0 line and leaves out the c
    // line.
    int32_t k = 0, c = 0;
    if (OBJ_tdst_GameObject *hero = g_refs.Object(kHero)) Vantor_fn_iGetStateKind(hero, &k);
    if (companion) Talise_fn_IsDown(companion, &c);
    if (const uint32_t event = ChooseStateVoice(state, w, GS::mi_CurrentMap(state), x, k, c))
        PlayStateVoiceEvent(menus, event);
}

// Moves the overlay one step towards shown or hidden. The current opacity is read back from the
// effect itself, so the fade tracks and this method share one value. A non-zero instant jumps
// straight to the target.
void Menus_fn_UpdatePauseOverlay(OBJ_tdst_GameObject *menus, int32_t instant) {
    S::Procedure scope(menus);
    AI_tdst_Instance *self = Self();
    const int32_t overlay = S::mi_OverlayEffect(self);
    float target = 0.0f;
    if (S::mi_PauseMenuOpen(self)) {
        // mi_OverlayShown holds the last frame's state, so the particles are triggered once per
        // opening and not on each frame.
        if (!S::mi_OverlayShown(self)) {
            AI_EvalFunc_GFXEffectStateBitSet_C(menus, S::mi_OverlayFrameEffect(self), 0, 1);
            for (int32_t i = 0; i < 5; ++i) {
                if (OBJ_tdst_GameObject *generator = AIModel_ResolveRef(S::ao_OverlayParticles(self, i)))
                    AI_EvalFunc_GFXParticleTrigger_C(generator, 0);
                AI_EvalFunc_GFXEffectStateBitSet_C(menus, 87 + i, 0, 1);
            }
        }
        S::mi_OverlayShown(self) = 1;
        target = 1.0f;
    } else {
        if (S::mi_OverlayShown(self)) {
            AI_EvalFunc_GFXEffectStateBitSet_C(menus, S::mi_OverlayFrameEffect(self), 0, 0);
            // Keys 87 to 91 are the five switched on above; 65 and 66 are cleared along with them.
            for (int32_t key : {87, 88, 89, 90, 91, 65, 66}) AI_EvalFunc_GFXEffectStateBitSet_C(menus, key, 0, 0);
        }
        S::mi_OverlayShown(self) = 0;
    }
    float value = target;
    if (!instant) GameInterfaceManager_fn_Approach(menus, &value, Opacity(menus), target, kOverlayStep);
    AI_EvalFunc_GFXEffectFloatSet_C(menus, overlay, kOpacity, value);
    // The effect stays on while any opacity is left, so it can still be seen fading after the flag
    // has been cleared.
    AI_EvalFunc_GFXEffectStateBitSet_C(menus, overlay, 0, value > 0.0f ? 1 : 0);
}

// Applies the input setting by one of two ways: on request after 0.2, or unasked after 2.5 once
// the hero's controls are enabled. mi_InputSettingDone stops both from applying it twice.
void Menus_fn_UpdateInputSetting(OBJ_tdst_GameObject *menus) {
    S::Procedure scope(menus);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    if (S::mi_InputSettingRequest(self) &&
        AI_EvalFunc_TIMEElapsed_C(S::mf_InputSettingTime(self), kInputSettingDelay) &&
        AI_EvalFunc_CAMCurrentParamGet_C() == 0.0f) {
        if (S::mi_InputSettingDone(self)) return;
        S::mf_InputSettingTime(self) = 0.0f;
        S::mi_InputSettingRequest(self) = 0;
        S::mi_InputSettingBlock(self) = 0;
        S::mi_InputSettingDone(self) = 1;
        AI_EvalFunc_INOSettingSet_C(1);
    }
    // A request that is not yet due falls through to here, so the block flag is what holds the
    // second way back.
    if (S::mi_InputSettingDone(self) || S::mi_InputSettingBlock(self) ||
        !AI_EvalFunc_TIMEElapsed_C(S::mf_InputWaitStart(self), kInputWaitDelay))
        return;
    OBJ_tdst_GameObject *hero = g_refs.Object(kHero);
    AI_tdst_Instance *heroInstance = hero ? AI_InstanceOf(hero) : nullptr;
    if (!heroInstance || !SlotsVantor::Fits(heroInstance) || !SlotsVantor::mb_ControlsEnabled(heroInstance)) return;
    S::mi_InputSettingDone(self) = 1;
    AI_EvalFunc_INOSettingSet_C(1);
}

// With the pause menu open, the page and its voice come at once. Otherwise the game is paused
// first and Menus_StatePageFadeInTrack opens the page after the fade. Either way the pause button
// is disabled.
void Menus_fn_OpenStatePage(OBJ_tdst_GameObject *menus) {
    if (!menus) return;
    S::Procedure scope(menus);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    S::mi_PauseDisabled(self) = 1;
    if (S::mi_PauseMenuOpen(self)) {
        AI_EvalFunc_OVLPageOpen_C(S::mi_StatePage(self), 1, 3);
        Interface_fn_PlayStateVoice(menus);
    } else {
        SNDITF_StopGroup(kVoiceGroup);
        SNDITF_StopGroup(kEffectsGroup);
        Interface_fn_PauseGame(menus);
        // Raises the overlay, whose full opacity the fade-in track waits for.
        S::mi_PauseMenuOpen(self) = 1;
        // Reading: the combat manager's combat-stop (its held combat music ends), not a query of its fight
        // state: a query stops nothing while a fight is on, and its music would play over the page.
        int32_t stopped = 0;
        if (OBJ_tdst_GameObject *combat = g_refs.Object(kCombat)) CombatManager_fn_EndMusic(combat, &stopped);
        if (stopped == 0) AI_EvalFunc_SNDStateStop_C(0);
        AI_EvalFunc_SNDStateStop_C(6);
        AI_EvalFunc_AITrackChange_C(kWorkTrack, g_refs.Function(kStatePageFadeIn));
    }
    S::mf_PauseOpenTime(self) = AI_EvalFunc_TIMEGet_C();
    S::mf_PauseTimer(self) = 10.0f;
}

int Menus_FrameTrack() {
    OBJ_tdst_GameObject *menus = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    if (S::mi_TraceSwitch(self)) AIModel_Trace("Menus: interface frame");
    S::mf_FrameDuration(self) = AI_EvalFunc_TIMEGetDt_C();
    PauseButton(menus);
    FrameUpkeep(menus);
    if (S::mi_TraceSwitch(self)) AIModel_Trace("Menus: interface frame done");
    return AIModel_C_TrackDone;
}

// The frame work without the pause button. No refresh is needed here: Menus_fn_UpdateInputSetting
// does its own and the overlay update uses no g_refs entry.
int Menus_FrameTrackNoPause() {
    OBJ_tdst_GameObject *menus = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    S::mf_FrameDuration(self) = AI_EvalFunc_TIMEGetDt_C();
    FrameUpkeep(menus);
    return AIModel_C_TrackDone;
}

// Plays a sample while the focus rests on the music or voice row. The handles keep this per-frame
// track from starting the music again each time.
int Menus_SoundPageTrack() {
    OBJ_tdst_GameObject *menus = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    const int32_t row = AI_EvalFunc_OVLPageFocusGet_C(S::mi_SoundPage(self));
    if (!S::mi_PauseMenuOpen(self)) return AIModel_C_TrackDone;
    if (row != S::mi_MusicRow(self))
        Interface_fn_StopMusicSample(menus);
    else if (S::mi_MusicSample(self) == -1)
        S::mi_MusicSample(self) = AI_EvalFunc_SNDCall_C(menus, kMusicGroup, g_refs.Value(kMusicSample));
    // With the sample handle at -1, PlayingVoice can give only the state voice, which is adopted
    // as the sample. If none plays the handle stays -1 and the next frame tries again.
    if (row != S::mi_VoiceRow(self))
        Interface_fn_LowerSampleVoice(menus);
    else if (S::mi_SampleVoice(self) == -1)
        S::mi_SampleVoice(self) = PlayingVoice(menus);
    return AIModel_C_TrackDone;
}

// Waits for the overlay, opens the page, then takes itself off the track; PauseButton reads that
// track to tell a fade from a page that was left.
int Menus_PauseFadeInTrack() {
    OBJ_tdst_GameObject *menus = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    if (Opacity(menus) >= 1.0f) {
        AI_EvalFunc_OVLPageOpen_C(S::mi_PausePage(self), 1, 0);
        AI_EvalFunc_AITrackCurClear_C();
    }
    return AIModel_C_TrackDone;
}

int Menus_PauseFadeOutTrack() {
    OBJ_tdst_GameObject *menus = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    if (Opacity(menus) <= 0.0f) {
        // PauseGame leaves music out, so ResumeGame does too and it is resumed here.
        SNDITF_ResumeGroup(kMusicGroup);
        Interface_fn_ResumeGame(menus);
        AI_EvalFunc_AITrackCurClear_C();
    }
    return AIModel_C_TrackDone;
}

// As the pause fade-in, but the voice starts together with the page.
int Menus_StatePageFadeInTrack() {
    OBJ_tdst_GameObject *menus = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    if (Opacity(menus) >= 1.0f) {
        AI_EvalFunc_OVLPageOpen_C(S::mi_StatePage(self), 1, 1);
        Interface_fn_PlayStateVoice(menus);
        AI_EvalFunc_AITrackCurClear_C();
    }
    return AIModel_C_TrackDone;
}
