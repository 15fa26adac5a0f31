// The hero's button sequences and test buttons: a wrong button breaks only
// the sequences that expected another, half a second without progress
// restarts them all, a completed one runs its stats command; the test
// buttons under the test switch change the hit points, cycle the swords and
// message the companion.
#include "CombatMgrLayout.h"
#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include <map>
#include <set>
#include <vector>

#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/hero/VantorSequences.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "sound/sound_managers.h"
#include "support/hero_test_world.h"
#include "support/sound_script_rig.h"

namespace hero_sequences_test {

using HV = SlotsVantor;

constexpr uint32_t Bit(int button) { return 1u << button; }

// The fixture drives the hero through INO_ButtonMask, a pair of the buttons down now and those
// down the frame before; a bit in the first and not in the second is a press. Health starts at 10
// of 100, so a fill cannot go unnoticed.
class HeroSequences : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        GameTime = 40.0f;
        combat = ModelObject<SlotsCombatMgr>(AIModel_C_Key_CombatManager);
        HV::mi_BhvClass(Vars()) = 3;
        HV::mi_Health(Vars()) = 10;
        HV::mi_MaxHealth(Vars()) = 100;
    }
    // The button goes down this frame with button 11 held (chord) or not.
    void Press(int button, bool chord = true) {
        // A sequence of eight buttons spans 0.7 s from first to last press, longer than the half
        // second allowed, so it completes only because each matching press stamps the time anew.
        GameTime += 0.1f;
        const uint32_t held = chord ? Bit(11) : 0;
        // Button 11 stands in both halves, so it reads as held and is not itself taken for a
        // press.
        INO_ButtonMask = {Bit(button) | held, held};
        Vantor_fn_RecognizeButtonSequences(hero);
        // The pressed button is let go again, so the same button can be pressed twice running, as
        // sequence 1 needs with its 1 1.
        INO_ButtonMask = {held, held};
    }
    // Each entry is the row its sequence expects next; -1 marks a broken one, which ignores
    // presses until the restart.
    std::vector<int32_t> Steps() const {
        std::vector<int32_t> steps;
        for (int j = 0; j < 5; ++j) steps.push_back(HV::ai_SequenceSteps(Vars(), j));
        return steps;
    }
    // With before left at 0 every button in now counts as just pressed. The answer starts at -1,
    // so a call that writes nothing differs from one that answers 0.
    int32_t Tested(uint32_t now, uint32_t before = 0) {
        INO_ButtonMask = {now, before};
        int32_t out = -1;
        Vantor_fn_bTestButtons(hero, &out);
        INO_ButtonMask = {0, 0};
        return out;
    }
    OBJ_tdst_GameObject *combat = nullptr;
};

// The default table's columns: 1 0 2 3 0 1 2 1 | 1 1 0 2 2 0 3 3 | 2 1 3 3 1 2 1 0 | 3 2 0 0 3 3 2 2 | 0 2 1 3 0 0 2 0.
TEST_F(HeroSequences, aWrongButtonBreaksOnlyTheSequencesExpectingAnother) {
    // The first row across the five columns is 1 1 2 3 0, so button 1 advances sequences 0 and 1
    // and breaks the other three.
    Press(1);
    EXPECT_EQ(Steps(), (std::vector<int32_t>{1, 1, -1, -1, -1}));
    // Sequence 0 expects 0 and goes to 2, sequence 1 expects 1 and breaks. Sequence 4 begins with
    // 0 but stays at -1: a broken sequence does not start again on its own first button.
    Press(0);
    EXPECT_EQ(Steps(), (std::vector<int32_t>{2, -1, -1, -1, -1}));
    EXPECT_EQ(HV::f_SequenceTime(Vars()), GameTime) << "progress stamps the time";
    // Button 2 is just what sequence 0 expects here, so only the missing button 11 can keep it at
    // 2.
    Press(2, false);
    EXPECT_EQ(Steps(), (std::vector<int32_t>{2, -1, -1, -1, -1})) << "without button 11 nothing counts";

    // Both presses add 0.1 s, so 0.7 s have passed since the last progress. The restart comes
    // before the press is judged: button 3 then takes sequence 3 from 0 to 1 and breaks the
    // others.
    GameTime += 0.5f;
    Press(3);
    EXPECT_EQ(Steps(), (std::vector<int32_t>{-1, -1, -1, 1, -1}))
        << "half a second idle restarts every sequence before the press";
}

TEST_F(HeroSequences, aCompletedSequenceRunsItsStatsCommandAndRestartsThemAll) {
    // Seven of the eight buttons leave the health alone, so the command waits for the whole
    // column.
    for (int button : {1, 0, 2, 3, 0, 1, 2}) Press(button);
    EXPECT_EQ(HV::ai_SequenceSteps(Vars(), 0), 7);
    EXPECT_EQ(HV::mi_Health(Vars()), 10);
    Press(1);
    EXPECT_EQ(HV::mi_Health(Vars()), 100) << "stats command 0: health full";
    EXPECT_EQ(Steps(), (std::vector<int32_t>{0, 0, 0, 0, 0}));
}

// The acceptance sounds are loaded events the recording tool plays; the
// music-state manager holds the one-shot state (6) they play as.
TEST_F(HeroSequences, aCompletedSequencePlaysAnAcceptanceSoundAsStateSixOnlyWhenItsCommandActs) {
    constexpr uint32_t kAcceptKeys[2] = {0xf00701b9, 0xf00701bb};
    SoundScriptRig rig;
    rig.Start();
    std::map<int32_t, uint32_t> wordOf; // by the tool's id
    for (uint32_t key : kAcceptKeys) {
        // The tool knows an event by the low 24 bits of its key, 0x0701b9 for 0xf00701b9.
        const int32_t id = int32_t(key & 0xffffffu);
        // These plays only obtain the event words to bind; the count taken before each run below
        // leaves them out.
        wordOf[id] = SoundScriptRig::Word(rig.Play(id));
        ASSERT_TRUE(AIModel_BindKey(key, wordOf[id]));
    }
    const std::set<int32_t> acceptIds{int32_t(kAcceptKeys[0] & 0xffffffu), int32_t(kAcceptKeys[1] & 0xffffffu)};
    // The last two cases press the same buttons and differ only in the unlock flag, so the refusal
    // comes from the command and not from the sequence.
    const struct {
        const char *what;
        std::vector<int> buttons;
        int32_t unlocked;
        bool acts;
    } cases[] = {
        {"command 0 fills the health", {1, 0, 2, 3, 0, 1, 2, 1}, 0, true},
        {"command 1 is refused before the second attack", {1, 1, 0, 2, 2, 0, 3, 3}, 0, false},
        {"command 1 fills the tanks after it", {1, 1, 0, 2, 2, 0, 3, 3}, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::set<int32_t> heard;
        // A fixed seed makes the twelve draws repeatable; both sounds must turn up among them.
        Seed(1);
        // The health is not lowered again between runs, so from the second run on command 0 finds
        // it full and is still expected to sound.
        for (int run = 0; run < 12; ++run) {
            // Resetting here keeps the state 6 of an earlier run from satisfying the one-shot
            // checks below.
            CSoundEventManager::GetInstance()->Reset();
            const size_t before = rig.m_Tool.Played().size();
            HV::b_SecondAttackUnlocked(Vars()) = c.unlocked;
            for (int button : c.buttons) Press(button);
            // A refused command restarts the sequences just as an accepted one does.
            EXPECT_EQ(Steps(), (std::vector<int32_t>{0, 0, 0, 0, 0})) << "completed";
            const std::vector<int32_t> played = rig.m_Tool.Played();
            // This has to stop the test on a mismatch, since back() on an empty list is undefined.
            ASSERT_EQ(played.size() - before, c.acts ? 1u : 0u);
            if (!c.acts) continue;
            heard.insert(played.back());
            const SoundState &oneShot = CSoundEventManager::GetInstance()->m_OneShot;
            EXPECT_EQ(oneShot.i_State, 6);
            EXPECT_EQ(uint32_t(oneShot.i_Event), wordOf[played.back()]);
        }
        EXPECT_EQ(heard, c.acts ? acceptIds : std::set<int32_t>{}) << "either sound, by the draw";
    }
    rig.Stop();
}

TEST_F(HeroSequences, aColumnWithoutItsEndStopsAtTheTablesLastRow) {
    // All nine rows, 0 to 8, hold a button, so nothing in column 4 marks its end. Step 8 is the
    // last valid row; going on to 9 would read past the table.
    for (int i = 0; i < 9; ++i) HV::ai_SequenceTable(Vars(), i, 4) = 2;
    HV::ai_SequenceSteps(Vars(), 4) = 8;
    // Press adds the same 0.1 s, so no idle time is seen and the preset step 8 is not restarted.
    HV::f_SequenceTime(Vars()) = GameTime + 0.1f;
    // The expected 250 lies above this maximum, so command 4 is not limited by the maximum that
    // held before it.
    HV::mi_MaxHealth(Vars()) = 180;
    HV::mi_Health(Vars()) = 10;
    Press(2);
    EXPECT_EQ(HV::mi_Health(Vars()), 250) << "the last row completes sequence 4 (command 4)";
    EXPECT_EQ(HV::ai_SequenceSteps(Vars(), 4), 0);
}

// Each case departs in one value from the state that lets presses count: controls 1, mode 3,
// counter 0, fight 0.
TEST_F(HeroSequences, nothingCountsWhileHeldOff) {
    const struct {
        const char *what;
        int32_t controls, mode, counter, fight;
    } cases[] = {{"controls off", 0, 3, 0, 0},
                 {"mode 21", 1, 21, 0, 0},
                 {"mode 17", 1, 17, 0, 0},
                 {"the blocking counter", 1, 3, 1, 0},
                 {"the combat manager busy", 1, 3, 0, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // From zeros a counted press of button 1 would give 1 1 -1 -1 -1, so unchanged zeros rule
        // out both progress and breaking.
        for (int j = 0; j < 5; ++j) HV::ai_SequenceSteps(Vars(), j) = 0;
        // All four values are written every round, so none is left over from the case before.
        HV::b_ControlsEnabled(Vars()) = c.controls;
        HV::mi_BhvClass(Vars()) = c.mode;
        SlotsGlobal::mi_CinematicCount(AI_InstanceOf(global)) = c.counter;
        SlotsCombatMgr::mi_FightState(AI_InstanceOf(combat)) = c.fight;
        Press(1);
        EXPECT_EQ(Steps(), (std::vector<int32_t>{0, 0, 0, 0, 0}));
    }
}

TEST_F(HeroSequences, theTestButtonsActOnlyWithTheSwitchAndNeitherFiveNorSevenHeld) {
    int32_t &testSwitch = SlotsGlobalState::mi_DebugSwitch(AI_InstanceOf(globalState));
    HV::mi_Health(Vars()) = 17;
    EXPECT_EQ(Tested(Bit(14)), 0) << "the switch off";
    EXPECT_EQ(HV::mi_Health(Vars()), 17);
    testSwitch = 1;
    // Button 5 goes down in the same frame as 14, while button 7 below was already down; either
    // way being down now is enough to block.
    EXPECT_EQ(Tested(Bit(14) | Bit(5)), 0) << "button 5 held";
    EXPECT_EQ(Tested(Bit(14) | Bit(7), Bit(7)), 0) << "button 7 held";
    EXPECT_EQ(HV::mi_Health(Vars()), 17);
    EXPECT_EQ(Tested(Bit(14)), 1);
    EXPECT_EQ(HV::mi_Health(Vars()), 5) << "17 - 15 floored at 5";
    EXPECT_EQ(Tested(Bit(14), Bit(14)), 0) << "held, not pressed";
    HV::mi_Health(Vars()) = 95;
    EXPECT_EQ(Tested(Bit(12)), 1);
    EXPECT_EQ(HV::mi_Health(Vars()), 100) << "capped at the maximum";
    EXPECT_EQ(Tested(Bit(13)), 0) << "no companion to message";

    OBJ_tdst_GameObject *companion = NativeObject({});
    // The test button finds the companion through AI global 1; while that is unset it answers 0,
    // as just checked.
    AI_EvalFunc_AIGlobalSet_C(companion, 1);
    EXPECT_EQ(Tested(Bit(13)), 1);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(companion), 1);
    const AI_tdst_Message *m = AI_EvalFunc_MSGGet_C(companion, 0);
    EXPECT_EQ(m->st_Sender.ul_Word, AIModel_Ref(hero));
    EXPECT_EQ(m->f_Float1, 3.0f);
    EXPECT_EQ(m->i_Int1, 304);
    EXPECT_EQ(m->i_Id, 2);
}

TEST_F(HeroSequences, buttonFifteenCyclesTheFourSwords) {
    SlotsGlobalState::mi_DebugSwitch(AI_InstanceOf(globalState)) = 1;
    OBJ_tdst_GameObject *swords[4];
    for (int i = 0; i < 4; ++i) {
        swords[i] = NativeObject({});
        HV::ao_Swords(Vars(), i) = AIModel_Ref(swords[i]);
    }
    // Starting at 2 brings the wrap in early: 2 to 3, 3 to 0, 0 to 1.
    HV::i_WeaponIndex(Vars()) = 2;
    HV::o_Sword(Vars()) = AIModel_Ref(swords[2]);
    for (int want : {3, 0, 1}) {
        SCOPED_TRACE(want);
        // The index is read before the press, because afterwards it no longer tells which sword
        // has to be hidden.
        const int before = HV::i_WeaponIndex(Vars());
        EXPECT_EQ(Tested(Bit(15)), 1);
        EXPECT_EQ(HV::i_WeaponIndex(Vars()), want);
        EXPECT_EQ(AIModel_ResolveRef(HV::o_Sword(Vars())), swords[want]);
        EXPECT_EQ(HV::o_SwordCopy(Vars()), HV::o_Sword(Vars()));
        EXPECT_EQ(HV::o_SwordRef(Vars()), HV::o_Sword(Vars()));
        EXPECT_TRUE(Hidden(swords[before])) << "the old sword hidden";
        EXPECT_FALSE(Hidden(swords[want]));
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(scabbard), want) << "the indicator shows the index";
    }
}

// An empty slot is taken like the others: the hero puts his sword away and
// holds none, and the next press goes on to the slot after it.
TEST_F(HeroSequences, theSwordCycleTakesAnEmptySlotAndGoesOnPastIt) {
    SlotsGlobalState::mi_DebugSwitch(AI_InstanceOf(globalState)) = 1;
    OBJ_tdst_GameObject *swords[4] = {NativeObject({}), nullptr, NativeObject({}), nullptr};
    // A reference of 0 is an empty slot and resolves to null, which the held column below relies
    // on.
    for (int i = 0; i < 4; ++i) HV::ao_Swords(Vars(), i) = swords[i] ? AIModel_Ref(swords[i]) : 0u;
    HV::i_WeaponIndex(Vars()) = 0;
    HV::o_Sword(Vars()) = HV::o_SwordCopy(Vars()) = HV::o_SwordRef(Vars()) = AIModel_Ref(swords[0]);
    // Slots 1 and 3 are empty, so presses alternate between putting a sword away with none taken,
    // and taking one with none to put away.
    const struct {
        int32_t index;
        OBJ_tdst_GameObject *held, *putAway;
    } presses[] = {{1, nullptr, swords[0]}, {2, swords[2], nullptr}, {3, nullptr, swords[2]}, {0, swords[0], nullptr}};
    for (const auto &p : presses) {
        SCOPED_TRACE(p.index);
        EXPECT_EQ(Tested(Bit(15)), 1);
        EXPECT_EQ(HV::i_WeaponIndex(Vars()), p.index);
        EXPECT_EQ(AIModel_ResolveRef(HV::o_Sword(Vars())), p.held);
        EXPECT_EQ(HV::o_SwordCopy(Vars()), HV::o_Sword(Vars()));
        EXPECT_EQ(HV::o_SwordRef(Vars()), HV::o_Sword(Vars()));
        if (p.held) {
            EXPECT_FALSE(Hidden(p.held));
        }
        if (p.putAway) {
            EXPECT_TRUE(Hidden(p.putAway)) << "the sword before is put away";
        }
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(scabbard), p.index) << "the indicator shows the index";
    }
}

} // namespace hero_sequences_test
