// The hint manager on the hint scene: the choice of the frame's entry by
// priority, the minimum times, the show counters, the HUD's gate, the fades
// of the text object and the highlighted entries' blinking, the disabler;
// the hint conditions over the hero's words and the combat counters; the
// monitor's fourteen steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "CameraLayout.h"
#include "CombatMgrLayout.h"
#include "GlobalStateLayout.h"
#include "HintManagerLayout.h"
#include "VantorLayout.h"
#include "ai/AItime.h"
#include "graphics/text/text_object.h"
#include "graphics/text/text_ops.h"
#include "logic/managers/HintConditions.h"
#include "logic/managers/HintManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "support/hint_scene.h"
#include "support/world_effects.h"

namespace hint_manager_test {

using HM = SlotsHintManager;
using V = VantorLayout;

// Runs the hint manager frame by frame and follows a hint from request to shown text. Ask puts an
// entry and its text into the request words, the next frame makes the request the current entry
// and empties them, and opacity and letters follow over later frames. A hint stays wanted only
// while it is asked for again each frame, which is why many loops below keep asking. The derived
// fixtures add a combat state and then the monitor, which makes requests by itself. The conditions
// are called directly, on hero words written by hand.
class HintManagerTest : public HintScene {
protected:
    void SetUp() override {
        HintScene::SetUp();
        // All the frame counts below rest on this step of 0.017 s: 480 frames, for instance, are
        // 8.16 s.
        RealStep = 0.017f;
        Start();
        // The init track hands over to the per-frame track.
        ASSERT_TRUE(FramesUntil([&] { return M()->apst_TrackFunction[0] && M()->apst_TrackFunction[0]->pfn_Native == HintManager_FrameTrack; }, 5));
        // With the monitor off, the requests in a frame are the test's own.
        HM::mi_MonitorOn(M()) = 0;
    }
    // The request waiting for the next frame, or -1; Entry() is the one already taken over by a
    // frame.
    int32_t Requested() const { return HM::mi_Requested(M()); }
    int32_t Entry() const { return HM::mi_Entry(M()); }
    float Opacity() const { return HM::mf_Opacity(M()); }
    void Priority(int32_t entry, int32_t value) const { HM::at_Priority(M(), entry) = value; }
    // Asks for the entry every frame for the seconds.
    void Hold(int32_t entry, int32_t text, float seconds) {
        // Asks before each frame, as a request lasts for one. The number of frames is rounded up:
        // 0.1 s gives six, 0.06 s gives four, and 0 s gives none.
        for (float t = 0.0f; t < seconds; t += RealStep) {
            Ask(entry, text);
            Frame();
        }
    }
    // The manager's opacity and the alpha in the text object are separate values, and a fade is
    // over only when both are at their top.
    bool FullyShown() { return Opacity() == 1.0f && Alpha(1) == 255; }
};

TEST_F(HintManagerTest, theFirstOfEqualPrioritiesKeepsItsRequestAndAHigherOneReplacesIt) {
    // Both entries start at the same priority, so arrival order decides and the second request is
    // dropped together with its text.
    Ask(40, 1);
    Ask(41, 2);
    EXPECT_EQ(Requested(), 40);
    EXPECT_EQ(HM::mt_RequestedText(M(), 1), 1);
    // Only a strictly higher priority displaces a waiting request. Entry and text must change
    // together, or the new entry would show the old words.
    Priority(41, 20);
    Ask(41, 2);
    EXPECT_EQ(Requested(), 41);
    EXPECT_EQ(HM::mt_RequestedText(M(), 1), 2);
    Ask(40, 1); // lower now: refused
    EXPECT_EQ(Requested(), 41);
    Frame();
    EXPECT_EQ(Entry(), 41);
    EXPECT_EQ(Requested(), -1) << "requests last one frame";
}

TEST_F(HintManagerTest, anEntryWhoseCounterIsZeroIsRefusedEvenAlone) {
    SetCounter(5, 0);
    Ask(5, 1);
    EXPECT_EQ(Requested(), -1);
    // Preset to the opposite of the expected answer, so the function has to write it; for entry 28
    // the 0 left by this call does the same.
    int32_t available = 1;
    fni_IsSlotAvailable(hints, &available, 5);
    EXPECT_EQ(available, 0);
    fni_IsSlotAvailable(hints, &available, 28); // no counter above 27
    EXPECT_EQ(available, 1);
}

TEST_F(HintManagerTest, entry23StaysTenSecondsAfterOneRequestAndIgnoresHigherRequests) {
    // Asked for once only. Whatever keeps entry 23 up after this frame is its minimum time, not a
    // renewed request.
    Ask(23, 3);
    Frame();
    ASSERT_EQ(Entry(), 23);
    Priority(60, 99);
    // The rival asks in every frame with priority 99 and still waits. 9.5 s lie within the 10 s,
    // and the further 1 s below goes past them.
    Hold(60, 4, 9.5f);
    EXPECT_EQ(Entry(), 23) << "held for its minimum time";
    Hold(60, 4, 1.0f);
    EXPECT_EQ(Entry(), 60) << "replaced once 10 s have passed";
}

TEST_F(HintManagerTest, theCountersDropWhenTheirEntryIsReplacedButThoseOf13_14_19_21_22) {
    struct Case {
        int32_t entry;
        int32_t after;
    };
    // Each counter starts at 3, so 2 means that one show was used up and 3 that the entry is
    // exempt. Entries 0 and 27 are the two ends of the range that has counters.
    for (const Case c : {Case{5, 2}, Case{0, 2}, Case{27, 2}, Case{13, 3}, Case{14, 3}, Case{19, 3}, Case{21, 3},
                         Case{22, 3}}) {
        SCOPED_TRACE(c.entry);
        SetCounter(c.entry, 3);
        Hold(c.entry, 1, 0.1f);
        // The count drops when another entry takes over. Entry 50 lies above 27, so it has no
        // counter of its own to run out over the cases.
        Hold(50, 2, 0.1f); // moves away from it
        EXPECT_EQ(Counter(c.entry), c.after);
        Hold(-1, 0, 0.0f);
        // Lets the hint go completely before the next case, for at most 400 frames, or 6.8 s, so
        // that a hint that never ends cannot hang the test.
        for (int i = 0; i < 400 && Entry() != -1; ++i) Frame();
    }
}

TEST_F(HintManagerTest, requestsAreDroppedWhileTheHudIsInactiveButOnTheTitleMap) {
    HudDeactivations(1);
    Ask(40, 1);
    Frame();
    EXPECT_EQ(Entry(), -1);
    // The HUD is still inactive here; the map alone lets the next request through. It has to be
    // asked again, because the first one was dropped and not kept.
    SlotsGlobalState::mi_CurrentMap(Vars(globalState)) = HintManager_C_TitleMap; // no display: camera parameter 0
    Ask(40, 1);
    Frame();
    EXPECT_EQ(Entry(), 40);
}

TEST_F(HintManagerTest, theSelectedTextFadesInWithinAnEighthOfASecondAndOutWhenNoLongerAsked) {
    Hold(40, 7, 0.017f);
    const float start = AI_EvalFunc_TIMEGet_C();
    // The request is renewed inside the condition, so it is there for each frame of the wait;
    // without it the text would start to fade out.
    ASSERT_TRUE(FramesUntil([&] { Ask(40, 7); return FullyShown(); }, 20));
    // An eighth of a second plus two frames of slack: 0.125 + 0.034 = 0.159 s.
    EXPECT_LE(AI_EvalFunc_TIMEGet_C() - start, 0.125f + 2 * RealStep);
    EXPECT_EQ(Shown(1), "text 7");
    EXPECT_EQ(Shown(0), "text 7");
    // The mask keeps the low 24 bits, the colour, and leaves out the top byte.
    EXPECT_EQ(TextObj_GetLetterColor(TextObj_GetData(hints), 1, 0) & 0xFFFFFF, 0x5f7078u);
    // Nothing is asked in this wait, and that alone starts the fade-out. An alpha of -1 is what
    // the helper gives once the text is empty.
    ASSERT_TRUE(FramesUntil([&] { return Opacity() == 0.0f && Alpha(1) == -1; }, 20)) << "out and emptied";
    EXPECT_EQ(Entry(), -1);
}

TEST_F(HintManagerTest, replacingTheTextMidFadeInFadesOutFromTheCurrentOpacityFirst) {
    // Four frames, 0.068 s, is about half of the eighth of a second a fade takes. The two asserts
    // make sure that the opacity really is between the ends before the replacement.
    Hold(40, 7, 0.06f);
    const float mid = Opacity();
    ASSERT_GT(mid, 0.0f);
    ASSERT_LT(mid, 1.0f);
    Priority(41, 20);
    Ask(41, 8);
    // The new entry is chosen at once, but its text waits: the old words stay until they have
    // faded out, or the text would change in full view.
    Frame();
    EXPECT_LT(Opacity(), mid) << "going down from where it was";
    EXPECT_EQ(Shown(1), "text 7");
    // Forty frames, 0.68 s, leave room for the rest of the fade-out and the whole fade-in.
    ASSERT_TRUE(FramesUntil([&] { Ask(41, 8); return FullyShown(); }, 40));
    EXPECT_EQ(Shown(1), "text 8");
}

TEST_F(HintManagerTest, aHighlightedEntryBlinksOnceFullyShownUntilTheNextFadeIn) {
    auto effects = [&] { return int(TextObj_GetData(hints)->uc_EffectCount); };
    ASSERT_TRUE(FramesUntil([&] { Ask(45, 1); return FullyShown(); }, 40));
    // One more request and frame keep entry 45 chosen past the moment it is fully shown, by which
    // time the blinking effect must be there.
    Ask(45, 1);
    Frame();
    EXPECT_EQ(effects(), 1);
    Priority(46, 20);
    // Waits for the new text to appear, which is the start of its fade-in. The effect must be gone
    // by then, or entry 46 would take over the blinking.
    ASSERT_TRUE(FramesUntil([&] { Ask(46, 2); return Shown(1) == "text 2"; }, 40));
    EXPECT_EQ(effects(), 0) << "removed at the next fade-in";
    ASSERT_TRUE(FramesUntil([&] { Ask(46, 2); return FullyShown(); }, 40));
    EXPECT_EQ(effects(), 0) << "entry 46 is not highlighted";
}

TEST_F(HintManagerTest, aZeroTimeFactorHoldsTheFadeWithoutANaN) {
    // Two frames leave the fade under way, so there is an opacity that could wrongly move.
    Hold(40, 7, 0.034f);
    const float before = Opacity();
    // At factor 0 no game time passes in the frame, and a rate worked out by dividing by that time
    // could become 0 / 0. The opacity must come out exactly as it was.
    AI_EvalFunc_TIMEFactorSet_C(0.0f);
    Ask(40, 7);
    Pass();
    AI_EvalFunc_TIMEFactorSet_C(1.0f);
    EXPECT_FALSE(std::isnan(Opacity()));
    EXPECT_EQ(Opacity(), before);
}

TEST_F(HintManagerTest, theDisablerZeroesCounters1_2_3And5ButNot4) {
    HM::mi_DisablerOn(M()) = 1;
    Frame();
    for (int32_t entry : {1, 2, 3, 5}) EXPECT_EQ(Counter(entry), 0) << entry;
    // 3 is the count the scene starts with, so entry 4 was not touched at all.
    EXPECT_EQ(Counter(4), 3);
}

TEST_F(HintManagerTest, theTextShowsWhileTheTutorialsAreOnAndTheHudIsActive) {
    Frame();
    ASSERT_NE(WorldEffect(111), nullptr) << "the text effect";
    EXPECT_TRUE(WorldEffectBit(111, 0));
    SlotsGlobalState::mi_TutorialsOn(Vars(globalState)) = 0;
    Frame();
    EXPECT_FALSE(WorldEffectBit(111, 0)) << "tutorials off";
    // The tutorials are switched on again first, so that the interface option is the only reason
    // left for the text to be hidden.
    SlotsGlobalState::mi_TutorialsOn(Vars(globalState)) = 1;
    SlotsGlobalState::mi_OptionFlag47(Vars(globalState)) = 0;
    Frame();
    EXPECT_FALSE(WorldEffectBit(111, 0)) << "the interface off";
}

// The conditions over the hero's words.
struct ConditionCase {
    const char *name;
    // A condition is called with the hint manager and gives its answer through the pointer.
    void (*condition)(OBJ_tdst_GameObject *, int32_t *);
    // Pairs of a hero word and its value, written before the call and set back to 0 after it.
    std::vector<std::pair<uint32_t, int32_t>> words;
    int32_t expected;
};

TEST_F(HintManagerTest, eachConditionReadsTheHerosWords) {
    // Most ranges are paired with a value just outside them, such as 1603 and 1604. The engage
    // state needs class 7 and id 1072: direction 0 gives 1, direction 1 gives 2, and quadrant 2
    // gives 3 even with direction 1. Health counts as full or none at 100 of 100 and at 0, but not
    // at 50. Full power needs all tanks and 8 units: 4 of 4 tanks with 7 units is not full.
    const ConditionCase cases[] = {
        {"mode 4 state 1042", fni_IsMainActorInMode4State1042, {{V::mi_BhvClass, 4}, {V::mi_BhvId, 1042}}, 1},
        {"mode 4 state 1043", fni_IsMainActorInMode4State1042, {{V::mi_BhvClass, 4}, {V::mi_BhvId, 1043}}, 0},
        {"action state 1", fni_GetMainActorActionState, {{V::mi_BhvClass, 5}, {V::mi_BhvId, 1052}}, 1},
        {"action state 2", fni_GetMainActorActionState, {{V::mi_BhvClass, 5}, {V::mi_BhvId, 1056}}, 2},
        {"action state 0", fni_GetMainActorActionState, {{V::mi_BhvClass, 6}, {V::mi_BhvId, 1056}}, 0},
        {"mode 9 1091", fni_IsMainActorInMode9State1091, {{V::mi_BhvClass, 9}, {V::mi_BhvId, 1091}}, 1},
        {"mode 9 1092", fni_IsMainActorInMode9State1092, {{V::mi_BhvClass, 9}, {V::mi_BhvId, 1092}}, 1},
        {"mode 9 1093", fni_IsMainActorInMode9State1093, {{V::mi_BhvClass, 9}, {V::mi_BhvId, 1093}}, 1},
        {"mode 16 1603", fni_IsMainActorInMode16States1601To1603, {{V::mi_BhvClass, 16}, {V::mi_BhvId, 1603}}, 1},
        {"mode 16 1604", fni_IsMainActorInMode16States1601To1603, {{V::mi_BhvClass, 16}, {V::mi_BhvId, 1604}}, 0},
        {"mode 18 1803", fni_IsMainActorInMode18States1803To1806, {{V::mi_BhvClass, 18}, {V::mi_BhvId, 1803}}, 1},
        {"mode 18 1807", fni_IsMainActorInMode18States1803To1806, {{V::mi_BhvClass, 18}, {V::mi_BhvId, 1807}}, 0},
        {"mode 25 2501", fni_IsMainActorInMode25State2501, {{V::mi_BhvClass, 25}, {V::mi_BhvId, 2501}}, 1},
        {"state 1501", fni_IsMainActorInState1501, {{V::mi_BhvClass, 3}, {V::mi_BhvId, 1501}}, 1},
        {"mode 8", fni_IsMainActorInMode8, {{V::mi_BhvClass, 8}}, 1},
        {"engage 0 outside mode 7", fni_GetMainActorEngageState, {{V::mi_BhvClass, 6}, {V::mi_BhvId, 1072}}, 0},
        {"engage 0 in 1071", fni_GetMainActorEngageState, {{V::mi_BhvClass, 7}, {V::mi_BhvId, 1071}}, 0},
        {"engage 1", fni_GetMainActorEngageState, {{V::mi_BhvClass, 7}, {V::mi_BhvId, 1072}, {V::mi_ShimmyDir, 0}}, 1},
        {"engage 2", fni_GetMainActorEngageState, {{V::mi_BhvClass, 7}, {V::mi_BhvId, 1072}, {V::mi_ShimmyDir, 1}}, 2},
        {"engage 3", fni_GetMainActorEngageState,
         {{V::mi_BhvClass, 7}, {V::mi_BhvId, 1072}, {V::mi_StickQuadrant, 2}, {V::mi_ShimmyDir, 1}}, 3},
        {"hurt", fni_IsMainActorHealthFullOrNone, {{V::mi_Health, 50}, {V::mi_MaxHealth, 100}}, 0},
        {"full", fni_IsMainActorHealthFullOrNone, {{V::mi_Health, 100}, {V::mi_MaxHealth, 100}}, 1},
        {"dead", fni_IsMainActorHealthFullOrNone, {{V::mi_Health, 0}, {V::mi_MaxHealth, 100}}, 1},
        {"word 555", fni_GetMainActorSlot555, {{V::mi_TankProgress, 7}}, 7},
        {"units", fni_GetMainActorPowerUnits, {{V::mi_Vell, 6}}, 6},
        {"slots", fni_GetMainActorPowerSlots, {{V::mi_MaxRewindTanks, 5}}, 5},
        {"charges", fni_GetMainActorPowerCharges, {{V::mi_RewindTanks, 2}}, 2},
        {"power full", fni_IsMainActorPowerFull, {{V::mi_RewindTanks, 4}, {V::mi_MaxRewindTanks, 4}, {V::mi_Vell, 8}}, 1},
        {"power not full", fni_IsMainActorPowerFull,
         {{V::mi_RewindTanks, 4}, {V::mi_MaxRewindTanks, 4}, {V::mi_Vell, 7}}, 0},
        {"sword", fni_IsMainActorSwordDrawn, {{V::mb_WeaponDrawn, 1}}, 1},
    };
    for (const ConditionCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &[word, value] : c.words) Hero(word, value);
        // -7 is no case's expected answer, so a condition that writes nothing fails.
        int32_t out = -7;
        c.condition(hints, &out);
        EXPECT_EQ(out, c.expected);
        // The hero is shared by all the cases, so a word left behind would reach the next one: a
        // quadrant still at 2 would turn a later engage case into 3.
        for (const auto &[word, value] : c.words) Hero(word, 0);
    }
    // The action is not one of the hero's words, so these conditions are tested outside the table.
    SetHeroAction(42);
    int32_t out = 0;
    fni_IsMainActorInAction42(hints, &out);
    EXPECT_EQ(out, 1);
    fni_IsMainActorInAction382Or383(hints, &out);
    EXPECT_EQ(out, 0);
    SetHeroAction(383);
    fni_IsMainActorInAction382Or383(hints, &out);
    EXPECT_EQ(out, 1);
}

class HintCombatTest : public HintManagerTest {
protected:
    // Makes the hero the first target and switches the combat through that target's hit count; the
    // target itself stays when the combat is off. word75 goes to the remaining count, where 0 has
    // a meaning of its own, tested below.
    void Engage(bool on, int32_t word75 = 1) {
        SlotsCombatMgr::mt_Targets(Vars(combat), 0) = AIModel_Ref(hero);
        SlotsCombatMgr::mt_HitCount(Vars(combat), 0) = on ? 1 : 0;
        SlotsCombatMgr::mi_Remaining(Vars(combat)) = word75;
    }
    // More than a query: the condition also updates the manager's hit and guard counts, so where
    // and how often a test calls this matters.
    int32_t InCombat() const {
        int32_t out = 0;
        fni_IsMainActorInCombat(hints, &out);
        return out;
    }
};

TEST_F(HintCombatTest, twoCallsInAFrameCountHitsAndGuardsOnce) {
    Engage(true);
    Hero(V::mi_HitCount, 1);
    // Behaviour 1120 is the one counted as a guard.
    Hero(V::mi_BhvId, 1120);
    EXPECT_EQ(InCombat(), 1);
    EXPECT_EQ(InCombat(), 1);
    EXPECT_EQ(HM::mi_HitEdges(M()), 1);
    EXPECT_EQ(HM::mi_GuardEdges(M()), 1);
    EXPECT_EQ(HM::mi_CombatSeen(M()), 1);
    Frame();
    // The count has to fall before it can rise again. The step from 0 to 2 that follows is one
    // more edge, not two.
    Hero(V::mi_HitCount, 0);
    EXPECT_EQ(InCombat(), 1);
    Frame();
    Hero(V::mi_HitCount, 2);
    EXPECT_EQ(InCombat(), 1);
    EXPECT_EQ(HM::mi_HitEdges(M()), 2) << "a second rise";
    Frame();
    Engage(false);
    EXPECT_EQ(InCombat(), 0);
    Frame();
    // The hero still has a hit count of 2 and behaviour 1120. Both counters restart at 0 and this
    // first call counts each word once, which gives 1 and 1.
    Engage(true);
    EXPECT_EQ(InCombat(), 1);
    EXPECT_EQ(HM::mi_HitEdges(M()), 1) << "a new combat counts from 0";
    EXPECT_EQ(HM::mi_GuardEdges(M()), 1);
}

TEST_F(HintCombatTest, word75At0AnswersTheNotComputedMarkWhichCallersTakeAsInCombat) {
    // The hit count says combat, but with nothing remaining the answer is -1. Callers must test
    // for nonzero and not for 1, as the sword condition does below.
    Engage(true, 0);
    EXPECT_EQ(InCombat(), -1);
    Hero(V::mb_WeaponDrawn, 1);
    int32_t sword = 0;
    fni_IsSwordCombatActive(hints, &sword);
    EXPECT_EQ(sword, 1);
}

TEST_F(HintCombatTest, aPutAwaySwordClearsTheCombatSeenWord) {
    // Set by hand to show that asking about the sword also writes: with the sword away, the same
    // call that answers 0 clears this word.
    HM::mi_CombatSeen(M()) = 1;
    int32_t out = 1;
    fni_IsMainActorSwordDrawn(hints, &out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(HM::mi_CombatSeen(M()), 0);
}

TEST_F(HintCombatTest, swordCombatStampsItsStart) {
    Engage(true);
    Hero(V::mb_WeaponDrawn, 1);
    int32_t out = 0;
    fni_IsSwordCombatActive(hints, &out);
    EXPECT_EQ(out, 1);
    // The start is the time of the call that first finds sword combat, and it goes back to -1 when
    // the sword is put away.
    EXPECT_FLOAT_EQ(HM::mf_SwordCombatStart(M()), AI_EvalFunc_TIMEGet_C());
    EXPECT_EQ(HM::mf_SwordCombatMark(M()), 5.0f);
    Frame();
    Hero(V::mb_WeaponDrawn, 0);
    fni_IsSwordCombatActive(hints, &out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(HM::mf_SwordCombatStart(M()), -1.0f);
}

// The monitor, with the manager's own requests only.
class HintMonitorTest : public HintCombatTest {
protected:
    // The base set-up turns the monitor off, so it is turned on after it. Zeroing all 28 counters
    // makes the manager refuse those entries until a test gives one some shows; entries above 27,
    // such as 84, have no counter to stop them.
    void SetUp() override {
        HintCombatTest::SetUp();
        HM::mi_MonitorOn(M()) = 1;
        for (int32_t entry = 0; entry < 28; ++entry) SetCounter(entry, 0);
    }
    // The entry the monitor asked for in the frame.
    int32_t Asked() {
        // Each call runs a whole frame, so asking also moves time on by 0.017 s and the tests can
        // count calls as time.
        Frame();
        return HM::mi_LastRequested(M());
    }
    void CameraHint(int32_t value) { SlotsCamera::ViewMode(Vars(camera)) = value; }
};

TEST_F(HintMonitorTest, theCameraHintsFollowTheCamerasWord17) {
    SetCounter(8, 3);
    SetCounter(9, 3);
    // Only the words 1 and 2 lead to a hint; 0 and 3 must give none, although both entries still
    // have shows left.
    for (const auto &[word, entry] : std::vector<std::pair<int32_t, int32_t>>{{1, 8}, {2, 9}, {0, -1}, {3, -1}}) {
        CameraHint(word);
        EXPECT_EQ(Asked(), entry) << word;
    }
}

TEST_F(HintMonitorTest, entry18ShowsOnceForEightSecondsAndItsVoicePlaysOncePerGame) {
    SetCounter(18, 3);
    Hero(V::mi_Vell, 2);
    EXPECT_EQ(Asked(), 18);
    // 480 frames are 8.16 s, just over the window of 8 s. The units stay at 2 all the while, so it
    // is the time that ends the hint.
    for (int i = 0; i < 480; ++i) Frame();
    EXPECT_EQ(Asked(), -1) << "the window closed";
    int32_t bit = 0;
    Global::fni_TestGlobalStateBit(global, &bit, 18);
    EXPECT_NE(bit, 0) << "the voice was played and marked";
    // Goes below 2 and back up, the change that could start the entry anew. It still has shows on
    // its counter, so the refusal is not due to that.
    Hero(V::mi_Vell, 1);
    Frame();
    Hero(V::mi_Vell, 2);
    EXPECT_EQ(Asked(), -1) << "units at 2 again do not show 18 again";
}

TEST_F(HintMonitorTest, entry15sWindowRestartsWhenTheUnitsDropBelowTwoAgainAndATimedEntryResetsTheSharedTimer) {
    SetCounter(15, 3);
    SetCounter(17, 1);
    Hero(V::mi_Vell, 2);
    // The monitor has to see the units at 2 for a frame before they go down to 1; entry 15 answers
    // to the drop, not to a low number as such.
    Frame();
    Hero(V::mi_Vell, 1);
    EXPECT_EQ(Asked(), 15);
    for (int i = 0; i < 480; ++i) Frame();
    EXPECT_EQ(Asked(), -1);
    // Going back to 2 or more arms the entry again, and the next drop, here from 3 to 0, opens a
    // new window.
    Hero(V::mi_Vell, 3);
    Frame();
    Hero(V::mi_Vell, 0);
    EXPECT_EQ(Asked(), 15) << "re-armed by the units at 2 or more";
    // Entry 25 starts its own window, restarting the shared timer.
    const float before = HM::mf_MonitorTimer(M());
    SetCounter(25, 3);
    Hero(V::mi_Vell, 4);
    Frame();
    // A restart shows as a larger value, because the timer holds the moment the window began and
    // not the time spent in it.
    EXPECT_GT(HM::mf_MonitorTimer(M()), before);
}

TEST_F(HintMonitorTest, entry84WhileTheCombatStateIsOnThen85BetweenThreeAndElevenSecondsAfterNeitherReturns) {
    SetCounter(7, 1);
    SlotsCombatMgr::mi_FightState(Vars(combat)) = 2;
    EXPECT_EQ(Asked(), 84);
    // Asked twice, as entry 84 lasts for as long as the fight state is on.
    EXPECT_EQ(Asked(), 84);
    SlotsCombatMgr::mi_FightState(Vars(combat)) = 0;
    EXPECT_EQ(Asked(), -1) << "the first 3 s";
    std::vector<int32_t> seen;
    // 800 frames are 13.6 s, enough to go past the end of entry 85's window at 11 s and see it
    // close.
    for (int i = 0; i < 800; ++i) seen.push_back(Asked());
    const auto first = std::find(seen.begin(), seen.end(), 85);
    ASSERT_NE(first, seen.end());
    // The position in the list times the step is the time since the fight ended, allowed to be off
    // by 0.1 s, about six frames.
    EXPECT_NEAR(float(first - seen.begin()) * RealStep, 3.0f, 0.1f);
    // 8 / 0.017 is 470.6, which the added 0.5 rounds to 471 frames.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 85), std::ptrdiff_t(8.0f / RealStep + 0.5f)) << "8 s of it";
    EXPECT_EQ(seen.back(), -1);
    SlotsCombatMgr::mi_FightState(Vars(combat)) = 2;
    EXPECT_EQ(Asked(), -1) << "84 never returns";
}

TEST_F(HintMonitorTest, entry26WhileTheCombatIsTheHerosAndEntry0ByTheEngageState) {
    // The flag and the owner are set together; clearing the flag alone below is enough to let go
    // of entry 26, though its counter still allows it.
    SlotsCombatMgr::mi_OwnerFlag(Vars(combat)) = 1;
    SlotsCombatMgr::mo_Owner(Vars(combat)) = AIModel_Ref(hero);
    SetCounter(26, 1);
    EXPECT_EQ(Asked(), 26);
    SlotsCombatMgr::mi_OwnerFlag(Vars(combat)) = 0;
    SetCounter(0, 1);
    // Class 7 with id 1072 gives a nonzero engage state, which is what asks for entry 0.
    Hero(V::mi_BhvClass, 7);
    Hero(V::mi_BhvId, 1072);
    EXPECT_EQ(Asked(), 0);
}

TEST_F(HintMonitorTest, aFullPowerBarShows16ThenInMode10Entry17AndAnAddedSlotEntry7) {
    SetCounter(16, 3);
    // Full means 4 of 4 tanks and 8 units, the same rule as in the condition table.
    Hero(V::mi_MaxRewindTanks, 4);
    Hero(V::mi_RewindTanks, 4);
    Hero(V::mi_Vell, 8);
    EXPECT_EQ(Asked(), 16);
    EXPECT_EQ(HM::mi_Entry16Timer(M()), 3);
    for (int i = 0; i < 480; ++i) Frame(); // entry 16's 8 s
    // The power is still full, so entry 16's shows are taken away to leave entry 17 as the one to
    // ask for.
    SetCounter(16, 0);
    SetCounter(17, 3);
    Hero(V::mi_BhvClass, 10);
    EXPECT_EQ(Asked(), 17);
    // The number of slots is noted when entry 17 is asked for. The 5 set below is one more than
    // this 4, which marks the added slot for entry 7.
    EXPECT_EQ(HM::mi_PowerSlotsAt17(M()), 4);
    SetCounter(7, 3);
    Hero(V::mi_BhvClass, 0);
    Hero(V::mi_MaxRewindTanks, 5); // a slot added: no longer full
    EXPECT_EQ(Asked(), 7);
    EXPECT_EQ(HM::mi_Entry7Phase(M()), 2);
}

TEST_F(HintMonitorTest, theSegmentMarkerEntries23And24FollowTheSlotsOnceEntry7HasOneShowLeft) {
    SetCounter(23, 3);
    SetCounter(24, 3);
    Hero(V::mi_MaxRewindTanks, 5);
    EXPECT_EQ(Asked(), -1) << "entry 7 has no show left";
    // One show left on entry 7 is what lets the marker entries through; the slots have not changed
    // since the refusal above.
    SetCounter(7, 1);
    EXPECT_EQ(Asked(), 24);
    for (int i = 0; i < 480; ++i) Frame(); // entry 24's 8 s
    // Five slots gave entry 24; four slots with some tank progress give entry 23.
    Hero(V::mi_MaxRewindTanks, 4);
    Hero(V::mi_TankProgress, 1);
    EXPECT_EQ(Asked(), 23);
}

} // namespace hint_manager_test
