/*
 * Runs the game-wide frame step: input history, debug chords, map reload and level end.
 * Global_StartTrack fills the generator tables, then puts Global_MainTrack in its own track slot,
 * so set-up comes before the first frame step. Global_MainTrack works in a fixed order:
 * countdowns, then messages, then a possible reload that ends the pass, then the pads. Readings go
 * into the Global instance's slots, while map and reload requests live in a separate state
 * instance that may be absent.
 */
#include "logic/objects/GlobalMain.h"

#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/WORld/WORframe.h"
#include "logic/combat/CombatManager.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

namespace {
using GS = SlotsGlobalState;

constexpr uint32_t kCombatManager = 0x08002717;
constexpr float kSettleTime = 0.05f;
constexpr float kStickEpsilon = 0.001f;
constexpr float kInputResetHold = 0.4f;
// What the debug chord's bit 0x10 writes into the hero's timer word.
constexpr float kHeroTimerFar = 500000000.0f;

enum { kKeyCombat, kKeyHero, kKeyMain };
// The first list is indexed by the enum above and must keep its order. The second ties Var 0 to
// mf_DebugTimer in the hero's variables, which DebugChords writes.
RefCache<3, 1> g_globalMainRefs({{{'(', kCombatManager},
                        {'(', AIModel_C_Key_Hero},
                        {'\'', Global_C_MainTrackKey}}},
                      {{{kKeyHero, VantorLayout::mf_DebugTimer}}});

// Generator keys [index 1..5 or 1..6]; 0 none.
constexpr uint32_t kFootstep[2][6] = {{0, 0x2e004f22, 0x2e004f59, 0x2e00587a, 0x2e005865, 0},
                                      {0, 0, 0x2e004f22, 0, 0, 0}};
constexpr uint32_t kLanding[2][6] = {{0, 0x2e004f2d, 0x2e010ecf, 0x2e010ecd, 0x2e010eca, 0x2e004f2d},
                                     {0, 0, 0, 0, 0, 0x2e004f38}};
constexpr uint32_t kSplash[6] = {0, 0x2e0104fb, 0x2e0104fb, 0x2e010502, 0, 0};
constexpr uint32_t kWeaponHit[7] = {0, 0x2e004f22, 0x2e004f59, 0x2e00584c, 0x2e005831, 0x2e00586f, 0x2e00587a};

// Key 0 stays 0 without a lookup, so the tables can leave entries empty.
uint32_t Generator(uint32_t key) { return key ? AIModel_ResolveKey('(', key) : 0; }

void DebugChords(AI_tdst_Instance *self, int32_t pad, float now) {
    if (!AI_EvalFunc_INOButtonDown_C(pad, Global_C_ChordHold1) || !AI_EvalFunc_INOButtonDown_C(pad, Global_C_ChordHold2))
        return;
    constexpr int32_t bits[3] = {0x08, 0x20, 0x10};
    for (int c = 0; c < 3; ++c) {
        if (!AI_EvalFunc_INOButtonPressed_C(pad, Global_C_ChordButtons[c])) continue;
        if (bits[c] == 0x10) {
            // The 0x10 bit can't flip while the combat state is 0; starting from 0 means it also
            // holds back when the call writes nothing.
            int32_t state = 0;
            CombatManager_fn_GetState(g_globalMainRefs.Object(kKeyCombat), &state);
            if (!state) continue;
            SlotsGlobal::mi_DebugFlags(self) ^= 0x10;
            // Reads the bit after the flip: from flags 0x08 the chord gives 0x18 and a timer far
            // ahead of now; pressed again it gives 0x08 and a timer 10 behind now.
            if (float *timer = g_globalMainRefs.Var<float>(0)) *timer = SlotsGlobal::mi_DebugFlags(self) & 0x10 ? now + kHeroTimerFar : now - 10.0f;
            continue;
        }
        SlotsGlobal::mi_DebugFlags(self) ^= bits[c];
    }
}

// One pad's stick step on readings as the input layer gives them (not yet
// negated), at game time now.
void StepSticks(AI_tdst_Instance *self, int32_t pad, const MATH_tdst_Vector &stick1, const MATH_tdst_Vector &stick2,
                float now) {
    SlotsGlobal::mv_Stick1Prev(self, pad) = SlotsGlobal::mv_Stick1(self, pad);
    SlotsGlobal::mf_Stick1NormPrev(self, pad) = SlotsGlobal::mf_Stick1Norm(self, pad);
    MATH_tdst_Vector v{-stick1.x, -stick1.y, -stick1.z};
    float length = Vec3_Length(&v);
    // Caps the length at 1 and keeps the direction: a reading of (3, 4, 0) is negated, then scaled
    // to (-0.6, -0.8, 0). Shorter vectors stay as they are, so a zero one is not divided.
    if (length > 1.0f) {
        v = {v.x / length, v.y / length, v.z / length};
        length = 1.0f;
    }
    SlotsGlobal::mv_Stick1(self, pad) = v;
    SlotsGlobal::mf_Stick1Norm(self, pad) = length;
    const MATH_tdst_Vector &settled = SlotsGlobal::mv_Stick1Settled(self, pad);
    const MATH_tdst_Vector d{v.x - settled.x, v.y - settled.y, v.z - settled.z};
    // A change from the settled value opens a window, and the reading at its end becomes the new
    // settled one, still moving or not. With a change at 10.00, a reading at 10.03 is passed over
    // and one at 10.06 is taken; if the stick then moves more than 0.001 away from it, a later
    // frame opens another window.
    if (SlotsGlobal::mi_Stick1Moving(self, pad) == 0 && Vec3_Length(&d) > kStickEpsilon) {
        SlotsGlobal::mi_Stick1Moving(self, pad) = 1;
        SlotsGlobal::mf_Stick1MoveStart(self, pad) = now;
    } else if (SlotsGlobal::mi_Stick1Moving(self, pad) == 1 && now - SlotsGlobal::mf_Stick1MoveStart(self, pad) >= kSettleTime) {
        SlotsGlobal::mi_Stick1Moving(self, pad) = 0;
        SlotsGlobal::mv_Stick1SettledPrev(self, pad) = SlotsGlobal::mv_Stick1Settled(self, pad);
        SlotsGlobal::mf_Stick1SettledNormPrev(self, pad) = SlotsGlobal::mf_Stick1SettledNorm(self, pad);
        SlotsGlobal::mv_Stick1Settled(self, pad) = v;
        SlotsGlobal::mf_Stick1SettledNorm(self, pad) = length;
    }
    SlotsGlobal::mv_Stick2Prev(self, pad) = SlotsGlobal::mv_Stick2(self, pad);
    SlotsGlobal::mf_Stick2NormPrev(self, pad) = SlotsGlobal::mf_Stick2Norm(self, pad);
    SlotsGlobal::mv_Stick2(self, pad) = {-stick2.x, -stick2.y, -stick2.z};
    // Unlike stick 1 this one isn't capped at 1, so its length can be greater. Negating doesn't
    // change a length, so the raw reading serves.
    SlotsGlobal::mf_Stick2Norm(self, pad) = Vec3_Length(&stick2);
}

} // namespace

int Global_StartTrack() {
    OBJ_tdst_GameObject *global = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    if (!SlotsGlobal::Fits(self)) return AIModel_C_TrackDone;
    g_globalMainRefs.Refresh();
    AI_EvalFunc_AIByteSet_C(global, 1);
    Global::Global_fn_ResetInputData(global);
    for (int32_t i = 0; i < 6; ++i) {
        for (int32_t row = 0; row < 2; ++row) {
            SlotsGlobal::mo_FootStepGenerator(self, i, row) = Generator(kFootstep[row][i]);
            SlotsGlobal::mo_LandingGenerator(self, i, row) = Generator(kLanding[row][i]);
        }
        SlotsGlobal::mo_SplashGenerator(self, i) = Generator(kSplash[i]);
    }
    for (int32_t i = 0; i < 7; ++i) SlotsGlobal::mo_WeaponHitGenerator(self, i) = Generator(kWeaponHit[i]);
    AI_EvalFunc_INOSettingSet_C(1);
    // Takes over this track's own slot, so the next run goes to Global_MainTrack. If the function
    // isn't found, the slot keeps this track and the set-up runs again.
    if (AI_tdst_Function *main = g_globalMainRefs.Function(kKeyMain)) self->apst_TrackFunction[AI_gi_CurrentTrackIndex] = main;
    return AIModel_C_TrackDone;
}

int Global_MainTrack() {
    OBJ_tdst_GameObject *global = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    if (!SlotsGlobal::Fits(self)) return AIModel_C_TrackDone;
    g_globalMainRefs.Refresh();
    AI_tdst_Instance *state = LevelFlow_State();
    if (SlotsGlobal::mi_DebugTrace(self)) AIModel_Trace("Global->MainTrack : frame start");
    // These four run ahead of the reload check, so they step even on a frame that ends early.
    Global::fn_StepStepState(global);
    Global::fn_StepControlsLock(global);
    Global::fn_StepFactoryCommitCountdown(global);
    Global::fn_StepKeyMapClearCountdown(global);

    SlotsGlobal::mi_FrameRequest(self) = 0;
    // The wait ends on the first frame in which pad 0 has no button down, pressed or released; a
    // button still held flushes the input again and keeps the wait.
    if (SlotsGlobal::mi_InputWait(self)) {
        bool active = false;
        for (int32_t b = 0; b < Global::C_Max_Buttons && !active; ++b)
            active = AI_EvalFunc_INOButtonPressed_C(0, b) || AI_EvalFunc_INOButtonReleased_C(0, b) ||
                     AI_EvalFunc_INOButtonDown_C(0, b);
        if (active)
            AI_EvalFunc_INOFlush_C(-1);
        else
            SlotsGlobal::mi_InputWait(self) = 0;
    }

    // Drains the queue even without a state instance, in which case map messages are dropped. With
    // several in one frame, the last one taken sets both map words.
    while (AI_EvalFunc_MSGCount_C(global) > 0) {
        const AI_tdst_Message *message = AI_EvalFunc_MSGGetLast_C(global);
        if (message->i_Id == 2 && message->i_Int1 == 206 && state)
            GS::mi_CurrentMap(state) = GS::mi_RequestedMap(state) = uint32_t(message->i_Int2);
    }

    if (state && GS::mi_ReloadRequest(state)) {
        // Cleared before the state's words are kept, or the request would come through the reset
        // and reload again.
        GS::mi_ReloadRequest(state) = 0;
        AIModel_KeepThroughReset(state); // the reload keeps the level flow's words
        ENG_gi_ResetRequest = 1;
        return AIModel_C_TrackStopPass;
    }

    const float now = AI_EvalFunc_TIMEGet_C();
    for (int32_t pad = 0; pad < Global::C_Max_Pads; ++pad) {
        MATH_tdst_Vector stick1, stick2;
        AI_EvalFunc_INOStick1Get_C(pad, &stick1);
        AI_EvalFunc_INOStick2Get_C(pad, &stick2);
        StepSticks(self, pad, stick1, stick2, now);
        for (int32_t b = 0; b < Global::C_Max_Buttons; ++b) {
            if (AI_EvalFunc_INOButtonPressed_C(pad, b)) SlotsGlobal::mf_ButtonPressTime(self, b, pad) = now;
            if (AI_EvalFunc_INOButtonReleased_C(pad, b)) SlotsGlobal::mf_ButtonReleaseTime(self, b, pad) = now;
        }
        if (state && GS::mi_DebugSwitch(state)) DebugChords(self, pad, now);
    }

    if (SlotsGlobal::mi_EndKind(self) != 0) LevelFlow_StepLevelEnd(global);
    // Zero means no hold is running. Otherwise input is reset after the pads are read, on each
    // frame until 0.4 has passed: a hold set at 20.0 lasts to about 20.4.
    if (SlotsGlobal::mf_InputResetTime(self) != 0.0f) {
        Global::Global_fn_ResetInputData(global);
        if (AI_EvalFunc_TIMEElapsed_C(SlotsGlobal::mf_InputResetTime(self), kInputResetHold)) SlotsGlobal::mf_InputResetTime(self) = 0.0f;
    }
    if (SlotsGlobal::mi_DebugTrace(self)) AIModel_Trace("Global->MainTrack : frame end");
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kGlobalRows[] = {
    {Global_C_StartTrackKey, Global_StartTrack},
    {Global_C_MainTrackKey, Global_MainTrack},
};
AI_tdst_CompiledList g_globalList{kGlobalRows, int32_t(std::size(kGlobalRows)), nullptr, SlotsGlobal::Info().ul_Words};
// The level flow's tracks, which other models' variable files name too.
const AI_tdst_CompiledRow kGlobalMainRows[] = {
    {LevelFlow_C_DeathTrackKey, Global_DeathTrack},
    {LevelFlow_C_MapChangeTrackKey, GlobalState_MapChangeTrack},
    {LevelFlow_C_MapChangeZoneKey, LevelFlow_MapChangeZoneTrack},
    {LevelFlow_C_CheckpointStartKey, LevelFlow_CheckpointStartTrack},
    {LevelFlow_C_CheckpointZoneKey, LevelFlow_CheckpointZoneTrack},
    {LevelFlow_C_CheckpointMessagesKey, LevelFlow_CheckpointMessagesTrack},
    {LevelFlow_C_FrontEndReturnKey, LevelFlow_FrontEndReturnTrack},
    {LevelFlow_C_RewindResetKey, LevelFlow_RewindResetTrack},
    {LevelFlow_C_TintTrackKey, Global_TintEffectTrack},
    {LevelFlow_C_WindowTrackKey, Global_WindowEffectTrack},
    {LevelFlow_C_PostResetTrackKey, Global_PostEffectsResetTrack},
};
// Unlike g_globalList, no variable word count is given: the rows are tracks of several models.
AI_tdst_CompiledList g_globalMainList{kGlobalMainRows, int32_t(std::size(kGlobalMainRows)), nullptr};

} // namespace

void Global_RegisterTracks() {
    AI_RegisterCompiledList(&g_globalList);
    AI_RegisterCompiledList(&g_globalMainList);
}
