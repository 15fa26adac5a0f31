// The station sequence in the level-event scene: triggers, the advance
// along the chain and its restarts, the links, the chain end, the voices
// and dialogue groups, and the speaker's looping sound.
#include <algorithm>
#include <cstring>
#include <string>

#include "LevelEvent_70000315Layout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/modifiers/MDFcloth.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/story/LevelEvent_70000315.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"
#include "support/level_event_scene.h"
#include "support/log_capture.h"
#include "support/sound_script_rig.h"

namespace station_sequence_test {

using Q = SlotsLevelEvent_70000315;
using namespace VectorOps;

constexpr int32_t kMessageTrack = 3, kSpeakerTrack = 4;

// Builds a sequence object with its station table and plays it by sending messages and running
// frames. The message track handles a trigger, then the advance runs on track 0 and the dialogue
// on track 1.
class StationChain : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        RegisterBank(LevelEvent_70000315_C_AmbientBank);
        RegisterBank(LevelEvent_70000315_C_BreathBank);
        Make();
    }
    // The chain: trigger k expects station k, position k arrives at station
    // k + 1; eight positions. The hero is ready.
    void Make() {
        // Bound by key before the object is made, so the sequence can find the tracks it changes
        // to.
        for (uint32_t key : {LevelEvent_70000315_C_AdvanceKey, LevelEvent_70000315_C_AmbientKey,
                             LevelEvent_70000315_C_DialogueKey, LevelEvent_70000315_C_BreathingKey})
            BindFunction(key, AI_FindCompiledFunction(key));
        // Stands in for the receiver of the focus messages; they stay in its queue until Focus()
        // reads them.
        focus = NativeObject({});
        BindKey(LevelEvent_70000315_C_FocusReceiverKey, focus);
        table = LevelEventScene::Stations();
        // The list gives the functions by track: 0 to 2 start empty, 3 handles messages and 4
        // drives the speaker's sound. Tracks 0 and 1 are filled later by the sequence itself.
        seq = ModelObject<Q>(0, {nullptr, nullptr, nullptr, AI_FindCompiledFunction(LevelEvent_70000315_C_MessageKey),
                                 AI_FindCompiledFunction(LevelEvent_70000315_C_SpeakerSoundKey)});
        AI_tdst_Instance *v = Vars(seq);
        for (int row = 0; row < kStationRows; ++row)
            for (int c = 0; c < kStationColumns; ++c) Q::ao_Station(v, row, c) = AIModel_Ref(table.apst_Row[row][c]);
        for (int32_t k = 0; k < 8; ++k) {
            Q::ai_TriggerOrder(v, k) = k;
            Q::ai_PositionStation(v, k) = k + 1;
        }
        Q::mi_Positions(v) = 8;
        reset = Box({-10.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
        finish = Box({-20.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
        Q::mo_Reset(v) = AIModel_Ref(reset);
        Q::mo_Finish(v) = AIModel_Ref(finish);
        // The start and target boxes stand at different places, so a hero position tells which
        // start was used.
        forwardStart = Box({0.0f, -20.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
        forwardTarget = Box({0.0f, -10.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
        returnStart = Box({50.0f, -20.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
        returnTarget = Box({40.0f, -20.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
        Q::mo_ForwardStart(v) = AIModel_Ref(forwardStart);
        Q::mo_ForwardTarget(v) = AIModel_Ref(forwardTarget);
        Q::mo_ReturnStart(v) = AIModel_Ref(returnStart);
        Q::mo_ReturnTarget(v) = AIModel_Ref(returnTarget);
        // Run after the slots above are filled; a test that needs other values changes the slots
        // afterwards.
        RunOnce(seq, LevelEvent_70000315_C_InitKey);
        RunOnce(seq, LevelEvent_70000315_C_HeroKey);
        Ready(true);
    }
    // The hero's side of the settle wait: while this is 0 after an arrival, the settle flag stays
    // set and further triggers wait in the queue.
    void Ready(bool on) const { SlotsVantor::i_Var1788(Vars(hero)) = on ? 1 : 0; }
    // The defaults make an ordinary station trigger. The tests send the interrupt by changing the
    // id to 111 or the first integer to 207.
    void Trigger(OBJ_tdst_GameObject *sender, int32_t id = 2, int32_t int1 = 206) const {
        const MATH_tdst_Vector zero{};
        AI_EvalFunc_MSGSendFull_C(seq, id, sender, nullptr, &zero, &zero, 0.0f, 0.0f, int1, 0);
    }
    // Rows by use in these tests: 0 the triggers, 1 the trigger's targets, 2 the places for the
    // hero, 3 the speakers, 4 the links. The column is the station.
    OBJ_tdst_GameObject *Row(int row, int c) const { return table.apst_Row[row][c]; }
    // The chain position: an index into the trigger order and the position table, not a station
    // number.
    int32_t Slot0() const { return Q::mi_Position(Vars(seq)); }
    // The focus messages received so far, oldest first, and forgotten.
    std::vector<AI_tdst_Message> Focus() const {
        // Reading the last message also takes it out of the queue, which is what ends the loop.
        // Messages come newest first, so each is put in front of the ones before it.
        std::vector<AI_tdst_Message> out;
        while (AI_EvalFunc_MSGCount_C(focus) > 0) out.insert(out.begin(), *AI_EvalFunc_MSGGetLast_C(focus));
        return out;
    }
    // A trigger from the station (-1: the expected one), the frame it is
    // handled in, then the advance's frames.
    void Advance(int station = -1) {
        // A negative position is raised to 0, so the helper asks for entry 0 and does not read in
        // front of the order table.
        Trigger(Row(0, station >= 0 ? station : Q::ai_TriggerOrder(Vars(seq), std::max(Slot0(), 0))));
        // The first frame handles the message, the second places the hero and sets the settle
        // flag, the third gives back his controls and ends the track. The third does so only while
        // the hero is ready.
        Frame();
        Frame();
        Frame();
    }
    // Compares x and y alone; the height is left unchecked.
    static void ExpectAt(OBJ_tdst_GameObject *o, const MATH_tdst_Vector &at) {
        const MATH_tdst_Vector p = PositionOf(o);
        EXPECT_NEAR(p.x, at.x, 1e-4f);
        EXPECT_NEAR(p.y, at.y, 1e-4f);
    }
    StationTable table{};
    OBJ_tdst_GameObject *seq = nullptr, *focus = nullptr, *reset = nullptr, *finish = nullptr;
    OBJ_tdst_GameObject *forwardStart = nullptr, *forwardTarget = nullptr, *returnStart = nullptr,
                        *returnTarget = nullptr;
};

TEST_F(StationChain, theExpectedTriggerPlacesTheHeroAtTheMappedStationAndGivesBackHisControlsAfter) {
    // Turned along x so that the direction carried by the focus message can be recognised below.
    const MATH_tdst_Vector targetSight{1.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJSightSet_C(Row(1, 0), &targetSight);
    Trigger(Row(0, 0));
    Frame();
    // Emptying the queue here means the check after the next frame sees the arrival message alone.
    auto sent = Focus();
    // Taken after the trigger's frame, so the voice lines counted below are those of the arrival.
    const size_t before = Lines().size();
    ASSERT_EQ(sent.size(), 1u) << "the trigger's focus on the station's target";
    EXPECT_EQ(sent[0].i_Id, 2);
    EXPECT_EQ(sent[0].i_Int1, 241);
    EXPECT_EQ(sent[0].i_Int2, 2);
    EXPECT_EQ(sent[0].st_Second.ul_Word, AIModel_Ref(Row(1, 0)));
    EXPECT_EQ(sent[0].st_Sender.ul_Word, AIModel_Ref(seq));
    EXPECT_NEAR(sent[0].af_Vector2[0], 1.0f, 1e-4f) << "the target's sight";
    Frame();
    // Position entry 0 maps to station 1, so the hero stands at column 1 of row 2 although the
    // trigger came from station 0.
    EXPECT_EQ(Slot0(), 1);
    EXPECT_EQ(Q::mi_Settle(Vars(seq)), 1);
    ExpectAt(hero, PositionOf(Row(2, 1)));
    const MATH_tdst_Vector sight = SightOf(hero);
    EXPECT_NEAR(sight.y, 1.0f, 1e-4f) << "facing station 1's speaker";
    sent = Focus();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].i_Int2, 4) << "arrived, on the speaker";
    EXPECT_EQ(sent[0].st_Second.ul_Word, AIModel_Ref(Row(3, 1)));
    {
        SCOPED_TRACE("the hero's breath, the next station's speaker, then three of each, the hero first");
        const auto lines = Lines();
        ASSERT_GE(lines.size(), before + 8);
        const float delays[] = {2.0f, 1.0f, 20.0f, 1.0f, 20.0f, 1.0f, 20.0f, 1.0f};
        for (size_t i = 0; i < 8; ++i) {
            const Line &l = lines[before + i];
            EXPECT_EQ(l.pst_Speaker, i % 2 ? Row(3, 1) : hero) << i;
            EXPECT_EQ(l.i_Line, int32_t(i % 2)) << i;
            EXPECT_EQ(l.i_Bank, LevelEvent_70000315_C_BreathBank) << i;
            EXPECT_FLOAT_EQ(l.f_Delay, delays[i]) << i;
        }
    }
    Frame();
    EXPECT_EQ(Q::mi_Settle(Vars(seq)), 0) << "the controls given back";
    EXPECT_EQ(AI_InstanceOf(seq)->apst_TrackFunction[0], nullptr) << "the advance stops";
}

TEST_F(StationChain, theLinksOfThePassedPositionsPointAlongSpeakerToTargetAndARelinkDrawsThemAgain) {
    Advance();
    Advance();
    // Each advance sets the expected station's link to +10 and +15 and the mapped station's to -10
    // and -15. Position 0 writes columns 0 and 1, position 1 then writes columns 1 and 2, so
    // column 1 ends positive, column 2 stays negative and column 3 is untouched.
    const struct {
        int column;
        float near, far;
    } cases[] = {{0, 10.0f, 15.0f}, {1, 10.0f, 15.0f}, {2, -10.0f, -15.0f}, {3, 0.0f, 0.0f}};
    auto check = [&] {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.column);
            const MDF_tdst_ClothData *link = StationLink(Row(4, c.column));
            ASSERT_NE(link, nullptr);
            EXPECT_FLOAT_EQ(link->st_WindA.y, c.near);
            EXPECT_FLOAT_EQ(link->st_WindB.y, c.far);
            EXPECT_EQ(link->st_WindA.x, 0.0f);
        }
    };
    // Station 1 is position 0's mapped station (-10) and position 1's expected one (+10), the later.
    check();
    // Spoils the winds and the noise phase first, so the second check passes only if the relink
    // has written them again.
    for (int c = 0; c < kStationColumns - 1; ++c) {
        StationLink(Row(4, c))->st_WindA = {7.0f, 7.0f, 7.0f};
        StationLink(Row(4, c))->f_NoisePhaseU = 3.0f;
    }
    RunOnce(seq, LevelEvent_70000315_C_RelinkKey);
    check();
    EXPECT_EQ(StationLink(Row(4, 9))->st_WindA.x, 0.0f) << "every other link cleared";
    EXPECT_EQ(StationLink(Row(4, 9))->f_NoisePhaseU, 0.0f) << "and its modifier re-initialised";
}

TEST_F(StationChain, aTriggerWhileTheSettleFlagIsSetWaitsQueued) {
    Trigger(Row(0, 0));
    Frame();
    Frame();
    ASSERT_EQ(Q::mi_Settle(Vars(seq)), 1);
    // Taken away before the frame that would clear the settle flag, which keeps the sequence
    // waiting.
    Ready(false);
    Trigger(Row(0, 1));
    Frame();
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(seq), 1) << "the trigger stays queued";
    EXPECT_EQ(Slot0(), 1);
    // Drops the messages of the first advance, so the single one counted below belongs to the
    // queued trigger.
    Focus();
    Ready(true);
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(seq), 0) << "handled once the controls are back";
    EXPECT_EQ(Focus().size(), 1u);
    Frame();
    EXPECT_EQ(Slot0(), 2);
}

TEST_F(StationChain, aTriggerFromNoStationIsTracedAndChangesNothing) {
    Advance();
    Focus();
    // An object that stands in no row of the station table, so no column can be found for it.
    OBJ_tdst_GameObject *stranger = Box({3.0f, 3.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
    Trigger(stranger);
    Frame();
    EXPECT_NE(std::string(AIModel_LastTrace()).find("is no station's trigger"), std::string::npos);
    // Two more frames give an advance, had one been started, the time to move the position.
    Frame();
    Frame();
    EXPECT_EQ(Slot0(), 1);
    EXPECT_TRUE(Focus().empty());
    EXPECT_EQ(AI_InstanceOf(seq)->apst_TrackFunction[0], nullptr) << "no advance";
}

TEST_F(StationChain, anotherStationsTriggerRestartsTheChainAndWithThreePositionsTheNextStartReturns) {
    // Shortens the forward way: once position 3 is reached the forward flag falls, and the next
    // restart uses the return pair.
    Q::mi_Positions(Vars(seq)) = 3;
    // A station's trigger out of order restarts from the forward start.
    Trigger(Row(0, 5));
    Frame();
    Frame();
    ExpectAt(hero, PositionOf(forwardStart));
    EXPECT_EQ(Slot0(), 0);
    // Lets the restart give back the controls before the next trigger is sent.
    Frame();
    for (int i = 0; i < 3; ++i) Advance();
    EXPECT_EQ(Slot0(), 3);
    EXPECT_EQ(Q::mi_Forward(Vars(seq)), 0) << "the third advance ends the forward way";
    Focus();
    // Position 3 expects station 3, so a trigger from station 9 is out of order and restarts the
    // chain, this time on the return way.
    Trigger(Row(0, 9));
    Frame();
    Frame();
    ExpectAt(hero, PositionOf(returnStart));
    EXPECT_EQ(Slot0(), 3) << "the return goes on from position 3";
    const auto sent = Focus();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().st_Second.ul_Word, AIModel_Ref(returnTarget));
    Frame();
    // Trigger entry 3 expects station 3 and position entry 3 maps to station 4, hence the hero's
    // place in column 4.
    Advance();
    EXPECT_EQ(Slot0(), 4);
    ExpectAt(hero, PositionOf(Row(2, 4)));
}

TEST_F(StationChain, pastTheChainEndTheResetObjectGetsDoneAndAloneIsHeard) {
    // A negative station ends the chain. Two advances reach position 2, and the third reads this
    // entry, finishes and leaves the position at 2.
    Q::ai_PositionStation(Vars(seq), 2) = -1;
    Q::mo_ResetPlacement(Vars(seq)) = AIModel_Ref(returnTarget);
    Advance();
    Advance();
    Advance();
    EXPECT_EQ(Q::mi_Finished(Vars(seq)), 1);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(reset), 1);
    const AI_tdst_Message done = *AI_EvalFunc_MSGGetLast_C(reset);
    EXPECT_EQ(done.i_Id, 110);
    EXPECT_EQ(done.i_Int1, 0);
    EXPECT_EQ(done.st_Sender.ul_Word, AIModel_Ref(seq));
    Focus();
    // Two messages and three frames: since one message is dropped a frame, the queue is empty with
    // a frame to spare.
    Trigger(Row(0, 0));
    Trigger(Row(0, 1), 111);
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(seq), 0) << "dropped, one a frame";
    EXPECT_TRUE(Focus().empty());
    EXPECT_EQ(Slot0(), 2);
    EXPECT_EQ(Q::mi_DialoguePosition(Vars(seq)), 0) << "the interrupt dropped too";
    // The reset object is still heard after the end. Its trigger places the hero at the reset
    // placement in the same frame, without the extra frame an advance takes.
    Trigger(reset);
    Frame();
    ExpectAt(hero, PositionOf(returnTarget));
}

TEST_F(StationChain, stationColumnsOutsideTheTableAreRefusedWithALoggedLine) {
    LogCapture log;
    Q::ai_TriggerOrder(Vars(seq), 0) = -3;
    // The station is given outright, because the default would take -3 from the order table and
    // use it as a column of the test's own table.
    Advance(0);
    EXPECT_NE(log.Text().find("refused station -3 of its trigger-order entry 0"), std::string::npos);
    EXPECT_EQ(Slot0(), 0) << "no expected station: the trigger's own station restarts the chain";
    ExpectAt(hero, PositionOf(forwardStart));
    // Put back before the next call, whose default station is read from this entry.
    Q::ai_TriggerOrder(Vars(seq), 0) = 0;
    Q::ai_PositionStation(Vars(seq), 0) = 17;
    Advance();
    EXPECT_NE(log.Text().find("refused station 17 of its position entry 0"), std::string::npos);
    EXPECT_EQ(Q::mi_Finished(Vars(seq)), 1) << "a refused position ends the chain";
    // The refused position places nobody, so the hero is still where the restart put him.
    ExpectAt(hero, PositionOf(forwardStart));
}

TEST_F(StationChain, theInterruptSkipsThePendingDialogueAndTheFinishingObjectStartsItAtItsPosition) {
    Advance();
    Advance();
    // The interrupt moves the dialogue position to 2 but starts nothing on track 1; that waits for
    // the finishing object's message.
    Trigger(Row(0, 0), 2, 207);
    Frame();
    EXPECT_EQ(Q::mi_DialoguePosition(Vars(seq)), 2);
    EXPECT_EQ(AI_InstanceOf(seq)->apst_TrackFunction[1], nullptr);
    Trigger(finish);
    Frame();
    Frame();
    // Playing a group raises the dialogue position by one, so 3 means that group 2 has run.
    EXPECT_EQ(Q::mi_DialoguePosition(Vars(seq)), 3) << "group 2 played";
    EXPECT_EQ(Said(hero, LevelEvent_70000315_C_AmbientBank, 17), 1u);
    EXPECT_EQ(Said(Row(3, 2), LevelEvent_70000315_C_AmbientBank, 18), 1u) << "the speaker of the expected station";
}

TEST_F(StationChain, eachDialogueGroupPlaysItsLinesAndSevenOrAbovePlaysNothing) {
    const struct {
        int32_t group;
        std::vector<std::pair<bool, int32_t>> lines; // hero?, entry
    } cases[] = {
        {0, {{true, 7}, {false, 8}, {true, 9}, {false, 10}, {false, 11}, {true, 12}, {false, 13}}},
        {1, {{true, 14}, {false, 10}, {false, 11}, {true, 15}}},
        {2, {{true, 14}, {false, 16}, {true, 17}, {true, 7}, {false, 18}}},
        {3, {{true, 19}, {false, 20}, {true, 21}}},
        {4, {{true, 30}, {true, 22}, {false, 23}, {true, 24}, {false, 25}, {true, 26}}},
        {5, {{false, 27}, {true, 22}, {true, 28}, {false, 29}}},
        {6, {{true, 14}, {true, 14}}},
        {7, {}},
        {12, {}},
    };
    // Position 2 expects station 2, which makes row 3, column 2 the speaker for every group below.
    Q::mi_Position(Vars(seq)) = 2;
    // The voice ring keeps the latest lines: a group's are the last ones.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group);
        const auto before = Lines();
        Q::mi_DialoguePosition(Vars(seq)) = c.group;
        RunOnce(seq, LevelEvent_70000315_C_DialogueKey);
        const auto lines = Lines();
        // An equal size alone would not prove silence, since a full ring keeps its size when a new
        // line pushes out the oldest. The entries are therefore compared one by one.
        if (c.lines.empty()) {
            ASSERT_EQ(lines.size(), before.size());
            for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].i_Line, before[i].i_Line) << i;
        }
        ASSERT_GE(lines.size(), c.lines.size());
        // Counts back from the newest line: with 20 lines held and the 7 of group 0, the group
        // starts at index 13.
        const size_t first = lines.size() - c.lines.size();
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const Line &l = lines[first + i];
            EXPECT_EQ(l.pst_Speaker, c.lines[i].first ? hero : Row(3, 2)) << i;
            EXPECT_EQ(l.i_Line, c.lines[i].second) << i;
            EXPECT_EQ(l.i_Bank, LevelEvent_70000315_C_AmbientBank);
        }
        // Group 6 moves the position on to 7, where it stays; 12 is left as it is too.
        EXPECT_EQ(Q::mi_DialoguePosition(Vars(seq)), c.group < 7 ? c.group + 1 : c.group);
    }
}

TEST_F(StationChain, theAmbientLinesComeHalfASecondAfterTheStartAndWrapAfterFourteen) {
    // Station 3 is not the expected one, so this restarts the chain at position 0, and the ambient
    // voice counts from that start.
    Trigger(Row(0, 3));
    Frame();
    Frame();
    ASSERT_EQ(Slot0(), 0);
    const size_t before = Lines().size();
    Frame();
    EXPECT_EQ(Said(hero, LevelEvent_70000315_C_AmbientBank, 0), 0u) << "not before 0.5 s";
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Said(hero, LevelEvent_70000315_C_AmbientBank, 0), 1u);
    // Three pairs of breaths make six lines, and the ambient line is at least a seventh.
    EXPECT_GT(Lines().size(), before + 6) << "with three pairs of breaths to the expected speaker";
    EXPECT_GE(Said(Row(3, 0), LevelEvent_70000315_C_BreathBank, 1), 3u);
    EXPECT_EQ(Q::mi_AmbientVoice(Vars(seq)), 1);
    // The counter moves even when nothing is said: 6 is heard and becomes 7, 7 is silent and
    // becomes 8, and 14 is silent and wraps to 0.
    const struct {
        int32_t from, to;
        bool plays;
    } cases[] = {{6, 7, true}, {7, 8, false}, {14, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        // Counted before the run, because the ring may already hold this line from the frames
        // above.
        const size_t said = Said(hero, LevelEvent_70000315_C_AmbientBank, c.from);
        Q::mi_AmbientVoice(Vars(seq)) = c.from;
        RunOnce(seq, LevelEvent_70000315_C_AmbientKey);
        EXPECT_EQ(Q::mi_AmbientVoice(Vars(seq)), c.to);
        EXPECT_EQ(Said(hero, LevelEvent_70000315_C_AmbientBank, c.from), said + (c.plays ? 1 : 0));
    }
}

TEST_F(StationChain, pastTheOrderTablesEndThereIsNoSpeakerToAnswer) {
    // Make fills the order entries 0 to 7, so 8 is the first position with no expected station and
    // so no speaker.
    Q::mi_Position(Vars(seq)) = 8;
    const size_t before = Lines().size();
    RunOnce(seq, LevelEvent_70000315_C_BreathingKey);
    RunOnce(seq, LevelEvent_70000315_C_AmbientKey);
    const auto lines = Lines();
    // Looks at the lines added since the count; the hero may still speak, but nobody else may.
    EXPECT_TRUE(std::none_of(lines.begin() + long(before), lines.end(),
                             [&](const Line &l) { return l.pst_Speaker != hero; }));
}

// The speaker's looping sound, with the sound library running.
class StationSound : public StationChain {
protected:
    // Calls the scene's SetUp, not StationChain's, so that Make runs once and after the sound rig
    // has started. The voice manager is destroyed before the rig starts.
    void SetUp() override {
        LevelEventScene::SetUp();
        CVoiceManager::Destroy();
        rig.Start();
        Make();
        // The sequence keeps the sound as a plain integer, so the rig's play script is turned into
        // a word and cast.
        Q::mi_LoopSound(Vars(seq)) = int32_t(SoundScriptRig::Word(rig.Play(kLoop)));
    }
    // Undoes SetUp in reverse: the rig stops first, and the voice manager exists again before the
    // scene is torn down.
    void TearDown() override {
        rig.Stop();
        CVoiceManager::Create();
        LevelEventScene::TearDown();
    }
    int Plays(int32_t id = kLoop) const {
        const auto played = rig.m_Tool.Played();
        return int(std::count(played.begin(), played.end(), id));
    }
    // Three different ids, so that Plays can tell the loop, the chain start and the chain end
    // apart.
    static constexpr int32_t kLoop = 0x34, kStart = 0x35, kEnd = 0x36;
    SoundScriptRig rig;
};

TEST_F(StationSound, theSpeakersVolumeIs0Within5MetresAndMinus96Beyond) {
    Frame();
    EXPECT_EQ(Plays(), 0) << "not without the enable flag";
    Q::mi_LoopSoundOn(Vars(seq)) = 1;
    OBJ_tdst_GameObject *speaker = Row(3, 0);
    const struct {
        // The limit itself counts as beyond: 4.9 gives 0, while 5.0 already gives -96.
        float apart, volume;
    } cases[] = {{3.0f, 0.0f}, {4.9f, 0.0f}, {5.0f, -96.0f}, {9.0f, -96.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.apart);
        Place(hero, Add(PositionOf(speaker), {c.apart, 0.0f, 0.0f}));
        // A value that is neither of the two expected ones, so the check passes only if this frame
        // has set the volume.
        SNDITF_SetObjectVolume(speaker, SNDITF_C_Effects, -50.0f);
        Frame();
        EXPECT_FLOAT_EQ(SNDITF_GetObjectVolume(speaker, SNDITF_C_Effects), c.volume);
    }
    EXPECT_GE(Q::mi_LoopHandle(Vars(seq)), 0);
    // The cases run four frames with the flag on, and the sound must not be started again in each
    // of them.
    EXPECT_EQ(Plays(), 1) << "started once while it plays";
}

TEST_F(StationSound, aChainStartAndTheChainEndCallTheirSoundsOnTheHero) {
    Q::mi_StartSound(Vars(seq)) = int32_t(SoundScriptRig::Word(rig.Play(kStart)));
    Q::mi_EndSound(Vars(seq)) = int32_t(SoundScriptRig::Word(rig.Play(kEnd)));
    // Ends the chain at its first advance. A restart does not read this entry, so the start sound
    // can be tested before the end sound.
    Q::ai_PositionStation(Vars(seq), 0) = -1;
    Advance(4);
    EXPECT_EQ(Plays(kStart), 1) << "the restart from station 4's trigger";
    EXPECT_EQ(Plays(kEnd), 0);
    // After the restart entry 0 expects station 0; its trigger leads to the -1 above, which
    // finishes the chain and plays the end sound without a second start sound.
    Advance();
    EXPECT_EQ(Plays(kStart), 1);
    EXPECT_EQ(Plays(kEnd), 1);
    EXPECT_EQ(Q::mi_Finished(Vars(seq)), 1);
}

} // namespace station_sequence_test
