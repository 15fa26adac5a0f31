// The button sequences: ai_SequenceTable holds five columns of button
// numbers, each ended by -1, and ai_SequenceSteps each column's step (-1
// once a wrong button broke it). A column without its -1 ends at the
// table's last row, so a damaged table never reads past it. Half a second
// without progress restarts every column; a completed column runs its stats
// command and restarts them all. The global counter (0x4e000254's cinematic
// count) and the combat manager's fight state hold the sequences off.
#include "logic/hero/VantorSequences.h"

#include "CombatMgrLayout.h"
#include "GlobalLayout.h"
#include "GlobalStateLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwords.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

// The end mark and the broken mark are both -1 but live in different arrays: one in the button
// table, the other in the step words.
constexpr int32_t kSequences = 5, kSteps = 9, kEnd = -1, kBroken = -1, kNoButton = -1;
constexpr int32_t kChordButton = 11, kAcceptState = 6;
constexpr int32_t kBlockedClassA = 21, kBlockedClassB = 17;
constexpr float kSequenceTimeout = 0.5f;
constexpr uint32_t kAcceptSounds[2] = {0xf00701b9, 0xf00701bb};

constexpr int32_t kHoldA = 7, kHoldB = 5, kLower = 14, kRaise = 12, kSword = 15, kMessage = 13;
constexpr int32_t kHealthStep = 15, kHealthFloor = 5, kCompanionSlot = 1, kLevelEvent = 2, kMessageCode = 304;
constexpr float kMessageFloat = 3.0f;

enum Ref { R_Global, R_CombatManager, R_GlobalState, R_Sound0, R_Sound1, R_Count };
// Entries are found by position: the keys must keep the order of Ref, and the variables below the
// order of Foreign.
RefCache<R_Count, 3> g_sequenceRefs(
    std::array<AIModel_tdst_Key, R_Count>{{{'(', AIModel_C_Key_Global},
                                            {'(', AIModel_C_Key_CombatManager},
                                            {'(', AIModel_C_Key_GlobalState},
                                            {'/', kAcceptSounds[0]},
                                            {'/', kAcceptSounds[1]}}},
    {{{R_Global, GlobalLayout::mi_CinematicCount},
      {R_CombatManager, CombatMgrLayout::mi_FightState},
      {R_GlobalState, GlobalStateLayout::mi_DebugSwitch}}});
enum Foreign { F_Counter, F_FightState, F_TestSwitch };

// A word that cannot be found reads as 0, so a missing counter or fight state does not block the
// sequences, while a missing test switch leaves the test buttons off.
int32_t Word(Foreign word) {
    const int32_t *value = g_sequenceRefs.Var(word);
    return value ? *value : 0;
}

bool Pressed(int32_t button) { return AI_EvalFunc_INOButtonPressed_C(S::i_PadIndex(Self()), button) != 0; }
bool Held(int32_t button) { return AI_EvalFunc_INOButtonDown_C(S::i_PadIndex(Self()), button) != 0; }

void RestartAll(AI_tdst_Instance *self) {
    for (int32_t j = 0; j < kSequences; ++j) S::ai_SequenceSteps(self, j) = 0;
}

// The last of the five sequence buttons pressed this frame, or none.
int32_t PressedSequenceButton(AI_tdst_Instance *self) {
    int32_t pressed = kNoButton;
    for (int32_t i = 0; i < kSequences; ++i) {
        // The button numbers are kept as floats, so they are rounded to the nearest integer before
        // the pad is asked.
        const int32_t button = int32_t(std::lround(S::af_SequenceButtons(self, i)));
        // There is no early exit: when two of the buttons go down in one frame, the one later in
        // the array counts and the other is dropped.
        if (Pressed(button)) pressed = button;
    }
    return pressed;
}

void Complete(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, int32_t sequence) {
    int32_t acted = 0;
    Vantor_fn_bApplyStatsCommand(hero, &acted, sequence);
    if (acted) {
        // A draw of 0 plays the first sound and any other draw the second.
        const int32_t which = AI_EvalFunc_MATHRandInt_C(0, 2);
        AI_EvalFunc_SNDStatePlay_C(kAcceptState, g_sequenceRefs.Value(which ? R_Sound1 : R_Sound0));
    }
    // The restart happens even when the command did not act, so the same sequence must be entered
    // again from its first button.
    RestartAll(self);
}

} // namespace

void Vantor_fn_RecognizeButtonSequences(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    g_sequenceRefs.Refresh();
    AI_tdst_Instance *self = Self();
    const int32_t mode = S::i_BehaviourMode(self);
    if (!S::b_ControlsEnabled(self) || mode == kBlockedClassA || mode == kBlockedClassB) return;
    if (Word(F_Counter) > 0 || Word(F_FightState) != 0) return;
    // This runs before the press is looked at, so a late button counts as the first step of a new
    // try. It is also what revives broken columns, since a wrong button leaves them at -1 until a
    // restart.
    if (AI_EvalFunc_TIMEElapsed_C(S::f_SequenceTime(self), kSequenceTimeout)) RestartAll(self);
    const int32_t button = PressedSequenceButton(self);
    // A press without button 11 held is ignored: it neither advances a column nor breaks one.
    if (button == kNoButton || !Held(kChordButton)) return;
    for (int32_t j = 0; j < kSequences; ++j) {
        int32_t &step = S::ai_SequenceSteps(self, j);
        if (step == kBroken) continue;
        // The range test guards the table read that follows it. An empty column, with -1 in its
        // first row, breaks on the first press because the button can no longer be -1 here.
        if (step < 0 || step >= kSteps || S::ai_SequenceTable(self, step, j) != button) {
            step = kBroken;
            continue;
        }
        // Looks one row ahead, so the last button completes the column at once. With 3, 5, -1 the
        // press of 3 moves the step to 1, and the press of 5 finds -1 in row 2 and completes. A
        // column filling all nine rows completes at step 8.
        if (step + 1 >= kSteps || S::ai_SequenceTable(self, step + 1, j) == kEnd) {
            Complete(hero, self, j);
            // All steps were just restarted, so going on would test the same press against later
            // columns as a first step. When two columns end on one press, the lower index wins.
            return;
        }
        ++step;
        // The time is shared: progress in any column extends the half second for all of them.
        S::f_SequenceTime(self) = AI_EvalFunc_TIMEGet_C();
    }
}

void Vantor_fn_bTestButtons(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    g_sequenceRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    // Holding button 7 or 5 blocks every test button.
    if (!Word(F_TestSwitch) || Held(kHoldA) || Held(kHoldB)) return;
    *out = 1;
    // The chain lets one button act per frame, in the order lower, raise, sword, message.
    if (Pressed(kLower)) {
        // From 12 hit points this gives 5, not -3, so the button alone cannot bring the hero to
        // zero.
        S::i_Health(self) = std::max(S::i_Health(self) - kHealthStep, kHealthFloor);
    } else if (Pressed(kRaise)) {
        // With 95 of 100 hit points the result is 100, not 110.
        S::i_Health(self) = std::min(S::i_Health(self) + kHealthStep, S::i_HealthMax(self));
    } else if (Pressed(kSword)) {
        Vantor_fn_NextSword(hero);
    } else if (OBJ_tdst_GameObject *companion = AI_EvalFunc_AIGlobalGet_C(kCompanionSlot);
               companion && Pressed(kMessage)) {
        // Starts zeroed, so the fields not set below go out as 0.
        AI_tdst_Message message{};
        message.st_Sender = Ref32::Of(hero);
        message.f_Float1 = kMessageFloat;
        message.i_Int1 = kMessageCode;
        message.i_Id = kLevelEvent;
        AI_EvalFunc_MSGSend_C(companion, &message);
    } else {
        *out = 0;
    }
}

void Vantor_fn_NextSword(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    // The test is for 3 or more, so an index past the last slot also comes back to 0 instead of
    // reading beyond the four swords.
    const int32_t next = S::i_WeaponIndex(self) >= 3 ? 0 : S::i_WeaponIndex(self) + 1;
    ExchangeSword(hero, AIModel_ResolveRef(S::ao_Swords(self, next)), next);
}
