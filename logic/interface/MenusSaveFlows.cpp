/*
 * Leads the player through saving at a save point, refusing to save, and quitting to the title
 * map. Opening pauses the game and puts a fade step in mi_BoxState; later the same slot holds the
 * shown box, whose answer the process functions poll until it is no longer 0. mi_SaveStage records
 * how far the save has come and is 1 while it runs. The save list goes through three tracks: wait
 * for the storage, fill the rows and open the page, then stay idle. Both the save and the refusal
 * end by closing the page and setting the closing fade step.
 */
#include "logic/interface/MenusSaveFlows.h"

#include <cstdint>

#include "GlobalStateLayout.h"
#include "MenusLayout.h"
#include "ai/AIinterp.h"
#include "ai/AIsave.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIfrontend.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIoverlay.h"
#include "ai/builtins/AIsound.h"
#include "engine/Text/TEXTload.h"
#include "logic/interface/Menus.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_interface.h"

namespace {

using S = SlotsMenus;
using GS = SlotsGlobalState;

enum { kGlobal, kGlobalState, kAnnounce, kLeaveVoice, kSaveListFill, kSaveListWatch, kSaveFlowsKeys };
// Same order as the enum above, whose names index these entries.
RefCache<kSaveFlowsKeys> g_saveFlowsRefs({{{'(', AIModel_C_Key_Global},
                         {'(', AIModel_C_Key_GlobalState},
                         {'/', 0xf00a0006},
                         {'/', 0xf00a0007},
                         {'\'', Menus_C_SaveListFillTrackKey},
                         {'\'', Menus_C_SaveListWatchTrackKey}}});

constexpr int32_t kSaveFlowsMusicGroup = 0, kSaveFlowsVoiceGroup = 1, kFadeEffect = 14, kFadeType = 25;
constexpr uint32_t kTitleMap = 0x0e00016c;
constexpr int32_t kNoBox = 0x10000, kOtherBox = 0x20000;
constexpr int32_t kPlainIdLimit = 100, kPlainIdExtra = 244;
// Box states (mi_BoxState) this flow sets; the message track runs them.
constexpr int32_t kBoxFadeOutFirst = -7, kBoxPauseFadeIn = -3, kMovieFadeOut = -1, kEndFadeOut = -5;
// The flow's stages (mi_SaveStage): none, running, saved. A failed save ends
// on 3 so that what reads the stage does not count it as a save made.
constexpr int32_t kStageNone = 0, kStageRunning = 1, kStageSaved = 2, kStageFailed = 3;
// Box texts past the reference in slots 214/215.
constexpr int32_t kTitle = 8, kSave = 12, kDoNotSave = 11, kReplay = 9, kConfirmTitle = 19;
// Save status entries: the last save's result, the storage's presence.
constexpr int32_t kStatusSave = 0, kStatusStorage = 2;
constexpr const char *kEmptyRowCaption = "-";

// Texts are numbered from the first one in the slot: if that is 200, BoxText(kSave) reads text
// 212. A text that is not found becomes an empty string, so the box calls get no null pointer.
const char *BoxText(int32_t n) {
    const char *text = TEXT_GetString(uint32_t(S::mi_BoxTextsFile(Self())), S::mi_BoxTextsFirst(Self()) + n);
    return text ? text : "";
}

// Plain save points get a box with two buttons, the others a third one for the replay. Ids 0 to 99
// and 244 are plain; 100 is not.
bool Plain(int32_t id) { return id < kPlainIdLimit || id == kPlainIdExtra; }

// 0 means no answer yet, 1 to 3 is the button pressed, and other values mean the box could not
// answer.
int32_t Answer(int32_t box) { return AI_EvalFunc_OVLFrontEndResult_C(box); }

// An answer that is no button is traced (no box, another box, anything
// else) under the procedure's name; true when it was one.
bool TraceNonButton(int32_t answer, const char *const (&traces)[3]) {
    if (answer >= 1 && answer <= 3) return false;
    AIModel_Trace(traces[answer == kNoBox ? 0 : answer == kOtherBox ? 1 : 2]);
    return true;
}
constexpr const char *kSaveTraces[3] = {"fn_SaveGameProcess: No MessageBox", "fn_SaveGameProcess: Wrong MessageBox",
                                        "fn_SaveGameProcess: Error"};
constexpr const char *kNoSaveTraces[3] = {"fn_ConfirmNoSaveMBProcess: No MessageBox",
                                          "fn_ConfirmNoSaveMBProcess: Wrong MessageBox",
                                          "fn_ConfirmNoSaveMBProcess: Error"};
constexpr const char *kQuitTraces[3] = {"fn_ConfirmQuitMBProcess: No MessageBox",
                                        "fn_ConfirmQuitMBProcess: Wrong MessageBox", "fn_ConfirmQuitMBProcess: Error"};

} // namespace

// The effect is destroyed and made anew, so an earlier fade does not carry on with its old times.
// Mind the argument order: hold comes last here, though its parameter number lies between the
// other two.
void Menus_fn_BoxFade(OBJ_tdst_GameObject *menus, float fadeIn, float fadeOut, float hold) {
    AI_EvalFunc_GFXEffectDestroy_C(menus, kFadeEffect);
    AI_EvalFunc_GFXEffectCreate_C(menus, kFadeType, kFadeEffect);
    AI_EvalFunc_GFXEffectIntSet_C(menus, kFadeEffect, 25100, -1);
    AI_EvalFunc_GFXEffectFloatSet_C(menus, kFadeEffect, 25000, fadeIn);
    AI_EvalFunc_GFXEffectFloatSet_C(menus, kFadeEffect, 25002, fadeOut);
    AI_EvalFunc_GFXEffectFloatSet_C(menus, kFadeEffect, 25001, hold);
}

// Starts the flow but shows no box yet; it sets the first fade step and the running stage. If a
// message is already up it returns before pausing, so nothing has to be undone.
void SaveGameMessageBox_fn_Open(OBJ_tdst_GameObject *menus, int32_t a, int32_t b) {
    if (!menus) return;
    SlotsMenus::Procedure scope(menus);
    g_saveFlowsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (AI_EvalFunc_OVLMessageShown_C()) {
        AIModel_Trace("SaveGameMessageBox cannot open if menu is already on");
        return;
    }
    Interface_fn_PauseGame(menus);
    // Remembered as the state voice so that Interface_fn_GetPlayingVoice can find it when the flow
    // ends.
    if (a < 10) S::mi_StateVoice(self) = AI_EvalFunc_SNDCall_C(menus, kSaveFlowsVoiceGroup, g_saveFlowsRefs.Value(kAnnounce));
    // For example a = 3, b = 4 gives 34, which is plain; a = 12, b = 0 gives 120, which is not; a
    // = 24, b = 4 gives the extra plain id 244.
    const int32_t id = b + 10 * a;
    S::mi_SavePointId(self) = id;
    if (Plain(id)) {
        S::mi_BoxState(self) = kBoxFadeOutFirst;
    } else {
        S::mi_BoxState(self) = kBoxPauseFadeIn;
        // No fade time and a very long hold: the fade stands at once and lasts until it is
        // replaced.
        Menus_fn_BoxFade(menus, 0.0f, 0.0f, 10000000.0f);
    }
    S::mi_SaveStage(self) = kStageRunning;
}

// Also called again when the player backs out of the refusal, so it takes the id from its slot and
// not from an argument.
void SaveGameMessageBox_fn_Show(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    AI_tdst_Instance *self = Self();
    const int32_t id = S::mi_SavePointId(self);
    AI_EvalFunc_FESavePointSet_C(id);
    const bool plain = Plain(id);
    // From here the slot holds the shown box instead of a negative fade step, and
    // fn_SaveGameProcess asks for its answer.
    S::mi_BoxState(self) = AI_EvalFunc_OVLMessageShow_C(BoxText(kTitle), plain ? 2 : 3, 0, BoxText(kSave),
                                                        BoxText(kDoNotSave), plain ? "" : BoxText(kReplay));
}

void fn_SaveGameProcess(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    AI_tdst_Instance *self = Self();
    int32_t answer = Answer(S::mi_BoxState(self));
    if (answer == 0) return;
    // Cleared before the answer is handled, so it is taken once; the replay case then sets a new
    // step. The stage is still running, which keeps the pause button off while this slot is 0.
    S::mi_BoxState(self) = 0;
    // Failed answers are treated as button 2, so they lead to the confirmation and do not end the
    // flow silently.
    if (TraceNonButton(answer, kSaveTraces)) answer = 2;
    switch (answer) {
    case 1:
        SNDITF_PauseGroup(kSaveFlowsMusicGroup);
        if (S::mi_StorageReady(self)) {
            AI_EvalFunc_OVLPageOpen_C(S::mi_SavePage(self), 1, 1);
            // Keeps the pause overlay up behind the save page.
            S::mi_PauseMenuOpen(self) = 1;
        }
        return;
    case 3: S::mi_BoxState(self) = kMovieFadeOut; return;
    default:
        S::mi_NoSaveBox(self) = AI_EvalFunc_OVLMessageShow_C(BoxText(kConfirmTitle), 2, 1, BoxText(kSave),
                                                             BoxText(kDoNotSave), "");
        return;
    }
}

void fn_ConfirmNoSaveMBProcess(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    g_saveFlowsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    const int32_t answer = Answer(S::mi_NoSaveBox(self));
    if (answer == 0) return;
    S::mi_NoSaveBox(self) = 0;
    // Anything but button 1 goes back to the save box; only values that are no button are traced.
    if (answer != 1) {
        TraceNonButton(answer, kNoSaveTraces);
        SaveGameMessageBox_fn_Show(menus);
        return;
    }
    AI_EvalFunc_OVLPageCommand_C(-1, 1);
    S::mi_BoxState(self) = kEndFadeOut;
    int32_t voice = -1;
    Interface_fn_GetPlayingVoice(menus, &voice);
    // The leaving voice is played only when nothing else is speaking, so it does not talk over the
    // announcement.
    if (AI_EvalFunc_SNDVoiceIdle_C() && voice == -1) AI_EvalFunc_SNDCall_C(menus, kSaveFlowsVoiceGroup, g_saveFlowsRefs.Value(kLeaveVoice));
    S::mi_SaveStage(self) = kStageNone;
}

void fn_ConfirmQuitMBProcess(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    g_saveFlowsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    const int32_t answer = Answer(S::mi_QuitBox(self));
    if (answer == 0) return;
    S::mi_QuitBox(self) = 0;
    // The trace comes first in the condition so that it is written; a failed answer then just
    // drops the quit.
    if (TraceNonButton(answer, kQuitTraces) || answer != 1) return;
    if (AI_tdst_Instance *state = AI_InstanceOf(g_saveFlowsRefs.Object(kGlobalState))) GS::mi_QuitToTitle(state) = 1;
    // The pause is ended without a fade because the map changes right after; a fade-out track is
    // not waited for.
    Interface_fn_AbortPause(menus);
    Global::Global_fn_ChangeMapDefault(g_saveFlowsRefs.Object(kGlobal), kTitleMap);
}

// Polls until the save reports 1 (made) or 2 (failed), then until the front end returns 1 for that
// result. Until both hold, the stage stays running and the track comes back next frame.
int Menus_SaveResultTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    const int32_t status = AI_EvalFunc_SAVEStatusGet_C(kStatusSave);
    if (status != 1 && status != 2) return AIModel_C_TrackDone;
    if (AI_EvalFunc_FESaveResult_C(status == 1 ? 1 : 0) != 1) return AIModel_C_TrackDone;
    S::mi_SaveStage(self) = status == 1 ? kStageSaved : kStageFailed;
    AI_EvalFunc_OVLPageCommand_C(-1, 1);
    S::mi_BoxState(self) = kEndFadeOut;
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

// Input data is reset on each frame of the wait, up to and including the one in which the storage
// is found and the fill track takes over.
int Menus_SaveListTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_saveFlowsRefs.Refresh();
    Global::Global_fn_ResetInputData(g_saveFlowsRefs.Object(kGlobal));
    if (AI_EvalFunc_SAVEStatusGet_C(kStatusStorage) == 1) AI_EvalFunc_AITrackCurChange_C(g_saveFlowsRefs.Function(kSaveListFill));
    return AIModel_C_TrackDone;
}

int Menus_SaveListFillTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_saveFlowsRefs.Refresh();
    const char *empty = TEXT_GetString(uint32_t(S::mi_EmptyRowTextsFile(self)), S::mi_EmptyRowTextsFirst(self));
    // All ten rows are first set to the empty text, so those past the number of saved games do not
    // keep old names.
    for (int32_t row = 0; row < 10; ++row) {
        AI_EvalFunc_OVLSequenceStepSet_C(S::ai_SaveRows(self, row), 0, empty ? empty : "");
        AI_EvalFunc_OVLSequenceStepSet_C(S::ai_SaveRows(self, row), 1, kEmptyRowCaption);
    }
    // The rows of the saved games: none on this platform (a count of 0).
    for (int32_t row = 0, count = AI_EvalFunc_SAVESlotInfoGet_C(0); row < count && row < 10; ++row)
        AI_EvalFunc_OVLSequenceStepSet_C(S::ai_SaveRows(self, row), 0, AI_EvalFunc_SAVESlotNameGet_C(0, row));
    AI_EvalFunc_OVLPageOpen_C(S::mi_SavePage(self), 1, 1);
    // Set along with the page so that the overlay is shown behind it.
    S::mi_PauseMenuOpen(self) = 1;
    AI_EvalFunc_AITrackCurChange_C(g_saveFlowsRefs.Function(kSaveListWatch));
    return AIModel_C_TrackDone;
}

// Waits on the save page, whose commands replace or clear it; the storage
// it would watch for never goes on this platform.
int Menus_SaveListWatchTrack() { return AIModel_C_TrackDone; }
