// Groups, volumes, microphones, the parameter computation of a sound, the
// per-frame updates of instances and the library start, over the recording
// tool, with a world of callbacks the tests set and a clock they move.
#include "sound/snd_voice_fixture.h"
#include "support/snd_memory_disk.h"

#include "sound/library/SNDgroups.h"
#include "sound/library/SNDinstance.h"
#include "sound/library/SNDplatform.h"
#include "sound/sound_interface.h"

#include <algorithm>
#include <cstring>

namespace {

// What the group and microphone callbacks answer.
struct GroupWorld {
    // Positions, offsets, axes and distances are set here as plain floats; the tests expect them
    // back as fixed-point reals, so 1.0f is compared with kOne.
    float af_Position[3] = {};
    float af_Offset[3] = {};
    float af_Axes[3][3] = {};
    float af_RollOff[4] = {};
    // Returned by WorldRollOff. Zero means that no roll-off was given, and the sound then takes
    // the default distances.
    int32_t l_RollOffAnswer = 0;
    // Counts the requests, so that a test can show that a sound without an object does not ask for
    // a roll-off.
    int32_t l_RollOffCalls = 0;
    // One value for pitch, pan and volume alike; the type of the extra event decides which of them
    // shows in the result.
    float f_Extra = 0.0f;
    int32_t l_Variable = 0;
    // Indexed by the layer number with no bounds check, so a test may ask for layers 0 to 31.
    int32_t al_Layers[32] = {};
    // One-shot: WorldPosition clears it before it makes the nested call.
    bool b_NestSynchro = false;
    // Moves through Advance alone, so no time passes between two frames unless a test says so.
    uint64_t ull_Now = 0; // milliseconds
} g_GroupWorld;

// Ticks of 1/65536 ms, so that the timers' unit (a 65536th of a second) is whole.
uint64_t GroupClock() { return g_GroupWorld.ull_Now * 65536; }
// Clearing the flag before the nested call keeps it to a single nesting, even if that call were to
// ask for the position again.
void WorldPosition(int32_t, float *out) {
    std::memcpy(out, g_GroupWorld.af_Position, sizeof g_GroupWorld.af_Position);
    if (g_GroupWorld.b_NestSynchro) {
        g_GroupWorld.b_NestSynchro = false;
        SND_fn_vSynchroSound();
    }
}
void WorldOffset(int32_t, int32_t, float *out) { std::memcpy(out, g_GroupWorld.af_Offset, sizeof g_GroupWorld.af_Offset); }
// The callback is not told which axis is wanted, so each axis needs a function of its own; the
// template makes three from one body.
template <int N>
void WorldAxis(int32_t, float *out) {
    std::memcpy(out, g_GroupWorld.af_Axes[N], sizeof g_GroupWorld.af_Axes[N]);
}
// The distances are written even when the answer is 0. A test can thus tell that the answer, not
// the content of the buffer, decides whether they count.
int32_t WorldRollOff(int32_t, float *out) {
    ++g_GroupWorld.l_RollOffCalls;
    std::memcpy(out, g_GroupWorld.af_RollOff, sizeof g_GroupWorld.af_RollOff);
    return g_GroupWorld.l_RollOffAnswer;
}
// A caller may pass null for a value it does not want, so each pointer is tested before the write.
void WorldExtra(int32_t, SoundEvent *, float *pitch, float *pan, float *volume) {
    for (float *out : {pitch, pan, volume})
        if (out) *out = g_GroupWorld.f_Extra;
}
int32_t WorldVariable(int32_t, int32_t) { return g_GroupWorld.l_Variable; }
int32_t WorldLayer(int32_t, int32_t layer, int32_t) { return g_GroupWorld.al_Layers[layer]; }
// Has the signature shared by the four microphone callbacks, so one function can stand in all four
// places.
void ZeroVector(Microphone *, float *out) { out[0] = out[1] = out[2] = 0.0f; }

constexpr SND_tdstReal kOne = SND_C_One;

// Gives every test the same two groups: group 0, made without callbacks, and group 1, which
// answers from g_GroupWorld. Tests that want a sound free of the world's answers play it in group
// 0.
class GroupTest : public snd_test::VoiceTest {
protected:
    void SetUp() override {
        VoiceTest::SetUp();
        // The world is global and outlives a test; it is reset before the clock is installed, so
        // that each test starts at time 0 with nothing set.
        g_GroupWorld = GroupWorld{};
        // 65536 ticks per millisecond times 1000. A timer unit, a 65536th of a second, is then
        // exactly 1000 ticks, and Advance(0.5) gives 32768 units, which is kOne / 2.
        SND_SetTickSource(GroupClock, 65536000);
        // Indices are handed out in order of creation. Emptying the array first makes the two
        // groups below 0 and 1, the numbers written into the tests.
        SND_fn_vResetGroupsSnd();
        ASSERT_EQ(SND_fn_lCreateGroupSnd(nullptr, nullptr), 0);
        GroupCallbacks callbacks{};
        callbacks.p_fn_Position = WorldPosition;
        callbacks.p_fn_Extra = WorldExtra;
        callbacks.p_fn_Variable = WorldVariable;
        callbacks.p_fn_LayerValue = WorldLayer;
        callbacks.p_fn_Axis1 = WorldAxis<0>;
        callbacks.p_fn_Axis2 = WorldAxis<1>;
        callbacks.p_fn_Axis3 = WorldAxis<2>;
        ASSERT_EQ(SND_fn_lCreateGroupSnd(&callbacks, nullptr), 1);
        // The roll-off callback is not a member of GroupCallbacks. It is set on its own once the
        // group exists, since an index outside the array is ignored.
        SND_fn_vSetGroupRollOffCallbackSnd(1, WorldRollOff);
    }
    // Undoes the global state that the tests change: sounds, microphones and their callbacks,
    // groups and the Doppler factor. The test clock goes last, so the base tear-down still runs on
    // it.
    void TearDown() override {
        SND_fn_vStopAllSounds();
        SND_fn_vDestroyMicrophonesSnd();
        SND_fn_vSetMicrophoneCallbacksSnd(nullptr);
        SND_fn_vResetGroupsSnd();
        SND_fn_vSetDopplerSnd(1.0f);
        VoiceTest::TearDown();
        SND_SetTickSource(nullptr, 0);
    }
    // Moves the clock and nothing else: a fade shows its new value only when a frame or a query
    // evaluates it. Fractions of a millisecond are cut off.
    static void Advance(double seconds) { g_GroupWorld.ull_Now += uint64_t(seconds * 1000.0); }
    // An extra event of the type over a fresh sample, coefficients A and B.
    SoundEvent *ExtraEvent(uint32_t id, int32_t type, SND_tdstReal a, SND_tdstReal b) {
        SoundEvent *event = Event(id, type);
        Point(event, 8, Leaf(int32_t(id)));
        SND_fn_vSetEventWordSnd(event, 12, a);
        SND_fn_vSetEventWordSnd(event, 16, b);
        return event;
    }
    // A play event followed every frame.
    SoundEvent *Followed(uint32_t id) {
        // Word 56 is the follow flag. With 1, the parameters are computed again in each frame;
        // with 0, as Play leaves it, the sound is not updated once its fades are over.
        SoundEvent *event = Play(id);
        SND_fn_vSetEventWordSnd(event, 56, 1);
        return event;
    }
    // Reads the voice made last, so at least one sound must have been played before.
    const SoundPlayParams &LastPlayed() { return m_Tool.m_Voices.back().st_Params; }
};

TEST_F(GroupTest, TheThreeDPartFollowsTheObjectAndReferenceKind) {
    g_GroupWorld.af_Position[0] = 1.0f;
    g_GroupWorld.af_Offset[1] = 2.0f;
    g_GroupWorld.af_Axes[1][2] = 1.0f; // the second axis points up z
    SoundPlayParams params;
    // Object -1 means no object: the sound is neither positioned nor shifted by Doppler, its pan
    // is the centre (64), and the roll-off callback is not asked.
    SND_fn_vCompute3DParamsSnd(&params, -1, -1, 1);
    EXPECT_EQ(params.ul_Flags, SND_C_ParamNot3D | SND_C_ParamNoDoppler);
    EXPECT_EQ(params.uc_Pan, 64);
    EXPECT_EQ(g_GroupWorld.l_RollOffCalls, 0);

    // With an object the position comes from the callback, (1, 0, 0), and both flags are gone.
    SND_fn_vCompute3DParamsSnd(&params, 5, -1, 1);
    EXPECT_EQ(params.ar_Position[0], kOne);
    EXPECT_EQ(params.ul_Flags, 0u); // the callback gave no roll-off
    EXPECT_EQ(g_GroupWorld.l_RollOffCalls, 1);
    RollOffParams defaults;
    SND_fn_vGetDefaultRollOff(&defaults);
    EXPECT_EQ(params.st_RollOff.DistSatur, defaults.DistSatur);
    // A Doppler factor of 0 is turned into the flag that switches the effect off for the sound.
    SND_fn_vSetDopplerSnd(0.0f);
    SND_fn_vCompute3DParamsSnd(&params, 5, -1, 1);
    EXPECT_EQ(params.ul_Flags, SND_C_ParamNoDoppler);

    // World reference values (group 1 keeps the default flag 1), then offsets in the object's axes.
    SND_fn_vSetGroupRefCallbacksSnd(1, WorldOffset, WorldOffset, nullptr, 1);
    // Reference 3 with flag 1: the offset (0, 2, 0) is taken as a position in the world and
    // replaces the object's own, so x is 0 and not 1.
    SND_fn_vCompute3DParamsSnd(&params, 5, 3, 1);
    EXPECT_EQ(params.ar_Position[0], 0);
    EXPECT_EQ(params.ar_Position[1], 2 * kOne);
    // With flag 0 the same offset is measured along the object's axes and added to its position:
    // (1, 0, 0) + 2 x (0, 0, 1) = (1, 0, 2).
    SND_fn_vSetGroupRefCallbacksSnd(1, WorldOffset, WorldOffset, nullptr, 0);
    SND_fn_vCompute3DParamsSnd(&params, 5, 3, 1);
    EXPECT_EQ(params.ar_Position[0], kOne);
    EXPECT_EQ(params.ar_Position[1], 0);
    EXPECT_EQ(params.ar_Position[2], 2 * kOne); // T + L.y x B
}

TEST_F(GroupTest, GroupRollOffIsCheckedWordByWord) {
    // The four numbers stand in the order DistSatur, DistMax, TransitLinear, DistInaudible. A
    // disabled distance is the raw word -1, not -kOne. One bad pair disables both its distances:
    // transition 5 with inaudible 3 gives -1 and -1, while the saturation distance stays 1.
    struct Case {
        const char *name;
        float given[4];
        SND_tdstReal words[4];
        const char *report;
    } cases_[] = {
        {"not in phase", {2.0f, -1.0f, 10.0f, -1.0f}, {2 * kOne, -1, -1, -1},
         "Invalid RollOff parameter received: Transition and inaudible distances are not in phase."},
        {"satur disabled", {-1.0f, 5.0f, 1.0f, 2.0f}, {0, 5 * kOne, kOne, 2 * kOne},
         "Invalid RollOff parameter received: fDistSatur cannot be disabled."},
        {"inaudible first", {1.0f, -1.0f, 5.0f, 3.0f}, {kOne, -1, -1, -1},
         "Invalid RollOff parameter received: Inaudible distance must be greater than transition distance."},
        {"valid", {1.0f, 8.0f, 2.0f, 6.0f}, {kOne, 8 * kOne, 2 * kOne, 6 * kOne}, nullptr},
    };
    g_GroupWorld.l_RollOffAnswer = 1;
    for (const Case &c : cases_) {
        SCOPED_TRACE(c.name);
        // Without this, a report of an earlier case would satisfy the check of a later one and
        // break the silent last case.
        m_Reports.Clear();
        std::memcpy(g_GroupWorld.af_RollOff, c.given, sizeof c.given);
        SoundPlayParams params;
        SND_fn_vCompute3DParamsSnd(&params, 5, -1, 1);
        // The flag is set for corrected distances too: a bad word is repaired by itself and the
        // group's roll-off is still used.
        EXPECT_EQ(params.ul_Flags & SND_C_ParamOwnRollOff, SND_C_ParamOwnRollOff);
        const RollOffParams &r = params.st_RollOff;
        EXPECT_EQ((std::vector<SND_tdstReal>{r.DistSatur, r.DistMax, r.TransitLinear, r.DistInaudible}),
                  (std::vector<SND_tdstReal>(c.words, c.words + 4)));
        if (c.report) EXPECT_TRUE(m_Reports.Has(8, c.report));
        else EXPECT_TRUE(m_Reports.m_List.empty());
    }
}

TEST_F(GroupTest, ExtraEventsDriveVolumePanAndPitch) {
    // The extra value is A times the callback's answer plus B. For "volume added" that is 1 x -2 +
    // 0 = -2 dB, on top of the group's -20 dB: -22. A positive result is a case apart: +3 dB gives
    // 0, not -17. Pans are limited to 0 and 128, so 200.5 becomes 128.
    struct Case {
        const char *name;
        int32_t type;
        SND_tdstReal a, b;
        float extra;
        SND_tdstReal pitch, volume;
        int32_t pan;
        bool report;
    } cases_[] = {
        {"+3 dB under a -20 dB level plays full", EVENT_EXTRA_VOLUME, 0, 3 * kOne, 0.0f, kOne, 0, 64, false},
        {"volume below the floor", EVENT_EXTRA_VOLUME, 0, -200 * kOne, 0.0f, kOne, SND_C_SilenceDb, 64, false},
        {"volume added", EVENT_EXTRA_VOLUME, kOne, 0, -2.0f, kOne, -22 * kOne, 64, false},
        {"pan 200.5", EVENT_EXTRA_PAN, 0, 200 * kOne + kOne / 2, 0.0f, kOne, -20 * kOne, 128, false},
        {"pan -0.5", EVENT_EXTRA_PAN, 0, -kOne / 2, 0.0f, kOne, -20 * kOne, 0, false},
        {"pitch A = B = 0", EVENT_EXTRA_PITCH, 0, 0, 0.5f, kOne, -20 * kOne, 64, true},
        {"pitch follows the callback", EVENT_EXTRA_PITCH, kOne, 0, 0.5f, kOne / 2, -20 * kOne, 64, false},
    };
    // Every case is played under this level, which is why the pan and pitch cases expect a volume
    // of -20 dB.
    SND_fn_vSetGroupLevelSnd(1, -20.0f);
    uint32_t id = 0x100;
    for (const Case &c : cases_) {
        SCOPED_TRACE(c.name);
        m_Reports.Clear();
        g_GroupWorld.f_Extra = c.extra;
        SND_fn_vSetEventWordSnd(ExtraEvent(id, c.type, c.a, c.b), 76, 1);
        ASSERT_GT(SND_fn_lPlayEventOnObjectSnd(-1, 1, m_Events.back(), 0), 0);
        // The id also numbers the sample, so a new one per case keeps the cases from sharing an
        // event or a sample.
        ++id;
        EXPECT_EQ(LastPlayed().r_Pitch, c.pitch);
        EXPECT_EQ(LastPlayed().r_Volume, c.volume);
        EXPECT_EQ(LastPlayed().uc_Pan, c.pan);
        // Compared with a flag, so the report must be absent in the other cases as well. With A =
        // B = 0 the pitch comes out as 0 x 0.5 + 0 = 0, which is reported and replaced by 1.
        EXPECT_EQ(m_Reports.Has(8, "The resulting pitch of the Extra_Pitch event callback was below 0. Verify Coefficient "
                                   "A and B of the Extra Pitch (or Extra All) event"),
                  c.report);
    }
}

TEST_F(GroupTest, AFadeInWaitsForTheVoiceToReportAPosition) {
    SoundEvent *event = Followed(1);
    // Word 20 holds the length of the fade-in as a fixed-point number of seconds.
    SND_fn_vSetEventWordSnd(event, 20, kOne); // one second
    int32_t handle = SND_fn_lPlayEventOnObjectSnd(-1, 0, event, 0);
    ASSERT_GT(handle, 0);
    // Five times the length of the fade: had it been timed from the play call, the volume would be
    // full by now.
    Advance(5.0);
    SND_fn_vSynchroSound();
    SND_tdstReal waiting = m_Tool.m_Voices[0].st_Params.r_Volume;
    EXPECT_LT(waiting, -20 * kOne);
    // Any position above zero tells the library that the voice is really sounding.
    m_Tool.m_Voices[0].r_Position = kOne / 100;
    SND_fn_vSynchroSound(); // the fade starts now
    // No time has passed since the fade began, so its first step still gives the starting volume.
    EXPECT_EQ(m_Tool.m_Voices[0].st_Params.r_Volume, waiting);
    Advance(0.5);
    SND_fn_vSynchroSound();
    EXPECT_GT(m_Tool.m_Voices[0].st_Params.r_Volume, waiting);
    EXPECT_LT(m_Tool.m_Voices[0].st_Params.r_Volume, 0);
    // 0.5 + 0.6 = 1.1 seconds since the fade began, past its one second; the volume is then
    // exactly full and the timer is given back.
    Advance(0.6);
    SND_fn_vSynchroSound();
    EXPECT_EQ(m_Tool.m_Voices[0].st_Params.r_Volume, 0);
    EXPECT_EQ(SND_fn_pstFindInstanceSnd(handle)->h_FadeIn, SND_C_InvalidTimer);
}

TEST_F(GroupTest, AnUnfollowedSoundStoppedByGroupWithAFadeFadesAndIsReleasedWithinIt) {
    SoundEvent *event = Play(1); // follow flag 0; the recording tool's voice plays until stopped, as a loop does
    // The baseline for the last check, which compares with the count before the play and not with
    // zero.
    const int32_t before = SND_fn_lGetInstanceCountSnd();
    int32_t handle = SND_fn_lPlayEventOnObjectSnd(5, 1, event, 0);
    ASSERT_GT(handle, 0);
    Advance(2.0);
    SND_fn_vSynchroSound();
    ASSERT_EQ(SND_fn_bIsInstancePlayingSnd(handle), 1);
    SND_fn_vStopGroupFadeSnd(1, 1.0f, 0);
    // Half of the one-second fade: the volume must already be falling while the voice still plays.
    Advance(0.5);
    SND_fn_vSynchroSound();
    EXPECT_LT(m_Tool.m_Voices[0].st_Params.r_Volume, -kOne) << "the fade is stepped";
    EXPECT_TRUE(m_Tool.m_Voices[0].b_Alive);
    // 0.5 + 0.55 = 1.05 seconds, just past the end. This single frame has to stop the voice and
    // release the instance.
    Advance(0.55);
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsInstancePlayingSnd(handle), 0);
    EXPECT_FALSE(m_Tool.m_Voices[0].b_Alive);
    EXPECT_EQ(SND_fn_lGetInstanceCountSnd(), before) << "its place among the instances is free again";
}

TEST_F(GroupTest, AnUnfollowedSoundFadesInAndIsThenOnlyWatched) {
    SoundEvent *event = Play(1);
    SND_fn_vSetEventWordSnd(event, 20, kOne); // one second
    int32_t handle = SND_fn_lPlayEventOnObjectSnd(5, 1, event, 0);
    ASSERT_GT(handle, 0);
    // The low volume is already in the parameters the voice was started with, before any frame;
    // otherwise the sound would begin with a burst at full level.
    EXPECT_LT(m_Tool.m_Voices[0].st_Params.r_Volume, -20 * kOne);
    // The fade waits for a position here as well, so the frame below is its time zero and the 1.1
    // seconds count from there.
    m_Tool.m_Voices[0].r_Position = kOne / 100;
    SND_fn_vSynchroSound();
    Advance(1.1);
    SND_fn_vSynchroSound();
    EXPECT_EQ(m_Tool.m_Voices[0].st_Params.r_Volume, 0);
    EXPECT_EQ(SND_fn_pstFindInstanceSnd(handle)->h_FadeIn, SND_C_InvalidTimer);
    // Moves the object after the fade has ended. A followed sound would take x = 9 in the next
    // frame, this one keeps the 0 it was played with.
    g_GroupWorld.af_Position[0] = 9.0f;
    SND_fn_vSynchroSound();
    EXPECT_EQ(m_Tool.m_Voices[0].st_Params.ar_Position[0], 0) << "no longer updated, only watched";
    EXPECT_EQ(SND_fn_bIsInstancePlayingSnd(handle), 1);
}

TEST_F(GroupTest, ASwitchFollowsItsValueAndEndsWithoutTarget) {
    SoundEvent *first = Followed(1), *second = Followed(2);
    SoundEvent *switchEvent = Event(3, EVENT_SWITCH);
    // Word 8 at 1 makes the switch read its variable again in each frame; word 16 points to the
    // default child.
    SND_fn_vSetEventWordSnd(switchEvent, 8, 1); // follow the value
    Point(switchEvent, 16, first);              // no table: every value takes the default
    int32_t handle = SND_fn_lPlayEventOnObjectSnd(4, 1, switchEvent, 0);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(m_Tool.Played(), std::vector<int32_t>{1});
    SND_fn_vSynchroSound();
    EXPECT_EQ(m_Tool.Played(), std::vector<int32_t>{1}); // same value, same child
    // The default child is changed together with the value. Going from 0 to 7 makes the switch
    // choose again: it stops the first child and starts the second under the same handle.
    Point(switchEvent, 16, second);
    g_GroupWorld.l_Variable = 7;
    SND_fn_vSynchroSound();
    EXPECT_EQ(m_Tool.Played(), (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(m_Tool.m_Voices[0].b_Alive);
    // The new value 8 now leads to no child, so the switch stops the one that plays and ends
    // itself.
    Point(switchEvent, 16, nullptr);
    g_GroupWorld.l_Variable = 8;
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsInstancePlayingSnd(handle), 0);
    EXPECT_EQ(m_Tool.Alive(), 0);
}

TEST_F(GroupTest, AStopNGoStartsItsGoEventOnceOneTargetEndsAndNotWhilePaused) {
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        // Voices are addressed by index below, so the second pass must start from an empty list.
        m_Tool.m_Voices.clear();
        SoundEvent *target = Play(1), *go = Play(2);
        // Two instances of the target on the same object, so the wait count starts at 2 and the
        // end of one can be told from the end of both.
        int32_t a = SND_fn_lPlayEventOnObjectSnd(6, 0, target, 0);
        SND_fn_lPlayEventOnObjectSnd(6, 0, target, 0);
        int32_t stopNGo = SND_fn_lPlayEventOnObjectSnd(6, 0, StopNGo(3, target, go, kOne, 0), 0);
        ASSERT_EQ(SND_fn_pstFindInstanceSnd(stopNGo)->l_WaitCount, 2);
        SND_fn_vSynchroSound();
        EXPECT_EQ(m_Tool.Played(), (std::vector<int32_t>{1, 1}));
        if (paused) SND_fn_vPauseObjectGroup(6, 0);
        // Plays the part of a voice that ran out. The other target goes on, and one end is enough
        // to start the go event.
        m_Tool.m_Voices[0].b_Alive = false;
        SND_fn_vSynchroSound();
        // The ended target is released even while its object is paused; it is the start of the go
        // event that waits.
        EXPECT_EQ(SND_fn_bIsInstancePlayingSnd(a), 0);
        EXPECT_EQ(m_Tool.Played().size(), paused ? 2u : 3u);
        if (paused) {
            SND_fn_vResumeObjectGroup(6, 0);
            // The end noticed during the pause is not lost: the first frame after resuming starts
            // the go event.
            SND_fn_vSynchroSound();
            EXPECT_EQ(m_Tool.Played().size(), 3u);
        }
        EXPECT_EQ(m_Tool.Played().back(), 2);
        EXPECT_EQ(SND_fn_pstFindInstanceSnd(stopNGo)->l_WaitCount, 0);
        // Clears the second target and the go sound, which still play, before the next pass counts
        // again.
        SND_fn_vStopAllSounds();
    }
}

TEST_F(GroupTest, AnInvalidLayerValueReportsOncePerLayerAndReadsZero) {
    SoundEvent *event = Followed(1);
    // Word 84 is a mask of the layers to ask: 0b101 asks for 0 and 2. Word 88 comes back as
    // ul_Switches in the computed values.
    SND_fn_vSetEventWordSnd(event, 84, 0b101);
    SND_fn_vSetEventWordSnd(event, 88, 0b1);
    // Layer 0 gets a valid value and layer 2 an invalid one, so each computation of the parameters
    // makes one report.
    g_GroupWorld.al_Layers[0] = 7;
    g_GroupWorld.al_Layers[2] = -1;
    int32_t handle = SND_fn_lPlayEventOnObjectSnd(-1, 1, event, 0);
    ASSERT_GT(handle, 0);
    const std::pair<int32_t, std::string> report = {
        29, "The parameter returned for this MultiLayer resource is invalid (default value was returned)."};
    EXPECT_EQ(m_Reports.m_List, (std::vector<std::pair<int32_t, std::string>>{report}));
    m_Reports.Clear();
    // The layers are read again in each frame of a followed sound, so the same report comes once
    // more.
    SND_fn_vSynchroSound();
    EXPECT_EQ(m_Reports.m_List, (std::vector<std::pair<int32_t, std::string>>{report}));
    SND_tdstLayerValues values{};
    // A stale value in a layer outside the mask, to show that the computation writes those entries
    // too and does not leave them as they were.
    values.al_Values[5] = 99;
    SoundPlayParams params{};
    SND_fn_vComputeLeafParamsSnd(SND_fn_pstFindInstanceSnd(handle), &params, &values);
    EXPECT_EQ(values.al_Values[0], 7);
    EXPECT_EQ(values.al_Values[2], 0);
    EXPECT_EQ(values.al_Values[5], 0); // not asked: 0
    EXPECT_EQ(values.ul_Switches, 1u);
}

TEST_F(GroupTest, MicrophonesAreTwoAtMostAndZeroOrientationsAreReplaced) {
    Microphone *first = SND_fn_hCreateMicrophoneSnd(), *second = SND_fn_hCreateMicrophoneSnd();
    EXPECT_NE(first, SND_C_NoGameMicrophone);
    EXPECT_NE(second, SND_C_NoGameMicrophone);
    // The third request gets the "no microphone" value and a report; the two existing microphones
    // are not replaced.
    EXPECT_EQ(SND_fn_hCreateMicrophoneSnd(), SND_C_NoGameMicrophone);
    EXPECT_TRUE(m_Reports.Has(8, "Too many microphone"));
    // Destroying them frees both places, so two more can be made.
    SND_fn_vDestroyMicrophonesSnd();
    EXPECT_NE(SND_fn_hCreateMicrophoneSnd(), SND_C_NoGameMicrophone);
    EXPECT_NE(SND_fn_hCreateMicrophoneSnd(), SND_C_NoGameMicrophone);
    SND_fn_vDestroyMicrophonesSnd();
    SND_fn_hCreateMicrophoneSnd();
    MicrophoneCallbacks zero = {ZeroVector, ZeroVector, ZeroVector, ZeroVector};
    SND_fn_vSetMicrophoneCallbacksSnd(&zero);
    SND_fn_vSynchroSound();
    ASSERT_EQ(m_Tool.m_Listeners.size(), 1u);
    const SND_tdstListener &state = m_Tool.m_Listeners[0];
    // A zero vector gives no direction, so unit vectors along x and y take its place.
    EXPECT_EQ(std::vector<SND_tdstReal>(state.ar_Orientation1, state.ar_Orientation1 + 3), (std::vector<SND_tdstReal>{kOne, 0, 0}));
    EXPECT_EQ(std::vector<SND_tdstReal>(state.ar_Orientation2, state.ar_Orientation2 + 3), (std::vector<SND_tdstReal>{0, kOne, 0}));
    // The frame call comes last, so the listener has been handed over before the frame is
    // committed.
    EXPECT_EQ(m_Tool.m_Calls.back(), "frame");
    // A sound of an object gets the microphone with the group's audibility (the default: 1).
    SoundPlayParams params;
    SND_fn_vCompute3DParamsSnd(&params, 5, -1, 1);
    EXPECT_EQ(params.l_MicrophoneCount, 1);
    // The audibility is the raw number 1 here, not kOne.
    EXPECT_EQ(params.ast_Microphones[0].r_Audibility, 1);
}

TEST_F(GroupTest, NullCallbacksTakeGroupZerosAndGroupZeroKeepsNoRollOff) {
    GroupCallbacks none{};
    int32_t group = SND_fn_lCreateGroupSnd(&none, nullptr);
    const GroupCallbacks &own = SND_fn_pstGetGroupSnd(group)->st_Callbacks, &zero = SND_fn_pstGetGroupSnd(0)->st_Callbacks;
    // Compares the whole structure, so each callback left null must equal the one of group 0.
    EXPECT_EQ(std::memcmp(&own, &zero, sizeof own), 0);
    SND_fn_vSetGroupRollOffCallbackSnd(0, WorldRollOff);
    EXPECT_EQ(SND_fn_pstGetGroupSnd(0)->p_fn_RollOff, nullptr);
    SND_fn_vSetGroupRollOffCallbackSnd(group, WorldRollOff);
    EXPECT_EQ(SND_fn_pstGetGroupSnd(group)->p_fn_RollOff, &WorldRollOff);
    SND_fn_vSetGroupRollOffCallbackSnd(99, WorldRollOff); // outside the array: ignored
    EXPECT_EQ(SND_fn_pGetGroupLastEventSnd(99), nullptr);
}

TEST_F(GroupTest, FadesOfObjectVolumesAndGroupLevels) {
    SND_fn_vSetObjectVolumeSnd(9, 1, -10.0f);
    EXPECT_EQ(SND_fn_rGetObjectVolumeSnd(9, 1), -10.0f);
    // Group first, then object: the reverse of SND_fn_vSetObjectVolumeSnd(9, 1, ...) above.
    ChangeVolumeForObjectWithFade(1, 9, 0, 1.0f, 0);
    EXPECT_EQ(SND_fn_rGetObjectVolumeSnd(9, 1), 0.0f); // its target while it fades
    Advance(0.5);
    // This query answers in fixed point and evaluates the fade, while SND_fn_rGetObjectVolumeSnd
    // answers in float dB.
    SND_tdstReal halfway = SND_fn_rCurrentObjectVolumeSnd(1, 9);
    EXPECT_LT(halfway, 0);
    EXPECT_GT(halfway, -10 * kOne);
    EXPECT_EQ(SND_fn_pstGetGroupSnd(1)->l_VolumeCount, 1);
    Advance(1.0);
    // The order of these two checks matters: the entry goes away when the finished fade is
    // evaluated, not when the time runs out.
    EXPECT_EQ(SND_fn_rCurrentObjectVolumeSnd(1, 9), 0);
    EXPECT_EQ(SND_fn_pstGetGroupSnd(1)->l_VolumeCount, 0); // removed by that evaluation

    SND_fn_vSetGroupLevelSnd(1, -10.0f);
    // The target is in fixed point here, unlike the float given to SND_fn_vSetGroupLevelSnd. Start
    // and target are both -10 dB, and the state is still "falling" until the level is evaluated
    // after the end.
    ChangeVolumeForGroupWithFade(1, -10 * kOne, 1.0f, 0);
    EXPECT_EQ(SND_fn_pstGetGroupSnd(1)->st_Level.l_State, SND_C_FadeFalling);
    Advance(2.0);
    EXPECT_EQ(SND_fn_rCurrentGroupLevelSnd(1), -10 * kOne);
    EXPECT_EQ(SND_fn_pstGetGroupSnd(1)->st_Level.l_State, SND_C_FadeNone);
    // A level change reaches a playing, followed sound at once.
    ASSERT_GT(SND_fn_lPlayEventOnObjectSnd(-1, 1, Followed(1), 0), 0);
    SND_fn_vSetGroupLevelSnd(1, -30.0f);
    // No frame was run since the level changed, so the setter itself must have updated the voice.
    EXPECT_EQ(LastPlayed().r_Volume, -30 * kOne);
}

TEST_F(GroupTest, ANestedSynchronisationReportsAndReturns) {
    // The sound needs an object and the follow flag, or the frame would not call WorldPosition,
    // where the nested call is made.
    ASSERT_GT(SND_fn_lPlayEventOnObjectSnd(5, 1, Followed(1), 0), 0);
    // Set after the play, so that a position asked for while starting the sound cannot use up the
    // one-shot flag.
    g_GroupWorld.b_NestSynchro = true;
    SND_fn_vSynchroSound();
    EXPECT_TRUE(m_Reports.Has(3, "in SynchroSound"));
    // The nested call returns without a frame of its own; the outer one still finishes.
    EXPECT_EQ(std::count(m_Tool.m_Calls.begin(), m_Tool.m_Calls.end(), "frame"), 1);
}

TEST_F(GroupTest, TheStartAnswersWhetherTheRendererRunsAndTheStopUndoesIt) {
    // The fixture has already started the resource layer; it is taken down so that the start below
    // begins from nothing.
    SND_fn_vDesInitResourceLayerSnd();
    std::string directory = ::testing::TempDir();
    SND_tdstInitStruct start = {nullptr, nullptr, directory.c_str()};
    for (bool refuse : {true, false}) {
        SCOPED_TRACE(refuse ? "manager refused" : "manager made");
        m_Tool.m_RefuseCreate = refuse;
        // An answer of 0 does not mean that nothing started: the checks below hold in both passes,
        // and the stop is needed after a refused manager too.
        EXPECT_EQ(SND_fn_bInitSnd(&start), refuse ? 0 : 1);
        EXPECT_EQ(SND_fn_bIsSndStartedSnd(), 1);
        EXPECT_EQ(SND_fn_bIsResourceLayerStartedSnd(), 1);
        EXPECT_EQ(SND_fn_lGetGroupCountSnd(), 1); // group 0 alone
        EXPECT_NE(SND_fn_hCreateMicrophoneSnd(), SND_C_NoGameMicrophone);
        EXPECT_EQ(SND_fn_lPlayEventOnObjectSnd(-1, 0, Play(1), 0) > 0, !refuse); // no manager, no voice
        snd_test::MemoryDisks disks;
        // The subscript alone creates the entry, a disk without files, which is enough for it to
        // be opened.
        disks.m_Disks["sound/sound"];
        snd_test::InstallMemoryDisks(&disks);
        SND_fn_bTestFileExistSnd("absent.wav"); // opens the disks
        EXPECT_EQ(disks.m_lOpenDisks, 1);
        SND_fn_vDesInitSnd();
        EXPECT_EQ(disks.m_lOpenDisks, 0) << "the disks close with the library";
        // The disks are a local object installed by pointer, so they must be taken out before the
        // end of the pass destroys them.
        snd_test::RemoveMemoryDisks();
        EXPECT_EQ(SND_fn_bIsSndStartedSnd(), 0);
        EXPECT_EQ(SND_fn_bIsResourceLayerStartedSnd(), 0);
        EXPECT_EQ(SND_fn_lGetInstanceCountSnd(), 0);
        EXPECT_EQ(SND_fn_lGetGroupCountSnd(), 0);
        EXPECT_EQ(SND_fn_lGetMicrophoneCountSnd(), 0);
    }
    // The fixture's own start again, for its tear-down.
    m_Tool.m_RefuseCreate = false;
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    SND_fn_vInitResourceLayerSnd(nullptr);
}

} // namespace
