/*
 * Runs a level exit as a chain of functions that hand track 2 to one another. The trigger goes to
 * a closing message when the level's end is reached; otherwise the hero's touch leads to an exit
 * question, directly or by way of a save point. The answer sends the hero to one of two targets,
 * and a follow-up function waits until he is ready. The instance carries the box id, the save
 * point flag, the press count and the closing delay from one run to the next.
 */
#include "logic/story/LevelEvent_7B01FA85.h"

#include <array>

#include "GlobalStateLayout.h"
#include "LevelEvent_7B01FA85Layout.h"
#include "MenusLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AImovies.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIoverlay.h"
#include "ai/builtins/AItext.h"
#include "logic/hero/Vantor.h"
#include "logic/interface/Menus.h"
#include "logic/managers/SavePoint.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/LevelEventModel.h"
#include "sound/sound_interface.h"

namespace exit_point {

using S = SlotsLevelEvent_7B01FA85;

// The order must match the key table below, since these values index it.
enum { kGlobalState, kMenus, kHero, kExitTrigger, kAfterFirst, kAfterOther, kAnswerWait, kSavePointWait, kClosing, kKeys };
RefCache<kKeys> g_exitRefs(std::array<AIModel_tdst_Key, kKeys>{{{'(', AIModel_C_Key_GlobalState},
                                                               {'(', AIModel_C_Key_Interface},
                                                               {'(', AIModel_C_Key_Hero},
                                                               {'\'', LevelEvent_7B01FA85_C_ExitTriggerKey},
                                                               {'\'', LevelEvent_7B01FA85_C_AfterFirstKey},
                                                               {'\'', LevelEvent_7B01FA85_C_AfterOtherKey},
                                                               {'\'', LevelEvent_7B01FA85_C_AnswerWaitKey},
                                                               {'\'', LevelEvent_7B01FA85_C_SavePointWaitKey},
                                                               {'\'', LevelEvent_7B01FA85_C_ClosingKey}}});

constexpr int32_t kTrack = 2, kLevelEndNotice = 110, kMapChangeNotice = 111;
// Resume words: the answer was 1, another answer, the save point's path sent the hero.
constexpr int32_t kAnsweredFirst = 3, kAnsweredOther = 0, kSavePointSent = 5;
constexpr float kMoveWait = 0.2f;
// Texts past the menus object's reference.
constexpr int32_t kExitTitle = 16, kExitYes = 12, kExitNo = 11, kClosingTitle = 18;
// Save flow stages of the menus object.
constexpr int32_t kStageNone = 0, kStageSaved = 2, kStageFailed = 3;
constexpr int32_t kMoviePresses = 10, kMovieHoldA = 14, kMovieHoldB = 15, kMoviePress = 0;

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
OBJ_tdst_GameObject *Hero() { return g_exitRefs.Object(kHero); }
OBJ_tdst_GameObject *Menus() { return g_exitRefs.Object(kMenus); }
// Null unless the menus object exists and its slots fit, so a non-null result can be read without
// another check.
AI_tdst_Instance *MenusBlock() {
    AI_tdst_Instance *menus = AI_InstanceOf(Menus());
    return menus && SlotsMenus::Fits(menus) ? menus : nullptr;
}

// Text +k of the menus object's text reference; "" when there is none.
const char *MenusText(int32_t k) {
    AI_tdst_Instance *menus = MenusBlock();
    if (!menus) return "";
    // The index counts from the first text held by the menus object: with a first of 200, the exit
    // title at 16 is text 216.
    const AI_tdst_TextRef reference{uint32_t(SlotsMenus::mi_PauseTextsFile(menus)),
                                    uint32_t(SlotsMenus::mi_PauseTextsFirst(menus) + k)};
    const char *text = AI_GetTextString(&reference);
    return text ? text : "";
}

// The running function's string data from the offset; "" past its end.
const char *FunctionString(uint32_t offset) {
    const AI_tdst_Function *function = AI_gpst_CurrentFunction;
    if (!function || !function->pc_Data || offset >= function->ul_DataSize) return "";
    return function->pc_Data + offset;
}

// Changes the function on the shared track; the caller still runs on to its own return.
void Hand(int which) { AI_EvalFunc_AITrackChange_C(kTrack, g_exitRefs.Function(which)); }

// Pauses the game and shows the exit box.
void AskExit() {
    if (OBJ_tdst_GameObject *menus = Menus()) Interface_fn_PauseGame(menus);
    // The last string comes from the function that is running, so the exit trigger and the save
    // point wait each supply their own at offset 0.
    S::mi_Box(Self()) =
        AI_EvalFunc_OVLMessageShow_C(MenusText(kExitTitle), 2, 1, MenusText(kExitYes), MenusText(kExitNo),
                                     FunctionString(0));
    // Game and sounds stay paused until the answer wait resumes both, so whatever takes over the
    // track from here must do the same.
    SNDITF_PauseAll();
    Hand(kAnswerWait);
}

// The hero is sent (2/241) to the target with its sight.
void SendHero(uint32_t targetRef, int32_t int2) {
    // Without a hero nothing is sent, yet the callers still hand the track on.
    OBJ_tdst_GameObject *hero = Hero();
    if (!hero) return;
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(targetRef);
    // The sight stays zero when the target does not resolve; the message is sent all the same,
    // with a null target.
    MATH_tdst_Vector sight{};
    if (target) AI_EvalFunc_OBJSightGet_C(target, &sight);
    const MATH_tdst_Vector zero{};
    AI_EvalFunc_MSGSendFull_C(hero, LevelEvent_C_EventId, Me(), target, &zero, &sight, 0.0f, 0.0f,
                              LevelEvent_7B01FA85_C_MoveMessage, int2);
}

// A missing hero reads as not ready, so the functions waiting on this keep waiting.
bool HeroReady() {
    int32_t ready = 0;
    if (OBJ_tdst_GameObject *hero = Hero()) Vantor_fn_GetReadyFlag(hero, &ready);
    return ready != 0;
}

// Each track function calls this first: the slots may be touched only after the fit check, and the
// references are refreshed before they are used.
bool Enter() {
    if (!S::Fits(Self())) return false;
    g_exitRefs.Refresh();
    return true;
}

} // namespace exit_point

using namespace exit_point;

// The level's end is tested before the hero's touch, so it wins when both hold in the same run.
int LevelEvent_7B01FA85_ExitTrigger() {
    if (!Enter()) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    AI_tdst_Instance *state = AI_InstanceOf(g_exitRefs.Object(kGlobalState));
    OBJ_tdst_GameObject *end = AIModel_ResolveRef(S::mo_EndObject(self));
    if (state && SlotsGlobalState::Fits(state) && end) {
        int32_t &progress = SlotsGlobalState::mi_ProgressWord(state);
        // The progress bit lets this branch through once; while it is set, only the touch test
        // below remains.
        if (!(progress & LevelEvent_7B01FA85_C_LevelEndBit) && AI_EvalFunc_COLInstanceFlagsGet_C(end) == 0) {
            progress |= LevelEvent_7B01FA85_C_LevelEndBit;
            if (OBJ_tdst_GameObject *receiver = AIModel_ResolveRef(S::mo_EndReceiver(self)))
                AI_EvalFunc_MSGSendSimple_C(receiver, kLevelEndNotice, 0);
            // A zero box tells the closing function that nothing is shown yet, and the delay is
            // copied so that the countdown leaves the configured value intact.
            S::mi_Box(self) = 0;
            S::mf_CloseLeft(self) = S::mf_CloseDelay(self);
            return AI_EvalFunc_AITrackCurChangeNow_C(g_exitRefs.Function(kClosing));
        }
    }
    OBJ_tdst_GameObject *hero = Hero();
    if (!hero || !AI_EvalFunc_COLBVTest_C(Me(), hero)) return AIModel_C_TrackDone;
    if (OBJ_tdst_GameObject *savePoint = AIModel_ResolveRef(S::mo_SavePoint(self))) {
        AI_EvalFunc_MSGSendSimple_C(savePoint, kLevelEndNotice, 0);
        // Cleared before the handover so that a result from an earlier visit cannot count for this
        // one.
        S::mi_SavePointDone(self) = 0;
        Hand(kSavePointWait);
        return AIModel_C_TrackDone;
    }
    AskExit();
    return AIModel_C_TrackDone;
}

int LevelEvent_7B01FA85_AnswerWait() {
    if (!Enter()) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    const int32_t resume = TrackCtx::Marker();
    // A run resumed with either word has already sent the hero and handed on the track, so it ends
    // here, as does one without a box.
    if (resume == kAnsweredOther || resume == kAnsweredFirst || S::mi_Box(self) == 0) return AIModel_C_TrackDone;
    const int32_t answer = AI_EvalFunc_OVLFrontEndResult_C(S::mi_Box(self));
    // Zero means no answer yet, and the box is polled again on the next run.
    if (answer == 0) return AIModel_C_TrackDone;
    S::mi_Box(self) = 0;
    SNDITF_ResumeAll();
    if (OBJ_tdst_GameObject *menus = Menus()) Interface_fn_ResumeGame(menus);
    // Controls are off while the hero is being moved; the other answer's follow-up turns them on
    // again, the first answer's does not.
    if (OBJ_tdst_GameObject *hero = Hero()) Vantor_fn_EnableControls(hero, 0);
    const bool first = answer == 1;
    // Answer 1 takes the first target with 2 as the second integer; any other non-zero answer,
    // such as 2, takes the other target with 0.
    SendHero(first ? S::mo_FirstTarget(self) : S::mo_OtherTarget(self), first ? 2 : 0);
    Hand(first ? kAfterFirst : kAfterOther);
    AI_EvalFunc_TIMEWait_C(kMoveWait);
    return TrackCtx::Suspend(first ? kAnsweredFirst : kAnsweredOther);
}

int LevelEvent_7B01FA85_AfterFirstAnswer() {
    if (!Enter()) return AIModel_C_TrackDone;
    int32_t &presses = S::mi_Presses(Self());
    // Releasing either held button sets the count back to zero, so the presses must all fall
    // within one hold.
    if (AI_EvalFunc_INOButtonDown_C(0, kMovieHoldA) && AI_EvalFunc_INOButtonDown_C(0, kMovieHoldB)) {
        if (AI_EvalFunc_INOButtonPressed_C(0, kMoviePress)) ++presses;
    } else {
        presses = 0;
    }
    // Ten presses are not enough: the count has to reach 11 before the movie plays, and it then
    // starts again from zero.
    if (presses > kMoviePresses) {
        presses = 0;
        AI_EvalFunc_VIDPlayFile_C(FunctionString(0), 0, 0);
        return AIModel_C_TrackDone;
    }
    // The track is emptied rather than handed back, so the exit trigger does not run again after
    // this answer.
    if (HeroReady()) AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int LevelEvent_7B01FA85_AfterOtherAnswer() {
    if (!Enter()) return AIModel_C_TrackDone;
    if (!HeroReady()) return AIModel_C_TrackDone;
    if (OBJ_tdst_GameObject *hero = Hero()) Vantor_fn_EnableControls(hero, 1);
    // Rearms the trigger only once the hero is ready, so a later touch can ask again.
    Hand(kExitTrigger);
    return AIModel_C_TrackDone;
}

int LevelEvent_7B01FA85_SavePointWait() {
    if (!Enter()) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    // The resumed run only clears the flag; the hero was sent and the track handed on before the
    // suspend.
    if (TrackCtx::Marker() == kSavePointSent) {
        S::mi_SavePointDone(self) = 0;
        return AIModel_C_TrackDone;
    }
    OBJ_tdst_GameObject *savePoint = AIModel_ResolveRef(S::mo_SavePoint(self));
    int32_t done = 0;
    if (savePoint) SavePoint_fn_IsDone(savePoint, &done);
    // The flag is kept across runs, so a save point that reports done while a menu box is open
    // still counts once the box has closed.
    if (done) S::mi_SavePointDone(self) = 1;
    AI_tdst_Instance *menus = MenusBlock();
    if (!S::mi_SavePointDone(self) || !menus || SlotsMenus::mi_BoxState(menus) != 0) return AIModel_C_TrackDone;
    if (savePoint) SavePoint_fn_Start(savePoint);
    switch (SlotsMenus::mi_SaveStage(menus)) {
    // With no save made or a failed one, the exit question is skipped and the hero goes straight
    // to the other target.
    case kStageNone:
    case kStageFailed:
        SendHero(S::mo_OtherTarget(self), 0);
        Hand(kAfterOther);
        AI_EvalFunc_TIMEWait_C(kMoveWait);
        return TrackCtx::Suspend(kSavePointSent);
    case kStageSaved:
        AskExit();
        S::mi_SavePointDone(self) = 0;
        return AIModel_C_TrackDone;
    // Any other stage leaves the flag set, so the next run looks at the stage again.
    default: return AIModel_C_TrackDone;
    }
}

int LevelEvent_7B01FA85_ClosingMessage() {
    if (!Enter()) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    // Counts down by the frame time: a delay of 1.0 with frames of 0.4 leaves 0.6, 0.2 and -0.2,
    // and the fourth run shows the box.
    if (S::mf_CloseLeft(self) > 0.0f) {
        S::mf_CloseLeft(self) -= AI_EvalFunc_TIMEGetDt_C();
        return AIModel_C_TrackDone;
    }
    if (S::mi_Box(self) == 0) {
        S::mi_Box(self) = AI_EvalFunc_OVLMessageShow_C(MenusText(kClosingTitle), 1, 0, FunctionString(0),
                                                       FunctionString(3), FunctionString(4));
        return AIModel_C_TrackDone;
    }
    // The answer's value does not matter here; anything but zero closes the box and sends the map
    // change notice.
    if (AI_EvalFunc_OVLFrontEndResult_C(S::mi_Box(self)) == 0) return AIModel_C_TrackDone;
    S::mi_Box(self) = 0;
    if (OBJ_tdst_GameObject *receiver = AIModel_ResolveRef(S::mo_EndReceiver(self)))
        AI_EvalFunc_MSGSendSimple_C(receiver, kMapChangeNotice, 0);
    // Back at the trigger, the progress bit set earlier keeps the closing message from starting
    // over.
    Hand(kExitTrigger);
    return AIModel_C_TrackDone;
}
