/*
 * Draws the HUD from the hero's values and keeps copies of them in its own block. Each frame the
 * main track compares live words with the copies to play sounds and restart animations, then
 * refreshes copies and gauges, and last works out the opacity. The comparison must precede the
 * refresh, which overwrites the copies. Deactivations are counted: the first swaps the main track
 * for one that only updates opacity, and the activation that brings the count back to 0 returns to
 * the main track through a short resume delay. The camera watcher uses the same pair.
 */
#include "logic/interface/GameInterfaceManager.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "GameInterfaceManagerLayout.h"
#include "GlobalStateLayout.h"
#include "TaliseLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "ai/builtins/AIworld_builtins.h"
#include "logic/companion/Talise.h"
#include "logic/hero/Vantor.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_interface.h"

namespace {
using HV = VantorLayout;

// Rows of the first table of g_refs, in the same order. kHero and kGlobalState also name the
// owning object in its second table.
enum {
    kHero,
    kGlobalState,
    kMainTrack,
    kOpacityTrack,
    kResumeTrack,
    kWarningSound,
    kWarningEnd,
    kMaxLifeSound,
    kTankSound,
    kVellSound,
    kVellFullSound,
    kKeys
};
// The hero's words the HUD shows, and GlobalState's HUD switch.
enum {
    kWeaponDrawn,
    kHealth,
    kSecondWeapon,
    kRewindTanks,
    kSlotProgress,
    kTankProgress,
    kVell,
    kSlowMotion,
    kPowerStart,
    kMaxTanks,
    kMaxHealth,
    kMaxVell,
    kHudShown,
    kForeign
};
// Both tables are matched to their enums by position only, so a row added to one must be added at
// the same place in the other.
RefCache<kKeys, kForeign> g_refs({{{'(', AIModel_C_Key_Hero},
                                   {'(', AIModel_C_Key_GlobalState},
                                   {'\'', GameInterfaceManager_C_MainTrackKey},
                                   {'\'', GameInterfaceManager_C_OpacityTrackKey},
                                   {'\'', GameInterfaceManager_C_ResumeTrackKey},
                                   {'/', 0xf0060062},
                                   {'/', 0xf0060064},
                                   {'/', 0xf00e000a},
                                   {'/', 0xf00e0003},
                                   {'/', 0xf00e0002},
                                   {'/', 0xf00e0001}}},
                                 {{{kHero, HV::mb_WeaponDrawn},
                                   {kHero, HV::mi_Health},
                                   {kHero, HV::mb_SecondWeapon},
                                   {kHero, HV::mi_RewindTanks},
                                   {kHero, HV::mi_VellSlotProgress},
                                   {kHero, HV::mi_TankProgress},
                                   {kHero, HV::mi_Vell},
                                   {kHero, HV::mf_SlowMotionElapsed},
                                   {kHero, HV::mi_PowerStartTime},
                                   {kHero, HV::mi_MaxRewindTanks},
                                   {kHero, HV::mi_MaxHealth},
                                   {kHero, HV::mi_MaxVell},
                                   {kGlobalState, GlobalStateLayout::mi_OptionFlag47}}});

constexpr int32_t kTrack = 2, kEffectsGroup = 2, kParts = 10, kCompanionGlobal = 1;
constexpr int32_t kHudType = 24, kHudCaller = 20, kCompanionType = 23, kCompanionCaller = 21;
constexpr int32_t kOpacity = 24001, kCompanionOpacity = 23005, kCompanionLevel = 23004;
constexpr int32_t kVisible = 1, kModeBit = 0x1000, kPulse = 0x10000, kGrowing = 0x20000, kShown = 0;
constexpr int32_t kInitDone = 4, kCameraEffect = 111;
// Part numbers inside the HUD effect. Segments take 4 to 13, their fills 14 to 23, the tank marker
// 24, the half tank 25 and the tanks 26 to 35. The ranges touch, so raising kParts would make them
// overlap unless the parts are renumbered.
constexpr int32_t kGauge = 0, kLife = 1, kGaugeFrame = 2, kMarkerPart = 3, kSegment = 4, kFillPart = 14;
constexpr int32_t kTankMarker = 24, kHalfTank = 25, kTank = 26;
constexpr float kRowTop = 0.141667f, kRowStep = 0.04375f, kPartX = 0.005f, kPartW = 0.0533336f;
constexpr float kTankX = 0.0533336f, kTankW = 0.0175f;
constexpr float kLeftCap[2] = {0.015625f, 0.34375f}, kMiddle[2] = {0.34375f, 0.671875f},
                kRightCap[2] = {0.671875f, 1.0f};
constexpr float kWarningCycle = 30.0f, kWarningEndDelay = 3.0f, kPulseDelay = 0.75f, kResumeDelay = 0.5f;
constexpr int32_t kLowLifeTop = 24;

float GameInterfaceManagerNow() { return AI_EvalFunc_TIMEGet_C(); }
bool GameInterfaceManagerElapsed(float since, float seconds) { return AI_EvalFunc_TIMEElapsed_C(since, seconds) != 0; }
// Row 0 lies at 0.141667 and row 3 at 0.272917. Segments and tanks share these rows in different
// columns.
float Row(int32_t i) { return kRowTop + float(i) * kRowStep; }

// A watched word (the hero's or GlobalState's), 0 while its object is absent.
int32_t Word(int word) {
    const int32_t *value = g_refs.Var(word);
    return value ? *value : 0;
}
float WordFloat(int word) {
    const float *value = g_refs.Var<float>(word);
    return value ? *value : 0.0f;
}

void Play(OBJ_tdst_GameObject *hud, int row) { AI_EvalFunc_SNDCall_C(hud, kEffectsGroup, g_refs.Value(row)); }

// The parts of the HUD effect (slot 27).
int32_t Hud() { return SlotsGameInterfaceManager::mi_HudEffect(Self()); }
void RestartPart(OBJ_tdst_GameObject *hud, int32_t part) { AI_EvalFunc_GFXAnimatorRestart_C(hud, Hud(), part); }
void SetPartFlags(OBJ_tdst_GameObject *hud, int32_t part, uint32_t set, uint32_t clear) {
    AI_EvalFunc_GFXAnimatorFlagsSetMask_C(hud, Hud(), part, set, clear);
}
void GameInterfaceManagerShow(OBJ_tdst_GameObject *hud, int32_t part, bool visible) {
    SetPartFlags(hud, part, visible ? kVisible : 0, visible ? 0 : kVisible);
}
// u gives the left and right bounds; the window always spans the full height, 0 to 1.
void Window(OBJ_tdst_GameObject *hud, int32_t part, const float (&u)[2]) {
    AI_EvalFunc_GFXAnimatorCall4_C(hud, Hud(), part, u[0], 0.0f, u[1], 1.0f);
}

// Keeps the HUD visible for a while, counted from now. A new hold replaces the running one, even
// when the new one is shorter.
void GameInterfaceManagerHold(float seconds) {
    SlotsGameInterfaceManager::mf_HoldStart(Self()) = GameInterfaceManagerNow();
    SlotsGameInterfaceManager::mf_HoldDuration(Self()) = seconds;
}
// A start of -1 means that no hold is running; the opacity update tests for a start of 0 or more
// and a duration above 0.
void ClearHold() {
    SlotsGameInterfaceManager::mf_HoldStart(Self()) = -1.0f;
    SlotsGameInterfaceManager::mf_HoldDuration(Self()) = 0.0f;
}

// The companion shown on the HUD (AI global 1), or null.
OBJ_tdst_GameObject *ShownCompanion() {
    // shown stays 0 without a companion, so a missing companion and a hidden one both come out as
    // null.
    OBJ_tdst_GameObject *companion = AI_EvalFunc_AIGlobalGet_C(kCompanionGlobal);
    int32_t shown = 0;
    if (companion) Talise_fn_IsLifeGaugeShown(companion, &shown);
    return shown ? companion : nullptr;
}
// Needs a companion that isn't null. Mode 4 reads as level 0, and otherwise the counter is raised
// by one: a counter of 5 gives level 6, which fills the companion gauge because it is drawn as
// level / 6.
int32_t CompanionLevel(OBJ_tdst_GameObject *companion) {
    if (SlotsTalise::mi_Mode(AI_InstanceOf(companion)) == 4) return 0;
    int32_t counter = 0;
    Talise_fn_GetCounter(companion, &counter);
    return counter + 1;
}

// The gauge's value by the gauge mode.
float GaugeValue() {
    // Modes 1 and 2 show a tenth of the slow-motion word, so 4 gives 0.4. In mode 3 the gauge
    // fills over 15 s from the power's start: 7.5 s after it the value is 0.5.
    switch (SlotsGameInterfaceManager::mi_GaugeMode(Self())) {
    case 1:
    case 2: return WordFloat(kSlowMotion) * 0.1f;
    case 3: return std::clamp((GameInterfaceManagerNow() - float(Word(kPowerStart))) / 15.0f, 0.0f, 1.0f);
    default: return AI_EvalFunc_RECAvailableGet_C();
    }
}

// Restarts parts first + i for i from top - 1 down to floor, below 10 only.
void RestartRun(OBJ_tdst_GameObject *hud, int32_t first, int32_t top, int32_t floor, uint32_t set = 0,
                uint32_t clear = 0) {
    // With top 5 and floor 3, parts first + 4 and first + 3 restart. A top at or below the floor
    // restarts nothing, and a top above 10 is cut so the run stays inside its range of parts.
    for (int32_t i = std::min(top - 1, kParts - 1); i >= floor; --i) {
        if (set || clear) SetPartFlags(hud, first + i, set, clear);
        RestartPart(hud, first + i);
    }
}

// An animator value moved towards its target: at once, or by at most step.
float GameInterfaceManagerTowards(OBJ_tdst_GameObject *hud, float from, float to, float step, int32_t instant) {
    if (instant) return to;
    float out = from;
    GameInterfaceManager_fn_Approach(hud, &out, from, to, step);
    return out;
}

// The low-life warning; true while it runs (life 1 to 24).
bool WarnLowLife(OBJ_tdst_GameObject *hud) {
    AI_tdst_Instance *self = Self();
    const int32_t life = Word(kHealth);
    // Ends the running sound either with the end sound or by turning it down. The handle is
    // dropped in both cases, so calling this again does nothing until a new warning has begun.
    auto endWarning = [&](bool play) {
        if (SlotsGameInterfaceManager::mi_WarningSound(self) == -1) return;
        if (play)
            Play(hud, kWarningEnd);
        else
            SNDITF_SetEventLevel(SlotsGameInterfaceManager::mi_WarningSound(self), 0.2f);
        SlotsGameInterfaceManager::mi_WarningSound(self) = -1;
    };
    // No warning runs during playback. Both times go back to -1, so if life is still low
    // afterwards a fresh cycle starts at once.
    if (AI_EvalFunc_RECIsPlayingBack_C()) {
        SlotsGameInterfaceManager::mf_WarningStart(self) = SlotsGameInterfaceManager::mf_LastPulse(self) = -1.0f;
        endWarning(false);
        return false;
    }
    if (life > kLowLifeTop || life < 1) {
        SlotsGameInterfaceManager::mf_WarningStart(self) = SlotsGameInterfaceManager::mf_LastPulse(self) = -1.0f;
        endWarning(true);
        return false;
    }
    // A cycle starts when none is running or when 30 s have passed. It plays the warning sound
    // once, ends it after 3 s and keeps the life bar pulsing for as long as life stays low.
    if (SlotsGameInterfaceManager::mf_WarningStart(self) < 0.0f || GameInterfaceManagerElapsed(SlotsGameInterfaceManager::mf_WarningStart(self), kWarningCycle)) {
        // The pulse time is stamped too, so the check further down waits a full 0.75 s instead of
        // restarting the part a second time in this frame.
        SlotsGameInterfaceManager::mf_WarningStart(self) = SlotsGameInterfaceManager::mf_LastPulse(self) = GameInterfaceManagerNow();
        SetPartFlags(hud, kLife, kPulse, 0);
        RestartPart(hud, kLife);
        SlotsGameInterfaceManager::mi_WarningSound(self) = AI_EvalFunc_SNDPlayRemember_C(hud, kEffectsGroup, g_refs.Value(kWarningSound));
    } else if (GameInterfaceManagerElapsed(SlotsGameInterfaceManager::mf_WarningStart(self), kWarningEndDelay)) {
        // Reached every frame from 3 s on, but only the first call has an effect, since the handle
        // is -1 after it.
        endWarning(true);
    }
    if (GameInterfaceManagerElapsed(SlotsGameInterfaceManager::mf_LastPulse(self), kPulseDelay)) {
        SlotsGameInterfaceManager::mf_LastPulse(self) = GameInterfaceManagerNow();
        SetPartFlags(hud, kLife, kPulse, 0);
        RestartPart(hud, kLife);
    }
    return true;
}

// The hero's values against the HUD's copies: the events of those that
// grew, and whether any changed.
bool CompareValues(OBJ_tdst_GameObject *hud) {
    AI_tdst_Instance *self = Self();
    bool changed = false;
    // Reports any difference as a change. Growth always plays an event; a fall plays one only
    // where shrank isn't negative.
    auto compare = [&](int32_t now, int32_t kept, int32_t grew, int32_t shrank) {
        if (now == kept) return;
        if (now > kept)
            GameInterfaceManager_fn_PlayHUDEvent(hud, grew);
        else if (shrank >= 0)
            GameInterfaceManager_fn_PlayHUDEvent(hud, shrank);
        changed = true;
    };
    compare(Word(kMaxTanks), SlotsGameInterfaceManager::mi_Segments(self), 2, -1);
    compare(Word(kRewindTanks), SlotsGameInterfaceManager::mi_Fill(self), 4, 3);
    compare(Word(kTankProgress), SlotsGameInterfaceManager::mi_MarkerSize(self), 1, -1);
    // Two units of the hero's word make one tank and the copy is stored halved, so a maximum going
    // from 6 to 7 is no change.
    compare(Word(kMaxVell) / 2, SlotsGameInterfaceManager::mi_Tanks(self), 6, -1);
    compare(Word(kVell), SlotsGameInterfaceManager::mi_HalfTanks(self), 8, 7);
    compare(Word(kSlotProgress), SlotsGameInterfaceManager::mi_Marker(self), 5, -1);
    // The gauge has no copy in the block; its last drawn value is read back from the effect
    // instead.
    const float gauge = GaugeValue(), shown = AI_EvalFunc_GFXAnimatorValueGet_C(hud, Hud(), kGauge);
    if (gauge != shown) {
        // In mode 0 a growing gauge isn't reported as a change: it restarts the part and earns a
        // short hold. Any other difference counts as a change, except when the gauge has reached
        // 0.
        if (SlotsGameInterfaceManager::mi_GaugeMode(self) == 0 && gauge > shown) {
            RestartPart(hud, kGauge);
            // This test has to come before the next one. A fade-in begun here suppresses the hold
            // below, and the opacity update starts that hold once the fade is over.
            if (SlotsGameInterfaceManager::mf_FadeInStart(self) < 0.0f && SlotsGameInterfaceManager::mi_CameraState(self) == 2) SlotsGameInterfaceManager::mf_FadeInStart(self) = GameInterfaceManagerNow();
            if (SlotsGameInterfaceManager::mf_FadeInStart(self) < 0.0f) GameInterfaceManagerHold(2.0f);
        } else if (gauge != 0.0f) {
            changed = true;
        }
    }
    return changed;
}

void SetTrack(int row) { AI_EvalFunc_AITrackChange_C(kTrack, g_refs.Function(row)); }

} // namespace

void GameInterfaceManager_fn_Approach(OBJ_tdst_GameObject *, float *out, float from, float to, float step) {
    // Lands exactly on the target when it is within one step, so callers can test for equality to
    // see whether the movement is over. From 0.2 to 0.9 by 0.25 the values are 0.45, 0.7 and 0.9.
    const float gap = to - from;
    if (gap <= step && gap >= -step)
        *out = to;
    else
        *out = gap > 0.0f ? from + step : from - step;
}

void GameInterfaceManager_fn_SetGaugeMode(OBJ_tdst_GameObject *hud, int32_t mode) {
    if (!hud) return;
    // The scope makes the HUD's block the one Self() returns, which the helpers above rely on when
    // a call comes from another object's code.
    SlotsGameInterfaceManager::Procedure scope(hud);
    SlotsGameInterfaceManager::mi_GaugeMode(Self()) = mode;
}

void GameInterfaceManager_fn_FadeIn(OBJ_tdst_GameObject *hud, float duration) {
    if (!hud) return;
    SlotsGameInterfaceManager::Procedure scope(hud);
    // A fade already under way is left alone, so repeated calls neither restart it nor change its
    // duration.
    if (SlotsGameInterfaceManager::mf_FadeInStart(Self()) >= 0.0f) return;
    SlotsGameInterfaceManager::mf_FadeInStart(Self()) = GameInterfaceManagerNow();
    SlotsGameInterfaceManager::mf_FadeInDuration(Self()) = duration;
}

// Active needs a deactivation count of 0 and a resume track that isn't running. During the resume
// delay the count is already 0, yet the HUD still reads as inactive and stays hidden.
void GameInterfaceManager_fn_bIsActive(OBJ_tdst_GameObject *hud, int32_t *out) {
    *out = 0;
    if (!hud) return;
    SlotsGameInterfaceManager::Procedure scope(hud);
    g_refs.Refresh();
    *out = SlotsGameInterfaceManager::mi_Deactivations(Self()) == 0 && !AI_EvalFunc_AITrackIs_C(kTrack, g_refs.Function(kResumeTrack));
}

// Shows one change of value. The restarted runs reach from the HUD's copy up to the live word, so
// this must be called before the refresh makes the two equal; after it the runs would be empty.
void GameInterfaceManager_fn_PlayHUDEvent(OBJ_tdst_GameObject *hud, int32_t event) {
    if (!hud) return;
    SlotsGameInterfaceManager::Procedure scope(hud);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    switch (event) {
    case 0: Play(hud, kMaxLifeSound); break;
    case 1: RestartPart(hud, kMarkerPart); break;
    // With 3 segments in the copy and 5 live, the parts at index 4 and 3 restart and the older
    // three are left alone.
    case 2: RestartRun(hud, kSegment, Word(kMaxTanks), SlotsGameInterfaceManager::mi_Segments(self)); break;
    case 4:
        Play(hud, kTankSound);
        RestartRun(hud, kSegment, Word(kRewindTanks), SlotsGameInterfaceManager::mi_Fill(self));
        break;
    case 5: RestartPart(hud, kTankMarker); break;
    case 6: RestartRun(hud, kTank, Word(kMaxVell) / 2, SlotsGameInterfaceManager::mi_Tanks(self), kPulse); break;
    case 8: {
        const int32_t vell = Word(kVell);
        Play(hud, vell < 2 * Word(kMaxVell) ? kVellSound : kVellFullSound);
        // Both ends are halved to whole tanks. Going from 3 to 6 units gives top 3 and floor 1, so
        // tanks 2 and 1 restart: the one that was half full and the new one.
        RestartRun(hud, kTank, vell / 2, SlotsGameInterfaceManager::mi_HalfTanks(self) / 2, 0, kPulse);
        // An odd value ends in a half tank. Going from 4 to 5 completes no tank, so the run above
        // is empty and only the half-tank part restarts.
        if (vell > SlotsGameInterfaceManager::mi_HalfTanks(self) && vell % 2 == 1) RestartPart(hud, kHalfTank);
        break;
    }
    default: break; // 3 and 7 (a value shrank) show nothing
    }
}

// Moves the life bar's two values and the companion gauge towards the copies in the block. It
// works from what the effect shows now, so it has to be called every frame until the targets are
// reached.
void GameInterfaceManager_fn_UpdateLifeGauge(OBJ_tdst_GameObject *hud, int32_t instant) {
    SlotsGameInterfaceManager::Procedure scope(hud);
    AI_tdst_Instance *self = Self();
    // Life 1 to 3 is drawn as 4, which keeps a sliver of 0.04 on the bar; 0 still draws as empty.
    const int32_t life = SlotsGameInterfaceManager::mi_Life(self) >= 1 && SlotsGameInterfaceManager::mi_Life(self) <= 3 ? 4 : SlotsGameInterfaceManager::mi_Life(self);
    // 100 units make a value of 1. The second value is the maximum health, copied by the refresh.
    const float value = float(life) / 100.0f, second = float(SlotsGameInterfaceManager::mi_SecondLife(self)) / 100.0f;
    // Using the frame's duration as the step moves the bar by at most 1 per second, whatever the
    // frame rate: a fall from 0.8 to 0.5 takes 0.3 s.
    const float step = SlotsGameInterfaceManager::mf_FrameDuration(self);
    const float shown = AI_EvalFunc_GFXAnimatorValueGet_C(hud, Hud(), kLife);
    const float shown2 = AI_EvalFunc_GFXAnimatorValue2Get_C(hud, Hud(), kLife);
    // An instant update skips the restart and the flags, so a redraw after set-up or a resume
    // doesn't animate as if life had just changed.
    if (!instant && value != shown) {
        RestartPart(hud, kLife);
        SetPartFlags(hud, kLife, value > shown ? kGrowing : 0, value > shown ? 0 : kGrowing);
    }
    AI_EvalFunc_GFXAnimatorValueSet_C(hud, Hud(), kLife, GameInterfaceManagerTowards(hud, shown, value, step, instant));
    if (!instant && second != shown2) {
        // Only a growing maximum restarts the part; a falling one just clears the pulse flag.
        if (second > shown2) RestartPart(hud, kLife);
        SetPartFlags(hud, kLife, second > shown2 ? kPulse : 0, second > shown2 ? 0 : kPulse);
    }
    AI_EvalFunc_GFXAnimatorValue2Set_C(hud, Hud(), kLife, GameInterfaceManagerTowards(hud, shown2, second, step, instant));
    // Without a companion the refresh has already hidden the companion effect, and returning here
    // keeps the last line from showing it again.
    if (SlotsGameInterfaceManager::mo_Companion(self) == 0) return;
    const int32_t companion = SlotsGameInterfaceManager::mi_CompanionEffect(self);
    const float level = float(SlotsGameInterfaceManager::mi_CompanionLevel(self)) / 6.0f;
    const float current = AI_EvalFunc_GFXEffectFloatGet_C(hud, companion, kCompanionLevel);
    AI_EvalFunc_GFXEffectFloatSet_C(hud, companion, kCompanionLevel, GameInterfaceManagerTowards(hud, current, level, step, instant));
    AI_EvalFunc_GFXEffectStateBitSet_C(hud, companion, kShown, 1);
}

void GameInterfaceManager_fn_UpdateGauge(OBJ_tdst_GameObject *hud) {
    SlotsGameInterfaceManager::Procedure scope(hud);
    // Written at once, with no approach by steps. The next frame's comparison reads this value
    // back to tell whether the gauge has moved.
    AI_EvalFunc_GFXAnimatorValueSet_C(hud, Hud(), kGauge, GaugeValue());
    const bool mode = SlotsGameInterfaceManager::mi_GaugeMode(Self()) != 0;
    SetPartFlags(hud, kGauge, mode ? kModeBit : 0, mode ? 0 : kModeBit);
    // Shown on each call, because both parts stay hidden after the hero has been without the
    // second weapon.
    GameInterfaceManagerShow(hud, kGauge, true);
    GameInterfaceManagerShow(hud, kGaugeFrame, true);
}

void GameInterfaceManager_fn_LayoutSegments(OBJ_tdst_GameObject *hud) {
    SlotsGameInterfaceManager::Procedure scope(hud);
    const int32_t segments = SlotsGameInterfaceManager::mi_Segments(Self());
    for (int32_t i = 0; i < kParts; ++i) {
        const bool shown = i < segments;
        GameInterfaceManagerShow(hud, kSegment + i, shown);
        GameInterfaceManagerShow(hud, kFillPart + i, shown);
        if (!shown) continue;
        // Four segments get left, middle, middle, right. A single segment gets the left cap,
        // because the first index is tested first.
        Window(hud, kSegment + i, i == 0 ? kLeftCap : i + 1 == segments ? kRightCap : kMiddle);
    }
}

void GameInterfaceManager_fn_UpdateSegmentFill(OBJ_tdst_GameObject *hud, int32_t instant) {
    SlotsGameInterfaceManager::Procedure scope(hud);
    AI_tdst_Instance *self = Self();
    // Fill counts back from the last segment: with 5 segments and a fill of 2, lowest is 3 and the
    // fills at index 3 and 4 go to 1. A fill equal to the segment count gives lowest 0 and fills
    // them all.
    const int32_t segments = SlotsGameInterfaceManager::mi_Segments(self), lowest = segments - SlotsGameInterfaceManager::mi_Fill(self);
    for (int32_t i = 0; i < kParts; ++i) {
        const int32_t part = kFillPart + i;
        const float target = i >= lowest && i < segments ? 1.0f : 0.0f;
        const float shown = AI_EvalFunc_GFXAnimatorValueGet_C(hud, Hud(), part);
        // Three times the frame's duration fills or empties a segment in a third of a second.
        if (target != shown)
            AI_EvalFunc_GFXAnimatorValueSet_C(hud, Hud(), part,
                                              GameInterfaceManagerTowards(hud, shown, target, 3.0f * SlotsGameInterfaceManager::mf_FrameDuration(self), instant));
        // Here the right cap is tested first, so a fill of one unit, where the lowest and the last
        // segment coincide, takes the right cap.
        Window(hud, part, i + 1 == segments ? kRightCap : i == lowest ? kLeftCap : kMiddle);
        AI_EvalFunc_GFXAnimatorCall6_C(hud, Hud(), part, kPartX, Row(i), kPartW, kRowStep, -1, 7);
    }
}

void GameInterfaceManager_fn_UpdateSegmentMarker(OBJ_tdst_GameObject *hud) {
    SlotsGameInterfaceManager::Procedure scope(hud);
    AI_tdst_Instance *self = Self();
    const int32_t size = SlotsGameInterfaceManager::mi_MarkerSize(self);
    if (size <= 0) {
        GameInterfaceManagerShow(hud, kMarkerPart, false);
        return;
    }
    // Size 1 gives a scale of 0.222222 and size 8 gives 0.999999, practically the full part.
    const float s = 0.111111f * float(size) + 0.111111f;
    GameInterfaceManagerShow(hud, kMarkerPart, true);
    // The offsets keep one point fixed while the marker grows: 0.625 across the part and half-way
    // down the row. That row has the segment count as its index, so it is the one just after the
    // last segment.
    AI_EvalFunc_GFXAnimatorCall6_C(hud, Hud(), kMarkerPart, (0.625f - 0.625f * s) * kPartW + kPartX,
                                   (0.5f - 0.5f * s + float(SlotsGameInterfaceManager::mi_Segments(self))) * kRowStep + kRowTop, kPartW * s,
                                   kRowStep * s, 9, -1);
}

void GameInterfaceManager_fn_UpdateTanks(OBJ_tdst_GameObject *hud, int32_t instant) {
    SlotsGameInterfaceManager::Procedure scope(hud);
    AI_tdst_Instance *self = Self();
    // The copy counts half tanks: 7 gives three full tanks and leaves one half for the part
    // handled at the end.
    const int32_t full = SlotsGameInterfaceManager::mi_HalfTanks(self) / 2;
    for (int32_t i = 0; i < kParts; ++i) {
        const float shown = AI_EvalFunc_GFXAnimatorValueGet_C(hud, Hud(), kTank + i);
        const float target = i < full ? 1.0f : 0.0f;
        AI_EvalFunc_GFXAnimatorValueSet_C(hud, Hud(), kTank + i,
                                          GameInterfaceManagerTowards(hud, shown, target, 3.0f * SlotsGameInterfaceManager::mf_FrameDuration(self), instant));
    }
    // An even count has no half left over, so the part is hidden and its placing is skipped.
    if (SlotsGameInterfaceManager::mi_HalfTanks(self) % 2 == 0) {
        GameInterfaceManagerShow(hud, kHalfTank, false);
        return;
    }
    GameInterfaceManagerShow(hud, kHalfTank, true);
    // The half tank takes the row right after the full ones; with 7 halves that is row 3.
    AI_EvalFunc_GFXAnimatorCall6_C(hud, Hud(), kHalfTank, kTankX, Row(full), kTankW, kRowStep, 18, -1);
    AI_EvalFunc_GFXAnimatorValueSet_C(hud, Hud(), kHalfTank, 1.0f);
    AI_EvalFunc_GFXAnimatorValue2Set_C(hud, Hud(), kHalfTank, 8.0f);
}

// Decides which tanks are visible by the maximum, while the tank update above sets how full they
// are by the current value. Both are needed after either word changes.
void GameInterfaceManager_fn_UpdateTankFrames(OBJ_tdst_GameObject *hud) {
    SlotsGameInterfaceManager::Procedure scope(hud);
    AI_tdst_Instance *self = Self();
    const int32_t tanks = SlotsGameInterfaceManager::mi_Tanks(self);
    for (int32_t i = 0; i < kParts; ++i) {
        GameInterfaceManagerShow(hud, kTank + i, i < tanks);
        if (i < tanks) AI_EvalFunc_GFXAnimatorValue2Set_C(hud, Hud(), kTank + i, 0.0f);
    }
    // The marker sits in the row after the last tank. With ten tanks all the rows are taken, so it
    // is hidden, as it is when there is no progress.
    if (SlotsGameInterfaceManager::mi_Marker(self) < 1 || tanks > 9) {
        GameInterfaceManagerShow(hud, kTankMarker, false);
        return;
    }
    GameInterfaceManagerShow(hud, kTankMarker, true);
    AI_EvalFunc_GFXAnimatorValue2Set_C(hud, Hud(), kTankMarker, float(SlotsGameInterfaceManager::mi_Marker(self)));
    AI_EvalFunc_GFXAnimatorCall6_C(hud, Hud(), kTankMarker, kTankX, Row(tanks), kTankW, kRowStep, 10, -1);
}

void GameInterfaceManager_fn_HideParts(OBJ_tdst_GameObject *hud) {
    SlotsGameInterfaceManager::Procedure scope(hud);
    // The life bar isn't in this list: it stays visible while the parts tied to the second weapon
    // are hidden.
    for (int32_t part : {kGauge, kGaugeFrame, kMarkerPart, kTankMarker, kHalfTank}) GameInterfaceManagerShow(hud, part, false);
    // Covers segments, fills and tanks in one sweep, as their numbers are contiguous. The tank
    // marker and the half tank lie in between and were already hidden above.
    for (int32_t part = kSegment; part < kTank + kParts; ++part)
        if (part != kTankMarker && part != kHalfTank) GameInterfaceManagerShow(hud, part, false);
}

void GameInterfaceManager_fn_RestartParts(OBJ_tdst_GameObject *hud) {
    SlotsGameInterfaceManager::Procedure scope(hud);
    for (int32_t part : {kGauge, kGaugeFrame}) RestartPart(hud, part);
    // Runs over the segments and their fills together, 4 to 23. The two markers and the half tank
    // are not restarted.
    for (int32_t part = kSegment; part < kTankMarker; ++part) RestartPart(hud, part);
    for (int32_t part = kTank; part < kTank + kParts; ++part) RestartPart(hud, part);
}

// Copies the live words into the block first, since most of the update calls below draw from the
// copies. With instant set, the gauges jump to their values instead of moving by steps. From here
// on the comparisons see no difference, so events for a change must have been played already.
void GameInterfaceManager_fn_RefreshHUD(OBJ_tdst_GameObject *hud, int32_t instant) {
    if (!hud) return;
    SlotsGameInterfaceManager::Procedure scope(hud);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    SlotsGameInterfaceManager::mi_Life(self) = Word(kHealth);
    SlotsGameInterfaceManager::mi_SecondLife(self) = Word(kMaxHealth);
    SlotsGameInterfaceManager::mi_Segments(self) = Word(kMaxTanks);
    SlotsGameInterfaceManager::mi_Fill(self) = Word(kRewindTanks);
    SlotsGameInterfaceManager::mi_MarkerSize(self) = Word(kTankProgress);
    SlotsGameInterfaceManager::mi_HalfTanks(self) = Word(kVell);
    SlotsGameInterfaceManager::mi_Tanks(self) = Word(kMaxVell) / 2;
    SlotsGameInterfaceManager::mi_Marker(self) = Word(kSlotProgress);
    SlotsGameInterfaceManager::mi_KeepVisible(self) = Word(kWeaponDrawn);
    SlotsGameInterfaceManager::mi_PartsShown(self) = Word(kSecondWeapon);
    OBJ_tdst_GameObject *companion = ShownCompanion();
    // The reference is kept as well as the level, so the main track can notice that the companion
    // has appeared, gone or been replaced.
    SlotsGameInterfaceManager::mo_Companion(self) = AIModel_Ref(companion);
    if (companion)
        SlotsGameInterfaceManager::mi_CompanionLevel(self) = CompanionLevel(companion);
    else
        AI_EvalFunc_GFXEffectStateBitSet_C(hud, SlotsGameInterfaceManager::mi_CompanionEffect(self), kShown, 0);
    GameInterfaceManager_fn_UpdateLifeGauge(hud, instant);
    // The life gauge is already drawn at this point, so leaving here skips only the parts tied to
    // the second weapon.
    if (!SlotsGameInterfaceManager::mi_PartsShown(self)) {
        GameInterfaceManager_fn_HideParts(hud);
        return;
    }
    GameInterfaceManager_fn_UpdateGauge(hud);
    GameInterfaceManager_fn_LayoutSegments(hud);
    GameInterfaceManager_fn_UpdateSegmentFill(hud, instant);
    GameInterfaceManager_fn_UpdateSegmentMarker(hud);
    GameInterfaceManager_fn_UpdateTanks(hud, instant);
    GameInterfaceManager_fn_UpdateTankFrames(hud);
}

// Picks the opacity in order of priority. A running fade-in gives a first value, a reason to hide
// overrides it, then a reason to stay visible, then a hold with its fade-out. With none of these
// the HUD is transparent.
void GameInterfaceManager_fn_UpdateHUDAlpha(OBJ_tdst_GameObject *hud) {
    SlotsGameInterfaceManager::Procedure scope(hud);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    float alpha = 0.0f;
    if (SlotsGameInterfaceManager::mf_FadeInStart(self) >= 0.0f) {
        if (GameInterfaceManagerElapsed(SlotsGameInterfaceManager::mf_FadeInStart(self), SlotsGameInterfaceManager::mf_FadeInDuration(self))) {
            alpha = 1.0f;
            SlotsGameInterfaceManager::mf_FadeInStart(self) = -1.0f;
            // Without this hold the HUD would drop to 0 in the frame after the fade-in ended. A
            // hold that is already running is kept.
            if (SlotsGameInterfaceManager::mf_HoldStart(self) < 0.0f) GameInterfaceManagerHold(2.0f);
        } else {
            alpha = (GameInterfaceManagerNow() - SlotsGameInterfaceManager::mf_FadeInStart(self)) / SlotsGameInterfaceManager::mf_FadeInDuration(self);
        }
    }
    int32_t active = 0;
    GameInterfaceManager_fn_bIsActive(hud, &active);
    // The hold is dropped as well, so one started earlier can't bring the HUD back once the reason
    // for hiding is gone.
    if (SlotsGameInterfaceManager::mi_CameraState(self) == 1 || !active || Word(kHudShown) == 0) {
        alpha = 0.0f;
        ClearHold();
    } else if (SlotsGameInterfaceManager::mi_KeepVisible(self) != 0 || SlotsGameInterfaceManager::mi_Changed(self) != 0) {
        alpha = 1.0f;
        ClearHold();
    } else if (SlotsGameInterfaceManager::mf_HoldStart(self) >= 0.0f && SlotsGameInterfaceManager::mf_HoldDuration(self) > 0.0f) {
        const float start = SlotsGameInterfaceManager::mf_HoldStart(self), hold = SlotsGameInterfaceManager::mf_HoldDuration(self), out = SlotsGameInterfaceManager::mf_FadeOutDuration(self);
        // With a hold of 2 s and a fade of 1 s, the opacity is 1 up to 2 s, 0.6 at 2.4 s and 0
        // from 3 s on. The test on out also keeps the division below from a divisor of 0.
        if (out <= 0.0f || GameInterfaceManagerElapsed(start + hold, out)) {
            alpha = 0.0f;
            ClearHold();
        } else if (!GameInterfaceManagerElapsed(start, hold)) {
            alpha = 1.0f;
        } else {
            // The fade-out as the data's scripts compute it; only a fade of
            // 1 s stays inside 0..1, so the value written is clamped.
            alpha = (1.0f - (GameInterfaceManagerNow() - start - hold)) / out;
        }
    }
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    AI_EvalFunc_GFXEffectFloatSet_C(hud, Hud(), kOpacity, alpha);
    AI_EvalFunc_GFXEffectFloatSet_C(hud, SlotsGameInterfaceManager::mi_CompanionEffect(self), kCompanionOpacity, alpha);
    AI_EvalFunc_GFXEffectStateBitSet_C(hud, Hud(), kShown, alpha > 0.0f);
    // State 2 marks a HUD not seen since set-up or since the camera gave it back; it ends with the
    // first visible frame.
    if (alpha > 0.0f && SlotsGameInterfaceManager::mi_CameraState(self) == 2) SlotsGameInterfaceManager::mi_CameraState(self) = 0;
}

void GameInterfaceManager_fn_Deactivate(OBJ_tdst_GameObject *hud) {
    if (!hud) return;
    SlotsGameInterfaceManager::Procedure scope(hud);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    AIModel_Trace("GameInterfaceManager - Deactivated");
    // Only the first of several nested deactivations does the work; the others just raise the
    // count, and each needs its own activation.
    if (SlotsGameInterfaceManager::mi_Deactivations(self) == 0) {
        // The count is still 0 here, so this call can still find the HUD active. The opacity
        // track, which runs from now on, sees the raised count and brings the opacity to 0.
        GameInterfaceManager_fn_UpdateHUDAlpha(hud);
        AI_EvalFunc_GFXEffectStateBitSet_C(hud, kCameraEffect, kShown, 0);
        // The main track stops running, so the low-life warning has to be ended here; nothing else
        // would stop its sound or reset its times.
        SlotsGameInterfaceManager::mf_WarningStart(self) = SlotsGameInterfaceManager::mf_LastPulse(self) = -1.0f;
        if (SlotsGameInterfaceManager::mi_WarningSound(self) != -1) {
            Play(hud, kWarningEnd);
            SlotsGameInterfaceManager::mi_WarningSound(self) = -1;
        }
        SetTrack(kOpacityTrack);
    }
    ++SlotsGameInterfaceManager::mi_Deactivations(self);
}

void GameInterfaceManager_fn_Activate(OBJ_tdst_GameObject *hud) {
    if (!hud) return;
    SlotsGameInterfaceManager::Procedure scope(hud);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    AIModel_Trace("GameInterfaceManager - Activated");
    // An activation with no deactivation to match puts the count back to 0 and leaves the track as
    // it is. A negative count would make the next deactivation look like a nested one.
    if (--SlotsGameInterfaceManager::mi_Deactivations(self) < 0) {
        SlotsGameInterfaceManager::mi_Deactivations(self) = 0;
        AIModel_Trace("WARNING: GameInterfaceManager - Activated once too much");
        return;
    }
    if (SlotsGameInterfaceManager::mi_Deactivations(self) != 0) return;
    SetTrack(kResumeTrack);
    // Lets the resume track stamp its own start on its first run, so the delay is counted from
    // there.
    SlotsGameInterfaceManager::mf_ResumeStart(self) = -1.0f;
}

int GameInterfaceManager_InitTrack() {
    OBJ_tdst_GameObject *hud = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsGameInterfaceManager::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    // The track passes here twice. The first run builds the effects and suspends for 2 s with this
    // marker; the second finds the marker and hands over to the main track.
    if (TrackCtx::Marker() == kInitDone) {
        AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kMainTrack));
        return AIModel_C_TrackDone;
    }
    AI_EvalFunc_MSGEnable_C(hud);
    // Stored in the block at once, because the helpers that address a part look the effect up
    // there.
    const int32_t key = SlotsGameInterfaceManager::mi_HudEffect(self) = AI_EvalFunc_GFXEffectCreate_C(hud, kHudType, kHudCaller);
    AI_EvalFunc_GFXEffectFloatSet_C(hud, key, 24000, 1.4f);
    AI_EvalFunc_GFXEffectFloatSet_C(hud, key, kOpacity, 0.0f);
    const MATH_tdst_Vector scale{0.015625f, 0.02083f, 80.0f};
    AI_EvalFunc_GFXEffectVectorSet_C(hud, key, 24200, &scale);
    AI_EvalFunc_GFXEffectStateBitSet_C(hud, key, 8, 1);

    struct Part {
        int32_t part;
        char kind;
        int32_t flags;
        float x, y, w, h;
        int32_t body, fill;
        int32_t params[3]; // none when the first is 0
    };
    const Part fixed[] = {
        {kLife, 'D', 1, 0.0f, 0.0f, 0.106667f, 0.066667f, 0, 1, {30, 255, 2}},
        {kGauge, 'F', 0, 0.0453336f, 0.062f, kPartW, 0.066667f, 3, -1, {255, 255, 4}},
        {kGaugeFrame, 'G', 16, kPartX, 0.075f, kPartW, 0.066667f, 5, -1, {}},
        {kMarkerPart, 'G', 16, kPartX, 0.185417f, kPartW, kRowStep, 9, -1, {}},
        {kTankMarker, 'E', 0, kTankX, 0.185417f, kTankW, kRowStep, 10, -1, {}},
        {kHalfTank, 'E', 0, kTankX, 0.185417f, kTankW, kRowStep, 26, -1, {-1, 255, 27}},
    };
    auto attach = [&](const Part &p) {
        AI_EvalFunc_GFXElementAttach_C(hud, key, p.part, p.kind, p.flags, p.x, p.y, p.w, p.h, p.body, p.fill);
        if (p.params[0]) AI_EvalFunc_GFXAnimatorParamsSet_C(hud, key, p.part, p.params[0], p.params[1], p.params[2]);
    };
    for (const Part &p : fixed) attach(p);
    AI_EvalFunc_GFXAnimatorCall4_C(hud, key, kMarkerPart, 0.34375f, 0.0f, 1.0f, 1.0f);
    for (int32_t i = 0; i < kParts; ++i) {
        // A segment and its fill share the same place and size, so the fill covers the segment
        // exactly.
        attach({kSegment + i, 'G', 16, kPartX, Row(i), kPartW, kRowStep, 6, -1, {}});
        attach({kFillPart + i, 'G', 16, kPartX, Row(i), kPartW, kRowStep, -1, 7, {}});
        attach({kTank + i, 'E', 0, kTankX, Row(i), kTankW, kRowStep, 10, 26, {32, 255, 27}});
    }

    const int32_t companion = SlotsGameInterfaceManager::mi_CompanionEffect(self) =
        AI_EvalFunc_GFXEffectCreate_C(hud, kCompanionType, kCompanionCaller);
    AI_EvalFunc_GFXEffectIntSet_C(hud, companion, 23100, 28);
    AI_EvalFunc_GFXEffectFloatSet_C(hud, companion, 23000, 0.875f);
    AI_EvalFunc_GFXEffectFloatSet_C(hud, companion, 23001, 0.075f);
    AI_EvalFunc_GFXEffectIntSet_C(hud, companion, 23101, 29);
    AI_EvalFunc_GFXEffectFloatSet_C(hud, companion, 23002, 0.05f);
    AI_EvalFunc_GFXEffectFloatSet_C(hud, companion, 23003, 0.266667f);
    AI_EvalFunc_GFXEffectStateBitSet_C(hud, companion, kShown, 0);
    AI_EvalFunc_GFXEffectFloatSet_C(hud, companion, kCompanionOpacity, 0.0f);

    // Needs both effects, whose keys it reads from the block. The instant form makes the first
    // picture show the real values instead of gauges moving up to them, and fills the copies so
    // that the main track's first comparison finds no false changes.
    GameInterfaceManager_fn_RefreshHUD(hud, 1);
    GameInterfaceManager_fn_UpdateHUDAlpha(hud);
    // Comes after the opacity update, which may just have switched the effect on; the HUD stays
    // hidden through the wait.
    AI_EvalFunc_GFXEffectStateBitSet_C(hud, key, kShown, 0);
    SlotsGameInterfaceManager::mi_CameraState(self) = 2;
    AI_EvalFunc_TIMEWait_C(2.0f);
    return TrackCtx::Suspend(kInitDone);
}

int GameInterfaceManager_MainTrack() {
    OBJ_tdst_GameObject *hud = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsGameInterfaceManager::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    // Taken before anything is refreshed, while the copy still holds the last frame's health.
    bool changed = Word(kHealth) != SlotsGameInterfaceManager::mi_Life(self);
    SlotsGameInterfaceManager::mf_FrameDuration(self) = AI_EvalFunc_TIMEGetDt_C();
    // A running warning counts as a change in every frame, which keeps the HUD fully visible as
    // long as life is low.
    if (WarnLowLife(hud)) changed = true;
    if (Word(kMaxHealth) != SlotsGameInterfaceManager::mi_SecondLife(self)) {
        if (Word(kMaxHealth) > SlotsGameInterfaceManager::mi_SecondLife(self)) GameInterfaceManager_fn_PlayHUDEvent(hud, 0);
        changed = true;
    }
    int32_t wants = 0;
    Vantor_fn_bWantsHUD(AI_EvalFunc_AIGlobalGet_C(0), &wants);
    if (wants == 1) GameInterfaceManagerHold(2.0f);
    // Both sides are reduced to zero or not zero, so only gaining or losing the second weapon
    // counts. The parts are restarted or hidden here, and the refresh at the end draws them.
    if ((Word(kSecondWeapon) == 0) != (SlotsGameInterfaceManager::mi_PartsShown(self) == 0)) {
        if (Word(kSecondWeapon))
            GameInterfaceManager_fn_RestartParts(hud);
        else
            GameInterfaceManager_fn_HideParts(hud);
        changed = true;
    }
    if (Word(kSecondWeapon) && CompareValues(hud)) changed = true;
    // The copy still says the weapon is drawn although the live word doesn't, so this is true only
    // in the frame it is put away. After the refresh the two agree, so the test can't move below
    // it.
    if (Word(kWeaponDrawn) == 0 && SlotsGameInterfaceManager::mi_KeepVisible(self) != 0) GameInterfaceManagerHold(5.0f);
    OBJ_tdst_GameObject *companion = ShownCompanion();
    // A new companion level leaves early and skips the hold test below. The change flag set here
    // makes the next frame without a change start the 10 s hold.
    if (companion && CompanionLevel(companion) != SlotsGameInterfaceManager::mi_CompanionLevel(self)) {
        SlotsGameInterfaceManager::mi_Changed(self) = 1;
        GameInterfaceManager_fn_RefreshHUD(hud, 0);
        GameInterfaceManager_fn_UpdateHUDAlpha(hud);
        return AIModel_C_TrackDone;
    }
    if (AIModel_Ref(companion) != SlotsGameInterfaceManager::mo_Companion(self)) changed = true;
    // True only in the first frame without a change after one with a change. The hold then takes
    // over from the flag, which the next line clears.
    if (!changed && SlotsGameInterfaceManager::mi_Changed(self)) GameInterfaceManagerHold(10.0f);
    SlotsGameInterfaceManager::mi_Changed(self) = changed;
    GameInterfaceManager_fn_RefreshHUD(hud, 0);
    GameInterfaceManager_fn_UpdateHUDAlpha(hud);
    return AIModel_C_TrackDone;
}

int GameInterfaceManager_CameraWatcher() {
    OBJ_tdst_GameObject *hud = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsGameInterfaceManager::Fits(self)) return AIModel_C_TrackDone;
    AIModel_MessageSinkTrack();
    const float parameter = AI_EvalFunc_CAMCurrentParamGet_C();
    if (parameter > 0.0f && SlotsGameInterfaceManager::mi_CameraState(self) != 1) {
        // Set before the call, whose opacity update reads the state and so hides the HUD in this
        // same frame.
        SlotsGameInterfaceManager::mi_CameraState(self) = 1;
        GameInterfaceManager_fn_Deactivate(hud);
    } else if (parameter <= 0.0f && SlotsGameInterfaceManager::mi_CameraState(self) == 1) {
        SlotsGameInterfaceManager::mi_CameraState(self) = 2;
        ClearHold();
        GameInterfaceManager_fn_Activate(hud);
    }
    return AIModel_C_TrackDone;
}

// Runs in place of the main track while the HUD is deactivated. The update finds it inactive, so
// the opacity is held at 0.
int GameInterfaceManager_OpacityTrack() {
    if (!SlotsGameInterfaceManager::Fits(Self())) return AIModel_C_TrackDone;
    GameInterfaceManager_fn_UpdateHUDAlpha(AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

int GameInterfaceManager_ResumeTrack() {
    OBJ_tdst_GameObject *hud = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsGameInterfaceManager::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    // The first run after an activation stamps the start; later runs only wait for the 0.5 s to
    // pass.
    if (SlotsGameInterfaceManager::mf_ResumeStart(self) < 0.0f) SlotsGameInterfaceManager::mf_ResumeStart(self) = GameInterfaceManagerNow();
    if (!GameInterfaceManagerElapsed(SlotsGameInterfaceManager::mf_ResumeStart(self), kResumeDelay)) return AIModel_C_TrackDone;
    // Values may have changed while the HUD was off. Copying them now, before the main track takes
    // over, keeps it from playing sounds and animations for those old changes.
    GameInterfaceManager_fn_RefreshHUD(hud, 1);
    SetTrack(kMainTrack);
    return AIModel_C_TrackDone;
}

namespace {

// The main, opacity and resume keys also appear in g_refs, which is how the code above switches
// between these tracks.
const AI_tdst_CompiledRow kRows[] = {
    {GameInterfaceManager_C_InitTrackKey, GameInterfaceManager_InitTrack},
    {GameInterfaceManager_C_MainTrackKey, GameInterfaceManager_MainTrack},
    {GameInterfaceManager_C_CameraWatcherKey, GameInterfaceManager_CameraWatcher},
    {GameInterfaceManager_C_OpacityTrackKey, GameInterfaceManager_OpacityTrack},
    {GameInterfaceManager_C_ResumeTrackKey, GameInterfaceManager_ResumeTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, SlotsGameInterfaceManager::Info().ul_Words};

} // namespace

void GameInterfaceManager_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
