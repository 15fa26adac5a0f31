/*
 * Checks an animation player that blends up to eight channels into one motion. Tests build track
 * lists, load them into a player's channels, set a rate and per-channel weights, then compare the
 * derived frequencies, flags, run times and object position with hand-worked numbers. Channel 0
 * takes the weight the other channels leave, and blended channels are retimed to finish a cycle
 * together. Loading comes before setting rates, weights or times, because those act on the loaded
 * lists. The fixtures free their player after each test, and the one that plays on a real object
 * also compares allocator counts.
 */
#include <gtest/gtest.h>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/animation/ACTpartial.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIplay.h"
#include "engine/animation/ANIplayer.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVErun.h"
#include "tests/engine/allocator_counts.h"
#include "tests/engine/anim_lists.h"

namespace {

// An eight-channel action player over lists of the given first-track durations.
class PlayerChannels : public ::testing::Test {
protected:
    // Entries past the given durations stay null, so those channels have no list. At most eight
    // durations fit. A duration of 0 gives a list with no length, which the tests use for the
    // zero-division cases.
    void Load(std::vector<uint16_t> durations) {
        EVE_tdst_ListTracks *lists[8] = {};
        for (size_t i = 0; i < durations.size(); ++i) lists[i] = RootLine(durations[i], {1, 0, 0});
        ANI_PlayerLoadChannels(&player->st_Player, lists, 1, 0, 0);
    }
    void TearDown() override { ACT_FreePlayer(player, 1); }
    static OBJ_tdst_GameObject EightChannels() {
        OBJ_tdst_GameObject object{};
        object.ul_IdentityFlags = OBJ_C_IdentityFlag_EightChannels;
        return object;
    }
    // Must stay declared before player: members initialise in declaration order, and creating the
    // player takes this object's address.
    OBJ_tdst_GameObject eight = EightChannels();
    ACT_tdst_ActionPlayer *player = ACT_CreatePlayer(&eight);
    ANI_tdst_Channel *channels() { return player->st_Player.pst_Channels; }
};

// The shared cycle is the weighted mean of the durations: 0.5 x 60 + 0.5 x 30 = 45 frames. Each
// channel runs at rate x duration / cycle, so 60 x 60 / 45 = 80 and 60 x 30 / 45 = 40. Here the
// weight is set after the rate, so a weight change alone must recompute the frequencies.
TEST_F(PlayerChannels, blendedChannelsShareOneCycle) {
    Load({60, 30});
    ANI_PlayerSetRate(&player->st_Player, 60.0f);
    ANI_PlayerSetChannelWeight(&player->st_Player, 1, 0.5f);
    EXPECT_FLOAT_EQ(channels()[0].f_Weight, 0.5f);
    EXPECT_FLOAT_EQ(channels()[0].f_Frequency, 80.0f);
    EXPECT_FLOAT_EQ(channels()[1].f_Frequency, 40.0f);
    EXPECT_EQ(channels()[2].f_Frequency, 0.0f);
    // Each channel now takes 45 frames of world time for its cycle.
    EXPECT_FLOAT_EQ(60.0f * 60.0f / channels()[0].f_Frequency, 45.0f);

    ANI_PlayerSetRate(&player->st_Player, 0.0f);
    EXPECT_EQ(channels()[0].f_Frequency, 0.0f);
    EXPECT_EQ(channels()[1].f_Frequency, 0.0f);
}

// With both durations 0 the weighted mean is 0 and cannot divide anything, so the channels fall
// back to the plain rate. The rate is set last here, the reverse of the previous test.
TEST_F(PlayerChannels, weightedChannelsWithoutDurationTakeThePlayersRate) {
    Load({0, 0});
    ANI_PlayerSetChannelWeight(&player->st_Player, 1, 0.5f);
    ANI_PlayerSetRate(&player->st_Player, 60.0f);
    EXPECT_FLOAT_EQ(channels()[0].f_Frequency, 60.0f);
    EXPECT_FLOAT_EQ(channels()[1].f_Frequency, 60.0f);
}

// The channel with the largest weight is dominant and is the one without the Secondary flag.
// Channel 0's share is 1 minus the others: 0.3 + 0.3 leaves it 0.4, which still wins, while a tie
// at 0.5 goes to channel 0.
TEST_F(PlayerChannels, dominantChannelKeepsTheScriptCalls) {
    struct Case {
        const char *name;
        float w1, w2;
        int dominant;
        float w0;
    };
    const Case cases[] = {
        {"0.3 + 0.3 leave channel 0 dominant", 0.3f, 0.3f, 0, 0.4f},
        {"0.5 alone ties: channel 0", 0.5f, 0.0f, 0, 0.5f},
        {"0.6 makes channel 1 dominant", 0.6f, 0.0f, 1, 0.4f},
        {"the larger of two", 0.2f, 0.7f, 2, 0.1f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Load({60, 60, 60});
        ANI_PlayerSetChannelWeight(&player->st_Player, 1, c.w1);
        ANI_PlayerSetChannelWeight(&player->st_Player, 2, c.w2);
        EXPECT_NEAR(channels()[0].f_Weight, c.w0, 1e-6f);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((channels()[i].uw_Flags & ANI_C_ChannelFlag_Secondary) == 0, i == c.dominant) << "channel " << i;
    }
}

TEST_F(PlayerChannels, aChannelComingInTakesChannelZerosPhase) {
    Load({60, 30});
    // Half a second into 60 frames is phase 0.5. Channel 1 lasts 30 frames, or 0.5 s, so the same
    // phase puts it at 0.25 s.
    EVE_SetTracksTime(&channels()[0].st_Data, 0.5f);
    // Raised by hand so that the check below shows the weight change clearing it.
    channels()[1].uw_Flags |= ANI_C_ChannelFlag_Visited;
    ANI_PlayerSetChannelWeight(&player->st_Player, 1, 0.5f);
    float elapsed = -1;
    EVE_GetTrackTimes(&channels()[1].st_Data, 0, &elapsed, nullptr);
    EXPECT_NEAR(elapsed, 0.25f, 1e-5f);
    EXPECT_FALSE(channels()[1].uw_Flags & ANI_C_ChannelFlag_Visited);

    // Without a duration on channel 0 there is no phase: position 0 (no division by 0).
    ANI_PlayerSetChannelWeight(&player->st_Player, 1, 0.0f);
    Load({0, 30});
    // Moved off zero first, so the 0 read back must come from the time set and not from the fresh
    // load.
    EVE_SetTracksTime(&channels()[1].st_Data, 0.2f);
    AI_ANIChannelsTimeSet(&player->st_Player, 0.3f);
    EVE_GetTrackTimes(&channels()[1].st_Data, 0, &elapsed, nullptr);
    EXPECT_EQ(elapsed, 0.0f);
}

TEST_F(PlayerChannels, loadingKeepsSameListsAndDropsWeightsOfNewActions) {
    Load({60, 30});
    ANI_PlayerSetChannelWeight(&player->st_Player, 1, 0.5f);
    channels()[1].uw_Flags |= ANI_C_ChannelFlag_KeepWeight;
    EVE_SetTracksTime(&channels()[0].st_Data, 0.5f);
    // Reusing the pointers the channels already hold is what makes this a load of the same lists.
    // The other six entries are null, matching the empty channels.
    EVE_tdst_ListTracks *lists[8] = {channels()[0].st_Data.pst_ListTracks, channels()[1].st_Data.pst_ListTracks};
    ANI_PlayerLoadChannels(&player->st_Player, lists, 0, 0, 1);
    float elapsed = 0;
    EVE_GetTrackTimes(&channels()[0].st_Data, 0, &elapsed, nullptr);
    EXPECT_NEAR(elapsed, 0.5f, 1e-5f) << "the same lists keep running";
    EXPECT_FLOAT_EQ(channels()[1].f_Weight, 0.5f) << "bit 0x4 keeps the weight";
    ANI_PlayerLoadChannels(&player->st_Player, lists, 1, 0, 0);
    EVE_GetTrackTimes(&channels()[0].st_Data, 0, &elapsed, nullptr);
    EXPECT_EQ(elapsed, 0.0f);
    EXPECT_EQ(channels()[1].f_Weight, 0.0f) << "a new action drops it without bit 0x8";
    EXPECT_FLOAT_EQ(channels()[0].f_Weight, 1.0f);
    // The lists were loaded twice by this test: release the second references.
    for (int i = 0; i < 2; ++i) ++lists[i]->l_NbUsers;
}

// A channel taking a list with more tracks, fewer, then none: each change
// gives one zeroed, running run per track of the new list.
TEST(AnimChannel, changingListsRestartsOneRunPerTrack) {
    const AnimTrack line{0xFFFF, {{30, {0, 0, 0}}, {0, {1, 0, 0}}}};
    EVE_tdst_ListTracks *one = RootLine(60, {1, 0, 0});
    EVE_tdst_ListTracks *three = AnimList({line, line, line});
    ANI_tdst_Channel channel{};
    struct Step {
        EVE_tdst_ListTracks *list;
        uint16_t duration;
    };
    for (const Step &step : {Step{one, 60}, Step{three, 30}, Step{one, 60}, Step{three, 30}}) {
        SCOPED_TRACE(step.list->uw_NumTracks);
        // Moves the old runs off zero so the zero times checked below prove a restart. The first
        // pass has no runs to move.
        if (channel.st_Data.uw_NumRuns) EVE_SetTracksTime(&channel.st_Data, 0.25f);
        // Set before each change so that its absence afterwards shows the change cleared it.
        channel.uw_Flags |= ANI_C_ChannelFlag_AtEnd;
        ANI_ChannelSetList(&channel, step.list);
        // Fatal on mismatch, because the loop below indexes the runs by this count.
        ASSERT_EQ(channel.st_Data.uw_NumRuns, step.list->uw_NumTracks);
        ASSERT_NE(channel.st_Data.pst_Runs, nullptr);
        for (uint16_t t = 0; t < channel.st_Data.uw_NumRuns; ++t) {
            EXPECT_EQ(channel.st_Data.pst_Runs[t].f_Time, 0.0f) << "track " << t;
            EXPECT_EQ(channel.st_Data.pst_Runs[t].uw_Flags, EVE_C_RunFlag_Running) << "track " << t;
        }
        EXPECT_EQ(channel.uw_Duration, step.duration);
        EXPECT_FALSE(channel.uw_Flags & ANI_C_ChannelFlag_AtEnd);
    }
    ANI_ChannelSetList(&channel, nullptr);
    EXPECT_EQ(channel.st_Data.uw_NumRuns, 0);
    EXPECT_EQ(channel.uw_Duration, 0);
    // The channel is a local with no player to free it, so the test frees the run array itself.
    Mem_Free(channel.st_Data.pst_Runs);
    // Each list was set on the channel twice but is released once, so the test keeps its own
    // reference across ANI_ChannelSetList.
    EVE_ListTracks_Release(one);
    EVE_ListTracks_Release(three);
}

TEST(AnimEase, fourSettingsAtAQuarterAndThreeQuarters) {
    struct Case {
        int in, out;
        float quarter, threeQuarters;
    };
    // Neither setting is linear. Ease in alone squares t: 0.25 gives 0.0625. Ease out alone is 1 -
    // (1 - t)^2: 0.25 gives 0.4375. Both together join two half curves, 2t^2 up to the middle and
    // 1 - 2(1 - t)^2 after it, giving 0.125 and 0.875.
    const Case cases[] = {{0, 0, 0.25f, 0.75f}, {1, 0, 0.0625f, 0.5625f}, {0, 1, 0.4375f, 0.9375f}, {1, 1, 0.125f, 0.875f}};
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(ANI_Ease(0.25f, c.in, c.out), c.quarter) << c.in << c.out;
        EXPECT_FLOAT_EQ(ANI_Ease(0.75f, c.in, c.out), c.threeQuarters) << c.in << c.out;
    }
    // Input past 1 comes back unchanged; the second half curve would have bent 1.5 down to 0.5.
    EXPECT_FLOAT_EQ(ANI_Ease(1.5f, 1, 1), 1.5f);
}

TEST(AnimPartial, blendBytesZeroFadeInAndOutOverOneFrame) {
    ACT_tdst_ActionPlayer partial;
    // The struct is a local without an initialiser, so this has to run before anything reads it.
    ACT_InitPartialPlayer(&partial);
    EVE_tdst_ListTracks *lists[8] = {RootLine(60, {1, 0, 0})};
    ANI_PlayerLoadChannels(&partial.st_Player, lists, 1, 0, 0);
    ANI_PlayerSetRate(&partial.st_Player, 60.0f);
    struct Case {
        float elapsed, dt, weight;
    };
    const float frame = 1.0f / 60.0f;
    // A blend byte of n lasts n + 1 frames, so 0 still means one frame and never a zero-length
    // blend. The weight is taken at elapsed + dt: half a frame in gives 0.5, and half a frame
    // before the end of the 1 s action gives 0.5 again.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},              {0.0f, frame / 2, 0.5f},         {0.0f, frame, 1.0f},
        {0.5f, frame, 1.0f},             {1.0f - frame, frame / 2, 0.5f}, {1.0f - frame, frame, 0.0f},
    };
    for (const Case &c : cases) {
        EVE_SetTracksTime(&partial.st_Player.pst_Channels[0].st_Data, c.elapsed);
        ACT_PlayerUpdateEnvelope(&partial, c.dt);
        EXPECT_NEAR(partial.f_Envelope, c.weight, 1e-4f) << c.elapsed << " + " << c.dt;
    }
    // Replacing an active partial action: from the current weight towards 1.
    partial.uc_TransitionFlags = ACT_C_TransitionFlag_DuringBlend;
    partial.uc_BlendIn = 3; // 4/60 s
    partial.f_Envelope = 0.5f;
    EVE_SetTracksTime(&partial.st_Player.pst_Channels[0].st_Data, 0.0f);
    ACT_PlayerUpdateEnvelope(&partial, frame);
    // One of four frames covers a quarter of the remaining 0.5, giving 0.625. A fade from zero
    // would give 0.25.
    EXPECT_NEAR(partial.f_Envelope, 0.5f + 0.5f * frame / (4 * frame), 1e-5f);
    ANI_PlayerFreeChannels(&partial.st_Player, 1);
}

// An animated object playing root tracks.
class PlayerPlay : public ::testing::Test {
protected:
    // The tests do not release the lists they load, so equal counts also require that freeing the
    // player gives those up.
    void TearDown() override {
        ACT_FreePlayer(player, 1);
        OBJ_GameObject_Remove(object);
        EXPECT_EQ(DefaultAllocatorCounts(), start);
    }
    // Declared first so the counts are taken before the object and player below allocate.
    AllocatorCounts start = DefaultAllocatorCounts();
    OBJ_tdst_GameObject *object = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_EightChannels);
    ACT_tdst_ActionPlayer *player = ACT_CreatePlayer(object);
    // Returns the part of dt left over once the action has run out; ran receives 1 on that call
    // and 0 while it is still going.
    float Play(float dt, int *ran = nullptr) {
        float left = 0;
        int r = ANI_PlayerPlay(object, nullptr, player, dt, &left, 0);
        if (ran) *ran = r;
        return left;
    }
};

TEST_F(PlayerPlay, singleChannelMovesTheObjectAndRunsOut) {
    EVE_tdst_ListTracks *lists[8] = {RootLine(6, {6, 0, 0})};
    ANI_PlayerLoadChannels(&player->st_Player, lists, 1, 0, 0);
    ANI_PlayerSetRate(&player->st_Player, 60.0f);
    int ran = -1;
    Play(0.05f, &ran);
    EXPECT_EQ(ran, 0);
    EXPECT_NEAR(object->pst_Matrices->T.x, 3.0f, 1e-4f);
    // The action lasts 6 frames, 0.1 s at rate 60. With 0.05 s already played, only half of this
    // step is used, and x stops at the last key.
    float left = Play(0.1f, &ran);
    EXPECT_EQ(ran, 1);
    EXPECT_NEAR(left, 0.05f, 1e-4f);
    EXPECT_NEAR(object->pst_Matrices->T.x, 6.0f, 1e-4f);

    // Half the rate: half the way for the same world time.
    Play(0.0f);
    ANI_PlayerSetRate(&player->st_Player, 30.0f);
    AI_ANIChannelsTimeSet(&player->st_Player, 0.0f);
    Play(0.05f);
    EXPECT_NEAR(object->pst_Matrices->T.x, 1.5f, 1e-4f);
}

TEST_F(PlayerPlay, rootMotionAddsUpCycleAfterCycle) {
    EVE_tdst_ListTracks *lists[8] = {RootLine(6, {6, 0, 0})};
    ANI_PlayerLoadChannels(&player->st_Player, lists, 1, 0, 0);
    ANI_PlayerSetRate(&player->st_Player, 60.0f);
    // Placed before the first play, which captures the matrix the root keys are applied to.
    object->pst_Matrices->T = {10, 0, 0};
    Play(0.05f);
    EXPECT_NEAR(object->pst_Matrices->T.x, 13.0f, 1e-4f) << "keys play from where the cycle began";
    MATH_tdst_Matrix reference;
    ANI_PlayerComputePose(object, player, &reference);
    EXPECT_NEAR(reference.T.x, 10.0f, 1e-4f);
    EXPECT_NEAR(object->pst_Matrices->T.x, 13.0f, 1e-4f) << "computing the pose leaves the object";
    int ran = 0;
    // 0.05 + 0.06 overshoots the 0.1 s cycle by 0.01 s. That remainder is only reported: the next
    // play starts its cycle at 16 and adds 3, giving 19, not 19.6.
    EXPECT_NEAR(Play(0.06f, &ran), 0.01f, 1e-4f);
    EXPECT_EQ(ran, 1);
    Play(0.05f);
    EXPECT_NEAR(object->pst_Matrices->T.x, 19.0f, 1e-4f) << "the next cycle starts at the end of the last";
}

TEST_F(PlayerPlay, blendedRootsMixInPhase) {
    // Channel 0 goes along x (6 frames), channel 1 along y (12 frames).
    EVE_tdst_ListTracks *lists[8] = {RootLine(6, {6, 0, 0}), RootLine(12, {0, 6, 0})};
    ANI_PlayerLoadChannels(&player->st_Player, lists, 1, 0, 0);
    ANI_PlayerSetRate(&player->st_Player, 60.0f);
    ANI_PlayerSetChannelWeight(&player->st_Player, 1, 0.5f);
    // S = 0.5 x 6 + 0.5 x 12 = 9: rates 40 and 80, both halfway after 4.5 frames.
    int ran = -1;
    Play(4.5f / 60.0f, &ran);
    EXPECT_EQ(ran, 0);
    // Halfway, channel 0 alone would be at x = 3 and channel 1 at y = 3; weights of 0.5 halve
    // both.
    EXPECT_NEAR(object->pst_Matrices->T.x, 1.5f, 1e-3f);
    EXPECT_NEAR(object->pst_Matrices->T.y, 1.5f, 1e-3f);
    // 4.5 + 5.5 makes 10 frames against the shared cycle of 9, so one frame is left over.
    float left = Play(5.5f / 60.0f, &ran);
    EXPECT_EQ(ran, 1);
    EXPECT_NEAR(left, 1.0f / 60.0f, 1e-4f);
    EXPECT_TRUE(player->st_Player.pst_Channels[0].uw_Flags & ANI_C_ChannelFlag_AtEnd);
}

TEST_F(PlayerPlay, playingAllocatesNothing) {
    EVE_tdst_ListTracks *lists[8] = {RootLine(6, {6, 0, 0}), RootLine(12, {0, 6, 0})};
    ANI_PlayerLoadChannels(&player->st_Player, lists, 1, 0, 0);
    ANI_PlayerSetRate(&player->st_Player, 60.0f);
    ANI_PlayerSetChannelWeight(&player->st_Player, 1, 0.3f);
    Play(0.0f); // the first play captures the object's reference matrix
    AllocatorCounts before = DefaultAllocatorCounts();
    // Weights 0.7 and 0.3 give a cycle of 0.7 x 6 + 0.3 x 12 = 7.8 frames, so the loop crosses
    // more than a hundred cycle ends as well as ordinary frames.
    for (int frame = 0; frame < 1000; ++frame) Play(1.0f / 60.0f);
    EXPECT_EQ(DefaultAllocatorCounts(), before);
}

} // namespace
