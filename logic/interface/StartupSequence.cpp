/*
 * Builds the five message-box layouts, raises a black curtain effect, waits for the front end's
 * results, applies saved options, plays the intro movies and requests the title map. The work is
 * cut into track functions that run as small polls: a track that is not ready returns and leaves
 * the current track as it is, and one that is done switches to another or clears the track.
 * Wait-result leads to result-branch, which goes to profiles or straight to movies; profiles goes
 * on to movies, or back to waiting on failure. Progress is kept in the model's block and in the
 * global state, so the functions hold nothing between calls. The layouts track has to run before
 * the language is applied, because it sets the text file words that the language step reads.
 */
#include "logic/interface/StartupSequence.h"

#include <cstdint>
#include <iterator>

#include "GlobalStateLayout.h"
#include "StartupSequenceLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AIsave.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AImovies.h"
#include "ai/builtins/AIoverlay.h"
#include "engine/Text/TEXTload.h"
#include "logic/interface/MenusOptionsWord.h"
#include "logic/interface/MenusPageItems.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "sdk/MATHs/MATHvector.h"

// MoviesTrack picks these by index, so the order matters: index 0 is Startup_A and index 3 is
// Startup_D.
const char *const StartupSequence_gasz_Movies[5] = {"Startup_A", "Startup_B", "Startup_C", "Startup_D", "Startup_E"};

namespace {
using GS = SlotsGlobalState;

// Row numbers of the reference cache below, in the same order; the last enumerator is the row
// count, so a new key goes before it and gets its own cache row.
enum { kOverlayObject, kClick, kSelect, kWaitResult, kResultBranch, kProfiles, kMovies, kStartupSequenceKeys };
// Row 0 is read as an object, rows 1 and 2 as values and rows 3 to 6 as functions, so the kind
// character of a row has to suit the accessor used on it. Tracks call Refresh before they read a
// row.
RefCache<kStartupSequenceKeys> g_startupSequenceRefs({{{'(', 0x0b0044f7},
                         {'/', 0xf00e0006},
                         {'/', 0xf00e0005},
                         {'\'', StartupSequence_C_WaitResultKey},
                         {'\'', StartupSequence_C_ResultBranchKey},
                         {'\'', StartupSequence_C_ProfilesKey},
                         {'\'', StartupSequence_C_MoviesKey}}});

// The family's working words in this model's block; its two world effects
// are the keys the layouts track creates.
constexpr int32_t kGlowEffect = 11, kFrameEffect = 10;
// Tells the shared page procedures which words of this model's block to use. The order of the
// entries is that of Menus_tdst_PageSlots, so an entry put in the wrong place makes a procedure
// work on another word without a build error.
const Menus_tdst_PageSlots kPageSlots = {
    Slots<StartupSequenceLayout>::Info(),
    StartupSequenceLayout::mi_BuildPage,
    StartupSequenceLayout::mi_NavigationSound,
    StartupSequenceLayout::mi_ItemCount,
    StartupSequenceLayout::mi_LastItem,
    StartupSequenceLayout::mi_LastText,
    StartupSequenceLayout::mv_TextOffset,
    StartupSequenceLayout::mi_TextStep,
    StartupSequenceLayout::mi_TitleStyle,
    StartupSequenceLayout::ai_PageItems,
    {StartupSequenceLayout::ai_Conditions + 2, StartupSequenceLayout::ai_Conditions + 3},
    {StartupSequenceLayout::ai_Conditions + 4, StartupSequenceLayout::ai_Conditions + 5},
    StartupSequenceLayout::mf_ItemSpacing,
    StartupSequenceLayout::mv_TextPosition,
    StartupSequenceLayout::mi_ItemStyle,
    {Menus_C_NoSlot, Menus_C_NoSlot},
    {kGlowEffect, kFrameEffect},
    StartupSequenceLayout::mi_ValidateSound,
    StartupSequenceLayout::ai_Conditions,
};

constexpr uint32_t kTextFile = 0x0b00461d, kBoxTextFile = 0x0b008c4e;
constexpr int32_t kBoxProfileText = 37, kLayoutText = 8;
constexpr int32_t kStartupSequenceEffectsGroup = 2, kOwnSelf = 0, kFirstStep = 4;
constexpr float kPageX = 0.5f, kPageY = 0.45f, kSpacing = 0.066667f;
constexpr int32_t kGrey = int32_t(0xff5f7078u), kNoFont = -1, kLayoutTextStyle = 2;
// Buttons of the layouts of message slots 0-4.
constexpr int32_t kLayoutButtons[5] = {0, 1, 2, 3, 0};
// BuildLayout indexes kLayoutButtons by slot without a check, so this must not exceed the number
// of entries there.
constexpr int32_t kLayouts = 5;

// Front-end results (save status entries): 0 none, 1 succeeded, 2 failed, -1 error.
constexpr int32_t kProfilesResult = 1, kStartResult = 2, kProfilesPresent = 5;
// Profile information kinds.
constexpr int32_t kInfoCount = 1, kInfoOptions = 6, kInfoActive = 8;

constexpr int32_t kCurtainKey = 1023, kCurtainType = 25;
constexpr int32_t kOpaqueBlack = int32_t(0xff000000u);
constexpr int32_t kMapCountdown = 3;
// Bits 12 to 15 of a profile's options: a word of 0x1234a gives 0x2000.
constexpr uint32_t kProgressOptionBits = 0xf000;

// Falls back to the start-up object itself when the overlay object does not resolve, so the
// layouts still get an owner.
OBJ_tdst_GameObject *StartupSequenceLayoutOwner(OBJ_tdst_GameObject *self) {
    OBJ_tdst_GameObject *overlay = g_startupSequenceRefs.Object(kOverlayObject);
    return overlay ? overlay : self;
}

// Success and failure both count as settled; 0 (none yet) and -1 (error) do not, so callers keep
// polling on those.
bool Settled(int32_t result) { return result == 1 || result == 2; }

// The row must be one of the function rows, kWaitResult to kMovies, and the cache must have been
// refreshed by the calling track.
void Switch(int row) { AI_EvalFunc_AITrackCurChange_C(g_startupSequenceRefs.Function(row)); }

// One message slot's layout: a page of blank items; the answering ones get
// their answer actions and the page's text element a caption line.
void BuildLayout(OBJ_tdst_GameObject *owner, int32_t slot) {
    // Slot 0 starts at text step 4 and each later slot carries on from the step word left by the
    // one before, so the slots have to be built in ascending order.
    AI_tdst_Instance *self = Self();
    int32_t page = -1;
    MenusPage_Create(kPageSlots, owner, &page, kOwnSelf, slot == 0 ? kFirstStep : SlotsStartupSequence::mi_TextStep(self), kPageX,
                     kPageY, kSpacing);
    // Taken right after the page is created and before items are added, so the caption below goes
    // on the page's own text element.
    const int32_t pageText = SlotsStartupSequence::mi_LastText(self);
    const int32_t buttons = kLayoutButtons[slot];
    // Slots 0 and 4 have no answers, yet still get one item without an action, so that their page
    // is not empty.
    if (buttons == 0) {
        int32_t item = -1;
        MenusPage_AddTogglableItem(kPageSlots, owner, &item, kOwnSelf, nullptr);
    }
    // Answers count from 1, as 0 means no answer yet. Slot 2 has two buttons, so it gets two items
    // whose actions answer 1 and 2.
    for (int32_t answer = 1; answer <= buttons; ++answer) {
        int32_t item = -1, reaction = -1;
        MenusPage_AddTogglableItem(kPageSlots, owner, &item, kOwnSelf, nullptr);
        MenusPage_ItemAddAction(kPageSlots, owner, &reaction, kOwnSelf, AI_EvalFunc_OVLActionAnswerCreate_C(owner, answer),
                                item);
    }
    if (buttons > 0) {
        const MATH_tdst_Vector offset{-0.8f, 0.0f, 0.0f};
        // A reference into the block: the increment after the caption is what moves the next
        // slot's page on to a fresh step.
        int32_t &step = SlotsStartupSequence::mi_TextStep(self);
        AI_EvalFunc_OVLSequenceAddStep_C(owner, pageText, SlotsStartupSequence::mi_TextsFile(self), SlotsStartupSequence::mi_TextsFirst(self) + kLayoutText,
                                         step, kNoFont, kLayoutTextStyle, kGrey, kGrey, &SlotsStartupSequence::mv_TextPosition(self),
                                         &offset);
        ++step;
    }
    // Linking comes after the last item is added, and the page is put in its message slot only
    // once it is complete.
    MenusPage_LinkItems(kPageSlots, owner, kOwnSelf);
    AI_EvalFunc_OVLMessageSlotSet_C(slot, page);
}

int32_t Info(int32_t kind) { return AI_EvalFunc_SAVESlotInfoGet_C(kind); }

} // namespace

// The scope is opened first because Self() below has to give the block of the object passed in.
// Without a global state, or when the unpacking reports no language, the text slots stay as they
// are.
void Menus_fn_UnpackLanguage(OBJ_tdst_GameObject *startup) {
    SlotsStartupSequence::Procedure scope(startup);
    AI_tdst_Instance *state = LevelFlow_State();
    if (!state || !MenusOptions_UnpackLanguage(state)) return;
    MenusOptions_WriteTextSlots(startup, SlotsStartupSequence::mi_TextsFile(Self()), SlotsStartupSequence::mi_TextsFirst(Self()));
}

// Reads the options word from the global state, so a caller with new options stores them there
// first. Without a global state nothing is applied. The language comes last and opens its own
// scope, since that procedure can also be called alone.
void Menus_fn_ApplyOptionsWord(OBJ_tdst_GameObject *startup) {
    SlotsStartupSequence::Procedure scope(startup);
    AI_tdst_Instance *state = LevelFlow_State();
    if (!state) return;
    MenusOptions_UnpackVolumes(state);
    MenusOptions_UnpackGameOptions(state);
    MenusOptions_UnpackController(state);
    MenusOptions_UnpackTutorials(state);
    Menus_fn_UnpackLanguage(startup);
}

int StartupSequence_LayoutsTrack() {
    OBJ_tdst_GameObject *startup = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // Tracks check that the block fits this layout before they touch a slot; if not, they return
    // without changing anything.
    if (!SlotsStartupSequence::Fits(self)) return AIModel_C_TrackDone;
    g_startupSequenceRefs.Refresh();
    OBJ_tdst_GameObject *owner = StartupSequenceLayoutOwner(startup);
    // Clears what the owner already holds, so that a second run does not add to it. It has to
    // precede the conditions, sounds and pages below, which are made for the same owner.
    AI_EvalFunc_OVLDestroyOwned_C(owner);
    for (int32_t i = 0; i < Menus_C_Conditions; ++i) SlotsStartupSequence::ai_Conditions(self, i) = MenusPage_CreateCondition(owner, i);
    SlotsStartupSequence::mi_NavigationSound(self) = AI_EvalFunc_OVLActionSoundCreate_C(owner, kStartupSequenceEffectsGroup, int32_t(g_startupSequenceRefs.Value(kClick)));
    SlotsStartupSequence::mi_ValidateSound(self) = AI_EvalFunc_OVLActionSoundCreate_C(owner, kStartupSequenceEffectsGroup, int32_t(g_startupSequenceRefs.Value(kSelect)));
    // Set before the text slots are written and the layouts built, as both take the text file and
    // first index from these words; the caption is then text 0 + 8 of that file.
    SlotsStartupSequence::mi_TextsFile(self) = int32_t(kTextFile);
    SlotsStartupSequence::mi_TextsFirst(self) = 0;
    MenusOptions_WriteTextSlots(startup, SlotsStartupSequence::mi_TextsFile(self), SlotsStartupSequence::mi_TextsFirst(self));
    MenusPage_CreateGlowEffect(startup, kGlowEffect, 0.0f, 0.0f, -3, 0.9f, 0.85f);
    AI_EvalFunc_GFXEffectCreate_C(startup, 17, kFrameEffect);
    AI_EvalFunc_GFXEffectStateBitSet_C(startup, kFrameEffect, 0, 0);
    for (int32_t slot = 0; slot < kLayouts; ++slot) BuildLayout(owner, slot);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int StartupSequence_CurtainTrack() {
    OBJ_tdst_GameObject *startup = AI_gpst_CurrentGameObject;
    if (!SlotsStartupSequence::Fits(Self())) return AIModel_C_TrackDone;
    // The last movie step sets this back to 0, so the setting holds for the whole sequence between
    // them.
    AI_EvalFunc_INOSettingSet_C(1);
    AI_EvalFunc_GFXEffectCreate_C(startup, kCurtainType, kCurtainKey);
    AI_EvalFunc_GFXEffectIntSet_C(startup, kCurtainKey, 25100, kOpaqueBlack);
    AI_EvalFunc_GFXEffectFloatSet_C(startup, kCurtainKey, 25000, 0.0f);
    AI_EvalFunc_GFXEffectFloatSet_C(startup, kCurtainKey, 25002, 0.0f);
    AI_EvalFunc_GFXEffectFloatSet_C(startup, kCurtainKey, 25001, 10000000.0f);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int StartupSequence_WaitResultTrack() {
    if (!SlotsStartupSequence::Fits(Self())) return AIModel_C_TrackDone;
    g_startupSequenceRefs.Refresh();
    if (Settled(AI_EvalFunc_SAVEStatusGet_C(kStartResult))) Switch(kResultBranch);
    return AIModel_C_TrackDone;
}

int StartupSequence_ResultBranchTrack() {
    if (!SlotsStartupSequence::Fits(Self())) return AIModel_C_TrackDone;
    g_startupSequenceRefs.Refresh();
    // Checks the result again instead of relying on the waiting track. A failed start result
    // passes too: from here only the presence of profiles decides the way.
    if (!Settled(AI_EvalFunc_SAVEStatusGet_C(kStartResult))) return AIModel_C_TrackDone;
    if (AI_EvalFunc_SAVEStatusGet_C(kProfilesPresent) != 0) {
        Switch(kProfiles);
    } else {
        // Reset before the switch, so the movies track starts from its first step.
        SlotsStartupSequence::mi_MovieState(Self()) = 0;
        Switch(kMovies);
    }
    return AIModel_C_TrackDone;
}

// Waits for the profile result, then takes the options of the first active profile and collects
// the progress bits of the active ones. With no profiles the loop is skipped and the movies still
// start.
int StartupSequence_ProfilesTrack() {
    OBJ_tdst_GameObject *startup = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsStartupSequence::Fits(self)) return AIModel_C_TrackDone;
    g_startupSequenceRefs.Refresh();
    const int32_t result = AI_EvalFunc_SAVEStatusGet_C(kProfilesResult);
    if (result == 2 || result == -1) {
        AIModel_Trace("StartupSequence: the profiles failed to load");
        // Goes back to waiting rather than on to the movies. While the start result stays settled
        // and profiles are present, the branch leads here again and the profile result is read
        // anew.
        Switch(kWaitResult);
        return AIModel_C_TrackDone;
    }
    if (result != 1) return AIModel_C_TrackDone;
    // The information built-in answers by kind alone, so every profile reads the same.
    const int32_t profiles = AI_EvalFunc_SAVEStatusGet_C(kProfilesPresent) != 0 ? Info(kInfoCount) : 0;
    AI_tdst_Instance *state = LevelFlow_State();
    bool shown = false;
    for (int32_t i = 0; i < profiles; ++i) {
        if (!Info(kInfoActive)) continue;
        if (!shown) {
            // Stored before the apply call, which reads the word back from the global state. The
            // shown flag limits this and the message box to the first active profile.
            if (state) GS::mi_OptionsWord(state) = Info(kInfoOptions);
            Menus_fn_ApplyOptionsWord(startup);
            const char *text = TEXT_GetString(kBoxTextFile, kBoxProfileText);
            AI_EvalFunc_OVLMessageShow_C(text ? text : "", 0, 0, "", "", "");
            shown = true;
        }
        // Merged with OR, so progress bits that are already set survive.
        if (state) GS::mi_ProgressWord(state) |= int32_t(uint32_t(Info(kInfoOptions)) & kProgressOptionBits);
    }
    SlotsStartupSequence::mi_MovieState(self) = 0;
    Switch(kMovies);
    return AIModel_C_TrackDone;
}

// Does one step per call and keeps the step number in the block. The numbers are not in playing
// order: from 0 the steps run 1, 5, 6, 3, 4, which plays Startup_A, B, C and D and then requests
// the title map.
int StartupSequence_MoviesTrack() {
    AI_tdst_Instance *self = Self();
    if (!SlotsStartupSequence::Fits(self)) return AIModel_C_TrackDone;
    int32_t &state = SlotsStartupSequence::mi_MovieState(self);
    const auto play = [](int32_t movie, int32_t skippable) {
        AI_EvalFunc_VIDPlayFile_C(StartupSequence_gasz_Movies[movie], skippable, 0);
    };
    switch (state) {
    case 0: state = 1; break;
    case 1:
        play(0, 1);
        state = 5;
        break;
    case 5:
        play(1, 1);
        state = 6;
        break;
    case 6:
        play(2, 1);
        state = 3;
        break;
    case 2:
        play(4, 0);
        state = 3;
        break;
    case 3:
        play(3, 1);
        if (AI_tdst_Instance *global = LevelFlow_State()) GS::mi_StartFlags(global) |= 2;
        state = 4;
        break;
    case 4:
        // Checkpoint and requested map are both set to the title map, and the countdown starts
        // only after the request is in place.
        if (AI_tdst_Instance *global = LevelFlow_State()) {
            GS::mi_CheckpointMap(global) = StartupSequence_C_TitleMap;
            GS::mi_CheckpointEntry(global) = -1;
            GS::mi_RequestedMap(global) = StartupSequence_C_TitleMap;
            GS::mi_ChangeCountdown(global) = kMapCountdown;
        }
        AI_EvalFunc_INOSettingSet_C(0);
        // Back to the first step, so a later run of the track plays from the start.
        state = 0;
        AI_EvalFunc_AITrackCurClear_C();
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

int StartupSequence_IdleTrack() { return AIModel_C_TrackDone; }

namespace {

// Ties each function key to its track. A track switched to by key needs a row here as well as one
// in the reference cache.
const AI_tdst_CompiledRow kRows[] = {
    {StartupSequence_C_LayoutsKey, StartupSequence_LayoutsTrack},
    {StartupSequence_C_CurtainKey, StartupSequence_CurtainTrack},
    {StartupSequence_C_WaitResultKey, StartupSequence_WaitResultTrack},
    {StartupSequence_C_ResultBranchKey, StartupSequence_ResultBranchTrack},
    {StartupSequence_C_ProfilesKey, StartupSequence_ProfilesTrack},
    {StartupSequence_C_MoviesKey, StartupSequence_MoviesTrack},
    {StartupSequence_C_IdleKey, StartupSequence_IdleTrack},
};
// Carries the block size in words along with the rows. The list is handed over by pointer, so it
// has static storage, and the row count follows the table by itself.
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, SlotsStartupSequence::Info().ul_Words};

} // namespace

void StartupSequence_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
