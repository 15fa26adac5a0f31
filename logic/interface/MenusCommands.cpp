/*
 * Turns the menus object's queued messages into menu actions and steps the message-box sequence,
 * all from the model's message track. A pass empties the queue first, then advances mi_BoxState by
 * one step, then runs the two confirmation boxes whose flags are set. Command handlers change
 * GlobalState words, sound levels or pages, redraw the affected rows, and pack or unpack the
 * options word so that a page can be cancelled. Handlers look up objects, tracks and samples in
 * one reference cache, which the message track refreshes before dispatching. A table at the end
 * ties the model's track keys to their functions for registration.
 */
#include <cstdint>
#include <iterator>

#include "GlobalStateLayout.h"
#include "MenusLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AIsave.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AImovies.h"
#include "ai/builtins/AIoverlay.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/Text/TEXTload.h"
#include "logic/camera/CameraRequests.h"
#include "logic/interface/Menus.h"
#include "logic/interface/MenusSaveFlows.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_interface.h"

namespace {

using GS = SlotsGlobalState;

// Row numbers into g_commandsRefs; the last enumerator is the cache's size, so a new key goes
// before it.
enum {
    kCommandsGlobal,
    kCommandsCamera,
    kFrameTrack,
    kFrameTrackNoPause,
    kSoundPageTrack,
    kTextSequenceTrack,
    kSaveResultTrack,
    kCommandsClick,
    kCommandsMenuMusic,
    kSampleLine,
    kCommandsKeys
};
// The entries stand in the order of the enum above, since lookups go by row number: a key added to
// one list alone shifts the later rows. Rows tagged '(' are read with Object, those tagged '\''
// with Function and those tagged '/' with Value.
RefCache<kCommandsKeys> g_commandsRefs({{{'(', AIModel_C_Key_Global},
                         {'(', AIModel_C_Key_Camera},
                         {'\'', Menus_C_FrameTrackKey},
                         {'\'', Menus_C_FrameTrackNoPauseKey},
                         {'\'', Menus_C_SoundPageTrackKey},
                         {'\'', Menus_C_TextSequenceTrackKey},
                         {'\'', Menus_C_SaveResultTrackKey},
                         {'/', 0xf00e0006},
                         {'/', 0xf0070070},
                         {'/', 0xf00a0001}}});

constexpr int32_t kCommandsMusicGroup = 0, kCommandsVoiceGroup = 1, kClickGroup = 2, kWorkTrack = 3, kFrameTrackIndex = 2;
constexpr uint32_t kTitleMap = 0x0e00016c;
constexpr int32_t kFadeEffect = 14, kCommandsStatusStorage = 5;
constexpr float kBoxWait = 0.5f;
// Marker left by Wait and compared at the start of the message track, which tells a resumed pass
// from an ordinary one.
constexpr int32_t kResumedAfterWait = 1;
// Titles use offsets 0 to 24 from the first box text; the button text shared by them all sits at
// offset 26.
constexpr int32_t kTextSequenceLength = 25, kTextSequenceButton = 26;

// Message-box states (mi_BoxState).
enum : int32_t {
    // Negative states form three chains: -7, -3, -2 fades out and shows the box; -1, -4, -3, -2
    // plays a movie before it; -5, -6, 0 fades out and resumes the game. Positive states belong to
    // fn_SaveGameProcess.
    kBoxIdle = 0,
    kBoxFadeOutFirst = -7,
    kBoxPauseFadeIn = -3,
    kBoxShow = -2,
    kMovieFadeOut = -1,
    kMoviePlay = -4,
    kEndFadeOut = -5,
    kEndResume = -6,
};

// Drops the handle of the started sound; VolumeRow makes the call itself where it has to keep the
// handle.
void CommandsPlay(OBJ_tdst_GameObject *menus, int32_t group, int row) { AI_EvalFunc_SNDCall_C(menus, group, g_commandsRefs.Value(row)); }

void CommandsSetFlag(int32_t &word, int32_t parameter) { word = parameter != 0 ? 1 : 0; }
// Tests against 0 because unpacking leaves 4 or 8 in the inversion words: such a value toggles to
// 0, and the next toggle gives 1.
void Toggle(int32_t &word) { word = word == 0 ? 1 : 0; }

void FadeToBlack(OBJ_tdst_GameObject *menus) { Menus_fn_BoxFade(menus, 0.5f, 0.0f, 10000000.0f); }

// The result has to be returned from the track itself, as it carries the suspension.
int Wait() {
    AI_EvalFunc_TIMEWait_C(kBoxWait);
    return TrackCtx::Suspend(kResumedAfterWait);
}

// An unknown or unchanged language skips the text and music work, but the page command at the end
// is sent in every case.
void Language(OBJ_tdst_GameObject *menus, int32_t language) {
    if (language < 0 || language >= TEXT_GetLanguageCount()) {
        AIModel_Trace("Menus: language out of range");
    } else if (language != TEXT_GetLanguage()) {
        TEXT_SetLanguage(language);
        Menus_fn_RefreshTextSlots(menus);
        CommandsPlay(menus, kCommandsMusicGroup, kCommandsMenuMusic);
        // The menu music was started just above; with the pause menu open its group is paused
        // again at once.
        if (SlotsMenus::mi_PauseMenuOpen(Self())) SNDITF_PauseGroup(kCommandsMusicGroup);
    }
    AI_EvalFunc_OVLPageCommand_C(-1, 0);
}

// Rows 1 to 3 raise groups 0 to 2 and rows -1 to -3 lower them: row 2 raises group 1, row -3
// lowers group 2. Row 0 would give group -1, but OptionRow returns before that.
void VolumeRow(OBJ_tdst_GameObject *menus, int32_t row) {
    const int32_t group = row > 0 ? row - 1 : -row - 1;
    if (group > 2) return;
    int32_t level = 0, ok = 0;
    Menus_fn_GetGroupVolumeLevel(menus, group, &level);
    // A step past either end is still applied but changes nothing audible: level 9 plus 1 gives
    // 10, which is 0 dB just like 9, and -1 is -96 dB just like 0. The range test below then
    // leaves out the click.
    level += row > 0 ? 1 : -1;
    Menus_fn_SetGroupVolumeLevel(menus, group, level, &ok);
    if (level >= 0 && level <= 9) {
        CommandsPlay(menus, kClickGroup, kCommandsClick);
        int32_t voice = -1;
        Interface_fn_GetPlayingVoice(menus, &voice);
        // With no interface voice playing, a sample line is started so that the new voice level
        // can be heard; its handle is kept so the line can be found again on the next step.
        if (group == kCommandsVoiceGroup && voice == -1)
            SlotsMenus::mi_SampleVoice(Self()) = AI_EvalFunc_SNDCall_C(menus, kCommandsVoiceGroup, g_commandsRefs.Value(kSampleLine));
    }
    Menus_fn_ShowVolumeGauges(menus);
}

// At the end of the range the click is left out: from 3 with step 1, wanted is 4 and level 3. The
// camera object gets the level in either case; mi_InsertFrequency isn't written here directly.
void InsertLevel(OBJ_tdst_GameObject *menus, AI_tdst_Instance *state, int32_t step) {
    const int32_t wanted = GS::mi_InsertFrequency(state) + step;
    const int32_t level = wanted < 0 ? 0 : wanted > 3 ? 3 : wanted;
    if (level == wanted) CommandsPlay(menus, kClickGroup, kCommandsClick);
    Camera_fn_SetInsertFrequency(g_commandsRefs.Object(kCommandsCamera), level);
    Menus_fn_ShowGameOptions(menus);
}

// Changes the live settings and redraws their row without packing the options word, so the word
// still holds the values from when the page was opened. Numbers without a case go to VolumeRow,
// which ignores groups above 2.
void OptionRow(OBJ_tdst_GameObject *menus, AI_tdst_Instance *state, int32_t row) {
    switch (row) {
    case 0:
    case 10: return;
    case 4:
        Toggle(GS::mi_LookNotInverted(state));
        Menus_fn_ShowGameOptions(menus);
        return;
    case 5:
        Toggle(GS::mi_InvertCameraX(state));
        Menus_fn_ShowGameOptions(menus);
        return;
    case 6:
    case 7: InsertLevel(menus, state, row == 6 ? 1 : -1); return;
    case 8:
        AI_EvalFunc_INOValueSet_C(AI_EvalFunc_INOValueGet_C() == 0 ? 1 : 0);
        Menus_fn_ShowControllerOption(menus);
        return;
    case 9:
        Toggle(GS::mi_TutorialsOn(state));
        Menus_fn_ShowTutorialToggle(menus);
        return;
    case 1000:
        Toggle(GS::mi_DebugSwitch(state));
        Menus_fn_ShowExtraOptionFlags(menus);
        return;
    case 1001:
        Toggle(GS::mi_OptionFlag47(state));
        Menus_fn_ShowExtraOptionFlags(menus);
        return;
    case 1002:
        // The effect's state bit is given the flag's value after the toggle, so this order
        // matters.
        Toggle(GS::mi_OptionFlag38(state));
        AI_EvalFunc_GFXEffectStateBitSet_C(menus, 1, 0, GS::mi_OptionFlag38(state));
        Menus_fn_ShowExtraOptionFlags(menus);
        return;
    case 1003:
        // The index goes back to 0 before the track changes, or a sequence that had ended would
        // stop again at its first pass.
        SlotsMenus::mi_TextSequenceIndex(Self()) = 0;
        AI_EvalFunc_AITrackChange_C(kWorkTrack, g_commandsRefs.Function(kTextSequenceTrack));
        return;
    default: VolumeRow(menus, row);
    }
}

// Redraws the page's rows and packs its live settings before opening it. The packed bits are the
// snapshot that Back applies again: volume level 6 on entry, raised to 8 on the page, returns to
// 6. Pages not listed here are just opened.
void OpenPage(OBJ_tdst_GameObject *menus, int32_t page) {
    AI_tdst_Instance *self = Self();
    int32_t tutorials = 0;
    if (page == SlotsMenus::mi_SoundPage(self)) {
        Menus_fn_ShowVolumeGauges(menus);
        Menus_fn_PackVolumes(menus);
        AI_EvalFunc_AITrackChange_C(kWorkTrack, g_commandsRefs.Function(kSoundPageTrack));
    } else if (page == SlotsMenus::mi_TutorialsPage(self)) {
        Menus_fn_ShowTutorialToggle(menus);
        Menus_fn_PackOption200(menus, &tutorials);
        SlotsMenus::mi_Scratch77(self) = 0;
    } else if (page == SlotsMenus::mi_GameOptionsPage(self)) {
        Menus_fn_ShowGameOptions(menus);
        Menus_fn_PackOptionsWord(menus);
    } else if (page == SlotsMenus::mi_LanguagePage(self)) {
        Menus_fn_ShowLanguage(menus);
        Menus_fn_PackLanguage(menus);
    } else if (page == SlotsMenus::mi_ExtraOptionsPage(self)) {
        Menus_fn_ShowExtraOptionFlags(menus);
    } else if (page == SlotsMenus::mi_ControllerPage(self)) {
        Menus_fn_ShowControllerOption(menus);
        Menus_fn_PackControllerOption(menus);
    }
    AI_EvalFunc_OVLPageOpen_C(page, 0, 1);
}

// The sound page's samples stop and the page's track goes.
void LeaveSoundPage(OBJ_tdst_GameObject *menus) {
    Interface_fn_StopMusicSample(menus);
    Interface_fn_LowerSampleVoice(menus);
    AI_EvalFunc_AITrackClear_C(kWorkTrack);
}

// Cancels a page by unpacking the bits packed when it was opened. Language and extra options have
// no branch, so their changes stay. Leaving the save page clears the working track before the save
// message box is shown again.
void Back(OBJ_tdst_GameObject *menus, int32_t page) {
    AI_tdst_Instance *self = Self();
    if (page == SlotsMenus::mi_SoundPage(self)) {
        Menus_fn_UnpackVolumes(menus);
        LeaveSoundPage(menus);
    } else if (page == SlotsMenus::mi_TutorialsPage(self)) {
        Menus_fn_UnpackTutorials(menus);
    } else if (page == SlotsMenus::mi_GameOptionsPage(self)) {
        Menus_fn_UnpackGameOptions(menus);
    } else if (page == SlotsMenus::mi_ControllerPage(self)) {
        Menus_fn_UnpackControllerOption(menus);
    } else if (page == SlotsMenus::mi_SavePage(self)) {
        AI_EvalFunc_OVLPageCommand_C(-1, 1);
        AI_EvalFunc_AITrackClear_C(kWorkTrack);
        SaveGameMessageBox_fn_Show(menus);
    }
}

// Expects a state that isn't null, which Messages checks. Unknown kinds are ignored.
void CommandsCommand(OBJ_tdst_GameObject *menus, AI_tdst_Instance *state, int32_t kind, int32_t parameter) {
    AI_tdst_Instance *self = Self();
    int32_t tutorials = 0;
    switch (kind) {
    case 0:
        GS::mi_QuitToTitle(state) = 1;
        Interface_fn_AbortPause(menus);
        Global::Global_fn_ChangeMapDefault(g_commandsRefs.Object(kCommandsGlobal), kTitleMap);
        return;
    case 1: Language(menus, parameter); return;
    case 2: OptionRow(menus, state, parameter); return;
    case 3: OpenPage(menus, parameter); return;
    case 6:
        if (SlotsMenus::mi_PauseMenuOpen(self) && SlotsMenus::mf_PauseOpenTime(self) > 0.0f) SlotsMenus::mf_PauseOpenTime(self) = -1.0f;
        Interface_fn_AbortPause(menus);
        Global::Global_fn_ReloadCheckpointMap(g_commandsRefs.Object(kCommandsGlobal));
        return;
    case 7: Back(menus, parameter); return;
    case 20:
        // Packing comes first because the options word is read as an argument of the save call
        // below; the result track then takes over the working track.
        Menus_fn_StoreOptionsForSave(menus);
        AI_EvalFunc_OVLPageCommand_C(-1, 0);
        AI_EvalFunc_SAVESave_C(parameter, SlotsMenus::mi_SavePointId(self), GS::mi_OptionsWord(state));
        AI_EvalFunc_AITrackChange_C(kWorkTrack, g_commandsRefs.Function(kSaveResultTrack));
        return;
    case 1013:
        // Leaves the sound page without unpacking, so unlike kind 7 the changed volumes stay in
        // force.
        if (parameter == SlotsMenus::mi_SoundPage(self)) LeaveSoundPage(menus);
        return;
    // Kinds 2000 to 2002 and 2006 set a value outright and pack it at once, so a later Back keeps
    // it. Kinds 2003 to 2005 only write their words, for which the packing has no bits.
    case 2000:
        CommandsSetFlag(GS::mi_LookNotInverted(state), parameter);
        Menus_fn_PackOptionsWord(menus);
        return;
    case 2001:
        CommandsSetFlag(GS::mi_InvertCameraX(state), parameter);
        Menus_fn_PackOptionsWord(menus);
        return;
    case 2002:
        Camera_fn_SetInsertFrequency(g_commandsRefs.Object(kCommandsCamera), parameter);
        Menus_fn_PackOptionsWord(menus);
        return;
    case 2003: CommandsSetFlag(GS::mi_DebugSwitch(state), parameter); return;
    case 2004: CommandsSetFlag(GS::mi_OptionFlag47(state), parameter); return;
    case 2005: CommandsSetFlag(GS::mi_OptionFlag38(state), parameter); return;
    case 2006:
        CommandsSetFlag(GS::mi_TutorialsOn(state), parameter);
        Menus_fn_PackOption200(menus, &tutorials);
        return;
    default: return;
    }
}

void Messages(OBJ_tdst_GameObject *menus, AI_tdst_Instance *state) {
    // The loop ends only because fetching a message also takes it off the queue. Without
    // GlobalState, commands are consumed unanswered, while the two interface messages still switch
    // the frame track.
    while (AI_EvalFunc_MSGCount_C(menus) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(menus);
        if (message.i_Id == Menus_C_InterfaceOffMessage)
            AI_EvalFunc_AITrackChange_C(kFrameTrackIndex, g_commandsRefs.Function(kFrameTrackNoPause));
        else if (message.i_Id == Menus_C_InterfaceOnMessage)
            AI_EvalFunc_AITrackChange_C(kFrameTrackIndex, g_commandsRefs.Function(kFrameTrack));
        else if (message.i_Id == Menus_C_CommandMessage && state)
            CommandsCommand(menus, state, message.i_Int1, message.i_Int2);
    }
}

// One step of the message-box sequence; true when the track waits.
bool BoxStep(OBJ_tdst_GameObject *menus) {
    AI_tdst_Instance *self = Self();
    // A reference, so each assignment below stores the step for a later pass; fading steps set it
    // before the wait begins.
    int32_t &box = SlotsMenus::mi_BoxState(self);
    switch (box) {
    case kBoxIdle: return false;
    case kBoxFadeOutFirst:
        FadeToBlack(menus);
        box = kBoxPauseFadeIn;
        return true;
    case kBoxPauseFadeIn:
        // The flag is written before the overlay update, here and in kEndResume, since the update
        // has no show-or-hide argument of its own.
        SlotsMenus::mi_PauseMenuOpen(self) = 1;
        Menus_fn_UpdatePauseOverlay(menus, 1);
        Menus_fn_BoxFade(menus, 0.0f, 0.5f, 0.0f);
        box = kBoxShow;
        return true;
    // Doesn't advance the state itself: while it stays at -2, each pass repeats the step and calls
    // for the box whenever no message is up.
    case kBoxShow:
        AI_EvalFunc_GFXEffectDestroy_C(menus, kFadeEffect);
        if (!AI_EvalFunc_OVLMessageShown_C()) SaveGameMessageBox_fn_Show(menus);
        return false;
    case kMovieFadeOut:
        FadeToBlack(menus);
        box = kMoviePlay;
        return true;
    case kMoviePlay:
        // Polls until the message on screen is gone, then plays the movie numbered by the save
        // point and goes on to the pause fade-in.
        if (!AI_EvalFunc_OVLMessageShown_C()) {
            AI_EvalFunc_VIDPlayNumbered_C(0, SlotsMenus::mi_SavePointId(self), 1, 0);
            box = kBoxPauseFadeIn;
        }
        return false;
    case kEndFadeOut:
        FadeToBlack(menus);
        box = kEndResume;
        return true;
    case kEndResume:
        AI_EvalFunc_GFXEffectDestroy_C(menus, kFadeEffect);
        AI_EvalFunc_GFXEffect25Restart_C(-1, 0.0f, 0.2f, 0.5f);
        SlotsMenus::mi_PauseCoolDown(self) = 15;
        SlotsMenus::mi_PauseMenuOpen(self) = 0;
        // Interface_fn_ResumeGame covers sound groups 1 and 2, so the music group is resumed
        // separately.
        SNDITF_ResumeGroup(kCommandsMusicGroup);
        Menus_fn_UpdatePauseOverlay(menus, 1);
        Interface_fn_ResumeGame(menus);
        box = kBoxIdle;
        return false;
    default:
        if (box > 0) fn_SaveGameProcess(menus);
        return false;
    }
}

} // namespace

int Menus_MessageTrack() {
    OBJ_tdst_GameObject *menus = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsMenus::Fits(self)) return AIModel_C_TrackDone;
    g_commandsRefs.Refresh();
    // The pass that resumes after a wait skips the messages and the box step, so the next box
    // state runs on a later pass.
    if (TrackCtx::Marker() != kResumedAfterWait) {
        SlotsMenus::mi_StorageReady(self) = AI_EvalFunc_SAVEStatusGet_C(kCommandsStatusStorage);
        if (SlotsMenus::mi_RedrawTutorials(self)) {
            Menus_fn_ShowTutorialToggle(menus);
            SlotsMenus::mi_RedrawTutorials(self) = 0;
        }
        Messages(menus, LevelFlow_State());
        // Returning here leaves out the confirmation boxes for this pass; they run again on the
        // resumed one.
        if (BoxStep(menus)) return Wait();
    }
    if (SlotsMenus::mi_NoSaveBox(self)) fn_ConfirmNoSaveMBProcess(menus);
    if (SlotsMenus::mi_QuitBox(self)) fn_ConfirmQuitMBProcess(menus);
    return AIModel_C_TrackDone;
}

// Shows one text per run and counts up. Index 24 is the last text; at 25 the track clears itself.
int Menus_TextSequenceTrack() {
    AI_tdst_Instance *self = Self();
    if (!SlotsMenus::Fits(self)) return AIModel_C_TrackDone;
    int32_t &index = SlotsMenus::mi_TextSequenceIndex(self);
    if (index > kTextSequenceLength - 1) {
        AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    const int32_t file = SlotsMenus::mi_BoxTextsFile(self), first = SlotsMenus::mi_BoxTextsFirst(self);
    const char *title = TEXT_GetString(uint32_t(file), first + index);
    const char *button = TEXT_GetString(uint32_t(file), first + kTextSequenceButton);
    // A missing string is shown as an empty one, so the message call gets no null pointer.
    AI_EvalFunc_OVLMessageShow_C(title ? title : "", 1, 0, button ? button : "", "", "");
    ++index;
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kCommandsRows[] = {
    {Menus_C_MessageTrackKey, Menus_MessageTrack},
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
// The row count is taken from the table, so a new track needs only its row.
AI_tdst_CompiledList g_commandsList{kCommandsRows, int32_t(std::size(kCommandsRows)), nullptr, SlotsMenus::Info().ul_Words};

} // namespace

// The list is handed over by address, hence its static storage.
void Menus_RegisterTracks() { AI_RegisterCompiledList(&g_commandsList); }
