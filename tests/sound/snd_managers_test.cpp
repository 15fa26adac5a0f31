// The voice manager and the music-state manager over the recording tool:
// frames advance game time (the interface's links) and the library's clock
// together, run both managers and then the library's synchronisation, as the
// main loop does. Events are given by their own words; objects are opaque
// arena blocks.
#include "sound/snd_voice_fixture.h"

#include "sound/library/SNDgroups.h"
#include "sound/library/SNDinstance.h"
#include "sound/library/SNDplatform.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"

#include "base/memory/address32.h"

#include <cmath>

namespace {

// Drives the voice queue and the music states on a clock that the tests set by hand, and checks
// what the recording tool was asked to play. One millisecond count feeds both the library's tick
// source and the game-time link, so the two clocks cannot drift apart. Run moves it and updates
// both managers in frames of 0.1 s; tests also write it directly, for steps shorter than a frame
// or for a rewind. Samples are ended by hand through End, and the managers notice at their next
// update.
struct ManagerWorld {
    uint64_t ull_Ms = 0;
    bool b_PlayingBack = false;
} g_ManagerWorld;

// 65536 ticks a millisecond, which has to agree with the 65536000 a second given to
// SND_SetTickSource: a frame of 100 ms is 6553600 ticks.
uint64_t ManagerTicks() { return g_ManagerWorld.ull_Ms * 65536; }
// Microseconds: a frame of 100 ms adds 100000.
int64_t ManagerGameTime() { return int64_t(g_ManagerWorld.ull_Ms) * 1000; }
// Fixed at the frame length that Run uses; a change of that step has to be made here too.
float ManagerDelta() { return 0.1f; }
bool ManagerPlayingBack() { return g_ManagerWorld.b_PlayingBack; }

class ManagerTest : public snd_test::VoiceTest {
protected:
    void SetUp() override {
        VoiceTest::SetUp();
        // Back to time 0 before the clock is handed to the library, so no test inherits the time
        // or the playback flag of the one before.
        g_ManagerWorld = ManagerWorld{};
        SND_SetTickSource(ManagerTicks, 65536000);
        SND_fn_vResetGroupsSnd();
        // The first group after a reset must get handle 0; the three groups of the interface are
        // made after it.
        ASSERT_EQ(SND_fn_lCreateGroupSnd(nullptr, nullptr), 0);
        for (int slot = 0; slot < 3; ++slot) SNDITF_GroupHandle[slot] = SND_fn_lCreateGroupSnd(nullptr, nullptr);
        SNDITF_gst_Links = {ManagerGameTime, ManagerDelta, nullptr, ManagerPlayingBack};
        SNDITF_SoundOn = 1;
        SNDITF_GameSoundsOn = 1;
        SNDITF_EditorIdsInUse = 0;
        // The managers come after the groups, links and switches they work with.
        m_Voices = CVoiceManager::Create();
        m_States = CSoundEventManager::Create();
        ASSERT_NE(m_Voices, nullptr);
        ASSERT_NE(m_States, nullptr);
        // The tests only compare these addresses; the contents are never filled in.
        m_Object = static_cast<OBJ_tdst_GameObject *>(SND_fn_pvMallocSnd_Real(16, nullptr));
        m_Other = static_cast<OBJ_tdst_GameObject *>(SND_fn_pvMallocSnd_Real(16, nullptr));
    }
    void TearDown() override {
        // The managers go before the objects their entries point to are freed.
        CVoiceManager::Destroy();
        CSoundEventManager::Destroy();
        SNDITF_SoundOn = 0;
        SNDITF_gst_Links = {};
        for (int &handle : SNDITF_GroupHandle) handle = -1;
        SND_fn_vFreeSnd(m_Object);
        SND_fn_vFreeSnd(m_Other);
        SND_fn_vStopAllSounds();
        SND_fn_vResetGroupsSnd();
        VoiceTest::TearDown();
        // Taken away last, so the clock is still there while the base class tears down.
        SND_SetTickSource(nullptr, 0);
    }
    // Frames of 0.1 s until the seconds have passed.
    void Run(double seconds) {
        // Rounded, not cut: a computed time such as 13.0 - Now() + 0.1 may fall just below a whole
        // number of frames and would lose one.
        for (int frames = int(std::lround(seconds * 10.0)); frames > 0; --frames) {
            // Time moves first, so both managers and the library's fades see the new time within
            // the same frame. The synchronisation comes last and acts on what the managers have
            // just asked for.
            g_ManagerWorld.ull_Ms += 100;
            m_States->Update();
            m_Voices->Update();
            SND_fn_vSynchroSound();
        }
    }
    static double Now() { return double(g_ManagerWorld.ull_Ms) / 1000.0; }
    // A play event followed every frame (so its fades run), of a sample lasting the seconds.
    SoundEvent *Line(uint32_t id, double seconds = 2.5) {
        SoundEvent *event = Play(id);
        SND_fn_vSetEventWordSnd(event, 56, 1);
        // The length is in tenths of a second, so 2.5 is stored as 25. The record is the one Play
        // has just added, hence the last.
        m_Records.back()->st_Sample.st_Part.ul_SecondLength = uint32_t(std::lround(seconds * 10.0));
        return event;
    }
    // The managers name events by a 32-bit word, which is also what their entries give back for
    // comparison.
    static int Word(const SoundEvent *event) { return int(Mem_PtrToWord(event)); }
    // Counts the starts since the test began, not the voices sounding now, so a restart raises it.
    // Tests give each line its own id to keep the counts apart.
    int PlayCount(int32_t id) const {
        int count = 0;
        for (int32_t played : m_Tool.Played()) count += played == id;
        return count;
    }
    // The tool's voices of the resource end; the next frame's synchronisation releases them.
    void End(int32_t id) {
        m_Tool.End(id);
        SND_fn_vSynchroSound();
    }

    CVoiceManager *m_Voices = nullptr;
    CSoundEventManager *m_States = nullptr;
    OBJ_tdst_GameObject *m_Object = nullptr;
    OBJ_tdst_GameObject *m_Other = nullptr;
};

TEST_F(ManagerTest, QueuedVoicesWaitTheirDelayAfterThePreviousOneEnded) {
    const SoundEvent *lines[] = {Line(0x101), Line(0x102), Line(0x103)};
    // Delays of 0, 1 and 2 seconds, each counted from the end of the voice before it and not from
    // the queueing.
    for (int i = 0; i < 3; ++i) m_Voices->QueueVoice(m_Object, Word(lines[i]), CVoiceManager::Append, float(i));
    Run(0.1);
    EXPECT_EQ(m_Voices->GetState(), CVoiceManager::Playing);
    EXPECT_EQ(PlayCount(0x101), 1);
    EXPECT_EQ(m_States->m_VoicePlaying, 1);
    EXPECT_EQ(SND_fn_pstFindInstanceSnd(m_Voices->CurrentEntry()->i_PlayHandle)->l_Group, SNDITF_GroupHandle[1]);

    Run(0.4);
    End(0x101);
    Run(0.1); // the frame that sees the end: the second waits a second from now
    const double firstEnded = Now();
    EXPECT_EQ(m_States->m_VoicePlaying, 0);
    EXPECT_EQ(m_Voices->GetState(), CVoiceManager::Waiting);
    // 0.9 s is still short of the delay of 1 s; the next two frames reach 1.1 s.
    Run(0.9);
    EXPECT_EQ(PlayCount(0x102), 0) << "at " << Now() - firstEnded << " s";
    Run(0.2);
    EXPECT_EQ(PlayCount(0x102), 1);
    EXPECT_EQ(m_Voices->GetState(), CVoiceManager::Playing);

    End(0x102);
    Run(0.1);
    // The same check for the delay of 2 s: nothing at 1.9 s, started by 2.1 s.
    Run(1.9);
    EXPECT_EQ(PlayCount(0x103), 0);
    Run(0.2);
    EXPECT_EQ(PlayCount(0x103), 1);
    // The first two are history; the third is current and does not count.
    EXPECT_EQ(m_Voices->HistoryCount(), 2);
}

TEST_F(ManagerTest, AnInterruptFadesTheCurrentVoiceAndKeepsTheWaitingOrder) {
    const SoundEvent *first = Line(0x201), *second = Line(0x202), *third = Line(0x203), *urgent = Line(0x204);
    m_Voices->QueueVoice(m_Object, Word(first), CVoiceManager::Append, 0.0f);
    m_Voices->QueueVoice(m_Object, Word(second), CVoiceManager::Append, 0.0f);
    m_Voices->QueueVoice(m_Object, Word(third), CVoiceManager::Append, 0.0f);
    Run(0.1);
    // Kept now, because the entry's handle is no use for following this sound once another voice
    // has become current.
    const int playing = m_Voices->CurrentEntry()->i_PlayHandle;
    ASSERT_TRUE(SNDITF_IsEventPlaying(playing));

    m_Voices->QueueVoice(m_Other, Word(urgent), CVoiceManager::Interrupt, 0.0f);
    ASSERT_EQ(m_Voices->QueuedCount(), 4);
    const int current = m_Voices->Current();
    // The urgent voice goes in directly behind the current one and pushes the waiting ones back by
    // a slot. The index wraps at 10, the size of the ring.
    const int expected[] = {Word(first), Word(urgent), Word(second), Word(third)};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m_Voices->Entry((current + i) % 10).i_Event, expected[i]) << i;
    // The fade lasts 0.03 s of the library's clock.
    g_ManagerWorld.ull_Ms += 20;
    SND_fn_vSynchroSound();
    EXPECT_TRUE(SNDITF_IsEventPlaying(playing));
    g_ManagerWorld.ull_Ms += 20;
    SND_fn_vSynchroSound();
    EXPECT_FALSE(SNDITF_IsEventPlaying(playing));
    Run(0.2);
    EXPECT_EQ(PlayCount(0x204), 1);
    EXPECT_EQ(m_Voices->CurrentEntry()->pst_Object, m_Other);
}

TEST_F(ManagerTest, TheRingHoldsTenVoicesAndDropsTheEleventh) {
    SoundEvent *line = Line(0x301);
    // Ten voices without history: all kept, none read as an empty queue.
    for (int i = 0; i < 10; ++i) m_Voices->QueueVoice(m_Object, Word(line) , CVoiceManager::Append, 5.0f + float(i));
    EXPECT_EQ(m_Voices->QueuedCount(), 10);
    // A full ring has its end back at the current slot, so equal indices do not mean an empty
    // queue; an empty one has Current at -1.
    EXPECT_EQ(m_Voices->Current(), m_Voices->End());
    EXPECT_EQ(m_Voices->GetState(), CVoiceManager::Waiting);
    m_Voices->QueueVoice(m_Object, Word(line), CVoiceManager::Append, 0.0f);
    m_Voices->QueueVoice(m_Object, Word(line), CVoiceManager::Interrupt, 0.0f);
    EXPECT_EQ(m_Voices->QueuedCount(), 10);
    // The last slot still has its own delay, 5 + 9 = 14, so neither extra voice overwrote it.
    EXPECT_EQ(m_Voices->Entry(9).f_Delay, 14.0f);

    // With history before the current voice, a voice that finds end at first is dropped.
    m_Voices->Reset();
    SoundEvent *shortLine = Line(0x302, 0.5);
    for (int i = 0; i < 3; ++i) m_Voices->QueueVoice(m_Object, Word(shortLine), CVoiceManager::Append, 0.0f);
    // Each round starts a voice and ends it; the end is seen in the next round, and for the third
    // in the extra run after the loop.
    for (int i = 0; i < 3; ++i) {
        Run(0.2);
        End(0x302);
    }
    Run(0.2);
    ASSERT_EQ(m_Voices->HistoryCount(), 3);
    // The history fills slots 0 to 2 and these seven fill 3 to 9, which brings the end round to
    // slot 0, where the history starts.
    for (int i = 0; i < 7; ++i) m_Voices->QueueVoice(m_Object, Word(line), CVoiceManager::Append, 9.0f);
    EXPECT_EQ(m_Voices->End(), m_Voices->First());
    m_Voices->QueueVoice(m_Other, Word(line), CVoiceManager::Append, 0.0f);
    EXPECT_EQ(m_Voices->QueuedCount(), 7);
    // The dropped voice was the only one for m_Other, so finding it in no slot proves that nothing
    // was overwritten, history included.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(m_Voices->Entry(i).pst_Object, m_Object);
}

TEST_F(ManagerTest, HistoryOlderThanThirteenSecondsIsTrimmed) {
    SoundEvent *line = Line(0x401, 0.5);
    m_Voices->QueueVoice(m_Object, Word(line), CVoiceManager::Append, 0.0f);
    Run(5.0);
    // Queued at 5.0 s, which sets when this second entry becomes too old.
    m_Voices->QueueVoice(m_Object, Word(line), CVoiceManager::Append, 0.0f);
    Run(0.2);
    End(0x401);
    Run(0.3);
    End(0x401);
    Run(0.2);
    ASSERT_EQ(m_Voices->HistoryCount(), 2);
    ASSERT_EQ(m_Voices->GetState(), CVoiceManager::Idle);
    // The clock stands at 5.7 s, so this runs 7.4 s to reach 13.1 s. The first entry is then 13.1
    // s old and goes; the second is only 8.1 s old and stays.
    Run(13.0 - Now() + 0.1); // the first was queued at 0
    EXPECT_EQ(m_Voices->HistoryCount(), 1);
    EXPECT_EQ(m_Voices->First(), 1);
    // At 18.1 s the second entry is 13.1 s old as well. With nothing left the ring returns to its
    // empty state: current and end at -1, first at 0.
    Run(5.0);
    EXPECT_EQ(m_Voices->HistoryCount(), 0);
    EXPECT_EQ(m_Voices->Current(), -1);
    EXPECT_EQ(m_Voices->End(), -1);
    EXPECT_EQ(m_Voices->First(), 0);
}

TEST_F(ManagerTest, ARewindRestartsAVoiceOrMakesItWaitAgain) {
    // Into the first 80 % of the voice: it starts again from its beginning.
    SoundEvent *line = Line(0x501, 2.0);
    m_Voices->QueueVoice(m_Object, Word(line), CVoiceManager::Append, 0.0f);
    Run(1.8);
    const int before = m_Voices->CurrentEntry()->i_PlayHandle;
    g_ManagerWorld.ull_Ms = 1700; // after 0.8 x 2 s from its start at 0: nothing starts again
    m_Voices->Rewind();
    EXPECT_EQ(m_Voices->GetState(), CVoiceManager::Idle);
    // 1.0 s lies inside the first 1.6 s of the 2 s line, so this time the voice starts again,
    // under a new handle.
    g_ManagerWorld.ull_Ms = 1000;
    m_Voices->Rewind();
    ASSERT_EQ(m_Voices->GetState(), CVoiceManager::Playing);
    EXPECT_NE(m_Voices->CurrentEntry()->i_PlayHandle, before);
    EXPECT_FALSE(SNDITF_IsEventPlaying(before)) << "the line heard before the rewind stops";
    EXPECT_EQ(PlayCount(0x501), 2);

    // Before a voice's start: it waits again; voices queued after the new time are forgotten.
    m_Voices->Reset();
    SoundEvent *first = Line(0x502, 0.5), *second = Line(0x503);
    m_Voices->QueueVoice(m_Object, Word(first), CVoiceManager::Append, 0.0f);
    m_Voices->QueueVoice(m_Object, Word(second), CVoiceManager::Append, 1.0f);
    Run(0.5);
    End(0x502);
    Run(2.0);
    ASSERT_EQ(PlayCount(0x503), 1);
    // Queued after the second voice started, so it lies later than the time rewound to below.
    m_Voices->QueueVoice(m_Other, Word(first), CVoiceManager::Append, 0.0f);
    const float secondStart = m_Voices->CurrentEntry()->f_StartTime;
    // 0.2 s before the second voice's start. The first, 0.5 s long, is by then past its first 80
    // %, so it stays history and does not play again.
    g_ManagerWorld.ull_Ms = uint64_t(std::lround((secondStart - 0.2f) * 1000.0f));
    m_Voices->Rewind();
    EXPECT_EQ(m_Voices->GetState(), CVoiceManager::Waiting);
    EXPECT_EQ(m_Voices->CurrentEntry()->i_Event, Word(second));
    EXPECT_EQ(m_Voices->QueuedCount(), 1) << "the voice queued later is gone";
    EXPECT_EQ(m_Voices->HistoryCount(), 1);
}

// A rewind into the first 80 % of a voice plays it again from its start, unless
// the voice asks for quiet music (a streamed sample: renderer flags) while more
// than one music sound plays: then it stays the current voice, unstarted, and
// starts once the music lets it. The rewind is the recorder's call.
TEST_F(ManagerTest, ARewoundVoiceHeldByTheMusicWaitsAsTheCurrentVoice) {
    struct Case {
        const char *name;
        int music; // music sounds playing at the rewind
        bool quiet; // the voice asks for quiet music
        bool waits;
    } cases[] = {
        {"no music, plain voice", 0, false, false},
        {"no music, voice asking for quiet", 0, true, false},
        {"one music sound, voice asking for quiet", 1, true, false},
        {"two music sounds, plain voice", 2, false, false},
        {"two music sounds, voice asking for quiet", 2, true, true},
    };
    // Three new ids a case, because play counts add up over the whole test.
    int32_t id = 0xA00;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is not set back between cases, so everything else that could carry over is
        // cleared here.
        m_Voices->Reset();
        m_States->Reset();
        SND_fn_vStopAllSounds();
        const int32_t voiceId = ++id, musicId = ++id, stingId = ++id;
        SoundEvent *line = Line(voiceId, 2.0);
        // Has to come before the music lines are made: m_Records.back() is this voice's record
        // only until the next Line.
        m_Records.back()->st_Sample.st_Part.l_Streamed = c.quiet;
        const SoundEvent *music = Line(musicId, 60.0), *sting = Line(stingId, 60.0);
        ASSERT_EQ(SNDITF_EventHasFlags(Word(line)), c.quiet);

        // The voice starts before any music does, so nothing can hold it back and the rewind finds
        // it playing.
        m_Voices->QueueVoice(m_Object, Word(line), CVoiceManager::Append, 0.0f);
        Run(0.1);
        ASSERT_EQ(m_Voices->GetState(), CVoiceManager::Playing);
        const int before = m_Voices->CurrentEntry()->i_PlayHandle;
        const float start = m_Voices->CurrentEntry()->f_StartTime;
        if (c.music > 0) {
            ASSERT_GT(m_States->SetStateEvent(0, Word(music)), 0);
        }
        if (c.music > 1) {
            // State 6 is the one-shot, which sounds beside the music of state 0 and so gives the
            // second sound.
            ASSERT_GT(m_States->SetStateEvent(6, Word(sting)), 0);
        }
        Run(1.0);
        ASSERT_EQ(m_States->CountPlaying(), c.music);

        // Half a second into a line of 2 s, well within the first 1.6 s, so only the music can
        // keep it from starting again.
        g_ManagerWorld.ull_Ms = uint64_t(std::lround((start + 0.5f) * 1000.0f));
        SNDITF_RefreshAfterRewind();
        EXPECT_FALSE(SNDITF_IsEventPlaying(before)) << "the line heard before the rewind stops";
        ASSERT_EQ(m_Voices->QueuedCount(), 1) << "the voice stays current, not history";
        EXPECT_EQ(m_Voices->HistoryCount(), 0);
        EXPECT_EQ(m_Voices->CurrentEntry()->i_Event, Word(line));
        EXPECT_EQ(m_Voices->GetState(), c.waits ? CVoiceManager::Waiting : CVoiceManager::Playing);
        EXPECT_EQ(PlayCount(voiceId), c.waits ? 1 : 2);
        if (!c.waits) continue;
        Run(0.3);
        EXPECT_EQ(PlayCount(voiceId), 1) << "held while the music plays";
        // One music sound is left, and one is not enough to hold the voice.
        End(stingId);
        Run(0.1);
        EXPECT_EQ(m_Voices->GetState(), CVoiceManager::Playing) << "the one-shot ended: the voice starts";
        EXPECT_EQ(PlayCount(voiceId), 2);
    }
}

TEST_F(ManagerTest, RemovedObjectsLeaveTheRingAndListsGuardTheirBanks) {
    SoundEvent *line = Line(0x601);
    m_Voices->QueueVoice(m_Object, Word(line), CVoiceManager::Append, 0.0f);
    m_Voices->QueueVoice(m_Other, Word(line), CVoiceManager::Append, 0.0f);
    m_Voices->QueueVoice(m_Object, Word(line), CVoiceManager::Append, 0.0f);
    // Takes out the current voice and the one at the back; the one between them moves up and
    // becomes current.
    m_Voices->RemoveObjectVoices(m_Object);
    ASSERT_EQ(m_Voices->QueuedCount(), 1);
    EXPECT_EQ(m_Voices->CurrentEntry()->pst_Object, m_Other);
    m_Voices->RemoveObjectVoices(m_Other);
    EXPECT_EQ(m_Voices->Current(), -1);

    const int32_t ids[] = {Word(line), 0};
    // The return value is the number of lists after the call.
    EXPECT_EQ(m_Voices->AddVoiceList(m_Object, 7, 2, ids, 0), 1);
    EXPECT_EQ(m_Voices->AddVoiceList(m_Object, 8, 2, ids, 1), 2);
    EXPECT_FALSE(m_Voices->IsBankReady(7)) << "a list with a bank starts unloaded";
    EXPECT_TRUE(m_Voices->IsBankReady(8));
    m_Voices->PlayVoice(m_Object, 7, 0, CVoiceManager::Append, 0.0f);
    EXPECT_TRUE(m_Reports.Has(8, "CVoiceManager::PlayVoice: Bank 0 is not loaded."));
    EXPECT_EQ(m_Voices->QueuedCount(), 0);
    m_Voices->PlayVoice(m_Object, 8, 1, CVoiceManager::Append, 0.0f); // editor id 0
    m_Voices->PlayVoice(m_Object, 8, 2, CVoiceManager::Append, 0.0f); // beyond the list
    m_Voices->PlayVoice(m_Object, 9, 0, CVoiceManager::Append, 0.0f); // no such list
    EXPECT_EQ(m_Voices->QueuedCount(), 0);
    m_Voices->PlayVoice(m_Object, 8, 0, CVoiceManager::Append, 0.0f);
    EXPECT_EQ(m_Voices->QueuedCount(), 1);

    // Fills the table to its limit.
    for (int id = 10; m_Voices->ListCount() < CVoiceManager::C_MaxLists; ++id) m_Voices->AddVoiceList(m_Object, id, 1, ids, 1);
    // A successful add to 19 lists would also return 20, so the result alone does not show a
    // refusal; the count below does.
    EXPECT_EQ(m_Voices->AddVoiceList(m_Object, 99, 1, ids, 1), 20) << "refused: the count plus one";
    EXPECT_EQ(m_Voices->ListCount(), 19);
    m_Voices->RemoveVoiceList(7);
    EXPECT_EQ(m_Voices->FindList(7), nullptr);
    EXPECT_NE(m_Voices->FindList(8), nullptr);
    EXPECT_EQ(m_Voices->ListCount(), 18);
}

TEST_F(ManagerTest, AStateRequestDuringTheOneShotWaitsForItsEnd) {
    const SoundEvent *calm = Line(0x701, 60.0), *fight = Line(0x702, 60.0), *sting = Line(0x703, 1.0);
    // Registering is needed all the same: without an event, the request for state 3 further down
    // would have nothing to play.
    EXPECT_EQ(m_States->SetStateEvent(3, Word(fight)), -1) << "state 3 only registers";
    EXPECT_GT(m_States->SetStateEvent(0, Word(calm)), 0);
    const int oneShot = m_States->SetStateEvent(6, Word(sting));
    ASSERT_GT(oneShot, 0);
    EXPECT_EQ(m_States->SetStateEvent(6, Word(sting)), -1) << "one one-shot at a time";
    // Refused for now, but remembered in m_Pending until the one-shot ends.
    EXPECT_EQ(m_States->RequestState(3), -1);
    EXPECT_EQ(m_States->m_Pending, 3);
    Run(0.3);
    EXPECT_EQ(PlayCount(0x702), 0);
    // The time is zero or more while the one-shot plays and -1 when there is none, as checked
    // again after its end.
    EXPECT_GE(SNDITF_OneShotStatePlayingTime(), 0.0f);
    End(0x703);
    Run(0.1);
    EXPECT_EQ(m_States->m_Current.i_State, 3);
    EXPECT_TRUE(SNDState_IsPlaying(m_States->m_Current));
    EXPECT_EQ(PlayCount(0x702), 1);
    EXPECT_EQ(m_States->m_Pending, CSoundEventManager::C_None);
    // The music that was replaced moves to m_Previous1.
    EXPECT_EQ(m_States->m_Previous1.i_Event, Word(calm));
    EXPECT_EQ(SNDITF_OneShotStatePlayingTime(), -1.0f);

    // State 3 ended: the music falls back to state 0.
    End(0x702);
    Run(0.1);
    EXPECT_EQ(m_States->m_Current.i_State, 0);
    // The calm event stayed registered for state 0, so the fallback starts it a second time.
    EXPECT_EQ(PlayCount(0x701), 2);
}

TEST_F(ManagerTest, ANewStateZeroEventWhileAVoicePlaysFadesTheOldMusicFirst) {
    const SoundEvent *oldMusic = Line(0x801, 60.0), *newMusic = Line(0x802, 60.0), *line = Line(0x803, 30.0);
    const int oldHandle = m_States->SetStateEvent(0, Word(oldMusic));
    ASSERT_GT(oldHandle, 0);
    // The playing voice is what sends the change of music down the slower path: the old music
    // fades out before the new one starts.
    m_Voices->QueueVoice(m_Object, Word(line), CVoiceManager::Append, 0.0f);
    Run(0.1);
    ASSERT_EQ(m_States->m_VoicePlaying, 1);

    // No handle yet: the new event is already the current one, but it gets a sound only when the
    // old music has faded.
    EXPECT_EQ(m_States->SetStateEvent(0, Word(newMusic)), -1);
    EXPECT_EQ(m_States->m_Current.i_Event, Word(newMusic));
    EXPECT_EQ(m_States->m_Current.i_Handle, -1);
    EXPECT_EQ(m_States->m_Events[0], Word(newMusic));
    // 0.8 s is inside the fade of 1 s; the next 0.4 s pass its end, and the new music starts.
    Run(0.8);
    EXPECT_TRUE(SNDITF_IsEventPlaying(oldHandle)) << "fading over 1 s";
    EXPECT_EQ(PlayCount(0x802), 0);
    Run(0.4);
    EXPECT_FALSE(SNDITF_IsEventPlaying(oldHandle));
    EXPECT_EQ(PlayCount(0x802), 1);
    EXPECT_TRUE(SNDState_IsPlaying(m_States->m_Current));
    EXPECT_EQ(m_States->m_RestartPending, 0);
}

TEST_F(ManagerTest, StatesDuringARewindPlaybackAndAfterIt) {
    const SoundEvent *music = Line(0x901, 60.0), *other = Line(0x902, 60.0);
    g_ManagerWorld.b_PlayingBack = true;
    // During playback the state is only noted. It becomes current without a sound, and the refresh
    // after the rewind starts it.
    EXPECT_EQ(m_States->SetStateEvent(0, Word(music)), -1);
    EXPECT_EQ(m_States->m_Current.i_State, 0);
    EXPECT_EQ(PlayCount(0x901), 0);
    g_ManagerWorld.b_PlayingBack = false;
    SNDITF_GameSoundsOn = 0; // the recorder's playback refuses unforced plays
    SNDITF_RefreshAfterRewind();
    SNDITF_GameSoundsOn = 1;
    EXPECT_EQ(PlayCount(0x901), 1) << "the restart after a rewind is forced";
    EXPECT_TRUE(SNDState_IsPlaying(m_States->m_Current));
    EXPECT_EQ(SNDITF_VoiceEventPlayingTime(), -1.0f) << "no voice";

    // A transient plays as previous1 with no state and is forgotten by the next update.
    const int transient = m_States->PlayTransient(Word(other));
    ASSERT_GT(transient, 0);
    EXPECT_EQ(m_States->CountPlaying(), 1);
    Run(0.1);
    // The manager lets go of the handle but does not stop the sound, which plays on by itself.
    EXPECT_EQ(m_States->m_Previous1.i_Handle, -1);
    EXPECT_TRUE(SNDITF_IsEventPlaying(transient));
    m_States->StopState(0);
    // Long enough for the stopped music to fade out.
    Run(1.2);
    EXPECT_FALSE(SNDState_IsPlaying(m_States->m_Current));
    m_States->Reset();
    EXPECT_EQ(m_States->m_Current.i_State, CSoundEventManager::C_None);
    // Reset also forgets the registered events, so states have to be given theirs again.
    EXPECT_EQ(m_States->m_Events[0], 0);
}

} // namespace

namespace {

TEST_F(ManagerTest, AnEventLevelAttenuatesItsSoundFromTheNextUpdate) {
    const int handle = SNDITF_PlayEventOnObject(nullptr, 2, Word(Line(0xA01)), 0);
    ASSERT_GT(handle, 0);
    // An index and not a pointer, since the vector may move its elements as it grows.
    const size_t voice = m_Tool.m_Voices.size() - 1;
    SND_fn_vSynchroSound();
    ASSERT_EQ(m_Tool.m_Voices[voice].st_Params.r_Volume, 0);
    struct Case {
        float level;
        double decibels;
    } cases_[] = {{0.5f, -6.02}, {0.0f, -96.0}, {1.0f, 0.0}, {2.0f, 0.0}};
    for (const Case &c : cases_) {
        SNDITF_SetEventLevel(handle, c.level);
        // The level reaches the voice's parameters in the synchronisation, not in the call that
        // sets it.
        SND_fn_vSynchroSound();
        EXPECT_NEAR(m_Tool.m_Voices[voice].st_Params.r_Volume / 65536.0, c.decibels, 0.05) << c.level;
    }
    SNDITF_SoundOn = 0;
    SNDITF_SetEventLevel(handle, 0.0f);
    // Switched on again before the synchronisation, so an unchanged volume shows that the call
    // itself was ignored.
    SNDITF_SoundOn = 1;
    SND_fn_vSynchroSound();
    EXPECT_EQ(m_Tool.m_Voices[voice].st_Params.r_Volume, 0) << "sound off: the level stays";
}

} // namespace
