/*
 * Chooses which tutorial text is shown and fades it in and out. Requests gather in the manager's
 * words during a frame; the frame track lets the monitor add its own, passes the winner to the
 * selection step, then clears the request words for the next frame. Selection stores the entry and
 * its text pair and starts the fade-out, which hands over to the fade-in once the old text is
 * invisible. Opacity is kept in a manager word shared by both fades, so a change in mid-fade
 * carries on from the current level. The init track must run first, since it creates the text
 * effect the others write to.
 */
#include "logic/managers/HintManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "GlobalStateLayout.h"
#include "HintManagerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIworld_builtins.h"
#include "graphics/text/text_object.h"
#include "graphics/text/text_ops.h"
#include "logic/combat/CombatManager.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/managers/HintShared.h"
#include "logic/managers/HintTriggerMembers.h"
#include "logic/managers/HintTriggers.h"
#include "logic/shared/AIModel.h"

namespace hint_manager {

using HMS = SlotsHintManager;

// These values index the cache below, so the order here and the order of its keys must stay the
// same; the last one gives the cache its size.
enum { kFrame, kMonitor, kDisabler, kFadeIn, kFadeOut, kKeys };
RefCache<kKeys> g_tracks({{{'\'', HintManager_C_FrameTrackKey},
                           {'\'', HintManager_C_MonitorTrackKey},
                           {'\'', HintManager_C_DisablerTrackKey},
                           {'\'', HintManager_C_FadeInTrackKey},
                           {'\'', HintManager_C_FadeOutTrackKey}}});

constexpr int32_t kEffectType = 17, kShadow = 0, kText = 1, kAllLetters = -1, kFullAlpha = 255;
constexpr uint32_t kShadowColour = 0xff000000u, kTextColour = 0xff5f7078u;
constexpr float kFadeRate = 8.0f;
// Entries whose counter the selection never lowers.
constexpr int32_t kUncounted[] = {13, 14, 19, 21, 22};
constexpr int32_t kHighlighted[] = {11, 13, 16, 26, 45, 49, 54, 63, 77, 78, 80, 84};
struct MinDuration {
    int32_t entry;
    float seconds;
};
// Entries without a row have no minimum time.
constexpr MinDuration kMinDurations[] = {{12, 5.0f}, {34, 5.0f}, {50, 5.0f}, {15, 8.0f}, {16, 8.0f}, {18, 8.0f},
                                         {24, 8.0f}, {25, 8.0f}, {23, 10.0f}, {29, 3.0f}, {35, 3.0f}};
// The blinking letter effect of a highlighted entry.
constexpr uint32_t kBlinkKind = 2, kBlinkOn = 0xff6f787cu, kBlinkOff = 0xc04f6c74u;
constexpr float kBlinkPeriod = 0.1f;

bool InRange(int32_t entry) { return entry >= 0 && entry < Hint_C_Entries; }

// The range test guards the read of the priority table; an entry outside it ranks as 0.
int32_t Priority(AI_tdst_Instance *self, int32_t entry) { return InRange(entry) ? HMS::at_Priority(self, entry) : 0; }

bool Available(AI_tdst_Instance *self, int32_t entry) {
    if (!InRange(entry)) {
        AIModel_Trace("HintManager: entry out of range");
        return false;
    }
    // The entry number is tested first because only the lower entries have a show counter. A
    // counter at 0 means the hint has used up its showings and is refused.
    if (entry < Hint_C_CountedEntries && Hint_CounterValue(entry) == 0) return false;
    const int32_t requested = HMS::mi_Requested(self);
    // The comparison is strict: with a request of priority 5 standing, another 5 is refused and a
    // 6 replaces it.
    return requested == Hint_C_None || Priority(self, entry) > Priority(self, requested);
}

bool Elapsed(float since, float seconds) { return AI_EvalFunc_TIMEElapsed_C(since, seconds) != 0; }

void StartFadeOut() {
    // The refresh is done here too, because selection can be called from outside the manager's
    // tracks, where the cached functions may not have been looked up yet.
    g_tracks.Refresh();
    AI_EvalFunc_AITrackChange_C(HintManager_C_FadeTrack, g_tracks.Function(kFadeOut));
}

// The frame time without the global time factor; a zero factor holds the fade.
float FadeStep() {
    const float factor = AI_EvalFunc_TIMEFactorGet_C();
    if (factor == 0.0f) {
        AIModel_Trace("HintManager: the global time factor is 0");
        return 0.0f;
    }
    // Dividing by the factor keeps the fade at real speed in slow motion: a frame time of 0.01 at
    // factor 0.5 gives a step of 0.16, the same as 0.02 at factor 1. The zero test above also
    // keeps this division valid.
    return kFadeRate * AI_EvalFunc_TIMEGetDt_C() / factor;
}

float Approach(OBJ_tdst_GameObject *manager, float from, float to, float step) {
    float out = from;
    GameInterfaceManager_fn_Approach(manager, &out, from, to, step);
    return out;
}

// Shadow and text are separate strings and must get the same alpha, or one would show through
// while the other fades.
void SetAlpha(OBJ_tdst_GameObject *manager, int32_t alpha) {
    AI_EvalFunc_TEXTLettersAlphaSet_C(manager, kShadow, 0, kAllLetters, alpha);
    AI_EvalFunc_TEXTLettersAlphaSet_C(manager, kText, 0, kAllLetters, alpha);
}

// The text shown while the alpha is 0: empty strings, as the model's pair of constants.
void ClearStrings(OBJ_tdst_GameObject *manager) {
    AI_EvalFunc_TEXTStringSet_C(manager, kShadow, "");
    AI_EvalFunc_TEXTStringSet_C(manager, kText, "");
}

} // namespace hint_manager

void fni_IsSlotAvailable(OBJ_tdst_GameObject *manager, int32_t *out, int32_t entry) {
    *out = 0;
    if (!manager) return;
    // The scope makes the manager the current object, so Self() gives its words and not the
    // caller's.
    SlotsHintManager::Procedure scope(manager);
    *out = hint_manager::Available(Self(), entry) ? 1 : 0;
}

void fn_TryAcquireManagerSlot(OBJ_tdst_GameObject *manager, int32_t entry, const AI_tdst_TextRef *text) {
    if (!manager) return;
    SlotsHintManager::Procedure scope(manager);
    using HMS = SlotsHintManager;
    AI_tdst_Instance *self = Self();
    // A refused request changes nothing, so the earlier request keeps both its entry and its text.
    if (!hint_manager::Available(self, entry)) return;
    HMS::mi_Requested(self) = entry;
    // The text pair is stored with the entry and is not shown yet; selection copies it when the
    // entry wins the frame.
    HMS::mt_RequestedText(self, 0) = int32_t(text->ul_Key);
    HMS::mt_RequestedText(self, 1) = int32_t(text->ul_Index);
}

// Compares this frame's entry with the one handled last and acts on the difference. The last entry
// is a separate word from the one on screen: the first drives the counters and timers, the second
// tells the fades what to show.
void HintManager_fn_SelectEntry(OBJ_tdst_GameObject *manager, int32_t entry) {
    using namespace hint_manager;
    if (!manager) return;
    HMS::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    // During the minimum time the whole step is skipped, including the update of the last entry at
    // the end. The change is therefore still seen when the time is over: entry 12 stays 5 seconds
    // even if its request stops after 1, and its counter is lowered after that.
    if (HMS::mf_SelectTime(self) > 0.0f && HMS::mf_MinDuration(self) > 0.0f &&
        !Elapsed(HMS::mf_SelectTime(self), HMS::mf_MinDuration(self)))
        return;
    const int32_t last = HMS::mi_LastRequested(self);
    // A showing is used up when the requests leave the entry, not when it appears: entry 7 with
    // counter 3 goes to 2 once another entry or none follows. The test for no entry keeps -1 from
    // reaching the counter lookup, and a counter at 0 is not taken below it.
    if (std::find(std::begin(kUncounted), std::end(kUncounted), last) == std::end(kUncounted) && last != entry &&
        last != Hint_C_None && last < Hint_C_CountedEntries) {
        if (int32_t *counter = Hint_Counter(last); counter && *counter > 0) --*counter;
    }
    if (entry == Hint_C_None) {
        // Times of -1 switch off the duration tests, which ask for values above 0.
        HMS::mf_SelectTime(self) = HMS::mf_MaxDuration(self) = HMS::mf_MinDuration(self) = -1.0f;
        // The fade-out starts on the first frame without a request; later empty frames leave the
        // fade track alone and do not restart it.
        if (last != Hint_C_None) {
            HMS::mi_Entry(self) = Hint_C_None;
            StartFadeOut();
        }
    } else if (entry != last) {
        HMS::mf_SelectTime(self) = AI_EvalFunc_TIMEGet_C();
        HintManager_fnf_GetEntryMinDuration(AI_gpst_CurrentGameObject, &HMS::mf_MinDuration(self), entry);
        if (HMS::mi_Entry(self) != HMS::mi_Requested(self)) {
            // Entry and text are replaced before the fade-out runs, yet the old text stays on
            // screen, because the strings are loaded by the fade-in. The fade-out reads the new
            // entry at its end to decide what follows.
            HMS::mi_Entry(self) = HMS::mi_Requested(self);
            HMS::mt_ShownText(self, 0) = HMS::mt_RequestedText(self, 0);
            HMS::mt_ShownText(self, 1) = HMS::mt_RequestedText(self, 1);
            StartFadeOut();
        }
    } else if (HMS::mf_SelectTime(self) > 0.0f && HMS::mf_MaxDuration(self) > 0.0f &&
               Elapsed(HMS::mf_SelectTime(self), HMS::mf_MaxDuration(self))) {
        HMS::mi_Entry(self) = Hint_C_None;
        StartFadeOut();
    }
    HMS::mi_LastRequested(self) = entry;
}

void HintManager_fnf_GetEntryMinDuration(OBJ_tdst_GameObject *, float *out, int32_t entry) {
    *out = -1.0f;
    for (const hint_manager::MinDuration &row : hint_manager::kMinDurations)
        if (row.entry == entry) *out = row.seconds;
}

void HintManager_fni_IsHighlightedEntry(OBJ_tdst_GameObject *, int32_t *out, int32_t entry) {
    using namespace hint_manager;
    *out = std::find(std::begin(kHighlighted), std::end(kHighlighted), entry) != std::end(kHighlighted) ? 1 : 0;
}

void HintManager_fni_IsCombatOwnedByMainActor(OBJ_tdst_GameObject *, int32_t *out) {
    *out = 0;
    CombatManager_fn_bIsOwnerGlobalActor(Hint_Object(Hint_Object_CombatManager), out);
}

void HintManager_fni_GetCombatState(OBJ_tdst_GameObject *, int32_t *out) {
    CombatManager_fn_GetState(Hint_Object(Hint_Object_CombatManager), out);
}

// Builds the text effect with two empty, transparent strings and then makes the frame track the
// current one. The effect has to exist before its strings are set.
int HintManager_InitTrack() {
    using namespace hint_manager;
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!HMS::Fits(self)) return AIModel_C_TrackDone;
    g_tracks.Refresh();
    AI_EvalFunc_GFXEffectCreate_C(manager, kEffectType, HintManager_C_TextEffect);
    ClearStrings(manager);
    SetAlpha(manager, 0);
    // The shadow lies 0.002 further along both screen axes than the text, which gives the letters
    // their dark edge.
    const MATH_tdst_Vector shadowAt{0.502f, 0.852f, 0.2f}, textAt{0.5f, 0.85f, 0.2f};
    AI_EvalFunc_TEXTStringVectorSet_C(manager, kShadow, &shadowAt);
    AI_EvalFunc_TEXTStringVectorSet_C(manager, kText, &textAt);
    AI_EvalFunc_TEXTStringFieldSet_C(manager, kShadow, 5);
    AI_EvalFunc_TEXTStringFieldSet_C(manager, kText, 5);
    // State bit 0 starts off; the frame track sets or clears it each time it reaches its end.
    AI_EvalFunc_GFXEffectStateBitSet_C(manager, HintManager_C_TextEffect, 0, 0);
    AI_EvalFunc_AITrackCurChange_C(g_tracks.Function(kFrame));
    // No combat is known yet, neither for this frame nor for the one before, so the first combat
    // found counts as a new one.
    HMS::mi_InCombatLast(self) = HMS::mi_InCombat(self) = HMS::mi_SwordCombatLast(self) = HMS::mi_SwordCombat(self) = -1;
    return AIModel_C_TrackDone;
}

int HintManager_FrameTrack() {
    using namespace hint_manager;
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!HMS::Fits(self)) return AIModel_C_TrackDone;
    g_tracks.Refresh();
    int32_t active = 0;
    GameInterfaceManager_fn_bIsActive(Hint_Object(Hint_Object_Hud), &active);
    if (!active && uint32_t(Hint_GlobalStateWord(GlobalStateLayout::mi_CurrentMap)) == HintManager_C_TitleMap &&
        AI_EvalFunc_CAMCurrentParamGet_C() <= 0.0f)
        active = 1;
    if (active) {
        if (HMS::mi_MonitorOn(self)) {
            // The monitor runs before selection so that its request takes part in the same frame.
            // A result other than done is passed on at once, leaving selection and the clearing of
            // the request words for a later run.
            const int result = AI_EvalFunc_AIExecute_C(g_tracks.Function(kMonitor));
            if (result != AIModel_C_TrackDone) return result;
        }
        if (HMS::mi_DisablerOn(self)) {
            const int result = AI_EvalFunc_AIExecute_C(g_tracks.Function(kDisabler));
            if (result != AIModel_C_TrackDone) return result;
        }
    } else {
        // Dropping the request makes selection see no entry, so a text on screen fades out once
        // its minimum time allows.
        HMS::mi_Requested(self) = Hint_C_None;
    }
    HintManager_fn_SelectEntry(manager, HMS::mi_Requested(self));
    // This decides visibility alone. Selection above has already run, so counters and timers go on
    // while the options hide the text.
    const bool shown = Hint_GlobalStateWord(GlobalStateLayout::mi_OptionFlag47) != 0 && active &&
                       Hint_GlobalStateWord(GlobalStateLayout::mi_TutorialsOn) != 0;
    AI_EvalFunc_GFXEffectStateBitSet_C(manager, HintManager_C_TextEffect, 0, shown ? 1 : 0);
    // The copies must be taken before the words are cleared: they let the combat conditions tell a
    // new fight from one that goes on.
    HMS::mi_InCombatLast(self) = HMS::mi_InCombat(self);
    HMS::mi_SwordCombatLast(self) = HMS::mi_SwordCombat(self);
    HMS::mi_Requested(self) = HMS::mi_InCombat(self) = HMS::mi_SwordCombat(self) = Hint_C_None;
    return AIModel_C_TrackDone;
}

// Puts the counters of four entries at 0, after which any request for them is refused as used up.
int HintManager_DisablerTrack() {
    for (int32_t entry : {1, 2, 3, 5})
        if (int32_t *counter = Hint_Counter(entry)) *counter = 0;
    return AIModel_C_TrackDone;
}

int HintManager_FadeOutTrack() {
    using namespace hint_manager;
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!HMS::Fits(self)) return AIModel_C_TrackDone;
    g_tracks.Refresh();
    HMS::mf_Opacity(self) = Approach(manager, HMS::mf_Opacity(self), 0.0f, FadeStep());
    // Rounding ends the fade slightly early: an opacity of 0.001 gives 0.255, which becomes alpha
    // 0.
    const int32_t alpha = std::max(0, int32_t(std::lround(HMS::mf_Opacity(self) * 255.0f)));
    SetAlpha(manager, alpha);
    if (alpha != 0) return AIModel_C_TrackDone;
    // The exact 0 matters, since the fade-in recognises its first frame by it and loads the new
    // strings only then.
    HMS::mf_Opacity(self) = 0.0f;
    ClearStrings(manager);
    // The entry is read now, not when the fade began, so a request that changed meanwhile is
    // respected; with no entry the fade track ends here.
    if (HMS::mi_Entry(self) == Hint_C_None)
        AI_EvalFunc_AITrackCurClear_C();
    else
        AI_EvalFunc_AITrackCurChange_C(g_tracks.Function(kFadeIn));
    return AIModel_C_TrackDone;
}

int HintManager_FadeInTrack() {
    using namespace hint_manager;
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!HMS::Fits(self)) return AIModel_C_TrackDone;
    const float step = FadeStep();
    // Set-up is done while the opacity is exactly 0, when the strings can change unseen. Letter
    // effects are removed here so that the blink of an earlier entry does not carry over to the
    // new text.
    if (HMS::mf_Opacity(self) == 0.0f) {
        if (HMS::mi_Entry(self) == Hint_C_None) AIModel_Trace("HintManager: fade-in without an entry");
        const char *text = AI_GetTextString(Hint_Text(&HMS::mt_ShownText(self, 0)));
        // A text that cannot be found is shown as an empty string, and the fade runs as usual.
        if (!text) text = "";
        AI_EvalFunc_TEXTStringSet_C(manager, kShadow, text);
        AI_EvalFunc_TEXTStringSet_C(manager, kText, text);
        AI_EvalFunc_TEXTLettersColorSet_C(manager, kShadow, 0, kAllLetters, int32_t(kShadowColour));
        AI_EvalFunc_TEXTLettersColorSet_C(manager, kText, 0, kAllLetters, int32_t(kTextColour));
        TextObj_SetLettersSize(manager, kShadow, 0, kAllLetters, {-1.0f, 1.0f});
        TextObj_SetLettersSize(manager, kText, 0, kAllLetters, {-1.0f, 1.0f});
        TextObj_RemoveLetterEffect(manager, -1);
    }
    HMS::mf_Opacity(self) = Approach(manager, HMS::mf_Opacity(self), 1.0f, step);
    // Full alpha is reached by rounding too: 0.999 gives 254.745, which becomes 255. The opacity
    // is then set to exactly 1 so that the next fade-out starts from the full value.
    const int32_t alpha = std::min(kFullAlpha, int32_t(std::lround(HMS::mf_Opacity(self) * 255.0f)));
    SetAlpha(manager, alpha);
    if (alpha < kFullAlpha) return AIModel_C_TrackDone;
    HMS::mf_Opacity(self) = 1.0f;
    int32_t highlighted = 0;
    HintManager_fni_IsHighlightedEntry(manager, &highlighted, HMS::mi_Entry(self));
    // The blink is added once, because the track clears itself below on this same run.
    if (highlighted) {
        const int id = TextObj_AddLetterEffect(manager, kBlinkKind, kText, 0, kAllLetters);
        // A negative id means no effect was made, so there is nothing to set parameters on; the
        // text then stays steady.
        if (id >= 0) {
            TextObj_SetLetterEffectParam(manager, id, 0, 1);
            TextObj_SetLetterEffectParam(manager, id, 200, int32_t(kBlinkOn));
            TextObj_SetLetterEffectParam(manager, id, 201, int32_t(kBlinkOff));
            TextObj_SetLetterEffectFloat(manager, id, 250, kBlinkPeriod);
        }
    }
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

namespace hint_manager {

const AI_tdst_CompiledRow kManagerRows[] = {
    {HintManager_C_InitTrackKey, HintManager_InitTrack},         {HintManager_C_FrameTrackKey, HintManager_FrameTrack},
    {HintManager_C_MonitorTrackKey, HintManager_MonitorTrack},   {HintManager_C_DisablerTrackKey, HintManager_DisablerTrack},
    {HintManager_C_FadeInTrackKey, HintManager_FadeInTrack},     {HintManager_C_FadeOutTrackKey, HintManager_FadeOutTrack},
};
// The list states the size of the manager's block, which the tracks working on its words also
// check with Fits before reading them.
AI_tdst_CompiledList g_managerList{kManagerRows, int32_t(std::size(kManagerRows)), nullptr, HMS::Info().ul_Words};

} // namespace hint_manager

// Registers the triggers' lists along with the manager's own, so one call at start covers the
// whole hint system.
void HintManager_RegisterTracks() {
    AI_RegisterCompiledList(&hint_manager::g_managerList);
    HintTriggers_RegisterTracks();
    HintTriggerMembers_RegisterTracks();
}
