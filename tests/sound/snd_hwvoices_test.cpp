// The hardware voice list, the deferred call queue and the manager voices.
#include "sound/snd_voice_fixture.h"

#include "sound/library/SNDmicro.h"
#include "sound/tool/SNDdeferred.h"
#include "sound/tool/SNDmanvoice.h"

#include <algorithm>
#include <deque>
#include <map>

namespace {

using snd_test::VoiceTest;

// Scales by 65536 into fixed point: HwR(1) is 65536 and HwR(30) is 1966080.
constexpr SND_tdstReal HwR(double value) { return SND_tdstReal(value * 65536.0); }

// A recording device: handles count up from 1; a test ends a handle or makes starts fail.
struct Device {
    int32_t m_Next = 1;
    // A handle is in the map exactly while it sounds. Clearing the map from a test plays the part
    // of voices that ended by themselves, since no stop callback runs.
    std::map<int32_t, int32_t> m_Playing; // handle -> resource id
    // Holds resource ids, not handles, in the order of the stops.
    std::vector<int32_t> m_Stopped;
    bool m_FailStarts = false;
};
// The callbacks are lambdas without captures, so they can reach the running test's device only
// through this global.
Device *g_pDevice = nullptr;

// The entries are matched by position, so their order must stay that of the members of
// SND_tdstHwVoiceOps. The last callback sorts resources into limit groups: ids from 100 up go to
// group 1, the others to group 0.
const SND_tdstHwVoiceOps kDeviceOps = {
    [](SoundResource *resource, const SoundPlayParams *, int32_t) {
        // -1 is the failed start. It is answered before anything is recorded, so the next start
        // that succeeds still gets the next number.
        if (g_pDevice->m_FailStarts) return int32_t(-1);
        g_pDevice->m_Playing[g_pDevice->m_Next] = resource->st_Header.l_Id;
        return g_pDevice->m_Next++;
    },
    [](int32_t handle, const SoundPlayParams *) { return int32_t(g_pDevice->m_Playing.count(handle)); },
    [](int32_t) {},
    [](int32_t) {},
    [](int32_t handle) {
        // The id must be read before the erase, as the handle is the only way to find it.
        g_pDevice->m_Stopped.push_back(g_pDevice->m_Playing[handle]);
        g_pDevice->m_Playing.erase(handle);
    },
    [](int32_t handle) { return SND_tdstReal(handle); },
    [](int32_t handle) { return int32_t(g_pDevice->m_Playing.count(handle)); },
    [](SoundResource *resource) { return resource->st_Header.l_Id >= 100 ? int32_t(1) : int32_t(0); },
};

// Runs the real voice list against the recording device. Tests add voices with At(), which sets
// their loudness by distance, then compare what the list believes (l_Handle, l_Dead, l_Count) with
// what the device holds.
class HwVoiceTest : public VoiceTest {
protected:
    void SetUp() override {
        VoiceTest::SetUp();
        g_pDevice = &m_Device;
        SND_tdstListener listener{{0, 0, 0}, {0, 0, 0}, {0, 0, HwR(1)}, {HwR(1), 0, 0}};
        m_Microphone = SND_fn_hCreateRendererMicroSnd(&listener);
        uint32_t limit = 20;
        // One group whose limit equals the budget of 20, so the budget alone decides here; the
        // group test sets tighter limits.
        ASSERT_EQ(SND_fn_bSetHwVoiceOpsSnd(&m_List, &kDeviceOps, 20, &limit, 1), 1);
    }
    void TearDown() override {
        // The list goes while g_pDevice is still set, because the callbacks dereference it.
        SND_fn_vFreeHwVoiceListSnd(&m_List);
        g_pDevice = nullptr;
        VoiceTest::TearDown();
    }
    // A 3D sound at distance d in front of the microphone (kept for the test's life).
    const SoundPlayParams *At(double distance) {
        // A deque keeps references to its elements valid when it grows at the end, so pointers
        // handed out earlier stay good. A vector could move them.
        SoundPlayParams &params = m_Params.emplace_back(Flat());
        params.ul_Flags = 0;
        params.ar_Position[2] = HwR(distance);
        params.l_MicrophoneCount = 1;
        params.ast_Microphones[0] = {m_Microphone, SND_C_One};
        return &params;
    }
    std::vector<int32_t> SoundingIds() const {
        std::vector<int32_t> ids;
        for (auto &playing : m_Device.m_Playing) ids.push_back(playing.second);
        // The map is ordered by handle, that is by start order; sorting by id lets a test compare
        // the set of sounds alone.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    Device m_Device;
    SND_tdstHwVoiceList m_List{};
    SND_tdhMicrophone m_Microphone = nullptr;
    std::deque<SoundPlayParams> m_Params;
};

// All voices share priority 5, so distance decides: ids 0 to 19 fill the budget of 20, one-shots
// 20 to 23 die and the looping 24 turns virtual.
TEST_F(HwVoiceTest, TheBudgetKeepsTheLoudestAndVirtualLoopsComeBack) {
    std::vector<SND_tdstHwVoice *> voices;
    // Voices 0..24 at growing distance; voice 24 (the quietest) loops.
    for (int32_t i = 0; i < 24; ++i) voices.push_back(SND_fn_pstAddHwVoiceSnd(&m_List, 5, Leaf(i), At(1 + i)));
    SoundResource *looping = Leaf(24);
    looping->st_Sample.l_Looping = 1;
    SND_tdstHwVoice *loop = SND_fn_pstAddHwVoiceSnd(&m_List, 5, looping, At(30));
    std::vector<int32_t> loudest(20);
    for (int32_t i = 0; i < 20; ++i) loudest[size_t(i)] = i;
    EXPECT_EQ(SoundingIds(), loudest);
    // Dead and virtual voices still count: 20 sounding + 4 dead + 1 virtual.
    EXPECT_EQ(m_List.l_Count, 25);
    // The one-shots past the budget are dead and say so at their next poll.
    for (int32_t i = 20; i < 24; ++i) {
        ASSERT_NE(voices[size_t(i)], nullptr);
        EXPECT_EQ(voices[size_t(i)]->l_Dead, 1);
        EXPECT_EQ(SND_fn_bIsHwVoicePlayingSnd(voices[size_t(i)]), 0);
    }
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->l_Handle, -1);
    EXPECT_EQ(SND_fn_bIsHwVoicePlayingSnd(loop), 1); // virtual, still playing
    // Leaves 19 sounding, so the next pass has room for one more.
    SND_fn_vStopHwVoiceSnd(voices[3]);
    SND_fn_vUpdateAudibleVoicesSnd(&m_List);
    EXPECT_NE(loop->l_Handle, -1); // room again: the loop starts
    EXPECT_EQ(m_Device.m_Playing[loop->l_Handle], 24);
}

// Two parts: a voice that falls below the audible floor, then a budget of 3 shared by voices of
// unequal cost.
TEST_F(HwVoiceTest, AQuietVoiceStopsAndTheSecondPassEndsAtTheBudget) {
    SND_tdstHwVoice *voice = SND_fn_pstAddHwVoiceSnd(&m_List, 1, Leaf(1), At(2));
    ASSERT_NE(voice->l_Handle, -1);
    const SoundPlayParams *far = At(1000); // below -48 dB
    // Checks the premise first: if At(1000) were above the floor, the stop expected below would
    // prove nothing.
    ASSERT_LE(SND_fn_rGetNormeSxd(far), SND_C_AudibleFloor);
    // Answers 1 because the device still holds the handle; the stop is looked for after the pass
    // that follows.
    EXPECT_EQ(SND_fn_bUpdateHwVoiceSnd(voice, far), 1);
    SND_fn_vUpdateAudibleVoicesSnd(&m_List);
    EXPECT_EQ(voice->l_Handle, -1);
    // The 1 is the id of Leaf(1), as m_Stopped holds ids.
    EXPECT_EQ(m_Device.m_Stopped, std::vector<int32_t>{1});
    EXPECT_EQ(SND_fn_bIsHwVoicePlayingSnd(voice), 0); // a one-shot: dead

    // A budget of 3; a costs 2 and leads, the looping b costs 2, the looping c costs 1. The first pass
    // stops b (2 + 2 > 3) and finds room for c; the second pass ends at b, so c does not start.
    uint32_t limit = 3;
    SND_fn_vFreeHwVoiceListSnd(&m_List);
    ASSERT_EQ(SND_fn_bSetHwVoiceOpsSnd(&m_List, &kDeviceOps, 3, &limit, 1), 1);
    SoundResource *loopB = Leaf(3), *loopC = Leaf(4);
    loopB->st_Sample.l_Looping = loopC->st_Sample.l_Looping = 1;
    SND_tdstHwVoice *a = SND_fn_pstAddHwVoiceSnd(&m_List, 9, Leaf(2), At(1));
    SND_tdstHwVoice *b = SND_fn_pstAddHwVoiceSnd(&m_List, 5, loopB, At(1));
    ASSERT_NE(b->l_Handle, -1);
    // Raised by hand once both have started. Adding c then runs the passes, with no explicit
    // update, and they see the new costs.
    a->l_Cost = b->l_Cost = 2;
    SND_tdstHwVoice *c = SND_fn_pstAddHwVoiceSnd(&m_List, 1, loopC, At(1));
    ASSERT_NE(c, nullptr);
    EXPECT_NE(a->l_Handle, -1);
    EXPECT_EQ(b->l_Handle, -1);
    EXPECT_EQ(c->l_Handle, -1);
    EXPECT_EQ(b->l_Dead + c->l_Dead, 0); // looping voices stay virtual
    SND_fn_vPauseHwVoiceSnd(c);
    EXPECT_EQ(SND_fn_lResumeHwVoiceSnd(c), -1); // no handle to resume
    SND_fn_vStopHwVoiceSnd(a);
    // With a gone, b and c cost 2 + 1 = 3, which just fits the budget, so both start.
    SND_fn_vUpdateAudibleVoicesSnd(&m_List);
    EXPECT_NE(b->l_Handle, -1);
    EXPECT_NE(c->l_Handle, -1);
}

// Priority and distance are equal, so age alone orders the voices. Once the counter reaches
// SND_C_AgeWrap, the stored ages drop by SND_C_AgeHalf and counting goes on from SND_C_AgeHalf.
// The first two keep their difference of one and the third is still the newest.
TEST_F(HwVoiceTest, AgeCounterWrapsKeepingTheOrder) {
    m_List.l_AgeCounter = SND_C_AgeWrap - 2;
    SND_tdstHwVoice *first = SND_fn_pstAddHwVoiceSnd(&m_List, 1, Leaf(1), At(3));
    SND_tdstHwVoice *second = SND_fn_pstAddHwVoiceSnd(&m_List, 1, Leaf(2), At(3));
    SND_tdstHwVoice *third = SND_fn_pstAddHwVoiceSnd(&m_List, 1, Leaf(3), At(3));
    EXPECT_EQ(first->l_Age, SND_C_AgeWrap - 2 - SND_C_AgeHalf);
    EXPECT_EQ(second->l_Age, SND_C_AgeWrap - 1 - SND_C_AgeHalf);
    EXPECT_EQ(third->l_Age, SND_C_AgeHalf);
    EXPECT_EQ(m_List.l_AgeCounter, SND_C_AgeHalf + 1);
    EXPECT_EQ(m_List.p_Head, third); // newest first among equals
    EXPECT_EQ(third->p_Next, second);
    EXPECT_EQ(second->p_Next, first);
}

TEST_F(HwVoiceTest, GroupLimitsHoldAndResetIsRefusedWhileVoicesExist) {
    // Group 0 may hold 20 voices, group 1 just one.
    uint32_t limits[2] = {20, 1};
    EXPECT_EQ(SND_fn_bResetHwGroupLimitsSnd(&m_List, 20, limits, 2), 1);
    SND_tdstHwVoice *a = SND_fn_pstAddHwVoiceSnd(&m_List, 1, Leaf(100), At(1));
    SND_tdstHwVoice *b = SND_fn_pstAddHwVoiceSnd(&m_List, 1, Leaf(101), At(2));
    // Farther away than b, yet it plays: it is in group 0, and the budget has plenty of room. This
    // shows that b fell to its group's limit and not to the budget.
    SND_tdstHwVoice *c = SND_fn_pstAddHwVoiceSnd(&m_List, 1, Leaf(1), At(3));
    EXPECT_NE(a->l_Handle, -1);
    EXPECT_EQ(b->l_Dead, 1); // group 1 holds one voice
    EXPECT_NE(c->l_Handle, -1);
    EXPECT_EQ(SND_fn_bResetHwGroupLimitsSnd(&m_List, 20, limits, 2), 0);
    // A copy, so that the table shared by the other tests keeps its callback. One missing callback
    // is enough for a refusal.
    SND_tdstHwVoiceOps missing = kDeviceOps;
    missing.p_fn_IsPlaying = nullptr;
    SND_tdstHwVoiceList other{};
    EXPECT_EQ(SND_fn_bSetHwVoiceOpsSnd(&other, &missing, 20, limits, 2), 0);
    EXPECT_EQ(SND_fn_pstAddHwVoiceSnd(&other, 1, Leaf(5), At(1)), nullptr); // never initialised
}

TEST_F(HwVoiceTest, AFailedStartGivesNoneAndUpdatesFollowTheDevice) {
    m_Device.m_FailStarts = true;
    // A failed start leaves no voice behind, unlike a voice over the budget, which stays in the
    // list as dead or virtual.
    EXPECT_EQ(SND_fn_pstAddHwVoiceSnd(&m_List, 1, Leaf(1), At(1)), nullptr);
    EXPECT_EQ(m_List.l_Count, 0);
    m_Device.m_FailStarts = false;
    SND_tdstHwVoice *voice = SND_fn_pstAddHwVoiceSnd(&m_List, 1, Leaf(2), At(1));
    // The device reports the handle itself as position, so equal numbers show that the right
    // handle was passed on.
    EXPECT_EQ(SND_fn_rGetHwVoicePositionSnd(voice), voice->l_Handle);
    m_Device.m_Playing.clear();
    // The voice is gone after this 0, so the pointer must not be used again.
    EXPECT_EQ(SND_fn_bUpdateHwVoiceSnd(voice, At(1)), 0); // the device lost it: freed
    EXPECT_EQ(m_List.l_Count, 0);
}

TEST_F(HwVoiceTest, ManagerVoicesPlayHardwareAndWarnOnceWithoutMicrophone) {
    // Has a hardware list of its own, apart from m_List, so the test must set its callbacks and
    // free it.
    SND_tdstSoundManager manager{};
    uint32_t limit = 20;
    ASSERT_EQ(SND_fn_bSetHwVoiceOpsSnd(&manager.st_Hardware, &kDeviceOps, 20, &limit, 1), 1);
    SND_tdhToolVoice voice = SND_fn_hManagerVoicePlaySnd(&manager, Leaf(1), At(1), 3, 0);
    ASSERT_NE(voice, SND_C_NoToolVoice);
    EXPECT_EQ(voice->l_Software, 0);
    EXPECT_EQ(manager.l_Count, 1);
    EXPECT_EQ(SND_fn_bManagerVoiceUpdateSnd(&manager, voice, At(2)), 1);
    EXPECT_EQ(SND_fn_bManagerVoiceIsPlayingSnd(&manager, voice), 1);
    m_Device.m_Playing.clear();
    // The poll that finds the sound ended also removes the manager voice, hence the count of 0
    // below.
    EXPECT_EQ(SND_fn_bManagerVoiceIsPlayingSnd(&manager, voice), 0);
    EXPECT_EQ(manager.l_Count, 0);
    // A software sample needs a source of the mixer, which no build makes yet: refused.
    SoundResource *software = Leaf(2);
    software->st_Sample.l_SoftwareMixed = 1;
    EXPECT_EQ(SND_fn_hManagerVoicePlaySnd(&manager, software, At(1), 3, 0), SND_C_NoToolVoice);
    EXPECT_EQ(manager.l_Count, 0);
    SND_fn_vDeleteRendererMicroSnd(m_Microphone);
    // Drops earlier reports, so that the count below covers just the two plays that follow.
    m_Reports.Clear();
    SND_fn_hManagerVoicePlaySnd(&manager, Leaf(3), At(1), 3, 0);
    SND_fn_hManagerVoicePlaySnd(&manager, Leaf(4), At(1), 3, 0);
    EXPECT_EQ(std::count(m_Reports.m_List.begin(), m_Reports.m_List.end(),
                         std::make_pair(8, std::string("You are playing a 3D sound and there is no micro"))),
              1);
    // TearDown knows nothing of this local manager. The loop after it ends because each free takes
    // the head off the list.
    SND_fn_vFreeHwVoiceListSnd(&manager.st_Hardware);
    while (manager.p_Head) SND_fn_vFreeManagerVoiceSnd(&manager, manager.p_Head);
}

std::vector<int32_t> g_DeferredRan;
void RecordCall(int32_t argument) {
    g_DeferredRan.push_back(argument);
    // Only argument 1 queues more; 10 does not, so the run comes to an end.
    if (argument == 1) SND_fn_vEnqueueDeferredCallSnd(RecordCall, 10); // queued while running
}

TEST_F(VoiceTest, DeferredCallsRunInOrderIncludingThoseQueuedMeanwhile) {
    g_DeferredRan.clear();
    SND_fn_vEnqueueDeferredCallSnd(RecordCall, 1);
    SND_fn_vEnqueueDeferredCallSnd(RecordCall, 2);
    SND_fn_vEnqueueDeferredCallSnd(RecordCall, 3);
    SND_fn_vEnqueueDeferredCallSnd(RecordCall, 2);
    // Cancels by argument: both calls with 2 go, leaving 1 and 3. Running 1 then queues 10 behind
    // 3, which gives the order 1, 3, 10.
    SND_fn_vCancelDeferredCallsSnd(2);
    EXPECT_EQ(SND_fn_lGetDeferredCallCountSnd(), 2);
    SND_fn_vRunDeferredCallsSnd();
    EXPECT_EQ(g_DeferredRan, (std::vector<int32_t>{1, 3, 10}));
    EXPECT_EQ(SND_fn_lGetDeferredCallCountSnd(), 0);
}

} // namespace
