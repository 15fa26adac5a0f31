/*
 * Runs the credits as three tracks and a helper that share the object's block. Set-up stores the
 * reference to the text file and creates the text effect, the freeze stops play and starts the
 * music, and the scroll moves the strings every frame. When a step is due, the scroll runs the
 * next-line code in place, which refills the strings, counts the step and then either stamps the
 * time or ends the credits. Set-up has to come first, because the texts are found through the
 * reference it stores.
 */
#include "logic/interface/CreditsSequence.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "CreditsSequenceLayout.h"
#include "GlobalStateLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "ai/builtins/AItext.h"
#include "graphics/text/text_ops.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/interface/Menus.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "sdk/MATHs/MATHvector.h"
#include "sound/sound_interface.h"

namespace {

using C = SlotsCreditsSequence;
using GS = SlotsGlobalState;

// Row numbers of g_creditsRefs, whose entries must stay in this order.
enum { kHud, kMenus, kCamera, kGlobal, kOpeningMusic, kClosingMusic, kNextLine, kCreditsKeys };
RefCache<kCreditsKeys> g_creditsRefs({{{'(', AIModel_C_Key_Hud},
                                       {'(', AIModel_C_Key_Interface},
                                       {'(', AIModel_C_Key_Camera},
                                       {'(', AIModel_C_Key_Global},
                                       {'/', 0xf00701d4},
                                       {'/', 0xf00701d5},
                                       {'\'', CreditsSequence_C_NextLineKey}}});

constexpr int32_t kCreditsEffectType = 17, kCreditsEffectKey = 500, kCreditsMusicGroup = 0;
constexpr int32_t kCameraDisabled = 0x400000, kAllLetters = -1, kLineField = 5;
constexpr float kParkedAt = 100000.0f;
// The four lines at each end fade; a step takes half a second.
constexpr int32_t kFadeLines = 4;
// kAtOnce only has to reach 1, the value at which a step is due.
constexpr float kStepsPerSecond = 2.0f, kAtOnce = 10.0f, kLineHeight = 0.05f;
constexpr int32_t kHeadingColour = int32_t(0xff22587eu), kLineColour = int32_t(0xff5f7078u);
// The last text scrolls past twelve more steps before the end.
constexpr int32_t kTrailingSteps = 11;
constexpr int32_t kNewGameFlag = 0x10000000;

// Text d of the credits, "" when the bank has none there.
const char *CreditsText(const AI_tdst_TextRef &credits, int32_t d) {
    const AI_tdst_TextRef at{credits.ul_Key, credits.ul_Index + uint32_t(d)};
    const char *text = AI_GetTextString(&at);
    return text ? text : "";
}

// Level 0 to 4 maps to alpha 0 to 255, so level 2 gives 127.
void CreditsAlpha(OBJ_tdst_GameObject *credits, int32_t line, float level) {
    AI_EvalFunc_TEXTLettersAlphaSet_C(credits, line, 0, kAllLetters, int32_t(level * 255.0f / 4.0f));
}

// Brings the world and time back, clears the credits' requests and leaves for the title map.
void CreditsEnd() {
    if (AI_tdst_Instance *state = LevelFlow_State()) {
        GS::mi_QuitToTitle(state) = 0;
        GS::mi_CreditsRequested(state) = 0;
        GS::mi_StartFlags(state) &= ~kNewGameFlag;
    }
    // Undoes the freeze in reverse order: the world was disabled after time was paused.
    AI_EvalFunc_WORObjectsEnable_C(0, -1);
    AI_EvalFunc_TIMEResume_C();
    if (OBJ_tdst_GameObject *global = g_creditsRefs.Object(kGlobal))
        Global::Global_fn_ChangeMapDefault(global, CreditsSequence_C_EndMap);
    // The next-line code runs inside the scroll track, so the track cleared here is the scroll's
    // and no further step follows.
    AI_EvalFunc_AITrackCurClear_C();
}

} // namespace

int CreditsSequence_SetupTrack() {
    OBJ_tdst_GameObject *credits = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!C::Fits(self)) return AIModel_C_TrackDone;
    AI_tdst_TextRef reference{};
    AI_MakeTextReference(CreditsSequence_C_TextFile, 0, &reference);
    C::mi_TextsFile(self) = int32_t(reference.ul_Key);
    C::mi_TextsFirst(self) = int32_t(reference.ul_Index);
    AI_EvalFunc_GFXEffectCreate_C(credits, kCreditsEffectType, kCreditsEffectKey);
    AI_EvalFunc_GFXEffectStateBitSet_C(credits, kCreditsEffectKey, 0, 1);
    // Set-up and freeze run once: again each frame they would stack time pauses and restart the music.
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int CreditsSequence_FreezeTrack() {
    OBJ_tdst_GameObject *credits = AI_gpst_CurrentGameObject;
    if (!C::Fits(Self())) return AIModel_C_TrackDone;
    g_creditsRefs.Refresh();
    GameInterfaceManager_fn_Deactivate(g_creditsRefs.Object(kHud));
    if (OBJ_tdst_GameObject *menus = g_creditsRefs.Object(kMenus)) {
        const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
        AI_EvalFunc_MSGSendFull_C(menus, Menus_C_InterfaceOffMessage, credits, nullptr, &zero, &zero, 0.0f, 0.0f, 0, 0);
    }
    if (OBJ_tdst_GameObject *camera = g_creditsRefs.Object(kCamera)) {
        AI_EvalFunc_OBJWorldListsLeave_C(camera);
        AI_EvalFunc_OBJControlFlagsSetMask_C(camera, kCameraDisabled, 0);
        const MATH_tdst_Vector parked{kParkedAt, kParkedAt, kParkedAt};
        AI_EvalFunc_OBJPosSet_C(camera, &parked);
    }
    AI_EvalFunc_TIMEPause_C();
    AI_EvalFunc_WORObjectsDisable_C(0, -1);
    AI_EvalFunc_OBJWorldListsReturn_C(credits);
    // Stopped before the opening music starts, as the music group is among them and the other
    // order would cut it off.
    for (SoundGroup group : {SNDITF_C_Voices, SNDITF_C_Effects, SNDITF_C_Music}) SNDITF_StopGroup(group);
    AI_EvalFunc_SNDCall_C(credits, kCreditsMusicGroup, g_creditsRefs.Value(kOpeningMusic));
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int CreditsSequence_ScrollTrack() {
    OBJ_tdst_GameObject *credits = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!C::Fits(self)) return AIModel_C_TrackDone;
    g_creditsRefs.Refresh();
    const float last = C::mf_LastStep(self);
    // A negative time means no step has been taken yet, so the first one is due at once. Otherwise
    // v is the fraction of the current step: 0.25 s after the last one it is 0.5.
    float v = last < 0.0f ? kAtOnce : std::max(0.0f, kStepsPerSecond * (AI_EvalFunc_TIMEGet_C() - last));
    // Latched in the block, because the press can fall between two steps and only the next-line
    // code reads it.
    if (AI_EvalFunc_INOButtonPressed_C(0, 0) || AI_EvalFunc_INOButtonPressed_C(0, 9)) C::mi_Skip(self) = 1;
    if (v >= 1.0f) {
        const int result = AI_EvalFunc_AIExecute_C(g_creditsRefs.Function(kNextLine));
        // An unfinished result is handed on before the strings move; v is reset only once the step
        // is done.
        if (result != AIModel_C_TrackDone) return result;
        v = 0.0f;
    }
    // As v goes from 0 to 1, base falls from 0.15 to 0.1, exactly one line height. The step then
    // moves each text to the string above while v returns to 0, so the scroll shows no jump.
    const float base = 0.125f - (v - 0.5f) * kLineHeight;
    for (int32_t i = 0; i < CreditsSequence_C_Lines; ++i) {
        // Halfway through a step, string 0 has a rise of 0.5 and string 15 has 16 - 15.5 = 0.5, so
        // both get alpha 31. String 3 starts a step at level 4, fully opaque.
        const float rise = 1.0f - v + float(i);
        if (i < kFadeLines) CreditsAlpha(credits, i, rise);
        else if (i >= CreditsSequence_C_Lines - kFadeLines) CreditsAlpha(credits, i, float(CreditsSequence_C_Lines) - rise);
        const MATH_tdst_Vector at{0.5f, base + kLineHeight * float(i), 0.2f};
        AI_EvalFunc_TEXTStringVectorSet_C(credits, i, &at);
    }
    if (C::mi_LinesShown(self) == 0) GameInterfaceManager_fn_Deactivate(g_creditsRefs.Object(kHud));
    return AIModel_C_TrackDone;
}

int CreditsSequence_NextLineTrack() {
    OBJ_tdst_GameObject *credits = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!C::Fits(self)) return AIModel_C_TrackDone;
    g_creditsRefs.Refresh();
    const AI_tdst_TextRef file{uint32_t(C::mi_TextsFile(self)), uint32_t(C::mi_TextsFirst(self))};
    const int32_t count = int32_t(std::min<uint32_t>(AI_GetTextRemaining(&file), INT32_MAX));
    int32_t &shown = C::mi_LinesShown(self);
    for (int32_t i = 0; i < CreditsSequence_C_Lines; ++i) {
        // New texts enter at the bottom. With shown at 0 every string is blank; with shown at 1,
        // string 15 gets text 0 and the others are still out of range.
        const int32_t d = i + shown - CreditsSequence_C_Lines;
        if (d < 0 || d >= count) {
            TextObj_SetString(credits, i, "");
            continue;
        }
        TextObj_SetString(credits, i, CreditsText(file, d));
        // A text that follows an empty one is a heading. Text 0 has nothing before it and takes
        // the line colour.
        const bool heading = d > 0 && CreditsText(file, d - 1)[0] == '\0';
        AI_EvalFunc_TEXTLettersColorSet_C(credits, i, 0, kAllLetters, heading ? kHeadingColour : kLineColour);
        TextObj_SetLettersSize(credits, i, 0, kAllLetters, {-0.8f, 1.0f});
        AI_EvalFunc_TEXTStringFieldSet_C(credits, i, kLineField);
    }
    shown += 1;
    // The count grows by one a call, so equality holds at a single step and the closing music
    // starts once, one step before the last text enters string 15.
    if (shown == count) AI_EvalFunc_SNDCall_C(credits, kCreditsMusicGroup, g_creditsRefs.Value(kClosingMusic));
    // With 20 texts the credits end when shown reaches 32.
    if (count < shown - kTrailingSteps || C::mi_Skip(self))
        CreditsEnd();
    else
        C::mf_LastStep(self) = AI_EvalFunc_TIMEGet_C();
    return AIModel_C_TrackDone;
}

namespace {

// The next-line row is what the scroll's kNextLine reference resolves to by key.
const AI_tdst_CompiledRow kCreditsRows[] = {
    {CreditsSequence_C_SetupKey, CreditsSequence_SetupTrack},
    {CreditsSequence_C_FreezeKey, CreditsSequence_FreezeTrack},
    {CreditsSequence_C_ScrollKey, CreditsSequence_ScrollTrack},
    {CreditsSequence_C_NextLineKey, CreditsSequence_NextLineTrack},
};
AI_tdst_CompiledList g_creditsList{kCreditsRows, int32_t(std::size(kCreditsRows)), nullptr,
                                   C::Info().ul_Words};

} // namespace

void CreditsSequence_RegisterTracks() { AI_RegisterCompiledList(&g_creditsList); }
