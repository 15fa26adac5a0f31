/*
 * Decides which hint entries a trigger asks the manager for, from the hero's state, the fight and
 * the time passed. Each HintTrigger_Member function is one script track, bound to its key in the
 * table at the end and run again and again on the current object. Progress within a trigger lives
 * in its own words (Started, the flags and the timers), and the same word means something
 * different from one track to the next. Progress shared between triggers lives in the show
 * counters of GlobalState and in words of the manager; several tracks end their trigger when a
 * counter reaches 0.
 */
#include "logic/managers/HintTriggerMembers.h"

#include <iterator>

#include "Actor_ManagerLayout.h"
#include "GlobalStateLayout.h"
#include "HintManagerLayout.h"
#include "HintTriggerLayout.h"
#include "VantorLayout.h"
#include "VellManLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/hero/VantorPad.h"
#include "logic/managers/HintConditions.h"
#include "logic/managers/HintManager.h"
#include "logic/managers/HintShared.h"
#include "logic/managers/HintTriggers.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "sdk/MATHs/MATHvector.h"

namespace hint_members {

using HTS = SlotsHintTrigger;
using HMS = SlotsHintManager;
using HVL = VantorLayout;

// The names index g_memberRefs, so they follow the order of its rows, and kKeys gives its size.
enum { kEnemyModel, kActorVoice, kKeys };
RefCache<kKeys> g_memberRefs({{{'*', 0x320007af}, {'/', 0xf00b0003}}});

constexpr int32_t kHintBank = 110101, kRewindBank = 20101, kRewindButton = 4, kLessonButton = 5;
constexpr uint32_t kRewindMap = 0x4d0006e2;

bool Cond(void (*condition)(OBJ_tdst_GameObject *, int32_t *)) { return Hint_Condition(condition) != 0; }
bool SwordCombat() { return Cond(fni_IsSwordCombatActive); }
bool InCombat() { return Cond(fni_IsMainActorInCombat); }
bool SwordDrawn() { return Cond(fni_IsMainActorSwordDrawn); }
// Returns a reference so that callers can count down in place. Without a counter they get a local
// word set back to 0 on each such call, so a decrement there is lost and the next read gives 0
// again.
int32_t &Counter(int32_t entry) {
    static int32_t none = 0;
    int32_t *counter = Hint_Counter(entry);
    if (counter) return *counter;
    none = 0;
    return none;
}
OBJ_tdst_GameObject *Hero() { return Hint_Object(Hint_Object_Hero); }
OBJ_tdst_GameObject *Companion() { return AI_EvalFunc_AIGlobalGet_C(1); }
float Now() { return HintTrigger_Now(); }
bool Elapsed(float since, float seconds) { return HintTrigger_bElapsed(since, seconds); }
// The pair is the index of the text pair in the trigger's own block and is independent of the
// entry number: entry 35 goes with pair 1, entry 34 with pair 2.
void Request(AI_tdst_Instance *self, int32_t entry, int32_t pair) { HintTrigger_Request(self, entry, pair); }
void Say(OBJ_tdst_GameObject *speaker, int32_t bank, int32_t line, float delay) {
    AI_EvalFunc_SNDPlayVoice_C(speaker, bank, line, 0, delay);
}
int32_t Pad() { return Hint_HeroWord(HVL::mi_PadIndex); }
// Takes the pad reader as a parameter, so pressed, held and released share one path; without a
// hero the answer is 0, as for an untouched button.
int32_t Button(void (*read)(OBJ_tdst_GameObject *, int32_t *, int32_t, int32_t), int32_t button) {
    int32_t out = 0;
    if (OBJ_tdst_GameObject *hero = Hero()) read(hero, &out, Pad(), button);
    return out;
}
// The actor the hero deals with is an enemy of model 0x320007af in mode 4, state 158.
bool DealsWithStaggeredEnemy() {
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(uint32_t(Hint_HeroWord(HVL::mo_CombatTarget)));
    if (!actor) return false;
    g_memberRefs.Refresh();
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_memberRefs.Value(kEnemyModel));
    if (!model || !AI_EvalFunc_AIModelIs_C(actor, model)) return false;
    // The model test comes first, but the words are read only if the instance also fits the
    // expected layout.
    AI_tdst_Instance *vars = AI_InstanceOf(actor);
    return vars && SlotsVellMan::Fits(vars) && SlotsVellMan::mi_Stance(vars) == 4 &&
           SlotsVellMan::mi_BehaviourNumber(vars) == 158;
}
// The actors of the actor manager's list 1.
int32_t ListedActors() {
    AI_tdst_Instance *actors = Hint_Instance(Hint_Object_ActorManager);
    // A missing actor manager gives 0, which keeps the callers' loops from reaching ListedActor,
    // where the instance is used without a test.
    return actors && SlotsActor_Manager::Fits(actors) ? SlotsActor_Manager::mi_ActiveCount(actors, 1) : 0;
}
// Call it only with an index below ListedActors() from the same pass.
uint32_t ListedActor(int32_t i) {
    return SlotsActor_Manager::mo_ActiveActors(Hint_Instance(Hint_Object_ActorManager), i, 1);
}
bool LessonsOn() { return Hint_HeroWord(HVL::mb_SecondWeapon) != 0; }
// A timed cycle's start (words 3, 19).
void StartCycle(AI_tdst_Instance *self) {
    // A running cycle keeps its start time; the caller begins a new one by clearing Started, which
    // takes effect at the next call.
    if (HTS::mi_Started(self)) return;
    HTS::mf_Timer19(self) = Now();
    HTS::mi_Started(self) = 1;
}

} // namespace hint_members

// Entry 33 is the standing request. Entry 34 takes its place in action state 1, and entry 35 when
// the hero has been through state 2 and is now in state 0 well below the trigger.
int HintTrigger_Member0b004663() {
    using namespace hint_members;
    OBJ_tdst_GameObject *trigger = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!HTS::Fits(self)) return AIModel_C_TrackDone;
    // Latches once the manager has taken up entry 33; until then the other two entries are not
    // considered.
    if (HintTrigger_ManagerLastRequest() == 33) HTS::mi_Started(self) = 1;
    const int32_t state = Hint_Condition(fni_GetMainActorActionState);
    if (state == 2) {
        // Flag7 is still 0 on the first pass, so a hero already in state 2 at that moment sets
        // Flag8 and that stretch does not count. State 0 clears Flag8, and the next state 2 then
        // sets Flag5, which opens the way to entry 35.
        if (!HTS::mi_Flag7(self)) HTS::mi_Flag8(self) = 1;
        if (!HTS::mi_Flag8(self)) HTS::mi_Flag5(self) = 1;
    } else if (state == 0) {
        HTS::mi_Flag8(self) = 0;
    }
    HTS::mi_Flag7(self) = 1;
    if (!HTS::mi_Started(self)) {
        Request(self, 33, 0);
    } else if (state == 1 && HintTrigger_bAvailable(34)) {
        Request(self, 34, 2);
    } else {
        MATH_tdst_Vector at{}, hero{};
        AI_EvalFunc_OBJPosGet_C(trigger, &at);
        if (OBJ_tdst_GameObject *h = Hero()) AI_EvalFunc_OBJPosGet_C(h, &hero);
        // The hero must be more than 2.5 units below the trigger: with the trigger at height 10,
        // anything under 7.5. Clearing Flag5 means another pass through state 2 is needed before
        // entry 35 is asked for again.
        if (HTS::mi_Flag5(self) && state == 0 && at.z - 2.5f > hero.z && HintTrigger_bAvailable(35)) {
            HTS::mi_Flag5(self) = 0;
            Request(self, 35, 1);
        } else {
            Request(self, 33, 0);
        }
    }
    HintTrigger_TemplateExit(trigger);
    return AIModel_C_TrackDone;
}

// Teaches the rewind, with one branch for a living hero and one for health at 0 or less. Flag8
// holds the phase of the spoken lesson: 0 nothing said, 1 first prompt, 2 second prompt, 3 button
// pressed, 4 closing lines said. Started notes a playback seen while health was gone, so that its
// end can be noticed afterwards.
int HintTrigger_Member0b00477b() {
    using namespace hint_members;
    AI_tdst_Instance *self = Self();
    if (!HTS::Fits(self)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *hero = Hero();
    if (Hint_HeroWord(HVL::mb_SecondWeapon) != 0) {
        const int32_t health = Hint_HeroWord(HVL::mi_Health);
        const int32_t charges = Hint_Condition(fni_GetMainActorPowerCharges);
        const bool rewind = Button(Vantor_fn_bJoyButton, kRewindButton) != 0;
        if (health > 0) {
            // A press counts only after a prompt; it stamps the time from which the closing lines
            // wait.
            if (rewind && (HTS::mi_Flag8(self) == 1 || HTS::mi_Flag8(self) == 2)) {
                HTS::mi_Flag8(self) = 3;
                HTS::mf_Timer19(self) = Now();
            }
            // Started is still set but the playback is over and health is back, so the rewind has
            // just ended. Clearing it here lets the remark come once for each such rewind, and the
            // timer's 0 stands for not started.
            if (HTS::mi_Started(self) && !AI_EvalFunc_RECIsPlayingBack_C()) {
                if (Counter(11) == 2) Say(hero, kRewindBank, 0, 0.1f);
                HTS::mi_Started(self) = 0;
                HTS::mf_Timer19(self) = 0.0f;
            }
            if (charges <= 0 && rewind) {
                Request(self, 12, 1);
                if (Counter(12) == 3) {
                    Say(hero, kRewindBank, 1, 0.1f);
                    HTS::mi_Flag5(self) = 1;
                }
            }
            // Phase 4 fails this test, which is what ends the spoken lesson for good. The prompts
            // are also tied to one map, to a running fight and to having a charge left to use.
            if (health < 50 && HTS::mi_Flag8(self) <= 3 &&
                uint32_t(Hint_GlobalStateWord(GlobalStateLayout::mi_CurrentMap)) == kRewindMap && InCombat() &&
                charges > 0) {
                OBJ_tdst_GameObject *companion = Companion();
                if (!companion) return AIModel_C_TrackDone;
                // A prompt makes sense only with enough recorded to go back to. The second one
                // follows no sooner than 5 seconds after the first, and a press in between moves
                // the phase to 3 and drops it.
                if (AI_EvalFunc_RECAvailableGet_C() >= 1.0f) {
                    if (HTS::mi_Flag8(self) == 0) {
                        Say(companion, kHintBank, 3, 0.1f);
                        HTS::mi_Flag8(self) = 1;
                        HTS::mf_Timer20(self) = Now();
                    } else if (HTS::mi_Flag8(self) == 1 && Elapsed(HTS::mf_Timer20(self), 5.0f)) {
                        Say(companion, kHintBank, 4, 0.1f);
                        HTS::mi_Flag8(self) = 2;
                    }
                }
                // Waits for a silent moment so that the three lines do not fall into another
                // voice; moving to phase 4 in the same pass keeps them from being queued again.
                if (HTS::mi_Flag8(self) == 3 && Elapsed(HTS::mf_Timer19(self), 10.0f) && AI_EvalFunc_SNDVoiceIdle_C()) {
                    Say(companion, kHintBank, 3, 0.1f);
                    Say(hero, kHintBank, 5, 0.5f);
                    Say(companion, kHintBank, 6, 0.5f);
                    HTS::mi_Flag8(self) = 4;
                }
            }
        } else if (AI_EvalFunc_RECIsPlayingBack_C()) {
            HTS::mi_Started(self) = 1;
            // Stamps only the first pass of the playback; a timer other than 0 is left as it is.
            if (HTS::mf_Timer19(self) == 0.0f) HTS::mf_Timer19(self) = Now();
        } else if (charges <= 0 && rewind) {
            Request(self, 12, 1);
        } else if (charges > 0 && AI_EvalFunc_RECAvailableGet_C() >= 0.01f) {
            Request(self, 11, 0);
        }
    }
    if (Counter(11) == 0 && Counter(12) == 0) HintTrigger_End();
    return AIModel_C_TrackDone;
}

// Alternates two entries around one button: 79 while it is up, 80 while it is held. Flag7 counts
// the releases and the fourth ends the trigger, as does counter 19 at 0.
int HintTrigger_Member0b0047b1() {
    using namespace hint_members;
    AI_tdst_Instance *self = Self();
    if (!HTS::Fits(self)) return AIModel_C_TrackDone;
    if (Counter(19) > 0 && Hint_Condition(fni_GetMainActorPowerUnits) < 2 && SwordDrawn()) {
        const bool held = Button(Vantor_fn_iJoyButtonValue, kLessonButton) != 0;
        // After a counted release entry 79 pauses for 5 seconds. A release at second 10 sets the
        // timer to 10 and Started to 1; from second 15, in a sword fight with the button up,
        // Started is cleared and 79 is requested again.
        if (SwordCombat() && !held && (!HTS::mi_Started(self) || Elapsed(HTS::mf_Timer19(self), 5.0f))) {
            HTS::mi_Started(self) = 0;
            HTS::mi_Flag5(self) = 1;
            Request(self, 79, 0);
        }
        if (held && HTS::mi_Flag5(self)) Request(self, 80, 1);
        // A release during the pause finds Started set and is not counted, so quick presses add
        // one to Flag7, not several.
        if (Button(Vantor_fn_bJoyButtonReleased, kLessonButton) && !HTS::mi_Started(self)) {
            HTS::mf_Timer19(self) = Now();
            HTS::mi_Started(self) = 1;
            ++HTS::mi_Flag7(self);
        }
        // Flag8 is not cleared in this track, so one trigger takes at most one off counter 19,
        // however long the enemy stays in that state.
        if (Hint_HeroWord(HVL::mb_AttackJump) == 0 && !HTS::mi_Flag8(self) && DealsWithStaggeredEnemy()) {
            HTS::mi_Flag8(self) = 1;
            --Counter(19);
        }
    }
    if (Counter(19) == 0 || HTS::mi_Flag7(self) == 4) HintTrigger_End();
    return AIModel_C_TrackDone;
}

// Asks for entry 13 while one of the listed actors gives the answer 2, with a spoken line at the
// start of each such stretch, and counts the entry down when the hero enters behaviour 1144.
int HintTrigger_Member0b0047bb() {
    using namespace hint_members;
    AI_tdst_Instance *self = Self();
    if (!HTS::Fits(self)) return AIModel_C_TrackDone;
    const int32_t count = ListedActors();
    if (count > 0 && SwordCombat() && LessonsOn()) {
        OBJ_tdst_GameObject *combat = Hint_Object(Hint_Object_CombatManager);
        bool engaged = false;
        for (int32_t i = 0; i < count && !engaged; ++i) {
            int32_t answer = 0;
            ActorModel_fn_Dispatch(combat, &answer, ListedActor(i));
            engaged = answer == 2;
        }
        // Value0 is armed while no actor gives the answer and used up at the first pass that finds
        // one, so a line is spoken once a stretch and not on each pass.
        if (!engaged) {
            HTS::mi_Value0(self) = 1;
        } else {
            Request(self, 13, 0);
            if (HTS::mi_Value0(self)) {
                OBJ_tdst_GameObject *companion = Companion();
                if (!companion) return AIModel_C_TrackDone;
                if (HTS::mi_Value1(self) >= 0 && HTS::mi_Value1(self) <= 2)
                    Say(companion, kHintBank, HTS::mi_Value1(self), 0.1f);
                ++HTS::mi_Value1(self);
                HTS::mi_Value0(self) = 0;
            }
        }
    }
    if (Counter(13) > 0) {
        // Started remembers that the present stay in behaviour 1144 has been counted; leaving it
        // arms the next count.
        if (Hint_HeroWord(HVL::mi_BhvId) != 1144) {
            HTS::mi_Started(self) = 0;
        } else if (!HTS::mi_Started(self)) {
            HTS::mi_Started(self) = 1;
            // The decrement stands first in the condition, so the counter goes down whether or not
            // the remark has been said. The remark comes when it reaches 0, and the GlobalState
            // word keeps other triggers from repeating it.
            if (--Counter(13) == 0 && Hint_GlobalStateWord(GlobalStateLayout::mi_HintRemarkSaid) == 0) {
                Say(Hero(), kHintBank, 8, 1.0f);
                Hint_GlobalStateWord(GlobalStateLayout::mi_HintRemarkSaid) = 1;
            }
        }
    }
    return AIModel_C_TrackDone;
}

// Follows a count kept by the combat manager, taking one off counter 14 for each step, and picks
// among entries 14, 77 and 78 by what the listed actors answer.
int HintTrigger_Member0b0047bd() {
    using namespace hint_members;
    OBJ_tdst_GameObject *trigger = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!HTS::Fits(self)) return AIModel_C_TrackDone;
    if (Counter(14) <= 0) {
        HintTrigger_End();
        return AIModel_C_TrackDone;
    }
    OBJ_tdst_GameObject *combat = Hint_Object(Hint_Object_CombatManager);
    int32_t seen = 0;
    if (combat) CombatManager_fn_iGetVar450(combat, &seen);
    // Started is a number here, not a flag, and moves one step a pass. With Started 0, a count of
    // 2 and counter 14 at 4, the first pass gives 1 and 3, the second 2 and 2, and that second
    // pass may play the voice.
    if (HTS::mi_Started(self) != seen) {
        ++HTS::mi_Started(self);
        if (--Counter(14) == 2 && AI_EvalFunc_SNDVoiceIdle_C()) {
            OBJ_tdst_GameObject *global = Hint_Object(Hint_Object_Global);
            // Starts at 1 so that a missing global object counts as already said; the code below
            // may then use the object without testing it again.
            int32_t said = 1;
            if (global) Global::fni_TestGlobalStateBit(global, &said, 19);
            if (!said) {
                g_memberRefs.Refresh();
                AI_EvalFunc_SNDPlayVoiceEvent_C(trigger, g_memberRefs.Value(kActorVoice), 0, 0.1f);
                Global::fn_SetGlobalStateBit(global, 19, 1);
            }
        }
    }
    const int32_t count = ListedActors();
    if (count > 0 && SwordCombat() && LessonsOn()) {
        bool marked = false, free = false;
        for (int32_t i = 0; i < count; ++i) {
            int32_t answer = 0;
            ActorModel_fn_Dispatch2(combat, &answer, ListedActor(i));
            marked = marked || answer == 256;
            // One actor with a non-null answer is enough, so the query is dropped for the rest,
            // while the loop goes on because the mark may be on a later actor.
            if (!free) {
                OBJ_tdst_GameObject *other = nullptr;
                ActorModel_fn_Dispatch6(combat, &other, ListedActor(i));
                free = other != nullptr;
            }
        }
        // Both may be requested in one pass. Entry 14 is left for when neither applies and the
        // hero has at least 2 units.
        if (marked) Request(self, 78, 2);
        if (free) Request(self, 77, 1);
        if (!marked && !free && Hint_Condition(fni_GetMainActorPowerUnits) >= 2) Request(self, 14, 0);
    }
    return AIModel_C_TrackDone;
}

// Picks the basic combat entry: 1 with the sword not drawn, 2 or 5 with it drawn, 3 when the fight
// is over and the sword is still out.
int HintTrigger_Member0b0047e6() {
    using namespace hint_members;
    AI_tdst_Instance *self = Self();
    if (!HTS::Fits(self)) return AIModel_C_TrackDone;
    const int32_t mode = Hint_HeroWord(HVL::mi_BhvClass);
    // Outside a sword fight the hero must be in one of four behaviour classes; in any other the
    // track does nothing, not even the entry 4 step at the end.
    if (mode != 0 && mode != 3 && mode != 10 && mode != 18 && !SwordCombat()) return AIModel_C_TrackDone;
    if (InCombat()) {
        if (!SwordDrawn()) {
            Request(self, 1, 0);
        } else if (HintTrigger_ManagerWord(HintManagerLayout::mi_LevelScriptFlag) == 0) {
            // Without the manager's flag entry 2 is the one request. With it a cycle runs: entry 5
            // up to second 8, entry 2 up to second 16, then a pass that only clears Started, so
            // the next one begins again with entry 5.
            Request(self, 2, 1);
        } else {
            StartCycle(self);
            if (!Elapsed(HTS::mf_Timer19(self), 8.0f))
                Request(self, 5, 3);
            else if (!Elapsed(HTS::mf_Timer19(self), 16.0f))
                Request(self, 2, 1);
            else
                HTS::mi_Started(self) = 0;
        }
    } else if (SwordDrawn() && HintTrigger_ManagerWord(HintManagerLayout::mi_CombatSeen)) {
        Request(self, 3, 2);
    }
    // Goes to the manager directly because the text is the manager's own and not a pair of this
    // trigger.
    if (HintTrigger_bAvailable(4) && Cond(fni_IsMainActorInMode18States1803To1806))
        fn_TryAcquireManagerSlot(Hint_Object(Hint_Object_Manager), 4, Hint_Text(&HintTrigger_ManagerWord(HintManagerLayout::mt_TextEntry4)));
    return AIModel_C_TrackDone;
}

// Runs once: switches the manager's word on, uses up entries 1 to 3 by setting their counters to 0
// and ends. It reads no word of its own instance, so there is no layout test.
int HintTrigger_Member0b0047eb() {
    using namespace hint_members;
    HintTrigger_ManagerWord(HintManagerLayout::mi_DisablerOn) = 1;
    for (int32_t entry : {1, 2, 3}) Counter(entry) = 0;
    HintTrigger_End();
    return AIModel_C_TrackDone;
}

// Counts how often the hero starts actions 523 and 521 and requests entry 81 during sword fights
// until the two counts add up to 2.
int HintTrigger_Member0b0047f4() {
    using namespace hint_members;
    AI_tdst_Instance *self = Self();
    if (!HTS::Fits(self)) return AIModel_C_TrackDone;
    // Without a hero the action is -1, which matches neither number and so resets both seen marks.
    const int32_t action = Hero() ? AI_EvalFunc_ACTCurrentActionGet_C(Hero()) : -1;
    int32_t &seen523 = HintTrigger_ManagerWord(HintManagerLayout::mi_Action523Seen), &seen521 = HintTrigger_ManagerWord(HintManagerLayout::mi_Action521Seen);
    // Compares before the mark is updated, so an action lasting 40 passes is counted once, on the
    // first of them.
    if (action == 523 && !seen523) ++HintTrigger_ManagerWord(HintManagerLayout::mi_Action523Count);
    seen523 = action == 523;
    if (action == 521 && !seen521) ++HintTrigger_ManagerWord(HintManagerLayout::mi_Action521Count);
    seen521 = action == 521;
    if (HintTrigger_ManagerWord(HintManagerLayout::mi_Action523Count) + HintTrigger_ManagerWord(HintManagerLayout::mi_Action521Count) >= 2)
        return AIModel_C_TrackDone;
    if (HintTrigger_ManagerLastRequest() == 81) {
        // Stamps the pass at which entry 81 became the manager's last request; Flag5 then stays
        // set while that is so, and the timer measures from there.
        if (!HTS::mi_Flag5(self)) {
            HTS::mf_Timer19(self) = Now();
            HTS::mi_Flag5(self) = 1;
        }
    } else {
        HTS::mi_Flag5(self) = 0;
    }
    if (!SwordCombat()) {
        HTS::mi_Started(self) = 0;
        return AIModel_C_TrackDone;
    }
    if (!HTS::mi_Started(self)) {
        HTS::mi_Started(self) = 1;
        HTS::mi_Flag5(self) = 0;
        // Setting the start 20 seconds back makes the 30-second wait end after 10 seconds of the
        // fight, so the first request does not take the full interval.
        HTS::mf_Timer19(self) = Now() - 20.0f;
    }
    // One timer serves two spans. While 81 is the last request it is repeated for 5 seconds;
    // afterwards the same stamp must be 30 seconds old, so the next one comes 30 seconds after the
    // previous one began.
    if (HTS::mi_Flag5(self) ? !Elapsed(HTS::mf_Timer19(self), 5.0f) : Elapsed(HTS::mf_Timer19(self), 30.0f)) Request(self, 81, 0);
    return AIModel_C_TrackDone;
}

int HintTrigger_Member0b0047f5() {
    using namespace hint_members;
    AI_tdst_Instance *self = Self();
    if (!HTS::Fits(self)) return AIModel_C_TrackDone;
    // Either count below 2 keeps the request going: 3 of action 523 and 1 of action 521 still
    // bring entry 82. The track counts nothing itself and relies on the manager words that
    // HintTrigger_Member0b0047f4 raises.
    if ((HintTrigger_ManagerWord(HintManagerLayout::mi_Action523Count) < 2 || HintTrigger_ManagerWord(HintManagerLayout::mi_Action521Count) < 2) &&
        SwordCombat())
        Request(self, 82, 0);
    HintTrigger_TemplateExit(AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

// Shows entry 67 or 68 around a recorder playback. The phase is 1 on its first pass, 2 for the
// rest of it, 3 on the first pass after it and 4 from then on, until 10 seconds in all have
// passed.
int HintTrigger_Member8a00060e() {
    using namespace hint_members;
    AI_tdst_Instance *self = Self();
    if (!HTS::Fits(self)) return AIModel_C_TrackDone;
    // References into the instance, so the assignments below are kept for the next pass.
    int32_t &phase = HTS::mi_Started(self);
    float &time = HTS::mf_Timer19(self);
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    if (AI_EvalFunc_RECIsPlayingBack_C() && Hint_GlobalStateWord(GlobalStateLayout::mi_HintRemarkSaid) == 3) {
        if (phase == 0) {
            phase = 1;
            time = dt;
        } else {
            phase = 2;
            time += dt;
        }
    } else if (phase != 0) {
        // Phases 1 and 2 become 3, 3 becomes 4, and 4 stays.
        phase = phase == 4 ? 4 : phase == 3 ? 4 : 3;
        time += dt;
    }
    // Runs on one pass per start of phase 1 and skips a counter at 0, so a used-up entry is not
    // revived. A counter of 1 becomes 2 here and selects entry 67 below; a counter of 2 becomes 3,
    // which selects neither.
    if (phase == 1 && Counter(20) > 0) ++Counter(20);
    if (time >= 10.0f) {
        phase = 0;
    } else if (phase != 0) {
        if (Counter(20) == 2) Request(self, 67, 0);
        if (Counter(20) == 1) Request(self, 68, 1);
    }
    if (Counter(20) == 0) HintTrigger_End();
    return AIModel_C_TrackDone;
}

// Runs a 16-second cycle during sword fights: entry 62 for the first 8 seconds, then entry 22
// until the hero performs the move, answered by a short entry 63. Counter 22 goes down for each
// success and the track rests at 0.
int HintTrigger_Member8a000620() {
    using namespace hint_members;
    AI_tdst_Instance *self = Self();
    if (!HTS::Fits(self)) return AIModel_C_TrackDone;
    // Leaving here does not stop the cycle: Started and the timer stay, so a fight resumed after
    // more than 16 seconds first clears the old cycle and begins a new one on the pass after.
    if (!SwordCombat() || Counter(22) <= 0) return AIModel_C_TrackDone;
    StartCycle(self);
    if (HintTrigger_bAvailable(4) && Cond(fni_IsMainActorInMode18States1803To1806))
        fn_TryAcquireManagerSlot(Hint_Object(Hint_Object_Manager), 4, Hint_Text(&HintTrigger_ManagerWord(HintManagerLayout::mt_TextEntry4)));
    if (!Elapsed(HTS::mf_Timer19(self), 8.0f)) {
        HTS::mi_Flag7(self) = 0;
        Request(self, 62, 2);
    } else if (Elapsed(HTS::mf_Timer19(self), 16.0f)) {
        HTS::mi_Started(self) = 0;
    } else {
        if (Cond(fni_IsMainActorInMode16States1601To1603)) {
            // Only the first pass of the move stamps the time. Flag7 then stays set for the rest
            // of the cycle, which keeps entry 22 away and limits entry 63 to 1.2 seconds.
            if (!HTS::mi_Flag7(self)) {
                HTS::mf_Timer20(self) = Now();
                HTS::mi_Flag7(self) = 1;
            }
        } else if (!HTS::mi_Flag7(self)) {
            Request(self, 22, 0);
        }
        if (HTS::mi_Flag7(self) && !Elapsed(HTS::mf_Timer20(self), 1.2f)) Request(self, 63, 1);
    }
    if (Hint_HeroWord(HVL::mo_CombatTarget) != 0) {
        // The condition can hold for many passes in a row. Flag5 blocks further counting until 2.5
        // seconds after the stamp, so one attack takes one off the counter.
        if (Hint_HeroWord(HVL::mb_AttackJump) == 1 && !HTS::mi_Flag5(self) && DealsWithStaggeredEnemy()) {
            HTS::mf_Stamp2(self) = Now();
            HTS::mi_Flag5(self) = 1;
            --Counter(22);
        }
        if (Elapsed(HTS::mf_Stamp2(self), 2.5f)) HTS::mi_Flag5(self) = 0;
    }
    return AIModel_C_TrackDone;
}

// Replaces the earlier combat entries by entry 71 for one fight. Their counters are set to 0 on
// each pass, also before the fight, so a value written elsewhere does not last.
int HintTrigger_Member8a000602() {
    using namespace hint_members;
    AI_tdst_Instance *self = Self();
    if (!HTS::Fits(self)) return AIModel_C_TrackDone;
    for (int32_t entry : {1, 2, 3, 4, 21, 22}) Counter(entry) = 0;
    if (InCombat()) {
        HTS::mi_Flag7(self) = 1;
        StartCycle(self);
        if (!Elapsed(HTS::mf_Timer19(self), 10.0f)) Request(self, 71, 0);
        // A cycle is 25 seconds, with entry 71 requested in the first 10. Flag5 counts the
        // finished cycles and the third ends the trigger, after about 75 seconds of combat.
        if (Elapsed(HTS::mf_Timer19(self), 25.0f)) {
            ++HTS::mi_Flag5(self);
            HTS::mi_Started(self) = 0;
        }
    } else if (HTS::mi_Flag7(self)) {
        HintTrigger_End();
        return AIModel_C_TrackDone;
    }
    if (HTS::mi_Flag5(self) == 3) HintTrigger_End();
    return AIModel_C_TrackDone;
}

// Puts entry 21 in place of entries 1 to 5, confirms the move with entry 49 and counts the
// attacks. The manager word and the five counters are written before the early return, so they
// hold outside a fight too.
int HintTrigger_Member8a000621() {
    using namespace hint_members;
    AI_tdst_Instance *self = Self();
    if (!HTS::Fits(self)) return AIModel_C_TrackDone;
    HintTrigger_ManagerWord(HintManagerLayout::mi_DisablerOn) = 1;
    for (int32_t entry : {1, 2, 3, 4, 5}) Counter(entry) = 0;
    if (!SwordCombat() || Counter(21) <= 0) return AIModel_C_TrackDone;
    StartCycle(self);
    if (!Cond(fni_IsMainActorInMode16States1601To1603)) {
        if (!Elapsed(HTS::mf_Timer19(self), 10.0f) && !HTS::mi_Flag7(self) && !HTS::mi_Flag8(self)) Request(self, 21, 0);
    } else if (!HTS::mi_Flag8(self)) {
        HTS::mf_Timer20(self) = Now();
        HTS::mi_Flag8(self) = 1;
    }
    if (HTS::mi_Flag8(self) && !Elapsed(HTS::mf_Timer20(self), 1.2f)) {
        Request(self, 49, 1);
        HTS::mi_Flag7(self) = 1;
    }
    const int32_t jump = Hint_HeroWord(HVL::mb_AttackJump);
    // Counts the change from 0 to 1: Flag5 blocks the passes that follow until the word is back at
    // 0, so a sequence of 0, 1, 1, 0, 1 takes 2 off counter 21.
    if (jump == 1 && !HTS::mi_Flag5(self)) {
        HTS::mi_Flag5(self) = 1;
        --Counter(21);
    } else if (jump == 0) {
        HTS::mi_Flag5(self) = 0;
    }
    // The marks are cleared together with Started, so the next cycle can ask for entry 21 again.
    if (Elapsed(HTS::mf_Timer19(self), 25.0f)) HTS::mi_Started(self) = HTS::mi_Flag7(self) = HTS::mi_Flag8(self) = 0;
    return AIModel_C_TrackDone;
}

namespace hint_members {

// Binds script track keys to functions; the number in a function's name repeats its key, so a
// wrong pairing shows at once. A new track needs its row here to be found.
const AI_tdst_CompiledRow kMemberRows[] = {
    {0x0b004663, HintTrigger_Member0b004663}, {0x0b00477b, HintTrigger_Member0b00477b},
    {0x0b0047b1, HintTrigger_Member0b0047b1}, {0x0b0047bb, HintTrigger_Member0b0047bb},
    {0x0b0047bd, HintTrigger_Member0b0047bd}, {0x0b0047e6, HintTrigger_Member0b0047e6},
    {0x0b0047eb, HintTrigger_Member0b0047eb}, {0x0b0047f4, HintTrigger_Member0b0047f4},
    {0x0b0047f5, HintTrigger_Member0b0047f5}, {0x8a00060e, HintTrigger_Member8a00060e},
    {0x8a000620, HintTrigger_Member8a000620}, {0x8a000602, HintTrigger_Member8a000602},
    {0x8a000621, HintTrigger_Member8a000621},
};
// The row count follows the table by itself, and the word count comes from the trigger's layout,
// the same one the tracks test with Fits.
AI_tdst_CompiledList g_memberList{kMemberRows, int32_t(std::size(kMemberRows)), nullptr, SlotsHintTrigger::Info().ul_Words};

} // namespace hint_members

// Hands over the address of the list, which is why the list and its rows are global objects rather
// than locals.
void HintTriggerMembers_RegisterTracks() { AI_RegisterCompiledList(&hint_members::g_memberList); }
